#include "Modules/Scalvor/frame_rate.h"

#include <cmath>
#include <cstdlib>

#include "Modules/Scalvor/kernels/block_matching.h"
#include "Modules/Scalvor/scaler_driver.h"

namespace scalvor {

HResult DspFrameRateConverter::Convert(const DspFrameRateConvertParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return InterpolateFrame(*params);
}

HResult ConfigureFrameRateConverter(DspFrameRateConverter& converter,
                                    const DspFrameRateConverterConfig& config) {
  if (config.ulFirstWord == 0 || (config.bFlag != 0 && config.ulSecondWord == 0)) {
    return imaging::kEInvalidArg;
  }
  converter.config = config;
  DspFrameRateConverterConfig& c = converter.config;
  const auto fill = [](std::uint32_t& value, std::uint32_t fallback) {
    if (value == 0) value = fallback;
  };
  fill(c.ulStepX, 16);
  fill(c.ulStepY, 16);
  for (int i = 0; i < 5; ++i) {
    fill(c.ulBlockWidth[i], 16);
    fill(c.ulBlockHeight[i], 16);
    fill(c.ulRangeX[i], 1);
    fill(c.ulRangeY[i], 1);
    fill(c.ulThreshold[i], 8);
  }
  const auto within = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
    return v >= lo && v <= hi;
  };
  if (c.ulMode > 5 || !within(c.ulStepX, 8, 32) || !within(c.ulStepY, 8, 32)) {
    return imaging::kEInvalidArg;
  }
  // A negative size lets any range pass: the quotient is compared as an unsigned value.
  const auto limit = [](std::int32_t size) { return static_cast<std::uint32_t>(size / 4); };
  for (int i = 0; i < 5; ++i) {
    if (!within(c.ulBlockWidth[i], 8, 32) || !within(c.ulBlockHeight[i], 8, 32) ||
        c.ulRangeX[i] > limit(c.lWidth) || c.ulRangeY[i] > limit(c.lHeight) ||
        c.ulThreshold[i] > 255) {
      return imaging::kEInvalidArg;
    }
  }
  return imaging::kSOk;
}

HResult BuildMipMaps(const DspMipMapParams& params) {
  const DspMipChain* chain = params.pChain;
  if (chain == nullptr || chain->ulCount > 5 || params.Image.Buffer.pBuffer == nullptr ||
      params.Image.ePixelFormat != imaging::kPixelFormat263) {
    return imaging::kEInvalidArg;
  }
  for (std::uint32_t i = 0; i < chain->ulCount; ++i) {
    if (chain->Level[i].Buffer.pBuffer == nullptr ||
        chain->Level[i].ePixelFormat != imaging::kPixelFormat263) {
      return imaging::kEInvalidArg;
    }
  }
  for (std::uint32_t i = 1; i < chain->ulCount; ++i) {
    DspScalerParams scale{};
    scale.ulFastPath = 1;
    scale.ulKind = params.ulKind;
    scale.Buffer.In = chain->Level[i - 1];
    scale.Buffer.Out = chain->Level[i];
    // A level that fails is not reported; the next ones are made from whatever it holds.
    (void)ScaleFrame(scale, scale.Buffer, scale.ulMode);
  }
  return imaging::kSOk;
}

namespace {

struct Position {
  int row;
  int column;
};

int Length(int dy, int dx) {
  return static_cast<int>(std::sqrt(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx));
}

}  // namespace

