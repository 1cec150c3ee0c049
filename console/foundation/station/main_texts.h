#pragma once

// The main window's texts: the entries of the program's string table that the main window
// shows, the menu captions the start-up takes from it, the toolbar's tips and the window
// caption.

#include <QString>
#include <vector>

namespace foundation {
struct SettingsStore;
}

namespace station {

// Text `number` of the string table; empty for a number this table does not hold.
QString StringTableText(int number);

// One menu caption the start-up sets (LoadMenuCaptions).
struct MenuCaption {
  QString object_name;
  int index;  // element of a control array; -1 for a single control
  QString text;
};

// The captions LoadMenuCaptions sets, in its order; entry 8 of the sort menu depends on
// Mode/Harnow_Enabled.
std::vector<MenuCaption> MenuCaptions(bool harnow_enabled);

// Tool tips of the toolbar buttons that the start-up takes from the string table (buttons 1,
// 2, 3, 4, 5, 7 and 9), and the design-time tips of the others (0, 6, 15 to 18). Empty for a
// button the toolbar does not have (8, 10) and for the playlist buttons 11 to 14, whose tips are
// the playlist labels.
QString ToolbarTip(int button, bool from_string_table);

struct MainCaption {
  QString text;
  bool red = false;
};

// The caption after steps 14 and 17: the trimmed banner when it is not blank, else
// " Vortan Station", or in backup mode " Cadmere Backup System" on a red window.
MainCaption MainWindowCaption(const foundation::SettingsStore& settings);

// Captions of the catalogue search menu items 1..9: "ID" ... "Type" and the user-field titles.
QString SearchItemCaption(const foundation::SettingsStore& settings, int item);

// The grid pop-up's Delete entry: "Delete          Ctrl+Del" or "Delete          Del".
QString GridDeleteCaption(bool ctrl_delete);

// Messages of the start-up and shutdown.
inline const QString kAlreadyRunningText =
    QStringLiteral("This program is already running.  Please check if it has been minimized.");
inline const QString kAlreadyRunningTitle = QStringLiteral("Program already running");
inline const QString kProgramStartedLine = QStringLiteral("Program Started");
inline const QString kManualPulseLine = QStringLiteral("Manual pulse to master.");

// The knob port's failure text as the settings dialog and the start-up show it: the port's own
// error text, " (Search knob com Port ", the port number with one leading blank, and
// ").  Search knob will be disabled.".
QString KnobPortFailureText(const QString& error, int port);

}  // namespace station
