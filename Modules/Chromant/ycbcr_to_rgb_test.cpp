#include "Modules/Chromant/ycbcr_to_rgb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Chromant/pixel_422.h"
#include "Modules/Chromant/test_frames.h"
#include "Modules/Shared/guard_page_test_support.h"

namespace chromant {
namespace {

using modules::testing::BytesBeforeGuardPage;
using testing_frames::FakeCinemaRange;
using testing_frames::Plane;

// A 4:2:2 picture held as pairs, written into any source layout.
struct Picture {
  std::uint32_t width, lines;
  std::vector<Pair422> pairs;  // row-major, width / 2 per line

  const Pair422& at(std::uint32_t line, std::uint32_t pair) const {
    return pairs[line * (width / 2) + pair];
  }
};

Picture RandomPicture(std::uint32_t width, std::uint32_t lines, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Picture p{width, lines, {}};
  for (std::uint32_t i = 0; i < width / 2 * lines; ++i) {
    p.pairs.push_back({static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                       static_cast<int>(rng() & 255), static_cast<int>(rng() & 255)});
  }
  return p;
}

Picture ColourBars(std::uint32_t width, std::uint32_t lines) {
  // White, yellow, cyan, green, magenta, red, blue, black as (Y, U, V).
  const int bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                          {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
  Picture p{width, lines, {}};
  for (std::uint32_t l = 0; l < lines; ++l) {
    for (std::uint32_t x = 0; x < width / 2; ++x) {
      const int* b = bars[(2 * x * 8) / width];
      p.pairs.push_back({b[1], b[0], b[2], b[0]});
    }
  }
  return p;
}

// The source planes of one conversion; the planar chroma plane follows the luma lines.
struct SourceFrame {
  Plane plane;
  Plane alpha;
  std::int32_t stride;
  std::uint32_t line_bytes;

  // `pad` and `alpha_pad` bytes follow each line of the colour and of the alpha planes.
  SourceFrame(const Picture& p, YcbcrSource layout, std::size_t offset = 0, std::uint32_t pad = 32,
              std::uint32_t alpha_pad = 16)
      : plane(LineBytes(p, layout) + pad, layout == YcbcrSource::kPlanar ? 2 * p.lines : p.lines,
              offset),
        alpha(p.width + alpha_pad, p.lines, offset),
        stride(static_cast<std::int32_t>(LineBytes(p, layout) + pad)),
        line_bytes(LineBytes(p, layout)) {
    alpha.FillRandom(p.width);
    for (std::uint32_t l = 0; l < p.lines; ++l) {
      for (std::uint32_t j = 0; j < p.width / 2; ++j) {
        const Pair422& q = p.at(l, j);
        std::uint8_t* s = plane.line(l);
        switch (layout) {
          case YcbcrSource::kYuyv:
            PairBytes<Layout422::kYuyv>(q, s + 4 * j);
            break;
          case YcbcrSource::kUyvy:
            PairBytes<Layout422::kUyvy>(q, s + 4 * j);
            break;
          case YcbcrSource::kUvyy:
            PairBytes<Layout422::kUvyy>(q, s + 4 * j);
            break;
          case YcbcrSource::kPlanar: {
            std::uint8_t* c = plane.line(p.lines + l);
            s[2 * j] = static_cast<std::uint8_t>(q.y0);
            s[2 * j + 1] = static_cast<std::uint8_t>(q.y1);
            c[2 * j] = static_cast<std::uint8_t>(q.u);
            c[2 * j + 1] = static_cast<std::uint8_t>(q.v);
            break;
          }
        }
      }
    }
  }

  static std::uint32_t LineBytes(const Picture& p, YcbcrSource layout) {
    return layout == YcbcrSource::kPlanar ? p.width : 2 * p.width;
  }
};

struct Options {
  std::uint32_t sd = 1;
  std::uint8_t full = 0;
  std::uint8_t clamp = 0;
  std::uint8_t stream = 0;
  std::uint32_t alpha = 255;
  bool alpha_plane = false;
  std::size_t src_offset = 0;
  std::size_t dst_offset = 0;
  std::uint32_t setting = 1;
  Override forced = std::nullopt;
  bool guarded = false;  // the source planes end where a guard page begins
  std::uint32_t pad = 32, alpha_pad = 16, dst_pad = 48;  // bytes after each line of the planes
};

std::vector<std::uint8_t> Convert(const Picture& p, YcbcrSource layout, RgbTarget target,
                                  const Options& o = {}) {
  SourceFrame src(p, layout, o.src_offset, o.pad, o.alpha_pad);
  const std::uint32_t bytes = target == RgbTarget::kBgr32 ? 4 : 3;
  Plane dst(bytes * p.width + o.dst_pad, p.lines, o.dst_offset);
  TranscodeDescriptor d{};
  d.pSrc = src.plane.data();
  d.pSrcAlpha = src.alpha.data();
  // Copies of the planes up to their last pixel, which lies just before a guard page.
  const auto used = [&](const Plane& plane, std::size_t lines, std::size_t line_bytes) {
    return plane.stride() * (lines - 1) + line_bytes;
  };
  const std::size_t lines = layout == YcbcrSource::kPlanar ? 2 * p.lines : p.lines;
  BytesBeforeGuardPage guarded_plane(o.guarded ? used(src.plane, lines, src.line_bytes) : 0);
  BytesBeforeGuardPage guarded_alpha(o.guarded ? used(src.alpha, p.lines, p.width) : 0);
  if (o.guarded) {
    EXPECT_NE(guarded_plane.data(), nullptr);
    EXPECT_NE(guarded_alpha.data(), nullptr);
    std::memcpy(guarded_plane.data(), src.plane.data(), used(src.plane, lines, src.line_bytes));
    std::memcpy(guarded_alpha.data(), src.alpha.data(), used(src.alpha, p.lines, p.width));
    d.pSrc = guarded_plane.data();
    d.pSrcAlpha = guarded_alpha.data();
  }
  d.ulSrcWidth = p.width;
  d.ulSrcLines = p.lines;
  d.lSrcStride = src.stride;
  d.lSrcLineSkip = static_cast<std::int32_t>(src.stride - src.line_bytes);
  d.lSrcAlphaStride = static_cast<std::int32_t>(src.alpha.stride());
  d.lSrcAlphaLineSkip = static_cast<std::int32_t>(src.alpha.stride() - p.width);
  d.pDst = dst.data();
  d.ulDstWidth = p.width;
  d.ulDstLines = p.lines;
  d.lDstStride = static_cast<std::int32_t>(dst.stride());
  d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - bytes * p.width);
  d.ulSrcStandardDefinition = 99;  // only the destination's flag counts
  d.ulDstStandardDefinition = o.sd;
  d.bFullRange = o.full;
  d.bClampLegal = o.clamp;
  d.bStreamingStores = o.stream;
  d.ulConstantAlpha = o.alpha;
  FakeCinemaRange setting(o.setting);
  EXPECT_EQ(ConvertYcbcrToRgb({layout, o.alpha_plane, target}, d, setting, o.forced),
            imaging::kSOk);
  EXPECT_TRUE(dst.OnlyLinesWritten(bytes * p.width));
  auto out = dst.Content(bytes * p.width);
  if (o.alpha_plane) {
    // Append the alpha plane so callers can compare the fourth bytes against it.
    const auto a = src.alpha.Content(p.width);
    out.insert(out.end(), a.begin(), a.end());
  }
  return out;
}

constexpr YcbcrSource kLayouts[] = {YcbcrSource::kYuyv, YcbcrSource::kUyvy, YcbcrSource::kUvyy,
                                    YcbcrSource::kPlanar};

Picture Flat(std::uint32_t width, Pair422 q) {
  Picture p{width, 2, {}};
  p.pairs.assign(width, q);
  return p;
}

TEST(YcbcrToRgbTest, StudioLevelsAndLumaClamp) {
  struct Case {
    int y0, y1;
    std::uint8_t clamp;
    std::uint8_t out0, out1;
  };
  const Case cases[] = {
      {16, 235, 0, 0, 255},    {4, 10, 0, 0, 0},      // below black at even and odd pixels
      {4, 250, 1, 0, 255},     {235, 16, 1, 255, 0},  // clamped to 16..235 first
      {126, 126, 0, 128, 128},
  };
  for (const Case& c : cases) {
    for (YcbcrSource layout : kLayouts) {
      for (RgbTarget target : {RgbTarget::kBgr32, RgbTarget::kBgr24}) {
        Options o;
        o.clamp = c.clamp;
        const auto out = Convert(Flat(36, {128, c.y0, 128, c.y1}), layout, target, o);
        const std::size_t bytes = target == RgbTarget::kBgr32 ? 4 : 3;
        for (std::size_t px = 0; px < out.size() / bytes; ++px) {
          const std::uint8_t want = px % 2 == 0 ? c.out0 : c.out1;
          ASSERT_EQ(out[bytes * px], want) << c.y0 << " " << px;
          ASSERT_EQ(out[bytes * px + 1], want);
          ASSERT_EQ(out[bytes * px + 2], want);
        }
      }
    }
  }
}

TEST(YcbcrToRgbTest, ConstantAlphaSaturatesLow16Bits) {
  const std::pair<std::uint32_t, std::uint8_t> cases[] = {
      {255, 255}, {300, 255}, {32768, 0}, {65664, 128}, {0, 0}};
  for (auto [alpha, expected] : cases) {
    for (std::size_t offset : {0, 8}) {
      Options o;
      o.alpha = alpha;
      o.dst_offset = offset;
      const auto out = Convert(RandomPicture(40, 2, 1), YcbcrSource::kUyvy, RgbTarget::kBgr32, o);
      for (std::size_t px = 0; px < out.size() / 4; ++px) ASSERT_EQ(out[4 * px + 3], expected);
    }
  }
}

TEST(YcbcrToRgbTest, AlphaPlaneGivesFourthByte) {
  const Picture p = RandomPicture(40, 3, 2);
  for (YcbcrSource layout : {YcbcrSource::kYuyv, YcbcrSource::kUyvy, YcbcrSource::kPlanar}) {
    for (std::size_t offset : {0, 8}) {
      Options o;
      o.alpha_plane = true;
      o.dst_offset = offset;
      o.stream = 1;
      const auto out = Convert(p, layout, RgbTarget::kBgr32, o);
      const std::size_t colour = 4 * 40 * 3;
      for (std::size_t px = 0; px < 40 * 3; ++px) ASSERT_EQ(out[4 * px + 3], out[colour + px]);
    }
  }
}

// Every kernel, with 512- or 256-bit blocks where the processor has them and with the 128-bit
// blocks alone, with and without the luma bounds, gives the bytes of the pair-by-pair walk. Widths
// of blocks that the widest do not divide leave narrower blocks after them (80: an odd number of
// sixteen-pixel blocks in the aligned kernel).
TEST(YcbcrToRgbTest, EveryLayoutKernelAndOffsetGivesTheSameBytes) {
  for (RgbTarget target : {RgbTarget::kBgr32, RgbTarget::kBgr24}) {
    for (bool alpha_plane : {false, true}) {
      if (alpha_plane && target == RgbTarget::kBgr24) continue;
      for (std::uint32_t width : {70u, 64u, 6u, 88u, 120u, 80u}) {
        for (std::uint8_t clamp : {1, 0}) {
          const Picture p = RandomPicture(width, 4, width);
          Options ref_options;
          ref_options.forced = KernelOverride{Walk::kScalar, false};
          ref_options.clamp = clamp;
          ref_options.alpha_plane = alpha_plane;
          const auto ref = Convert(p, YcbcrSource::kUyvy, target, ref_options);
          for (YcbcrSource layout : kLayouts) {
            for (std::size_t dst_offset : {0, 2, 4, 6, 8, 12}) {
              for (std::uint8_t stream : {0, 1}) {
                for (int widest_bits : {512, 256, 128}) {
                  Options o;
                  o.clamp = clamp;
                  o.stream = stream;
                  o.dst_offset = dst_offset;
                  o.src_offset = dst_offset / 2;
                  o.alpha_plane = alpha_plane;
                  if (widest_bits != 512) {
                    o.forced = KernelOverride{Walk::kGeneral, stream != 0, widest_bits};
                  }
                  ASSERT_EQ(Convert(p, layout, target, o), ref)
                      << static_cast<int>(layout) << " at +" << dst_offset << " widest "
                      << widest_bits << " alpha plane " << alpha_plane << " clamp " << int{clamp};
                }
              }
            }
            if (width % 16 == 0) {
              for (int widest_bits : {512, 256, 128}) {
                Options o;
                o.clamp = clamp;
                o.alpha_plane = alpha_plane;
                o.forced = KernelOverride{Walk::kAligned, true, widest_bits};
                ASSERT_EQ(Convert(p, layout, target, o), ref) << "widest " << widest_bits;
              }
            }
          }
        }
      }
    }
  }
}

// Frames whose lines follow one another without a gap go as one long line; a gap in any plane
// (here in the alpha plane) keeps the lines apart. Both give the bytes of the pair walk.
TEST(YcbcrToRgbTest, GaplessFramesGiveTheBytesOfTheirLines) {
  for (RgbTarget target : {RgbTarget::kBgr32, RgbTarget::kBgr24}) {
    for (bool alpha_plane : {false, true}) {
      if (alpha_plane && target == RgbTarget::kBgr24) continue;
      for (std::uint32_t width : {70u, 64u, 6u, 88u}) {
        for (std::uint32_t alpha_pad : {0u, 16u}) {
          const Picture p = RandomPicture(width, 5, width + alpha_pad);
          Options o;
          o.pad = o.dst_pad = 0;
          o.alpha_pad = alpha_pad;
          o.alpha_plane = alpha_plane;
          o.forced = KernelOverride{Walk::kScalar, false};
          const auto ref = Convert(p, YcbcrSource::kUyvy, target, o);
          for (YcbcrSource layout : kLayouts) {
            for (Walk walk : {Walk::kGeneral, Walk::kAligned}) {
              if (walk == Walk::kAligned && width % 16 != 0) continue;
              for (int widest_bits : {512, 256, 128}) {
                o.forced = KernelOverride{walk, false, widest_bits};
                ASSERT_EQ(Convert(p, layout, target, o), ref)
                    << static_cast<int>(layout) << " width " << width << " alpha pad " << alpha_pad
                    << " widest " << widest_bits << " aligned " << (walk == Walk::kAligned);
              }
            }
          }
        }
      }
    }
  }
}

// Every (U, V) on some line, against luma that runs through all its values along each line.
Picture EveryChroma() {
  Picture p{512, 256, {}};
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      p.pairs.push_back({u, (7 * u + 3 * v) & 255, v, (5 * u + 11 * v + 128) & 255});
    }
  }
  return p;
}

