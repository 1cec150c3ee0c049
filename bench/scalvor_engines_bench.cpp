// Scalvor's exported operations on whole frames, side by side with libyuv and libswscale on the
// same buffers (each peer restricted to SSE2 and native): scaling in every class and format the
// worker library uses, the exact-ratio path, the FIR and box filters, and (without a peer) the
// colour-converting scale, compare, mip maps and the motion search. The summary at the end
// gives the ratio of the faster SSE2-restricted (and native) peer to ours for every case.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/scalvor_api.h"
#include "bench/cpu_features.h"
#include "bench/scalvor_bench_common.h"

namespace {

using scalvor_bench::Buffer;
using scalvor_bench::NewBuffer;
using scalvor_bench::Register;
using scalvor_bench::RestrictPeers;
using scalvor_bench::Size;

// Describes a buffer without copying it, so the buffer must outlive the record. Rows are packed
// with no padding: a 1920x1080 frame at 4 bytes per pixel has a stride of 7680 and 8,294,400
// bytes. The region covers the whole frame.
imaging::DspImage Image(Buffer* b, Size s, imaging::ePixelFormat format, int bpp) {
  imaging::DspImage image{};
  image.Buffer.pBuffer = b->data;
  image.Buffer.ulBytes = static_cast<std::uint32_t>(s.width * bpp * s.height);
  image.Buffer.eBufferType = imaging::kBufferFrame;
  image.Buffer.Region = {
      {0, 0}, static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height)};
  image.ulWidth = static_cast<std::uint32_t>(s.width);
  image.ulHeight = static_cast<std::uint32_t>(s.height);
  image.ePixelFormat = format;
  image.eInterlace = imaging::kProgressive;
  // Both sides of an operation start out with the same colour space; RegisterScale overrides the
  // output's when it wants a conversion.
  image.eColorSpace = imaging::kColorSpaceBt601;
  image.ulPrimaryStrideBytes = static_cast<std::uint32_t>(s.width * bpp);
  return image;
}

// The text becomes the group name, for example "bgr32 1920x1080->1280x720 linear aligned". The
// summary computes its ratios within a group, so implementations to be compared must get exactly
// the same label.
std::string Label(const char* what, Size from, Size to, const char* variant) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %dx%d->%dx%d %s", what, from.width, from.height, to.width,
                to.height, variant);
  return text;
}

// ---- scaling ----------------------------------------------------------------------------------

enum class Format { kBgr32, kUyvy, kPlane };

// Ties the format code given to Scalvor to the one given to swscale, so that both read the same
// bytes the same way. bpp is bytes per pixel; for uyvy it is 2, since a pair of pixels shares four
// bytes.
struct FormatInfo {
  imaging::ePixelFormat code;
  int bpp;
  AVPixelFormat sws;
  const char* name;
};

