// Moving pixels between 32-bit BGRA, 24-bit BGR and 8-bit alpha planes without colour
// arithmetic: copies, dropping or adding the fourth byte, and extracting it.

#ifndef MODULES_CHROMANT_RGB_REPACK_H_
#define MODULES_CHROMANT_RGB_REPACK_H_

#include "Modules/Chromant/kernel_choice.h"

namespace chromant {

enum class RgbRepack {
  kBgr32ToBgr32,
  kBgr32ToBgr24,
  kBgr32ToBgr24Alpha,  // byte A to pDstAlpha
  kBgr32ToAlpha,       // byte A only, to pDst
  kBgr24AlphaToBgr32,  // byte A from pSrcAlpha
  kBgr24ToBgr32,       // byte A from the low byte of ulConstantAlpha
  kBgr24ToBgr24,
};

// Converts every pixel of ulSrcLines lines of ulDstWidth pixels. `forced` picks a kernel for
// tests.
HResult RepackRgb(RgbRepack kind, const TranscodeDescriptor& d,
                  const Override& forced = std::nullopt);

}  // namespace chromant

#endif  // MODULES_CHROMANT_RGB_REPACK_H_
