// The transport controls against the simulator: the command guard, the command table with its
// pictures and restore timer, Play, Record, Loop, End, the marks, the on-screen knob and the
// play-reverse poll.

#include <functional>

#include "console/windows/knob_angle.h"
#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Works a server window's transport controls against the simulated server and compares the
// commands received, the button pictures and the dialogs. A typical test opens a window through
// the rig, presses a control, flushes the link and reads Got, which leaves out the link's own
// polls. Flush does not move the clock, so delayed work such as the 250 ms restore or the 50 ms
// knob wait shows only after Advance or TickOnly. RecordKnob has to run before the first knob move
// whose command is to be seen. Received commands and pictures carry over from step to step, so
// loops clear them before the next press.
class ServerWindowTransportTest : public ServerWindowRig {
 protected:
  // The on-screen knob's motion commands: "<sector> <steps>" of the last move.
  void RecordKnob() {
    // These two callbacks share knob_command_: each move overwrites it and the window fetches it
    // later, so only the latest move can be sent. knob_moves_ keeps every move, which lets a test
    // tell moves made from commands sent.
    KnobSeams& knob = area_.shared().knob;
    knob.knob_move_server_channel = [this](int channel, int sector, int steps) {
      knob_moves_ << QStringLiteral("%1:%2:%3").arg(channel).arg(sector).arg(steps);
      // Sector and steps are appended as single chars, so a zero stays in the command: sector 6
      // with 0 steps gives 22 11 06 00.
      knob_command_ = QByteArray("\x22\x11") + char(sector) + char(steps);
    };
    knob.knob_command = [this] { return knob_command_; };
  }
  QStringList knob_moves_;
  QByteArray knob_command_;
};

// --- The guard --------------------------------------------------------------------------------

TEST_F(ServerWindowTransportTest, GuardMatrix) {
  ServerWindow& w = Open();
  RecordKnob();
  // The combined rows fix the order of the checks. Key lock with no privilege shows no message, so
  // the lock is tested first; no privilege while off line does show one, so privilege is tested
  // before the line state.
  struct Condition {
    const char* name;
    bool key_lock, no_privilege, off_line;
    bool passes, message;
  } conditions[] = {
      {"clear", false, false, false, true, false},
      {"key lock", true, false, false, false, false},
      {"no privilege", false, true, false, false, true},
      {"off line", false, false, true, false, false},
      {"no privilege, off line", false, true, true, false, true},
      {"key lock, no privilege", true, true, false, false, false},
  };
  struct Handler {
    const char* name;
    std::function<void()> act;
  } handlers[] = {
      {"Start", [&] { w.ClickButton(SrvButton::kStart); }},
      {"Stop", [&] { w.ClickButton(SrvButton::kStop); }},
      {"Pause", [&] { w.ClickButton(SrvButton::kPause); }},
      {"Eject", [&] { w.ClickButton(SrvButton::kEject); }},
      {"Jog", [&] { w.ClickButton(SrvButton::kJog); }},
      {"Play", [&] { w.PressPlay(1, 0); }},
      {"Record right",
       [&] {
         // The held flag is set directly because a left press through PressRecord would go through
         // the guard as well, and a refused operator would then get two messages instead of the
         // one expected.
         area_.shared().RecordLeftButtonHeld = true;
         w.PressRecord(2, 0);
       }},
      {"End double click", [&] { w.DoubleClickEnd(); }},
      {"Knob", [&] { w.MoveKnob(1, 50, 0, 100, 100); }},
  };
  // One minute is longer than the End cue-back, so the double click has something to send. A clip
  // that long would normally make Record refuse, which is why ExtendRecord is switched on with it.
  SetLength(1, "00:01:00;00");
  settings_.ExtendRecord = true;
  for (const Condition& c : conditions) {
    for (const Handler& h : handlers) {
      ChannelSettings(1).KeyLock = c.key_lock;
      users_.logged_in_user = c.no_privilege ? 0 : 1;
      link_.Link(1).Online = c.off_line ? 0 : -1;
      // Set again for every handler, since the mode decides how a knob move is sent: mode 2 sends
      // one command 50 ms after the last move, mode 1 sends on a 100 ms beat.
      tables_.KnobMode[1] = 2;
      messages_.shown.clear();
      sim_.ClearReceived();
      // 180 is the angle a knob release leaves behind. Starting from it, the move to the top is
      // not taken for a jump through the bottom.
      area_.shared().KnobLastAngle = 180;
      const std::array<int, kSrvButtonCount> before = w.state().buttons;
      h.act();
      // Read before the clock moves, because the restore timer would put some pictures back and
      // hide the change.
      const bool pictured = w.state().buttons != before;
      area_.shared().RecordLeftButtonHeld = false;
      // Back on line before any time passes, so the result shows what the handler decided at the
      // press and not what the link does with an off-line channel.
      link_.Link(1).Online = -1;
      Advance(60);  // the knob's command leaves 50 ms after the move
      const bool sent = !Got().isEmpty();
      EXPECT_EQ(sent, c.passes) << c.name << " / " << h.name;
      // A knob move changes no entry of the buttons array, so it has no picture to compare.
      if (h.name != std::string("Knob")) {
        EXPECT_EQ(pictured, c.passes) << c.name << " / " << h.name;
      }
      EXPECT_EQ(messages_.shown.size(), c.message ? 1u : 0u) << c.name << " / " << h.name;
      Advance(300);  // the restore timer and the chase
      // Pictures such as Pause 29 or Jog 1 have no timed release. Left standing, they would make
      // the next press look as if it changed nothing.
      w.PaintButtons({});
    }
  }
}

