#pragma once

// INI files with the semantics of the Windows private-profile functions, which every settings
// file of the suite was written for: section and key names match without regard to case, a
// missing file, section or key yields the caller's default, a read is cut to the 255-character
// buffer the callers pass, and a write edits one line in place and keeps every other byte of
// the file.
//
// Everything here works on bytes in the file's own code page; callers that hold Unicode text
// convert at their edge (see ini_qt.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The buffer the callers hand to the profile read: room for 254 characters and the terminator.
inline constexpr std::size_t kIniReadBufferSize = 255;

// An INI file held in memory as its lines, so that a batch of reads and writes costs one parse
// and one save, and an edit leaves every untouched line exactly as it was.
class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::string_view bytes);

  // The value of section/key, or nullopt when the section or key is absent. Blanks and tabs
  // around the value and one pair of matching quotes around it are removed, as the profile
  // functions do; the value is not cut to the read buffer here.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // The profile read: the value, or `default_value` without its trailing blanks when missing,
  // cut to kIniReadBufferSize - 1 characters either way.
  std::string Read(std::string_view section, std::string_view key,
                   std::string_view default_value) const;

  // Sets section/key to `value`, replacing the key's line in place when it exists, adding it
  // after the section's last entry when only the section exists, and appending the section at
  // the end otherwise. Carriage returns and line feeds in the value become blanks, since a
  // value can only ever span one line.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // The names of the sections in file order (first spelling of each).
  std::vector<std::string> SectionNames() const;
  // The key names of one section in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  std::string Serialize() const;

 private:
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\r\n" or "\n"; "" for an unended last line
  };
  // ASCII case-insensitive hashing and matching of names, looked up by string_view.
  struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using NameIndex = std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>;
  // The lines before the first section header, or one section: its [header] line and the lines
  // up to the next header. A new key only moves the lines of its own section, and every key is
  // found without scanning, so a batch of reads and writes over a large file stays cheap.
  struct Block {
    std::vector<Line> lines;
    bool first = false;  // the first section of its name, the one reads and writes use
    NameIndex keys;      // key -> its first line in `lines` (sections that are first only)
  };

  void IndexKey(Block& block, std::size_t at);
  // The document's last line, or nullptr for an empty document.
  Line* LastLine();
  void AppendLine(std::string text);

  std::vector<Block> blocks_ = std::vector<Block>(1);  // [0]: the lines before any section
  NameIndex sections_;                                 // name -> its first block
  std::string newline_ = "\r\n";                       // the ending given to lines we add
};

// Reads one value from a file, with the profile-read rules of IniDocument::Read. A file that
// does not exist or cannot be read gives the default.
std::string ReadIniFileValue(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::string_view default_value);

// Writes one value into a file, creating the file and section as needed. The file is replaced
// atomically, so a crash mid-write leaves the previous copy. Returns false (with `error` set
// when given) when the file could not be written.
bool WriteIniFileValue(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, std::string_view value,
                       std::string* error = nullptr);

// Loads a whole file for a batch of reads or writes; a missing or unreadable file gives an empty
// document.
IniDocument LoadIniDocument(const std::filesystem::path& file);
bool SaveIniDocument(const std::filesystem::path& file, const IniDocument& document,
                     std::string* error = nullptr);

}  // namespace platform