// The wide blocks arrange each matrix's coefficients, offsets and bounds in sums of their own:
// every matrix and bound with every chroma gives the pair-by-pair bytes. Every layout reads
// nothing past the last pixel of its planes.
TEST(YcbcrToRgbTest, WideBlocksGiveThePairBytesForEveryMatrixAndChroma) {
  // The 512-bit runner where the processor has it, else the 256-bit one.
  const KernelOverride wide{Walk::kAligned, false, 512};
  const Picture p = EveryChroma();
  for (std::uint32_t sd : {1u, 2u}) {
    for (auto [full, setting] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{1, 1u}}) {
      for (std::uint8_t clamp : {0, 1}) {
        Options o;
        o.sd = sd;
        o.full = static_cast<std::uint8_t>(full);
        o.setting = setting;
        o.clamp = clamp;
        o.forced = KernelOverride{Walk::kScalar, false};
        const auto ref = Convert(p, YcbcrSource::kUyvy, RgbTarget::kBgr32, o);
        o.forced = wide;
        ASSERT_EQ(Convert(p, YcbcrSource::kUyvy, RgbTarget::kBgr32, o), ref)
            << "sd " << sd << " full " << full << " setting " << setting << " clamp " << int{clamp};
      }
    }
  }
  for (std::uint32_t width : {64u, 80u}) {
    const Picture small = RandomPicture(width, 3, width + 1);
    Options o;
    o.alpha_plane = true;
    o.forced = KernelOverride{Walk::kScalar, false};
    const auto ref = Convert(small, YcbcrSource::kUyvy, RgbTarget::kBgr32, o);
    o.guarded = true;
    for (int widest_bits : {512, 256}) {
      o.forced = KernelOverride{Walk::kAligned, false, widest_bits};
      for (YcbcrSource layout : kLayouts) {
        ASSERT_EQ(Convert(small, layout, RgbTarget::kBgr32, o), ref)
            << "layout " << static_cast<int>(layout) << " width " << width << " widest "
            << widest_bits;
      }
    }
  }
}