TEST_F(ServerWindowTransportTest, MarksAndTheirCuesGoWithoutAnyCheck) {
  ServerWindow& w = Open();
  ChannelSettings(1).KeyLock = true;
  users_.logged_in_user = 0;
  link_.Link(1).CurrentTimecode = QStringLiteral("01:02:03;04");
  w.ReleaseMark(false, 0);
  // The out mark was never set, so the cue goes to 00:00:00;00. The time follows 24 31 as frames,
  // seconds, minutes, hours, here four zero bytes.
  w.ReleaseMark(true, 1);
  w.ReleaseMark(true, 3);  // Ctrl+Shift: no mark, no cue
  Flush();
  EXPECT_EQ(w.state().mark_in, "01:02:03;04");
  EXPECT_EQ(w.state().sub_som, "01:02:03;04");
  EXPECT_EQ(w.state().mark_out, "00:00:00;00");
  EXPECT_EQ(Got(), QStringList{"24 31 00 00 00 00"});
  // The last release neither marks nor cues, yet it still lights the button: ReleaseMark sets
  // picture 4 whatever the modifiers.
  EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kEnOut)], 4);
  EXPECT_TRUE(messages_.shown.isEmpty());
}

// --- The command table ------------------------------------------------------------------------

TEST_F(ServerWindowTransportTest, CommandTablePicturesAndRestore) {
  ServerWindow& w = Open();
  // End takes its cue point from this label: 00:01:30;00 goes out as 24 31 00 30 01 00, frames
  // first and hours last.
  w.SetLinkLabel(serverlink::ViewLabel::kEom, QStringLiteral("00:01:30;00"));
  // Row order matters. Pause expects 21 13 00, the command for knob mode 2, so it stands before
  // Jog and Var; SH comes last and the check after the loop finds mode 2.
  struct Row {
    SrvButton button;
    QStringList commands;
    int pressed;
    int released;  // 0: kept until the next status reply
  } rows[] = {
      {SrvButton::kStart, {"20 31"}, 52, 51},
      {SrvButton::kEnd, {"24 31 00 30 01 00"}, 12, 11},
      {SrvButton::kFrRev, {"C1 02 01", "C1 02 01"}, 20, 19},
      {SrvButton::kFrFw, {"C1 01 01", "C1 01 01"}, 16, 15},
      {SrvButton::kEject, {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}, 8, 7},
      {SrvButton::kRew, {"20 20"}, 25, 0},
      {SrvButton::kFF, {"20 10"}, 21, 0},
      {SrvButton::kPause, {"21 13 00"}, 29, 0},
      {SrvButton::kPlRev, {"21 22 40"}, 40, 0},
      {SrvButton::kJog, {"21 11 00"}, 1, 0},
      {SrvButton::kVar, {"21 12 00"}, 1, 0},
      {SrvButton::kSH, {"21 13 00"}, 1, 0},
  };
  for (const Row& r : rows) {
    sim_.ClearReceived();
    w.ClickButton(r.button);
    Flush();
    const size_t b = static_cast<size_t>(r.button);
    EXPECT_EQ(Got(1), r.commands) << b;
    EXPECT_EQ(w.state().buttons[b], r.pressed) << b;
    if (r.released == 0) continue;  // the next status reply draws it
    // One millisecond short of the 250 ms restore the pressed picture must still stand; the next
    // Advance completes the time.
    Advance(249);
    EXPECT_EQ(w.state().buttons[b], r.pressed) << b;
    Advance(1);
    EXPECT_EQ(w.state().buttons[b], r.released) << b;
  }
  EXPECT_EQ(tables_.KnobMode[1], 2);
  EXPECT_EQ(link_.Link(1).EjectPending, -1);
}

