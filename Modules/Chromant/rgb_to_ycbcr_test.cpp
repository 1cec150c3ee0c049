/*
 * Checks every RGB to YCbCr member byte for byte against an integer model kept in this test, and
 * one member also against a floating-point form of the same transform. Convert copies a Picture
 * into padded planes, fills a descriptor, runs the member and trims what it wrote to an Output;
 * Model builds the matching Output from ModelPair. Both must get the same Options, since these
 * select the weight set as well as offsets, streaming and kernel. Tests of fields, reductions and
 * refusals fill their own descriptor instead of going through Convert.
 */
#include "Modules/Chromant/rgb_to_ycbcr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Modules/Chromant/test_frames.h"
#include "Modules/Chromant/uyvy_to_planar.h"

namespace chromant {
namespace {

using testing_frames::FakeCinemaRange;
using testing_frames::Plane;

// ---- An independent model of the conversion, written from the published weights. ----

struct WeightSet {
  // All weights are Q15, so 32768 stands for 1.0. A luma row sums to the gain for grey; a chroma
  // row sums to 0 or to 1 either way, which is too little to move grey off 128 even at level 255.
  int y[3];  // R, G, B
  int offset;
  int cb[3];
  int cr[3];
};

// The luma row sums to 28141, about 219/255 of 32768: white gives 28141 * 255 / 32768 = 218.99,
// rounded to 219, and the offset makes it 235.
constexpr WeightSet k601Studio = {
    {8414, 16519, 3208}, 16, {-4857, -9535, 14392}, {14392, -12051, -2340}};
// Luma sums to 32640, which is 255/256 of full scale, so white ends at 254 here and not at 255.
// The 709 counterpart sums to 32768 and does reach 255.
constexpr WeightSet k601Scaled = {
    {9759, 19160, 3721}, 0, {-5551, -10897, 16448}, {16448, -13773, -2675}};
// Full-range luma with the same chroma rows as the studio set, so chroma still spans only 16 to
// 240.
constexpr WeightSet k601Full = {
    {9798, 19235, 3735}, 0, {-4857, -9535, 14392}, {14392, -12051, -2340}};
constexpr WeightSet k709Studio = {
    {5983, 20127, 2032}, 16, {-3298, -11094, 14392}, {14392, -13073, -1320}};
constexpr WeightSet k709Scaled = {
    {6966, 23436, 2366}, 0, {-3769, -12679, 16448}, {16448, -14940, -1508}};
constexpr WeightSet k709Full = {
    {6966, 23436, 2366}, 0, {-3298, -11094, 14392}, {14392, -13073, -1320}};

// The defaults select the 601 studio set without clamping. `setting` is the value the fake
// cinema-range source returns, and it matters only when `full` is nonzero.
struct Options {
  std::uint32_t sd = 1;
  std::uint8_t full = 0;
  std::uint8_t clamp = 0;
  std::uint8_t stream = 0;
  std::uint32_t setting = 1;
  std::size_t src_offset = 0;
  std::size_t dst_offset = 0;
  Override forced = std::nullopt;
};

// Mirrors the choice the converters must make: the range flag comes first, and the setting is
// looked at only for full range. An `sd` of 1 means 601 and other values mean 709.
const WeightSet& SetOf(const Options& o) {
  if (o.full == 0) return o.sd == 1 ? k601Studio : k709Studio;
  if (o.setting != 0) return o.sd == 1 ? k601Scaled : k709Scaled;
  return o.sd == 1 ? k601Full : k709Full;
}

// The floor keeps negative chroma sums rounding the same way as positive ones, with halves going
// up: 71.5 becomes 72 and -1.5 becomes -1. A plain cast would truncate toward zero and be wrong
// for negative sums.
int RoundQ15(int sum) { return static_cast<int>(std::floor((sum + 16384) / 32768.0)); }

// Weights are stored R, G, B but pixels lie in memory as B, G, R, hence the reversed indices.
int Weighted(const int w[3], const std::uint8_t* bgr) {
  return RoundQ15(w[0] * bgr[2] + w[1] * bgr[1] + w[2] * bgr[0]);
}

struct Samples {
  int y0, y1, u, v;
};

// Chroma is not averaged over the pair: U comes from the left pixel and V from the right one. Only
// an upper limit is needed, because saturated blue in a scaled set gives 16448 * 255 / 32768,
// rounded to 128, and 128 + 128 = 256 would wrap to 0 as a byte, while the lowest sum rounds to
// -128 and lands exactly on 0.
Samples ModelPair(const std::uint8_t* left, const std::uint8_t* right, const Options& o) {
  const WeightSet& s = SetOf(o);
  const auto luma = [&](const std::uint8_t* p) {
    // The offset is added before the clamp, so the limits 16 and 235 apply to the finished luma.
    const int y = Weighted(s.y, p) + s.offset;
    return o.clamp != 0 ? std::clamp(y, 16, 235) : y;
  };
  return {luma(left), luma(right), std::min(Weighted(s.cb, left) + 128, 255),
          std::min(Weighted(s.cr, right) + 128, 255)};
}

// ---- Pictures and running one member. ----

// BGRA pixels, row-major; the fourth byte is the alpha the 32-bit members pass on.
struct Picture {
  std::uint32_t width, lines;
  std::vector<std::array<std::uint8_t, 4>> px;
  const std::uint8_t* at(std::uint32_t line, std::uint32_t x) const {
    return px[line * width + x].data();
  }
};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// platform and a failure can be repeated. One 32-bit draw fills all four bytes, alpha included.
Picture RandomPicture(std::uint32_t width, std::uint32_t lines, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Picture p{width, lines, {}};
  for (std::uint32_t i = 0; i < width * lines; ++i) {
    const std::uint32_t r = rng();
    p.px.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                    static_cast<std::uint8_t>(r >> 16), static_cast<std::uint8_t>(r >> 24)});
  }
  return p;
}

