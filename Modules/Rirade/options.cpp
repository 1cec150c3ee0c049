#include "Modules/Rirade/options.h"

#include <algorithm>

#include "Modules/Rirade/utf16.h"

namespace rirade {

namespace {
constexpr int kLocalMachine = kRootLocalMachine;
constexpr std::size_t kTextUnits = kStringOptionUnits;
}  // namespace

std::u16string OptionKeyPath(OptionKey key) {
  std::u16string path(kRegistryRootPath);
  const std::u16string_view sub = OptionKeyName(key);
  if (!sub.empty()) {
    path += u'\\';
    path += sub;
  }
  return path;
}

std::uint32_t ReadDwordValue(RegistryStore& store, std::u16string_view key,
                             std::u16string_view name, std::uint32_t default_value,
                             bool write_back) {
  const auto value = store.Query(kLocalMachine, key, name);
  if (value && value->type == RegistryType::kDword) return value->dword;
  if (write_back) store.SetValue(kLocalMachine, key, name, RegistryValue::Dword(default_value));
  return default_value;
}

namespace {
std::uint32_t Clamp(std::uint32_t value, std::uint32_t minimum, std::uint32_t maximum) {
  if (minimum > std::min(maximum, value)) return minimum;
  if (value > maximum) return maximum;
  return value;
}
}  // namespace

std::uint32_t ReadClampedDwordValue(RegistryStore& store, std::u16string_view key,
                                    std::u16string_view name, std::uint32_t minimum,
                                    std::uint32_t maximum, std::uint32_t default_value,
                                    bool write_back) {
  const auto value = store.Query(kLocalMachine, key, name);
  if (value && value->type == RegistryType::kDword) return Clamp(value->dword, minimum, maximum);
  const std::uint32_t clamped = Clamp(default_value, minimum, maximum);
  if (write_back) store.SetValue(kLocalMachine, key, name, RegistryValue::Dword(clamped));
  return clamped;
}

bool ReadHiddenFlag(RegistryStore& store, std::u16string_view key, std::u16string_view name) {
  const auto value = store.Query(kLocalMachine, key, name);
  return value && value->type == RegistryType::kDword && value->dword != 0;
}

std::u16string ReadStringValue(RegistryStore& store, std::u16string_view key,
                               std::u16string_view name, std::u16string_view default_text,
                               std::size_t buffer_units, bool write_back) {
  const auto value = store.Query(kLocalMachine, key, name);
  if (value && value->type == RegistryType::kString) {
    // The registry answers the text up to its first terminator; the query fails when the text
    // and its terminator do not fit the buffer.
    std::u16string_view text = value->text;
    const std::size_t nul = text.find(u'\0');
    if (value->text.size() + 1 <= buffer_units) {
      return std::u16string(nul == std::u16string_view::npos ? text : text.substr(0, nul));
    }
  }
  const std::u16string text(
      default_text.substr(0, std::min(default_text.size(), buffer_units - 1)));
  if (write_back) store.SetValue(kLocalMachine, key, name, RegistryValue::String(text));
  return text;
}

Options::Options() = default;

std::int32_t Options::product(int index) const {
  return index >= 1 && index <= kProductOptionCount
             ? product_[index].load(std::memory_order_relaxed)
             : 0;
}

std::int32_t Options::setting(int index) const {
  return index >= 1 && index <= kSettingValueCount ? setting_[index].load(std::memory_order_relaxed)
                                                   : 0;
}

bool Options::boolean(int index) const {
  return index >= 1 && index <= kBoolOptionCount &&
         bool_[index].load(std::memory_order_relaxed) != 0;
}

const char16_t* Options::text(int index) const {
  return index >= 1 && index <= kStringOptionCount ? text_[index] : nullptr;
}

std::uint32_t Options::log_mode(std::uint32_t category) const {
  return category >= 1 && category <= static_cast<std::uint32_t>(kLogCategoryCount)
             ? log_mode_[category].load(std::memory_order_relaxed)
             : 0;
}

void Options::set_product(int index, std::int32_t value) {
  if (index >= 1 && index <= kProductOptionCount) {
    product_[index].store(value, std::memory_order_relaxed);
  }
}

void Options::set_setting(int index, std::int32_t value) {
  if (index >= 1 && index <= kSettingValueCount) {
    setting_[index].store(value, std::memory_order_relaxed);
  }
}

void Options::set_boolean(int index, bool value) {
  if (index >= 1 && index <= kBoolOptionCount) {
    bool_[index].store(value ? 1 : 0, std::memory_order_relaxed);
  }
}

void Options::set_text(int index, std::u16string_view text) {
  if (index < 1 || index > kStringOptionCount) return;
  // A text stops at its first terminator, and the option holds 259 units of it at most; a
  // longer text is cut rather than run over the next option.
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  CopyUtf16Bounded(text, text_[index], kTextUnits);
}

bool Options::Load(RegistryStore& store, const OptionPlaces& places,
                   std::uint32_t video_memory_total) {
  store.BeginBatch();
  bool key_open = false;
  bool every_key_open = true;
  OptionKey open_key = OptionKey::kBase;
  std::u16string key_path;
  bool first = true;
  for (const OptionEntry& e : OptionCatalogue()) {
    if (first || e.key != open_key) {
      first = false;
      open_key = e.key;
      key_path = OptionKeyPath(e.key);
      key_open = store.OpenKey(kLocalMachine, key_path);
      every_key_open = every_key_open && key_open;
    }
    // A key that cannot be opened for writing is read all the same, without storing defaults:
    // zero options (no taps, logging off) would be far from what the store says.
    const bool write_back = e.write_back && key_open;

    std::uint32_t default_number = e.default_number;
    const std::int32_t version = product(1);
    switch (e.rule) {
      case DefaultRule::kOneWhenVersion6:
        default_number = version == 6 ? 1 : 0;
        break;
      case DefaultRule::kOneWhenVersion1:
        default_number = version == 1 ? 1 : 0;
        break;
      case DefaultRule::kZeroWhenVersion6Or8:
        default_number = version == 6 || version == 8 ? 0 : 1;
        break;
      default:
        break;
    }

    std::uint32_t number = 0;
    std::u16string text;
    switch (e.form) {
      case OptionForm::kNumber:
        number = ReadDwordValue(store, key_path, e.name, default_number, write_back);
        break;
      case OptionForm::kClamped:
        number = ReadClampedDwordValue(store, key_path, e.name, e.minimum, e.maximum,
                                       default_number, write_back);
        break;
      case OptionForm::kFlag:
        number = ReadDwordValue(store, key_path, e.name, default_number, write_back) != 0;
        break;
      case OptionForm::kHiddenFlag:
        number = ReadHiddenFlag(store, key_path, e.name) ? 1 : 0;
        break;
      case OptionForm::kSetToOne:
        number = 1;
        break;
      case OptionForm::kText: {
        std::u16string default_text(e.default_text);
        if (e.rule == DefaultRule::kAutoImportPath) {
          default_text = places.auto_import_path;
        } else if (e.rule == DefaultRule::kRuvikQueueFolder) {
          default_text = places.ruvik_queue_folder;
          for (char16_t c : e.default_text) default_text += c == u'\\' ? u'/' : c;
        }
        text = ReadStringValue(store, key_path, e.name, default_text, kTextUnits, write_back);
        break;
      }
    }

    switch (e.array) {
      case OptionArray::kProduct:
        set_product(e.index, static_cast<std::int32_t>(number));
        break;
      case OptionArray::kSetting:
        set_setting(e.index, static_cast<std::int32_t>(number));
        break;
      case OptionArray::kBool:
        set_boolean(e.index, number != 0);
        break;
      case OptionArray::kString:
        set_text(e.index, text);
        break;
      case OptionArray::kLogMode:
        if (e.index >= 1 && e.index <= kLogCategoryCount) {
          log_mode_[e.index].store(number, std::memory_order_relaxed);
        }
        break;
    }
  }
  store.EndBatch();

  // The derived options of product 7 live in memory only; the registry keeps what it had.
  if (product(1) == 7) {
    set_boolean(37, true);
    const float per_megabyte = 1e-6f;
    const auto megabytes =
        static_cast<std::uint32_t>(static_cast<double>(video_memory_total) * per_megabyte);
    set_boolean(11, megabytes < static_cast<std::uint32_t>(setting(60)));
    if (boolean(67)) {
      set_boolean(57, true);
      set_boolean(8, true);
      set_boolean(9, true);
    }
  }
  return every_key_open;
}

}  // namespace rirade
