// The line control of an image pair: which runs (passes over fields) a call makes, where each
// run's first source and destination lines lie, how lines step through memory (orientation,
// fields, dominance), the region's columns and widths, the band of output lines this call
// produces and the 16-byte split of lines for the vector kernels.

#ifndef MODULES_SCALVOR_LINE_CONTROL_H_
#define MODULES_SCALVOR_LINE_CONTROL_H_

#include <cstdint>

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

struct SubPixelEdgeCounts;

struct LCtrl {
  std::int32_t src_line_offset = 0;
  std::int32_t src_line_increment = 0;
  std::int32_t src_increment = 0;
  std::int32_t src_field_offset = 0;
  std::int32_t start_line_offset = 0;
  std::int32_t src_field_frame = 0;
  std::int32_t src_field_diminance_offset = 0;
  std::int32_t dst_increment = 0;
  std::int32_t dst_field_offset = 0;
  std::int32_t dst_field_frame = 0;
  std::int32_t dst_field_diminance_offset = 0;
  std::int32_t field = 0;
  std::int32_t line_step = 0;
  std::int32_t number_of_runs = 0;
  std::int32_t even_odd = 0;
  std::int32_t progressive_interlace = 0;
  std::int32_t src_stride_pixels = 0;
  std::int32_t dst_stride_pixels = 0;
  std::int32_t src_columns = 0;
  std::int32_t src_width = 0;
  std::int32_t src_stride = 0;
  std::int32_t dst_columns = 0;
  std::int32_t dst_width = 0;
  std::int32_t dst_stride = 0;
  std::int32_t src_image_height = 0;
  std::int32_t dst_image_height = 0;
  std::int32_t src_height = 0;
  std::int32_t dst_height = 0;
  std::int32_t src_line_start = 0;
  std::int32_t src_column_start = 0;
  std::int32_t dst_line_start = 0;
  std::int32_t dst_column_start = 0;
  std::int32_t src_preface = 0;
  std::int32_t src_residual = 0;
  std::int32_t src_prwidth = 0;
  std::int32_t dst_preface = 0;
  std::int32_t dst_residual = 0;
  std::int32_t dst_prwidth = 0;
  std::int32_t source_orientation_control_flag = 0;
  std::int32_t destination_orientation_control_flag = 0;
  std::int32_t src_column_start_offset = 0;
  std::int32_t src_line_start_offset = 0;
  std::int32_t dst_column_start_offset = 0;
  std::int32_t dst_line_start_offset = 0;
  std::int32_t band_lines = 0;
  std::int32_t band_index = 0;
  std::int32_t band_first_line = 0;
  std::int32_t band_count = 0;
  std::int32_t* src_line_table = nullptr;
  std::int32_t* src_phase_table = nullptr;
  std::uint8_t* src_line_ptr = nullptr;
  std::uint8_t* dst_line_ptr = nullptr;
  std::uint8_t* src_first_line_ptr = nullptr;
  std::uint8_t* dst_first_line_ptr = nullptr;
  std::uint8_t* src_end_line_ptr = nullptr;
  std::uint8_t* dst_end_line_ptr = nullptr;
  std::uint8_t* src_clamp = nullptr;
  std::uint8_t* dst_clamp = nullptr;
  std::int32_t field_phase_shift = 0;
  // The destination buffer's bytes, so that the dominance repair never leaves them.
  std::uint8_t* dst_buffer_begin = nullptr;
  std::uint8_t* dst_buffer_end = nullptr;
  // The source buffer's bytes, for HoldSourceLine.
  const std::uint8_t* src_buffer_begin = nullptr;
  const std::uint8_t* src_buffer_end = nullptr;

  bool FirstBand() const { return band_index == 0; }
  bool LastBand() const { return band_index + 1 >= band_count; }
};

// The stepping rule: add the run's increment, then hold the address at the clamp (from above
// for a top-down image, from below for a bottom-up one).
inline std::uint8_t* StepLine(std::uint8_t* line, std::int64_t increment, std::uint8_t* clamp,
                              std::int32_t orientation) {
  std::uint8_t* next = line + increment;
  if (orientation == 1) return next < clamp ? clamp : next;
  return next > clamp ? clamp : next;
}
inline std::uint8_t* ClampLine(std::uint8_t* line, std::uint8_t* clamp, std::int32_t orientation) {
  if (orientation == 1) return line < clamp ? clamp : line;
  return line > clamp ? clamp : line;
}

