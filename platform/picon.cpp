/*
 * Draws a labelled picture for one frame of a clip and writes it to a file as a 24-bit BMP.
 * RenderTestPictureBmp derives the background from a hash of the ID, picks a text size that suits
 * the picture and paints on a Canvas, which then turns its pixels into file bytes.
 * TestPicturePiconLibrary puts this behind a state check, so G_Initialize must succeed before
 * G_GetPicon will draw. Texts are cut at their first NUL before use.
 */
#include "platform/picon.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/atomic_file.h"

namespace platform {
namespace {

// A 5 x 7 dot font for the characters clip IDs are made of; rows from the top, bit 4 the left
// column. Small letters are drawn as capitals; anything else is drawn as a hollow box.
struct Glyph {
  char c;
  std::array<std::uint8_t, 7> rows;
};

constexpr Glyph kGlyphs[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};
constexpr std::array<std::uint8_t, 7> kUnknownGlyph = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// The reference points into a constant table, so it stays valid after the call.
const std::array<std::uint8_t, 7>& GlyphOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return g.rows;
  }
  return kUnknownGlyph;
}

struct Rgb {
  std::uint8_t r, g, b;
};

// Pixels are stored row by row from the top, the pixel at x, y being at y * width + x, and start
// out black. Bmp reverses the row order when it writes them.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

  void Fill(Rgb colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }
  // Dots outside the picture are dropped, and Text relies on this when a label is wider or taller
  // than the canvas.
  void Set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      pixels_[static_cast<size_t>(y * width_ + x)] = colour;
    }
  }
  void Border(Rgb colour) {
    for (int x = 0; x < width_; ++x) {
      Set(x, 0, colour);
      Set(x, height_ - 1, colour);
    }
    for (int y = 0; y < height_; ++y) {
      Set(0, y, colour);
      Set(width_ - 1, y, colour);
    }
  }
  // One line of text, each dot `scale` pixels square, cells 6 x 8 dots, centred across.
  void Text(std::string_view text, int top, int scale, Rgb colour) {
    // The blank column after the last character is not counted, so two characters at scale 2 are 2
    // * 6 * 2 - 2 = 22 pixels wide. Text wider than the picture makes left negative and is clipped
    // at both sides.
    const int text_width = static_cast<int>(text.size()) * 6 * scale - scale;
    int left = (width_ - text_width) / 2;
    for (char c : text) {
      const auto& rows = GlyphOf(c);
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          // The shift comes before the mask: column 0 tests bit 4 and column 4 tests bit 0.
          if ((rows[static_cast<size_t>(row)] >> (4 - col) & 1) == 0) continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              Set(left + col * scale + dx, top + row * scale + dy, colour);
            }
          }
        }
      }
      left += 6 * scale;
    }
  }

  std::vector<std::uint8_t> Bmp() const {
    // Rounds a row up to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16, a
    // width of 4 needs 12 and stays at 12.
    const int row_bytes = (width_ * 3 + 3) / 4 * 4;
    const std::uint32_t image_size = static_cast<std::uint32_t>(row_bytes * height_);
    std::vector<std::uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte info header.
    out.reserve(54 + image_size);
    // BMP numbers are little-endian; writing them byte by byte gives the same file on any host.
    auto u16 = [&](std::uint32_t v) {
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(54 + image_size);  // file size
    u32(0);                // reserved
    u32(54);               // offset of the pixels
    u32(40);               // BITMAPINFOHEADER
    u32(static_cast<std::uint32_t>(width_));
    u32(static_cast<std::uint32_t>(height_));  // positive: bottom row first
    u16(1);                                    // planes
    u16(24);                                   // bits per pixel
    u32(0);                                    // no compression
    u32(image_size);
    u32(2835);  // 72 dots per inch, as pixels per metre
    u32(2835);
    // The two zeros are the palette fields, colours used and colours important; a 24-bit picture
    // has no palette.
    u32(0);
    u32(0);
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Rgb& p = pixels_[static_cast<size_t>(y * width_ + x)];
        // BMP stores each pixel as blue, green, red.
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
      }
      for (int pad = width_ * 3; pad < row_bytes; ++pad) out.push_back(0);
    }
    return out;
  }

 private:
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

