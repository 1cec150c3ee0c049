/*
 * Compares each repack kind with a plain per-pixel model across widths, plane offsets, store types
 * and kernels. A Frame holds random source planes, RunRgbRepack describes them to the converter
 * and collects the output, and Model computes the same bytes independently. The remaining tests
 * use the exports or the converter directly for the constant alpha, a round trip, alpha
 * extraction, and requests that must write nothing.
 */
#include "Modules/Chromant/rgb_repack.h"

#include <gtest/gtest.h>

#include "Modules/Chromant/test_frames.h"

namespace chromant {
namespace {

using testing_frames::Plane;

// The byte counts describe the main planes only; alpha_in and alpha_out say whether a separate
// alpha plane takes part.
struct Kind {
  RgbRepack kind;
  const char* name;
  int src_bytes, dst_bytes;
  bool alpha_in, alpha_out;
};

// ConstantAlphaIsTheLowByte picks its entry by index, so the order matters.
constexpr Kind kKinds[] = {
    {RgbRepack::kBgr32ToBgr32, "BGR32->BGR32", 4, 4, false, false},
    {RgbRepack::kBgr32ToBgr24, "BGR32->BGR24", 4, 3, false, false},
    {RgbRepack::kBgr32ToBgr24Alpha, "BGR32->BGR24+A8P", 4, 3, false, true},
    {RgbRepack::kBgr32ToAlpha, "BGR32->A8P", 4, 1, false, false},
    {RgbRepack::kBgr24AlphaToBgr32, "BGR24+A8P->BGR32", 3, 4, true, false},
    {RgbRepack::kBgr24ToBgr32, "BGR24->BGR32", 3, 4, false, false},
    {RgbRepack::kBgr24ToBgr24, "BGR24->BGR24", 3, 3, false, false},
};

struct RepackOptions {
  std::size_t src_offset = 0;
  std::size_t dst_offset = 0;
  std::uint8_t stream = 0;
  std::uint32_t constant_alpha = 0x5A;
  // Left empty, this lets the converter choose its kernel from the descriptor.
  Override forced = std::nullopt;
};

struct RepackOutput {
  std::vector<std::uint8_t> image, alpha;
  bool only_lines_written;
  // Ignores only_lines_written, so a stray write does not make two outputs unequal; callers have
  // to assert that flag separately.
  bool operator==(const RepackOutput& o) const { return image == o.image && alpha == o.alpha; }
};

// Random source planes of `lines` lines of `width` pixels, the destination written by the kind.
struct Frame {
  Plane src, src_alpha;
  std::uint32_t width, lines;
  // Lines carry 20 spare bytes, and the alpha plane 3, so a converter that ignored the skips would
  // drift from the second line on. Separate seeds keep alpha from repeating the colour bytes.
  Frame(const Kind& k, std::uint32_t width, std::uint32_t lines, std::size_t offset,
        std::uint32_t seed)
      : src(k.src_bytes * width + 20, lines, offset),
        src_alpha(width + 3, lines, 5),
        width(width),
        lines(lines) {
    src.FillRandom(seed);
    src_alpha.FillRandom(seed + 1);
  }
};

// Rounds the destination stride up to a multiple of 16 with at least 52 spare bytes: 7 BGR24
// pixels need 21 + 52 = 73, giving 80. For widths in whole blocks the skip is then a multiple of
// 16 too: 16 such pixels give a stride of 112 and a skip of 64.
RepackOutput RunRgbRepack(const Kind& k, Frame& f, const RepackOptions& o) {
  // Lines on 16-byte boundaries, so that the aligned kernels can be forced on them.
  Plane dst((k.dst_bytes * f.width + 52 + 15) & ~std::size_t{15}, f.lines, o.dst_offset);
  Plane dst_alpha(f.width + 7, f.lines, 9);
  TranscodeDescriptor d{};
  d.pSrc = f.src.data();
  d.ulSrcWidth = f.width;
  d.ulSrcLines = f.lines;
  d.lSrcStride = static_cast<std::int32_t>(f.src.stride());
  d.lSrcLineSkip = static_cast<std::int32_t>(f.src.stride() - k.src_bytes * f.width);
  // Kinds that use no alpha plane get a null pointer, so an unwanted access would fault instead of
  // passing unnoticed.
  d.pSrcAlpha = k.alpha_in ? f.src_alpha.data() : nullptr;
  d.lSrcAlphaStride = static_cast<std::int32_t>(f.src_alpha.stride());
  d.lSrcAlphaLineSkip = static_cast<std::int32_t>(f.src_alpha.stride() - f.width);
  d.pDst = dst.data();
  d.ulDstWidth = f.width;
  d.ulDstLines = f.lines;
  d.lDstStride = static_cast<std::int32_t>(dst.stride());
  d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - k.dst_bytes * f.width);
  d.pDstAlpha = k.alpha_out ? dst_alpha.data() : nullptr;
  d.lDstAlphaStride = static_cast<std::int32_t>(dst_alpha.stride());
  d.lDstAlphaLineSkip = static_cast<std::int32_t>(dst_alpha.stride() - f.width);
  d.ulConstantAlpha = o.constant_alpha;
  d.bStreamingStores = o.stream;
  // Fields no repack reads.
  d.ulSrcStandardDefinition = 1;
  d.bFullRange = 1;
  d.bClampLegal = 1;
  d.bSrcField = 1;
  const TranscodeDescriptor before = d;
  EXPECT_EQ(RepackRgb(k.kind, d, o.forced), imaging::kSOk) << k.name;
  EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0);
  // Zero for kinds without alpha output: their alpha content is then empty, and the whole plane
  // must keep its fill.
  const std::uint32_t alpha_bytes = k.alpha_out ? f.width : 0;
  return {dst.Content(k.dst_bytes * f.width), dst_alpha.Content(alpha_bytes),
          dst.OnlyLinesWritten(k.dst_bytes * f.width) && dst_alpha.OnlyLinesWritten(alpha_bytes)};
}

