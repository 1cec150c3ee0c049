#include "console/serverlink/server_channel_message.h"

#include <gtest/gtest.h>

#include <set>

namespace serverlink {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(ServerChannelMessage, CommandCodes) {
  std::set<std::uint16_t> unique;
  for (ServerCommandCode c : kServerCommandCodes) unique.insert(static_cast<std::uint16_t>(c));
  EXPECT_EQ(unique.size(), 77u);
  EXPECT_TRUE(IsServerCommandCode(0xCF, 0xCC));
  EXPECT_FALSE(IsServerCommandCode(0x21, 0x21));  // a motion code the console never sends itself
  EXPECT_EQ(ServerCommand(ServerCommandCode::kCue, Bytes({0, 0x20, 0, 0x10})),
            Bytes({0x24, 0x31, 0, 0x20, 0, 0x10}));

  const struct {
    int cmd1, cmd2, length;
  } motions[] = {{0x20, 0x01, 2}, {0x20, 0x10, 2}, {0x20, 0x20, 2}, {0x20, 0x0F, 0},
                 {0x21, 0x11, 3}, {0x21, 0x23, 3}, {0x22, 0x12, 4}, {0x22, 0x21, 4},
                 {0x24, 0x31, 0}, {0x21, 0x14, 0}};
  for (const auto& m : motions) {
    EXPECT_EQ(
        MotionCommandLength(static_cast<std::uint8_t>(m.cmd1), static_cast<std::uint8_t>(m.cmd2)),
        m.length)
        << m.cmd1 << " " << m.cmd2;
  }
}

TEST(ServerChannelMessage, UnicodeRepackOfTheLongIdCommands) {
  const QByteArray header(
      "1\x05\x02"
      "3\x00",
      5);
  auto wire = [&](const QByteArray& command, bool unicode) {
    return WireBytes({header + command, {}, false}, unicode).mid(5);
  };
  // CF C2: the text starts after ten data bytes; its length byte counts them.
  const QByteArray c2 = Bytes({0xCF, 0xC2, 12}) + QByteArray(10, '\x07') + "AB";
  EXPECT_EQ(wire(c2, true),
            Bytes({0xCF, 0xC2, 14}) + QByteArray(10, '\x07') + QByteArray("A\0B\0", 4));
  EXPECT_EQ(wire(c2, false), c2);
  // CF CA: eight bytes (the short ID) before the text.
  const QByteArray ca = Bytes({0xCF, 0xCA, 9}) + "SHORT001" + "Z";
  EXPECT_EQ(wire(ca, true), Bytes({0xCF, 0xCA, 10}) + "SHORT001" + QByteArray("Z\0", 2));
  // CF CC: fields 7, 8 and 11..17 only.
  for (int field : {7, 8, 11, 17, 9, 10, 1}) {
    const QByteArray cc = Bytes({0xCF, 0xCC, 10}) + "ID000001" + Bytes({field}) + "x";
    const bool text_field = field == 7 || field == 8 || field >= 11;
    EXPECT_EQ(wire(cc, true), text_field ? Bytes({0xCF, 0xCC, 11}) + "ID000001" + Bytes({field}) +
                                               QByteArray("x\0", 2)
                                         : cc)
        << field;
  }
  // A text too long for the length byte is still converted; the byte stays as written.
  const QByteArray c4 = Bytes({0xCF, 0xC4, 200}) + QByteArray(200, 'a');
  const QByteArray out = wire(c4, true);
  EXPECT_EQ(out.size(), 3 + 400);
  EXPECT_EQ(static_cast<std::uint8_t>(out[2]), 200);
  // Other codes go unchanged.
  EXPECT_EQ(wire(Bytes({0xC8, 0x4A}) + "ABC", true), Bytes({0xC8, 0x4A}) + "ABC");
}

TEST(ServerChannelMessage, HeaderKey) {
  EXPECT_EQ(ChannelHeaderKey("1", 21, 32, 0), QByteArray("1\x15\x20"
                                                         "0",
                                                         4));
  EXPECT_EQ(ChannelHeaderKey("1", 0, 1, 9), QByteArray("1\x00\x01"
                                                       "9",
                                                       4));
}

}  // namespace
}  // namespace serverlink