TEST_F(ServerWindowTransportTest, StopAndPauseFollowTheChannel) {
  ServerWindow& w = Open();
  // A channel that is recording or already stopped gets 20 0F; one that is doing neither gets 20
  // 00.
  struct Case {
    bool recording, stopped;
    const char* command;
  } stops[] = {{false, true, "20 0F"}, {true, false, "20 0F"}, {false, false, "20 00"}};
  for (const Case& c : stops) {
    Status(1).Recording = c.recording ? -1 : 0;
    Status(1).Stopped = c.stopped ? -1 : 0;
    sim_.ClearReceived();
    w.ClickButton(SrvButton::kStop);
    Flush();
    EXPECT_EQ(Got(1), QStringList{c.command});
  }
  Status(1).Recording = 0;
  // Indexed by knob mode. Modes 1 to 3 each have their own still command; 0 and 4 lie outside that
  // range and send nothing, though the button lights all the same.
  const char* pauses[] = {"", "21 11 00", "21 13 00", "21 12 00", ""};
  for (int mode = 0; mode <= 4; ++mode) {
    tables_.KnobMode[1] = static_cast<std::int16_t>(mode);
    sim_.ClearReceived();
    // Clears picture 29 of the round before, so that the check below proves this click lit the
    // button.
    w.PaintButtons({});
    w.ClickButton(SrvButton::kPause);
    Flush();
    EXPECT_EQ(Got(1).join(','), QString::fromLatin1(pauses[mode])) << mode;
    EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kPause)], 29);
  }
}

TEST_F(ServerWindowTransportTest, PlayTakesTheHeadOfTheQueue) {
  ServerWindow& w = Open();
  // The delayed answers keep the first command outstanding, so the second is still queued when
  // Play is pressed.
  Script("delay 40");
  link_.SendChannelCommand(1, FromHex("2031"), 0);  // out, awaiting its answer
  link_.SendChannelCommand(1, FromHex("2020"), 0);  // waiting
  w.PressPlay(2, 0);                                // a right click plays as well
  Flush();
  // The first 20 01 overtakes the waiting 20 20. The 20 60 and the second 20 01 take their turn
  // behind it, so only the first play jumps the queue.
  EXPECT_EQ(Got(1), (QStringList{"20 31", "20 01", "20 20", "20 60", "20 01"}));
  EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kPlay)], 33);
}

