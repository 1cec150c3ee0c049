#include "platform/picon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace platform {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The pixel at (x, y) counted from the top left, as blue, green, red.
std::array<std::uint8_t, 3> Pixel(const std::vector<std::uint8_t>& bmp, int x, int y) {
  const int width = static_cast<int>(U32(bmp, 18));
  const int height = static_cast<int>(U32(bmp, 22));
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  const size_t at = 54 + static_cast<size_t>((height - 1 - y) * row_bytes + x * 3);
  return {bmp[at], bmp[at + 1], bmp[at + 2]};
}

int CountWhite(const std::vector<std::uint8_t>& bmp) {
  int white = 0;
  const int width = static_cast<int>(U32(bmp, 18));
  const int height = static_cast<int>(U32(bmp, 22));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (Pixel(bmp, x, y) == std::array<std::uint8_t, 3>{255, 255, 255}) ++white;
    }
  }
  return white;
}

TEST(PiconTest, TestPictureIsA24BitBitmapOfTheAskedSize) {
  for (const auto& [width, height] : {std::pair{100, 56}, std::pair{3, 2}, std::pair{1, 1}}) {
    const auto bmp = RenderTestPictureBmp("NEWS0001", 10, width, height);
    const size_t row_bytes = static_cast<size_t>((width * 3 + 3) / 4 * 4);
    ASSERT_EQ(bmp.size(), 54 + row_bytes * static_cast<size_t>(height)) << width;
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(U32(bmp, 22), static_cast<std::uint32_t>(height));
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(U32(bmp, 30), 0u);
  }
}

TEST(PiconTest, ThePictureCarriesTheIdAndTheFrame) {
  const auto a = RenderTestPictureBmp("NEWS0001", 10, 100, 56);
  EXPECT_EQ(Pixel(a, 0, 0), (std::array<std::uint8_t, 3>{200, 200, 200}));  // the border
  EXPECT_GT(CountWhite(a), 100);                                            // the ID's dots
  EXPECT_NE(a, RenderTestPictureBmp("NEWS0001", 25, 100, 56));
  EXPECT_NE(a, RenderTestPictureBmp("NEWS0002", 10, 100, 56));
  // The ID ends at its first NUL, as a zero-terminated text does.
  EXPECT_EQ(RenderTestPictureBmp(std::string("AB\0\0\0\0\0\0", 8), 3, 60, 30),
            RenderTestPictureBmp("AB", 3, 60, 30));
}

TEST(PiconTest, LibraryCallsAndTheirFailureCodes) {
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("ID-A.BMP").toStdString();
  TestPicturePiconLibrary library;
  EXPECT_EQ(library.G_GetPicon("ID", file, 10, 100, 56), kPiconNotInitialised);
  EXPECT_EQ(library.G_Initialize(""), kPiconNoServer);
  EXPECT_EQ(library.G_Initialize("   "), kPiconNoServer);
  EXPECT_EQ(library.G_Initialize("192.168.0.101"), kPiconOk);
  EXPECT_EQ(library.server(), "192.168.0.101");

  const struct {
    int frame, width, height, result;
  } cases[] = {{10, 100, 56, kPiconOk},          {0, 100, 56, kPiconOk},
               {-1, 100, 56, kPiconBadArgument}, {10, 0, 56, kPiconBadArgument},
               {10, 100, 0, kPiconBadArgument},  {10, kPiconMaxSide + 1, 56, kPiconBadArgument}};
  for (const auto& c : cases) {
    EXPECT_EQ(library.G_GetPicon("ID", file, c.frame, c.width, c.height), c.result) << c.frame;
  }
  QFile written(QString::fromStdString(file));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  const auto expected = RenderTestPictureBmp("ID", 0, 100, 56);
  EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(expected.data()),
                              static_cast<qsizetype>(expected.size())));

  EXPECT_EQ(library.G_GetPicon("ID", "", 10, 100, 56), kPiconBadArgument);
  EXPECT_EQ(library.G_GetPicon("ID", QDir(dir.path()).filePath("no folder/X.BMP").toStdString(), 10,
                               100, 56),
            kPiconWriteFailed);
  library.G_Shutdown();
  EXPECT_EQ(library.G_GetPicon("ID", file, 10, 100, 56), kPiconNotInitialised);
}

}  // namespace
}  // namespace platform
