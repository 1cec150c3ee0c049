// Scalvor's line kernels on whole frames, driven line by line as the engines drive them, side by
// side with libswscale and libyuv on the same buffers (each peer restricted to SSE2 and native)
// and with a memcpy of the same bytes. The summary at the end gives every case's fastest time and
// the ratio of the faster SSE2-restricted (and native) peer to ours.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
// libavutil's block SAD; its header is not installed, the function is looked for at run time.
typedef int (*PixelutilsSad)(const std::uint8_t* a, std::ptrdiff_t stride_a, const std::uint8_t* b,
                             std::ptrdiff_t stride_b);
// Block sides are passed as powers of two: 3 stands for 8 pixels and 4 for 16. The result can be
// null, and callers then leave the case out.
PixelutilsSad av_pixelutils_get_sad_fn(int w_bits, int h_bits, int aligned, void* log_ctx);
}

#include "Modules/Scalvor/kernels/blend_kernels.h"
#include "Modules/Scalvor/kernels/block_matching.h"
#include "Modules/Scalvor/kernels/box_kernels.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"
#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/kernels/fixed_ratio_kernels.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"
#include "Modules/Scalvor/kernels/vertical_fir_kernels.h"
#include "bench/cpu_features.h"
#include "bench/scalvor_bench_common.h"

namespace {

using scalvor_bench::Buffer;
using scalvor_bench::NewBuffer;
using scalvor_bench::Register;
using scalvor_bench::RestrictPeers;
using scalvor_bench::Size;

constexpr Size kSizes[] = {{1920, 1080}, {720, 576}};
// Byte offsets handed to NewBuffer. The second one makes the kernels go through their unaligned
// head and tail handling.
constexpr std::size_t kOffsets[] = {0, 4};

std::string Label(const char* what, Size s, std::size_t offset) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %dx%d %s", what, s.width, s.height,
                offset == 0 ? "aligned" : "+4");
  return text;
}

// Bytes from p to the next 16-byte boundary. An address 4 past a boundary gives 12; the outer
// modulo turns the 16 of an aligned address into 0.
int HeadOf(const std::uint8_t* p) {
  return static_cast<int>((16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16);
}

// Adds the copy baseline to a group. Traffic is twice the byte count because a copy reads and
// writes each byte. The closure holds plain pointers, so both buffers must outlive the registered
// case.
void Memcpy(const std::string& group, const Buffer* src, Buffer* dst, std::size_t bytes) {
  Register(group, "memcpy", 2.0 * bytes, [=] { std::memcpy(dst->data, src->data, bytes); });
}

// ---- vertical FIR on an 8-bit plane, frame and field -----------------------------------------

SwsContext* VerticalFilterContext(int width, int height, const scalvor::FirCoefficientRecord* r,
                                  int taps) {
  // The record is read as one half of a symmetric filter plus its centre, and the second half is
  // mirrored: 7 taps use vectors 0 1 2 3 2 1 0. Dividing by 512 turns the integer weights into
  // fractions.
  SwsVector* v = sws_allocVec(taps);
  for (int i = 0; i < taps; ++i)
    v->coeff[i] = r->vectors[i < taps / 2 + 1 ? i : taps - 1 - i].lanes[0] / 512.0;
  // A single weight of 1 leaves the horizontal direction unfiltered.
  SwsVector* h = sws_allocVec(1);
  h->coeff[0] = 1.0;
  SwsFilter filter{};
  filter.lumH = h;
  filter.lumV = v;
  SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_GRAY8, width, height,
                                       AV_PIX_FMT_GRAY8, SWS_POINT, &filter, nullptr, nullptr);
  // libswscale reads the vectors while it builds the context, so they can go now. A null context
  // is passed on to the caller, which skips the case.
  sws_freeVec(v);
  sws_freeVec(h);
  return context;
}

