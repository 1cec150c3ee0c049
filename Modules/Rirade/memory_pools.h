#pragma once

// The custom memory pools behind global memory method 2: fixed-size slab pools for small
// blocks (one per size class), variable-size pools of 4 MiB cut into 1 KiB units for medium
// blocks, and a huge pool whose every block is a page allocation of its own. Blocks of the first
// two kinds sit between 8 guard bytes of 0xCE and 8 of 0xDE, tested on release and size
// queries.
//
// The bookkeeping lives outside the blocks: free slots are found through a bitmap, the pool of
// an address through a table of 64 KiB address granules and a huge block through a hash of its
// address, so an address the pools never handed out is recognised before any byte near it is
// read.
//
// A pool that becomes empty leaves the manager's lists at once, as if destroyed, and the next
// pool of its kind starts as a new one would (hint 0, last in the creation order); only its
// memory is kept a short while for that next pool, as is a released huge block's region for
// the next huge block of the same size, so a block that comes and goes alone costs no system
// call. Kept memory goes back once it has waited one to two seconds (as noticed when a pool is
// mapped afresh or a huge block comes or goes), when more is kept than a few pools' worth, and
// with the manager.
//
// Each size class, the variable pools and the huge pool answer to a lock of their own, which
// also guards the accounting totals of the requests it served: threads working on different
// kinds of block never wait for each other, and a counted request takes one lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Modules/Rirade/spin_lock.h"

namespace platform {
class Clock;
}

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

// The accounting's totals of one data id.
inline constexpr int kMemoryDataIdCount = 82;
struct DataIdTotals {
  std::uint64_t allocated_bytes = 0;
  std::uint64_t released_bytes = 0;
  std::uint64_t allocations = 0;
  std::uint64_t releases = 0;
};
using DataIdTable = std::array<DataIdTotals, kMemoryDataIdCount>;

// What a pool answers about an address.
enum class PoolAnswer : std::uint8_t {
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

// What fixed and variable pools share: their memory, their figures, and whether the manager
// has them in use (see CustomMemoryManager). Aligned so that the address table can keep the
// index of a pool's lock in the low bits of the pool's address. A fixed pool's own fields that
// allocations and releases touch follow these in the same cache line: the compiler lays a derived
// class's first fields into the unused tail of a base like this one, and nothing but the cost of
// a hold that moves between processors depends on it.
class alignas(16) ManagedPool {
 public:
  virtual ~ManagedPool();
  ManagedPool(const ManagedPool&) = delete;
  ManagedPool& operator=(const ManagedPool&) = delete;

  std::uintptr_t begin() const { return reinterpret_cast<std::uintptr_t>(region_.address); }
  std::uintptr_t end() const { return begin() + region_.bytes; }
  const PoolFigures& figures() const { return figures_; }

 protected:
  ManagedPool() = default;
  // Memory that starts on a 64 KiB boundary and spans whole 64 KiB granules (every pool size is
  // a multiple of that), so that no two pools share a granule.
  bool MapRegion(std::size_t bytes);
  void UnmapRegion();

  PageRegion region_;
  PoolFigures figures_;

 private:
  friend class CustomMemoryManager;
  bool live_ = false;  // in its lock's list (not kept for a next pool, not spare)
};

class alignas(64) FixedSizePool final : public ManagedPool {
 public:
  static constexpr std::uint32_t kMaxSlots = 2048;

  // Null when the system has no memory for the slab.
  static std::unique_ptr<FixedSizePool> Create(std::uint32_t slot_size);

  void* Alloc(std::uint32_t size);
  PoolRelease Release(void* block);
  PoolAnswer QuerySize(const void* block, std::uint32_t* size) const;

  bool full() const { return figures_.used_count == slot_count_; }
  std::uint32_t slot_count() const { return slot_count_; }
  std::uint32_t hint() const { return hint_; }
  // The requested size of a live slot, or nothing for a free one (for the tests' model).
  std::uint32_t SlotWord(std::uint32_t slot) const { return slot_words_[slot]; }

 private:
  friend class CustomMemoryManager;
  FixedSizePool(std::uint32_t slot_size, std::uint32_t slots);
  // Takes a slot for a block and counts it without writing the block's bytes, which the manager
  // does after letting its lock go. Null when no slot is free.
  std::uint8_t* Claim(std::uint32_t size);
  // Claim for a size of a fixed pool, in a pool that is not full.
  [[gnu::always_inline]] std::uint8_t* Take(std::uint32_t size);
  // Release for the manager, inline in its own.
  [[gnu::always_inline]] PoolRelease Free(void* block);
  // The slot a block address starts, or -1 when it starts none.
  std::int64_t SlotOf(const void* block) const;

