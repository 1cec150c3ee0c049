/*
 * Converts pictures between UYVY and the host's layouts in integer arithmetic, and resizes them by
 * picking nearest units. The two converters work on pairs of pixels that share one U and one V,
 * and choose their matrix from the width alone. NearestResampler first turns the sizes into tables
 * of byte offsets, then builds each line from them, handing 4-byte units to the kernels where it
 * can. The tables and the lengths of their regular runs stay in the object between calls to Run.
 */
#include "Modules/Brennic/picture_convert.h"

#include <algorithm>
#include <cstring>

namespace brennic {
namespace {

// Limits before narrowing: a bare cast would wrap 256 to 0 and turn an overbright value black.
std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Q12 coefficients of studio-range YCbCr to RGB.
struct ToRgb {
  int y, rv, gu, gv, bu;
};
// The luma factor is 255/219 in 4096ths. Luma 235 with neutral chroma gives (219 * 4769 + 2048) >>
// 12 = 255, and luma 16 gives 0.
constexpr ToRgb kToRgb601 = {4769, 6537, -1605, -3330, 8263};
constexpr ToRgb kToRgb709 = {4769, 7343, -873, -2183, 8652};

// Q12 coefficients of RGB to studio-range YCbCr.
struct ToYuv {
  int yr, yg, yb, ur, ug, ub, vr, vg, vb;
};
// The luma factors add up to 3518, so white gives ((255 * 3518 + 2048) >> 12) + 16 = 235. Each
// chroma row adds up to 0, which keeps greys at exactly 128; a changed factor must preserve both
// sums.
constexpr ToYuv kToYuv601 = {1052, 2065, 401, -607, -1192, 1799, 1799, -1506, -293};
constexpr ToYuv kToYuv709 = {748, 2516, 254, -412, -1387, 1799, 1799, -1634, -165};

}  // namespace

std::size_t HostLineBytes(HostLayout layout, int width) {
  const std::size_t bytes = layout == HostLayout::kBgr24 ? 3 : layout == HostLayout::kBgra ? 4 : 2;
  // A negative width counts as 0. Five 24-bit pixels need 15 bytes: (15 + 3) with the low two bits
  // cleared is 16.
  return (bytes * static_cast<std::size_t>(std::max(0, width)) + 3) & ~static_cast<std::size_t>(3);
}

void ConvertFromUyvy(const std::uint8_t* source, std::ptrdiff_t source_pitch, int width, int height,
                     HostLayout layout, std::uint8_t* destination, std::ptrdiff_t destination_pitch,
                     bool bottom_up) {
  // Width 720 still takes the BT.601 matrix and 721 the BT.709 one; the height plays no part.
  const ToRgb& m = width < 721 ? kToRgb601 : kToRgb709;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * source_pitch;
    const int row = bottom_up ? height - 1 - y : y;
    std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(row) * destination_pitch;
    // One step reads U, Y, V, Y for two pixels. With an odd width the last pixel has no partner
    // and its output is left untouched.
    for (int x = 0; x + 1 < width; x += 2) {
      const int u = in[2 * x] - 128;
      const int v = in[2 * x + 2] - 128;
      for (int k = 0; k < 2; ++k) {
        const int luma = in[2 * x + 1 + 2 * k];
        // The 16-bit layouts are a mere reordering of bytes, without matrix or clamping: the first
        // pixel of a pair carries U, the second V.
        if (layout == HostLayout::kYuyv) {
          out[2 * (x + k)] = static_cast<std::uint8_t>(luma);
          out[2 * (x + k) + 1] = k == 0 ? in[2 * x] : in[2 * x + 2];
          continue;
        }
        if (layout == HostLayout::kUyvy) {
          out[2 * (x + k)] = k == 0 ? in[2 * x] : in[2 * x + 2];
          out[2 * (x + k) + 1] = static_cast<std::uint8_t>(luma);
          continue;
        }
        const int c = (luma - 16) * m.y;
        const int bytes = layout == HostLayout::kBgra ? 4 : 3;
        std::uint8_t* p = out + static_cast<std::ptrdiff_t>(x + k) * bytes;
        // Adding 2048, half of 4096, rounds to nearest. Luma 255 with neutral chroma comes to 278
        // here, so the clamp is needed for legal input bytes too.
        p[0] = Clamp((c + m.bu * u + 2048) >> 12);
        p[1] = Clamp((c + m.gu * u + m.gv * v + 2048) >> 12);
        p[2] = Clamp((c + m.rv * v + 2048) >> 12);
        if (bytes == 4) p[3] = 255;
      }
    }
  }
}

void ConvertBgraToUyvy(const std::uint8_t* source, std::ptrdiff_t source_pitch, int width,
                       int height, bool bottom_up, std::uint8_t* destination,
                       std::ptrdiff_t destination_pitch) {
  const ToYuv& m = width < 721 ? kToYuv601 : kToYuv709;
  for (int y = 0; y < height; ++y) {
    // Here `bottom_up` turns the source rows; the UYVY output is written from the top.
    const int row = bottom_up ? height - 1 - y : y;
    const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(row) * source_pitch;
    std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(y) * destination_pitch;
    for (int x = 0; x + 1 < width; x += 2) {
      int luma[2];
      int u = 0;
      int v = 0;
      for (int k = 0; k < 2; ++k) {
        const std::uint8_t* p = in + 4 * (x + k);
        const int b = p[0], g = p[1], r = p[2];
        luma[k] = ((m.yr * r + m.yg * g + m.yb * b + 2048) >> 12) + 16;
        // Chroma is summed over both pixels unshifted, so rounding happens once for the pair. The
        // source's alpha byte is not read.
        u += m.ur * r + m.ug * g + m.ub * b;
        v += m.vr * r + m.vg * g + m.vb * b;
      }
      // The shift by 13 removes the 4096 scale and halves the two-pixel sum. Two pure blue pixels
      // give u = 2 * 255 * 1799 = 917490, hence 112 + 128 = 240.
      out[2 * x] = Clamp(((u + 4096) >> 13) + 128);
      out[2 * x + 1] = Clamp(luma[0]);
      out[2 * x + 2] = Clamp(((v + 4096) >> 13) + 128);
      out[2 * x + 3] = Clamp(luma[1]);
    }
  }
}

