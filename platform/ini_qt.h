#pragma once

// The INI primitives for the programs: names and values are QString, converted through the ANSI
// code page on the way to and from the file, as the settings files have always been stored.

#include <QString>

#include "platform/ini.h"

namespace platform {

// The value of section/key in `file`, or `default_value` when the file, section or key is
// missing; at most 254 characters; never fails.
QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& default_value);

// Writes section/key = value (CR and LF as blanks), creating the file, section and key as
// needed, replacing the file atomically. Returns false when it could not be written; callers
// that must not report a failure simply ignore the result.
bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value);

// A whole INI file for a batch of reads and writes, with the same rules as the two functions.
class IniFile {
 public:
  explicit IniFile(const QString& file);

  QString Read(const QString& section, const QString& key, const QString& default_value) const;
  void Write(const QString& section, const QString& key, const QString& value);
  bool Save(QString* error = nullptr) const;

  const IniDocument& document() const { return document_; }

 private:
  QString file_;
  IniDocument document_;
};

}  // namespace platform