// Bars are width / 8 pixels wide; at the widths used, 48 and 64, that is 6 and 8, so no pixel pair
// straddles two colours. Alpha holds the column number, which exposes alpha bytes stored in the
// wrong order.
Picture ColourBars(std::uint32_t width, std::uint32_t lines) {
  // White, yellow, cyan, green, magenta, red, blue, black as B, G, R.
  const std::uint8_t bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                   {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
  Picture p{width, lines, {}};
  for (std::uint32_t l = 0; l < lines; ++l) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* b = bars[x * 8 / width];
      p.px.push_back({b[0], b[1], b[2], static_cast<std::uint8_t>(x)});
    }
  }
  return p;
}

// Every valid combination: four targets, each from 32-bit pixels without and with an alpha plane
// and from 24-bit pixels without one.
constexpr YcbcrConversion kMembers[] = {
    {RgbSource::kBgr32, YcbcrTarget::kYuyv, false},
    {RgbSource::kBgr32, YcbcrTarget::kYuyv, true},
    {RgbSource::kBgr32, YcbcrTarget::kUyvy, false},
    {RgbSource::kBgr32, YcbcrTarget::kUyvy, true},
    {RgbSource::kBgr32, YcbcrTarget::kUvyy, false},
    {RgbSource::kBgr32, YcbcrTarget::kUvyy, true},
    {RgbSource::kBgr24, YcbcrTarget::kYuyv, false},
    {RgbSource::kBgr24, YcbcrTarget::kUyvy, false},
    {RgbSource::kBgr24, YcbcrTarget::kUvyy, false},
    {RgbSource::kBgr32, YcbcrTarget::kPlanar, false},
    {RgbSource::kBgr32, YcbcrTarget::kPlanar, true},
    {RgbSource::kBgr24, YcbcrTarget::kPlanar, false},
};

std::string Name(const YcbcrConversion& c) {
  // Indexed by the enum value, so the order must follow YcbcrTarget.
  static const char* const kTargets[] = {"YUYV", "UYVY", "UVYY", "Y8PUV8"};
  return std::string(c.source == RgbSource::kBgr32 ? "BGR32->" : "BGR24->") +
         kTargets[static_cast<int>(c.target)] + (c.alpha_plane ? "+A8P" : "");
}

// What one conversion wrote: the destination lines (luma then chroma lines for Y8PUV8I) and the
// alpha plane's lines, each `DstLineBytes` / width bytes long.
struct Output {
  std::vector<std::uint8_t> image;
  std::vector<std::uint8_t> alpha;
  bool only_lines_written;
  int setting_reads;
  // Compares the bytes only. The write check and the count of setting reads are left out, so a
  // test that cares about them has to assert them separately.
  bool operator==(const Output& o) const { return image == o.image && alpha == o.alpha; }
};

// A planar luma line has one byte per pixel, and its chroma line is just as long because each pair
// adds one U and one V. The packed layouts take four bytes per pair.
std::uint32_t DstLineBytes(const YcbcrConversion& c, std::uint32_t width) {
  return c.target == YcbcrTarget::kPlanar ? width : 2 * width;
}

Output Convert(const YcbcrConversion& c, const Picture& p, const Options& o = {}) {
  const std::uint32_t bpp = c.source == RgbSource::kBgr32 ? 4 : 3;
  // The extra bytes after each line here and in the two planes below make every line skip nonzero,
  // so a converter that steps from line to line wrongly reads or writes the wrong bytes.
  Plane src(bpp * p.width + 36, p.lines, o.src_offset);
  for (std::uint32_t l = 0; l < p.lines; ++l) {
    for (std::uint32_t x = 0; x < p.width; ++x) std::memcpy(src.line(l) + bpp * x, p.at(l, x), bpp);
  }
  const bool planar = c.target == YcbcrTarget::kPlanar;
  const std::uint32_t line_bytes = DstLineBytes(c, p.width);
  // A planar image needs as many chroma lines as luma lines, since 4:2:2 halves chroma only
  // horizontally.
  Plane dst(line_bytes + 48, planar ? 2 * p.lines : p.lines, o.dst_offset);
  Plane alpha(p.width + 5, p.lines, 3);
  TranscodeDescriptor d{};
  d.pSrc = src.data();
  d.ulSrcWidth = p.width;
  d.ulSrcLines = p.lines;
  d.lSrcStride = static_cast<std::int32_t>(src.stride());
  d.lSrcLineSkip = static_cast<std::int32_t>(src.stride() - bpp * p.width);
  d.ulSrcStandardDefinition = 77;  // only the destination's flag counts
  d.ulSrcFlag2 = 1;
  d.pDst = dst.data();
  d.ulDstWidth = p.width;
  d.ulDstLines = p.lines;
  d.lDstStride = static_cast<std::int32_t>(dst.stride());
  d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - line_bytes);
  d.ulDstStandardDefinition = o.sd;
  d.ulDstFlag2 = 1;
  d.pDstAlpha = c.alpha_plane ? alpha.data() : nullptr;
  d.lDstAlphaStride = static_cast<std::int32_t>(alpha.stride());
  d.lDstAlphaLineSkip = static_cast<std::int32_t>(alpha.stride() - p.width);
  // Must not show up in the result: the alpha plane is expected to hold the pixels' own fourth
  // bytes.
  d.ulConstantAlpha = 0x1234;
  d.bFullRange = o.full;
  d.bStreamingStores = o.stream;
  d.bClampLegal = o.clamp;
  // Kept to prove below that the call leaves the caller's descriptor unchanged.
  const TranscodeDescriptor before = d;
  FakeCinemaRange setting(o.setting);
  EXPECT_EQ(ConvertRgbToYcbcr(c, d, setting, o.forced), imaging::kSOk) << Name(c);
  EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0);
  // Odd widths leave the last pixel of a line alone.
  const std::uint32_t written = p.width & ~1u;
  const std::uint32_t written_bytes = DstLineBytes(c, written);
  // Without an alpha plane the allowed width is 0, so the spare alpha buffer must then stay wholly
  // untouched.
  Output out{
      dst.Content(written_bytes), alpha.Content(c.alpha_plane ? written : 0),
      dst.OnlyLinesWritten(written_bytes) && alpha.OnlyLinesWritten(c.alpha_plane ? written : 0),
      setting.calls()};
  return out;
}

