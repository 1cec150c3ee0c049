/*
 * Runs ExitDialogue against scripted answers and checks which boxes appear, what verdict reaches
 * the callback and whether the retry timer runs. The fixture plays the main window: its close
 * callback counts the attempt and asks QueryUnload again, so a tick goes round the same loop as in
 * the console. Ticks are made by calling RetryTick directly, and no test waits for the two
 * seconds.
 */
#include "console/app/exit_dialogue.h"

#include <gtest/gtest.h>

#include <QTest>

#include "console/app/station_test_support.h"
#include "platform/clock.h"

namespace station {
namespace {

using station::BoxAnswer;

class ExitDialogueTest : public ::testing::Test {
 protected:
  // The members are declared in the order they depend on each other: registry_ takes tables_ and
  // clock_, and dialogue_ takes registry_ and ui_. Keep that order when adding members.
  ExitDialogueTest() : registry_(tables_, clock_), dialogue_(registry_, ui_) {
    dialogue_.close_main_window = [this] {
      ++close_attempts_;
      dialogue_.QueryUnload([this](bool may) { results_.push_back(may); });
    };
  }
  void Connect(QStringList inews, QStringList ktrx) {
    // The iNews list looks at inews_connected_ on each call, so a test can let the monitors go
    // between two ticks; the KTRX list stays fixed.
    registry_.SetNewsroomExitChecks(
        {[this, inews] { return inews_connected_ ? inews : QStringList(); }, [this] { ++notices_; },
         [ktrx] { return ktrx; }});
  }
  void Exit() {
    dialogue_.QueryUnload([this](bool may) { results_.push_back(may); });
  }

  station::ProgramTables tables_;
  platform::ManualClock clock_;
  station::AreaRegistry registry_;
  FakeStationUi ui_;
  ExitDialogue dialogue_;
  std::vector<bool> results_;
  int notices_ = 0;
  int close_attempts_ = 0;
  bool inews_connected_ = true;
};

TEST_F(ExitDialogueTest, NoNewsroomConnectionsYesExitsNoStays) {
  ui_.scripted = {BoxAnswer::kNo, BoxAnswer::kYes};
  Exit();
  Exit();
  EXPECT_EQ(results_, (std::vector<bool>{false, true}));
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].title, QStringLiteral("Warning!"));
  EXPECT_EQ(ui_.shown[0].text, QStringLiteral("Are you sure you would like to exit this program?"));
  EXPECT_EQ(ui_.shown[0].buttons, station::BoxButtons::kYesNo);
  EXPECT_EQ(ui_.shown[0].default_answer, BoxAnswer::kNo);
  EXPECT_EQ(ui_.shown[0].icon, station::BoxIcon::kWarning);
}

TEST_F(ExitDialogueTest, INewsCancelStillAsksAboutKtrxAndStays) {
  // The empty second name is deliberate: it shows up as the blank line in the expected iNews text.
  Connect({"RUNDOWN A", ""}, {"BRASK 1"});
  // The last answer is Retry, which alone would allow the exit; the Cancel before it has to win,
  // so the result is still false.
  ui_.scripted = {BoxAnswer::kYes, BoxAnswer::kCancel, BoxAnswer::kRetry};
  Exit();
  EXPECT_EQ(results_, (std::vector<bool>{false}));
  ASSERT_EQ(ui_.shown.size(), 3u);
  EXPECT_EQ(ui_.shown[1].title, QStringLiteral("Unload iNews Monitors First."));
  EXPECT_EQ(ui_.shown[1].text,
            QStringLiteral("The following iNews Monitors are still loaded:\r\nRUNDOWN A\r\n\r\n"
                           "Please unload them from an iNews client before you exit this "
                           "application.\r\nPress Cancel to not exit.  Press Retry to abort "
                           "iNews and try again to exit (not ideal)."));
  EXPECT_EQ(ui_.shown[1].buttons, station::BoxButtons::kRetryCancel);
  EXPECT_EQ(ui_.shown[1].default_answer, BoxAnswer::kCancel);
  EXPECT_EQ(ui_.shown[2].title, QStringLiteral("Unload iNews Monitors First."));
  EXPECT_EQ(ui_.shown[2].text,
            QStringLiteral("The following Brask rundowns are still loaded:\r\nBRASK 1\r\n"
                           "Please unload them from The Brask App Client before you exit this "
                           "application.\r\nPress Cancel to not exit.  Press Retry to try to "
                           "exit again (not ideal)."));
  // Cancel on the iNews box neither sends the close notices nor starts the timer.
  EXPECT_EQ(notices_, 0);
  EXPECT_FALSE(dialogue_.exit_timer().isActive());
}

