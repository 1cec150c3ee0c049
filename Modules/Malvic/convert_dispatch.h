// Pixel-format conversion (interface slot 16): the block is checked, a transcode descriptor is
// built and one converter of the transcoder library is called, picked from the table of
// supported pairs. No pixel is touched here.

#ifndef MODULES_MALVIC_CONVERT_DISPATCH_H_
#define MODULES_MALVIC_CONVERT_DISPATCH_H_

#include <cstdint>

#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/services.h"

namespace malvic {

// One cell of the pair table.
struct ConvertCell {
  enum class Kind { kInvalid, kUnsupported, kConverter };
  Kind kind = Kind::kInvalid;
  ConvertExport converter = nullptr;
};

ConvertCell LookUpConverter(std::uint32_t source, std::uint32_t destination);

// True for the five converters that carry out a 2:1 or 4:1 reduction.
bool IsReducingConverter(ConvertExport converter);

// The check and the descriptor, without calling anything: 0 and `descriptor` filled, or the
// failure the operation reports.
HResult BuildConvertDescriptor(const MalvicDefinitions::MalvicConvertParams& params,
                               chromant::TranscodeDescriptor* descriptor);

HResult ConvertPixelFormat(const Services& services,
                           const MalvicDefinitions::MalvicConvertParams& params);

}  // namespace malvic

#endif  // MODULES_MALVIC_CONVERT_DISPATCH_H_