FormatInfo Info(Format f) {
  switch (f) {
    case Format::kBgr32:
      return {imaging::kBGR32I, 4, AV_PIX_FMT_BGRA, "bgr32"};
    case Format::kUyvy:
      return {imaging::kUYVY16I, 2, AV_PIX_FMT_UYVY422, "uyvy"};
    case Format::kPlane:
      return {imaging::kA8P, 1, AV_PIX_FMT_GRAY8, "a8p"};
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return {};
}

// Registers one scaling case for Scalvor and its peers under a single group. A kind of 1 means
// linear, otherwise nearest; offset is how many bytes the frames start past a 64-byte boundary.
// Nothing is timed here: the bodies run later, from RunAll, so whatever they use must still exist
// then.
void RegisterScale(Format format, Size from, Size to, std::uint32_t kind, std::size_t offset,
                   bool cold, std::uint32_t fast_path = 0, bool convert = false) {
  const FormatInfo f = Info(format);
  const std::size_t in_bytes = static_cast<std::size_t>(from.width) * f.bpp * from.height;
  const std::size_t out_bytes = static_cast<std::size_t>(to.width) * f.bpp * to.height;
  // Cold: a pool of frames larger than the caches, one pair per iteration.
  const int pool =
      cold ? std::max<int>(4, static_cast<int>((96u << 20) / (in_bytes + out_bytes))) : 1;
  // Frames are used in pairs, ins[i] with outs[i]. For bgr32 1920x1080 to 1280x720 a pair takes
  // 11,980,800 bytes, so the cold pool is 100,663,296 / 11,980,800 = 8 pairs. Larger frames still
  // get at least 4, and a case that is not cold reuses one pair.
  std::vector<Buffer*> ins;
  std::vector<Buffer*> outs;
  for (int i = 0; i < pool; ++i) {
    ins.push_back(NewBuffer(in_bytes, offset));
    outs.push_back(NewBuffer(out_bytes, offset));
  }
  char variant[48];
  // Each option that makes a case different shows up in this text. Two cases with equal labels
  // would share one entry in the summary and mix their times.
  std::snprintf(variant, sizeof variant, "%s%s%s %s", kind == 1 ? "linear" : "nearest",
                fast_path == 1 ? " exact" : "", convert ? " 601->709" : "",
                cold ? "cold" : (offset == 0 ? "aligned" : "+4"));
  const std::string group = Label(f.name, from, to, variant);
  // Bytes read plus bytes written per call; the GB/s column is worked out from it.
  const double traffic = static_cast<double>(in_bytes + out_bytes);
  // The counter sits behind a shared pointer because the closures are copied when registered; all
  // copies then advance one rotation. With a pool of 8 the indices run 1, 2, up to 7, then 0; with
  // a pool of 1 the index stays 0.
  auto turn = std::make_shared<int>(0);
  const auto next = [turn, pool]() { return (*turn = (*turn + 1) % pool); };
  // Captures the pointer lists by value. The frames themselves belong to NewBuffer's list and live
  // as long as the program.
  Register(group, "scalvor", traffic, [=] {
    const int i = next();
    scalvor::DspScalerParams p{};
    p.ulFastPath = fast_path;
    p.ulKind = kind;
    p.Buffer.In = Image(ins[i], from, f.code, f.bpp);
    p.Buffer.Out = Image(outs[i], to, f.code, f.bpp);
    // Only the output changes, so input and output disagree on the colour space, which is what
    // asks for the conversion.
    if (convert) p.Buffer.Out.eColorSpace = imaging::kColorSpaceBt709;
    DspScaler(&p);
  });
  if (convert) return;  // no peer: its cost shows beside the plain scale's
  for (bool sse2 : {true, false}) {
    const libyuv::FilterMode mode = kind == 1 ? libyuv::kFilterBilinear : libyuv::kFilterNone;
    if (format == Format::kBgr32 || format == Format::kPlane) {
      Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
        // libyuv looks at its CPU flags when it is called, so the restriction has to be set inside
        // the body. It is lifted again before returning, or the next case would run restricted as
        // well.
        RestrictPeers(sse2);
        const int i = next();
        if (format == Format::kBgr32) {
          libyuv::ARGBScale(ins[i]->data, from.width * 4, from.width, from.height, outs[i]->data,
                            to.width * 4, to.width, to.height, mode);
        } else {
          // One byte per pixel, so width and stride are the same number.
          libyuv::ScalePlane(ins[i]->data, from.width, from.width, from.height, outs[i]->data,
                             to.width, to.width, to.height, mode);
        }
        RestrictPeers(false);
      });
    } else {
      // libyuv has no packed 4:2:2 scaler: through planar 4:2:2 and back.
      auto planes = std::make_shared<std::vector<std::uint8_t>>(2 * (in_bytes + out_bytes));
      // The conversion to planes, the scale and the conversion back are all inside the timed body,
      // so this peer's time includes the detour.
      Register(group, sse2 ? "libyuv i422 sse2" : "libyuv i422", traffic, [=] {
        RestrictPeers(sse2);
        const int i = next();
        // The planes lie one after another: source Y, U, V, then the scaled Y, U, V. For a
        // 1920x1080 source that is 2,073,600 + 1,036,800 + 1,036,800 bytes, the same 4,147,200 as
        // the packed frame. Chroma planes are half as wide, so the widths must be even.
        std::uint8_t* y0 = planes->data();
        std::uint8_t* u0 = y0 + from.width * from.height;
        std::uint8_t* v0 = u0 + from.width / 2 * from.height;
        std::uint8_t* y1 = v0 + from.width / 2 * from.height;
        std::uint8_t* u1 = y1 + to.width * to.height;
        std::uint8_t* v1 = u1 + to.width / 2 * to.height;
        libyuv::UYVYToI422(ins[i]->data, from.width * 2, y0, from.width, u0, from.width / 2, v0,
                           from.width / 2, from.width, from.height);
        libyuv::I422Scale(y0, from.width, u0, from.width / 2, v0, from.width / 2, from.width,
                          from.height, y1, to.width, u1, to.width / 2, v1, to.width / 2, to.width,
                          to.height, mode);
        libyuv::I422ToUYVY(y1, to.width, u1, to.width / 2, v1, to.width / 2, outs[i]->data,
                           to.width * 2, to.width, to.height);
        RestrictPeers(false);
      });
    }
    // swscale picks its routines while the context is created, so the restriction is needed around
    // sws_getContext and not in the timed body. That is the reverse of libyuv above.
    RestrictPeers(sse2);
    SwsContext* context =
        sws_getContext(from.width, from.height, f.sws, to.width, to.height, f.sws,
                       kind == 1 ? SWS_FAST_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr);
    RestrictPeers(false);
    // A combination swscale refuses gets no row in the summary, and the other implementations are
    // still compared.
    if (context != nullptr) {
      Register(group, sse2 ? "swscale sse2" : "swscale", traffic, [=] {
        const int i = next();
        // The formats used here have a single plane, so only the first entry is set; the remaining
        // ones are null, and their strides zero.
        const std::uint8_t* in[4] = {ins[i]->data};
        std::uint8_t* out[4] = {outs[i]->data};
        const int in_stride[4] = {from.width * f.bpp};
        const int out_stride[4] = {to.width * f.bpp};
        sws_scale(context, in, in_stride, 0, from.height, out, out_stride);
      });
    }
  }
  Register(group, "memcpy", traffic, [=] {
    // Copies the smaller of the two sizes. When scaling up the input is the shorter buffer, when
    // scaling down the output is, and copying more would run past one of them.
    const int i = next();
    std::memcpy(outs[i]->data, ins[i]->data, std::min(in_bytes, out_bytes));
  });
}