TEST_F(ExitDialogueTest, OnlyKtrxRetryExitsWithClientsConnected) {
  // With no iNews names the second box is the KTRX one, where Retry means exit now and starts no
  // timer.
  Connect({}, {"BRASK 1"});
  ui_.scripted = {BoxAnswer::kYes, BoxAnswer::kRetry};
  Exit();
  EXPECT_EQ(results_, (std::vector<bool>{true}));
}

TEST_F(ExitDialogueTest, INewsRetrySendsNoticesAndAsksAgainEveryTwoSeconds) {
  Connect({"RUNDOWN A"}, {});
  ui_.scripted = {BoxAnswer::kYes, BoxAnswer::kRetry};
  Exit();
  // One result only: the iNews Retry refuses this exit, and with no KTRX rundowns CheckKtrx
  // reports that without another box.
  EXPECT_EQ(results_, (std::vector<bool>{false}));
  EXPECT_EQ(notices_, 1);
  ASSERT_TRUE(dialogue_.exit_timer().isActive());
  EXPECT_EQ(dialogue_.exit_timer().interval(), 2000);

  // The retry asks the whole question again; Retry keeps the loop going.
  ui_.scripted = {BoxAnswer::kYes, BoxAnswer::kRetry};
  dialogue_.RetryTick();
  // Exit() calls QueryUnload directly and is not counted, so the first tick makes this 1 while the
  // notices already stand at 2.
  EXPECT_EQ(close_attempts_, 1);
  EXPECT_EQ(notices_, 2);
  EXPECT_TRUE(dialogue_.exit_timer().isActive());

  // The monitors have gone meanwhile: Yes ends the program.
  inews_connected_ = false;
  // One answer is enough now: both lists are empty, so Yes leads straight to done(true).
  ui_.scripted = {BoxAnswer::kYes};
  dialogue_.RetryTick();
  EXPECT_EQ(results_.back(), true);
}

// Once a Retry has started timeExit, only the end of the program stops it: No keeps the console
// and the question comes back with the next tick, and the one after.
TEST_F(ExitDialogueTest, NoAfterARetryKeepsAskingEveryTwoSeconds) {
  Connect({"RUNDOWN A"}, {});
  ui_.scripted = {BoxAnswer::kYes, BoxAnswer::kRetry};
  Exit();
  ASSERT_TRUE(dialogue_.exit_timer().isActive());
  for (int tick = 1; tick <= 2; ++tick) {
    ui_.shown.clear();
    // No ends the dialogue before the iNews check, so each tick uses up one answer and shows one
    // box.
    ui_.scripted = {BoxAnswer::kNo};
    dialogue_.RetryTick();  // timeExit
    EXPECT_EQ(close_attempts_, tick);
    ASSERT_EQ(ui_.shown.size(), 1u) << tick;
    EXPECT_EQ(ui_.shown[0].text,
              QStringLiteral("Are you sure you would like to exit this program?"));
    EXPECT_EQ(results_.back(), false);
    EXPECT_TRUE(dialogue_.exit_timer().isActive()) << tick;
    EXPECT_EQ(dialogue_.exit_timer().interval(), 2000);
  }
  // The refusals above left the timer running; Unload is what stops it.
  dialogue_.Unload();
  EXPECT_FALSE(dialogue_.exit_timer().isActive());
}

TEST_F(ExitDialogueTest, UnloadClosesTheGpiBoard) {
  int closed = 0;
  registry_.close_gpi_board = [&] { ++closed; };
  dialogue_.Unload();
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace station