TEST_F(ServerWindowTransportTest, ShiftPlayAtTheChannelSpeedWithThePartnerHoldingTheSameId) {
  ServerWindow& w = Open();
  // Channel 2 becomes the partner of channel 1. It is played along only while both hold the same
  // long ID, so the IDs are set equal first and different later.
  ChannelSettings(1).ProtectChannel = 2;
  link_.LoadedLongId(1) = QStringLiteral("LONG NEWS");
  link_.LoadedLongId(2) = QStringLiteral("LONG NEWS");
  w.PressPlay(1, 1);
  Flush();
  // The speed command reaches the channel twice, before and after 20 60, while the partner gets
  // only the later pair.
  EXPECT_EQ(Got(1), (QStringList{"22 12 36 5C", "20 60", "22 12 36 5C"}));
  EXPECT_EQ(Got(2), (QStringList{"20 60", "22 12 36 5C"}));
  // Another ID on the partner: only the channel plays.
  link_.LoadedLongId(2) = QStringLiteral("OTHER");
  sim_.ClearReceived();
  w.PressPlay(1, 1);
  Flush();
  EXPECT_TRUE(Got(2).isEmpty());
  // Other modifiers do nothing.
  sim_.ClearReceived();
  w.PressPlay(1, 2);
  w.PressPlay(1, 3);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ServerWindowTransportTest, ShiftRightClickOpensTheSpeedMenuOnTheChannelsSpeed) {
  ServerWindow& w = Open();
  // The argument is not the channel number: 1 puts the window on channel 2, as SpeedMenuChannel
  // and the speed entry changed below show.
  w.OperatorSelectsChannel(1);
  Flush();
  sim_.ClearReceived();
  w.PressPlay(2, 1);
  EXPECT_EQ(ViewOf(1).speed_menu_checked, 10);
  EXPECT_EQ(area_.shared().SpeedMenuChannel, 2);
  // The menu reads the speed afresh at each opening. The value 33 gives item 0 where the starting
  // speed gave item 10.
  tables_.ShiftPlaySpeed[2] = 33;
  w.PressPlay(2, 1);
  EXPECT_EQ(ViewOf(1).speed_menu_checked, 0);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ServerWindowTransportTest, RecordNeedsTheRightPressWhileTheLeftIsHeld) {
  ServerWindow& w = Open();
  w.PressRecord(2, 0);  // right alone
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  // The limit is one frame: an empty length or 00:00:00;01 records, 00:00:00;02 is refused with a
  // dialog unless ExtendRecord is on.
  struct Case {
    const char* length;
    bool extend;
    bool records;
  } cases[] = {{"", false, true},
               {"00:00:00;01", false, true},
               {"00:00:00;02", false, false},
               {"00:00:00;02", true, true}};
  for (const Case& c : cases) {
    SetLength(1, c.length);
    settings_.ExtendRecord = c.extend;
    dialogs_.shown.clear();
    sim_.ClearReceived();
    // Left goes down first and sets the held flag, the right press then records, and releasing the
    // left clears the flag so the next case starts afresh.
    w.PressRecord(1, 0);
    w.PressRecord(2, 0);
    w.ReleaseRecord(1);
    Flush();
    EXPECT_EQ(Got(1), c.records ? QStringList{"20 02"} : QStringList{}) << c.length;
    EXPECT_EQ(dialogs_.shown.size(), c.records ? 0u : 1u) << c.length;
    if (!c.records) {
      EXPECT_EQ(dialogs_.Last(),
                "Warning!|Recording within an existing ID is no longer supported.  Please "
                "contact Tirsek for more details.");
    }
  }
  EXPECT_FALSE(area_.shared().RecordLeftButtonHeld);
  // A recording channel gets nothing.
  Status(1).Recording = -1;
  sim_.ClearReceived();
  w.PressRecord(1, 0);
  w.PressRecord(2, 0);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ServerWindowTransportTest, LoopNeedsMoreThanNinetyFramesAtEitherRate) {
  ServerWindow& w = Open();
  Script("load 1 NEWS1");
  // Asks for the channel's state after the load, so that the console knows the ID NEWS1 before the
  // loop is switched on.
  link_.SendChannelCommand(1, FromHex("C003"), 0);
  Flush();
  for (bool pal : {true, false}) {
    settings_.IsPal = pal;
    // Ninety frames at both rates: 3 x 25 + 15 for PAL, 3 x 30 otherwise. That is still refused;
    // the 91 frames tried next are accepted.
    SetLength(1, pal ? "00:00:03;15" : "00:00:03;00");  // 90 frames
    dialogs_.shown.clear();
    w.ClickButton(SrvButton::kLoop);
    EXPECT_EQ(bindings_.ChannelLoop[1], 0);
    EXPECT_EQ(dialogs_.Last(),
              "Duration Problem|The currently loaded ID must be at least three seconds long.");
    SetLength(1, pal ? "00:00:03;16" : "00:00:03;01");
    w.ClickButton(SrvButton::kLoop);
    EXPECT_EQ(bindings_.ChannelLoop[1], -1);
    // The ID is kept as eight bytes, so NEWS1 is followed by three zeros.
    EXPECT_EQ(bindings_.LoopId[1], QByteArray("NEWS1\0\0\0", 8));
    sim_.ClearReceived();
    // The second click switches the loop off again, which sends A0 06 and leaves the entry at 0
    // for the other rate.
    w.ClickButton(SrvButton::kLoop);
    Flush();
    EXPECT_EQ(Got(1), QStringList{"A0 06"});
    EXPECT_EQ(bindings_.ChannelLoop[1], 0);
  }
  Status(1).Recording = -1;
  w.ClickButton(SrvButton::kLoop);
  EXPECT_EQ(dialogs_.Last(), "Server Recording|This feature is not available at this time.");
}

