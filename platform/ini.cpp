#include "platform/ini.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/atomic_file.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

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
  std::size_t close = t.find(']');
  if (close != std::string_view::npos) t = t.substr(0, close);
  return Trim(t);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return KeyLine{t, {}};
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

std::string OneLine(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string LowerName(std::string_view name) {
  std::string out(Trim(name));
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string CutToReadBuffer(std::string_view s) {
  return std::string(s.substr(0, std::min(s.size(), kIniReadBufferSize - 1)));
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
  std::size_t crlf = 0;
  std::size_t lf = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines_.push_back({std::string(bytes.substr(pos))});
      line_endings_.emplace_back();
      break;
    }
    const bool cr = nl > pos && bytes[nl - 1] == '\r';
    lines_.push_back({std::string(bytes.substr(pos, nl - pos - (cr ? 1 : 0)))});
    line_endings_.emplace_back(cr ? "\r\n" : "\n");
    ++(cr ? crlf : lf);
    pos = nl + 1;
  }
  // Lines we add follow the file's own habit.
  newline_ = (lf > crlf) ? "\n" : "\r\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto name = SectionHeaderName(lines_[i].text)) {
      headers_.push_back(i);
      first_header_.emplace(LowerName(*name), i);
    }
  }
}

void IniDocument::InsertLine(std::size_t at, std::string text) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), {std::move(text)});
  line_endings_.insert(line_endings_.begin() + static_cast<std::ptrdiff_t>(at), newline_);
  for (std::size_t& h : headers_) {
    if (h >= at) ++h;
  }
  for (auto& [name, h] : first_header_) {
    if (h >= at) ++h;
  }
}

void IniDocument::AppendLine(std::string text) {
  if (!line_endings_.empty() && line_endings_.back().empty()) {
    // An unended last line whose text ends in a CR keeps that CR only behind a CR LF: a bare LF
    // would make the two a line ending when the file is read again.
    const std::string& last = lines_.back().text;
    line_endings_.back() = !last.empty() && last.back() == '\r' ? "\r\n" : newline_;
  }
  lines_.push_back({std::move(text)});
  line_endings_.push_back(newline_);
}

std::optional<IniDocument::Span> IniDocument::FindSection(std::string_view section) const {
  const auto found = first_header_.find(LowerName(section));
  if (found == first_header_.end()) return std::nullopt;
  const std::size_t header = found->second;
  const auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
  return Span{header, next == headers_.end() ? lines_.size() : *next};
}

std::optional<std::size_t> IniDocument::FindKeyLine(const Span& span, std::string_view key) const {
  std::string_view wanted = Trim(key);
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    auto kl = ParseKeyLine(lines_[i].text);
    if (kl && EqualsNoCase(kl->key, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  auto span = FindSection(section);
  if (!span) return std::nullopt;
  auto line = FindKeyLine(*span, key);
  if (!line) return std::nullopt;
  return std::string(Unquote(ParseKeyLine(lines_[*line].text)->value));
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view default_value) const {
  if (auto found = Find(section, key)) return CutToReadBuffer(*found);
  while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
  return CutToReadBuffer(default_value);
}

void IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string line_value = OneLine(value);
  auto span = FindSection(section);
  if (span) {
    if (auto at = FindKeyLine(*span, key)) {
      std::string spelled(ParseKeyLine(lines_[*at].text)->key);
      lines_[*at].text = spelled + "=" + line_value;
      return;
    }
    // After the section's last entry, so that blank lines before the next section stay there.
    std::size_t insert_at = span->header + 1;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
      if (!Trim(lines_[i].text).empty()) insert_at = i + 1;
    }
    if (insert_at == lines_.size()) {
      AppendLine(std::string(Trim(key)) + "=" + line_value);
    } else {
      InsertLine(insert_at, std::string(Trim(key)) + "=" + line_value);
    }
    return;
  }
  if (!lines_.empty() && !Trim(lines_.back().text).empty()) AppendLine("");
  headers_.push_back(lines_.size());
  first_header_.emplace(LowerName(section), lines_.size());
  AppendLine("[" + std::string(Trim(section)) + "]");
  AppendLine(std::string(Trim(key)) + "=" + line_value);
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (std::size_t h : headers_) {
    const std::string_view name = *SectionHeaderName(lines_[h].text);
    if (first_header_.at(LowerName(name)) == h) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  auto span = FindSection(section);
  if (!span) return keys;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (auto kl = ParseKeyLine(lines_[i].text)) keys.emplace_back(kl->key);
  }
  return keys;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    out += line_endings_[i];
  }
  return out;
}

IniDocument LoadIniDocument(const std::filesystem::path& file) {
  // A folder or device where the file should be reads like a missing file (reading a folder
  // through a stream throws).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return IniDocument();
  std::ifstream in(file, std::ios::binary);
  if (!in) return IniDocument();
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return IniDocument();
  }
  return IniDocument(bytes);
}

bool SaveIniDocument(const std::filesystem::path& file, const IniDocument& document,
                     std::string* error) {
  return WriteFileAtomically(file, document.Serialize(), error);
}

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
