#pragma once

// Device-independent bitmaps as the library hands pictures around: a 40-byte information header
// (size, width, height, planes, bits per pixel, image size) followed by the pixels, rows
// bottom-up. The picon pictures are made, converted and scaled here.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennic {

struct ScaleKernels;

inline constexpr std::size_t kDibHeaderSize = 40;

struct DibInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 0;
};

// Bytes of one row: 24-bit rows are padded to 4 bytes, 32-bit rows are width x 4.
std::uint32_t DibRowBytes(std::int32_t width, std::uint16_t bits);
DibInfo ReadDibInfo(const std::uint8_t* dib);
void WriteDibHeader(std::uint8_t* dib, std::int32_t width, std::int32_t height, std::uint16_t bits);

// A cleared DIB of 24 or 32 bits per pixel; empty for any other depth.
std::vector<std::uint8_t> MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bits);

// A picture in memory, rows top-down, as a drawing surface holds it. `pixels` points into
// `owned` or into a buffer the view borrows.
struct BitmapView {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 0;
  std::size_t stride = 0;
  const std::uint8_t* pixels = nullptr;
  std::vector<std::uint8_t> owned;
};

// A 24-bit bottom-up DIB of the bitmap (32, 24 and 16-bit 5-6-5 pixels); empty for other
// depths.
std::vector<std::uint8_t> BitmapToDib(const BitmapView& bitmap);

// Scales `source` into `destination` (both DIBs): a box average when the sizes divide evenly,
// else an area average. Only 24 and 32-bit pictures are scaled; anything else is left alone.
bool ScaleDib(const std::uint8_t* source, std::uint8_t* destination);
// The same with the given row kernels (the portable ones give the same bytes).
bool ScaleDib(const std::uint8_t* source, std::uint8_t* destination, const ScaleKernels& kernels);

}  // namespace brennic
