#include <QDateTime>
#include <QString>
#include <optional>

#include "console/foundation/byte_list.h"
#include "console/foundation/channel_label.h"
#include "console/foundation/settings_keys.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"
#include "platform/ini_qt.h"

namespace foundation {
namespace {

namespace keys = settings_keys;

// Walks the key tables writing: every row's field in its written form into one in-memory
// document, noting the first value whose stored form the settings read would not give back
// whole. Without a document it only notes.
class Writer {
 public:
  Writer(platform::IniFile* ini, bool unicode) : ini_(ini), unicode_(unicode) {}

  template <typename Name>
  void Section(const Name& name) {
    section_ = keys::ToText(name);
  }
  template <typename Key, typename Field, typename Default, typename Rule>
  void operator()(const Key& key, const Field& field, const Default&, Rule rule) {
    Put(keys::ToText(key), Form(field, rule));
  }
  template <typename Key, typename Field, typename Default, typename Rule>
  void ReadOnly(const Key&, const Field&, const Default&, Rule) {}
  template <typename Key, typename Field, typename Rule>
  void WriteOnly(const Key& key, const Field& field, Rule rule) {
    Put(keys::ToText(key), Form(field, rule));
  }

  const std::optional<SettingTooLong>& too_long() const { return too_long_; }

 private:
  static QString Form(const QString& value, keys::Text) { return value; }
  static QString Form(const QString& value, keys::Trimmed) { return TextRule(value); }
  QString Form(const QString& value, keys::Label) const {
    return unicode_ ? EncodeByteList(value) : value;
  }
  QString Form(const QString& value, keys::ChannelLabel) const {
    return Form(ChannelLabelWithoutFormat(value), keys::Label{});
  }
  template <typename Field>
  static QString Form(Field value, keys::Number) {
    return NumberText(value);
  }
  static QString Form(std::int16_t value, keys::StrictNumber) { return NumberText(value); }
  static QString Form(bool value, keys::Flag) { return FlagText(value); }
  static QString Form(bool value, keys::TextFlag) { return FlagText(value); }
  static QString Form(double value, keys::Colour) { return ColourText(value); }
  static QString Form(bool value, keys::Words rule) {
    return QLatin1String(value ? rule.on : rule.off);
  }

  void Put(const QString& key, const QString& value) {
    if (!too_long_ && value.size() > kMaxStoredValueLength) {
      too_long_ = SettingTooLong{section_, key, static_cast<int>(value.size())};
    }
    if (ini_ != nullptr) ini_->Write(section_, key, value);
  }

  platform::IniFile* ini_;
  bool unicode_;
  QString section_;
  std::optional<SettingTooLong> too_long_;
};

// Every key of the store, in the save order.
void WriteAll(Writer& w, const SettingsStore& store) {
  const std::int16_t version = kProgramVersionMajor * 100 + kProgramVersionMinor;
  keys::HeaderKeys(w, store, version);
  keys::StoreKeys(w, store);
}

}  // namespace

std::optional<SettingTooLong> FindSettingTooLongToStore(const SettingsStore& store) {
  Writer w(nullptr, store.UnicodeMode);
  WriteAll(w, store);
  return w.too_long();
}

QString SettingTooLongText(const SettingTooLong& problem) {
  return QStringLiteral(
             "The setting %1 / %2 is too long to be stored (%3 characters; at most %4 are read "
             "back).  Please enter a shorter value.")
      .arg(problem.section, problem.key)
      .arg(problem.length)
      .arg(kMaxStoredValueLength);
}

bool SaveSettings(const SettingsStore& store, const QString& settings_file_path, QString* error,
                  const std::function<void(const QString&)>& log) {
  // The existing file is the starting document, so comments, unknown keys and the keys a save
  // leaves alone survive; every key of the store is then written over it and the document is
  // saved once.
  platform::IniFile ini(settings_file_path);
  Writer w(&ini, store.UnicodeMode);
  WriteAll(w, store);
  if (w.too_long()) {
    // A value the next start would read back cut would be stored corrupted: nothing is written.
    const QString text = SettingTooLongText(*w.too_long());
    if (log) log(QStringLiteral("Settings not saved: ") + text);
    if (error != nullptr) *error = text;
    return false;
  }
  return ini.Save(error);
}

bool SaveSettings(const SettingsStore& store, const QString& settings_file_path, QString* error) {
  return SaveSettings(store, settings_file_path, error, {});
}

bool SaveSettings(const SettingsStore& store, QString* error) {
  return SaveSettings(store, store.SettingsFilePath, error);
}

QString AutoSaveDateText(const QDate& date) { return date.toString(QStringLiteral("MM-dd-yyyy")); }

bool SaveAutoSaveDate(const QString& settings_file_path, const QDate& today) {
  platform::IniFile ini(settings_file_path);
  Writer w(&ini, false);
  const GeneralDataSettings data{AutoSaveDateText(today)};
  keys::AutoSaveDateKeys(w, data);
  return ini.Save();
}

bool SaveAutoSaveDate(const QString& settings_file_path, const platform::Clock& clock) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  return SaveAutoSaveDate(settings_file_path, QDateTime::fromMSecsSinceEpoch(ms).date());
}

bool SaveUserFieldTitleFiles(const SettingsStore& store, const QString& settings_file_path) {
  platform::IniFile ini(settings_file_path);
  Writer w(&ini, store.UnicodeMode);
  keys::UserFieldTitleFileKeys(w, store);
  return ini.Save();
}

}  // namespace foundation