struct Standard {
  double kr, kb;
};

// Exact floating-point YCbCr to RGB of the options, saturated and rounded.
std::array<int, 3> Reference(const Pair422& q, int y, const Options& o) {
  const Standard s = o.sd == 1 ? Standard{0.299, 0.114} : Standard{0.2126, 0.0722};
  const double kg = 1 - s.kr - s.kb;
  double luma, chroma;
  if (!o.full) {
    luma = 255.0 / 219 * (y - 16);
    chroma = 255.0 / 224;
  } else {
    luma = y;
    chroma = o.setting != 0 ? 255.0 / 256 : 255.0 / 224;
  }
  const double u = (q.u - 128) * chroma, v = (q.v - 128) * chroma;
  const double r = luma + 2 * (1 - s.kr) * v;
  const double b = luma + 2 * (1 - s.kb) * u;
  const double g = luma - 2 * (1 - s.kb) * s.kb / kg * u - 2 * (1 - s.kr) * s.kr / kg * v;
  const auto sat = [](double x) {
    return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0)));
  };
  return {sat(b), sat(g), sat(r)};
}

TEST(YcbcrToRgbTest, WithinOneOfExactBt601AndBt709) {
  const Picture pictures[] = {ColourBars(64, 2), RandomPicture(64, 8, 3)};
  for (const Picture& p : pictures) {
    for (std::uint32_t sd : {1u, 2u}) {
      for (auto [full, setting] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{1, 1u}}) {
        Options o;
        o.sd = sd;
        o.full = static_cast<std::uint8_t>(full);
        o.setting = setting;
        const auto out = Convert(p, YcbcrSource::kUyvy, RgbTarget::kBgr24, o);
        int worst = 0;
        for (std::uint32_t l = 0; l < p.lines; ++l) {
          for (std::uint32_t x = 0; x < p.width; ++x) {
            const Pair422& q = p.at(l, x / 2);
            const auto want = Reference(q, x % 2 == 0 ? q.y0 : q.y1, o);
            for (int c = 0; c < 3; ++c) {
              worst = std::max(worst, std::abs(out[3 * (l * p.width + x) + c] - want[c]));
            }
          }
        }
        EXPECT_LE(worst, 1) << "sd " << sd << " full " << full << " setting " << setting;
      }
    }
  }
}

