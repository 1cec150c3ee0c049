/*
 * Checks the resample tables byte for byte against a plain model. UnitsOf turns a layout index and
 * a line length into byte offsets per kind of sample, Model walks the output units of each kind
 * with a Q14 position of its own, and ModelFade then scales alpha where a linear sub-pixel entry
 * fades. The destination's earlier contents are the model's starting point, so bytes a kernel
 * should leave alone are compared too. The tests sweep all twelve indexes with random data, trace
 * small lines by hand, and run the wide kernels at two vector limits.
 */
#include "Modules/Scalvor/kernels/resample_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"
#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Shared/guard_page_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// ---------------------------------------------------------------------------------------------
// The model, from the layout table and the position rules of the resamplers.

struct Kind {
  std::vector<int> offsets;  // byte offsets of the samples of one output unit (pixel or sample)
  int unit_stride;           // bytes from one unit to the next
  int first;                 // byte offset of unit 0
  bool is_pair;              // a chroma pair: steps by the step of its first pixel
};

bool Is422(int index) { return index <= 2 || index == 7 || index == 8; }
int Word(int index) { return index >= 7 ? 2 : 1; }
// For the 4:2:2 layouts this is half of a two-pixel group, 2 of 4 bytes at index 0, so a line
// counted in these units can end inside a chroma pair; one counted in UnitBytes cannot.
int PixelBytes(int index) {
  constexpr int kBytes[12] = {2, 2, 2, 4, 3, 4, 1, 4, 4, 6, 8, 2};
  return kBytes[index];
}

// Index 1 keeps both luma bytes behind the two chroma bytes, so k = 0, 1, 2, 3 gives 2, 3, 6, 7.
// The closing 0 must not reach UnitsOf's luma loop, which ends only because the offset grows with
// k.
int LumaOffset(int index, int k) {
  switch (index) {
    case 0:
      return 2 * k + 1;
    case 1:
      return 4 * (k / 2) + 2 + k % 2;
    case 2:
      return 2 * k;
    case 7:
      return 4 * k + 2;
    case 8:
      return 4 * k;
  }
  return 0;
}
int UOffset(int index, int g) {
  constexpr int kU[12] = {0, 0, 1, 0, 0, 0, 0, 0, 2};
  return (Is422(index) ? 4 * Word(index) * g : 0) + kU[index];
}
int VOffset(int index, int g) {
  constexpr int kV[12] = {2, 1, 3, 0, 0, 0, 0, 4, 6};
  return 4 * Word(index) * g + kV[index];
}

// The byte offsets of output unit j of every kind, within a line of `bytes` bytes, and the
// number of units of each kind whose deciding byte lies below `bytes` (for reading: the last
// byte of a pair, for writing: its first).
struct Units {
  std::vector<std::vector<std::vector<int>>> kinds;  // kind -> unit -> byte offsets
  std::vector<bool> pair;
};

// When reading, a chroma pair counts only if its V byte is inside the line: 30 bytes of index 2
// hold 15 luma samples but 7 pairs, as the V of pair 7 would be byte 31. When writing, the U byte
// decides; the 4:2:2 destinations used here hold whole pairs, so V is inside as well.
Units UnitsOf(int index, int bytes, bool reading) {
  Units units;
  if (Is422(index)) {
    std::vector<std::vector<int>> luma;
    for (int k = 0; LumaOffset(index, k) < bytes; ++k) luma.push_back({LumaOffset(index, k)});
    std::vector<std::vector<int>> u;
    std::vector<std::vector<int>> v;
    for (int g = 0; (reading ? VOffset(index, g) : UOffset(index, g)) < bytes; ++g) {
      u.push_back({UOffset(index, g)});
      v.push_back({VOffset(index, g)});
    }
    units.kinds = {luma, u, v};
    units.pair = {false, true, true};
  } else {
    std::vector<std::vector<int>> pixels;
    const int pb = PixelBytes(index);
    for (int j = 0; (j + 1) * pb <= bytes; ++j) {
      std::vector<int> offsets;
      // Stepping by Word lists only the low byte of each 16-bit sample, so Model leaves the high
      // bytes alone: a pixel of index 9 gives offsets 0, 2 and 4.
      for (int b = 0; b < pb; b += Word(index)) offsets.push_back(j * pb + b);
      pixels.push_back(offsets);
    }
    units.kinds = {pixels};
    units.pair = {false};
  }
  return units;
}

