// The rundown window's logic on the manual clock: the on-line switch and its conflicts, the
// remaining time and its end warning, the progress bars and the running-time total, the deferred
// start, the channel choice, the small timers, the warning tick's chase, dimming and newsroom
// poll, "cue all", activation and the close question.

#include "console/rundown/rundown_window_logic.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/automation_test_support.h"
#include "console/rundown/rundown_window_test_support.h"

namespace rundown {
namespace {

using station::BoxAnswer;

// --- On line --------------------------------------------------------------------------------

TEST_F(WindowLogic, OnLineConflictsWithTheOtherOpenOnLinePlaylists) {
  // The first case meets every condition for a conflict: the same channel on both lists, the other
  // window open and the other list on line. The other four break one condition each, so a check
  // that forgets one of them fails here. The channels sit on panels A and C, so comparing only
  // equal panel positions fails too.
  struct Case {
    const char* name;
    std::int16_t other_open;
    std::int16_t other_online;
    int my_channel;     // panel A of playlist 1
    int other_channel;  // panel C of playlist 2
    bool conflict;
  };
  const Case cases[] = {
      {"shared channel with an open on-line list", -1, -1, 5, 5, true},
      {"the other list is off line", -1, 0, 5, 5, false},
      {"the other window is closed", 0, -1, 5, 5, false},
      {"two empty panels never conflict", -1, -1, 0, 0, false},
      {"different channels", -1, -1, 5, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so the channels, flags and shown boxes of the previous
    // case are wiped before the next is set up.
    for (auto& row : panel_channel_) row.fill(0);
    panel_channel_[1][1] = static_cast<std::int16_t>(c.my_channel);
    panel_channel_[2][3] = static_cast<std::int16_t>(c.other_channel);
    window_open_[2] = c.other_open;
    online_[2] = c.other_online;
    // A list that is already on line gets a different box and goes no further, so it is put off
    // line again before each try.
    online_[1] = 0;
    dialogs_.shown.clear();
    dialogs_.answers = {BoxAnswer::kNo};
    logic_.SwitchOnline();
    // One box either way: a conflict refuses the switch before the cue question is asked, and
    // without a conflict the cue question is the only box.
    ASSERT_EQ(dialogs_.shown.size(), 1);
    EXPECT_EQ(dialogs_.shown[0].startsWith(QStringLiteral("Server Channel Conflict|")), c.conflict)
        << dialogs_.shown[0].toStdString();
    // The No above answers only the cue question and does not stop the switch, so a flag still at
    // 0 can come only from the conflict.
    EXPECT_EQ(online_[1], c.conflict ? 0 : -1);
  }
}

TEST_F(WindowLogic, TheSwitchAsksItsQuestionsAndAppliesTheOnLineLook) {
  // Panels A and C have channels while B and D have none, so a single switch shows both the cueing
  // and the treatment of an empty panel.
  panel_channel_[1] = {0, 1, 0, 3, 0};
  ServerRow(2, QStringLiteral("FIRST"), 1);
  ServerRow(3, QStringLiteral("THIRD"), 3);
  // The link's text has blanks around it; the panel is expected to show it trimmed, as
  // 00:00:42;10.
  link_.ch(1).remaining = QStringLiteral(" 00:00:42;10 ");
  link_.ch(0).remaining.clear();  // channel 0 is no server: it never has a remaining time
  dialogs_.answers = {BoxAnswer::kYes};
  logic_.SwitchOnline();
  EXPECT_EQ(dialogs_.shown.last(),
            QStringLiteral("Warning to Cue Event(s)|Warning!!!  You are about to turn this "
                           "playlist On-Line.  Would you like the system to cue the first "
                           "available event(s) on the play list?"));
  EXPECT_EQ(online_[1], -1);
  EXPECT_EQ(host_.activity.last(),
            QStringLiteral("PlayList Play List 1 turned ON-LINE with CUEING"));
  EXPECT_EQ(State(2), kRunCueing);
  EXPECT_EQ(State(3), kRunCueing);
  EXPECT_EQ(logic_.look().online_picture, kPictureOnLineLit);
  EXPECT_EQ(logic_.look().offline_picture, kPictureOffLineDark);
  EXPECT_EQ(Panel(1).top_dur_rem, QStringLiteral("00:00:42;10"));
  EXPECT_EQ(Panel(2).top_dur_rem, QStringLiteral("00:00:00;00")) << "no channel: zero";
  // The channel list is disabled while the playlist is on line and enabled again when it goes off,
  // so a panel's channel is not picked from it during a run.
  EXPECT_FALSE(Panel(1).channel_list_enabled);
  EXPECT_EQ(Panel(1).top_colour, colour::kLightGrey);

  // Again: already on line, nothing changes.
  logic_.SwitchOnline();
  EXPECT_EQ(dialogs_.shown.last(),
            QStringLiteral("On-Line Warning|This playlist is already On-Line."));

  logic_.SwitchOffline();
  EXPECT_EQ(online_[1], 0);
  EXPECT_EQ(host_.activity.last(), QStringLiteral("PlayList Play List 1 turned OFF-LINE"));
  EXPECT_TRUE(Panel(1).channel_list_enabled);
  EXPECT_EQ(Panel(1).top_dur_rem, QStringLiteral("00:00:00;00"));
  const int lines = static_cast<int>(host_.activity.size());
  logic_.SwitchOffline();  // already off line
  EXPECT_EQ(host_.activity.size(), lines);

  // No to the cue question still goes on line, without cueing.
  rows_.Event(1, 2).RunState = kRunIdle;
  // The first switch left row 2 cueing and the line above puts it back to idle; without that, the
  // check below could not tell whether No had cued it.
  dialogs_.answers = {BoxAnswer::kNo};
  logic_.SwitchOnline();
  EXPECT_EQ(online_[1], -1);
  EXPECT_EQ(State(2), kRunIdle);
  EXPECT_EQ(host_.activity.last(),
            QStringLiteral("PlayList Play List 1 turned ON-LINE with no cueing"));

  // Without the operator privilege nothing happens.
  host_.privilege = false;
  // The list is on line here, so a switch that skipped the privilege question would show up as a
  // flag of 0.
  logic_.SwitchOffline();
  EXPECT_EQ(online_[1], -1);
}

// --- Remaining time and the end warning -----------------------------------------------------

TEST_F(WindowLogic, EndWarningTurnsTheLabelRedAndBeepsOncePerClipEnd) {
  // The limit is in seconds. With 10, a remaining time of 10;00 stays grey and 09;24 is the first
  // to turn red, so the warning begins below the limit and not at it.
  settings_.PlaylistSettings[1].EndWarning = 10;
  // The steps run in order on one panel, and the colour and beep count carry over from step to
  // step. A clip that is not playing leaves the colour alone: red survives 00:00:00;00 in the
  // fourth step, and grey survives three seconds in the last. Only the time above the limit,
  // 00:01:05;00, brings grey back.
  struct Step {
    const char* text;
    bool playing;
    bool recording;
    std::int32_t colour;
    int beeps;  // total so far
  };
  const Step steps[] = {
      {"00:00:10;00", true, false, colour::kLightGrey, 0},
      {"00:00:09;24", true, false, colour::kRed, 1},
      {"00:00:05;00", true, false, colour::kRed, 1},  // already red: no second warning
      {"00:00:00;00", false, false, colour::kRed, 1},
      {"00:01:05;00", true, false, colour::kLightGrey, 1},
      {"00:00:03;00", true, true, colour::kLightGrey, 1},  // a recording never warns
      {"00:00:03;00", false, false, colour::kLightGrey, 1},
  };
  online_[1] = -1;
  panel_channel_[1][2] = 7;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    link_.ch(7).playing = s.playing;
    link_.ch(7).recording = s.recording;
    logic_.DurRemUpdate(2, QString::fromLatin1(s.text));
    EXPECT_EQ(Panel(2).top_dur_rem, QString::fromLatin1(s.text));
    EXPECT_EQ(Panel(2).top_dur_rem_colour, s.colour);
    // The loop never moves the clock, so the second beep armed by the 09;24 step stays pending and
    // the total counts the immediate beep only.
    EXPECT_EQ(host_.beeps, s.beeps);
  }
  // The second beep of timeBeep, half a second after the first.
  logic_.DurRemUpdate(2, QStringLiteral("00:01:00;00"));
  // The label is grey again, so the drop to one second is a new crossing into red: one beep at
  // once, making 2, and one from the timer, making 3.
  link_.ch(7).recording = false;
  link_.ch(7).playing = true;
  logic_.DurRemUpdate(2, QStringLiteral("00:00:01;00"));
  EXPECT_EQ(host_.beeps, 2);
  EXPECT_TRUE(logic_.TimerRunning("timeBeep"));
  Advance(500);
  EXPECT_EQ(host_.beeps, 3);
  EXPECT_FALSE(logic_.TimerRunning("timeBeep"));

  // No warning with EndWarning 0, and an off-line window ignores the update.
  settings_.PlaylistSettings[1].EndWarning = 0;
  // The label is still red from the one-second update. With the limit at 0 even five frames left
  // turn it back to grey.
  logic_.DurRemUpdate(2, QStringLiteral("00:00:00;05"));
  EXPECT_EQ(Panel(2).top_dur_rem_colour, colour::kLightGrey);
  online_[1] = 0;
  logic_.DurRemUpdate(2, QStringLiteral("00:00:07;00"));
  // The text is still that of the previous update, which shows that 00:00:07;00 was dropped whole
  // and not just left without a warning.
  EXPECT_EQ(Panel(2).top_dur_rem, QStringLiteral("00:00:00;05"));
}

// --- Progress bars and the running-time total -----------------------------------------------

TEST(RundownWindowProgress, LitSegmentsRoundHalfToEven) {
  // A full bar is 90 lit segments, so the count is the percentage times 0.9. 5 gives 4.5 and 15
  // gives 13.5; half to even makes them 4 and 14, where rounding half up would turn the first into
  // 5.
  const std::pair<int, int> cases[] = {{0, 0}, {5, 4}, {15, 14}, {50, 45}, {100, 90}, {1, 1}};
  for (const auto& [percent, lit] : cases) EXPECT_EQ(ProgressLitCount(percent), lit) << percent;
}

TEST_F(WindowLogic, ProgressBarsAndTheRunningTimeTotal) {
  panel_channel_[1] = {0, 1, 2, 1, 0};
  // The clip runs ten seconds and the time code stands five seconds in, so the bar is at 50
  // percent, which is 45 segments.
  link_.ch(1).som = QStringLiteral("10:00:00;00");
  link_.ch(1).eom = QStringLiteral("10:00:10;00");
  link_.ch(1).timecode = QStringLiteral("10:00:05;00");
  link_.ch(2).recording = true;  // no record duration: a full bar
  link_.ch(1).remaining = QStringLiteral("00:00:05;00");
  gpi_.ChannelTally[1] = true;  // panels A and C show channel 1: added twice
  ServerRow(1, QStringLiteral("A"), 1).Duration = {0, 30, 0, 0};
  logic_.ProgTick();
  EXPECT_EQ(Panel(1).progress_lit, 45);
  EXPECT_EQ(Panel(2).progress_lit, 90);
  EXPECT_EQ(Panel(4).progress_lit, 0) << "no channel: empty bar";
  // 30 seconds from row 1 plus 5 seconds for channel 1 on panel A and 5 more for the same channel
  // on panel C.
  EXPECT_EQ(trt_[1], QStringLiteral("00:00:40;00"));
  EXPECT_EQ(logic_.look().trt, trt_[1]);

  // A tallied channel whose remaining time is not a time code makes the total zero.
  link_.ch(1).remaining = QStringLiteral("junk");
  logic_.ProgTick();
  // The bad text is not skipped as if it were zero: the 30 seconds of row 1 are lost from the
  // total as well.
  EXPECT_EQ(trt_[1], QStringLiteral("00:00:00;00"));
}

TEST_F(WindowLogic, StaleListsAreRebuiltOnceWithTheKeyLockLamps) {
  panel_channel_[1] = {0, 4, 0, 0, 0};
  settings_.ServerChannelSettings[4].KeyLock = true;
  file_names_[1] = QStringLiteral("news.plf");
  // The flag is a request: the next progress tick rebuilds the caption, channel list and key
  // lamps, then clears it so that the work is done once.
  lists_stale_[1] = -1;
  logic_.ProgTick();
  EXPECT_EQ(lists_stale_[1], 0);
  EXPECT_EQ(logic_.look().caption, QStringLiteral("(Play List 1) news.plf"));
  // "Disabled" takes entry 0 ahead of the 32 channels, so an entry's index equals its channel
  // number. The panel on channel 4 therefore has index 4, with no offset to add.
  ASSERT_EQ(logic_.look().channel_entries.size(), 33);
  EXPECT_EQ(logic_.look().channel_entries[0], QStringLiteral("Disabled"));
  EXPECT_EQ(logic_.look().channel_entries[32], QStringLiteral("Zyrk 32"));
  EXPECT_EQ(Panel(1).channel_index, 4);
  EXPECT_EQ(Panel(1).key_lamp, colour::kRed);
  EXPECT_EQ(Panel(2).key_lamp, colour::kDarkCyan);
  // Between rebuilds the lamp keeps its colour.
  settings_.ServerChannelSettings[4].KeyLock = false;
  // The stale flag is now 0, so this tick does not read the key lock again. A change of the lock
  // shows only after the flag is set once more.
  logic_.ProgTick();
  EXPECT_EQ(Panel(1).key_lamp, colour::kRed);
}

// --- Load, start and channel choice ---------------------------------------------------------

TEST_F(WindowLogic, TheDeferredStartSetsThePanelsTheKnobAndAsksForFreshClipReports) {
  foundation::PlaylistSettings& p = settings_.PlaylistSettings[1];
  // Panels A and D start without a channel and B and C get 3 and 5, so the checks below can tell a
  // panel that was set up from one that was left alone.
  p.FirstZyrk = 0;
  p.SecondZyrk = 3;
  p.ThirdZyrk = 5;
  p.FourthZyrk = 0;
  p.NewsRoom = true;
  p.ShowTcBanks = false;
  // The values from here to the time-code text stand for what an earlier session left behind,
  // together with the settings the start reads. The on-line flag, the GPI requests and the grid
  // flag must all be cleared by the start.
  online_[1] = -1;
  link_.ch(3).partner = 9;
  gpi_.GpiCueRequest[1] = true;
  gpi_.GpiRollRequest[1] = true;
  grid_changed_[1] = -1;
  // Without cue focus the start would select no knob device, and the check on the knob list would
  // have nothing to see.
  host_.cue_focus = true;
  settings_.OtherColors[1] = colour::kCyan;
  timecode_entry_text_ = QStringLiteral("01:02:03;04");  // left by another window's box
  logic_.Load();
  EXPECT_EQ(Panel(1).id_colour, colour::kDarkGrey);
  EXPECT_EQ(timecode_entry_text_, QStringLiteral("00:00:00;00"));
  EXPECT_TRUE(logic_.TimerRunning("timeStart"));
  // Load itself only arms the timer; the channels, caption and commands below come from the start
  // that runs when it is due.
  Advance(50);
  EXPECT_FALSE(logic_.TimerRunning("timeStart"));
  EXPECT_EQ(online_[1], 0) << "every window starts off line";
  EXPECT_EQ(logic_.look().caption, QStringLiteral("(Play List 1) "));
  EXPECT_EQ(panel_channel_[1], (std::array<std::int16_t, 5>{0, 0, 3, 5, 0}));
  EXPECT_EQ(Panel(2).top_label, QStringLiteral("Zyrk 3"));
  EXPECT_TRUE(Panel(2).gang_checked);
  EXPECT_FALSE(Panel(1).gang_checked);
  EXPECT_TRUE(logic_.look().news_linked);
  EXPECT_TRUE(logic_.look().narrow);
  EXPECT_EQ(host_.knob, QList<int>{3}) << "the first panel with a channel, once";
  EXPECT_EQ(logic_.KnobChannel(), 3);
  // The request is forgotten for channel 3 and for its partner 9, so both can be asked afresh for
  // their clip.
  EXPECT_TRUE(link_.ch(3).info_request_forgotten);
  EXPECT_TRUE(link_.ch(9).info_request_forgotten);
  // Membership is checked, not the whole list, so this test does not fix the order of the commands
  // or forbid others.
  EXPECT_TRUE(link_.sent.contains(QStringLiteral("3>partner C0 50 t0 nocheck")));
  EXPECT_TRUE(link_.sent.contains(QStringLiteral("5 C0 50 t0")));
  EXPECT_FALSE(gpi_.GpiCueRequest[1]);
  EXPECT_FALSE(gpi_.GpiRollRequest[1]);
  EXPECT_EQ(grid_changed_[1], 0);
  // The two numbers are take_focus and go_to_top: the grid gets the focus but keeps its position.
  EXPECT_TRUE(host_.events.contains(QStringLiteral("refresh 1 0")));
  // The warning tick brings back the panels that have a channel.
  Advance(500);
  EXPECT_EQ(Panel(2).id_colour, colour::kCyan);
  EXPECT_EQ(Panel(1).id_colour, colour::kDarkGrey);
}

// One choice has to update the shared channel table, the panel's captions, lamp and frame, the
// gang box, the channel's clip report, the knob and the log together. Choosing position 0 then has
// to undo the visible part without sending anything.
TEST_F(WindowLogic, ChoosingAChannelOnAPanel) {
  settings_.ServerChannelSettings[5].KeyLock = true;
  settings_.ServerChannelSettings[5].BackgroundColor = 255;
  link_.ch(5).partner = 6;
  host_.cue_focus = true;
  logic_.ChooseChannel(3, 5);
  EXPECT_EQ(panel_channel_[1][3], 5);
  EXPECT_EQ(Panel(3).top_label, QStringLiteral("Zyrk 5"));
  EXPECT_EQ(Panel(3).gang_label, QStringLiteral("Zyrk 5"));
  EXPECT_EQ(Panel(3).key_lamp, colour::kRed);
  EXPECT_EQ(Panel(3).inner_frame, 255);
  EXPECT_TRUE(Panel(3).gang_checked);
  EXPECT_TRUE(link_.ch(5).info_request_forgotten);
  // TakeSent also empties the record, which the later check that position 0 sends nothing relies
  // on. The channel's own command comes before its partner's.
  EXPECT_EQ(TakeSent(), (QStringList{QStringLiteral("5 C0 50 t0"),
                                     QStringLiteral("5>partner C0 50 t0 nocheck")}));
  EXPECT_EQ(host_.knob, QList<int>{5});
  EXPECT_EQ(host_.rundown_log.last(),
            QStringLiteral("1 5 operator changed position 3 on this playlist to the server "
                           "indicated"));

  // Position 0: captions empty, gang box cleared, nothing sent, no knob.
  logic_.ChooseChannel(3, 0);
  EXPECT_EQ(panel_channel_[1][3], 0);
  EXPECT_TRUE(Panel(3).top_label.isEmpty());
  EXPECT_FALSE(Panel(3).gang_checked);
  EXPECT_EQ(Panel(3).key_lamp, colour::kDarkCyan);
  EXPECT_TRUE(link_.sent.isEmpty());
  // The list still holds only the 5 from the first choice, so going to "Disabled" selects no
  // device.
  EXPECT_EQ(host_.knob, QList<int>{5});
}

TEST_F(WindowLogic, MarkAndKnobFocusFromThePanel) {
  panel_channel_[1][1] = 2;
  link_.ch(2).timecode = QStringLiteral("--");
  logic_.MarkPressed(1, true);
  EXPECT_EQ(Panel(1).mark, QStringLiteral("00:00:00;00")) << "an unknown time code keeps it";
  link_.ch(2).timecode = QStringLiteral("10:11:12;13");
  logic_.MarkPressed(1, true);
  EXPECT_EQ(Panel(1).mark, QStringLiteral("10:11:12;13"));
  // Label 0 is the clip ID. A mark belongs to the clip it was set on, so writing a new ID puts it
  // back to zero.
  logic_.SetPanelLabel(1, 0, QStringLiteral("NEWCLIP"));
  EXPECT_EQ(Panel(1).mark, QStringLiteral("00:00:00;00")) << "a new ID resets the mark";
  // The mark is set first so that the press with false has something to clear; otherwise zero
  // would prove nothing.
  logic_.MarkPressed(1, true);
  logic_.MarkPressed(1, false);
  EXPECT_EQ(Panel(1).mark, QStringLiteral("00:00:00;00"));

  logic_.TopLabelClicked(1);
  EXPECT_TRUE(host_.knob.isEmpty()) << "only with Enable Cue Focus";
  host_.cue_focus = true;
  logic_.TopLabelClicked(1);
  logic_.TopLabelClicked(1);
  EXPECT_EQ(host_.knob, QList<int>{2}) << "the same channel is not selected twice";
  // Three clicks leave two clears of the knob window but one selection, so clearing the window and
  // selecting a device are counted apart.
  EXPECT_EQ(host_.events.count(QStringLiteral("knob window 0")), 2);
}

// --- Small timers ---------------------------------------------------------------------------

TEST_F(WindowLogic, TallyOutlineFlashesWhileTheTallyIsOnAndEndsBlack) {
  panel_channel_[1][2] = 4;
  // The list is off line throughout, so the outline must follow the tally alone and not the
  // on-line state.
  online_[1] = 0;
  logic_.SetTallyFlashColour(0x00FF00);
  gpi_.ChannelTally[4] = true;
  logic_.MainTick();  // starts timeTally(2), even off line
  // timeTally exists once for each panel, so the panel number is needed to ask for the right one.
  ASSERT_TRUE(logic_.TimerRunning("timeTally", 2));
  Advance(250);
  EXPECT_EQ(Panel(2).outer_frame, 0x00FF00);
  Advance(250);
  EXPECT_EQ(Panel(2).outer_frame, colour::kBlack);
  // The outline changes every 250 ms: lit at 250, black at 500 and lit again at 750, which is
  // where the tally goes off.
  Advance(250);
  gpi_.ChannelTally[4] = false;  // goes off while lit: one more tick turns it black
  EXPECT_EQ(Panel(2).outer_frame, 0x00FF00);
  Advance(250);
  EXPECT_EQ(Panel(2).outer_frame, colour::kBlack);
  // The timer stops only after it has drawn black. Stopping as soon as the tally went off would
  // leave the outline lit for good.
  EXPECT_FALSE(logic_.TimerRunning("timeTally", 2));
}

TEST_F(WindowLogic, OnOffLineIndicatorFlashesWhileOffLine) {
  logic_.Load();
  Advance(250);
  EXPECT_EQ(logic_.look().offline_picture, kPictureOffLineDark);
  EXPECT_FALSE(logic_.look().offline_flash_visible);
  Advance(250);
  EXPECT_EQ(logic_.look().offline_picture, kPictureOffLineLit);
  EXPECT_TRUE(logic_.look().offline_flash_visible);
  // The flag is written straight into the table and SwitchOnline is not called, so the new
  // pictures can come only from the flash timer reading the flag at its next tick.
  online_[1] = -1;
  Advance(250);
  EXPECT_EQ(logic_.look().online_picture, kPictureOnLineLit);
  EXPECT_EQ(logic_.look().offline_picture, kPictureOffLineDark);
  EXPECT_FALSE(logic_.look().offline_flash_visible);
}

TEST_F(WindowLogic, ReversePollChaseAndFocusReturn) {
  panel_channel_[1][1] = 3;
  logic_.StartReversePoll(1);
  Advance(250);
  EXPECT_EQ(TakeSent(), (QStringList{QStringLiteral("3 60 2E t0"),
                                     QStringLiteral("3>partner 60 2E t0 check")}));
  // A second interval with no new start gives the same two commands again, so this timer repeats,
  // unlike the chase below.
  Advance(250);
  EXPECT_EQ(TakeSent().size(), 2) << "it runs until the window closes";

  // Unload ends the repeating poll. If it kept running, its commands would be mixed into the exact
  // list expected from the chase.
  logic_.Unload();
  panel_channel_[1][1] = 3;
  logic_.StartChase(1);
  Advance(250);
  // Both commands go to the channel first and then both to the partner, so the order of the pair
  // is the same on each side.
  EXPECT_EQ(TakeSent(), (QStringList{QStringLiteral("3 20 60 t0"), QStringLiteral("3 20 01 t0"),
                                     QStringLiteral("3>partner 20 60 t0 check"),
                                     QStringLiteral("3>partner 20 01 t0 check")}));
  Advance(500);
  EXPECT_TRUE(link_.sent.isEmpty()) << "one-shot";

  logic_.RestartCueFocusTimer();
  Advance(2000);
  // The restart at 2000 ms moves the due time from 3000 to 5000. Nothing may come by 4950, and
  // exactly one focus call by 5050.
  logic_.RestartCueFocusTimer();
  Advance(2950);
  EXPECT_FALSE(host_.events.contains(QStringLiteral("focus")));
  Advance(100);
  EXPECT_EQ(host_.events.count(QStringLiteral("focus")), 1);
}

TEST_F(WindowLogic, ResizeNeverGivesANegativeGridAndRedrawsOnceAfterARun) {
  const ResizeGeometry normal = ComputeResize(17100, 10960, 6360, 660, 6360);
  // The grid gets what the panels and margins leave: 17100 - 6360 - 190 = 10550 wide and 10960 -
  // 660 - 590 = 9710 high.
  EXPECT_EQ(normal.grid_width, 17100 - 6360 - 190);
  EXPECT_EQ(normal.grid_height, 10960 - 660 - 590);
  // Here the same sums give -550 and -250, and both are held at 0, as is the title width.
  const ResizeGeometry tiny = ComputeResize(6000, 1000, 6360, 660, 6360);
  EXPECT_EQ(tiny.grid_width, 0);
  EXPECT_EQ(tiny.grid_height, 0);
  EXPECT_EQ(tiny.title_width, 0);
  EXPECT_EQ(ComputeResize(6550, 1250, 6360, 660, 6360).grid_width, 0) << "exactly at the edge";

  // Every resize puts the redraw off again. The five calls are 50 ms apart, so none falls due
  // during the run, and a single refresh follows within 150 ms of the last one.
  for (int i = 0; i < 5; ++i) {
    logic_.Resize(9000 + i, 9000, 6360, 660, 6360);
    Advance(50);
  }
  EXPECT_FALSE(host_.events.contains(QStringLiteral("refresh 0 0")));
  Advance(100);
  EXPECT_EQ(host_.events.count(QStringLiteral("refresh 0 0")), 1);
}

// --- Cue all --------------------------------------------------------------------------------

TEST_F(WindowLogic, CueAllCuesTheFirstEventOfEveryPanelThreeSecondsLater) {
  // Panel C shows channel 2, while the row for it carries panel number 3. Mixing up panel and
  // channel numbers would leave row 6 uncued.
  panel_channel_[1] = {0, 1, 0, 2, 0};
  ServerRow(0, QStringLiteral("ROWZERO"), 1);
  ServerRow(4, QStringLiteral("FIRST"), 1);
  ServerRow(6, QStringLiteral("SECOND"), 3);
  logic_.StartCueAll();
  // This stops 50 ms short of three seconds, so the next step proves the delay and not just that
  // the cueing comes at some time.
  Advance(2950);
  EXPECT_TRUE(link_.sent.isEmpty());
  Advance(50);
  EXPECT_EQ(State(0), kRunIdle) << "the search starts at row 1";
  EXPECT_EQ(State(4), kRunCueing);
  EXPECT_EQ(State(6), kRunCueing);
  EXPECT_FALSE(logic_.TimerRunning("timeCueAll"));
}

// --- The warning tick -----------------------------------------------------------------------

TEST_F(WindowLogic, EndOfClipChase) {
  settings_.PlaylistSettings[1].TimeCodeDuration = true;
  // This is the resting colour to which the labels return when no chase is running.
  settings_.OtherColors[1] = colour::kCyan;
  panel_channel_[1][1] = 1;
  link_.ch(1).loaded = Wire(QStringLiteral("CLIP"));
  using colour::kCyan;
  using colour::kRed;
  using Colours = std::array<std::int32_t, 4>;
  // The cases are successive ticks on one panel, not separate trials. One label keeps the resting
  // colour while the others are red, and it moves one place per tick: second, third, fourth, then
  // round to the first. The two ticks at 00:00:00;00 differ for that reason. Three seconds is
  // still too early for the chase, 02;20 is not, and a text that is no time code ends it.
  struct Case {
    const char* remaining;
    Colours after;
  };
  const Case cases[] = {
      {"00:00:03;00", {kCyan, kCyan, kCyan, kCyan}}, {"00:00:02;20", {kRed, kCyan, kRed, kRed}},
      {"00:00:02;10", {kRed, kRed, kCyan, kRed}},    {"00:00:00;00", {kRed, kRed, kRed, kCyan}},
      {"00:00:00;00", {kCyan, kRed, kRed, kRed}},    {"00:01:02;00", {kCyan, kCyan, kCyan, kCyan}},
      {"00:00:01;00", {kRed, kCyan, kRed, kRed}},    {"bad", {kCyan, kCyan, kCyan, kCyan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    link_.ch(1).remaining = QString::fromLatin1(c.remaining);
    logic_.WarningTick();
    EXPECT_EQ(Panel(1).timecode_colours, c.after);
  }
  // A recording channel freezes the labels.
  link_.ch(1).remaining = QStringLiteral("00:00:01;00");
  // The "bad" case left the labels at rest. This tick starts the chase again, so a freeze can be
  // told from a plain return to the resting colour.
  logic_.WarningTick();
  link_.ch(1).recording = true;
  const Colours frozen = Panel(1).timecode_colours;
  logic_.WarningTick();
  EXPECT_EQ(Panel(1).timecode_colours, frozen);
}

// The first half follows the no-communication sign, which changes on every tick while the channel
// is off line and goes out when it is back. The second half takes the channel away from the panel.
TEST_F(WindowLogic, PanelsAreDimmedOnceAndNoCommunicationBlinks) {
  settings_.OtherColors[1] = 0x123456;
  panel_channel_[1][1] = 1;
  link_.ch(1).online = false;
  logic_.WarningTick();
  EXPECT_EQ(Panel(1).id_colour, 0x123456);
  EXPECT_EQ(Panel(1).caption_colour, colour::kCyan);
  EXPECT_EQ(Panel(1).scale_colour, colour::kTeal);
  EXPECT_TRUE(Panel(1).meter_visible);
  EXPECT_TRUE(Panel(1).warning_visible);
  logic_.WarningTick();
  EXPECT_FALSE(Panel(1).warning_visible);
  logic_.WarningTick();
  EXPECT_TRUE(Panel(1).warning_visible);
  link_.ch(1).online = true;
  logic_.WarningTick();
  EXPECT_FALSE(Panel(1).warning_visible);

  // The channel goes: the panel is dimmed and emptied, once.
  logic_.SetPanelLabel(1, 0, QStringLiteral("CLIP"));
  panel_channel_[1][1] = 0;
  logic_.WarningTick();
  EXPECT_EQ(Panel(1).id_colour, colour::kDarkGrey);
  EXPECT_TRUE(Panel(1).id.isEmpty());
  EXPECT_FALSE(Panel(1).meter_visible);
  // The label is written after the dimming. If each tick emptied a panel without a channel, this
  // text would be gone after the next one.
  logic_.SetPanelLabel(1, 0, QStringLiteral("LATER"));
  logic_.WarningTick();
  EXPECT_EQ(Panel(1).id, QStringLiteral("LATER")) << "a dimmed panel is not dimmed again";

  // The layout is applied only when the flag is set. The count of one also shows that the earlier
  // ticks, with the flag at 0, did not touch it.
  grid_changed_[1] = -1;
  logic_.WarningTick();
  EXPECT_EQ(grid_changed_[1], 0);
  EXPECT_EQ(host_.events.count(QStringLiteral("layout")), 1);
}

// One warning tick is run for each case and the calls it makes are compared in order. On the file
// route the poll asks whether the file changed, imports it, and merges only if the import gave a
// list. On a connection it looks at that system's changed state and builds the stories before
// merging.
TEST_F(WindowLogic, TheNewsroomPollByNewsSystem) {
  struct Case {
    const char* name;
    int system;
    bool linked;
    // With 0 the file route is taken; the other values used here lead to the iNews, KTRX or MOS
    // route. "iNews line-up unchanged" has a changed file as well, and the poll must not look at
    // it.
    int connection;
    bool file_changed;
    bool changed;
    // A KTRX load that has ended lets one merge through even though the playlist is not linked.
    // Without it the unlinked list stays untouched, although the end of load is still asked for.
    bool load_ended;
    bool import_result;
    QStringList calls;  // without the merge
    bool merged;
  };
  const QString file = QStringLiteral("/news/rundown.txt");
  // Gives the same text as the fake's import record, including its fixed file path, so the lists
  // can be compared as they are.
  const auto import = [&](int system) { return QStringLiteral("import %1 ").arg(system) + file; };
  const std::vector<Case> cases = {
      {"text, not linked", 0, false, 0, true, false, false, true, {}, false},
      {"text, linked, unchanged", 0, true, 0, false, false, false, true, {"changed?"}, false},
      {"text, changed", 0, true, 0, true, false, false, true, {"changed?", import(0)}, true},
      {"text file that gave no list",
       0,
       true,
       0,
       true,
       false,
       false,
       false,
       {"changed?", import(0)},
       false},
      {"Dallow", 1, true, 0, true, false, false, true, {"changed?", import(1)}, true},
      {"Dallow file that gave no list",
       1,
       true,
       0,
       true,
       false,
       false,
       false,
       {"changed?", import(1)},
       false},
      {"CSV", 10, true, 0, true, false, false, true, {"changed?", import(10)}, true},
      {"iNews print file", 5, true, 0, true, false, false, true, {"changed?", import(5)}, true},
      {"iNews print file without its header",
       5,
       true,
       0,
       true,
       false,
       false,
       false,
       {"changed?", import(5)},
       false},
      {"iNews line-up changed", 5, true, 3, true, true, false, true, {"build inews"}, true},
      {"iNews line-up unchanged", 5, true, 3, true, false, false, true, {}, false},
      {"ENPS import with nothing",
       6,
       true,
       0,
       true,
       false,
       false,
       false,
       {"changed?", import(6)},
       false},
      {"ENPS import", 6, true, 0, true, false, false, true, {"changed?", import(6)}, true},
      {"KTRX load ended, unlinked, changed",
       7,
       false,
       2,
       false,
       true,
       true,
       true,
       {"take load ended", "build ktrx"},
       true},
      {"KTRX unlinked, no load end",
       7,
       false,
       2,
       false,
       true,
       false,
       true,
       {"take load ended"},
       false},
      {"Brask file", 7, true, 0, true, false, false, true, {"changed?", import(7)}, true},
      {"Brask file not read",
       7,
       true,
       0,
       true,
       false,
       false,
       false,
       {"changed?", import(7)},
       false},
      {"MOS", 9, true, 1, false, true, false, true, {"build mos"}, true},
      {"unknown system", 11, true, 0, true, true, false, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.PlaylistSettings[1].NewsSystem = static_cast<std::int16_t>(c.system);
    // The link is set through the window's own handler, so the poll sees it as after an operator's
    // click.
    logic_.NewsClicked(c.linked);
    news_.connection = c.connection;
    news_.file_changed = c.file_changed;
    news_.changed = c.changed;
    // The fake clears this when it is taken, so it has to be set again for every case.
    news_.load_ended = c.load_ended;
    news_.import_result = c.import_result;
    news_.calls.clear();
    host_.rundown_log.clear();
    logic_.WarningTick();
    QStringList expected = c.calls;
    if (c.merged) expected << QStringLiteral("merge 1");
    EXPECT_EQ(news_.calls, expected);
    // The log line goes with the merge: an import that gave no list must not be reported as an
    // update.
    EXPECT_EQ(host_.rundown_log.contains(
                  QStringLiteral("1 0 news link file changed so open file and update")),
              c.merged);
  }
}

TEST_F(WindowLogic, TestButtonsForceTheSelectedEventsStates) {
  ServerRow(3, QStringLiteral("CLIP"));
  host_.current_row = 3;
  logic_.TestButton(4);
  EXPECT_EQ(State(3), kRunOnAir);
  // Forcing a run state also marks the media valid, while button 0 marks it missing.
  EXPECT_EQ(rows_.Event(1, 3).MediaState, kMediaValid);
  logic_.TestButton(0);
  EXPECT_EQ(rows_.Event(1, 3).MediaState, kMediaMissing2);
  host_.current_row = 4;  // no event there
  logic_.TestButton(6);
  EXPECT_EQ(rows_.Event(1, 4).RunState, kRunIdle);
  // Neither the run state nor the change marks may move, so a press on an empty row leaves no
  // trace in the event.
  EXPECT_FALSE(rows_.Event(1, 4).ClientChanged.any());
}

TEST_F(WindowLogic, GpiBoxesAndTestButtonsNeedTheOperatorsPrivilege) {
  ServerRow(3, QStringLiteral("CLIP"));
  host_.current_row = 3;
  // The refused pass has to come first: the row's state is not reset between the passes, and after
  // the allowed one it would no longer be idle.
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    host_.privilege = allowed;
    host_.events.clear();
    EXPECT_EQ(logic_.GpiBoxClicked(3, true), allowed);
    EXPECT_EQ(gpi_.GpiInputFlags[3], allowed);
    EXPECT_EQ(host_.events.contains(QStringLiteral("gpi")), allowed);
    logic_.TestButton(4);
    EXPECT_EQ(State(3), allowed ? kRunOnAir : kRunIdle);
    gpi_.GpiInputFlags[3] = 0;
  }
}

// --- Activation and closing -----------------------------------------------------------------

TEST_F(WindowLogic, ActivationAndDeactivation) {
  file_names_[1] = QStringLiteral("a.plf");
  logic_.Activate();
  EXPECT_EQ(window_active_[1], -1);
  EXPECT_EQ(file_playlist_, 1);
  EXPECT_EQ(active_kind_, 1);
  EXPECT_EQ(logic_.look().caption, QStringLiteral("(Play List 1) a.plf"));
  // The whole list is compared, so the order counts: File menu, focus control menu, then the knob
  // window.
  EXPECT_EQ(host_.events, (QStringList{QStringLiteral("file menu 1"), QStringLiteral("menuFC 1"),
                                       QStringLiteral("knob window 0")}));
  EXPECT_TRUE(host_.knob.isEmpty()) << "no knob channel yet";
  EXPECT_EQ(host_.rundown_log.last(), QStringLiteral("1 0 playlist form has focus"));
  host_.events.clear();
  logic_.Deactivate();
  EXPECT_EQ(window_active_[1], 0);
  EXPECT_EQ(active_kind_, 0);
  EXPECT_EQ(file_playlist_, 1) << "the File menu keeps the playlist";
  EXPECT_EQ(host_.events, (QStringList{QStringLiteral("file menu 0"), QStringLiteral("menuFC 0"),
                                       QStringLiteral("idle banner")}));
  EXPECT_EQ(host_.rundown_log.last(), QStringLiteral("1 0 playlist form has lost focus"));
}

TEST_F(WindowLogic, TheCloseQuestion) {
  // Only two things decide the outcome, the answer and, after Yes, whether the save really wrote a
  // file. The window closes on No, or on Yes with a written file.
  struct Case {
    const char* name;
    BoxAnswer answer;
    bool save_writes;
    bool closes;
  };
  const Case cases[] = {
      {"Cancel keeps everything", BoxAnswer::kCancel, true, false},
      {"No closes without saving", BoxAnswer::kNo, true, true},
      {"Yes with a saved file closes", BoxAnswer::kYes, true, true},
      {"Yes with a cancelled or failed save keeps the rows", BoxAnswer::kYes, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that closes clears the row, channel, flags and file name, so all of them are set
    // again for the next case.
    ServerRow(5, QStringLiteral("KEEP"));
    panel_channel_[1][2] = 7;
    online_[1] = -1;
    window_open_[1] = -1;
    file_names_[1] = QStringLiteral("x.plf");
    host_.events.clear();
    host_.save_writes = c.save_writes;
    dialogs_.answers = {c.answer};
    // Empty means that the callback never ran, which a plain bool could not tell from an answer of
    // "do not close".
    std::optional<bool> closed;
    logic_.QueryClose([&](bool close) { closed = close; });
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(*closed, c.closes);
    EXPECT_EQ(dialogs_.shown.last(),
              QStringLiteral("Save Playlist|Would you like to save this playlist (Play List 1) "
                             "before you close it?"));
    EXPECT_EQ(host_.events.contains(QStringLiteral("save 1")), c.answer == BoxAnswer::kYes);
    // The row goes only when the window closes. After a failed save it is still there, so the
    // operator loses nothing.
    EXPECT_EQ(rows_.Event(1, 5).InUse == 1, !c.closes);
    EXPECT_EQ(online_[1], c.closes ? 0 : -1);
    EXPECT_EQ(window_open_[1], c.closes ? 0 : -1);
    EXPECT_EQ(panel_channel_[1][2], c.closes ? 0 : 7);
    EXPECT_EQ(file_names_[1].isEmpty(), c.closes);
    EXPECT_EQ(host_.events.contains(QStringLiteral("reset news 1")), c.closes);
  }
}

}  // namespace
}  // namespace rundown

namespace rundown {
namespace {

TEST(GridToolTips, HeaderControlLettersAndCellText) {
  struct Case {
    int line;
    int kind;
    QString column_tip;
    QString cell;
    QString tip;
  };
  const Case cases[] = {
      {0, 3, "  The clip's ID  ", "ignored", "The clip's ID"},
      {4, 10, "", "CRA", "Tally Cue Next/Tally Roll/Auto Start"},
      {4, 10, "", "GLMANHRCU",
       "GPI/Locked/Manual Start/Auto Start/News Link/Hard Start/"
       "Tally Roll/Tally Cue Next/Up Count"},
      {4, 10, "", "xR", "Tally Roll"},
      {4, 10, "", "  ", ""},
      {4, 10, "", " xz ", "xz"},
      {4, 3, "not used", "  CLIP1  ", "CLIP1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridToolTip(c.line, c.kind, c.column_tip, c.cell), c.tip) << c.cell.toStdString();
  }
}

}  // namespace
}  // namespace rundown
