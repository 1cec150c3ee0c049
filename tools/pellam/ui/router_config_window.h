#pragma once

// frmMain of the router name-list editor: the router selector, the sources and destinations
// tabs, the progress bar and Save / Done / About. It shows what the RouterNameEditor holds and
// hands every user action to it.

#include <QWidget>
#include <array>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "tools/pellam/router_name_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace platform {
class Clock;
}

namespace pellam {

class RouterConfigWindow : public QWidget {
  Q_OBJECT
 public:
  // One tab's controls.
  struct SidePanel {
    QToolButton* down = nullptr;
    QToolButton* up = nullptr;
    QLabel* number = nullptr;
    QCheckBox* show = nullptr;
    QComboBox* physical = nullptr;
    QComboBox* icon = nullptr;
    QLineEdit* label = nullptr;
    QLineEdit* description = nullptr;
  };

  RouterConfigWindow(RouterNameEditor& editor, const platform::Clock& clock,
                     QWidget* parent = nullptr);
  ~RouterConfigWindow() override;

  // The start-up steps: drop-down lists, the icons of "ICONS", the lists, the first entries.
  void Start();

  const SidePanel& sources() const { return sources_; }
  const SidePanel& destinations() const { return destinations_; }
  QToolButton* RouterDownButton() const { return router_down_; }
  QToolButton* RouterUpButton() const { return router_up_; }
  QLabel* RouterNumber() const { return router_number_; }
  QCheckBox* LevelBox(int level) const { return levels_[static_cast<size_t>(level)]; }
  QTabWidget* Tabs() const { return tabs_; }
  QProgressBar* Progress() const { return progress_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DoneButton() const { return done_; }
  QPushButton* AboutButton() const { return about_; }

  // Runs what the held-arrow timers have due (the timer driver calls it).
  void TickTimers();

 signals:
  // The window agreed to close: the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SidePanel BuildSide(Side side, QWidget* page);
  void ConnectSide(Side side, const SidePanel& panel);
  void ConnectText(QLineEdit* box, std::function<void(const QString&)> store);
  void Refresh();
  void ShowSide(Side side, const SidePanel& panel);
  void OnSave();
  void OnAbout();

  RouterNameEditor& editor_;
  const platform::Clock& clock_;
  foundation::ClockTimerDriver hold_driver_;
  QToolButton* router_down_ = nullptr;
  QToolButton* router_up_ = nullptr;
  QLabel* router_number_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  SidePanel sources_;
  SidePanel destinations_;
  std::array<QCheckBox*, router_names::kRouterLevelCount + 1> levels_{};
  QProgressBar* progress_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* done_ = nullptr;
  QPushButton* about_ = nullptr;
};

}  // namespace pellam