TEST(YcbcrToRgbTest, NegativeSkipWalksUpwards) {
  const Picture p = RandomPicture(16, 3, 4);
  const auto top_down = Convert(p, YcbcrSource::kYuyv, RgbTarget::kBgr32);
  SourceFrame src(p, YcbcrSource::kYuyv);
  Plane dst(64, 3);
  TranscodeDescriptor d{};
  d.pSrc = src.plane.data();
  d.ulSrcLines = 3;
  d.lSrcLineSkip = src.stride - 32;
  d.pDst = dst.line(2);
  d.ulDstWidth = 16;
  d.lDstStride = 64;
  d.lDstLineSkip = -(64 + 64);
  d.ulDstStandardDefinition = 1;
  d.ulConstantAlpha = 255;
  ASSERT_EQ(ZEBK_SSE2_YUYV16I_BGR32I_EX(&d), imaging::kSOk);
  for (int l = 0; l < 3; ++l) {
    EXPECT_EQ(0, std::memcmp(dst.line(2 - l), top_down.data() + 64 * l, 64)) << l;
  }
}

// The reductions: output pixel (x, k) is the equal-size conversion of the luma of source pixel
// (f x, line) with the chroma of source pair f (x div 2) of that line.
TEST(YcbcrToRgbTest, ReductionsDecimateLinesAndPixels) {
  struct Case {
    std::uint32_t mode;
    std::uint8_t field;
    std::uint32_t factor;
    std::uint32_t lines[4];  // source line of output lines 0..3
  };
  const Case cases[] = {{1, 0, 2, {0, 2, 4, 6}},
                        {1, 1, 2, {0, 1, 4, 5}},
                        {2, 0, 4, {0, 4, 8, 12}},
                        {2, 1, 4, {0, 1, 8, 9}}};
  for (YcbcrSource layout : {YcbcrSource::kUyvy, YcbcrSource::kPlanar}) {
    for (const Case& c : cases) {
      const std::uint32_t out_width = 20, out_lines = 4;
      const Picture p = RandomPicture(out_width * c.factor, 16, c.mode + c.field);
      SourceFrame src(p, layout);
      Plane dst(out_width * 4 + 16, out_lines, 8);
      TranscodeDescriptor d{};
      d.pSrc = src.plane.data();
      d.ulSrcWidth = p.width;
      // A source of two fields is the whole frame, and the record counts the frame's lines.
      d.ulSrcLines = p.lines;
      d.lSrcStride = src.stride;
      d.lSrcLineSkip = static_cast<std::int32_t>(src.stride - src.line_bytes);  // spare bytes
      d.bSrcField = c.field;
      d.pDst = dst.data();
      d.ulDstWidth = out_width;
      d.ulDstLines = out_lines;
      d.lDstStride = static_cast<std::int32_t>(dst.stride());
      d.lDstLineSkip = 16;
      d.ulDstStandardDefinition = 1;
      d.ulConstantAlpha = 255;
      d.ulScaleDirection = 1;
      d.ulScaleMode = c.mode;
      d.bStreamingStores = c.field;
      const auto run = layout == YcbcrSource::kUyvy ? &ZEBK_SSE2_UYVY16I_BGR32I_EX
                                                    : &ZEBK_SSE2_Y8PUV8I_BGR32I_EX;
      ASSERT_EQ(run(&d), imaging::kSOk);
      EXPECT_TRUE(dst.OnlyLinesWritten(out_width * 4));
      for (std::uint32_t k = 0; k < out_lines; ++k) {
        for (std::uint32_t x = 0; x < out_width; ++x) {
          // The expected bytes: a one-pair conversion of the wanted luma and chroma.
          const std::uint32_t line = c.lines[k];
          const Pair422& chroma = p.at(line, c.factor * (x / 2));
          const Pair422& luma_pair = p.at(line, c.factor * x / 2);
          const int y = (c.factor * x) % 2 == 0 ? luma_pair.y0 : luma_pair.y1;
          const Picture one = Flat(2, {chroma.u, y, chroma.v, y});
          const auto want = Convert(one, YcbcrSource::kUyvy, RgbTarget::kBgr32);
          ASSERT_EQ(0, std::memcmp(dst.line(k) + 4 * x, want.data(), 4))
              << "mode " << c.mode << " field " << int{c.field} << " line " << k << " x " << x;
        }
      }
    }
  }
}

