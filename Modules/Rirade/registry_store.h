#pragma once

// The library's registry: a small file-backed tree of keys whose values keep their type. Each
// root (current user, local machine) lives in one file of the store's folder; a change is saved
// by writing the whole file to a temporary file and renaming it over the old one, readable by
// the owner only, since the settings may hold logins. A file changed by another process since it
// was read is read again before the next read or write.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rirade {

enum class RegistryType { kDword, kString, kBinary };

struct RegistryValue {
  RegistryType type = RegistryType::kDword;
  std::uint32_t dword = 0;
  std::u16string text;  // kString
  std::string binary;   // kBinary: raw bytes, kept so a foreign value survives a save

  static RegistryValue Dword(std::uint32_t v) { return {RegistryType::kDword, v, {}, {}}; }
  static RegistryValue String(std::u16string_view s) {
    return {RegistryType::kString, 0, std::u16string(s), {}};
  }
  bool operator==(const RegistryValue&) const = default;
};

class RegistryStore {
 public:
  // File names of the two roots inside the folder.
  static constexpr const char* kUserFile = "user.reg";
  static constexpr const char* kMachineFile = "machine.reg";

  // A read-only store reads its files but opens no key for writing and stores nothing.
  explicit RegistryStore(std::filesystem::path folder, bool read_only = false);
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Opens the key, creating it when missing (as the registry's create-or-open does). False when
  // the root is not 0 or 1, or the root's file cannot be read or written or its folder made.
  bool OpenKey(int root, std::u16string_view key);

  // The value, or nothing when the key or the value is missing or the root cannot be read.
  std::optional<RegistryValue> Query(int root, std::u16string_view key, std::u16string_view name);

  // Stores the value (creating the key); false when the root cannot be used or the save fails.
  // Storing a value equal to the one held changes nothing on disk.
  bool SetValue(int root, std::u16string_view key, std::u16string_view name,
                const RegistryValue& value);
  bool DeleteValue(int root, std::u16string_view key, std::u16string_view name);

  // Between Begin and End, changes are saved once at End (the loader writes hundreds of values
  // at a first start). Batches nest.
  void BeginBatch();
  bool EndBatch();

  std::filesystem::path FileOf(int root) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Value {
    std::u16string name;
    RegistryValue value;
  };
  struct Key {
    std::u16string path;
    std::vector<Value> values;
  };
  struct FileStamp {
    bool exists = false;
    std::int64_t mtime_ns = 0;
    std::uintmax_t size = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Root {
    bool loaded = false;
    bool readable = false;
    bool dirty = false;
    bool damaged = false;       // lines that could not be read were skipped
    std::string damaged_bytes;  // the file as it was, kept aside before the first save
    FileStamp stamp;
    std::vector<Key> keys;
  };

  bool Refresh(int root);  // under mutex_
  bool Save(int root);     // under mutex_
  Key* FindKey(Root& r, std::u16string_view key);
  Key& FindOrAddKey(Root& r, std::u16string_view key);
  FileStamp StampOf(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  bool read_only_;
  std::recursive_mutex mutex_;
  Root roots_[2];
  int batch_depth_ = 0;
};

// Key paths are compared without regard to case and with surplus backslashes dropped.
std::u16string NormalizeKeyPath(std::u16string_view key);

}  // namespace rirade
