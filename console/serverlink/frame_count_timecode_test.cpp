/*
 * Checks the three helpers against tables of inputs and expected texts. Frames builds the byte
 * form of a count for both time-code tests, and the tables mix plain values with unknown rate
 * codes, long counts and IDs that outgrow the server's length.
 */
#include "console/serverlink/frame_count_timecode.h"

#include <gtest/gtest.h>

namespace serverlink {
namespace {

QByteArray Frames(int count) {
  QByteArray out;
  out.append(static_cast<char>(count & 0xFF));
  out.append(static_cast<char>(count >> 8 & 0xFF));
  out.append(static_cast<char>(count >> 16 & 0xFF));
  out.append('\x7F');  // the fourth byte of the reply field is never read
  return out;
}

// Code 5 gives zeros whatever the count, and the 25 and 100 hour cases show that hours do not wrap
// at 24.
TEST(FrameCountTimecode, FrameBytesToTimecode) {
  const struct {
    int rate;
    int frames;
    const char* expected;
  } cases[] = {
      {0, 0, "00:00:00;00"},
      {0, 49, "00:00:01;19"},
      {2, 76, "00:00:03;01"},
      {3, 24 * 61, "00:01:01;00"},
      {4, 24 * 61, "00:01:01;00"},
      {5, 1000, "00:00:00;00"},
      {2, 90000 * 25, "25:00:00;00"},
      {0, 108000 * 100 + 31, "100:00:01;01"},
      {1, 107892 + 1798 * 2 + 30, "01:02:00;29"},  // remainder 29.6 frames: 29, not 30
      {1, 29, "00:00:00;29"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameBytesToTimecode(static_cast<std::int16_t>(c.rate), Frames(c.frames)),
              QString::fromLatin1(c.expected))
        << c.rate << " " << c.frames;
  }
  // Two bytes are too few for a count, so the zero time code comes back.
  EXPECT_EQ(FrameBytesToTimecode(0, QByteArray("\x01\x02", 2)), QStringLiteral("00:00:00;00"));
}

// One frame after 00:00:59;29 the clock meets the skipped numbers 0 and 1 of minute 1, so code 1
// counts 3 where code 0 counts 1. The start "garbage" has no effect because only code 1 reads it.
TEST(FrameCountTimecode, AddFrameBytesCountsDropFrameFromTheStart) {
  const struct {
    int rate;
    const char* start;
    int frames;
    const char* expected;
  } cases[] = {
      {1, "00:00:59;29", 1, "00:00:00;03"},
      {0, "00:00:59;29", 1, "00:00:00;01"},
      {2, "10:00:00;00", 750, "00:00:30;00"},
      {2, "garbage", 750, "00:00:30;00"},
      // A full minute 0, then the position stands on the skipped numbers of minute 1.
      {1, "00:00:00;00", 1800, "00:01:00;02"},
      {1, "00:01:00;02", 1798, "00:01:00;00"},  // minute 1 drops two frame numbers
      {7, "00:00:00;00", 1800, "00:00:00;00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddFrameBytesToTimecode(static_cast<std::int16_t>(c.rate),
                                      QString::fromLatin1(c.start), Frames(c.frames)),
              QString::fromLatin1(c.expected))
        << c.rate << " " << c.start << " " << c.frames;
  }
}

// A9 at length 2 grows to A10 and then loses the character before the number, which leaves 10.
TEST(FrameCountTimecode, NextClipId) {
  const struct {
    const char* id;
    int length;
    const char* expected;
  } cases[] = {
      {"CLIP7", 8, "CLIP8"},
      {"CLIP10", 8, "CLIP11"},
      {"CLIP12", 8, "CLIP13"},
      {"TAKE09", 8, "TAKE10"},
      {"CLIP", 8, "CLIP1"},
      {"A9", 2, "10"},
      {"ABCDEFGH", 8, "ABCDEFG1"},
      {"ABCDEFG9", 8, "ABCDEF10"},
      {"  CLIP7\0", 8, "CLIP8"},
      {"", 8, ""},
      {"CLIP7", 0, ""},
      {"CLIP", 0, ""},
  };
  for (const auto& c : cases) {
    // strlen stops at the first null character, so nulls inside an ID are left to the check after
    // the loop.
    EXPECT_EQ(NextClipId(QString::fromLatin1(c.id, static_cast<qsizetype>(strlen(c.id))), c.length),
              QString::fromLatin1(c.expected))
        << c.id;
  }
  EXPECT_EQ(NextClipId(QString(QChar(0)) + QStringLiteral("  "), 8), QString());
}

}  // namespace
}  // namespace serverlink
