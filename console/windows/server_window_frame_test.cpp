// The server channel window's frame against the simulator: start step, bindings, pages, heights,
// drops, the cue entry, the progress bar and the communication warning.

#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Drives a ServerWindow through its public calls and checks its state(), the shared tables and the
// command bytes that reached the simulated server. Commands must be flushed through before they
// can be read, so a test calls Flush between an action and its Got check. Timed work runs when a
// test moves the clock and ticks, which lets one progress or blink step be examined alone. The
// link and status flags used here are -1 for on and 0 for off.
class ServerWindowFrameTest : public ServerWindowRig {};

// The start step is deferred: Shown() alone sends nothing, and the first tick after the clock has
// moved binds channel 1. The second tick shows that the binding is not repeated, because a repeat
// would add another C0 50 to the list.
TEST_F(ServerWindowFrameTest, StartBindsChannelOneOnceAndAsksItsAudioChannels) {
  QStringList knob;
  area_.shared().knob.select_knob_device = [&](int kind, int device) {
    knob << QStringLiteral("select %1 %2").arg(kind).arg(device);
  };
  area_.shared().knob.queue_panel_mode_frame = [&](bool jog, bool speed) {
    knob << QStringLiteral("frame %1 %2").arg(jog ? 1 : 0).arg(speed ? 1 : 0);
  };
  settings_.SearchKnobEnabled = true;
  settings_.SearchKnobType = false;  // the DNF panel
  Status(1).JogMode = -1;
  link_.Link(1).LastInfoRequestId = "OLD";
  sim_.ClearReceived();

  auto view = std::make_unique<FakeWindowView>();
  ServerWindow window(area_.services(), 1, *view);
  window.Shown();
  Flush();
  EXPECT_TRUE(Got().isEmpty());  // nothing before the start step
  clock_.AdvanceMs(1);
  window.Tick();
  window.Tick();
  Flush();

  EXPECT_EQ(Got(0, true), QStringList{"C0 50 /0"});
  EXPECT_EQ(window.Channel(), 1);
  EXPECT_TRUE(link_.Link(1).LastInfoRequestId.isEmpty());
  EXPECT_EQ(window.state().title, "SRV1");
  EXPECT_EQ(window.state().channel_entry, 0);
  EXPECT_EQ(window.state().page, 1);
  EXPECT_EQ(window.state().pill_pictures[1], 54);
  EXPECT_EQ(window.state().menu_captions[0], "Main Menu");
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 1);
  EXPECT_EQ(tables_.KnobMode[1], 1);
  // Selected from code: no second binding, the knob is not bound by the start.
  EXPECT_EQ(knob, QStringList{"frame 1 0"});
}

// A page shows eight channels and starts four after the page before it, so neighbours overlap by
// half. Page p begins at channel 4 * (p - 1) + 1, which gives 5 to 12 for page 2 and 25 to 32 for
// page 7.
TEST_F(ServerWindowFrameTest, PagesPillsAndBindings) {
  ServerWindow& w = Open();
  w.ChangePage(2);
  EXPECT_EQ(w.state().pill_captions[1], "CH5");
  EXPECT_EQ(w.state().pill_captions[8], "CH12");
  w.ClickPill(1);
  Flush();
  EXPECT_EQ(w.Channel(), 5);
  EXPECT_EQ(w.state().channel_entry, 4);
  EXPECT_EQ(Got(5), QStringList{"C0 50"});

  // Channel 3 lies on page 1 only; channel 9 is pill 5 of page 2 and pill 1 of page 3.
  w.OperatorSelectsChannel(2);
  // Picture 54 marks the pill of the bound channel and 53 the others. With channel 3 bound and
  // page 2 shown no pill matches, so all eight stay at 53; element 0 belongs to no pill.
  EXPECT_EQ(w.state().pill_pictures, (std::array<int, 9>{0, 53, 53, 53, 53, 53, 53, 53, 53}));
  w.OperatorSelectsChannel(8);
  EXPECT_EQ(w.state().pill_pictures[5], 54);
  w.ChangePage(3);
  EXPECT_EQ(w.state().pill_pictures[1], 54);
  w.ChangePage(7);
  EXPECT_EQ(w.state().pill_captions[1], "CH25");
  EXPECT_EQ(w.state().pill_captions[8], "CH32");
}

