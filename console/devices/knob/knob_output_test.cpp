// Device selection, the output queue, the display refresh and the lamp rules, on the recording
// port and the manual clock.

#include "console/devices/knob/knob_test_support.h"

namespace devices {
namespace {

QString DisplayFrame(const QString& text, int line) {
  return KnobHex(BuildPanelDisplayFrame(text, line));
}

class KnobSelectionTest : public KnobTest {};

TEST_F(KnobSelectionTest, JogKnobShowsTheLabelInSixteenCharacters) {
  settings_.SearchKnobType = true;
  settings_.ServerChannelSettings[3].Label = QStringLiteral("CAM 3");
  area_->SelectKnobDevice(kKnobServerChannel, 3);
  ASSERT_EQ(written_.size(), 1);
  EXPECT_EQ(written_[0], KnobHex(QByteArray("\xA0\x00", 2) + "CAM 3" + QByteArray(11, ' ')));
  EXPECT_EQ(state().DeviceKind, kKnobServerChannel);
  EXPECT_EQ(state().Device, 3);
}

TEST_F(KnobSelectionTest, PanelShowsLabelBlankLineAndTheDevicesWheelMode) {
  state().VtrKnobMode[2] = 3;
  area_->SelectKnobDevice(kKnobVtr, 2);
  EXPECT_EQ(written_, (QStringList{DisplayFrame(QStringLiteral("VTR 2"), 1), DisplayFrame({}, 2),
                                   QStringLiteral("02 03 4D 03 02 03")}));
  written_.clear();
  tables_.KnobMode[4] = 1;
  area_->SelectKnobDevice(kKnobServerChannel, 4);
  EXPECT_EQ(written_.back(), QStringLiteral("02 03 4D 01 01 03"));
  EXPECT_EQ(state().PanelWheelMode, 1);
  written_.clear();
  area_->SelectKnobDevice(kKnobRouter, 5);
  EXPECT_EQ(written_, (QStringList{DisplayFrame(QStringLiteral("RTR 5"), 1), DisplayFrame({}, 2)}));
  EXPECT_EQ(state().DeviceKind, kKnobRouter);
}

TEST_F(KnobSelectionTest, OutOfRangeChangesNothingButForgetsWhatWasSent) {
  Drive(kKnobServerChannel, 5);
  state().LastSent.panel_line1 = QStringLiteral("SRV 5");
  for (auto [kind, device] : {std::pair{1, 33}, {2, 17}, {3, 9}, {4, 1}, {0, 0}, {2, -1}}) {
    area_->SelectKnobDevice(kind, device);
    EXPECT_EQ(state().DeviceKind, kKnobServerChannel);
    EXPECT_EQ(state().Device, 5);
  }
  EXPECT_TRUE(written_.isEmpty());
  EXPECT_TRUE(state().LastSent.panel_line1.isEmpty());
}

TEST_F(KnobSelectionTest, PreviewFollowsOnlyWhileItHasAChannel) {
  area_->SelectKnobDevice(kKnobServerChannel, 7);
  EXPECT_TRUE(windows_.lines.isEmpty());
  bindings_.PreviewChannel = 2;
  area_->SelectKnobDevice(kKnobServerChannel, 7);
  area_->SelectKnobDevice(kKnobVtr, 7);
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Preview Select 7 0")});
}

TEST_F(KnobSelectionTest, RouterFollowTakesTheDevicesSourceToTheMonitorOutput) {
  foundation::TestCenterSettings& follow = settings_.TestCenterSettings;
  follow.AutoEnabled = true;
  follow.RouterNumber = 1;
  follow.DestinationOutput = 12;
  follow.DestinationName = QStringLiteral("OUT 1");
  auto& ch5 = settings_.ServerChannelSettings[5];
  ch5.SourceRouter = 1;
  ch5.SourceInput = 5;
  ch5.SourceName = QStringLiteral("SRV 5");
  const QString take = QStringLiteral("DS2.1 C 1111111100050012SRV 5   OUT 1   ");
  area_->SelectKnobDevice(kKnobServerChannel, 5);
  area_->SelectKnobDevice(kKnobServerChannel, 5);
  EXPECT_EQ(commands_.lines, (QStringList{take, take}));

  commands_.lines.clear();
  ch5.SourceName = QStringLiteral("(SRV5)");
  area_->SelectKnobDevice(kKnobServerChannel, 5);
  EXPECT_EQ(commands_.lines,
            QStringList{QStringLiteral("DS2.1 C 1111111100050012SRV5    OUT 1   ")});

  commands_.lines.clear();
  auto& vtr3 = settings_.VtrSettings[3];
  vtr3.SourceRouter = 1;
  vtr3.SourceInput = 17;
  vtr3.SourceName = QStringLiteral("VTR 3");
  area_->SelectKnobDevice(kKnobVtr, 3);
  EXPECT_EQ(commands_.lines,
            QStringList{QStringLiteral("DS2.1 C 1111111100170012VTR 3   OUT 1   ")});

  // Another router, no input, a router as device, or follow off: nothing.
  commands_.lines.clear();
  ch5.SourceRouter = 2;
  area_->SelectKnobDevice(kKnobServerChannel, 5);
  vtr3.SourceInput = 0;
  area_->SelectKnobDevice(kKnobVtr, 3);
  area_->SelectKnobDevice(kKnobRouter, 1);
  follow.AutoEnabled = false;
  ch5.SourceRouter = 1;
  area_->SelectKnobDevice(kKnobServerChannel, 5);
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(KnobSelectionTest, TheMainWindowKeepsTheSelectionAcrossAnotherApplication) {
  Drive(kKnobVtr, 4);
  state().WindowNumber = 2;
  area_->selection().MainWindowDeactivated();
  area_->ShowKnobIdleBanner();
  state().WindowNumber = 0;
  area_->selection().MainWindowActivated();
  EXPECT_EQ(state().DeviceKind, kKnobVtr);
  EXPECT_EQ(state().Device, 4);
  EXPECT_EQ(state().WindowNumber, 2);
}

class KnobQueueTest : public KnobTest {};

TEST_F(KnobQueueTest, EachCallWritesOneFrameInQueueOrder) {
  auto& q = state().OutputQueue;
  for (int i = 1; i <= 5; ++i) q[static_cast<size_t>(i)] = QByteArray(1, char('A' + i - 1));
  area_->QueueKnobOutput("X");  // all five hold frames: X replaces the fifth
  for (int i = 0; i < 5; ++i) area_->QueueKnobOutput({});
  EXPECT_EQ(written_, (QStringList{"41", "42", "43", "44", "58"}));
  for (const QByteArray& slot : q) EXPECT_TRUE(slot.isEmpty());
}

TEST_F(KnobQueueTest, BlankHeadCountsAsFreeAndADisabledKnobWritesNothing) {
  auto& q = state().OutputQueue;
  q[0] = "   ";
  q[2] = "F";
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_, QStringList{"46"});
  settings_.SearchKnobEnabled = false;
  area_->QueueKnobOutput("G");
  area_->SelectKnobDevice(kKnobServerChannel, 1);
  EXPECT_EQ(written_, QStringList{"46"});
  // The selection itself still happens.
  EXPECT_EQ(state().Device, 1);
}

class KnobRefreshTest : public KnobTest {};

TEST_F(KnobRefreshTest, JogKnobShowsLabelAndTimeOnlyWhenChanged) {
  settings_.SearchKnobType = true;
  settings_.ServerChannelSettings[1].Label = QStringLiteral("CAM1");
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");
  Drive(kKnobServerChannel, 1);
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_, QStringList{KnobHex(BuildKnobDisplayFrame(u"CAM1 10:00:00;00"))});
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_.size(), 1);