// 32-bit FNV-1a. The multiplication is meant to wrap, and the cast to an unsigned byte gives
// characters above 0x7F the same hash whether char is signed or not.
std::uint32_t Hash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

// The text up to its first NUL, as a zero-terminated string reads.
std::string_view CText(const std::string& text) {
  // The view points into `text`, which must outlive it.
  return std::string_view(text.c_str(), std::strlen(text.c_str()));
}

}  // namespace

std::vector<std::uint8_t> RenderTestPictureBmp(const std::string& id, int frame, int width,
                                               int height) {
  const std::string_view label = CText(id);
  const std::string frame_text = "#" + std::to_string(frame);
  const std::uint32_t h = Hash(label);
  // Darkish colours, different per clip and per frame, so that white text stays readable.
  const Rgb background{
      static_cast<std::uint8_t>(30 + (h & 0x7F)), static_cast<std::uint8_t>(30 + (h >> 8 & 0x7F)),
      static_cast<std::uint8_t>(30 + ((h >> 16) + static_cast<std::uint32_t>(frame) * 37u) % 0x80)};
  Canvas canvas(width, height);
  canvas.Fill(background);
  canvas.Border({200, 200, 200});
  const int columns = static_cast<int>(std::max(label.size(), frame_text.size()));
  // The largest whole scale that fits the longer line across and two 8-dot lines down, less a
  // margin of 4 pixels in each direction. At 80 x 60 with 5 columns that is min(76 / 30, 56 / 16)
  // = min(2, 3) = 2. A tiny picture would give 0, so 1 is the least, and the text is then clipped.
  const int scale =
      std::max(1, std::min((width - 4) / std::max(1, columns * 6), (height - 4) / 16));
  const int top = (height - 16 * scale) / 2;
  canvas.Text(label, top, scale, {255, 255, 255});
  canvas.Text(frame_text, top + 8 * scale, scale, {255, 255, 160});
  return canvas.Bmp();
}

int TestPicturePiconLibrary::G_Initialize(const std::string& server_address) {
  const std::string_view address = CText(server_address);
  // An address of blanks alone counts as empty. The failure also ends an earlier initialisation,
  // though server_ keeps the earlier address.
  if (address.find_first_not_of(' ') == std::string_view::npos) {
    initialised_ = false;
    return kPiconNoServer;
  }
  server_ = std::string(address);
  initialised_ = true;
  return kPiconOk;
}

int TestPicturePiconLibrary::G_GetPicon(const std::string& id, const std::string& file_name,
                                        int frame, int width, int height) {
  if (!initialised_) return kPiconNotInitialised;
  const std::string_view file = CText(file_name);
  // The size limit also keeps the int arithmetic of Canvas in range: at 2048 x 2048 the pixel data
  // is 6144 * 2048 = 12582912 bytes. An empty ID is accepted and leaves only the frame number on
  // the picture.
  if (file.empty() || frame < 0 || width < 1 || height < 1 || width > kPiconMaxSide ||
      height > kPiconMaxSide) {
    return kPiconBadArgument;
  }
  const std::vector<std::uint8_t> bmp = RenderTestPictureBmp(id, frame, width, height);
  // The view borrows the bytes of `bmp`, which must stay alive until the write returns.
  const std::string_view bytes(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  return WriteFileAtomically(std::filesystem::path(std::string(file)), bytes) ? kPiconOk
                                                                              : kPiconWriteFailed;
}

// server() still gives the last address afterwards, but G_GetPicon refuses until the next
// successful G_Initialize.
void TestPicturePiconLibrary::G_Shutdown() { initialised_ = false; }

}  // namespace platform
