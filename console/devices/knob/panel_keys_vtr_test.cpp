// The panel's keys for a VTR, as key records against the recording device-server sender.

#include "console/devices/knob/knob_test_support.h"

namespace devices {
namespace {

class PanelVtrKeysTest : public KnobTest {
 protected:
  void SetUp() override { Drive(kKnobVtr, 2); }
  void Press(std::initializer_list<PanelKey> keys) { area_->vtr_keys().Handle(KeysDown(keys)); }
  QString& Bank(int bank) { return tables_.VtrCueBanks[2][static_cast<size_t>(bank)]; }
};

TEST_F(PanelVtrKeysTest, TransportAndWheelModesThroughTheDeviceServer) {
  struct Case {
    PanelKey key;
    QString sent;
    int mode;  // VtrKnobMode after the key; -1: unchanged
    QString frame;
  };
  const std::vector<Case> cases = {
      {kRewind, "DS1.2 20 20 40", -1, {}},
      {kFastForward, "DS1.2 20 10 30", -1, {}},
      {kStop, "DS1.2 20 00 20", -1, {}},
      {kPlay, "DS1.2 20 01 21", -1, {}},
      {kVar, "DS1.2 21 12 00 33", 3, "02 03 4D 03 02 03"},
      {kJog, "DS1.2 21 11 00 32", 1, "02 03 4D 01 01 03"},
      {kShuttle, "DS1.2 21 13 00 34", 2, "02 03 4D 03 02 03"},
  };
  for (const Case& c : cases) {
    Clear();
    const int before = state().VtrKnobMode[2];
    Press({c.key});
    EXPECT_EQ(commands_.lines, QStringList{c.sent});
    EXPECT_EQ(state().VtrKnobMode[2], c.mode < 0 ? before : c.mode);
    EXPECT_EQ(written_, c.frame.isEmpty() ? QStringList{} : QStringList{c.frame});
  }
  // Keys without a VTR meaning.
  Clear();
  Press({kSelectA, kRecall, kGotoLive, kPlayReverse, kPause, kFastSearch, kMarkIn, kSaveClip});
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_FALSE(state().FastSearchOn);
}

TEST_F(PanelVtrKeysTest, BanksByNumberAndStep) {
  state().PanelDisplayMode = kPanelBankMode;
  Press({kDigit1});
  Advance(100);
  Press({kDigit5});
  EXPECT_EQ(state().VtrFastCueBank[2], 15);
  Advance(500);
  Press({kDigit2});
  Press({kDigit5});
  EXPECT_EQ(state().VtrFastCueBank[2], 2);
  Advance(500);
  for (auto [key, bank] : {std::pair{kDigit7, 7}, {kDigit8, 8}, {kDigit9, 9}}) {
    Advance(500);
    Press({key});
    EXPECT_EQ(state().VtrFastCueBank[2], bank);
  }
  state().VtrFastCueBank[2] = 20;
  Press({kNextBank});
  EXPECT_EQ(state().VtrFastCueBank[2], 0);
  Press({kPreviousBank});
  EXPECT_EQ(state().VtrFastCueBank[2], 20);
}

TEST_F(PanelVtrKeysTest, EntryCueAndMarkOut) {
  state().VtrFastCueBank[2] = 3;
  Press({kTimecodeEntry});
  for (PanelKey d : {kDigit0, kDigit1, kDigit0, kDigit2, kDigit0, kDigit3, kDigit0, kDigit4}) {
    Press({d});
  }
  EXPECT_EQ(Bank(3), QStringLiteral("01:02:03;04"));
  EXPECT_EQ(state().PanelDisplayMode, kPanelBankMode);
  Press({kCue});
  EXPECT_EQ(commands_.lines, QStringList{QStringLiteral("DS1.2 24 31 04 03 02 01 5F")});
  commands_.lines.clear();
  SetVtrStatus(2, {{1, 1}});  // recording: no cue
  Press({kCue});
  EXPECT_TRUE(commands_.lines.isEmpty());
  vtrs_.SetVtrTimecode(2, QStringLiteral("05:06:07;08"));
  Press({kMarkOut});
  EXPECT_EQ(Bank(3), QStringLiteral("05:06:07;08"));
  Press({kTimecodeEntry});
  Press({kClear});
  EXPECT_EQ(Bank(3), QStringLiteral("00:00:00;00"));
  // Cue outside bank mode does nothing.
  SetVtrStatus(2, {});
  Press({kCue});
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(PanelVtrKeysTest, KeyLockEndsTheRecordBeforeTheMarkIsTaken) {
  settings_.VtrSettings[2].KeyLock = true;
  state().PanelDisplayMode = kPanelBankMode;
  vtrs_.SetVtrTimecode(2, QStringLiteral("05:06:07;08"));
  Press({kStop, kMarkOut});
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(Bank(0), QStringLiteral("00:00:00;00"));
  privilege_ = false;
  settings_.VtrSettings[2].KeyLock = false;
  Press({kStop});
  EXPECT_TRUE(commands_.lines.isEmpty());
}

}  // namespace
}  // namespace devices