void RegisterVerticalFir(Size s, std::size_t offset) {
  // Rounds the line up to a multiple of 64 bytes: 720 becomes 768, while 1920 stays. Because the
  // stride is also a multiple of 16, every line has the alignment of the first, and one head and
  // tail serve the whole frame.
  const int stride = (s.width + 63) / 64 * 64;
  const std::size_t bytes = static_cast<std::size_t>(stride) * s.height;
  Buffer* src = NewBuffer(bytes, offset);
  Buffer* dst = NewBuffer(bytes, offset);
  for (int taps : {3, 7, 15}) {
    const auto* record = scalvor::SelectFilterCoefficients(taps, 50);
    // Position in the table of odd tap counts from 3 up: 3, 7 and 15 taps give 0, 2 and 6.
    const int variant = (taps - 3) / 2;
    // The shift reaches our kernels alone. The peer has no matching argument, so in the field
    // group it runs the same filter as in the frame group.
    for (int shift : {0, 1}) {
      char what[48];
      std::snprintf(what, sizeof what, "vfir %d taps %s", taps, shift ? "field" : "frame");
      const std::string group = Label(what, s, offset);
      const double traffic = 2.0 * s.width * s.height;
      for (bool portable : {false, true}) {
        const auto& table =
            portable ? scalvor::VerticalFirKernelTableScalar : scalvor::VerticalFirKernelTable;
        // The closure copies everything but table. That is a reference to a global array, so
        // capturing it by reference stays valid after this loop pass ends.
        Register(group, portable ? "scalvor portable" : "scalvor", traffic, [=, &table] {
          // The line splits into an unaligned head, whole 16-byte blocks and a tail. With a source
          // 4 past a boundary and a width of 720, head is 12, then come 44 blocks, and tail is 708
          // % 16 = 4.
          const int head = HeadOf(src->data);
          const int tail = (s.width - head) % 16;
          for (int y = 0; y < s.height; ++y) {
            table[variant](src->data + static_cast<std::size_t>(y) * stride,
                           dst->data + static_cast<std::size_t>(y) * stride, s.height, y, s.width,
                           stride, head, tail, shift, record);
          }
        });
      }
      for (bool sse2 : {true, false}) {
        // libswscale chooses its routines while the context is built, so the restriction has to
        // surround the creation and not the timed call. It is lifted at once, before the next
        // context or case is set up.
        RestrictPeers(sse2);
        // The closure keeps this pointer, so the context must stay alive for as long as the case
        // can run.
        SwsContext* context = VerticalFilterContext(s.width, s.height, record, taps);
        RestrictPeers(false);
        if (context == nullptr) continue;
        Register(group, sse2 ? "swscale sse2" : "swscale", traffic, [=] {
          const std::uint8_t* in[4] = {src->data};
          std::uint8_t* out[4] = {dst->data};
          const int strides[4] = {stride};
          sws_scale(context, in, strides, 0, s.height, out, strides);
        });
      }
      // Copies the visible pixels without the stride padding, which matches the traffic figure of
      // the filters.
      Memcpy(group, src, dst, static_cast<std::size_t>(s.width) * s.height);
    }
  }
}

// ---- two-dimensional box on BGR32, the column sums slid from line to line ---------------------
// As the filter engines run it: sums scaled by the box's factor, slid by 16-bit products.

