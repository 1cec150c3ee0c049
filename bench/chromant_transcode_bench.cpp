// Chromant's converters side by side with libyuv and libswscale on the same buffers, each peer
// also restricted to SSE2 for a like-for-like instruction set, with memcpy of the destination
// bytes as the bandwidth ceiling. After the runs a table gives ms per frame, GB/s (source plus
// destination bytes), the speed against the faster SSE2 peer and the largest byte difference
// between Chromant's output and each peer's.
//
// A peer is what the libraries offer for the same conversion: one call where they have it, else
// a short chain through their own intermediate formats, and for separate alpha planes their
// plane fill, copy and extraction. UVYY has no peer format: its UYVY peer stands in, and the
// byte difference is then not shown.

#include <benchmark/benchmark.h>
#include <libyuv.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Modules/Chromant/transcode_descriptor.h"
#include "bench/cpu_features.h"

namespace {

using chromant::TranscodeDescriptor;
using Converter = std::int32_t (*)(const TranscodeDescriptor*);

// ---- Formats and cases ----

enum class Fmt { kNone, kBgra, kBgr24, kUyvy, kYuyv, kUvyy, kNv16, kA8 };

int BytesPerPixel(Fmt f) {
  switch (f) {
    case Fmt::kBgra:
      return 4;
    case Fmt::kBgr24:
      return 3;
    case Fmt::kUyvy:
    case Fmt::kYuyv:
    case Fmt::kUvyy:
      return 2;
    case Fmt::kNv16:
    case Fmt::kA8:
      return 1;
    case Fmt::kNone:
      return 0;
  }
  return 0;
}

int Planes(Fmt f) { return f == Fmt::kNv16 ? 2 : (f == Fmt::kNone ? 0 : 1); }

// The libraries' name for a format (UVYY has none; it is benchmarked against UYVY).
AVPixelFormat SwsFormat(Fmt f) {
  switch (f) {
    case Fmt::kBgra:
      return AV_PIX_FMT_BGRA;
    case Fmt::kBgr24:
      return AV_PIX_FMT_BGR24;
    case Fmt::kUyvy:
    case Fmt::kUvyy:
      return AV_PIX_FMT_UYVY422;
    case Fmt::kYuyv:
      return AV_PIX_FMT_YUYV422;
    case Fmt::kNv16:
      return AV_PIX_FMT_NV16;
    case Fmt::kA8:
      return AV_PIX_FMT_GRAY8;
    case Fmt::kNone:
      break;
  }
  return AV_PIX_FMT_NONE;
}

struct CaseInfo {
  const char* name;
  Converter chromant;
  Fmt src;
  bool src_alpha;  // a separate source alpha plane
  Fmt dst;
  bool dst_alpha;  // a separate destination alpha plane
  bool bt709;
  bool reduce;     // 2:1 in both directions
  bool all_sizes;  // else only 1920x1080 aligned and 720x576 +4
};

const CaseInfo kCases[] = {
    // YCbCr to RGB, 4:2:2 repacks and alpha planes.
    {"UYVY->BGRA 601", &ZEBK_SSE2_UYVY16I_BGR32I_EX, Fmt::kUyvy, false, Fmt::kBgra, false, false,
     false, true},
    {"UYVY->BGRA 709", &ZEBK_SSE2_UYVY16I_BGR32I_EX, Fmt::kUyvy, false, Fmt::kBgra, false, true,
     false, true},
    {"YUYV->BGRA 601", &ZEBK_SSE2_YUYV16I_BGR32I_EX, Fmt::kYuyv, false, Fmt::kBgra, false, false,
     false, true},
    {"UYVY->BGR24 601", &ZEBK_SSE2_UYVY16I_BGR24I_EX, Fmt::kUyvy, false, Fmt::kBgr24, false, false,
     false, true},
    {"YUYV->BGR24 601", &ZEBK_SSE2_YUYV16I_BGR24I_EX, Fmt::kYuyv, false, Fmt::kBgr24, false, false,
     false, true},
    {"YUYV->UYVY", &ZEBK_SSE2_YUYV16I_UYVY16I_EX, Fmt::kYuyv, false, Fmt::kUyvy, false, false,
     false, true},
    {"UYVY->NV16", &ZEBK_SSE2_UYVY16I_Y8PUV8I_EX, Fmt::kUyvy, false, Fmt::kNv16, false, false,
     false, true},
    {"alpha copy", &ZEBK_SSE2_A8P_A8P_EX, Fmt::kA8, false, Fmt::kA8, false, false, false, true},
    {"alpha fill", &ZEBK_SSE2_A8C_A8P_EX, Fmt::kNone, false, Fmt::kA8, false, false, false, true},
    // RGB to 4:2:2 and Y8PUV8I.
    {"BGRA->UYVY 601", &ZEBK_SSE2_BGR32I_UYVY16I_EX, Fmt::kBgra, false, Fmt::kUyvy, false, false,
     false, true},
    {"BGRA->UYVY 709", &ZEBK_SSE2_BGR32I_UYVY16I_EX, Fmt::kBgra, false, Fmt::kUyvy, false, true,
     false, true},
    {"BGRA->YUYV 601", &ZEBK_SSE2_BGR32I_YUYV16I_EX, Fmt::kBgra, false, Fmt::kYuyv, false, false,
     false, true},
    {"BGRA->UVYY 601", &ZEBK_SSE2_BGR32I_UVYY16I_EX, Fmt::kBgra, false, Fmt::kUvyy, false, false,
     false, true},
    {"BGRA->NV16 601", &ZEBK_SSE2_BGR32I_Y8PUV8I_EX, Fmt::kBgra, false, Fmt::kNv16, false, false,
     false, true},
    {"BGRA->UYVY+A 601", &ZEBK_SSE2_BGR32I_UYVY16IA8P_EX, Fmt::kBgra, false, Fmt::kUyvy, true,
     false, false, true},
    {"BGRA->YUYV+A 601", &ZEBK_SSE2_BGR32I_YUYV16IA8P_EX, Fmt::kBgra, false, Fmt::kYuyv, true,
     false, false, true},
    {"BGRA->UVYY+A 601", &ZEBK_SSE2_BGR32I_UVYY16IA8P_EX, Fmt::kBgra, false, Fmt::kUvyy, true,
     false, false, true},
    {"BGRA->NV16+A 601", &ZEBK_SSE2_BGR32I_Y8PUV8IA8P_EX, Fmt::kBgra, false, Fmt::kNv16, true,
     false, false, true},
    {"BGR24->UYVY 601", &ZEBK_SSE2_BGR24I_UYVY16I_EX, Fmt::kBgr24, false, Fmt::kUyvy, false, false,
     false, true},
    {"BGR24->YUYV 601", &ZEBK_SSE2_BGR24I_YUYV16I_EX, Fmt::kBgr24, false, Fmt::kYuyv, false, false,
     false, true},
    {"BGR24->UVYY 601", &ZEBK_SSE2_BGR24I_UVYY16I_EX, Fmt::kBgr24, false, Fmt::kUvyy, false, false,
     false, true},
    {"BGR24->NV16 601", &ZEBK_SSE2_BGR24I_Y8PUV8I_EX, Fmt::kBgr24, false, Fmt::kNv16, false, false,
     false, true},
    {"BGRA->UYVY 2:1", &ZEBK_SSE2_BGR32I_UYVY16I_EX, Fmt::kBgra, false, Fmt::kUyvy, false, false,
     true, true},
    {"BGRA->NV16 2:1", &ZEBK_SSE2_BGR32I_Y8PUV8I_EX, Fmt::kBgra, false, Fmt::kNv16, false, false,
     true, true},
    // RGB repacks and alpha extraction.
    {"BGRA->BGR24", &ZEBK_SSE2_BGR32I_BGR24I_EX, Fmt::kBgra, false, Fmt::kBgr24, false, false,
     false, true},
    {"BGRA->BGR24+A", &ZEBK_SSE2_BGR32I_BGR24IA8P_EX, Fmt::kBgra, false, Fmt::kBgr24, true, false,
     false, true},
    {"BGRA->A8", &ZEBK_SSE2_BGR32I_A8P_EX, Fmt::kBgra, false, Fmt::kA8, false, false, false, true},
    {"BGR24->BGRA", &ZEBK_SSE2_BGR24I_BGR32I_EX, Fmt::kBgr24, false, Fmt::kBgra, false, false,
     false, true},
    {"BGR24+A->BGRA", &ZEBK_SSE2_BGR24IA8P_BGR32I_EX, Fmt::kBgr24, true, Fmt::kBgra, false, false,
     false, true},
    {"BGRA copy", &ZEBK_SSE2_BGR32I_BGR32I_EX, Fmt::kBgra, false, Fmt::kBgra, false, false, false,
     true},
    {"BGR24 copy", &ZEBK_SSE2_BGR24I_BGR24I_EX, Fmt::kBgr24, false, Fmt::kBgr24, false, false,
     false, true},
    {"BGR24+A->A8", &ZEBK_SSE2_BGR24IA8P_A8P_EX, Fmt::kNone, true, Fmt::kA8, false, false, false,
     false},
    {"YUYV+A->A8", &ZEBK_SSE2_YUYV16IA8P_A8P_EX, Fmt::kNone, true, Fmt::kA8, false, false, false,
     false},
    {"UYVY+A->A8", &ZEBK_SSE2_UYVY16IA8P_A8P_EX, Fmt::kNone, true, Fmt::kA8, false, false, false,
     false},
    // Composites: a colour conversion, then the alpha plane filled or copied.
    {"NV16->BGR24+A", &ZEBK_SSE2_Y8PUV8I_BGR24IA8P_EX, Fmt::kNv16, false, Fmt::kBgr24, true, false,
     false, false},
    {"UVYY->UYVY+A", &ZEBK_SSE2_UVYY16I_UYVY16IA8P_EX, Fmt::kUvyy, false, Fmt::kUyvy, true, false,
     false, false},
    {"UVYY->BGR24+A", &ZEBK_SSE2_UVYY16I_BGR24IA8P_EX, Fmt::kUvyy, false, Fmt::kBgr24, true, false,
     false, false},
    {"YUYV->UYVY+A", &ZEBK_SSE2_YUYV16I_UYVY16IA8P_EX, Fmt::kYuyv, false, Fmt::kUyvy, true, false,
     false, false},
    {"YUYV->BGR24+A", &ZEBK_SSE2_YUYV16I_BGR24IA8P_EX, Fmt::kYuyv, false, Fmt::kBgr24, true, false,
     false, false},
    {"YUYV->YUYV+A", &ZEBK_SSE2_YUYV16I_YUYV16IA8P_EX, Fmt::kYuyv, false, Fmt::kYuyv, true, false,
     false, false},
    {"UYVY->YUYV+A", &ZEBK_SSE2_UYVY16I_YUYV16IA8P_EX, Fmt::kUyvy, false, Fmt::kYuyv, true, false,
     false, false},
    {"UYVY->NV16+A", &ZEBK_SSE2_UYVY16I_Y8PUV8IA8P_EX, Fmt::kUyvy, false, Fmt::kNv16, true, false,
     false, false},
    {"UYVY->UYVY+A", &ZEBK_SSE2_UYVY16I_UYVY16IA8P_EX, Fmt::kUyvy, false, Fmt::kUyvy, true, false,
     false, false},
    {"UYVY->UVYY+A", &ZEBK_SSE2_UYVY16I_UVYY16IA8P_EX, Fmt::kUyvy, false, Fmt::kUvyy, true, false,
     false, false},
    {"UYVY->BGR24+A", &ZEBK_SSE2_UYVY16I_BGR24IA8P_EX, Fmt::kUyvy, false, Fmt::kBgr24, true, false,
     false, false},
    {"BGR24->YUYV+A", &ZEBK_SSE2_BGR24I_YUYV16IA8P_EX, Fmt::kBgr24, false, Fmt::kYuyv, true, false,
     false, false},
    {"BGR24->NV16+A", &ZEBK_SSE2_BGR24I_Y8PUV8IA8P_EX, Fmt::kBgr24, false, Fmt::kNv16, true, false,
     false, false},
    {"BGR24->UYVY+A", &ZEBK_SSE2_BGR24I_UYVY16IA8P_EX, Fmt::kBgr24, false, Fmt::kUyvy, true, false,
     false, false},
    {"BGR24->UVYY+A", &ZEBK_SSE2_BGR24I_UVYY16IA8P_EX, Fmt::kBgr24, false, Fmt::kUvyy, true, false,
     false, false},
    {"BGR24->BGR24+A", &ZEBK_SSE2_BGR24I_BGR24IA8P_EX, Fmt::kBgr24, false, Fmt::kBgr24, true, false,
     false, false},
    {"YUYV+A->BGR24+A", &ZEBK_SSE2_YUYV16IA8P_BGR24IA8P_EX, Fmt::kYuyv, true, Fmt::kBgr24, true,
     false, false, false},
    {"YUYV+A->YUYV+A", &ZEBK_SSE2_YUYV16IA8P_YUYV16IA8P_EX, Fmt::kYuyv, true, Fmt::kYuyv, true,
     false, false, false},
    {"YUYV+A->UYVY+A", &ZEBK_SSE2_YUYV16IA8P_UYVY16IA8P_EX, Fmt::kYuyv, true, Fmt::kUyvy, true,
     false, false, false},
    {"UYVY+A->YUYV+A", &ZEBK_SSE2_UYVY16IA8P_YUYV16IA8P_EX, Fmt::kUyvy, true, Fmt::kYuyv, true,
     false, false, false},
    {"UYVY+A->UYVY+A", &ZEBK_SSE2_UYVY16IA8P_UYVY16IA8P_EX, Fmt::kUyvy, true, Fmt::kUyvy, true,
     false, false, false},
    {"UYVY+A->BGR24+A", &ZEBK_SSE2_UYVY16IA8P_BGR24IA8P_EX, Fmt::kUyvy, true, Fmt::kBgr24, true,
     false, false, false},
    {"BGR24+A->YUYV+A", &ZEBK_SSE2_BGR24IA8P_YUYV16IA8P_EX, Fmt::kBgr24, true, Fmt::kYuyv, true,
     false, false, false},
    {"BGR24+A->NV16+A", &ZEBK_SSE2_BGR24IA8P_Y8PUV8IA8P_EX, Fmt::kBgr24, true, Fmt::kNv16, true,
     false, false, false},
    {"BGR24+A->UYVY+A", &ZEBK_SSE2_BGR24IA8P_UYVY16IA8P_EX, Fmt::kBgr24, true, Fmt::kUyvy, true,
     false, false, false},
    {"BGR24+A->UVYY+A", &ZEBK_SSE2_BGR24IA8P_UVYY16IA8P_EX, Fmt::kBgr24, true, Fmt::kUvyy, true,
     false, false, false},
    {"BGR24+A->BGR24+A", &ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX, Fmt::kBgr24, true, Fmt::kBgr24, true,
     false, false, false},
};

// Whether a peer's output can be compared byte for byte with Chromant's.
bool Comparable(const CaseInfo& c) { return c.dst != Fmt::kUvyy; }

// ---- Buffers ----

// A buffer whose planes start `offset` bytes past a 64-byte boundary.
struct Buffer {
  std::vector<std::uint8_t> storage;
  std::uint8_t* data;
  Buffer(std::size_t bytes, std::size_t offset) : storage(bytes + 128) {
    auto a = (reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~std::uintptr_t{63};
    data = reinterpret_cast<std::uint8_t*>(a + offset);
  }
};

// The colour planes of an image followed by its alpha plane, in one buffer.
struct Layout {
  int width = 0, height = 0;
  std::size_t stride = 0;        // of the colour planes
  std::size_t colour_bytes = 0;  // all colour planes
  std::size_t alpha_bytes = 0;
  std::size_t bytes() const { return colour_bytes + alpha_bytes; }
};

Layout MakeLayout(Fmt f, bool alpha, int width, int height) {
  Layout l;
  l.width = width;
  l.height = height;
  l.stride = static_cast<std::size_t>(width) * BytesPerPixel(f);
  l.colour_bytes = l.stride * height * Planes(f);
  l.alpha_bytes = alpha ? static_cast<std::size_t>(width) * height : 0;
  return l;
}

struct Frames {
  Layout src_layout, dst_layout;
  std::unique_ptr<Buffer> src, dst, ref, scratch;
  // Cold runs walk through a pool of frames larger than the last-level cache, as a playout
  // chain does, so that no implementation finds its destination in the cache.
  std::vector<std::unique_ptr<Buffer>> pool_src, pool_dst;
  std::size_t turn = 0;

