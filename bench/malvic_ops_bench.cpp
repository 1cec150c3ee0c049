// The worker library's image operations side by side with libyuv and libswscale on the same
// buffers, 1080- and 576-line frames: dissolves, keys and composites, colour adjustment, copy,
// fill, flip and mirror, the old resizer, and the conversion slot against the transcoder's export
// called directly. The peers run restricted to SSE2 and natively (for information).

#include <emmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Modules/Malvic/convert_dispatch.h"
#include "Modules/Malvic/interface_ex.h"
#include "Modules/Rirade/temp_folder.h"
#include "bench/cpu_features.h"
#include "bench/scalvor_bench_common.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

using scalvor_bench::Buffer;
using scalvor_bench::Register;
using scalvor_bench::RestrictPeers;
using scalvor_bench::Rows;

malvic::CInterfaceEx& Api() {
  static rirade::TempFolder* folder = [] {
    auto* f = new rirade::TempFolder();
    ::setenv("VORTAN_DATA", f->path().c_str(), 1);
    ::setenv("RIRADE_REGISTRY_DIR", (f->path() / "registry").c_str(), 1);
    return f;
  }();
  (void)folder;
  static malvic::Library* library = new malvic::Library(ApiSharedGetInterface());
  return library->interface_object();
}

MalvicDefinitions::MalvicImage Image(std::uint8_t* buffer, int w, int h, int bpp,
                                     std::uint32_t format) {
  MalvicDefinitions::MalvicImage image{};
  image.Buffer = buffer;
  image.Width = static_cast<std::uint32_t>(w);
  image.Height = static_cast<std::uint32_t>(h);
  image.Stride = static_cast<std::uint32_t>(w * bpp);
  image.StandardDefinition = w < 721 ? 1 : 0;
  image.Format = format;
  return image;
}

MalvicDefinitions::MalvicRegion All(int w, int h) {
  return {0, 0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

// Peers run once restricted to SSE2 and once natively.
void Peer(const std::string& group, const std::string& name, double bytes,
          std::function<void()> body) {
  Register(group, name + " sse2", bytes, body, [] { RestrictPeers(true); });
  Register(group, name, bytes, body, [] { RestrictPeers(false); });
}

void Ours(const std::string& group, double bytes, std::function<void()> body) {
  Register(group, "malvic", bytes, body);
}

struct Frame {
  int w, h;
  const char* name;
};

// Per pixel pair: the alphas from the bytes, aO = aB + aA (1 - aB), and the three colours of each
// pixel divided by aO, converted to bytes: the work of the composite without its exact formula.
void CompositeDivisionFloor(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                            int pixels) {
  const __m128d scale = _mm_set1_pd(1.0 / 255.0);
  const __m128d one = _mm_set1_pd(1.0);
  for (int x = 0; x + 2 <= pixels; x += 2) {
    const std::uint8_t* pa = a + 4 * x;
    const std::uint8_t* pb = b + 4 * x;
    const __m128d alpha_a = _mm_mul_pd(_mm_set_pd(pa[7], pa[3]), scale);
    const __m128d alpha_b = _mm_mul_pd(_mm_set_pd(pb[7], pb[3]), scale);
    const __m128d alpha_out = _mm_add_pd(alpha_b, _mm_mul_pd(alpha_a, _mm_sub_pd(one, alpha_b)));
    std::uint8_t* d = out + 4 * x;
    for (int c = 0; c < 3; ++c) {
      const __m128i q = _mm_cvttpd_epi32(_mm_div_pd(_mm_set_pd(pb[4 + c], pb[c]), alpha_out));
      d[c] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(q));
      d[4 + c] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(q, 4)));
    }
  }
}

