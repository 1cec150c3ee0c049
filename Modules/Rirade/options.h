#pragma once

// The product's options as the library holds them for its host process: four arrays addressed
// by number plus the log category modes, loaded once from the registry at start. A value that
// is missing or of another type is written back with its default, so after a first start the
// registry shows every option.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "Modules/Rirade/option_catalogue.h"
#include "Modules/Rirade/registry_store.h"
#include "Modules/Rirade/shared_interface.h"

namespace rirade {

// The full path of an option key, e.g. "Software\...\BrisalNLE\LogOptions".
std::u16string OptionKeyPath(OptionKey key);
inline constexpr std::u16string_view kRegistryRootPath = u"Software\\Tirsek Corporation\\BrisalNLE";

// Defaults that depend on where the program runs.
struct OptionPlaces {
  std::u16string auto_import_path;    // the program's folder and "AutoImport"
  std::u16string ruvik_queue_folder;  // the folder the queue folders sit in, no trailing separator
};

// The readers of one value form. Each answers what the option becomes and, with write-back on,
// stores the default when the value is missing or of another type.
std::uint32_t ReadDwordValue(RegistryStore& store, std::u16string_view key,
                             std::u16string_view name, std::uint32_t default_value,
                             bool write_back);
std::uint32_t ReadClampedDwordValue(RegistryStore& store, std::u16string_view key,
                                    std::u16string_view name, std::uint32_t minimum,
                                    std::uint32_t maximum, std::uint32_t default_value,
                                    bool write_back);
bool ReadHiddenFlag(RegistryStore& store, std::u16string_view key, std::u16string_view name);
// `buffer_units` >= 2; a stored text that does not fit with its terminator counts as missing.
std::u16string ReadStringValue(RegistryStore& store, std::u16string_view key,
                               std::u16string_view name, std::u16string_view default_text,
                               std::size_t buffer_units, bool write_back);

class Options {
 public:
  Options();

  // The start-up loader: every key of the catalogue in order, then the derived options when
  // product option 1 is 7 (`video_memory_total` in bytes feeds one of them). A key the process
  // cannot open for writing is still read: its stored values and the clamped defaults of its
  // missing ones apply in memory, and nothing is written back. Answers false when that happened.
  bool Load(RegistryStore& store, const OptionPlaces& places, std::uint32_t video_memory_total);

  std::int32_t product(int index) const;
  std::int32_t setting(int index) const;
  bool boolean(int index) const;
  const char16_t* text(int index) const;                 // null outside 1..29
  std::uint32_t log_mode(std::uint32_t category) const;  // 0 outside 1..37

  void set_product(int index, std::int32_t value);
  void set_setting(int index, std::int32_t value);
  void set_boolean(int index, bool value);
  void set_text(int index, std::u16string_view text);  // cut to 259 units
  std::mutex& bool_lock() { return bool_lock_; }

 private:
  std::array<std::atomic<std::int32_t>, kProductOptionCount + 1> product_{};
  std::array<std::atomic<std::int32_t>, kSettingValueCount + 1> setting_{};
  std::array<std::atomic<std::uint8_t>, kBoolOptionCount + 1> bool_{};
  char16_t text_[kStringOptionCount + 1][kStringOptionUnits] = {};
  std::array<std::atomic<std::uint32_t>, kLogCategoryCount + 1> log_mode_{};
  std::mutex bool_lock_;
};

}  // namespace rirade