void RegisterBox(Size s, std::size_t offset) {
  const int stride = s.width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * s.height;
  Buffer* src = NewBuffer(bytes, offset);
  Buffer* dst = NewBuffer(bytes, offset);
  // One 32-bit sum per byte of a line, with some spare entries. Shared ownership keeps both work
  // arrays alive inside the closures after this function returns, and all cases of this size and
  // offset reuse them.
  auto sums = std::make_shared<std::vector<std::uint32_t>>(stride + 16);
  auto cumsum = std::make_shared<std::vector<std::int32_t>>(
      static_cast<std::size_t>(s.width) * 4 * (s.height + 1) + 16);
  for (int size : {3, 15, 63, 255}) {
    char what[48];
    std::snprintf(what, sizeof what, "box %dx%d bgr32", size, size);
    const std::string group = Label(what, s, offset);
    const double traffic = 2.0 * bytes;
    // Lines above and below the centre, with up + down + 1 equal to size: 15 gives 7 and 7.
    const int up = size / 2;
    const int down = size - size / 2 - 1;
    const std::uint32_t factor = scalvor::BoxNormalisationFactor(size, size);
    for (bool portable : {false, true}) {
      Register(group, portable ? "scalvor portable" : "scalvor", traffic, [=] {
        const auto add = portable ? scalvor::AddLineToScaledColumnSumsScalar
                                  : scalvor::AddLineToScaledColumnSums;
        const auto slide =
            portable ? scalvor::SlideScaledColumnSumsScalar : scalvor::SlideScaledColumnSums;
        const auto& table = portable ? scalvor::ScaledBoxFilterKernelTableScalar
                                     : scalvor::ScaledBoxFilterKernelTable;
        const int head = HeadOf(src->data);
        const int tail = (stride - head) % 16;
        // Lines outside the frame repeat the first or last one. Filling and sliding both go
        // through this, so a line leaving the window is the same one that entered it earlier.
        const auto line = [&](int y) {
          return src->data + static_cast<std::size_t>(std::clamp(y, 0, s.height - 1)) * stride;
        };
        std::uint32_t* column = sums->data();
        // The sums are left over from the previous run or box size, so they have to be cleared
        // before the first window is added up.
        std::fill(column, column + stride, 0u);
        for (int y = -up; y <= down; ++y) add(line(y), column, stride, head, tail, factor);
        for (int y = 0; y < s.height; ++y) {
          if (y > 0) slide(line(y - 1 - up), line(y + down), column, stride, head, tail, factor);
          table[5](column, dst->data + static_cast<std::size_t>(y) * stride, stride, up, down,
                   factor);
        }
      });
    }
    for (bool sse2 : {true, false}) {
      Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
        // libyuv looks at the CPU features on each call, so here the restriction belongs inside
        // the timed work. It is lifted again afterwards so that it does not leak into the cases
        // that follow.
        RestrictPeers(sse2);
        std::int32_t* cs = cumsum->data();
        // Moves the start up to a 16-byte boundary, counted in 4-byte entries: an address 8 past a
        // boundary advances by 2. The 16 extra entries in the allocation make room for this.
        cs += (16 - reinterpret_cast<std::uintptr_t>(cs) % 16) % 16 / 4;
        // The cumulative sums take four entries per pixel, hence the stride of width * 4. The
        // radius is size / 2, and a radius of 7 covers 15 pixels, the same box as ours.
        libyuv::ARGBBlur(src->data, stride, dst->data, stride, cs, s.width * 4, s.width, s.height,
                         size / 2);
        RestrictPeers(false);
      });
    }
    Memcpy(group, src, dst, bytes);
  }
}

// ---- line blend -------------------------------------------------------------------------------