TEST_F(ServerWindowTransportTest, EndDoubleClickCuesBackAndChases) {
  ServerWindow& w = Open();
  serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
  clip.Duration = QStringLiteral("00:00:30;00");
  clip.EndTc = QStringLiteral("00:01:30;00");
  // The single click cues to the label, so it is set to the same end as the clip record. The
  // double click then goes ten seconds back, from 00:01:30;00 to 00:01:20;00.
  w.SetLinkLabel(serverlink::ViewLabel::kEom, clip.EndTc);
  // The window delivers a double click as a click, then the double click.
  w.ClickButton(SrvButton::kEnd);
  w.DoubleClickEnd();
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 30 01 00", "24 31 00 20 01 00"}));
  Advance(249);
  EXPECT_EQ(Got(1).size(), 2);
  Advance(1);
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 30 01 00", "24 31 00 20 01 00", "20 60", "20 01"}));
  Advance(250);
  EXPECT_EQ(Got(1).size(), 4);  // the chase runs once

  // With the time of day the server's answer (the channel stands at 00:01:20;00) is cued back by
  // the reply side, which presets the out point at the day's last frame and plays.
  settings_.CueBackTod = true;
  sim_.ClearReceived();
  w.DoubleClickEnd();
  Flush();
  // Tags are listed to tell the time request, sent with tag 1, from the commands that follow its
  // answer. Ten seconds before 00:01:20;00 is 00:01:10;00, hence 24 31 00 10 01 00.
  EXPECT_EQ(Got(1, true),
            (QStringList{"C0 A4 /1", "24 31 00 10 01 00 /0", "44 15 29 59 59 23 /0", "20 01 /0"}));
  // A clip not longer than the cue-back time: only the picture.
  clip.Duration = QStringLiteral("00:00:10;00");
  sim_.ClearReceived();
  w.DoubleClickEnd();
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kEnd)], 12);
}

// --- The on-screen knob -----------------------------------------------------------------------

TEST(KnobAngleTest, PointerPositionsGiveAnglesAndSectors) {
  // Angles run clockwise from 0 at the top, and the exact centre counts as 0. The corner 0,0 gives
  // 314, the last degree of sector 18; 315 would already belong to sector 19.
  struct Case {
    double x, y;
    int angle, sector;
  } cases[] = {
      {50, 0, 0, 1},    {100, 50, 90, 6}, {50, 100, 180, 11}, {0, 50, 270, 16},  {50, 50, 0, 1},
      {60, 0, 11, 2},   {100, 0, 45, 4},  {100, 100, 135, 9}, {0, 100, 225, 14}, {0, 0, 314, 18},
      {40, 0, 348, 20}, {51, 0, 1, 1},    {50, 49, 0, 1},     {99, 55, 96, 6},   {30, 99, 202, 12},
  };
  for (const Case& c : cases) {
    const int angle = KnobPointerAngle(100, 100, c.x, c.y);
    EXPECT_EQ(angle, c.angle) << c.x << "," << c.y;
    EXPECT_EQ(KnobSector(angle), c.sector) << c.x << "," << c.y;
  }
  // Twenty sectors of 18 degrees, with sector 1 centred on the top: it covers 351 to 359 and 0 to
  // 8, and sector 2 begins at 9.
  const int bounds[][2] = {{8, 1},    {9, 2},    {26, 2},   {27, 3},   {170, 10}, {171, 11},
                           {188, 11}, {189, 12}, {332, 19}, {333, 20}, {350, 20}, {351, 1}};
  for (const auto& b : bounds) EXPECT_EQ(KnobSector(b[0]), b[1]) << b[0];
}

TEST(KnobAngleTest, SpeedPositionsGoRoundTheTopAndJogStepsWrap) {
  EXPECT_TRUE(KnobMovePassesBottom(100, 200));
  EXPECT_FALSE(KnobMovePassesBottom(350, 10));
  EXPECT_FALSE(KnobMovePassesBottom(180, 200));  // after a release
  EXPECT_TRUE(KnobMovePassesBottom(200, 100));
  EXPECT_EQ(KnobJogStep(20, 1), 1);
  EXPECT_EQ(KnobJogStep(1, 20), -1);
  // A step gives only the direction, by the shorter way round. From 5 to 15 is ten sectors either
  // way and counts as forward; 5 to 16 is eleven forward but nine back, so it gives -1.
  EXPECT_EQ(KnobJogStep(5, 15), 1);
  EXPECT_EQ(KnobJogStep(5, 16), -1);
  EXPECT_EQ(KnobJogStep(7, 7), 0);
}

