// The fader panel and the sub-clip panel of the server channel window against the simulator.

#include "console/mediadb/id_dialog_context.h"
#include "console/windows/fader_scale.h"
#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

class ServerWindowPanelsTest : public ServerWindowRig {
 protected:
  // The count decides how many banks the panel button steps through and which form of the level
  // command is sent, so it is set before the panel is opened.
  void SetCount(int channel, int count) {
    tables_.AudioChannelCount[static_cast<size_t>(channel)] = static_cast<std::int16_t>(count);
  }
  // A drag of fader `n` from its top to `top`.
  void DragTo(ServerWindow& w, int n, int top) {
    w.PressFader(n, 0);
    // DragFader takes the distance from the point pressed, here 0, so the target less the present
    // top lands the knob on the target. Button 1 is the left one.
    w.DragFader(n, 1, top - w.state().fader_tops[static_cast<size_t>(n)]);
  }
};

// --- Faders ------------------------------------------------------------------------------------

TEST(FaderScaleTest, TopsAndLevelsBothWays) {
  // The track runs from 2235, silent, up to 315 in 128 steps of 15, and a step is worth 512: 1275
  // is 64 steps, or 32768. The last step would give 65536 and is held at 65535. Between steps the
  // nearest wins: 1282 is 63.5 steps and a little more, so 64, while 1283 falls to 63 and 32256.
  EXPECT_EQ(FaderTopToLevel(315), 65535);
  EXPECT_EQ(FaderTopToLevel(1275), 32768);
  EXPECT_EQ(FaderTopToLevel(2235), 0);
  EXPECT_EQ(FaderTopToLevel(1282), 32768);  // the nearest step
  EXPECT_EQ(FaderTopToLevel(1283), 32256);
  EXPECT_EQ(serverlink::LevelToFaderPosition(32767), 1275);
  for (int step = 0; step <= 128; ++step) {
    const int top = 2235 - 15 * step;
    EXPECT_EQ(serverlink::LevelToFaderPosition(FaderTopToLevel(top)), top) << step;
  }
}

TEST(FaderScaleTest, LevelCommandsForTwoFourAndEightChannels) {
  // Element 0 is unused. For two channels the levels are halved and the remainder dropped, so
  // 65535 goes out as 7F FF and 32768.4 as 40 00; for four and eight they go out whole, 255.5
  // rounding to 01 00. The flag picks 52 or 53 as the second byte.
  std::array<double, 9> levels{0, 65535, 32768.4, 0, 1, 2, 3, 4, 255.5};
  EXPECT_EQ(Hex(BuildFaderLevelCommand(2, false, levels)), "C4 53 7F FF 40 00");
  EXPECT_EQ(Hex(BuildFaderLevelCommand(4, true, levels)), "C8 52 FF FF 80 00 00 00 00 01");
  EXPECT_EQ(Hex(BuildFaderLevelCommand(8, false, levels)),
            "CF 53 10 FF FF 80 00 00 00 00 01 00 02 00 03 00 04 01 00");
  EXPECT_TRUE(BuildFaderLevelCommand(6, false, levels).isEmpty());
}

// A click moves to the next bank, and after the last one the panel hides. Four audio channels make
// one bank, so the second click hides it; eight make two, and knob 1 of bank 2 is audio channel 5.
TEST_F(ServerWindowPanelsTest, PanelButtonCyclesThroughTheBanks) {
  ServerWindow& w = Open();
  EXPECT_EQ(w.FaderBank(), 0);
  SetCount(1, 4);
  w.ClickFaderPanel();
  EXPECT_TRUE(w.state().faders_visible);
  EXPECT_EQ(w.FaderBank(), 1);
  w.ClickFaderPanel();
  EXPECT_FALSE(w.state().faders_visible);
  SetCount(1, 8);
  // A double click counts as one more click: three clicks back to hidden.
  w.ClickFaderPanel();
  w.ClickFaderPanel();
  EXPECT_EQ(w.FaderBank(), 2);
  EXPECT_EQ(w.state().fader_labels[1], "5");
  EXPECT_TRUE(w.state().faders_visible);
  w.ClickFaderPanel();
  EXPECT_FALSE(w.state().faders_visible);
}

