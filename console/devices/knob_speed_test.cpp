#include "console/devices/knob_speed.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "console/serverlink/channel_status_record.h"

namespace devices {
namespace {

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// The speed-index tables row by row: index, server var, server shuttle by range 0/1/2, VTR var,
// VTR shuttle.
struct SpeedRow {
  int index;
  const char* server_var;
  const char* shuttle0;
  const char* shuttle1;
  const char* shuttle2;
  const char* vtr_var;
  const char* vtr_shuttle;
};
const std::vector<SpeedRow>& SpeedRows() {
  static const std::vector<SpeedRow> rows = {
      {1, "21 12 00", "21 13 00", "21 13 00", "21 13 00", "21 12 00 33", "21 13 00 34"},
      {2, "22 12 29 A0", "22 13 20 00", "21 13 2F", "21 13 33", "22 12 29 A0 FD", "22 13 16 5C A7"},
      {3, "22 12 33 43", "22 13 2C BA", "21 13 3C", "21 13 40", "22 12 33 43 AA", "22 13 20 00 55"},
      {4, "22 12 38 E6", "22 13 36 5C", "21 13 46", "21 13 4A", "22 12 38 E6 52", "22 13 2C BA 1B"},
      {5, "22 12 3C E6", "22 13 3F DC", "21 13 4F", "21 13 53", "22 12 3C E6 56", "22 13 36 5C C7"},
      {6, "22 12 3F DC", "22 13 49 A0", "21 13 59", "21 13 5D", "21 12 40 73", "22 13 40 00 75"},
      {7, "22 12 42 86", "22 13 56 5C", "21 13 66", "21 13 6A", "22 12 42 86 FC", "22 13 49 A0 1E"},
      {8, "22 12 44 AB", "21 13 5C", "21 13 6B", "21 13 6F", "22 12 44 AB 23", "22 13 56 5C E7"},
      {9, "22 12 46 86", "21 13 63", "21 13 72", "21 13 76", "22 12 46 86 00", "22 13 60 00 95"},
      {10, "22 12 48 2A", "22 13 6C BA", "21 13 79", "21 13 7F", "22 12 48 2A A6",
       "22 13 6C BA 5B"},
      {12, "22 22 48 2A", "22 23 6C BA", "21 23 79", "21 23 7F", "22 22 48 2A B6",
       "22 23 6C BA 6B"},
      {13, "22 22 46 86", "21 23 63", "21 23 72", "21 23 76", "22 22 46 86 10", "22 23 60 00 A5"},
      {14, "22 22 44 AB", "21 23 5C", "21 23 6B", "21 23 6F", "22 22 44 AB 33", "22 23 56 5C F7"},
      {15, "22 22 42 86", "22 23 56 5C", "21 23 66", "21 23 6A", "22 22 42 86 0C",
       "22 23 49 A0 2E"},
      {16, "22 22 3F DC", "22 23 49 A0", "21 23 59", "21 23 5D", "21 22 40 83", "22 23 40 00 85"},
      {17, "22 22 3C E6", "22 23 3F DC", "21 23 4F", "21 23 53", "22 22 3C E6 66",
       "22 23 36 5C D7"},
      // The VTR's reverse quarter speed carries the checksum its bytes give (2B), as every other
      // row does; a 2D there would make the VTR refuse the command.
      {18, "22 22 38 E6", "22 23 36 5C", "21 23 46", "21 23 4A", "22 22 38 E6 62",
       "22 23 2C BA 2B"},
      {19, "22 22 33 43", "22 23 2C BA", "21 23 3C", "21 23 40", "22 22 33 43 BA",
       "22 23 20 00 65"},
      {20, "22 22 29 A0", "22 23 20 00", "21 23 2F", "21 23 33", "22 22 29 A0 0D",
       "22 23 16 5C B7"},
  };
  return rows;
}

TEST(KnobSpeedTest, EverySpeedIndexRow) {
  for (const SpeedRow& r : SpeedRows()) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(Hex(ServerVarCommand(r.index)), QString::fromLatin1(r.server_var));
    EXPECT_EQ(Hex(ServerShuttleCommand(0, r.index)), QString::fromLatin1(r.shuttle0));
    EXPECT_EQ(Hex(ServerShuttleCommand(1, r.index)), QString::fromLatin1(r.shuttle1));
    EXPECT_EQ(Hex(ServerShuttleCommand(2, r.index)), QString::fromLatin1(r.shuttle2));
    EXPECT_EQ(Hex(VtrVarCommand(r.index)), QString::fromLatin1(r.vtr_var));
    EXPECT_EQ(Hex(VtrShuttleCommand(r.index)), QString::fromLatin1(r.vtr_shuttle));
  }
}

// The jog tables' forward side: step, server slow/medium/fast, VTR.
struct JogRow {
  int step;
  const char* slow;
  const char* medium;
  const char* fast;
  const char* vtr;
};
const std::vector<JogRow>& JogRows() {
  static const std::vector<JogRow> rows = {
      {0, "21 11 00", "21 11 00", "21 11 00", "21 11 00 32"},
      {1, "22 11 16 5C", "22 11 20 00", "22 11 20 00", "22 11 16 5C A5"},
      {2, "22 11 20 00", "22 11 2F 43", "22 11 36 5C", "22 11 1C E6 35"},
      {3, "22 11 29 A0", "22 11 36 5C", "22 11 3F DC", "22 11 20 00 53"},
      {4, "22 11 2F 43", "22 11 38 E6", "22 11 45 A1", "22 11 29 A0 FC"},
      {5, "22 11 33 43", "22 11 3F DC", "22 11 47 C6", "22 11 2F 43 A5"},
      {6, "22 11 36 5C", "22 11 43 1A", "22 11 49 A0", "22 11 33 43 A9"},
      {7, "22 11 38 E6", "22 11 45 A1", "22 11 51 42", "22 11 36 5C C5"},
      {8, "22 11 3C E6", "22 11 47 C6", "22 11 53 42", "22 11 38 E6 51"},
      {9, "22 11 3F DC", "22 11 49 A0", "22 11 5C E5", "22 11 3C E6 55"},
  };
  return rows;
}

// The reverse side: CMD-2 21 in place of 11, and 10 more on the VTR's checksum.
QString Reversed(const char* forward, bool vtr) {
  QByteArray b = QByteArray::fromHex(QByteArray(forward));
  if (b.size() > 3) {
    b[1] = char(0x21);
    if (vtr) b[b.size() - 1] = char(static_cast<std::uint8_t>(b.back()) + 0x10);
  }
  return Hex(b);
}

TEST(KnobSpeedTest, EveryJogStepBothWays) {
  for (const JogRow& r : JogRows()) {
    SCOPED_TRACE(r.step);
    EXPECT_EQ(Hex(ServerJogCommand(0, r.step)), QString::fromLatin1(r.slow));
    EXPECT_EQ(Hex(ServerJogCommand(1, r.step)), QString::fromLatin1(r.medium));
    EXPECT_EQ(Hex(ServerJogCommand(2, r.step)), QString::fromLatin1(r.fast));
    EXPECT_EQ(Hex(VtrJogCommand(r.step)), QString::fromLatin1(r.vtr));
    if (r.step == 0) continue;
    EXPECT_EQ(Hex(ServerJogCommand(0, -r.step)), Reversed(r.slow, false));
    EXPECT_EQ(Hex(ServerJogCommand(1, -r.step)), Reversed(r.medium, false));
    EXPECT_EQ(Hex(ServerJogCommand(2, -r.step)), Reversed(r.fast, false));
    EXPECT_EQ(Hex(VtrJogCommand(-r.step)), Reversed(r.vtr, true));
  }
  EXPECT_EQ(Hex(VtrJogCommand(-1)), QStringLiteral("22 21 16 5C B5"));
  EXPECT_EQ(Hex(VtrJogCommand(-9)), QStringLiteral("22 21 3C E6 65"));
}

TEST(KnobSpeedTest, OutOfTableInputsGiveNothingOrAreHeld) {
  EXPECT_EQ(Hex(ServerJogCommand(2, 12)), QStringLiteral("22 11 5C E5"));
  EXPECT_EQ(ServerJogCommand(1, -40), ServerJogCommand(1, -9));
  EXPECT_EQ(ServerVarCommand(0), ServerVarCommand(1));
  EXPECT_EQ(VtrShuttleCommand(0), VtrShuttleCommand(1));
  for (int index : {11, -1, 21, 300}) {
    EXPECT_TRUE(ServerVarCommand(index).isEmpty()) << index;
    EXPECT_TRUE(ServerShuttleCommand(0, index).isEmpty()) << index;
    EXPECT_TRUE(VtrVarCommand(index).isEmpty()) << index;
    EXPECT_TRUE(VtrShuttleCommand(index).isEmpty()) << index;
  }
  EXPECT_TRUE(ServerShuttleCommand(3, 5).isEmpty());
  EXPECT_TRUE(ServerJogCommand(-1, 5).isEmpty());
  EXPECT_TRUE(ServerKnobCommand(0, 0, 0, 5, 1).isEmpty());
  EXPECT_TRUE(VtrKnobCommand(4, 5, 1).isEmpty());
  EXPECT_EQ(ServerKnobCommand(kKnobModeShuttle, 0, 2, 3, 9), ServerShuttleCommand(2, 3));
  EXPECT_EQ(VtrKnobCommand(kKnobModeJog, 3, -2), VtrJogCommand(-2));
}

TEST(KnobSpeedTest, TBarCurves) {
  struct Case {
    int t;
    int curve_a;
    int other;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {1, 2, 2},
                                         {10, 18, 20},
                                         {28, 51, 56},
                                         {50, 91, 100},
                                         {54, 98, 100},
                                         {55, 100, 100},
                                         {58, 100, 100},
                                         {59, 100, 125},
                                         {60, 100, 150},
                                         {61, 200, 175},
                                         {62, 200, 200},
                                         {65, 200, 200}}) {
    EXPECT_EQ(TBarPercent(c.t, true), c.curve_a) << c.t;
    EXPECT_EQ(TBarPercent(c.t, false), c.other) << c.t;
  }
}

