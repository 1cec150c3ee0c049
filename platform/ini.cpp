/*
 * Keeps an INI file as blocks of raw lines, one block per section header, with an index from
 * section name to block and from key to line. Parsing, lookup and writing work on those lines in
 * place, so whatever a write does not touch is serialized again byte for byte. When a section or
 * key is repeated, the first one is what lookups find and writes change. The file functions at the
 * end load a whole document, use it and, for a write, save it whole again.
 */
#include "platform/ini.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the caller's text, so the result lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z alone, whatever the locale; bytes of accented letters compare as they are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string_view> SectionHeaderName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  // A missing "]" is tolerated and text behind the first one is ignored: "[ A ] x" and "[A" both
  // give "A". "[]" is a header with an empty name.
  std::size_t close = t.find(']');
  if (close != std::string_view::npos) t = t.substr(0, close);
  return Trim(t);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// Gives nothing for blank lines, ";" comments and headers. Quotes stay on the value here; Find
// takes them off.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  std::size_t eq = t.find('=');
  // A line without "=" still counts as a key, with an empty value.
  if (eq == std::string_view::npos) return KeyLine{t, {}};
  // Splits at the first "=", so "a = b=c" gives key "a" and value "b=c".
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
  // Takes off one matching pair; the size check keeps a lone quote character from serving as both
  // ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// A line break within a value would start a new line in the file, so each becomes a blank.
std::string OneLine(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// Cuts by bytes, to one less than the buffer size.
std::string CutToReadBuffer(std::string_view s) {
  return std::string(s.substr(0, std::min(s.size(), kIniReadBufferSize - 1)));
}

}  // namespace

// Folds case exactly as NoCaseEqual does: names that compare equal must hash alike, or lookups
// would miss them.
std::size_t IniDocument::NoCaseHash::operator()(std::string_view name) const {
  // FNV-1a over the lower-case bytes.
  std::size_t hash = 14695981039346656037ull;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up from being sign-extended into the hash.
    hash ^= static_cast<unsigned char>(AsciiLower(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool IniDocument::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsNoCase(a, b);
}

// Splits the text into lines that each keep their own ending. A header opens a new block and other
// lines join the latest one, so block 0 holds what stands before the first header.
IniDocument::IniDocument(std::string_view bytes) {
  std::size_t crlf = 0;
  std::size_t lf = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    Line line;
    if (nl == std::string_view::npos) {
      line.text = std::string(bytes.substr(pos));
      pos = bytes.size();
    } else {
      // The CR goes into the ending and not the text. The check against pos keeps it from looking
      // back into the line before.
      const bool cr = nl > pos && bytes[nl - 1] == '\r';
      line.text = std::string(bytes.substr(pos, nl - pos - (cr ? 1 : 0)));
      line.ending = cr ? "\r\n" : "\n";
      // These counts choose the ending for added lines; a tie, as with an empty text, gives CR LF.
      ++(cr ? crlf : lf);
      pos = nl + 1;
    }
    if (auto name = SectionHeaderName(line.text)) {
      Block block;
      // Insertion fails for a name seen before, so a repeated section gets first = false: its
      // lines are kept, but its keys are not indexed.
      block.first = sections_.emplace(std::string(*name), blocks_.size()).second;
      blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    block.lines.push_back(std::move(line));
    if (block.first && block.lines.size() > 1) IndexKey(block, block.lines.size() - 1);
  }
  // Lines we add follow the file's own habit.
  newline_ = (lf > crlf) ? "\n" : "\r\n";
}

void IniDocument::IndexKey(Block& block, std::size_t at) {
  // Only the first line of a key counts, as the profile functions read it.
  if (auto kl = ParseKeyLine(block.lines[at].text)) block.keys.emplace(std::string(kl->key), at);
}

// Skips empty blocks from the back; null means the document has no lines at all.
IniDocument::Line* IniDocument::LastLine() {
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
    if (!block->lines.empty()) return &block->lines.back();
  }
  return nullptr;
}

void IniDocument::AppendLine(std::string text) {
  // Without an ending on the old last line, the new text would run on in that same line.
  if (Line* last = LastLine(); last != nullptr && last->ending.empty()) {
    // An unended last line whose text ends in a CR keeps that CR only behind a CR LF: a bare LF
    // would make the two a line ending when the file is read again.
    last->ending = !last->text.empty() && last->text.back() == '\r' ? "\r\n" : newline_;
  }
  Block& block = blocks_.back();
  block.lines.push_back({std::move(text), newline_});
  if (block.first && block.lines.size() > 1) IndexKey(block, block.lines.size() - 1);
}

// Returns the full value. A key present with nothing behind its "=" gives an empty string, not
// nullopt.
std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  const auto found_section = sections_.find(Trim(section));
  if (found_section == sections_.end()) return std::nullopt;
  const Block& block = blocks_[found_section->second];
  const auto found_key = block.keys.find(Trim(key));
  if (found_key == block.keys.end()) return std::nullopt;
  return std::string(Unquote(ParseKeyLine(block.lines[found_key->second].text)->value));
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view default_value) const {
  // The default is for a missing section or key only; a key with an empty value reads as empty.
  if (auto found = Find(section, key)) return CutToReadBuffer(*found);
  while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
  return CutToReadBuffer(default_value);
}