TEST_F(ServerWindowPanelsTest, DragSendsOneCommandATickWithGangAcrossTheBanks) {
  ServerWindow& w = Open();
  SetCount(1, 8);
  w.ClickFaderPanel();
  w.ClickGang(1);
  w.ClickGang(3);
  w.ClickFaderPanel();  // bank 2
  w.ClickGang(1);       // audio channel 5
  w.ClickGang(2);       // audio channel 6
  // Gangs belong to audio channels and not to knobs, so 1 and 3, ganged in bank 1, move along
  // unseen. The second drag replaces the first before the tick: 915 is 88 steps above the bottom,
  // and 88 * 512 = 45056, or B0 00.
  DragTo(w, 1, 1275);
  EXPECT_EQ(w.state().fader_tops[2], 1275);  // 6 moves with 5
  EXPECT_EQ(w.state().fader_tops[3], 2235);  // 7 is not ganged
  DragTo(w, 1, 915);                         // a second step within the same tick
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  TickOnly(100);
  Flush();
  // 1, 3, 5 and 6 ganged at 915 (level 45056); E-E off: 53.
  EXPECT_EQ(Got(1), QStringList{"CF 53 10 B0 00 00 00 B0 00 00 00 B0 00 B0 00 00 00 00 00"});
  // Knobs of bank 1 follow when it is shown.
  w.ClickFaderPanel();
  w.ClickFaderPanel();
  EXPECT_EQ(w.FaderBank(), 1);
  EXPECT_EQ(w.state().fader_tops[1], 915);
  EXPECT_EQ(w.state().fader_tops[3], 915);
  TickOnly(200);
  Flush();
  EXPECT_EQ(Got(1).size(), 1);  // nothing more without a change
}

TEST_F(ServerWindowPanelsTest, DragBeyondTheTrackAndRefusedDragsChangeNothing) {
  ServerWindow& w = Open();
  SetCount(1, 4);
  w.ClickFaderPanel();
  // 300 lies beyond the upper end at 315. Such a drag is dropped and not held at the limit, so the
  // knob stays at 2235.
  DragTo(w, 2, 300);
  EXPECT_EQ(w.state().fader_tops[2], 2235);
  ChannelSettings(1).KeyLock = true;
  DragTo(w, 2, 1275);
  ChannelSettings(1).KeyLock = false;
  link_.Link(1).Online = 0;
  DragTo(w, 2, 1275);
  // The link is still off line, and the earlier refusals raised no message. The one message thus
  // shows that the privilege is checked even when the channel is off line.
  users_.logged_in_user = 0;
  DragTo(w, 2, 1275);
  w.DragFader(2, 2, -100);  // right button
  EXPECT_EQ(w.state().fader_tops[2], 2235);
  EXPECT_EQ(messages_.shown.size(), 1u);
  TickOnly(100);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ServerWindowPanelsTest, UnitySetsOneFaderAndIgnoresTheOnLineState) {
  ServerWindow& w = Open();
  SetCount(1, 2);
  ChannelSettings(1).AudioChannel[2] = 40000;
  w.ClickFaderPanel();
  w.ClickGang(1);
  w.ClickGang(2);
  link_.Link(1).Online = 0;
  // Unity takes the level stored for that audio channel and leaves its gang partner alone. The
  // click works off line, and the command goes out on a later tick; with two channels 40000 is
  // halved to 20000, or 4E 20.
  w.ClickUnity(2);
  link_.Link(1).Online = -1;
  EXPECT_EQ(w.state().fader_tops[2], serverlink::LevelToFaderPosition(40000));
  EXPECT_EQ(w.state().fader_tops[1], 2235);
  TickOnly(100);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"C4 53 00 00 4E 20"});
}

TEST_F(ServerWindowPanelsTest, AFaderMoveEndsAMuteAndFollowsTheEeState) {
  ServerWindow& w = Open();
  SetCount(1, 4);
  link_.Link(1).ChannelMuted = -1;
  link_.Link(1).LastMuteState = -1;
  link_.Link(1).MutedId = "NEWS1";
  Status(1).EE = -1;
  w.ClickFaderPanel();
  DragTo(w, 4, 315);
  TickOnly(100);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"C8 52 00 00 00 00 00 00 FF FF"});
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
  EXPECT_EQ(link_.Link(1).LastMuteState, 0);
  EXPECT_TRUE(link_.Link(1).MutedId.isEmpty());
}

