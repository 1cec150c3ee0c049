/*
 * Converts QString sections, keys, values and defaults to ANSI bytes, hands them to the byte-level
 * INI functions and converts the answers back. The free functions go to the file on each call,
 * whereas IniFile parses it once in its constructor, and its Write changes only the copy in memory
 * until Save is called.
 */
#include "platform/ini_qt.h"

#include <filesystem>

#include "platform/text.h"

namespace platform {
namespace {

std::filesystem::path ToPath(const QString& file) {
  // Paths go over as UTF-16, so a file name is not limited to the characters of the ANSI code
  // page.
  return std::filesystem::path(file.toStdU16String());
}

std::string Ansi(const QString& s) { return ToAnsi(s).toStdString(); }

QString FromAnsiString(const std::string& s) {
  return FromAnsi(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
}

}  // namespace

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& default_value) {
  return FromAnsiString(
      ReadIniFileValue(ToPath(file), Ansi(section), Ansi(key), Ansi(default_value)));
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value) {
  return WriteIniFileValue(ToPath(file), Ansi(section), Ansi(key), Ansi(value));
}

IniFile::IniFile(const QString& file) : file_(file), document_(LoadIniDocument(ToPath(file))) {}

QString IniFile::Read(const QString& section, const QString& key,
                      const QString& default_value) const {
  return FromAnsiString(document_.Read(Ansi(section), Ansi(key), Ansi(default_value)));
}

void IniFile::Write(const QString& section, const QString& key, const QString& value) {
  document_.Write(Ansi(section), Ansi(key), Ansi(value));
}

bool IniFile::Save(QString* error) const {
  std::string err;
  bool ok = SaveIniDocument(ToPath(file_), document_, &err);
  // On success the caller's string is left untouched.
  if (!ok && error) *error = QString::fromStdString(err);
  return ok;
}

}  // namespace platform
