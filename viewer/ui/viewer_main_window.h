/*
 * Declares the window that owns a ViewerWindowLogic and also serves as that logic's user
 * interface, so calls run both ways between the two. A caller constructs it and then calls Start;
 * the accessors expose widgets, actions and recorded messages, and the setters replace the exit,
 * print dialog and printer steps. Qt's parent tree owns the widgets, while the logic and the timer
 * driver belong to the window itself.
 */
#pragma once

// frmCadmere, the viewer's one window: the banner with the four panels' labels, the totals, the
// two warning labels, the rundown grid and the menus. It shows the state of ViewerWindowLogic
// and hands every user action to it.

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "viewer/ui/set_ip_dialog.h"
#include "viewer/ui/viewer_grid_view.h"
#include "viewer/ui/viewer_print.h"
#include "viewer/viewer_window_logic.h"

namespace viewer {

class ViewerMainWindow : public QMainWindow, public ViewerWindowUi {
  Q_OBJECT
 public:
  struct Options {
    ViewerWindowOptions logic;
    // Wakes the logic's timers with a real timer; tests tick by hand instead.
    bool drive_timers = true;
  };

  // data_root is kept as a reference and must outlive the window; options is copied.
  ViewerMainWindow(const platform::Clock& clock, const platform::DataRoot& data_root,
                   ViewerTransport& transport, Options options, QWidget* parent = nullptr);
  ~ViewerMainWindow() override;

  // Runs the start-up and shows the window.
  void Start();

  // Valid once the constructor has returned; the logic is never replaced afterwards.
  ViewerWindowLogic& logic() { return *logic_; }
  ViewerGridView& grid() { return *grid_; }
  // Panels run from 1 to 4. Index 0 holds a null pointer, and the index is not range-checked; the
  // same goes for the other two panel accessors.
  QLabel* lblZyrk(int panel) { return zyrk_[static_cast<std::size_t>(panel)]; }
  QLabel* lblDurRem(int panel) { return dur_rem_[static_cast<std::size_t>(panel)]; }
  QLabel* lblID(int panel) { return id_[static_cast<std::size_t>(panel)]; }
  QLabel* lblEdit() { return edit_; }
  QLabel* lblCom() { return com_; }
  QLabel* lblTopSelTotal() { return sel_total_; }
  QLabel* lblTopTRTTotal() { return trt_total_; }
  QWidget* imgTitle() { return title_; }
  // n runs from 1 to kConsoleCount; entry 0 is null.
  QAction* menuConnectItem(int n) { return connect_items_[static_cast<std::size_t>(n)]; }
  QAction* menuViewPL(int n) { return view_items_[static_cast<std::size_t>(n)]; }
  QAction* menuPrintAll() { return print_all_; }
  QAction* menuPrintMissing() { return print_missing_; }
  QAction* menuExit() { return exit_; }
  QAction* menuServerSettings() { return server_settings_; }
  QAction* menuSaveScreenPosition() { return save_position_; }
  // Null unless the dialog is open, so do not keep the pointer beyond its closing.
  SetIpDialog* consoleListDialog() { return set_ip_; }

  // An empty handler turns RequestExit into a no-op.
  void SetExitHandler(std::function<void()> handler) { exit_handler_ = std::move(handler); }
  void SetPrintDialog(PrintDialogRunner dialog) { print_dialog_ = std::move(dialog); }
  // Prepares the printer before its dialog (by default: a PDF file when there is no printer).
  void SetPrinterSetup(std::function<void(QPrinter&)> setup) { printer_setup_ = std::move(setup); }
  // Does the same as the Print menu items: false for All, true for Missing.
  void Print(bool missing_only);

  // Messages in the order they were shown, including those whose box has been closed.
  const std::vector<ViewerMessage>& messages() const { return messages_; }
  int beeps() const { return beeps_; }
  bool wheel_hooked() const { return wheel_hooked_; }

  // ViewerWindowUi.
  ViewerGridSurface& Grid() override { return *grid_; }
  void PrepareGrid(const ViewerGridLayout& layout) override;
  void StateChanged() override;
  void Beep() override;
  void ShowMessage(const ViewerMessage& message) override;
  void PlaceWindow(const ViewerWindowPlacement& placement) override;
  ViewerWindowPlacement WindowPlacement() const override;
  void SetWheelHooked(bool hooked) override;
  void ShowConsoleListDialog() override;
  void RequestExit() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  void BuildMenus();
  QLabel* MakeLabel(const QString& name, const QString& text, int left, int top, int width,
                    int height);
  void Place(QWidget* widget, int left, int top, int width, int height);
  void Rearm();
  void HandleWheel(const QWheelEvent* event);

  const platform::DataRoot& data_root_;
  Options options_;
  // Declared before driver_, so it is destroyed after it; the driver's callbacks dereference this
  // pointer.
  std::unique_ptr<ViewerWindowLogic> logic_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  // The raw widget and action pointers from here on do not own anything; Qt deletes the objects
  // through their parents.
  QWidget* central_ = nullptr;
  QLabel* title_ = nullptr;
  // Five entries so that panel numbers 1 to 4 index directly, leaving entry 0 null.
  std::array<QLabel*, 5> zyrk_{};
  std::array<QLabel*, 5> dur_rem_{};
  std::array<QLabel*, 5> id_{};
  QLabel* sel_total_ = nullptr;
  QLabel* trt_total_ = nullptr;
  QLabel* edit_ = nullptr;
  QLabel* com_ = nullptr;
  ViewerGridView* grid_ = nullptr;
  std::array<QAction*, kConsoleCount + 1> connect_items_{};
  std::array<QAction*, 5> view_items_{};
  QAction* print_all_ = nullptr;
  QAction* print_missing_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* server_settings_ = nullptr;
  QAction* save_position_ = nullptr;
  // A QPointer because the dialog deletes itself on closing; a plain pointer would be left
  // dangling.
  QPointer<SetIpDialog> set_ip_;
  std::function<void()> exit_handler_;
  PrintDialogRunner print_dialog_;
  std::function<void(QPrinter&)> printer_setup_;
  std::vector<ViewerMessage> messages_;
  int beeps_ = 0;
  bool wheel_hooked_ = false;
};

}  // namespace viewer