void NearestResampler::Reset() {
  // An empty table fails the size test in the next resizing Run, which then builds it anew.
  columns_.clear();
  contiguous_units_ = alternate_units_ = 0;
  lines_.clear();
  column_step_ = line_step_ = 0;
}

void NearestResampler::Run(const std::uint8_t* source, int width, int height,
                           std::size_t line_bytes, int bytes_per_pixel, std::uint8_t* destination,
                           int out_width, int out_height, std::size_t out_line_bytes, bool flip) {
  if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return;
  if (width == out_width && height == out_height) {
    // Equal sizes need no tables. The shorter of the two line lengths is copied, so neither
    // buffer's line is overrun when their padding differs.
    const std::size_t n = std::min(line_bytes, out_line_bytes);
    for (int y = 0; y < out_height; ++y) {
      const int row = flip ? out_height - 1 - y : y;
      std::memcpy(destination + static_cast<std::size_t>(row) * out_line_bytes,
                  source + static_cast<std::size_t>(y) * line_bytes, n);
    }
    return;
  }
  // A 16-bit unit is a whole pair of pixels, because splitting it would part the luma from its
  // shared U and V.
  const bool pairs = bytes_per_pixel == 2;
  const int unit_bytes = pairs ? 4 : bytes_per_pixel;
  const int in_units = pairs ? width / 2 : width;
  const int out_units = pairs ? out_width / 2 : out_width;
  // The step is output units per input unit with both ends aligned. From 4 units to 7 it is 6 / 3
  // = 2, and the division i / 2 picks units 0, 0, 1, 1, 2, 2, 3.
  const double column_step =
      in_units > 1 ? static_cast<double>(out_units - 1) / (in_units - 1) : 1.0;
  const double line_step = height > 1 ? static_cast<double>(out_height - 1) / (height - 1) : 1.0;
  if (columns_.size() != static_cast<std::size_t>(out_units) || column_step_ != column_step) {
    columns_.resize(static_cast<std::size_t>(out_units));
    // The first entry is always the first unit: a one-unit destination has a step of 0, and
    // 0 / 0 is no number.
    for (int i = 0; i < out_units; ++i) {
      const int unit = i == 0 ? 0 : std::min(in_units - 1, static_cast<int>(i / column_step));
      columns_[i] = static_cast<std::uint32_t>(unit * unit_bytes);
    }
    column_step_ = column_step;
    // Leading runs the line kernels copy whole: every unit in turn (same width), or every
    // other one (half the width) while the unit after the one taken is still on the line.
    contiguous_units_ = alternate_units_ = 0;
    // Halving 360 units to 180 gives a step of 179 / 359, so entries 0 to 178 pick unit 2i and
    // form the alternate run; whatever a run does not cover is gathered by table.
    if (unit_bytes == 4) {
      while (contiguous_units_ < out_units &&
             columns_[contiguous_units_] == 4u * static_cast<std::uint32_t>(contiguous_units_)) {
        ++contiguous_units_;
      }
      while (alternate_units_ < out_units && 2 * alternate_units_ + 1 < in_units &&
             columns_[alternate_units_] == 8u * static_cast<std::uint32_t>(alternate_units_)) {
        ++alternate_units_;
      }
    }
  }
  if (lines_.size() != static_cast<std::size_t>(out_height) || line_step_ != line_step) {
    lines_.resize(static_cast<std::size_t>(out_height));
    for (int j = 0; j < out_height; ++j) {
      const int line = j == 0 ? 0 : std::min(height - 1, static_cast<int>(j / line_step));
      lines_[j] = static_cast<std::uint32_t>(static_cast<std::size_t>(line) * line_bytes);
    }
    line_step_ = line_step;
  }
  // Padding at the end of an output line is left as it was.
  const std::size_t out_bytes = static_cast<std::size_t>(out_units) * unit_bytes;
  std::uint8_t* previous = nullptr;
  for (int j = 0; j < out_height; ++j) {
    const std::uint8_t* in = source + lines_[j];
    const int row = flip ? out_height - 1 - j : j;
    std::uint8_t* out = destination + static_cast<std::size_t>(row) * out_line_bytes;
    if (previous != nullptr && lines_[j] == lines_[j - 1]) {
      // An enlarged picture repeats source lines: the line just made is the same.
      std::memcpy(out, previous, out_bytes);
    } else if (unit_bytes == 4) {
      int done = 0;
      // Entry 0 is unit 0 in both patterns, so a run of one says nothing about which applies; from
      // two on, the patterns exclude each other.
      if (contiguous_units_ > 1) {
        done = contiguous_units_;
        std::memcpy(out, in, static_cast<std::size_t>(done) * 4);
      } else if (alternate_units_ > 1) {
        done = alternate_units_;
        kernels_->alternate_units(in, done, out);
      }
      if (done < out_units) {
        kernels_->gather_units(in, columns_.data() + done, out_units - done, out + 4 * done);
      }
    } else {
      for (int i = 0; i < out_units; ++i) {
        std::memcpy(out + static_cast<std::size_t>(i) * unit_bytes, in + columns_[i],
                    static_cast<std::size_t>(unit_bytes));
      }
    }
    previous = out;
  }
}

}  // namespace brennic