// Each field of a Y8PUV8I frame written one at a time and read back one at a time gives the
// picture that the whole frame written and read gives: writers and readers place a field's
// chroma lines in the frame's chroma plane alike.
TEST(YcbcrToRgbTest, PlanarFieldsReadBackAsWritten) {
  const std::uint32_t width = 16, lines = 8;
  Plane rgb(4 * width, lines);
  rgb.FillRandom(21);
  Plane alpha(width, lines);
  alpha.FillRandom(22);
  // Writes the frame into `planar` as a whole (fields 0) or field by field (fields 2).
  const auto write = [&](Plane& planar, std::uint32_t fields) {
    for (std::uint32_t f = 0; f < std::max(fields, 1u); ++f) {
      TranscodeDescriptor d{};
      d.pSrc = rgb.line(f);
      d.ulSrcLines = lines / std::max(fields, 1u);
      d.lSrcStride = static_cast<std::int32_t>(rgb.stride());
      d.lSrcLineSkip = fields != 0 ? d.lSrcStride : 0;
      d.pDst = planar.line(f);
      d.ulDstWidth = width;
      d.ulDstLines = d.ulSrcLines;
      d.lDstStride = width;
      d.lDstLineSkip = fields != 0 ? d.lDstStride : 0;
      d.bDstField = fields != 0;
      d.ulDstStandardDefinition = 1;
      ASSERT_EQ(ZEBK_SSE2_BGR32I_Y8PUV8I_EX(&d), imaging::kSOk);
    }
  };
  struct Case {
    std::int32_t (*run)(const TranscodeDescriptor*);
    std::uint32_t bytes;
  };
  const Case cases[] = {{&ZEBK_SSE2_Y8PUV8I_BGR32I_EX, 4},
                        {&ZEBK_SSE2_Y8PUV8I_BGR24I_EX, 3},
                        {&ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX, 4}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pictures[2];
    for (std::uint32_t fields : {0u, 2u}) {
      Plane planar(width, 2 * lines);
      write(planar, fields);
      Plane out(c.bytes * width, lines);
      for (std::uint32_t f = 0; f < std::max(fields, 1u); ++f) {
        TranscodeDescriptor d{};
        d.pSrc = planar.line(f);
        d.ulSrcLines = lines / std::max(fields, 1u);
        d.lSrcStride = width;
        d.lSrcLineSkip = fields != 0 ? d.lSrcStride : 0;
        d.bSrcField = fields != 0;
        d.pSrcAlpha = alpha.line(f);
        d.lSrcAlphaStride = width;
        d.lSrcAlphaLineSkip = fields != 0 ? d.lSrcAlphaStride : 0;
        d.pDst = out.line(f);
        d.ulDstWidth = width;
        d.ulDstLines = d.ulSrcLines;
        d.lDstStride = static_cast<std::int32_t>(out.stride());
        d.lDstLineSkip = fields != 0 ? d.lDstStride : 0;
        d.ulDstStandardDefinition = 1;
        d.ulConstantAlpha = 255;
        ASSERT_EQ(c.run(&d), imaging::kSOk);
      }
      pictures[fields / 2] = out.Content(c.bytes * width);
    }
    EXPECT_EQ(pictures[1], pictures[0]) << c.bytes << " bytes a pixel";
  }
}

