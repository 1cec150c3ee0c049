#include "Modules/Scalvor/frame_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// ---- motion-compensated interpolation --------------------------------------------------------

namespace {

// The three pictures of one call: luma planes of H lines of S bytes, each followed by a plane of
// interleaved chroma pairs of the same size.
struct Pictures {
  const std::uint8_t* first;
  const std::uint8_t* second;
  std::uint8_t* output;
  int height;
  int stride;

  int Row(int r) const { return std::clamp(r, 0, height - 1); }
  int Column(int c) const { return std::clamp(c, 0, stride - 1); }
  std::size_t Chroma() const { return static_cast<std::size_t>(height) * stride; }
  int Luma(const std::uint8_t* p, int r, int c) const { return p[Row(r) * stride + Column(c)]; }
  int Pair(const std::uint8_t* p, int r, int c) const {
    return p[Chroma() + Row(r) * stride + Column(c)];
  }
};

}  // namespace

Projection ProjectVectorQ14(int y0, int x0, int dy, int dx, int w) {
  const auto project = [w](std::int64_t origin, std::int64_t d, int& whole, int& fraction) {
    const std::int64_t v = (origin + d) * (16384 - w) + origin * w + 8192;
    whole = static_cast<int>(v >> 14);
    fraction = static_cast<int>(v % 16384);  // the sign of v
  };
  Projection p{};
  project(y0, dy, p.ry, p.fy);
  project(x0, dx, p.rx, p.fx);
  p.o1y = y0 + dy - p.ry;
  p.o2y = y0 - p.ry;
  p.o1x = x0 + dx - p.rx;
  p.o2x = x0 - p.rx;
  p.py = p.ry - y0;
  p.px = p.rx - x0;
  return p;
}

int BlendBilinearPairQ14(int fy, int fx, const int (&a)[4], const int (&b)[4], int w) {
  // Each neighbourhood: (r, c), (r, c - 1), (r - 1, c), (r - 1, c - 1).
  const auto value = [&](const int(&n)[4]) {
    const int top = (n[0] * (16384 - fx) + n[1] * fx + 8192) >> 14;
    const int bottom = (n[2] * (16384 - fx) + n[3] * fx + 8192) >> 14;
    return (top * (16384 - fy) + bottom * fy + 8192) >> 14;
  };
  return (value(a) * (16384 - w) + value(b) * w + 8192) >> 14;
}

namespace {

int LumaBlend(const Pictures& p, const Projection& q, int w, int r1, int c1, int r2, int c2) {
  const int a[4] = {p.Luma(p.first, r1, c1), p.Luma(p.first, r1, c1 - 1),
                    p.Luma(p.first, r1 - 1, c1), p.Luma(p.first, r1 - 1, c1 - 1)};
  const int b[4] = {p.Luma(p.second, r2, c2), p.Luma(p.second, r2, c2 - 1),
                    p.Luma(p.second, r2 - 1, c2), p.Luma(p.second, r2 - 1, c2 - 1)};
  return std::clamp(BlendBilinearPairQ14(q.fy, q.fx, a, b, w), 0, 255);
}

// The chroma byte at a pair column: its left neighbour is the same byte of the pair before.
int ChromaBlend(const Pictures& p, const Projection& q, int w, int r1, int c1, int r2, int c2) {
  const int a[4] = {p.Pair(p.first, r1, c1), p.Pair(p.first, r1, c1 - 2),
                    p.Pair(p.first, r1 - 1, c1), p.Pair(p.first, r1 - 1, c1 - 2)};
  const int b[4] = {p.Pair(p.second, r2, c2), p.Pair(p.second, r2, c2 - 2),
                    p.Pair(p.second, r2 - 1, c2), p.Pair(p.second, r2 - 1, c2 - 2)};
  return std::clamp(BlendBilinearPairQ14(q.fy, q.fx, a, b, w), 0, 255);
}

int Even(int x) { return x & ~1; }

void InterpolateBlock(const Pictures& p, int x0, int y0, int w, int dy, int dx, int nx, int ny) {
  const Projection q = ProjectVectorQ14(y0, x0, dy, dx, w);
  const int row_low = p.Row(y0);
  const int row_high = p.Row(y0 + ny);
  std::uint8_t* luma = p.output;
  std::uint8_t* chroma = p.output + p.Chroma();
  // A write lands only inside the block's rows and columns (and inside the picture).
  const auto luma_at = [&](int row, int column, int value) {
    if (row >= row_low && row <= row_high && column >= x0 && column <= x0 + nx &&
        column < p.stride) {
      luma[row * p.stride + column] = static_cast<std::uint8_t>(value);
    }
  };
  for (int c = y0; c < y0 + ny; ++c) {
    for (int i = 0; i < nx; ++i) {
      const int g = x0 + i;
      const int full = LumaBlend(p, q, w, c + dy, g + dx, c, g);
      const int split = LumaBlend(p, q, w, c + q.o1y, g + q.o1x, c + q.o2y, g + q.o2x);
      luma_at(p.Row(c), p.Column(g), split);
      luma_at(p.Row(c) + q.py, p.Column(g) + q.px, full);
      const int l = Even(i);
      for (int e = 0; e < 2; ++e) {
        const auto column_of = [&](int base) { return Even(base) + l + e; };
        const int full_c = ChromaBlend(p, q, w, c + dy, column_of(x0 + dx), c, column_of(x0));
        const int split_c = ChromaBlend(p, q, w, c + q.o1y, column_of(x0 + q.o1x), c + q.o2y,
                                        column_of(x0 + q.o2x));
        const int low = p.Column(e == 0 ? Even(x0) : (x0 | 1));
        const int high = p.Column(e == 0 ? Even(x0) : (x0 | 1)) + nx;
        const auto chroma_at = [&](int row, int column, int value) {
          const int rr = p.Row(row);
          const int cc = p.Column(column);
          if (rr >= y0 && rr <= y0 + ny && cc >= low && cc <= high) {
            chroma[rr * p.stride + cc] = static_cast<std::uint8_t>(value);
          }
        };
        chroma_at(c, column_of(x0), split_c);
        chroma_at(c + q.py, column_of(q.rx), full_c);
      }
    }
  }
}

double CandidateCost(const Pictures& p, int x0, int y0, int dy, int dx, int nx, int ny, int w) {
  const Projection q = ProjectVectorQ14(y0, x0, dy, dx, w);
  const auto pc = [&](int x) { return Even(p.Column(x)); };
  double sum = 0;
  for (int c = y0; c < y0 + ny; ++c) {
    for (int i = 0; i < nx; ++i) {
      const int x = x0 + i;
      sum +=
          std::abs(p.Luma(p.first, c + q.o1y, x + q.o1x) - p.Luma(p.second, c + q.o2y, x + q.o2x)) +
          std::abs(p.Luma(p.first, c + dy, x + dx) - p.Luma(p.second, c, x));
      for (int e = 0; e < 2; ++e) {
        sum += std::abs(p.Pair(p.first, c + q.o1y, pc(x0 + 2 * i + q.o1x) + e) -
                        p.Pair(p.second, c + q.o2y, pc(x0 + 2 * i + q.o2x) + e)) +
               std::abs(p.Pair(p.first, c + dy, pc(x0 + 2 * i + dx) + e) -
                        p.Pair(p.second, c, pc(x0 + 2 * i) + e));
      }
    }
  }
  return sum;
}

}  // namespace

