#include "Modules/Brennic/worker_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/library_binding.h"
#include "Modules/Brennic/picture_convert.h"
#include "Modules/Brennic/rirade_test_support.h"

namespace brennic {
namespace {

TEST(WorkerLibraryTest, BufferFormatsMapToImageCodes) {
  const std::pair<std::int32_t, std::uint32_t> cases[] = {{0, 4}, {1, 6}, {2, 2}, {3, 0}};
  for (const auto& [format, code] : cases) EXPECT_EQ(ToMalvicImageFormat(format), code) << format;
  for (std::int32_t bad : {-1, 4, 16}) {
    try {
      ToMalvicImageFormat(bad);
      ADD_FAILURE() << bad;
    } catch (const CBrennicException& e) {
      EXPECT_EQ(std::u16string(e.Text()), u"Invalid buffer format!");
    }
  }
}

TEST(WorkerLibraryTest, WithoutTheLibraryNothingIsDone) {
  LibraryBinding missing("libNoSuchWorkerLibrary.so");
  for (LibraryBinding* binding : {static_cast<LibraryBinding*>(nullptr), &missing}) {
    const WorkerLibrary library(binding);
    EXPECT_FALSE(library.available());
    std::vector<std::uint8_t> picture(16 * 2 * 4, 0x80);
    EXPECT_FALSE(library.ClampLegalInPlace(picture.data(), 16, 4));
    FixedHdScaler scaler(binding, true);
    EXPECT_FALSE(scaler.enabled());
    EXPECT_FALSE(
        scaler.Run({picture.data(), 16, 4, 32, 0}, {picture.data(), 16, 4, 32, 0}, false, false));
  }
}

#ifdef MALVIC_TEST_LIBRARY_PATH

// A UYVY picture with chroma 128 and a luma ramp from 0 to 255 along each line.
std::vector<std::uint8_t> Ramp(int width, int height) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * height * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p.data() + (static_cast<std::size_t>(y) * width + x) * 2;
      px[0] = 128;
      px[1] = static_cast<std::uint8_t>(x * 255 / (width - 1));
    }
  }
  return p;
}

class WorkerLibraryFixture : public ::testing::Test {
 protected:
  WorkerLibraryFixture() { testing::ProcessRirade(); }
  LibraryBinding binding{MALVIC_TEST_LIBRARY_PATH};
};

TEST_F(WorkerLibraryFixture, ConversionsFollowTheReadersLayouts) {
  const WorkerLibrary library(&binding);
  ASSERT_TRUE(library.available());
  constexpr int kW = 64, kH = 8;
  // Grey pixels with a luma ramp inside studio range, each line brighter than the one before, so
  // the RGB rows are seen to land bottom-up.
  std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(kW) * kH * 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uyvy[(static_cast<std::size_t>(y) * kW + x) * 2] = 128;
      uyvy[(static_cast<std::size_t>(y) * kW + x) * 2 + 1] =
          static_cast<std::uint8_t>(20 + 2 * x + 8 * y);
    }
  }

  // YUYV: the same bytes pairwise swapped, every line where it was.
  std::vector<std::uint8_t> yuyv(uyvy.size(), 0xEE);
  ASSERT_TRUE(
      library.ConvertFromUyvy(uyvy.data(), kW, kH, {yuyv.data(), kW, kH, kW * 2, 1}, false));
  for (std::size_t i = 0; i < uyvy.size(); i += 2) {
    ASSERT_EQ(yuyv[i], uyvy[i + 1]) << i;
    ASSERT_EQ(yuyv[i + 1], uyvy[i]) << i;
  }

  // BGRA and BGR: bottom-up, alpha opaque, and within rounding of the library's own BT.601
  // studio-range converter.
  for (const HostLayout layout : {HostLayout::kBgra, HostLayout::kBgr24}) {
    const int bytes = layout == HostLayout::kBgra ? 4 : 3;
    const std::size_t line = HostLineBytes(layout, kW);
    std::vector<std::uint8_t> ours(line * kH, 0xEE), own(line * kH, 0xEE);
    ASSERT_TRUE(library.ConvertFromUyvy(
        uyvy.data(), kW, kH, {ours.data(), kW, kH, line, static_cast<int>(layout)}, false));
    ConvertFromUyvy(uyvy.data(), kW * 2, kW, kH, layout, own.data(),
                    static_cast<std::ptrdiff_t>(line), true);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        for (int c = 0; c < bytes; ++c) {
          const std::size_t at = static_cast<std::size_t>(y) * line + x * bytes + c;
          ASSERT_LE(std::abs(ours[at] - own[at]), 2) << y << " " << x << " " << c;
        }
      }
    }
  }

  // The legal clamp converts the picture onto itself; between pictures of one standard the
  // transcoder's 4:2:2 converter copies, so the picture comes back as it was.
  std::vector<std::uint8_t> full = Ramp(kW, kH);
  ASSERT_TRUE(library.ClampLegalInPlace(full.data(), kW, kH));
  EXPECT_EQ(full, Ramp(kW, kH));

  // A still picture's bottom-up BGRA back to top-down UYVY.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kW) * kH * 4);
  ConvertFromUyvy(uyvy.data(), kW * 2, kW, kH, HostLayout::kBgra, bgra.data(), kW * 4, true);
  std::vector<std::uint8_t> back(uyvy.size(), 0xEE);
  ASSERT_TRUE(library.ConvertBgraToUyvy(bgra.data(), kW, kH, back.data()));
  for (int y = 0; y < kH; ++y) {
    EXPECT_LE(std::abs(back[static_cast<std::size_t>(y) * kW * 2 + 1] -
                       uyvy[static_cast<std::size_t>(y) * kW * 2 + 1]),
              3)
        << "line " << y;
  }
}

