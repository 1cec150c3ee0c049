#pragma once

// MDIMain: the console's main window. An MDI frame with the menu bar (File, View, Settings,
// Arkivo, Focus_Control, User, Help), the toolbar of picture buttons that opens the console's
// windows, the user and privilege labels, and the search and roll-master buttons.
//
// The window is thin: it opens windows through the registry, forwards the File menu and the
// close box to the station's commands, shows the operator's messages as boxes that answer
// through continuations, and passes every channel-view write on to the windows that registered
// a view sink.

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/foundation/loop_timer.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/channel_view_sink.h"

class QAction;
class QIcon;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class QWidget;

namespace foundation {
class LoginThrottle;
}

namespace mainwindow {

// How a window that is already open comes up again.
enum class BringUp {
  kNormalIfMinimised,    // the View menu and most buttons
  kKeepMinimised,        // the media list player: focus only
  kMaximiseIfMinimised,  // package builder, shot box, replay module
  kNoFocus,              // the about windows: shown, the focus stays where it is
};

class MainWindow : public QMainWindow,
                   public serverlink::ChannelViewSink,
                   public serverlink::OperatorPrompt,
                   public station::OperatorDialogs,
                   public foundation::OperatorMessages,
                   public station::MainWindowControl {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The commands the station provides (File menu, the exit dialogue, the end of the program).
  struct Commands {
    std::function<void()> file_open;
    std::function<void()> file_save;
    std::function<void()> file_append;
    std::function<void()> file_clear;
    std::function<void()> file_exit;
    // The exit dialogue: calls back with true when the window may close.
    std::function<void(std::function<void(bool)>)> query_unload;
    // The window is closing for good.
    std::function<void()> unload;
    std::function<void(int entry)> file_news_link_rundown;
    // The File menu's entries for the active window (kind 0 none, 1..4 a rundown window); the
    // window's own rule when empty.
    std::function<void(int kind)> update_file_menu;
    std::function<void(int slot)> logged_in;
    std::function<void()> logged_out;
  };

  // Connects the window to the composed console: registers its start-up operations and the
  // openers of the windows it owns (login).
  void Attach(station::StationParts& parts, Commands commands);

  QMdiArea* mdi_area() const { return mdi_area_; }
  // Failed logins are slowed and logged through this throttle (it outlives the window).
  void SetLoginThrottle(foundation::LoginThrottle* throttle) { login_throttle_ = throttle; }
  station::PictureLists& pictures() { return pictures_; }

  // A control by name, with its index for control arrays ("menuSORTSB", 8); nullptr if none.
  QAction* Action(const QString& name, int index = -1) const;
  QMenu* Menu(const QString& name) const;
  QToolButton* ToolbarButton(int index) const;
  QLabel* Label(const QString& name, int index = -1) const;

  // Windows that show channels receive every write of the link.
  void AddViewSink(serverlink::ChannelViewSink* sink);
  void RemoveViewSink(serverlink::ChannelViewSink* sink);

  // Opens like the toolbar (with the given bring-up rule).
  QObject* OpenWindowAs(const QString& form, int slot, BringUp bring_up);

  // The Settings menu and the user labels.
  void ShowLoggedIn(int slot);
  void ShowLoggedOut();
  // Shows the first-administrator dialog; then the login.
  void AskFirstAdministrator();
  bool first_administrator_open() const { return !first_admin_.isNull(); }

  // lblTime: the time of day the upkeep timer shows.
  void ShowTimeOfDay(const QString& time_of_day);

  // Closes for good, without the exit dialogue (the dialogue said yes).
  void CloseNow();

  // MainWindowControl.
  QObject* OpenWindow(const QString& form, int slot = 0) override;
  void UpdateFileMenu(int playlist) override;
  void SetFocusControlMenuVisible(bool visible) override;
  void LightRollMasterButton() override;
  void SetKnobSettingsMenuEnabled(bool enabled) override;
  void SetSearchLabelVisible(bool visible) override;

  // OperatorDialogs, OperatorPrompt, OperatorMessages: boxes that do not block.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override;
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(serverlink::OperatorPrompt::Answer)> continuation) override;
  void ShowWarning(const QString& text, const QString& title) override;