enum class Stepping { kUniform, kStepArray, kSubPixel };

// Needs a source with at least one unit of each kind, or `last` would be -1 and the clamp would
// have no valid range. dst comes by value, holding the line as it was before the kernel ran.
std::vector<std::uint8_t> Model(int index, bool linear, Stepping stepping,
                                const std::vector<std::uint8_t>& src, std::vector<std::uint8_t> dst,
                                int step, const std::vector<std::int32_t>& steps, int phase) {
  const Units in = UnitsOf(index, static_cast<int>(src.size()), true);
  const Units out = UnitsOf(index, static_cast<int>(dst.size()), false);
  const int start = stepping == Stepping::kSubPixel ? phase : 0;
  const bool first_natural = linear && (index == 5 || index == 10);
  for (std::size_t kind = 0; kind < in.kinds.size(); ++kind) {
    const int last = static_cast<int>(in.kinds[kind].size()) - 1;
    std::int64_t acc = start;
    for (int j = 0; j < static_cast<int>(out.kinds[kind].size()); ++j) {
      int idx = static_cast<int>(acc >> 14);
      // The index is held to 0 but the fraction of the phase stays. For phases up to 16384 this
      // matters only at 16384 itself: index 0 with fraction 0 gives sample 0, where linear indexes
      // 5 and 10 move on to sample 1 if the line has one.
      if (j == 0 && !first_natural) idx = 0;
      idx = std::clamp(idx, 0, last);
      // At the last sample both taps read the same byte, so the fraction drops out and the sample
      // comes back exactly.
      const int next = std::min(idx + 1, last);
      const int f = static_cast<int>(acc & 0x3FFF);
      for (std::size_t s = 0; s < out.kinds[kind][j].size(); ++s) {
        const int s0 = src[in.kinds[kind][idx][s]];
        const int s1 = src[in.kinds[kind][next][s]];
        // The two weights add up to 16384, so a pair of 255s gives 4186112 >> 14 = 255 and the
        // cast cuts nothing off.
        dst[out.kinds[kind][j][s]] =
            static_cast<std::uint8_t>(linear ? (s0 * (16384 - f) + s1 * f + 8192) >> 14 : s0);
      }
      if (stepping == Stepping::kStepArray) {
        // Pair j covers output pixels 2j and 2j + 1 and takes the entry of the first. The step is
        // added after the output is written, so entry 0 first affects output 1.
        acc += steps[in.pair[kind] ? 2 * j : j];
      } else {
        acc += step;
      }
    }
  }
  return dst;
}

// With n = 4 the weights move by 16384 / 4 = 4096: 0, 4096, 8192, 12288 going in and 16384, 12288,
// 8192, 4096 going out, so the line's last pixel keeps a quarter of its alpha, not zero. The fades
// must fit in the line together, or shared pixels would be scaled twice.
void ModelFade(int index, std::vector<std::uint8_t>& dst, int fade_in, int fade_out) {
  const int pb = PixelBytes(index);
  // Alpha is the last sample of the pixel: byte 3 at index 5, byte 6 at index 10, and byte 0 at
  // indexes 6 and 11, whose pixels are a single sample.
  const int alpha = pb - Word(index);
  const int pixels = static_cast<int>(dst.size()) / pb;
  if (fade_in / pb > 0) {
    const int n = fade_in / pb;
    for (int k = 0; k < n; ++k) {
      dst[k * pb + alpha] =
          static_cast<std::uint8_t>((dst[k * pb + alpha] * k * (16384 / n) + 8192) >> 14);
    }
  }
  if (fade_out / pb > 0) {
    const int n = fade_out / pb;
    const int first = pixels - n;
    for (int k = 0; k < n; ++k) {
      std::uint8_t& a = dst[(first + k) * pb + alpha];
      a = static_cast<std::uint8_t>((a * (16384 - k * (16384 / n)) + 8192) >> 14);
    }
  }
}

int UnitBytes(int index) { return Is422(index) ? 4 * Word(index) : PixelBytes(index); }

// ---------------------------------------------------------------------------------------------