// The bytes the model gives for the same conversion, in the layout of Output.
Output Model(const YcbcrConversion& c, const Picture& p, const Options& o) {
  // The last two members are placeholders, as comparison ignores them.
  Output out{{}, {}, true, 0};
  const std::uint32_t pairs = p.width / 2;
  // Chroma is gathered apart because it follows all luma lines of the image, not each line. For
  // the packed layouts it stays empty and the final append adds nothing.
  std::vector<std::uint8_t> chroma;
  for (std::uint32_t l = 0; l < p.lines; ++l) {
    // The integer division drops an odd last pixel: a width of 7 gives three pairs.
    for (std::uint32_t j = 0; j < pairs; ++j) {
      const Samples s = ModelPair(p.at(l, 2 * j), p.at(l, 2 * j + 1), o);
      const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
      switch (c.target) {
        case YcbcrTarget::kYuyv:
          out.image.insert(out.image.end(), {b(s.y0), b(s.u), b(s.y1), b(s.v)});
          break;
        case YcbcrTarget::kUyvy:
          out.image.insert(out.image.end(), {b(s.u), b(s.y0), b(s.v), b(s.y1)});
          break;
        case YcbcrTarget::kUvyy:
          out.image.insert(out.image.end(), {b(s.u), b(s.v), b(s.y0), b(s.y1)});
          break;
        case YcbcrTarget::kPlanar:
          out.image.insert(out.image.end(), {b(s.y0), b(s.y1)});
          chroma.insert(chroma.end(), {b(s.u), b(s.v)});
          break;
      }
      if (c.alpha_plane)
        out.alpha.insert(out.alpha.end(), {p.at(l, 2 * j)[3], p.at(l, 2 * j + 1)[3]});
    }
  }
  out.image.insert(out.image.end(), chroma.begin(), chroma.end());
  return out;
}

// The argument order is matrix, range, setting, clamp, which differs from the field order of
// Options; all four are integers, so swapped arguments would still compile.
Options WithSet(std::uint32_t sd, std::uint8_t full, std::uint32_t setting, std::uint8_t clamp) {
  Options o;
  o.sd = sd;
  o.full = full;
  o.setting = setting;
  o.clamp = clamp;
  return o;
}

// ---- Tests. ----

