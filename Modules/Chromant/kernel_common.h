// What every line kernel shares: the store kinds, the walk of one line as a scalar head up to
// a 16-byte destination boundary, 16-byte blocks and a scalar tail, and small SSE2 helpers.

#ifndef MODULES_CHROMANT_KERNEL_COMMON_H_
#define MODULES_CHROMANT_KERNEL_COMMON_H_

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Modules/Chromant/transcode_descriptor.h"

namespace chromant {

// How a kernel walks its lines. The aligned kernels convert whole blocks only; the general
// kernels add a scalar head and tail; the scalar walk converts every pair on its own and is the
// reference the block code must reproduce byte for byte.
enum class Walk { kAligned, kGeneral, kScalar };

// How block stores reach memory. kUnaligned serves destinations that a scalar head cannot
// bring onto a 16-byte boundary (odd pixel starts), which the block stores would otherwise miss.
enum class Store { kOrdinary, kStreaming, kUnaligned };

template <Store kStore>
[[gnu::always_inline]] inline void Put16(std::uint8_t* p, __m128i v) {
  if constexpr (kStore == Store::kStreaming) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (kStore == Store::kOrdinary) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
}

[[gnu::always_inline]] inline __m128i Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

[[gnu::always_inline]] inline __m128i Load8(const std::uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline bool IsAligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

inline std::uint32_t Misalignment16(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p) & 15);
}

inline bool Multiple(std::int32_t value, std::int32_t n) { return value % n == 0; }
inline bool Multiple(std::uint32_t value, std::uint32_t n) { return value % n == 0; }

inline std::uint8_t ClampByte(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline int SaturateInt16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

inline void Prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_NTA); }

// Pointer stepping with a signed byte count. Done on the integer value so that a skip that
// walks just past the image (after the last line) is not undefined behaviour.
template <typename T>
inline T* Step(T* p, std::int64_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) +
                              static_cast<std::uintptr_t>(bytes));
}

// Runs n blocks on a private copy of the walker state. The block stores may alias any byte, so
// state whose address was handed to an out-of-line pair conversion would be reloaded after
// every store; the copy's address never escapes and stays in registers.
template <Store kStore, class F>
[[gnu::always_inline]] inline void BlockRun(F& f, std::uint32_t n) {
  F local = f;
  for (; n > 0; --n) local.template Block<kStore>();
  f = local;
}

// The block runner of the walks below: n blocks of the family's own vector width.
struct NarrowBlocks {
  template <Store kStore, class F>
  [[gnu::always_inline]] void Run(F& f, std::uint32_t n) const {
    BlockRun<kStore>(f, n);
  }
};

// Walks the lines of one pair-based family; `blocks` runs each stretch of whole blocks. F supplies:
//   kBlockPixels, kThreshold        block size and the width below which a line goes pair by pair
//   LeadingPairs()                  pairs that bring the destination to a 16-byte boundary
//   DstAligned()                    whether the current destination lies on a 16-byte boundary
//   Pair()                          converts one pixel pair and advances past it
//   Block<Store>()                  converts one block and advances past it
//   EndLine(pixels)                 moves past an unpaired last pixel and adds the skips
template <Walk kWalk, bool kStream, class F, class Blocks = NarrowBlocks>
void WalkPairLines(F& f, std::uint32_t lines, std::uint32_t width, const Blocks& run = {}) {
  constexpr Store kBlockStore = kStream ? Store::kStreaming : Store::kOrdinary;
  const std::uint32_t pairs = width / 2;
  for (std::uint32_t line = 0; line < lines; ++line) {
    if constexpr (kWalk == Walk::kAligned) {
      run.template Run<kBlockStore>(f, width / F::kBlockPixels);
    } else if constexpr (kWalk == Walk::kScalar) {
      for (std::uint32_t p = 0; p < pairs; ++p) f.Pair();
    } else {
      std::uint32_t head = width < F::kThreshold ? pairs : f.LeadingPairs();
      if (head > pairs) head = pairs;
      for (std::uint32_t p = 0; p < head; ++p) f.Pair();
      const std::uint32_t rest = width - 2 * head;
      const std::uint32_t blocks = head == pairs ? 0 : rest / F::kBlockPixels;
      if (blocks != 0) {
        if (f.DstAligned()) {
          run.template Run<kBlockStore>(f, blocks);
        } else {
          run.template Run<Store::kUnaligned>(f, blocks);
        }
      }
      for (std::uint32_t p = (rest - blocks * F::kBlockPixels) / 2; p > 0; --p) f.Pair();
    }
    f.EndLine(width);
  }
}

// Walks the lines of a family that converts every pixel on its own (no pairs). F supplies:
//   kBlockPixels, kThreshold        block size and the width below which a line goes pixel by
//                                   pixel
//   LeadingPixels()                 pixels that bring the destination to a 16-byte boundary
//   DstAligned()                    whether the current destination lies on a 16-byte boundary
//   Pixel()                         converts one pixel and advances past it
//   Block<Store>()                  converts one block and advances past it
//   EndLine()                       adds the skips
template <Walk kWalk, bool kStream, class F>
void WalkPixelLines(F& f, std::uint32_t lines, std::uint32_t width) {
  constexpr Store kBlockStore = kStream ? Store::kStreaming : Store::kOrdinary;
  for (std::uint32_t line = 0; line < lines; ++line) {
    if constexpr (kWalk == Walk::kAligned) {
      BlockRun<kBlockStore>(f, width / F::kBlockPixels);
    } else if constexpr (kWalk == Walk::kScalar) {
      for (std::uint32_t p = 0; p < width; ++p) f.Pixel();
    } else {
      std::uint32_t head = width < F::kThreshold ? width : f.LeadingPixels();
      if (head > width) head = width;
      for (std::uint32_t p = 0; p < head; ++p) f.Pixel();
      const std::uint32_t blocks = (width - head) / F::kBlockPixels;
      if (blocks != 0) {
        if (f.DstAligned()) {
          BlockRun<kBlockStore>(f, blocks);
        } else {
          BlockRun<Store::kUnaligned>(f, blocks);
        }
      }
      for (std::uint32_t p = width - head - blocks * F::kBlockPixels; p > 0; --p) f.Pixel();
    }
    f.EndLine();
  }
}

}  // namespace chromant

#endif  // MODULES_CHROMANT_KERNEL_COMMON_H_