// BT.601 studio-range BGRA of one pixel with constant alpha 255, from the fixed-point sums of
// the converters' per-pair arithmetic: Q14 gain, Q13 chroma coefficients on doubled chroma
// differences, one rounding before the shift.
std::array<std::uint8_t, 4> ModelStudio601(int y, int u, int v) {
  const int luma = (y - 16) * 19073, cu = 2 * (u - 128), cv = 2 * (v - 128);
  const auto channel = [](int sum) {
    return static_cast<std::uint8_t>(std::clamp((sum + 8192) >> 14, 0, 255));
  };
  return {channel(luma + cu * 16525), channel(luma - cu * 3209 - cv * 6660),
          channel(luma + cv * 13075), 255};
}

// A Y8PUV8I frame whose chroma plane follows its luma lines and ends at a guard page, with the
// model's picture of any of its pixels.
struct GuardedPlanarFrame {
  std::uint32_t width, lines, stride;
  BytesBeforeGuardPage bytes;
  std::uint8_t* first;

  GuardedPlanarFrame(std::uint32_t w, std::uint32_t l, std::uint32_t pad, std::uint32_t seed)
      : width(w), lines(l), stride(w + pad), bytes(std::size_t{stride} * (2 * l - 1) + w) {
    first = bytes.data();
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < std::size_t{stride} * (2 * l - 1) + w; ++i) {
      first[i] = static_cast<std::uint8_t>(rng());
    }
  }
  const std::uint8_t* luma(std::uint32_t line) const { return first + std::size_t{stride} * line; }
  const std::uint8_t* chroma(std::uint32_t line) const { return luma(lines + line); }
  // Pixel `x` of `line` with the chroma of source pair `pair` of that line.
  std::array<std::uint8_t, 4> Model(std::uint32_t line, std::uint32_t x, std::uint32_t pair) const {
    return ModelStudio601(luma(line)[x], chroma(line)[2 * pair], chroma(line)[2 * pair + 1]);
  }
};