TEST(RgbToYcbcrTest, WorkedLevels) {
  struct Case {
    std::array<std::uint8_t, 4> left, right;  // B, G, R, A
    Options options;
    // Expected samples of one pair. The right pixel's luma is not listed; it affects this test
    // only through V.
    int y0, u, v;
  };
  const std::array<std::uint8_t, 4> black{0, 0, 0, 9}, white{255, 255, 255, 9};
  const std::array<std::uint8_t, 4> blue{255, 0, 0, 9}, red{0, 0, 255, 9};
  const Case cases[] = {
      {black, black, WithSet(1, 0, 1, 0), 16, 128, 128},
      {black, black, WithSet(2, 1, 1, 0), 0, 128, 128},
      {black, black, WithSet(1, 1, 0, 1), 16, 128, 128},  // the clamp lifts full-range black
      {white, white, WithSet(1, 0, 1, 0), 235, 128, 128},
      {white, white, WithSet(2, 0, 1, 0), 235, 128, 128},
      {white, white, WithSet(1, 1, 0, 0), 255, 128, 128},
      {white, white, WithSet(2, 1, 1, 0), 255, 128, 128},
      {white, white, WithSet(1, 1, 1, 0), 254, 128, 128},
      {white, white, WithSet(2, 1, 1, 1), 235, 128, 128},
      // The scaled sets reach 256 for saturated blue (U) and red (V): limited to 255, never 0.
      {blue, red, WithSet(1, 1, 1, 0), 29, 255, 255},
      {blue, red, WithSet(2, 1, 1, 1), 18, 255, 255},  // the clamp leaves chroma alone
      // U from the left pixel only, V from the right: (red, blue) gives other chroma.
      {red, blue, WithSet(1, 0, 1, 0), 81, 90, 110},
      {blue, red, WithSet(1, 0, 1, 0), 41, 240, 240},
      // Sums of exactly half a unit round up: luma 71.5 + 16 and Cb 6.5 + 128.
      {{236, 96, 0, 9}, {236, 96, 0, 9}, WithSet(1, 0, 1, 0), 88, 204, 76},
      {{36, 32, 0, 9}, {36, 32, 0, 9}, WithSet(1, 0, 1, 0), 36, 135, 114},
  };
  for (const Case& c : cases) {
    // Sixteen pixels, so that the block code runs as well as the pair code of short lines.
    Picture p{16, 1, {}};
    for (int j = 0; j < 8; ++j) p.px.insert(p.px.end(), {c.left, c.right});
    for (const YcbcrConversion& m : kMembers) {
      const Output out = Convert(m, p, c.options);
      // Both kinds of layout come to 32 bytes for 16 pixels: two per pixel when packed, or 16 luma
      // bytes followed by 16 chroma bytes when planar.
      ASSERT_EQ(out.image.size(), 32u);
      for (int j = 0; j < 8; ++j) {
        const std::uint8_t* q = out.image.data() + 4 * j;
        int y0, u, v;
        switch (m.target) {
          case YcbcrTarget::kYuyv:
            y0 = q[0], u = q[1], v = q[3];
            break;
          case YcbcrTarget::kUyvy:
            u = q[0], y0 = q[1], v = q[2];
            break;
          case YcbcrTarget::kUvyy:
            u = q[0], v = q[1], y0 = q[2];
            break;
          // In the planar image pair j has its luma at 2j and its chroma at 16 + 2j, so the packed
          // pointer q is of no use here.
          default:
            y0 = out.image[2 * j], u = out.image[16 + 2 * j], v = out.image[17 + 2 * j];
            break;
        }
        ASSERT_EQ(y0, c.y0) << Name(m) << " pair " << j;
        ASSERT_EQ(u, c.u) << Name(m) << " pair " << j;
        ASSERT_EQ(v, c.v) << Name(m) << " pair " << j;
      }
      if (m.alpha_plane) {
        EXPECT_EQ(out.alpha, std::vector<std::uint8_t>(16, 9));
      }
    }
  }
}

TEST(RgbToYcbcrTest, EveryMemberAndSetMatchesTheModel) {
  const Picture pictures[] = {ColourBars(48, 2), RandomPicture(40, 5, 7)};
  for (const Picture& p : pictures) {
    for (std::uint32_t sd : {1u, 2u}) {
      // These three range and setting pairs reach all the weight sets of one matrix. With full at
      // 0 the setting is still 1, and it must not be consulted.
      for (auto [full, setting] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{1, 1u}}) {
        // Studio luma already ends within 16 to 235, so the clamp can change bytes only in the
        // full-range sets.
        for (std::uint8_t clamp : {0, 1}) {
          const Options o = WithSet(sd, static_cast<std::uint8_t>(full), setting, clamp);
          for (const YcbcrConversion& m : kMembers) {
            const Output out = Convert(m, p, o);
            ASSERT_TRUE(out == Model(m, p, o)) << Name(m) << " sd " << sd << " full " << full
                                               << " setting " << setting << " clamp " << int{clamp};
            ASSERT_TRUE(out.only_lines_written) << Name(m);
            // The setting is read once per call, and only for a full-range set.
            EXPECT_EQ(out.setting_reads, full);
          }
        }
      }
    }
  }
}

// The exact transform each set stands for: the published weights, with the studio rows scaled
// by 219/255 (luma) and 224/255 (chroma) and the scaled rows' chroma by 257/256.
Samples Exact(const std::uint8_t* left, const std::uint8_t* right, const Options& o) {
  // Green's weight is what remains after kr and kb, so white has a luma of exactly 255 before
  // gain.
  const double kr = o.sd == 1 ? 0.299 : 0.2126, kb = o.sd == 1 ? 0.114 : 0.0722;
  const auto luma = [&](const std::uint8_t* p) {
    return kr * p[2] + (1 - kr - kb) * p[1] + kb * p[0];
  };
  double luma_gain = 1, luma_offset = 0, chroma_gain;
  if (o.full == 0) {
    luma_gain = 219.0 / 255, luma_offset = 16, chroma_gain = 224.0 / 255;
  } else if (o.setting != 0) {
    // Only the 601 scaled set shrinks luma, in line with its row sum of 32640; the 709 one keeps a
    // gain of 1.
    luma_gain = o.sd == 1 ? 255.0 / 256 : 1, chroma_gain = 257.0 / 256;
  } else {
    chroma_gain = 224.0 / 255;
  }
  // The divisor normalises the colour difference to a half range of 127.5: for pure blue in 601,
  // 255 * 0.886 / 1.772 = 127.5. The gain 224/255 then makes it 112, which gives a U of 240.
  const double cb = (left[0] - luma(left)) / (2 * (1 - kb)) * chroma_gain;
  const double cr = (right[2] - luma(right)) / (2 * (1 - kr)) * chroma_gain;
  // Limits before rounding, so 128 + 128.0 from a scaled set becomes 255. The clamp option is not
  // modelled, so callers must leave it at 0.
  const auto sat = [](double x) {
    return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0)));
  };
  return {sat(luma_offset + luma_gain * luma(left)), sat(luma_offset + luma_gain * luma(right)),
          sat(128 + cb), sat(128 + cr)};
}