void RegisterAll() {
  for (const Frame f : {Frame{1920, 1080, "1080"}, Frame{720, 576, "576"}}) {
    const int w = f.w, h = f.h;
    const std::size_t argb = std::size_t(w) * h * 4;
    auto* a = new Buffer(argb, 0);
    auto* b = new Buffer(argb, 0);
    auto* out = new Buffer(argb, 0);
    const std::string at = std::string(" ") + f.name;

    // Dissolves at the level 0.3 (8.8 weight 77).
    auto* dissolve = new MalvicDefinitions::MalvicDissolveParams{};
    dissolve->A = Image(a->data, w, h, 4, 0);
    dissolve->B = Image(b->data, w, h, 4, 0);
    dissolve->Out = Image(out->data, w, h, 4, 0);
    dissolve->ARegion = dissolve->BRegion = dissolve->OutRegion = All(w, h);
    dissolve->MixWidth = w;
    dissolve->MixHeight = h;
    dissolve->Level = 0.3;
    Ours("dissolve BGRA" + at, 3.0 * argb, [=] { Api().Dissolve(dissolve); });
    Peer("dissolve BGRA" + at, "ARGBInterpolate", 3.0 * argb, [=] {
      libyuv::ARGBInterpolate(a->data, w * 4, b->data, w * 4, out->data, w * 4, w, h, 77);
    });
    auto* uyvy = new MalvicDefinitions::MalvicDissolveParams(*dissolve);
    uyvy->A = Image(a->data, w, h, 2, 4);
    uyvy->B = Image(b->data, w, h, 2, 4);
    uyvy->Out = Image(out->data, w, h, 2, 4);
    Ours("dissolve UYVY" + at, 1.5 * argb, [=] { Api().Dissolve(uyvy); });
    Peer("dissolve UYVY" + at, "InterpolatePlane", 1.5 * argb, [=] {
      libyuv::InterpolatePlane(a->data, w * 2, b->data, w * 2, out->data, w * 2, w * 2, h, 77);
    });

    // Keys and the composite against libyuv's blend (different formulas: ratios only).
    Ours("alpha dissolve BGRA" + at, 3.0 * argb, [=] { Api().DissolveWithAlphaPlane(dissolve); });
    Peer("alpha dissolve BGRA" + at, "ARGBBlend", 3.0 * argb,
         [=] { libyuv::ARGBBlend(b->data, w * 4, a->data, w * 4, out->data, w * 4, w, h); });
    auto* composite = new MalvicDefinitions::MalvicCompositeParams{};
    std::memcpy(composite, dissolve, offsetof(MalvicDefinitions::MalvicCompositeParams, OpacityB));
    composite->OpacityA = composite->OpacityB = 1.0;
    Ours("composite BGRA" + at, 3.0 * argb, [=] { Api().CompositeOver(composite); });
    Peer("composite BGRA" + at, "ARGBBlend", 3.0 * argb,
         [=] { libyuv::ARGBBlend(b->data, w * 4, a->data, w * 4, out->data, w * 4, w, h); });
    // The least any form of the double-precision over does: the output alpha and the three
    // divisions by it of every pixel, two pixels to a vector, on the same buffers.
    Register("composite BGRA" + at, "floor: divisions", 3.0 * argb,
             [=] { CompositeDivisionFloor(a->data, b->data, out->data, w * h); });

    // Colour adjustment.
    auto* adjust = new MalvicDefinitions::MalvicColorAdjustParams{};
    adjust->In = Image(a->data, w, h, 4, 0);
    adjust->Out = Image(out->data, w, h, 4, 0);
    adjust->InRegion = adjust->OutRegion = All(w, h);
    adjust->OpWidth = w;
    adjust->OpHeight = h;
    adjust->Contrast = 20;
    adjust->Brightness = 5;
    adjust->Saturation = 30;
    adjust->Hue = 190;
    Ours("AdjustColor BGRA" + at, 2.0 * argb, [=] { Api().AdjustColor(adjust); });
    static const std::int8_t kMatrix[16] = {70, 10, 0, 0, 5, 60, 5, 0, 0, 10, 70, 0, 0, 0, 0, 64};
    Peer("AdjustColor BGRA" + at, "ARGBColorMatrix", 2.0 * argb,
         [=] { libyuv::ARGBColorMatrix(a->data, w * 4, out->data, w * 4, kMatrix, w, h); });

    // Copy, fill, flip, mirror.
    auto* copy = new MalvicDefinitions::MalvicCopyParams{};
    copy->In = Image(a->data, w, h, 4, 0);
    copy->Out = Image(out->data, w, h, 4, 0);
    copy->InRegion = copy->OutRegion = All(w, h);
    Ours("copy BGRA" + at, 2.0 * argb, [=] { Api().CopyImage(copy); });
    Peer("copy BGRA" + at, "CopyPlane", 2.0 * argb,
         [=] { libyuv::CopyPlane(a->data, w * 4, out->data, w * 4, w * 4, h); });
    auto* fill = new MalvicDefinitions::MalvicFillParams{};
    fill->Value = 0x5A;
    fill->ElementBits = 8;
    fill->AlphaElementBits = 8;
    fill->Image = Image(out->data, w, h, 4, 0);
    fill->Region = All(w, h);
    fill->OpWidth = w;
    fill->OpHeight = h;
    Ours("fill BGRA" + at, 1.0 * argb, [=] { Api().FillImage(fill); });
    Peer("fill BGRA" + at, "SetPlane", 1.0 * argb,
         [=] { libyuv::SetPlane(out->data, w * 4, w * 4, h, 0x5A); });
    auto* flip = new MalvicDefinitions::MalvicFlipParams{};
    flip->In = Image(a->data, w, h, 4, 0);
    flip->Out = Image(out->data, w, h, 4, 0);
    flip->InRegion = flip->OutRegion = All(w, h);
    Ours("flip BGRA" + at, 2.0 * argb, [=] { Api().FlipImage(flip); });
    Peer("flip BGRA" + at, "CopyPlane -h", 2.0 * argb,
         [=] { libyuv::CopyPlane(a->data, w * 4, out->data, w * 4, w * 4, -h); });
    auto* mirror = new MalvicDefinitions::MalvicFlipParams(*flip);
    mirror->FlipMode = 1;
    Ours("mirror BGRA" + at, 2.0 * argb, [=] { Api().FlipImage(mirror); });
    Peer("mirror BGRA" + at, "ARGBMirror", 2.0 * argb,
         [=] { libyuv::ARGBMirror(a->data, w * 4, out->data, w * 4, w, h); });

    // The conversion slot on the media reader's call (UYVY to BGRA, written bottom-up) against
    // the transcoder's export with the same descriptor.
    auto* convert = new MalvicDefinitions::MalvicConvertParams{};
    convert->In = Image(a->data, w, h, 2, 4);
    convert->Out = Image(out->data, w, h, 4, 0);
    convert->InRegion = convert->OutRegion = All(w, h);
    convert->FlipVertical = 1;
    convert->ConstantAlpha = 255;
    convert->OpWidth = w;
    convert->OpHeight = h;
    auto* descriptor = new chromant::TranscodeDescriptor{};
    malvic::BuildConvertDescriptor(*convert, descriptor);
    Ours("UYVY->BGRA flipped" + at, 1.5 * argb, [=] { Api().ConvertPixelFormat(convert); });
    Register("UYVY->BGRA flipped" + at, "ref: export", 1.5 * argb,
             [=] { ZEBK_SSE2_UYVY16I_BGR32I_EX(descriptor); });
  }

  // The old resizer's Mitchell filter against swscale's bicubic with B = C = 1/3, one thread.
  struct Resize {
    int sw, sh, dw, dh;
    std::uint32_t format;
    AVPixelFormat av;
    int bpp;
    const char* name;
  };
  for (const Resize r :
       {Resize{1920, 1080, 1280, 720, 0, AV_PIX_FMT_BGRA, 4, "BGRA 1080->720"},
        Resize{720, 576, 1920, 1080, 0, AV_PIX_FMT_BGRA, 4, "BGRA 576->1080"},
        Resize{1920, 1080, 1280, 720, 4, AV_PIX_FMT_UYVY422, 2, "UYVY 1080->720"}}) {
    auto* src = new Buffer(std::size_t(r.sw) * r.sh * r.bpp, 0);
    auto* dst = new Buffer(std::size_t(r.dw) * r.dh * r.bpp, 0);
    auto* request = new MalvicDefinitions::MalvicResizeRequest{};
    request->Format = r.format;
    request->SrcWidth = r.sw;
    request->SrcHeight = r.sh;
    request->SrcStride = r.sw * r.bpp;
    request->SrcBuffer = src->data;
    request->DstWidth = r.dw;
    request->DstHeight = r.dh;
    request->DstStride = r.dw * r.bpp;
    request->DstBuffer = dst->data;
    request->Mode = 11;
    request->HighQuality = 1;
    const double bytes = double(r.sw) * r.sh * r.bpp + double(r.dw) * r.dh * r.bpp;
    const std::string group = std::string("old resizer ") + r.name;
    Ours(group, bytes, [=] { Api().ResizeOnceOld(request); });
    for (bool sse2 : {true, false}) {
      RestrictPeers(sse2);
      static const double kParams[2] = {1.0 / 3, 1.0 / 3};
      SwsContext* sws = sws_getContext(r.sw, r.sh, r.av, r.dw, r.dh, r.av, SWS_BICUBIC, nullptr,
                                       nullptr, kParams);
      Register(
          group, sse2 ? "swscale sse2" : "swscale", bytes,
          [=] {
            const std::uint8_t* in[1] = {src->data};
            const int in_stride[1] = {r.sw * r.bpp};
            std::uint8_t* out[1] = {dst->data};
            const int out_stride[1] = {r.dw * r.bpp};
            sws_scale(sws, in, in_stride, 0, r.sh, out, out_stride);
          },
          [sse2] { RestrictPeers(sse2); });
    }
  }
}

