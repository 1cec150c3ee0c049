// BT.601 <-> BT.709 conversion of studio-range 8-bit 4:2:2 lines.
//
// Per group of two pixels, with u = U - 128 and v = V - 128 and each matrix row (a, b) in Q14:
// t = (a u + b v) >> 6 saturated to 16 bits, d = (t + 128) >> 8 for t >= 0 and (t - 128) >> 8
// otherwise; both luma samples get Y + d of row 0, U becomes 128 + d of row 1, V 128 + d of
// row 2, each saturated to 0..255. The source may be the destination.

#ifndef MODULES_SCALVOR_KERNELS_COLOR_MATRIX_KERNELS_H_
#define MODULES_SCALVOR_KERNELS_COLOR_MATRIX_KERNELS_H_

#include <array>
#include <cstdint>

namespace scalvor {

// Three rows, each its (coefficient of U - 128, coefficient of V - 128) pair four times over:
// row 0 the luma correction, row 1 the new U, row 2 the new V.
struct alignas(16) ColorMatrixQ14 {
  std::int16_t rows[3][8];
};

constexpr ColorMatrixQ14 MakeColorMatrix(int a0, int b0, int a1, int b1, int a2, int b2) {
  ColorMatrixQ14 m{};
  const int pairs[3][2] = {{a0, b0}, {a1, b1}, {a2, b2}};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 8; ++i) m.rows[r][i] = static_cast<std::int16_t>(pairs[r][i % 2]);
  }
  return m;
}

// Input colour space 2 (BT.601) to output 1 (BT.709), and back.
inline constexpr ColorMatrixQ14 Bt601ToBt709Matrix =
    MakeColorMatrix(-1893, -3406, 16689, 1878, 1229, 16799);
inline constexpr ColorMatrixQ14 Bt709ToBt601Matrix =
    MakeColorMatrix(1627, 3141, 16217, -1813, -1187, 16112);
// The engines' names for the same two constants.
inline constexpr const ColorMatrixQ14& Bt601ToBt709MatrixQ14 = Bt601ToBt709Matrix;
inline constexpr const ColorMatrixQ14& Bt709ToBt601MatrixQ14 = Bt709ToBt601Matrix;

// (source line, destination line, pixel count (even), matrix). An odd last pixel is left as it is.
using ColorMatrixLineKernel = void (*)(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                                       const ColorMatrixQ14* matrix);

void ConvertUyvyLineColorMatrix(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                                const ColorMatrixQ14* matrix);
void ConvertYuyvLineColorMatrix(const std::uint8_t* src, std::uint8_t* dst, int pixels,
                                const ColorMatrixQ14* matrix);

using ColorMatrixLineKernelArray = std::array<ColorMatrixLineKernel, 12>;

// Entry 2 (YUYV16I) converts Y U Y V lines, every other entry U Y V Y lines.
extern const ColorMatrixLineKernelArray ColorMatrixLineTable;
extern const ColorMatrixLineKernelArray ColorMatrixLineTableScalar;

}  // namespace scalvor

#endif  // MODULES_SCALVOR_KERNELS_COLOR_MATRIX_KERNELS_H_