TEST(KnobSpeedTest, TBarCommandLeadsWith21AndStoresTheChannelSpeed) {
  serverlink::ChannelStatusTable status;
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(0, 0, true, true, status)), QStringLiteral("21 12 00"));
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(0, 60, true, true, status)), QStringLiteral("21 12 40 00"));
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(0, 61, true, true, status)), QStringLiteral("21 12 49 A0"));
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(0, 61, false, true, status)), QStringLiteral("21 22 49 A0"));
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(0, -3, true, true, status)), QStringLiteral("21 12"));
  for (int c = 0; c <= 32; ++c) EXPECT_EQ(status[c].Speed, 0.0);
  EXPECT_EQ(Hex(TBarToVarSpeedCommand(5, 59, true, false, status)), QStringLiteral("21 12 43 1A"));
  EXPECT_EQ(status[5].Speed, 125.0);
}

TEST(KnobSpeedTest, FastSearchSpeeds) {
  const char* expected[] = {"40 00", "49 A0", "53 42", "5C E5", "66 86"};
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(Hex(FastSearchSpeedBytes(s)), QString::fromLatin1(expected[s]));
  EXPECT_TRUE(FastSearchSpeedBytes(5).isEmpty());
  EXPECT_TRUE(FastSearchSpeedBytes(-1).isEmpty());
}

}  // namespace
}  // namespace devices
