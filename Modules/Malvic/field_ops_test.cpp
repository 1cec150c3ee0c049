#include "Modules/Malvic/field_ops.h"

#include <gtest/gtest.h>

#include "Modules/Malvic/kernels.h"
#include "Modules/Malvic/malvic_test_support.h"

namespace malvic {
namespace {

using testing::Guarded;
using testing::Image;
using testing::Whole;

// The average as the field operations define it, from the destination's address.
std::vector<std::uint8_t> ModelAverage(const std::uint8_t* d, const std::uint8_t* a,
                                       const std::uint8_t* b, std::size_t n) {
  std::size_t head = n;
  if (n >= 64) {
    const auto address = reinterpret_cast<std::uintptr_t>(d);
    head = (address % 16) != 0 ? 64 - address % 64 : 0;
    head = std::min(head, n);
  }
  const std::size_t bulk_end = head + (n - head) / 64 * 64;
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool up = i >= head && i < bulk_end;
    out[i] = static_cast<std::uint8_t>((a[i] + b[i] + (up ? 1 : 0)) / 2);
  }
  return out;
}

TEST(AverageLineTest, RoundsUpInBlocksAndDownInHeadAndTail) {
  for (std::size_t n : {10u, 64u, 100u, 200u}) {
    for (std::size_t offset : {0u, 1u, 8u, 48u}) {
      Guarded a(n), b(n), d(n, offset);
      a.Pattern(1);
      b.Pattern(2);
      AverageLine(d.data(), a.data(), b.data(), n);
      ASSERT_EQ(d.Bytes(), ModelAverage(d.data(), a.data(), b.data(), n)) << n << "+" << offset;
    }
  }
  // Bytes 1 and 2: 2 inside a block, 1 in a head.
  Guarded a(128), b(128), d(128);
  a.Fill(1);
  b.Fill(2);
  AverageLine(d.data(), a.data(), b.data(), 128);
  EXPECT_EQ(d[0], 2);
  AverageLine(d.data(), a.data(), b.data(), 60);
  EXPECT_EQ(d[0], 1);
}

// One image of `lines` lines whose line k holds the value 10 + k in every byte.
struct Lines {
  Lines(std::uint32_t w, std::uint32_t lines, std::uint32_t format)
      : buffer(std::size_t{lines} * w * PixelSize(format) +
               (HasAlphaPlane(format) ? std::size_t{lines} * w : 0)) {
    const std::size_t stride = std::size_t{w} * PixelSize(format);
    for (std::uint32_t k = 0; k < lines; ++k) {
      std::memset(buffer.data() + k * stride, 10 + k, stride);
      if (HasAlphaPlane(format)) std::memset(buffer.data() + lines * stride + k * w, 100 + k, w);
    }
    image = Image(buffer.data(), w, lines, static_cast<std::uint32_t>(stride), format,
                  HasAlphaPlane(format) ? w : 0);
  }
  int Line(std::uint32_t k) const { return buffer.data()[k * image.Stride]; }
  int AlphaLine(std::uint32_t k) const {
    return buffer.data()[std::size_t{image.Height} * image.Stride + k * image.Width];
  }
  Guarded buffer;
  MalvicImage image{};
};

TEST(ExtractFieldTest, OneFieldInPictureOrder) {
  // Stored line k holds 10 + k. UYVY: picture line = stored line. BGR24I: stored bottom-up.
  for (std::uint32_t format : {4u, 2u}) {
    SCOPED_TRACE(format);
    Lines in(4, 4, format), out(4, 2, format);
    MalvicExtractFieldParams p{};
    p.In = in.image;
    p.Out1 = out.image;
    p.InRegion = Whole(in.image);
    p.Out1Region = Whole(out.image);
    ASSERT_EQ(ExtractField(p), kSOk);
    // Stored source lines 0 and 2 go to stored lines 0 and 1: for BGR24I those are picture
    // lines 3 and 1 of the source, so the destination holds picture lines 1 and 3.
    EXPECT_EQ(out.Line(0), 10);
    EXPECT_EQ(out.Line(1), 12);
    p.SecondField = 1;
    ASSERT_EQ(ExtractField(p), kSOk);
    EXPECT_EQ(out.Line(0), 11);
    EXPECT_EQ(out.Line(1), 13);
  }
}

TEST(ExtractFieldTest, BothFieldsWithAlphaAndTheSplitIntoTwoImages) {
  Lines in(4, 6, 5), a(4, 3, 5), b(4, 3, 5);
  MalvicExtractFieldParams p{};
  p.In = in.image;
  p.Out1 = a.image;
  p.Out2 = b.image;
  p.InRegion = Whole(in.image);
  p.Out1Region = p.Out2Region = Whole(a.image);
  ASSERT_EQ(ExtractField(p), kSOk);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.Line(i), 10 + 2 * i);
    EXPECT_EQ(b.Line(i), 11 + 2 * i);
    EXPECT_EQ(a.AlphaLine(i), 100 + 2 * i);
    EXPECT_EQ(b.AlphaLine(i), 101 + 2 * i);
  }
  // BGR24I: Out1 takes the picture's lines 0, 2, 4, which are stored lines 5, 3, 1.
  Lines rgb(4, 6, 2), r1(4, 3, 2), r2(4, 3, 2);
  MalvicSplitFieldsParams s{};
  s.In = rgb.image;
  s.FieldA = r1.image;
  s.FieldB = r2.image;
  s.InRegion = Whole(rgb.image);
  s.FieldRegion = Whole(r1.image);
  ASSERT_EQ(ExtractFieldToImage(s), kSOk);
  EXPECT_EQ(r1.Line(0), 11);
  EXPECT_EQ(r2.Line(0), 10);
  EXPECT_EQ(r1.Line(2), 15);
  s.Reserved = 1;
  EXPECT_EQ(ExtractFieldToImage(s), kEInvalidArg);
  p.In.Height = 5;
  p.InRegion.Height = 4;
  p.Out1Region.Height = p.Out2Region.Height = 2;
  EXPECT_EQ(ExtractField(p), kEInvalidArg);
}

