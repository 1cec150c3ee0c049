// The panel's keys for a server channel as key records against recording stand-ins of the link,
// the device server and the windows.

#include "console/devices/knob/knob_test_support.h"

namespace devices {
namespace {

class PanelServerKeysTest : public KnobTest {
 protected:
  void SetUp() override { Drive(kKnobServerChannel, 3); }
  // A record lists the keys that are down together, so Press({}) stands for everything released.
  // The order inside the braces does not decide the order of handling.
  void Press(std::initializer_list<PanelKey> keys) { area_->server_keys().Handle(KeysDown(keys)); }
  // Returns a reference, so a test can seed a bank's time code as well as read what the keys
  // stored.
  QString& Bank(int bank) { return tables_.ChannelCueBanks[3][static_cast<size_t>(bank)]; }
};

// Each command goes out twice, first on CH3 and then on LIST3. Pause takes its command from the
// channel's knob mode: 1 gives 21 11, 2 gives 21 13, 3 gives 21 12, and mode 0 sends nothing.
TEST_F(PanelServerKeysTest, TransportKeysGoToTheChannelAndItsPartner) {
  struct Case {
    PanelKey key;
    int knob_mode;
    QStringList sent;
  };
  const std::vector<Case> cases = {
      {kStop, 2, {"CH3 20 00", "LIST3 20 00"}},
      {kFastForward, 2, {"CH3 20 10", "LIST3 20 10"}},
      {kPlayReverse, 2, {"CH3 21 22 40", "LIST3 21 22 40"}},
      {kPause, 1, {"CH3 21 11 00", "LIST3 21 11 00"}},
      {kPause, 2, {"CH3 21 13 00", "LIST3 21 13 00"}},
      {kPause, 3, {"CH3 21 12 00", "LIST3 21 12 00"}},
      {kPause, 0, {}},
  };
  for (const Case& c : cases) {
    commands_.lines.clear();
    tables_.KnobMode[3] = static_cast<std::int16_t>(c.knob_mode);
    Press({c.key});
    EXPECT_EQ(commands_.lines, c.sent) << c.key;
    // Transport keys use the knob mode but must leave it as it was; only the value set for the
    // case may be found here.
    EXPECT_EQ(tables_.KnobMode[3], c.knob_mode);
  }
}

// The standstill commands match those Pause sends in the same mode. Var and Shuttle share one lamp
// frame, while Jog has its own, so the lamp mode has to be checked apart from the frame.
TEST_F(PanelServerKeysTest, ModeKeysSendStandstillSetTheModeAndAskForTheLamp) {
  struct Case {
    PanelKey key;
    QString sent;
    int mode;
    int lamp_mode;
    QString frame;
  };
  const std::vector<Case> cases = {
      {kVar, "CH3 21 12 00", 3, kMotionLampVar, "02 03 4D 03 02 03"},
      {kJog, "CH3 21 11 00", 1, kMotionLampJog, "02 03 4D 01 01 03"},
      {kShuttle, "CH3 21 13 00", 2, kMotionLampShuttle, "02 03 4D 03 02 03"},
  };
  for (const Case& c : cases) {
    Clear();
    // Reset for each case, so the later check proves that this key turned the lamp on and not the
    // one before it.
    state().MotionLampActive = false;
    Press({c.key});
    // value(0) yields an empty string when nothing was sent, so a lost command fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(commands_.lines.value(0), c.sent);
    EXPECT_EQ(tables_.KnobMode[3], c.mode);
    EXPECT_EQ(state().MotionLampMode, c.lamp_mode);
    EXPECT_TRUE(state().MotionLampActive);
    EXPECT_EQ(written_, QStringList{c.frame});
  }
  // After the T-bar moved, Var sends the T-bar's command.
  Clear();
  // A stored T-bar command replaces Var's plain standstill 21 12 00, so the channel takes up the
  // T-bar's setting.
  state().TBarCommand = KnobBytes("21 12 49 A0");
  Press({kVar});
  EXPECT_EQ(commands_.lines.value(0), QStringLiteral("CH3 21 12 49 A0"));
}

TEST_F(PanelServerKeysTest, FastSearchRunsWhileRewindOrFastForwardIsHeld) {
  Press({kFastSearch});
  EXPECT_TRUE(state().FastSearchOn);
  // With fast search on, Rewind sends 22 22 53 42 instead of its usual 20 31, and the channel's
  // knob mode becomes 3.
  Press({kRewind});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 22 22 53 42", "LIST3 22 22 53 42"}));
  EXPECT_EQ(written_, QStringList{QStringLiteral("02 03 4D 03 02 03")});
  EXPECT_EQ(tables_.KnobMode[3], 3);
  commands_.lines.clear();
  // The first empty record is the release and sends the standstill; the second shows that it is
  // sent once and not repeated while no key is down.
  Press({});
  Press({});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 21 12 00", "LIST3 21 12 00"}));

  commands_.lines.clear();
  // Both searches start in one record, Rewind's before Fast Forward's, and each goes to the
  // channel and then to LIST3.
  Press({kRewind, kFastForward});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 22 22 53 42", "LIST3 22 22 53 42", "CH3 22 12 53 42",
                                          "LIST3 22 12 53 42"}));
  EXPECT_TRUE(state().SpeedPlayActive);

  // Fast forward still held in a further record: the Rewind-up rule stops first.
  commands_.lines.clear();
  Press({kFastForward, kDigit1});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 21 12 00", "LIST3 21 12 00", "CH3 22 12 53 42",
                                          "LIST3 22 12 53 42"}));
}