// A reduction of a Y8PUV8I frame, progressive or of two interleaved fields, reads its chroma
// plane one stride times the frame's lines after the first luma byte and nothing past the
// frame; one field read at equal size finds its chroma in the frame's chroma plane, where a
// field written puts it. Each frame ends at a guard page.
TEST(YcbcrToRgbTest, PlanarFramesAndFieldsMatchTheModelInsideTheirFrame) {
  struct Case {
    std::uint32_t mode;  // 0: one field at equal size; 1, 2: reductions by 2 and 4
    std::uint8_t field;
    std::uint32_t out_width, pad;
    std::uint8_t stream;
  };
  const Case cases[] = {{1, 0, 20, 0, 0}, {1, 1, 20, 0, 1},  {2, 0, 16, 8, 0}, {2, 1, 16, 0, 0},
                        {2, 1, 22, 3, 1}, {1, 1, 32, 32, 0}, {0, 1, 20, 0, 0}, {0, 1, 32, 0, 1}};
  for (const Case& c : cases) {
    const std::uint32_t factor = c.mode == 0 ? 1 : (c.mode == 1 ? 2 : 4);
    const std::uint32_t out_lines = 6, frame_lines = out_lines * (c.mode == 0 ? 2 : factor);
    const GuardedPlanarFrame frame(c.out_width * factor, frame_lines, c.pad, c.mode + 7 * c.pad);
    ASSERT_NE(frame.first, nullptr);
    Plane dst(4 * c.out_width + 16, out_lines, 8);
    // The source line of each output line, and the record of the call.
    std::vector<std::uint32_t> source_lines;
    TranscodeDescriptor d{};
    d.ulSrcWidth = frame.width;
    d.lSrcStride = static_cast<std::int32_t>(frame.stride);
    d.bSrcField = c.field;
    d.pDst = dst.data();
    d.ulDstWidth = c.out_width;
    d.ulDstLines = out_lines;
    d.lDstStride = static_cast<std::int32_t>(dst.stride());
    d.lDstLineSkip = 16;
    d.ulDstStandardDefinition = 1;
    d.ulConstantAlpha = 255;
    d.bStreamingStores = c.stream;
    if (c.mode == 0) {
      // The second field: every second line from line 1, counting the field's lines.
      d.pSrc = frame.luma(1);
      d.ulSrcLines = out_lines;
      d.lSrcLineSkip = static_cast<std::int32_t>(2 * frame.stride - frame.width);
      for (std::uint32_t k = 0; k < out_lines; ++k) source_lines.push_back(2 * k + 1);
    } else {
      d.pSrc = frame.luma(0);
      d.ulSrcLines = frame_lines;
      d.lSrcLineSkip = static_cast<std::int32_t>(frame.stride - frame.width);
      d.ulScaleDirection = 1;
      d.ulScaleMode = c.mode;
      for (std::uint32_t k = 0; k < out_lines; ++k) {
        source_lines.push_back(c.field != 0 ? 2 * factor * (k / 2) + k % 2 : factor * k);
      }
    }
    ASSERT_EQ(ZEBK_SSE2_Y8PUV8I_BGR32I_EX(&d), imaging::kSOk);
    EXPECT_TRUE(dst.OnlyLinesWritten(4 * c.out_width));
    for (std::uint32_t k = 0; k < out_lines; ++k) {
      for (std::uint32_t x = 0; x < c.out_width; ++x) {
        const auto want = frame.Model(source_lines[k], factor * x, factor * (x / 2));
        ASSERT_EQ(0, std::memcmp(dst.line(k) + 4 * x, want.data(), 4))
            << "mode " << c.mode << " field " << int{c.field} << " width " << c.out_width
            << " line " << k << " pixel " << x;
      }
    }
  }
}

