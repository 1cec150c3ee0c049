/*
 * Two switches and a small formula turn a pixel format or tap count into table positions, with no
 * shared state. The two-plane codes have no case in the row switch and would get row 0, so a
 * caller splits such a code first and then looks up the row of each plane.
 */
#include "Modules/Scalvor/kernel_selection.h"

namespace scalvor {

using imaging::ePixelFormat;

int KernelTableIndex(ePixelFormat format) {
  switch (format) {
    case imaging::kBGR32I:
      return 5;
    case imaging::kBGR24I:
      return 4;
    case imaging::kPixelFormat17:
      return 3;
    case imaging::kPixelFormat22:
      return 7;
    case imaging::kPixelFormat23:
      return 9;
    case imaging::kPixelFormat24:
      return 1;
    case imaging::kYUYV16I:
      return 2;
    case imaging::kPixelFormat31:
      return 8;
    case imaging::kPixelFormat129:
      return 10;
    case imaging::kA8P:
      return 6;
    case imaging::kPixelFormat262:
      return 11;
    default:
      return 0;
  }
}

PlaneFormats SplitTwoPlaneFormat(ePixelFormat format) {
  switch (format) {
    case imaging::kBGR24IA8P:
      return {imaging::kBGR24I, imaging::kA8P};
    case imaging::kPixelFormat27:
      return {imaging::kPixelFormat23, imaging::kPixelFormat262};
    case imaging::kUYVY16IA8P:
      return {imaging::kUYVY16I, imaging::kA8P};
    case imaging::kPixelFormat29:
      return {imaging::kPixelFormat22, imaging::kPixelFormat262};
    case imaging::kYUYV16IA8P:
      return {imaging::kYUYV16I, imaging::kA8P};
    default:
      return {format, format};
  }
}

std::optional<int> TapVariantOfCount(int taps) {
  if (taps < 3 || taps > 15) return std::nullopt;
  // Integer division pairs an even count with the odd one below it: 14 gives 11 / 2 = 5, as 13
  // gives 10 / 2 = 5.
  return taps == 3 ? 0 : (taps - 3) / 2;
}

}  // namespace scalvor