// The button lighting follows the bindings: each window that shows channel 3 gets its Start button
// lit, whichever kind of window it is.
TEST_F(PanelServerKeysTest, WithoutFastSearchRewindIsTheStartButtonAndLightsIt) {
  bindings_.ServerWindowChannel[1] = 3;
  bindings_.RundownPanelChannel[2][4] = 3;
  bindings_.MediaListPanelChannel[5] = 3;
  bindings_.ShotBoxWindowOpen = true;
  bindings_.ShotBoxProgramChannel[1] = 3;
  Press({kRewind});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 31", "LIST3 20 31"}));
  EXPECT_EQ(views_.lines, (QStringList{"ServerWindow1 Start", "Rundown2.4 Start",
                                       "MediaList5 Start", "ShotBox1 Start"}));
  views_.lines.clear();
  // The shot box is still bound to channel 3 but gets no line here: Play Reverse lights buttons in
  // the other three kinds of window only.
  Press({kPlayReverse});
  EXPECT_EQ(views_.lines, (QStringList{"ServerWindow1 PlayReverse", "Rundown2.4 PlayReverse",
                                       "MediaList5 PlayReverse"}));
}

TEST_F(PanelServerKeysTest, PlayResumesWhenItCanAndRepeatsOnThePartner) {
  // A non-zero protect channel makes Play repeat on LIST3. The first, urgent 20 01 goes to the
  // channel alone; only 20 60 and the second 20 01 are repeated.
  settings_.ServerChannelSettings[3].ProtectChannel = 4;
  Press({kPlay});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 01 urgent", "CH3 20 60", "CH3 20 01",
                                          "LIST3 20 60", "LIST3 20 01"}));
  commands_.lines.clear();
  SetChannelStatus(3, {{3, 0}});  // stopped in a clip it can resume
  // Channel 4 is the protect channel and is made resumable as well, so both sides get the single
  // C0 02 in place of the longer start sequence.
  SetChannelStatus(4, {{3, 0}});
  Press({kPlay});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 C0 02", "LIST3 C0 02"}));
  // While recording it cannot resume.
  commands_.lines.clear();
  // The resumable flag is still set beside the recording flag, so this shows that recording
  // overrules it and brings back the full start sequence.
  SetChannelStatus(3, {{3, 0}, {1, 1}});
  settings_.ServerChannelSettings[3].ProtectChannel = 0;
  Press({kPlay});
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 01 urgent", "CH3 20 60", "CH3 20 01"}));
}

