// Conversions between the interleaved 4:2:2 layouts: repacking, and the BT.601/BT.709 matrix
// change when the two sides name different standards.

#ifndef MODULES_CHROMANT_REPACK_422_H_
#define MODULES_CHROMANT_REPACK_422_H_

#include "Modules/Chromant/kernel_choice.h"
#include "Modules/Chromant/pixel_422.h"

namespace chromant {

// Converts a whole image from one layout to another. The aligned kernels are taken when the
// export's alignment tests hold; `forced` picks a kernel for tests.
HResult Convert422(Layout422 from, Layout422 to, const TranscodeDescriptor& d,
                   const Override& forced = std::nullopt);

}  // namespace chromant

#endif  // MODULES_CHROMANT_REPACK_422_H_