  std::uint8_t* SrcAlpha() const { return src->data + src_layout.colour_bytes; }
  std::uint8_t* DstAlpha(std::uint8_t* out) const { return out + dst_layout.colour_bytes; }
};

// Takes the next frame pair of the pool (a no-op for warm runs).
void Turn(Frames& f) {
  if (f.pool_src.empty()) return;
  std::swap(f.src, f.pool_src[f.turn]);
  std::swap(f.dst, f.pool_dst[f.turn]);
  f.turn = (f.turn + 1) % f.pool_src.size();
}

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {720, 576}};
constexpr std::size_t kOffsets[] = {0, 4};

std::unique_ptr<Frames> MakeFrames(const CaseInfo& c, Size s, std::size_t offset) {
  auto f = std::make_unique<Frames>();
  f->src_layout = MakeLayout(c.src, c.src_alpha, s.width, s.height);
  const int dw = c.reduce ? s.width / 2 : s.width, dh = c.reduce ? s.height / 2 : s.height;
  f->dst_layout = MakeLayout(c.dst, c.dst_alpha, dw, dh);
  f->src = std::make_unique<Buffer>(f->src_layout.bytes(), offset);
  f->dst = std::make_unique<Buffer>(f->dst_layout.bytes(), offset);
  f->ref = std::make_unique<Buffer>(f->dst_layout.bytes(), offset);
  f->scratch = std::make_unique<Buffer>(static_cast<std::size_t>(s.width) * s.height * 8, 0);
  // A picture that changes slowly along its lines, with a little noise, as camera pictures do:
  // the peers average chroma over a pair of pixels where Chromant takes it from one pixel, and
  // on pure noise that choice alone would hide every other difference.
  std::mt19937 rng(42);
  for (std::size_t i = 0; i < f->src_layout.bytes(); ++i) {
    // A triangle wave: no edge where the values would wrap round.
    const std::size_t phase = (i / 8 + 50 * (i % 4)) % 500;
    f->src->data[i] = static_cast<std::uint8_t>((phase < 250 ? phase : 499 - phase) + rng() % 4);
  }
  return f;
}

// The fourth byte the peers write into 32-bit pixels they make from other formats.
constexpr std::uint32_t kConstantAlpha = 255;

// ---- Chromant ----

void RunChromant(const CaseInfo& c, Frames& f, std::uint8_t* out, bool stream) {
  const Layout& s = f.src_layout;
  const Layout& o = f.dst_layout;
  TranscodeDescriptor d{};
  d.pSrc = c.src == Fmt::kNone ? nullptr : f.src->data;
  d.ulSrcWidth = static_cast<std::uint32_t>(s.width);
  d.ulSrcLines = static_cast<std::uint32_t>(s.height);
  d.lSrcStride = static_cast<std::int32_t>(s.stride);
  d.pSrcAlpha = c.src_alpha ? f.SrcAlpha() : nullptr;
  d.lSrcAlphaStride = s.width;
  d.pDst = out;
  d.ulDstWidth = static_cast<std::uint32_t>(o.width);
  d.ulDstLines = static_cast<std::uint32_t>(o.height);
  d.lDstStride = static_cast<std::int32_t>(o.stride);
  d.pDstAlpha = c.dst_alpha ? f.DstAlpha(out) : nullptr;
  d.lDstAlphaStride = o.width;
  d.ulSrcStandardDefinition = c.bt709 ? 2 : 1;
  d.ulDstStandardDefinition = d.ulSrcStandardDefinition;
  d.ulConstantAlpha = kConstantAlpha;
  d.bStreamingStores = stream ? 1 : 0;
  if (c.reduce) {
    // Every second pixel of every second line; the skips stay 0 as the reduction walks strides.
    d.ulScaleDirection = 1;
    d.ulScaleMode = 1;
  }
  c.chromant(&d);
}

// ---- libyuv ----

const std::uint8_t kSwapBytePairs[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
const std::uint8_t kSwapMiddleBytes[16] = {0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15};

// The colour planes of one conversion through libyuv; false when it has no way.
bool LibyuvColour(Fmt from, Fmt to, bool bt709, const std::uint8_t* s, int ss, std::uint8_t* out,
                  int ds, int w, int h, std::uint8_t* scratch) {
  std::uint8_t* y = scratch;
  std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
  std::uint8_t* v = u + static_cast<std::size_t>(w / 2) * h;
  std::uint8_t* argb = v + static_cast<std::size_t>(w / 2) * h;  // 4 w h bytes
  if (from == Fmt::kBgr24 && to != Fmt::kBgr24) {
    // libyuv converts 24-bit pixels through its 32-bit form.
    libyuv::RGB24ToARGB(s, ss, argb, 4 * w, w, h);
    if (to == Fmt::kBgra) {
      libyuv::ARGBCopy(argb, 4 * w, out, ds, w, h);
      return true;
    }
    return LibyuvColour(Fmt::kBgra, to, bt709, argb, 4 * w, out, ds, w, h, y);
  }
  if (from == Fmt::kUvyy) {
    libyuv::ARGBShuffle(s, ss, argb, 2 * w, kSwapMiddleBytes, w / 2, h);
    if (to == Fmt::kUyvy) {
      libyuv::CopyPlane(argb, 2 * w, out, ds, 2 * w, h);
      return true;
    }
    return LibyuvColour(Fmt::kUyvy, to, bt709, argb, 2 * w, out, ds, w, h, y);
  }
  const auto i422_to = [&](Fmt target) {
    switch (target) {
      case Fmt::kBgra:
        if (bt709) {
          libyuv::I422ToARGBMatrix(y, w, u, w / 2, v, w / 2, out, ds, &libyuv::kYuvH709Constants, w,
                                   h);
        } else {
          libyuv::I422ToARGB(y, w, u, w / 2, v, w / 2, out, ds, w, h);
        }
        return true;
      case Fmt::kBgr24:
        libyuv::I422ToRGB24(y, w, u, w / 2, v, w / 2, out, ds, w, h);
        return true;
      case Fmt::kNv16:
        libyuv::CopyPlane(y, w, out, ds, w, h);
        libyuv::MergeUVPlane(u, w / 2, v, w / 2, out + static_cast<std::size_t>(ds) * h, ds, w / 2,
                             h);
        return true;
      default:
        return false;
    }
  };
  switch (from) {
    case Fmt::kBgra:
      if (bt709 && to != Fmt::kBgra && to != Fmt::kBgr24) return false;  // no BT.709 matrix
      switch (to) {
        case Fmt::kUyvy:
        case Fmt::kUvyy:
          libyuv::ARGBToUYVY(s, ss, out, ds, w, h);
          return true;
        case Fmt::kYuyv:
          libyuv::ARGBToYUY2(s, ss, out, ds, w, h);
          return true;
        case Fmt::kNv16:
          libyuv::ARGBToI422(s, ss, out, ds, u, w / 2, v, w / 2, w, h);
          libyuv::MergeUVPlane(u, w / 2, v, w / 2, out + static_cast<std::size_t>(ds) * h, ds,
                               w / 2, h);
          return true;
        case Fmt::kBgr24:
          libyuv::ARGBToRGB24(s, ss, out, ds, w, h);
          return true;
        case Fmt::kBgra:
          libyuv::ARGBCopy(s, ss, out, ds, w, h);
          return true;
        default:
          return false;
      }
    case Fmt::kUyvy:
      switch (to) {
        case Fmt::kBgra:
          if (!bt709) {
            libyuv::UYVYToARGB(s, ss, out, ds, w, h);
            return true;
          }
          break;
        case Fmt::kYuyv:
          libyuv::ARGBShuffle(s, ss, out, ds, kSwapBytePairs, w / 2, h);
          return true;
        case Fmt::kUvyy:
          libyuv::ARGBShuffle(s, ss, out, ds, kSwapMiddleBytes, w / 2, h);
          return true;
        case Fmt::kUyvy:
          libyuv::CopyPlane(s, ss, out, ds, 2 * w, h);
          return true;
        default:
          break;
      }
      libyuv::UYVYToI422(s, ss, y, w, u, w / 2, v, w / 2, w, h);
      return i422_to(to);
    case Fmt::kYuyv:
      switch (to) {
        case Fmt::kBgra:
          if (!bt709) {
            libyuv::YUY2ToARGB(s, ss, out, ds, w, h);
            return true;
          }
          break;
        case Fmt::kUyvy:
          libyuv::ARGBShuffle(s, ss, out, ds, kSwapBytePairs, w / 2, h);
          return true;
        case Fmt::kYuyv:
          libyuv::CopyPlane(s, ss, out, ds, 2 * w, h);
          return true;
        default:
          break;
      }
      libyuv::YUY2ToI422(s, ss, y, w, u, w / 2, v, w / 2, w, h);
      return i422_to(to);
    case Fmt::kNv16:
      libyuv::CopyPlane(s, ss, y, w, w, h);
      libyuv::SplitUVPlane(s + static_cast<std::size_t>(ss) * h, ss, u, w / 2, v, w / 2, w / 2, h);
      return i422_to(to);
    case Fmt::kBgr24:
      libyuv::CopyPlane(s, ss, out, ds, 3 * w, h);
      return true;
    case Fmt::kA8:
      libyuv::CopyPlane(s, ss, out, ds, w, h);
      return true;
    default:
      return false;
  }
}

// The alpha half of a conversion: what the destination's alpha plane or fourth bytes receive.
void LibyuvAlpha(const CaseInfo& c, Frames& f, std::uint8_t* out) {
  const int w = f.dst_layout.width, h = f.dst_layout.height;
  const std::uint8_t* src_alpha = f.SrcAlpha();
  if (c.dst == Fmt::kA8) {
    if (c.src_alpha) {
      libyuv::CopyPlane(src_alpha, w, out, w, w, h);
    } else if (c.src == Fmt::kBgra) {
      libyuv::ARGBExtractAlpha(f.src->data, static_cast<int>(f.src_layout.stride), out, w, w, h);
    } else if (c.src == Fmt::kNone) {
      libyuv::SetPlane(out, w, w, h, kConstantAlpha);
    }
    return;
  }
  if (c.dst == Fmt::kBgra && c.src_alpha) {
    libyuv::ARGBCopyYToAlpha(src_alpha, w, out, static_cast<int>(f.dst_layout.stride), w, h);
  }
  if (!c.dst_alpha) return;
  std::uint8_t* dst_alpha = f.DstAlpha(out);
  if (c.src_alpha) {
    libyuv::CopyPlane(src_alpha, w, dst_alpha, w, w, h);
  } else if (c.src == Fmt::kBgra) {
    libyuv::ARGBExtractAlpha(f.src->data, static_cast<int>(f.src_layout.stride), dst_alpha, w, w,
                             h);
  } else {
    libyuv::SetPlane(dst_alpha, w, w, h, kConstantAlpha);
  }
}

bool RunLibyuv(const CaseInfo& c, Frames& f, std::uint8_t* out) {
  const Layout& s = f.src_layout;
  const Layout& o = f.dst_layout;
  bool ok = true;
  if (c.dst != Fmt::kA8) {
    const std::uint8_t* src = f.src->data;
    int src_stride = static_cast<int>(s.stride);
    if (c.reduce) {
      // Point sampling to the destination size in the 32-bit form, then the conversion.
      std::uint8_t* half = f.scratch->data + static_cast<std::size_t>(s.width) * s.height * 4;
      libyuv::ARGBScale(src, src_stride, s.width, s.height, half, 4 * o.width, o.width, o.height,
                        libyuv::kFilterNone);
      src = half;
      src_stride = 4 * o.width;
    }
    ok = LibyuvColour(c.src, c.dst, c.bt709, src, src_stride, out, static_cast<int>(o.stride),
                      o.width, o.height, f.scratch->data);
  } else if (c.src == Fmt::kA8) {
    libyuv::CopyPlane(f.src->data, s.width, out, o.width, o.width, o.height);
  }
  if (ok) LibyuvAlpha(c, f, out);
  return ok;
}

// ---- libswscale ----

SwsContext* MakeSws(const CaseInfo& c, const Frames& f, bool sse2_only) {
  const AVPixelFormat from = SwsFormat(c.src), to = SwsFormat(c.dst);
  if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE || c.src == Fmt::kUvyy) return nullptr;
  // From 4:2:2 its UYVY stand-in for UVYY would be a plain copy, nothing like the conversion.
  if (c.dst == Fmt::kUvyy && c.src != Fmt::kBgra && c.src != Fmt::kBgr24) return nullptr;
  // Its gray output of a colour image is luma, not the alpha the case extracts.
  if (c.dst == Fmt::kA8 && c.src != Fmt::kA8) return nullptr;
  if (!sws_isSupportedInput(from) || !sws_isSupportedOutput(to)) return nullptr;
  av_force_cpu_flags(
      sse2_only ? (AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2) : -1);
  SwsContext* ctx =
      sws_getContext(f.src_layout.width, f.src_layout.height, from, f.dst_layout.width,
                     f.dst_layout.height, to, SWS_POINT, nullptr, nullptr, nullptr);
  if (ctx != nullptr && c.bt709) {
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(ctx, coefficients, 0, coefficients, 0, 0, 1 << 16, 1 << 16);
  }
  av_force_cpu_flags(-1);
  return ctx;
}

void RunSws(SwsContext* ctx, const CaseInfo& c, Frames& f, std::uint8_t* out) {
  const Layout& s = f.src_layout;
  const Layout& o = f.dst_layout;
  const std::uint8_t* src[4] = {f.src->data, nullptr, nullptr, nullptr};
  int src_stride[4] = {static_cast<int>(s.stride), 0, 0, 0};
  if (Planes(c.src) == 2) {
    src[1] = f.src->data + s.stride * s.height;
    src_stride[1] = static_cast<int>(s.stride);
  }
  std::uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
  int dst_stride[4] = {static_cast<int>(o.stride), 0, 0, 0};
  if (Planes(c.dst) == 2) {
    dst[1] = out + o.stride * o.height;
    dst_stride[1] = static_cast<int>(o.stride);
  }
  sws_scale(ctx, src, src_stride, 0, s.height, dst, dst_stride);
  // libswscale has no separate alpha planes: libyuv's plane calls add them.
  LibyuvAlpha(c, f, out);
}

int MaxDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// ---- registration and the summary ----

struct Row {
  std::string group;  // case, size, alignment
  std::string impl;
  double bytes = 0;
  double seconds = 0;
  int diff = -1;
};

std::map<std::string, Row>& Rows() {
  static std::map<std::string, Row> rows;
  return rows;
}
std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}
std::vector<std::unique_ptr<Frames>>& AllFrames() {
  static std::vector<std::unique_ptr<Frames>> frames;
  return frames;
}

