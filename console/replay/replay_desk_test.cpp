/*
 * Drives a ReplayDesk through its key, dial, grid and drag entry points and checks the bytes that
 * reach a recording sender, along with the desk's texts, pictures, colours and the shared module
 * state. No test waits for real time: it moves a test clock and ticks the desk by hand, and timer
 * effects show after such a tick. The fixture joins the desk to its surroundings through seams,
 * filled partly with the real dial geometry functions and partly with small recorders. A queue
 * keeps its commands until a test clears it, so an expected list covers everything sent since the
 * last clear. Several status flags use -1 for on and 0 for off.
 */
#include "console/replay/replay_desk.h"

#include <gtest/gtest.h>

#include <QFile>

#include "console/devices/knob_speed.h"
#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/mediadb/catalogue_views.h"
#include "console/replay/replay_module_test_support.h"
#include "console/replay/replay_texts.h"
#include "console/serverlink/id_flow_state.h"
#include "console/windows/knob_angle.h"

namespace replay {
namespace {

// Angles 1..4: ingest channels 1..4, play channels 5..8 (the module fixture's plan).
class ReplayDeskTest : public ReplayModuleTest {
 protected:
  ReplayDeskTest() : desk_(module_, Seams()) {
    // The ten-second cue back is behind many expected values below: a mark or clip end at
    // 10:01:00;00 leads to a cue at 10:00:50;00.
    settings_.CueBackTime = QStringLiteral("00:00:10;00");
    desk_.Load(&window_);
    desk_.StartTick();
    // Whatever loading and starting the tick put in the queues is dropped here, so a test sees
    // only the commands it caused itself.
    sender_.queues.clear();
    sender_.tags.clear();
  }

  ReplayDeskSeams Seams() {
    ReplayDeskSeams s;
    s.knob = &knob_state_;
    s.knob_move = [this](int channel, int position, int step) {
      knob_state_.ServerCommand = QByteArray("knob ") + QByteArray::number(channel) + ' ' +
                                  QByteArray::number(position) + ' ' + QByteArray::number(step);
    };
    s.knob_pointer_angle = windows::KnobPointerAngle;
    s.knob_sector = windows::KnobSector;
    s.knob_move_passes_bottom = windows::KnobMovePassesBottom;
    s.knob_jog_step = windows::KnobJogStep;
    // The flag is read at each call, so a test can put a channel on or off air while the desk is
    // running.
    s.channel_on_air = [this](int channel) { return on_air_[static_cast<std::size_t>(channel)]; };
    s.pri_on_air_colour = [] { return ReplayRgb{255, 0, 0}; };
    s.loads = &loads_;
    // Recording the request and returning true lets the sub-clip test inspect what the desk asked
    // for and then see the load that follows a successful start.
    s.begin_sub_clip = [this](const ReplaySubClipRequest& r) {
      sub_clips_.push_back(r);
      return true;
    };
    s.dragged = &dragged_;
    s.drag_icon_frame = &drag_frame_;
    // The second argument is ignored and the percentage becomes one raw byte, so 50 gives 36 5C
    // 32.
    s.speed_bytes = [](int percent, int) { return QByteArray::fromHex("365C") + char(percent); };
    return s;
  }

  // Builds the cue command expected in a queue: two fixed bytes, then the timecode in the same BCD
  // form that the pending cue times use.
  static QByteArray Cue(const char* timecode) {
    return FromHex("2431") + foundation::TimecodeToBcd(QString::fromLatin1(timecode), false);
  }
  std::vector<QByteArray> Q(int channel) { return sender_.Queue(channel); }
  // Makes one jump of the clock and one tick, however large the jump. A test that needs a timer to
  // fire several times has to call this several times, as the ramp and give-up checks do.
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    desk_.Tick();
  }
  // Sets exactly the given angles and clears the rest. The last call makes the module work out its
  // current play channel again; with an empty list that channel becomes 0.
  void Select(std::initializer_list<int> angles) {
    for (int a = 1; a <= 4; ++a) module_.state().SelectorOn[static_cast<std::size_t>(a)] = 0;
    for (int a : angles) module_.state().SelectorOn[static_cast<std::size_t>(a)] = -1;
    module_.selection().SelectReplayPlayChannel(0);
  }
  // Makes the link report a clip as loaded without sending a command. The default clip lasts one
  // minute and ends at 10:01:00;00, long enough for the ten-second cue back.
  void Load(int channel, const char* id, const char* duration = "00:01:00;00",
            const char* end = "10:01:00;00") {
    link_.LoadedId(channel) = QByteArray(id);
    link_.LoadedClipInfo(channel).Duration = QString::fromLatin1(duration);
    link_.LoadedClipInfo(channel).EndTc = QString::fromLatin1(end);
  }
  // Files a clip angle in the banks of console 0, the operator's own. LongId and Description stay
  // unset, so a test that depends on them must fill them in.
  void StoreClip(int bank, int item, int angle, const char* id, const char* in, const char* out) {
    ReplayClipAngle& a = module_.banks().Clip(0, bank, item).Angle(angle);
    a.Id = QString::fromLatin1(id);
    a.MarkIn = QString::fromLatin1(in);
    a.MarkOut = QString::fromLatin1(out);
    module_.banks().Clip(0, bank, item).InUse = true;
  }

