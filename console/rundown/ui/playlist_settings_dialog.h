#pragma once

// frmSetCadmere, "Play List Settings": the settings of all four playlists, one tab each ("Run
// Down List 1" .. "Run Down List 4"). "Apply And Save" stores every control in PlaylistSettings,
// writes the settings file and has every rundown window rebuild its panel lists; "Cancel", and
// another console window becoming active, close it without storing anything.

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/rundown/playlist_settings_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
}
namespace rundown {
class RundownGrid;
}

namespace rundown::ui {

struct PlaylistSettingsDialogDeps {
  foundation::SettingsStore& settings;
  QString settings_file_path;
  RundownGrid& grid;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  // The activity log (a refused or failed save is written there).
  std::function<void(const QString& line)> log = {};
  // Maps a path of the settings ("C:\News\") to the file system, for the file dialog's start.
  std::function<QString(const QString& path)> map_path = {};
  // The file dialog of the folder choice: the picked file, nullopt when cancelled. Empty: the
  // system dialog.
  std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                       const QString& start_file)>
      choose_file = {};
};

class PlaylistSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens the dialog for an administrator only: the privilege gate is asked first. nullptr when
  // refused.
  static PlaylistSettingsDialog* Open(const foundation::UserTable& users,
                                      foundation::OperatorMessages& messages,
                                      PlaylistSettingsDialogDeps deps, QWidget* parent = nullptr);

  // The buttons.
  void ApplyAndSave();
  void ChooseFolder(int tab);

 private:
  struct Tab {
    QLineEdit* label = nullptr;
    std::array<QComboBox*, 4> servers{};
    QComboBox* roll_order = nullptr;
    QCheckBox* show_tc_banks = nullptr;
    QCheckBox* time_code_duration = nullptr;
    QCheckBox* done_advance = nullptr;
    QCheckBox* auto_advance = nullptr;
    QCheckBox* auto_roll = nullptr;
    QCheckBox* tally_enable = nullptr;
    QCheckBox* manual_start = nullptr;
    QCheckBox* ripple_enable = nullptr;
    QComboBox* pre_roll = nullptr;
    QComboBox* end_warning = nullptr;
    QComboBox* roll_gpi = nullptr;
    QComboBox* cue_gpi = nullptr;
    QComboBox* roll_top_gpi = nullptr;
    QComboBox* preview_server = nullptr;
    QComboBox* preview_cue_key = nullptr;
    std::array<QComboBox*, 7> keys{};  // roll, cue, start, device, pause, tally, ripple
    QCheckBox* news_room = nullptr;
    QCheckBox* status_return = nullptr;
    QComboBox* news_system = nullptr;
    QLabel* path_label = nullptr;
    QLineEdit* news_path = nullptr;
    QPushButton* change = nullptr;
    QLabel* start_byte_label = nullptr;
    QComboBox* start_byte = nullptr;
    QLabel* length_label = nullptr;
    QComboBox* length = nullptr;
    QComboBox* gpo = nullptr;
    QComboBox* pulse_offset = nullptr;
    QComboBox* router = nullptr;
    QLineEdit* router_output = nullptr;
    QComboBox* router_offset = nullptr;
  };

  PlaylistSettingsDialog(PlaylistSettingsDialogDeps deps, QWidget* parent);
  QWidget* BuildTab(int n);
  void ShowTabs(const PlaylistTabs& tabs);
  PlaylistTabs ReadTabs() const;
  void NewsSystemChanged(int n);

  PlaylistSettingsDialogDeps deps_;
  QTabWidget* tabs_ = nullptr;
  std::array<Tab, 5> tab_;
};

}  // namespace rundown::ui