TEST_F(ServerWindowTransportTest, ShuttleSendsOnlyWhereTheKnobComesToRest) {
  ServerWindow& w = Open();
  RecordKnob();
  tables_.KnobMode[1] = 2;
  // A dense drag clockwise from the top to the right: every move restarts the 50 ms wait.
  for (int i = 0; i <= 50; ++i) {
    w.MoveKnob(1, 50 + i, i, 100, 100);
    TickOnly(10);
  }
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  Advance(50);
  EXPECT_EQ(Got(1), QStringList{"22 11 06 00"});
  // A jump through the bottom is ignored; the release sends the still command 50 ms later, also
  // without the privilege.
  knob_moves_.clear();
  // This point lies near 258 degrees, so coming from 90 the knob would pass 180. The move is
  // dropped and the last angle stays at 90.
  w.MoveKnob(1, 0, 60, 100, 100);
  EXPECT_TRUE(knob_moves_.isEmpty());
  EXPECT_EQ(area_.shared().KnobLastAngle, 90);
  users_.logged_in_user = 0;
  w.ReleaseKnob();
  EXPECT_EQ(area_.shared().KnobLastAngle, 180);
  EXPECT_EQ(knob_moves_, QStringList{"1:0:0"});
  sim_.ClearReceived();
  Advance(50);
  EXPECT_EQ(Got(1), QStringList{"22 11 00 00"});
  // Not on a key-locked channel.
  ChannelSettings(1).KeyLock = true;
  // Unlike a missing privilege, a key lock does stop the release, so the list still holds the one
  // earlier entry.
  w.ReleaseKnob();
  EXPECT_EQ(knob_moves_.size(), 1);
}

TEST_F(ServerWindowTransportTest, JogSendsEveryHundredMillisecondsWithTheStepsSinceTheLastTick) {
  ServerWindow& w = Open();
  RecordKnob();
  tables_.KnobMode[1] = 1;
  area_.shared().KnobLastSector = 20;
  // Sector 20 to 1 is forward; three sector changes within one tick give one command.
  w.MoveKnob(1, 50, 0, 100, 100);   // sector 1
  w.MoveKnob(1, 60, 0, 100, 100);   // sector 2
  // The corner 100,0 lies in sector 4, yet the move from sector 2 adds a single step: the count
  // follows changes of sector, not the distance.
  w.MoveKnob(1, 100, 0, 100, 100);  // sector 3
  w.MoveKnob(1, 100, 0, 100, 100);  // no change
  EXPECT_EQ(knob_moves_, (QStringList{"1:1:1", "1:2:2", "1:4:3"}));
  Advance(50);
  // The step back lowers the count from 3 to 2 and makes the sector 2, hence 22 11 02 02 when the
  // 100 ms since the first move are up.
  w.MoveKnob(1, 60, 0, 100, 100);  // back to sector 2: the timer is not restarted
  Advance(50);
  EXPECT_EQ(Got(1), QStringList{"22 11 02 02"});
  Advance(100);  // no movement: the still command, then nothing more
  EXPECT_EQ(knob_moves_.last(), "1:0:0");
  EXPECT_EQ(Got(1), (QStringList{"22 11 02 02", "22 11 00 00"}));
  // After the still command the jog timer has stopped, so a resting knob does not go on sending.
  Advance(300);
  EXPECT_EQ(Got(1).size(), 2);
  EXPECT_EQ(area_.shared().KnobJogSteps(), 0);
}

TEST_F(ServerWindowTransportTest, PlayReversePollsUntilTheSpeedReplyEndsIt) {
  ServerWindow& w = Open();
  w.ClickButton(SrvButton::kPlRev);
  // The command itself goes out again; only the poll timer is not started twice, so a single 60 2E
  // follows.
  w.ClickButton(SrvButton::kPlRev);  // no second poll
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"21 22 40", "21 22 40"}));
  EXPECT_TRUE(w.PlayReversePolling());
  sim_.ClearReceived();
  Advance(250);
  // The server answers forward play (72 2E 00 64): the reply unlights the button and the poll
  // ends.
  EXPECT_EQ(Got(1), QStringList{"60 2E"});
  EXPECT_FALSE(w.PlayReversePolling());
  // 40 is the lit picture and 39 the unlit one.
  EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kPlRev)], 39);
  Advance(250);
  EXPECT_EQ(Got(1).size(), 1);
}

}  // namespace
}  // namespace windows
