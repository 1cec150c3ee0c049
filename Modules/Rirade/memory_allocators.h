#pragma once

// The allocator objects handed out per status item. While the route flag is on (the default)
// every one forwards to the global allocator under its status item's data id; otherwise each
// keeps a heap of its own (pages, a private heap or the C run-time heap) and its usage line on
// the status monitor, and the registry keeps the totals over all of them.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Modules/Rirade/memory_accounting.h"
#include "Modules/Rirade/shared_interface.h"

namespace rirade {

// The data id under which an allocator for a status item counts its blocks; 82 (counted as 0)
// for items without one.
std::uint32_t DataIdOfStatusItem(std::uint32_t status_item);

// "<Used: N M> <allocations, releases, allocations - releases>"; N is 0 for nothing or less,
// 1 below 1,000,000 bytes, else the whole millions.
std::u16string UsageLine(std::int64_t used_bytes, std::uint32_t allocations,
                         std::uint32_t releases);

// A heap of one allocator. The out size is what the allocator's usage counts.
class AllocatorHeap {
 public:
  virtual ~AllocatorHeap() = default;
  virtual void* Alloc(std::uint32_t size, std::uint32_t* out_size) = 0;
  // False for a block this heap did not hand out (nothing is freed then).
  virtual bool Release(void* block, std::uint32_t* out_size) = 0;
};

// Page allocations: the out size is the whole pages a block takes. The pages of the top of the
// address space that the host platform offered have no meaning here: every block is a page
// allocation wherever the system places it.
class PageHeap final : public AllocatorHeap {
 public:
  ~PageHeap() override;
  void* Alloc(std::uint32_t size, std::uint32_t* out_size) override;
  bool Release(void* block, std::uint32_t* out_size) override;

 private:
  std::mutex mutex_;
  std::unordered_map<void*, std::size_t> regions_;
};

// A growable private heap, given back as a whole and made anew when its last block goes.
class PrivateHeap final : public AllocatorHeap {
 public:
  PrivateHeap() : blocks_(std::make_unique<BlockSet>()) {}
  void* Alloc(std::uint32_t size, std::uint32_t* out_size) override;
  bool Release(void* block, std::uint32_t* out_size) override;
  // How many heaps this one has been (it starts again after its last block).
  std::uint32_t generation() const { return generation_; }

 private:
  std::mutex mutex_;
  std::unique_ptr<BlockSet> blocks_;
  std::uint32_t generation_ = 1;
};

// The C run-time heap: the usage counts nothing for its blocks.
class CrtHeap final : public AllocatorHeap {
 public:
  void* Alloc(std::uint32_t size, std::uint32_t* out_size) override;
  bool Release(void* block, std::uint32_t* out_size) override;

 private:
  BlockSet blocks_;
};

class AllocatorRegistry;

class AllocatorObject final : public CMemoryAllocator {
 public:
  void Destroy() override;
  void* Alloc(std::int32_t size, int force_huge) override;
  void Release(void* block) override;

  std::uint32_t status_item() const { return status_item_; }
  std::uint32_t method() const { return method_; }
  std::uint32_t data_id() const { return data_id_; }
  AllocatorHeap* heap() const { return heap_.get(); }
  // Logs the usage line under the allocator's status item.
  void ReportUsage();

 private:
  friend class AllocatorRegistry;
  AllocatorObject(AllocatorRegistry& registry, std::uint32_t status_item, std::uint32_t method,
                  bool accounting_on, std::unique_ptr<AllocatorHeap> heap);
  ~AllocatorObject() = default;
  void Count(std::int64_t bytes, bool allocation);

  AllocatorRegistry& registry_;
  const std::uint32_t status_item_;
  const std::uint32_t method_;
  const bool accounting_on_;
  const std::uint32_t data_id_;
  std::unique_ptr<AllocatorHeap> heap_;
  std::mutex mutex_;
  std::int64_t used_bytes_ = 0;
  std::uint32_t allocations_ = 0;
  std::uint32_t releases_ = 0;
};

// The allocator list, the totals over the allocators with heaps of their own, and what the
// allocators need of the system object.
class AllocatorRegistry {
 public:
  struct Host {
    std::function<MemoryAccounting*()> global;  // null while there is no global allocator
    std::function<void(std::u16string_view text, std::uint32_t item)> log_internal;
    std::function<void(std::u16string_view text)> log_message;
    std::function<void()> count_low_memory;
    std::function<bool()> accounting_on;  // log category 2 is on
  };

  explicit AllocatorRegistry(Host host) : host_(std::move(host)) {}
  ~AllocatorRegistry();
  AllocatorRegistry(const AllocatorRegistry&) = delete;
  AllocatorRegistry& operator=(const AllocatorRegistry&) = delete;

  // `route` is the route flag of the library's start; `heap_alloc_disable` bool option 10.
  CMemoryAllocator* Create(std::uint32_t status_item, std::uint32_t method, bool route,
                           bool heap_alloc_disable);
  // Every allocator's usage line, then the totals line, under the list lock.
  void ReportAll();
  std::size_t size() const;

  static constexpr std::u16string_view kCreateFailed = u"Failed to create memory allocator.";
  static constexpr std::u16string_view kUnknownBlock =
      u"Memory allocator: release of a block it did not hand out refused.";

 private:
  friend class AllocatorObject;
  void Remove(AllocatorObject* allocator);
  void CountTotals(std::int64_t bytes, bool allocation);

  Host host_;
  mutable std::mutex list_mutex_;
  std::list<AllocatorObject*> allocators_;
  std::mutex totals_mutex_;
  std::int64_t used_bytes_ = 0;
  std::uint32_t allocations_ = 0;
  std::uint32_t releases_ = 0;
};

}  // namespace rirade
