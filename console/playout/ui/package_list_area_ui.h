#pragma once

// The package builder window's "Playlist" and "Playlist Banks" areas as the operator uses them:
// the list grid's mouse and Delete key (drags of playable rows, drops, the item menus, the
// description editor, the "Ctrl" column's tip), the eighteen list buttons and the six bank
// buttons with the timers that put their pictures back, and the bank-file watch. It attaches to
// the window's own widgets and lives as the window's child.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/playout/package_list_area.h"

class QTableWidget;

namespace playout {

class PackageBuilderWindow;
struct PackageWindowServices;

class PackageListAreaUi : public QObject {
  Q_OBJECT
 public:
  PackageListAreaUi(PackageBuilderWindow& window, PackageWindowServices& services);
  ~PackageListAreaUi() override;

  // Joins the composition fills; left empty they do nothing.
  // The main window's list menu ("menuPopMulti", "menuPopMultiSpeed" or "menuPopMultiAudio")
  // at the pointer, PackagePopupRow already written.
  std::function<void(const QString& menu)> show_popup_menu;
  // frmMultiEdit shown, not modally, with the focus.
  std::function<void()> open_description_editor;
  // The drag-icon timer (timeDrag) started or stopped.
  std::function<void(bool run)> run_drag_timer;

  // What the window hands over: the engine's pressed list button, the watch restarted after a
  // bank write, and the shortcuts' bank button presses (the keys have asked the privilege).
  void FlashListButton(int command, int picture);
  void RestartBankFileWatch();
  void RunBankCommand(int command);

  PackageDrag& drag();
  PackageListArea& area() { return *area_; }
  PackageBankFileWatch& watch() { return *watch_; }
  const foundation::ClockTimer& list_button_timer() const { return list_buttons_; }  // timePLBut
  const foundation::ClockTimer& bank_button_timer() const { return bank_buttons_; }  // timeBKBut
  // Runs the timers that are due on the clock (the driver calls it).
  void Tick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AttachListArea();
  void AttachBankArea();
  bool ListMouse(QEvent* event);
  bool BankMouse(QEvent* event);
  void ScrollList();
  void ScrollBank();
  void PressListButton(int command);
  void PressBankButton(int command);
  void BankCommandEnded(int command);
  void StartDrag();
  void Rearm();
  std::optional<int> CurrentBank() const;
  int RowData(const QTableWidget* grid, int row) const;

  PackageBuilderWindow& window_;
  PackageWindowServices& s_;
  std::unique_ptr<PackageListArea> area_;
  std::unique_ptr<PackageBankFileWatch> watch_;
  foundation::ClockTimer list_buttons_{250};
  foundation::ClockTimer bank_buttons_{250};
  foundation::ClockTimerDriver* driver_ = nullptr;
  // A left press on a playable row, until the pointer has moved far enough to drag.
  bool press_drag_ = false;
  QPoint press_position_;
  // A refill that the scroll itself asked for scrolls nothing further.
  bool refilling_ = false;
};

}  // namespace playout