  devices::KnobState knob_state_;
  serverlink::ChannelLoadFlows loads_;
  mediadb::DraggedClip dragged_;
  std::int16_t drag_frame_ = 0;
  // Indexed directly by channel number, so valid channels run up to 32 and entry 0 is spare.
  std::array<bool, 33> on_air_{};
  std::vector<ReplaySubClipRequest> sub_clips_;
  // Must stay the last member: its constructor argument holds pointers to the members above, which
  // therefore have to be built before the desk and destroyed after it.
  ReplayDesk desk_;
};

TEST_F(ReplayDeskTest, MarkInReadsTheIngestTimecodeOncePerCommand) {
  Select({1, 2});
  Live(5, 1, QStringLiteral("10:00:00;00"));
  // The second input shows a different time on purpose. Both angles must still get 10:00:00;00,
  // which proves that one reading, from the current play channel, is shared by all selected
  // angles.
  Live(6, 2, QStringLiteral("10:00:07;13"));
  desk_.MarkIn();
  EXPECT_EQ(module_.state().AngleMarkIn[1], QStringLiteral("10:00:00;00"));
  EXPECT_EQ(module_.state().AngleMarkIn[2], QStringLiteral("10:00:00;00"));
  EXPECT_EQ(desk_.texts().at(QStringLiteral("lblRecMarkIn2")), QStringLiteral("10:00:00;00"));
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgMarkIn")).number, 55);

  // A play channel that plays a kept clip gives its own position.
  Status(5).EE = 0;
  link_.Link(5).CurrentTimecode = QStringLiteral("09:30:00;00");
  desk_.MarkIn();
  EXPECT_EQ(module_.state().AngleMarkIn[1], QStringLiteral("09:30:00;00"));
  EXPECT_EQ(module_.state().PlayMarkIn, QStringLiteral("09:30:00;00"));
}

TEST_F(ReplayDeskTest, MarkOutWithMarkInOnOutSetsTheMarkInCueBackEarlier) {
  settings_.ReplaySettings.MarkInOnOut = true;
  Live(5, 1, QStringLiteral("10:00:30;00"));
  desk_.MarkOut();
  EXPECT_EQ(module_.state().AngleMarkOut[1], QStringLiteral("10:00:30;00"));
  // The mark in is the new mark out less the cue back: 10:00:30;00 minus ten seconds is
  // 10:00:20;00.
  EXPECT_EQ(module_.state().AngleMarkIn[1], QStringLiteral("10:00:20;00"));
  EXPECT_EQ(module_.state().PlayMarkIn, QStringLiteral("10:00:20;00"));
}

TEST_F(ReplayDeskTest, RecallTakesOnlyTwoDigitBankAndClipNumbers) {
  StoreClip(5, 12, 1, "CLIP0001", "10:00:00;00", "10:00:30;00");
  // Each text breaks one rule: a one-digit bank, bank zero, clip zero, a non-digit, a wrong
  // separator, a leading space. Clip 12 of bank 5 really exists, so a lenient reading of "5-12"
  // would find it and queue a load.
  for (const char* text : {"5-12", "00-12", "05-00", "0x-12", "05 12", " 5-12"}) {
    desk_.set_clip_box(QString::fromLatin1(text));
    desk_.Recall();
    EXPECT_TRUE(Q(5).empty()) << text;
  }
  desk_.set_clip_box(QStringLiteral("05-12"));
  desk_.Recall();
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("C84A") + "CLIP0001"});
  EXPECT_EQ(sender_.tags.back(), 15);
  // The marks cannot be cued before the clip is there, so they wait beside the pending id while
  // only the load command is queued.
  EXPECT_EQ(loads_.pending_load_id[5], QStringLiteral("CLIP0001"));
  EXPECT_EQ(loads_.pending_cue_time[5], foundation::TimecodeToBcd("10:00:00;00", false));
  EXPECT_EQ(loads_.pending_cue_out[5], foundation::TimecodeToBcd("10:00:30;00", false));

  // With the clip loaded the recall only cues.
  sender_.queues.clear();
  Load(5, "CLIP0001");
  desk_.Recall();
  EXPECT_EQ(Q(5), std::vector<QByteArray>{Cue("10:00:00;00")});
  EXPECT_EQ(module_.state().PlayMarkOut, QStringLiteral("10:00:30;00"));
}

TEST_F(ReplayDeskTest, BankCueSendsTheSelectedAngleToTheKeysPlayChannel) {
  StoreClip(1, 1, 3, "ANGLE003", "10:00:00;00", "10:00:30;00");
  // The selected cell is angle 3, yet key 1 sends it to play channel 5 and files its marks under
  // angle 1. The key picks the destination and the cell picks the material.
  module_.grids().SelectClipCell(1, 3, 1, 3);
  desk_.BankCue(1);
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("C84A") + "ANGLE003"});
  EXPECT_EQ(module_.state().AngleMarkIn[1], QStringLiteral("10:00:00;00"));
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgBankCue1")).number, 2);
  // Key 3 needs selector 3.
  desk_.BankCue(3);
  EXPECT_TRUE(Q(7).empty());
}