// One unit of tolerance is needed because the integer weights are rounded, and a value close to a
// half can then fall on the other side. One layout is enough here, as the others are tied to the
// same samples by the byte-exact tests.
TEST(RgbToYcbcrTest, WithinOneOfExactBt601AndBt709) {
  const Picture pictures[] = {ColourBars(64, 1), RandomPicture(64, 8, 3)};
  const YcbcrConversion uyvy{RgbSource::kBgr32, YcbcrTarget::kUyvy, false};
  for (const Picture& p : pictures) {
    for (std::uint32_t sd : {1u, 2u}) {
      for (auto [full, setting] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{1, 1u}}) {
        const Options o = WithSet(sd, static_cast<std::uint8_t>(full), setting, 0);
        const Output out = Convert(uyvy, p, o);
        int worst = 0;
        for (std::uint32_t l = 0; l < p.lines; ++l) {
          for (std::uint32_t j = 0; j < p.width / 2; ++j) {
            const Samples want = Exact(p.at(l, 2 * j), p.at(l, 2 * j + 1), o);
            // Lines are stored without gaps in Output, so the pair index is l * width / 2 + j, at
            // four bytes a pair.
            const std::uint8_t* got = out.image.data() + 4 * (l * p.width / 2 + j);
            worst = std::max({worst, std::abs(got[0] - want.u), std::abs(got[1] - want.y0),
                              std::abs(got[2] - want.v), std::abs(got[3] - want.y1)});
          }
        }
        EXPECT_LE(worst, 1) << "sd " << sd << " full " << full << " setting " << setting;
      }
    }
  }
}

TEST(RgbToYcbcrTest, EveryKernelWidthAndOffsetGivesTheSameBytes) {
  for (const YcbcrConversion& m : kMembers) {
    // The first four widths are multiples of 8 pixels; 2, 6 and 18 leave pairs over for the code
    // that finishes a line.
    for (std::uint32_t width : {8u, 16u, 24u, 40u, 2u, 6u, 18u}) {
      const Picture p = RandomPicture(width, 3, width);
      Options scalar;
      scalar.clamp = 1;
      // The scalar walk is checked against the model first and then serves as the reference for
      // every other run at this width.
      scalar.forced = KernelOverride{Walk::kScalar, false};
      const Output ref = Convert(m, p, scalar);
      ASSERT_TRUE(ref == Model(m, p, scalar)) << Name(m);
      for (std::size_t dst_offset : {0, 4, 8, 12, 2}) {
        for (std::size_t src_offset : {0, 4, 8, 1}) {
          for (std::uint8_t stream : {0, 1}) {
            Options o;
            o.clamp = 1;
            o.stream = stream;
            o.dst_offset = dst_offset;
            o.src_offset = src_offset;
            // No kernel is forced here, so this exercises the converter's own choice for the given
            // offsets and streaming request. Whatever it picks, the bytes must be the same.
            const Output out = Convert(m, p, o);
            ASSERT_TRUE(out == ref) << Name(m) << " width " << width << " dst +" << dst_offset
                                    << " src +" << src_offset;
            ASSERT_TRUE(out.only_lines_written);
          }
        }
      }
      // The aligned walk is forced only at widths that are multiples of 8, where a packed line is
      // a whole number of 16-byte blocks, and with both offsets left at 0.
      if (width % 8 == 0) {
        for (bool stream : {false, true}) {
          Options o;
          o.clamp = 1;
          o.forced = KernelOverride{Walk::kAligned, stream};
          ASSERT_TRUE(Convert(m, p, o) == ref) << Name(m) << " aligned, width " << width;
        }
      }
    }
  }
}

TEST(RgbToYcbcrTest, OddAndEmptyWidthsKeepTheLinesInPlace) {
  for (const YcbcrConversion& m : kMembers) {
    // Seven pixels: three pairs a line, the seventh pixel untouched (Convert checks that), and
    // every line where it belongs.
    const Picture p = RandomPicture(7, 3, 11);
    const Output out = Convert(m, p);
    EXPECT_TRUE(out.only_lines_written) << Name(m);
    Picture even{6, 3, {}};
    for (std::uint32_t l = 0; l < 3; ++l) {
      for (std::uint32_t x = 0; x < 6; ++x) even.px.push_back(p.px[l * 7 + x]);
    }
    EXPECT_TRUE(out == Model(m, even, {})) << Name(m);
    // One pixel converts nothing; neither do a zero width or zero lines.
    for (const Picture& nothing :
         {RandomPicture(1, 3, 1), RandomPicture(0, 3, 1), RandomPicture(6, 0, 1)}) {
      // Convert also expects kSOk, so an empty conversion counts as success and not as an invalid
      // argument.
      const Output none = Convert(m, nothing);
      EXPECT_TRUE(none.image.empty() && none.only_lines_written) << Name(m);
    }
  }
}