// ---- filters ----------------------------------------------------------------------------------

void RegisterFir(int taps, std::size_t offset) {
  // Source and result have the same size, so the filter is the only work done on the pixels.
  const Size s{1920, 1080};
  const std::size_t bytes = static_cast<std::size_t>(s.width) * 4 * s.height;
  Buffer* in = NewBuffer(bytes, offset);
  Buffer* out = NewBuffer(bytes, offset);
  char what[48];
  std::snprintf(what, sizeof what, "fir %d taps bgr32", taps);
  const std::string group = Label(what, s, s, offset == 0 ? "aligned" : "+4");
  // Shared with the closure because the parameters carry only a raw pointer to the settings, and
  // the body runs after this function has returned.
  const auto settings = std::make_shared<scalvor::DspFirFilterSettings>();
  settings->ulHorizontalTaps = settings->ulVerticalTaps = static_cast<std::uint32_t>(taps);
  settings->ulHorizontalStrength = settings->ulVerticalStrength = 50;
  Register(group, "scalvor", 2.0 * bytes, [=] {
    scalvor::DspFilterParams p{};
    p.ulKind = 1;
    p.pSettings = settings.get();
    p.Buffer.In = Image(in, s, imaging::kBGR32I, 4);
    p.Buffer.Out = Image(out, s, imaging::kBGR32I, 4);
    DspFilter(&p);
  });
  // Uses the same tap count and the same strength of 50 as the settings above, so that swscale is
  // given Scalvor's own coefficients. Changing one strength without the other would compare two
  // different filters.
  const scalvor::FirCoefficientRecord* record = scalvor::LookUpFirCoefficients(taps, 50);
  // An odd length gives the swscale vector a middle tap. An even count drops to the odd one below
  // it, 8 to 7; the counts registered at present are all odd.
  const int odd = taps % 2 == 1 ? taps : taps - 1;
  for (bool sse2 : {true, false}) {
    RestrictPeers(sse2);
    SwsVector* h = sws_allocVec(odd);
    SwsVector* v = sws_allocVec(odd);
    for (int i = 0; i < odd; ++i) {
      // The record is read as half of a symmetric filter and mirrored around the middle tap. With
      // 7 taps, i from 0 to 6 reads entries 0, 1, 2, 3, 2, 1, 0.
      const int k = i <= odd / 2 ? i : odd - 1 - i;
      // Turns the stored integers into the fractions swscale expects: a stored 256 becomes 0.5.
      h->coeff[i] = v->coeff[i] = record->vectors[k].lanes[0] / 512.0;
    }
    SwsFilter filter{};
    // Luma and chroma point at the same two vectors, so each vector is freed once, and only after
    // the context has been created from them.
    filter.lumH = filter.chrH = h;
    filter.lumV = filter.chrV = v;
    // Equal sizes with SWS_POINT keep the scaler itself from blending pixels, which leaves the
    // supplied filter as the only thing that changes them.
    SwsContext* context = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height,
                                         AV_PIX_FMT_BGRA, SWS_POINT, &filter, nullptr, nullptr);
    sws_freeVec(h);
    sws_freeVec(v);
    RestrictPeers(false);
    if (context == nullptr) continue;
    const auto run = [=] {
      const std::uint8_t* i[4] = {in->data};
      std::uint8_t* o[4] = {out->data};
      const int stride[4] = {s.width * 4};
      sws_scale(context, i, stride, 0, s.height, o, stride);
    };
    // One untimed run, so that there is an output to compare. Buffers of equal size and offset are
    // filled from the same seed, so out starts as a copy of in; a context that wrote nothing would
    // therefore be dropped too.
    run();
    // A peer that quietly copied would make the comparison meaningless.
    if (std::memcmp(in->data, out->data, bytes) == 0) continue;
    Register(group, sse2 ? "swscale sse2" : "swscale", 2.0 * bytes, run);
  }
  Register(group, "memcpy", 2.0 * bytes, [=] { std::memcpy(out->data, in->data, bytes); });
}

