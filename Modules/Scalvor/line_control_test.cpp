/*
 * Checks how the line control places runs, bands, columns and lines by filling an LCtrl from small
 * image pairs and comparing it with worked values. A pair is adjusted first, the Init function
 * then derives the record from it, and SetupLineControlRun follows wherever a test reads line
 * pointers. The line table and the dominance repair are run on a record prepared this way. The
 * parity rules are tested alone through AdjustedLineStart, and the sub-pixel test stops after the
 * Init step.
 */
#include "Modules/Scalvor/line_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Scalvor/engine_test_support.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
using imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE;
using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;
using testing::PairOf;
using testing::TestImage;

// The line index of a line pointer in the image.
int LineOf(const TestImage& image, const std::uint8_t* p, int column_bytes = 0) {
  // The division drops the bytes past a line's start, so a column offset smaller than the stride
  // still gives the right line.
  return static_cast<int>((p - column_bytes - image.buffer->data()) / image.stride);
}

TEST(LineControl, RunsOfFrameAndFieldPairs) {
  TestImage in(8, 12, imaging::kA8P);
  TestImage out(8, 12, imaging::kA8P);
  struct Case {
    const char* name;
    std::int32_t type_in, type_out, interlace_in, interlace_out;
    std::uint32_t flags;
    // The two arrays are indexed by run number, not by the order of the runs; -1 marks a run that
    // the case doesn't make.
    int runs, line_step, field, src_first[2], dst_first[2];
  };
  const Case cases[] = {
      {"interlaced, both fields",
       2,
       2,
       0,
       0,
       DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB,
       2,
       2,
       0,
       {0, 1},
       {0, 1}},
      {"interlaced, field B", 2, 2, 0, 0, DSP_BUFFER_PROCESS_FIELDB, 1, 2, 0, {1, -1}, {1, -1}},
      {"progressive", 2, 2, 2, 2, 0, 1, 1, 0, {0, -1}, {0, -1}},
      {"odd field into frame", 1, 2, 2, 2, 0, 1, 2, 1, {-1, 0}, {-1, 1}},
      {"even field into frame", 0, 2, 2, 2, 0, 1, 2, 0, {0, -1}, {0, -1}},
      {"frame into field halves",
       2,
       2,
       0,
       3,
       DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB,
       2,
       2,
       0,
       {0, 1},
       {0, 6}},
      {"no such layout", 2, 3, 2, 2, 0, 0, 0, 0, {-1, -1}, {-1, -1}},
  };
  for (const Case& c : cases) {
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.Buffer.eBufferType = c.type_in;
    pair.Out.Buffer.eBufferType = c.type_out;
    pair.In.eInterlace = c.interlace_in;
    pair.Out.eInterlace = c.interlace_out;
    pair.ulFlags = c.flags;
    LCtrl l;
    InitLineControl(pair, l);
    EXPECT_EQ(l.number_of_runs, c.runs) << c.name;
    EXPECT_EQ(l.line_step, c.line_step) << c.name;
    EXPECT_EQ(l.field, c.field) << c.name;
    // Run numbers start at field, so the lone run of an odd field is 1. With number_of_runs 0 the
    // loop is skipped and no line pointer is read.
    for (int r = l.field; r < l.field + l.number_of_runs; ++r) {
      SetupLineControlRun(pair, l, r);
      EXPECT_EQ(LineOf(in, l.src_line_ptr), c.src_first[r]) << c.name << " run " << r;
      EXPECT_EQ(LineOf(out, l.dst_line_ptr), c.dst_first[r]) << c.name << " run " << r;
    }
  }
}