// The fields of the descriptor the members do not read change no byte.
TEST(RgbToYcbcrTest, SourceMatrixRangeFlagsAndFieldChangeNothing) {
  // The descriptor is filled by hand with other flag values than Convert uses, and the source
  // width and stride stay 0: at equal size the packed members must manage with the destination
  // width and the line skips.
  const Picture p = RandomPicture(16, 2, 12);
  for (const YcbcrConversion& m : kMembers) {
    if (m.target == YcbcrTarget::kPlanar) continue;  // the field moves the chroma plane
    const Output ref = Convert(m, p);
    Plane src(4 * 16, 2);
    for (std::uint32_t i = 0; i < 32; ++i) {
      // Four bytes are copied even at a three-byte step; the next pixel overwrites the surplus
      // one, so the copies must run in ascending order. The buffer is sized for 32-bit pixels and
      // has room for the last surplus byte.
      std::memcpy(src.data() + (m.source == RgbSource::kBgr32 ? 4 : 3) * i, p.px[i].data(), 4);
    }
    Plane dst(32, 2);
    Plane alpha(16, 2);
    TranscodeDescriptor d{};
    d.pSrc = src.data();
    d.ulSrcLines = 2;
    d.lSrcLineSkip = 0;
    d.pDst = dst.data();
    d.ulDstWidth = 16;
    d.ulDstLines = 2;
    d.lDstStride = 32;
    d.ulDstStandardDefinition = 1;
    d.pDstAlpha = alpha.data();
    d.ulSrcStandardDefinition = 2;
    d.ulSrcFlag2 = 0;
    d.ulDstFlag2 = 0;
    d.bDstField = 1;
    FakeCinemaRange setting(1);
    ASSERT_EQ(ConvertRgbToYcbcr(m, d, setting), imaging::kSOk);
    EXPECT_EQ(dst.Content(32), ref.image) << Name(m);
  }
}

TEST(RgbToYcbcrTest, PlanarChromaPlaneFollowsTheFrame) {
  // 16 x 2 at the frame's start: the chroma plane starts right after the 32 luma bytes.
  const Picture p = RandomPicture(16, 2, 13);
  const YcbcrConversion planar{RgbSource::kBgr32, YcbcrTarget::kPlanar, false};
  const Output want = Model(planar, p, {});
  Plane src(64, 2);
  for (std::uint32_t i = 0; i < 32; ++i) std::memcpy(src.data() + 4 * i, p.px[i].data(), 4);
  Plane frame(16, 4);
  TranscodeDescriptor d{};
  d.pSrc = src.data();
  d.ulSrcLines = 2;
  d.lSrcStride = 64;
  d.pDst = frame.data();
  d.ulDstWidth = 16;
  d.ulDstLines = 2;
  d.lDstStride = 16;
  d.ulDstStandardDefinition = 1;
  // The range flag is 0 from the initialisation, which matches the default Options given to Model,
  // so no cinema-range setting is involved.
  ASSERT_EQ(ZEBK_SSE2_BGR32I_Y8PUV8I_EX(&d), imaging::kSOk);
  EXPECT_EQ(frame.Content(16), want.image);
}

// A destination that is one field gets its chroma lines in the frame's chroma plane, never in
// the frame's luma plane: both fields together give the frame.
TEST(RgbToYcbcrTest, OneFieldOfAPlanarFrame) {
  const std::uint32_t width = 16, lines = 4;
  const Picture p = RandomPicture(width, lines, 14);
  const YcbcrConversion planar{RgbSource::kBgr32, YcbcrTarget::kPlanar, false};
  const Output want = Model(planar, p, {});
  Plane src(4 * width, lines);
  for (std::uint32_t i = 0; i < width * lines; ++i)
    std::memcpy(src.data() + 4 * i, p.px[i].data(), 4);
  // The same frame as UYVY, for the YCbCr-source converter of the same family.
  Plane uyvy(2 * width, lines);
  // Repacks the expected planar image as U Y0 V Y1. Chroma line l sits `lines` lines below luma
  // line l.
  for (std::uint32_t l = 0; l < lines; ++l) {
    for (std::uint32_t j = 0; j < width / 2; ++j) {
      const std::uint8_t* luma = want.image.data() + l * width + 2 * j;
      const std::uint8_t* chroma = want.image.data() + (lines + l) * width + 2 * j;
      const std::uint8_t pair[4] = {chroma[0], luma[0], chroma[1], luma[1]};
      std::memcpy(uyvy.line(l) + 4 * j, pair, 4);
    }
  }
  for (int source = 0; source < 2; ++source) {
    Plane frame(width, 2 * lines);
    for (std::uint32_t field = 0; field < 2; ++field) {
      TranscodeDescriptor d{};
      d.pSrc = source == 0 ? src.line(field) : uyvy.line(field);
      d.ulSrcLines = lines / 2;
      d.lSrcStride = static_cast<std::int32_t>(source == 0 ? 4 * width : 2 * width);
      // After one line of the field, the skip passes over a whole line of the other field. The
      // strides remain those of the frame and are not doubled.
      d.lSrcLineSkip = d.lSrcStride;
      d.bSrcField = 1;
      d.pDst = frame.line(field);
      d.ulDstWidth = width;
      d.ulDstLines = lines / 2;
      d.lDstStride = width;
      d.lDstLineSkip = width;
      d.bDstField = 1;
      d.ulSrcStandardDefinition = d.ulDstStandardDefinition = 1;
      ASSERT_EQ(source == 0 ? ZEBK_SSE2_BGR32I_Y8PUV8I_EX(&d) : ConvertUyvyToPlanar(d),
                imaging::kSOk);
    }
    // Checked only after both fields are written, so a field that overwrote lines of the other
    // would show up too.
    EXPECT_EQ(frame.Content(width), want.image) << (source == 0 ? "BGR32" : "UYVY");
  }
}

