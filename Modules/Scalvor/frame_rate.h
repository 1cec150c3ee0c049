// The frame-rate converter object, the mip-map builder and the hierarchical motion search.

#ifndef MODULES_SCALVOR_FRAME_RATE_H_
#define MODULES_SCALVOR_FRAME_RATE_H_

#include "Modules/Scalvor/handles.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

class DspFrameRateConverter final : public FrameRateConverter {
 public:
  HResult Convert(const DspFrameRateConvertParams* params) override;
  // The caller's settings with the defaults applied; nothing reads them after creation.
  DspFrameRateConverterConfig config{};
};

// Checks the settings and keeps them, defaults applied; E_INVALIDARG at the first violation.
HResult ConfigureFrameRateConverter(DspFrameRateConverter& converter,
                                    const DspFrameRateConverterConfig& config);

// Levels 1 .. count - 1 of the chain from level 0, each by the uniform scaler.
HResult BuildMipMaps(const DspMipMapParams& params);

// Block matching from the coarsest level of chain A down to level 0. E_INVALIDARG, before any
// vector is written, for missing chains, levels or vector arrays, and for a picture width that
// is not a multiple of level 0's horizontal block step.
HResult EstimateMotionVectors(const DspMotionVectorParams& params);

// The motion-compensated interpolation of one output picture.
HResult InterpolateFrame(const DspFrameRateConvertParams& params);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_FRAME_RATE_H_