TEST_F(ReplayDeskTest, BankCuePlayWaitsForTheChannelAndGivesUp) {
  StoreClip(1, 1, 1, "CLIP0001", "10:00:00;00", "10:00:30;00");
  module_.grids().SelectClipCell(1, 1, 1, 1);
  Load(5, "CLIP0001");
  // With the channel off line, key 6 still remembers channel 5 as the one to play.
  link_.Link(5).Online = 0;
  desk_.BankCue(6);
  EXPECT_EQ(desk_.bank_cue_play_channel(), 5) << "the play waits for the channel to come on line";
  sender_.queues.clear();
  link_.Link(5).Online = -1;
  desk_.BankCue(6);
  // Clearing after the key press leaves out the cue, so the list checked below holds only what the
  // timer sends.
  sender_.queues.clear();
  // A key lock does not cancel the waiting play. The first 500 ms tick sends nothing, and the next
  // one, with the lock off, sends the play and stops the timer.
  settings_.ServerChannelSettings[5].KeyLock = true;
  Advance(500);
  EXPECT_TRUE(Q(5).empty());
  settings_.ServerChannelSettings[5].KeyLock = false;
  Advance(500);
  EXPECT_EQ(Q(5), (std::vector<QByteArray>{FromHex("2001"), FromHex("2060"), FromHex("2001")}));
  EXPECT_FALSE(desk_.timer(kTimePlay).Enabled());

  // A channel that stays locked is given up after three seconds, with a log line.
  desk_.BankCue(6);
  settings_.ServerChannelSettings[5].KeyLock = true;
  // Six ticks of 500 ms make up the three seconds; one jump of 3000 ms would tick the desk only
  // once.
  for (int i = 0; i < 6; ++i) Advance(500);
  EXPECT_FALSE(desk_.timer(kTimePlay).Enabled());
  ASSERT_FALSE(log.empty());

  // A refused privilege check cancels it at once.
  settings_.ServerChannelSettings[5].KeyLock = false;
  desk_.BankCue(6);
  privilege = false;
  Advance(500);
  EXPECT_FALSE(desk_.timer(kTimePlay).Enabled());
}

TEST_F(ReplayDeskTest, GotoAndGoLiveAndChase) {
  module_.state().AngleMarkIn[1] = QStringLiteral("10:00:05;00");
  settings_.ServerChannelSettings[5].KeyLock = true;  // plays no part in a go-to
  desk_.GotoMark(true);
  // The mode command has to precede the cue, and the channel's knob mode ends at 1 to match it.
  EXPECT_EQ(Q(5), (std::vector<QByteArray>{FromHex("211100"), Cue("10:00:05;00")}));
  EXPECT_EQ(tables_.KnobMode[5], 1);
  settings_.ServerChannelSettings[5].KeyLock = false;

  // The outcome depends on whether the play channel already holds the ingest channel's clip. If it
  // does, at most the back-to-live command 200F goes out at once. If not, the load goes first and
  // 200F follows on the 500 ms tick, even when EE was already on.
  struct Case {
    bool ee;
    const char* play_id;
    std::vector<QByteArray> now;
    std::vector<QByteArray> after_ee;
  };
  const QByteArray load = FromHex("C84A") + "LIVE0001";
  const Case cases[] = {
      {true, "LIVE0001", {}, {}},
      {false, "LIVE0001", {FromHex("200F")}, {}},
      {true, "OTHER001", {load}, {FromHex("200F")}},
      {false, "OTHER001", {load}, {FromHex("200F")}},
  };
  for (const Case& c : cases) {
    sender_.queues.clear();
    Load(1, "LIVE0001");
    Load(5, c.play_id);
    Status(5).EE = c.ee ? -1 : 0;
    desk_.GoLive();
    EXPECT_EQ(Q(5), c.now) << c.ee << c.play_id;
    sender_.queues.clear();
    Advance(500);
    EXPECT_EQ(Q(5), c.after_ee) << c.ee << c.play_id;
  }
  // Go live switched on every angle with an ingest channel.
  EXPECT_TRUE(module_.context().Selected(4));

  // Chase: an 8-second clip is not longer than the cue back; a longer one is cued and played.
  Select({1});
  sender_.queues.clear();
  Load(5, "KEPT0001", "00:00:08;00");
  desk_.Chase();
  EXPECT_TRUE(Q(5).empty());
  Load(5, "KEPT0001", "00:01:00;00", "10:01:00;00");
  desk_.Chase();
  // The cue is the clip's end less the cue back, 10:01:00;00 minus ten seconds, and the play
  // follows on a timer 250 ms later.
  EXPECT_EQ(Q(5), std::vector<QByteArray>{Cue("10:00:50;00")});
  Advance(250);
  EXPECT_EQ(Q(5), (std::vector<QByteArray>{Cue("10:00:50;00"), FromHex("2060"), FromHex("2001")}));
  // With this setting the chase sends one command with tag 1 in place of the computed cue.
  settings_.CueBackTod = true;
  sender_.queues.clear();
  desk_.Chase();
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("C0A4")});
  EXPECT_EQ(sender_.tags.back(), 1);
}