// Both ways of binding ask the server for the channel's state, but the operator's choice also
// moves the knob. The knob list therefore still holds just "3" after the pill click has bound
// channel 2.
TEST_F(ServerWindowFrameTest, OperatorBindingTakesTheKnobAndPillBindingDoesNot) {
  QStringList knob;
  area_.shared().knob.select_knob_device = [&](int, int d) { knob << QString::number(d); };
  ServerWindow& w = Open();
  ChannelSettings(3).KeyLock = true;
  w.OperatorSelectsChannel(2);
  EXPECT_EQ(knob, QStringList{"3"});
  EXPECT_EQ(w.state().key_lamp, kRedLamp);
  w.ClickPill(2);
  EXPECT_EQ(knob, QStringList{"3"});
  EXPECT_EQ(w.state().key_lamp, kLightGrey);
  Flush();
  EXPECT_EQ(Got(), (QStringList{"C0 50", "C0 50"}));  // the locked channel is asked too
}

// The pill row shows from 5300 to 5700 inclusive and the sub-clip controls above 5700; below 5300
// both are hidden. The cases sit on both sides of each limit, where a wrong comparison would show
// up.
TEST_F(ServerWindowFrameTest, HeightsAndTheirButtons) {
  ServerWindow& w = Open();
  struct Case {
    int height;
    bool pills, sub_clip, split;
    int size1, size2;
  } cases[] = {{5299, false, false, false, 68, 68},
               {5300, true, false, true, 68, 69},
               {5700, true, false, true, 68, 69},
               {5701, false, true, true, 69, 68}};
  for (const Case& c : cases) {
    w.Resized(c.height);
    EXPECT_EQ(w.state().pill_row_visible, c.pills) << c.height;
    EXPECT_EQ(w.state().sub_clip_controls_visible, c.sub_clip) << c.height;
    EXPECT_EQ(w.state().line_split_visible, c.split) << c.height;
    EXPECT_EQ(w.state().size_pictures[1], c.size1) << c.height;
    EXPECT_EQ(w.state().size_pictures[2], c.size2) << c.height;
  }
  // A size button toggles: pressed at its own height it falls back to 4110, otherwise it goes to
  // that height. Button 2 stands for 5355, so 5355 becomes 4110 while 4110 and 9840 become 5355;
  // button 1 does the same with 9840.
  struct Step {
    int from, button, to;
  } steps[] = {{5355, 2, 4110}, {4110, 2, 5355}, {9840, 2, 5355}, {9840, 1, 4110}, {5355, 1, 9840}};
  for (const Step& s : steps) {
    w.Resized(s.from);
    w.ClickSize(s.button);
    EXPECT_EQ(w.state().height, s.to) << s.from << " " << s.button;
  }
  w.Resized(9840);
  w.DoubleClickPill(1);
  EXPECT_EQ(w.state().height, kCompactHeight);
  EXPECT_FALSE(w.state().line_split_visible);
}

// Window 3 shows channel 1, so "window 3" and "select 1 1" keep the window number and the device
// number apart.
TEST_F(ServerWindowFrameTest, ActivationBindsTheKnobAndExitFreesTheNumber) {
  QStringList knob;
  area_.shared().knob.set_knob_window = [&](int w) { knob << QStringLiteral("window %1").arg(w); };
  area_.shared().knob.select_knob_device = [&](int k, int d) {
    knob << QStringLiteral("select %1 %2").arg(k).arg(d);
  };
  area_.shared().knob.show_knob_idle_banner = [&] { knob << QStringLiteral("idle"); };
  ServerWindow& w = Open(3);
  w.Activated();
  EXPECT_EQ(w.state().title_picture, 4);
  w.Deactivated();
  EXPECT_EQ(w.state().title_picture, 3);
  EXPECT_EQ(knob, (QStringList{"window 3", "select 1 1", "idle"}));
  w.Exit();
  EXPECT_EQ(tables_.ServerWindowOpen[3], 0);
  EXPECT_TRUE(ViewOf(3).closed);
  w.Unload();
  EXPECT_EQ(bindings_.ServerWindowChannel[3], 0);
}

TEST_F(ServerWindowFrameTest, TwoWindowsOnOneChannelBothShowItsReplies) {
  ServerWindow& a = Open(1);
  ServerWindow& b = Open(2);
  Script("time 1 10:00:05:12");
  link_.SendChannelCommand(1, FromHex("610C03"), 0);
  Flush();
  EXPECT_EQ(a.state().timecode[0], "10:");
  EXPECT_EQ(b.state().timecode[3], "12");
  b.Unload();
  EXPECT_EQ(bindings_.ServerWindowChannel[1], 1);
}

