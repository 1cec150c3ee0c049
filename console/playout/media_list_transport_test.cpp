// The panels' transport, drops, channel choice and GPI boxes against the simulator: the exact
// commands each press sends to the panel's channel (1) and its protect partner (2).

#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/playout/media_list_test_support.h"
#include "console/serverlink/speed_bytes.h"

namespace playout {
namespace {

using station::BoxAnswer;

// Adds nothing to the rig but a suite name. Open() gives the player under test, Got(n) the
// commands channel n received as hex text, and Got(n, true) the same with the command's tag, as in
// "C0 A4 /1".
class MediaListTransportTest : public MediaListRig {};

// One row per button, each compared on both channels; the frame steps expect their command twice.
// Play is missing because ClickButton refuses it.
TEST_F(MediaListTransportTest, ButtonsSendToTheChannelAndMirrorToItsPartner) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  MediaListPlayer& w = Open();
  tables_.FocusCueEnabled = true;
  // The knob starts on no device, so the first cue action is a real change and must produce a
  // selection.
  knob_.DeviceKind = 0;
  knob_.Device = 0;
  const struct {
    PanelButton button;
    QStringList sent;
    int picture;
    const char* log;
  } cases[] = {
      {PanelButton::kStart, {"20 31"}, picture::kStartPressed, "operator pushed start"},
      {PanelButton::kFrRev,
       {"C1 02 01", "C1 02 01"},
       picture::kFrameBackPressed,
       "operator pushed frame back"},
      {PanelButton::kPlRev,
       {"21 22 40"},
       picture::kPlayReversePressed,
       "operator pushed play reverse"},
      {PanelButton::kPause, {"21 13 00"}, picture::kPausePressed, "operator pushed pause"},
      {PanelButton::kFrFw,
       {"C1 01 01", "C1 01 01"},
       picture::kFrameForwardPressed,
       "operator pushed frame forward"},
      {PanelButton::kEnd, {"24 31 00 00 00 00"}, picture::kEndPressed, "operator pushed end"},
      {PanelButton::kStop, {"20 00"}, picture::kStopPressed, "operator pushed stop"},
  };
  for (const auto& c : cases) {
    // Empties the record so that a row sees its own commands alone. The player is kept, so
    // pictures and the running restore timer carry over from row to row.
    Clear();
    w.ClickButton(1, c.button);
    EXPECT_EQ(Got(1), c.sent) << c.log;
    EXPECT_EQ(Got(2), c.sent) << c.log;
    EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(c.button)], c.picture) << c.log;
    EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =%1.").arg(QLatin1String(c.log)));
  }
  // All seven presses try to hand channel 1 over. The first finds the knob elsewhere and selects
  // it; the other six find it there already.
  EXPECT_EQ(knob_calls_, QStringList{"1:1"}) << "the cue actions hand the channel to the knob once";
  // 250 ms later the pressed pictures of Start, End and the steps are back.
  Advance(250);
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kStart)], picture::kStart);
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kFrFw)], picture::kFrameForward);
  // Pause is not among the pictures the restore puts back, so it still looks pressed.
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kPause)], picture::kPausePressed);
}

TEST_F(MediaListTransportTest, GuardsEndAPressSilentlyButForThePrivilege) {
  MediaListPlayer& w = Open();
  settings_.ServerChannelSettings[1].KeyLock = true;
  // Lock and missing privilege hold together on purpose: silence then proves that the lock is
  // tested first, since the privilege test would have shown a message.
  users_.slot[1].privilege = 0;
  w.ClickButton(1, PanelButton::kStart);
  w.PressPlay(1, 1, 0);
  EXPECT_TRUE(messages_.shown.isEmpty()) << "a key-locked channel ends before the privilege";
  // "Disabled": the privilege check speaks, then the channel (0) is never on line.
  w.ChooseChannel(1, 0);
  w.ClickButton(1, PanelButton::kStart);
  // The one message comes from the press on channel 0; the two presses on the locked channel added
  // none.
  EXPECT_EQ(messages_.shown.size(), 1);
  // With the privilege back, panel 3 has a single obstacle left, its off-line channel.
  users_.slot[1].privilege = 1;
  link_.Link(3).Online = 0;
  w.ClickButton(3, PanelButton::kStart);
  // Without a channel number Got covers them all, so not one of the refused presses got a Start
  // command out.
  EXPECT_TRUE(Got().filter(QStringLiteral("20 31")).isEmpty());
}

