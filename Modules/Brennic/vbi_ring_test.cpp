/*
 * Checks the slot ring and the time-to-field conversion without a server or a fetch thread. The
 * ring tests share a fixture that puts fields straight into slots and holds the end and stop
 * flags. Expected values cover the search answers, the field modes, the layout of captured blocks
 * and forward or reverse play.
 */
#include "Modules/Brennic/vbi_ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace brennic {
namespace {

class VbiRingTest : public ::testing::Test {
 protected:
  // EnsureCapacity clears size and field, so it has to run before they are set. The first byte
  // carries the field number for the tests to recognise.
  void Fill(int slot_index, std::int32_t field) {
    VbiSlot& s = ring_.slot(slot_index);
    ASSERT_TRUE(ring_.EnsureCapacity(s, 16));
    s.data[0] = static_cast<std::uint8_t>(field);
    s.size = 16;
    s.busy = true;
    s.field = field;
  }

  VbiSlotRing ring_{nullptr};
  std::atomic<bool> end_{false};
  std::atomic<bool> stop_{false};
};

TEST_F(VbiRingTest, FindFieldAnswers) {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ring_.FindField(30, 5000, end_, &data, &size), VbiSlotRing::kNothing)
      << "an empty ring and a field above 20: one pass";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  // Slots 0 to 4 now hold fields 100 to 104. They keep the ring from counting as empty, so asking
  // for 40 polls until the time-out.
  for (int i = 0; i < 5; ++i) Fill(i, 100 + i);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(ring_.FindField(40, 60, end_, &data, &size), VbiSlotRing::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ring_.slot(0).busy) << "fields ahead of the request stay";

  // 103 - 4 is 99, so this search releases nothing.
  ASSERT_EQ(ring_.FindField(103, 60, end_, &data, &size), VbiSlotRing::kFound);
  EXPECT_EQ(data[0], 103);
  EXPECT_EQ(size, 16u);
  EXPECT_TRUE(ring_.slot(3).busy) << "a found slot stays busy";

  // 104 - 4 is 100, which frees slot 0 but leaves 101 in slot 1.
  EXPECT_EQ(ring_.FindField(104, 60, end_, &data, &size), VbiSlotRing::kFound);
  EXPECT_FALSE(ring_.slot(0).busy) << "fields four or more behind are released";
  EXPECT_TRUE(ring_.slot(1).busy);

  // Asking for 200 releases the remaining slots, which rules out the empty-ring shortcut. The end
  // flag gives the answer well before the five seconds are over.
  end_ = true;
  EXPECT_EQ(ring_.FindField(200, 5000, end_, &data, &size), VbiSlotRing::kNothing);
}

TEST_F(VbiRingTest, MarkFilledAppliesTheFieldModes) {
  struct Case {
    VbiSlotRing::FieldMode mode;
    std::int64_t position;
    std::int32_t field;
    bool blank;
  };
  // Position 21 is halved to 10 by divisor 2 or by the doubling flag, and kept by divisor 1. The
  // last case gives 10 * 2 = 20 with a blank for 21.
  const Case cases[] = {
      {{2, false, false}, 21, 10, false},
      {{1, false, false}, 21, 21, false},
      {{1, true, false}, 21, 10, false},
      {{2, false, true}, 21, 20, true},
  };
  for (const Case& c : cases) {
    // Empties the ring for each case, so that the blank lands in slot 1, the first free one after
    // slot 0.
    ring_.FreeSlots();
    VbiSlot& s = ring_.slot(0);
    // A disabled call returns before it touches the slot or needs a callback.
    ring_.MarkFilled(s, c.position, false, c.mode, stop_, nullptr);
    EXPECT_FALSE(s.busy) << "disabled";
    int blanks = 0;
    ring_.MarkFilled(s, c.position, true, c.mode, stop_,
                     [&](std::uint8_t* out, std::uint32_t room) {
                       ++blanks;
                       EXPECT_GE(room, 2576u);
                       out[0] = 0xB1;
                       return 2568u;
                     });
    EXPECT_TRUE(s.busy);
    EXPECT_EQ(s.field, c.field);
    EXPECT_EQ(blanks, c.blank ? 1 : 0);
    if (c.blank) {
      EXPECT_TRUE(ring_.slot(1).busy);
      EXPECT_EQ(ring_.slot(1).field, c.field + 1);
      EXPECT_EQ(ring_.slot(1).size, 2568u);
    }
  }
}