  // What an allocation and a release touch comes first, so that with few slots in use they meet
  // two cache lines of the pool, the first of them shared with the common fields (a line that a
  // holder of the lock takes over from another thread costs more than the work on it).
  std::uint32_t slot_count_;
  std::uint32_t hint_ = 0;
  std::uint32_t free_words_ = 0;  // bit w set while free_bits_[w] holds a free slot
  std::uint64_t free_bits_[kMaxSlots / 64] = {};
  alignas(64) std::uint32_t slot_words_[kMaxSlots] = {};  // 0 free, else size * 2 + 1
  // Place in the creation order across all fixed pools; numbers start at 1.
  std::uint64_t sequence_ = ~std::uint64_t{0};
};

class VariableSizePool final : public ManagedPool {
 public:
  static std::unique_ptr<VariableSizePool> Create();

  void* Alloc(std::uint32_t size);
  PoolRelease Release(void* block);
  PoolAnswer QuerySize(const void* block, std::uint32_t* size) const;

  std::uint32_t hint() const { return hint_; }

  // A unit's descriptor: bit 0 in use, bit 1 starts a run, bits 2-15 the run's length in units,
  // bits 16-31 the length of the run before; and the requested size of a block starting there.
  struct Unit {
    std::uint32_t word = 0;
    std::uint32_t size = 0;
  };
  const Unit& unit(std::uint32_t i) const { return units_[i]; }

 private:
  friend class CustomMemoryManager;
  VariableSizePool();
  // As FixedSizePool::Claim.
  std::uint8_t* Claim(std::uint32_t size);
  void Take(std::uint32_t run, std::uint32_t units, std::uint32_t size, bool fast_path);
  // The unit a block address starts, or -1.
  std::int64_t UnitOf(const void* block) const;
  // A fresh pool's state: one free run and hint 0.
  void Reset();
  void SetFreeRun(std::uint32_t unit, std::uint32_t length);
  std::int64_t FirstFit(std::uint32_t units);

  // The first fit is found without a walk over the runs: per unit the length of the free run
  // it starts (else 0), and per group of 64 units a bound on the longest of those.
  static constexpr std::uint32_t kGroupUnits = 64;
  static constexpr int kGroups = kVariableUnits / kGroupUnits;

  std::uint32_t hint_ = 0;
  std::unique_ptr<Unit[]> units_;
  std::unique_ptr<std::uint16_t[]> free_runs_;
  std::uint16_t group_most_[kGroups] = {};
};

// The huge blocks' record: each is a page allocation of its own that the manager makes and
// gives back; the pool knows them by address.
class HugePool {
 public:
  // Records a block; false when the record cannot grow.
  bool Add(const PageRegion& region, std::uint32_t size);
  // Forgets a block and hands out its region.
  PoolRelease Remove(void* block, PageRegion* region);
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

// Which fixed or variable pool holds an address, read without a lock: a table of 64 KiB
// granules in two levels of page allocations, made as addresses need them and kept while the
// table lives. An entry names the pool whose memory spans the granule, or is 0; the manager
// makes the entries (a pool's address and the index of its lock in the low bits, so that a
// release takes the lock without reading the pool first).
class PoolMap {
 public:
  PoolMap() = default;
  ~PoolMap();
  PoolMap(const PoolMap&) = delete;
  PoolMap& operator=(const PoolMap&) = delete;

  // False when the system has no memory for the table (nothing changes then).
  bool Init();
  [[gnu::always_inline]] std::uintptr_t Find(std::uintptr_t at) const;
  // Sets the entry of the pool's memory's granules (0 for nothing); false when a level cannot be
  // made or the memory lies past the addresses the table covers.
  bool Set(const ManagedPool& pool, std::uintptr_t entry);

 private:
  static constexpr unsigned kGranuleBits = 16;
  static constexpr unsigned kLeafBits = 16;
  static constexpr unsigned kAddressBits = 48;
  static constexpr std::size_t kRootEntries = std::size_t{1}
                                              << (kAddressBits - kGranuleBits - kLeafBits);

  PageRegion root_region_;
  std::uintptr_t* root_ = nullptr;  // leaf addresses
  SpinLock grow_lock_;              // making a leaf
  std::vector<PageRegion> leaves_;  // under the grow lock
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
  // the message log. Called with one of the manager's locks held, from any thread that asks.
  using Report = std::function<void(std::u16string_view)>;

  // Null when the system has no memory for the manager's tables. `clock` times how long memory
  // is kept for a next pool; without one the system's monotonic clock does.
  static std::unique_ptr<CustomMemoryManager> Create(Report report,
                                                     const platform::Clock* clock = nullptr);
  ~CustomMemoryManager();
  CustomMemoryManager(const CustomMemoryManager&) = delete;
  CustomMemoryManager& operator=(const CustomMemoryManager&) = delete;

  // A data id of 0..81 under which a request is also counted in the accounting totals, or this.
  static constexpr int kUncounted = -1;

