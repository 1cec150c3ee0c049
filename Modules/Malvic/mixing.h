// Cross-fades, pattern wipes, alpha keys, the over-composite and the opaque bounds of a graphic
// (interface slots 3 to 7). Stateless; every check runs before the first byte is written.

#ifndef MODULES_MALVIC_MIXING_H_
#define MODULES_MALVIC_MIXING_H_

#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/malvic_interface.h"

namespace malvic {

// The 8.8 weight of a level: the level limited to 0..1, times 256, rounded.
unsigned DissolveWeight(double level);

HResult Dissolve(const MalvicDefinitions::MalvicDissolveParams& params);
HResult PatternWipe(const MalvicDefinitions::MalvicWipeParams& params);
HResult DissolveWithAlphaPlane(const MalvicDefinitions::MalvicDissolveParams& params);
HResult CompositeOver(const MalvicDefinitions::MalvicCompositeParams& params);
HResult FindOpaqueBounds(const MalvicDefinitions::MalvicBoundsParams& params,
                         MalvicDefinitions::MalvicRegion* result);

}  // namespace malvic

#endif  // MODULES_MALVIC_MIXING_H_