TEST_F(ReplayDeskTest, SubClipChecksInOrderThenBegins) {
  StoreClip(1, 1, 1, "PARENT01", "10:00:05;00", "10:00:05;00");
  module_.banks().Clip(0, 1, 1).Angle(1).LongId = QStringLiteral("Parent");
  module_.grids().SelectClipCell(1, 1, 1, 1);
  struct Case {
    const char* sub_id;
    const char* out;
    int text;
  };
  // Each row fails one check: a blank id, an id equal to the parent's long id, an out equal to the
  // in at 10:00:05;00, and an out before it. The blank and duplicate rows have valid marks, so
  // their texts can only come from the id checks.
  for (const Case& c : {Case{"  ", "10:00:09;00", 231}, Case{"Parent", "10:00:09;00", 241},
                        Case{"NEW", "10:00:05;00", 239}, Case{"NEW", "10:00:04;00", 239}}) {
    module_.banks().Clip(0, 1, 1).Angle(1).MarkOut = QString::fromLatin1(c.out);
    ReplaySubClipBoxes boxes = module_.grids().sub_clip_boxes();
    boxes.SubId = QString::fromLatin1(c.sub_id);
    module_.grids().SetSubClipBoxes(boxes);
    dialogs_.shown.clear();
    desk_.MakeSubClip();
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.sub_id;
    EXPECT_EQ(dialogs_.shown[0].text, ReplayStringText(c.text));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Warning!"));
  }
  EXPECT_TRUE(sub_clips_.empty());
  // The loop left "NEW" in the id box, so a valid mark out is all that is needed now. From
  // 10:00:05;00 to 10:00:09;00 gives the four-second duration.
  module_.banks().Clip(0, 1, 1).Angle(1).MarkOut = QStringLiteral("10:00:09;00");
  desk_.MakeSubClip();
  ASSERT_EQ(sub_clips_.size(), 1u);
  EXPECT_EQ(sub_clips_[0].parent_id, QStringLiteral("PARENT01"));
  EXPECT_EQ(sub_clips_[0].duration, QStringLiteral("00:00:04;00"));
  // The id is padded with zero bytes to eight. The length must be passed, because a QByteArray
  // built from a plain C string would end at the first zero byte.
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("C84A") + QByteArray("NEW\0\0\0\0\0", 8)});
  EXPECT_EQ(sender_.tags.back(), 6);
}

TEST_F(ReplayDeskTest, TransportKeysSendTheirCommandsToEverySelectedChannel) {
  Select({1, 3});
  // Only channel 5 gets this mode, and channel 7 stays at 0. The pause rows still expect the same
  // bytes on both, so the current channel's mode decides for the whole selection.
  tables_.KnobMode[5] = 2;
  struct Case {
    const char* name;
    std::function<void()> press;
    std::vector<QByteArray> sent;
  };
  // The rows run in order and share state. Pause sends 211300 while the mode is 2; after the "var"
  // row has set mode 3, the same key sends 211200.
  const std::vector<Case> cases = {
      {"eject",
       [&] { desk_.Eject(); },
       {FromHex("4020"), FromHex("4040"), FromHex("4020"), FromHex("4040"),
        FromHex("A40200000000")}},
      {"rew", [&] { desk_.Rewind(); }, {FromHex("2020")}},
      {"play rev", [&] { desk_.PlayReverse(); }, {FromHex("212240")}},
      {"pause", [&] { desk_.Pause(); }, {FromHex("211300")}},
      {"play", [&] { desk_.Play(false, 1); }, {FromHex("2001"), FromHex("2060"), FromHex("2001")}},
      {"ff", [&] { desk_.FastForward(); }, {FromHex("2010")}},
      {"stop", [&] { desk_.Stop(); }, {FromHex("2000")}},
      {"start", [&] { desk_.StartKey(); }, {FromHex("2031")}},
      {"frame fw", [&] { desk_.FrameStep(true); }, {FromHex("C10101"), FromHex("C10101")}},
      {"frame rev", [&] { desk_.FrameStep(false); }, {FromHex("C10201"), FromHex("C10201")}},
      {"4x rev", [&] { desk_.FourTimesDown(1); }, {FromHex("222249A0")}},
      {"4x fwd", [&] { desk_.FourTimesDown(2); }, {FromHex("22125342")}},
      {"4x up", [&] { desk_.FourTimesUp(2); }, {FromHex("211300")}},
      {"var", [&] { desk_.ModeKey(3); }, {FromHex("211200")}},
      {"pause var", [&] { desk_.Pause(); }, {FromHex("211200")}},
  };
  for (const Case& c : cases) {
    sender_.queues.clear();
    c.press();
    EXPECT_EQ(Q(5), c.sent) << c.name;
    EXPECT_EQ(Q(7), c.sent) << c.name;
  }
  // The mode key set only the current channel's mode.
  EXPECT_EQ(tables_.KnobMode[5], 3);
  EXPECT_EQ(tables_.KnobMode[7], 0);

  // Stop is decided on the current channel: stopped there sends back-to-live to both.
  sender_.queues.clear();
  Status(5).Stopped = -1;
  desk_.Stop();
  EXPECT_EQ(Q(7), std::vector<QByteArray>{FromHex("200F")});

  // A refused privilege check sends nothing.
  privilege = false;
  sender_.queues.clear();
  desk_.Play(false, 1);
  desk_.Eject();
  EXPECT_TRUE(Q(5).empty());
}

