// The byte kernels behind the mixes, copies, fills, flips, field operations and colour
// adjustment: SSE2, 16-byte aligned stores after a byte-wise head (optionally non-temporal),
// byte-wise tails. Sources may have any alignment; destinations too (the head aligns them).

#ifndef MODULES_MALVIC_KERNELS_H_
#define MODULES_MALVIC_KERNELS_H_

#include <cstddef>
#include <cstdint>

namespace malvic {

// d = (a x (256 - l) + b x l) >> 8 for every byte, l in 0..256. `block` is the bulk step (16 or
// 32 bytes); lines shorter than 64 bytes are mixed byte by byte.
void MixRun(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
            unsigned l, bool non_temporal, std::size_t block);

// Plain copies: head bytes up to a 16-byte boundary of the destination, then 16-byte stores in
// unrolled blocks, then the tail. Areas must not overlap.
void CopyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n, bool non_temporal);

// The raw copy of slot 9: below 128 bytes byte by byte, else an aligning head, 128-byte blocks
// and a byte tail.
void RawCopy(std::uint8_t* d, const std::uint8_t* s, std::size_t n);

// Fills of a 1, 2 or 4-byte element (little-endian) over one run. The run's head reaches the next
// 64-byte boundary when the destination is not 16-byte aligned (a run below `small_run` bytes is
// all head), then come 16-byte stores in blocks of `block` bytes, then the tail. Head and tail are
// written element by element, so the run can only be filled when both are whole elements:
// FillFits tells that before anything is written.
bool FillFits(const std::uint8_t* d, std::size_t n, unsigned element_bytes, std::size_t block,
              std::size_t small_run);
void FillRun(std::uint8_t* d, std::size_t n, std::uint32_t element, unsigned element_bytes,
             bool non_temporal, std::size_t block, std::size_t small_run);

// The per-byte average of two lines as the field operations define it: (a + b + 1) / 2 in the
// 64-byte blocks, (a + b) / 2 in the head (64 - d mod 64 bytes when d is not 16-byte aligned)
// and the tail. A line under 64 bytes is all head.
void AverageLine(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::size_t n);

// Mirrors: `pixels` pixels of `d` take the pixels of `s` in reverse order.
void MirrorPixels4(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels);
void MirrorPixels3(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels);
void MirrorPixels1(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels);
// 4:2:2 pairs moved whole with their two luma bytes exchanged; `luma_first` for Y U Y V order.
void MirrorPairs422(std::uint8_t* d, const std::uint8_t* s, std::size_t pairs, bool luma_first);

// Ends a run of non-temporal stores.
void StoreFence();

}  // namespace malvic

#endif  // MODULES_MALVIC_KERNELS_H_
