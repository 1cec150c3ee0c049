#include "Modules/Brennic/scale_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Modules/Brennic/dib.h"
#include "Modules/Brennic/picture_convert.h"

namespace brennic {
namespace {

// The models: the scalers as plain loops, one pixel at a time, the bytes the library has always
// given. Both kernel sets must match them byte for byte, untouched bytes included.

bool ModelScaleDib(const std::uint8_t* source, std::uint8_t* destination) {
  const DibInfo in = ReadDibInfo(source);
  const DibInfo out = ReadDibInfo(destination);
  if ((in.bits != 24 && in.bits != 32) || (out.bits != 24 && out.bits != 32)) return false;
  const std::int32_t in_h = std::abs(in.height);
  const std::int32_t out_h = std::abs(out.height);
  if (out.width < 1 || out_h < 1 || in.width < 1 || in_h < 1) return false;
  const std::size_t in_pixel = in.bits / 8;
  const std::size_t out_pixel = out.bits / 8;
  const std::uint32_t in_row = DibRowBytes(in.width, in.bits);
  const std::uint32_t out_row = DibRowBytes(out.width, out.bits);
  const std::uint8_t* src = source + kDibHeaderSize;
  std::uint8_t* dst = destination + kDibHeaderSize;
  if (in.width % out.width == 0 && in_h % out_h == 0 && in_h / out_h <= 257) {
    const std::int32_t bw = in.width / out.width;
    const std::int32_t bh = in_h / out_h;
    const std::uint32_t area = static_cast<std::uint32_t>(bw * bh);
    for (std::int32_t y = 0; y < out_h; ++y) {
      for (std::int32_t x = 0; x < out.width; ++x) {
        std::uint32_t sum[3] = {0, 0, 0};
        for (std::int32_t j = 0; j < bh; ++j) {
          const std::uint8_t* p = src + static_cast<std::size_t>(y * bh + j) * in_row +
                                  static_cast<std::size_t>(x * bw) * in_pixel;
          for (std::int32_t i = 0; i < bw; ++i, p += in_pixel) {
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
          }
        }
        std::uint8_t* q = dst + static_cast<std::size_t>(y) * out_row + x * out_pixel;
        for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / area);
      }
    }
    return true;
  }
  struct Span {
    std::int32_t first = 0;
    std::vector<float> weights;
  };
  auto spans = [](std::int32_t in_size, std::int32_t out_size) {
    std::vector<Span> out(static_cast<std::size_t>(out_size));
    const double step = static_cast<double>(in_size) / out_size;
    for (std::int32_t k = 0; k < out_size; ++k) {
      const double a = k * step;
      const double b = a + step;
      Span& s = out[k];
      s.first = static_cast<std::int32_t>(a);
      for (std::int32_t i = s.first; i < in_size && i < b; ++i) {
        s.weights.push_back(
            static_cast<float>(std::min<double>(i + 1, b) - std::max<double>(i, a)));
      }
    }
    return out;
  };
  const std::vector<Span> columns = spans(in.width, out.width);
  const std::vector<Span> rows = spans(in_h, out_h);
  const std::size_t row_values = static_cast<std::size_t>(in.width) * in_pixel;
  std::vector<float> acc(row_values);
  for (std::int32_t y = 0; y < out_h; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    float row_weight = 0;
    for (std::size_t j = 0; j < rows[y].weights.size(); ++j) {
      const float w = rows[y].weights[j];
      const std::uint8_t* row = src + static_cast<std::size_t>(rows[y].first + j) * in_row;
      for (std::size_t i = 0; i < row_values; ++i) acc[i] += w * row[i];
      row_weight += w;
    }
    std::uint8_t* q = dst + static_cast<std::size_t>(y) * out_row;
    for (std::int32_t x = 0; x < out.width; ++x, q += out_pixel) {
      const Span& c = columns[x];
      float sum[3] = {0, 0, 0};
      float weight = 0;
      const float* p = acc.data() + static_cast<std::size_t>(c.first) * in_pixel;
      for (std::size_t i = 0; i < c.weights.size(); ++i, p += in_pixel) {
        for (int k = 0; k < 3; ++k) sum[k] += c.weights[i] * p[k];
        weight += c.weights[i];
      }
      weight *= row_weight;
      for (int k = 0; k < 3; ++k) {
        q[k] = static_cast<std::uint8_t>(weight > 0 ? std::lround(sum[k] / weight) : 0);
      }
    }
  }
  return true;
}

void ModelNearest(const std::uint8_t* source, int width, int height, std::size_t line_bytes,
                  int bytes_per_pixel, std::uint8_t* destination, int out_width, int out_height,
                  std::size_t out_line_bytes, bool flip) {
  if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return;
  if (width == out_width && height == out_height) {
    for (int y = 0; y < out_height; ++y) {
      std::memcpy(
          destination + static_cast<std::size_t>(flip ? out_height - 1 - y : y) * out_line_bytes,
          source + static_cast<std::size_t>(y) * line_bytes, std::min(line_bytes, out_line_bytes));
    }
    return;
  }
  const bool pairs = bytes_per_pixel == 2;
  const int unit_bytes = pairs ? 4 : bytes_per_pixel;
  const int in_units = pairs ? width / 2 : width;
  const int out_units = pairs ? out_width / 2 : out_width;
  const double column_step =
      in_units > 1 ? static_cast<double>(out_units - 1) / (in_units - 1) : 1.0;
  const double line_step = height > 1 ? static_cast<double>(out_height - 1) / (height - 1) : 1.0;
  // The first line and unit are the first of the source (a one-unit or one-line destination
  // has a step of 0).
  for (int j = 0; j < out_height; ++j) {
    const int line = j == 0 ? 0 : std::min(height - 1, static_cast<int>(j / line_step));
    const std::uint8_t* in = source + static_cast<std::size_t>(line) * line_bytes;
    std::uint8_t* out =
        destination + static_cast<std::size_t>(flip ? out_height - 1 - j : j) * out_line_bytes;
    for (int i = 0; i < out_units; ++i) {
      const int unit = i == 0 ? 0 : std::min(in_units - 1, static_cast<int>(i / column_step));
      std::memcpy(out + static_cast<std::size_t>(i) * unit_bytes,
                  in + static_cast<std::size_t>(unit) * unit_bytes,
                  static_cast<std::size_t>(unit_bytes));
    }
  }
}

void Noise(std::uint8_t* p, std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(random());
}

// Where two pictures first differ, for a short failure message.
std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& expected) {
  if (got.size() != expected.size()) return "sizes differ";
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i]) {
      return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " +
             std::to_string(expected[i]);
    }
  }
  return "";
}