TEST(YcbcrToRgbTest, RequestsWithoutKernelsWriteNothing) {
  const Picture p = RandomPicture(16, 4, 5);
  SourceFrame src(p, YcbcrSource::kUyvy);
  Plane dst(256, 16);
  TranscodeDescriptor d{};
  d.pSrc = src.plane.data();
  d.ulSrcLines = 4;
  d.lSrcStride = src.stride;
  d.pDst = dst.data();
  d.ulDstWidth = 32;
  d.ulDstLines = 8;
  d.lDstStride = 256;
  d.lDstLineSkip = 128;
  struct Case {
    std::int32_t (*run)(const TranscodeDescriptor*);
    std::uint32_t direction, mode;
    std::int32_t result;
  };
  const Case cases[] = {
      {&ZEBK_SSE2_UYVY16I_BGR32I_EX, 2, 3, imaging::kENotImpl},  // 1:2 has no kernel
      {&ZEBK_SSE2_Y8PUV8I_BGR32I_EX, 2, 4, imaging::kENotImpl},
      {&ZEBK_SSE2_UYVY16I_BGR32I_EX, 0, 1, imaging::kEInvalidArg},  // a reduction of no size
      {&ZEBK_SSE2_UYVY16I_BGR24I_EX, 1, 1, imaging::kENotImpl},     // converts at equal size only
      {&ZEBK_SSE2_UYVY16IA8P_BGR32I_EX, 1, 2, imaging::kENotImpl},
  };
  for (const Case& c : cases) {
    d.ulScaleDirection = c.direction;
    d.ulScaleMode = c.mode;
    EXPECT_EQ(c.run(&d), c.result);
    EXPECT_TRUE(dst.OnlyLinesWritten(0));
  }
  // A reduction whose source record holds fewer pixels or lines than it reads is refused.
  d.ulScaleDirection = 1;
  d.ulScaleMode = 1;
  d.ulDstWidth = 8;
  d.ulDstLines = 2;
  d.ulSrcWidth = 15;
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_BGR32I_EX(&d), imaging::kEInvalidArg);
  d.ulSrcWidth = 16;
  d.ulSrcLines = 2;
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_BGR32I_EX(&d), imaging::kEInvalidArg);
  EXPECT_TRUE(dst.OnlyLinesWritten(0));
  d.ulSrcLines = 3;
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_BGR32I_EX(&d), imaging::kSOk);
  d.ulSrcLines = 4;
  d.ulSrcWidth = 0;
  d.ulDstWidth = 32;
  d.ulDstLines = 8;
  d.ulScaleMode = 7;  // unknown modes convert at equal size
  d.ulDstWidth = 16;
  d.lDstLineSkip = 256 - 64;
  d.lSrcLineSkip = src.stride - 32;
  d.ulDstStandardDefinition = 1;
  d.ulConstantAlpha = 255;
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_BGR32I_EX(&d), imaging::kSOk);
  const auto expected = Convert(p, YcbcrSource::kUyvy, RgbTarget::kBgr32);
  const auto got = dst.Content(64);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 4 * 64), expected);
}

}  // namespace
}  // namespace chromant
