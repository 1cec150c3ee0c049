#include "Modules/Rirade/small_services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Modules/Rirade/temp_folder.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;

std::string ReadServiceFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

TEST(BmpWriterTest, HeadersThenPixels) {
  TempFolder dir;
  BitmapInfoHeader h{};
  h.size = 40;
  h.width = 2;
  h.height = -2;
  h.planes = 1;
  h.bit_count = 24;
  h.size_image = 16;
  h.x_pels_per_meter = 2835;
  const std::string pixels = "0123456789abcdefXYZ";  // more than size_image: only 16 written
  const fs::path file = dir.path() / "pic.bmp";
  ASSERT_TRUE(WriteBmpFile(file, h, pixels.data()));
  const std::string b = ReadServiceFile(file);
  ASSERT_EQ(b.size(), 70u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 2), 70u);
  EXPECT_EQ(U32(b, 6), 0u);
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 2u);
  EXPECT_EQ(U32(b, 22), 0xFFFFFFFEu);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(U32(b, 34), 16u);
  EXPECT_EQ(U32(b, 38), 2835u);
  EXPECT_EQ(b.substr(54), pixels.substr(0, 16));

  h.size_image = 0;
  ASSERT_TRUE(WriteBmpFile(file, h, nullptr));
  EXPECT_EQ(fs::file_size(file), 54u);
  EXPECT_FALSE(WriteBmpFile(dir.path() / "missing" / "pic.bmp", h, nullptr));
}

TEST(FitRectToAspectTest, ShrinksAndCentres) {
  struct Case {
    SharedRect in;
    std::uint32_t aw, ah;
    SharedRect out;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, 4, 3, {240, 0, 1680, 1080}},
      {{0, 0, 1000, 1000}, 16, 9, {0, 219, 1000, 781}},
      {{10, 20, 110, 120}, 1, 1, {10, 20, 110, 120}},
      {{0, 0, 720, 576}, 0, 9, {0, 0, 720, 576}},
      {{0, 0, 720, 576}, 16, 0, {0, 0, 720, 576}},
      {{100, 100, 101, 300}, 3, 1, {100, 200, 101, 200}},
      {{-2147483647 - 1, 0, 2147483647, 10}, 1, 1, {-6, 0, 4, 10}},
  };
  for (const Case& c : cases) {
    SharedRect r = c.in;
    FitRectToAspect(&r, c.aw, c.ah);
    EXPECT_EQ(r.left, c.out.left) << c.in.right << "x" << c.in.bottom << " " << c.aw << ":" << c.ah;
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(VideoMemoryTest, NoneOnThisPlatform) {
  const VideoMemoryInfo m = QueryVideoMemory();
  EXPECT_EQ(m.total, 0u);
  EXPECT_EQ(m.free, 0u);
}

class FakeDialog final : public CColoredDialogWindow {
 public:
  bool HasDialogColouring() const override { return coloured_; }
  bool InstallDialogColouring(std::uint32_t background, std::uint32_t text) override {
    if (refuse_) return false;
    coloured_ = true;
    background_ = background;
    text_ = text;
    return true;
  }
  bool refuse_ = false;
  bool coloured_ = false;
  std::uint32_t background_ = 0;
  std::uint32_t text_ = 0;
};

TEST(DialogColouringTest, ColoursAreChosenOnceAndEachDialogColouredOnce) {
  constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kKeep = 0xFFFFFFFF;
  DialogColouring colouring;
  FakeDialog dialog;
  EXPECT_EQ(colouring.Subclass(&dialog, kKeep, kKeep), 0) << "no colours chosen yet";
  EXPECT_EQ(colouring.Subclass(nullptr, kRed, kKeep), 0) << "the text colour is missing";
  EXPECT_EQ(colouring.Subclass(nullptr, kRed, kWhite), 1);
  EXPECT_EQ(colouring.Subclass(nullptr, kGreen, kWhite), 0);
  EXPECT_FALSE(dialog.coloured_);
  EXPECT_EQ(colouring.Subclass(&dialog, kKeep, kKeep), 1);
  EXPECT_EQ(dialog.background_, kRed);
  EXPECT_EQ(dialog.text_, kWhite);
  EXPECT_EQ(colouring.Subclass(&dialog, kRed, kWhite), 0) << "already coloured";

  FakeDialog refusing;
  refusing.refuse_ = true;
  EXPECT_EQ(colouring.Subclass(&refusing, kKeep, kKeep), 0);
}

}  // namespace
}  // namespace rirade
