// The objects the interface hands out as handles, and the registry that keeps their addresses:
// a handle is looked up there before it is used as any class, so a stale, foreign or mistyped
// handle is refused instead of being followed.

#ifndef MODULES_MALVIC_OBJECTS_H_
#define MODULES_MALVIC_OBJECTS_H_

#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/services.h"

namespace malvic {

using MalvicDefinitions::CAnyObject;

enum class ObjectKind {
  kResizer,
  kOldResizer,
  kScalerWorkers,
  kDissolveWorkers,
  kFrameRateConverter
};

class ObjectRegistry {
 public:
  void Add(const CAnyObject* object, ObjectKind kind) {
    std::lock_guard guard(lock_);
    live_[object] = kind;
  }
  // The kind of a live object, or nothing for an address the registry does not hold.
  std::optional<ObjectKind> Find(const CAnyObject* object) const {
    std::lock_guard guard(lock_);
    const auto it = live_.find(object);
    if (it == live_.end()) return std::nullopt;
    return it->second;
  }
  // Takes the object out; false when it was not held.
  bool Remove(const CAnyObject* object) {
    std::lock_guard guard(lock_);
    return live_.erase(object) != 0;
  }
  std::size_t size() const {
    std::lock_guard guard(lock_);
    return live_.size();
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<const CAnyObject*, ObjectKind> live_;
};

// The common part of every object: its memory comes from the shared memory service (kind 4) and
// its deleting destructor gives it back there.
class MalvicObject : public CAnyObject {
 public:
  explicit MalvicObject(const Services& services) : services_(&services) {}
  MalvicObject(const MalvicObject&) = delete;
  MalvicObject& operator=(const MalvicObject&) = delete;
  virtual ~MalvicObject() = default;

  void DeletingDestructor(std::uint32_t flags) override {
    const Services* services = services_;
    void* memory = dynamic_cast<void*>(this);
    this->~MalvicObject();
    if ((flags & 1u) != 0) ReleaseBlock(*services, memory, MemoryKind::kObject, false);
  }

  const Services& services() const { return *services_; }

 private:
  const Services* services_;
};

// Makes an object in the shared memory service's memory; null when there is none. A failure of
// the constructor gives the memory back and passes on.
template <class T, class... Args>
T* CreateObject(const Services& services, Args&&... args) {
  void* memory = AllocateBlock(services, sizeof(T), MemoryKind::kObject, false);
  if (memory == nullptr) return nullptr;
  try {
    return new (memory) T(services, std::forward<Args>(args)...);
  } catch (...) {
    ReleaseBlock(services, memory, MemoryKind::kObject, false);
    throw;
  }
}

// Destroys an object made by CreateObject and not registered.
inline void DestroyObjectNow(CAnyObject* object) {
  if (object != nullptr) object->DeletingDestructor(1);
}

}  // namespace malvic

#endif  // MODULES_MALVIC_OBJECTS_H_
