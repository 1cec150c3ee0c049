/*
 * Turns a descriptor into the choices a converter runs by: a kernel class, a plan of line pointers
 * and advances, and the widest vectors the processor offers. WalkReducedLines in the header
 * consumes the plan.
 */
#include "Modules/Chromant/kernel_choice.h"

#include "Modules/Chromant/ycbcr_rgb_wide.h"

namespace chromant {

KernelClass ClassifyKernel(const TranscodeDescriptor& d) {
  const bool source_ok =
      IsAligned16(d.pSrc) && Multiple(d.lSrcStride, 32) && Multiple(d.ulDstWidth, 4u);
  const bool destination_ok =
      IsAligned16(d.pDst) && Multiple(d.lDstStride, 16) && Multiple(d.ulDstWidth, 8u);
  const bool streaming = d.bStreamingStores != 0;
  KernelClass k;
  if (source_ok && destination_ok) {
    k.kernel_class = streaming ? 1 : 0;
  } else {
    k.kernel_class = streaming ? 3 : 2;
  }
  // A mode outside 1 to 4 becomes 0, so the result can be trusted to lie in 0 to 4.
  k.mode =
      (d.ulScaleMode >= 1 && d.ulScaleMode <= 4) ? static_cast<std::uint16_t>(d.ulScaleMode) : 0;
  return k;
}

// Fills only the fields its branch needs; direction 0 leaves line_count and the second lines
// alone, and an unknown direction leaves everything. Callers must therefore zero the plan first,
// as WalkReducedLines does.
void PlanScaledLines(const TranscodeDescriptor& d, ScaledLinePlan& plan) {
  if (d.ulScaleDirection == 0) {
    plan.first_source_line = d.pSrc;
    plan.destination = d.pDst;
    plan.first_source_alpha_line = d.pSrcAlpha;
    plan.destination_alpha = d.pDstAlpha;
    plan.source_advance = d.lSrcLineSkip;
    plan.destination_skip = d.lDstLineSkip;
    plan.source_alpha_advance = d.lSrcAlphaLineSkip;
    plan.destination_alpha_skip = d.lDstAlphaLineSkip;
    return;
  }
  if (d.ulScaleDirection != 1 && d.ulScaleDirection != 2) return;
  if (d.ulScaleMode == 1 || d.ulScaleMode == 2) {
    const std::int64_t k = d.ulScaleMode == 1 ? 2 : 4;
    const std::int64_t step = d.bSrcField != 0 ? 1 : k;
    const std::int64_t sign = d.lSrcLineSkip >= 0 ? 1 : -1;
    plan.line_count = d.ulDstLines;
    plan.first_source_line = d.pSrc;
    plan.first_source_alpha_line = d.pSrcAlpha;
    plan.second_source_line = Step(d.pSrc, sign * step * d.lSrcStride);
    plan.second_source_alpha_line = Step(d.pSrcAlpha, sign * step * d.lSrcAlphaStride);
    plan.source_advance = d.lSrcLineSkip + sign * 2 * k * d.lSrcStride;
    plan.source_alpha_advance = d.lSrcAlphaLineSkip + sign * 2 * k * d.lSrcAlphaStride;
  } else {
    plan.line_count = d.ulSrcLines;
    plan.first_source_line = d.pSrc;
    plan.first_source_alpha_line = d.pSrcAlpha;
    plan.source_advance = d.lSrcLineSkip;
    plan.source_alpha_advance = d.lSrcAlphaLineSkip;
  }
  plan.destination = d.pDst;
  plan.destination_alpha = d.pDstAlpha;
  plan.destination_skip = d.lDstLineSkip;
  plan.destination_alpha_skip = d.lDstAlphaLineSkip;
}

// The processor is asked once, on the first call; 512 bits need both AVX-512 features, otherwise
// AVX2 is tried.
VectorWidth WidestVectors() {
  // The compiler's checks also ask the system whether it saves the wide registers.
  static const VectorWidth widest = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vnni") != 0) {
      return VectorWidth::k512;
    }
    if (__builtin_cpu_supports("avx2") != 0) return VectorWidth::k256;
    return VectorWidth::k128;
  }();
  return widest;
}

}  // namespace chromant