// Per group: ms, GB/s and, for our rows, the faster SSE2 peer's time over ours (above 1: faster);
// where a group has a floor (the least work of the algorithm ours runs), our time over it.
void PrintRatios() {
  std::map<std::string, double> sse2, native, ours, floor;
  for (const auto& name : scalvor_bench::Order()) {
    const scalvor_bench::Row& r = Rows()[name];
    if (r.seconds <= 0) continue;
    if (r.impl == "malvic") {
      ours[r.group] = r.seconds;
    } else if (r.impl.rfind("floor:", 0) == 0) {
      floor[r.group] = r.seconds;
    } else if (scalvor_bench::IsSse2Peer(r.impl)) {
      double& best = sse2[r.group];
      if (best == 0 || r.seconds < best) best = r.seconds;
    } else {
      double& best = native[r.group];
      if (best == 0 || r.seconds < best) best = r.seconds;
    }
  }
  std::printf("\n%-32s %10s %10s %10s %9s %9s\n", "case", "malvic ms", "sse2 ms", "native ms",
              "vs SSE2", "vs native");
  for (const auto& [group, t] : ours) {
    std::printf("%-32s %10.3f %10.3f %10.3f %8.2fx %8.2fx\n", group.c_str(), t * 1e3,
                sse2[group] * 1e3, native[group] * 1e3, sse2[group] / t,
                native[group] > 0 ? native[group] / t : 0.0);
  }
  for (const auto& [group, t] : floor) {
    if (ours[group] > 0) {
      std::printf("%-32s ours / its floor (divisions only): %.2f\n", group.c_str(),
                  ours[group] / t);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  scalvor_bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