// A line held inside its buffer's lines on both sides. The clamp holds it on the side the run
// walks towards, as ClampLine does; a line can also lie the other way (a window or taps above a
// run's first line counted in frame lines while a run line of a frame read one field at a time
// spans two, an edge fade longer than the run), and is then held at the buffer's first line in
// memory (top-down) or its last (bottom-up).
inline std::uint8_t* HoldLine(const std::uint8_t* line, const std::uint8_t* clamp,
                              const std::uint8_t* buffer_begin, const std::uint8_t* buffer_end,
                              std::int32_t stride, std::int32_t column, std::int32_t orientation) {
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer_begin);
  const auto end = reinterpret_cast<std::uintptr_t>(buffer_end);
  const auto held_clamp = reinterpret_cast<std::uintptr_t>(clamp);
  const auto bytes = static_cast<std::uintptr_t>(stride);
  const auto offset = static_cast<std::uintptr_t>(column);
  auto held = reinterpret_cast<std::uintptr_t>(line);
  if (orientation == 1) {
    if (held < held_clamp) held = held_clamp;
    if (end >= bytes && held > end - bytes + offset) held = end - bytes + offset;
  } else {
    if (held > held_clamp) held = held_clamp;
    if (held < begin + offset) held = begin + offset;
  }
  return reinterpret_cast<std::uint8_t*>(held);
}
inline const std::uint8_t* HoldSourceLine(const LCtrl& l, const std::uint8_t* line,
                                          std::int32_t orientation) {
  return HoldLine(line, l.src_clamp, l.src_buffer_begin, l.src_buffer_end, l.src_stride,
                  l.src_column_start, orientation);
}
inline std::uint8_t* HoldDestinationLine(const LCtrl& l, const std::uint8_t* line,
                                         std::int32_t orientation) {
  return HoldLine(line, l.dst_clamp, l.dst_buffer_begin, l.dst_buffer_end, l.dst_stride,
                  l.dst_column_start, orientation);
}

// Clears and fills the record; writes 1 into a band count or number of 0.
void InitLineControl(DSP_BUFFER& pair, LCtrl& lctrl);
// Places the run's first lines and splits the line width at the 16-byte boundary.
void SetupLineControlRun(const DSP_BUFFER& pair, LCtrl& lctrl, int run);
// One entry per band line: the source line (counted from the run's first line) and, with
// phases, the Q14 weight of the line below it.
void BuildSourceLineTable(LCtrl& lctrl, std::int32_t step, int run, bool with_phases);
// When a dominance shift applies: the region's first line (first band) and the buffer's extreme
// line (last band) become copies of the lines two further in.
void FillDominanceGapLines(const LCtrl& lctrl);

// Parity rules of the run's first line (exposed for the tables of the tests).
std::int32_t AdjustedLineStart(std::int32_t start, int runs, std::uint32_t flags, bool source);

// The sub-pixel twins: regions in doubles, no bands.
void InitSubPixelLineControl(DSP_SUBPIXEL_BUFFER& pair, LCtrl& lctrl);
void InitSubPixelLineControlWithEdges(DSP_SUBPIXEL_BUFFER& pair, LCtrl& lctrl,
                                      const SubPixelEdgeCounts& counts);
void SetupSubPixelLineControlRun(const DSP_SUBPIXEL_BUFFER& pair, LCtrl& lctrl, int run);

// The eight soft-edge counts of a sub-pixel call: top, bottom, left, right, each first from
// dEdgeB then from dEdgeA.
struct SubPixelEdgeCounts {
  std::int32_t top_b = 0;
  std::int32_t top_a = 0;
  std::int32_t bottom_b = 0;
  std::int32_t bottom_a = 0;
  std::int32_t left_b = 0;
  std::int32_t left_a = 0;
  std::int32_t right_b = 0;
  std::int32_t right_a = 0;
};

}  // namespace scalvor

#endif  // MODULES_SCALVOR_LINE_CONTROL_H_
