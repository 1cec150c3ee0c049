/*
 * Checks how status replies become flags and a status word, using a bare table without a server.
 * Replies are built as eleven zero bytes with a few set, so each case shows just the bits it
 * depends on. Because the table remembers the previous reply, the tests either start from a new
 * table or send several replies on purpose.
 */
#include "console/serverlink/channel_status_record.h"

#include <gtest/gtest.h>

namespace serverlink {
namespace {

// Each pair is a byte index and its value: {1, 0x20} sets bit 5 of byte 1, the Stopped flag.
// Indexes must stay within 0..10.
QByteArray Status(std::initializer_list<std::pair<int, int>> set) {
  QByteArray bytes(11, '\0');
  for (auto [k, v] : set) bytes[k] = static_cast<char>(v);
  return bytes;
}

TEST(ChannelStatusRecord, StatusWordsAndFlags) {
  const struct {
    const char* name;
    QByteArray bytes;
    const char* text;
    std::int16_t clear;
  } cases[] = {
      {"local", Status({{0, 0x01}}), "Local", -1},
      {"play and record", Status({{1, 0x03}}), "Recording", -1},
      {"reverse only", Status({{2, 0x04}}), "Reverse", 0},
      {"nothing", Status({}), "Forward", -1},
      {"still in reverse", Status({{2, 0x06}}), "Still", 0},
      {"fast forward", Status({{1, 0x04}}), "Fast Forward", -1},
      {"stopped", Status({{1, 0x20}}), "Stopped", 0},
  };
  for (const auto& c : cases) {
    // A new table for each case, since flags and remembered bytes of one reply would carry into
    // the next.
    ChannelStatusTable table;
    table.StoreChannelStatusBytes(3, c.bytes);
    EXPECT_EQ(table[3].StatusText, QString::fromLatin1(c.text)) << c.name;
    EXPECT_EQ(table[3].Valid, -1) << c.name;
    EXPECT_EQ(table.IsChannelStatusClear(3), c.clear) << c.name;
  }
  ChannelStatusTable table;
  table.StoreChannelStatusBytes(1, Status({{1, 0x03}, {4, 0x40}, {5, 0x03}, {6, 0x0F}, {9, 0x03}}));
  EXPECT_EQ(table[1].Playing, -1);
  EXPECT_EQ(table[1].Recording, -1);
  EXPECT_EQ(table[1].EE, -1);  // recording: not forced off
  EXPECT_EQ(table[1].Status5Bit0, -1);
  EXPECT_EQ(table[1].Status5Bit1, -1);
  // Byte 6 was 0F, which sets only bits 0 to 3; the table reads bits 4 to 6 of that byte, so no
  // flag changes.
  EXPECT_EQ(table[1].Status6Bit4, 0);
  EXPECT_EQ(table[1].Stacked, -1);
  EXPECT_EQ(table[1].Status9Bit1, -1);
}

TEST(ChannelStatusRecord, UpdatesOnlyChangedBytesAndForcesEeOffWhilePlaying) {
  ChannelStatusTable table;
  table.StoreChannelStatusBytes(2, Status({{1, 0x01}, {4, 0x40}}));
  // The reply did set the EE bit (40 in byte 4), but play without record clears the flag in the
  // same call.
  EXPECT_EQ(table[2].EE, 0);
  // Byte 4 unchanged: EE stays off after play ends.
  table.StoreChannelStatusBytes(2, Status({{1, 0x20}, {4, 0x40}}));
  EXPECT_EQ(table[2].EE, 0);
  EXPECT_EQ(table[2].StatusText, QStringLiteral("Stopped"));
  // A flag another writer cleared stays cleared while its byte does not change.
  table[2].Valid = 0;
  // Byte 1 is 20 again in the next reply, so Stopped is not written back, whereas Valid is set by
  // every accepted reply.
  table[2].Stopped = 0;
  table.StoreChannelStatusBytes(2, Status({{1, 0x20}, {4, 0x40}}));
  EXPECT_EQ(table[2].Stopped, 0);
  EXPECT_EQ(table[2].Valid, -1);
}

TEST(ChannelStatusRecord, ShortStatusAndBadChannelsStoreNothing) {
  ChannelStatusTable table;
  // Byte 0 is 01 here, so Local would become -1 if ten bytes were accepted.
  table.StoreChannelStatusBytes(4, QByteArray(10, '\x01'));
  EXPECT_EQ(table[4].Valid, 0);
  EXPECT_EQ(table[4].Local, 0);
  table.StoreChannelStatusBytes(0, Status({{0, 1}}));
  table.StoreChannelStatusBytes(33, Status({{0, 1}}));
  EXPECT_EQ(table[0].Valid, 0);
  // Out of range answers 0, while an untouched channel within the range would answer -1.
  EXPECT_EQ(table.IsChannelStatusClear(40), 0);
}

}  // namespace
}  // namespace serverlink