// An active replay window takes over the channel's own commands, but Play's repeat on the protect
// partner still goes over the link as LIST3 lines.
TEST_F(PanelServerKeysTest, ReplayWindowTakesTransportAndItsButtons) {
  windows_.replay_active = true;
  settings_.ServerChannelSettings[3].ProtectChannel = 4;
  Press({kPlay});
  EXPECT_EQ(windows_.lines, (QStringList{"Replay Transport 20 01 0 urgent",
                                         "Replay Transport 20 60 0", "Replay Transport 20 01 0"}));
  EXPECT_EQ(commands_.lines, (QStringList{"LIST3 20 60", "LIST3 20 01"}));
  Clear();
  Press({kJog});
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Replay Transport 21 11 00 0 set-mark-in")});
  Clear();
  // Eight keys give eight lines in handling order, not in the order listed. Escape is the one that
  // logs GangCue, ahead of Cue's GotoIn, and Next Bank becomes a DOWN keystroke in the clip grid.
  Press({kDigit4, kNextBank, kCue, kMarkOut, kRecall, kGotoLive, kEscape, kSelectC});
  EXPECT_EQ(windows_.lines,
            (QStringList{"Replay ClipBox {4}", "Replay Click GotoLive", "Replay ClipGrid {DOWN}",
                         "Replay Click RecallClip", "Replay GangCue", "Replay Click GotoIn",
                         "Replay Click MarkOut", "Replay Select 3"}));
  EXPECT_TRUE(state().PanelFlash[kFlashNextBank]);
  EXPECT_TRUE(state().PanelFlash[kFlashCue]);
  EXPECT_TRUE(state().PanelFlash[kFlashMarkOut]);
  EXPECT_TRUE(state().PanelFlash[kFlashRecall]);
  EXPECT_TRUE(events_.contains(QStringLiteral("FlashButton")));
  EXPECT_TRUE(commands_.lines.isEmpty());
}

// Bank mode and the replay window compete here. Cue goes to the window, yet the digit picks bank 4
// and does not reach the clip box as it does outside bank mode.
TEST_F(PanelServerKeysTest, ReplayWindowsCueIsNeverTheBankCue) {
  windows_.replay_active = true;
  state().PanelDisplayMode = kPanelBankMode;
  Press({kCue, kDigit4});
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Replay Click GotoIn")});
  EXPECT_EQ(state().FastCueBank[3], 4);  // in bank mode the digit chose a bank
}

TEST_F(PanelServerKeysTest, KeyLockEndsTheRecordAtItsFirstTransportKey) {
  settings_.ServerChannelSettings[3].KeyLock = true;
  state().PanelDisplayMode = kPanelBankMode;
  // Digits are handled before transport, so bank 1 is chosen before the locked Stop ends the
  // record. Mark Out comes later and is never reached, which is why no QueueBankMarks appears in
  // the events.
  Press({kDigit1, kStop, kMarkOut});
  EXPECT_EQ(state().FastCueBank[3], 1);
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(events_, (QStringList{"CheckPrivilege", "SyncBank 3"}));
  // A digit typed into the entry is not stored when a locked key ends the record.
  Clear();
  state().PanelDisplayMode = kPanelEntryMode;
  Press({kDigit1, kJog});
  // The typed digit is held as a working value until the end of the record. Jog ends it early, so
  // bank 1 keeps its zero time code.
  EXPECT_EQ(Bank(1), QStringLiteral("00:00:00;00"));
}

TEST_F(PanelServerKeysTest, WithoutThePrivilegeNothingHappens) {
  privilege_ = false;
  // The keys belong to different steps of the record, so the checks show that the privilege is
  // asked for before any of them runs.
  Press({kStop, kBankDisplay, kFastSearch});
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(state().PanelDisplayMode, kPanelShowsDevice);
  EXPECT_FALSE(state().FastSearchOn);
}

