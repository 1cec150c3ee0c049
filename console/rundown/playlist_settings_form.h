#pragma once

// The working state of the playlist settings dialog (frmSetCadmere, "Play List Settings"): one
// tab per playlist with the list positions, check marks and texts its controls show, the lists
// they offer, and the news-link controls each newsroom system shows. Apply() copies the four
// tabs into PlaylistSettings; the dialog then saves the settings file.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "console/foundation/settings_store.h"

namespace rundown {

// The entries of the dialog's lists.
QStringList ServerChannelChoices(const foundation::SettingsStore& settings);  // "Disabled", 1..32
QStringList RippleOrderChoices();                                             // "A B" .. "D Only"
QStringList SecondsChoices(int last);                                         // "0" .. last
QStringList GpiInputChoices();       // "Disabled", "In 1" .. "In 32"
QStringList ShortcutKeyChoices();    // 62 entries
QStringList NewsSystemChoices();     // 11 names
QStringList CountChoices(int last);  // "1" .. last
QStringList GpoOutputChoices();      // "Disabled", "Out 1" .. "Out 16"
QStringList FrameChoices(int last);  // "0 Frames" .. last
QStringList RouterChoices(const foundation::SettingsStore& settings);  // "Disabled", 1..8

// What the news-link controls of a tab show for a newsroom system: lblSB/cmbSB, lblLen/cmbLen
// and the path with its Change button. A caption is set only where the system names it.
struct NewsLinkControls {
  bool start_byte_visible = false;
  QString start_byte_caption;
  bool length_visible = false;
  QString length_caption;
  bool path_visible = false;
};
NewsLinkControls NewsLinkControlsFor(int news_system);

// The folder of a picked file: the full name less the file's own name, separator kept.
QString FolderOfPickedFile(const QString& path);

// One tab's controls. A list position of -1 selects nothing: it shows a stored value that lies
// outside the list, and Apply keeps such a value as it was.
struct PlaylistTab {
  QString label;
  std::array<int, 4> default_servers{};  // panels A..D
  int roll_order = -1;
  bool show_tc_banks = false;
  bool time_code_duration = false;
  bool done_advance = false;
  bool auto_advance = false;
  bool auto_roll = false;
  bool tally_enable = false;
  bool manual_start = false;
  bool ripple_enable = false;
  int pre_roll = -1;
  int end_warning = -1;
  int roll_gpi = -1;
  int cue_gpi = -1;
  int roll_top_gpi = -1;
  int preview_server = -1;
  int preview_cue_key = -1;
  int roll_key = -1;
  int cue_key = -1;
  int start_key = -1;
  int device_key = -1;
  int pause_key = -1;
  int tally_key = -1;
  int ripple_key = -1;
  bool news_room = false;
  bool status_return = false;
  int news_system = -1;
  QString news_path;
  int id_start_byte = -1;  // list position: the value less 1
  int id_length = -1;
  int pulse_gpo = -1;
  int pulse_offset = -1;
  int router = -1;
  QString router_output;
  int router_offset = -1;
};

// The four tabs (index 1..4; 0 unused) as the dialog's load shows the settings.
using PlaylistTabs = std::array<PlaylistTab, 5>;
PlaylistTabs LoadPlaylistTabs(const foundation::SettingsStore& settings);

// Apply And Save's first step: every field of playlists 1..4 from its tab.
void ApplyPlaylistTabs(const PlaylistTabs& tabs, foundation::SettingsStore& settings);

}  // namespace rundown
