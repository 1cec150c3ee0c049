#pragma once

// The viewer's settings. Its own file "REMOTE.INI" holds the consoles it can watch, the one last
// chosen and the window's placement. The console's settings file and grid layout file, which
// the viewer downloads from the console (or which are placed beside it by hand), say how the
// console names and colours its server channels, when each playlist's end warning starts, the
// console's frame rate, and how the rundown grid looks.

#include <QString>
#include <array>
#include <cstdint>

#include "console/rundown/grid_settings.h"

namespace viewer {

inline constexpr int kConsoleCount = 8;
inline constexpr int kViewerChannelCount = 32;
inline constexpr int kViewerMajorVersion = 3;
inline constexpr int kViewerMinorVersion = 1;

// File names as the viewer spells them; found in its folder whatever their case.
inline constexpr char16_t kRemoteIniName[] = u"REMOTE.INI";
inline constexpr char16_t kConsoleSettingsName[] = u"\\Cadmere.INI";
inline constexpr char16_t kConsoleGridName[] = u"\\KMQX_GRID.INI";

// The console address used until the list is edited: network card 1 of a console as shipped.
QString DefaultConsoleAddress();

struct ViewerConsole {
  QString Name;
  QString Address;
  bool DownloadConfig = false;
};

// Twips.
struct ViewerWindowPlacement {
  std::int32_t Left = 3915;
  std::int32_t Top = 465;
  std::int32_t Width = 12315;
  std::int32_t Height = 10245;
};

struct RemoteSettings {
  std::array<ViewerConsole, kConsoleCount + 1> ViewerConsoleList{};  // 1..8
  int CurrentConsole = 1;                                            // 1..8
  ViewerWindowPlacement Placement;

  const ViewerConsole& Console(int n) const {
    return ViewerConsoleList[static_cast<std::size_t>(n >= 1 && n <= kConsoleCount ? n : 0)];
  }
};

// Reads "REMOTE.INI" in either layout; a missing file gives the defaults. A console number
// outside 1..8 reads as 1.
RemoteSettings LoadRemoteIni(const QString& file);
// Writes the whole file in the current layout, keeping whatever else the file holds. Failures
// are not reported to the operator; the result says whether it was written.
bool SaveRemoteIni(const QString& file, const RemoteSettings& settings);
// Stores one tab of the console list dialog, trimmed.
void StoreConsoleListEntry(RemoteSettings& settings, int console, const QString& name,
                           const QString& address, bool download_config);

struct ViewerPlaylistSetting {
  std::int16_t EndWarning = 0;  // seconds
};

// What the viewer takes from the console's settings file. Channel tables hold channels 1..32;
// any other channel has an empty label, no protect channel and colour 0.
struct ViewerConsoleSettings {
  std::array<QString, kViewerChannelCount + 1> ViewerChannelLabel{};
  std::array<std::int16_t, kViewerChannelCount + 1> ViewerProtectChannel{};
  std::array<std::int32_t, kViewerChannelCount + 1> ViewerChannelColour{};
  std::array<ViewerPlaylistSetting, 5> ViewerPlaylistSettings{};  // 1..4
  bool HarnowEnabled = false;
  bool ClipSyncEnabled = false;
  // Frames per second at which durations carry: 25 when the console runs PAL, else 30.
  int FrameRate = 30;

  static bool ValidChannel(int channel) { return channel >= 1 && channel <= kViewerChannelCount; }
  QString ChannelLabel(int channel) const;
  int ProtectChannel(int channel) const;
  std::int32_t ChannelColour(int channel) const;
  int EndWarning(int playlist) const;
};

ViewerConsoleSettings LoadViewerPlaylistSettings(const QString& file);

// The tables rebuilt from the two console files: the console's settings, then the status and
// select colour defaults, then the grid layout over them.
struct ViewerTables {
  ViewerConsoleSettings console;
  rundown::GridSettings grid;
};
void ReloadViewerTables(ViewerTables& tables, const QString& settings_file,
                        const QString& grid_file, const rundown::GridSettingsLog& log = {});

}  // namespace viewer
