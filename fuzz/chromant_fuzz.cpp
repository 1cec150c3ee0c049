// The colour converters as the worker library calls them: one descriptor per call, the converter
// chosen by the input, with widths, lines, strides (top-down and bottom-up), plane alignment,
// colour and alpha words, and null planes fuzzed. Each plane's memory ends exactly where the
// descriptor's last line ends, on the heap, so a converter that reads or writes past the image
// it was given is an AddressSanitizer report; a null plane a converter needs must be refused.
// Only same-size conversions: the scaled paths have a target of their own (chromant_scaled).

#include <cstdint>
#include <vector>

#include "Modules/Chromant/transcode_descriptor.h"
#include "fuzz/fuzz_input.h"

namespace {

using Converter = std::int32_t (*)(const chromant::TranscodeDescriptor*);

// How a format's main plane lays out a line.
enum Layout : std::uint8_t { k422, kBgr32, kBgr24, kA8 };

struct Entry {
  Converter run;
  Layout from;
  bool from_alpha;
  Layout to;
  bool to_alpha;
};

#define ENTRY(from, to, layout_from, from_alpha, layout_to, to_alpha) \
  Entry { ZEBK_SSE2_##from##_##to##_EX, layout_from, from_alpha, layout_to, to_alpha }

const Entry kConverters[] = {
    ENTRY(YUYV16I, YUYV16I, k422, false, k422, false),
    ENTRY(UYVY16I, UYVY16I, k422, false, k422, false),
    ENTRY(YUYV16I, UYVY16I, k422, false, k422, false),
    ENTRY(UYVY16I, YUYV16I, k422, false, k422, false),
    ENTRY(UVYY16I, UYVY16I, k422, false, k422, false),
    ENTRY(UYVY16I, UVYY16I, k422, false, k422, false),
    ENTRY(A8P, A8P, kA8, false, kA8, false),
    ENTRY(UYVY16IA8P, A8P, k422, true, kA8, false),
    ENTRY(YUYV16I, BGR32I, k422, false, kBgr32, false),
    ENTRY(UYVY16I, BGR32I, k422, false, kBgr32, false),
    ENTRY(YUYV16IA8P, BGR32I, k422, true, kBgr32, false),
    ENTRY(UYVY16IA8P, BGR32I, k422, true, kBgr32, false),
    ENTRY(UVYY16I, BGR24I, k422, false, kBgr24, false),
    ENTRY(YUYV16I, BGR24I, k422, false, kBgr24, false),
    ENTRY(UYVY16I, BGR24I, k422, false, kBgr24, false),
    ENTRY(BGR32I, YUYV16I, kBgr32, false, k422, false),
    ENTRY(BGR32I, YUYV16IA8P, kBgr32, false, k422, true),
    ENTRY(BGR32I, UYVY16I, kBgr32, false, k422, false),
    ENTRY(BGR32I, UYVY16IA8P, kBgr32, false, k422, true),
    ENTRY(BGR32I, UVYY16I, kBgr32, false, k422, false),
    ENTRY(BGR24I, YUYV16I, kBgr24, false, k422, false),
    ENTRY(BGR24I, UYVY16I, kBgr24, false, k422, false),
    ENTRY(BGR32I, BGR32I, kBgr32, false, kBgr32, false),
    ENTRY(BGR32I, BGR24IA8P, kBgr32, false, kBgr24, true),
    ENTRY(BGR32I, BGR24I, kBgr32, false, kBgr24, false),
    ENTRY(BGR32I, A8P, kBgr32, false, kA8, false),
    ENTRY(BGR24IA8P, BGR32I, kBgr24, true, kBgr32, false),
    ENTRY(BGR24I, BGR32I, kBgr24, false, kBgr32, false),
    ENTRY(BGR24I, BGR24I, kBgr24, false, kBgr24, false),
    ENTRY(BGR24IA8P, A8P, kBgr24, true, kA8, false),
    ENTRY(UYVY16I, BGR24IA8P, k422, false, kBgr24, true),
    ENTRY(BGR24I, UYVY16IA8P, kBgr24, false, k422, true),
    ENTRY(YUYV16IA8P, YUYV16IA8P, k422, true, k422, true),
    ENTRY(UYVY16I, UYVY16IA8P, k422, false, k422, true),
    ENTRY(YUYV16I, BGR24IA8P, k422, false, kBgr24, true),
};

#undef ENTRY

std::int64_t LineBytes(Layout layout, std::uint32_t width) {
  switch (layout) {
    case k422:
      return 2 * static_cast<std::int64_t>(width);
    case kBgr32:
      return 4 * static_cast<std::int64_t>(width);
    case kBgr24:
      return 3 * static_cast<std::int64_t>(width);
    case kA8:
      return width;
  }
  return 0;
}

// One plane: `lines` lines of `line_bytes`, `padding` more between them, first line at the top
// (positive stride) or at the bottom of memory (negative stride), `misalign` bytes into a
// 16-byte-aligned block. The block ends where the last line in memory ends.
struct Plane {
  std::vector<std::uint8_t> memory;
  std::uint8_t* first = nullptr;
  std::int32_t stride = 0;
  std::int32_t skip = 0;

  void Make(fuzz::FuzzInput& in, std::int64_t line_bytes, std::uint32_t lines, bool null) {
    const std::uint8_t shape = in.Byte();
    const std::int64_t padding = shape & 0x1F;
    const bool bottom_up = (shape & 0x20) != 0;
    const std::int64_t misalign = (shape >> 6) * 4 + (in.Byte() & 3);
    const std::int64_t pitch = line_bytes + padding;
    stride = static_cast<std::int32_t>(bottom_up ? -pitch : pitch);
    skip = static_cast<std::int32_t>(stride - line_bytes);
    if (null) return;
    const std::int64_t bytes = lines == 0 ? 0 : pitch * (lines - 1) + line_bytes;
    memory.assign(static_cast<std::size_t>(misalign + bytes + 1), 0x5A);
    memory.resize(static_cast<std::size_t>(misalign + bytes));  // no slack behind the image
    memory.shrink_to_fit();
    std::uint8_t* base = memory.data() + misalign;
    first = bottom_up && lines > 0 ? base + pitch * (lines - 1) : base;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const Entry& c = kConverters[in.Byte() % std::size(kConverters)];
  const std::uint8_t sizes = in.Byte();
  std::uint32_t width = in.Byte();
  if ((sizes & 0x80) != 0) width = width * 8 + (in.Byte() & 7);  // up to 2047
  // The worker library describes whole pixel pairs of 4:2:2 lines; now and then a width is odd,
  // whose last pixel takes two bytes of a 4:2:2 line and is stepped over.
  if ((c.from == k422 || c.to == k422) && (sizes & 0x40) == 0) width &= ~1u;
  const std::uint32_t lines = sizes & 0x0F;
  const std::uint8_t nulls = in.Byte();
  const bool sparse = (nulls & 0xF0) == 0xF0;  // now and then a plane is missing

  Plane src, src_alpha, dst, dst_alpha;
  src.Make(in, LineBytes(c.from, width), lines, sparse && (nulls & 1) != 0);
  src_alpha.Make(in, width, lines, !c.from_alpha || (sparse && (nulls & 2) != 0));
  dst.Make(in, LineBytes(c.to, width), lines, sparse && (nulls & 4) != 0);
  dst_alpha.Make(in, width, lines, !c.to_alpha || (sparse && (nulls & 8) != 0));

  chromant::TranscodeDescriptor d{};
  d.pSrc = src.first;
  d.ulSrcWidth = width;
  d.ulSrcLines = lines;
  d.lSrcStride = src.stride;
  d.lSrcLineSkip = src.skip;
  d.pSrcAlpha = src_alpha.first;
  d.lSrcAlphaStride = src_alpha.stride;
  d.lSrcAlphaLineSkip = src_alpha.skip;
  d.pDst = dst.first;
  d.ulDstWidth = width;
  d.ulDstLines = lines;
  d.lDstStride = dst.stride;
  d.lDstLineSkip = dst.skip;
  d.pDstAlpha = dst_alpha.first;
  d.lDstAlphaStride = dst_alpha.stride;
  d.lDstAlphaLineSkip = dst_alpha.skip;
  const std::uint8_t words = in.Byte();
  d.ulSrcStandardDefinition = words & 1;
  d.ulDstStandardDefinition = (words >> 1) & 1;
  d.bSrcField = (words >> 2) & 1;
  d.bDstField = (words >> 3) & 1;
  d.bFullRange = (words >> 4) & 1;
  d.bStreamingStores = (words >> 5) & 1;
  d.bClampLegal = (words >> 6) & 1;
  d.ulConstantAlpha = in.Le16();
  c.run(&d);
  return 0;
}
