/*
 * Checks the path from raw status bytes to flags, text and pictures, and the path from a soft key
 * to a view call or a queued device command, along with the checksum and router take text. The
 * decoding tests feed a VtrStatusTable directly. The menu tests share a fixture with a recording
 * transport and recording views, so they compare what was sent and shown without sockets or
 * windows.
 */
#include "console/devices/vtr_status.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "console/devices/devices_test_support.h"
#include "console/devices/nine_pin.h"
#include "console/devices/vtr_menu.h"
#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace devices {
namespace {

TEST(NinePinTest, ChecksumIsTheByteSumModulo256) {
  EXPECT_EQ(AppendNinePinChecksum(Bytes({0x61, 0x0C, 0x03})), Bytes({0x61, 0x0C, 0x03, 0x70}));
  EXPECT_EQ(AppendNinePinChecksum(Bytes({0x20, 0x01})), Bytes({0x20, 0x01, 0x21}));
  // F0h + 10h is 100h, which wraps to 00h; the next case sums to 201h and leaves 01h.
  EXPECT_EQ(AppendNinePinChecksum(Bytes({0xF0, 0x10})), Bytes({0xF0, 0x10, 0x00}));
  EXPECT_EQ(AppendNinePinChecksum(Bytes({0xFF, 0xFF, 0x03})), Bytes({0xFF, 0xFF, 0x03, 0x01}));
  // An empty command stays empty and gets no checksum byte.
  EXPECT_EQ(AppendNinePinChecksum(QByteArray()), QByteArray());
}

// The 34 characters are 2 for "C ", 8 levels, 4 + 4 digits and 8 + 8 for the labels. Labels left
// out become 16 spaces.
TEST(RouterTakeTest, ThirtyFourCharactersWithLevelsNumbersAndLabels) {
  EXPECT_EQ(router_names::BuildRouterTakeText(router_names::kSwitcherTakeLevels, 12, 7),
            QByteArray("C 1110000000120007") + QByteArray(16, ' '));
  // The parentheses of "(OUT 1)" are dropped before the label is padded to eight.
  EXPECT_EQ(router_names::BuildRouterTakeText(router_names::kAllRouterLevels, 5, 12, u"SRV 5",
                                              u"(OUT 1)"),
            QByteArray("C 1111111100050012SRV 5   OUT 1   "));
  router_names::RouterLevels levels{};
  levels[7] = true;
  // A five-digit source is not cut, so this text grows to 35 characters. The accented letter takes
  // one byte, E9h, which keeps its label at eight.
  EXPECT_EQ(router_names::BuildRouterTakeText(levels, 12345, 1, u"Caf\u00e9", u""),
            QByteArray("C 0000000112345") + "0001Caf\xe9    " + QByteArray(8, ' '));
}

// Status bytes 0..10 from a few (index, value) pairs.
QByteArray Status(std::initializer_list<std::pair<int, int>> set) {
  QByteArray b(11, '\0');
  for (auto [index, value] : set) b[index] = static_cast<char>(value);
  return b;
}

// Several cases set more than one flag to pin the precedence: 21h in byte 0 with 01h in byte 1
// sets TapeOut, Local and Play, and the text is "Playing".
TEST(VtrStatusTest, DecodingAndStatusTextPrecedence) {
  const struct {
    QByteArray bytes;
    const char* text;
  } cases[] = {
      {Status({{1, 0x20}, {2, 0x01}}), "Stopped"},
      {Status({{2, 0x04}}), "Reverse"},
      {Status({}), "Forward"},
      {Status({{1, 0x04}, {2, 0x04}}), "Fast Forward"},
      {Status({{1, 0x0C}}), "Rewind"},
      {Status({{1, 0x08}, {2, 0x02}}), "Still"},
      {Status({{0, 0x20}, {1, 0x20}}), "NO-TAPE"},
      {Status({{0, 0x21}, {1, 0x20}}), "Local"},
      {Status({{0, 0x21}, {1, 0x01}}), "Playing"},
      {Status({{1, 0x03}}), "Recording"},
  };
  for (const auto& c : cases) {
    // A fresh table per case keeps the flags of one case from reaching the next.
    VtrStatusTable table;
    table.StoreVtrStatusBytes(4, c.bytes);
    EXPECT_EQ(table.Record(4).StatusText, QString::fromLatin1(c.text)) << c.text;
  }
}

TEST(VtrStatusTest, OnlyChangedBytesAreDecoded) {
  VtrStatusTable table;
  table.StoreVtrStatusBytes(2, Status({{1, 0x20}, {2, 0x01}}));
  EXPECT_TRUE(table.Record(2).Stop);
  EXPECT_TRUE(table.Record(2).CueComplete);

  // Byte 1 from 21h to 01h clears Stop and keeps Play.
  table.StoreVtrStatusBytes(2, Status({{1, 0x21}, {2, 0x01}}));
  table.StoreVtrStatusBytes(2, Status({{1, 0x01}, {2, 0x01}}));
  EXPECT_FALSE(table.Record(2).Stop);
  EXPECT_TRUE(table.Record(2).Play);
  EXPECT_EQ(table.Record(2).StatusText, QStringLiteral("Playing"));

  // Every decoded bit lands in its own flag, and bits not listed stay undecoded.
  VtrStatusTable all;
  // With every bit set, a flag that no table entry feeds would stay false and fail the loop below.
  all.StoreVtrStatusBytes(1, QByteArray(11, '\xFF'));
  const VtrStatusRecord& r = all.Record(1);
  const bool flags[] = {r.TapeOut,   r.Local,      r.Play,      r.Record,    r.FastForward,
                        r.Rewind,    r.Stop,       r.Standby,   r.Eject,     r.CueComplete,
                        r.Still,     r.Reverse,    r.Var,       r.Jog,       r.Shuttle,
                        r.ServoLock, r.Byte3Bit0,  r.Byte3Bit1, r.Byte4Bit0, r.Byte4Bit1,
                        r.Byte4Bit3, r.Byte4Bit4,  r.Byte4Bit6, r.Byte3Bit7, r.Byte5Bit1,
                        r.Byte5Bit0, r.Byte5Bit2,  r.Byte5Bit4, r.Byte5Bit5, r.Byte5Bit6,
                        r.Byte6Bit4, r.Byte6Bit5,  r.Byte6Bit6, r.Byte8Bit0, r.Byte9Bit0,
                        r.Byte9Bit1, r.Byte10Bit0, r.Byte10Bit1};
  for (bool f : flags) EXPECT_TRUE(f);
  // Each byte here is the complement of its decoded bits. Byte 0 feeds flags from bits 5 and 0,
  // mask 21h, so DEh sets all the others and must clear both flags.
  all.StoreVtrStatusBytes(
      1, Bytes({0xDE, 0x40, 0x40, 0x7C, 0xA4, 0x88, 0x8F, 0xFF, 0xFE, 0xFC, 0xFC}));
  // Comparing the whole record catches a single flag left set, as the fields not named here are
  // false.
  EXPECT_EQ(all.Record(1), (VtrStatusRecord{.StatusText = QStringLiteral("Forward")}));
  // Byte 7 feeds no flag, yet its raw value is still kept.
  EXPECT_EQ(all.LastStatusBytes(1)[7], 0xFF);

  // Too few bytes, or no such VTR: nothing changes.
  table.StoreVtrStatusBytes(2, QByteArray(10, '\0'));
  table.StoreVtrStatusBytes(17, QByteArray(11, '\0'));
  // The value 20h would set flags such as TapeOut and Stop if VTR 0 were written.
  table.StoreVtrStatusBytes(0, QByteArray(11, '\x20'));
  EXPECT_TRUE(table.Record(2).Play);
  EXPECT_EQ(table.Record(0), VtrStatusRecord{});
}

TEST(VtrStatusTest, WindowPicturesLampsAndServo) {
  VtrStatusRecord r;
  // With no flag set the buttons are unlit, the servo colour is grey and the lamps show forward
  // motion.
  EXPECT_EQ(BuildVtrWindowPictures(r),
            (VtrWindowPictures{47, 27, 23, 43, 7, 3, 35, 3, 3, 3, 31, 0xC0C0C0, 58, 60, 63}));
  for (bool VtrStatusRecord::*flag :
       {&VtrStatusRecord::Play, &VtrStatusRecord::Record, &VtrStatusRecord::FastForward,
        &VtrStatusRecord::Rewind, &VtrStatusRecord::Stop, &VtrStatusRecord::Standby,
        &VtrStatusRecord::Eject, &VtrStatusRecord::Still, &VtrStatusRecord::Reverse,
        &VtrStatusRecord::Var, &VtrStatusRecord::Jog, &VtrStatusRecord::Shuttle,
        &VtrStatusRecord::ServoLock}) {
    r.*flag = true;
  }
  // Reverse is set here too, but Still and Stop decide the lamps, giving 58, 61, 62. CueComplete
  // is not in the list because no picture depends on it.
  EXPECT_EQ(BuildVtrWindowPictures(r),
            (VtrWindowPictures{48, 28, 24, 44, 8, 4, 36, 4, 4, 4, 32, 0x00FF00, 58, 61, 62}));
  VtrStatusRecord reverse;
  reverse.Reverse = true;
  const VtrWindowPictures p = BuildVtrWindowPictures(reverse);
  EXPECT_EQ((std::array{p.lamp_left, p.lamp_middle, p.lamp_right}), (std::array{59, 60, 62}));
}

// The soft keys of VTR window 3, which shows VTR 6 on network card 2.
class VtrMenuTest : public ::testing::Test {
 protected:
  // Card 2, VTR 6, Number 4 and window 3 all differ, so mixing up two of them would show in the
  // expected values.
  VtrMenuTest() : link_(settings_, clock_, transport_, windows_, vtrs_, views_) {
    auto& v = settings_.VtrSettings[6];
    v.NicCard = 2;
    v.IpAddress = QStringLiteral("10.0.0.5");
    v.Port = QStringLiteral("890");
    v.Number = 4;
    windows_.VtrWindowVtr[3] = 6;
  }

