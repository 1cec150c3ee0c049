#include "Modules/Brennic/dib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/Brennic/scale_kernels.h"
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

namespace {

// The area scaler's spans along one direction: each destination pixel covers `step` source
// pixels from k x step on, and every source pixel counts with the part of it inside. The
// columns' spans all get as many weights as the longest, the others made up with zeros (a zero
// weight adds nothing to a sum, and the same count everywhere keeps the column loop straight),
// and each weight is held four times over, as the column kernels take it.
struct AreaSpans {
  std::vector<AreaColumn> spans;
  std::vector<float> weights;
  std::int32_t longest = 0;
};

AreaSpans MakeAreaSpans(std::int32_t in_size, std::int32_t out_size, bool columns) {
  AreaSpans out;
  out.spans.resize(static_cast<std::size_t>(out_size));
  const double step = static_cast<double>(in_size) / out_size;
  for (std::int32_t k = 0; k < out_size; ++k) {
    const double a = k * step;
    const double b = a + step;
    AreaColumn& s = out.spans[static_cast<std::size_t>(k)];
    s.first = static_cast<std::int32_t>(a);
    s.weight = static_cast<std::int32_t>(out.weights.size());
    for (std::int32_t i = s.first; i < in_size && i < b; ++i) {
      const float w = static_cast<float>(std::min<double>(i + 1, b) - std::max<double>(i, a));
      out.weights.push_back(w);
      s.weight_sum += w;
      ++s.count;
    }
    out.longest = std::max(out.longest, s.count);
  }
  if (columns) {
    const std::size_t longest = static_cast<std::size_t>(out.longest);
    std::vector<float> padded(out.spans.size() * longest * 4, 0.0f);
    for (std::size_t k = 0; k < out.spans.size(); ++k) {
      AreaColumn& s = out.spans[k];
      for (std::int32_t i = 0; i < s.count; ++i) {
        std::fill_n(padded.begin() + static_cast<std::ptrdiff_t>((k * longest + i) * 4), 4,
                    out.weights[static_cast<std::size_t>(s.weight + i)]);
      }
      s.weight = static_cast<std::int32_t>(k * longest);
      s.count = out.longest;
    }
    out.weights = std::move(padded);
  }
  return out;
}

}  // namespace

bool ScaleDib(const std::uint8_t* source, std::uint8_t* destination) {
  return ScaleDib(source, destination, FastScaleKernels());
}

bool ScaleDib(const std::uint8_t* source, std::uint8_t* destination, const ScaleKernels& kernels) {
  const DibInfo in = ReadDibInfo(source);
  const DibInfo out = ReadDibInfo(destination);
  if ((in.bits != 24 && in.bits != 32) || (out.bits != 24 && out.bits != 32)) return false;
  const std::int32_t in_h = std::abs(in.height);
  const std::int32_t out_h = std::abs(out.height);
  if (out.width < 1 || out_h < 1 || in.width < 1 || in_h < 1) return false;
  const int in_pixel = in.bits / 8;
  const int out_pixel = out.bits / 8;
  const std::uint32_t in_row = DibRowBytes(in.width, in.bits);
  const std::uint32_t out_row = DibRowBytes(out.width, out.bits);
  const std::uint8_t* src = source + kDibHeaderSize;
  std::uint8_t* dst = destination + kDibHeaderSize;
  const std::size_t row_values = static_cast<std::size_t>(in.width) * in_pixel;
  // The column kernels read one value past the last pixel they use.
  constexpr std::size_t kSlack = 4;

  // 16-bit row sums hold up to 257 rows of a block.
  if (in.width % out.width == 0 && in_h % out_h == 0 && in_h / out_h <= 257) {
    // Box: the rows of a block are summed into one row first, then each destination pixel
    // adds its columns.
    const std::int32_t bw = in.width / out.width;
    const std::int32_t bh = in_h / out_h;
    const std::uint32_t area = static_cast<std::uint32_t>(bw * bh);
    std::vector<std::uint16_t> sums(row_values + kSlack);
    for (std::int32_t y = 0; y < out_h; ++y) {
      kernels.sum_rows(src + static_cast<std::size_t>(y * bh) * in_row, in_row, bh, row_values,
                       sums.data());
      kernels.box_columns(sums.data(), in_pixel, bw, area, area > 257, out.width,
                          dst + static_cast<std::size_t>(y) * out_row, out_pixel);
    }
    return true;
  }

  // Area average: each destination pixel covers a rectangle of the source; every source pixel
  // counts with the part of it that lies inside. Weights are worked out once per column and
  // per row; the rows of a destination line are added up first.
  const AreaSpans columns = MakeAreaSpans(in.width, out.width, true);
  const AreaSpans rows = MakeAreaSpans(in_h, out_h, false);
  // The made-up weights of the last columns reach past the line, onto zeros.
  std::vector<float> acc(row_values + static_cast<std::size_t>(columns.longest) * in_pixel +
                         kSlack);
  for (std::int32_t y = 0; y < out_h; ++y) {
    const AreaColumn& r = rows.spans[static_cast<std::size_t>(y)];
    kernels.weigh_rows(src + static_cast<std::size_t>(r.first) * in_row, in_row,
                       rows.weights.data() + r.weight, r.count, row_values, acc.data());
    kernels.weigh_columns(acc.data(), in_pixel, columns.spans.data(), columns.weights.data(),
                          r.weight_sum, out.width, dst + static_cast<std::size_t>(y) * out_row,
                          out_pixel);
  }
  return true;
}

}  // namespace brennic
