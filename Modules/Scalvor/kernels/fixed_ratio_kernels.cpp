#include "Modules/Scalvor/kernels/fixed_ratio_kernels.h"

#include <cstdint>

namespace scalvor {
namespace {

inline std::uint8_t Five3(int a, int b) { return static_cast<std::uint8_t>((5 * a + 3 * b) >> 3); }
inline std::uint8_t Three5(int a, int b) { return static_cast<std::uint8_t>((3 * a + 5 * b) >> 3); }
inline std::uint8_t OneThree(int a, int b) { return static_cast<std::uint8_t>((a + 3 * b) >> 2); }
inline std::uint8_t Half(int a, int b) { return static_cast<std::uint8_t>((a + b) >> 1); }
inline std::uint8_t ThreeOne(int a, int b) { return static_cast<std::uint8_t>((3 * a + b) >> 2); }

// Four samples s[0], s[stride], s[2 stride], s[3 stride] into three at out[0], out[ostride], ...
inline void Reduce(const std::uint8_t* s, int stride, std::uint8_t* out, int ostride) {
  out[0] = s[0];
  out[ostride] = Five3(s[stride], s[2 * stride]);
  out[2 * ostride] = Three5(s[2 * stride], s[3 * stride]);
}

// Three samples and the next one into four.
inline void Enlarge(const std::uint8_t* s, int stride, int next, std::uint8_t* out, int ostride) {
  out[0] = s[0];
  out[ostride] = OneThree(s[0], s[stride]);
  out[2 * ostride] = Half(s[stride], s[2 * stride]);
  out[3 * ostride] = ThreeOne(s[2 * stride], next);
}

}  // namespace

void Downscale4To3Bgr32Line(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int) {
  for (int g = 0; g < src_bytes / 16; ++g) {
    for (int b = 0; b < 4; ++b) Reduce(src + 16 * g + b, 4, dst + 12 * g + b, 4);
  }
}

void Downscale4To3Bgr24Line(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int) {
  for (int g = 0; g < src_bytes / 12; ++g) {
    for (int b = 0; b < 3; ++b) Reduce(src + 12 * g + b, 3, dst + 9 * g + b, 3);
  }
}

// The 4:2:2 reductions: luma in two runs of four, U and V one run each.
void Downscale4To3UyvyLine(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int) {
  for (int g = 0; g < src_bytes / 16; ++g) {
    const std::uint8_t* s = src + 16 * g;
    std::uint8_t* d = dst + 12 * g;
    Reduce(s + 0, 4, d + 0, 4);  // U
    Reduce(s + 2, 4, d + 2, 4);  // V
    Reduce(s + 1, 2, d + 1, 2);  // Y0..Y3 -> Y'0..Y'2
    Reduce(s + 9, 2, d + 7, 2);  // Y4..Y7 -> Y'3..Y'5
  }
}

void Downscale4To3YuyvLine(const std::uint8_t* src, std::uint8_t* dst, int src_bytes, int) {
  for (int g = 0; g < src_bytes / 16; ++g) {
    const std::uint8_t* s = src + 16 * g;
    std::uint8_t* d = dst + 12 * g;
    Reduce(s + 1, 4, d + 1, 4);  // U
    Reduce(s + 3, 4, d + 3, 4);  // V
    Reduce(s + 0, 2, d + 0, 2);  // Y0..Y3
    Reduce(s + 8, 2, d + 6, 2);  // Y4..Y7
  }
}

void Upscale3To4Bgr32Line(const std::uint8_t* src, std::uint8_t* dst, int, int dst_bytes) {
  const int groups = dst_bytes / 16;
  for (int g = 0; g < groups; ++g) {
    const std::uint8_t* s = src + 12 * g;
    std::uint8_t* d = dst + 16 * g;
    if (g + 1 < groups) {
      for (int b = 0; b < 4; ++b) Enlarge(s + b, 4, s[12 + b], d + b, 4);
    } else {
      // No next pixel: the fourth output repeats the third.
      for (int b = 0; b < 4; ++b) {
        d[b] = s[b];
        d[4 + b] = OneThree(s[b], s[4 + b]);
        d[8 + b] = d[12 + b] = Half(s[4 + b], s[8 + b]);
      }
    }
  }
}

void Upscale3To4UyvyLine(const std::uint8_t* src, std::uint8_t* dst, int, int dst_bytes) {
  const int groups = dst_bytes / 16;
  for (int g = 0; g < groups; ++g) {
    const std::uint8_t* s = src + 12 * g;
    std::uint8_t* d = dst + 16 * g;
    if (g + 1 < groups) {
      Enlarge(s + 0, 4, s[12], d + 0, 4);  // U
      Enlarge(s + 2, 4, s[14], d + 2, 4);  // V
      Enlarge(s + 1, 2, s[7], d + 1, 2);   // Y0..Y2, then Y3
      Enlarge(s + 7, 2, s[13], d + 9, 2);  // Y3..Y5, then the next group's Y0
    } else {
      // No next group: in each sequence that lacks its next sample (U, V and the second luma
      // run) the fourth output repeats the third.
      d[0] = s[0];
      d[4] = OneThree(s[0], s[4]);
      d[8] = d[12] = Half(s[4], s[8]);
      d[2] = s[2];
      d[6] = OneThree(s[2], s[6]);
      d[10] = d[14] = Half(s[6], s[10]);
      Enlarge(s + 1, 2, s[7], d + 1, 2);
      d[9] = s[7];
      d[11] = OneThree(s[7], s[9]);
      d[13] = d[15] = Half(s[9], s[11]);
    }
  }
}

}  // namespace scalvor
