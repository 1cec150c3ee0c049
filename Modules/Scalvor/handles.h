// The objects callers reach through a handle, and the numbering and bookkeeping behind them.
//
// A handle is the object's address. It is honoured only while the object is in the registry of
// live objects, so a stale or arbitrary address is never read; ids come from a counter that
// every process loading the library shares (a POSIX shared-memory word), or from a per-process
// counter when that cannot be had.

#ifndef MODULES_SCALVOR_HANDLES_H_
#define MODULES_SCALVOR_HANDLES_H_

#include <atomic>
#include <cstdint>

#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {

class HandleObject {
 public:
  HandleObject();
  virtual ~HandleObject();
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;

  HandleObject* self;
  std::uint32_t id;
  std::atomic<std::int32_t> refCount{1};
};

class FrameRateConverter : public HandleObject {
 public:
  virtual HResult Convert(const DspFrameRateConvertParams* params) = 0;
};

// Adds the object to the live objects (its handle becomes valid).
void RegisterHandle(HandleObject* object);
// The live frame-rate converter the handle names, with a reference taken; null otherwise.
FrameRateConverter* AcquireFrameRateConverter(DspHandle handle);
// Drops a reference; the last one unregisters the object, clears `self` and destroys it.
void Release(HandleObject* object);
// The number of references an object holds (tests).
std::int32_t ReferenceCount(const HandleObject* object);

// The next id of the shared counter, never 0.
std::uint32_t NextHandleId();
// The same step on any counter word: increment, skipping 0 on wrap-around.
std::uint32_t NextIdFrom(std::uint32_t& counter);

// The shared-memory name of the counter.
inline constexpr char kHandleCounterName[] = "/Scalvor-3C9E51B4-28D7-4e06-9A1F-5B74C2E80D93";

}  // namespace scalvor

#endif  // MODULES_SCALVOR_HANDLES_H_
