#include "console/devices/panel_frames.h"

#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <vector>

namespace devices {
namespace {

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

std::set<int> DownKeys(const PanelKeyRecord& keys) {
  std::set<int> down;
  for (int n = 0; n < kPanelKeyCount; ++n) {
    if (keys[static_cast<size_t>(n)]) down.insert(n);
  }
  return down;
}

QByteArray Keys(int k1, int k2) {
  QByteArray b;
  b += char(k1);
  b += char(k2);
  return b;
}

// The panel's matrix as its maker draws it: row (key byte 1 bit) by column (key byte 2 bit);
// -1 where no key sits.
constexpr int kMatrix[8][5] = {
    {kCue, kRewind, kTimecodeEntry, kSelectA, kDigit8},
    {kMarkIn, kFastForward, kGotoLive, kSelectB, kDigit5},
    {kMarkOut, kStop, kPreviousBank, kSelectC, kDigit9},
    {kShuttle, kPlay, kBankDisplay, kSelectD, kDigit6},
    {kEscape, kSaveClip, -1, kDigit7, kDigit2},
    {kJog, kPlayReverse, kNextBank, kDigit4, kDigit3},
    {kFastSearch, kPause, kRecall, kDigit1, kDigit0},
    {kVar, -1, -1, kEnter, kClear},
};

TEST(PanelKeysTest, EveryCrossingOfTheMatrixGivesItsKeyAlone) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const std::set<int> down = DownKeys(DecodePanelKeys(Keys(1 << row, 1 << column)));
      if (column >= 5 || kMatrix[row][column] < 0) {
        EXPECT_TRUE(down.empty()) << "row " << row << " column " << column;
      } else {
        EXPECT_EQ(down, std::set<int>{kMatrix[row][column]}) << "row " << row << " col " << column;
      }
    }
  }
}

TEST(PanelKeysTest, SeveralKeysSetTheirCrossingsAndShortDataGivesNothing) {
  EXPECT_TRUE(DownKeys(DecodePanelKeys(Keys(0, 0))).empty());
  EXPECT_TRUE(DownKeys(DecodePanelKeys(Keys(0xFF, 0xE0))).empty());
  EXPECT_EQ(DownKeys(DecodePanelKeys(Keys(0x03, 0x03))),
            (std::set<int>{kCue, kRewind, kMarkIn, kFastForward}));
  EXPECT_EQ(DownKeys(DecodePanelKeys(Keys(0xFF, 0x1F))).size(), size_t{kPanelKeyCount});
  EXPECT_TRUE(DownKeys(DecodePanelKeys(QByteArray("\x01", 1))).empty());
  EXPECT_TRUE(DownKeys(DecodePanelKeys(QByteArray())).empty());
}

TEST(PanelFramesTest, ModeFrameSetsTheWheelMode) {
  struct Case {
    bool jog, var;
    const char* frame;
    int mode;
  };
  for (const Case& c : std::vector<Case>{{false, false, "02 03 4D 03 00 03", 0},
                                         {true, false, "02 03 4D 01 01 03", 1},
                                         {false, true, "02 03 4D 03 02 03", 2},
                                         {true, true, "02 03 4D 03 02 03", 2}}) {
    std::int16_t mode = 7;
    EXPECT_EQ(Hex(BuildPanelModeFrame(c.jog, c.var, mode)), QString::fromLatin1(c.frame));
    EXPECT_EQ(mode, c.mode);
  }
}

TEST(PanelFramesTest, DisplayFrameCentresTheTrimmedText) {
  struct Case {
    QString text;
    QByteArray field;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("AB"), QByteArray(9, ' ') + "AB" + QByteArray(9, ' ')},
      {QStringLiteral("  x  "), QByteArray(10, ' ') + "x" + QByteArray(9, ' ')},
      {QStringLiteral("ABC"), QByteArray(9, ' ') + "ABC" + QByteArray(8, ' ')},
      {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRST"},
      {QString(), QByteArray(20, ' ')},
  };
  for (const Case& c : cases) {
    const QByteArray frame = BuildPanelDisplayFrame(c.text, 2);
    ASSERT_EQ(frame.size(), 25);
    EXPECT_EQ(frame.left(4), QByteArray("\x02\x16\x44\x02", 4));
    EXPECT_EQ(frame.mid(4, 20), c.field) << c.text.toStdString();
    EXPECT_EQ(frame.back(), '\x03');
  }
}

