// The rundown window offscreen: load, resize, activation in an MDI area and the close question,
// with the logic on the manual clock against the fake channel link.

#include "console/rundown/ui/rundown_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/automation_test_support.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/ui/grid_ui_units.h"
#include "console/rundown/ui/rundown_grid_view.h"

namespace rundown::ui {
namespace {

using station::BoxAnswer;

// Stands in for the composition behind the window's logic. The calls the tests check are counted
// or recorded, the grid calls reach the real window, and the rest do nothing or give a fixed
// answer.
class WindowHost final : public RundownWindowHost {
 public:
  explicit WindowHost(RundownGrid& grid) : grid_(grid) {}
  void RefreshGrid(bool take_focus, bool go_to_top) override {
    // Counted even when no window is attached, so a test can compare the number before and after a
    // step.
    ++refreshes;
    if (window) grid_.RefreshGrid(&window->grid(), window->playlist(), take_focus, go_to_top);
  }
  std::pair<int, int> SelectionRows() const override { return {1, 1}; }
  int CurrentEventRow() const override { return -1; }
  void ApplyGridLayout() override {
    if (window) window->grid().ApplyGridLayout(grid_.Layout());
  }
  void SetGridTopAndCurrentRow(int) override {}
  void GiveGridFocus() override {}
  void Beep() override {}
  bool CueFocusEnabled() const override { return false; }
  bool PlayFocusEnabled() const override { return false; }
  void ClearKnobWindow() override {}
  void SelectKnobDevice(int) override {}
  void ShowKnobIdleBanner() override {}
  void UpdateFileMenu(int kind) override { file_menu << kind; }
  void SetFocusControlMenuVisible(bool) override {}
  // Answers at once that the save did not happen. TheCloseQuestion relies on this: a Yes to the
  // question must then leave the window open.
  void SavePlaylist(int, std::function<void(bool)> done) override { done(false); }
  bool OperatorPrivilege() override { return true; }
  void ResetNewsLinkStatuses(int) override {}
  void HandleGpiInputs() override {}
  void WriteActivityLog(const QString&) override {}
  void WriteRundownLog(int playlist, int, const QString& message) override {
    log << QStringLiteral("%1 %2").arg(playlist).arg(message);
  }
  void TakeChannelRouterSource(int) override {}
  void ShowSpeedMenu(int) override {}

  // A QPointer, because a window may be deleted by its test, by its MDI area or by its own close.
  // It turns null then, and RefreshGrid and Advance skip the window.
  QPointer<RundownWindow> window;
  int refreshes = 0;
  QList<int> file_menu;
  QStringList log;

 private:
  RundownGrid& grid_;
};

class RundownWindowTest : public AutomationFixture {
 protected:
  RundownWindowTest() {
    grid_.InitStatusColourTypes();
    grid_.InitSelectColourTypes();
    // The path does not exist, so no settings file on the machine running the test can change the
    // grid layout.
    grid_.LoadGridSettings(QStringLiteral("/nonexistent/KMQX_GRID.INI"));
    settings_.PlaylistSettings[1].Label = QStringLiteral("Play List 1");
    settings_.PlaylistSettings[2].Label = QStringLiteral("Play List 2");
    online_[1] = 0;
    // The answer for a box the test has not scripted. Cancel leaves a window that asks about
    // closing open.
    dialogs_.fallback = BoxAnswer::kCancel;
  }

  // A window of `playlist` as the opener makes it.
  RundownWindow* Open(int playlist) {
    // Made without a parent, so the caller must see to its deletion: a unique_ptr, an MDI area
    // that adopts it, or the window's own close.
    auto* window = new RundownWindow(playlist, clock_);
    auto& host = hosts_[static_cast<std::size_t>(playlist)];
    // Replaces and destroys the playlist's earlier host, to which the earlier window's logic was
    // bound. That window must be gone before the same playlist is opened again.
    host = std::make_unique<WindowHost>(grid_);
    // Set before AttachLogic, which runs Load: a grid refresh or layout asked for during the load
    // would otherwise find no window.
    host->window = window;
    window->AttachLogic(std::make_unique<RundownWindowLogic>(
        RundownWindowParts{playlist, rows_, settings_, tables_, link_, link_, automation_, gpi_,
                           grid_.flags().GridSettingsChanged, grid_.flags().PanelListsStale,
                           dialogs_, clock_, *host, nullptr}));
    window_open_[static_cast<std::size_t>(playlist)] = -1;
    return window;
  }

  // Moves the manual clock in steps of 50 ms and services the open windows after each step, so
  // timers come due in order and not in one jump. A time that is not a multiple of 50 is rounded
  // up: 120 runs three steps, 150 ms.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 50) {
      clock_.AdvanceMs(50);
      for (int p = 1; p <= 4; ++p) {
        if (WindowHost* host = hosts_[static_cast<std::size_t>(p)].get(); host && host->window) {
          host->window->Service();
        }
      }
    }
  }