void RegisterBlend(Size s, std::size_t offset) {
  const int stride = s.width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * s.height;
  Buffer* a = NewBuffer(bytes, offset);
  Buffer* b = NewBuffer(bytes, offset);
  Buffer* out = NewBuffer(bytes, offset);
  const std::string group = Label("blend q14 bgr32 bytes", s, offset);
  // Two lines are read and one is written, so three times the frame size.
  const double traffic = 3.0 * bytes;
  for (bool portable : {false, true}) {
    Register(group, portable ? "scalvor portable" : "scalvor", traffic, [=] {
      const auto blend = portable ? scalvor::BlendLinesQ14Scalar : scalvor::BlendLinesQ14;
      // Head and tail follow the output's alignment. The line length is a multiple of 16 for both
      // frame sizes, so the values hold for every line.
      const int head = HeadOf(out->data);
      const int tail = (stride - head) % 16;
      for (int y = 0; y < s.height; ++y) {
        const std::size_t o = static_cast<std::size_t>(y) * stride;
        // The two weights add up to 16384, which is 1.0 in Q14, so blending two equal lines keeps
        // their brightness.
        blend(a->data + o, b->data + o, out->data + o, 5000, 16384 - 5000, head, tail, stride);
      }
    });
  }
  for (bool sse2 : {true, false}) {
    Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
      RestrictPeers(sse2);
      // The width is given in bytes, since the blend treats all channels alike. libyuv takes the
      // fraction in 256ths: 5000 >> 6 = 78, and 78 / 256 is about 0.305, as is 5000 / 16384.
      libyuv::InterpolatePlane(a->data, stride, b->data, stride, out->data, stride, stride,
                               s.height, 5000 >> 6);
      RestrictPeers(false);
    });
  }
  Memcpy(group, a, out, bytes);
}

// ---- resamplers with the vertical blend -------------------------------------------------------

struct Scale {
  Size from;
  Size to;
};
// A reduction by the same factor both ways, one with different factors for width and height, and
// an enlargement, where source lines repeat and the line cache pays off.
constexpr Scale kScales[] = {
    {{1920, 1080}, {1280, 720}}, {{1920, 1080}, {720, 576}}, {{720, 576}, {1920, 1080}}};

// The uniform engines' walk: each source line resampled once, the two around an output line
// blended by its vertical fraction (linear) or the nearest taken (nearest).
void ScaleLikeTheEngines(const Buffer* src, int src_stride, Size from, Buffer* dst, int dst_stride,
                         Size to, int bpp, int index, bool linear,
                         std::vector<std::uint8_t>* work) {
  const int src_bytes = from.width * bpp;
  const int dst_bytes = to.width * bpp;
  // Source bytes per output byte in Q14; the pixel size cancels out. Going from 1920 to 1280 gives
  // 1.5 * 16384 = 24576.
  const int hstep = static_cast<int>((static_cast<std::int64_t>(src_bytes) << 14) / dst_bytes);
  const int vstep = (from.height << 14) / to.height;
  // The work buffer holds two resampled lines with a 64-byte gap between them, so it needs at
  // least 2 * dst_bytes + 64 bytes.
  std::uint8_t* upper = work->data();
  std::uint8_t* lower = upper + dst_bytes + 64;
  // Number of the source line each buffer holds. No line is numbered -1, so the first comparison
  // fails and the buffer gets filled.
  int held_upper = -1;
  int held_lower = -1;
  const auto& table =
      linear ? scalvor::UniformResampleLinearTable : scalvor::UniformResampleNearestTable;
  for (int y = 0; y < to.height; ++y) {
    const int pos = y * vstep;
    const int u = std::min(pos >> 14, from.height - 1);
    const int f = linear ? pos & 16383 : 0;
    std::uint8_t* out = dst->data + static_cast<std::size_t>(y) * dst_stride;
    if (!linear) {
      // A nearest line is resampled once and copied while the source line repeats.
      if (u != held_upper) {
        table[index](src->data + static_cast<std::size_t>(u) * src_stride, upper, hstep, src_bytes,
                     dst_bytes);
        held_upper = u;
      }
      std::memcpy(out, upper, dst_bytes);
      continue;
    }
    if (f == 0) {
      table[index](src->data + static_cast<std::size_t>(u) * src_stride, out, hstep, src_bytes,
                   dst_bytes);
      continue;
    }
    if (u != held_upper) {
      if (u == held_lower) {
        std::swap(upper, lower);
        std::swap(held_upper, held_lower);
      } else {
        table[index](src->data + static_cast<std::size_t>(u) * src_stride, upper, hstep, src_bytes,
                     dst_bytes);
        held_upper = u;
      }
    }
    // Below the last source line there is nothing to blend with, so that line is paired with
    // itself.
    const int l = std::min(u + 1, from.height - 1);
    if (l != held_lower) {
      table[index](src->data + static_cast<std::size_t>(l) * src_stride, lower, hstep, src_bytes,
                   dst_bytes);
      held_lower = l;
    }
    // Worked out for each line because the output address moves by dst_stride, which need not keep
    // the alignment for other widths.
    const int head = HeadOf(out);
    scalvor::BlendLinesQ14(upper, lower, out, f, 16384 - f, head, (dst_bytes - head) % 16,
                           dst_bytes);
  }
}