void Register(const std::string& group, const std::string& impl, double bytes, int diff,
              std::function<void()> body) {
  const std::string name = group + " | " + impl;
  Rows()[name] = Row{group, impl, bytes, 0, diff};
  Order().push_back(name);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [body, bytes](benchmark::State& state) {
        for (auto _ : state) {
          body();
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
      })
      ->UseRealTime()
      ->MinTime(0.04)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
}

void SetLibyuvCpu(bool sse2) {
  libyuv::MaskCpuFlags(sse2 ? (libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2)
                            : -1);
}

void RegisterGroup(const CaseInfo& c, Size s, std::size_t offset, bool cold) {
  AllFrames().push_back(MakeFrames(c, s, offset));
  Frames& f = *AllFrames().back();
  if (cold) {
    // About 96 MB of destinations, with their sources.
    const std::size_t frames =
        std::max<std::size_t>(8, (96u << 20) / std::max<std::size_t>(f.dst_layout.bytes(), 1));
    for (std::size_t i = 0; i < frames; ++i) {
      f.pool_src.push_back(std::make_unique<Buffer>(f.src_layout.bytes(), offset));
      std::memcpy(f.pool_src.back()->data, f.src->data, f.src_layout.bytes());
      f.pool_dst.push_back(std::make_unique<Buffer>(f.dst_layout.bytes(), offset));
    }
  }
  char group[96];
  std::snprintf(group, sizeof group, "%s %dx%d %s", c.name, s.width, s.height,
                cold ? "cold" : (offset == 0 ? "aligned" : "+4"));
  const double bytes = static_cast<double>(f.src_layout.bytes() + f.dst_layout.bytes());
  const std::size_t n = f.dst_layout.bytes();
  // Chromant's output is the reference each peer is compared with.
  RunChromant(c, f, f.ref->data, false);
  const CaseInfo* cp = &c;
  Frames* fp = &f;
  if (cold) {
    // One unmeasured pass over the pool first: the first touch of a frame's pages is the
    // system's work, not the converter's, and would fall on whichever row ran first.
    const std::string name = std::string(group) + " | warm-up";
    benchmark::RegisterBenchmark(name.c_str(),
                                 [fp](benchmark::State& state) {
                                   for (auto _ : state) {
                                     Turn(*fp);
                                     std::memset(fp->dst->data, 0, fp->dst_layout.bytes());
                                     benchmark::DoNotOptimize(fp->src->data[0]);
                                   }
                                 })
        ->Iterations(static_cast<benchmark::IterationCount>(2 * f.pool_src.size()))
        ->Repetitions(1);
  }
  Register(group, "chromant", bytes, 0, [cp, fp] {
    Turn(*fp);
    RunChromant(*cp, *fp, fp->dst->data, false);
  });
  Register(group, "chromant stream", bytes, -1, [cp, fp] {
    Turn(*fp);
    RunChromant(*cp, *fp, fp->dst->data, true);
  });
  for (bool sse2 : {true, false}) {
    SetLibyuvCpu(sse2);
    if (RunLibyuv(c, f, f.dst->data)) {
      const int diff = Comparable(c) ? MaxDifference(f.dst->data, f.ref->data, n) : -1;
      Register(group, sse2 ? "libyuv sse2" : "libyuv", bytes, diff, [cp, fp, sse2] {
        SetLibyuvCpu(sse2);
        Turn(*fp);
        RunLibyuv(*cp, *fp, fp->dst->data);
      });
    }
    if (SwsContext* ctx = MakeSws(c, f, sse2)) {
      RunSws(ctx, c, f, f.dst->data);
      const int diff = Comparable(c) ? MaxDifference(f.dst->data, f.ref->data, n) : -1;
      Register(group, sse2 ? "swscale sse2" : "swscale", bytes, diff, [ctx, cp, fp, sse2] {
        SetLibyuvCpu(sse2);
        Turn(*fp);
        RunSws(ctx, *cp, *fp, fp->dst->data);
      });
    }
  }
  libyuv::MaskCpuFlags(-1);
  if (c.src == Fmt::kNone && !c.src_alpha) {
    Register(group, "memset", bytes, -1, [fp] {
      Turn(*fp);
      std::memset(fp->dst->data, kConstantAlpha, fp->dst_layout.bytes());
    });
  }
  Register(group, "memcpy", bytes, -1, [fp] {
    Turn(*fp);
    std::memcpy(fp->dst->data, fp->ref->data, fp->dst_layout.bytes());
  });
}

