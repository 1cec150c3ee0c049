#pragma once

// Small pieces the streamer, the frame cache, the decoders and the clip records share: the
// picture raster of a format code, the 48 kHz sample count between two time codes, the picture
// adjustment default, and conversions between clip keys, names and text.

#include <cstdint>
#include <string>
#include <string_view>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/services.h"

namespace brennic {

struct RasterDimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const RasterDimensions&) const = default;
};

// `kind` is the clip's essence kind (the format byte's low nibble).
RasterDimensions RasterSize(std::uint32_t code, std::uint32_t kind, bool half);
RasterDimensions FullRasterSize(std::uint32_t code, std::uint32_t kind, bool reduced, bool variant);

// 48 kHz samples from `range_timecode` to the record's start time code, through midnight when
// the range (its time code plus `range_frames`) passes 24:00:00:00 and the start lies before it.
std::int64_t AudioSamplesBetween(std::uint32_t record_start, std::uint32_t range_timecode,
                                 std::uint32_t range_frames, std::int32_t standard);

// 180 for 0 when "FixInlineProcamp" is on.
std::uint32_t ProcAmpValue(const Services& services, std::uint32_t value);

// The key's 8 bytes as 8-bit text (a zero byte ends it).
std::u16string IdToText(const ClipId& id);
// A name field of 36 characters (72 bytes) as a string.
std::u16string NameToText(const char16_t* name);
// A 37-unit name field: cleared, then at most 36 characters of the text.
void TextToName(std::u16string_view text, char16_t* name37);
void CopyServerBlock(const std::uint8_t* source16, BrennicDefinitions::IdDataRecord& record);

}  // namespace brennic
