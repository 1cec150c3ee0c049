#include "Modules/Scalvor/hd_width.h"

namespace scalvor {

// Until the fixed-width converters exist no pair qualifies, and the general engines run.
HResult CheckHdWidthPath(const DspScalerParams&, const DSP_BUFFER&) {
  return imaging::kEInvalidArg;
}

HResult ScaleHdWidth(const DspScalerParams&, const DSP_BUFFER&) { return imaging::kENotImpl; }

}  // namespace scalvor