TEST_F(WorkerLibraryFixture, ScalingTakesTheFirstFieldOfInterlacedPictures) {
  const WorkerLibrary library(&binding);
  ASSERT_TRUE(library.available());
  constexpr int kW = 64, kH = 32;
  // Field 1 lines at luma 60, field 2 lines at 200.
  std::vector<std::uint8_t> source(static_cast<std::size_t>(kW) * kH * 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* px = source.data() + (static_cast<std::size_t>(y) * kW + x) * 2;
      px[0] = 128;
      px[1] = y % 2 == 0 ? 60 : 200;
    }
  }
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    std::vector<std::uint8_t> out(32 * 12 * 2 + 64, 0xEE);
    ASSERT_TRUE(library.Scale({source.data(), kW, kH, kW * 2, 0}, {out.data(), 32, 12, 64, 0},
                              false, progressive, false));
    // Down the middle column: only the first field's luma from an interlaced source, the
    // second field's lines too from a progressive one.
    bool all_first_field = true;
    for (int y = 0; y < 12; ++y) all_first_field &= out[2 * 32 * y + 2 * 16 + 1] == 60;
    EXPECT_EQ(all_first_field, !progressive);
    EXPECT_EQ(out[32 * 12 * 2], 0xEE) << "nothing past the destination";
  }
}

TEST_F(WorkerLibraryFixture, AdjustmentAndTheFixedHdScalerOnItsPool) {
  const WorkerLibrary library(&binding);
  ASSERT_TRUE(library.available());
  std::vector<std::uint8_t> picture = Ramp(64, 4);
  const std::vector<std::uint8_t> before = picture;
  PictureAdjustment brighter;
  brighter.brightness = 40;
  ASSERT_TRUE(library.AdjustColor({picture.data(), 64, 4, 128, 0}, brighter));
  EXPECT_GT(picture[2 * 10 + 1], before[2 * 10 + 1]);
  EXPECT_EQ(picture[2 * 10], before[2 * 10]) << "grey chroma stays grey";

  // 1440 x 1080 to 1920 x 1080: a horizontal ramp stays a ramp, every line alike.
  const std::vector<std::uint8_t> source = Ramp(1440, 1080);
  std::vector<std::uint8_t> out(1920 * 1080 * 2, 0);
  FixedHdScaler scaler(&binding, true);
  ASSERT_TRUE(scaler.enabled());
  EXPECT_FALSE(scaler.has_workers());
  ASSERT_TRUE(scaler.Run({const_cast<std::uint8_t*>(source.data()), 1440, 1080, 2880, 0},
                         {out.data(), 1920, 1080, 3840, 0}, false, false));
  EXPECT_TRUE(scaler.has_workers()) << "made on first use";
  for (int y : {0, 539, 1079}) {
    const std::uint8_t* line = out.data() + static_cast<std::size_t>(y) * 3840;
    EXPECT_EQ(0, std::memcmp(line, out.data(), 3840)) << y;
  }
  for (int x = 2; x < 1920; x += 2) ASSERT_GE(out[2 * x + 1] + 1, out[2 * x - 1]) << x;
  EXPECT_LT(out[1], 20);
  EXPECT_GT(out[2 * 1919 + 1], 235);

  const FixedHdScaler off(&binding, false);
  EXPECT_FALSE(off.enabled());
  EXPECT_TRUE(FixedHdScaler::Handles(1280, 1080, 1920, 1080));
  EXPECT_TRUE(FixedHdScaler::Handles(960, 720, 1280, 720));
  EXPECT_FALSE(FixedHdScaler::Handles(1440, 1080, 1920, 1088));
}

#endif  // MALVIC_TEST_LIBRARY_PATH

}  // namespace
}  // namespace brennic
