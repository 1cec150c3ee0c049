#pragma once

// Every registry value the option loader reads at start, with its key, its form, the option it
// fills and its default, in reading order; and the values that the store operations write back.
// The option numbers are fixed: the client libraries ask for options by these numbers.

#include <cstdint>
#include <span>
#include <string_view>

namespace rirade {

// The base key and its ten sub-keys, in the order the loader opens them.
enum class OptionKey {
  kBase,
  kLogOptions,
  kTimeoutOptions,
  kDiagnosis,
  kRenderParameters,
  kRuvik,
  kVBI,
  kSystemSettings,
  kMediaConverter,
  kPelmar,
  kSorvane,
};
inline constexpr int kOptionKeyCount = 11;

enum class OptionForm {
  kNumber,      // a DWORD as it stands
  kClamped,     // a DWORD clamped to [minimum, maximum], compared unsigned
  kFlag,        // a DWORD, true when non-zero
  kHiddenFlag,  // read only when present as a DWORD; never written
  kText,        // a string of at most 259 units
  kSetToOne,    // no value is read; the option is set to 1
};

enum class OptionArray { kProduct, kSetting, kBool, kString, kLogMode };

// Defaults that depend on product option 1 or on where the program lives.
enum class DefaultRule {
  kPlain,
  kOneWhenVersion6,      // 1 when product option 1 is 6, else 0
  kOneWhenVersion1,      // 1 when product option 1 is 1, else 0
  kZeroWhenVersion6Or8,  // 0 when product option 1 is 6 or 8, else 1
  kAutoImportPath,       // the program's folder followed by "AutoImport"
  kRuvikQueueFolder,     // the queue folder followed by the entry's text
};

struct OptionEntry {
  OptionKey key;
  std::u16string_view name;
  OptionForm form;
  OptionArray array;
  int index;
  std::uint32_t default_number;
  std::uint32_t minimum;
  std::uint32_t maximum;
  std::u16string_view default_text;
  DefaultRule rule;
  bool write_back;
};

std::span<const OptionEntry> OptionCatalogue();

// "" for the base key, else "LogOptions" and so on.
std::u16string_view OptionKeyName(OptionKey key);

// Where a store operation writes an option.
struct StoreTarget {
  int index;
  OptionKey key;
  std::u16string_view name;
};

std::span<const StoreTarget> StoredBoolOptions();
std::span<const StoreTarget> StoredSettingValues();
std::span<const StoreTarget> StoredStringOptions();
inline constexpr StoreTarget kStoredProductOption{8, OptionKey::kBase, u"YorqPlayback"};

// Names of log categories 1..37 (index 0 is empty) and of status items 0..25.
std::u16string_view LogCategoryName(std::uint32_t category);
std::u16string_view StatusItemName(std::uint32_t item);

}  // namespace rirade