void RegisterResample(const Scale& sc, bool plane, bool linear) {
  const int bpp = plane ? 1 : 4;
  const int src_stride = sc.from.width * bpp;
  const int dst_stride = sc.to.width * bpp;
  Buffer* src = NewBuffer(static_cast<std::size_t>(src_stride) * sc.from.height, 0);
  Buffer* dst = NewBuffer(static_cast<std::size_t>(dst_stride) * sc.to.height, 0);
  // Room for two output lines, the gap between them and some spare bytes. The closure shares
  // ownership, so the buffer lives as long as the case.
  auto work = std::make_shared<std::vector<std::uint8_t>>(2 * dst_stride + 256);
  char group[96];
  std::snprintf(group, sizeof group, "resample %s %s %dx%d->%dx%d", linear ? "linear" : "nearest",
                plane ? "a8p" : "bgr32", sc.from.width, sc.from.height, sc.to.width, sc.to.height);
  const double traffic = static_cast<double>(src->size + dst->size);
  // Index 6 selects the one-byte plane kernel and 5 the BGR32 kernel, and it has to agree with
  // bpp, from which the line lengths are computed.
  Register(group, "scalvor", traffic, [=] {
    ScaleLikeTheEngines(src, src_stride, sc.from, dst, dst_stride, sc.to, bpp, plane ? 6 : 5,
                        linear, work.get());
  });
  const libyuv::FilterMode mode = linear ? libyuv::kFilterBilinear : libyuv::kFilterNone;
  for (bool sse2 : {true, false}) {
    Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
      RestrictPeers(sse2);
      if (plane) {
        libyuv::ScalePlane(src->data, src_stride, sc.from.width, sc.from.height, dst->data,
                           dst_stride, sc.to.width, sc.to.height, mode);
      } else {
        libyuv::ARGBScale(src->data, src_stride, sc.from.width, sc.from.height, dst->data,
                          dst_stride, sc.to.width, sc.to.height, mode);
      }
      RestrictPeers(false);
    });
    // The context is created under the restriction and used later without it, unlike the libyuv
    // case above, which sets it around each call.
    RestrictPeers(sse2);
    const AVPixelFormat format = plane ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGRA;
    SwsContext* context =
        sws_getContext(sc.from.width, sc.from.height, format, sc.to.width, sc.to.height, format,
                       linear ? SWS_FAST_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr);
    RestrictPeers(false);
    if (context != nullptr) {
      Register(group, sse2 ? "swscale sse2" : "swscale", traffic, [=] {
        const std::uint8_t* in[4] = {src->data};
        std::uint8_t* out[4] = {dst->data};
        const int in_stride[4] = {src_stride};
        const int out_stride[4] = {dst_stride};
        sws_scale(context, in, in_stride, 0, sc.from.height, out, out_stride);
      });
    }
  }
  Memcpy(group, src, dst, dst->size);
}

// ---- fixed 4:3 and 3:4 ------------------------------------------------------------------------