void RegisterAll() {
  for (const CaseInfo& c : kCases) {
    for (Size s : kSizes) {
      for (std::size_t offset : kOffsets) {
        // Composites and extractions add known steps to measured ones: two sizes suffice.
        const bool main_pair = (s.width == 1920) == (offset == 0);
        if (c.all_sizes || main_pair) RegisterGroup(c, s, offset, false);
      }
    }
  }
  // Where streaming stores are meant to pay off: frames that are not read back soon.
  for (const char* name : {"UYVY->BGRA 601", "YUYV->UYVY", "alpha copy", "alpha fill",
                           "BGRA->UYVY 601", "BGR24->BGRA", "BGRA->BGR24", "BGR24->UYVY+A"}) {
    for (const CaseInfo& c : kCases) {
      if (std::strcmp(c.name, name) == 0) RegisterGroup(c, kSizes[0], 0, true);
    }
  }
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = Rows().find(r.run_name.function_name);
      if (it != Rows().end() && r.iterations > 0 && r.run_type == Run::RT_Iteration) {
        // The fastest repetition: the machine is shared, and interference only adds time.
        const double seconds = r.GetAdjustedRealTime() / 1e3;  // reported in ms
        if (it->second.seconds == 0 || seconds < it->second.seconds) it->second.seconds = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary() {
  std::printf("\n%-36s %-16s %9s %8s %9s %9s %6s\n", "case", "implementation", "ms/frame", "GB/s",
              "vs SSE2", "vs native", "diff");
  std::string group;
  std::map<std::string, double> best_sse2;
  std::map<std::string, double> best_native;  // the peers built for this processor
  std::map<std::string, double> copy;
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.impl == "libyuv sse2" || r.impl == "swscale sse2") {
      double& b = best_sse2[r.group];
      if (r.seconds > 0 && (b == 0 || r.seconds < b)) b = r.seconds;
    }
    if (r.impl == "libyuv" || r.impl == "swscale") {
      double& b = best_native[r.group];
      if (r.seconds > 0 && (b == 0 || r.seconds < b)) b = r.seconds;
    }
    if (r.impl == "memcpy") copy[r.group] = r.seconds;
  }
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.seconds <= 0) continue;  // filtered out of this run
    if (r.group != group) {
      group = r.group;
      std::printf("\n");
    }
    const double ms = r.seconds * 1e3;
    const double gbs = r.seconds > 0 ? r.bytes / r.seconds / 1e9 : 0;
    const double peer = best_sse2[r.group];
    char ratio[16] = "";
    if (r.impl.rfind("chromant", 0) == 0 && r.seconds > 0) {
      if (peer > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2fx", peer / r.seconds);
      } else if (copy[r.group] > 0) {
        // No peer: the time of memcpy of the destination bytes against ours.
        std::snprintf(ratio, sizeof ratio, "cp %.2fx", copy[r.group] / r.seconds);
      }
    }
    char vs_native[16] = "";
    if (r.impl.rfind("chromant", 0) == 0 && best_native[r.group] > 0) {
      std::snprintf(vs_native, sizeof vs_native, "%.2fx", best_native[r.group] / r.seconds);
    }
    char diff[16] = "";
    if (r.diff >= 0 && r.impl.rfind("chromant", 0) != 0) {
      std::snprintf(diff, sizeof diff, "%d", r.diff);
    }
    std::printf("%-36s %-16s %9.3f %8.2f %9s %9s %6s\n", r.group.c_str(), r.impl.c_str(), ms, gbs,
                ratio, vs_native, diff);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