struct KernelSet {
  const char* name;
  const ScaleKernels& kernels;
};

std::vector<KernelSet> BothSets() {
  return {{"sse2-or-native", FastScaleKernels()}, {"portable", PortableScaleKernels()}};
}

struct DibCase {
  std::int32_t in_w, in_h;
  std::uint16_t in_bits;
  std::int32_t out_w, out_h;
  std::uint16_t out_bits;
};

// Box cases (sizes divide evenly, blocks of at most 257 lines) and area cases (anything else),
// with odd 24-bit widths whose rows carry padding, lines not a whole number of 16-byte blocks,
// blocks of one pixel, of 257 lines, with sums past 16 bits and past the float division's range,
// negative heights and enlargements.
constexpr DibCase kDibCases[] = {
    {720, 576, 32, 180, 144, 32},  // 4 x 4 blocks
    {720, 576, 32, 180, 144, 24}, {720, 576, 24, 360, 288, 32}, {21, 10, 24, 7, 5, 24},
    {13, 7, 32, 13, 7, 32},       {6, 514, 32, 3, 2, 32},       {6, 514, 24, 2, 2, 24},
    {600, 6, 32, 2, 1, 32},       {200, 100, 24, 1, 1, 32},     {7, 516, 32, 7, 2, 32},
    {720, 576, 32, 200, 150, 32},  // area
    {720, 576, 24, 200, 150, 24}, {101, 67, 24, 33, 29, 24},    {5, 4, 32, 13, 11, 24},
    {97, 45, 32, 96, 44, 32},     {64, -48, 32, 30, -20, 32},   {3, 1, 24, 1, 1, 24},
};