TEST_F(ServerWindowPanelsTest, GainRepliesMoveTheKnobsOfTheBankShown) {
  ServerWindow& w = Open();
  SetCount(1, 8);
  // Bank 0 (panel never opened) is not bank 1: the reply moves the knobs for audio channels 5 to
  // 8. Opening the panel places them afresh from the fader values of the bank it shows.
  audio_.HandleAudioReply(8, 1, 3,
                          FromHex("DF51"
                                  "10"
                                  "FFFF"
                                  "8000"
                                  "7FFF"
                                  "FFFF"
                                  "8000"
                                  "0000"
                                  "0000"
                                  "0000"));
  EXPECT_EQ(w.state().fader_tops[1], serverlink::LevelToFaderPosition(32768));
  EXPECT_EQ(w.state().fader_tops[2], 2235);
  // The reply's eight levels are all stored, whichever bank the knobs stand for, so audio channel
  // 3 holds 7F FF although no knob shows it yet.
  EXPECT_EQ(audio_.FaderValue()[1][3], 32767);
  w.ClickFaderPanel();
  EXPECT_EQ(w.FaderBank(), 1);
  EXPECT_EQ(w.state().fader_tops[1], 315);
  EXPECT_EQ(w.state().fader_tops[2], serverlink::LevelToFaderPosition(32768));
  w.ClickFaderPanel();
  EXPECT_EQ(w.FaderBank(), 2);
  EXPECT_EQ(w.state().fader_tops[1], serverlink::LevelToFaderPosition(32768));
  EXPECT_EQ(w.state().fader_tops[2], 2235);
}

// --- The sub-clip request ------------------------------------------------------------------------

class SubClipPanelTest : public ServerWindowPanelsTest {
 protected:
  void SetUp() override {
    ServerWindowPanelsTest::SetUp();
    Script("clip PARENT1 1500\nload 1 PARENT1");
    link_.SendChannelCommand(1, FromHex("C0C3"), 0);  // the server's ID length
    link_.SendChannelCommand(1, FromHex("C003"), 0);
    Flush();
  }
  // Gives a request that passes the checks, so a test can spoil one value at a time. The blanks
  // around the description and after field 2 are there to be trimmed: the request must carry
  // "Goal" and "F2".
  ServerWindow& Ready() {
    ServerWindow& w = Open();
    w.SetMarkIn(QStringLiteral("00:00:10;00"));
    w.SetMarkOut(QStringLiteral("00:00:20;00"));
    w.SetSubId(QStringLiteral("NEWS9"));
    w.SetSubDescription(QStringLiteral(" Goal "));
    w.SetSubAgency(QStringLiteral("AG"));
    w.SetSubField(2, QStringLiteral("F2 "));
    return w;
  }
  void SetLongIdMode() {
    Script("idlength 32");
    link_.SendChannelCommand(1, FromHex("C0C3"), 0);
    Flush();
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // in short ID mode.
    ASSERT_TRUE(replies_.LongIdMode());
  }
};

TEST_F(SubClipPanelTest, ShortIdRequestFillsThePendingSubClipAndMovesOnWithAuto) {
  ServerWindow& w = Ready();
  w.RequestSubClip();
  Flush();
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 4E 45 57 53 39 00 00 00 /6"});
  const SubClipRequest& sub = flows_.sub_clip;
  EXPECT_EQ(sub.channel, 1);
  EXPECT_EQ(sub.short_id, QString::fromLatin1("NEWS9\0\0\0", 8));
  EXPECT_EQ(sub.parent_id, QString::fromLatin1("PARENT1\0", 8));
  EXPECT_EQ(sub.description, "Goal");
  EXPECT_EQ(sub.start_tc, "00:00:10;00");
  EXPECT_EQ(sub.end_tc, "00:00:20;00");
  EXPECT_EQ(sub.user_fields[2], "F2");
  EXPECT_FALSE(sub.restripe);
  EXPECT_EQ(link_.LoadedClipInfo(serverlink::kSubClipSlot).RequestedId,
            QByteArray("NEWS9\0\0\0", 8));
  // Auto: the next ID, metadata emptied, marks and kill date kept.
  EXPECT_EQ(w.state().sub_id, "NEWS10");
  EXPECT_TRUE(w.state().sub_description.isEmpty());
  EXPECT_TRUE(w.state().sub_fields[2].isEmpty());
  EXPECT_EQ(w.state().mark_in, "00:00:10;00");
  EXPECT_EQ(w.state().kill_date, sub.kill_date);
}

