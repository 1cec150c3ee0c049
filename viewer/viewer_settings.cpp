/*
 * Turns INI files into plain settings structs and writes the viewer's own one back. Each key is
 * read with a text default and then passed through a foundation rule that yields text, a flag or a
 * number, so a missing key and a missing file go through the same conversion as a real value.
 * Range checks are made while loading, and the lookup methods check again and answer 0 or an empty
 * string for numbers outside their table. ReloadViewerTables joins the two console files: flags
 * from the settings file steer how the grid file is read.
 */
#include "viewer/viewer_settings.h"

#include "console/foundation/byte_list.h"
#include "console/foundation/settings_rules.h"
#include "platform/ini_qt.h"
#include "viewer/viewer_grid_render.h"

namespace viewer {

namespace {

const QString kGeneral = QStringLiteral("General_Settings");
const QString kNetwork = QStringLiteral("Network_Settings");
const QString kScreen = QStringLiteral("Screen_Settings");

// Taking qint64 lets the int and int32 fields share one helper without narrowing.
QString Num(qint64 value) { return foundation::NumberText(value); }

}  // namespace

QString DefaultConsoleAddress() { return QStringLiteral("192.168.0.10"); }

RemoteSettings LoadRemoteIni(const QString& file) {
  const platform::IniFile ini(file);
  RemoteSettings s;
  // With "1" as the default, a file that has no Version key is read in the older layout.
  const double version =
      foundation::LeadingNumber(ini.Read(kGeneral, QStringLiteral("Version"), "1"));
  const int console =
      foundation::NumberRule(ini.Read(kGeneral, QStringLiteral("Vortan_Connect"), "1"));
  s.CurrentConsole = console >= 1 && console <= kConsoleCount ? console : 1;
  if (version >= 3) {
    for (int n = 1; n <= kConsoleCount; ++n) {
      // Slot 0 is left untouched because RemoteSettings::Console hands it out for numbers outside
      // 1..8, so it has to stay empty.
      ViewerConsole& c = s.ViewerConsoleList[static_cast<std::size_t>(n)];
      // The default name carries the number: console 3 without a key is called "Vortan_3".
      c.Name = foundation::TextRule(ini.Read(kNetwork, QStringLiteral("Vortan_Name_%1").arg(n),
                                             QStringLiteral("Vortan_%1").arg(n)));
      c.Address = foundation::TextRule(
          ini.Read(kNetwork, QStringLiteral("Vortan_IP_%1").arg(n), DefaultConsoleAddress()));
      c.DownloadConfig = foundation::NumericFlagRule(
          ini.Read(kNetwork, QStringLiteral("Vortan_Download_Config_%1").arg(n), "1"));
    }
  } else {
    // The older layout knew one console; the others stay empty until the list is edited.
    ViewerConsole& c = s.ViewerConsoleList[1];
    // This layout has no name key, so console 1 keeps an empty name here.
    c.Address = foundation::TextRule(
        ini.Read(kNetwork, QStringLiteral("IP_Address"), DefaultConsoleAddress()));
    c.DownloadConfig =
        foundation::NumericFlagRule(ini.Read(kGeneral, QStringLiteral("Download_Config"), "1"));
  }
  // These defaults repeat the initial values of ViewerWindowPlacement; change both together, or a
  // missing key and a fresh struct will disagree.
  s.Placement.Left = foundation::LongNumberRule(ini.Read(kScreen, QStringLiteral("Left"), "3915"));
  s.Placement.Top = foundation::LongNumberRule(ini.Read(kScreen, QStringLiteral("Top"), "465"));
  s.Placement.Width =
      foundation::LongNumberRule(ini.Read(kScreen, QStringLiteral("Width"), "12315"));
  s.Placement.Height =
      foundation::LongNumberRule(ini.Read(kScreen, QStringLiteral("Height"), "10245"));
  return s;
}

bool SaveRemoteIni(const QString& file, const RemoteSettings& s) {
  platform::IniFile ini(file);
  // The version is set even if the file was read in the older layout, so the next load goes
  // through the numbered keys written below.
  ini.Write(kGeneral, QStringLiteral("Version"), Num(kViewerMajorVersion));
  ini.Write(kGeneral, QStringLiteral("Vortan_Connect"), Num(s.CurrentConsole));
  for (int n = 1; n <= kConsoleCount; ++n) {
    const ViewerConsole& c = s.ViewerConsoleList[static_cast<std::size_t>(n)];
    ini.Write(kNetwork, QStringLiteral("Vortan_Name_%1").arg(n), foundation::TextRule(c.Name));
    ini.Write(kNetwork, QStringLiteral("Vortan_IP_%1").arg(n), foundation::TextRule(c.Address));
    // The flag is written from its bool, not from the text once read: a 2, which loads as off,
    // goes back as 0.
    ini.Write(kNetwork, QStringLiteral("Vortan_Download_Config_%1").arg(n),
              foundation::FlagText(c.DownloadConfig));
  }
  ini.Write(kScreen, QStringLiteral("Left"), Num(s.Placement.Left));
  ini.Write(kScreen, QStringLiteral("Top"), Num(s.Placement.Top));
  ini.Write(kScreen, QStringLiteral("Width"), Num(s.Placement.Width));
  ini.Write(kScreen, QStringLiteral("Height"), Num(s.Placement.Height));
  return ini.Save();
}

void StoreConsoleListEntry(RemoteSettings& settings, int console, const QString& name,
                           const QString& address, bool download_config) {
  // A number out of range is ignored, which protects slot 0 and the end of the array. The change
  // stays in memory until SaveRemoteIni is called.
  if (console < 1 || console > kConsoleCount) return;
  ViewerConsole& c = settings.ViewerConsoleList[static_cast<std::size_t>(console)];
  c.Name = name.trimmed();
  c.Address = address.trimmed();
  c.DownloadConfig = download_config;
}

QString ViewerConsoleSettings::ChannelLabel(int channel) const {
  return ValidChannel(channel) ? ViewerChannelLabel[static_cast<std::size_t>(channel)] : QString();
}

int ViewerConsoleSettings::ProtectChannel(int channel) const {
  return ValidChannel(channel) ? ViewerProtectChannel[static_cast<std::size_t>(channel)] : 0;
}

std::int32_t ViewerConsoleSettings::ChannelColour(int channel) const {
  return ValidChannel(channel) ? ViewerChannelColour[static_cast<std::size_t>(channel)] : 0;
}

// A playlist outside 1..4 gets 0, which means no warning: the window warns while the seconds left
// are below this value, and 5 < 0 is false.
int ViewerConsoleSettings::EndWarning(int playlist) const {
  return playlist >= 1 && playlist <= 4
             ? ViewerPlaylistSettings[static_cast<std::size_t>(playlist)].EndWarning
             : 0;
}

ViewerConsoleSettings LoadViewerPlaylistSettings(const QString& file) {
  const platform::IniFile ini(file);
  ViewerConsoleSettings s;
  const double version =
      foundation::LeadingNumber(ini.Read(kGeneral, QStringLiteral("Version"), "0"));
  const bool unicode =
      foundation::NumericFlagRule(ini.Read(kGeneral, QStringLiteral("Unicode_Enabled"), "1"));
  // Both conditions are needed. Unicode_Enabled defaults to on, but a file without Version reads
  // as version 0 and its labels are taken as plain text.
  const bool byte_lists = version != 0 && unicode;
  for (int n = 1; n <= kViewerChannelCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const QString section = QStringLiteral("Zyrk%1").arg(n);
    const QString plain_default = QStringLiteral("Zyrk#%1").arg(n);
    if (byte_lists) {
      // The default is encoded first because whatever Read returns is decoded; a bare "Zyrk#5"
      // would reach the decoder as if it were a byte list.
      s.ViewerChannelLabel[i] = foundation::DecodeByteList(foundation::TextRule(ini.Read(
          section, QStringLiteral("Zyrk_Label"), foundation::EncodeByteList(plain_default))));
    } else {
      s.ViewerChannelLabel[i] =
          foundation::TextRule(ini.Read(section, QStringLiteral("Zyrk_Label"), plain_default));
    }
    // A protect channel outside the table means none.
    const std::int16_t protect =
        foundation::NumberRule(ini.Read(section, QStringLiteral("Protect_Server"), "0"));
    s.ViewerProtectChannel[i] = ViewerConsoleSettings::ValidChannel(protect) ? protect : 0;
    s.ViewerChannelColour[i] =
        foundation::LongNumberRule(ini.Read(section, QStringLiteral("Background_Color"), "0"));
  }
  for (int n = 1; n <= 4; ++n) {
    // NumberRule gives whole seconds and rounds halves to even, so 10.5 becomes 10.
    s.ViewerPlaylistSettings[static_cast<std::size_t>(n)].EndWarning = foundation::NumberRule(
        ini.Read(QStringLiteral("Cadmere_%1").arg(n), QStringLiteral("End_Warning"), "0"));
  }
  const QString mode = QStringLiteral("Mode");
  s.HarnowEnabled =
      foundation::NumericFlagRule(ini.Read(mode, QStringLiteral("Harnow_Enabled"), "0"));
  s.ClipSyncEnabled =
      foundation::NumericFlagRule(ini.Read(mode, QStringLiteral("Clip_Sync_Enabled"), "0"));
  // The console's own video standard switch; durations carry at its frame rate.
  const bool pal = foundation::TextRule(ini.Read(kGeneral, QStringLiteral("Video_Standard"),
                                                 "NTSC")) == QStringLiteral("PAL");
  // Any text other than PAL, a missing key included, gives 30.
  s.FrameRate = pal ? 25 : 30;
  return s;
}

// The console part is replaced as a whole, while the grid is changed in place by the three calls
// that follow.
void ReloadViewerTables(ViewerTables& tables, const QString& settings_file,
                        const QString& grid_file, const rundown::GridSettingsLog& log) {
  tables.console = LoadViewerPlaylistSettings(settings_file);
  InitViewerStatusColourTypes(tables.grid);
  rundown::InitSelectColourTypes(tables.grid);
  // Both flags come from the settings file loaded above; read any earlier, they would still be
  // those of the previous load.
  rundown::LoadGridSettings(tables.grid, grid_file, tables.console.ClipSyncEnabled,
                            tables.console.HarnowEnabled, log);
}

}  // namespace viewer
