#include <QString>
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "console/foundation/byte_list.h"
#include "console/foundation/settings_keys.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "platform/ini_qt.h"

namespace foundation {
namespace {

namespace keys = settings_keys;

// Walks the key tables reading: every row's value, or its default, by the row's rule.
class Loader {
 public:
  explicit Loader(const platform::IniFile& ini) : ini_(ini) {}

  void set_byte_lists(bool on) { byte_lists_ = on; }

  template <typename Name>
  void Section(const Name& name) {
    section_ = keys::ToText(name);
  }
  template <typename Key, typename Field, typename Default, typename Rule>
  void operator()(const Key& key, Field& field, const Default& def, Rule rule) {
    Read(keys::ToText(key), field, keys::ToText(def), rule);
  }
  template <typename Key, typename Field, typename Default, typename Rule>
  void ReadOnly(const Key& key, Field& field, const Default& def, Rule rule) {
    (*this)(key, field, def, rule);
  }
  template <typename Key, typename Field, typename Rule>
  void WriteOnly(const Key&, Field&, Rule) {}

 private:
  QString Raw(const QString& key, const QString& def) const {
    return ini_.Read(section_, key, def);
  }

  template <typename Field>
  void Read(const QString& key, Field& field, const QString& def, keys::Text) {
    field = TextRule(Raw(key, def));
  }
  void Read(const QString& key, QString& field, const QString& def, keys::Trimmed) {
    field = TextRule(Raw(key, def));
  }
  // Under byte-list reading the default handed over is the plain default's byte list, so that a
  // missing key still gives the plain default.
  void Read(const QString& key, QString& field, const QString& def, keys::Label) {
    field = byte_lists_ ? DecodeByteList(TextRule(Raw(key, EncodeByteList(def))))
                        : TextRule(Raw(key, def));
  }
  void Read(const QString& key, QString& field, const QString& def, keys::ChannelLabel) {
    Read(key, field, def, keys::Label{});
  }
  template <typename Field>
  void Read(const QString& key, Field& field, const QString& def, keys::Number rule) {
    field = Checked<Field>(Widened<Field>(Raw(key, def)), rule.check);
  }
  template <typename Field>
  void Read(const QString& key, Field& field, const QString& def, keys::StrictNumber rule) {
    field = Checked<Field>(StrictNumberRule(Raw(key, def)).value_or(NumberRule(def)), rule.check);
  }
  void Read(const QString& key, bool& field, const QString& def, keys::Flag) {
    field = NumericFlagRule(Raw(key, def));
  }
  void Read(const QString& key, bool& field, const QString& def, keys::TextFlag) {
    field = TextFlagRule(Raw(key, def));
  }
  void Read(const QString& key, double& field, const QString& def, keys::Colour) {
    field = ColourRule(Raw(key, def));
  }
  void Read(const QString& key, bool& field, const QString& def, keys::Words rule) {
    field = TextRule(Raw(key, def)) == QLatin1String(rule.on);
  }

  // The number rule into the field's width.
  template <typename Field>
  static int Widened(const QString& text) {
    if constexpr (std::is_same_v<Field, std::int32_t>) {
      return LongNumberRule(text);
    } else if constexpr (std::is_same_v<Field, std::uint8_t>) {
      return NumberRule8(text);
    } else {
      static_assert(std::is_same_v<Field, std::int16_t>);
      return NumberRule(text);
    }
  }
  template <typename Field>
  static Field Checked(int value, int (*check)(int)) {
    return static_cast<Field>(check != nullptr ? check(value) : value);
  }

  const platform::IniFile& ini_;
  QString section_;
  bool byte_lists_ = false;
};

}  // namespace

QString DefaultChannelGroupAddress(int group) {
  return QStringLiteral("192.168.0.%1").arg(100 + std::clamp(group, 1, 8));
}

void LoadSettings(SettingsStore& store, const QString& settings_file_path) {
  store = SettingsStore{};
  store.SettingsFilePath = settings_file_path;
  const platform::IniFile ini(settings_file_path);
  Loader loader(ini);

  // Files saved before labels were written as byte lists carry no Version: their labels are
  // plain text even when Unicode is on.
  std::int16_t version = 0;
  keys::HeaderKeys(loader, store, version);
  loader.set_byte_lists(version != 0 && store.UnicodeMode);

  keys::StoreKeys(loader, store);
  keys::UserFieldTitleFileKeys(loader, store);
  keys::AutoSaveDateKeys(loader, store.GeneralDataSettings);
}

QString SerialDevicePath(const SettingsStore& store, int port) {
  if (port < 1) return QString();
  if (port <= kSerialPortCount) return store.SerialPortDevices[port];
  return QStringLiteral("/dev/ttyS") + QString::number(port - 1);
}

bool EndsWithConjoinSuffix(const SettingsStore& store, const QString& id) {
  return id.trimmed().endsWith(store.ClipConjoinSuffix);
}

bool ConjoinedPartnerClip(const SettingsStore& store, int partner, const QString& id) {
  return partner >= 1 && store.ClipSyncEnabled && EndsWithConjoinSuffix(store, id);
}

}  // namespace foundation