TEST(ResampleKernels, EveryEntryOfTheSixTablesMatchesTheModel) {
  std::mt19937 rng(21);
  for (int index = 0; index < 12; ++index) {
    const int unit = UnitBytes(index);
    for (int src_units : {1, 2, 7, 40}) {
      for (int dst_units : {1, 3, 20, 61}) {
        const int src_bytes = src_units * unit;
        const int dst_bytes = dst_units * unit;
        const int step =
            static_cast<int>((static_cast<std::int64_t>(src_bytes) * 16384) / dst_bytes);
        // One entry per destination byte is enough for each layout, as a pixel takes at least one
        // byte. The random steps ignore the source length, so positions can run past its end into
        // the clamp.
        std::vector<std::int32_t> steps(dst_bytes);
        for (auto& s : steps) s = static_cast<std::int32_t>(rng() % 40000);
        const int phase = static_cast<int>(rng() % 16385);
        for (int stepping = 0; stepping < 3; ++stepping) {
          // Nearest, linear, and the portable twins of both.
          for (int variant = 0; variant < 4; ++variant) {
            const bool linear = (variant & 1) != 0;
            const bool scalar = variant >= 2;
            GuardedBuffer src(src_bytes, static_cast<int>(rng() % 16));
            src.Fill(rng);
            GuardedBuffer dst(dst_bytes, static_cast<int>(rng() % 16));
            dst.Fill(rng);
            const std::vector<std::uint8_t> before = dst.Bytes();
            std::vector<std::uint8_t> expected =
                Model(index, linear, static_cast<Stepping>(stepping), src.Bytes(), before, step,
                      steps, phase);
            int fade_in = 0;
            int fade_out = 0;
            // The poison goes on after the model has taken its copy of the source and comes off
            // before the comparison, so it spans the kernel call.
            src.PoisonOutside(0, src_bytes);
            switch (static_cast<Stepping>(stepping)) {
              case Stepping::kUniform:
                (linear ? (scalar ? UniformResampleLinearTableScalar : UniformResampleLinearTable)
                        : (scalar ? UniformResampleNearestTableScalar
                                  : UniformResampleNearestTable))[index](
                    src.data(), dst.data(), step, src_bytes, dst_bytes);
                break;
              case Stepping::kStepArray:
                (linear
                     ? (scalar ? StepArrayResampleLinearTableScalar : StepArrayResampleLinearTable)
                     : (scalar ? StepArrayResampleNearestTableScalar
                               : StepArrayResampleNearestTable))[index](
                    src.data(), dst.data(), steps.data(), src_bytes, dst_bytes);
                break;
              case Stepping::kSubPixel: {
                const int pb = PixelBytes(index);
                const int pixels = dst_bytes / pb;
                const int in_px = static_cast<int>(rng() % (pixels + 1));
                // Drawn from the pixels in_px left over, so the fades never overlap: with 20
                // pixels and in_px = 15, out_px is 0 to 5.
                const int out_px = static_cast<int>(rng() % (pixels - in_px + 1));
                fade_in = in_px * pb;
                fade_out = out_px * pb;
                // The kernel gets each fade in two parts while the model knows only their sum, so
                // the place of the split must not change the output.
                const int split_in = static_cast<int>(rng() % (in_px + 1)) * pb;
                const int split_out = static_cast<int>(rng() % (out_px + 1)) * pb;
                (linear ? (scalar ? SubPixelResampleLinearTableScalar : SubPixelResampleLinearTable)
                        : (scalar ? SubPixelResampleNearestTableScalar
                                  : SubPixelResampleNearestTable))[index](
                    src.data(), dst.data(), step, src_bytes, dst_bytes, phase, split_in,
                    fade_in - split_in, split_out, fade_out - split_out);
                const bool fades = linear && (index == 3 || index == 5 || index == 6 ||
                                              index == 10 || index == 11);
                // The other entries are handed the same fade lengths and are expected to ignore
                // them.
                if (fades) ModelFade(index, expected, fade_in, fade_out);
                break;
              }
            }
            src.Unpoison();
            ASSERT_EQ(dst.Bytes(), expected)
                << "index " << index << " stepping " << stepping << " variant " << variant
                << " src " << src_bytes << " dst " << dst_bytes;
            ASSERT_TRUE(dst.GuardsIntact());
            // Checks the high byte of each word directly against the saved line, without relying
            // on the model's offsets.
            if (index >= 7) {
              for (int b = 1; b < dst_bytes; b += 2) ASSERT_EQ(dst.data()[b], before[b]);
            }
          }
        }
      }
    }
  }
}