TEST_F(PanelServerKeysTest, TwoDigitBanksWithinHalfASecond) {
  state().PanelDisplayMode = kPanelBankMode;
  struct Step {
    // Time since the previous step, not since the start of the test.
    std::int64_t advance_ms;
    PanelKey key;
    int bank;
  };
  // The half second runs from the first digit: 1 at 0 ms, 2 at 200 ms gives 12, and 3 at 300 ms
  // gives 13, still using the 1. At 600 ms the 1 has expired, so 3 stands alone. A refused 25
  // leaves bank 2 selected and does not fall back to 5.
  const std::vector<Step> steps = {
      {0, kDigit1, 1},   {200, kDigit2, 12}, {100, kDigit3, 13},  // 1 is still pending
      {300, kDigit3, 3},                                          // 600 ms: a new number
      {600, kDigit2, 2}, {100, kDigit5, 2},                       // 25 is no bank
      {600, kDigit0, 0}, {100, kDigit7, 7},                       // 0 leaves nothing pending
  };
  for (const Step& s : steps) {
    Advance(s.advance_ms);
    Press({s.key});
    EXPECT_EQ(state().FastCueBank[3], s.bank) << "after " << s.key;
  }
}

TEST_F(PanelServerKeysTest, BankKeysWrapAndMoveTheActiveFastMark) {
  state().PanelDisplayMode = kPanelBankMode;
  // Banks run from 0 to 20 and wrap both ways: one back from 0 is 20, one on from 20 is 0.
  Press({kPreviousBank});
  EXPECT_EQ(state().FastCueBank[3], 20);
  Press({kNextBank});
  EXPECT_EQ(state().FastCueBank[3], 0);
  windows_.fast_mark_active[2] = true;
  windows_.active_mark[2] = 4;
  // Stepping from 11 to 12 leaves the tool's mark at 4, because a fast mark tool does not follow
  // the higher banks. From 6 to 7 it does follow, and mark 7 becomes active.
  state().FastCueBank[3] = 11;
  Press({kNextBank});
  EXPECT_EQ(windows_.active_mark[2], 4);
  state().FastCueBank[3] = 6;
  windows_.lines.clear();
  Press({kNextBank});
  EXPECT_EQ(windows_.active_mark[2], 7);
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("FastMark2 SetActive 7")});
}

