// The thirteen exported operations: argument checks in the documented order, the check of the
// image records against their buffers (region_copy.h), the engine, and a guard that turns any
// exception into E_UNEXPECTED with the references the call took released.

#include <new>

#include "Modules/Scalvor/compare_copy.h"
#include "Modules/Scalvor/filtered_scaling.h"
#include "Modules/Scalvor/filters.h"
#include "Modules/Scalvor/frame_rate.h"
#include "Modules/Scalvor/handles.h"
#include "Modules/Scalvor/nonuniform_scaler.h"
#include "Modules/Scalvor/region_copy.h"
#include "Modules/Scalvor/scaler_driver.h"
#include "Modules/Scalvor/scalvor_api.h"

using imaging::HResult;

namespace {

// Keeps exceptions from leaving an exported function. Since this wrapper is noexcept, one that got
// past the catch would end the process.
template <class Work>
HResult Guarded(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    // The kind of exception is lost here: a std::bad_alloc that gets this far is also reported as
    // E_UNEXPECTED, not as out of memory.
    return imaging::kEUnexpected;
  }
}

// Runs `work` on the converter the handle names, holding a reference for the call.
template <class Work>
HResult WithConverter(scalvor::DspHandle handle, Work&& work) noexcept {
  // Declared outside the try block so that the catch block can still reach it and give the
  // reference back.
  scalvor::FrameRateConverter* converter = nullptr;
  try {
    converter = scalvor::AcquireFrameRateConverter(handle);
    // No reference was taken for a handle that is not recognised, so this return has nothing to
    // release.
    if (converter == nullptr) return imaging::kEHandle;
    const HResult hr = work(*converter);
    // Balances the acquire above once `work` has returned, whether its result is success or an
    // error code.
    scalvor::Release(converter);
    return hr;
  } catch (...) {
    scalvor::Release(converter);
    return imaging::kEUnexpected;
  }
}

}  // namespace

// The null test stands before the lambda because everything inside dereferences `params`. The
// image records are then checked before either engine sees the pair, so a bad record gives the
// same answer in both modes.
SCALVOR_EXPORT HResult DspScaler(const scalvor::DspScalerParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::CheckPairRecords(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    // One bit of ulMode picks the filtered engine. The whole word is still passed on, so the other
    // mode bits reach whichever engine runs.
    if ((params->ulMode & scalvor::kScalerModeFiltered) != 0) {
      return scalvor::ScaleFiltered(*params, params->Buffer, params->ulMode);
    }
    return scalvor::ScaleFrame(*params, params->Buffer, params->ulMode);
  });
}

// Takes the same steps as DspScaler on a pair with fractional regions, and also hands the record's
// EdgeFractions to the engine.
SCALVOR_EXPORT HResult DspSubPixelScaler(const scalvor::DspSubPixelScalerParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::CheckPairRecords(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    if ((params->ulMode & scalvor::kScalerModeFiltered) != 0) {
      return scalvor::SubPixelScaleFiltered(*params, params->EdgeFractions, params->Buffer,
                                            params->ulMode);
    }
    return scalvor::SubPixelScaleFrame(*params, params->EdgeFractions, params->Buffer,
                                       params->ulMode);
  });
}

// The order of checks and the choice by mode bit match DspScaler; only the two engine functions
// differ.
SCALVOR_EXPORT HResult DspNonUniformScaler(const scalvor::DspNonUniformScalerParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::CheckPairRecords(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    if ((params->ulMode & scalvor::kScalerModeFiltered) != 0) {
      return scalvor::NonUniformScaleFiltered(*params, params->Buffer, params->ulMode);
    }
    return scalvor::NonUniformScaleFrame(*params, params->Buffer, params->ulMode);
  });
}

// Works on parameters alone, with no image pair to check. The result is assigned only after
// validation has passed, so a refused call leaves the caller's record as it was.
SCALVOR_EXPORT HResult DspScalerHelper(const scalvor::DspScalerHelperParams* params,
                                       scalvor::DspScalerHelperResult* result) {
  if (params == nullptr || result == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateScalerHelperParams(*params); hr != imaging::kSOk) {
      return hr;
    }
    *result = scalvor::ComputeScalerHelperGeometry(*params);
    return imaging::kSOk;
  });
}

// Follows DspScalerHelper, including the untouched result on a refusal.
SCALVOR_EXPORT HResult DspSubPixelScalerHelper(const scalvor::DspSubPixelScalerHelperParams* params,
                                               scalvor::DspSubPixelScalerHelperResult* result) {
  if (params == nullptr || result == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateSubPixelScalerHelperParams(*params);
        hr != imaging::kSOk) {
      return hr;
    }
    *result = scalvor::ComputeSubPixelScalerHelperGeometry(*params);
    return imaging::kSOk;
  });
}