TEST(ResampleKernels, WorkedExamples) {
  // A step of 16384 copies the line, nearest and linear alike.
  std::vector<std::uint8_t> line(64);
  std::mt19937 rng(2);
  for (auto& b : line) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> out(64);
  for (int index = 0; index < 7; ++index) {
    UniformResampleNearestTable[index](line.data(), out.data(), 16384, 48, 48);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 48, line.begin())) << index;
    UniformResampleLinearTable[index](line.data(), out.data(), 16384, 48, 48);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 48, line.begin())) << index;
  }

  // Fraction 8192 between 0 and 255 gives 128; past the end the last sample repeats exactly.
  std::vector<std::uint8_t> plane = {0, 255};
  std::vector<std::uint8_t> plane_out(4);
  // Positions are 0, 8192, 16384 and 24576. The second gives (255 * 8192 + 8192) >> 14 = 128; the
  // fourth has fraction 8192 too, but both its taps are held to sample 1.
  UniformResampleLinearTable[6](plane.data(), plane_out.data(), 8192, 2, 4);
  EXPECT_EQ(plane_out, std::vector<std::uint8_t>({0, 128, 255, 255}));

  // UYVY halving: pair g takes the chroma of source pair 2g, luma k source luma 2k.
  std::vector<std::uint8_t> uyvy(16);
  for (int i = 0; i < 16; ++i) uyvy[i] = static_cast<std::uint8_t>(i * 10);
  std::vector<std::uint8_t> half(8);
  // Luma reads samples 0, 2, 4, 6 at bytes 1, 5, 9, 13; chroma reads pairs 0 and 2, with U at
  // bytes 0 and 8 and V at 2 and 10.
  UniformResampleNearestTable[0](uyvy.data(), half.data(), 32768, 16, 8);
  EXPECT_EQ(half, std::vector<std::uint8_t>({0, 10, 20, 50, 80, 90, 100, 130}));

  // Sub-pixel phase 8192: the first output is the mean of source samples 0 and 1.
  std::vector<std::uint8_t> ramp = {10, 21, 40, 80};
  std::vector<std::uint8_t> ramp_out(2);
  SubPixelResampleLinearTable[6](ramp.data(), ramp_out.data(), 16384, 4, 2, 8192, 0, 0, 0, 0);
  EXPECT_EQ(ramp_out[0], 16);

  // Fades over four BGR32I pixels of alpha 255: in 0, 64, 128, 191; out 255, 191, 128, 64.
  std::vector<std::uint8_t> opaque(32, 255);
  std::vector<std::uint8_t> faded(32);
  // Each fade is the sum of its two lengths, 8 + 8 and 0 + 16 bytes, so four of the eight pixels
  // fade in and the other four out.
  SubPixelResampleLinearTable[5](opaque.data(), faded.data(), 16384, 32, 32, 0, 8, 8, 0, 16);
  const int alphas[8] = {0, 64, 128, 191, 255, 191, 128, 64};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(faded[4 * p + 3], alphas[p]) << p;
    EXPECT_EQ(faded[4 * p], 255);
  }

  // Step arrays: a YUYV luma output takes its own entry, exactly as a UYVY one does.
  const std::int32_t steps[4] = {16384, 32768, 0, 16384};
  std::vector<std::uint8_t> yuyv = {1, 100, 2, 101, 3, 102, 4, 103};
  std::vector<std::uint8_t> yuyv_out(8);
  StepArrayResampleNearestTable[2](yuyv.data(), yuyv_out.data(), steps, 8, 8);
  EXPECT_EQ(yuyv_out[0], 1);
  EXPECT_EQ(yuyv_out[2], 2);
  EXPECT_EQ(yuyv_out[4], 4);
  EXPECT_EQ(yuyv_out[6], 4);
  std::vector<std::uint8_t> uyvy2 = {100, 1, 101, 2, 102, 3, 103, 4};
  std::vector<std::uint8_t> uyvy2_out(8);
  StepArrayResampleNearestTable[0](uyvy2.data(), uyvy2_out.data(), steps, 8, 8);
  EXPECT_EQ(uyvy2_out[1], 1);
  EXPECT_EQ(uyvy2_out[3], 2);
  EXPECT_EQ(uyvy2_out[5], 4);
  EXPECT_EQ(uyvy2_out[7], 4);
}

