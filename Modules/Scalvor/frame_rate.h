// The frame-rate converter object, the mip-map builder and the hierarchical motion search.

#ifndef MODULES_SCALVOR_FRAME_RATE_H_
#define MODULES_SCALVOR_FRAME_RATE_H_

#include <cstdint>
#include <vector>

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

// The motion-compensated interpolation of one output picture. E_INVALIDARG for missing pictures
// or vectors and for a picture width that is not a multiple of the horizontal block step.
HResult InterpolateFrame(const DspFrameRateConvertParams& params);

// The projection of a block's vector to the output picture's time: whole rows and columns with
// their Q14 fractions (the remainder keeps the sign of the projected value), the offsets into the
// two pictures and the shift of the projected write.
struct Projection {
  int ry, fy, rx, fx;
  int o1y, o2y, o1x, o2x;
  int py, px;
};
Projection ProjectVectorQ14(int y0, int x0, int dy, int dx, int w);

// Bilinear blends of the four-sample neighbourhoods ((r, c), (r, c - 1), (r - 1, c),
// (r - 1, c - 1)) of both pictures, mixed by the phase w.
int BlendBilinearPairQ14(int fy, int fx, const int (&a)[4], const int (&b)[4], int w);

struct Candidate {
  int dy;
  int dx;
};
// The candidate vectors of block (r, c): its own first, then the neighbours the mode lists that
// exist in a grid of `rows` block rows (`bottom_row` is the last full one).
std::vector<Candidate> GatherCandidateVectors(const DspMotionVectorField& field, int r, int c,
                                              int mode, int blocks_per_row, int bottom_row,
                                              int rows);

// Zeros a 3 x 3 dot at the block's origin and draws the vector in 255.
void DrawMotionVector(std::uint8_t* plane, int x0, int y0, int dy, int dx, int height, int width);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_FRAME_RATE_H_