// Covers both ways of shifting by one line, then the split of the repair between bands.
TEST(LineControl, DominanceShiftsAndTheirRepair) {
  TestImage in(8, 12, imaging::kA8P);
  TestImage out(8, 12, imaging::kA8P);
  for (bool shift_up : {false, true}) {
    out.Fill(3);
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.eInterlace = pair.Out.eInterlace = imaging::kInterlacedNeedsFieldSelection;
    pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB |
                   DSP_BUFFER_OUT_FIELD2_DOMINANCE |
                   (shift_up ? DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP : 0);
    LCtrl l;
    InitLineControl(pair, l);
    SetupLineControlRun(pair, l, 0);
    // Without the shift-up flag the destination starts a line lower, with it the source does.
    EXPECT_EQ(LineOf(in, l.src_line_ptr), shift_up ? 1 : 0);
    EXPECT_EQ(LineOf(out, l.dst_line_ptr), shift_up ? 0 : 1);
    // The repair writes into the image itself, so the expected lines must be taken from a copy
    // made beforehand.
    const std::vector<std::uint8_t> before = out.Bytes();
    FillDominanceGapLines(l);
    const std::vector<std::uint8_t> after = out.Bytes();
    for (int y = 0; y < 12; ++y) {
      const int from = y == 0 ? 2 : (y == 11 ? 9 : y);
      for (int x = 0; x < 8; ++x) ASSERT_EQ(after[y * 8 + x], before[from * 8 + x]) << y;
    }
  }
  // Band calls: the first band repairs the first line, the last band the extreme line.
  for (std::uint32_t band : {1u, 2u, 3u}) {
    out.Fill(4);
    DSP_BUFFER pair = PairOf(in, out);
    pair.In.eInterlace = pair.Out.eInterlace = imaging::kInterlacedNeedsFieldSelection;
    pair.ulFlags =
        DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB | DSP_BUFFER_OUT_FIELD2_DOMINANCE;
    pair.ulBandCount = 3;
    pair.ulBandNumber = band;
    LCtrl l;
    InitLineControl(pair, l);
    SetupLineControlRun(pair, l, 0);
    const std::vector<std::uint8_t> before = out.Bytes();
    FillDominanceGapLines(l);
    const std::vector<std::uint8_t> after = out.Bytes();
    EXPECT_EQ(after[0] == before[16] && after[0] != before[0], band == 1) << band;
    EXPECT_EQ(after[88] == before[72] && after[88] != before[88], band == 3) << band;
  }
}

TEST(LineControl, BandsOfTheDestination) {
  struct Case {
    std::uint32_t height, count, number;
    std::int32_t interlace;
    int lines, first;
  };
  // Bands share a run's lines by whole division and the last one takes the remainder. 1080 lines
  // in 7 bands give 154 each, so band 7 starts at 6 * 154 = 924 and has 156. With two field runs
  // the 1080 lines count as 540: 8 bands of 67, the last starting at 469 with 71.
  const Case cases[] = {
      {1080, 4, 1, 0, 135, 0},  {1080, 4, 3, 0, 135, 270}, {1080, 4, 4, 0, 135, 405},
      {1081, 2, 1, 2, 540, 0},  {1081, 2, 2, 2, 541, 540}, {1080, 7, 7, 2, 156, 924},
      {1080, 8, 8, 0, 71, 469}, {1080, 0, 0, 2, 1080, 0},
  };
  for (const Case& c : cases) {
    TestImage in(4, c.height, imaging::kA8P);
    // Two lines more than the region, so a band computed from the image height would show: 1082
    // lines in two runs and 4 bands would leave 136 lines for the last band, not 135.
    TestImage out(4, c.height + 2, imaging::kA8P);
    DSP_BUFFER pair = PairOf(in, out);
    pair.Out.Buffer.Region.ulHeight = c.height;
    pair.In.eInterlace = pair.Out.eInterlace = c.interlace;
    if (c.interlace == 0) pair.ulFlags = DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB;
    pair.ulBandCount = c.count;
    pair.ulBandNumber = c.number;
    LCtrl l;
    InitLineControl(pair, l);
    EXPECT_EQ(l.band_lines, c.lines) << c.height << " / " << c.count << " #" << c.number;
    EXPECT_EQ(l.band_first_line, c.first) << c.height << " / " << c.count << " #" << c.number;
    if (c.count == 0) {
      EXPECT_EQ(pair.ulBandCount, 1u);
      EXPECT_EQ(pair.ulBandNumber, 1u);
    }
  }
}

TEST(LineControl, ColumnsOrientationAndLineTable) {
  TestImage in(200, 10, imaging::kUYVY16I);
  TestImage out(200, 10, imaging::kUYVY16I);
  DSP_BUFFER pair = PairOf(in, out);
  // UYVY stores two pixels in four bytes, so a region can't begin or end inside a pair: x 3 drops
  // to 2 and width 101 to 100.
  pair.In.Buffer.Region = {{3, 0}, 101, 10};
  LCtrl l;
  InitLineControl(pair, l);
  EXPECT_EQ(l.src_column_start, 4);  // x 2, two bytes a pixel
  EXPECT_EQ(l.src_width, 200);       // width 100
  EXPECT_EQ(l.src_columns, 100);

  // A bottom-up source with y 0 starts at the last line in memory and steps backwards.
  pair = PairOf(in, out);
  pair.In.eImageOrientation = imaging::kBottomUp;
  InitLineControl(pair, l);
  SetupLineControlRun(pair, l, 0);
  EXPECT_EQ(LineOf(in, l.src_line_ptr), 9);
  EXPECT_LT(l.src_increment, 0);
  // Steps go towards lower addresses here, so the clamp is the first line in memory.
  EXPECT_EQ(l.src_clamp, in.buffer->data());

  // Source lines and phases of a doubling: 0, 0, 1, 1, ... with phases 0 and 8192.
  std::vector<std::int32_t> table(10);
  std::vector<std::int32_t> phases(10);
  pair = PairOf(in, out);
  InitLineControl(pair, l);
  // The tables belong to the caller and must be attached after InitLineControl, which clears the
  // record.
  l.src_line_table = table.data();
  l.src_phase_table = phases.data();
  BuildSourceLineTable(l, 8192, 0, true);
  EXPECT_EQ(table, (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 8192, 0, 8192, 0, 8192, 0, 8192, 0, 8192}));
}

