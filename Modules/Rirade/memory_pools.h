#pragma once

// The custom memory pools behind global memory method 2: fixed-size slab pools for small
// blocks (one per size class), variable-size pools of 4 MiB cut into 1 KiB units for medium
// blocks, and a huge pool whose every block is a page allocation of its own. Blocks of the first
// two kinds sit between 8 guard bytes of 0xCE and 8 of 0xDE, tested on release and size
// queries; a pool that becomes empty is given back at once.
//
// The bookkeeping lives outside the blocks: free slots are found through a bitmap, the pool of
// an address through a map of address ranges and a huge block through a hash of its address, so
// an address the pools never handed out is recognised before any byte near it is read.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Modules/Rirade/spin_lock.h"

namespace rirade {

// Committed, zero-filled, read-write pages from the system; `bytes` is rounded up to whole pages
// and that rounded size is what the region is known by. Null when the system has none.
struct PageRegion {
  void* address = nullptr;
  std::size_t bytes = 0;
};
PageRegion MapPages(std::size_t bytes);
void UnmapPages(const PageRegion& region);
std::size_t PageSize();

// The slot size of a fixed pool for a request (sizes up to 5104 give the classes in use).
std::uint32_t SizeClassOf(std::uint32_t size);
// Whether a request goes to the huge pool.
bool IsHugeSize(std::uint32_t size);

inline constexpr std::uint32_t kLargestFixedRequest = 5104;
inline constexpr std::uint32_t kVariableUnits = 4096;
inline constexpr std::uint32_t kVariableUnitBytes = 1024;

// What a pool answers about an address.
enum class PoolAnswer {
  kIntact = 0,   // the pool's block, guards intact (released, or its size given)
  kDamaged = 1,  // inside the pool, but a guard is damaged or no live block starts there
  kNotMine = 2,  // not this pool's address
};

struct PoolRelease {
  PoolAnswer answer = PoolAnswer::kNotMine;
  bool released = false;  // the block was given back (also with a damaged guard)
  std::uint32_t size = 0;
};

// The fields every pool shares, as the memory report reads them.
struct PoolFigures {
  std::uint32_t total_bytes = 0;  // system memory the pool holds
  std::uint32_t used_count = 0;   // live blocks (fixed), used units (variable), 0 (huge)
  std::uint32_t granule = 0;      // slot size (fixed), 1024 (variable)
  std::uint32_t used_bytes = 0;   // requested sizes of the live blocks
};

class FixedSizePool {
 public:
  static constexpr std::uint32_t kMaxSlots = 2048;

  // Null when the system has no memory for the slab.
  static std::unique_ptr<FixedSizePool> Create(std::uint32_t slot_size);
  ~FixedSizePool();
  FixedSizePool(const FixedSizePool&) = delete;
  FixedSizePool& operator=(const FixedSizePool&) = delete;

  void* Alloc(std::uint32_t size);
  PoolRelease Release(void* block);
  PoolAnswer QuerySize(const void* block, std::uint32_t* size) const;

  bool full() const { return figures_.used_count == slot_count_; }
  std::uintptr_t begin() const { return reinterpret_cast<std::uintptr_t>(slab_.address); }
  std::uintptr_t end() const { return begin() + figures_.total_bytes; }
  const PoolFigures& figures() const { return figures_; }
  std::uint32_t slot_count() const { return slot_count_; }
  std::uint32_t hint() const { return hint_; }
  // The requested size of a live slot, or nothing for a free one (for the tests' model).
  std::uint32_t SlotWord(std::uint32_t slot) const { return slot_words_[slot]; }

 private:
  FixedSizePool(PageRegion slab, std::uint32_t slot_size, std::uint32_t slots);
  // The slot a block address starts, or -1 when it starts none.
  std::int64_t SlotOf(const void* block) const;
  std::int64_t FindFree(std::uint32_t from, std::uint32_t to) const;

  PageRegion slab_;
  PoolFigures figures_;
  std::uint32_t slot_count_;
  std::uint32_t hint_ = 0;
  std::uint32_t slot_words_[kMaxSlots] = {};  // 0 free, else size * 2 + 1
  std::uint64_t free_bits_[kMaxSlots / 64] = {};
};

class VariableSizePool {
 public:
  static std::unique_ptr<VariableSizePool> Create();
  ~VariableSizePool();
  VariableSizePool(const VariableSizePool&) = delete;
  VariableSizePool& operator=(const VariableSizePool&) = delete;

  void* Alloc(std::uint32_t size);
  PoolRelease Release(void* block);
  PoolAnswer QuerySize(const void* block, std::uint32_t* size) const;

  std::uintptr_t begin() const { return reinterpret_cast<std::uintptr_t>(region_.address); }
  std::uintptr_t end() const { return begin() + figures_.total_bytes; }
  const PoolFigures& figures() const { return figures_; }
  std::uint32_t hint() const { return hint_; }

