/*
 * Splits a settings file into one IniDocument per section and sends each read or write to the
 * right one through an index of folded names. The constructor cuts the text at its header lines,
 * and Serialize joins the parts again in file order. Writes change only memory until Save replaces
 * the file. Section names must be folded the same way when indexed and when looked up, or a
 * section would be added a second time.
 */
#include "console/foundation/settings_document.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace foundation {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z only. Other ANSI bytes stay as they are, so section names differing in the case of
// an accented letter are separate sections.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The index key of a "[name]" line, or nothing for any other line; the same test the profile
// reader makes, so both see the same sections.
bool SectionHeaderKey(std::string_view line, std::string* key) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return false;
  t.remove_prefix(1);
  // A header without its closing bracket still counts, with the rest of the line as its name: "[A"
  // gives the key "a".
  const std::size_t close = t.find(']');
  if (close != std::string_view::npos) t = t.substr(0, close);
  *key = LowerAscii(TrimBlanks(t));
  return true;
}

std::string Ansi(const QString& text) { return platform::ToAnsi(text).toStdString(); }

QString FromAnsiString(const std::string& s) {
  return platform::FromAnsi(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
}

// The last line of `text` (without its ending) is blank or there is none.
bool EndsWithBlankLine(std::string_view text) {
  if (text.empty()) return true;
  // Takes off one line ending only. "x=1\r\n" leaves "x=1", which isn't blank, while "x=1\r\n\r\n"
  // leaves an empty last line.
  if (text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t nl = text.rfind('\n');
  const std::string_view last = nl == std::string_view::npos ? text : text.substr(nl + 1);
  return TrimBlanks(last).empty();
}

}  // namespace

SettingsDocument::SettingsDocument(QString path) : path_(std::move(path)) {
  QByteArray bytes;
  if (QFileInfo(path_).isFile()) {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  }
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));

  std::size_t crlf = 0;
  std::size_t lf = 0;
  std::size_t part_start = 0;
  std::string pending_key;
  bool pending_is_section = false;
  // Ends the current part just before `end`. The first part, the text ahead of any header, is
  // stored even when empty but is never indexed.
  auto close_part = [&](std::size_t end) {
    parts_.emplace_back(text.substr(part_start, end - part_start));
    // try_emplace keeps the earlier entry, so with "[a]" and a later "[ A ]" reads and writes go
    // to the first, and the second is only carried along.
    if (pending_is_section) index_.try_emplace(pending_key, parts_.size() - 1);
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, line_end - pos);
    if (nl != std::string_view::npos) {
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
        ++crlf;
      } else {
        ++lf;
      }
    }
    std::string key;
    if (SectionHeaderKey(line, &key)) {
      close_part(pos);
      part_start = pos;
      pending_key = std::move(key);
      pending_is_section = true;
    }
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  close_part(text.size());
  // A tie or an empty file gives CR LF; a last line without an ending counts for neither.
  newline_ = lf > crlf ? "\n" : "\r\n";
}

const platform::IniDocument* SettingsDocument::FindPart(const std::string& section) const {
  auto it = index_.find(LowerAscii(TrimBlanks(section)));
  return it == index_.end() ? nullptr : &parts_[it->second];
}

QString SettingsDocument::Read(const QString& section, const QString& key,
                               const QString& default_value) const {
  // A missing section is read from an empty document, so the default goes through the same Read as
  // it would for a missing key.
  static const platform::IniDocument kEmpty;
  const std::string ansi_section = Ansi(section);
  const platform::IniDocument* part = FindPart(ansi_section);
  return FromAnsiString((part ? *part : kEmpty).Read(ansi_section, Ansi(key), Ansi(default_value)));
}

void SettingsDocument::Write(const QString& section, const QString& key, const QString& value) {
  const std::string ansi_section = Ansi(section);
  if (!FindPart(ansi_section)) AppendSection(ansi_section);
  // Looked up afresh because AppendSection may have moved the parts in memory, which would
  // invalidate a pointer from FindPart.
  const auto it = index_.find(LowerAscii(TrimBlanks(ansi_section)));
  parts_[it->second].Write(ansi_section, Ansi(key), Ansi(value));
}

// A new section goes at the end of the file, after a blank line unless the file is empty or
// already ends with one.
void SettingsDocument::AppendSection(const std::string& section) {
  std::string tail;
  // Skips parts that serialize to nothing, so the blank-line test sees the last real text of the
  // file.
  for (auto it = parts_.rbegin(); it != parts_.rend() && tail.empty(); ++it) {
    tail = it->Serialize();
  }
  // If the tail also lacks its line ending, Serialize supplies that one, and the newline added
  // here still makes a blank line.
  std::string text = EndsWithBlankLine(tail) ? std::string() : newline_;
  text.append("[").append(TrimBlanks(section)).append("]").append(newline_);
  parts_.emplace_back(text);
  index_[LowerAscii(TrimBlanks(section))] = parts_.size() - 1;
}

std::string SettingsDocument::Serialize() const {
  std::string out;
  for (const platform::IniDocument& part : parts_) {
    std::string text = part.Serialize();
    if (text.empty()) continue;
    // Only the file's last line can lack its ending; a part added after it gives it one.
    if (!out.empty() && out.back() != '\n') out += newline_;
    out += text;
  }
  return out;
}

bool SettingsDocument::Save(QString* error) const {
  std::string err;
  // The path goes over as UTF-16, so a file name isn't limited to the ANSI code page as the
  // contents are.
  const bool ok = platform::WriteFileAtomically(std::filesystem::path(path_.toStdU16String()),
                                                Serialize(), &err);
  if (!ok && error) *error = QString::fromStdString(err);
  return ok;
}

}  // namespace foundation