// The rows vary button, shift and status. Shift 0 plays with buttons 1, 2 and 4 alike, while
// button 4 with shift 1 and button 1 with shift 2 match no branch and send nothing.
TEST_F(MediaListTransportTest, PlayAddsC002OnlyAfterAPlayedStillAndAnyButtonPlays) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  MediaListPlayer& w = Open();
  const struct {
    int button;
    int shift;
    bool played_still;
    QStringList to_channel;
  } cases[] = {
      {1, 0, true, {"20 01", "20 60", "20 01", "C0 02"}},
      {2, 0, false, {"20 01", "20 60", "20 01"}},
      {4, 0, false, {"20 01", "20 60", "20 01"}},
      {4, 1, false, {}},
      {1, 2, false, {}},
  };
  for (const auto& c : cases) {
    serverlink::ChannelStatusRecord& s = link_.Status()[1];
    // A played still is Playing and Status3Bit0 set together, with -1 as set. Both are written for
    // every row so that no row inherits the one before.
    s.Playing = c.played_still ? -1 : 0;
    s.Status3Bit0 = c.played_still ? -1 : 0;
    s.Recording = 0;
    Clear();
    w.PressPlay(1, c.button, c.shift);
    EXPECT_EQ(Got(1), c.to_channel) << c.button << " " << c.shift;
    // The partner's list is shorter than the channel's: it lacks the leading 20 01, and after a
    // played still the closing C0 02 too.
    EXPECT_EQ(Got(2), c.to_channel.isEmpty() ? QStringList() : QStringList({"20 60", "20 01"}));
  }
}

TEST_F(MediaListTransportTest, SpeedMenuChoosesTheNextVariablePlaysSpeed) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  MediaListPlayer& w = Open();
  // Button 2 with shift 1 opens the menu; the empty record below shows that opening it sends
  // nothing.
  w.PressPlay(1, 2, 1);
  EXPECT_EQ(view_.speed_menu_checked, 10) << "50 % at start";
  EXPECT_TRUE(Got().isEmpty());
  // Item 3 stands for 15 %, as the expected command below shows. No channel is passed: the player
  // remembers the one whose menu was opened.
  w.ChooseSpeed(3);
  w.PressPlay(1, 1, 1);
  const QString vari = QStringLiteral("22 12 ") + Hex(serverlink::SpeedBytesForPercent(15));
  // The channel gets the speed command before and after 20 60, the partner just the pair from 20
  // 60 on, the same pattern as a normal play.
  EXPECT_EQ(Got(1), QStringList({vari, "20 60", vari}));
  EXPECT_EQ(Got(2), QStringList({"20 60", vari}));
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =operator pushed vari play."));
}

TEST_F(MediaListTransportTest, ChaseCuesBackFromTheEndAndPlaysOneTickLater) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  MediaListPlayer& w = Open();
  serverlink::ClipInfoRecord& clip = link_.LoadedClipInfo(1);
  // Thirty seconds of clip against ten of cue-back leaves room to cue: 01:00:30;00 less ten
  // seconds is 01:00:20;00, which goes out frames first as 00 20 00 01.
  clip.Duration = QStringLiteral("00:00:30;00");
  clip.EndTc = QStringLiteral("01:00:30;00");
  w.DoubleClickButton(1, PanelButton::kEnd);
  EXPECT_EQ(Got(1), QStringList{"24 31 00 20 00 01"});
  EXPECT_EQ(Got(2), QStringList{"24 31 00 20 00 01"});
  // Dropping the cue from the record means that the lists after the wait hold the timer's play and
  // nothing else.
  Clear();
  Advance(250);
  EXPECT_EQ(Got(1), QStringList({"20 60", "20 01"}));
  EXPECT_EQ(Got(2), QStringList({"20 60", "20 01"}));

  // A clip no longer than the cue-back time sends nothing but still shows and logs the chase.
  Clear();
  // Exactly the cue-back time, the boundary of the strict comparison in Chase: equal is already
  // too short.
  clip.Duration = QStringLiteral("00:00:10;00");
  w.DoubleClickButton(1, PanelButton::kEnd);
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kEnd)], picture::kEndPressed);
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =operator pushed chase."));

  // By time of day: only the server's time is asked for (tag 1); its answer cues and plays
  // both channels from the reply side, and no chase timer plays them again.
  settings_.CueBackTod = true;
  clip.Duration = QStringLiteral("00:00:30;00");
  Clear();
  w.DoubleClickButton(1, PanelButton::kEnd);
  // Longer than the 250 ms after which the play went out above, so a chase timer started by
  // mistake would show up in the record.
  Advance(300);
  const QStringList sent = Got(1, true);
  ASSERT_FALSE(sent.isEmpty());
  // Only the first entry is pinned down, because other commands may follow it within the wait.
  EXPECT_EQ(sent.front(), QStringLiteral("C0 A4 /1"));
  EXPECT_FALSE(sent.contains(QStringLiteral("20 60 /0")));
  // The partner is not asked for its time; one answer serves both channels.
  EXPECT_EQ(Got(2, true).filter(QStringLiteral("C0 A4")), QStringList());
}

