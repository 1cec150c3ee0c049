/*
 * Every operation here checks its pointers, passes the work to a function of the same namespace or
 * to a live object, and turns an exception into a plain answer. Calls that take a parameter block
 * go through Guard. Calls that take a handle go through Checked, which accepts only an address the
 * registry holds under the expected kind. The creating calls build an object first and register it
 * last, and the destroying calls take it out of the registry before they delete it, so the
 * registry lists only finished, live objects.
 */
#include "Modules/Malvic/interface_ex.h"

#include <exception>

#include "Modules/Malvic/color_adjust.h"
#include "Modules/Malvic/convert_dispatch.h"
#include "Modules/Malvic/copy_fill_flip.h"
#include "Modules/Malvic/field_ops.h"
#include "Modules/Malvic/frame_rate_converter.h"
#include "Modules/Malvic/mixing.h"
#include "Modules/Malvic/old_resizer.h"
#include "Modules/Malvic/resizer.h"
#include "Modules/Malvic/scale_dispatch.h"
#include "Modules/Malvic/worker_pool.h"

namespace malvic {

namespace {

// The boundary of a result-code operation: a null block is a bad parameter, and whatever the
// work throws becomes an internal failure.
template <class Block, class Work>
HResult Guard(const Block* block, Work&& work) {
  if (block == nullptr) return kEInvalidArg;
  // Catching everything here covers a failed allocation as well as errors of the work itself; the
  // caller sees one code for all of them.
  try {
    return work(*block);
  } catch (...) {
    return kEUnexpected;
  }
}

}  // namespace

// The registry is asked about the bare address before any cast, so an unknown handle is turned
// away without being used as an object. The cast itself checks nothing: T and kind must name the
// same class at every call, because the kind is the only evidence of the type.
template <class T>
T* CInterfaceEx::Checked(CAnyObject* handle, ObjectKind kind) const {
  if (handle == nullptr || services_.registry == nullptr) return nullptr;
  const auto held = services_.registry->Find(handle);
  if (!held || *held != kind) return nullptr;
  return static_cast<T*>(static_cast<MalvicObject*>(handle));
}

// Null passes straight through, which lets a creator wrap a call that may have failed: the host
// gets null and nothing is recorded.
CAnyObject* CInterfaceEx::Register(CAnyObject* object, ObjectKind kind) {
  if (object != nullptr && services_.registry != nullptr) services_.registry->Add(object, kind);
  return object;
}

bool CInterfaceEx::Initialize() {
  try {
    if (services_.calibration != nullptr) services_.calibration->Initialize();
  } catch (...) {
    // Without results every pool answers one worker; Initialize reports success regardless.
  }
  return true;
}

// Nothing is released here. Live objects and calibration data belong to Library, so handles stay
// valid and Initialize may be called again.
void CInterfaceEx::Uninitialize() {}

HResult CInterfaceEx::DissolveOnWorkers(CAnyObject* workers, const DataDissolve* job) {
  try {
    auto* pool = Checked<CWorkerDissolve>(workers, ObjectKind::kDissolveWorkers);
    // The handle and the job are judged together, so the host can't tell from the code which of
    // the two was refused.
    if (pool == nullptr || job == nullptr) return kEInvalidArg;
    pool->Run(*job);
    // Success means that Run came back without throwing; it carries no result of its own.
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

// The qualified name is needed: inside the class, a bare Dissolve would find this member and not
// the namespace function that does the work. The same holds for the wrappers below.
HResult CInterfaceEx::Dissolve(const MalvicDissolveParams* params) {
  return Guard(params, [](const auto& p) { return malvic::Dissolve(p); });
}

HResult CInterfaceEx::PatternWipe(const MalvicWipeParams* params) {
  return Guard(params, [](const auto& p) { return malvic::PatternWipe(p); });
}

HResult CInterfaceEx::DissolveWithAlphaPlane(const MalvicDissolveParams* params) {
  return Guard(params, [](const auto& p) { return malvic::DissolveWithAlphaPlane(p); });
}

HResult CInterfaceEx::CompositeOver(const MalvicCompositeParams* params) {
  return Guard(params, [](const auto& p) { return malvic::CompositeOver(p); });
}

// Only the parameter block is checked here. The result pointer is handed on as it came, null
// included, so its check belongs to the called function.
HResult CInterfaceEx::FindOpaqueBounds(const MalvicBoundsParams* params, MalvicRegion* result) {
  return Guard(params, [result](const auto& p) { return malvic::FindOpaqueBounds(p, result); });
}

HResult CInterfaceEx::FlipImage(const MalvicFlipParams* params) {
  return Guard(params, [](const auto& p) { return malvic::FlipImage(p); });
}

// There is no parameter block to test, so Guard does not fit and the call carries its own try. The
// pointers and the byte count go on unexamined.
HResult CInterfaceEx::FastMemoryCopy(void* destination, const void* source, std::uint32_t bytes) {
  try {
    return malvic::FastMemoryCopy(destination, source, bytes);
  } catch (...) {
    return kEUnexpected;
  }
}

HResult CInterfaceEx::CopyImage(const MalvicCopyParams* params) {
  return Guard(params, [](const auto& p) { return malvic::CopyImage(p); });
}

HResult CInterfaceEx::FillImage(const MalvicFillParams* params) {
  return Guard(params, [](const auto& p) { return malvic::FillImage(p); });
}

HResult CInterfaceEx::ExtractField(const MalvicExtractFieldParams* params) {
  return Guard(params, [](const auto& p) { return malvic::ExtractField(p); });
}

HResult CInterfaceEx::ExtractFieldToImage(const MalvicSplitFieldsParams* params) {
  return Guard(params, [](const auto& p) { return malvic::ExtractFieldToImage(p); });
}

HResult CInterfaceEx::WeaveFields(const MalvicWeaveParams* params) {
  return Guard(params, [](const auto& p) { return malvic::WeaveFields(p); });
}

// The argument is ignored and the answer is the general failure code, not kENotImpl; hosts can see
// the difference.
HResult CInterfaceEx::NotSupported(std::uint32_t) { return kEFail; }

// This operation captures the object because its work needs the shared services record; wrappers
// with an empty capture work from their block alone.
HResult CInterfaceEx::ConvertPixelFormat(const MalvicConvertParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::ConvertPixelFormat(services_, p); });
}

HResult CInterfaceEx::AdjustColor(const MalvicColorAdjustParams* params) {
  return Guard(params, [](const auto& p) { return malvic::AdjustColor(p); });
}

HResult CInterfaceEx::CopyRegionFieldAware(const MalvicShiftParams* params) {
  return Guard(params, [](const auto& p) { return malvic::CopyRegionFieldAware(p); });
}

HResult CInterfaceEx::SubPixelFilter(const MalvicSubPixelFilterParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::SubPixelFilter(services_, p); });
}

