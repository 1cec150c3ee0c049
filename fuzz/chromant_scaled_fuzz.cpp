// The colour converters' scaled requests as the worker library makes them: a 2:1 or 4:1
// reduction in both directions by the five converters that reduce (4:2:2 and planar YCbCr to
// BGRA, BGRA to 4:2:2 and planar), and requests to enlarge, of an unknown direction or to
// converters that cannot scale, which must be refused without a byte written. The destination
// width and lines, the strides, a source read bottom-up, a destination written bottom-up, a
// source of two interleaved fields and the colour words are fuzzed; now and then the source the
// record declares is smaller than the reduction of the destination needs. Each plane's memory
// ends exactly where the record's last line of it ends, so a converter that reads or writes
// past the image it was given is an AddressSanitizer report.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/Chromant/transcode_descriptor.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

namespace {

using Converter = std::int32_t (*)(const chromant::TranscodeDescriptor*);

// How a format lays out a line: bytes a pixel, and whether a chroma plane follows the lines.
enum Layout : std::uint8_t { k422, kBgr32, kPlanar };

struct Entry {
  Converter run;
  Layout from;
  Layout to;
  bool reduces;
};

const Entry kConverters[] = {
    {ZEBK_SSE2_UYVY16I_BGR32I_EX, k422, kBgr32, true},
    {ZEBK_SSE2_Y8PUV8I_BGR32I_EX, kPlanar, kBgr32, true},
    {ZEBK_SSE2_BGR32I_UYVY16I_EX, kBgr32, k422, true},
    {ZEBK_SSE2_BGR32I_UVYY16I_EX, kBgr32, k422, true},
    {ZEBK_SSE2_BGR32I_Y8PUV8I_EX, kBgr32, kPlanar, true},
    // Converters that convert at equal size only.
    {ZEBK_SSE2_YUYV16I_BGR32I_EX, k422, kBgr32, false},
    {ZEBK_SSE2_UYVY16I_BGR24I_EX, k422, kBgr32, false},
    {ZEBK_SSE2_BGR32I_YUYV16I_EX, kBgr32, k422, false},
    {ZEBK_SSE2_UYVY16I_YUYV16I_EX, k422, k422, false},
    {ZEBK_SSE2_BGR32I_BGR32I_EX, kBgr32, kBgr32, false},
};

std::int64_t PixelBytes(Layout layout) {
  switch (layout) {
    case k422:
      return 2;
    case kBgr32:
      return 4;
    case kPlanar:
      return 1;
  }
  return 0;
}

// One image: `lines` lines of `line_bytes` each `pitch` apart (a planar image has as many
// chroma lines after its luma lines, one stride times its lines from the first luma byte; a
// reduced source of two fields is the whole frame, and its lines are the frame's), in a heap
// block that ends with the last line. The record's stride is always the pitch; a walk from the
// bottom up starts at the last line and its skip goes back over two lines.
struct Plane {
  std::vector<std::uint8_t> memory;
  std::uint8_t* first = nullptr;
  std::int32_t stride = 0;
  std::int32_t skip = 0;
  std::vector<std::uint8_t> before;

  void Make(fuzz::FuzzInput& in, Layout layout, std::uint32_t width, std::uint32_t lines,
            bool may_flip) {
    const std::uint8_t shape = in.Byte();
    const std::int64_t line_bytes = PixelBytes(layout) * width;
    const std::int64_t pitch = line_bytes + (shape & 0x1F);
    const bool bottom_up = may_flip && layout != kPlanar && (shape & 0x20) != 0;
    const std::int64_t misalign = (shape >> 6) * 4;
    stride = static_cast<std::int32_t>(pitch);
    skip =
        static_cast<std::int32_t>(bottom_up ? pitch - line_bytes - 2 * pitch : pitch - line_bytes);
    const std::int64_t chroma_lines = layout == kPlanar ? std::int64_t{lines} : 0;
    const std::int64_t bytes = lines == 0 ? 0 : pitch * (chroma_lines + lines - 1) + line_bytes;
    memory.assign(static_cast<std::size_t>(misalign + bytes + 1), 0x5A);
    memory.resize(static_cast<std::size_t>(misalign + bytes));  // no slack behind the image
    memory.shrink_to_fit();
    std::uint8_t* base = memory.data() + misalign;
    first = bottom_up && lines > 0 ? base + pitch * (lines - 1) : base;
    before = memory;
  }
  bool Untouched() const { return memory == before; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const Entry& c = kConverters[in.Byte() % std::size(kConverters)];
  const std::uint8_t request = in.Byte();
  // Mostly the reductions the worker library asks for; now and then any direction and mode.
  std::uint32_t direction = 1;
  std::uint32_t mode = (request & 1) != 0 ? 2 : 1;
  if ((request & 0xE0) == 0xE0) {
    direction = (request >> 1) & 3;
    mode = (request >> 3) & 3;
    if (mode == 0) mode = 4;
  }
  const std::uint32_t factor = mode == 2 ? 4 : 2;
  std::uint32_t width = in.Byte();
  if ((request & 0x02) != 0) width = width * 4 + (in.Byte() & 3);  // up to 1023
  const std::uint32_t lines = in.Byte() & 0x1F;
  const bool source_field = (request & 0x04) != 0;
  std::uint32_t src_width = width * factor;
  std::uint32_t src_lines = lines * factor;
  if ((request & 0x18) == 0x18) {
    // A record whose source is smaller than the reduction needs.
    src_width = src_width == 0 ? 0 : in.IntInRange(0, static_cast<int>(src_width));
    src_lines = src_lines == 0 ? 0 : in.IntInRange(0, static_cast<int>(src_lines));
  }

  Plane src, dst;
  src.Make(in, c.from, src_width, src_lines, true);
  dst.Make(in, c.to, width, lines, true);
  const std::uint8_t nulls = in.Byte();
  const bool null_src = (nulls & 0xF1) == 0xF1;
  const bool null_dst = (nulls & 0xF2) == 0xF2;

  chromant::TranscodeDescriptor d{};
  d.pSrc = null_src ? nullptr : src.first;
  d.ulSrcWidth = src_width;
  d.ulSrcLines = src_lines;
  d.lSrcStride = src.stride;
  d.lSrcLineSkip = src.skip;
  d.bSrcField = source_field ? 1 : 0;
  d.pDst = null_dst ? nullptr : dst.first;
  d.ulDstWidth = width;
  d.ulDstLines = lines;
  d.lDstStride = dst.stride;
  d.lDstLineSkip = dst.skip;
  const std::uint8_t words = in.Byte();
  d.ulSrcStandardDefinition = words & 1;
  d.ulDstStandardDefinition = (words >> 1) & 1;
  d.bFullRange = (words >> 2) & 1;
  d.bStreamingStores = (words >> 3) & 1;
  d.bClampLegal = (words >> 4) & 1;
  d.ulConstantAlpha = in.Le16();
  d.ulScaleDirection = direction;
  d.ulScaleMode = mode;

  const std::int32_t result = c.run(&d);
  // A request the converter cannot serve writes nothing.
  if (result != 0) FUZZ_CHECK(dst.Untouched());
  FUZZ_CHECK(src.Untouched());
  return 0;
}