// --- Drops -------------------------------------------------------------------------------------

TEST_F(ServerWindowFrameTest, DropLoadsOnTheChannelAndAsksThePartnerForTheLongId) {
  ServerWindow& w = Open();
  // One channel gets the load, C8 4A, and the other the C9 C3 request for the same ID. The load
  // moves to the partner when clip sync is on, a partner is set and the media ID carries the
  // conjoin suffix: with sync on, "NEWS-CC" loads on channel 2 and plain "NEWS" on channel 1.
  // Partner 0 means none, so even the suffixed ID loads on channel 1 and no second command
  // follows.
  struct Case {
    bool clip_sync;
    int partner;
    const char* media_id;
    QStringList expected;  // "channel: command /tag"
  } cases[] = {
      {true,
       2,
       "NEWS-CC",
       {"2: C8 4A 4E 45 57 53 00 00 00 00 /5", "1: C9 C3 4E 45 57 53 00 00 00 00 0B /5"}},
      {true,
       2,
       "NEWS",
       {"1: C8 4A 4E 45 57 53 00 00 00 00 /5", "2: C9 C3 4E 45 57 53 00 00 00 00 0B /5"}},
      {false,
       2,
       "NEWS-CC",
       {"1: C8 4A 4E 45 57 53 00 00 00 00 /5", "2: C9 C3 4E 45 57 53 00 00 00 00 0B /5"}},
      {true, 0, "NEWS-CC", {"1: C8 4A 4E 45 57 53 00 00 00 00 /5"}},
  };
  settings_.ClipConjoinSuffix = QStringLiteral("-CC");
  for (const Case& c : cases) {
    settings_.ClipSyncEnabled = c.clip_sync;
    ChannelSettings(1).ProtectChannel = static_cast<std::int16_t>(c.partner);
    dragged_ = {QStringLiteral("NEWS"), QString::fromLatin1(c.media_id)};
    sim_.ClearReceived();
    w.Drop(false);
    Flush();
    QStringList got;
    for (int ch = 1; ch <= 2; ++ch) {
      for (const QString& s : Got(ch, true)) got << QStringLiteral("%1: %2").arg(ch).arg(s);
    }
    got.sort();
    QStringList expected = c.expected;
    expected.sort();
    EXPECT_EQ(got, expected) << c.media_id << " " << c.clip_sync << " " << c.partner;
  }
  // The length 8 is given because the padding zeros are part of the ID; without it the text would
  // end at the first zero.
  EXPECT_EQ(flows_.pending_load_id[1], QString::fromLatin1("NEWS\0\0\0\0", 8));
}

TEST_F(ServerWindowFrameTest, RefusedDropsAreSilentButTakeTheFocusAndALockedPartnerIsLeftOut) {
  ServerWindow& w = Open();
  dragged_ = {QStringLiteral("CLIP1"), QStringLiteral("CLIP1")};
  ChannelSettings(1).ProtectChannel = 2;
  ChannelSettings(2).KeyLock = true;
  w.Drop(false);
  Flush();
  EXPECT_EQ(Got(0), QStringList{"C8 4A 43 4C 49 50 31 00 00 00"});

  sim_.ClearReceived();
  ChannelSettings(1).KeyLock = true;
  w.Drop(true);
  // The lock is lifted before the link goes down, so the next drop is refused for the off-line
  // state alone.
  ChannelSettings(1).KeyLock = false;
  link_.Link(1).Online = 0;
  w.Drop(true);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
  EXPECT_EQ(ViewOf(1).focused, 3);
}

TEST_F(ServerWindowFrameTest, DropOnPlayLoadsThenPlays) {
  ServerWindow& w = Open();
  dragged_ = {QStringLiteral("CLIP1"), QStringLiteral("CLIP1")};
  w.Drop(true);
  Flush();
  EXPECT_EQ(Got(1, true),
            (QStringList{"C8 4A 43 4C 49 50 31 00 00 00 /5", "20 01 /0", "20 60 /0", "20 01 /0"}));
}

// --- Cue entry, chase, progress, warning --------------------------------------------------------

