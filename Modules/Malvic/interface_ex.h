// The interface object: the 40 operations in slot order, each a thin frame around the work of
// its own file. Every operation catches at its boundary, so nothing escapes into the host:
// a failure inside becomes 0x8000FFFF, or null from an operation that creates an object.

#ifndef MODULES_MALVIC_INTERFACE_EX_H_
#define MODULES_MALVIC_INTERFACE_EX_H_

#include "Modules/Malvic/calibration.h"
#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/objects.h"
#include "Modules/Malvic/services.h"

namespace malvic {

using MalvicDefinitions::CInterface;
using MalvicDefinitions::DataDissolve;
using MalvicDefinitions::DataScale;
using MalvicDefinitions::FramePair;
using MalvicDefinitions::FrameRateConverterConfig;
using MalvicDefinitions::FrameRequest;
using MalvicDefinitions::MalvicBoundsParams;
using MalvicDefinitions::MalvicColorAdjustParams;
using MalvicDefinitions::MalvicCompositeParams;
using MalvicDefinitions::MalvicConvertParams;
using MalvicDefinitions::MalvicCopyParams;
using MalvicDefinitions::MalvicDissolveParams;
using MalvicDefinitions::MalvicExtractFieldParams;
using MalvicDefinitions::MalvicFillParams;
using MalvicDefinitions::MalvicFilterParams;
using MalvicDefinitions::MalvicFlipParams;
using MalvicDefinitions::MalvicResizerConfig;
using MalvicDefinitions::MalvicResizeRequest;
using MalvicDefinitions::MalvicScaleParams;
using MalvicDefinitions::MalvicScalerAnswer;
using MalvicDefinitions::MalvicScalerQuery;
using MalvicDefinitions::MalvicShiftParams;
using MalvicDefinitions::MalvicSplitFieldsParams;
using MalvicDefinitions::MalvicSubPixelFilterParams;
using MalvicDefinitions::MalvicSubPixelScaleParams;
using MalvicDefinitions::MalvicSubPixelScalerAnswer;
using MalvicDefinitions::MalvicSubPixelScalerQuery;
using MalvicDefinitions::MalvicWeaveParams;
using MalvicDefinitions::MalvicWipeParams;
using MalvicDefinitions::WorkerPoolConfig;

// The class has no state beyond the reference to the services, so what one call leaves for the
// next lives in the registry, the calibration data or the objects behind the handles.
class CInterfaceEx final : public CInterface {
 public:
  explicit CInterfaceEx(Services& services) : services_(services) {}