void RegisterFixedRatio(bool uyvy, bool reduce, std::size_t offset) {
  // 1920 and 1440 are in the exact ratio 4:3. Height stays at 1080, so lines map one to one and
  // each is converted on its own.
  const int big = 1920;
  const int small = 1440;
  const int height = 1080;
  const int bpp = uyvy ? 2 : 4;
  const int src_width = reduce ? big : small;
  const int dst_width = reduce ? small : big;
  const int src_stride = src_width * bpp;
  const int dst_stride = dst_width * bpp;
  Buffer* src = NewBuffer(static_cast<std::size_t>(src_stride) * height, offset);
  Buffer* dst = NewBuffer(static_cast<std::size_t>(dst_stride) * height, offset);
  char what[64];
  std::snprintf(what, sizeof what, "%s %s %d->%d", reduce ? "4:3" : "3:4", uyvy ? "uyvy" : "bgr32",
                src_width, dst_width);
  const std::string group = Label(what, {src_width, height}, offset);
  const double traffic = static_cast<double>(src->size + dst->size);
  Register(group, "scalvor", traffic, [=] {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* s = src->data + static_cast<std::size_t>(y) * src_stride;
      std::uint8_t* d = dst->data + static_cast<std::size_t>(y) * dst_stride;
      if (reduce) {
        (uyvy ? scalvor::Downscale4To3UyvyLine : scalvor::Downscale4To3Bgr32Line)(s, d, src_stride,
                                                                                  0);
      } else {
        (uyvy ? scalvor::Upscale3To4UyvyLine : scalvor::Upscale3To4Bgr32Line)(s, d, src_stride,
                                                                              dst_stride);
      }
    }
  });
  // The peer scales the same bytes as four-byte pixels, width only.
  for (bool sse2 : {true, false}) {
    // For UYVY, a four-byte group of two pixels counts as one, so 1920 pixels or 3840 bytes become
    // 960 units. Source and destination heights are equal, so the linear filter has horizontal
    // work only.
    Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
      RestrictPeers(sse2);
      libyuv::ARGBScale(src->data, src_stride, src_stride / 4, height, dst->data, dst_stride,
                        dst_stride / 4, height, libyuv::kFilterLinear);
      RestrictPeers(false);
    });
  }
  Memcpy(group, src, dst, dst->size);
}

// ---- colour matrix ----------------------------------------------------------------------------

// The largest difference of the BT.601 -> BT.709 kernel from the exact transform through R'G'B'
// in doubles, over studio-range luma and every studio-range chroma pair.
std::string ColourMatrixError() {
  int worst[3] = {0, 0, 0};
  // Steps of 3 still hit both ends, as 235 - 16 = 219 = 73 * 3. That gives 74 luma values for each
  // of the 225 * 225 chroma pairs.
  for (int y = 16; y <= 235; y += 3) {
    for (int u = 16; u <= 240; ++u) {
      for (int v = 16; v <= 240; ++v) {
        // Studio range to unit range: luma spans 219 steps from 16, chroma 224 steps around 128.
        const double yn = (y - 16) / 219.0;
        const double pb = (u - 128) / 224.0;
        const double pr = (v - 128) / 224.0;
        const double r = yn + 2 * (1 - 0.299) * pr;
        const double b = yn + 2 * (1 - 0.114) * pb;
        // Green comes from solving the BT.601 luma sum for it, so r, g and b give back exactly yn.
        // With neutral chroma all three equal yn.
        const double g = (yn - 0.299 * r - 0.114 * b) / 0.587;
        const double y7 = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        // Listed as Y, U, V. Neutral input checks the formula: r = g = b makes y7 equal yn, so
        // luma is unchanged and both chroma values are 128.
        const double exact[3] = {16 + 219 * y7, 128 + 224 * (b - y7) / (2 * (1 - 0.0722)),
                                 128 + 224 * (r - y7) / (2 * (1 - 0.2126))};
        // One UYVY group with the same luma in both pixels, so reading the first one back is
        // enough. It is converted in place, and the 2 passed below is its width in pixels.
        std::uint8_t group[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(y)};
        scalvor::ConvertUyvyLineColorMatrix(group, group, 2, &scalvor::Bt601ToBt709Matrix);
        const int got[3] = {group[1], group[0], group[2]};
        for (int c = 0; c < 3; ++c) {
          // Out-of-gamut colours can leave the byte range, so the exact value is clipped to what a
          // byte can hold before it is rounded and compared.
          const int want = static_cast<int>(std::lround(std::clamp(exact[c], 0.0, 255.0)));
          worst[c] = std::max(worst[c], std::abs(got[c] - want));
        }
      }
    }
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "colour matrix BT.601->BT.709: largest error against the exact transform "
                "Y %d, U %d, V %d (studio range)",
                worst[0], worst[1], worst[2]);
  return text;
}

