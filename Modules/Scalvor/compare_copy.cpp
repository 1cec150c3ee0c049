/*
 * Two jobs share this code: measuring how far two images differ, and copying a region between two
 * buffers of one format. Each has a validator that returns an error code and a worker that repeats
 * none of its checks, so the validator has to pass first. Both workers handle a two-plane format
 * as two single-plane passes over adjusted copies of the parameters, colour first and alpha
 * second. The comparison gathers squared differences per channel over a whole plane and turns them
 * into statistics at the end.
 */
#include "Modules/Scalvor/compare_copy.h"

#include <algorithm>
#include <cmath>

#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scaler_driver.h"

namespace scalvor {
namespace {

struct ChannelSums {
  double squares[4] = {0, 0, 0, 0};
};

// The stored byte is clamped but the sum takes the full difference: 20 against 200 gives d = -180,
// writes 0 and adds 32400.
inline void Difference(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                       double& sum) {
  const int d = static_cast<int>(*a) - static_cast<int>(*b);
  *out = static_cast<std::uint8_t>(std::clamp(d + 128, 0, 255));
  sum += static_cast<double>(d) * d;
}

// One compare kernel over `lines` lines of `bytes` bytes; each byte of the line belongs to the
// channel `channel_of(byte)` or to none (-1).
template <class ChannelOf>
void CompareLines(const DspCompareParams& p, std::uint32_t lines, std::uint32_t bytes,
                  ChannelOf channel_of, ChannelSums& sums) {
  // Widened to 64 bits so that y * stride cannot wrap on a large image.
  const std::uint64_t stride = p.ulPrimaryStrideBytes;
  for (std::uint32_t y = 0; y < lines; ++y) {
    const std::uint8_t* a = p.pFirst + y * stride;
    const std::uint8_t* b = p.pSecond + y * stride;
    std::uint8_t* d = p.pDifference + y * stride;
    for (std::uint32_t x = 0; x < bytes; ++x) {
      const int channel = channel_of(x);
      if (channel >= 0) Difference(a + x, b + x, d + x, sums.squares[channel]);
    }
  }
}

// n must not be zero. The small constant keeps the PSNR of identical planes finite, at about
// 98.13, and an mse of 4 gives about 42.1.
void Store(DspCompareParams& p, const ChannelSums& sums, int channel, double n) {
  const double mse = sums.squares[channel] / n;
  p.dMeanSquareError[channel] = mse;
  p.dPsnr[channel] = 20.0 * std::log10(255.0 / std::sqrt(mse + 0.00001));
}

// Only the channels that the format has are stored; the other result entries keep what the caller
// put there.
void CompareImages(DspCompareParams& p) {
  const std::uint32_t format = p.ePixelFormat;
  std::uint32_t b = p.ulWidth * BytesPerPixel(p.ePixelFormat);
  if (format == 21 || format == 25) b &= ~1u;
  const double lines = p.ulHeight;
  ChannelSums sums;
  switch (CompareKernelIndex(p.ePixelFormat)) {
    case 3:  // BGR32I: byte k of each group is channel k
      CompareLines(
          p, p.ulHeight, b, [](std::uint32_t x) { return static_cast<int>(x % 4); }, sums);
      for (int c = 0; c < 4; ++c) Store(p, sums, c, lines * (b >> 2));
      break;
    case 2:  // BGR24I
      CompareLines(
          p, p.ulHeight, b, [](std::uint32_t x) { return static_cast<int>(x % 3); }, sums);
      for (int c = 0; c < 3; ++c) Store(p, sums, c, lines * (b / 3));
      break;
    case 0:  // UYVY16I: luma on odd bytes; the chroma channels count pixels, not their samples
      CompareLines(
          p, p.ulHeight, b, [](std::uint32_t x) { return x % 2 == 1 ? 0 : (x % 4 == 0 ? 1 : 2); },
          sums);
      // At width 5 and height 2, b is 10 and n is 10, so the six U samples are also divided by 10.
      for (int c = 0; c < 3; ++c) Store(p, sums, c, lines * (b >> 1));
      break;
    case 1:  // YUYV16I
      CompareLines(
          p, p.ulHeight, b, [](std::uint32_t x) { return x % 2 == 0 ? 0 : (x % 4 == 1 ? 1 : 2); },
          sums);
      for (int c = 0; c < 3; ++c) Store(p, sums, c, lines * (b >> 1));
      break;
    default:  // a plane, stored as channel 3
      CompareLines(
          p, p.ulHeight, b, [](std::uint32_t) { return 3; }, sums);
      Store(p, sums, 3, lines * b);
      break;
  }
}

}  // namespace

HResult ValidateCompareFormat(const DspCompareParams& p) {
  switch (static_cast<std::uint32_t>(p.ePixelFormat)) {
    case 0:
    case 1:
    case 5:
    case 21:
    case 25:
    case 28:
    case 30:
    case 261:
      break;
    default:
      return imaging::kEInvalidArg;
  }
  // Nothing to compare would give statistics of 0 / 0 reported as success.
  if (p.ulWidth == 0 || p.ulHeight == 0) return imaging::kEInvalidArg;
  // A line one pixel wide has only bytes 0 and 1, which leaves one chroma channel without a
  // sample.
  if (p.ePixelFormat == imaging::kUYVY16I || p.ePixelFormat == imaging::kYUYV16I ||
      p.ePixelFormat == imaging::kUYVY16IA8P || p.ePixelFormat == imaging::kYUYV16IA8P) {
    if (p.ulWidth < 2) return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult CompareTwoPlaneImages(DspCompareParams& p) {
  if (!IsTwoPlaneFormat(p.ePixelFormat)) {
    CompareImages(p);
    return imaging::kSOk;
  }
  const PlaneFormats planes = SplitTwoPlaneFormat(p.ePixelFormat);
  // The pass writes its results into this copy, so they are carried back to p afterwards.
  DspCompareParams colour = p;
  colour.ePixelFormat = planes.colour;
  CompareImages(colour);
  for (int c = 0; c < 3; ++c) {
    p.dMeanSquareError[c] = colour.dMeanSquareError[c];
    p.dPsnr[c] = colour.dPsnr[c];
  }
  DspCompareParams alpha = p;
  // The alpha plane follows ulHeight primary strides in all three buffers: two lines of stride 8
  // put it at byte 16.
  const std::uint64_t skip = static_cast<std::uint64_t>(p.ulHeight) * p.ulPrimaryStrideBytes;
  alpha.pFirst += skip;
  alpha.pSecond += skip;
  alpha.pDifference += skip;
  alpha.ulPrimaryStrideBytes = p.ulSecondaryStrideBytes;
  alpha.ePixelFormat = planes.alpha;
  CompareImages(alpha);
  p.dMeanSquareError[3] = alpha.dMeanSquareError[3];
  p.dPsnr[3] = alpha.dPsnr[3];
  return imaging::kSOk;
}

HResult ValidateSmartCopyPair(const DSP_BUFFER& pair) {
  const ePixelFormat format = pair.In.ePixelFormat;
  if (!IsScalerFormat(format, true) || pair.Out.ePixelFormat != format) {
    return imaging::kEInvalidArg;
  }
  if (InterlacedIntoProgressive(pair)) return imaging::kEInvalidArg;
  // OR-ing the four widths leaves the low bit set if any of them is odd.
  if (!IsRgbFormat(format) && ((pair.In.ulWidth | pair.In.Buffer.Region.ulWidth | pair.Out.ulWidth |
                                pair.Out.Buffer.Region.ulWidth) &
                               1) != 0) {
    return imaging::kEInvalidArg;
  }
  return imaging::kSOk;
}

HResult SmartCopy(const DSP_BUFFER& caller_pair) {
  // Normalizing works on a local copy, so the caller's own fields stay as passed.
  DSP_BUFFER pair = caller_pair;
  NormalizeBottomUpRegions(pair);
  const ePixelFormat format = pair.In.ePixelFormat;
  if (!IsTwoPlaneFormat(format)) {
    return LineCopyResult(CopyOrConvertLines(pair));
  }
  const PlaneFormats planes = SplitTwoPlaneFormat(format);
  DSP_BUFFER plane = pair;
  MoveToPrimaryPlane(plane, planes.colour);
  if (const HResult hr = CopyOrConvertLines(plane); hr != imaging::kSOk) {
    return LineCopyResult(hr);
  }
  // Taken afresh from pair, because the colour pass has already moved plane to the primary plane.
  plane = pair;
  MoveToSecondaryPlane(plane, planes.alpha);  // the alpha plane is copied, never converted
  return LineCopyResult(CopyOrConvertLines(plane));
}

}  // namespace scalvor
