#include <gtest/gtest.h>

#include <vector>

#include "Modules/Scalvor/engine_test_support.h"
#include "Modules/Scalvor/frame_rate.h"

namespace scalvor {
namespace {

using testing::TestImage;

// Three pictures of a luma plane followed by a chroma-pair plane, a vector field on their grid.
struct Interpolation {
  Interpolation(int width, int height, int step, int block)
      : first(width, 2 * height, imaging::kA8P),
        second(width, 2 * height, imaging::kA8P),
        output(width, 2 * height, imaging::kA8P),
        height(height) {
    field.lBlockWidth = field.lBlockHeight = block;
    field.lStepX = field.lStepY = step;
    rows = (height + step - 1) / step;
    vectors.assign(static_cast<std::size_t>(rows) * (width / step), DspMotionVector{});
    field.pVectors = vectors.data();
    params.First = first.Record();
    params.Second = second.Record();
    params.Output = output.Record();
    params.First.ulHeight = params.Second.ulHeight = params.Output.ulHeight =
        static_cast<std::uint32_t>(height);
    params.pField = &field;
  }
  TestImage first;
  TestImage second;
  TestImage output;
  int height;
  int rows;
  DspMotionVectorField field{};
  std::vector<DspMotionVector> vectors;
  DspFrameRateConvertParams params{};
};

DspHandle Converter() {
  DspFrameRateConverterConfig c{};
  c.ulFirstWord = 1;
  c.lWidth = c.lHeight = 64;
  DspHandle handle = nullptr;
  EXPECT_EQ(DspCreateFrameRateConverter(&c, &handle), imaging::kSOk);
  return handle;
}

TEST(Interpolation, ProjectionAndBlend) {
  // w = 8192, vector (4, 0): the row lands two lines down with fraction 8192.
  Projection q = ProjectVectorQ14(16, 8, 4, 0, 8192);
  EXPECT_EQ(q.ry, 18);
  EXPECT_EQ(q.fy, 8192);
  EXPECT_EQ(q.o1y, 2);
  EXPECT_EQ(q.o2y, -2);
  EXPECT_EQ(q.py, 2);
  // A negative projected value keeps the remainder's sign.
  q = ProjectVectorQ14(0, 0, -3, 0, 0);
  EXPECT_EQ(q.ry, -3);     // floor((-3 x 16384 + 8192) / 16384)
  EXPECT_EQ(q.fy, -8192);  // -40960 = -3 x 16384 + 8192, remainder of a truncating division
  const int a[4] = {100, 50, 20, 10};
  const int b[4] = {0, 0, 0, 0};
  EXPECT_EQ(BlendBilinearPairQ14(0, 0, a, b, 0), 100);
  EXPECT_EQ(BlendBilinearPairQ14(8192, 8192, a, b, 0),
            (((100 + 50 + 1) >> 1) + ((20 + 10 + 1) >> 1) + 1) >> 1);
  EXPECT_EQ(BlendBilinearPairQ14(0, 0, a, b, 16384), 0);
}

TEST(Interpolation, PhaseZeroAveragesTheFirstPictureAndPhaseOneTheSecond) {
  const DspHandle handle = Converter();
  for (int phase : {0, 16384}) {
    Interpolation t(32, 16, 8, 8);
    t.first.Fill(1);
    t.second.Fill(2);
    t.output.FillWith(0);
    t.params.lPhase = phase;
    ASSERT_EQ(DspFrameRateConvert(handle, &t.params, 0), imaging::kSOk);
    const TestImage& src = phase == 0 ? t.first : t.second;
    const auto at = [&](int r, int c) {
      return src.Line(std::clamp(r, 0, 15))[std::clamp(c, 0, 31)];
    };
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int top = (at(y, x) + at(y, x - 1) + 1) >> 1;
        const int bottom = (at(y - 1, x) + at(y - 1, x - 1) + 1) >> 1;
        ASSERT_EQ(t.output.Line(y)[x], (top + bottom + 1) >> 1) << phase << " " << y << "," << x;
      }
    }
  }
}