TEST_F(VbiRingTest, CaptureLinesBuildsTheBlock) {
  // Luma bytes hold the row number and chroma bytes 0x80, so a copied byte shows which row it came
  // from and whether chroma slipped in.
  std::vector<std::uint8_t> frame(1440 * 512);
  for (std::size_t row = 0; row < 512; ++row) {
    for (std::size_t x = 0; x < 1440; ++x) {
      frame[row * 1440 + x] = x % 2 == 0 ? static_cast<std::uint8_t>(row) : 0x80;
    }
  }
  VbiSlot& s = ring_.slot(0);
  // Sixteen lines in two fields make 32 entries, one more than this capacity.
  EXPECT_EQ(ring_.CaptureLines(frame.data(), 512, 7, 22, 31, s), kInvalidArgument);
  ASSERT_EQ(ring_.CaptureLines(frame.data(), 512, 7, 22, 32, s), 0);
  // The header for 32 entries is (32 + 9) rounded down to a multiple of 8, which is 40.
  EXPECT_EQ(s.size, 32u * 720 + 40);
  EXPECT_EQ(s.data[0], 32);
  EXPECT_EQ(s.data[1], 32);
  EXPECT_EQ(s.data[2], 7);
  EXPECT_EQ(s.data[3], 0x80 | 7);
  EXPECT_EQ(s.data[2 + 31], 0x80 | 22);
  // Entry of line 21, field 1: frame row 2 * 14 + 1.
  const std::size_t entry = (21 - 7) * 2 + 1;
  EXPECT_EQ(s.data[40 + entry * 720], 29);
  // The last of the 720 samples, which shows that the whole row was copied.
  EXPECT_EQ(s.data[40 + entry * 720 + 719], 29);

  ASSERT_EQ(ring_.CaptureLines(frame.data(), 512, 21, 21, 22, s), 0);
  EXPECT_EQ(s.size, 22u * 720 + 24);
  EXPECT_EQ(s.data[1], 2);
  EXPECT_EQ(s.data[24], 28);
  EXPECT_EQ(ring_.CaptureLines(frame.data(), 20, 7, 22, 32, s), kInvalidArgument)
      << "rows outside the frame";
}

// At 50 fields a second, half a second into the entry is 25 fields and the source offset adds 10.
TEST(FieldOfTimeTest, Table) {
  BrennicDefinitions::VbiTimeline timeline{};
  timeline.FieldRate = 50;
  timeline.StartTime = 0;
  BrennicDefinitions::VbiTimelineEntry e{};
  e.ClipIdLow = 1;
  e.Speed = 1.0;
  e.Start = 1000000000;        // 1 s on the timeline
  e.End = 3000000000;          // 3 s
  e.SourceOffset = 200000000;  // 0.2 s into the clip
  EXPECT_EQ(FieldOfTime(timeline, e, 1500000000, true), 25 + 10);
  e.Reverse = 1;
  // The entry lasts two seconds, 100 fields, so reverse play gives 100 - 25 + 10 = 85.
  EXPECT_EQ(FieldOfTime(timeline, e, 1500000000, true), 100 - 25 + 10);
  e.Reverse = 0;
  timeline.StartTime = 2000000000;  // the later of the two starts counts
  EXPECT_EQ(FieldOfTime(timeline, e, 2500000000, true), 25 + 10);
  EXPECT_EQ(FieldOfTime(timeline, e, 2500000000, false), -1);
  e.Kind = 1;
  EXPECT_EQ(FieldOfTime(timeline, e, 2500000000, true), -1);
  // The kind is put back before the key is cleared, so that the missing key alone causes the last
  // -1.
  e.Kind = 0;
  e.ClipIdLow = 0;
  EXPECT_EQ(FieldOfTime(timeline, e, 2500000000, true), -1);
}

}  // namespace
}  // namespace brennic
