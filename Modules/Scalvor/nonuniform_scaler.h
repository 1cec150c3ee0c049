// DspNonUniformScaler: a step per output column and line, for panoramic stretches.

#ifndef MODULES_SCALVOR_NONUNIFORM_SCALER_H_
#define MODULES_SCALVOR_NONUNIFORM_SCALER_H_

#include <cstdint>

#include "Modules/Scalvor/line_control.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

struct PrefilterSettings;

// The sum of `count` steps, truncated, lies within size - 2 .. size + 1.
bool StepSumMatches(std::uint32_t count, std::uint32_t size, const float* steps);
// Kind and resize class (2 also when nothing changes); an odd frame output grows by one line.
HResult ClassifyNonUniformScale(const DspNonUniformScalerParams& params, DSP_BUFFER& pair,
                                int& kind, int& resize_class);
// Formats, widths, field selection, the step arrays the class needs and their sums; a negative
// step is refused.
HResult ValidateNonUniformScale(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                                int resize_class);
// The caller's real steps as Q14 tables (vertical entries scaled for fields).
void BuildStepTables(const float* horizontal, const float* vertical, std::int32_t* h_table,
                     std::int32_t* v_table, int lines, int columns, const LCtrl& lctrl);
// One engine of kind 0 or 1.
HResult NonUniformScale(int kind, int resize_class, bool convert, DSP_BUFFER& pair,
                        const float* horizontal_steps, const float* vertical_steps,
                        const PrefilterSettings* prefilter);

HResult NonUniformScaleFrame(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                             std::uint32_t mode);
HResult NonUniformScaleFiltered(const DspNonUniformScalerParams& params, const DSP_BUFFER& pair,
                                std::uint32_t mode);

}  // namespace scalvor

#endif  // MODULES_SCALVOR_NONUNIFORM_SCALER_H_