void RegisterColourMatrix(Size s, std::size_t offset) {
  const int stride = s.width * 2;
  const std::size_t bytes = static_cast<std::size_t>(stride) * s.height;
  Buffer* src = NewBuffer(bytes, offset);
  Buffer* dst = NewBuffer(bytes, offset);
  const std::string group = Label("colour matrix uyvy", s, offset);
  for (bool portable : {false, true}) {
    Register(group, portable ? "scalvor portable" : "scalvor", 2.0 * bytes, [=] {
      const auto& table =
          portable ? scalvor::ColorMatrixLineTableScalar : scalvor::ColorMatrixLineTable;
      for (int y = 0; y < s.height; ++y) {
        const std::size_t o = static_cast<std::size_t>(y) * stride;
        table[0](src->data + o, dst->data + o, s.width, &scalvor::Bt601ToBt709Matrix);
      }
    });
  }
  // Identity matrix in libyuv's scale, where 64 is 1.0. The peer therefore shows the cost of a
  // four-channel matrix pass over the same bytes, not the same colours. Being static, the array
  // outlives this function and the closures can use it.
  static const std::int8_t kMatrix[16] = {64, 0, 0, 0, 0, 64, 0, 0, 0, 0, 64, 0, 0, 0, 0, 64};
  for (bool sse2 : {true, false}) {
    Register(group, sse2 ? "libyuv sse2" : "libyuv", 2.0 * bytes, [=] {
      RestrictPeers(sse2);
      libyuv::ARGBColorMatrix(src->data, stride, dst->data, stride, kMatrix, stride / 4, s.height);
      RestrictPeers(false);
    });
  }
  Memcpy(group, src, dst, bytes);
}

// ---- block costs and refinement ---------------------------------------------------------------

