/*
 * Gives the vector width the kernels may use as the smaller of the processor's width, detected
 * once on first use, and an adjustable limit, so the limit can narrow the answer but never widen
 * it.
 */
#include "Modules/Scalvor/kernels/simd_common.h"

#include <algorithm>
#include <atomic>

namespace scalvor::simd {
namespace {

int ProcessorVectorBits() {
  // The compiler's checks also ask the system whether it saves the 512-bit registers.
  static const int bits = [] {
#if !SCALVOR_HAVE_SSE2
    return 128;
#else
    __builtin_cpu_init();
    const bool wide = __builtin_cpu_supports("avx512f") != 0 &&
                      __builtin_cpu_supports("avx512bw") != 0 &&
                      __builtin_cpu_supports("avx512vbmi") != 0;
    return wide ? 512 : __builtin_cpu_supports("avx2") != 0 ? 256 : 128;
#endif
  }();
  return bits;
}

std::atomic<int> limit{512};

}  // namespace

int WidestVectorBits() {
  // Relaxed order is enough, since the limit publishes no other data.
  return std::min(ProcessorVectorBits(), limit.load(std::memory_order_relaxed));
}

void LimitVectorBits(int bits) { limit.store(bits, std::memory_order_relaxed); }

}  // namespace scalvor::simd