TEST(PanelFramesTest, LampFramePutsEachLampOnItsBit) {
  // (lamp, byte A/B/C as 0..2, bit) as the panel's lamp table gives them.
  struct Case {
    int lamp, byte, bit;
  };
  const std::vector<Case> table = {
      {kRewind, 0, 0},   {kFastForward, 0, 1}, {kStop, 0, 2},          {kPlay, 0, 3},
      {kVar, 0, 4},      {kGotoLive, 0, 5},    {kSelectA, 0, 6},       {kPlayReverse, 0, 7},
      {kPause, 1, 0},    {kSelectB, 1, 1},     {kTimecodeEntry, 1, 2}, {kPreviousBank, 1, 3},
      {kNextBank, 1, 4}, {kRecall, 1, 5},      {kBankDisplay, 1, 6},   {kEscape, 1, 7},
      {kJog, 2, 0},      {kShuttle, 2, 1},     {kCue, 2, 2},           {kMarkIn, 2, 3},
      {kMarkOut, 2, 4},  {kFastSearch, 2, 5},  {kSelectC, 2, 6},       {kSelectD, 2, 7},
  };
  ASSERT_EQ(table.size(), size_t{kPanelLampCount});
  PanelLampRecord none{};
  EXPECT_EQ(Hex(BuildPanelLampFrame(none)), QStringLiteral("02 04 4C 00 00 00 03"));
  for (const Case& c : table) {
    PanelLampRecord lamps{};
    lamps[static_cast<size_t>(c.lamp)] = true;
    QByteArray expected("\x02\x04L\x00\x00\x00\x03", 7);
    expected[3 + c.byte] = char(1 << c.bit);
    EXPECT_EQ(BuildPanelLampFrame(lamps), expected) << "lamp " << c.lamp;
  }
}

TEST(PanelFramesTest, WheelByteGivesStepAndSpeedIndex) {
  // The panel's wheel table: first value of each span, last value, step, speed index.
  struct Span {
    int first, last, step, index;
  };
  const std::vector<Span> spans = {
      {0, 0, 0, 1},       {1, 2, 1, 2},       {3, 4, 2, 3},       {5, 6, 3, 4},
      {7, 8, 4, 5},       {9, 10, 5, 6},      {11, 12, 6, 7},     {13, 14, 7, 8},
      {15, 15, 8, 9},     {16, 127, 9, 10},   {128, 240, -9, 12}, {241, 241, -8, 13},
      {242, 243, -7, 14}, {244, 245, -6, 15}, {246, 247, -5, 16}, {248, 249, -4, 17},
      {250, 251, -3, 18}, {252, 253, -2, 19}, {254, 255, -1, 20},
  };
  int covered = 0;
  for (const Span& s : spans) {
    for (int w = s.first; w <= s.last; ++w, ++covered) {
      EXPECT_EQ(PanelWheelFromByte(std::uint8_t(w)), (PanelWheelValue{s.step, s.index}))
          << "w " << w;
    }
  }
  EXPECT_EQ(covered, 256);
}

TEST(KnobMessagesTest, ShuttleRingPositionsGiveTheirSpeedIndex) {
  struct Span {
    int first, last, index;
  };
  const std::vector<Span> spans = {
      {0, 0, 1},      {1, 3, 2},      {4, 6, 3},      {7, 9, 4},      {10, 13, 5},
      {14, 17, 6},    {18, 21, 7},    {22, 25, 8},    {26, 29, 9},    {30, 40, 10},
      {41, 89, 0},    {90, 98, 12},   {99, 102, 13},  {103, 106, 14}, {107, 110, 15},
      {111, 114, 16}, {115, 118, 17}, {119, 121, 18}, {122, 124, 19}, {125, 127, 20},
  };
  for (const Span& s : spans) {
    for (int p = s.first; p <= s.last; ++p) EXPECT_EQ(ShuttleRingSpeedIndex(p), s.index) << p;
  }
  EXPECT_EQ(ShuttleRingSpeedIndex(128), 0);
  EXPECT_EQ(ShuttleRingSpeedIndex(-1), 0);
}

TEST(KnobMessagesTest, KeyCodesFollowTheTableNotBitSix) {
  const int plain[20] = {0x00, 0x01, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x6B, 0x0C,
                         0x0D, 0x0E, 0x0F, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};
  const int set[20] = {0x40, 0x41, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C,
                       0x4D, 0x4E, 0x4F, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A};
  for (int key = 0; key < 20; ++key) {
    const auto press = DecodeKnobKeyCode(std::uint8_t(set[key]));
    const auto release = DecodeKnobKeyCode(std::uint8_t(plain[key]));
    ASSERT_TRUE(press && release) << key;
    EXPECT_EQ(press->key, key);
    EXPECT_TRUE(press->pressed);
    EXPECT_EQ(release->key, key);
    EXPECT_FALSE(release->pressed);
  }
  for (int code : {0x0B, 0x42, 0x02, 0x7F, 0x80, 0xFF}) {
    EXPECT_FALSE(DecodeKnobKeyCode(std::uint8_t(code))) << code;
  }
}

TEST(KnobMessagesTest, KnobDisplayFrameIsEighteenBytes) {
  EXPECT_EQ(BuildKnobDisplayFrame(u"CAM 3"),
            QByteArray("\xA0\x00", 2) + "CAM 3" + QByteArray(11, ' '));
  EXPECT_EQ(BuildKnobDisplayFrame(u"ABCDEFGHIJKLMNOPQRS").size(), 18);
}

}  // namespace
}  // namespace devices
