#include "Modules/Scalvor/kernels/vertical_fir_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// The tap lines as the filter rules state them, written out independently of the kernels.
std::vector<int> ModelFrameTaps(int variant, int lines, int line, int shift) {
  const int pairs = variant + 1;
  const int l = 1 << shift;
  std::vector<int> taps(2 * pairs + 1, line);
  int above = line;
  int below = line;
  for (int k = 1; k <= pairs; ++k) {
    if (line >= k * l) above = line - k * l;
    if (line + 2 * k * l <= lines - 1) below = line + k * l;
    taps[pairs - k] = above;
    taps[pairs + k] = below;
  }
  return taps;
}

std::vector<int> ModelIndexedTaps(int variant, int lines, int line, int shift) {
  const int pairs = variant + 1;
  const int l = 1 << shift;
  std::vector<int> taps(2 * pairs + 1, line);
  for (int k = 1; k <= pairs; ++k) {
    taps[pairs - k] = std::max(line - k * l, 0);
    taps[pairs + k] = std::max(0, std::min(line + k * l, lines - k * l));
  }
  return taps;
}

// Record from the weights of one half, outermost pair first and the centre last.
FirCoefficientRecord HalfRecord(const std::vector<int>& half) {
  FirCoefficientRecord record{};
  for (std::size_t i = 0; i < half.size(); ++i) {
    for (auto& lane : record.vectors[i].lanes) lane = static_cast<std::int16_t>(half[i]);
  }
  return record;
}

std::vector<int> RandomHalf(std::mt19937& rng, int variant) {
  // Large and negative weights too, so that both ends of the clamp are reached.
  std::uniform_int_distribution<int> weight(-300, 500);
  std::vector<int> half(variant + 2);
  for (int& w : half) w = weight(rng);
  return half;
}

std::vector<std::uint8_t> ModelFirLine(const std::vector<int>& taps, const std::vector<int>& half,
                                       const std::uint8_t* image, int line_distance, int x0,
                                       int width) {
  const int pairs = static_cast<int>(half.size()) - 1;
  std::vector<std::uint8_t> out(width);
  for (int x = 0; x < width; ++x) {
    const auto at = [&](int t) { return image[taps[t] * line_distance + x0 + x]; };
    int acc = 256 + half[pairs] * at(pairs);
    for (int k = 1; k <= pairs; ++k) acc += half[pairs - k] * (at(pairs - k) + at(pairs + k));
    out[x] = static_cast<std::uint8_t>(std::clamp(acc >> 9, 0, 255));
  }
  return out;
}

TEST(VerticalFirTapLines, FrameAndFieldCasesFromTheFilterRules) {
  struct Case {
    int variant, lines, line, shift;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, 10, 0, 0, {0, 0, 0, 1, 2}},        // line 0: every tap above is line 0
      {1, 10, 1, 0, {0, 0, 1, 2, 3}},        // line 1: both taps above read line 0
      {1, 20, 1, 1, {1, 1, 1, 3, 5}},        // field: line 1 never reads line 0
      {2, 20, 3, 1, {1, 1, 1, 3, 5, 7, 9}},  // field line 3: taps 2 and 3 above stay on 1
      {2, 10, 9, 0, {6, 7, 8, 9, 9, 9, 9}},  // last line: every tap below is the centre
      {2, 10, 8, 0, {5, 6, 7, 8, 8, 8, 8}},  // the line before it as well
      {2, 10, 7, 0, {4, 5, 6, 7, 8, 8, 8}},  // lines - 3: tap 1 below, the rest repeat it
      {2, 10, 5, 0, {2, 3, 4, 5, 6, 7, 7}},  // lines - 5: taps 1 and 2 below
      {0, 1, 0, 0, {0, 0, 0}},               // a single line
  };
  for (const Case& c : cases) {
    const auto taps = VerticalFirTapLines(c.variant, c.lines, c.line, c.shift);
    const std::vector<int> got(taps.begin(), taps.begin() + 2 * c.variant + 3);
    EXPECT_EQ(got, c.expected) << "lines " << c.lines << " line " << c.line;
    EXPECT_EQ(got, ModelFrameTaps(c.variant, c.lines, c.line, c.shift));
  }
}

TEST(VerticalFirTapLines, IndexedKindStaysWithinTheLinesItMayRead) {
  struct Case {
    int variant, lines, line, shift;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, 10, 0, 0, {0, 0, 0, 1, 2}},
      {1, 10, 9, 0, {7, 8, 9, 9, 8}},       // min(line + k, lines - k)
      {2, 3, 1, 0, {0, 0, 0, 1, 2, 1, 0}},  // lines - k l falls below the centre
      {2, 2, 0, 1, {0, 0, 0, 0, 0, 0, 0}},  // never below line 0
      {1, 12, 4, 1, {0, 2, 4, 6, 8}},
  };
  for (const Case& c : cases) {
    const auto taps = IndexedVerticalFirTapLines(c.variant, c.lines, c.line, c.shift);
    const std::vector<int> got(taps.begin(), taps.begin() + 2 * c.variant + 3);
    EXPECT_EQ(got, c.expected) << "lines " << c.lines << " line " << c.line;
  }
  // Every tap reads one of the lines 0 .. lines - 1 for every line count.
  for (int variant = 0; variant < kVerticalFirKernelCount; ++variant) {
    for (int shift = 0; shift <= 1; ++shift) {
      for (int lines = 1; lines <= 40; ++lines) {
        for (int line = 0; line < lines; ++line) {
          const auto taps = IndexedVerticalFirTapLines(variant, lines, line, shift);
          for (int t = 0; t < 2 * variant + 3; ++t) {
            ASSERT_GE(taps[t], 0);
            ASSERT_LT(taps[t], lines);
          }
          const auto frame = VerticalFirTapLines(variant, lines, line, shift);
          for (int t = 0; t < 2 * variant + 3; ++t) {
            ASSERT_GE(frame[t], 0);
            ASSERT_LT(frame[t], lines);
            ASSERT_EQ((frame[t] - line) % (1 << shift), 0) << "tap left its field";
          }
        }
      }
    }
  }
}

