// The translators of interface slots 19 to 23, 25 and 26: each checks one of the library's
// blocks, rewrites it into the block of one scaler export and calls that export. No pixel is
// touched here.

#ifndef MODULES_MALVIC_SCALE_DISPATCH_H_
#define MODULES_MALVIC_SCALE_DISPATCH_H_

#include <cstdint>
#include <optional>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/services.h"
#include "Modules/Shared/image_types.h"

namespace malvic {

// The scaler's pixel format of an image code, for the codes the translators accept.
std::optional<imaging::ePixelFormat> ScalerFormatOf(std::uint32_t format);

// One side of the scaler's image pair, from an image and a region (band words and pair flags are
// the caller's).
imaging::DspImage DspImageFrom(const MalvicImage& image, const MalvicRegion& region,
                               imaging::ePixelFormat format);

// The per-destination steps of the non-uniform scaler from per-source widths: `n` widths in,
// `m` steps out.
void StepTable(const float* widths, std::uint32_t n, float* steps, std::uint32_t m);

HResult SubPixelFilter(const Services& services,
                       const MalvicDefinitions::MalvicSubPixelFilterParams& params);
HResult Filter(const Services& services, const MalvicDefinitions::MalvicFilterParams& params);
HResult SubPixelScale(const Services& services,
                      const MalvicDefinitions::MalvicSubPixelScaleParams& params);
HResult NonUniformScale(const Services& services,
                        const MalvicDefinitions::MalvicScaleParams& params);
// Runs per frame and per band: no allocation on its path.
HResult Scale(const Services& services, const MalvicDefinitions::MalvicScaleParams& params);
HResult SubPixelScalerCoefficients(const Services& services,
                                   const MalvicDefinitions::MalvicSubPixelScalerQuery& query,
                                   MalvicDefinitions::MalvicSubPixelScalerAnswer* answer);
HResult ScalerCoefficients(const Services& services,
                           const MalvicDefinitions::MalvicScalerQuery& query,
                           MalvicDefinitions::MalvicScalerAnswer* answer);

}  // namespace malvic

#endif  // MODULES_MALVIC_SCALE_DISPATCH_H_