  RundownGrid grid_{RundownGridParts{rows_, settings_, {}, {}, {}, {}, nullptr}};
  ScriptedDialogs dialogs_;
  // Indexed by playlist 1 to 4; entry 0 stays empty. As fixture members the hosts outlive the
  // windows that a test body owns.
  std::array<std::unique_ptr<WindowHost>, 5> hosts_;
};

TEST_F(RundownWindowTest, LoadGivesTheOffLineLookAndTheDesignedSize) {
  settings_.PlaylistSettings[1].SecondZyrk = 2;
  settings_.ServerChannelSettings[2].Label = QStringLiteral("Zyrk 2");
  std::unique_ptr<RundownWindow> window(Open(1));
  EXPECT_EQ(window->width(), station::Twips(17100));
  EXPECT_EQ(window->grid().Row(), 1);
  // The window is not shown yet, so isVisible would be false for every control. isVisibleTo tells
  // whether the box itself is hidden.
  EXPECT_FALSE(window->GpiBox(1)->isVisibleTo(window.get())) << "Tally_Buttons Enabled is 0";
  EXPECT_EQ(window->property("Tag").toString(), QStringLiteral("1"));
  window->show();
  Advance(50);  // the deferred start
  EXPECT_EQ(window->windowTitle(), QStringLiteral("(Play List 1) "));
  EXPECT_EQ(window->ChannelList(2)->count(), 33);
  // The list index equals the channel number: SecondZyrk 2 selects entry 2 on panel 2, while panel
  // 1, given no channel here, shows Disabled.
  EXPECT_EQ(window->ChannelList(2)->currentIndex(), 2);
  EXPECT_EQ(window->ChannelList(1)->currentText(), QStringLiteral("Disabled"));
  EXPECT_EQ(panel_channel_[1][2], 2);
  EXPECT_EQ(window->NewsBox()->text(), QStringLiteral("Not Linked"));
  Advance(500);
  EXPECT_TRUE(window->OffLineFlash()->isVisible()) << "the OFF-LINE label flashes";

  // Changed only after the first window has loaded; the second window picks it up in its own load.
  settings_.TallyButtonsEnabled = true;
  std::unique_ptr<RundownWindow> second(Open(2));
  EXPECT_TRUE(second->GpiBox(16)->isVisibleTo(second.get()));
}

// The top of the window as the deferred start leaves it: the designed places while the playlist
// shows its time-code banks, the narrow layout (banks hidden, the strip moved left) otherwise.
// 0: a place the layout does not give.
TEST_F(RundownWindowTest, TheDeferredStartPlacesTheTopOfTheWindowByTheBanksSetting) {
  struct Row {
    const char* control;
    int designed;
    int narrow;
  };
  // The narrow places lie 1230 twips left of the designed ones, as 6360 becomes 5130, except
  // chkNews, which moves by 1200. Line1 has no designed place to check, so its 0 skips it while
  // the banks are shown.
  const Row lefts[] = {
      {"imgTitle", 6360, 5130},
      {"shLink", 6390, 5160},
      {"chkNews", 6450, 5250},
      {"imgOnLine", 7590, 6360},
      {"imgOffLine", 7590, 6360},
      {"lblOnLine", 7650, 6420},
      {"lblOffLine", 7650, 6420},
      {"lblOffLineFlash", 9720, 8490},
      {"Line1", 0, 12390},
      {"lblTopSelLabel", 13740, 12510},
      {"lblTopSelTotal", 13740, 12510},
      {"lblTopTRTLabel", 15060, 13830},
      {"lblTopTRTTotal", 15060, 13830},
      {"gridPL", 6360, 5130},
  };
  for (const bool banks : {true, false}) {
    SCOPED_TRACE(banks ? "banks shown" : "banks hidden");
    settings_.PlaylistSettings[1].ShowTcBanks = banks;
    // Opened anew in each pass, because the layout is chosen at the deferred start. The window
    // dies at the end of the pass, before the next Open replaces its host.
    std::unique_ptr<RundownWindow> window(Open(1));
    window->show();
    Advance(50);  // the deferred start
    for (const Row& row : lefts) {
      const int left = banks ? row.designed : row.narrow;
      if (left == 0) continue;
      // Controls are found by object name, so renaming one in the window breaks this lookup.
      const QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(row.control));
      ASSERT_NE(control, nullptr) << row.control;
      EXPECT_EQ(control->x(), station::Twips(left)) << row.control;
    }
    for (int n = 1; n <= 4; ++n) {
      // The four top labels stand 1320 twips apart: the third is at 8340 + 2640 = 10980 with banks
      // and at 7110 + 2640 = 9750 without.
      const int left = (banks ? 8340 : 7110) + 1320 * (n - 1);
      EXPECT_EQ(window->TopLabel(n)->x(), station::Twips(left)) << n;
      EXPECT_EQ(window->TopDurRem(n)->x(), station::Twips(left)) << n;
    }
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("imgBut"))->width(),
              station::Twips(banks ? 6225 : 4995));
    if (banks) continue;
    for (const QWidget* bank : window->findChildren<QWidget*>(QStringLiteral("PicFastCue"))) {
      EXPECT_FALSE(bank->isVisibleTo(window.get()));
    }
    // The frames around the banks close in to the panels: their right lines at 5040 and 4980.
    for (const auto& [frame, right] : {std::pair{"lineOut", 5040}, std::pair{"lineIn", 4980}}) {
      const QList<QWidget*> frames = window->findChildren<QWidget*>(QString::fromLatin1(frame));
      ASSERT_EQ(frames.size(), 4) << frame;
      for (const QWidget* f : frames) {
        // x plus width is the edge itself; QRect::right() would give one pixel less.
        EXPECT_EQ(f->x() + f->width(), station::Twips(right)) << frame;
      }
    }
  }
}

