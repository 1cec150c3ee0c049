#include "Modules/Brennic/dib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Modules/Brennic/stream_header.h"

namespace brennic {
namespace {

void WriteLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint8_t Expand(std::uint32_t value, int bits) {
  const double max = static_cast<double>((1u << bits) - 1);
  return static_cast<std::uint8_t>(std::lround(value / max * 255.0));
}

}  // namespace

std::uint32_t DibRowBytes(std::int32_t width, std::uint16_t bits) {
  const std::uint32_t w = static_cast<std::uint32_t>(std::max(0, width));
  if (bits == 32) return w * 4;
  return ((w * bits + 31) / 8) & ~3u;
}

DibInfo ReadDibInfo(const std::uint8_t* dib) {
  DibInfo info;
  info.width = static_cast<std::int32_t>(ReadLe32(dib + 4));
  info.height = static_cast<std::int32_t>(ReadLe32(dib + 8));
  info.bits = static_cast<std::uint16_t>(dib[14] | (dib[15] << 8));
  return info;
}

void WriteDibHeader(std::uint8_t* dib, std::int32_t width, std::int32_t height,
                    std::uint16_t bits) {
  std::memset(dib, 0, kDibHeaderSize);
  WriteLe32(dib, kDibHeaderSize);
  WriteLe32(dib + 4, static_cast<std::uint32_t>(width));
  WriteLe32(dib + 8, static_cast<std::uint32_t>(height));
  WriteLe16(dib + 12, 1);
  WriteLe16(dib + 14, bits);
  WriteLe32(dib + 20, DibRowBytes(width, bits) * static_cast<std::uint32_t>(std::abs(height)));
}

std::vector<std::uint8_t> MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  if ((bits != 24 && bits != 32) || width < 0) return {};
  const std::size_t bytes = static_cast<std::size_t>(DibRowBytes(width, bits)) *
                            static_cast<std::size_t>(std::abs(height));
  std::vector<std::uint8_t> dib(kDibHeaderSize + bytes, 0);
  WriteDibHeader(dib.data(), width, height, bits);
  return dib;
}

std::vector<std::uint8_t> BitmapToDib(const BitmapView& bitmap) {
  if (bitmap.bits != 32 && bitmap.bits != 24 && bitmap.bits != 16) return {};
  if (bitmap.pixels == nullptr || bitmap.width <= 0 || bitmap.height <= 0) return {};
  std::vector<std::uint8_t> dib = MakeDib(bitmap.width, bitmap.height, 24);
  const std::uint32_t row_bytes = DibRowBytes(bitmap.width, 24);
  const std::size_t in_pixel = bitmap.bits / 8;
  for (std::int32_t i = 0; i < bitmap.height; ++i) {
    const std::uint8_t* in =
        bitmap.pixels + static_cast<std::size_t>(bitmap.height - 1 - i) * bitmap.stride;
    std::uint8_t* out = dib.data() + kDibHeaderSize + static_cast<std::size_t>(i) * row_bytes;
    for (std::int32_t x = 0; x < bitmap.width; ++x, in += in_pixel, out += 3) {
      if (bitmap.bits == 16) {
        const std::uint32_t p = in[0] | (in[1] << 8);
        out[0] = Expand(p & 0x1F, 5);
        out[1] = Expand((p >> 5) & 0x3F, 6);
        out[2] = Expand((p >> 11) & 0x1F, 5);
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
  }
  return dib;
}

bool ScaleDib(const std::uint8_t* source, std::uint8_t* destination) {
  const DibInfo in = ReadDibInfo(source);
  const DibInfo out = ReadDibInfo(destination);
  if ((in.bits != 24 && in.bits != 32) || (out.bits != 24 && out.bits != 32)) return false;
  const std::int32_t in_h = std::abs(in.height);
  const std::int32_t out_h = std::abs(out.height);
  if (out.width < 1 || out_h < 1 || in.width < 1 || in_h < 1) return false;
  const std::size_t in_pixel = in.bits / 8;
  const std::size_t out_pixel = out.bits / 8;
  const std::uint32_t in_row = DibRowBytes(in.width, in.bits);
  const std::uint32_t out_row = DibRowBytes(out.width, out.bits);
  const std::uint8_t* src = source + kDibHeaderSize;
  std::uint8_t* dst = destination + kDibHeaderSize;

  if (in.width % out.width == 0 && in_h % out_h == 0) {
    const std::int32_t bw = in.width / out.width;
    const std::int32_t bh = in_h / out_h;
    const std::uint32_t area = static_cast<std::uint32_t>(bw * bh);
    for (std::int32_t y = 0; y < out_h; ++y) {
      for (std::int32_t x = 0; x < out.width; ++x) {
        std::uint32_t sum[3] = {0, 0, 0};
        for (std::int32_t j = 0; j < bh; ++j) {
          const std::uint8_t* p = src + static_cast<std::size_t>(y * bh + j) * in_row +
                                  static_cast<std::size_t>(x * bw) * in_pixel;
          for (std::int32_t i = 0; i < bw; ++i, p += in_pixel) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
          }
        }
        std::uint8_t* q =
            dst + static_cast<std::size_t>(y) * out_row + static_cast<std::size_t>(x) * out_pixel;
        for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / area);
      }
    }
    return true;
  }

  // Area average: each destination pixel covers a rectangle of the source; every source pixel
  // counts with the part of it that lies inside.
  const double sx = static_cast<double>(in.width) / out.width;
  const double sy = static_cast<double>(in_h) / out_h;
  for (std::int32_t y = 0; y < out_h; ++y) {
    const double y0 = y * sy;
    const double y1 = y0 + sy;
    for (std::int32_t x = 0; x < out.width; ++x) {
      const double x0 = x * sx;
      const double x1 = x0 + sx;
      double sum[3] = {0, 0, 0};
      double weight = 0;
      for (std::int32_t j = static_cast<std::int32_t>(y0); j < in_h && j < y1; ++j) {
        const double wy = std::min<double>(j + 1, y1) - std::max<double>(j, y0);
        if (wy <= 0) continue;
        const std::uint8_t* row = src + static_cast<std::size_t>(j) * in_row;
        for (std::int32_t i = static_cast<std::int32_t>(x0); i < in.width && i < x1; ++i) {
          const double wx = std::min<double>(i + 1, x1) - std::max<double>(i, x0);
          if (wx <= 0) continue;
          const std::uint8_t* p = row + static_cast<std::size_t>(i) * in_pixel;
          const double w = wx * wy;
          sum[0] += p[0] * w;
          sum[1] += p[1] * w;
          sum[2] += p[2] * w;
          weight += w;
        }
      }
      std::uint8_t* q =
          dst + static_cast<std::size_t>(y) * out_row + static_cast<std::size_t>(x) * out_pixel;
      for (int c = 0; c < 3; ++c) {
        q[c] = static_cast<std::uint8_t>(weight > 0 ? std::lround(sum[c] / weight) : 0);
      }
    }
  }
  return true;
}

}  // namespace brennic