  // A unit's descriptor: bit 0 in use, bit 1 starts a run, bits 2-15 the run's length in units,
  // bits 16-31 the length of the run before; and the requested size of a block starting there.
  struct Unit {
    std::uint32_t word = 0;
    std::uint32_t size = 0;
  };
  const Unit& unit(std::uint32_t i) const { return units_[i]; }

 private:
  explicit VariableSizePool(PageRegion region);
  void Take(std::uint32_t run, std::uint32_t units, std::uint32_t size, bool fast_path);
  // The unit a block address starts, or -1.
  std::int64_t UnitOf(const void* block) const;

  PageRegion region_;
  PoolFigures figures_;
  std::uint32_t hint_ = 0;
  std::unique_ptr<Unit[]> units_;
};

class HugePool {
 public:
  void* Alloc(std::uint32_t size, bool force_huge);
  PoolRelease Release(void* block);
  PoolAnswer QuerySize(const void* block, std::uint32_t* size) const;
  ~HugePool();

  const PoolFigures& figures() const { return figures_; }
  std::uint32_t entries() const { return static_cast<std::uint32_t>(blocks_.size()); }

 private:
  struct Entry {
    std::uint32_t size;
    std::size_t region_bytes;
  };
  PoolFigures figures_;
  std::unordered_map<std::uintptr_t, Entry> blocks_;
};

// What the memory report prints of the pools.
struct PoolSummary {
  std::uint32_t kind = 0;  // 0 fixed, 1 variable, 2 huge
  std::uint32_t count = 0;
  std::uint32_t total_bytes = 0;
  std::uint32_t used_bytes = 0;
};
struct PoolRecord {
  std::uint32_t kind = 0;
  std::uint32_t total_bytes = 0;
  std::uint32_t used_bytes = 0;
  std::uint32_t used_count = 0;
  std::uint32_t granule = 0;
};
struct PoolStatistics {
  PoolSummary summary[3];
  std::vector<PoolRecord> fixed;     // in list order
  std::vector<PoolRecord> variable;  // in list order
};

class CustomMemoryManager {
 public:
  // Where the manager's messages go: the error log when the error report option is set, else
  // the message log. Called with the manager's lock held.
  using Report = std::function<void(std::u16string_view)>;

  static std::unique_ptr<CustomMemoryManager> Create(Report report);
  ~CustomMemoryManager();
  CustomMemoryManager(const CustomMemoryManager&) = delete;
  CustomMemoryManager& operator=(const CustomMemoryManager&) = delete;

  void* Alloc(std::uint32_t size, bool force_huge);
  // True when the block was released intact; `released` receives its requested size when a
  // pool recognised it.
  bool Release(void* block, std::uint32_t* released);
  bool QuerySize(const void* block, std::uint32_t* size);
  void GetStatistics(PoolStatistics* out);

  // The manager's lock, for a caller that keeps more under it (the global allocator counts its
  // totals there), and the same operations for a caller that holds it.
  SpinLock& lock() { return lock_; }
  void* AllocLocked(std::uint32_t size, bool force_huge);
  bool ReleaseLocked(void* block, std::uint32_t* released);
  bool QuerySizeLocked(const void* block, std::uint32_t* size);
  void GetStatisticsLocked(PoolStatistics* out);

  static constexpr std::u16string_view kFixedAllocFailed =
      u"Custom Memory Manager (Fixed-Size Pool): Memory Allocate Failed.";
  static constexpr std::u16string_view kVariableAllocFailed =
      u"Custom Memory Manager (Vari-Size Pool): Memory Allocate Failed.";
  static constexpr std::u16string_view kFixedCorruption =
      u"Custom Memory Manager (Fixed-Size Pool):  Memory Corruption.";
  static constexpr std::u16string_view kVariableCorruption =
      u"Custom Memory Manager (Vari-Size Pool): Memory Corruption.";
  static constexpr std::u16string_view kHugeCorruption =
      u"Custom Memory Manager (Huge-Size Pool): Memory Corruption.";

 private:
  explicit CustomMemoryManager(Report report);
  struct Located {
    FixedSizePool* fixed = nullptr;
    VariableSizePool* variable = nullptr;
  };
  Located Locate(const void* block) const;
  void RemoveFixed(FixedSizePool* pool);
  void RemoveVariable(VariableSizePool* pool);

  Report report_;
  SpinLock lock_;
  std::vector<std::unique_ptr<FixedSizePool>> fixed_;  // creation order
  // The pools of each size class (32 to 4096 by powers of two, then 5120), in creation order.
  std::vector<FixedSizePool*> by_class_[9];
  std::vector<std::unique_ptr<VariableSizePool>> variable_;  // creation order
  std::map<std::uintptr_t, Located> ranges_;                 // start address -> pool
  // The pool of the last address located: a block is most often released near the last one.
  mutable Located last_;
  mutable std::uintptr_t last_begin_ = 0, last_end_ = 0;
  HugePool huge_;
};

}  // namespace rirade
