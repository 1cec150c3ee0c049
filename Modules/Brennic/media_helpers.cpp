/*
 * Stateless conversions between format codes, time codes, clip keys and fixed-size name fields and
 * the values the rest of the module works with. Unknown raster codes fall back to a default size
 * instead of failing, and text longer than its field is cut.
 */
#include "Modules/Brennic/media_helpers.h"

#include <algorithm>
#include <cstring>

#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {

// `half` matters only for kind 10 with code 0 or 2; code 4 with `half` set still gives 1280 by
// 720.
RasterDimensions RasterSize(std::uint32_t code, std::uint32_t kind, bool half) {
  switch (code) {
    case 2:
      return kind == 10 && half ? RasterDimensions{352, 288} : RasterDimensions{720, 576};
    case 3:
      return {720, 576};
    case 4:
      return {1280, 720};
    case 5:
      return {1920, 1080};
    default:
      return code == 0 && kind == 10 && half ? RasterDimensions{352, 240}
                                             : RasterDimensions{720, 480};
  }
}

RasterDimensions FullRasterSize(std::uint32_t code, std::uint32_t kind, bool reduced,
                                bool variant) {
  switch (code) {
    case 1:
      return {720, 512};
    case 2:
      return kind == 10 && reduced ? RasterDimensions{352, 288} : RasterDimensions{720, 576};
    case 3:
      return {720, 608};
    case 4:
      return reduced ? RasterDimensions{960, 720} : RasterDimensions{1280, 720};
    case 5:
      if (!reduced) return {1920, 1080};
      return kind == 6 && variant ? RasterDimensions{1280, 1080} : RasterDimensions{1440, 1080};
    default:
      return kind == 10 && reduced ? RasterDimensions{352, 240} : RasterDimensions{720, 480};
  }
}

std::int64_t AudioSamplesBetween(std::uint32_t record_start, std::uint32_t range_timecode,
                                 std::uint32_t range_frames, std::int32_t standard) {
  const std::int64_t start = TimecodeToFrames(record_start, standard);
  const std::int64_t from = TimecodeToFrames(range_timecode, standard);
  const bool drop = standard == kStandard525 && (range_timecode & kDropFrameBit) != 0;
  // The day length is counted with the drop-frame flag of the range, so it is in the same
  // numbering as `from`.
  const std::int64_t day =
      TimecodeToFrames(TimecodeFromText("24:00:00:00", standard, drop), standard);
  std::int64_t frames = start - from;
  if (from + range_frames > day && start < from) frames = day + start - from;
  // Multiplying before dividing keeps the fraction of 1601.6 samples per frame: 5 frames give
  // exactly 8008, 1 frame is truncated to 1601. A start before the range gives a negative count
  // unless the midnight case applied.
  return standard == kStandard625 ? frames * 1920 * 2 / 2 : frames * 8008 * 2 / 10;
}

// Only 0 is replaced, and only with the option on; other values pass through.
std::uint32_t ProcAmpValue(const Services& services, std::uint32_t value) {
  return value == 0 && services.BoolOption(bool_option::kFixInlineProcamp, false) ? 180 : value;
}

std::u16string IdToText(const ClipId& id) {
  return FromAnsi(
      UpToNul(std::string_view(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size())));
}

std::u16string NameToText(const char16_t* name) {
  if (name == nullptr) return {};
  // A completely filled field needs no terminator, as the scan stops after 36 units.
  std::size_t n = 0;
  while (n < 36 && name[n] != 0) ++n;
  return std::u16string(name, n);
}

void TextToName(std::u16string_view text, char16_t* name37) {
  std::fill(name37, name37 + 37, u'\0');
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), 36), name37);
}

void CopyServerBlock(const std::uint8_t* source16, BrennicDefinitions::IdDataRecord& record) {
  std::memcpy(record.ServerBlock, source16, 16);
}

}  // namespace brennic
