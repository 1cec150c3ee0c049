// Working memory of the drivers and engines: line buffers, tables and scratch images, taken per
// call and given back before the call returns. Blocks come from a reusable arena of the calling
// thread, 16-byte aligned; an allocator installed for the thread (tests) can refuse any request,
// which the engines report as E_OUTOFMEMORY before they write anything.

#ifndef MODULES_SCALVOR_WORK_MEMORY_H_
#define MODULES_SCALVOR_WORK_MEMORY_H_

#include <cstddef>
#include <cstdint>

namespace scalvor {

class WorkAllocator {
 public:
  virtual ~WorkAllocator() = default;
  // A block of at least `bytes` bytes aligned to 16, or null.
  virtual void* Allocate(std::size_t bytes) = 0;
  virtual void Release(void* block, std::size_t bytes) = 0;
};

// Installs `allocator` for the calling thread while the object lives.
class ScopedWorkAllocator {
 public:
  explicit ScopedWorkAllocator(WorkAllocator* allocator);
  ~ScopedWorkAllocator();
  ScopedWorkAllocator(const ScopedWorkAllocator&) = delete;
  ScopedWorkAllocator& operator=(const ScopedWorkAllocator&) = delete;

 private:
  WorkAllocator* previous_;
};

// One block of working memory; false when it could not be had. The usable bytes start 16-byte
// aligned; `offset` lets a line sit at a chosen distance past that boundary (the bytes of the
// request plus 16 are always there).
class WorkBuffer {
 public:
  WorkBuffer() = default;
  explicit WorkBuffer(std::size_t bytes);
  ~WorkBuffer();
  WorkBuffer(WorkBuffer&& other) noexcept;
  WorkBuffer& operator=(WorkBuffer&& other) noexcept;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  std::uint8_t* data() const { return data_; }
  // The aligned start moved on by `offset` bytes (0..15).
  std::uint8_t* At(int offset) const { return data_ + offset; }
  std::size_t size() const { return bytes_; }
  template <class T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }
  void Reset();

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;
  WorkAllocator* owner_ = nullptr;
};

// Takes several blocks; false when any failed (all taken are then given back).
template <class... Buffers>
bool AllocateAll(Buffers&... buffers) {
  const bool ok = (static_cast<bool>(buffers) && ...);
  if (!ok) (buffers.Reset(), ...);
  return ok;
}

}  // namespace scalvor

#endif  // MODULES_SCALVOR_WORK_MEMORY_H_