  settings_.ServerChannelSettings[2].Label = QStringLiteral("CAMERA");
  Drive(kKnobServerChannel, 2);
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_, QStringList{KnobHex(BuildKnobDisplayFrame(u"CAMERA"))});
}

TEST_F(KnobRefreshTest, JogKnobVtrTimeCodeNeedsAWholeTime) {
  settings_.SearchKnobType = true;
  Drive(kKnobVtr, 2);
  state().ShowsTimecode = true;
  area_->QueueKnobOutput({});
  EXPECT_TRUE(written_.isEmpty());
  vtrs_.SetVtrTimecode(2, QStringLiteral("01:02:03;04"));
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_, QStringList{KnobHex(BuildKnobDisplayFrame(u"  01:02:03;04   "))});
  Drive(kKnobRouter, 1);
  area_->QueueKnobOutput({});
  EXPECT_TRUE(written_.isEmpty());
}

TEST_F(KnobRefreshTest, PanelWritesLampsFirstThenBothLinesThenNothing) {
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:10;00");
  SetChannelStatus(3, {{1, 0}});  // playing
  Drive(kKnobServerChannel, 3);
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_, QStringList{QStringLiteral("02 04 4C 08 00 00 03")});
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_.mid(1), (QStringList{DisplayFrame(QStringLiteral("SRV 3"), 1),
                                          DisplayFrame(QStringLiteral("00:00:10;00"), 2)}));
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_.size(), 3);
  // A new time: only the lower line goes again.
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:11;00");
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_.mid(3), QStringList{DisplayFrame(QStringLiteral("00:00:11;00"), 2)});
}

