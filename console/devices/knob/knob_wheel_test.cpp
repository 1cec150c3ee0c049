// The wheel routines and the T-bar on recording stand-ins and the manual clock.

#include "console/devices/knob/knob_test_support.h"

namespace devices {
namespace {

class KnobWheelTest : public KnobTest {};

TEST_F(KnobWheelTest, AChannelWithoutAModeBecomesShuttleWithThePanelsModeFrame) {
  tables_.KnobMode[4] = 0;
  area_->KnobMoveServerChannel(4, 1, 0);
  EXPECT_EQ(tables_.KnobMode[4], 2);
  EXPECT_EQ(written_, QStringList{QStringLiteral("02 03 4D 03 02 03")});
  // Index 1 is the still position of shuttle, hence the speed byte 00.
  EXPECT_EQ(KnobHex(state().ServerCommand), QStringLiteral("21 13 00"));
  // The jog knob gets no mode frame.
  settings_.SearchKnobType = true;
  state().VtrKnobMode[2] = 0;
  area_->KnobMoveVtr(2, 1, 0);
  EXPECT_EQ(state().VtrKnobMode[2], 2);
  EXPECT_EQ(written_.size(), 1);
  // A VTR command ends in a checksum, the low byte of the sum of the others: 21 + 13 + 00 = 34
  // hex. The server command above goes without one.
  EXPECT_EQ(KnobHex(state().VtrCommand), QStringLiteral("21 13 00 34"));
}

TEST_F(KnobWheelTest, CommandsBySettingsAndModeAndWhatLeavesThemAlone) {
  settings_.SearchKnobJogSpeed = 2;
  tables_.KnobMode[1] = 1;
  area_->KnobMoveServerChannel(1, 5, 12);
  // The first byte, 22, announces two data bytes, so E5 is the second speed byte and not a
  // checksum.
  EXPECT_EQ(KnobHex(state().ServerCommand), QStringLiteral("22 11 5C E5"));
  tables_.KnobMode[1] = 2;
  settings_.SearchKnobRange = 1;
  area_->KnobMoveServerChannel(1, 11, 0);  // index 11: the last command stays
  // Position 25 has no table entry and channel 33 lies beyond the channel count, so neither call
  // replaces the jog command.
  area_->KnobMoveServerChannel(1, 25, 0);
  area_->KnobMoveServerChannel(33, 3, 0);
  EXPECT_EQ(KnobHex(state().ServerCommand), QStringLiteral("22 11 5C E5"));
  area_->KnobMoveServerChannel(1, 20, 0);
  EXPECT_EQ(KnobHex(state().ServerCommand), QStringLiteral("21 23 2F"));
  settings_.SearchKnobRange = 7;  // a setting the tables do not know
  area_->KnobMoveServerChannel(1, 3, 0);
  EXPECT_EQ(KnobHex(state().ServerCommand), QStringLiteral("21 23 2F"));
  state().VtrKnobMode[3] = 3;
  area_->KnobMoveVtr(3, 6, 0);
  EXPECT_EQ(KnobHex(state().VtrCommand), QStringLiteral("21 12 40 73"));
}

TEST_F(KnobWheelTest, OnScreenKnobsOfTheDeviceTurn) {
  bindings_.ServerWindowChannel[2] = 5;
  // The segment window shows channel 5 too, but its kind is not one of the three that turn, so no
  // line is expected for it.
  bindings_.SegmentWindowChannel[2] = 5;
  bindings_.ReplayWindowOpen = true;
  bindings_.ReplayPlayChannel = 5;
  bindings_.PreviewChannel = 5;
  area_->KnobMoveServerChannel(5, 0, 0);
  EXPECT_EQ(views_.lines,
            (QStringList{"ServerWindow2 Knob 1", "ReplayPlay1 Knob 1", "Preview1 Knob 1"}));
  views_.lines.clear();
  // Position 21 is past the last picture, so the knobs stay where they are.
  area_->KnobMoveServerChannel(5, 21, 0);
  EXPECT_TRUE(views_.lines.isEmpty());
  vtr_windows_.VtrWindowVtr[3] = 7;
  vtr_windows_.VtrWindowVtr[6] = 7;
  area_->KnobMoveVtr(7, 14, 0);
  EXPECT_EQ(windows_.lines, (QStringList{"VtrWindow3 Knob 14", "VtrWindow6 Knob 14"}));
}

TEST_F(KnobWheelTest, TBarSendsItsNewestCommandThirtyMillisecondsAfterItsFirstFrame) {
  Drive(kKnobServerChannel, 2);
  area_->wheel().StartServerTBarSpeed(10, true);
  EXPECT_EQ(tables_.KnobMode[2], 3);
  EXPECT_EQ(written_, QStringList{QStringLiteral("02 03 4D 03 02 03")});
  Advance(20);
  // The second frame at 20 ms replaces the command while the timer runs on: nothing at 20 + 9 = 29
  // ms, the send at 30 ms. A restarted timer would send at 50 ms.
  area_->wheel().StartServerTBarSpeed(61, true);
  Advance(9);
  EXPECT_TRUE(commands_.lines.isEmpty());
  Advance(1);
  EXPECT_EQ(commands_.lines, (QStringList{"CH2 21 12 49 A0", "LIST2 21 12 49 A0"}));
  // The command was built for channel 0, so channel 2 keeps its recorded speed.
  EXPECT_EQ(link_.Status()[2].Speed, 0.0);
  Advance(100);
  EXPECT_EQ(commands_.lines.size(), 2);

  // A key-locked channel gets nothing; the replay module's play channels get it while the replay
  // window is active.
  commands_.lines.clear();
  settings_.ServerChannelSettings[2].KeyLock = true;
  area_->wheel().StartServerTBarSpeed(0, true);
  Advance(30);
  EXPECT_TRUE(commands_.lines.isEmpty());
  windows_.replay_active = true;
  // Channel 2 is still key-locked here, which shows that the replay path does not depend on the
  // lock.
  area_->wheel().StartServerTBarSpeed(0, true);
  Advance(30);
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Replay Transport 21 12 00 0")});
}

TEST_F(KnobWheelTest, VtrTBarCarriesItsChecksumWhenSent) {
  Drive(kKnobVtr, 4);
  area_->wheel().StartVtrTBarSpeed(60, true);
  EXPECT_EQ(state().VtrKnobMode[4], 3);
  EXPECT_EQ(KnobHex(state().TBarVtrCommand), QStringLiteral("21 12 40 00"));
  Advance(30);
  // The checksum 21 + 12 + 40 + 00 = 73 hex appears only in what is sent; the stored command above
  // lacks it.
  EXPECT_EQ(commands_.lines, QStringList{QStringLiteral("DS1.4 21 12 40 00 73")});
}

}  // namespace
}  // namespace devices