  void* Alloc(std::uint32_t size, bool force_huge, int count_as = kUncounted);
  // True when the block was released intact; `released` receives its requested size when a
  // pool recognised it.
  bool Release(void* block, std::uint32_t* released, int count_as = kUncounted);
  bool QuerySize(const void* block, std::uint32_t* size);
  // The pool statistics and, when asked, the accounting totals, taken at one moment.
  void GetStatistics(PoolStatistics* out, DataIdTable* totals = nullptr);
  DataIdTotals Totals(int data_id);

  // How long emptied pools' memory and released huge regions are kept for reuse.
  static constexpr std::int64_t kKeepMs = 1000;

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
  // Locks 0 to 8 are the size classes (32 to 4096 by powers of two, then 5120), 9 the variable
  // pools, 10 the huge pool.
  static constexpr std::size_t kVariableLock = 9;
  static constexpr std::size_t kHugeLock = 10;
  static constexpr std::size_t kLocks = 11;

  struct KeptPool {
    ManagedPool* pool;
    std::uint64_t since;  // the lock's keep count when the pool's memory was kept
  };
  struct KeptRegion {
    PageRegion region;
    bool written = false;  // cleared when it serves again, else its pages were dropped
    std::uint64_t kept_since = 0;
  };
  // One lock and what it guards. Pool objects stay while the manager lives, whether live, kept
  // with their memory or spare without it, so an address table entry read without the lock
  // always names an object that can be asked under the lock whether it is live.
  struct alignas(64) Lock {
    SpinLock lock;
    // Creation order; the parked pool, when there is one, stands last.
    std::vector<ManagedPool*> live;
    // The pool that the last release emptied, if it stood last in the live list: it stays there,
    // no longer live, as the newest of the kept pools, so that a block that comes and goes alone
    // neither takes the pool out of the list nor puts it back. The next request that no live
    // pool serves takes it, as it would take the newest kept memory.
    ManagedPool* parked = nullptr;
    std::uint64_t parked_since = 0;
    std::vector<KeptPool> kept;  // emptied, with their memory; oldest first (the parked after)
    std::vector<ManagedPool*> spare;
    std::vector<std::unique_ptr<ManagedPool>> owned;
    std::vector<KeptRegion> kept_huge;  // released huge regions, oldest first
    std::size_t kept_huge_bytes = 0;
    bool huge_written = true;  // the last released huge block looked at had been written
    std::uint32_t huge_unlooked = 0;
    std::uint64_t keep_count = 0;  // memory kept so far
    std::uint64_t swept = 0;       // keep_count at the last sweep
    DataIdTable totals{};
  };

  CustomMemoryManager(Report report, const platform::Clock* clock);
  std::int64_t NowMs() const;
  [[gnu::always_inline]] static void Count(Lock& lock, int count_as, std::uint32_t bytes,
                                           bool allocation);

  // The first live pool of a lock that serves the request, else a new one. Null when none can
  // be had; `made` tells whether a pool was made for the request (so that its failure to serve
  // is reported).
  [[gnu::always_inline]] std::uint8_t* ClaimFixed(Lock& lock, std::size_t index, std::uint32_t size,
                                                  bool* made);
  std::uint8_t* ClaimVariable(Lock& lock, std::uint32_t size, bool* made);
  // A pool made anew: kept memory when there is some (the parked pool's first), else a spare or
  // new object with fresh memory (MakePool). Last in the lock's live list; null when no memory
  // can be had.
  [[gnu::always_inline]] ManagedPool* OpenPool(std::size_t index);
  ManagedPool* MakePool(std::size_t index);
  // What a pool made anew starts as: the first slot or unit next, and a fixed pool last in the
  // creation order.
  void Renew(std::size_t index, ManagedPool* pool);
  // An emptied pool leaves the live list (or is parked there, when it stands last and nothing
  // else is parked); its memory is kept for the lock's next pool. KeepAside does the rest.
  [[gnu::always_inline]] void KeepPool(std::size_t index, ManagedPool* pool);
  void KeepAside(std::size_t index, ManagedPool* pool, std::uint64_t since);
  // Gives back the oldest kept memory when the lock keeps more than it may.
  void TrimKept(std::size_t index);
  // Requests above the fixed pools' sizes, or forced to the huge pool.
  void* AllocVariable(std::uint32_t size, bool force_huge, int count_as);
  void GiveBack(std::size_t index, ManagedPool* pool);
  void* AllocHuge(std::uint32_t size, int count_as);
  bool ReleaseHuge(void* block, std::uint32_t* released, int count_as);
  // Gives back, once a keep time has passed since the last sweep, what every lock kept before
  // that sweep. `held` is the lock the caller holds; the others are skipped while busy.
  void MaybeSweep(std::size_t held);
  void Sweep(std::size_t index);

  Report report_;
  const platform::Clock* clock_;
  PoolMap map_;
  Lock locks_[kLocks];
  HugePool huge_;  // under the huge lock
  std::atomic<std::uint64_t> next_sequence_{1};
  std::atomic<std::int64_t> last_sweep_ms_{0};
};

}  // namespace rirade
