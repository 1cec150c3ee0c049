/*
 * Drives the upkeep timers by hand-moved time against a simulated server and checks what they
 * send, draw, log and switch. The fixture fills the window callbacks with lambdas that write to
 * calls_, brings the channels on line and only then starts the timers. After moves the clock,
 * ticks the timers and flushes the link, so a test can compare the received commands as hex text.
 * Clip ends take another path: the link's own Tick fires the hook that calls TimeEnd.
 */
#include "console/serverlink/area/upkeep_timers.h"

#include <gtest/gtest.h>

#include "console/foundation/gpo_pulse.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {
namespace {

// Keeps both edges of a pulse in order as text: output 0 switched on and then off gives "0 on", "0
// off".
class RecordingOutputs : public foundation::GpiOutputs {
 public:
  void SetGpiOutput(int output, bool on) override {
    switched << QStringLiteral("%1 %2").arg(output).arg(on ? "on" : "off");
  }
  QStringList switched;
};

// Built from local time because the timers compare local seconds since midnight; a UTC value would
// shift the hour with the machine's time zone.
std::chrono::system_clock::time_point LocalTime(int hours, int minutes) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2026, 12, 16), QTime(hours, minutes)).toMSecsSinceEpoch()));
}

// Channels 1..4 on the simulated server; the clock starts at 10:00 and the timers at load.
class UpkeepTimersTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    tables_.AudioChannelCount.fill(4);
    link_.hooks().end_of_clip = [this](int channel) { upkeep_.TimeEnd(channel); };
    UpkeepSeams& seams = upkeep_.seams();
    seams.take_next_switcher_event = [this](int c) {
      calls_ << QStringLiteral("Switcher %1").arg(c);
    };
    seams.redraw_playlist_grid = [this](int p) { calls_ << QStringLiteral("Grid %1").arg(p); };
    seams.shot_box_shown_list = [this] { return shot_box_list_; };
    seams.refresh_shot_box_playlist = [this](int l) {
      calls_ << QStringLiteral("ShotBox %1").arg(l);
    };
    seams.package_list_online = [this](int list) { return package_online_[list]; };
    seams.show_time_of_day = [this](const QString& t) { calls_ << QStringLiteral("Time ") + t; };
    BringOnLine();
    upkeep_.Start();
    // Drops whatever the callbacks recorded during set-up, so each test starts from an empty list.
    calls_.clear();
  }

  // Moves the clock on in the 50 ms steps of the console's timer, running the timers that are
  // due; what they send leaves and is answered.
  void After(std::int64_t ms) {
    while (ms > 0) {
      // The last step is cut to what remains: 1999 ms is 39 steps of 50 and one of 49, which stops
      // just short of a timer due at 2000.
      const std::int64_t step = std::min<std::int64_t>(ms, 50);
      clock_.AdvanceMs(step);
      ms -= step;
      upkeep_.Tick();
    }
    Flush();
  }

  // What channel `channel` was sent besides the periodic status requests.
  QStringList LoopCommands(int channel) const {
    QStringList out;
    for (const QString& c : Sent(channel)) {
      // Both bytes are compared, since A0 05 and A0 06 share their first byte with the periodic A0
      // 1C and must stay in the result.
      if (!c.startsWith(QStringLiteral("A0 1C")) && !c.startsWith(QStringLiteral("C4 B1")) &&
          !c.startsWith(QStringLiteral("C0 A4"))) {
        out << c;
      }
    }
    return out;
  }

  // Declaration order matters: gpo_, commands_, bank_marks_ and upkeep_ are constructed from
  // members above them. calls_ can follow upkeep_ because it is reached only through lambdas set
  // in SetUp.
  station::ProgramTables tables_;
  station::ListRedrawFlags redraw_{};
  RecordingOutputs outputs_;
  foundation::GpoPulser gpo_{outputs_, clock_};
  FakeMainWindowControl main_window_;
  std::vector<QString> activity_;
  ChannelCommands commands_{link_, handlers_, tables_.AudioChannelCount};
  BankMarks bank_marks_{link_, tables_.ChannelCueBanks, clock_, {}};
  UpkeepTimers upkeep_{link_,     bindings_,
                       commands_, bank_marks_,
                       tables_,   redraw_,
                       gpo_,      main_window_,
                       clock_,    [this](const QString& line) { activity_.push_back(line); }};
  QStringList calls_;
  int shot_box_list_ = 0;
  // Three entries let lists 1 and 2 index directly; entry 0 is unused.
  std::array<bool, 3> package_online_{};
};

