#pragma once

// frmSetSBFilter ("Arkivo Filters"): the eight saved catalogue filters on eight tabs, each a
// name and eight rows of a column and a pattern. "Apply And Save" stores them in the settings
// and the settings file and redraws the open catalogue views; Cancel, closing and a click on
// another window of the program drop every edit.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "console/mediadb/catalogue_filter_settings.h"

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
}

namespace mediadb {

struct FilterSettingsDeps {
  foundation::SettingsStore& settings;
  const QString& settings_file_path;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  // Refreshes the open catalogue grids and the shot box.
  std::function<void()> refresh_views;
};

class FilterSettingsDialog : public QWidget {
  Q_OBJECT
 public:
  // Opens the dialog for an administrator only: the privilege gate is asked first. nullptr when
  // it refused (and has shown its message).
  static FilterSettingsDialog* Open(const foundation::UserTable& users,
                                    foundation::OperatorMessages& messages, FilterSettingsDeps deps,
                                    QWidget* parent = nullptr);

  QTabWidget* SSTab2 = nullptr;
  std::array<QLineEdit*, kSavedFilterCount + 1> txtName{};
  // [filter][row], both 1..8.
  std::array<std::array<QComboBox*, kSavedFilterRows + 1>, kSavedFilterCount + 1> cmbCOL{};
  std::array<std::array<QLineEdit*, kSavedFilterRows + 1>, kSavedFilterCount + 1> txtFIL{};
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void ApplyAndSave();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  FilterSettingsDialog(FilterSettingsDeps deps, QWidget* parent);
  FilterSettingsForm ReadForm() const;

  FilterSettingsDeps deps_;
  bool asking_ = false;
};

}  // namespace mediadb