TEST(LineControl, ParityRulesOfTheRunStart) {
  const std::uint32_t kA = DSP_BUFFER_PROCESS_FIELDA;
  const std::uint32_t kB = DSP_BUFFER_PROCESS_FIELDB;
  const std::uint32_t kInDom = imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE;
  const std::uint32_t kOutDom = DSP_BUFFER_OUT_FIELD2_DOMINANCE;
  const std::uint32_t kUp = DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
  struct Case {
    int runs;
    std::uint32_t flags;
    std::int32_t start, source, destination;
  };
  // Starts only move up, by at most one line. Two runs begin on an even line (3 becomes 4), and
  // output dominance moves the destination on to 3, or with shift-up the source instead. A single
  // run goes to an even line for field A (5 to 6) and an odd one for field B (4 to 5); without
  // field flags it stays put.
  const Case cases[] = {
      {2, 0, 3, 4, 4},  {2, kOutDom, 2, 2, 3}, {2, kOutDom | kUp, 2, 3, 2},
      {1, 0, 5, 5, 5},  {1, kA, 5, 6, 6},      {1, kA | kInDom, 4, 5, 5},
      {1, kB, 4, 5, 5}, {1, kA | kB, 4, 5, 5}, {1, kA | kInDom | kUp, 4, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustedLineStart(c.start, c.runs, c.flags, true), c.source) << c.flags;
    EXPECT_EQ(AdjustedLineStart(c.start, c.runs, c.flags, false), c.destination) << c.flags;
  }
}

TEST(LineControl, SubPixelColumnsLinesAndPhases) {
  TestImage in(64, 32, imaging::kBGR32I);
  TestImage out(64, 32, imaging::kBGR32I);
  DSP_SUBPIXEL_BUFFER pair = testing::SubPixelPairOf(in, out);
  pair.In.Buffer.Region = {{10.25, 3.5}, 20.0, 10.0};
  pair.Out.Buffer.Region = {{0.0, 20.5}, 30.0, 11.0};
  LCtrl l;
  InitSubPixelLineControl(pair, l);
  EXPECT_EQ(l.src_column_start, 40);
  EXPECT_EQ(l.src_width, 4 * 21);  // 10.25 .. 30.25 covers pixels 10 .. 30
  EXPECT_EQ(l.src_line_start, 3);
  EXPECT_EQ(l.src_height, 11);  // 3.5 .. 13.5 covers lines 3 .. 13
  EXPECT_EQ(l.dst_height, 12);  // 20.5 .. 31.5 covers lines 20 .. 31
  // The fractions of the region's start are kept in Q14: 0.25 * 16384 = 4096 for the column and
  // 0.5 * 16384 = 8192 for the line.
  EXPECT_EQ(l.src_column_start_offset, 4096);
  EXPECT_EQ(l.dst_line_start_offset, 8192);
  // Whole-pixel regions cover exactly their pixels.
  pair.In.Buffer.Region = {{2.0, 1.0}, 20.0, 10.0};
  InitSubPixelLineControl(pair, l);
  EXPECT_EQ(l.src_width, 80);
  EXPECT_EQ(l.src_height, 10);
  // Only the output region still has a fraction here, and the 1 + 2 edge lines extend it past the
  // image's 32 lines, so the height is set by the image's end.
  SubPixelEdgeCounts counts;
  counts.top_b = 1;
  counts.bottom_b = 2;
  InitSubPixelLineControlWithEdges(pair, l, counts);
  EXPECT_EQ(l.dst_height, 12);  // trunc(20.5 + 11 + 3) - 20 = 14, held to 32 - 20
}

}  // namespace
}  // namespace scalvor