// The filter's own pair check runs before the general record check, so a pair that fails both
// returns the code of the first. Swapping them would change which error callers see.
SCALVOR_EXPORT HResult DspFilter(const scalvor::DspFilterParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateFilterPair(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    if (const HResult hr = scalvor::CheckPairRecords(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    return scalvor::RunFilter(*params, params->Buffer, params->ulMode);
  });
}

// Keeps the check order of DspFilter, with the sub-pixel form of the pair validation.
SCALVOR_EXPORT HResult DspSubPixelFilter(const scalvor::DspSubPixelFilterParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateSubPixelFilterPair(params->Buffer);
        hr != imaging::kSOk) {
      return hr;
    }
    if (const HResult hr = scalvor::CheckPairRecords(params->Buffer); hr != imaging::kSOk) {
      return hr;
    }
    return scalvor::RunSubPixelFilter(*params, params->Buffer, params->ulMode);
  });
}

// The record is not const here, unlike in the other operations, and it is passed on to the
// comparison in that form.
SCALVOR_EXPORT HResult DspCompare(scalvor::DspCompareParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateCompareFormat(*params); hr != imaging::kSOk) {
      return hr;
    }
    return scalvor::CompareTwoPlaneImages(*params);
  });
}

// Takes the bare pair instead of a parameter record. As in DspFilter, the operation's own
// validation decides the error code before the record check does.
SCALVOR_EXPORT HResult DspBufferSmartCopy(const imaging::DSP_BUFFER* pair) {
  if (pair == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    if (const HResult hr = scalvor::ValidateSmartCopyPair(*pair); hr != imaging::kSOk) return hr;
    if (const HResult hr = scalvor::CheckPairRecords(*pair); hr != imaging::kSOk) return hr;
    return scalvor::SmartCopy(*pair);
  });
}

SCALVOR_EXPORT HResult DspCreateFrameRateConverter(
    const scalvor::DspFrameRateConverterConfig* config, scalvor::DspHandle* handle) {
  if (config == nullptr || handle == nullptr) return imaging::kEPointer;
  return Guarded([&] {
    // The nothrow form turns a failed allocation into a null pointer, so the caller gets
    // E_OUTOFMEMORY; a thrown std::bad_alloc would come out of Guarded as E_UNEXPECTED.
    auto* converter = new (std::nothrow) scalvor::DspFrameRateConverter();
    if (converter == nullptr) return imaging::kEOutOfMemory;
    // Registration comes before configuration so that the error branch below can drop the new
    // object with Release. `*handle` is written only after both have succeeded, so a refused
    // configuration leaves the caller's variable unchanged.
    scalvor::RegisterHandle(converter);
    if (const HResult hr = scalvor::ConfigureFrameRateConverter(*converter, *config);
        hr != imaging::kSOk) {
      scalvor::Release(converter);
      return hr;
    }
    // The creation reference is never released by any export: the converter lives until the
    // process ends.
    *handle = converter->self;
    return imaging::kSOk;
  });
}

// A null record is reported before the handle is looked at, so null together with a bad handle
// gives E_POINTER. The converter itself is not used by the work: the handle only has to be valid,
// and the reference is held while the maps are built.
SCALVOR_EXPORT HResult DspCreateMipMaps(scalvor::DspHandle handle,
                                        const scalvor::DspMipMapParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return WithConverter(
      handle, [&](scalvor::FrameRateConverter&) { return scalvor::BuildMipMaps(*params); });
}

// Treats the record and the handle in the same order as DspCreateMipMaps, and likewise leaves the
// converter unused.
SCALVOR_EXPORT HResult DspCreateMotionVectors(scalvor::DspHandle handle,
                                              const scalvor::DspMotionVectorParams* params) {
  if (params == nullptr) return imaging::kEPointer;
  return WithConverter(handle, [&](scalvor::FrameRateConverter&) {
    return scalvor::EstimateMotionVectors(*params);
  });
}

// The handle is the only argument checked here. `params` goes on as it came, so a null record with
// a bad handle gives E_HANDLE, and with a good handle it reaches Convert. That call is virtual, so
// a registered subclass supplies its own conversion.
SCALVOR_EXPORT HResult DspFrameRateConvert(scalvor::DspHandle handle,
                                           const scalvor::DspFrameRateConvertParams* params,
                                           std::uint32_t /*reserved*/) {
  return WithConverter(
      handle, [&](scalvor::FrameRateConverter& converter) { return converter.Convert(params); });
}