  // ChannelViewSink: passed on to the registered sinks.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) override;
  void DurRemUpdate(int playlist, int panel, const QString& remaining) override;
  void RefreshTally(const serverlink::ViewRef& view, int channel) override;
  void PaintServerWindowButtons(int window, const serverlink::ServerWindowButtons& b) override;
  void SetFastMarkRecordStatus(int window, const serverlink::StatusLabel& label) override;
  void PaintFastMarkButtons(int window, const serverlink::FastMarkButtons& buttons) override;
  void ShowServerWindowMode(int window, int mode) override;
  void PaintMeters(const serverlink::ViewRef& view,
                   const std::vector<serverlink::MeterDrawOp>& ops) override;
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;
  void SetFaderKnob(int window, int knob, int top) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void HideCrashNotice(const serverlink::ViewRef& view) override;
  void SetKnobPicture(const serverlink::ViewRef& view, int picture) override;
  void LightStartButton(const serverlink::ViewRef& view) override;
  void LightPlayReverseButton(const serverlink::ViewRef& view) override;
  void SetRemainingSpace(const QString& text) override;
  void RedrawChannelLabels() override;
  void SetStartupProgress(int maximum, int value) override;
  void RestartStartupUnloadTimer() override;
  void EnableZumarSettingsMenu() override;
  void UnloadAddIdDialog() override;

  // The picture each picture button shows now (number in imglstBut).
  int RollPictureNumber() const { return roll_picture_; }
  int RollCheckPictureNumber() const { return roll_check_picture_; }
  int SearchPictureNumber() const { return search_picture_; }
  // timeButFlash; it counts the console's clock, so it stands once the parts are attached.
  foundation::LoopTimer& button_flash_timer() { return *time_but_flash_; }

  // The toolbar's and the buttons' clicks, as the operator makes them.
  void ClickToolbar(int index);
  void ClickSearch();
  void ClickRollMaster();
  void ClickRollCheck();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  QAction* AddAction(QMenu* menu, const QString& name, int index, const QString& caption);
  QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption);
  void RegisterStartupOperations();
  void RegisterOwnWindows();
  void RefreshEnabledEntries();
  void OpenSettingsDialog(const QString& form);
  void SetButtonPicture(QLabel* label, int number);
  void ButtonFlashTick();
  void Logout();
  QWidget* Frame(QWidget* window) const;
  // The picture a form's frame shows.
  QIcon FormPicture(const QString& form) const;
  template <typename F>
  void ForEachSink(F f) {
    const std::vector<serverlink::ChannelViewSink*> sinks = sinks_;
    for (serverlink::ChannelViewSink* sink : sinks) f(*sink);
  }

  station::StationParts* parts_ = nullptr;
  Commands commands_;
  QMdiArea* mdi_area_;
  QWidget* picture1_;  // the toolbar's picture box
  station::PictureLists pictures_;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  QHash<QString, QLabel*> labels_;
  QHash<int, QToolButton*> toolbar_;
  std::vector<serverlink::ChannelViewSink*> sinks_;
  // Settings entries and the forms they open; View entries likewise.
  QHash<QString, QString> settings_forms_;
  QHash<QString, QString> view_forms_;
  std::unique_ptr<foundation::LoopTimer> time_but_flash_;
  int roll_picture_ = station::kPictureRoll;
  int roll_check_picture_ = station::kPictureRollArmed;
  int search_picture_ = station::kPictureSearch;
  bool roll_enabled_ = true;
  bool closing_for_good_ = false;
  bool exit_dialogue_running_ = false;
  QPointer<QWidget> first_admin_;
  foundation::LoginThrottle* login_throttle_ = nullptr;
  bool login_after_first_admin_ = false;
};

}  // namespace mainwindow