TEST_F(KnobRefreshTest, PanelLinesByDisplayMode) {
  settings_.ServerChannelSettings[3].Label = QStringLiteral("NEWS CHANNEL");
  link_.Link(3).CurrentTimecode = QStringLiteral("10:00:00;00");
  Drive(kKnobServerChannel, 3);
  state().FastCueBank[3] = 5;
  tables_.ChannelCueBanks[3][5] = QStringLiteral("01:23:45;10");
  state().PanelDisplayMode = kPanelBankMode;
  EXPECT_EQ(area_->output().PanelLine1(), QStringLiteral("NEWS CHA 10:00:00;00"));
  EXPECT_EQ(area_->output().PanelLine2(), QStringLiteral("Bank_5 01:23:45;10"));
  state().PanelDisplayMode = kPanelEntryMode;
  state().PanelEntryCaret = 3;
  EXPECT_EQ(area_->output().PanelLine2(), QStringLiteral("Bank_5 01:_3:45;10"));
  tables_.ChannelCueBanks[3][5] = QStringLiteral("bad");
  EXPECT_EQ(area_->output().PanelLine2(), QStringLiteral("bad"));

  Drive(kKnobVtr, 2);
  state().VtrFastCueBank[2] = 20;
  tables_.VtrCueBanks[2][20] = QStringLiteral("00:00:01;00");
  state().PanelDisplayMode = kPanelBankMode;
  EXPECT_EQ(area_->output().PanelLine2(), QStringLiteral("Bank_20 00:00:01;00"));
}

class KnobLampTest : public KnobTest {
 protected:
  // The lit lamps as names of the record's keys, for reading.
  std::set<int> Lit(const PanelLampRecord& lamps) {
    std::set<int> lit;
    for (int n = 0; n < kPanelLampCount; ++n) {
      if (lamps[static_cast<size_t>(n)]) lit.insert(n);
    }
    return lit;
  }
  std::set<int> ServerLamps() { return Lit(area_->output().BuildServerLamps(3)); }
};

TEST_F(KnobLampTest, TransportStillAndRecallFollowTheStatus) {
  struct Case {
    std::vector<std::pair<int, int>> bits;
    std::set<int> lit;
  };
  const std::vector<Case> cases = {
      {{{1, 1}}, {kGotoLive}}, {{{1, 0}}, {kPlay}},        {{{1, 5}}, {kStop}},
      {{{1, 3}}, {kRewind}},   {{{1, 2}}, {kFastForward}}, {{{2, 1}}, {kPause}},
      {{{4, 6}}, {kRecall}},
  };
  for (const Case& c : cases) {
    SetChannelStatus(3, c.bits);
    EXPECT_EQ(ServerLamps(), c.lit);
  }
  windows_.replay_active = true;
  SetChannelStatus(3, {{4, 6}});
  EXPECT_EQ(ServerLamps(), std::set<int>{kGotoLive});
}

TEST_F(KnobLampTest, ModeLampsWaitForAModeKeyWhileAutoProtectIsOn) {
  SetChannelStatus(3, {{2, 5}});  // shuttle
  EXPECT_EQ(ServerLamps(), std::set<int>{});
  settings_.SearchKnobAuto = false;
  EXPECT_EQ(ServerLamps(), std::set<int>{kShuttle});
  settings_.SearchKnobAuto = true;
  // The Var key asked for var: the request is cleared once reported, the lamp stays while the
  // channel stays in var, and goes out with the request when it leaves every mode.
  state().MotionLampActive = true;
  state().MotionLampMode = kMotionLampVar;
  SetChannelStatus(3, {{2, 3}});
  EXPECT_EQ(ServerLamps(), std::set<int>{kVar});
  EXPECT_EQ(state().MotionLampMode, kMotionLampNone);
  EXPECT_EQ(ServerLamps(), std::set<int>{kVar});
  SetChannelStatus(3, {});
  EXPECT_EQ(ServerLamps(), std::set<int>{});
  EXPECT_FALSE(state().MotionLampActive);
}

TEST_F(KnobLampTest, BankModeEntryModeAndFastSearch) {
  state().PanelDisplayMode = kPanelBankMode;
  EXPECT_EQ(ServerLamps(), (std::set<int>{kBankDisplay, kPreviousBank, kNextBank, kCue, kMarkOut}));
  windows_.package_active = true;
  EXPECT_EQ(ServerLamps(), (std::set<int>{kBankDisplay, kPreviousBank, kNextBank}));
  windows_.package_active = false;
  state().PanelDisplayMode = kPanelEntryMode;
  state().FastSearchOn = true;
  EXPECT_EQ(ServerLamps(), (std::set<int>{kTimecodeEntry, kFastSearch}));
}