// Finds lines by stride, while the converter steps by skip, so a mistake in the skip arithmetic
// cannot cancel out.
RepackOutput Model(const Kind& k, const Frame& f, const RepackOptions& o) {
  RepackOutput out{{}, {}, true};
  for (std::uint32_t l = 0; l < f.lines; ++l) {
    const std::uint8_t* s = f.src.data() + l * f.src.stride();
    const std::uint8_t* a = f.src_alpha.data() + l * f.src_alpha.stride();
    for (std::uint32_t x = 0; x < f.width; ++x) {
      const std::uint8_t* p = s + k.src_bytes * x;
      if (k.dst_bytes == 1) {
        out.image.push_back(p[3]);
        continue;
      }
      out.image.insert(out.image.end(), p, p + 3);
      if (k.dst_bytes == 4) {
        // The fourth byte comes from the source pixel if it has one, then from the alpha plane,
        // then from the constant, whose upper bits the cast drops.
        out.image.push_back(k.src_bytes == 4 ? p[3]
                            : k.alpha_in     ? a[x]
                                             : static_cast<std::uint8_t>(o.constant_alpha));
      }
      if (k.alpha_out) out.alpha.push_back(p[3]);
    }
  }
  return out;
}

TEST(RgbRepackTest, EveryKindWidthOffsetAndKernelMatchesTheModel) {
  for (const Kind& k : kKinds) {
    // Widths 1 and 7 are shorter than a block, 16 and 48 are whole blocks, and 33 leaves a
    // remainder. A BGR24 destination at +7 needs 3 leading pixels, as 9 bytes are missing; the
    // other 30 hold one block and 14 over.
    for (std::uint32_t width : {7u, 16u, 33u, 48u, 1u}) {
      for (std::size_t src_offset : {0, 4, 8, 3}) {
        Frame f(k, width, 3, src_offset, width);
        RepackOptions scalar;
        scalar.forced = KernelOverride{Walk::kScalar, false};
        // One expected result serves all runs on this frame, because the model reads only
        // constant_alpha from the options and that keeps its default.
        const RepackOutput want = Model(k, f, scalar);
        ASSERT_TRUE(RunRgbRepack(k, f, scalar) == want) << k.name;
        // Destinations at any byte offset: 32-bit lines off a multiple of 4 take unaligned stores.
        for (std::size_t dst_offset : {0, 1, 2, 7, 4, 8, 12}) {
          for (std::uint8_t stream : {0, 1}) {
            for (bool force_general : {false, true}) {
              RepackOptions o;
              o.src_offset = src_offset;
              o.dst_offset = dst_offset;
              o.stream = stream;
              // Without forcing, equal-sized kinds with ordinary stores take the line copy; this
              // makes them go through the block code as well.
              if (force_general) o.forced = KernelOverride{Walk::kGeneral, stream != 0};
              const RepackOutput got = RunRgbRepack(k, f, o);
              ASSERT_TRUE(got == want) << k.name << " width " << width << " src +" << src_offset
                                       << " dst +" << dst_offset << " stream " << int{stream};
              ASSERT_TRUE(got.only_lines_written) << k.name;
            }
          }
        }
        // The aligned walk is forced because kinds that test the source stride would not select it
        // here: 16 BGR32 pixels give 64 + 20 = 84 bytes, a multiple of neither 48 nor 64. The
        // destination stays at offset 0, while the source offset still varies.
        if (width % 16 == 0) {
          for (bool stream : {false, true}) {
            RepackOptions o;
            o.src_offset = src_offset;
            o.forced = KernelOverride{Walk::kAligned, stream};
            ASSERT_TRUE(RunRgbRepack(k, f, o) == want) << k.name << " aligned";
          }
        }
      }
    }
  }
}

