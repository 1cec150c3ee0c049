/*
 * Maps the settings structure to an INI file with one "Zumar n" section per server and one "Picon"
 * section. Loading and saving use the same section and key names, so a key changed here changes
 * for both. No range is applied to the numbers: 0 and negative values pass through in both
 * directions.
 */
#include "tools/corvel/picon_settings.h"

#include "console/foundation/settings_rules.h"
#include "platform/ini_qt.h"

namespace corvel {
namespace {

QString ServerSection(int n) { return QStringLiteral("Zumar %1").arg(n); }

const QString kAddressKey = QStringLiteral("IP_Address");
const QString kPiconSection = QStringLiteral("Picon");
const QString kSavePathKey = QStringLiteral("Save_Path");
const QString kSizeXKey = QStringLiteral("Size_X");
const QString kSizeYKey = QStringLiteral("Size_Y");
const QString kDefaultFrameKey = QStringLiteral("Default_Frame");

}  // namespace

std::int32_t PiconNumber(const QString& text) { return foundation::LongNumberRule(text); }

PiconSettings LoadPiconSettings(const QString& settings_file) {
  const platform::IniFile ini(settings_file);
  PiconSettings s;
  for (int n = 1; n <= kServerCount; ++n) {
    // Only server 1 falls back to an address; the others stay empty. The index equals the section
    // number, so element 0 is neither loaded nor saved.
    s.ServerAddress[static_cast<size_t>(n)] = foundation::TextRule(
        ini.Read(ServerSection(n), kAddressKey, n == 1 ? DefaultServerAddress() : QString()));
  }
  s.SavePath = foundation::TextRule(ini.Read(kPiconSection, kSavePathKey, DefaultSavePath()));
  // The default stands in for a missing key only. A key that is present without a number, such as
  // "Size_X=abc", gives 0 and not 100.
  s.SizeX = PiconNumber(ini.Read(kPiconSection, kSizeXKey, QStringLiteral("100")));
  s.SizeY = PiconNumber(ini.Read(kPiconSection, kSizeYKey, QStringLiteral("56")));
  s.DefaultFrame = PiconNumber(ini.Read(kPiconSection, kDefaultFrameKey, QStringLiteral("10")));
  return s;
}

bool SavePiconSettings(const QString& settings_file, const PiconSettings& s, QString* error) {
  platform::IniFile ini(settings_file);
  for (int n = 1; n <= kServerCount; ++n) {
    ini.Write(ServerSection(n), kAddressKey, s.ServerAddress[static_cast<size_t>(n)]);
  }
  ini.Write(kPiconSection, kSavePathKey, s.SavePath);
  ini.Write(kPiconSection, kSizeXKey, QString::number(s.SizeX));
  ini.Write(kPiconSection, kSizeYKey, QString::number(s.SizeY));
  ini.Write(kPiconSection, kDefaultFrameKey, QString::number(s.DefaultFrame));
  return ini.Save(error);
}

}  // namespace corvel