TEST_F(KnobLampTest, SelectLampsOfTheWindowInFront) {
  windows_.fast_mark_active[2] = true;
  EXPECT_EQ(ServerLamps(), std::set<int>{kSelectB});
  windows_.fast_mark_active[2] = false;
  windows_.rundown_active[2] = true;
  bindings_.RundownPanelChannel[2][3] = 3;
  bindings_.RundownPanelChannel[1][4] = 3;  // not the active rundown
  EXPECT_EQ(ServerLamps(), std::set<int>{kSelectC});
  windows_.rundown_active[2] = false;
  windows_.replay_active = true;
  windows_.angle_selected[1] = windows_.angle_selected[4] = true;
  EXPECT_EQ(ServerLamps(), (std::set<int>{kSelectA, kSelectD}));
}

TEST_F(KnobLampTest, MediaListPanelsFiveToEightBlinkFiveOfElevenRefreshes) {
  windows_.media_list_active = true;
  bindings_.MediaListPanelChannel[6] = 3;
  int lit = 0;
  for (int i = 0; i < 11; ++i) {
    if (ServerLamps().count(kSelectB)) ++lit;
  }
  EXPECT_EQ(lit, 5);
  bindings_.MediaListPanelChannel[2] = 3;
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(ServerLamps().count(kSelectB));
}

TEST_F(KnobLampTest, FlashesAreTakenOnceByTheWindowThatShowsThem) {
  state().PanelFlash[kFlashRecall] = true;
  state().PanelFlash[kFlashMarkIn] = true;
  EXPECT_EQ(ServerLamps(), std::set<int>{});  // no window takes them
  EXPECT_TRUE(state().PanelFlash[kFlashRecall]);
  windows_.fast_mark_active[1] = true;
  EXPECT_EQ(ServerLamps(), (std::set<int>{kSelectA, kMarkIn}));
  EXPECT_FALSE(state().PanelFlash[kFlashMarkIn]);
  EXPECT_TRUE(state().PanelFlash[kFlashRecall]);  // a fast mark tool shows no recall
  windows_.fast_mark_active[1] = false;
  windows_.replay_active = true;
  EXPECT_EQ(ServerLamps(), std::set<int>{kRecall});
  EXPECT_EQ(ServerLamps(), std::set<int>{});
}

TEST_F(KnobLampTest, VtrLampsHaveNoBlinkSelectOrFlash) {
  SetVtrStatus(2, {{1, 1}, {2, 1}, {4, 6}});
  state().PanelDisplayMode = kPanelBankMode;
  state().FastSearchOn = true;
  state().PanelFlash[kFlashCue] = true;
  windows_.fast_mark_active[1] = true;
  windows_.replay_active = true;
  EXPECT_EQ(Lit(area_->output().BuildVtrLamps(2)),
            (std::set<int>{kGotoLive, kPause, kRecall, kBankDisplay, kPreviousBank, kNextBank, kCue,
                           kMarkOut}));
  EXPECT_TRUE(state().PanelFlash[kFlashCue]);
  EXPECT_EQ(state().PanelBlinkCount, 0);
}

TEST_F(KnobRefreshTest, IdleBannerDropsTheSelection) {
  Drive(kKnobServerChannel, 3);
  area_->ShowKnobIdleBanner();
  EXPECT_EQ(written_, (QStringList{DisplayFrame(QStringLiteral("Vortan Desk"), 1),
                                   DisplayFrame(KnobOutput::IdleVersionLine(), 2),
                                   QStringLiteral("02 04 4C 00 00 00 03")}));
  EXPECT_TRUE(KnobOutput::IdleVersionLine().startsWith(QStringLiteral("Quorel V.4.")));
  EXPECT_EQ(state().DeviceKind, kKnobNoDevice);
  // With no device the refresh writes nothing, so the banner stays.
  area_->QueueKnobOutput({});
  EXPECT_EQ(written_.size(), 3);

  written_.clear();
  settings_.SearchKnobType = true;
  area_->ShowKnobIdleBanner();
  EXPECT_EQ(written_, QStringList{KnobHex(BuildKnobDisplayFrame(u"      V.S.      "))});

  written_.clear();
  Drive(kKnobVtr, 1);
  settings_.SearchKnobEnabled = false;
  area_->ShowKnobIdleBanner();
  EXPECT_TRUE(written_.isEmpty());
  EXPECT_EQ(state().DeviceKind, kKnobNoDevice);
}

}  // namespace
}  // namespace devices
