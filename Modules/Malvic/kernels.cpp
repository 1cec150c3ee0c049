/*
 * These are the inner loops over one run of bytes or pixels: mixing, copying, filling, averaging
 * and mirroring with SSE2. The aligned kernels write single bytes or elements until the
 * destination is aligned, then whole vectors, then the rest singly; sources may have any
 * alignment. The mirrors use unaligned stores or plain byte moves instead. Nothing here checks
 * bounds or null, so the caller must have proved that the whole run lies inside its buffers.
 */
#include "Modules/Malvic/kernels.h"

#include <emmintrin.h>

#include <cstring>

namespace malvic {
namespace {

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Both forms need a 16-byte aligned address and fault without one, which is why the callers work
// off a head first. The streaming form bypasses the cache.
inline void Store(std::uint8_t* p, __m128i v, bool non_temporal) {
  if (non_temporal) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  }
}

// The outer mask turns 16 into 0 for an aligned address. An address ending in 13 gives 3, one
// ending in 0 gives 0.
inline std::size_t ToAlign16(const std::uint8_t* p) {
  return (16 - (reinterpret_cast<std::uintptr_t>(p) & 15)) & 15;
}

// Widens the bytes to 16 bits, weights and adds them, then takes the high byte. The weights must
// add up to 256: the largest sum is then 255 * 256 = 65280, which still fits an unsigned 16-bit
// lane.
inline __m128i Mix16(__m128i a, __m128i b, __m128i wa, __m128i wb) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// The same truncating formula as Mix16, so head and tail match the vector part. With a = 100, b =
// 200 and l = 64 it gives (19200 + 12800) >> 8 = 125. l runs from 0 (all a) to 256 (all b).
inline std::uint8_t MixByte(unsigned a, unsigned b, unsigned l) {
  return static_cast<std::uint8_t>((a * (256 - l) + b * l) >> 8);
}

}  // namespace

// Streaming stores are weakly ordered, and none of the kernels fences by itself. After
// non-temporal runs the caller needs this before another thread is told that the data is ready.
void StoreFence() { _mm_sfence(); }

void MixRun(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
            unsigned l, bool non_temporal, std::size_t block) {
  std::size_t i = 0;
  if (n >= 64) {
    // For n = 100 and a destination ending in 4, the head is 12 bytes; with block 32 two double
    // steps reach 76, one single step reaches 92, and 8 bytes remain for the last loop.
    const std::size_t head = ToAlign16(d);
    for (; i < head; ++i) d[i] = MixByte(a[i], b[i], l);
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - l));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(l));
    // The block size only selects the unrolled loop; the bytes written are the same either way.
    if (block >= 32) {
      for (; i + 32 <= n; i += 32) {
        const __m128i r0 = Mix16(Load(a + i), Load(b + i), wa, wb);
        const __m128i r1 = Mix16(Load(a + i + 16), Load(b + i + 16), wa, wb);
        Store(d + i, r0, non_temporal);
        Store(d + i + 16, r1, non_temporal);
      }
    }
    for (; i + 16 <= n; i += 16)
      Store(d + i, Mix16(Load(a + i), Load(b + i), wa, wb), non_temporal);
  }
  for (; i < n; ++i) d[i] = MixByte(a[i], b[i], l);
}

// Copies from front to back, so a destination that begins inside the source range may overwrite
// bytes before they are read.
void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n, bool non_temporal) {
  std::size_t i = 0;
  if (n >= 64) {
    const std::size_t head = ToAlign16(d);
    for (; i < head; ++i) d[i] = s[i];
    for (; i + 64 <= n; i += 64) {
      const __m128i v0 = Load(s + i);
      const __m128i v1 = Load(s + i + 16);
      const __m128i v2 = Load(s + i + 32);
      const __m128i v3 = Load(s + i + 48);
      Store(d + i, v0, non_temporal);
      Store(d + i + 16, v1, non_temporal);
      Store(d + i + 32, v2, non_temporal);
      Store(d + i + 48, v3, non_temporal);
    }
    for (; i + 16 <= n; i += 16) Store(d + i, Load(s + i), non_temporal);
  }
  for (; i < n; ++i) d[i] = s[i];
}

// This copy always writes through the cache. After the 128-byte blocks, up to 127 bytes are left
// to the byte loop.
void RawCopy(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  if (n >= 128) {
    const std::size_t head = ToAlign16(d);
    for (; i < head; ++i) d[i] = s[i];
    for (; i + 128 <= n; i += 128) {
      for (std::size_t k = 0; k < 128; k += 32) {
        const __m128i v0 = Load(s + i + k);
        const __m128i v1 = Load(s + i + k + 16);
        Store(d + i + k, v0, false);
        Store(d + i + k + 16, v1, false);
      }
    }
  }
  for (; i < n; ++i) d[i] = s[i];
}

namespace {

// Three byte counts that always add up to the length of the run.
struct FillSplit {
  std::size_t head;
  std::size_t bulk;
  std::size_t tail;
};

FillSplit SplitFill(const std::uint8_t* d, std::size_t n, std::size_t block,
                    std::size_t small_run) {
  FillSplit split{n, 0, 0};
  if (n < small_run) return split;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(d);
  // A 16-byte aligned address starts the bulk at once; any other goes on to the next 64-byte
  // boundary. At 20 past such a boundary with n = 200 and block 64, the head is 44, the bulk 128
  // and the tail 28.
  std::size_t head = (address & 15) != 0 ? 64 - (address & 63) : 0;
  if (head > n) head = n;
  split.head = head;
  // The block must not be 0, and for FillRun it must be a multiple of 16, because the bulk is
  // written in 16-byte steps.
  split.bulk = (n - head) / block * block;
  split.tail = n - head - split.bulk;
  return split;
}

// Lowest byte first, which matches how the vector fill lays out the same element in memory.
inline void WriteElement(std::uint8_t* d, std::uint32_t element, unsigned bytes) {
  for (unsigned k = 0; k < bytes; ++k) d[k] = static_cast<std::uint8_t>(element >> (8 * k));
}

}  // namespace