  // The slot order is set by the virtuals of CInterface, not by the order here; override makes the
  // compiler reject a signature that no longer matches its slot.
  bool Initialize() override;
  void Uninitialize() override;
  // The handle must be a live one from CreateDissolveWorkers. A scaler pool is refused, although
  // both are created from the same configuration type.
  HResult DissolveOnWorkers(CAnyObject* workers, const DataDissolve* job) override;
  HResult Dissolve(const MalvicDissolveParams* params) override;
  HResult PatternWipe(const MalvicWipeParams* params) override;
  HResult DissolveWithAlphaPlane(const MalvicDissolveParams* params) override;
  HResult CompositeOver(const MalvicCompositeParams* params) override;
  HResult FindOpaqueBounds(const MalvicBoundsParams* params, MalvicRegion* result) override;
  HResult FlipImage(const MalvicFlipParams* params) override;
  HResult FastMemoryCopy(void* destination, const void* source, std::uint32_t bytes) override;
  HResult CopyImage(const MalvicCopyParams* params) override;
  HResult FillImage(const MalvicFillParams* params) override;
  HResult ExtractField(const MalvicExtractFieldParams* params) override;
  HResult ExtractFieldToImage(const MalvicSplitFieldsParams* params) override;
  HResult WeaveFields(const MalvicWeaveParams* params) override;
  HResult NotSupported(std::uint32_t unused) override;
  HResult ConvertPixelFormat(const MalvicConvertParams* params) override;
  HResult AdjustColor(const MalvicColorAdjustParams* params) override;
  HResult CopyRegionFieldAware(const MalvicShiftParams* params) override;
  HResult SubPixelFilter(const MalvicSubPixelFilterParams* params) override;
  HResult Filter(const MalvicFilterParams* params) override;
  HResult SubPixelScale(const MalvicSubPixelScaleParams* params) override;
  HResult NonUniformScale(const MalvicScaleParams* params) override;
  HResult Scale(const MalvicScaleParams* params) override;
  // The counterpart for pools from CreateScalerWorkers, with the same rules for handle and job.
  HResult ScaleOnWorkers(CAnyObject* workers, const DataScale* job) override;
  HResult SubPixelScalerCoefficients(const MalvicSubPixelScalerQuery* query,
                                     MalvicSubPixelScalerAnswer* answer) override;
  HResult ScalerCoefficients(const MalvicScalerQuery* query, MalvicScalerAnswer* answer) override;
  HResult FrameRateConvertKeep(CAnyObject* converter, const FrameRequest* request,
                               FramePair* pair) override;
  HResult FrameRateConvert(CAnyObject* converter, const FrameRequest* request) override;
  // The answer is kSOk in every case: null request, finished resize or exception. A host can't
  // detect failure from it.
  HResult ResizeOnce(const MalvicResizeRequest* request) override;
  // Unlike the one-shot form, this one reports a bad handle and an exception.
  HResult Resize(CAnyObject* resizer, const MalvicResizeRequest* request) override;
  HResult ResizeOnceOld(const MalvicResizeRequest* request) override;
  std::uint32_t GetImplementationRevision() override;
  // The handle stays valid until it is given to DestroyObject; null means that no object was made.
  CAnyObject* CreateResizer(const MalvicResizerConfig* config) override;
  CAnyObject* CreateDefaultResizer() override;
  CAnyObject* CreateScalerWorkers(const WorkerPoolConfig* config) override;
  CAnyObject* CreateDissolveWorkers(const WorkerPoolConfig* config) override;
  CAnyObject* CreateFrameRateConverter(const FrameRateConverterConfig* config) override;
  // This slot takes converters only and reports a refusal. DestroyObject accepts every registered
  // kind, converters too, but returns nothing and logs an unknown handle.
  HResult DestroyFrameRateConverter(CAnyObject* converter) override;
  void DestroyObject(CAnyObject* object) override;

 private:
  // The checked cast: the object when the registry holds it as `kind`, else null.
  template <class T>
  T* Checked(CAnyObject* handle, ObjectKind kind) const;
  // Records the object and gives back the same pointer, so a creator can register and return in
  // one expression.
  CAnyObject* Register(CAnyObject* object, ObjectKind kind);

  // This must be a reference. Library fills in the record after this object has been constructed,
  // and a copy would miss the pointers set then.
  Services& services_;
};

// Everything the library keeps for one process (or one test): the services record, the
// calibration data, the live objects and the interface object over them.
class Library {
 public:
  // The pointer is stored as given, so the object behind it has to stay valid for as long as the
  // library uses it.
  explicit Library(CSharedInterface* rirade);
  // The services record points at the calibration data and registry of this very object, and the
  // interface refers to the record. A copied Library would still reach into the first one.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The accessors hand out the live members, so a change shows at once: a test that replaces the
  // allocator through services() affects the next creating call.
  Services& services() { return services_; }
  CalibrationData& calibration() { return calibration_; }
  ObjectRegistry& registry() { return registry_; }
  CInterfaceEx& interface_object() { return interface_; }

 private:
  // The order of these members matters. The calibration data and the interface are constructed
  // with a reference to services_, so it comes first, and since destruction runs backwards it also
  // goes last, after everything that refers to it.
  Services services_;
  CalibrationData calibration_;
  ObjectRegistry registry_;
  CInterfaceEx interface_;
};

}  // namespace malvic

#endif  // MODULES_MALVIC_INTERFACE_EX_H_
