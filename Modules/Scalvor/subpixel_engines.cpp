#include "Modules/Scalvor/subpixel_engines.h"

namespace scalvor {
namespace {

HResult SubPixelEngineNotImplemented(DSP_SUBPIXEL_BUFFER&, const SubPixelEdgeCounts&) {
  return imaging::kENotImpl;
}

}  // namespace

constinit const std::array<SubPixelScaleEngine, 18> SubPixelScaleEngines = [] {
  std::array<SubPixelScaleEngine, 18> table{};
  for (auto& entry : table) entry = &SubPixelEngineNotImplemented;
  return table;
}();

}  // namespace scalvor