TEST(ScaleDibKernelsTest, BothKernelSetsGiveTheModelsBytes) {
  for (const DibCase& c : kDibCases) {
    std::vector<std::uint8_t> source = MakeDib(c.in_w, c.in_h, c.in_bits);
    Noise(source.data() + kDibHeaderSize, source.size() - kDibHeaderSize,
          static_cast<unsigned>(c.in_w * 31 + c.in_h));
    std::vector<std::uint8_t> canvas = MakeDib(c.out_w, c.out_h, c.out_bits);
    // Bytes the scaler leaves alone (the fourth byte of 32-bit pixels, row padding) must stay.
    Noise(canvas.data() + kDibHeaderSize, canvas.size() - kDibHeaderSize, 7);
    std::vector<std::uint8_t> expected = canvas;
    ASSERT_TRUE(ModelScaleDib(source.data(), expected.data()));
    for (const KernelSet& set : BothSets()) {
      std::vector<std::uint8_t> got = canvas;
      ASSERT_TRUE(ScaleDib(source.data(), got.data(), set.kernels));
      EXPECT_EQ(FirstDifference(got, expected), "")
          << set.name << ": " << c.in_w << "x" << c.in_h << "/" << c.in_bits << " -> " << c.out_w
          << "x" << c.out_h << "/" << c.out_bits;
    }
  }
}

// Block sums right at a multiple of the area and one short of the next: where a division by
// multiplication slips by one. Every area whose sums stay within 16 bits, then areas past that
// and past the float division's range.
TEST(ScaleDibKernelsTest, BoxDivisionAtEveryQuotientBoundary) {
  constexpr int kBlock = 128;  // pixels a block: every value stays below 65536
  std::vector<std::uint32_t> areas;
  for (std::uint32_t a = 1; a <= 258; ++a) areas.push_back(a);
  for (std::uint32_t a : {1000u, 4095u, 8191u, 8192u, 8193u, 16383u, 20000u}) areas.push_back(a);
  for (const std::uint32_t area : areas) {
    std::vector<std::uint32_t> totals;
    for (std::uint32_t q = 0; q <= 255; ++q) {
      totals.push_back(q * area);
      if (q < 255 && area > 1) totals.push_back(q * area + area - 1);
    }
    const int count = static_cast<int>(totals.size());
    std::vector<std::uint16_t> sums(static_cast<std::size_t>(count) * kBlock * 4 + 4, 0);
    for (int x = 0; x < count; ++x) {
      for (int i = 0; i < kBlock; ++i) {
        std::uint16_t* p = &sums[(static_cast<std::size_t>(x) * kBlock + i) * 4];
        // Channel c carries the total of pixel x - c, so neighbouring lanes differ.
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t total = totals[static_cast<std::size_t>(std::max(0, x - c))];
          p[c] = static_cast<std::uint16_t>(total / kBlock + (i < int(total % kBlock) ? 1 : 0));
        }
      }
    }
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(count) * 4, 0xEE);
    for (int x = 0; x < count; ++x) {
      for (int c = 0; c < 3; ++c) {
        expected[4 * x + c] = static_cast<std::uint8_t>(totals[std::max(0, x - c)] / area);
      }
    }
    for (const KernelSet& set : BothSets()) {
      std::vector<std::uint8_t> got(expected.size(), 0xEE);
      set.kernels.box_columns(sums.data(), 4, kBlock, area, area > 257, count, got.data(), 4);
      EXPECT_EQ(FirstDifference(got, expected), "") << set.name << ", area " << area;
    }
  }
}