HResult EstimateMotionVectors(const DspMotionVectorParams& params) {
  const DspMipChain* chain_a = params.pChainA;
  const DspMipChain* chain_b = params.pChainB;
  if (chain_a == nullptr || chain_b == nullptr || chain_a->ulCount == 0) {
    return imaging::kEInvalidArg;
  }
  const int levels = static_cast<int>(std::min<std::uint32_t>(chain_a->ulCount, 5));
  for (int k = 0; k < levels; ++k) {
    const DspMotionVectorField* field = params.pField[k];
    if (field == nullptr || field->pVectors == nullptr ||
        chain_a->Level[k].Buffer.pBuffer == nullptr ||
        chain_b->Level[k].Buffer.pBuffer == nullptr) {
      return imaging::kEInvalidArg;
    }
  }
  const DspMotionVectorField& base = *params.pField[0];
  const int width = params.lWidth;
  const int height = params.lHeight;
  // The grid index r x B + c counts B = width / step blocks a row: another width would give two
  // blocks one entry.
  if (width <= 0 || height <= 0 || base.lStepX <= 0 || base.lStepY <= 0 ||
      width % base.lStepX != 0) {
    return imaging::kEInvalidArg;
  }
  const int step_x = base.lStepX;
  const int step_y = base.lStepY;
  const int blocks_per_row = width / step_x;
  const int block_rows = (height + step_y - 1) / step_y;
  for (int r = 0; r < block_rows; ++r) {
    for (int c = 0; c < blocks_per_row; ++c) {
      const int x = c * step_x;
      const int y = r * step_y;
      const int index = r * blocks_per_row + c;
      Position handed{0, 0};  // the vector handed down from the coarser level
      for (int k = levels - 1; k >= 0; --k) {
        const DspMotionVectorField& f = *params.pField[k];
        const std::uint8_t* plane_a = chain_a->Level[k].Buffer.pBuffer;
        const std::uint8_t* plane_b = chain_b->Level[k].Buffer.pBuffer;
        const int w_k = width >> k;
        const int h_k = height >> k;
        const Position p{y >> k, x >> k};
        // Picture A's block at p against picture B's block at `at`.
        const auto cost = [&](Position at) {
          return BlockMeanAbsDifference(plane_b, plane_a, at.row, at.column, p.row, p.column,
                                        f.lBlockHeight, f.lBlockWidth, h_k, w_k);
        };
        const auto refine = [&](Position& m, double e) {
          if (e > static_cast<double>(f.lThreshold)) {
            e = RefineMotionVector(plane_b, plane_a, p.row, p.column, &m.row, &m.column, f.lRangeY,
                                   f.lRangeX, f.lBlockHeight, f.lBlockWidth, h_k, w_k, e);
          }
          return e;
        };
        Position match = p;
        double e = 0;
        if (k == levels - 1) {
          e = refine(match, cost(p));
        } else {
          // The predicted candidate is measured as the refinement measures its neighbours, so
          // that its cost is comparable with theirs.
          Position predicted{p.row + 2 * handed.row, p.column + 2 * handed.column};
          double e1 = refine(predicted, cost(predicted));
          match = predicted;
          e = e1;
          if (k < 4 && params.bTryZero[k] != 0) {
            Position zero = p;
            const double e0 = refine(zero, cost(p));
            if (e0 < e1) {
              match = zero;
              e = e0;
            }
          }
        }
        // Edge fallback: a block whose window reaches the level's last line or column takes its
        // neighbour's vector; one without that neighbour keeps its own match.
        DspMotionVector* vectors = f.pVectors;
        const bool row_out = p.row + f.lBlockHeight > h_k - 1;
        const bool column_out = p.column + f.lBlockWidth > w_k - 1;
        const auto borrow = [&](int from) {
          match = {p.row + vectors[from].lDy, p.column + vectors[from].lDx};
        };
        if (row_out && !column_out) {
          if (r > 0) borrow(index - blocks_per_row);
        } else if (column_out && !row_out) {
          if (c > 0) borrow(index - 1);
        } else if (row_out && column_out) {
          if (r > 0 && c > 0) borrow(index - blocks_per_row - 1);
        }
        DspMotionVector& v = vectors[index];
        v.lRow = match.row;
        v.lColumn = match.column;
        v.lDy = match.row - p.row;
        v.lDx = match.column - p.column;
        v.lLength = Length(v.lDy, v.lDx);
        v.lCost = static_cast<std::int32_t>(e);
        if (params.bSmooth[k] != 0 && r > 0 && c > 0) {
          const DspMotionVector& left = vectors[index - 1];
          const DspMotionVector& up = vectors[index - blocks_per_row];
          const auto d = [](const DspMotionVector& a, const DspMotionVector& b) {
            return Length(a.lDy - b.lDy, a.lDx - b.lDx);
          };
          const int s_self = d(v, left) + d(v, up);
          const int s_left = d(v, left) + d(left, up);
          const int s_up = d(left, up) + d(v, up);
          const DspMotionVector& chosen =
              (s_left < s_self && s_left <= s_up) ? left : (s_self <= s_up ? v : up);
          match = {p.row + chosen.lDy, p.column + chosen.lDx};
        }
        handed = {match.row - p.row, match.column - p.column};
      }
    }
  }
  return imaging::kSOk;
}

HResult InterpolateFrame(const DspFrameRateConvertParams&) { return imaging::kENotImpl; }

}  // namespace scalvor