TEST_F(ServerWindowFrameTest, CueStepsCueTheChannelAtOnce) {
  ServerWindow& w = Open();
  w.SetCueText(QStringLiteral("00:00:00;00"));
  w.StepCue(3, false);  // would fall below zero
  w.StepCue(0, true);
  w.StepCue(2, true);
  Flush();
  EXPECT_EQ(w.state().cue_text, "01:00:01;00");
  EXPECT_EQ(tables_.TimecodeEntryText, "01:00:01;00");
  // The last four bytes are frames, seconds, minutes and hours, so 01:00:01;00 goes out as 00 01
  // 00 01. The step below zero leaves the entry at zero but still sends its cue.
  EXPECT_EQ(Got(), (QStringList{"24 31 00 00 00 00", "24 31 00 00 00 01", "24 31 00 01 00 01"}));
  // No cue while recording; the privilege comes first.
  Status(1).Recording = -1;
  w.StepCue(1, true);
  // Recording is still on here, and the step before was refused without a message. The one message
  // therefore shows that the privilege is checked ahead of the recording state.
  users_.logged_in_user = 0;
  w.CueToEntry();
  Flush();
  EXPECT_EQ(Got().size(), 3);
  EXPECT_EQ(messages_.shown.size(), 1);
}

TEST_F(ServerWindowFrameTest, ProgressHalvesToEvenAndFollowsAPlannedRecording) {
  ServerWindow& w = Open();
  serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
  clip.StartTc = QStringLiteral("00:00:00;00");
  clip.EndTc = QStringLiteral("00:01:40;00");  // 100 s: one percent a second
  // A full bar is 90 parts and an exact half rounds to the even neighbour: 5 s give 4.5 and light
  // 4, 15 s give 13.5 and light 14, 45 s give 40.5 and light 40. Past the end of the clip the bar
  // stays at 90.
  struct Case {
    const char* now;
    int lit;
  } cases[] = {{"00:00:00;00", 0},  {"00:00:05;00", 4},  {"00:00:15;00", 14},
               {"00:00:45;00", 40}, {"00:01:40;00", 90}, {"00:02:00;00", 90}};
  for (const Case& c : cases) {
    link_.Link(1).CurrentTimecode = QString::fromLatin1(c.now);
    TickOnly(400);
    EXPECT_EQ(w.state().progress_lit, c.lit) << c.now;
  }
  Status(1).Recording = -1;
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:10;00");
  TickOnly(400);
  EXPECT_EQ(w.state().progress_lit, 90);  // no planned duration: a full bar
  link_.RecordDuration(1) = QStringLiteral("00:00:20;00");
  TickOnly(400);
  EXPECT_EQ(w.state().progress_lit, 45);
}

TEST_F(ServerWindowFrameTest, LabelsRedrawOnTheNextProgressTickAfterAChange) {
  ServerWindow& w = Open();
  for (int c = 13; c <= 20; ++c) ChannelSettings(c).Label = QStringLiteral("L%1").arg(c);
  w.ChangePage(4);
  ChannelSettings(13).Label = QStringLiteral("NEW13");
  ChannelSettings(1).Label = QStringLiteral("NEW1");
  area_.RedrawChannelLabels();
  EXPECT_EQ(w.state().pill_captions[1], "L13");
  Advance(400);
  EXPECT_EQ(w.state().pill_captions[1], "NEW13");
  EXPECT_EQ(w.state().title, "NEW1");
  EXPECT_EQ(w.state().channel_entries.value(0), "NEW1");
  // The flags are kept per window. This one clears its own element after the redraw and must leave
  // element 0 set, or the preview panel would miss the change.
  EXPECT_FALSE(area_.shared().ChannelLabelsChanged[1]);
  EXPECT_TRUE(area_.shared().ChannelLabelsChanged[0]);  // the preview panel's own
}

TEST_F(ServerWindowFrameTest, WarningBlinksWhileOffLineAndTheIdTakesItsColour) {
  ServerWindow& w = Open();
  settings_.OtherColors[1] = 0x0000FF;  // red
  TickOnly(500);
  EXPECT_FALSE(w.state().warning_visible);
  EXPECT_EQ(w.state().id_colour, (serverlink::Rgb{255, 0, 0}));
  link_.Link(1).Online = 0;
  std::vector<bool> blink;
  for (int i = 0; i < 4; ++i) {
    TickOnly(500);
    blink.push_back(w.state().warning_visible);
  }
  EXPECT_EQ(blink, (std::vector<bool>{true, false, true, false}));
  // A fifth tick lights the warning again, so the last check sees a visible warning being put out.
  TickOnly(500);
  link_.Link(1).Online = -1;
  TickOnly(500);
  EXPECT_FALSE(w.state().warning_visible);
}

}  // namespace
}  // namespace windows