// Quotients at and around halves round like lround, halves up.
TEST(ScaleDibKernelsTest, AreaRoundingAtHalves) {
  const float values[] = {0.0f,   0.49999997f, 0.5f,       1.5f,   2.4999998f, 2.5f,
                          127.5f, 254.49998f,  254.5f,     255.0f, 255.49998f, 3.0f,
                          0.75f,  100.25f,     199.50002f, 64.5f,  1e-7f,      17.499998f};
  constexpr int kPixels = static_cast<int>(std::size(values)) / 3;
  // Three values a pixel of four: the fourth lane is never used.
  std::vector<float> acc(kPixels * 4 + 4, 1000.0f);
  std::vector<AreaColumn> columns(kPixels);
  std::vector<std::uint8_t> expected(kPixels * 4, 0xEE);
  for (int x = 0; x < kPixels; ++x) {
    columns[x] = {x, 0, 1, 1.0f};
    for (int c = 0; c < 3; ++c) {
      acc[4 * x + c] = values[3 * x + c];
      expected[4 * x + c] = static_cast<std::uint8_t>(std::lround(values[3 * x + c]));
    }
  }
  const float weights[] = {1.0f, 1.0f, 1.0f, 1.0f};  // one weight, held four times over
  for (const KernelSet& set : BothSets()) {
    std::vector<std::uint8_t> got(expected.size(), 0xEE);
    set.kernels.weigh_columns(acc.data(), 4, columns.data(), weights, 1.0f, kPixels, got.data(), 4);
    EXPECT_EQ(FirstDifference(got, expected), "") << set.name;
  }
}

struct NearestCase {
  int in_w, in_h, bytes_per_pixel, out_w, out_h;
  bool flip;
};

// The readers' 16-bit pictures in pixel pairs (the fixed HD sizes, halving with an even and an
// odd number of pairs (the last pair taken ending the line), the same width, enlarging with
// repeated lines, odd widths, a single line or pair on either side) and the 24 and 32-bit forms.
constexpr NearestCase kNearestCases[] = {
    {1440, 1080, 2, 1920, 1080, false}, {720, 576, 2, 360, 288, true},
    {722, 10, 2, 362, 5, false},        {14, 3, 2, 8, 2, false},
    {720, 576, 2, 720, 288, false},     {360, 288, 2, 720, 576, false},
    {720, 486, 2, 1918, 1081, true},    {2, 1, 2, 10, 7, false},
    {1920, 1080, 2, 722, 33, false},    {720, 576, 2, 2, 1, false},
    {720, 576, 2, 3, 2, true},          {17, 9, 2, 17, 9, true},
    {30, 20, 4, 47, 51, true},          {64, 8, 4, 32, 8, false},
    {31, 20, 3, 45, 7, false},          {9, 1, 4, 3, 5, false},
};

TEST(NearestResamplerKernelsTest, BothKernelSetsGiveTheModelsBytes) {
  for (const KernelSet& set : BothSets()) {
    // One resampler through every case: its kept tables follow each change of geometry.
    NearestResampler resampler(set.kernels);
    for (const NearestCase& c : kNearestCases) {
      const std::size_t line = static_cast<std::size_t>(c.in_w) * c.bytes_per_pixel + 4;
      const std::size_t out_line = static_cast<std::size_t>(c.out_w) * c.bytes_per_pixel + 8;
      // The pixels of the last line end the buffer, so that a read past them is a read past
      // the buffer (a copy of the same size takes whole lines).
      const bool same = c.in_w == c.out_w && c.in_h == c.out_h;
      std::vector<std::uint8_t> source(
          line * (c.in_h - 1) +
          (same ? line : static_cast<std::size_t>(c.in_w) * c.bytes_per_pixel));
      Noise(source.data(), source.size(), static_cast<unsigned>(c.in_w + c.out_h));
      std::vector<std::uint8_t> canvas(out_line * c.out_h);
      Noise(canvas.data(), canvas.size(), 3);
      std::vector<std::uint8_t> expected = canvas;
      ModelNearest(source.data(), c.in_w, c.in_h, line, c.bytes_per_pixel, expected.data(), c.out_w,
                   c.out_h, out_line, c.flip);
      for (int round = 0; round < 2; ++round) {
        std::vector<std::uint8_t> got = canvas;
        resampler.Run(source.data(), c.in_w, c.in_h, line, c.bytes_per_pixel, got.data(), c.out_w,
                      c.out_h, out_line, c.flip);
        EXPECT_EQ(FirstDifference(got, expected), "")
            << set.name << ": " << c.in_w << "x" << c.in_h << "/" << c.bytes_per_pixel << " -> "
            << c.out_w << "x" << c.out_h << (round == 1 ? " (kept tables)" : "");
      }
    }
  }
}

}  // namespace
}  // namespace brennic