TEST_F(ReplayDeskTest, PlayOnLiveInputJumpsBackFirstAndShiftPlayUsesTheSpeed) {
  // This choice jumps back ten seconds, so an input at 10:00:05;00 is cued to 09:59:55;00, across
  // the hour.
  module_.ChooseJumpBack(3);
  Live(5, 1, QStringLiteral("10:00:05;00"));
  desk_.Play(false, 1);
  // Each command of the play goes behind its own cue while the channel still shows the input.
  EXPECT_EQ(Q(5), (std::vector<QByteArray>{Cue("09:59:55;00"), FromHex("2001"), Cue("09:59:55;00"),
                                           FromHex("2060"), Cue("09:59:55;00"), FromHex("2001")}));
  // Off the live input the play needs no cue. Shift play puts the speed command, with 50 as its
  // last byte, in both places where 2001 would stand.
  Status(5).EE = 0;
  sender_.queues.clear();
  tables_.ShiftPlaySpeed[5] = 50;
  desk_.Play(true, 1);
  const QByteArray speed = FromHex("2212365C") + char(50);
  EXPECT_EQ(Q(5), (std::vector<QByteArray>{speed, FromHex("2060"), speed}));
}

TEST_F(ReplayDeskTest, LoopNeedsMoreThanNinetyFrames) {
  // At 25 frames a second this is 3 x 25 + 15 = 90 frames and is refused; one frame more, 91, is
  // accepted.
  Load(5, "CLIP0001", "00:00:03;15");
  desk_.Loop();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Duration Problem"));
  Load(5, "CLIP0001", "00:00:03;16");
  desk_.Loop();
  EXPECT_EQ(bindings_.ChannelLoop[5], -1);
  EXPECT_TRUE(Q(5).empty());
  // The loop is still on from the press before, so this press turns it off. Switching on queued
  // nothing, whereas switching off sends A006.
  Load(5, "CLIP0002");
  desk_.Loop();
  EXPECT_EQ(bindings_.ChannelLoop[5], 0);
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("A006")});
}

TEST_F(ReplayDeskTest, EndDoubleClickCuesBackEveryAnglesPlayChannel) {
  Load(5, "A", "00:01:00;00", "10:01:00;00");
  Load(6, "B", "00:00:05;00", "10:00:05;00");
  Load(8, "D", "00:01:00;00", "11:00:00;00");
  // Clip D is long enough to be cued, so the key lock alone keeps channel 8 empty. Channel 6 stays
  // empty because its five-second clip is shorter than the cue back.
  settings_.ServerChannelSettings[8].KeyLock = true;
  desk_.EndDoubleClick();
  EXPECT_EQ(Q(5), std::vector<QByteArray>{Cue("10:00:50;00")});
  EXPECT_TRUE(Q(6).empty());
  EXPECT_TRUE(Q(8).empty());
  Advance(250);
  EXPECT_EQ(Q(5).back(), FromHex("2001"));
}

TEST_F(ReplayDeskTest, TBarStepsAndTheirCommand) {
  struct Case {
    int d;
    int step;
    int value;
  };
  // The offsets sit on either side of step boundaries: 1801 and 1800, -58 and -59, -1900 and
  // -1901. The values fit 58 - 2 x step, held at 0: step 1 gives 56, step 17 gives 24, and step 33
  // would give -8.
  for (const Case& c : {Case{1801, 1, 56}, Case{1800, 2, 54}, Case{0, 17, 24}, Case{-58, 17, 24},
                        Case{-59, 18, 22}, Case{-1901, 34, 0}, Case{-1900, 33, 0}}) {
    EXPECT_EQ(TBarStepForOffset(c.d), c.step) << c.d;
    EXPECT_EQ(TBarValueForStep(c.step), c.value) << c.d;
  }
  // A drag sends the value it rested on, once, 50 ms later.
  desk_.TBarMove(1, 4000, 2000 - 1801);
  desk_.TBarMove(1, 4000, 2000);
  Advance(49);
  EXPECT_TRUE(Q(5).empty());
  Advance(1);
  const QByteArray rested = devices::TBarToVarSpeedCommand(5, 24, true, false, link_.Status());
  EXPECT_EQ(Q(5), std::vector<QByteArray>{rested});
  Advance(50);
  EXPECT_EQ(Q(5).size(), 1u);
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgTBar")).number, 17);
  // Another button, or no play channel, does nothing.
  desk_.TBarMove(2, 4000, 0);
  EXPECT_EQ(knob_state_.TBarStep, 17);
}

