#pragma once

// frmSetKMQXGrids, "Play List Grid Settings": which column kinds the rundown grids show and in
// which order, each shown column's tool tip, alignment and width, the data and header fonts and
// the status and select colours. It works on copies; "Apply And Save" stores them, writes
// KMQX_GRID.INI and has every rundown window lay its grid out again. "Cancel", and another
// console window becoming active, close it without storing anything.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

#include "console/foundation/operator_messages.h"
#include "console/foundation/users.h"
#include "console/rundown/grid_settings_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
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

struct GridSettingsDialogDeps {
  RundownGrid& grid;
  // KMQX_GRID.INI beside the program.
  QString grid_file;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  // The activity log (a refused or failed save is written there).
  std::function<void(const QString& line)> log = {};
  // The colour and font dialogs; nullopt when the operator cancels. Empty: the system dialogs.
  std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> choose_color = {};
  std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> choose_font = {};
};

class GridSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens the dialog for an administrator only: the privilege gate is asked first. nullptr when
  // refused.
  static GridSettingsDialog* Open(const foundation::UserTable& users,
                                  foundation::OperatorMessages& messages,
                                  GridSettingsDialogDeps deps, QWidget* parent = nullptr);

  const GridSettingsForm& form() const { return form_; }

  // The buttons.
  void ApplyAndSave();
  void ChangeFont(int which);
  void SetStatusColour(bool foreground);
  void SetSelectColour(bool foreground);

 private:
  GridSettingsDialog(GridSettingsDialogDeps deps, QWidget* parent);
  QWidget* BuildColumnsPage();
  QWidget* BuildFontsPage();
  QWidget* BuildColoursPage();
  void ShowLists();
  void ShowColumnDetails();
  void ShowFonts();
  void ShowExample(QLabel* label, const GridColourType* entry);
  void SelectionRequired();
  std::optional<QColor> ChooseColour(const QColor& current);

  GridSettingsDialogDeps deps_;
  GridSettingsForm form_;
  QTabWidget* tabs_ = nullptr;
  QListWidget* shown_ = nullptr;
  QListWidget* hidden_ = nullptr;
  QLineEdit* tool_tip_ = nullptr;
  QComboBox* align_ = nullptr;
  QComboBox* width_ = nullptr;
  QLabel* font_labels_[2] = {nullptr, nullptr};
  QListWidget* status_types_ = nullptr;
  QListWidget* select_types_ = nullptr;
  QLabel* status_example_ = nullptr;
  QLabel* select_example_ = nullptr;
  bool showing_ = false;
};

}  // namespace rundown::ui