void RegisterBox(int size, std::size_t offset) {
  const Size s{1920, 1080};
  const std::size_t bytes = static_cast<std::size_t>(s.width) * 4 * s.height;
  Buffer* in = NewBuffer(bytes, offset);
  Buffer* out = NewBuffer(bytes, offset);
  char what[48];
  std::snprintf(what, sizeof what, "box %dx%d bgr32", size, size);
  const std::string group = Label(what, s, s, offset == 0 ? "aligned" : "+4");
  const auto settings = std::make_shared<scalvor::DspBoxFilterSettings>();
  // The same size in both directions, since the libyuv peer takes a single radius.
  settings->ulHorizontalSize = settings->ulVerticalSize = static_cast<std::uint32_t>(size);
  Register(group, "scalvor", 2.0 * bytes, [=] {
    scalvor::DspFilterParams p{};
    p.ulKind = 2;
    p.pSettings = settings.get();
    p.Buffer.In = Image(in, s, imaging::kBGR32I, 4);
    p.Buffer.Out = Image(out, s, imaging::kBGR32I, 4);
    DspFilter(&p);
  });
  // Working space for libyuv's running sums: four 32-bit sums per pixel for one row more than the
  // image has. The 16 spare entries leave room to move the start up to an aligned address.
  auto cumsum = std::make_shared<std::vector<std::int32_t>>(
      static_cast<std::size_t>(s.width) * 4 * (s.height + 1) + 16);
  for (bool sse2 : {true, false}) {
    Register(group, sse2 ? "libyuv sse2" : "libyuv", 2.0 * bytes, [=] {
      RestrictPeers(sse2);
      std::int32_t* cs = cumsum->data();
      // Rounds the pointer up to 16 bytes. An address 8 past a boundary gives (16 - 8) % 16 / 4 =
      // 2 entries to skip, and an aligned one gives 0 thanks to the outer modulo. The restriction
      // is set first, so the sums are built by the same class of code as the blur.
      cs += (16 - reinterpret_cast<std::uintptr_t>(cs) % 16) % 16 / 4;
      // The last argument is a radius: size 5 gives 2, 15 gives 7 and 31 gives 15, and a window of
      // twice the radius plus one matches the box only for odd sizes.
      libyuv::ARGBBlur(in->data, s.width * 4, out->data, s.width * 4, cs, s.width * 4, s.width,
                       s.height, size / 2);
      RestrictPeers(false);
    });
  }
  Register(group, "memcpy", 2.0 * bytes, [=] { std::memcpy(out->data, in->data, bytes); });
}

// ---- compare, mip maps, motion search ---------------------------------------------------------

void RegisterCompare() {
  const Size s{1920, 1080};
  const std::size_t bytes = static_cast<std::size_t>(s.width) * 2 * s.height;
  Buffer* a = NewBuffer(bytes, 0);
  Buffer* b = NewBuffer(bytes, 0);
  Buffer* d = NewBuffer(bytes, 0);
  const std::string group = Label("compare uyvy", s, s, "aligned");
  // Three frames of traffic per call: two read and one written.
  Register(group, "scalvor", 3.0 * bytes, [=] {
    scalvor::DspCompareParams p{};
    p.pFirst = a->data;
    p.pSecond = b->data;
    p.pDifference = d->data;
    p.ulWidth = static_cast<std::uint32_t>(s.width);
    p.ulHeight = static_cast<std::uint32_t>(s.height);
    p.ulPrimaryStrideBytes = static_cast<std::uint32_t>(s.width * 2);
    p.ePixelFormat = imaging::kUYVY16I;
    DspCompare(&p);
  });
  Register(group, "memcpy", 3.0 * bytes, [=] { std::memcpy(d->data, a->data, bytes); });
}

// Everything the motion cases need, kept together because it is linked by raw pointers: params
// points at the chains and fields, and the fields at the vectors. It is therefore held by shared
// pointer and must not be copied or moved once set up, nor may the vectors be resized.
struct MotionSetup {
  Buffer* levels_a[3];
  Buffer* levels_b[3];
  scalvor::DspMipChain chain_a{};
  scalvor::DspMipChain chain_b{};
  std::vector<scalvor::DspMotionVector> vectors[3];
  scalvor::DspMotionVectorField fields[5]{};
  scalvor::DspMotionVectorParams params{};
  scalvor::DspHandle handle = nullptr;
};

