// Moving lines between frames and fields (interface slots 12, 13, 14 and 18): taking one or
// both fields out of a frame, weaving two fields, building a frame from one field by doubling
// or interpolating lines, and the half-line shift.

#ifndef MODULES_MALVIC_FIELD_OPS_H_
#define MODULES_MALVIC_FIELD_OPS_H_

#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/malvic_interface.h"

namespace malvic {

HResult ExtractField(const MalvicDefinitions::MalvicExtractFieldParams& params);
HResult ExtractFieldToImage(const MalvicDefinitions::MalvicSplitFieldsParams& params);
HResult WeaveFields(const MalvicDefinitions::MalvicWeaveParams& params);
HResult CopyRegionFieldAware(const MalvicDefinitions::MalvicShiftParams& params);

}  // namespace malvic

#endif  // MODULES_MALVIC_FIELD_OPS_H_