TEST(RgbToYcbcrTest, Bgr24AndBgr32GiveTheSameSamplesInEveryLayout) {
  const Picture p = RandomPicture(24, 3, 15);
  const Output uyvy = Convert({RgbSource::kBgr32, YcbcrTarget::kUyvy, false}, p);
  for (RgbSource source : {RgbSource::kBgr32, RgbSource::kBgr24}) {
    const Output yuyv = Convert({source, YcbcrTarget::kYuyv, false}, p);
    const Output uvyy = Convert({source, YcbcrTarget::kUvyy, false}, p);
    const Output planar = Convert({source, YcbcrTarget::kPlanar, false}, p);
    for (std::size_t j = 0; j < uyvy.image.size() / 4; ++j) {
      const std::uint8_t* q = uyvy.image.data() + 4 * j;  // U Y0 V Y1
      const std::uint8_t* y = yuyv.image.data() + 4 * j;
      const std::uint8_t* v = uvyy.image.data() + 4 * j;
      ASSERT_TRUE(y[0] == q[1] && y[1] == q[0] && y[2] == q[3] && y[3] == q[2]);
      ASSERT_TRUE(v[0] == q[0] && v[1] == q[2] && v[2] == q[1] && v[3] == q[3]);
      // Half of the packed size is the number of luma bytes, 72 for 24 x 3, and so the start of
      // chroma in the planar output.
      const std::size_t chroma = uyvy.image.size() / 2;
      ASSERT_TRUE(planar.image[2 * j] == q[1] && planar.image[2 * j + 1] == q[3]);
      ASSERT_TRUE(planar.image[chroma + 2 * j] == q[0] && planar.image[chroma + 2 * j + 1] == q[2]);
    }
  }
}

// The reductions pick source line k j (or 2k (j div 2) + j mod 2 of a field pair) and source
// pixel k i, then pair up the picked pixels.
TEST(RgbToYcbcrTest, ReductionsDecimateLinesAndPixels) {
  struct Case {
    std::uint32_t mode;
    std::uint8_t field;
    bool bottom_up;
    std::uint32_t lines[4];  // source line of output lines 0..3
  };
  const Case cases[] = {{1, 0, false, {0, 2, 4, 6}},   {1, 1, false, {0, 1, 4, 5}},
                        {2, 0, false, {0, 4, 8, 12}},  {2, 1, false, {0, 1, 8, 9}},
                        {1, 0, true, {15, 13, 11, 9}}, {2, 1, true, {15, 14, 7, 6}}};
  const YcbcrConversion table[] = {{RgbSource::kBgr32, YcbcrTarget::kUyvy, false},
                                   {RgbSource::kBgr32, YcbcrTarget::kUvyy, false},
                                   {RgbSource::kBgr32, YcbcrTarget::kPlanar, false}};
  for (const YcbcrConversion& m : table) {
    for (const Case& c : cases) {
      const std::uint32_t k = c.mode == 1 ? 2 : 4;
      // 26 pixels are 13 pairs, not a multiple of 8 pixels, so the reductions must also finish a
      // partial block.
      const std::uint32_t out_width = 26, out_lines = 4;
      const Picture p = RandomPicture(out_width * k, 16, c.mode + c.field);
      Plane src(4 * p.width + 32, 16, 4);
      for (std::uint32_t l = 0; l < 16; ++l) {
        for (std::uint32_t x = 0; x < p.width; ++x) std::memcpy(src.line(l) + 4 * x, p.at(l, x), 4);
      }
      const bool planar = m.target == YcbcrTarget::kPlanar;
      Plane dst(2 * out_width + 16, planar ? 2 * out_lines : out_lines, 8);
      TranscodeDescriptor d{};
      d.pSrc = c.bottom_up ? src.line(15) : src.data();
      d.ulSrcWidth = p.width;
      d.ulSrcLines = 16;
      d.lSrcStride = static_cast<std::int32_t>(src.stride());
      const std::int32_t spare = static_cast<std::int32_t>(src.stride() - 4 * p.width);
      // The stride stays positive and the skip alone turns the walk upward. At 2:1 a line has 208
      // bytes in a stride of 240: from byte 208, a skip of 32 - 480 = -448 leads to -240, the
      // start of the line above.
      d.lSrcLineSkip = c.bottom_up ? spare - 2 * d.lSrcStride : spare;
      d.bSrcField = c.field;
      d.pDst = dst.data();
      d.ulDstWidth = out_width;
      d.ulDstLines = out_lines;
      d.lDstStride = static_cast<std::int32_t>(dst.stride());
      d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - DstLineBytes(m, out_width));
      d.ulDstStandardDefinition = 2;
      d.bClampLegal = 1;
      // Both direction values must be accepted for a reduction, so the field cases use 2 and the
      // others 1.
      d.ulScaleDirection = c.field != 0 ? 2 : 1;
      d.ulScaleMode = c.mode;
      d.bStreamingStores = c.field;
      FakeCinemaRange setting(1);
      ASSERT_EQ(ConvertRgbToYcbcr(m, d, setting), imaging::kSOk);
      // Holds the pixels a correct reduction would pick, already at output size, so the equal-size
      // model can supply the expected bytes without knowing about scaling.
      Picture picked{out_width, out_lines, {}};
      for (std::uint32_t j = 0; j < out_lines; ++j) {
        for (std::uint32_t x = 0; x < out_width; ++x) {
          picked.px.push_back(p.px[c.lines[j] * p.width + k * x]);
        }
      }
      Options o;
      o.sd = 2;
      o.clamp = 1;
      EXPECT_EQ(dst.Content(DstLineBytes(m, out_width)), Model(m, picked, o).image)
          << Name(m) << " mode " << c.mode << " field " << int{c.field} << " bottom-up "
          << c.bottom_up;
      EXPECT_TRUE(dst.OnlyLinesWritten(DstLineBytes(m, out_width)));
    }
  }
}

