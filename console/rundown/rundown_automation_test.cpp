// The automation tick on a manual clock against a fake channel link: every state transition of
// a loaded event, the rows whose clip is not loaded, stacking and its keep test (also across
// midnight), the cancel pass, the master pulse, the as-run lines, the switcher rows and the GPI
// requests.

#include "console/rundown/rundown_automation.h"

#include <gtest/gtest.h>

#include "console/rundown/automation_test_support.h"

namespace rundown {
namespace {

using RunCode = std::uint8_t;

// Each test starts with a fresh fixture, but the table-driven tests run their cases on one
// instance, so every loop must set again what the case before it changed. The tests work on
// playlist 1: the first index of rows_.Event, current_row_ and the GPI request tables is that
// playlist.
class Automation : public AutomationFixture {};

// --- The current row of a panel whose clip is loaded -----------------------------------------

struct LoadedCase {
  const char* name;
  // Raw state numbers let the table tell apart codes that behave alike: 2, 3 and 4 are all forms
  // of Cued, and 5 and 6 are both Pre-Roll.
  RunCode from;
  bool tally_enable;
  bool tally;
  bool playing;
  bool recording;
  // Goes to the TallyCueNext flag of row 1. It shows in two places: On-Air with the tally lost
  // skips Post-Roll and becomes Done at once, and a stopped Post-Roll row waits at 8 instead of
  // becoming Done.
  Flag tally_cue_next;
  // A playlist setting, not a row's: with it, a Post-Roll row that becomes Done also cues the next
  // event.
  bool done_advance;
  RunCode to;
  int as_run_lines;
  // True in exactly the cases that enter state 7 from another state, including the return from
  // Post-Roll. A row that merely stays On-Air must not have its start stamped again.
  bool start_time_set;
  // Commands the tick sent: the next event (row 2, "NEXT") cued, and/or stacked.
  QStringList sent;
};

// A cue-next sends two commands, and their order counts because the lists are compared whole. Row
// 2 has no second device here, so the partner receives a blank ID of eight spaces in place of a
// clip name.
QStringList CueNext() {
  return {QStringLiteral("1 C8 4A ") + WireHex(QStringLiteral("NEXT")) + QStringLiteral(" t5"),
          QStringLiteral("1>partner C8 4A ") + WireHex(QString(8, u' ')) +
              QStringLiteral(" t5 nocheck")};
}

// Every case puts row 1 in one state, sets what the channel and the tally report, and runs a
// single tick, so each line of the table is one transition and never a chain of them.
TEST_F(Automation, LoadedCurrentRowFollowsTheStateTable) {
  const QString stack =
      QStringLiteral("1 A8 04 ") + WireHex(QStringLiteral("NEXT")) + QStringLiteral(" t0");
  // Row 2 holds the next event but is Manual start, so only a cue-next touches it: the stacking
  // of the next clip stays out of these cases unless the row becomes Cueing.
  const std::vector<LoadedCase> cases = {
      // name, from, tally enable, tally, playing, recording, tally cue-next, done advance,
      // to, as-run lines, start time set, commands
      {"idle loaded becomes Cued", 0, false, false, false, false, 0, false, 4, 0, false, {}},
      {"Cueing loaded becomes Cued", 1, false, false, false, false, 0, false, 4, 0, false, {}},
      {"Cued stays while stopped", 4, false, false, false, false, 0, false, 4, 0, false, {}},
      {"Cued stays while recording", 2, false, true, true, true, 0, false, 2, 0, false, {}},
      {"Cued playing without tally pre-rolls",
       3,
       false,
       false,
       true,
       false,
       0,
       false,
       5,
       0,
       false,
       {}},
      {"Cued playing with the tally on goes on air",
       4,
       true,
       true,
       true,
       false,
       0,
       false,
       7,
       0,
       true,
       {}},
      {"Pre-Roll stopped falls back to Cued",
       5,
       false,
       false,
       false,
       false,
       0,
       false,
       4,
       0,
       false,
       {}},
      {"Pre-Roll recording stays", 5, false, false, true, true, 0, false, 5, 0, false, {}},
      {"Pre-Roll goes on air without tally",
       5,
       false,
       false,
       true,
       false,
       0,
       false,
       7,
       0,
       true,
       {}},
      {"Pre-Roll (6) goes on air with the tally",
       6,
       true,
       true,
       true,
       false,
       0,
       false,
       7,
       0,
       true,
       {}},
      {"Pre-Roll waits for the tally", 5, true, false, true, false, 0, false, 5, 0, false, {}},
      {"On-Air stays while playing", 7, false, false, true, false, 0, false, 7, 0, false, {}},
      {"On-Air stopped goes to Post-Roll with its as-run line",
       7,
       false,
       false,
       false,
       false,
       0,
       false,
       8,
       1,
       false,
       {}},
      {"On-Air with the tally on stays", 7, true, true, false, false, 0, false, 7, 0, false, {}},
      {"On-Air tally off goes to Post-Roll",
       7,
       true,
       false,
       true,
       false,
       0,
       false,
       8,
       1,
       false,
       {}},
      {"On-Air tally off with tally cue-next is Done and cues next", 7, true, false, true, false,
       kSet, false, 10, 1, false, CueNext()},
      {"Post-Roll back on air when the tally returns",
       8,
       true,
       true,
       true,
       false,
       0,
       false,
       7,
       0,
       true,
       {}},
      {"Post-Roll with the tally on but stopped stays",
       8,
       true,
       true,
       false,
       false,
       0,
       false,
       8,
       0,
       false,
       {}},
      {"Post-Roll waits for its tally cue-next",
       8,
       false,
       false,
       false,
       false,
       kSet,
       false,
       8,
       0,
       false,
       {}},
      {"Post-Roll waits while playing", 8, false, false, true, false, 0, false, 8, 0, false, {}},
      {"Post-Roll stopped is Done", 8, false, false, false, false, 0, false, 10, 0, false, {}},
      {"Post-Roll stopped with done advance cues next", 8, true, false, false, false, 0, true, 10,
       0, false, CueNext()},
      {"Done stays", 10, false, false, true, false, 0, false, 10, 0, false, {}},
      {"Aborted is left alone", 11, false, false, true, false, 0, false, 11, 0, false, {}},
      {"Skipped is left alone", 12, false, false, false, false, 0, false, 12, 0, false, {}},
  };
  for (const LoadedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing row 1 anew also has to clear the StartTime left by an earlier case, since the check
    // below takes any non-zero start as set by this tick.
    ServerRow(1, QStringLiteral("CLIP"), 1, c.from).TallyCueNext = c.tally_cue_next;
    RundownEvent& next = ServerRow(2, QStringLiteral("NEXT"));
    next.ManualStart = kSet;
    rows_.Event(1, 1).RunState2 = 7;  // no second device: cleared
    Playlist().TallyEnable = c.tally_enable;
    Playlist().DoneAdvance = c.done_advance;
    // A default channel drops the loop, stack and cue values a previous case may have left, so the
    // fields set below are the full difference between cases.
    link_.ch(1) = FakeChannel{};
    link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
    link_.ch(1).playing = c.playing;
    link_.ch(1).recording = c.recording;
    gpi_.ChannelTally[1] = c.tally;
    link_.sent.clear();
    // The as-run log keeps growing over the cases, so lines are counted as a difference from this
    // point.
    const int lines_before = static_cast<int>(AsRunLines().size());

    clock_.AdvanceMs(100);
    Tick();

    EXPECT_EQ(State(1), c.to);
    EXPECT_EQ(State2(1), kRunIdle) << "without a second device RunState2 is cleared";
    EXPECT_EQ(static_cast<int>(AsRunLines().size()) - lines_before, c.as_run_lines);
    // All-zero bytes stand for a start that was never written. This works as a test because the
    // fixture's clock reads 10 o'clock, so a written start has a non-zero hours byte.
    const bool start_set = rows_.Event(1, 1).StartTime != TimeBytes{};
    EXPECT_EQ(start_set, c.start_time_set);
    if (c.start_time_set) {
      EXPECT_EQ(rows_.Event(1, 1).StartTime[kHours], 10);
    }
    EXPECT_EQ(link_.sent, c.sent);
    // The same flag serves for row 2: it turns Cueing in the cases that expect commands and must
    // stay idle in all others.
    EXPECT_EQ(State(2), c.sent.isEmpty() ? kRunIdle : kRunCueing);
    // The state before the tick decides. A row that becomes Done in this tick (8 to 10) is still
    // the panel's current row after it; one that was already 10 leaves -1. Aborted and Skipped
    // rows still hold the panel.
    EXPECT_EQ(current_row_[1][1], c.from == kRunDone ? -1 : 1) << "a Done row gives its panel up";
    if (c.to != c.from) {
      EXPECT_TRUE(rows_.Event(1, 1).ClientChanged.all()) << "marked for the playlist clients";
    }
  }
}

// From 10:00:57;01 to 10:01:00;00 is 2 seconds and 29 frames counted by the labels, just under the
// three-second limit, so the idle row stays idle. This keeps a clip that has nearly played out
// from being shown as Cued again.
TEST_F(Automation, ALoadedIdleRowNearTheClipsEndIsNotCuedAgain) {
  ServerRow(1, QStringLiteral("CLIP"));
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  link_.ch(1).eom = QStringLiteral("10:01:00;00");
  link_.ch(1).timecode = QStringLiteral("10:00:57;01");  // within three seconds of the end
  Tick();
  EXPECT_EQ(State(1), kRunIdle);
  link_.ch(1).timecode = QStringLiteral("--:--");  // unknown: counts as far from the end
  Tick();
  EXPECT_EQ(State(1), kRunCuedLoaded);
}

TEST_F(Automation, AnEventRunsCuedPreRollOnAirPostRollDoneWithOneAsRunLine) {
  // 25 frames a second makes the expected times exact: 0.2 s is frame 5.
  settings_.IsPal = true;
  ServerRow(1, QStringLiteral("CLIP"));
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  Tick();
  EXPECT_EQ(State(1), kRunCuedLoaded);
  // The row passes one state per tick, so after playback starts it takes two ticks to reach On-Air
  // even though no tally is being waited for.
  link_.ch(1).playing = true;
  TickEvery100Ms(1);
  EXPECT_EQ(State(1), kRunPreRoll);
  TickEvery100Ms(1);  // the second tick: on air, its start the time of this tick
  EXPECT_EQ(State(1), kRunOnAir);
  // TimeBytes runs from frames to hours: frames, seconds, minutes, hours.
  EXPECT_EQ(rows_.Event(1, 1).StartTime, (TimeBytes{5, 0, 0, 10}));  // 10:00:00.2 at 25 fps
  // The duration is measured from the stamped start, 10:00:00.2, to the tick that sees the channel
  // stopped, 10:00:30.2, which gives 00:00:30:00 in the line.
  clock_.AdvanceMs(30'000);
  link_.ch(1).playing = false;
  Tick();
  EXPECT_EQ(State(1), kRunPostRoll);
  // The clock does not move here: Post-Roll to Done needs another tick but no elapsed time. The
  // line was written on leaving the air, so this tick must not add a second one.
  Tick();
  EXPECT_EQ(State(1), kRunDone);
  const QStringList lines = AsRunLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("10:00:00:05"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("CLIP"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("00:00:30:00"))) << lines[0].toStdString();
}

// Both channels are stopped, so both rows leave the air in the same tick at 10:00:00. The
// durations are 10 s from 09:59:50 and 20 s from 09:59:40, and the lines come out in row order. A
// duration carried over from one row to the next would show up here.
TEST_F(Automation, TwoEventsLeavingTheAirInOneTickGetTheirOwnDurations) {
  settings_.IsPal = true;
  // The start is given by hand because the row begins On-Air and so never passes the transition
  // that stamps it.
  ServerRow(1, QStringLiteral("AAA"), 1, kRunOnAir).StartTime = {0, 50, 59, 9};  // 09:59:50
  ServerRow(2, QStringLiteral("BBB"), 2, kRunOnAir).StartTime = {0, 40, 59, 9};  // 09:59:40
  link_.ch(1).loaded = Wire(QStringLiteral("AAA"));
  link_.ch(2).loaded = Wire(QStringLiteral("BBB"));
  Tick();
  const QStringList lines = AsRunLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("00:00:10:00"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("00:00:20:00"))) << lines[1].toStdString();
}

// One panel can run one row at a time, so when several rows name the loaded clip the tick has to
// choose one and settle the others against it.
TEST_F(Automation, DuplicateRowsOfOnePanel) {
  // Rows 1, 2 and 4 hold the loaded clip: row 1 runs, row 2 right below it stays Cued as the
  // next event, row 4 falls back to idle, and once row 1 is Done row 2 takes the panel over.
  ServerRow(1, QStringLiteral("SAME"), 1, kRunOnAir);
  ServerRow(2, QStringLiteral("SAME"), 1, kRunCuedLoaded);
  ServerRow(3, QStringLiteral("OTHER"), 2);
  ServerRow(4, QStringLiteral("SAME"), 1, kRunCuedLoaded);
  // A duplicate in Pre-Roll is put back to idle as well. If it kept its state, a playing channel
  // would take it on air next to row 1.
  ServerRow(5, QStringLiteral("SAME"), 1, kRunPreRoll);
  link_.ch(1).loaded = Wire(QStringLiteral("SAME"));
  link_.ch(1).playing = true;
  link_.ch(1).stacked = true;
  Tick();
  EXPECT_EQ(current_row_[1][1], 1);
  EXPECT_EQ(State(1), kRunOnAir);
  EXPECT_EQ(State(2), kRunCuedLoaded);
  EXPECT_EQ(State(4), kRunIdle);
  EXPECT_EQ(State(5), kRunIdle);

  // Three ticks are needed to hand over: row 1 goes to Post-Roll, then to Done, and a row found
  // Done at the start of a tick no longer claims the panel, which leaves it to row 2.
  link_.ch(1).playing = false;
  Tick();  // row 1: Post-Roll
  Tick();  // row 1: Done, panel freed in this tick
  EXPECT_EQ(State(1), kRunDone);
  Tick();  // one tick later row 2 is the panel's current row
  EXPECT_EQ(current_row_[1][1], 2);
}

// RunState2 copies the first device's state as long as the partner channel has the row's second
// clip loaded, and goes idle when the partner holds another one, even though the first channel has
// not changed.
TEST_F(Automation, ASecondDeviceFollowsTheFirstWhileItsPartnerHoldsItsClip) {
  ServerRow(1, QStringLiteral("CLIP"), 1).ServerId2 = Wire(QStringLiteral("CLIP2"));
  link_.ch(1).partner = 9;
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  link_.ch(9).loaded = Wire(QStringLiteral("CLIP2"));
  Tick();
  EXPECT_EQ(State(1), kRunCuedLoaded);
  EXPECT_EQ(State2(1), kRunCuedLoaded);
  link_.ch(9).loaded = Wire(QStringLiteral("ELSE"));
  Tick();
  EXPECT_EQ(State2(1), kRunIdle);
}

// An On-Air row decides the pulse in both directions: it arms it when the playlist has a master
// output and the event has its GPO flag, and disarms it when either is missing.
TEST_F(Automation, MasterPulseIsArmedWhileAGpoEventIsOnAir) {
  struct Case {
    const char* name;
    // Counts from one, with 0 for no output: the value 3 arms output 2.
    std::int16_t pulse_master_gpo;
    Flag gpo;
    RunCode from;
    bool armed;
  };
  const Case cases[] = {
      {"armed on output 2", 3, kSet, kRunOnAir, true},
      {"no master output", 0, kSet, kRunOnAir, false},
      {"event without GPO", 3, 0, kRunOnAir, false},
      {"armed also as it leaves the air", 3, kSet, kRunOnAir, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playlist().PulseMasterGpo = c.pulse_master_gpo;
    ServerRow(1, QStringLiteral("CLIP"), 1, c.from).Gpo = c.gpo;
    link_.ch(1) = FakeChannel{};
    link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
    // The last case is picked out by its name, so renaming it in the table changes what it tests.
    // Its channel is stopped, the row goes from On-Air to Post-Roll, and the pulse must still be
    // armed in that tick.
    link_.ch(1).playing = std::string(c.name) != "armed also as it leaves the air";
    // Starts from the opposite of the expected result, so the tick has to act for the case to
    // pass; a tick that did nothing would fail all four.
    link_.ch(1).pulse_armed = !c.armed;
    Tick();
    EXPECT_EQ(link_.ch(1).pulse_armed, c.armed);
    if (c.armed) {
      EXPECT_EQ(link_.ch(1).pulse_gpo, 2);
    }
  }
  // Rows in other states leave the pulse alone.
  ServerRow(1, QStringLiteral("CLIP"), 1, kRunCuedLoaded).Gpo = 0;
  // With Gpo at 0 an On-Air row would disarm the pulse. This row is Cued on a stopped channel, so
  // the armed pulse has to survive the tick.
  link_.ch(1).pulse_armed = true;
  Tick();
  EXPECT_TRUE(link_.ch(1).pulse_armed);
}

// --- Rows whose clip is not loaded, stacking, the cancel pass -------------------------------

TEST_F(Automation, RowsWhoseClipLeftTheChannel) {
  // With another clip loaded there is nothing to wait for: On-Air goes straight to Done and has
  // its as-run line written there, Post-Roll already wrote its line when it left the air, and
  // every state that is neither of these nor Done returns to idle.
  struct Case {
    const char* name;
    RunCode from;
    RunCode to;
    int as_run_lines;
  };
  const Case cases[] = {
      {"On-Air becomes Done with its as-run line", kRunOnAir, kRunDone, 1},
      {"Post-Roll becomes Done", kRunPostRoll, kRunDone, 0},
      {"Done stays", kRunDone, kRunDone, 0},
      {"Pre-Roll falls back to idle", kRunPreRoll, kRunIdle, 0},
      {"Cued not next falls back to idle", kRunCuedLoaded, kRunIdle, 0},
      {"Cued (2) falls back to idle", kRunCued, kRunIdle, 0},
      {"Aborted falls back to idle", kRunAborted, kRunIdle, 0},
      {"Skipped falls back to idle", kRunSkipped, kRunIdle, 0},
      {"idle stays idle", kRunIdle, kRunIdle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 5 has no current row above it, so it is not the next event of the panel and the Cued
    // cases cannot be held by a stack.
    ServerRow(5, QStringLiteral("GONE"), 1, c.from).RunState2 = c.from;
    link_.ch(1).loaded = Wire(QStringLiteral("OTHER"));
    const int before = static_cast<int>(AsRunLines().size());
    Tick();
    EXPECT_EQ(State(5), c.to);
    EXPECT_EQ(static_cast<int>(AsRunLines().size()) - before, c.as_run_lines);
    // Tidying up such rows must not reach the server: no clip is cued, stacked or cancelled.
    EXPECT_TRUE(link_.sent.isEmpty()) << link_.sent.join(u'|').toStdString();
  }
}

TEST_F(Automation, TheEventBelowTheCurrentOneIsStackedAndKeptWhileTheServerHoldsIt) {
  ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
  ServerRow(2, QStringLiteral("NEXT"));
  link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(1).playing = true;
  // The loop is armed beforehand so that stacking can be seen to turn it off; a looping clip would
  // not run on into the stacked one.
  link_.ch(1).loop = true;
  Tick();
  EXPECT_EQ(State(2), kRunCuedLoaded);
  EXPECT_EQ(TakeSent(), QStringList{QStringLiteral("1 A8 04 ") + WireHex("NEXT") + " t0"});
  EXPECT_FALSE(link_.ch(1).loop) << "stacking disarms the loop";
  EXPECT_EQ(link_.ch(1).stack_request, Wire(QStringLiteral("NEXT")));

  // The server confirms: the event stays Cued, nothing more is sent, the request time is renewed.
  link_.ch(1).stacked = true;
  // Fifty ticks are 5 s, well over the 2.64 s an unconfirmed request lasts. The row stays Cued
  // because the server's report of a stack renews the time at each tick, from 36000 (10:00:00 in
  // seconds of the day) to 36005.
  TickEvery100Ms(50);
  EXPECT_EQ(State(2), kRunCuedLoaded);
  EXPECT_TRUE(TakeSent().isEmpty());
  EXPECT_FLOAT_EQ(link_.ch(1).stack_time, 36005.0f);

  // The clip ends and the server plays the stacked one: row 2 becomes current, row 1 Done.
  link_.ch(1).loaded = Wire(QStringLiteral("NEXT"));
  // Playing the stacked clip uses the stack up, so both values change together. Row 1 now holds a
  // clip that is no longer loaded and goes from On-Air to Done in one tick, with its as-run line.
  link_.ch(1).stacked = false;
  Tick();
  EXPECT_EQ(State(1), kRunDone);
  EXPECT_EQ(current_row_[1][1], 2);
  EXPECT_EQ(AsRunLines().size(), 1);
}

TEST_F(Automation, AnUnconfirmedStackKeepsItsEventCuedFor264SecondsWhileTheChannelPlays) {
  ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
  ServerRow(2, QStringLiteral("NEXT"));
  link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(1).playing = true;
  Tick();
  ASSERT_EQ(State(2), kRunCuedLoaded);
  TakeSent();
  // 2.6 s is inside the 2.64 s limit. This tick must not renew the request time; if it did, the
  // next one would measure 0.1 s and the row would never lapse.
  clock_.AdvanceMs(2600);
  Tick();
  EXPECT_EQ(State(2), kRunCuedLoaded);
  clock_.AdvanceMs(100);  // 2.7 s after the request
  Tick();
  EXPECT_EQ(State(2), kRunIdle);
  // A lapse and a new request take two ticks: the first puts the row back to idle, the second
  // finds an idle row below the current one and sends the stack command again.
  Tick();  // asked again
  EXPECT_EQ(State(2), kRunCuedLoaded);
  EXPECT_EQ(TakeSent(), QStringList{QStringLiteral("1 A8 04 ") + WireHex("NEXT") + " t0"});
  // While the channel does not play, an unconfirmed stack is not kept at all.
  link_.ch(1).playing = false;
  // Row 1 is put back to Cued to match a stopped channel. The new request is just 0.1 s old at the
  // next tick, so it is the stopped channel and not the time that drops row 2.
  ServerRow(1, QStringLiteral("NOW"), 1, kRunCuedLoaded);
  clock_.AdvanceMs(100);
  Tick();
  EXPECT_EQ(State(2), kRunIdle);
}

TEST_F(Automation, TheKeepTestCountsAcrossMidnight) {
  clock_.SetWallClock(AutomationWallClock(QTime(23, 59, 59, 0)));
  ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
  ServerRow(2, QStringLiteral("NEXT"));
  link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(1).playing = true;
  Tick();
  ASSERT_EQ(State(2), kRunCuedLoaded);
  // In seconds of the day the request was made at 86399 and the clock now reads 1. A plain
  // difference of -86398 has to count as 1 + 86400 - 86399 = 2 s, within the limit; after 700 ms
  // more it is 2.7 s and the row lapses.
  clock_.AdvanceMs(2000);  // 00:00:01, two seconds later
  Tick();
  EXPECT_EQ(State(2), kRunCuedLoaded);
  clock_.AdvanceMs(700);  // 2.7 s
  Tick();
  EXPECT_EQ(State(2), kRunIdle);
}

// To be stacked, an event must start automatically, be fully validated and sit directly below the
// panel's current row. Each case breaks one of these conditions.
TEST_F(Automation, NextEventsThatAreNeverStacked) {
  struct Case {
    const char* name;
    Flag manual_start;
    std::uint8_t media;
    int row;
  };
  const Case cases[] = {
      {"manual start", kSet, kMediaValid, 2},
      {"not validated", 0, kMediaUnknown, 2},
      {"valid but unchecked", 0, kMediaValidUnchecked, 2},
      {"not directly below", 0, kMediaValid, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store is needed because the last case uses row 3: a row 2 left over from the case
    // before would still lie between it and row 1.
    rows_ = RundownStore();
    ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
    // The row starts Cued and the channel reports a stack, the situation in which a stackable row
    // would be kept, so the drop to idle comes from the broken condition alone.
    RundownEvent& e = ServerRow(c.row, QStringLiteral("NEXT"), 1, kRunCuedLoaded);
    e.ManualStart = c.manual_start;
    e.MediaState = c.media;
    link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
    link_.ch(1).playing = true;
    link_.ch(1).stacked = true;
    link_.sent.clear();
    Tick();
    EXPECT_EQ(State(c.row), kRunIdle);
    // An idle row may be asked for again one tick later, as with a lapsed request, so a second
    // tick is needed to show that this one is not.
    Tick();
    EXPECT_EQ(State(c.row), kRunIdle);
    // The list cannot be expected empty: the channel holds a stack that no row wants, and the
    // cancel pass sends its own commands for it.
    EXPECT_FALSE(link_.sent.join(u'|').contains(QStringLiteral("A8 04")));
  }
}

// While the channel reports a stack, no further stack command goes out, and the row becomes Cued
// on that report. Which clip is held is compared later, in the cancel pass, so both results show
// in the same tick.
TEST_F(Automation, AStackHeldAlreadyCuesTheNextEventWithoutANewCommand) {
  ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
  ServerRow(2, QStringLiteral("NEXT"));
  link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(1).playing = true;
  link_.ch(1).stacked = true;
  link_.ch(1).stack_request = Wire(QStringLiteral("EARLIER"));
  Tick();
  EXPECT_EQ(State(2), kRunCuedLoaded);
  // The held stack is another clip than the one wanted: cancelled at the end of the tick.
  EXPECT_EQ(TakeSent(), (QStringList{QStringLiteral("1 A0 06 t0"), QStringLiteral("1 A0 07 t0")}));
}

// After the rows have been handled, the tick compares what each channel holds with the clip some
// row wanted next. A stack is cancelled when it is reported, the channel is not looping, and the
// requested ID differs from the wanted one or none is wanted.
TEST_F(Automation, TheCancelPass) {
  struct Case {
    const char* name;
    bool next_event;  // row 2 wants a clip stacked
    bool stacked;
    QString stack_request;
    bool loop;
    bool cancels;
  };
  const QString next = Wire(QStringLiteral("NEXT"));
  const Case cases[] = {
      {"stack nobody wants", false, true, next, false, true},
      {"nothing stacked, nothing wanted", false, false, next, false, false},
      {"the wanted clip", true, true, next, false, false},
      {"another clip than the one wanted", true, true, Wire(QStringLiteral("OTHER")), false, true},
      {"a looping channel keeps its stack", false, true, next, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows_ = RundownStore();
    ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir);
    // Row 2 starts Cued, so with the stack reported it is kept without a command and anything in
    // the sent list comes from the cancel pass.
    if (c.next_event) ServerRow(2, QStringLiteral("NEXT"), 1, kRunCuedLoaded);
    link_.ch(1) = FakeChannel{};
    link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
    link_.ch(1).playing = true;
    link_.ch(1).stacked = c.stacked;
    link_.ch(1).stack_request = c.stack_request;
    link_.ch(1).loop = c.loop;
    // Together with the GPO flag on the On-Air row 1 this arms the pulse during the row scan. The
    // cancel pass runs after the scan, so its disarming is what remains; the other way round the
    // pulse would end up armed.
    Playlist().PulseMasterGpo = 1;
    rows_.Event(1, 1).Gpo = kSet;
    link_.sent.clear();
    Tick();
    const QStringList cancel{QStringLiteral("1 A0 06 t0"), QStringLiteral("1 A0 07 t0")};
    EXPECT_EQ(link_.sent, c.cancels ? cancel : QStringList{});
    EXPECT_EQ(link_.ch(1).pulse_armed, !c.cancels) << "a cancel disarms the master pulse";
  }
}

// The two devices of an event are stacked separately, each on its own channel and by its own
// report. Channel 9 holds a stack whose request does not match NEXT2, yet no cancel is sent to it,
// because it is a partner channel.
TEST_F(Automation, TheSecondDeviceIsStackedOnThePartnerWhichTheCancelPassLeavesAlone) {
  ServerRow(1, QStringLiteral("NOW"), 1, kRunOnAir).ServerId2 = Wire(QStringLiteral("NOW2"));
  RundownEvent& next = ServerRow(2, QStringLiteral("NEXT"));
  next.ServerId2 = Wire(QStringLiteral("NEXT2"));
  // The second device has its own validation state and must be valid in its own right to be
  // stacked.
  next.MediaState2 = kMediaValid;
  link_.ch(1).partner = 9;
  link_.ch(1).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(1).playing = true;
  link_.ch(9).loaded = Wire(QStringLiteral("NOW2"));
  link_.ch(9).playing = true;
  link_.ch(9).stacked = true;  // the partner reports a stack already: no command, time renewed
  Tick();
  EXPECT_EQ(State(2), kRunCuedLoaded);
  EXPECT_EQ(State2(2), kRunCuedLoaded);
  EXPECT_EQ(TakeSent(), QStringList{QStringLiteral("1 A8 04 ") + WireHex("NEXT") + " t0"});
  EXPECT_FLOAT_EQ(link_.ch(9).stack_time, 36000.0f);

  // The time on channel 9 is fresh, since the clock has not moved, but no request for NEXT2 was
  // ever recorded there. A recent time alone does not keep a row Cued: the requested ID must match
  // too.
  link_.ch(9).stacked = false;
  Tick();  // the partner lost it and never asked: not kept
  EXPECT_EQ(State2(2), kRunIdle);
  Tick();
  // Channel 1 gets nothing more, because its own request for NEXT is still young and the channel
  // plays.
  EXPECT_EQ(TakeSent(), QStringList{QStringLiteral("9 A8 04 ") + WireHex("NEXT2") + " t0"});
  EXPECT_EQ(State2(2), kRunCuedLoaded);
}

// --- Switcher rows ---------------------------------------------------------------------------

TEST_F(Automation, SwitcherRows) {
  struct Case {
    const char* name;
    int row;
    RunCode from;
    Flag manual_start;
    // Switcher rows are cued at the valid-but-unchecked state, not at the plain valid one that
    // server rows need for stacking.
    std::uint8_t media;
    RunCode to;
  };
  const Case cases[] = {
      {"below the current row, Auto: Cued", 2, kRunIdle, 0, kMediaValidUnchecked, kRunCued},
      {"below the current row, Manual: back to idle", 2, kRunCued, kSet, kMediaValidUnchecked,
       kRunIdle},
      {"below the current row, not valid: left", 2, kRunIdle, 0, kMediaValid, kRunIdle},
      {"below the current row, Auto and Cued: stays", 2, kRunCuedLoaded, 0, kMediaValidUnchecked,
       kRunCuedLoaded},
      {"elsewhere: Cued falls back", 3, kRunCued3, 0, kMediaValidUnchecked, kRunIdle},
      {"elsewhere: On-Air stays", 3, kRunOnAir, 0, kMediaValidUnchecked, kRunOnAir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows_ = RundownStore();
    ServerRow(1, QStringLiteral("CLIP"), 2, kRunOnAir);
    // For row 3 a server row of the same panel fills the gap. Being Done with another clip, it
    // does not become current, so row 1 stays current and row 3 is not directly below it.
    if (c.row == 3) ServerRow(2, QStringLiteral("OTHER"), 2, kRunDone);
    // A switcher row has no channel of its own; it is judged against the current row of the panel
    // used by the server rows above it.
    RundownEvent& sw = SwitcherRow(c.row, c.from);
    sw.ManualStart = c.manual_start;
    sw.MediaState = c.media;
    link_.ch(2).loaded = Wire(QStringLiteral("CLIP"));
    link_.ch(2).playing = true;
    Tick();
    EXPECT_EQ(State(c.row), c.to);
  }
}

TEST_F(Automation, SwitcherRowsAboveTheFirstServerRowBelongToNoPanel) {
  // Index 0 is not a panel. With 0 stored there, row 1 would look like the row directly below a
  // current one if a switcher row without a panel were looked up under index 0.
  current_row_[1][0] = 0;  // whatever panel 0 holds, it is no panel's current row
  SwitcherRow(1, kRunCued);
  SwitcherRow(2, kRunIdle);
  ServerRow(3, QStringLiteral("CLIP"));
  Tick();
  EXPECT_EQ(State(1), kRunCued);
  EXPECT_EQ(State(2), kRunIdle);
}

TEST_F(Automation, RowsTheTickNeverChanges) {
  RundownEvent& unused = ServerRow(1, QStringLiteral("CLIP"), 1, kRunPreRoll);
  // The in-use mark is compared by value, so a non-zero mark such as 2 does not make the tick
  // handle the row.
  unused.InUse = 2;
  ServerRow(2, QStringLiteral("CLIP"), 1, kRunPreRoll).Type = kTypeBreak;
  ServerRow(3, QStringLiteral("CLIP"), 1, kRunPreRoll).Type = kTypeMemo;
  // Device numbers 1 to 4 are the window's panels, so 5 leads to no channel.
  ServerRow(4, QStringLiteral("CLIP"), 1, kRunPreRoll).Device = 5;
  ServerRow(1000, QStringLiteral("LAST"), 2, kRunPreRoll);
  // None of the rows has its clip loaded, so each of them would fall from Pre-Roll to idle if the
  // tick handled it, as row 1000 does. That makes an unchanged state proof that the row was passed
  // over.
  link_.ch(1).loaded = Wire(QStringLiteral("OTHER"));
  Tick();
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(State(r), kRunPreRoll) << r;
  EXPECT_EQ(State(1000), kRunIdle) << "row 1000 is scanned like every other row";
}

// --- The frame of the tick -------------------------------------------------------------------

TEST_F(Automation, AnOffLinePlaylistOnlyStartsItsTallyTimersAndForgetsItsCurrentRows) {
  online_[1] = 0;
  ServerRow(1, QStringLiteral("CLIP"));
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  gpi_.ChannelTally[3] = true;
  gpi_.GpiCueRequest[1] = true;
  gpi_.GpiCueNextChannel[1] = 1;
  // A row number left from an earlier time on line must not survive: the whole entry goes to -1,
  // the unused index 0 included.
  current_row_[1][2] = 7;
  automation_.SetPopupCommands(nullptr);
  Tick();
  EXPECT_EQ(window_.tally_timers, QList<int>{3});
  EXPECT_EQ(current_row_[1], (std::array<std::int16_t, 5>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(State(1), kRunIdle);
  EXPECT_TRUE(link_.sent.isEmpty());
  EXPECT_TRUE(window_.refreshes.isEmpty());
  EXPECT_TRUE(gpi_.GpiCueRequest[1]) << "kept for the first tick on line";
  EXPECT_EQ(gpi_.GpiCueNextChannel[1], 1);
}

TEST_F(Automation, GpiRequestsAreCarriedOutOnceAndCleared) {
  RecordingPopup popup;
  automation_.SetPopupCommands(&popup);
  // The current line lies below the other end of the selection, so the rows arrive as 7 and 3 and
  // must be put in order before the pop-up command gets them as first and last.
  window_.selection = {7, 3};
  gpi_.GpiCueRequest[1] = true;
  gpi_.GpiRollRequest[1] = true;
  gpi_.GpiRollTopRequest[1] = true;
  Tick();
  // Three requests lead to two runs, cue before roll. The roll-top request is cleared with the
  // others but starts no pop-up command of its own.
  EXPECT_EQ(popup.runs,
            (QStringList{QStringLiteral("1 3-7 item8"), QStringLiteral("1 3-7 item10")}));
  EXPECT_FALSE(gpi_.GpiCueRequest[1]);
  EXPECT_FALSE(gpi_.GpiRollRequest[1]);
  EXPECT_FALSE(gpi_.GpiRollTopRequest[1]);
  Tick();
  EXPECT_EQ(popup.runs.size(), 2);

  // Without the pop-up commands the requests are taken and cleared all the same.
  automation_.SetPopupCommands(nullptr);
  gpi_.GpiRollRequest[1] = true;
  Tick();
  EXPECT_FALSE(gpi_.GpiRollRequest[1]);
}

TEST_F(Automation, GpiCueNextCuesTheEventAfterTheChannelsCurrentRow) {
  ServerRow(1, QStringLiteral("NOW"), 3, kRunOnAir);
  // Manual start keeps stacking away from row 2, so its change to Cueing can come only from the
  // GPI request.
  ServerRow(2, QStringLiteral("NEXT"), 3).ManualStart = kSet;
  link_.ch(3).loaded = Wire(QStringLiteral("NOW"));
  link_.ch(3).playing = true;
  gpi_.GpiCueNextChannel[1] = 3;
  Tick();
  // Channel numbers start at 1, so 0 marks that no request is pending.
  EXPECT_EQ(gpi_.GpiCueNextChannel[1], 0);
  EXPECT_EQ(State(2), kRunCueing);
  EXPECT_EQ(TakeSent().first(), QStringLiteral("3 C8 4A ") + WireHex("NEXT") + " t5");
}

TEST_F(Automation, TheGridTakesTheFocusOnlyInTheActiveWindow) {
  ServerRow(1, QStringLiteral("CLIP"));
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  Tick();
  window_active_[1] = -1;
  // Puts the row back so that the tick cues it again; without a change of state there would be no
  // redraw and no focus to check.
  rows_.Event(1, 1).RunState = kRunIdle;
  Tick();
  EXPECT_EQ(window_.refreshes, (QList<bool>{false, true}));
  Tick();  // nothing changed: no redraw
  EXPECT_EQ(window_.refreshes.size(), 2);
}

// --- Finding the current row and cueing the next event ---------------------------------------

TEST_F(Automation, FindChannelCurrentRowPrefersOnAirThenDoneThenCuedThenIdle) {
  // No tick runs here. The search reads the states as they are stored, so each case can set up
  // mixtures of rows that a tick would have settled.
  struct Case {
    const char* name;
    std::vector<std::pair<int, RunCode>> rows;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, -1},
      {"idle only, the last one", {{3, kRunIdle}, {5, kRunCueing}}, 5},
      {"cued over idle", {{3, kRunCued}, {5, kRunIdle}}, 3},
      {"done over cued", {{3, kRunCuedLoaded}, {5, kRunDone}}, 5},
      {"on air over a later done", {{3, kRunPostRoll}, {5, kRunDone}}, 3},
      {"the lowest-placed of one kind", {{3, kRunPreRoll}, {6, kRunOnAir}}, 6},
      {"aborted is no candidate", {{4, kRunAborted}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows_ = RundownStore();
    // Two decoys with the strongest state stand in every case: this row has the right channel but
    // another clip, and row 2 has the right clip on a panel moved to channel 7. Either one being
    // accepted would replace the expected row in the weaker cases.
    ServerRow(1, QStringLiteral("ELSE"), 2, kRunOnAir);  // the clip is not loaded
    ServerRow(2, QStringLiteral("CLIP"), 1, kRunOnAir);  // another panel's channel
    panel_channel_[1][1] = 7;
    for (const auto& [row, state] : c.rows) ServerRow(row, QStringLiteral("CLIP"), 2, state);
    link_.ch(2).loaded = Wire(QStringLiteral("CLIP"));
    EXPECT_EQ(automation_.FindChannelCurrentRow(1, 2), c.expected);
  }
}

// Rows 1 to 6 each fail one condition, and row 7 is the first that meets them all. Its being Cued
// already does not matter: a row is passed over once it rolls, not before.
TEST_F(Automation, CueNextEventSkipsRowsThatCannotBeCued) {
  link_.ch(1).partner = 6;
  ServerRow(1, QStringLiteral("MEMO"), 1).Type = kTypeMemo;
  ServerRow(2, QStringLiteral("BREAK"), 1).Type = kTypeBreak;
  ServerRow(3, QStringLiteral("SWITCH"), 1).Device = kDeviceSwitcher;
  ServerRow(4, QStringLiteral("ROLLING"), 1, kRunPreRoll);
  ServerRow(5, QStringLiteral("UNCHECKED"), 1).MediaState = kMediaMissing2;
  ServerRow(6, QStringLiteral("PANEL B"), 2);
  RundownEvent& target = ServerRow(7, QStringLiteral("TARGET"), 1, kRunCuedLoaded);
  target.ServerId2 = Wire(QStringLiteral("TWO"));
  ServerRow(8, QStringLiteral("LATER"), 1);

  // A start of -1 searches from the top of the playlist, and the search ends with the first match,
  // so row 8 stays idle though it could be cued too.
  EXPECT_TRUE(automation_.CueNextEvent(1, -1, 1));
  EXPECT_EQ(State(7), kRunCueing);
  EXPECT_EQ(State(8), kRunIdle);
  for (int r = 1; r <= 6; ++r) EXPECT_NE(State(r), kRunCueing) << r;
  // Unlike a row without a second device, this one sends its own second ID to the partner instead
  // of blanks. Both IDs are also recorded as the cue IDs of channels 1 and 6.
  EXPECT_EQ(link_.sent,
            (QStringList{QStringLiteral("1 C8 4A ") + WireHex("TARGET") + " t5",
                         QStringLiteral("1>partner C8 4A ") + WireHex("TWO") + " t5 nocheck"}));
  EXPECT_EQ(link_.ch(1).cue_id, Wire(QStringLiteral("TARGET")).toLatin1());
  EXPECT_EQ(link_.ch(6).cue_id, Wire(QStringLiteral("TWO")).toLatin1());

  // Starting after row 7 finds row 8; after row 1000 nothing.
  link_.sent.clear();
  EXPECT_TRUE(automation_.CueNextEvent(1, 7, 1));
  EXPECT_EQ(State(8), kRunCueing);
  // Row 1000 is the last row, so there is nothing after it to search.
  EXPECT_FALSE(automation_.CueNextEvent(1, 1000, 1));
}

// The channel's condition is tested before anything is touched: the row stays idle and no command
// is sent, so the caller can try again later from the same state.
TEST_F(Automation, CueNextEventDoesNothingOnALockedEjectingOrSilentChannel) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    ServerRow(1, QStringLiteral("CLIP"));
    // Clears the condition set in the round before, so each round tests one reason for refusing.
    link_.ch(1) = FakeChannel{};
    if (which == 0) link_.ch(1).key_locked = true;
    if (which == 1) link_.ch(1).eject_pending = true;
    if (which == 2) link_.ch(1).online = false;
    EXPECT_FALSE(automation_.CueNextEvent(1, -1, 1));
    EXPECT_EQ(State(1), kRunIdle);
    EXPECT_TRUE(link_.sent.isEmpty());
  }
}

}  // namespace
}  // namespace rundown