TEST_F(SubClipPanelTest, LongIdRequestWithAndWithoutTheUnicodePrelude) {
  SetLongIdMode();
  ServerWindow& w = Ready();
  w.SetAutoNext(false);
  w.SetRestripe(true);
  // The ID is cut to 32 characters, hence the length byte 20, and its leading blank is kept. In
  // Unicode mode the length counts bytes, so "AB" has 04.
  w.SetSubId(QStringLiteral(" A long clip name of thirty-two characters  "));
  w.RequestSubClip();
  // Without this the next request would be refused, because the exchange of the first would count
  // as still running.
  flows_.sub_clip_ended = true;  // the exchange ended
  Flush();
  const QString expected_id = QStringLiteral(" A long clip name of thirty-two ");
  EXPECT_EQ(flows_.sub_clip.long_id, expected_id);
  EXPECT_TRUE(flows_.sub_clip.restripe);
  EXPECT_EQ(Got(1, true), QStringList{"CF C4 20 " + Hex(expected_id.toLatin1()) + " /6"});
  settings_.UnicodeMode = true;
  sim_.ClearReceived();
  w.SetSubId(QStringLiteral("AB"));
  w.RequestSubClip();
  Flush();
  EXPECT_EQ(Got(1, true),
            (QStringList{"C8 B1 00 00 00 02 00 00 00 02 /0", "CF C4 04 41 00 42 00 /6"}));
  settings_.UnicodeMode = false;
}

TEST_F(SubClipPanelTest, ChecksInOrderWithTheirTexts) {
  ServerWindow& w = Ready();
  struct Case {
    std::function<void()> set;
    const char* message;
  } cases[] = {
      {[&] { users_.logged_in_user = 0; }, nullptr},
      {[&] { w.SetSubId(QStringLiteral("  ")); }, "Warning!|Please enter a valid ID!"},
      {[&] { w.SetSubId(QStringLiteral("PARENT1 ")); },
       "Warning!|ID name cannot be the same as the parent.  Please enter a different name."},
      {[&] { w.SetMarkOut(QStringLiteral("00:00:10;00")); },
       "Warning!|Bad time code.  Please check your Mark In and Out points."},
      {[&] { w.SetMarkOut(QStringLiteral("00:00:05;00")); },
       "Warning!|Bad time code.  Please check your Mark In and Out points."},
  };
  w.SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("PARENT1"));
  // A round first restores a valid request and then spoils one value, so the dialog belongs to
  // that value alone. A missing privilege opens no dialog. The trailing blank in "PARENT1 " does
  // not make it a different name, and a mark out equal to the mark in is as bad as an earlier one.
  for (const Case& c : cases) {
    users_.logged_in_user = 1;
    w.SetSubId(QStringLiteral("NEWS9"));
    w.SetMarkOut(QStringLiteral("00:00:20;00"));
    c.set();
    dialogs_.shown.clear();
    messages_.shown.clear();
    w.RequestSubClip();
    EXPECT_EQ(dialogs_.Last(), c.message ? QString::fromLatin1(c.message) : QString());
  }
  EXPECT_EQ(flows_.sub_clip.channel, 0);
  // Nothing loaded.
  Script("eject 1");
  link_.SendChannelCommand(1, FromHex("C003"), 0);
  Flush();
  w.RequestSubClip();
  EXPECT_EQ(dialogs_.Last(), "ID Error|Please load an ID.");
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(SubClipPanelTest, ARequestWaitsForTheExchangeStillRunning) {
  ServerWindow& w = Ready();
  flows_.watch.limit_ms = [] { return 10000; };
  w.RequestSubClip();
  w.RequestSubClip();
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|A sub clip is still being made.  Please wait until it is finished and try "
            "again.");
  // A refused request must not use up an ID. The accepted ones take NEWS9, NEWS10, NEWS11 and
  // NEWS12, which is why four commands arrive and the last ends in 31 32 00 00.
  EXPECT_EQ(w.state().sub_id, "NEWS10");
  // Over when the flows say it ended, when its channel goes off line, or after the limit.
  flows_.sub_clip_ended = true;
  dialogs_.shown.clear();
  w.RequestSubClip();
  EXPECT_TRUE(dialogs_.shown.empty());
  link_.Link(1).Online = 0;
  w.RequestSubClip();  // the exchange's channel went off line: that one is over
  link_.Link(1).Online = -1;
  EXPECT_TRUE(dialogs_.shown.empty());
  // The request made off line started an exchange of its own, so this one is refused until the
  // 10000 ms have passed.
  w.RequestSubClip();
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  TickOnly(10000);
  dialogs_.shown.clear();
  w.RequestSubClip();
  EXPECT_TRUE(dialogs_.shown.empty());
  Flush();
  EXPECT_EQ(Got(1).size(), 4);
  EXPECT_EQ(Got(1).last(), "C8 4A 4E 45 57 53 31 32 00 00");
}

