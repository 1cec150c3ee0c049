#pragma once

// The global allocator behind the three memory exports: blocks from the C run-time heap
// (method 0), from a private heap (method 1) or from the custom pools (method 2), counted per
// data id. Every block is zero-filled and aligned to 8 bytes (huge pool blocks to a page).
//
// Every method keeps its own record of the blocks it handed out, so an address it does not know
// (a foreign one, or one released twice) is refused and reported before anything near it is
// read or freed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "Modules/Rirade/memory_pools.h"

namespace rirade {

// Global memory methods (setting value 38).
inline constexpr std::uint32_t kMethodCrtHeap = 0;
inline constexpr std::uint32_t kMethodPrivateHeap = 1;
inline constexpr std::uint32_t kMethodCustomPools = 2;

struct MemoryAccountingSnapshot {
  std::uint32_t method = 0;
  DataIdTable totals{};
};

// The report name of a data id; "Unknown Name" outside 0..81.
std::u16string_view DataIdName(std::int32_t data_id);

// The line under which an id is counted: ids of 82 and more, and negative ones, count as 0.
int AccountedDataId(std::int32_t data_id);

// Zero-filled blocks from the C library that the set knows by address, with the size each was
// asked for: a release or size query of an address it does not hold is refused. The blocks
// still held go with the set.
class BlockSet {
 public:
  BlockSet() = default;
  ~BlockSet();
  BlockSet(const BlockSet&) = delete;
  BlockSet& operator=(const BlockSet&) = delete;

  void* Alloc(std::uint32_t size);
  // False for an address the set does not hold; `size` receives the block's size otherwise.
  bool Release(void* block, std::uint32_t* size);
  bool Size(const void* block, std::uint32_t* size) const;
  std::size_t live() const;

 private:
  mutable SpinLock mutex_;
  std::unordered_map<const void*, std::uint32_t> blocks_;
};

class MemoryAccounting {
 public:
  // Messages of the global allocator (a refused address) and of the pools.
  using Report = std::function<void(std::u16string_view)>;

  // Null when the method's heap or pool manager cannot be made. A method above 2 is not made.
  static std::unique_ptr<MemoryAccounting> Create(std::uint32_t method, bool accounting_on,
                                                  Report report, Report pool_report);
  MemoryAccounting(const MemoryAccounting&) = delete;
  MemoryAccounting& operator=(const MemoryAccounting&) = delete;

  // Null for a size of 0 (not counted) or when no memory can be had (counted all the same).
  void* Alloc(std::uint32_t size, std::int32_t data_id, bool force_huge);
  void Release(void* block, std::int32_t data_id);
  bool QuerySize(const void* block, std::uint32_t* size);

  // The method and the totals, and the pool statistics for method 2; left as the caller set
  // them when accounting is off.
  void GetAccountingSnapshot(MemoryAccountingSnapshot* snapshot, PoolStatistics* pools);

  DataIdTotals totals(int data_id) const;
  std::uint32_t method() const { return method_; }
  bool accounting_on() const { return accounting_on_; }

  static constexpr std::u16string_view kUnknownRelease =
      u"Global memory: release of a block this library did not hand out (or released twice) "
      u"refused.";
  static constexpr std::u16string_view kUnknownQuery =
      u"Global memory: size query of a block this library did not hand out refused.";

 private:
  MemoryAccounting(std::uint32_t method, bool accounting_on, Report report);
  // Methods 0 and 1, apart from the calls so that the pools' way through them needs no frame of
  // its own.
  [[gnu::noinline]] void* HeapAlloc(std::uint32_t size, int id);
  [[gnu::noinline]] void HeapRelease(void* block, int id);

  const std::uint32_t method_;
  const bool accounting_on_;
  Report report_;

  std::unique_ptr<BlockSet> heap_;  // methods 0 and 1
  // Method 2. The pools count the totals themselves, each under the lock that served the
  // request, so a counted request takes one lock and threads of different size classes share
  // none.
  std::unique_ptr<CustomMemoryManager> pools_;
  // The accounting lock and totals of methods 0 and 1.
  mutable SpinLock lock_;
  DataIdTable totals_{};
};

}  // namespace rirade
