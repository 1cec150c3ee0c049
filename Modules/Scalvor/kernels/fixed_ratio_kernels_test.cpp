/*
 * Checks the fixed-ratio line kernels byte for byte against a plain scalar model driven by tables
 * of sample positions. A layout lists where the samples of a kind lie; the offset helpers repeat
 * that list over a whole line, and the two model functions run the weights along it, one kind at a
 * time. The random tests fill guarded buffers at random alignments, compute the expected line,
 * then poison around the source, run the kernel and compare. The last test holds the kernels to
 * literal numbers that do not come from the model.
 */
#include "Modules/Scalvor/kernels/fixed_ratio_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// A layout as the positions of each sample kind within one 16-byte (12 for BGR24) unit of the
// full-size line: the model resamples every kind as its own sequence.
struct Layout {
  int unit;                             // bytes of a unit of the larger line
  std::vector<std::vector<int>> kinds;  // byte offsets of each kind within a unit
};

// Offsets ascend within a kind, because the models take consecutive entries as neighbouring
// samples.
const Layout kBgr32{16, {{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}}};
const Layout kBgr24{12, {{0, 3, 6, 9}, {1, 4, 7, 10}, {2, 5, 8, 11}}};
// Eight lumas make two groups per unit while U and V make one each, so even a one-unit line has a
// luma group that is followed by another.
const Layout kUyvy{16, {{1, 3, 5, 7, 9, 11, 13, 15}, {0, 4, 8, 12}, {2, 6, 10, 14}}};
const Layout kYuyv{16, {{0, 2, 4, 6, 8, 10, 12, 14}, {1, 5, 9, 13}, {3, 7, 11, 15}}};

// Offsets of a kind in the smaller line of `units` groups: the same layout, 3/4 the bytes.
std::vector<int> SmallOffsets(const Layout& l, int kind, int units) {
  std::vector<int> out;
  // A 16-byte unit shrinks to 12 bytes and a 12-byte one to 9, both exactly, so dividing before
  // multiplying by the units loses nothing.
  const int small_bytes = l.unit * 3 / 4 * units;
  // The smaller line may end inside a unit: two 16-byte units shrink to 24 bytes, so the second
  // pass keeps the offsets below 8. That works because the sample pattern repeats every 4 bytes (3
  // for BGR24), not just once per unit.
  for (int base = 0; base < small_bytes; base += l.unit) {
    for (int off : l.kinds[kind]) {
      if (base + off < small_bytes) out.push_back(base + off);
    }
  }
  return out;
}

std::vector<int> LargeOffsets(const Layout& l, int kind, int units) {
  std::vector<int> out;
  for (int u = 0; u < units; ++u) {
    for (int off : l.kinds[kind]) out.push_back(u * l.unit + off);
  }
  return out;
}

// `dst` arrives by value with the bytes the kernel will start from, so whatever lies past the last
// group stays in the result and a kernel writing there fails the comparison.
std::vector<std::uint8_t> ModelReduce(const Layout& l, const std::vector<std::uint8_t>& src,
                                      std::vector<std::uint8_t> dst, int units) {
  for (std::size_t k = 0; k < l.kinds.size(); ++k) {
    const auto in = LargeOffsets(l, static_cast<int>(k), units);
    const auto out = SmallOffsets(l, static_cast<int>(k), units);
    for (std::size_t i = 0; i + 3 < in.size(); i += 4) {
      const int s0 = src[in[i]], s1 = src[in[i + 1]], s2 = src[in[i + 2]], s3 = src[in[i + 3]];
      const std::size_t o = i / 4 * 3;
      dst[out[o]] = static_cast<std::uint8_t>(s0);
      // The weights add up to 8, so the largest sum is 2040, which shifts down to 255 and fits the
      // byte.
      dst[out[o + 1]] = static_cast<std::uint8_t>((5 * s1 + 3 * s2) >> 3);
      dst[out[o + 2]] = static_cast<std::uint8_t>((3 * s2 + 5 * s3) >> 3);
    }
  }
  return dst;
}

std::vector<std::uint8_t> ModelEnlarge(const Layout& l, const std::vector<std::uint8_t>& src,
                                       int units) {
  // The kinds of a layout together cover a whole unit, so no initial zero survives.
  std::vector<std::uint8_t> dst(l.unit * units);
  for (std::size_t k = 0; k < l.kinds.size(); ++k) {
    const auto in = SmallOffsets(l, static_cast<int>(k), units);
    const auto out = LargeOffsets(l, static_cast<int>(k), units);
    for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
      const int s0 = src[in[i]], s1 = src[in[i + 1]], s2 = src[in[i + 2]];
      const std::size_t o = i / 3 * 4;
      dst[out[o]] = static_cast<std::uint8_t>(s0);
      dst[out[o + 1]] = static_cast<std::uint8_t>((s0 + 3 * s1) >> 2);
      dst[out[o + 2]] = static_cast<std::uint8_t>((s1 + s2) >> 1);
      // Without a next sample the fourth output repeats the third.
      dst[out[o + 3]] = i + 3 < in.size()
                            ? static_cast<std::uint8_t>((3 * s2 + src[in[i + 3]]) >> 2)
                            : dst[out[o + 2]];
    }
  }
  return dst;
}