TEST_F(ReplayDeskTest, RampRunsToItsEndAndAClickStopsIt) {
  // The three intervals fit (speed + 1) x 1000 / 70, rounded to the nearest: 71.4 becomes 71, 14.3
  // becomes 14 and 142.9 becomes 143.
  EXPECT_EQ(RampIntervalMs(4), 71);
  EXPECT_EQ(RampIntervalMs(0), 14);
  EXPECT_EQ(RampIntervalMs(9), 143);
  // Two steps below the top, the ramp needs two ticks to reach 34. The third tick finds nothing
  // left to do, stops the timer and releases the button picture.
  knob_state_.TBarStep = 32;
  desk_.Ramp(2, 4);
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgRamp2")).number, 14);
  Advance(71);
  Advance(71);
  EXPECT_EQ(knob_state_.TBarStep, 34);
  Advance(71);
  EXPECT_FALSE(desk_.timer(kTimeRamp).Enabled());
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgRamp2")).number, 13);
  desk_.Ramp(1, 4);
  Advance(71);
  // A click during a running ramp only stops it, whichever button is used. The downward ramp had
  // gone from 34 to 33, and the step stays there.
  desk_.Ramp(2, 4);
  EXPECT_FALSE(desk_.timer(kTimeRamp).Enabled());
  EXPECT_EQ(knob_state_.TBarStep, 33);
}

TEST_F(ReplayDeskTest, DialMovesInVarAndJog) {
  tables_.KnobMode[5] = 3;
  knob_state_.KnobAngle = 0;
  // Straight right of the centre: 90 degrees, sector 6; the command waits 50 ms.
  desk_.KnobMove(1, 1000, 1000, 900, 500);
  EXPECT_EQ(knob_state_.KnobAngle, 90);
  Advance(50);
  EXPECT_EQ(Q(5), std::vector<QByteArray>{"knob 5 6 0"});
  // Down through the bottom into the left half is ignored.
  desk_.KnobMove(1, 1000, 1000, 500, 1000);
  // The previous move put the pointer at the very bottom. This one lies at 270 degrees, on the far
  // side of that stop, so the angle must not follow.
  desk_.KnobMove(1, 1000, 1000, 100, 500);
  EXPECT_NE(knob_state_.KnobAngle, 270);

  // Jog: 20 to 1 is one step forward; a jump of several sectors is one step.
  tables_.KnobMode[5] = 1;
  knob_state_.JogSector = 20;
  knob_state_.JogSteps = 0;
  sender_.queues.clear();
  // The pointer is now at the top, sector 1, directly after sector 20 on the ring. A plain
  // difference would read this as 19 sectors back.
  desk_.KnobMove(1, 1000, 1000, 500, 0);
  EXPECT_EQ(knob_state_.JogSector, 1);
  EXPECT_EQ(knob_state_.JogSteps, 1);
  // Sector 1 to sector 6 counts as one step, so the two moves add up to 2, the last number in the
  // command sent on the next tick.
  desk_.KnobMove(1, 1000, 1000, 1000, 500);
  EXPECT_EQ(knob_state_.JogSteps, 2);
  Advance(100);
  EXPECT_EQ(Q(5), std::vector<QByteArray>{"knob 5 6 2"});
  Advance(100);  // an interval without a step sends the still command and stops
  EXPECT_EQ(Q(5).back(), QByteArray("knob 5 0 0"));
  EXPECT_FALSE(desk_.timer(kTimeJog).Enabled());

  desk_.KnobUp();
  // Releasing the dial returns it to the bottom, 180 degrees, and queues the still command after
  // the usual 50 ms.
  EXPECT_EQ(knob_state_.KnobAngle, 180);
  Advance(50);
  EXPECT_EQ(Q(5).back(), QByteArray("knob 5 0 0"));
}

TEST_F(ReplayDeskTest, DenseDialStreamSendsOnlyWhenThePointerRests) {
  tables_.KnobMode[5] = 2;
  for (int i = 0; i < 200; ++i) {
    // The pointer keeps moving within 500 to 539, one move every 10 ms. Each move restarts the 50
    // ms wait, so two seconds of dragging send nothing.
    desk_.KnobMove(1, 1000, 1000, 500 + (i % 40), 100);
    Advance(10);
  }
  EXPECT_TRUE(Q(5).empty());
  Advance(50);
  EXPECT_EQ(Q(5).size(), 1u);
}

TEST_F(ReplayDeskTest, NoSelectorMeansNoChannelForTBarAndDial) {
  Select({});
  EXPECT_EQ(module_.state().CurrentPlayChannel, 0);
  desk_.TBarMove(1, 4000, 0);
  desk_.KnobMove(1, 1000, 1000, 900, 500);
  // This is longer than both the 50 ms rest and the 100 ms jog interval, so a command wrongly
  // started would have left by now.
  Advance(200);
  for (int c = 5; c <= 8; ++c) EXPECT_TRUE(Q(c).empty());
}