TEST_F(SubClipPanelTest, PresetsGotosAndPlayInToOut) {
  ServerWindow& w = Ready();
  settings_.FastSubClipSettings.SubIn[1] = QStringLiteral("00:00:05;00");
  settings_.FastSubClipSettings.SubOut[1] = QStringLiteral("00:00:05;00");
  settings_.FastSubClipSettings.AltGotoIn = QStringLiteral("00:00:05;00");
  settings_.FastSubClipSettings.AltGotoOut = QStringLiteral("00:00:05;00");
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:03;00");
  // From 3 s the preset reaches back 5 s, which is held at zero, and forward 5 s to 00:00:08;00.
  w.ReleasePreset(1, 0);
  EXPECT_EQ(w.state().mark_in, "00:00:00;00");  // below zero
  EXPECT_EQ(w.state().mark_out, "00:00:08;00");
  EXPECT_EQ(w.state().sub_duration, "00:00:08;00");
  EXPECT_EQ(w.state().sub_buttons[0], 2);
  w.SetMarkIn(QStringLiteral("00:00:06;00"));
  // Alt cues the pre-roll ahead of the mark: 6 s less 5 s is 1 s, and the mark out of 8 s gives 3
  // s. Shift on a mark button cues to the mark itself, 6 s, without changing it.
  w.ReleaseSubGoto(false, 4);  // Alt: the pre-roll before the mark
  w.ReleaseSubGoto(true, 4);
  w.ReleaseSubGoto(true, 2);  // Ctrl: only the picture
  w.ReleaseSubMark(false, 1);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 01 00 00", "24 31 00 03 00 00", "24 31 00 06 00 00"}));
  EXPECT_EQ(w.state().sub_buttons[static_cast<size_t>(SubButton::kGotoOut)], 28);
  TickOnly(250);
  EXPECT_EQ(w.state().sub_buttons[static_cast<size_t>(SubButton::kGotoOut)], 27);

  sim_.ClearReceived();
  // Play In to Out sends the mark out, cues to the mark in and plays 250 ms later. It then looks
  // at the channel on the following ticks: while Playing is set nothing is sent, and once it has
  // dropped 40 21 goes out a single time.
  w.ClickSubPlay();
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"44 15 00 08 00 00", "24 31 00 06 00 00"}));
  TickOnly(250);
  Flush();
  EXPECT_EQ(Got(1).last(), "20 01");
  Status(1).Playing = -1;
  TickOnly(1000);
  TickOnly(1000);
  Flush();
  EXPECT_EQ(Got(1).size(), 3);  // still playing
  Status(1).Playing = 0;
  TickOnly(1000);
  Flush();
  EXPECT_EQ(Got(1).last(), "40 21");
  TickOnly(1000);
  Flush();
  EXPECT_EQ(Got(1).size(), 4);
}

