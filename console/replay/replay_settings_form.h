#pragma once

// What the replay settings dialog (frmSetEVS) shows and stores: the eight channel lists
// ("Disabled" and the labels of server channels 1..32), the bank font, the angle titles, the
// remote consoles, the sub-clip prefix and append, the mark-out duration and the four flags.
// "Apply And Save" writes the whole settings file; a failed write keeps the settings in memory
// and in the file as they were and says why, so the dialog keeps what was entered.

#include <QString>
#include <QStringList>
#include <array>

#include "console/foundation/settings_store.h"

namespace replay {

struct ReplaySettingsEntry {
  // List positions: position k is server channel k, 0 "Disabled".
  std::array<int, 5> ingest{};
  std::array<int, 5> playout{};
  QString font_name;
  double font_size = 0;
  bool font_bold = false;
  bool font_italic = false;
  std::array<QString, 5> angle_names;
  std::array<QString, 5> remote_names;
  std::array<QString, 5> remote_addresses;
  QString prefix;
  QString append;
  QString mark_out;
  bool meta_data_angle1 = false;
  bool mark_in_on_jog = false;
  bool mark_in_auto_save = false;
  bool mark_in_on_out = false;
};

// "Disabled", then the labels of server channels 1..32.
QStringList ReplayChannelListEntries(const foundation::SettingsStore& settings);
// The list position of a stored channel; a channel outside 0..32 shows "Disabled".
int ReplayChannelListPosition(int channel);

ReplaySettingsEntry ReplaySettingsEntryFrom(const foundation::ReplaySettings& settings);
// The entry as the settings store keeps it: positions as channels, the font size rounded to a
// whole number, texts trimmed.
void StoreReplaySettingsEntry(const ReplaySettingsEntry& entry,
                              foundation::ReplaySettings& settings);

// Apply And Save: the entry goes into the settings and the whole settings file is written. On a
// failed write the settings stay as they were and `error` says why.
bool ApplyAndSaveReplaySettings(const ReplaySettingsEntry& entry, foundation::SettingsStore& store,
                                const QString& settings_file_path, QString* error);

}  // namespace replay