// Tells whether head and tail both hold whole elements; ask with the same block and small_run as
// the fill. At 22 past a 64-byte boundary the head is 42: 4-byte elements would step to 44, beyond
// the head, and the aligned stores would start at a misaligned address.
bool FillFits(const std::uint8_t* d, std::size_t n, unsigned element_bytes, std::size_t block,
              std::size_t small_run) {
  const FillSplit split = SplitFill(d, n, block, small_run);
  return split.head % element_bytes == 0 && split.tail % element_bytes == 0;
}

void FillRun(std::uint8_t* d, std::size_t n, std::uint32_t element, unsigned element_bytes,
             bool non_temporal, std::size_t block, std::size_t small_run) {
  // An element of one repeated byte is a plain byte fill, head, bulk and tail alike: the C
  // library's fill is the fastest way to write it through the cache.
  const std::uint32_t low = element & 0xFF;
  const bool one_byte = element_bytes == 1 ||
                        (element_bytes == 2 && (element & 0xFFFF) == low * 0x0101u) ||
                        (element_bytes == 4 && element == low * 0x01010101u);
  // A streaming request goes on to the vector path, since memset makes no promise to bypass the
  // cache.
  if (one_byte && !non_temporal) {
    std::memset(d, static_cast<int>(low), n);
    return;
  }
  const FillSplit split = SplitFill(d, n, block, small_run);
  std::size_t i = 0;
  for (; i < split.head; i += element_bytes) WriteElement(d + i, element, element_bytes);
  __m128i v;
  if (element_bytes == 1) {
    v = _mm_set1_epi8(static_cast<char>(element));
  } else if (element_bytes == 2) {
    v = _mm_set1_epi16(static_cast<short>(element));
  } else {
    v = _mm_set1_epi32(static_cast<int>(element));
  }
  const std::size_t bulk_end = split.head + split.bulk;
  for (; i < bulk_end; i += 16) Store(d + i, v, non_temporal);
  for (; i < n; i += element_bytes) WriteElement(d + i, element, element_bytes);
}

// Each position is read before it is written, so the destination may be one of the two source
// lines.
void AverageLine(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t head = n;
  if (n >= 64) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(d);
    head = (address & 15) != 0 ? 64 - (address & 63) : 0;
    if (head > n) head = n;
  }
  std::size_t i = 0;
  for (; i < head; ++i) d[i] = static_cast<std::uint8_t>((a[i] + b[i]) / 2);
  for (; i + 64 <= n; i += 64) {
    for (std::size_t k = 0; k < 64; k += 16) {
      Store(d + i + k, _mm_avg_epu8(Load(a + i + k), Load(b + i + k)), false);
    }
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((a[i] + b[i]) / 2);
}

void MirrorPixels4(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels) {
  std::size_t i = 0;
  // Source pixel pixels-1-i goes to destination pixel i; four at a time with a dword reverse.
  for (; i + 4 <= pixels; i += 4) {
    // With 6 pixels this loads source pixels 2 to 5 and writes them reversed to 0 to 3; the last
    // loop then moves pixels 1 and 0. The destination must not overlap the source, as the front is
    // written before the matching source pixels are read.
    const __m128i v = Load(s + (pixels - i - 4) * 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_shuffle_epi32(v, 0x1B));
  }
  for (; i < pixels; ++i) std::memcpy(d + i * 4, s + (pixels - 1 - i) * 4, 4);
}

// The order of the pixels is reversed, but the three bytes inside each one keep theirs.
void MirrorPixels3(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = s + (pixels - 1 - i) * 3;
    d[i * 3] = p[0];
    d[i * 3 + 1] = p[1];
    d[i * 3 + 2] = p[2];
  }
}

void MirrorPixels1(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) d[i] = s[pixels - 1 - i];
}

void MirrorPairs422(std::uint8_t* d, const std::uint8_t* s, std::size_t pairs, bool luma_first) {
  // U Y0 V Y1 -> U Y1 V Y0 keeps the low byte of each 16-bit word and trades the high bytes of
  // the word pair; Y0 U Y1 V -> Y1 U Y0 V trades the low bytes.
  const __m128i keep =
      luma_first ? _mm_set1_epi16(static_cast<short>(0xFF00)) : _mm_set1_epi16(0x00FF);
  std::size_t i = 0;
  for (; i + 4 <= pairs; i += 4) {
    // This puts the four pairs in reverse order; the next step swaps the two words inside each
    // pair, and the mask then takes the chroma bytes from the first result and the luma bytes from
    // the second.
    const __m128i v = _mm_shuffle_epi32(Load(s + (pairs - i - 4) * 4), 0x1B);
    const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    const __m128i r = _mm_or_si128(_mm_and_si128(v, keep), _mm_andnot_si128(keep, swapped));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), r);
  }
  // Up to three pairs are left, and they get the same trade byte by byte.
  for (; i < pairs; ++i) {
    const std::uint8_t* p = s + (pairs - 1 - i) * 4;
    std::uint8_t* q = d + i * 4;
    if (luma_first) {
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = p[3];
    } else {
      q[0] = p[0];
      q[1] = p[3];
      q[2] = p[2];
      q[3] = p[1];
    }
  }
}

}  // namespace malvic