TEST_F(RundownWindowTest, AResizeRunRedrawsTheGridOnceAndNeverMakesItNegative) {
  std::unique_ptr<RundownWindow> window(Open(1));
  window->show();
  // Lets the work started by the load finish, so that the count taken next changes only through
  // the resizes.
  Advance(600);
  const int before = hosts_[1]->refreshes;
  for (int i = 0; i < 4; ++i) {
    window->resize(900 + 10 * i, 700);
    Advance(50);
  }
  // The four steps took 200 ms without a redraw, though the check below sees one within 150 ms of
  // the last resize. So each resize must restart the delay.
  EXPECT_EQ(hosts_[1]->refreshes, before);
  Advance(100);
  EXPECT_EQ(hosts_[1]->refreshes, before + 1);
  // The last pass left the window 930 pixels wide. The grid runs from its own left edge to 190
  // twips short of the window's right edge.
  EXPECT_EQ(window->grid().width(), 900 + 30 - window->grid().x() - station::Twips(190));

  // Smaller than the space around the grid, so the plain subtraction would go below zero. The
  // clock is not advanced: the geometry follows the resize at once, only the redraw waits.
  window->resize(50, 40);
  EXPECT_EQ(window->grid().width(), 0);
  EXPECT_EQ(window->grid().height(), 0);
}

TEST_F(RundownWindowTest, ActivationFollowsTheMdiArea) {
  QMdiArea mdi;
  mdi.resize(1600, 1000);
  mdi.show();
  RundownWindow* one = Open(1);
  RundownWindow* two = Open(2);
  // The sub-window takes the window as its child, so the MDI area deletes both windows at the end
  // of the test, while the hosts still exist.
  QMdiSubWindow* frame_one = mdi.addSubWindow(one);
  QMdiSubWindow* frame_two = mdi.addSubWindow(two);
  one->show();
  two->show();
  mdi.setActiveSubWindow(frame_one);
  // Lets activation events still in the queue arrive before the flags are read.
  QApplication::processEvents();
  EXPECT_TRUE(one->active());
  EXPECT_FALSE(two->active());
  EXPECT_EQ(window_active_[1], -1);
  EXPECT_EQ(active_kind_, 1);
  EXPECT_EQ(file_playlist_, 1);
  mdi.setActiveSubWindow(frame_two);
  QApplication::processEvents();
  // The flags hold -1 for active and 0 for inactive. Moving to the second window must clear the
  // first one's flag as well as set its own.
  EXPECT_EQ(window_active_[1], 0);
  EXPECT_EQ(window_active_[2], -1);
  EXPECT_EQ(file_playlist_, 2);
  EXPECT_TRUE(hosts_[1]->log.contains(QStringLiteral("1 playlist form has lost focus")));
  EXPECT_TRUE(hosts_[2]->log.contains(QStringLiteral("2 playlist form has focus")));
}

TEST_F(RundownWindowTest, TheCloseQuestion) {
  ServerRow(4, QStringLiteral("KEEP"));
  // Held by a QPointer and not a unique_ptr, since the accepted close deletes the window and a
  // second owner would delete it again.
  QPointer<RundownWindow> window = Open(1);
  window->show();
  Advance(50);

  dialogs_.answers = {BoxAnswer::kCancel};
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs_.shown.last().section(u'|', 0, 0), QStringLiteral("Save Playlist"));
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());

  dialogs_.answers = {BoxAnswer::kYes};  // the save is cancelled: the window and rows stay
  window->close();
  ASSERT_TRUE(window);
  EXPECT_EQ(rows_.Event(1, 4).InUse, 1);

  dialogs_.answers = {BoxAnswer::kNo};
  window->close();
  // The deletion is only posted by the close and no event loop runs here, so it must be delivered
  // by hand before the pointer can turn null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window) << "closed and deleted";
  EXPECT_NE(rows_.Event(1, 4).InUse, 1);
  EXPECT_EQ(window_open_[1], 0);
}

}  // namespace
}  // namespace rundown::ui