// Has three cases: the key exists and its line is replaced, the section exists and gains a line,
// or both are added at the end.
void IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string line_value = OneLine(value);
  const std::string new_line = std::string(Trim(key)) + "=" + line_value;
  const auto found_section = sections_.find(Trim(section));
  if (found_section != sections_.end()) {
    const std::size_t index = found_section->second;
    Block& block = blocks_[index];
    if (const auto found_key = block.keys.find(Trim(key)); found_key != block.keys.end()) {
      std::string& text = block.lines[found_key->second].text;
      // Keeps the key's spelling from the file, and the line's ending too; blanks around the key
      // and "=" go.
      text = std::string(ParseKeyLine(text)->key) + "=" + line_value;
      return;
    }
    // After the section's last entry, so that blank lines before the next section stay there.
    std::size_t insert_at = 1;
    // Comments count as entries here. With lines "[s]", "a=1" and a blank one, the new line goes
    // in at 2 and the blank one moves down to 3.
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      if (!Trim(block.lines[i].text).empty()) insert_at = i + 1;
    }
    // At the very end of the document the last line may lack an ending, which AppendLine supplies
    // and a plain insert would not.
    if (index + 1 == blocks_.size() && insert_at == block.lines.size()) {
      AppendLine(new_line);
      return;
    }
    // Every key line is an entry, so none lies at or behind the new line.
    block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(insert_at),
                       {new_line, newline_});
    IndexKey(block, insert_at);
    return;
  }
  // Sets the new section off with a blank line, unless the document is empty or already ends in
  // one.
  if (const Line* last = LastLine(); last != nullptr && !Trim(last->text).empty()) {
    AppendLine("");
  }
  Block block;
  // Without this mark AppendLine would not index the key, and Find would miss it.
  block.first = true;
  // The index is taken before the block is added, so it is the new block's own. The block must
  // then be in place before AppendLine, which writes to the last one.
  sections_.emplace(std::string(Trim(section)), blocks_.size());
  blocks_.push_back(std::move(block));
  AppendLine("[" + std::string(Trim(section)) + "]");
  AppendLine(new_line);
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  // Starts at 1 because block 0 has no header to read a name from.
  for (std::size_t b = 1; b < blocks_.size(); ++b) {
    // A section written under a name with a "]" in it reads back under a shorter one; it is
    // listed only where that name finds it.
    const std::string_view name = *SectionHeaderName(blocks_[b].lines.front().text);
    const auto found = sections_.find(name);
    if (found != sections_.end() && found->second == b) names.emplace_back(name);
  }
  return names;
}

// Lists the first section of that name in file order. A key written twice is listed twice, though
// Find sees just the first.
std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  const auto found = sections_.find(Trim(section));
  if (found == sections_.end()) return keys;
  const std::vector<Line>& lines = blocks_[found->second].lines;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto kl = ParseKeyLine(lines[i].text)) keys.emplace_back(kl->key);
  }
  return keys;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (const Block& block : blocks_) {
    for (const Line& line : block.lines) {
      out += line.text;
      out += line.ending;
    }
  }
  return out;
}

IniDocument LoadIniDocument(const std::filesystem::path& file) {
  // A folder or device where the file should be reads like a missing file (reading a folder
  // through a stream throws).
  std::error_code ec;
  // Passing ec makes a failed check return false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return IniDocument();
  // Binary mode leaves CR LF as it is, so the document can record each line's ending.
  std::ifstream in(file, std::ios::binary);
  if (!in) return IniDocument();
  std::ostringstream bytes;
  try {
    // In one piece: a character at a time is slow for the larger settings files.
    bytes << in.rdbuf();
  } catch (const std::exception&) {
    return IniDocument();
  }
  // The view is into the stream's buffer; the constructor copies each line out of it before the
  // stream goes.
  return IniDocument(bytes.view());
}

bool SaveIniDocument(const std::filesystem::path& file, const IniDocument& document,
                     std::string* error) {
  return WriteFileAtomically(file, document.Serialize(), error);
}

// Loads and parses the whole file on each call; for several values, load one document and read
// from that.
std::string ReadIniFileValue(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::string_view default_value) {
  return LoadIniDocument(file).Read(section, key, default_value);
}

bool WriteIniFileValue(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, std::string_view value, std::string* error) {
  IniDocument doc = LoadIniDocument(file);
  doc.Write(section, key, value);
  return SaveIniDocument(file, doc, error);
}

}  // namespace platform