// The kernels with wider twins (linear one-byte planes, four-byte pixels, linear 8-bit 4:2:2)
// at the widest vectors the processor has and at 128 bits, through the uniform and the
// sub-pixel tables: lines long enough for the windows of the wide kernels, steps on both sides
// of the widest a window holds, and lines that end at a guard page.
TEST(ResampleKernels, WideKernelsAtEveryVectorWidthMatchTheModel) {
  struct Case {
    int index;
    bool linear;
    int src_units, dst_units, phase;
  };
  // Sizes are in pixels. The steps of index 6 run from 6144 (720 to 1920) to 1048576 (1024 to 16).
  // Odd source widths at indexes 0 and 2 end the line halfway through a chroma pair.
  const Case cases[] = {
      {6, true, 1920, 720, 0},   {6, true, 720, 1920, 0},      {6, true, 64, 24, 0},
      {6, true, 65, 24, 5000},   {6, true, 200, 50, 0},        {6, true, 260, 64, 9000},
      {6, true, 300, 64, 0},     {6, true, 128, 128, 0},       {6, true, 1000, 999, 100},
      {6, true, 96, 31, 16383},  {6, true, 1024, 16, 0},       {6, true, 81, 80, 0},
      {5, false, 1920, 1280, 0}, {5, false, 720, 1920, 0},     {5, false, 32, 16, 0},
      {5, false, 33, 16, 700},   {5, false, 64, 31, 0},        {5, false, 70, 33, 0},
      {3, false, 1280, 1920, 0}, {3, false, 100, 100, 0},      {5, true, 1920, 1280, 0},
      {5, true, 720, 1920, 0},   {5, true, 1921, 1279, 16383}, {5, true, 33, 16, 700},
      {5, true, 64, 31, 0},      {5, true, 70, 33, 0},         {5, true, 48, 47, 9000},
      {5, true, 32, 17, 0},      {0, true, 1920, 1280, 0},     {2, true, 1920, 1280, 0},
      {0, true, 1280, 1920, 0},  {2, true, 720, 1920, 0},      {0, true, 1921, 1278, 0},
      {0, true, 1920, 1080, 0},  {2, true, 1920, 960, 0},      {0, true, 1440, 1920, 0},
      {0, true, 34, 50, 0},      {2, true, 15, 40, 0},         {0, true, 1919, 1280, 0},
  };
  std::mt19937 rng(77);
  for (const Case& c : cases) {
    const int unit = PixelBytes(c.index);
    const int src_bytes = c.src_units * unit;
    const int dst_bytes = c.dst_units * unit;
    modules::testing::BytesBeforeGuardPage src(static_cast<std::size_t>(src_bytes));
    ASSERT_NE(src.data(), nullptr);
    // The model reads this plain copy while the kernels read the guarded bytes, where a load
    // running past the end of the line would hit the guard page.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(src_bytes));
    for (auto& b : line) b = static_cast<std::uint8_t>(rng());
    std::copy(line.begin(), line.end(), src.data());
    const int step = static_cast<int>((static_cast<std::int64_t>(src_bytes) * 16384) / dst_bytes);
    for (int bits : {512, 128}) {
      // The limit outlasts this call, hence the return to 512 after the loop. The comparison below
      // is an EXPECT, which does not leave the test, so a mismatch still reaches that reset before
      // the next case.
      simd::LimitVectorBits(bits);
      for (Stepping stepping : {Stepping::kUniform, Stepping::kSubPixel}) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(dst_bytes), 0xA5);
        // The empty step list is never indexed, as only step-array stepping reads it, and the
        // phase counts in the sub-pixel pass only.
        const std::vector<std::uint8_t> expected =
            Model(c.index, c.linear, stepping, line, out, step, {}, c.phase);
        if (stepping == Stepping::kUniform) {
          (c.linear ? UniformResampleLinearTable : UniformResampleNearestTable)[c.index](
              src.data(), out.data(), step, src_bytes, dst_bytes);
        } else {
          (c.linear ? SubPixelResampleLinearTable : SubPixelResampleNearestTable)[c.index](
              src.data(), out.data(), step, src_bytes, dst_bytes, c.phase, 0, 0, 0, 0);
        }
        EXPECT_EQ(out, expected) << "index " << c.index << " " << src_bytes << " -> " << dst_bytes
                                 << " at " << bits << " bits, stepping "
                                 << static_cast<int>(stepping);
      }
    }
    simd::LimitVectorBits(512);
  }
}

}  // namespace
}  // namespace scalvor