  void Press(int button) { HandleVtrMenuButton(button, 3, windows_, vtrs_, views_, link_); }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  RecordingDeviceTransport transport_;
  VtrWindowTables windows_;
  VtrStatusTable vtrs_;
  RecordingVtrViews views_;
  // Declared last because members are constructed in declaration order and the link is built from
  // the ones above.
  DeviceServerLink link_;
};

TEST_F(VtrMenuTest, LabelsMarksAndGotoCues) {
  Press(0);
  EXPECT_EQ(views_.calls.last(), QStringLiteral("VtrWindow3 Menu Main Menu/Goto In/Goto Out/"
                                                "Mark In/Mark Out/Fast Cue/Digitize"));
  Press(3);  // no time from the device server yet
  // The key still sets the mark when the time is empty, so the caption after MarkIn is blank.
  EXPECT_EQ(views_.calls.last(), QStringLiteral("VtrWindow3 MarkIn "));

  views_.mark_in[3] = QStringLiteral("01:02:03;04");
  Press(1);
  // An assertion that stops the test, since the lines below index the first entry.
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0].card, 2);
  EXPECT_EQ(transport_.sent[0].host, QStringLiteral("10.0.0.5"));
  EXPECT_EQ(transport_.sent[0].port, 890);
  // The cue command begins at offset 6 of the datagram, after 01h and 04h. Its checksum 5Fh covers
  // 24h, 31h and the four time bytes, not the two bytes before them.
  EXPECT_EQ(transport_.sent[0].datagram.mid(4),
            Bytes({0x01, 0x04, 0x24, 0x31, 0x04, 0x03, 0x02, 0x01, 0x5F}));
  EXPECT_EQ(transport_.sent[0].datagram.left(3), Bytes({'1', 0, 6}));

  // Goto Out waits behind the unanswered Goto In; a caption that is no time code still goes.
  views_.mark_out[3] = QStringLiteral("garbage");
  Press(2);
  // Reads the waiting message from card 2's queue, at the same offset where the sent datagram held
  // its cue command.
  EXPECT_EQ(link_.Queue(2)[0].Message.mid(6, 2), Bytes({0x24, 0x31}));
}