std::vector<Candidate> GatherCandidateVectors(const DspMotionVectorField& field, int r, int c,
                                              int mode, int blocks_per_row, int bottom_row,
                                              int rows) {
  enum Where { kOwn, kLeft, kRight, kUp, kBelow, kUpLeft, kUpRight, kBelowLeft, kBelowRight };
  const bool top = r == 0;
  const bool bottom = !top && r == bottom_row;
  const bool first = c == 0;
  const bool last = !first && c == blocks_per_row - 1;
  std::vector<Where> list;
  if (mode != 0) {
    if (top) {
      list = first  ? std::vector<Where>{kOwn, kRight, kBelow, kBelowRight}
             : last ? std::vector<Where>{kOwn, kLeft, kBelow, kBelowLeft}
                    : std::vector<Where>{kOwn, kLeft, kRight, kBelow, kBelowLeft, kBelowRight};
    } else if (bottom) {
      list = first  ? std::vector<Where>{kOwn, kUp, kUpRight, kRight}
             : last ? std::vector<Where>{kOwn, kLeft, kUp, kUpLeft}
                    : std::vector<Where>{kOwn, kLeft, kRight, kUp, kUpLeft, kUpRight};
    } else {
      list = first  ? std::vector<Where>{kOwn, kUp, kBelow, kRight, kUpRight, kBelowRight}
             : last ? std::vector<Where>{kOwn, kLeft, kUp, kBelow, kUpLeft, kBelowLeft}
                    : std::vector<Where>{kOwn,     kLeft,  kRight,     kUp,        kUpLeft,
                                         kUpRight, kBelow, kBelowLeft, kBelowRight};
    }
  } else {
    if (top) {
      list = first ? std::vector<Where>{kOwn} : std::vector<Where>{kOwn, kLeft};
    } else if (bottom) {
      list = first  ? std::vector<Where>{kOwn, kUp, kUpRight}
             : last ? std::vector<Where>{kOwn, kLeft, kUp}
                    : std::vector<Where>{kOwn, kLeft, kUp, kUpLeft, kUpRight};
    } else {
      list = first ? std::vector<Where>{kOwn, kUp, kUpRight} : std::vector<Where>{kOwn, kLeft, kUp};
    }
  }
  constexpr int kRow[] = {0, 0, 0, -1, 1, -1, -1, 1, 1};
  constexpr int kColumn[] = {0, -1, 1, 0, 0, -1, 1, -1, 1};
  std::vector<Candidate> candidates;
  for (Where where : list) {
    const int rr = r + kRow[where];
    const int cc = c + kColumn[where];
    // Only neighbours that exist: no row below the last, no column beyond the grid.
    if (rr < 0 || rr >= rows || cc < 0 || cc >= blocks_per_row) continue;
    const DspMotionVector& v = field.pVectors[rr * blocks_per_row + cc];
    candidates.push_back({v.lDy, v.lDx});
  }
  return candidates;
}

