/*
 * Serves working memory from a per-thread list of recycled blocks, or from the allocator installed
 * for the thread. A WorkBuffer keeps the allocator that served it, so its block goes back there
 * even if another has been installed since. That allocator must therefore outlive the buffer.
 */
#include "Modules/Scalvor/work_memory.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace scalvor {
namespace {

// Blocks given back are kept per thread and handed out again to requests they can hold; a
// thread's blocks are freed when it ends. Nothing is shared between threads, so no lock. Each
// block carries its capacity in a 64-byte header in front of it.
class ThreadArena final : public WorkAllocator {
 public:
  ~ThreadArena() override {
    for (std::uint8_t* block : free_) std::free(block - kHeader);
  }

  void* Allocate(std::size_t bytes) override {
    // The smallest block that fits wins, and best == free_.size() means none does: with 128, 4096
    // and 512 free, a request for 300 takes 512.
    std::size_t best = free_.size();
    for (std::size_t i = 0; i < free_.size(); ++i) {
      if (Capacity(free_[i]) >= bytes &&
          (best == free_.size() || Capacity(free_[i]) < Capacity(free_[best]))) {
        best = i;
      }
    }
    if (best != free_.size()) {
      std::uint8_t* block = free_[best];
      free_[best] = free_.back();
      free_.pop_back();
      return block;
    }
    // aligned_alloc gets a multiple of its alignment: 100 bytes become 128, or 192 with the
    // header.
    const std::size_t capacity = (bytes + 63) / 64 * 64;
    auto* raw = static_cast<std::uint8_t*>(std::aligned_alloc(64, capacity + kHeader));
    if (raw == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = capacity;
    return raw + kHeader;
  }

  // The size is ignored, since the header holds the block's true capacity.
  void Release(void* block, std::size_t) override {
    if (block == nullptr) return;
    constexpr std::size_t kKeep = 16;
    if (free_.size() >= kKeep) {
      std::free(free_.front() - kHeader);
      free_.erase(free_.begin());
    }
    free_.push_back(static_cast<std::uint8_t*>(block));
  }

 private:
  static constexpr std::size_t kHeader = 64;
  static std::size_t Capacity(const std::uint8_t* block) {
    return *reinterpret_cast<const std::size_t*>(block - kHeader);
  }
  std::vector<std::uint8_t*> free_;
};

thread_local WorkAllocator* installed = nullptr;

// A null installed pointer selects the arena, which is built on the thread's first use.
WorkAllocator& CurrentAllocator() {
  if (installed != nullptr) return *installed;
  thread_local ThreadArena arena;
  return arena;
}

}  // namespace

ScopedWorkAllocator::ScopedWorkAllocator(WorkAllocator* allocator) : previous_(installed) {
  installed = allocator;
}

ScopedWorkAllocator::~ScopedWorkAllocator() { installed = previous_; }

// The added 16 bytes leave room for At(), and make a request for 0 bytes a real block, so
// AllocateAll doesn't take an unneeded buffer for a failure.
WorkBuffer::WorkBuffer(std::size_t bytes) : bytes_(bytes + 16) {
  owner_ = &CurrentAllocator();
  data_ = static_cast<std::uint8_t*>(owner_->Allocate(bytes_));
  if (data_ == nullptr) {
    owner_ = nullptr;
    bytes_ = 0;
  }
}

WorkBuffer::~WorkBuffer() { Reset(); }

WorkBuffer::WorkBuffer(WorkBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      owner_(std::exchange(other.owner_, nullptr)) {}

WorkBuffer& WorkBuffer::operator=(WorkBuffer&& other) noexcept {
  // Without this test, a self-move would release the block and lose it.
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

void WorkBuffer::Reset() {
  if (data_ != nullptr && owner_ != nullptr) owner_->Release(data_, bytes_);
  data_ = nullptr;
  bytes_ = 0;
  owner_ = nullptr;
}

}  // namespace scalvor