TEST_F(UpkeepTimersTest, ClockAndStatusRequestsAfterTwoSecondsThenEveryMinute) {
  After(1999);
  EXPECT_TRUE(Sent().isEmpty());
  After(1);
  const QStringList status = {"A0 1C", "C4 B1 00 00 00 80"};
  EXPECT_EQ(Sent(1), QStringList({"C0 A4"}) + status);  // channel 1 answered first: current
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(Sent(c), status) << c;
  EXPECT_EQ(TagOf("C4 B1"), 1);

  sim_.ClearReceived();
  // The second round is due at 2000 + 60000 = 62000 ms, and this stops at 61000.
  After(59000);
  EXPECT_TRUE(Sent().isEmpty());
  // At 23:55 the clock is not asked; the status requests still go out.
  clock_.SetWallClock(LocalTime(23, 55));
  // 23:55 is second 86100, past the last clock request at 86000.
  After(1000);
  EXPECT_EQ(Sent(1), status);
  // Four channels with two status requests each make 8, so no channel was sent a C0 A4.
  EXPECT_EQ(Sent().size(), 8);
}

TEST_F(UpkeepTimersTest, LoopPlayRecuesTheLoopedClipAndDisarms) {
  link_.LoadedId(2) = "NEWS0002";
  bindings_.ChannelLoop[2] = -1;
  bindings_.LoopId[2] = "NEWS0002";
  After(500);
  After(500);
  // The eight bytes after A8 04 are NEWS0002 in ASCII. The pair appears twice because the loop is
  // still armed on the second pass.
  EXPECT_EQ(LoopCommands(2), QStringList({"A8 04 4E 45 57 53 30 30 30 32", "A0 05",
                                          "A8 04 4E 45 57 53 30 30 30 32", "A0 05"}));
  // While status byte 9 bit 0 is set, nothing; off line, nothing.
  sim_.ClearReceived();
  link_.Status()[2].Stacked = -1;
  After(500);
  link_.Status()[2].Stacked = 0;
  link_.Link(2).Online = 0;
  // The clock and the tick are moved directly here, without the flush that After would add while
  // the channel is marked off line.
  clock_.AdvanceMs(500);
  upkeep_.Tick();
  EXPECT_TRUE(LoopCommands(2).isEmpty());
  // A pass that is held back or finds the channel off line must leave the loop armed.
  EXPECT_EQ(bindings_.ChannelLoop[2], -1);

  // Another ID loaded: disarmed, A0 06 once.
  link_.Link(2).Online = -1;
  link_.LoadedId(2) = "NEWS0003";
  After(500);
  // The second pass shows that A0 06 is not repeated once ChannelLoop is 0.
  After(500);
  EXPECT_EQ(LoopCommands(2), QStringList({"A0 06"}));
  EXPECT_EQ(bindings_.ChannelLoop[2], 0);

  // Recording: disarmed, nothing sent.
  sim_.ClearReceived();
  bindings_.ChannelLoop[3] = -1;
  link_.Status()[3].Recording = -1;
  After(500);
  EXPECT_EQ(bindings_.ChannelLoop[3], 0);
  EXPECT_TRUE(LoopCommands(3).isEmpty());
}