HResult CInterfaceEx::Filter(const MalvicFilterParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::Filter(services_, p); });
}

HResult CInterfaceEx::SubPixelScale(const MalvicSubPixelScaleParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::SubPixelScale(services_, p); });
}

HResult CInterfaceEx::NonUniformScale(const MalvicScaleParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::NonUniformScale(services_, p); });
}

HResult CInterfaceEx::Scale(const MalvicScaleParams* params) {
  return Guard(params, [this](const auto& p) { return malvic::Scale(services_, p); });
}

HResult CInterfaceEx::ScaleOnWorkers(CAnyObject* workers, const DataScale* job) {
  try {
    auto* pool = Checked<CWorkerScaler>(workers, ObjectKind::kScalerWorkers);
    if (pool == nullptr || job == nullptr) return kEInvalidArg;
    pool->Run(*job);
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

HResult CInterfaceEx::SubPixelScalerCoefficients(const MalvicSubPixelScalerQuery* query,
                                                 MalvicSubPixelScalerAnswer* answer) {
  // The answer pointer is captured as it is and not checked at this level; only a null query is
  // refused here.
  return Guard(query, [this, answer](const auto& q) {
    return malvic::SubPixelScalerCoefficients(services_, q, answer);
  });
}

HResult CInterfaceEx::ScalerCoefficients(const MalvicScalerQuery* query,
                                         MalvicScalerAnswer* answer) {
  return Guard(query, [this, answer](const auto& q) {
    return malvic::ScalerCoefficients(services_, q, answer);
  });
}

HResult CInterfaceEx::FrameRateConvertKeep(CAnyObject* converter, const FrameRequest* request,
                                           FramePair* pair) {
  try {
    auto* frc = Checked<FrameRateConverter>(converter, ObjectKind::kFrameRateConverter);
    // The pair is required here, unlike in FrameRateConvert. The value ConvertKeep returns is
    // dropped, so the success below means accepted arguments and no exception.
    if (frc == nullptr || request == nullptr || pair == nullptr) return kEInvalidArg;
    (void)frc->ConvertKeep(*request, pair);
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

HResult CInterfaceEx::FrameRateConvert(CAnyObject* converter, const FrameRequest* request) {
  try {
    auto* frc = Checked<FrameRateConverter>(converter, ObjectKind::kFrameRateConverter);
    if (frc == nullptr || request == nullptr) return kEInvalidArg;
    (void)frc->Convert(*request);
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

HResult CInterfaceEx::ResizeOnce(const MalvicResizeRequest* request) {
  // A null request counts as success here, while the Guard operations call it a bad parameter.
  if (request == nullptr) return kSOk;
  try {
    // This resizer lives on the stack and is never registered: no handle to it leaves the call,
    // and it is destroyed even when Resize throws.
    CResizer resizer(services_, MalvicResizerConfig{0, 0});
    resizer.Resize(*request);
  } catch (...) {
    // The resize reports nothing.
  }
  return kSOk;
}

HResult CInterfaceEx::Resize(CAnyObject* resizer, const MalvicResizeRequest* request) {
  try {
    auto* r = Checked<CResizer>(resizer, ObjectKind::kResizer);
    if (r == nullptr) return kEInvalidArg;
    // The handle is judged first. With a good handle a null request is a successful call that does
    // nothing; with a bad one it is still refused.
    if (request != nullptr) r->Resize(*request);
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

HResult CInterfaceEx::ResizeOnceOld(const MalvicResizeRequest* request) {
  if (request == nullptr) return kSOk;
  try {
    COldResizer resizer(services_);
    resizer.Resize(*request);
  } catch (...) {
  }
  return kSOk;
}

std::uint32_t CInterfaceEx::GetImplementationRevision() {
  return MalvicDefinitions::kImplementationRevision;
}

CAnyObject* CInterfaceEx::CreateResizer(const MalvicResizerConfig* config) {
  try {
    // A missing configuration means the default of two zeros. The creators of pools and converters
    // answer null in that case instead.
    const MalvicResizerConfig c = config != nullptr ? *config : MalvicResizerConfig{0, 0};
    return Register(CreateObject<CResizer>(services_, c), ObjectKind::kResizer);
  } catch (...) {
    return nullptr;
  }
}

CAnyObject* CInterfaceEx::CreateDefaultResizer() {
  const MalvicResizerConfig config{0, 0};
  return CreateResizer(&config);
}

namespace {

// A pool can be constructed and still not be complete. Such a pool is destroyed here, before
// registration, so the host never receives a handle to it.
template <class Pool>
CAnyObject* MakePool(const Services& services, const WorkerPoolConfig& config) {
  Pool* pool = CreateObject<Pool>(services, config);
  if (pool == nullptr) return nullptr;
  if (!pool->complete()) {
    DestroyObjectNow(pool);
    return nullptr;
  }
  return pool;
}

}  // namespace

CAnyObject* CInterfaceEx::CreateScalerWorkers(const WorkerPoolConfig* config) {
  try {
    if (config == nullptr) return nullptr;
    // Null from MakePool runs through Register unchanged, so both ways of failing end in a null
    // answer and an untouched registry.
    return Register(MakePool<CWorkerScaler>(services_, *config), ObjectKind::kScalerWorkers);
  } catch (...) {
    return nullptr;
  }
}

CAnyObject* CInterfaceEx::CreateDissolveWorkers(const WorkerPoolConfig* config) {
  try {
    if (config == nullptr) return nullptr;
    return Register(MakePool<CWorkerDissolve>(services_, *config), ObjectKind::kDissolveWorkers);
  } catch (...) {
    return nullptr;
  }
}

CAnyObject* CInterfaceEx::CreateFrameRateConverter(const FrameRateConverterConfig* config) {
  try {
    if (config == nullptr) return nullptr;
    FrameRateConverter* frc = CreateObject<FrameRateConverter>(services_);
    if (frc == nullptr) return nullptr;
    // A converter whose configuration is refused is of no use to anyone: it goes at once.
    if (frc->Configure(*config) != kSOk) {
      DestroyObjectNow(frc);
      return nullptr;
    }
    return Register(frc, ObjectKind::kFrameRateConverter);
  } catch (...) {
    return nullptr;
  }
}

HResult CInterfaceEx::DestroyFrameRateConverter(CAnyObject* converter) {
  try {
    auto* frc = Checked<FrameRateConverter>(converter, ObjectKind::kFrameRateConverter);
    if (frc == nullptr) return kEInvalidArg;
    // Checked has already proved that the registry exists and holds this converter. The entry must
    // go before the object does, or the registry would go on vouching for a dead address.
    services_.registry->Remove(frc);
    frc->DeletingDestructor(1);
    return kSOk;
  } catch (...) {
    return kEUnexpected;
  }
}

void CInterfaceEx::DestroyObject(CAnyObject* object) {
  try {
    if (object == nullptr) return;
    // Remove looks up and takes out in one step, whatever the kind. A second destruction of the
    // same handle therefore finds nothing, logs and stops before the object is touched.
    if (services_.registry == nullptr || !services_.registry->Remove(object)) {
      LogError(services_, "Malvic: DestroyObject was given a handle it does not hold (%p).",
               static_cast<void*>(object));
      return;
    }
    object->DeletingDestructor(1);
  } catch (...) {
  }
}

// The members are constructed before this body fills in the pointers, so the calibration and
// interface constructors may keep the reference to services_ but can't rely on these three fields
// yet.
Library::Library(CSharedInterface* rirade) : calibration_(services_), interface_(services_) {
  services_.rirade = rirade;
  services_.calibration = &calibration_;
  services_.registry = &registry_;
}

}  // namespace malvic