TEST(WeaveFieldsTest, WeavesTwoFieldsInPictureOrder) {
  for (std::uint32_t format : {4u, 2u}) {
    SCOPED_TRACE(format);
    Lines f1(4, 3, format), f2(4, 3, format), out(4, 6, format);
    std::memset(f2.buffer.data(), 50, f2.buffer.size());
    MalvicWeaveParams p{};
    p.In1 = f1.image;
    p.In2 = f2.image;
    p.Out = out.image;
    p.In1Region = p.In2Region = Whole(f1.image);
    p.OutRegion = Whole(out.image);
    ASSERT_EQ(WeaveFields(p), kSOk);
    const bool rgb = format == 2;
    EXPECT_EQ(out.Line(rgb ? 1 : 0), 10);
    EXPECT_EQ(out.Line(rgb ? 0 : 1), 50);
    EXPECT_EQ(out.Line(rgb ? 5 : 4), 12);
  }
}

TEST(WeaveFieldsTest, DoublingAndInterpolationFromOneField) {
  // Lines of 16 bytes: all head, so averages round down.
  Lines field(8, 2, 4), out(8, 4, 4);
  MalvicWeaveParams p{};
  p.In1 = field.image;
  p.Out = out.image;
  p.In1Region = Whole(field.image);
  p.OutRegion = Whole(out.image);
  p.WeaveMode = 1;
  ASSERT_EQ(WeaveFields(p), kSOk);
  EXPECT_EQ(out.Line(0), 10);
  EXPECT_EQ(out.Line(1), 10);
  EXPECT_EQ(out.Line(2), 11);
  p.WeaveMode = 2;
  ASSERT_EQ(WeaveFields(p), kSOk);  // s0, avg(s0, s1), s1, s1
  EXPECT_EQ(out.Line(0), 10);
  EXPECT_EQ(out.Line(1), 10);
  EXPECT_EQ(out.Line(2), 11);
  EXPECT_EQ(out.Line(3), 11);
  p.SecondField = 1;
  p.In1Region.Height = 2;
  // The second field starts one line on: with two source lines it would read line 2.
  EXPECT_EQ(WeaveFields(p), kEInvalidArg);
  Lines longer(8, 3, 4);
  p.In1 = longer.image;
  p.In1Region = Whole(longer.image);
  ASSERT_EQ(WeaveFields(p), kSOk);  // s0, s0, avg(s0, s1), s1 from lines 1 and 2
  EXPECT_EQ(out.Line(0), 11);
  EXPECT_EQ(out.Line(1), 11);
  EXPECT_EQ(out.Line(2), 11);
  EXPECT_EQ(out.Line(3), 12);
  p.WeaveMode = 3;
  EXPECT_EQ(WeaveFields(p), kEInvalidArg);
}

TEST(CopyRegionFieldAwareTest, EachLineAveragedWithTheOneBelow) {
  Lines in(8, 4, 4), out(8, 4, 4);
  MalvicShiftParams p{};
  p.In = in.image;
  p.Out = out.image;
  p.InRegion = Whole(in.image);
  p.OutRegion = Whole(out.image);
  ASSERT_EQ(CopyRegionFieldAware(p), kSOk);
  EXPECT_EQ(out.Line(0), (10 + 11) / 2);
  EXPECT_EQ(out.Line(2), (12 + 13) / 2);
  EXPECT_EQ(out.Line(3), 13);  // the bottom line is copied
  // Bottom-up storage: stored line 0 is the picture's bottom line.
  Lines rin(8, 4, 2), rout(8, 4, 2);
  p.In = rin.image;
  p.Out = rout.image;
  ASSERT_EQ(CopyRegionFieldAware(p), kSOk);
  EXPECT_EQ(rout.Line(0), 10);
  EXPECT_EQ(rout.Line(1), (10 + 11) / 2);
  // Both fields, each within itself.
  p.In = in.image;
  p.Out = out.image;
  p.InRegion.Field = p.OutRegion.Field = 1;
  p.BothFields = 1;
  ASSERT_EQ(CopyRegionFieldAware(p), kSOk);
  EXPECT_EQ(out.Line(0), (10 + 12) / 2);
  EXPECT_EQ(out.Line(1), (11 + 13) / 2);
  EXPECT_EQ(out.Line(2), 12);
  EXPECT_EQ(out.Line(3), 13);
  p.OutRegion.Field = 0;
  EXPECT_EQ(CopyRegionFieldAware(p), kEInvalidArg);
}

}  // namespace
}  // namespace malvic