TEST(RgbToYcbcrTest, RequestsWithoutKernelsWriteNothing) {
  Plane src(256, 16);
  src.FillRandom(3);
  Plane dst(128, 16);
  Plane alpha(64, 16);
  TranscodeDescriptor d{};
  d.pSrc = src.data();
  d.ulSrcLines = 4;
  d.lSrcStride = 256;
  d.pDst = dst.data();
  d.ulDstWidth = 16;
  d.ulDstLines = 4;
  d.lDstStride = 128;
  d.pDstAlpha = alpha.data();
  d.lDstAlphaStride = 64;
  struct Case {
    YcbcrConversion member;
    std::uint32_t direction, mode;
    std::int32_t result;
  };
  // Two kinds of refusal are told apart: a scale the member has no kernel for is kENotImpl, while
  // a reduction mode with direction 0 is kEInvalidArg.
  const Case cases[] = {
      {{RgbSource::kBgr32, YcbcrTarget::kUyvy, false}, 2, 3, imaging::kENotImpl},  // 1:2
      {{RgbSource::kBgr32, YcbcrTarget::kPlanar, false}, 2, 4, imaging::kENotImpl},
      {{RgbSource::kBgr32, YcbcrTarget::kUvyy, false}, 0, 1, imaging::kEInvalidArg},
      {{RgbSource::kBgr32, YcbcrTarget::kPlanar, false}, 0, 2, imaging::kEInvalidArg},
      // Members without reducing kernels convert at equal size only.
      {{RgbSource::kBgr32, YcbcrTarget::kYuyv, false}, 1, 1, imaging::kENotImpl},
      {{RgbSource::kBgr24, YcbcrTarget::kUyvy, false}, 1, 2, imaging::kENotImpl},
      {{RgbSource::kBgr32, YcbcrTarget::kUyvy, true}, 2, 3, imaging::kENotImpl},
  };
  FakeCinemaRange setting(1);
  for (const Case& c : cases) {
    d.ulScaleDirection = c.direction;
    d.ulScaleMode = c.mode;
    EXPECT_EQ(ConvertRgbToYcbcr(c.member, d, setting), c.result) << Name(c.member);
    // Nothing has been written so far, so this holds across all the cases; the calls that succeed
    // must come after these checks.
    EXPECT_TRUE(dst.OnlyLinesWritten(0) && alpha.OnlyLinesWritten(0)) << Name(c.member);
  }
  // A reduction whose source record holds fewer pixels or lines than it reads is refused.
  d.ulScaleDirection = 1;
  d.ulScaleMode = 2;
  d.ulDstWidth = 8;
  d.ulDstLines = 2;
  // Eight output pixels at 4:1 call for 32 source pixels, so 31 is one short. The buffer itself is
  // larger; the refusal must come from the descriptor's numbers.
  d.ulSrcWidth = 31;
  d.ulSrcLines = 16;
  EXPECT_EQ(ZEBK_SSE2_BGR32I_UYVY16I_EX(&d), imaging::kEInvalidArg);
  d.ulSrcWidth = 32;
  d.ulSrcLines = 4;
  EXPECT_EQ(ZEBK_SSE2_BGR32I_Y8PUV8I_EX(&d), imaging::kEInvalidArg);
  EXPECT_TRUE(dst.OnlyLinesWritten(0));
  d.ulSrcLines = 5;
  EXPECT_EQ(ZEBK_SSE2_BGR32I_UYVY16I_EX(&d), imaging::kSOk);
  d.ulSrcWidth = 0;
  d.ulSrcLines = 4;
  d.ulDstWidth = 16;
  d.ulDstLines = 4;
  // Unknown modes convert at equal size.
  d.ulScaleMode = 7;
  // At equal size 16 pixels take 64 of the 256 source bytes and 32 of the 128 destination bytes in
  // a line, and the skips cover the rest.
  d.lSrcLineSkip = 256 - 64;
  d.lDstLineSkip = 128 - 32;
  EXPECT_EQ(ZEBK_SSE2_BGR32I_UYVY16I_EX(&d), imaging::kSOk);
  EXPECT_TRUE(dst.OnlyLinesWritten(32));
  EXPECT_FALSE(dst.OnlyLinesWritten(0));
}

}  // namespace
}  // namespace chromant