TEST(FixedRatioKernels, ReductionsMatchTheModel) {
  std::mt19937 rng(17);
  struct Case {
    const Layout* layout;
    void (*kernel)(const std::uint8_t*, std::uint8_t*, int, int);
  };
  const Case cases[] = {{&kBgr32, Downscale4To3Bgr32Line},
                        {&kBgr24, Downscale4To3Bgr24Line},
                        {&kUyvy, Downscale4To3UyvyLine},
                        {&kYuyv, Downscale4To3YuyvLine}};
  for (const Case& c : cases) {
    for (int units : {1, 2, 5, 160}) {
      for (int extra : {0, 4}) {  // a rest shorter than a group is neither read nor written
        const int src_bytes = units * c.layout->unit + extra;
        GuardedBuffer src(src_bytes, static_cast<int>(rng() % 16));
        src.Fill(rng);
        GuardedBuffer dst(units * c.layout->unit * 3 / 4 + extra, static_cast<int>(rng() % 16));
        dst.Fill(rng);
        // Both copies have to be taken here: the next step can make the rest of the source
        // unreadable, and the kernel overwrites the destination.
        const auto expected = ModelReduce(*c.layout, src.Bytes(), dst.Bytes(), units);
        src.PoisonOutside(0, units * c.layout->unit);
        c.kernel(src.data(), dst.data(), src_bytes, 12345);
        src.Unpoison();
        ASSERT_EQ(dst.Bytes(), expected) << "units " << units;
        ASSERT_TRUE(dst.GuardsIntact());
      }
    }
  }
}

TEST(FixedRatioKernels, EnlargementsMatchTheModel) {
  std::mt19937 rng(19);
  struct Case {
    const Layout* layout;
    void (*kernel)(const std::uint8_t*, std::uint8_t*, int, int);
  };
  const Case cases[] = {{&kBgr32, Upscale3To4Bgr32Line}, {&kUyvy, Upscale3To4UyvyLine}};
  for (const Case& c : cases) {
    // One unit gives BGR32 a last group and nothing else, which isolates the repeat rule; larger
    // counts add groups that blend with the next one's first sample.
    for (int units : {1, 2, 7, 120}) {
      GuardedBuffer src(units * 12, static_cast<int>(rng() % 16));
      src.Fill(rng);
      GuardedBuffer dst(units * 16, static_cast<int>(rng() % 16));
      const auto expected = ModelEnlarge(*c.layout, src.Bytes(), units);
      src.PoisonOutside(0, units * 12);
      c.kernel(src.data(), dst.data(), 999, units * 16);
      src.Unpoison();
      ASSERT_EQ(dst.Bytes(), expected) << "units " << units;
      ASSERT_TRUE(dst.GuardsIntact());
    }
  }
}

TEST(FixedRatioKernels, WorkedExamples) {
  const std::uint8_t pixels[16] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                   0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xFF};
  std::uint8_t reduced[12];
  Downscale4To3Bgr32Line(pixels, reduced, 16, 0);
  // First byte position: 0x10, 0x50, 0x90, 0xD0 give 0x10, (400 + 432) >> 3 = 0x68 and (432 +
  // 1040) >> 3 = 0xB8. The final byte shows the truncation: (576 + 1275) >> 3 = 231 = 0xE7.
  const std::uint8_t expected[12] = {0x10, 0x20, 0x30, 0x40, 0x68, 0x78,
                                     0x88, 0x98, 0xB8, 0xC8, 0xD8, 0xE7};
  EXPECT_TRUE(std::equal(reduced, reduced + 12, expected));

  // One group of three pixels gives four, the fourth equal to the third.
  std::uint8_t enlarged[16];
  Upscale3To4Bgr32Line(pixels, enlarged, 0, 16);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(enlarged[12 + b], enlarged[8 + b]);
    EXPECT_EQ(enlarged[8 + b], (pixels[4 + b] + pixels[8 + b]) >> 1);
  }

  // A UYVY line of one group: U, V and the second luma run (139, 114, 1) end on their third
  // output twice, so the line's last source luma counts.
  const std::uint8_t uyvy[12] = {10, 20, 30, 40, 50, 60, 70, 139, 90, 114, 110, 1};
  // Luma 20, 40, 60 is followed by 139, so its fourth output is (180 + 139) >> 2 = 79. U is 10,
  // 50, 90 and gives 10, 40, 70, 70.
  const std::uint8_t uyvy_want[16] = {10, 20,  30, 35,  40, 50, 60, 79,
                                      70, 139, 90, 120, 70, 57, 90, 57};
  Upscale3To4UyvyLine(uyvy, enlarged, 0, 16);
  EXPECT_TRUE(std::equal(enlarged, enlarged + 16, uyvy_want));

  // Constant lines stay constant.
  std::vector<std::uint8_t> flat(48, 77);
  // 48 bytes are three 16-byte groups or four 12-byte ones, and either way reduce to 36; enlarging
  // them fills all 64.
  std::vector<std::uint8_t> out(64);
  for (auto kernel : {Downscale4To3Bgr32Line, Downscale4To3Bgr24Line, Downscale4To3UyvyLine,
                      Downscale4To3YuyvLine}) {
    // Cleared each time so that the 77s of the previous kernel cannot pass for this one's output.
    std::fill(out.begin(), out.end(), 0);
    kernel(flat.data(), out.data(), 48, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 36, [](int v) { return v == 77; }));
  }
  for (auto kernel : {Upscale3To4Bgr32Line, Upscale3To4UyvyLine}) {
    kernel(flat.data(), out.data(), 0, 64);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int v) { return v == 77; }));
  }
}

}  // namespace
}  // namespace scalvor