TEST(RgbRepackTest, ConstantAlphaIsTheLowByte) {
  const Kind& k = kKinds[5];  // BGR24 -> BGR32
  // The expected bytes are 0x5A, 0xA5 and 0: higher bits must neither leak into the pixel nor
  // saturate it.
  for (std::uint32_t alpha : {0x5Au, 0x1A5u, 0xFFFFFF00u}) {
    Frame f(k, 40, 2, 0, 1);
    RepackOptions o;
    o.constant_alpha = alpha;
    const RepackOutput out = RunRgbRepack(k, f, o);
    // Two lines of 40 pixels make 80, packed without gaps in the collected image.
    for (std::size_t px = 0; px < 80; ++px) {
      ASSERT_EQ(out.image[4 * px + 3], alpha & 0xFF) << alpha;
    }
  }
}

TEST(RgbRepackTest, Bgr24WithAlphaPlaneRoundTripsThroughBgr32) {
  // An odd width and a different offset for each plane keep the planes from sharing an alignment.
  const std::uint32_t width = 37, lines = 3;
  Plane colour(3 * width, lines, 1), alpha(width, lines, 2);
  colour.FillRandom(21);
  alpha.FillRandom(22);
  Plane bgr32(4 * width + 12, lines, 4), colour_back(3 * width, lines, 3),
      alpha_back(width + 1, lines, 6);
  // Strides and the source width stay zero, so the conversion has to manage with ulDstWidth and
  // the skips. Planes with no spare bytes rely on the zeroed skip.
  TranscodeDescriptor to32{};
  to32.pSrc = colour.data();
  to32.ulSrcLines = lines;
  to32.pSrcAlpha = alpha.data();
  to32.pDst = bgr32.data();
  to32.ulDstWidth = width;
  to32.lDstLineSkip = 12;
  ASSERT_EQ(ZEBK_SSE2_BGR24IA8P_BGR32I_EX(&to32), imaging::kSOk);
  TranscodeDescriptor back{};
  back.pSrc = bgr32.data();
  back.ulSrcLines = lines;
  back.lSrcLineSkip = 12;
  back.pDst = colour_back.data();
  back.ulDstWidth = width;
  back.pDstAlpha = alpha_back.data();
  back.lDstAlphaLineSkip = 1;
  // Only the way back asks for streaming stores, so the round trip covers both settings.
  back.bStreamingStores = 1;
  ASSERT_EQ(ZEBK_SSE2_BGR32I_BGR24IA8P_EX(&back), imaging::kSOk);
  EXPECT_EQ(colour_back.Content(3 * width), colour.Content(3 * width));
  EXPECT_EQ(alpha_back.Content(width), alpha.Content(width));
}

TEST(RgbRepackTest, AlphaExtractionReadsOnlyTheSourceAlphaPlane) {
  // The three exports differ in the colour layout they name but must give the same result, since
  // that plane is never needed.
  for (auto extract :
       {&ZEBK_SSE2_BGR24IA8P_A8P_EX, &ZEBK_SSE2_YUYV16IA8P_A8P_EX, &ZEBK_SSE2_UYVY16IA8P_A8P_EX}) {
    for (std::uint32_t width : {7u, 33u, 64u}) {
      Plane alpha(width + 9, 3, 1);
      alpha.FillRandom(width);
      Plane dst(width + 3, 3, 5);
      TranscodeDescriptor d{};
      d.pSrc = nullptr;  // the colour plane may be absent
      d.ulSrcLines = 3;
      d.pSrcAlpha = alpha.data();
      d.lSrcAlphaStride = static_cast<std::int32_t>(alpha.stride());
      // Matches the nine spare bytes given to each alpha line above.
      d.lSrcAlphaLineSkip = 9;
      d.pDst = dst.data();
      d.ulDstWidth = width;
      d.lDstStride = static_cast<std::int32_t>(dst.stride());
      d.lDstLineSkip = 3;
      ASSERT_EQ(extract(&d), imaging::kSOk);
      EXPECT_EQ(dst.Content(width), alpha.Content(width));
      EXPECT_TRUE(dst.OnlyLinesWritten(width));
    }
  }
}

TEST(RgbRepackTest, NothingToConvertWritesNothing) {
  for (const Kind& k : kKinds) {
    // Zero lines at a normal width: the call must still report success, which RunRgbRepack checks.
    Frame f(k, 16, 0, 0, 1);
    EXPECT_TRUE(RunRgbRepack(k, f, {}).only_lines_written) << k.name;
    // A scaled request cannot be honoured at equal size.
    Frame g(k, 16, 2, 0, 1);
    Plane dst(64, 4);
    TranscodeDescriptor d{};
    d.pSrc = g.src.data();
    d.ulSrcLines = 2;
    d.pSrcAlpha = g.src_alpha.data();
    d.pDst = dst.data();
    // Both outputs point at one plane, so a single check at the end covers colour and alpha
    // writes. With all pointers set, the refusal can come only from the scaling fields.
    d.pDstAlpha = dst.data();
    d.ulDstWidth = 16;
    d.ulScaleDirection = 1;
    d.ulScaleMode = 1;
    EXPECT_EQ(RepackRgb(k.kind, d), imaging::kENotImpl) << k.name;
    EXPECT_TRUE(dst.OnlyLinesWritten(0));
  }
}

}  // namespace
}  // namespace chromant