TEST(Interpolation, CandidateListsAndReselection) {
  Interpolation t(32, 24, 8, 8);
  for (std::size_t i = 0; i < t.vectors.size(); ++i) {
    t.vectors[i].lDy = static_cast<int>(i);
    t.vectors[i].lDx = -static_cast<int>(i);
  }
  const auto ids = [&](int r, int c, int mode, int rows) {
    std::vector<int> out;
    for (const Candidate& k : GatherCandidateVectors(t.field, r, c, mode, 4, rows - 1, rows)) {
      out.push_back(k.dy);
    }
    return out;
  };
  EXPECT_EQ(ids(0, 0, 0, 3), (std::vector<int>{0}));  // the very first block: its own vector
  EXPECT_EQ(ids(1, 1, 1, 3), (std::vector<int>{5, 4, 6, 1, 0, 2, 9, 8, 10}));
  EXPECT_EQ(ids(1, 3, 1, 3), (std::vector<int>{7, 6, 3, 11, 2, 10}));  // inner row, last column
  EXPECT_EQ(ids(2, 0, 0, 3), (std::vector<int>{8, 4, 5}));
  EXPECT_EQ(ids(2, 2, 0, 3), (std::vector<int>{10, 9, 6, 5, 7}));
  // An extra last row (height no multiple of the step) lists no row below it; a single row grid
  // no row below the first.
  EXPECT_EQ(ids(2, 1, 1, 3 /* rows */).size(), 6u);
  EXPECT_EQ(GatherCandidateVectors(t.field, 2, 1, 1, 4, 1, 3).size(), 6u);
  EXPECT_EQ(GatherCandidateVectors(t.field, 0, 1, 1, 4, 0, 1).size(), 3u);

  // Re-selection: a block whose own vector is wrong takes the neighbour's right one.
  const DspHandle handle = Converter();
  Interpolation s(32, 16, 8, 8);
  s.first.Fill(4);
  std::copy(s.first.buffer->data(), s.first.buffer->data() + s.first.total,
            s.second.buffer->data());
  for (auto& v : s.vectors) v = DspMotionVector{};
  s.vectors[1].lDy = 3;
  s.vectors[1].lDx = -2;
  s.vectors[1].lCost = 50;
  s.field.lCandidateMode = 0;
  s.params.bFlags = 1;
  s.params.ulReselectThreshold = 10;
  ASSERT_EQ(DspFrameRateConvert(handle, &s.params, 0), imaging::kSOk);
  EXPECT_EQ(s.vectors[1].lDy, 0);
  EXPECT_EQ(s.vectors[1].lDx, 0);
  EXPECT_EQ(s.vectors[1].lCost, 50);
}

TEST(Interpolation, DrawingEdgesAndRefusals) {
  std::vector<std::uint8_t> plane(16 * 16, 100);
  DrawMotionVector(plane.data(), 8, 8, -3, 0, 16, 16);
  for (int r = 5; r <= 8; ++r) EXPECT_EQ(plane[r * 16 + 8], 255) << r;
  EXPECT_EQ(plane[9 * 16 + 8], 0);
  EXPECT_EQ(plane[7 * 16 + 7], 0);
  std::fill(plane.begin(), plane.end(), 100);
  DrawMotionVector(plane.data(), 0, 0, 0, 0, 16, 16);
  EXPECT_EQ(plane[0], 0);
  EXPECT_EQ(plane[1 * 16 + 1], 0);
  EXPECT_EQ(plane[2 * 16 + 2], 100);
  std::fill(plane.begin(), plane.end(), 100);
  DrawMotionVector(plane.data(), 14, 14, 5, 7, 16, 16);  // stops at the picture's edge
  EXPECT_EQ(plane[14 * 16 + 15], 255);

  const DspHandle handle = Converter();
  // Vectors pointing far outside and blocks at the grid's edges stay inside the pictures.
  Interpolation e(24, 20, 8, 12);
  e.first.Fill(6);
  e.second.Fill(7);
  for (auto& v : e.vectors) v = DspMotionVector{0, 0, -40, 50, 0, 99};
  e.params.lPhase = 5000;
  e.params.bFlags = 1;
  e.params.bDrawVectors = 1;
  e.field.lCandidateMode = 1;
  e.first.buffer->PoisonOutside(0, 24 * 40);
  e.second.buffer->PoisonOutside(0, 24 * 40);
  EXPECT_EQ(DspFrameRateConvert(handle, &e.params, 0), imaging::kSOk);
  e.first.buffer->Unpoison();
  e.second.buffer->Unpoison();
  EXPECT_TRUE(e.output.GuardsIntact());
  // A width that is no multiple of the step.
  Interpolation odd(20, 16, 8, 8);
  EXPECT_EQ(DspFrameRateConvert(handle, &odd.params, 0), imaging::kEInvalidArg);
}

}  // namespace
}  // namespace scalvor
