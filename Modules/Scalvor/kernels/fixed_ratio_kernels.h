// Fixed 4:3 reductions and 3:4 enlargements of one line, for the high-definition width changes
// (1920 <-> 1440, 1280 <-> 960). Weights in eighths or quarters, truncated, per sample kind (each
// byte position of a packed pixel; luma, U and V of the 4:2:2 layouts).
//
// Reduction, per four samples s0..s3: s0, (5 s1 + 3 s2) >> 3, (3 s2 + 5 s3) >> 3, over
// src_bytes / 16 groups of 16 bytes (12 for BGR24I); a shorter rest of the line is left alone.
// Enlargement, per three samples s0..s2 and the next group's s3: s0, (s0 + 3 s1) >> 2,
// (s1 + s2) >> 1, (3 s2 + s3) >> 2, writing dst_bytes / 16 groups of 16 bytes; in the last
// group, where a sequence has no next sample, its fourth output repeats its third (the fourth
// pixel of BGR32I; U, V and the last luma of UYVY16I).

#ifndef MODULES_SCALVOR_KERNELS_FIXED_RATIO_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_FIXED_RATIO_KERNELS_H_

#include <cstdint>

namespace scalvor {

// (source line, destination line, source bytes, a word that is not read)
void Downscale4To3Bgr32Line(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int);
void Downscale4To3Bgr24Line(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int);
void Downscale4To3UyvyLine(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int);
void Downscale4To3YuyvLine(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int);

// (source line, destination line, a word that is not read, destination bytes)
void Upscale3To4Bgr32Line(const std::uint8_t* src, std::uint8_t* dst, int, int dst_bytes);
void Upscale3To4UyvyLine(const std::uint8_t* src, std::uint8_t* dst, int, int dst_bytes);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_FIXED_RATIO_KERNELS_H_