TEST_F(MediaListTransportTest, StopEjectsAStoppedChannelAndTheDoubleClickAsksOnAir) {
  MediaListPlayer& w = Open();
  // A stopped channel turns the single click into an eject, so the test can tell the click's 20 0F
  // from the double click's longer sequence.
  link_.Status()[1].Stopped = -1;
  link_.LoadedLongId(2) = QStringLiteral("OTHER");
  on_air_[1] = true;
  // The channel is on air, yet the single click asks nothing; the one box counted below belongs to
  // the double click.
  w.ClickButton(1, PanelButton::kStop);
  w.DoubleClickButton(1, PanelButton::kStop);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("SERVER ON-AIR!!!!|Server SRV1 is On-Air!!  Are you sure you want to "
                           "cue next?"));
  EXPECT_EQ(dialogs_.shown[0].default_answer, BoxAnswer::kNo);
  EXPECT_EQ(dialogs_.shown[0].icon, station::BoxIcon::kWarning);
  dialogs_.Answer(BoxAnswer::kYes);
  // The full eject as SendEject issues it, identical on both channels. The click's 20 0F is no
  // part of it and is expected on channel 1 alone.
  const QStringList eject = {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"};
  EXPECT_EQ(Got(1), QStringList{"20 0F"} + eject);
  // The partner holds another clip: the click's eject is not mirrored, the double click's is.
  EXPECT_EQ(Got(2), eject);
  EXPECT_EQ(link_.Link(1).EjectPending, -1);
  EXPECT_EQ(link_.Link(2).EjectPending, -1);
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kStop)], picture::kEjectPressed);
  // This line comes from the single click; the double click's eject through the button logs
  // nothing of its own.
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =operator pushed eject."));

  Clear();
  w.DoubleClickButton(1, PanelButton::kStop);
  // No runs no callback here, so neither channel gets a command.
  dialogs_.Answer(BoxAnswer::kNo);
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(MediaListTransportTest, PlayReversePollsFollowThePanelsChannelUntilUnlit) {
  MediaListPlayer& w = Open();
  w.ClickButton(1, PanelButton::kPlRev);
  // Switched while the polling runs: the next poll must go to channel 3 although play reverse was
  // pressed on channel 1.
  w.ChooseChannel(1, 3);
  // Also removes what the channel choice itself sent to channel 3, leaving the poll as the sole
  // entry.
  Clear();
  Advance(250);
  EXPECT_EQ(Got(3), QStringList{"60 2E"});
  EXPECT_TRUE(w.PlayReversePolling(1));
  // Ends the polling and puts the normal picture back; the general restore does not touch this
  // button.
  w.SetPlayReverse(1, false);
  EXPECT_FALSE(w.PlayReversePolling(1));
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kPlRev)], picture::kPlayReverse);
}

