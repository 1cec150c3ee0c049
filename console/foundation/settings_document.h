#pragma once

// The settings file held in memory for one load or one save, with the private-profile rules of
// platform::IniDocument (case-blind names, defaults for what is missing, the 254-character
// read, CR/LF written as blanks, in-place edits that keep every other byte of the file).
//
// The file is held as one IniDocument per section, found through an index by name, so that a
// load or save of the whole store (over 2,000 keys) costs one parse and one atomic write
// instead of a scan of the whole file per key. Names and values pass through the ANSI code
// page on the way in and out.

#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ini.h"

namespace foundation {

class SettingsDocument {
 public:
  // Reads `path`; a missing or unreadable file gives an empty document.
  explicit SettingsDocument(QString path);

  QString Read(const QString& section, const QString& key, const QString& default_value) const;
  // Replaces the key's value in place, adds the key after the section's last entry, or adds
  // the section at the end of the file, as a write of the profile functions does.
  void Write(const QString& section, const QString& key, const QString& value);
  // Writes the whole document atomically; false (with `error`) when it could not be written.
  bool Save(QString* error = nullptr) const;

  std::string Serialize() const;

 private:
  const platform::IniDocument* FindPart(const std::string& section) const;
  void AppendSection(const std::string& section);

  QString path_;
  // The text before the first section, then one document per section in file order; a
  // section added by a write becomes a part of its own.
  std::vector<platform::IniDocument> parts_;
  // Lower-cased section name -> its first part.
  std::unordered_map<std::string, std::size_t> index_;
  std::string newline_ = "\r\n";  // the ending the file mostly uses, given to added lines
};

}  // namespace foundation
