// Same-size copies of a region, with or without the BT.601/BT.709 conversion, the soft top and
// bottom edges of the sub-pixel scaler, and the split of a box window into its halves.

#ifndef MODULES_SCALVOR_REGION_COPY_H_
#define MODULES_SCALVOR_REGION_COPY_H_

#include <cstdint>

#include "Modules/Scalvor/kernels/color_matrix_kernels.h"
#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

// The matrix for input colour space 2 into 1 or 1 into 2; null for any other pair.
const ColorMatrixQ14* ColourMatrixFor(std::int32_t in_space, std::int32_t out_space);

// True when the pair's lines are to be colour-converted: the spaces differ, the format is not
// RGB, its pixels hold chroma pairs (a one-byte grey or alpha plane does not) and a matrix
// exists. Spaces that differ in another way are left unconverted.
template <class Pair>
bool ConvertsColour(const Pair& pair);

// The records of a pair, checked once at the entry of every image operation before anything is
// written: each image's planes lie inside its declared buffer (no null plane; strides that hold a
// line of the image's width and fit the signed line arithmetic; ulHeight lines of each stride
// within ulBytes, the secondary plane of a two-plane format behind the primary one), an integer
// region starts inside its image, and every sub-pixel region value is finite and within the reach
// of the whole-pixel arithmetic. E_INVALIDARG otherwise.
HResult CheckPairRecords(const DSP_BUFFER& pair);
HResult CheckPairRecords(const DSP_SUBPIXEL_BUFFER& pair);
bool SubPixelRegionUsable(const imaging::DspSubPixelImage& image);

// Both honour the pair's band: a band call copies only its band's lines.
HResult CopyImageLines(DSP_BUFFER& pair);
HResult ConvertColorSpaceLines(DSP_BUFFER& pair);
// The sub-pixel twins (whole-pixel regions; no bands).
HResult CopySubPixelImageLines(DSP_SUBPIXEL_BUFFER& pair);
HResult ConvertColorSpaceSubPixelLines(DSP_SUBPIXEL_BUFFER& pair);

// The driver's choice between the two: converting when ConvertsColour, else a plain copy.
// Each refuses with E_INVALIDARG, before writing anything, a pair whose runs would leave the
// source region's line or either record's declared buffer.
HResult CopyOrConvertLines(DSP_BUFFER& pair);
HResult CopyOrConvertSubPixelLines(DSP_SUBPIXEL_BUFFER& pair);

// What an operation returns for a copy's result: success and a refused pair as they are, any
// other failure as E_FAIL.
inline HResult LineCopyResult(HResult hr) {
  return hr == imaging::kSOk || hr == imaging::kEInvalidArg ? hr : imaging::kEFail;
}

// After a sub-pixel engine wrote a run: the run's last (bottom counts) and first (top counts)
// lines blend towards the format's edge line, the outermost line becoming the edge line itself.
// `band_end` is one destination step past the run's last line; the three lines hold at least
// dst_width bytes, `edge_line` zero-filled by the caller and written by nothing else.
void ApplyVerticalEdgeFades(const DSP_SUBPIXEL_BUFFER& pair, const SubPixelEdgeCounts& counts,
                            const LCtrl& lctrl, std::uint8_t* band_end, std::uint8_t* work_line,
                            std::uint8_t* edge_line, std::uint8_t* out_line, int run);

struct KernelHalves {
  std::int32_t left;
  std::int32_t right;
  std::int32_t down;
  std::int32_t up;
  std::int32_t value;
};
KernelHalves SplitKernelHalves(std::int32_t width, std::int32_t height, std::int32_t value);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_REGION_COPY_H_