void RegisterFrameRate() {
  const Size s{1920, 1080};
  auto m = std::make_shared<MotionSetup>();
  scalvor::DspFrameRateConverterConfig config{};
  config.ulFirstWord = 25;
  config.lWidth = s.width;
  config.lHeight = s.height;
  // The handle is used by both registered bodies and by the untimed mip map calls below, so it has
  // to exist before any of them.
  DspCreateFrameRateConverter(&config, &m->handle);
  for (int k = 0; k < 3; ++k) {
    // Each level halves both sides: 1920x1080, 960x540, 480x270.
    const Size level{s.width >> k, s.height >> k};
    m->levels_a[k] = NewBuffer(static_cast<std::size_t>(level.width) * level.height, 0);
    m->levels_b[k] = NewBuffer(static_cast<std::size_t>(level.width) * level.height, 0);
    m->chain_a.Level[k] = Image(m->levels_a[k], level, imaging::kPixelFormat263, 1);
    m->chain_b.Level[k] = Image(m->levels_b[k], level, imaging::kPixelFormat263, 1);
    // Sized from the full frame at each level: 1920 / 16 = 120 across and (1080 + 15) / 16 = 68
    // down, rounded up because 1080 is not a multiple of 16. That makes 8160 vectors. The resize
    // must come before data() is taken on the next line.
    m->vectors[k].resize(static_cast<std::size_t>(s.width / 16) * ((s.height + 15) / 16));
    // The shift by (k > 0) gives 16 for level 0 and 8 for both smaller levels, not a further
    // halving at level 2.
    m->fields[k] = {8, 16 >> (k > 0), 16 >> (k > 0), 2, 2, 16, 16, 0, m->vectors[k].data()};
  }
  m->chain_a.ulCount = m->chain_b.ulCount = 3;
  // B is A moved by (3, -5).
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Row 10, column 20 of B is taken from row 7, column 25 of A. Clamping repeats the border
      // where the source would fall outside: row 0 reads row 0, not row -3. Only the full-size
      // level is written here; the smaller ones come from the mip map calls below.
      const int sy = std::clamp(y - 3, 0, s.height - 1);
      const int sx = std::clamp(x + 5, 0, s.width - 1);
      m->levels_b[0]->data[y * s.width + x] = m->levels_a[0]->data[sy * s.width + sx];
    }
  }
  m->params.pChainA = &m->chain_a;
  m->params.pChainB = &m->chain_b;
  // All five pointers are set, though only the first three fields were filled. The other two point
  // at zeroed records and are not null.
  for (int k = 0; k < 5; ++k) m->params.pField[k] = &m->fields[k];
  m->params.lWidth = s.width;
  m->params.lHeight = s.height;
  const double plane = static_cast<double>(s.width) * s.height;
  // The factor is 1 + 1/4 + 1/16 = 1.3125, the area of the three levels relative to the first.
  Register(Label("mip maps 3 levels", s, {s.width / 4, s.height / 4}, "nearest"), "scalvor",
           plane * 1.3125, [m] {
             scalvor::DspMipMapParams p{};
             p.Image = m->chain_a.Level[0];
             p.pChain = &m->chain_a;
             DspCreateMipMaps(m->handle, &p);
           });
  // The search needs both chains built once.
  for (scalvor::DspMipChain* c : {&m->chain_a, &m->chain_b}) {
    // Done during registration, because the timed mip map case builds chain A only and may be left
    // out by a command-line filter. The search must not depend on it having run.
    scalvor::DspMipMapParams p{};
    p.Image = c->Level[0];
    p.pChain = c;
    DspCreateMipMaps(m->handle, &p);
  }
  Register(Label("motion search 3 levels", s, s, "range 2"), "scalvor", 2 * plane,
           [m] { DspCreateMotionVectors(m->handle, &m->params); });
}

// ---- the second half: fixed widths, sub-pixel, non-uniform, filtered, interpolation -----------