void DrawMotionVector(std::uint8_t* plane, int x0, int y0, int dy, int dx, int height, int width) {
  const auto put = [&](int row, int column, std::uint8_t value) {
    plane[row * width + column] = value;
  };
  for (int row : {std::max(y0 - 1, 0), y0, std::min(y0 + 1, height - 1)}) {
    for (int column : {std::max(x0 - 1, 0), x0, std::min(x0 + 1, width - 1)}) put(row, column, 0);
  }
  const auto inside = [&](int row, int column) {
    return row >= 0 && row < height && column >= 0 && column < width;
  };
  if (dx != 0 && dy != 0) {
    int previous = y0;
    for (int k = 0; k <= std::abs(dx); ++k) {
      const int column = dx > 0 ? x0 + k : x0 - k;
      const int row = y0 + static_cast<int>(std::trunc(static_cast<double>(k) * dy / std::abs(dx)));
      if (row != previous) {
        const int from = std::min(row, previous);
        const int to = std::max(row, previous);
        for (int rr = from; rr <= to; ++rr) {
          if (!inside(rr, column)) return;
          put(rr, column, 255);
        }
      }
      if (!inside(row, column)) return;
      put(row, column, 255);
      previous = row;
    }
  } else if (dx != 0) {
    for (int k = 0; k <= std::abs(dx); ++k) {
      const int column = dx > 0 ? x0 + k : x0 - k;
      if (!inside(y0, column)) return;
      put(y0, column, 255);
    }
  } else if (dy != 0) {
    for (int k = 0; k <= std::abs(dy); ++k) {
      const int row = dy > 0 ? y0 + k : y0 - k;
      if (!inside(row, x0)) return;
      put(row, x0, 255);
    }
  }
}

HResult InterpolateFrame(const DspFrameRateConvertParams& params) {
  const DspMotionVectorField* field = params.pField;
  if (field == nullptr || field->pVectors == nullptr || params.First.Buffer.pBuffer == nullptr ||
      params.Second.Buffer.pBuffer == nullptr || params.Output.Buffer.pBuffer == nullptr) {
    return imaging::kEInvalidArg;
  }
  const int height = static_cast<int>(params.Second.ulHeight);
  const int stride = static_cast<int>(params.Second.ulPrimaryStrideBytes);
  const int step_x = field->lStepX;
  const int step_y = field->lStepY;
  // The index r x B + c counts B = S / step blocks a row: another width would give one entry to
  // two blocks.
  if (height <= 0 || stride <= 0 || step_x <= 0 || step_y <= 0 || stride % step_x != 0 ||
      field->lBlockWidth <= 0 || field->lBlockHeight <= 0) {
    return imaging::kEInvalidArg;
  }
  const Pictures p{params.First.Buffer.pBuffer, params.Second.Buffer.pBuffer,
                   params.Output.Buffer.pBuffer, height, stride};
  const int w = params.lPhase;
  const int blocks_per_row = stride / step_x;
  const int full_rows = height / step_y;
  const int rows = (height + step_y - 1) / step_y;
  const bool reselect = (params.bFlags & 1) != 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < blocks_per_row; ++c) {
      const int x0 = c * step_x;
      const int y0 = r * step_y;
      DspMotionVector& v = field->pVectors[r * blocks_per_row + c];
      if (reselect && static_cast<std::uint32_t>(v.lCost) > params.ulReselectThreshold) {
        // The block's own vector first; ties and sums of 1,000,000 or more keep the earlier one.
        double best = 1000000.0;
        Candidate winner{v.lDy, v.lDx};
        for (const Candidate& candidate : GatherCandidateVectors(
                 *field, r, c, field->lCandidateMode, blocks_per_row, full_rows - 1, rows)) {
          const double sum = CandidateCost(p, x0, y0, candidate.dy, candidate.dx,
                                           field->lBlockWidth, field->lBlockHeight, w);
          if (sum < best) {
            best = sum;
            winner = candidate;
          }
        }
        v.lDy = winner.dy;
        v.lDx = winner.dx;
      }
      InterpolateBlock(p, x0, y0, w, v.lDy, v.lDx, field->lBlockWidth, field->lBlockHeight);
      if (params.bDrawVectors != 0) {
        DrawMotionVector(p.output, x0, y0, v.lDy, v.lDx, height, stride);
      }
    }
  }
  return imaging::kSOk;
}

}  // namespace scalvor