TEST_F(PanelServerKeysTest, TimeCodeEntryTypesIntoTheSelectedBank) {
  state().FastCueBank[3] = 4;
  Press({kTimecodeEntry});
  EXPECT_EQ(state().PanelDisplayMode, kPanelEntryMode);
  EXPECT_EQ(state().PanelEntryCaret, 0);
  // Eight digits fill eleven characters because the caret skips the separators. Filling the last
  // place puts the caret at 11, returns the panel to bank mode and queues the bank marks.
  for (PanelKey d : {kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit1, kDigit2}) {
    Press({d});
  }
  EXPECT_EQ(Bank(4), QStringLiteral("12:34:56;12"));
  EXPECT_EQ(state().PanelEntryCaret, 11);
  EXPECT_EQ(state().PanelDisplayMode, kPanelBankMode);
  EXPECT_TRUE(events_.contains(QStringLiteral("QueueBankMarks 3")));

  // A digit the time-code rules refuse leaves the text, which is still stored.
  Press({kTimecodeEntry});
  // Set after the entry key, which puts the caret back to 0. Position 9 is the tens digit of the
  // frames, where a 7 can never be valid.
  state().PanelEntryCaret = 9;
  Bank(4) = QStringLiteral("01:02:03;04");
  Press({kDigit7});
  EXPECT_EQ(Bank(4), QStringLiteral("01:02:03;04"));
  EXPECT_EQ(state().PanelEntryCaret, 9);
  // Enter steps over the digit under the caret.
  Press({kEnter});
  EXPECT_EQ(state().PanelEntryCaret, 10);
  // Clear zeroes the text and the caret but stays in entry mode, so typing can start again at
  // once.
  Press({kClear});
  EXPECT_EQ(Bank(4), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(state().PanelEntryCaret, 0);
  EXPECT_EQ(state().PanelDisplayMode, kPanelEntryMode);
}

// Bank Display and Escape return to 0 from either other mode, while Time-code Entry moves between
// 2 and 1 and does not go back to 0.
TEST_F(PanelServerKeysTest, DisplayModeMoves) {
  struct Step {
    std::int16_t from;
    PanelKey key;
    std::int16_t to;
  };
  for (const Step& s : std::vector<Step>{{0, kBankDisplay, 1},
                                         {1, kBankDisplay, 0},
                                         {2, kBankDisplay, 0},
                                         {0, kTimecodeEntry, 2},
                                         {1, kTimecodeEntry, 2},
                                         {2, kTimecodeEntry, 1},
                                         {1, kEscape, 0},
                                         {2, kEscape, 0}}) {
    state().PanelDisplayMode = s.from;
    Press({s.key});
    EXPECT_EQ(state().PanelDisplayMode, s.to) << s.from << " " << s.key;
  }
}

TEST_F(PanelServerKeysTest, CueAndMarkOutInBankMode) {
  state().PanelDisplayMode = kPanelBankMode;
  state().FastCueBank[3] = 2;
  Bank(2) = QStringLiteral("01:02:03;04");
  Press({kCue});
  // The time code is sent back to front, frames first: 01:02:03;04 becomes 04 03 02 01 after the
  // command bytes 24 31.
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 24 31 04 03 02 01", "LIST3 24 31 04 03 02 01"}));
  commands_.lines.clear();
  SetChannelStatus(3, {{1, 1}});  // recording
  Press({kCue});
  EXPECT_TRUE(commands_.lines.isEmpty());
  link_.Link(3).CurrentTimecode = QStringLiteral("09:08:07;06");
  Clear();
  Press({kMarkOut});
  EXPECT_EQ(Bank(2), QStringLiteral("09:08:07;06"));
  EXPECT_EQ(events_, (QStringList{"CheckPrivilege", "QueueBankMarks 3", "SyncBank 3"}));
  // Without a current time code, Mark Out stores the zero time code and not an empty string, so
  // the bank's text keeps its fixed form.
  link_.Link(3).CurrentTimecode.clear();
  Press({kMarkOut});
  EXPECT_EQ(Bank(2), QStringLiteral("00:00:00;00"));
  // Outside bank mode Cue does nothing.
  commands_.lines.clear();
  SetChannelStatus(3, {});
  state().PanelDisplayMode = kPanelEntryMode;
  Press({kCue});
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(PanelServerKeysTest, PackageBuilderKeypadWhenEngaged) {
  bindings_.PackageWindowOpen = true;
  bindings_.PackageProgramList = 2;
  // The builder is engaged when its selected program list, here 2, plays on the knob's channel.
  bindings_.PackageProgramChannel[2] = 3;
  windows_.package_focus_area = 3;
  Press({kDigit0, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
         kEnter, kClear});
  EXPECT_EQ(windows_.lines,
            (QStringList{"Package AddItem 3", "Package Keys {DOWN}", "Package AddItem 4",
                         "Package Keys +{TAB}", "Package Keys {TAB}", "Package AddItem 6",
                         "Package Keys {UP}", "Package Command 3", "Package Keys {INSERT}",
                         "Package Keys {ENTER}", "Package Keys {DEL}"}));
  windows_.lines.clear();
  // The focus area changes what the keypad does: in area 3 it also sends editing keystrokes, in
  // area 1 digit 0 and Enter only add items.
  windows_.package_focus_area = 1;
  windows_.package_online[2] = true;
  Press({kDigit0, kEnter, kGotoLive, kSaveClip, kCue, kMarkIn, kMarkOut, kEscape});
  EXPECT_EQ(windows_.lines,
            (QStringList{"Package AddItem 2", "Package AddItem 1", "Package Command 1",
                         "Package Command 10", "Package AddItem 6", "Package AddItem 7",
                         "Package AddItem 3", "Package AddItem 4"}));
  // In bank mode the digits choose banks; the marks still go to the builder.
  windows_.lines.clear();
  state().PanelDisplayMode = kPanelBankMode;
  Press({kDigit8, kCue});
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Package AddItem 7")});
  EXPECT_EQ(state().FastCueBank[3], 8);
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(PanelServerKeysTest, FastMarkToolsTakeMarksInTurn) {
  windows_.fast_mark_active[2] = true;
  windows_.active_mark[2] = 9;
  Press({kMarkIn});
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("FastMark2 TakeMark 9")});
  // Mark 9 is the last, so taking it wraps the active mark to 0, and the channel's cue bank is 0
  // as well.
  EXPECT_EQ(windows_.active_mark[2], 0);
  EXPECT_EQ(state().FastCueBank[3], 0);
  windows_.lines.clear();
  // A negative active mark is cued as mark 0. Of the four keys pressed, Save Clip logs nothing for
  // the tool.
  windows_.active_mark[2] = -3;
  state().PanelDisplayMode = kPanelBankMode;
  Press({kCue, kMarkOut, kGotoLive, kSaveClip});
  EXPECT_EQ(windows_.lines,
            (QStringList{"FastMark2 GotoLive", "FastMark2 Cue 0", "FastMark2 MarkOut"}));
  EXPECT_TRUE(commands_.lines.isEmpty());  // both keys were taken: no bank cue, no bank store
}

TEST_F(PanelServerKeysTest, SelectKeysPickTheKnobsChannelFromTheWindowInFront) {
  windows_.rundown_active[3] = true;
  bindings_.RundownPanelChannel[3][2] = 9;
  // The first index of the rundown binding is the window and the second the panel. Select C means
  // panel 3, which has no channel, so the knob stays on channel 3.
  Press({kSelectC});  // panel C empty
  EXPECT_EQ(state().Device, 3);
  Press({kSelectB});
  EXPECT_EQ(state().Device, 9);
  EXPECT_EQ(state().PlaylistKnobChannel[3], 9);
  windows_.rundown_active[3] = false;

  // The package builder with the mix option: the knob takes program 2 without a display update.
  windows_.package_active = true;
  windows_.package_mix = true;
  bindings_.PackageProgramChannel[2] = 11;
  written_.clear();
  area_->server_keys().Handle(KeysDown({kSelectB}));
  EXPECT_EQ(state().Device, 11);
  EXPECT_TRUE(written_.isEmpty());
  windows_.package_mix = false;
  windows_.lines.clear();
  // Without the mix option, Select only changes the builder's program list and refreshes the
  // window.
  area_->server_keys().Handle(KeysDown({kSelectA}));
  EXPECT_EQ(bindings_.PackageProgramList, 1);
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Package Refresh")});

  // A fast mark tool with a play channel is given the focus.
  windows_.package_active = false;
  windows_.fast_mark_active[1] = true;
  bindings_.FastMarkPlayChannel[4] = 2;
  windows_.lines.clear();
  // Two Select keys are down, but only tool 4 has a play channel, so only that one gets the focus.
  area_->server_keys().Handle(KeysDown({kSelectD, kSelectC}));
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("FastMark4 Focus")});
}

TEST_F(PanelServerKeysTest, MediaListTellsSingleFromDoublePresses) {
  windows_.media_list_active = true;
  bindings_.MediaListPanelChannel[2] = 12;
  bindings_.MediaListPanelChannel[6] = 16;
  // A single press has to wait 250 ms, since a second one would change its meaning: B alone is
  // panel 2, B twice is panel 6, four further on. The steps of 249 and 1 ms pin the exact moment.
  Press({kSelectB});
  EXPECT_EQ(state().Device, 3);
  Advance(249);
  EXPECT_EQ(state().Device, 3);
  Advance(1);
  EXPECT_EQ(state().Device, 12);
  EXPECT_EQ(state().MediaListKnobChannel, 12);
  // Twice within 250 ms: panel 6 at once, and nothing when the timer would have fired.
  area_->server_keys().Handle(KeysDown({kSelectB}));
  Advance(100);
  area_->server_keys().Handle(KeysDown({kSelectB}));
  EXPECT_EQ(state().Device, 16);
  // Runs well past the first press's 250 ms. If its timer were still pending, the knob would jump
  // back from 16 to panel 2's channel 12.
  Advance(500);
  EXPECT_EQ(state().Device, 16);
}

}  // namespace
}  // namespace devices