// Every entry of all four tables against the model: random lines and weights, every head
// alignment, spans shorter than the head, exactly one block and long, with guard bytes around
// the destination and everything outside the image poisoned.
TEST(VerticalFirKernels, EveryEntryMatchesTheModel) {
  std::mt19937 rng(7);
  constexpr int kLines = 23;
  const int widths[] = {0, 1, 5, 16, 17, 31, 48, 100};
  for (int variant = 0; variant < kVerticalFirKernelCount; ++variant) {
    for (int phase = 0; phase < 16; ++phase) {
      for (int width : widths) {
        const int stride = 160;
        GuardedBuffer image(kLines * stride, 0);
        image.Fill(rng);
        const std::vector<int> half = RandomHalf(rng, variant);
        const FirCoefficientRecord record = HalfRecord(half);
        const int x0 = phase + 16;
        const int head = (16 - phase) % 16;
        const int tail = width >= head ? (width - head) % 16 : 0;
        image.PoisonOutside(0, kLines * stride);
        for (int shift = 0; shift <= 1; ++shift) {
          const int line = static_cast<int>(rng() % kLines);
          const int field_lines = kLines;
          for (int simd = 0; simd <= 1; ++simd) {
            // Frame kind: src is the current line.
            {
              GuardedBuffer dst(width, phase);
              const auto& table = simd ? VerticalFirKernelTable : VerticalFirKernelTableScalar;
              table[variant](image.data() + line * stride + x0, dst.data(), field_lines, line,
                             width, stride, head, tail, shift, &record);
              const auto taps = ModelFrameTaps(variant, field_lines, line, shift);
              ASSERT_EQ(dst.Bytes(), ModelFirLine(taps, half, image.data(), stride, x0, width))
                  << "frame v" << variant << " phase " << phase << " width " << width;
              ASSERT_TRUE(dst.GuardsIntact());
            }
            // Indexed kind: src is line 0, the line distance is stride >> shift.
            {
              GuardedBuffer dst(width, phase);
              const auto& table =
                  simd ? IndexedVerticalFirKernelTable : IndexedVerticalFirKernelTableScalar;
              const int lines = shift ? kLines / 2 : kLines;
              const int indexed_line = line % lines;
              table[variant](image.data() + x0, dst.data(), lines, indexed_line, width,
                             stride << shift, &record, 99, head, tail, shift);
              const auto taps = ModelIndexedTaps(variant, lines, indexed_line, shift);
              ASSERT_EQ(dst.Bytes(), ModelFirLine(taps, half, image.data(), stride, x0, width))
                  << "indexed v" << variant << " phase " << phase << " width " << width;
              ASSERT_TRUE(dst.GuardsIntact());
            }
          }
        }
        image.Unpoison();
      }
    }
  }
}

TEST(VerticalFirKernels, WorkedExamplesAndFlatImages) {
  // 3 taps 128, 256, 128 on a middle line: (128 (a + b) + 256 c + 256) >> 9.
  constexpr int kStride = 48;
  std::vector<std::uint8_t> image(5 * kStride);
  std::mt19937 rng(3);
  for (auto& b : image) b = static_cast<std::uint8_t>(rng());
  const FirCoefficientRecord smooth = MakeFirCoefficientRecord({128, 256, 128});
  std::vector<std::uint8_t> out(32);
  VerticalFirKernelTable[0](image.data() + 2 * kStride, out.data(), 5, 2, 32, kStride, 0, 0, 0,
                            &smooth);
  for (int x = 0; x < 32; ++x) {
    const int a = image[kStride + x];
    const int b = image[3 * kStride + x];
    const int c = image[2 * kStride + x];
    ASSERT_EQ(out[x], (128 * (a + b) + 256 * c + 256) >> 9);
  }

  // A flat image stays flat on every line, first and last included, with weights summing to 512
  // (negative centres too); words whose high byte is 0 keep a zero high byte.
  for (int variant = 0; variant < kVerticalFirKernelCount; ++variant) {
    std::vector<int> half(variant + 2, 40);
    half[variant + 1] = 512 - 2 * 40 * (variant + 1);
    const FirCoefficientRecord record = HalfRecord(half);
    std::vector<std::uint8_t> flat(9 * kStride);
    for (int i = 0; i < static_cast<int>(flat.size()); ++i) flat[i] = i % 2 ? 0 : 200;
    for (int shift = 0; shift <= 1; ++shift) {
      for (int line = 0; line < 9; ++line) {
        VerticalFirKernelTable[variant](flat.data() + line * kStride, out.data(), 9, line, 32,
                                        kStride, 0, 0, shift, &record);
        for (int x = 0; x < 32; ++x) ASSERT_EQ(out[x], x % 2 ? 0 : 200) << variant << " " << line;
      }
    }
  }
}

}  // namespace
}  // namespace scalvor