void RegisterBlockCosts(Size s) {
  const std::size_t bytes = static_cast<std::size_t>(s.width) * s.height;
  Buffer* a = NewBuffer(bytes, 0);
  Buffer* b = NewBuffer(bytes, 0);
  for (int block : {8, 16}) {
    char what[48];
    std::snprintf(what, sizeof what, "block cost %dx%d", block, block);
    const std::string group = Label(what, s, 0);
    const double traffic = 2.0 * bytes;
    Register(group, "scalvor", traffic, [=] {
      double total = 0;
      // Whole blocks only: 1080 lines hold 67 rows of 16, and the last 8 lines are left out. The
      // peer loop has the same bounds, so both sides do equal work.
      for (int y = 0; y + block <= s.height; y += block) {
        for (int x = 0; x + block <= s.width; x += block) {
          total += scalvor::BlockMeanAbsDifference(a->data, b->data, y, x, y, x + 1, block, block,
                                                   s.height, s.width);
        }
      }
      // The sum has no other use; without this the compiler could drop the calls being measured.
      benchmark::DoNotOptimize(total);
    });
    for (bool sse2 : {true, false}) {
      // The restriction matters during the lookup, which returns a pointer to a chosen routine.
      // The timed calls go through that pointer and need no switching.
      RestrictPeers(sse2);
      const int bits = block == 8 ? 3 : 4;
      PixelutilsSad sad = av_pixelutils_get_sad_fn(bits, bits, 0, nullptr);
      RestrictPeers(false);
      if (sad == nullptr) continue;
      Register(group, sse2 ? "pixelutils sse2" : "pixelutils", traffic, [=] {
        double total = 0;
        for (int y = 0; y + block <= s.height; y += block) {
          for (int x = 0; x + block <= s.width; x += block) {
            const std::size_t o = static_cast<std::size_t>(y) * s.width + x;
            total += (sad(b->data + o + 1, s.width, a->data + o, s.width) + 0.5) / (block * block);
          }
        }
        benchmark::DoNotOptimize(total);
      });
    }
  }
  // A +-8 refinement of every 4th 16 x 16 block.
  const std::string group = Label("refine +-8 16x16", s, 0);
  // The traffic is a nominal two planes, not the bytes the search reads, so compare times within
  // this group and not throughput with others.
  Register(group, "scalvor", 2.0 * bytes, [=] {
    double total = 0;
    // Starting at 16 and keeping 32 free keeps the search inside the frame: the block at y covers
    // lines y - 8 to y + 23 over all offsets. A 1920 x 1080 frame gives 30 x 17 = 510 blocks.
    for (int y = 16; y + 32 <= s.height; y += 64) {
      for (int x = 16; x + 32 <= s.width; x += 64) {
        // Passed by address, so they are set again for each block; otherwise one block's result
        // could become the next one's start.
        int row = y;
        int column = x;
        total += scalvor::RefineMotionVector(a->data, b->data, y, x, &row, &column, 8, 8, 16, 16,
                                             s.height, s.width, 1e9);
      }
    }
    benchmark::DoNotOptimize(total);
  });
  for (bool sse2 : {true, false}) {
    RestrictPeers(sse2);
    PixelutilsSad sad = av_pixelutils_get_sad_fn(4, 4, 0, nullptr);
    RestrictPeers(false);
    if (sad == nullptr) continue;
    Register(group, sse2 ? "pixelutils sse2" : "pixelutils", 2.0 * bytes, [=] {
      double total = 0;
      for (int y = 16; y + 32 <= s.height; y += 64) {
        for (int x = 16; x + 32 <= s.width; x += 64) {
          // Far above any possible mean of byte differences, so the first candidate replaces it.
          double best = 1e9;
          for (int i = -8; i <= 8; ++i) {
            for (int j = -8; j <= 8; ++j) {
              // The zero offset is left out, which leaves 17 * 17 - 1 = 288 candidates per block.
              // The block in b stays fixed while the one in a moves.
              if (i == 0 && j == 0) continue;
              const double cost =
                  (sad(b->data + static_cast<std::size_t>(y) * s.width + x, s.width,
                       a->data + static_cast<std::size_t>(y + i) * s.width + x + j, s.width) +
                   0.5) /
                  256;
              best = std::min(best, cost);
            }
          }
          total += best;
        }
      }
      benchmark::DoNotOptimize(total);
    });
  }
}

void RegisterAll() {
  for (Size s : kSizes) {
    for (std::size_t offset : kOffsets) {
      RegisterVerticalFir(s, offset);
      RegisterBox(s, offset);
      RegisterBlend(s, offset);
      RegisterColourMatrix(s, offset);
    }
    RegisterBlockCosts(s);
  }
  for (const Scale& sc : kScales) {
    for (bool plane : {false, true}) {
      for (bool linear : {false, true}) RegisterResample(sc, plane, linear);
    }
  }
  for (std::size_t offset : kOffsets) {
    for (bool uyvy : {false, true}) {
      RegisterFixedRatio(uyvy, true, offset);
      RegisterFixedRatio(uyvy, false, offset);
    }
  }
  // The accuracy check runs once during registration, outside the timed cases, and its result goes
  // out as a note.
  scalvor_bench::Notes().push_back(ColourMatrixError());
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  // Has to come before RunAll, since the cases and the note are created here. RunAll's result
  // becomes the exit code.
  RegisterAll();
  return scalvor_bench::RunAll(argc, argv);
}
