// What the scaler engines share line by line: the horizontal stage (resampling with the colour
// conversion on the narrower line) and the vertical stage (a nearest line, or two lines blended
// by the output line's Q14 phase), with the produced lines cached while consecutive output lines
// map to the same source lines.

#ifndef MODULES_SCALVOR_ENGINE_LINES_H_
#define MODULES_SCALVOR_ENGINE_LINES_H_

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "Modules/Scalvor/kernels/blend_kernels.h"
#include "Modules/Scalvor/kernels/color_matrix_kernels.h"
#include "Modules/Scalvor/line_control.h"

namespace scalvor {

inline int HeadOf(const std::uint8_t* p, int bytes) {
  const int head = static_cast<int>((16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16);
  return head < bytes ? head : bytes;
}

// Blends upper and lower into out: upper x (16384 - phase) + lower x phase.
inline void BlendPhase(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out,
                       int phase, int bytes) {
  const int head = HeadOf(out, bytes);
  BlendLinesQ14(upper, lower, out, phase, 16384 - phase, head, (bytes - head) % 16, bytes);
}

// One source line into one output line of the destination width.
struct HorizontalStage {
  // Resamples src_width bytes into dst_width bytes; empty when the width is kept.
  std::function<void(const std::uint8_t* src, std::uint8_t* dst)> resample;
  const ColorMatrixQ14* matrix = nullptr;  // null: no conversion
  ColorMatrixLineKernel convert = nullptr;
  int src_width = 0;
  int dst_width = 0;
  int src_pixels = 0;
  int dst_pixels = 0;
  std::uint8_t* scratch_src = nullptr;  // src_width bytes (converting first)
  std::uint8_t* scratch_dst = nullptr;  // dst_width bytes (resampling first)

  // Everything but the resampler, from the engine's line control: the converter of the kernel
  // index, the line widths, the pixel counts (given: the sub-pixel line control leaves its column
  // counts at 0) and the two scratch lines.
  void SetLines(const LCtrl& l, int kernel_index, const ColorMatrixQ14* conversion, int src_count,
                int dst_count, std::uint8_t* src_scratch, std::uint8_t* dst_scratch) {
    matrix = conversion;
    convert = ColorMatrixLineTable[kernel_index];
    src_width = l.src_width;
    dst_width = l.dst_width;
    src_pixels = src_count;
    dst_pixels = dst_count;
    scratch_src = src_scratch;
    scratch_dst = dst_scratch;
  }

  // True when a line passes unchanged: the engines then read it in place.
  bool Identity() const { return !resample && matrix == nullptr; }

  void Run(const std::uint8_t* src, std::uint8_t* dst) const {
    if (!resample) {
      if (matrix != nullptr) {
        convert(src, dst, src_pixels, matrix);
      } else {
        std::memcpy(dst, src, static_cast<std::size_t>(dst_width));
      }
      return;
    }
    if (matrix == nullptr) {
      resample(src, dst);
    } else if (dst_width < src_width) {
      // The conversion runs on the narrower line.
      resample(src, scratch_dst);
      convert(scratch_dst, dst, dst_pixels, matrix);
    } else {
      convert(src, scratch_src, src_pixels, matrix);
      resample(scratch_src, dst);
    }
  }
};

// The constant Q14 steps of the uniform and sub-pixel engines: source width over destination
// width, and source lines over destination lines (field or frame counted) times the line
// increment, or the increment alone when the height is kept; held to 32 bits.
struct UniformSteps {
  std::int32_t horizontal;
  std::int32_t vertical;
};
inline UniformSteps UniformStepsOf(const LCtrl& l, bool height_changes) {
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const std::int32_t horizontal =
      clamp((static_cast<std::int64_t>(l.src_width) << 14) / l.dst_width);
  if (!height_changes) return {horizontal, l.src_line_increment << 14};
  return {horizontal, clamp(((static_cast<std::int64_t>(l.src_height) << 14) << l.src_field_frame) /
                            (static_cast<std::int64_t>(l.dst_height) << l.dst_field_frame) *
                            l.src_line_increment)};
}

// The vertical stage of one run: the caller names the source line(s) of each output line; lines
// are produced into two cached buffers (or read in place when the horizontal stage changes
// nothing).
class VerticalStage {
 public:
  // `produce(line, target)` makes the output-width line of source line `line`; `address(line)`
  // gives the line in memory for in-place use (only called when `in_place`).
  VerticalStage(std::function<void(int, std::uint8_t*)> produce,
                std::function<const std::uint8_t*(int)> address, bool in_place, int bytes,
                std::uint8_t* upper, std::uint8_t* lower)
      : produce_(std::move(produce)),
        address_(std::move(address)),
        in_place_(in_place),
        bytes_(bytes),
        upper_{upper},
        lower_{lower} {}

  void StartRun() {
    upper_.line = lower_.line = held_output_ = kNone;
    output_ = nullptr;
  }

  // Output lines come from the picture's bottom up: a blend's lower line is the one the line
  // below already made, so it is taken first and the upper one made beside it.
  void SetDescending(bool descending) { descending_ = descending; }

  // The output line from source line u alone: made straight in the output line, and copied from
  // there while the next output lines repeat the source line.
  void Nearest(int u, std::uint8_t* out) {
    if (in_place_) {
      std::memcpy(out, address_(u), Bytes());
    } else if (u == held_output_ && output_ != nullptr) {
      if (out != output_) std::memcpy(out, output_, Bytes());
    } else {
      produce_(u, out);
      held_output_ = u;
      output_ = out;
    }
  }

  // Straight into the output line, without caching.
  void Direct(int u, std::uint8_t* out) {
    if (in_place_) {
      std::memcpy(out, address_(u), Bytes());
    } else {
      produce_(u, out);
    }
  }

  // The blend of lines u and `lower` by phase (0: line u alone).
  void Linear(int u, int lower, int phase, std::uint8_t* out) {
    if (phase == 0) {
      std::memcpy(out, Claim(u, upper_, lower_), Bytes());
      return;
    }
    // The line a walk reaches first is the one the previous output line may have made.
    const std::uint8_t* a;
    const std::uint8_t* b;
    if (descending_) {
      b = Claim(lower, lower_, upper_);
      a = Beside(u, upper_, lower_);
    } else {
      a = Claim(u, upper_, lower_);
      b = Beside(lower, lower_, upper_);
    }
    BlendPhase(a, b, out, phase, bytes_);
  }

 private:
  static constexpr int kNone = -0x7FFFFFFF;
  struct Slot {
    std::uint8_t* buffer;
    int line = kNone;
  };
  std::size_t Bytes() const { return static_cast<std::size_t>(bytes_); }

  // Source line `line` in `mine`, taken over from `other` when that holds it.
  const std::uint8_t* Claim(int line, Slot& mine, Slot& other) {
    if (in_place_) return address_(line);
    if (line != mine.line) {
      if (line == other.line) {
        std::swap(mine, other);
      } else {
        produce_(line, mine.buffer);
        mine.line = line;
      }
    }
    return mine.buffer;
  }
  // Source line `line` where it is held, else made in `mine`, leaving `other` as it is.
  const std::uint8_t* Beside(int line, Slot& mine, const Slot& other) {
    if (in_place_) return address_(line);
    if (line == other.line) return other.buffer;
    if (line != mine.line) {
      produce_(line, mine.buffer);
      mine.line = line;
    }
    return mine.buffer;
  }

  std::function<void(int, std::uint8_t*)> produce_;
  std::function<const std::uint8_t*(int)> address_;
  bool in_place_;
  int bytes_;
  Slot upper_;
  Slot lower_;
  int held_output_ = kNone;
  std::uint8_t* output_ = nullptr;
  bool descending_ = false;
};

}  // namespace scalvor

#endif  // MODULES_SCALVOR_ENGINE_LINES_H_