TEST_F(UpkeepTimersTest, AnotherClipUnmutesUnlessAnOnLinePackageListPlaysOnTheChannel) {
  link_.LoadedId(3) = "NEWS0003";
  commands_.ToggleChannelMute(3, false);
  bindings_.PackageProgramChannel[1] = 3;
  package_online_[1] = true;
  Flush();
  // Removes the mute command itself, so that only an automatic un-mute can show up below.
  sim_.ClearReceived();

  After(500);
  // The new ID alone would un-mute the channel; the on-line package list on channel 3 holds that
  // back.
  link_.LoadedId(3) = "NEWS0004";
  After(500);
  EXPECT_TRUE(LoopCommands(3).isEmpty());
  package_online_[1] = false;
  // No further clip change is needed: MutedId still differs from the loaded ID, so the next pass
  // un-mutes.
  After(500);
  // Four words follow C8 53, matching the audio channel count of 4 set for each channel in SetUp.
  EXPECT_EQ(LoopCommands(3), QStringList({"C8 53 7F FF 7F FF 7F FF 7F FF"}));
  EXPECT_EQ(link_.Link(3).ChannelMuted, 0);
  EXPECT_TRUE(link_.Link(3).MutedId.isEmpty());
}

TEST_F(UpkeepTimersTest, TheEndOfAClipTakesTheSwitcherAndPulsesMasterOnce) {
  settings_.ShowRollMaster = true;
  link_.Link(2).EndPulsePending = -1;
  link_.Link(2).EndPulseGpo = 0;
  link_.ArmEndTimer(2, 1500);
  // One millisecond short of the 1500 armed, to show that the hook does not fire early.
  clock_.AdvanceMs(1499);
  link_.Tick();
  EXPECT_TRUE(calls_.isEmpty());
  clock_.AdvanceMs(1);
  link_.Tick();
  EXPECT_EQ(calls_, QStringList({"Switcher 2"}));
  EXPECT_EQ(outputs_.switched, QStringList({"0 on"}));
  clock_.AdvanceMs(250);
  // TimeEnd starts the pulse, but the output goes off only when the pulser is polled after its
  // time, here 250 ms.
  gpo_.Poll();
  EXPECT_EQ(outputs_.switched, QStringList({"0 on", "0 off"}));
  EXPECT_EQ(activity_, std::vector<QString>({kEndPulseLine + "SRV2"}));
  EXPECT_EQ(main_window_.roll_master_lit, 1);
  EXPECT_EQ(link_.Link(2).EndPulsePending, 0);
  EXPECT_FALSE(link_.EndTimerArmed(2));

  // Without a pulse armed only the switcher moves; a pulse on another output lights nothing.
  upkeep_.TimeEnd(2);
  link_.Link(4).EndPulsePending = -1;
  link_.Link(4).EndPulseGpo = 5;
  upkeep_.TimeEnd(4);
  EXPECT_EQ(calls_, QStringList({"Switcher 2", "Switcher 2", "Switcher 4"}));
  EXPECT_EQ(outputs_.switched.last(), QStringLiteral("5 on"));
  // Still 1 although ShowRollMaster is on, because only output 0 lights the button.
  EXPECT_EQ(main_window_.roll_master_lit, 1);
  // Three ends but two log lines, one for each pulse.
  EXPECT_EQ(activity_.size(), 2u);
}

TEST_F(UpkeepTimersTest, ChangedListsAreRedrawnOnceASecondAndTheClockShowsTheTime) {
  tables_.PlaylistWindowOpen[1] = -1;
  redraw_[1] = -1;
  redraw_[2] = -1;  // its window is closed: cleared without a redraw
  redraw_[5] = -1;
  tables_.ShotBoxOpen = -1;
  shot_box_list_ = 5;
  // Three label periods pass, but the redraw timer is not due until 1000 ms, so the flags set
  // above are still waiting.
  After(750);
  EXPECT_EQ(calls_, QStringList({"Time 10:00:00", "Time 10:00:00", "Time 10:00:00"}));
  calls_.clear();
  After(250);
  // Lists are drawn before the label, as Tick orders them. List 5 reaches only the shot box, and
  // list 2 neither.
  EXPECT_EQ(calls_, QStringList({"Grid 1", "ShotBox 5", "Time 10:00:01"}));
  for (int list = 1; list <= 5; ++list) EXPECT_EQ(redraw_[list], 0) << list;
  calls_.clear();
  // A further redraw pass finds the flags at 0 and draws no grid again.
  After(1000);
  EXPECT_EQ(calls_.filter(QStringLiteral("Grid")).size(), 0);
}

}  // namespace
}  // namespace serverlink