// A drop loads the dragged clip on the panel's channel and keeps its partner in step: loaded
// too, or (clip sync) asked for the ID's field 0B, with the conjoined copy going to the partner.
TEST_F(MediaListTransportTest, DropsAsATable) {
  // The id column is the clip's long ID; the short ID is CL1 in every row, seen in the commands as
  // 43 4C 31 filled up with zeros to eight bytes. C8 4A is the load and C9 C3 with a closing 0B
  // the field request, both tagged 5. The focused column is 1 when the window took the focus back:
  // guarded rows stop before that and keep 0, while a No still gives 1.
  const struct {
    const char* name;
    int panel;
    bool clip_sync;
    const char* id;
    bool key_lock;
    bool offline;
    bool on_air;
    BoxAnswer answer;
    QStringList to_1;
    QStringList to_2;
    QStringList to_3;
    int focused;
  } cases[] = {
      {"no partner",
       3,
       false,
       "CL1",
       false,
       false,
       false,
       BoxAnswer::kYes,
       {},
       {},
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       1},
      {"partner loads too",
       1,
       false,
       "CL1",
       false,
       false,
       false,
       BoxAnswer::kYes,
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {},
       1},
      {"suffix without clip sync",
       1,
       false,
       "CL1-CC",
       false,
       false,
       false,
       BoxAnswer::kYes,
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {},
       1},
      {"clip sync",
       1,
       true,
       "CL1",
       false,
       false,
       false,
       BoxAnswer::kYes,
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {"C9 C3 43 4C 31 00 00 00 00 00 0B /5"},
       {},
       1},
      {"conjoined copy",
       1,
       true,
       "CL1-CC",
       false,
       false,
       false,
       BoxAnswer::kYes,
       {"C9 C3 43 4C 31 00 00 00 00 00 0B /5"},
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {},
       1},
      {"key lock", 1, false, "CL1", true, false, false, BoxAnswer::kYes, {}, {}, {}, 0},
      {"off line", 1, false, "CL1", false, true, false, BoxAnswer::kYes, {}, {}, {}, 0},
      {"on air, No", 1, false, "CL1", false, false, true, BoxAnswer::kNo, {}, {}, {}, 1},
      {"on air, Yes",
       1,
       false,
       "CL1",
       false,
       false,
       true,
       BoxAnswer::kYes,
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {"C8 4A 43 4C 31 00 00 00 00 00 /5"},
       {},
       1},
  };
  for (const auto& c : cases) {
    // Every row opens its own player, and the settings are changed after opening: the drop has to
    // read them when it happens, not when the window opens.
    MediaListPlayer& w = Open();
    settings_.ClipSyncEnabled = c.clip_sync;
    settings_.ServerChannelSettings[1].KeyLock = c.key_lock;
    on_air_[1] = c.on_air;
    link_.Link(1).Online = c.offline ? 0 : -1;
    // The suffix that marks a conjoined copy sits in the long ID, while the load uses the short
    // one. That is why CL1-CC still sends CL1.
    views_.dragged_clip() = {QStringLiteral("CL1"), QString::fromLatin1(c.id), {}, {}, {}};
    view_.focused = 0;
    dialogs_.shown.clear();
    w.Drop(c.panel, false);
    // The answer column counts only for rows on air; the others must load or stop without a box.
    if (c.on_air) {
      ASSERT_EQ(dialogs_.shown.size(), 1u) << c.name;
      dialogs_.Answer(c.answer);
    }
    EXPECT_EQ(Got(1, true), c.to_1) << c.name;
    EXPECT_EQ(Got(2, true), c.to_2) << c.name;
    EXPECT_EQ(Got(3, true), c.to_3) << c.name;
    EXPECT_EQ(view_.focused, c.focused) << c.name;
    // The player goes before the next row opens a new one, and channel 1 is put back on line so
    // that the off-line row does not affect the next start.
    player_.reset();
    link_.Link(1).Online = -1;
  }
  EXPECT_TRUE(LogMessages().filter(QStringLiteral("CL1")).isEmpty()) << "a drop logs nothing";
}

// A protect partner read from the settings beyond channel 32 is no partner: a conjoined clip,
// which belongs to the partner, loads nowhere, and no channel's wanted or stacked ID is touched;
// a plain clip loads on the channel alone.
TEST_F(MediaListTransportTest, APartnerSettingBeyondTheChannelsIsNoPartner) {
  // Channels end at 32, so 40 names none, and using it as an index would reach past the
  // per-channel tables checked below.
  settings_.ServerChannelSettings[1].ProtectChannel = 40;
  // Clip sync is what makes the CC suffix count; without it the clip would load as a plain one, as
  // the table above shows.
  settings_.ClipSyncEnabled = true;
  MediaListPlayer& w = Open();
  views_.dragged_clip() = {QStringLiteral("CL1"), QStringLiteral("CL1-CC"), {}, {}, {}};
  w.Drop(1, false);
  // The stacking path is tried with the same clip, because it keeps its own wanted ID and text per
  // channel.
  w.PopupStackIdIn(1);
  EXPECT_TRUE(Got().isEmpty());
  // All 32 slots are scanned, not just slot 1, so an ID stored under a wrong channel would be
  // noticed too.
  for (size_t c = 1; c <= 32; ++c) {
    EXPECT_TRUE(flows_.loads.pending_load_id[c].isEmpty()) << c;
    EXPECT_TRUE(flows_.loads.pending_stack_id[c].isEmpty()) << c;
    EXPECT_TRUE(flows_.loads.stack_id_text[c].isEmpty()) << c;
  }
  views_.dragged_clip() = {QStringLiteral("CL2"), QStringLiteral("CL2"), {}, {}, {}};
  w.Drop(1, false);
  // Channel 0 here means the traffic of all channels together, so a single entry shows that the
  // load had no second receiver.
  EXPECT_EQ(Got(0, true), QStringList{"C8 4A 43 4C 32 00 00 00 00 00 /5"});
}

