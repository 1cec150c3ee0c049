/*
 * Turns a pair of image descriptions into what a line walk needs: the lines to visit, the number
 * of runs, the byte steps, and where each pointer starts and stops. An Init function resets the
 * LCtrl record, picks a run-table row from the buffer types and interlace modes, and clips the
 * regions. A Setup function then derives the pointers of one run from that record and may be
 * called again for the next. The integer and sub-pixel forms share the table and the per-side
 * pointer set-up but round their regions differently.
 */
#include "Modules/Scalvor/line_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Scalvor/pixel_formats.h"

namespace scalvor {
namespace {

using imaging::DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP;
using imaging::DSP_BUFFER_IN_FIELD2_DOMINANCE;
using imaging::DSP_BUFFER_OUT_FIELD2_DOMINANCE;
using imaging::DSP_BUFFER_PROCESS_FIELDA;
using imaging::DSP_BUFFER_PROCESS_FIELDB;

// One row of the run table.
struct RunRow {
  // Line offsets and line increments count lines; the other increments and the field offsets count
  // bytes. In the table src_field_offset is src_line_offset times the source stride, so the two
  // have to change together.
  std::int32_t src_line_offset = 0, src_line_increment = 0, src_increment = 0, src_field_offset = 0;
  std::int32_t dst_increment = 0, dst_field_offset = 0;
  std::int32_t line_step = 0, number_of_runs = 0, field = 0;
  std::int32_t src_field_frame = 0, dst_field_frame = 0;
  // even_odd masks source line indexes: -1 keeps an index, -2 drops its low bit so that alternate
  // lines are read. progressive_interlace is 1 in exactly the rows with the -2 mask, and lowers
  // the last line BuildSourceLineTable may pick.
  std::int32_t even_odd = 0, progressive_interlace = 0;
  std::int32_t dominance_shift_up[2] = {0, 0};  // (source, destination) with the shift-up flag
  std::int32_t dominance_down[2] = {0, 0};      // without it
};

struct Geometry {
  std::int32_t type_in, type_out, interlace_in, interlace_out;
  std::int32_t stride_in, stride_out;
  std::int32_t height_in, height_out;  // region heights (spans for the sub-pixel twins)
};

// Type 2 is handled as a frame of both fields, types 0 and 1 as a single field. In a frame,
// interlace 3 puts the second field after the first, half the height on; in the lower modes the
// fields alternate, so one field is walked two strides at a time. Types with no branch give the
// all-zero row, which has no runs.
RunRow SelectRunRow(const Geometry& g) {
  const std::int32_t tI = g.type_in, tO = g.type_out, iI = g.interlace_in, iO = g.interlace_out;
  const std::int32_t sI = g.stride_in, sO = g.stride_out;
  // For a 480-line region with a stride of 1920 bytes the half height is 240, so the second field
  // of a frame stored in halves begins 240 x 1920 = 460800 bytes in.
  const std::int32_t hI = g.height_in >> 1, hO = g.height_out >> 1;
  RunRow r;
  const auto set = [&r](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                        std::int32_t e, std::int32_t f, std::int32_t step, std::int32_t runs,
                        std::int32_t field, std::int32_t sff, std::int32_t dff, std::int32_t eo,
                        std::int32_t pi) {
    r.src_line_offset = a, r.src_line_increment = b, r.src_increment = c, r.src_field_offset = d;
    r.dst_increment = e, r.dst_field_offset = f;
    r.line_step = step, r.number_of_runs = runs, r.field = field;
    r.src_field_frame = sff, r.dst_field_frame = dff, r.even_odd = eo, r.progressive_interlace = pi;
  };
  const auto dominance = [&r](std::int32_t s_src, std::int32_t s_dst, std::int32_t d_src,
                              std::int32_t d_dst) {
    r.dominance_shift_up[0] = s_src, r.dominance_shift_up[1] = s_dst;
    r.dominance_down[0] = d_src, r.dominance_down[1] = d_dst;
  };
  const bool field_in = tI == 0 || tI == 1;
  const bool field_out = tO == 0 || tO == 1;
  if (field_in && field_out) {
    set(0, 1, sI, 0, sO, 0, 1, 1, 0, 0, 0, -1, 0);
  } else if (field_in && tO == 2) {
    // An output mode outside 0 to 3 gets the zero row. Its line_step of 0 would divide by zero in
    // SetBands, which therefore raises the step to at least 1.
    if (iO < 0 || iO > 3) return RunRow{};
    const bool halves = iO == 3;
    // One field fills half of the frame's lines, hence a single run with line_step 2. Type 1 also
    // carries the destination offset of its lines, one stride or half the height, which
    // SetupLineControlRun multiplies by the run number.
    if (tI == 0) {
      set(0, 1, sI, 0, halves ? sO : 2 * sO, 0, 2, 1, 0, 1, 0, -1, 0);
      dominance(sI, sO, 0, sO);
    } else {
      set(0, 1, sI, 0, halves ? sO : 2 * sO, halves ? hO * sO : sO, 2, 1, 1, 1, 0, -1, 0);
      dominance(0, 0, 0, 2 * sO);
    }
  } else if (tI == 2 && field_out) {
    // Modes 0 to 2 step two strides through the frame, mode 3 one stride because its fields are
    // contiguous. Modes 0 and 1 also mask the line index with -2, so a scaled index falls back to
    // a line of the same field: 7 becomes 6.
    if (tO == 0) {
      if (iI < 2) {
        set(0, 2, 2 * sI, 0, sO, 0, 1, 1, 0, 0, 1, -2, 1);
      } else if (iI == 2) {
        set(0, 2, 2 * sI, 0, sO, 0, 1, 1, 0, 0, 1, -1, 0);
      } else {
        set(0, 1, sI, 0, sO, 0, 1, 1, 0, 0, 1, -1, 0);
      }
      dominance(2 * sI, 0, 0, 0);
    } else {
      if (iI < 2) {
        set(1, 2, 2 * sI, sI, sO, 0, 1, 1, 1, 0, 1, -2, 1);
      } else if (iI == 2) {
        set(1, 2, 2 * sI, sI, sO, 0, 1, 1, 1, 0, 1, -1, 0);
      } else {
        set(hI, 1, sI, hI * sI, sO, 0, 1, 1, 1, 0, 1, -1, 0);
      }
      dominance(sI, 0, sO, sO);
    }
  } else if (tI == 2 && tO == 2) {
    if (iI < 0 || iO < 0 || ((iI << 2) | iO) > 15) return RunRow{};
    const bool halves_out = iO == 3;
    if (iI == 0 || iI == 1) {
      set(1, 2, 2 * sI, sI, halves_out ? sO : 2 * sO, halves_out ? hO * sO : sO, 2, 2, 0, 0, 0, -2,
          1);
    } else if (iI == 2) {
      // Alternating lines in and out make a plain line-for-line walk in one run. Writing halves
      // has to part the fields, so it takes two runs over alternate source lines.
      if (halves_out) {
        set(1, 2, 2 * sI, sI, sO, hO * sO, 2, 2, 0, 0, 0, -1, 0);
      } else {
        set(0, 1, sI, 0, sO, 0, 1, 1, 0, 0, 0, -1, 0);
      }
    } else {
      set(hI, 1, sI, hI * sI, halves_out ? sO : 2 * sO, halves_out ? hO * sO : sO, 2, 2, 0, 0, 0,
          -1, 0);
    }
    // Shifting up moves the source one line on, shifting down moves the destination one line on.
    // ApplyRow uses these byte offsets just when the two dominance flags differ.
    dominance(sI, 0, 0, sO);
  }
  return r;
}

void ApplyRow(const RunRow& row, std::uint32_t flags, LCtrl& l) {
  l.src_line_offset = row.src_line_offset;
  l.src_line_increment = row.src_line_increment;
  l.src_increment = row.src_increment;
  l.src_field_offset = row.src_field_offset;
  l.dst_increment = row.dst_increment;
  l.dst_field_offset = row.dst_field_offset;
  l.line_step = row.line_step;
  l.number_of_runs = row.number_of_runs;
  l.field = row.field;
  l.src_field_frame = row.src_field_frame;
  l.dst_field_frame = row.dst_field_frame;
  l.even_odd = row.even_odd;
  l.progressive_interlace = row.progressive_interlace;
  const bool in_dominance = (flags & DSP_BUFFER_IN_FIELD2_DOMINANCE) != 0;
  const bool out_dominance = (flags & DSP_BUFFER_OUT_FIELD2_DOMINANCE) != 0;
  // Equal dominance on both sides needs no shift, so the offsets keep their reset values;
  // FillDominanceGapLines takes two zero offsets as nothing to patch.
  if (in_dominance != out_dominance) {
    const std::int32_t* pair = (flags & DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP) != 0
                                   ? row.dominance_shift_up
                                   : row.dominance_down;
    l.src_field_diminance_offset = pair[0];
    l.dst_field_diminance_offset = pair[1];
  }
}

bool FieldSelected(std::uint32_t flags) {
  return (flags & (DSP_BUFFER_PROCESS_FIELDA | DSP_BUFFER_PROCESS_FIELDB)) != 0;
}

// One field of an interlaced frame pair processed alone: one run.
void LimitRunsToChosenField(const Geometry& g, std::uint32_t flags, LCtrl& l) {
  const bool a = (flags & DSP_BUFFER_PROCESS_FIELDA) != 0;
  const bool b = (flags & DSP_BUFFER_PROCESS_FIELDB) != 0;
  // The table gives these layouts two runs, one per field. Exactly one chosen field cuts them to
  // one; both flags or neither leave the two runs in place.
  if (g.type_in == 2 && g.type_out == 2 && g.interlace_in < 2 && g.interlace_in >= 0 &&
      g.interlace_out >= 0 && g.interlace_out < 3 && a != b) {
    l.number_of_runs = 1;
  }
}

// Lines of one run each band produces: the run's lines split evenly, the last band taking every
// line the others leave, so that no band count loses a line and no two bands share one.
void SetBands(DSP_BUFFER& pair, LCtrl& l) {
  // Zero counts as unset, and the defaults are written back into the caller's pair, which is why
  // it is not const. A band number above the count is taken as the last band.
  if (pair.ulBandCount == 0) pair.ulBandCount = 1;
  if (pair.ulBandNumber == 0) pair.ulBandNumber = 1;
  const std::uint32_t count = pair.ulBandCount;
  const std::uint32_t number = std::min(pair.ulBandNumber, count);
  l.band_count = static_cast<std::int32_t>(count);
  l.band_index = static_cast<std::int32_t>(number - 1);
  const std::int32_t step = std::max(l.line_step, 1);
  const std::int32_t run_lines = (std::max(l.dst_height, 0) + step - 1) / step;
  l.band_lines = static_cast<std::int32_t>(static_cast<std::uint32_t>(run_lines) / count);
  l.band_first_line = l.band_lines * l.band_index;
  if (number == count) l.band_lines = run_lines - l.band_first_line;
  if (l.band_first_line + l.band_lines > l.dst_image_height) {
    l.band_lines = std::max(0, l.dst_image_height - l.band_first_line);
  }
}

// Moves the start on by one line or leaves it, never back: 7 becomes 8 when even parity is wanted
// and stays 7 when odd is.
void MakeParity(std::int32_t& start, bool odd) {
  if (((start & 1) != 0) != odd) start += 1;
}

// The sub-pixel region extent: its first whole unit and the units up to its end.
struct Extent {
  std::int32_t start;
  std::int32_t span;
};
// `cover_partial`: a region that ends inside a unit covers that unit, one that ends on a unit
// boundary does not reach into the next (the copies and filters); otherwise the extent ends at
// the last whole unit (the scaler engines, which place partial units by their phases).
Extent SubPixelExtent(double origin, double size, double extra, std::uint32_t limit,
                      bool cover_partial) {
  // A region at 10.5 of size 4.2 starts at unit 10 and ends at 14.7: covering partial units gives
  // end 15 and span 5, truncating gives end 14 and span 4. With size 3.5 the end is exactly 14 and
  // both give span 4.
  const double first = std::trunc(origin);
  const double end =
      cover_partial ? std::ceil(origin + size + extra) : std::trunc(origin + size + extra);
  std::int64_t span = static_cast<std::int64_t>(end - first);
  const std::int64_t start = static_cast<std::int64_t>(first);
  // An origin beyond the limit makes the clipped span negative; the max below turns that into an
  // empty extent.
  if (start + span > static_cast<std::int64_t>(limit))
    span = static_cast<std::int64_t>(limit) - start;
  return {static_cast<std::int32_t>(start),
          static_cast<std::int32_t>(std::max<std::int64_t>(span, 0))};
}

}  // namespace

// With two runs and equal dominance both sides start on an even line. When dominance differs they
// get opposite parity: shifting up starts the source on an odd line and the destination on an even
// one, otherwise the reverse. With one run `source` plays no part, and a start with no field
// chosen is returned as given.
std::int32_t AdjustedLineStart(std::int32_t start, int runs, std::uint32_t flags, bool source) {
  const bool d_in = (flags & DSP_BUFFER_IN_FIELD2_DOMINANCE) != 0;
  const bool d_out = (flags & DSP_BUFFER_OUT_FIELD2_DOMINANCE) != 0;
  const bool shift_up = (flags & DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP) != 0;
  const bool a = (flags & DSP_BUFFER_PROCESS_FIELDA) != 0;
  const bool b = (flags & DSP_BUFFER_PROCESS_FIELDB) != 0;
  if (runs == 2) {
    if (d_in == d_out) {
      MakeParity(start, false);
    } else if (shift_up) {
      MakeParity(start, source);
    } else {
      MakeParity(start, !source);
    }
    return start;
  }
  // This works out as the output's dominance when shifting up and the input's otherwise. True puts
  // field A on odd lines and B on even ones: with input dominance alone and no shift-up, a field A
  // start of 10 becomes 11.
  const bool parity_a = d_in != (shift_up && d_in != d_out);
  if (a && b) return start + 1;
  if (a) MakeParity(start, parity_a);
  if (b) MakeParity(start, !parity_a);
  return start;
}

// Has to run before SetupLineControlRun, which reads the clipped heights, column starts and field
// offsets left here. The bytes per pixel come from the input format and serve both sides.
void InitLineControl(DSP_BUFFER& pair, LCtrl& l) {
  l = LCtrl{};
  const std::uint32_t flags = pair.ulFlags;
  l.field_phase_shift =
      FieldSelected(flags) && pair.In.eInterlace == 0 && pair.Out.eInterlace == 0 ? 1 : 0;
  // The table gets the region heights as given, before the clipping below, so a second field
  // stored in halves is placed by half the region's stated height.
  const Geometry g{pair.In.Buffer.eBufferType,
                   pair.Out.Buffer.eBufferType,
                   pair.In.eInterlace,
                   pair.Out.eInterlace,
                   static_cast<std::int32_t>(pair.In.ulPrimaryStrideBytes),
                   static_cast<std::int32_t>(pair.Out.ulPrimaryStrideBytes),
                   static_cast<std::int32_t>(pair.In.Buffer.Region.ulHeight),
                   static_cast<std::int32_t>(pair.Out.Buffer.Region.ulHeight)};
  ApplyRow(SelectRunRow(g), flags, l);
  LimitRunsToChosenField(g, flags, l);

  // A format with zero bytes per pixel must not reach the division. The byte widths further down
  // are multiplied by the same value and so become zero.
  const std::uint32_t bpp = BytesPerPixel(pair.In.ePixelFormat);
  if (bpp != 0) {
    l.src_stride_pixels = static_cast<std::int32_t>(pair.In.ulPrimaryStrideBytes / bpp);
    l.dst_stride_pixels = static_cast<std::int32_t>(pair.Out.ulPrimaryStrideBytes / bpp);
  }
  const bool even =
      pair.In.ePixelFormat == imaging::kUYVY16I || pair.In.ePixelFormat == imaging::kYUYV16I;
  const auto columns = [&](const imaging::DspImage& image, std::int32_t stride_pixels,
                           std::int32_t& start, std::int32_t& count) {
    // A 4:2:2 group holds two pixels, so offset and width round down to even values: column 5 with
    // width 7 becomes column 4 with width 6. The clip is against the stride, which keeps a line
    // from running into the next, and is done in 64 bits so that the sum cannot wrap.
    std::int64_t x = image.Buffer.Region.ptOffset.x;
    std::int64_t w = image.Buffer.Region.ulWidth;
    if (even) {
      x &= ~std::int64_t{1};
      w &= ~std::int64_t{1};
    }
    if (x + w > stride_pixels) w = stride_pixels - x;
    start = static_cast<std::int32_t>(x);
    count = static_cast<std::int32_t>(std::max<std::int64_t>(w, 0));
  };
  const auto lines = [](const imaging::DspImage& image) {
    const std::uint32_t y = static_cast<std::uint32_t>(image.Buffer.Region.ptOffset.y);
    std::uint32_t h = image.Buffer.Region.ulHeight;
    // The second test catches a sum that wraps past 32 bits. A region starting below the image
    // yields a value that is negative once read as signed: offset 100 in a 90-line image gives
    // -10, which the max at the use raises to 0.
    if (y + h > image.ulHeight || y + h < y) h = image.ulHeight - y;
    return static_cast<std::int32_t>(h);
  };
  std::int32_t x = 0;
  columns(pair.In, l.src_stride_pixels, x, l.src_columns);
  l.src_width = l.src_columns * static_cast<std::int32_t>(bpp);
  l.src_column_start = x * static_cast<std::int32_t>(bpp);
  l.src_line_start = pair.In.Buffer.Region.ptOffset.y;
  l.src_height = std::max(lines(pair.In), 0);
  l.src_image_height = static_cast<std::int32_t>(pair.In.ulHeight);
  l.src_stride = static_cast<std::int32_t>(pair.In.ulPrimaryStrideBytes);
  columns(pair.Out, l.dst_stride_pixels, x, l.dst_columns);
  l.dst_width = l.dst_columns * static_cast<std::int32_t>(bpp);
  l.dst_column_start = x * static_cast<std::int32_t>(bpp);
  l.dst_line_start = pair.Out.Buffer.Region.ptOffset.y;
  l.dst_height = std::max(lines(pair.Out), 0);
  l.dst_image_height = static_cast<std::int32_t>(pair.Out.ulHeight);
  l.dst_stride = static_cast<std::int32_t>(pair.Out.ulPrimaryStrideBytes);
  // Comes last because the split needs line_step from the table and the clipped destination
  // height.
  SetBands(pair, l);
}

namespace {

// The source or destination half of the run set-up; `subpixel` applies the twins' rules.
struct Side {
  // The pointer members lead into the LCtrl record, so that SetupSide can fill source or
  // destination fields with one body. Callers fill this struct by position, so a reordered member
  // needs the same change in each call.
  const imaging::DspImage* image;
  std::int32_t stride;
  std::int32_t column_start;
  std::int32_t* line_start;
  std::int32_t dominance;
  std::int32_t* increment;
  std::int32_t* flag;
  std::uint8_t** line_ptr;
  std::uint8_t** first_line_ptr;
  std::uint8_t** end_line_ptr;
  std::uint8_t** clamp;
};

// Places one side's line pointer on the first line to visit and its clamp on the last line in the
// direction of the walk. Orientation 1 is walked from the buffer's last line towards its start;
// the flag, 1 or -1, lets later offsets take the same sign.
void SetupSide(const Side& s, int runs, std::uint32_t flags, bool source, bool subpixel,
               std::int32_t bottom_up_start, bool pull_clamp) {
  const imaging::DspImage& image = *s.image;
  std::uint8_t* buffer = image.Buffer.pBuffer;
  const std::int64_t stride = s.stride;
  if (image.eImageOrientation != 1) {
    *s.flag = 1;
    // The integer form reads the start from the region each time. The sub-pixel form reads it from
    // the record, which is overwritten below with the adjusted value, so its caller has to restore
    // it between runs.
    std::int32_t start = subpixel ? *s.line_start : image.Buffer.Region.ptOffset.y;
    // These mark the region's own first line, before any parity move, and the buffer's last line.
    // The sub-pixel form leaves both untouched, and FillDominanceGapLines skips a null one.
    if (!subpixel) {
      *s.first_line_ptr = buffer + start * stride + s.column_start;
      *s.end_line_ptr = buffer + image.Buffer.ulBytes - stride + s.column_start;
    }
    *s.clamp = buffer + static_cast<std::int64_t>(image.Buffer.ulBytes) - stride + s.column_start;
    const std::int32_t adjusted = AdjustedLineStart(start, runs, flags, source);
    // In the integer form a start already moved for parity takes no dominance offset on top;
    // otherwise the two shifts would add up.
    const bool unchanged = adjusted == start;
    *s.line_start = adjusted;
    *s.line_ptr =
        buffer + adjusted * stride + s.column_start + ((subpixel || unchanged) ? s.dominance : 0);
    if (pull_clamp) *s.clamp -= stride;
  } else {
    *s.flag = -1;
    const std::int32_t start = bottom_up_start;
    std::uint8_t* last = buffer + static_cast<std::int64_t>(image.Buffer.ulBytes) - stride;
    if (!subpixel) {
      *s.first_line_ptr = last + s.column_start - start * stride;
      *s.end_line_ptr = buffer + s.column_start;
    }
    *s.clamp = buffer + s.column_start;
    const std::int32_t adjusted = AdjustedLineStart(start, runs, flags, source);
    const bool unchanged = adjusted == start;
    *s.line_start = adjusted;
    *s.line_ptr =
        last + s.column_start - adjusted * stride - ((subpixel || unchanged) ? s.dominance : 0);
    // The sign is tested because this may be called once per run on the same record: a plain
    // negation would turn the walk round again in the second run.
    if (*s.increment > 0) *s.increment = -*s.increment;
    if (pull_clamp) *s.clamp += stride;
  }
}

// Splits a line at the source's next 16-byte boundary. A source address ending in hexadecimal 5
// and a width of 100 give a preface of 11, then 89 bytes with a residual of 9. The outer modulo
// turns 16 into 0 for an aligned pointer. The destination takes the source's preface, so its own
// blocks may be unaligned.
void SplitAtBoundary(LCtrl& l) {
  l.src_preface =
      static_cast<std::int32_t>((16 - reinterpret_cast<std::uintptr_t>(l.src_line_ptr) % 16) % 16);
  l.src_prwidth = l.src_width - l.src_preface;
  l.src_residual = l.src_prwidth & 15;
  l.dst_preface = l.src_preface;
  l.dst_prwidth = l.dst_width - l.src_preface;
  l.dst_residual = l.dst_prwidth & 15;
}

}  // namespace

void SetupLineControlRun(const DSP_BUFFER& pair, LCtrl& l, int run) {
  const std::uint32_t flags = pair.ulFlags;
  // A bottom-up region's first line counts from the picture's top over the lines InitLineControl
  // kept inside the image: a frame region rounded up to whole field pairs may end a line below
  // the image, and counting that line would start the walk past the buffer's last line.
  const std::int32_t src_bottom_up_start =
      static_cast<std::int32_t>(pair.In.ulHeight - static_cast<std::uint32_t>(l.src_height) -
                                static_cast<std::uint32_t>(pair.In.Buffer.Region.ptOffset.y));
  const std::int32_t dst_bottom_up_start =
      static_cast<std::int32_t>(pair.Out.ulHeight - static_cast<std::uint32_t>(l.dst_height) -
                                static_cast<std::uint32_t>(pair.Out.Buffer.Region.ptOffset.y));
  SetupSide({&pair.In, l.src_stride, l.src_column_start, &l.src_line_start,
             l.src_field_diminance_offset, &l.src_increment, &l.source_orientation_control_flag,
             &l.src_line_ptr, &l.src_first_line_ptr, &l.src_end_line_ptr, &l.src_clamp},
            l.number_of_runs, flags, true, false, src_bottom_up_start, false);
  SetupSide(
      {&pair.Out, l.dst_stride, l.dst_column_start, &l.dst_line_start, l.dst_field_diminance_offset,
       &l.dst_increment, &l.destination_orientation_control_flag, &l.dst_line_ptr,
       &l.dst_first_line_ptr, &l.dst_end_line_ptr, &l.dst_clamp},
      l.number_of_runs, flags, false, false, dst_bottom_up_start, false);
  // SetupSide has just rebuilt the pointer, so the offset does not pile up over repeated calls.
  // Run 0 adds nothing, and the flag reverses the offset for a bottom-up image.
  l.src_line_ptr +=
      static_cast<std::int64_t>(l.src_field_offset) * l.source_orientation_control_flag * run;
  l.dst_line_ptr +=
      static_cast<std::int64_t>(l.dst_field_offset) * l.destination_orientation_control_flag * run;
  l.dst_buffer_begin = pair.Out.Buffer.pBuffer;
  l.dst_buffer_end = pair.Out.Buffer.pBuffer + pair.Out.Buffer.ulBytes;
  l.src_buffer_begin = pair.In.Buffer.pBuffer;
  l.src_buffer_end = pair.In.Buffer.pBuffer + pair.In.Buffer.ulBytes;
  // Follows the field offset because the preface depends on the final source address.
  SplitAtBoundary(l);
}

void BuildSourceLineTable(LCtrl& l, std::int32_t step, int run, bool with_phases) {
  // The highest index the table may hold. With progressive_interlace 1 a 1080-line image gives
  // 1078 in run 0 and 1079 in run 1, the last line of each field.
  const std::int32_t cap = l.src_image_height + run - (1 << l.progressive_interlace);
  // A Q14 source position, started at the band's first line so that a band gets the same entries
  // as a single pass over the run. A step of 24576 is 1.5 lines: positions 0, 1.5, 3 and 4.5 give
  // indexes 0, 1, 3, 4 with mask -1 and 0, 0, 2, 4 with mask -2.
  std::int64_t pos = static_cast<std::int64_t>(l.band_first_line) * step;
  for (std::int32_t i = 0; i < l.band_lines; ++i) {
    std::int32_t index = static_cast<std::int32_t>(pos >> 14) & l.even_odd;
    if (index > cap) index = cap;
    l.src_line_table[i] = index;
    if (with_phases) {
      l.src_phase_table[i] = static_cast<std::int32_t>(pos >> l.field_phase_shift) & 16383;
    }
    pos += step;
  }
}

// Has to run after the output lines are written, since it copies finished ones. The donor lies two
// lines further in, which keeps the parity and so the field where lines alternate.
void FillDominanceGapLines(const LCtrl& l) {
  if (l.src_field_diminance_offset == 0 && l.dst_field_diminance_offset == 0) return;
  if (l.dst_width <= 0) return;
  const std::int64_t two =
      2 * static_cast<std::int64_t>(l.dst_stride) * l.destination_orientation_control_flag;
  // Applied to target and donor alike, so a donor two lines on that falls outside a very short
  // buffer cancels the copy.
  const auto inside = [&](const std::uint8_t* p) {
    return p >= l.dst_buffer_begin && p + l.dst_width <= l.dst_buffer_end;
  };
  const auto copy = [&](std::uint8_t* to, const std::uint8_t* from) {
    if (to != nullptr && inside(to) && inside(from) && to != from) {
      std::memmove(to, from, static_cast<std::size_t>(l.dst_width));
    }
  };
  // Band calls share the destination: only the first band repairs the region's first line and
  // only the last one the buffer's extreme line.
  if (l.FirstBand() && l.dst_first_line_ptr != nullptr) {
    copy(l.dst_first_line_ptr, l.dst_first_line_ptr + two);
  }
  if (l.LastBand() && l.dst_end_line_ptr != nullptr) {
    copy(l.dst_end_line_ptr, l.dst_end_line_ptr - two);
  }
}

// ---- sub-pixel twins --------------------------------------------------------------------------

namespace {

// `counts` selects the rounding as well as the size: null covers partial units, while edge counts
// truncate the extents and lengthen the destination by the edge lines and columns.
void InitSubPixel(DSP_SUBPIXEL_BUFFER& pair, LCtrl& l, const SubPixelEdgeCounts* counts) {
  l = LCtrl{};
  const std::uint32_t flags = pair.ulFlags;
  l.field_phase_shift =
      FieldSelected(flags) && pair.In.eInterlace == 0 && pair.Out.eInterlace == 0 ? 1 : 0;
  const bool cover = counts == nullptr;
  const auto& ri = pair.In.Buffer.Region;
  const auto& ro = pair.Out.Buffer.Region;
  const double out_height_edges =
      counts != nullptr ? static_cast<double>(counts->top_b) + counts->bottom_b : 0.0;
  const double out_width_edges =
      counts != nullptr ? static_cast<double>(counts->left_b) + counts->right_b : 0.0;
  const Extent in_lines = SubPixelExtent(ri.ptOffset.y, ri.ulHeight, 0.0, pair.In.ulHeight, cover);
  const Extent out_lines =
      SubPixelExtent(ro.ptOffset.y, ro.ulHeight, out_height_edges, pair.Out.ulHeight, cover);
  const Geometry g{pair.In.Buffer.eBufferType,
                   pair.Out.Buffer.eBufferType,
                   pair.In.eInterlace,
                   pair.Out.eInterlace,
                   static_cast<std::int32_t>(pair.In.ulPrimaryStrideBytes),
                   static_cast<std::int32_t>(pair.Out.ulPrimaryStrideBytes),
                   in_lines.span,
                   out_lines.span};
  ApplyRow(SelectRunRow(g), flags, l);
  LimitRunsToChosenField(g, flags, l);
  // The table steps the source two strides here; when the whole-line heights differ the step is
  // halved to one stride. Heights of 100.2 and 100.9 count as equal because their fractions are
  // dropped first.
  if (g.type_in == 2 && g.type_out == 2 && g.interlace_in >= 0 && g.interlace_in < 2 &&
      g.interlace_out >= 0 && g.interlace_out < 3 &&
      std::trunc(ri.ulHeight) != std::trunc(ro.ulHeight)) {
    l.src_increment = l.src_increment / 2;
  }
  const std::int32_t bpp = static_cast<std::int32_t>(BytesPerPixel(pair.In.ePixelFormat));
  const bool even =
      pair.In.ePixelFormat == imaging::kUYVY16I || pair.In.ePixelFormat == imaging::kYUYV16I;
  const auto columns = [&](const imaging::DspSubPixelImage& image, double edges,
                           std::int32_t& start, std::int32_t& width) {
    // The clip here is against the image width, not the stride as in the integer form.
    Extent e = SubPixelExtent(image.Buffer.Region.ptOffset.x, image.Buffer.Region.ulWidth, edges,
                              image.ulWidth, cover);
    if (even) {
      e.start &= ~1;
      e.span &= ~1;
    }
    start = e.start * bpp;
    width = e.span * bpp;
  };
  columns(pair.In, 0.0, l.src_column_start, l.src_width);
  columns(pair.Out, out_width_edges, l.dst_column_start, l.dst_width);
  l.src_line_start = in_lines.start;
  l.src_height = in_lines.span;
  l.dst_line_start = out_lines.start;
  l.dst_height = out_lines.span;
  l.src_stride = static_cast<std::int32_t>(pair.In.ulPrimaryStrideBytes);
  l.dst_stride = static_cast<std::int32_t>(pair.Out.ulPrimaryStrideBytes);
  // The part of an origin that the extent drops, in Q14: 10.25 gives 4096.
  const auto fraction = [](double v) {
    return static_cast<std::int32_t>(std::trunc((v - std::trunc(v)) * 16384.0));
  };
  l.src_column_start_offset = fraction(ri.ptOffset.x);
  l.src_line_start_offset = fraction(ri.ptOffset.y);
  l.dst_column_start_offset = fraction(ro.ptOffset.x);
  l.dst_line_start_offset = fraction(ro.ptOffset.y);
  // With edge counts and an odd whole column the offset is measured to the next column instead:
  // 5.25 gives 12288, not 4096, and exactly 5 gives 16384, a full unit.
  if (counts != nullptr && (static_cast<std::int64_t>(std::trunc(ro.ptOffset.x)) & 1) != 0) {
    l.dst_column_start_offset = static_cast<std::int32_t>(
        std::trunc((1.0 - (ro.ptOffset.x - std::trunc(ro.ptOffset.x))) * 16384.0));
  }
  l.band_count = 1;
}

}  // namespace

void InitSubPixelLineControl(DSP_SUBPIXEL_BUFFER& pair, LCtrl& l) {
  InitSubPixel(pair, l, nullptr);
}

void InitSubPixelLineControlWithEdges(DSP_SUBPIXEL_BUFFER& pair, LCtrl& l,
                                      const SubPixelEdgeCounts& counts) {
  InitSubPixel(pair, l, &counts);
}

// Here `run` affects nothing but the clamps; the line pointers come out the same for either run,
// and the field offsets stay in the record without being added.
void SetupSubPixelLineControlRun(const DSP_SUBPIXEL_BUFFER& pair, LCtrl& l, int run) {
  const std::uint32_t flags = pair.ulFlags;
  const bool a = (flags & DSP_BUFFER_PROCESS_FIELDA) != 0;
  const bool b = (flags & DSP_BUFFER_PROCESS_FIELDB) != 0;
  const bool d_in = (flags & DSP_BUFFER_IN_FIELD2_DOMINANCE) != 0;
  const bool d_out = (flags & DSP_BUFFER_OUT_FIELD2_DOMINANCE) != 0;
  const bool two_runs = l.number_of_runs == 2;
  const bool pull_src = two_runs ? run == 0 : ((!d_in && a) || (d_in && b));
  const bool pull_dst = two_runs ? run == 0 : ((!d_out && a) || (d_out && b));
  const bool both_bottom_up = pair.In.eImageOrientation == 1 && pair.Out.eImageOrientation == 1;
  const auto bottom_up_start = [&](const imaging::DspSubPixelImage& image, std::int32_t start) {
    // The two forms round differently. For 480 lines, offset 10.5 and height 100.25, subtracting
    // before truncating gives 369, while truncating each part first gives 480 - 100 - 10 = 370.
    if (both_bottom_up) {
      return static_cast<std::int32_t>(std::trunc(static_cast<double>(image.ulHeight) -
                                                  image.Buffer.Region.ptOffset.y -
                                                  image.Buffer.Region.ulHeight));
    }
    return static_cast<std::int32_t>(image.ulHeight) -
           static_cast<std::int32_t>(std::trunc(image.Buffer.Region.ulHeight)) - start;
  };
  // The image records of the twin share their layout with the integer ones up to the regions,
  // which the side set-up does not read in the sub-pixel form.
  imaging::DspImage in{};
  imaging::DspImage out{};
  // Whatever SetupSide reads from the image in its sub-pixel form has to be copied here; a member
  // left out would read as zero.
  const auto copy_image = [](const imaging::DspSubPixelImage& from, imaging::DspImage& to) {
    to.Buffer.pBuffer = from.Buffer.pBuffer;
    to.Buffer.ulBytes = from.Buffer.ulBytes;
    to.Buffer.eBufferType = from.Buffer.eBufferType;
    to.ulHeight = from.ulHeight;
    to.eImageOrientation = from.eImageOrientation;
  };
  copy_image(pair.In, in);
  copy_image(pair.Out, out);
  const std::int32_t src_start = l.src_line_start;
  const std::int32_t dst_start = l.dst_line_start;
  SetupSide({&in, l.src_stride, l.src_column_start, &l.src_line_start, l.src_field_diminance_offset,
             &l.src_increment, &l.source_orientation_control_flag, &l.src_line_ptr,
             &l.src_first_line_ptr, &l.src_end_line_ptr, &l.src_clamp},
            l.number_of_runs, flags, true, true, bottom_up_start(pair.In, src_start), pull_src);
  SetupSide(
      {&out, l.dst_stride, l.dst_column_start, &l.dst_line_start, l.dst_field_diminance_offset,
       &l.dst_increment, &l.destination_orientation_control_flag, &l.dst_line_ptr,
       &l.dst_first_line_ptr, &l.dst_end_line_ptr, &l.dst_clamp},
      l.number_of_runs, flags, false, true, bottom_up_start(pair.Out, dst_start), pull_dst);
  // The next run starts from the region's own first line again.
  l.src_line_start = src_start;
  l.dst_line_start = dst_start;
  l.dst_buffer_begin = pair.Out.Buffer.pBuffer;
  l.dst_buffer_end = pair.Out.Buffer.pBuffer + pair.Out.Buffer.ulBytes;
  l.src_buffer_begin = pair.In.Buffer.pBuffer;
  l.src_buffer_end = pair.In.Buffer.pBuffer + pair.In.Buffer.ulBytes;
  SplitAtBoundary(l);
}

}  // namespace scalvor