TEST_F(ReplayDeskTest, WarningsBlinkAndRemainingTimesColour) {
  link_.Link(5).Online = 0;
  link_.Link(2).Online = 0;
  Advance(500);
  EXPECT_TRUE(desk_.visible().at(QStringLiteral("lblWARNING")));
  EXPECT_TRUE(desk_.visible().at(QStringLiteral("lblRecWarning2")));
  EXPECT_FALSE(desk_.visible().at(QStringLiteral("lblRecWarning1")));
  Advance(500);
  EXPECT_FALSE(desk_.visible().at(QStringLiteral("lblWARNING")));
  link_.Link(5).Online = -1;
  Advance(500);
  Advance(500);
  EXPECT_FALSE(desk_.visible().at(QStringLiteral("lblWARNING")));

  struct Case {
    const char* remaining;
    bool red;
  };
  module_.state().PlayMarkIn = QStringLiteral("10:00:00;00");
  module_.state().PlayMarkOut = QStringLiteral("10:01:00;00");
  link_.Link(5).CurrentTimecode = QStringLiteral("10:00:30;00");
  // The limit is five seconds: 04;24 is red and 05;00 is not. The third row has 02 in its seconds
  // field and guards against judging by that field without the minutes.
  for (const Case& c :
       {Case{"00:00:04;24", true}, Case{"00:00:05;00", false}, Case{"00:01:02;00", false}}) {
    link_.Link(5).RemainingTime = QString::fromLatin1(c.remaining);
    Advance(500);
    EXPECT_EQ(desk_.colours().at(QStringLiteral("lblDurRem")), c.red ? kReplayRed : kReplayCyan)
        << c.remaining;
  }
  EXPECT_EQ(desk_.texts().at(QStringLiteral("lblMarkDurRem")), QStringLiteral("00:00:30;00"));
  // Past the mark out the remaining time is held at zero and shown in red, not as a negative
  // value.
  link_.Link(5).CurrentTimecode = QStringLiteral("11:00:00;00");
  Advance(500);
  EXPECT_EQ(desk_.texts().at(QStringLiteral("lblMarkDurRem")), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(desk_.colours().at(QStringLiteral("lblMarkDurRem")), kReplayRed);
}

TEST_F(ReplayDeskTest, ProgressBarsAndTheOnAirBlink) {
  module_.state().PlayMarkIn = QStringLiteral("10:00:00;00");
  module_.state().PlayMarkOut = QStringLiteral("10:00:10;00");
  link_.Link(5).CurrentTimecode = QStringLiteral("10:00:05;00");
  Advance(400);
  // Five of ten seconds is half of the full width of 146. While recording, the first bar is
  // emptied and the second is full, whatever the position.
  EXPECT_EQ(desk_.progress()[1], 73);
  Status(5).Recording = -1;
  Advance(400);
  EXPECT_EQ(desk_.progress()[1], 0);
  EXPECT_EQ(desk_.progress()[2], 146);

  on_air_[5] = true;
  // One tick notices the channel on air and the next one blinks the label. Going off air needs
  // further ticks before the label is grey and the timer stops.
  Advance(100);
  Advance(250);
  EXPECT_EQ(desk_.colours().at(QStringLiteral("lblTopOnAir")), (ReplayRgb{255, 0, 0}));
  on_air_[5] = false;
  for (int i = 0; i < 4; ++i) Advance(250);
  EXPECT_EQ(desk_.colours().at(QStringLiteral("lblTopOnAir")), (ReplayRgb{32, 32, 32}));
  EXPECT_FALSE(desk_.timer(kTimeTally).Enabled());
}

TEST_F(ReplayDeskTest, NudgesCueTheSelectedChannelsAndClampAtZero) {
  // Stepping down from the start would go below zero, so the entry is held at 00:00:00;00 and that
  // value is cued.
  desk_.Nudge(false, 3);
  EXPECT_EQ(desk_.cue_text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(tables_.TimecodeEntryText, QStringLiteral("00:00:00;00"));
  EXPECT_EQ(Q(5), std::vector<QByteArray>{Cue("00:00:00;00")});
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgDown3")).number, 14);
  Advance(200);
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgDown3")).number, 13);
  // A recording play channel is not cued.
  Status(5).Recording = -1;
  desk_.Nudge(true, 5);
  // The single entry is the cue from the first nudge; the second added nothing.
  EXPECT_EQ(Q(5).size(), 1u);
}

TEST_F(ReplayDeskTest, DragsAndDrops) {
  // Channel 3 reports no loaded id yet, so there is nothing to drag.
  EXPECT_FALSE(desk_.BeginAngleIdDrag(3));
  // A label press before any drag loads nothing.
  desk_.LoadDroppedIdOnPlayChannel(true);
  EXPECT_TRUE(Q(5).empty());
  link_.LoadedId(3) = QByteArray("REC3", 4);
  link_.LoadedLongId(3) = QStringLiteral("Angle three");
  ASSERT_TRUE(desk_.BeginAngleIdDrag(3));
  EXPECT_EQ(dragged_.ShortId, QStringLiteral("REC3"));
  EXPECT_EQ(dragged_.Id, QStringLiteral("Angle three"));
  Advance(100);
  EXPECT_EQ(drag_frame_, 1);
  desk_.LoadDroppedIdOnPlayChannel();
  EXPECT_EQ(Q(5), std::vector<QByteArray>{FromHex("C84A") + QByteArray("REC3\0\0\0\0", 8)});
  EXPECT_EQ(sender_.tags.back(), 5);
  EXPECT_EQ(loads_.pending_load_id[5], QString::fromLatin1(QByteArray("REC3\0\0\0\0", 8)));

  // On air: the question first, only Yes loads.
  sender_.queues.clear();
  on_air_[5] = true;
  // The clip from the earlier drag is still held, so a label press can load it again without a new
  // drag.
  desk_.LoadDroppedIdOnPlayChannel(true);
  ASSERT_EQ(prompt_.asked.size(), 1u);
  EXPECT_TRUE(prompt_.asked[0].endsWith(QStringLiteral("load a new ID?")));
  prompt_.Reply(serverlink::OperatorPrompt::Answer::kNo);
  EXPECT_TRUE(Q(5).empty());
  desk_.LoadDroppedIdOnPlayChannel(true);
  prompt_.Reply(serverlink::OperatorPrompt::Answer::kYes);
  EXPECT_EQ(Q(5).size(), 1u);
}

TEST_F(ReplayDeskTest, EditorsRatingsTooltipsAndTheBankSaveTimer) {
  StoreClip(2, 5, 1, "CLIP0001", "10:00:00;00", "10:00:30;00");
  module_.grids().SelectBankCell(2, 1);
  desk_.BankSelected();
  module_.grids().SelectClipCell(5, 1, 5, 1);
  desk_.ClipSelected();
  QString text;
  ASSERT_TRUE(desk_.OpenEditor(true, text));
  EXPECT_EQ(text, QString()) << "a cell that shows the mark in opens an empty editor";
  EXPECT_FALSE(desk_.KeyDown('G')) << "letters go to the open editor";
  // The surrounding spaces are dropped before the text reaches the clip, which ends up with
  // "Goal".
  desk_.EditorChanged(true, QStringLiteral("  Goal  "));
  desk_.CloseEditor();
  EXPECT_EQ(module_.banks().Clip(0, 2, 5).Angle(1).Description, QStringLiteral("Goal"));

  EXPECT_TRUE(desk_.ClipTooltip(6, 1).isEmpty());
  EXPECT_TRUE(desk_.ClipTooltip(5, 1).startsWith(QStringLiteral("ID: IN:10:00:00;00 OUT:")));

  // Rating a selection of two rows by two angles, then the old cell alone.
  module_.grids().SelectClipCell(5, 1, 6, 2);
  EXPECT_TRUE(desk_.KeyDown('R'));
  // Row 6 was never stored, yet it is rated as part of the selected block.
  EXPECT_EQ(module_.banks().Clip(0, 2, 6).Angle(2).Rating, 3);
  EXPECT_EQ(module_.grids().clip_grid().selection_row, 5);
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgRating3")).number, 9);
  Advance(250);
  EXPECT_EQ(desk_.pictures().at(QStringLiteral("imgRating3")).number, 10);

  // The bank-save timer files what changed since the last write.
  const QString path = dir_.filePath(QStringLiteral("Replay.bnk"));
  // Removing the file first makes its presence after the tick proof of a fresh write, and its
  // absence the second time proof that none took place.
  QFile::remove(path);
  desk_.GridMouseDown(false, false, 3, 1);
  Advance(5000);
  EXPECT_TRUE(QFile::exists(path));
  QFile::remove(path);
  desk_.GridMouseDown(false, false, 3, 1);
  Advance(5000);
  EXPECT_FALSE(QFile::exists(path)) << "nothing changed since";

  // Right click on clip 5 of bank 2 prepares its recall.
  desk_.GridMouseDown(true, true, 5, 2);
  Advance(1);
  // Bank comes first and both numbers have two digits, the only form that Recall accepts.
  EXPECT_EQ(desk_.clip_box(), QStringLiteral("02-05"));

  // Remote banks are not the operator's.
  module_.state().ShownConsole = 2;
  EXPECT_FALSE(desk_.OpenEditor(false, text));
  EXPECT_EQ(dialogs_.shown.back().title, QStringLiteral("Not your banks."));
}

TEST_F(ReplayDeskTest, ConnectNeedsAnAddressAndAYes) {
  desk_.Connect();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Error.  IP address not valid!"));
  settings_.ReplaySettings.RemoteIp[2] = QStringLiteral("127.0.0.1");
  // The name serves as a marker: answering No must leave this console's banks alone, while Yes
  // clears them before the remote's own arrive.
  module_.banks().Bank(2, 1).Name = QStringLiteral("kept");
  desk_.ShowConsole(2);
  dialogs_.answer = station::BoxAnswer::kNo;
  desk_.Connect();
  EXPECT_EQ(dialogs_.shown.back().text,
            QStringLiteral("Are you sure you would like to connect / reconnect to Vortan Remote 2 "
                           "at IP address 127.0.0.1?"));
  EXPECT_EQ(module_.banks().Bank(2, 1).Name, QStringLiteral("kept"));
  dialogs_.answer = station::BoxAnswer::kYes;
  desk_.Connect();
  EXPECT_EQ(module_.banks().Bank(2, 1).Name, QString());
  EXPECT_TRUE(desk_.visible().at(QStringLiteral("cmdConnect")));
  desk_.ShowConsole(0);
  EXPECT_FALSE(desk_.visible().at(QStringLiteral("cmdConnect")));
}

}  // namespace
}  // namespace replay