void RegisterHdWidth(Format format, int from_width, int to_width) {
  const FormatInfo f = Info(format);
  // The height is the same on both sides, so only the width is scaled.
  const Size from{from_width, 1080};
  const Size to{to_width, 1080};
  const std::size_t in_bytes = static_cast<std::size_t>(from.width) * f.bpp * from.height;
  const std::size_t out_bytes = static_cast<std::size_t>(to.width) * f.bpp * to.height;
  Buffer* in = NewBuffer(in_bytes, 0);
  Buffer* out = NewBuffer(out_bytes, 0);
  const std::string group = Label(f.name, from, to, "hd width");
  const double traffic = static_cast<double>(in_bytes + out_bytes);
  Register(group, "scalvor", traffic, [=] {
    scalvor::DspScalerParams p{};
    p.ulFastPath = 2;
    p.ulKind = 1;
    p.Buffer.In = Image(in, from, f.code, f.bpp);
    p.Buffer.Out = Image(out, to, f.code, f.bpp);
    DspScaler(&p);
  });
  for (bool sse2 : {true, false}) {
    // Width only, linear; a 4:2:2 line scaled as four-byte pixels (speed only).
    Register(group, sse2 ? "libyuv sse2" : "libyuv", traffic, [=] {
      // The width is passed in units of four bytes. A uyvy line of 1440 pixels has 2880 bytes and
      // goes in as 720 units; 1920 pixels become 960. The line length in bytes must divide by 4.
      RestrictPeers(sse2);
      libyuv::ARGBScale(in->data, from.width * f.bpp, from.width * f.bpp / 4, from.height,
                        out->data, to.width * f.bpp, to.width * f.bpp / 4, to.height,
                        libyuv::kFilterLinear);
      RestrictPeers(false);
    });
    RestrictPeers(sse2);
    SwsContext* context = sws_getContext(from.width, from.height, f.sws, to.width, to.height, f.sws,
                                         SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    RestrictPeers(false);
    if (context != nullptr) {
      Register(group, sse2 ? "swscale sse2" : "swscale", traffic, [=] {
        const std::uint8_t* i[4] = {in->data};
        std::uint8_t* o[4] = {out->data};
        const int is[4] = {from.width * f.bpp};
        const int os[4] = {to.width * f.bpp};
        sws_scale(context, i, is, 0, from.height, o, os);
      });
    }
  }
}

// Sub-pixel and non-uniform scales beside our own uniform linear scale of the same sizes.
void RegisterOwnReferences() {
  // Both sides shrink by exactly 1.5, which the equal step tables below rely on.
  const Size from{1920, 1080};
  const Size to{1280, 720};
  const std::size_t in_bytes = static_cast<std::size_t>(from.width) * 4 * from.height;
  const std::size_t out_bytes = static_cast<std::size_t>(to.width) * 4 * to.height;
  Buffer* in = NewBuffer(in_bytes, 0);
  Buffer* out = NewBuffer(out_bytes, 0);
  const double traffic = static_cast<double>(in_bytes + out_bytes);
  // Kept as one closure because it is registered again in each group here, giving each its own
  // reference time measured on the same buffers.
  const auto uniform = [=] {
    scalvor::DspScalerParams p{};
    p.ulKind = 1;
    p.Buffer.In = Image(in, from, imaging::kBGR32I, 4);
    p.Buffer.Out = Image(out, to, imaging::kBGR32I, 4);
    DspScaler(&p);
  };
  // Carries an ordinary image record over to the sub-pixel record field by field. The pixels are
  // shared, and the region becomes floating point and covers the whole frame until the caller
  // narrows it.
  const auto sub_record = [](const imaging::DspImage& i) {
    imaging::DspSubPixelImage s{};
    s.Buffer.pBuffer = i.Buffer.pBuffer;
    s.Buffer.ulBytes = i.Buffer.ulBytes;
    s.Buffer.eBufferType = i.Buffer.eBufferType;
    s.Buffer.Region = {{0.0, 0.0}, static_cast<double>(i.ulWidth), static_cast<double>(i.ulHeight)};
    s.ulWidth = i.ulWidth;
    s.ulHeight = i.ulHeight;
    s.ePixelFormat = i.ePixelFormat;
    s.eInterlace = i.eInterlace;
    s.eColorSpace = i.eColorSpace;
    s.ulPrimaryStrideBytes = i.ulPrimaryStrideBytes;
    return s;
  };
  for (bool edges : {false, true}) {
    const std::string group =
        Label("sub-pixel bgr32", from, to, edges ? "linear, soft edges" : "linear");
    Register(group, "scalvor", traffic, [=] {
      scalvor::DspSubPixelScalerParams p{};
      p.ulKind = 1;
      p.Buffer.In = sub_record(Image(in, from, imaging::kBGR32I, 4));
      p.Buffer.Out = sub_record(Image(out, to, imaging::kBGR32I, 4));
      // Replaces the whole-frame region set by sub_record, so it has to come after that call. The
      // fractional origin forces real sub-pixel work, while origin plus size stays within
      // 1920x1080.
      p.Buffer.In.Buffer.Region = {{0.5, 0.25}, 1918.75, 1079.5};
      // Without soft edges the four fractions keep the zeros from the initialisation of p.
      if (edges) {
        p.EdgeFractions.dEdgeA[0] = p.EdgeFractions.dEdgeA[1] = 0.05;
        p.EdgeFractions.dEdgeA[2] = p.EdgeFractions.dEdgeA[3] = 0.05;
      }
      DspSubPixelScaler(&p);
    });
    // The "ref:" prefix is what makes the summary count this row with the SSE2 peers, so the ratio
    // to our own uniform scale lands in that column.
    Register(group, "ref: uniform linear", traffic, uniform);
  }
  // One step per output pixel, in source pixels. 1280 steps of 1.5 add up to the source width of
  // 1920, and 720 steps to the height of 1080.
  auto equal_h = std::make_shared<std::vector<float>>(to.width, 1.5f);
  auto equal_v = std::make_shared<std::vector<float>>(to.height, 1.5f);
  auto ramp_h = std::make_shared<std::vector<float>>(to.width);
  float total = 0;
  for (int k = 0; k < to.width; ++k) {
    // The raw ramp is 1.5 at the left edge, falls to 1.0 at pixel 640 and climbs back towards 1.5.
    // The assignment sits inside the sum, so the total is gathered in the same pass.
    total += (*ramp_h)[k] = 1.0f + std::abs(k - to.width / 2.0f) / to.width;
  }
  // Rescales the ramp so that it again spans the source exactly. The raw total is 1600, so each
  // step is multiplied by 1920 / 1600 = 1.2, giving 1.2 in the centre and 1.8 at the left edge.
  for (float& s : *ramp_h) s *= from.width / total;
  for (bool ramp : {false, true}) {
    const std::string group = Label("non-uniform bgr32", from, to,
                                    ramp ? "linear, panoramic ramp" : "linear, equal steps");
    Register(group, "scalvor", traffic, [=] {
      scalvor::DspNonUniformScalerParams p{};
      p.ulKind = 1;
      // Only the horizontal table changes between the two cases; the vertical steps stay equal in
      // both.
      p.pHorizontalSteps = ramp ? ramp_h->data() : equal_h->data();
      p.pVerticalSteps = equal_v->data();
      p.Buffer.In = Image(in, from, imaging::kBGR32I, 4);
      p.Buffer.Out = Image(out, to, imaging::kBGR32I, 4);
      DspNonUniformScaler(&p);
    });
    Register(group, "ref: uniform linear", traffic, uniform);
  }
}

// Registers a downscale that filters and scales in one call, set against swscale's bicubic and
// Lanczos scalers. The peers use different kernels from the 11-tap filter, so the times compare
// like jobs, not identical output.
void RegisterFilteredScale() {
  const Size from{1920, 1080};
  const Size to{720, 486};
  const std::size_t in_bytes = static_cast<std::size_t>(from.width) * 2 * from.height;
  const std::size_t out_bytes = static_cast<std::size_t>(to.width) * 2 * to.height;
  Buffer* in = NewBuffer(in_bytes, 0);
  Buffer* out = NewBuffer(out_bytes, 0);
  const std::string group = Label("filtered uyvy 11 taps", from, to, "linear");
  const double traffic = static_cast<double>(in_bytes + out_bytes);
  auto settings = std::make_shared<scalvor::DspFirFilterSettings>();
  settings->ulHorizontalTaps = settings->ulVerticalTaps = 11;
  settings->ulHorizontalStrength = settings->ulVerticalStrength = 50;
  Register(group, "scalvor", traffic, [=] {
    scalvor::DspScalerParams p{};
    p.ulKind = 1;
    p.ulMode = scalvor::kScalerModeFiltered;
    p.ulFilterKind = 1;
    p.pFilterSettings = settings.get();
    p.Buffer.In = Image(in, from, imaging::kUYVY16I, 2);
    p.Buffer.Out = Image(out, to, imaging::kUYVY16I, 2);
    DspScaler(&p);
  });
  for (bool sse2 : {true, false}) {
    for (int flags : {SWS_BICUBIC, SWS_LANCZOS}) {
      RestrictPeers(sse2);
      SwsContext* context =
          sws_getContext(from.width, from.height, AV_PIX_FMT_UYVY422, to.width, to.height,
                         AV_PIX_FMT_UYVY422, flags, nullptr, nullptr, nullptr);
      RestrictPeers(false);
      if (context == nullptr) continue;
      std::string name = flags == SWS_BICUBIC ? "swscale bicubic" : "swscale lanczos";
      // The " sse2" suffix has to stay at the very end of the name, since the summary recognises a
      // restricted peer by it. Of the two scalers in each class, the faster one sets the ratio.
      Register(group, sse2 ? name + " sse2" : name, traffic, [=] {
        const std::uint8_t* i[4] = {in->data};
        std::uint8_t* o[4] = {out->data};
        const int is[4] = {from.width * 2};
        const int os[4] = {to.width * 2};
        sws_scale(context, i, is, 0, from.height, o, os);
      });
    }
  }
}

// Owns the frames and vectors of one interpolation case. params points at field and at the three
// byte vectors, and field at the motion vectors, so after setup nothing may be resized or moved.
// The registered body holds it by shared pointer.
struct InterpolationSetup {
  std::vector<std::uint8_t> first, second, output;
  std::vector<scalvor::DspMotionVector> vectors;
  scalvor::DspMotionVectorField field{};
  scalvor::DspFrameRateConvertParams params{};
  scalvor::DspHandle handle = nullptr;
};

void RegisterInterpolation(Size s, bool reselect) {
  auto t = std::make_shared<InterpolationSetup>();
  const std::size_t bytes = static_cast<std::size_t>(s.width) * s.height * 2;
  t->first.resize(bytes);
  t->second.resize(bytes);
  t->output.resize(bytes);
  // A fixed seed gives the same frames and the same vectors in each run, so timings stay
  // comparable.
  std::mt19937 rng(7);
  for (auto& b : t->first) b = static_cast<std::uint8_t>(rng());
  // The second frame is the first shifted by three bytes, and the modulo wraps the end: the last
  // byte is taken from first[2].
  for (std::size_t i = 0; i < bytes; ++i) t->second[i] = t->first[(i + 3) % bytes];
  // For 720x576 this is 45 * 36 = 1620 blocks, for 1920x1080 it is 120 * 68 = 8160; the height is
  // rounded up to whole blocks.
  const int blocks = (s.width / 16) * ((s.height + 15) / 16);
  t->vectors.resize(static_cast<std::size_t>(blocks));
  for (auto& v : t->vectors) {
    // The two random components run from -4 to 4. The cast comes before the subtraction because
    // the generator is unsigned, and 0 - 4 would wrap to a huge number. The last entry runs from 0
    // to 39.
    v = {0,
         0,
         static_cast<std::int32_t>(rng() % 9) - 4,
         static_cast<std::int32_t>(rng() % 9) - 4,
         0,
         static_cast<std::int32_t>(rng() % 40)};
  }
  t->field = {8, 16, 16, 2, 2, 16, 16, 1, t->vectors.data()};
  // Points a record at a plane without copying, so the planes must already have their final size.
  // Fields not set here stay zero.
  const auto image = [&](std::vector<std::uint8_t>& plane) {
    imaging::DspImage i{};
    i.Buffer.pBuffer = plane.data();
    i.ulWidth = static_cast<std::uint32_t>(s.width);
    i.ulHeight = static_cast<std::uint32_t>(s.height);
    i.ulPrimaryStrideBytes = static_cast<std::uint32_t>(s.width);
    return i;
  };
  t->params.First = image(t->first);
  t->params.Second = image(t->second);
  t->params.Output = image(t->output);
  t->params.pField = &t->field;
  t->params.lPhase = 6000;
  // The only setting that differs between the plain and the re-selection case; the data is the
  // same for both.
  t->params.bFlags = reselect ? 1 : 0;
  t->params.ulReselectThreshold = 20;
  scalvor::DspFrameRateConverterConfig config{};
  config.ulFirstWord = 1;
  config.lWidth = s.width;
  config.lHeight = s.height;
  DspCreateFrameRateConverter(&config, &t->handle);
  // Two frames read and one written per call.
  Register(Label("interpolation", s, s, reselect ? "re-selection" : "plain"), "scalvor",
           static_cast<double>(3 * bytes), [t] { DspFrameRateConvert(t->handle, &t->params, 0); });
}

void RegisterSecondHalf() {
  RegisterHdWidth(Format::kUyvy, 1440, 1920);
  RegisterHdWidth(Format::kBgr32, 1920, 1280);
  RegisterHdWidth(Format::kBgr32, 1920, 1440);
  RegisterOwnReferences();
  RegisterFilteredScale();
  for (bool reselect : {false, true}) {
    RegisterInterpolation({720, 576}, reselect);
    RegisterInterpolation({1920, 1080}, reselect);
  }
}

// The order of these calls is the order of the summary, which starts a new block whenever the
// group changes. Buffers are allocated as each case is registered, so adding cases raises the
// memory held for the whole run.
void RegisterAll() {
  const Size hd{1920, 1080};
  const Size hd720{1280, 720};
  const Size sd{720, 576};
  // Each of these cases runs once on a 64-byte boundary and once 4 bytes past it, which shows what
  // misalignment costs.
  for (std::size_t offset : {std::size_t{0}, std::size_t{4}}) {
    for (std::uint32_t kind : {0u, 1u})
      RegisterScale(Format::kBgr32, hd, hd720, kind, offset, false);
    RegisterScale(Format::kUyvy, hd, hd720, 1, offset, false);
    RegisterScale(Format::kPlane, hd, sd, 1, offset, false);
    RegisterScale(Format::kPlane, sd, hd, 1, offset, false);
    RegisterScale(Format::kBgr32, hd, {1280, 1080}, 1, offset, false);  // width only
    RegisterScale(Format::kBgr32, hd, {1920, 720}, 1, offset, false);   // height only
  }
  // Same sizes and filter as the aligned linear case above, so the difference between the two is
  // the cost of frames that are not in the caches.
  RegisterScale(Format::kBgr32, hd, hd720, 1, 0, true);
  // The exact-ratio cases: 1920 to 960 halves each side, 720 to 1440 doubles it.
  RegisterScale(Format::kUyvy, hd, {960, 540}, 0, 0, false, 1);
  RegisterScale(Format::kUyvy, sd, {1440, 1152}, 0, 0, false, 1);
  RegisterScale(Format::kPlane, hd, {960, 540}, 1, 0, false, 1);
  // Same sizes as the aligned uyvy linear case above; set against that row, it shows what the
  // colour conversion adds.
  RegisterScale(Format::kUyvy, hd, hd720, 1, 0, false, 0, true);
  for (int taps : {3, 7, 11, 15}) RegisterFir(taps, 0);
  RegisterFir(7, 4);
  // Keep these odd, because the libyuv peer derives its radius from half the size.
  for (int size : {5, 15, 31}) RegisterBox(size, 0);
  RegisterCompare();
  RegisterFrameRate();
  RegisterSecondHalf();
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  // Must come before RunAll, which runs only what is already registered. It also does the untimed
  // work, such as trial filter runs and building the mip chains, even for cases a filter on the
  // command line leaves out.
  RegisterAll();
  return scalvor_bench::RunAll(argc, argv);
}
