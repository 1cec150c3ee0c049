#include "Modules/Brennic/dib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The row loops of the scaler are plain enough for the vectoriser when it is asked to try.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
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

  // 16-bit row sums hold up to 257 rows of a block.
  if (in.width % out.width == 0 && in_h % out_h == 0 && in_h / out_h <= 257) {
    // Box: the rows of a block are summed into one row first (a straight loop the compiler
    // vectorises), then each destination pixel adds its columns.
    const std::int32_t bw = in.width / out.width;
    const std::int32_t bh = in_h / out_h;
    const std::uint32_t area = static_cast<std::uint32_t>(bw * bh);
    const std::size_t row_values = static_cast<std::size_t>(in.width) * in_pixel;
    std::vector<std::uint16_t> sums(row_values);
    for (std::int32_t y = 0; y < out_h; ++y) {
      std::fill(sums.begin(), sums.end(), static_cast<std::uint16_t>(0));
      for (std::int32_t j = 0; j < bh; ++j) {
        const std::uint8_t* __restrict row = src + static_cast<std::size_t>(y * bh + j) * in_row;
        std::uint16_t* __restrict sum = sums.data();
        for (std::size_t i = 0; i < row_values; ++i)
          sum[i] = static_cast<std::uint16_t>(sum[i] + row[i]);
      }
      std::uint8_t* q = dst + static_cast<std::size_t>(y) * out_row;
      for (std::int32_t x = 0; x < out.width; ++x, q += out_pixel) {
        const std::uint16_t* p = sums.data() + static_cast<std::size_t>(x * bw) * in_pixel;
        std::uint32_t sum[3] = {0, 0, 0};
        for (std::int32_t i = 0; i < bw; ++i, p += in_pixel) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
        for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / area);
      }
    }
    return true;
  }

  // Area average: each destination pixel covers a rectangle of the source; every source pixel
  // counts with the part of it that lies inside. Weights are worked out once per column and
  // per row; the rows of a destination line are added up first.
  struct Span {
    std::int32_t first = 0;
    std::vector<float> weights;
  };
  auto spans = [](std::int32_t in_size, std::int32_t out_size) {
    std::vector<Span> out(static_cast<std::size_t>(out_size));
    const double step = static_cast<double>(in_size) / out_size;
    for (std::int32_t k = 0; k < out_size; ++k) {
      const double a = k * step;
      const double b = a + step;
      Span& s = out[k];
      s.first = static_cast<std::int32_t>(a);
      for (std::int32_t i = s.first; i < in_size && i < b; ++i) {
        s.weights.push_back(
            static_cast<float>(std::min<double>(i + 1, b) - std::max<double>(i, a)));
      }
    }
    return out;
  };
  const std::vector<Span> columns = spans(in.width, out.width);
  const std::vector<Span> rows = spans(in_h, out_h);
  const std::size_t row_values = static_cast<std::size_t>(in.width) * in_pixel;
  std::vector<float> acc(row_values);
  for (std::int32_t y = 0; y < out_h; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    float row_weight = 0;
    for (std::size_t j = 0; j < rows[y].weights.size(); ++j) {
      const float w = rows[y].weights[j];
      const std::uint8_t* __restrict row =
          src + static_cast<std::size_t>(rows[y].first + j) * in_row;
      float* __restrict a = acc.data();
      for (std::size_t i = 0; i < row_values; ++i) a[i] += w * row[i];
      row_weight += w;
    }
    std::uint8_t* q = dst + static_cast<std::size_t>(y) * out_row;
    for (std::int32_t x = 0; x < out.width; ++x, q += out_pixel) {
      const Span& c = columns[x];
      float sum[3] = {0, 0, 0};
      float weight = 0;
      const float* p = acc.data() + static_cast<std::size_t>(c.first) * in_pixel;
      for (std::size_t i = 0; i < c.weights.size(); ++i, p += in_pixel) {
        sum[0] += c.weights[i] * p[0];
        sum[1] += c.weights[i] * p[1];
        sum[2] += c.weights[i] * p[2];
        weight += c.weights[i];
      }
      weight *= row_weight;
      for (int k = 0; k < 3; ++k) {
        q[k] = static_cast<std::uint8_t>(weight > 0 ? std::lround(sum[k] / weight) : 0);
      }
    }
  }
  return true;
}

}  // namespace brennic