TEST_F(MediaListTransportTest, ADropOfTheLoadedClipOnPlayPlaysItWhereItStands) {
  MediaListPlayer& w = Open();
  // Equal to the dragged short ID, so the drop skips the load and goes straight on to the play.
  link_.LoadedId(1) = "CL1";
  views_.dragged_clip() = {QStringLiteral("CL1"), QStringLiteral("CL1"), {}, {}, {}};
  w.Drop(1, true);
  // The plain play sequence and no C8 4A: the clip was not loaded again.
  EXPECT_EQ(Got(1), QStringList({"20 01", "20 60", "20 01"}));
  // A panel without a loaded clip starts no drag; one with a clip hands its clip over.
  EXPECT_FALSE(w.BeginPanelDrag(2));
  link_.LoadedLongId(1) = QStringLiteral("CL1 long");
  ASSERT_TRUE(w.BeginPanelDrag(1));
  EXPECT_EQ(views_.dragged_clip().Id, QStringLiteral("CL1 long"));
  Advance(100);
  Advance(100);
  // The first 1 is shown as the drag begins. The two ticks then move the counter from 0 to 1 and
  // on to 2, so picture 1 appears twice.
  EXPECT_EQ(view_.drag_pictures, (std::vector<int>{1, 1, 2}));
}

TEST_F(MediaListTransportTest, ChannelChoiceRunsEveryStepEachTime) {
  // Channel 3 differs from the defaults in lock, colour and roll key, so each of these steps
  // leaves its own visible result on the panel.
  settings_.ServerChannelSettings[3].KeyLock = true;
  settings_.ServerChannelSettings[3].BackgroundColor = 0x00FF00;
  settings_.ServerChannelSettings[3].RollKey = 24;
  tables_.FocusCueEnabled = true;
  MediaListPlayer& w = Open();
  EXPECT_EQ(knob_calls_, QStringList()) << "the start step chose the knob's channel itself";
  EXPECT_EQ(knob_.Device, 1);
  w.ChooseChannel(2, 3);
  // The choice sends one command, the request for the clip's details.
  EXPECT_EQ(Got(3), QStringList{"C0 50"});
  EXPECT_EQ(w.panel(2).top_label, QStringLiteral("SRV3"));
  EXPECT_EQ(w.panel(2).key_lamp, colour::kRed);
  EXPECT_EQ(w.panel(2).inner_frame, 0x00FF00);
  EXPECT_EQ(w.panel(2).play_tip, QStringLiteral("Roll = A / a"));
  // Recorded as kind and channel: the choice selected channel 3 once.
  EXPECT_EQ(knob_calls_, QStringList{"1:3"});
  EXPECT_EQ(knob_.Device, 3) << "the knob area keeps the channel it was given";
  // Choosing no channel must clear what channel 3 left behind: label, lamp, frame colour and tip
  // all return to neutral.
  w.ChooseChannel(2, 0);
  EXPECT_EQ(w.panel(2).top_label, QString());
  EXPECT_EQ(w.panel(2).key_lamp, colour::kDarkGrey);
  EXPECT_EQ(w.panel(2).inner_frame, colour::kBlack);
  EXPECT_EQ(w.panel(2).play_tip, QString());
  // Skips the first nine tab-separated columns. For channel 0 the server and ID fields are empty,
  // and the number in the message is the panel's, not the channel's.
  EXPECT_EQ(LogLines().back().section(u'\t', 9),
            QStringLiteral("Current Server: \tCurrent Loaded ID:  / \tMessage =Switch server "
                           "device in codec window 2."));
}

TEST_F(MediaListTransportTest, GpiBoxesNeedTheOperatorLevel) {
  MediaListPlayer& w = Open();
  std::vector<std::pair<int, bool>> inputs;
  // Records what reaches the hook, so a click that is refused can be told from one that was passed
  // on.
  joins_.set_gpi_input = [&](int input, bool on) { inputs.emplace_back(input, on); };
  w.ClickGpi(3, true);
  w.ClickGpi(3, false);
  users_.slot[1].privilege = 0;
  w.ClickGpi(4, true);
  // Input 4 is missing: the refused click ended before the hook was called.
  EXPECT_EQ(inputs, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
  EXPECT_FALSE(w.look().gpi_checked[4]) << "the refused tick is taken back";
  EXPECT_EQ(messages_.shown.size(), 1);
}

}  // namespace
}  // namespace playout