TEST_F(SubClipPanelTest, GotoShiftCueAndPlayCheckKeyLockAndPrivilegeButMarksDoNot) {
  ServerWindow& w = Ready();
  ChannelSettings(1).KeyLock = true;
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:30;00");
  w.ReleaseSubGoto(false, 0);
  w.ReleaseSubMark(true, 1);
  w.ClickSubPlay();
  // Setting a mark moves nothing on the server, so it works under key lock, while the goto, the
  // Shift cue and play are refused in silence. Without the privilege the goto and play each raise
  // a message.
  w.ReleaseSubMark(true, 0);
  EXPECT_EQ(w.state().mark_out, "00:00:30;00");
  ChannelSettings(1).KeyLock = false;
  users_.logged_in_user = 0;
  w.ReleaseSubGoto(true, 4);
  w.ClickSubPlay();
  EXPECT_EQ(messages_.shown.size(), 2u);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SubClipPanelTest, RunningDurationClearAndKillDate) {
  ServerWindow& w = Open();
  w.SetMarkIn(QStringLiteral("00:00:10;00"));
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:14;00");
  // With no mark out the duration runs with the time code: 14 s less 10 s is 4 s. Once the mark
  // out is set it stays at 2 s, although the channel has moved on to 20 s.
  TickOnly(500);
  EXPECT_EQ(w.state().sub_duration, "00:00:04;00");
  w.SetMarkOut(QStringLiteral("00:00:12;00"));
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:20;00");
  TickOnly(500);
  EXPECT_EQ(w.state().sub_duration, "00:00:02;00");
  // An end before the start shows a day less the difference.
  w.SetMarkOut(QStringLiteral("00:00:09;00"));
  EXPECT_EQ(w.state().sub_duration, "23:59:59;00");
  w.ClickSubClear();
  EXPECT_EQ(w.state().sub_duration, "00:00:00;00");
  EXPECT_EQ(w.state().sub_som, "00:00:00;00");

  const QString proposed = w.state().kill_date;
  EXPECT_EQ(proposed, mediadb::DialogDateText(mediadb::LocalToday(clock_).addMonths(1)));
  w.OpenKillDatePicker();
  EXPECT_TRUE(w.state().date_picker_visible);
  EXPECT_EQ(w.KillDatePickerDate(), mediadb::LocalToday(clock_).addMonths(1));
  w.PickKillDate(QDate(2027, 3, 4));
  EXPECT_FALSE(w.state().date_picker_visible);
  EXPECT_EQ(w.state().kill_date, mediadb::DialogDateText(QDate(2027, 3, 4)));
  w.OpenKillDatePicker();
  // Cancelling must leave the date picked before, not the proposal of one month from today.
  w.CancelKillDatePicker();
  EXPECT_EQ(w.state().kill_date, mediadb::DialogDateText(QDate(2027, 3, 4)));
}

TEST_F(SubClipPanelTest, KeyFiltersOfTheFields) {
  ServerWindow& w = Open();
  settings_.NonDosIdFilter = true;
  settings_.NonDosOtherFilter = true;
  settings_.UnicodeMode = false;
  // A result of 0 swallows the key. The ID filter is lifted in Unicode mode, but the filter of the
  // other fields depends on its own setting alone, so the quote is still refused there.
  EXPECT_EQ(w.FilterSubIdKey('*'), 0);
  EXPECT_EQ(w.FilterSubIdKey('A'), 'A');
  EXPECT_EQ(w.FilterNameFieldKey('"'), 0);
  settings_.UnicodeMode = true;
  EXPECT_EQ(w.FilterSubIdKey('*'), '*');
  EXPECT_EQ(w.FilterNameFieldKey('"'), 0);
  settings_.NonDosOtherFilter = false;
  EXPECT_EQ(w.FilterNameFieldKey('"'), '"');
  w.SetSubId(QStringLiteral("  "));
  EXPECT_FALSE(w.state().sub_clip_enabled);
  w.SetSubId(QStringLiteral("X"));
  EXPECT_TRUE(w.state().sub_clip_enabled);
}

}  // namespace
}  // namespace windows