TEST_F(VtrMenuTest, FastCuePadAndDigitiseWindowHandOvers) {
  Press(5);
  // The first number is the pad's device kind and the second is the VTR shown, not the window
  // number.
  EXPECT_EQ(views_.calls.last(), QStringLiteral("FastCue 0 6"));

  // Taking windows 1 and 2 makes 3 the first free one.
  windows_.SetDigitiseWindowInUse(1, true);
  windows_.SetDigitiseWindowInUse(2, true);
  Press(6);
  EXPECT_EQ(views_.calls.last(), QStringLiteral("OpenDigitise 3"));
  EXPECT_TRUE(windows_.DigitiseWindowInUse(3));
  EXPECT_EQ(windows_.DigitiseSourceVtr, 6);

  for (int i = 1; i <= kDigitiseWindowCount; ++i) windows_.SetDigitiseWindowInUse(i, true);
  // Cleared by hand, because the earlier press left 6 here and a write by the next press has to be
  // visible.
  windows_.DigitiseSourceVtr = 0;
  const auto calls = views_.calls.size();
  Press(6);  // all eight in use: nothing opens, and no VTR is left for the next opener
  EXPECT_EQ(views_.calls.size(), calls);
  EXPECT_EQ(windows_.DigitiseSourceVtr, 0);

  // Button 7 and window 9 each lie one past their range, so neither call may reach the views or
  // the transport.
  HandleVtrMenuButton(7, 3, windows_, vtrs_, views_, link_);
  HandleVtrMenuButton(1, 9, windows_, vtrs_, views_, link_);
  EXPECT_EQ(views_.calls.size(), calls);
  EXPECT_TRUE(transport_.sent.empty());
}

}  // namespace
}  // namespace devices
