// The converters whose destination carries an alpha plane of its own: a colour conversion on the
// caller's descriptor, then the destination alpha plane filled with the constant alpha or copied
// from the source alpha plane, each step on a copy of the descriptor that points at the planes
// it owns.

#include "Modules/Chromant/alpha_plane.h"

using chromant::TranscodeDescriptor;

namespace {

using ColourStep = std::int32_t (*)(const TranscodeDescriptor*);

enum class AlphaStep { kFill, kCopy };

// The descriptor of the alpha step: the destination fields point at the destination alpha
// plane; a copy reads the source alpha plane, a fill reads no source at all.
TranscodeDescriptor AlphaStepView(const TranscodeDescriptor& d, AlphaStep step) {
  TranscodeDescriptor view = step == AlphaStep::kCopy ? chromant::SourceAlphaView(d) : d;
  if (step == AlphaStep::kFill) {
    view.pSrc = nullptr;
    view.lSrcStride = 0;
    view.lSrcLineSkip = 0;
  }
  view.pDst = d.pDstAlpha;
  view.lDstStride = d.lDstAlphaStride;
  view.lDstLineSkip = d.lDstAlphaLineSkip;
  return view;
}

std::int32_t Composite(const TranscodeDescriptor* d, ColourStep colour, AlphaStep step) {
  return chromant::GuardedExport(d, [&](const TranscodeDescriptor& desc) {
    // The alpha step converts as many lines as the source has; a scaled request would have it
    // run over lines the destination alpha plane does not have, so neither step runs.
    if (chromant::AsksForScaling(desc)) return imaging::kENotImpl;
    const std::int32_t colour_result = colour(&desc);
    const TranscodeDescriptor view = AlphaStepView(desc, step);
    const std::int32_t alpha_result =
        step == AlphaStep::kFill ? chromant::FillPlane(view) : chromant::CopyPlane(view);
    // Both steps run whatever the other answered; a failure of either is the call's.
    return colour_result != imaging::kSOk ? colour_result : alpha_result;
  });
}

}  // namespace

// Constant alpha.
std::int32_t ZEBK_SSE2_Y8PUV8I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_Y8PUV8I_BGR24I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UVYY16I_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UVYY16I_UYVY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UVYY16I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UVYY16I_BGR24I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_YUYV16I_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_UYVY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_YUYV16I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_BGR24I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_YUYV16I_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_YUYV16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UYVY16I_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_YUYV16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UYVY16I_Y8PUV8IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_Y8PUV8I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UYVY16I_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_UYVY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UYVY16I_UVYY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_UVYY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_UYVY16I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_BGR24I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_BGR24I_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_YUYV16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_BGR24I_Y8PUV8IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_Y8PUV8I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_BGR24I_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_UYVY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_BGR24I_UVYY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_UVYY16I_EX, AlphaStep::kFill);
}
std::int32_t ZEBK_SSE2_BGR24I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_BGR24I_EX, AlphaStep::kFill);
}

// Source alpha plane copied.
std::int32_t ZEBK_SSE2_YUYV16IA8P_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_BGR24I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_YUYV16IA8P_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_YUYV16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_YUYV16IA8P_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_YUYV16I_UYVY16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_UYVY16IA8P_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_YUYV16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_UYVY16IA8P_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_UYVY16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_UYVY16IA8P_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_UYVY16I_BGR24I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_YUYV16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_Y8PUV8IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_Y8PUV8I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_UYVY16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_UVYY16IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_UVYY16I_EX, AlphaStep::kCopy);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return Composite(d, &ZEBK_SSE2_BGR24I_BGR24I_EX, AlphaStep::kCopy);
}
