#include "Modules/Rirade/memory_pools.h"

#include <emmintrin.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/clock.h"

namespace rirade {

namespace {

constexpr std::uint8_t kFrontGuard = 0xCE;
constexpr std::uint8_t kBackGuard = 0xDE;
constexpr std::uint32_t kGuardBytes = 8;

void WriteGuards(std::uint8_t* start, std::uint32_t size) {
  std::memset(start, kFrontGuard, kGuardBytes);
  std::memset(start + kGuardBytes + size, kBackGuard, kGuardBytes);
}

// Zero-fills the caller's bytes of a block and puts its guards around them. Blocks of up to 128
// bytes are cleared with a few 16-byte stores that overlap as the size needs, which a compiler
// cannot turn into a string instruction that takes longer to start than the whole work: the
// stores stay within the caller's bytes, but for a block of less than 16, whose store runs
// into the back guard's place before the guard is written (a slot always has that room).
[[gnu::always_inline]] inline void PrepareBlock(std::uint8_t* start, std::uint32_t size) {
  std::uint8_t* bytes = start + kGuardBytes;
  if (size <= 128) {
    const __m128i zero = _mm_setzero_si128();
    const auto clear = [&](std::uint32_t at) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), zero);
    };
    clear(0);
    if (size > 16) {
      clear(size - 16);
      if (size > 32) {
        clear(16);
        clear(size - 32);
        if (size > 64) {
          clear(32);
          clear(48);
          clear(size - 64);
          clear(size - 48);
        }
      }
    }
  } else {
    std::memset(bytes, 0, size);
  }
  WriteGuards(start, size);
}

bool GuardIntact(const std::uint8_t* p, std::uint8_t pattern) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes == 0x0101010101010101ull * pattern;
}

// Descriptor fields of a variable pool's unit.
constexpr std::uint32_t kInUse = 1;
constexpr std::uint32_t kRunStart = 2;
std::uint32_t RunLength(std::uint32_t word) { return (word >> 2) & 0x3FFF; }
std::uint32_t BackLink(std::uint32_t word) { return word >> 16; }
std::uint32_t WithLength(std::uint32_t word, std::uint32_t length) {
  return (word & ~(0x3FFFu << 2)) | (length << 2);
}
std::uint32_t WithBackLink(std::uint32_t word, std::uint32_t back) {
  return (word & 0xFFFF) | (back << 16);
}

// Every fixed and variable pool's memory starts on a granule boundary and spans whole granules.
constexpr std::size_t kGranuleBytes = std::size_t{1} << 16;

// How much emptied pools' memory a lock keeps at most: a size class's pools come back one at a
// time as a load crosses a pool's edge; a burst of medium blocks fills several variable pools;
// huge regions are kept up to a few frames' worth.
constexpr std::size_t kKeptFixedPools = 2;
constexpr std::size_t kKeptVariablePools = 4;
static_assert(kKeptFixedPools <= kKeptVariablePools);
constexpr std::size_t kKeptHugeBytes = std::size_t{32} << 20;
constexpr std::size_t kKeptHugeRegions = 8;
// While released huge blocks come back untouched, one in this many is looked at; blocks of this
// size and more every time.
constexpr std::uint32_t kHugeLookEvery = 16;
constexpr std::size_t kHugeAlwaysLooked = std::size_t{1} << 20;

// The first of `count` (a multiple of 8) run lengths from index `from` on that is at least
// `units` (1 or more), or -1; eight lengths a step. Lengths are at most 4096, so signed
// comparisons serve.
int FirstAtLeast(const std::uint16_t* lengths, int count, int from, std::uint32_t units) {
  const __m128i shorter = _mm_set1_epi16(static_cast<std::int16_t>(units - 1));
  for (int i = from / 8 * 8; i < count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(v, shorter)));
    if (i < from) mask &= ~0u << (2 * (from - i));
    if (mask != 0) return i + std::countr_zero(mask) / 2;
  }
  return -1;
}

// The longest of 64 run lengths.
std::uint16_t LongestOf(const std::uint16_t* lengths) {
  __m128i most = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths));
  for (int i = 8; i < 64; i += 8) {
    most = _mm_max_epi16(most, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths + i)));
  }
  most = _mm_max_epi16(most, _mm_srli_si128(most, 8));
  most = _mm_max_epi16(most, _mm_srli_si128(most, 4));
  most = _mm_max_epi16(most, _mm_srli_si128(most, 2));
  return static_cast<std::uint16_t>(_mm_cvtsi128_si32(most));
}

// The index among the nine classes (which is also its lock's) of the class of a request of
// 5104 bytes or less: with the guards, 32 bytes or less are class 0, then one class per power of
// two up to 4096, and everything above that the 5120-byte class.
std::size_t ClassIndexOf(std::uint32_t size) {
  return static_cast<std::size_t>(std::max(static_cast<int>(std::bit_width(size + 15)), 5) - 5);
}

}  // namespace

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

PageRegion MapPages(std::size_t bytes) {
  const std::size_t page = PageSize();
  const std::size_t rounded = (bytes + page - 1) / page * page;
  if (rounded == 0) return {};
  void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return {};
  return {p, rounded};
}

void UnmapPages(const PageRegion& region) {
  if (region.address != nullptr) ::munmap(region.address, region.bytes);
}

std::uint32_t SizeClassOf(std::uint32_t size) {
  const std::uint32_t v = size + 16;
  if (v <= 32) return 32;
  if ((v & (v - 1)) == 0 && v >= 64 && v <= 4096) return v;
  if (v >= 4097 && v <= 5120) return 5120;
  return std::uint32_t{1} << std::bit_width(v);
}

bool IsHugeSize(std::uint32_t size) {
  const std::uint32_t k = size / 1024;
  if (k < 48) return false;
  if (k >= 256) return true;
  if (size == 65536 || size == 131072 || size == 196608) return true;
  return (k >= 48 && k <= 63) || (k >= 104 && k <= 127) || (k >= 160 && k <= 191);
}

// ---- pools kept by the manager ----

ManagedPool::~ManagedPool() { UnmapRegion(); }

bool ManagedPool::MapRegion(std::size_t bytes) {
  // A page allocation one granule less a page longer than asked always holds a granule
  // boundary with the bytes after it; what lies around them goes back at once.
  const std::size_t page = PageSize();
  const std::size_t extra = kGranuleBytes > page ? kGranuleBytes - page : 0;
  const PageRegion wide = MapPages(bytes + extra);
  if (wide.address == nullptr) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(wide.address);
  const std::uintptr_t aligned = (start + kGranuleBytes - 1) & ~(kGranuleBytes - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = wide.bytes - head - bytes;
  if (head != 0) ::munmap(wide.address, head);
  if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  region_ = {reinterpret_cast<void*>(aligned), bytes};
  return true;
}

void ManagedPool::UnmapRegion() {
  UnmapPages(region_);
  region_ = {};
}

// ---- fixed-size pools ----

std::unique_ptr<FixedSizePool> FixedSizePool::Create(std::uint32_t slot_size) {
  const std::uint32_t slots = slot_size <= 1024 ? 2048 : 1024;
  std::unique_ptr<FixedSizePool> pool(new FixedSizePool(slot_size, slots));
  if (!pool->MapRegion(std::size_t{slots} * slot_size)) return nullptr;
  return pool;
}

FixedSizePool::FixedSizePool(std::uint32_t slot_size, std::uint32_t slots) : slot_count_(slots) {
  figures_.total_bytes = slots * slot_size;
  figures_.granule = slot_size;
  const std::uint32_t words = slots / 64;
  for (std::uint32_t w = 0; w < words; ++w) free_bits_[w] = ~std::uint64_t{0};
  free_words_ = words == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << words) - 1;
}

std::uint8_t* FixedSizePool::Claim(std::uint32_t size) {
  if (size > kLargestFixedRequest || full()) return nullptr;
  return Take(size);
}

inline std::uint8_t* FixedSizePool::Take(std::uint32_t size) {
  // The first free slot from the hint to the last slot; when there is none there, the free
  // slots all lie before the hint and the first of them is the first of the pool.
  std::uint32_t w = hint_ / 64;
  std::uint64_t bits = free_bits_[w] & (~std::uint64_t{0} << (hint_ % 64));
  if (bits == 0) {
    const std::uint32_t later = free_words_ & (~std::uint32_t{1} << w);
    w = static_cast<std::uint32_t>(std::countr_zero(later != 0 ? later : free_words_));
    bits = free_bits_[w];
  }
  const std::uint32_t i = w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
  slot_words_[i] = size * 2 + 1;
  free_bits_[w] &= ~(std::uint64_t{1} << (i % 64));
  if (free_bits_[w] == 0) free_words_ &= ~(std::uint32_t{1} << w);
  figures_.used_bytes += size;
  figures_.used_count += 1;
  return static_cast<std::uint8_t*>(region_.address) + std::size_t{i} * figures_.granule;
}

void* FixedSizePool::Alloc(std::uint32_t size) {
  std::uint8_t* start = Claim(size);
  if (start == nullptr) return nullptr;
  PrepareBlock(start, size);
  return start + kGuardBytes;
}

std::int64_t FixedSizePool::SlotOf(const void* block) const {
  // An address less than a guard into the slab comes out far past the last slot.
  const std::uintptr_t from_slab = reinterpret_cast<std::uintptr_t>(block) - begin() - kGuardBytes;
  // A shift, and for the one class that is not a power of two a division by a constant: no
  // division instruction on a release.
  const int shift = std::countr_zero(figures_.granule);
  std::uintptr_t slot = from_slab >> shift;
  if (figures_.granule != std::uint32_t{1} << shift) slot /= 5;
  if (slot >= slot_count_ || slot * figures_.granule != from_slab) return -1;
  return static_cast<std::int64_t>(slot);
}

PoolRelease FixedSizePool::Release(void* block) { return Free(block); }

inline PoolRelease FixedSizePool::Free(void* block) {
  PoolRelease r;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at < begin() || at >= end()) return r;
  r.answer = PoolAnswer::kDamaged;
  const std::int64_t slot = SlotOf(block);
  // An address that starts no live block, a free slot included (a second release), changes
  // nothing.
  if (slot < 0 || slot_words_[slot] == 0) return r;
  const auto i = static_cast<std::uint32_t>(slot);
  const auto* p = static_cast<const std::uint8_t*>(block);
  const std::uint32_t size = slot_words_[i] >> 1;
  const bool intact =
      GuardIntact(p - kGuardBytes, kFrontGuard) && GuardIntact(p + size, kBackGuard);
  r.size = size;
  r.released = true;
  figures_.used_bytes -= size;
  slot_words_[i] = 0;
  free_bits_[i / 64] |= std::uint64_t{1} << (i % 64);
  free_words_ |= std::uint32_t{1} << (i / 64);
  figures_.used_count -= 1;
  hint_ = i;
  r.answer = intact ? PoolAnswer::kIntact : PoolAnswer::kDamaged;
  return r;
}

PoolAnswer FixedSizePool::QuerySize(const void* block, std::uint32_t* size) const {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at < begin() || at >= end()) return PoolAnswer::kNotMine;
  const std::int64_t slot = SlotOf(block);
  if (slot < 0 || slot_words_[slot] == 0) return PoolAnswer::kDamaged;
  const auto* p = static_cast<const std::uint8_t*>(block);
  const std::uint32_t n = slot_words_[slot] >> 1;
  if (!GuardIntact(p - kGuardBytes, kFrontGuard) || !GuardIntact(p + n, kBackGuard)) {
    return PoolAnswer::kDamaged;
  }
  *size = n;
  return PoolAnswer::kIntact;
}

// ---- variable-size pools ----

std::unique_ptr<VariableSizePool> VariableSizePool::Create() {
  std::unique_ptr<VariableSizePool> pool(new VariableSizePool());
  if (!pool->MapRegion(std::size_t{kVariableUnits} * kVariableUnitBytes)) return nullptr;
  return pool;
}

VariableSizePool::VariableSizePool()
    : units_(new Unit[kVariableUnits]), free_runs_(new std::uint16_t[kVariableUnits]()) {
  figures_.total_bytes = kVariableUnits * kVariableUnitBytes;
  figures_.granule = kVariableUnitBytes;
  Reset();
}

// An emptied pool's runs have merged into one from unit 0; the other units' descriptors start
// no run and are never read before a run is cut there again, and their free run lengths are 0.
void VariableSizePool::Reset() {
  units_[0].word = kRunStart | (kVariableUnits << 2);
  units_[0].size = 0;
  SetFreeRun(0, kVariableUnits);
  hint_ = 0;
}

// A group's longest may stay above what the group holds (a run taken or merged away): it only
// lets FirstFit skip groups, and FirstFit brings it down when it finds the group short.
void VariableSizePool::SetFreeRun(std::uint32_t unit, std::uint32_t length) {
  free_runs_[unit] = static_cast<std::uint16_t>(length);
  std::uint16_t& most = group_most_[unit / kGroupUnits];
  if (length > most) most = static_cast<std::uint16_t>(length);
}

// The free run of the lowest address with at least `units` units, as a walk over the runs from
// unit 0 finds it, or -1.
std::int64_t VariableSizePool::FirstFit(std::uint32_t units) {
  for (int group = 0; (group = FirstAtLeast(group_most_, kGroups, group, units)) >= 0; ++group) {
    const std::uint16_t* lengths = &free_runs_[static_cast<std::size_t>(group) * kGroupUnits];
    const int unit = FirstAtLeast(lengths, kGroupUnits, 0, units);
    if (unit >= 0) return std::int64_t{group} * kGroupUnits + unit;
    group_most_[group] = LongestOf(lengths);
  }
  return -1;
}

void VariableSizePool::Take(std::uint32_t r, std::uint32_t u, std::uint32_t size, bool fast_path) {
  const std::uint32_t length = RunLength(units_[r].word);
  units_[r].word = WithBackLink(kInUse | kRunStart | (u << 2), BackLink(units_[r].word));
  units_[r].size = size;
  figures_.used_count += u;
  figures_.used_bytes += size;
  if (length > u) {
    units_[r + u].word = kRunStart | ((length - u) << 2) | (u << 16);
    units_[r + u].size = 0;
    SetFreeRun(r + u, length - u);
    const std::uint32_t after = r + length;
    if (after < kVariableUnits && (units_[after].word & kRunStart) != 0) {
      units_[after].word = WithBackLink(units_[after].word, length - u);
    }
    if (fast_path) hint_ = r + u;
  }
  SetFreeRun(r, 0);
}

std::uint8_t* VariableSizePool::Claim(std::uint32_t size) {
  const std::uint64_t u = (std::uint64_t{size} + 16 + kVariableUnitBytes - 1) / kVariableUnitBytes;
  if (u > kVariableUnits - figures_.used_count) return nullptr;
  const auto units = static_cast<std::uint32_t>(u);
  const auto fits = [&](std::uint32_t i) {
    const std::uint32_t w = units_[i].word;
    return (w & kRunStart) != 0 && (w & kInUse) == 0 && RunLength(w) >= units;
  };
  std::int64_t run = -1;
  bool fast = false;
  if (hint_ < kVariableUnits && fits(hint_)) {
    run = hint_;
    fast = true;
  } else {
    run = FirstFit(units);
  }
  if (run < 0) return nullptr;
  const auto r = static_cast<std::uint32_t>(run);
  Take(r, units, size, fast);
  return static_cast<std::uint8_t*>(region_.address) + std::size_t{r} * kVariableUnitBytes;
}

void* VariableSizePool::Alloc(std::uint32_t size) {
  std::uint8_t* start = Claim(size);
  if (start == nullptr) return nullptr;
  PrepareBlock(start, size);
  return start + kGuardBytes;
}

std::int64_t VariableSizePool::UnitOf(const void* block) const {
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - begin();
  if (offset < kGuardBytes || (offset - kGuardBytes) % kVariableUnitBytes != 0) return -1;
  const std::uintptr_t i = (offset - kGuardBytes) / kVariableUnitBytes;
  if (i >= kVariableUnits) return -1;
  const std::uint32_t w = units_[i].word;
  const std::uint32_t length = RunLength(w);
  if ((w & kInUse) == 0 || (w & kRunStart) == 0 || length < 1 || i + length > kVariableUnits) {
    return -1;
  }
  return static_cast<std::int64_t>(i);
}

PoolRelease VariableSizePool::Release(void* block) {
  PoolRelease r;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at < begin() || at >= end()) return r;
  r.answer = PoolAnswer::kDamaged;
  const std::int64_t unit = UnitOf(block);
  if (unit < 0) return r;
  const auto i = static_cast<std::uint32_t>(unit);
  const std::uint32_t length = RunLength(units_[i].word);
  const std::uint32_t next = i + length;
  if (next < kVariableUnits && (units_[next].word & kRunStart) == 0) return r;
  const auto* p = static_cast<const std::uint8_t*>(block);
  const std::uint32_t size = units_[i].size;
  const bool intact =
      GuardIntact(p - kGuardBytes, kFrontGuard) && GuardIntact(p + size, kBackGuard);
  r.size = size;
  r.released = true;

  units_[i].word &= ~kInUse;
  units_[i].size = 0;
  figures_.used_count -= length;
  figures_.used_bytes -= size;
  std::uint32_t holder = i;
  bool merged_back = false;
  bool merged_next = false;
  if (i > 0) {
    const std::uint32_t prev = i - BackLink(units_[i].word);
    if (prev < i && (units_[prev].word & kInUse) == 0) {
      units_[i].word &= ~kRunStart;
      units_[prev].word = WithLength(units_[prev].word, RunLength(units_[prev].word) + length);
      holder = prev;
      merged_back = true;
    }
  }
  if (next < kVariableUnits) {
    if ((units_[next].word & kInUse) == 0) {
      const std::uint32_t next_length = RunLength(units_[next].word);
      units_[next].word &= ~kRunStart;
      merged_next = true;
      const std::uint32_t total = RunLength(units_[holder].word) + next_length;
      units_[holder].word = WithLength(units_[holder].word, total);
      if (holder + total < kVariableUnits) {
        units_[holder + total].word = WithBackLink(units_[holder + total].word, total);
      }
    } else if (merged_back) {
      units_[next].word = WithBackLink(units_[next].word, RunLength(units_[holder].word));
    }
  }
  // The longer run first, so that the group's longest changes without a look at the group.
  SetFreeRun(holder, RunLength(units_[holder].word));
  if (merged_next) SetFreeRun(next, 0);
  r.answer = intact ? PoolAnswer::kIntact : PoolAnswer::kDamaged;
  return r;
}

PoolAnswer VariableSizePool::QuerySize(const void* block, std::uint32_t* size) const {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at < begin() || at >= end()) return PoolAnswer::kNotMine;
  const std::int64_t unit = UnitOf(block);
  if (unit < 0) return PoolAnswer::kDamaged;
  const auto* p = static_cast<const std::uint8_t*>(block);
  const std::uint32_t n = units_[unit].size;
  if (!GuardIntact(p - kGuardBytes, kFrontGuard) || !GuardIntact(p + n, kBackGuard)) {
    return PoolAnswer::kDamaged;
  }
  *size = n;
  return PoolAnswer::kIntact;
}

// ---- the huge pool ----

bool HugePool::Add(const PageRegion& region, std::uint32_t size) {
  try {
    blocks_[reinterpret_cast<std::uintptr_t>(region.address)] = {size, region.bytes};
  } catch (const std::bad_alloc&) {
    return false;
  }
  figures_.used_bytes += size;
  figures_.total_bytes += static_cast<std::uint32_t>(region.bytes);
  return true;
}

PoolRelease HugePool::Remove(void* block, PageRegion* region) {
  PoolRelease r;
  const auto it = blocks_.find(reinterpret_cast<std::uintptr_t>(block));
  if (it == blocks_.end()) return r;
  r.answer = PoolAnswer::kIntact;
  r.released = true;
  r.size = it->second.size;
  figures_.used_bytes -= it->second.size;
  figures_.total_bytes -= static_cast<std::uint32_t>(it->second.region_bytes);
  *region = {block, it->second.region_bytes};
  blocks_.erase(it);
  return r;
}

PoolAnswer HugePool::QuerySize(const void* block, std::uint32_t* size) const {
  const auto it = blocks_.find(reinterpret_cast<std::uintptr_t>(block));
  if (it == blocks_.end()) return PoolAnswer::kNotMine;
  *size = it->second.size;
  return PoolAnswer::kIntact;
}

// Blocks still live when the manager goes are given back with it.
HugePool::~HugePool() {
  for (const auto& [address, entry] : blocks_) {
    UnmapPages({reinterpret_cast<void*>(address), entry.region_bytes});
  }
}

// ---- the address table ----

namespace {

constexpr std::size_t kLeafEntries = std::size_t{1} << 16;

std::uintptr_t LoadEntry(std::uintptr_t& entry) {
  return std::atomic_ref(entry).load(std::memory_order_acquire);
}

}  // namespace

PoolMap::~PoolMap() {
  for (const PageRegion& leaf : leaves_) UnmapPages(leaf);
  UnmapPages(root_region_);
}

bool PoolMap::Init() {
  root_region_ = MapPages(kRootEntries * sizeof(std::uintptr_t));
  root_ = static_cast<std::uintptr_t*>(root_region_.address);
  return root_ != nullptr;
}

inline std::uintptr_t PoolMap::Find(std::uintptr_t at) const {
  if ((at >> kAddressBits) != 0) return 0;
  const std::uintptr_t leaf = LoadEntry(root_[at >> (kGranuleBits + kLeafBits)]);
  if (leaf == 0) return 0;
  return LoadEntry(reinterpret_cast<std::uintptr_t*>(leaf)[(at >> kGranuleBits) % kLeafEntries]);
}

bool PoolMap::Set(const ManagedPool& pool, std::uintptr_t entry) {
  const std::uintptr_t first = pool.begin() >> kGranuleBits;
  const std::uintptr_t last = (pool.end() - 1) >> kGranuleBits;
  if ((last >> (kAddressBits - kGranuleBits)) != 0) return false;
  // Every leaf the memory needs is made before any entry is written.
  for (std::uintptr_t top = first >> kLeafBits; entry != 0 && top <= last >> kLeafBits; ++top) {
    if (LoadEntry(root_[top]) != 0) continue;
    SpinLockHold lock(grow_lock_);
    if (LoadEntry(root_[top]) != 0) continue;
    const PageRegion leaf = MapPages(kLeafEntries * sizeof(std::uintptr_t));
    if (leaf.address == nullptr) return false;
    try {
      leaves_.push_back(leaf);
    } catch (const std::bad_alloc&) {
      UnmapPages(leaf);
      return false;
    }
    std::atomic_ref(root_[top])
        .store(reinterpret_cast<std::uintptr_t>(leaf.address), std::memory_order_release);
  }
  for (std::uintptr_t g = first; g <= last; ++g) {
    const std::uintptr_t leaf = LoadEntry(root_[g >> kLeafBits]);
    if (leaf == 0) continue;  // nothing to clear
    std::atomic_ref(reinterpret_cast<std::uintptr_t*>(leaf)[g % kLeafEntries])
        .store(entry, std::memory_order_release);
  }
  return true;
}

// ---- the manager ----

std::unique_ptr<CustomMemoryManager> CustomMemoryManager::Create(Report report,
                                                                 const platform::Clock* clock) {
  std::unique_ptr<CustomMemoryManager> manager(new CustomMemoryManager(std::move(report), clock));
  if (!manager->map_.Init()) return nullptr;
  return manager;
}

CustomMemoryManager::CustomMemoryManager(Report report, const platform::Clock* clock)
    : report_(std::move(report)), clock_(clock) {
  last_sweep_ms_.store(NowMs(), std::memory_order_relaxed);
}

CustomMemoryManager::~CustomMemoryManager() {
  for (Lock& lock : locks_) {
    for (const KeptRegion& kept : lock.kept_huge) UnmapPages(kept.region);
  }
}

std::int64_t CustomMemoryManager::NowMs() const {
  if (clock_ != nullptr) return clock_->MonotonicMs();
  // The coarse clock reads in a few nanoseconds; its ticks of a few milliseconds are plenty for
  // keeping memory about a second.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

inline void CustomMemoryManager::Count(Lock& lock, int count_as, std::uint32_t bytes,
                                       bool allocation) {
  if (count_as < 0) return;
  DataIdTotals& t = lock.totals[count_as < kMemoryDataIdCount ? count_as : 0];
  if (allocation) {
    t.allocated_bytes += bytes;
    t.allocations += 1;
  } else {
    t.released_bytes += bytes;
    t.releases += 1;
  }
}

inline ManagedPool* CustomMemoryManager::OpenPool(std::size_t index) {
  Lock& lock = locks_[index];
  // The newest kept memory: its pages are the likeliest still in the caches.
  ManagedPool* pool = lock.parked;
  if (pool != nullptr) {
    lock.parked = nullptr;  // last in the live list already
  } else {
    pool = MakePool(index);
    if (pool == nullptr) return nullptr;
  }
  Renew(index, pool);
  return pool;
}

ManagedPool* CustomMemoryManager::MakePool(std::size_t index) {
  Lock& lock = locks_[index];
  ManagedPool* pool;
  if (!lock.kept.empty()) {
    pool = lock.kept.back().pool;
    lock.kept.pop_back();
  } else {
    MaybeSweep(index);
    if (!lock.spare.empty()) {
      pool = lock.spare.back();
      if (!pool->MapRegion(pool->figures_.total_bytes)) return nullptr;
      lock.spare.pop_back();
    } else {
      std::unique_ptr<ManagedPool> made;
      if (index == kVariableLock) {
        made = VariableSizePool::Create();
      } else {
        made = FixedSizePool::Create(index == 8 ? 5120 : std::uint32_t{32} << index);
      }
      if (made == nullptr) return nullptr;
      pool = made.get();
      lock.owned.push_back(std::move(made));
    }
    static_assert(kLocks <= alignof(ManagedPool));
    if (!map_.Set(*pool, reinterpret_cast<std::uintptr_t>(pool) | index)) {
      pool->UnmapRegion();
      lock.spare.push_back(pool);
      return nullptr;
    }
  }
  lock.live.push_back(pool);
  return pool;
}

void CustomMemoryManager::Renew(std::size_t index, ManagedPool* pool) {
  pool->live_ = true;
  if (index == kVariableLock) {
    static_cast<VariableSizePool*>(pool)->Reset();
    return;
  }
  auto* fixed = static_cast<FixedSizePool*>(pool);
  fixed->hint_ = 0;
  // A load and a store rather than one atomic addition, which would cost as much as the lock:
  // pools made one after the other still get rising numbers, and two made at the same moment
  // under different locks have no order to keep. A pool that holds the last number given out
  // is last already.
  const std::uint64_t next = next_sequence_.load(std::memory_order_relaxed);
  if (fixed->sequence_ + 1 != next) {
    fixed->sequence_ = next;
    next_sequence_.store(next + 1, std::memory_order_relaxed);
  }
}

void CustomMemoryManager::TrimKept(std::size_t index) {
  Lock& lock = locks_[index];
  const std::size_t most = index == kVariableLock ? kKeptVariablePools : kKeptFixedPools;
  if (lock.kept.size() + (lock.parked != nullptr ? 1 : 0) > most) {
    GiveBack(index, lock.kept.front().pool);
    lock.kept.erase(lock.kept.begin());
  }
}

inline void CustomMemoryManager::KeepPool(std::size_t index, ManagedPool* pool) {
  Lock& lock = locks_[index];
  pool->live_ = false;
  const std::uint64_t since = ++lock.keep_count;
  // Most often the pool last made, which then stays where it is.
  if (lock.parked == nullptr && lock.live.back() == pool) {
    lock.parked = pool;
    lock.parked_since = since;
    if (lock.kept.size() >= kKeptFixedPools) TrimKept(index);  // the fewest a lock may keep
    return;
  }
  KeepAside(index, pool, since);
}

void CustomMemoryManager::KeepAside(std::size_t index, ManagedPool* pool, std::uint64_t since) {
  Lock& lock = locks_[index];
  if (lock.parked != nullptr) {
    // Kept before this one: it goes to the kept list.
    lock.live.pop_back();
    lock.kept.push_back({lock.parked, lock.parked_since});
    lock.parked = nullptr;
  }
  if (lock.live.back() == pool) {
    lock.parked = pool;
    lock.parked_since = since;
  } else {
    std::erase(lock.live, pool);
    lock.kept.push_back({pool, since});
  }
  TrimKept(index);
}

void CustomMemoryManager::GiveBack(std::size_t index, ManagedPool* pool) {
  map_.Set(*pool, 0);
  pool->UnmapRegion();
  locks_[index].spare.push_back(pool);
}

void CustomMemoryManager::MaybeSweep(std::size_t held) {
  const std::int64_t now = NowMs();
  std::int64_t last = last_sweep_ms_.load(std::memory_order_relaxed);
  if (now - last < kKeepMs) return;
  // One thread sweeps; another that comes at the same time goes on.
  if (!last_sweep_ms_.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
  for (std::size_t i = 0; i < kLocks; ++i) {
    if (i == held) {
      Sweep(i);
    } else if (locks_[i].lock.try_lock()) {
      Sweep(i);
      locks_[i].lock.unlock();
    }
  }
}

// What was kept before the last sweep has been kept at least a keep time now.
void CustomMemoryManager::Sweep(std::size_t index) {
  Lock& lock = locks_[index];
  while (!lock.kept.empty() && lock.kept.front().since <= lock.swept) {
    GiveBack(index, lock.kept.front().pool);
    lock.kept.erase(lock.kept.begin());
  }
  if (lock.kept.empty() && lock.parked != nullptr && lock.parked_since <= lock.swept) {
    lock.live.pop_back();
    GiveBack(index, lock.parked);
    lock.parked = nullptr;
  }
  while (!lock.kept_huge.empty() && lock.kept_huge.front().kept_since <= lock.swept) {
    UnmapPages(lock.kept_huge.front().region);
    lock.kept_huge_bytes -= lock.kept_huge.front().region.bytes;
    lock.kept_huge.erase(lock.kept_huge.begin());
  }
  lock.swept = lock.keep_count;
}

inline std::uint8_t* CustomMemoryManager::ClaimFixed(Lock& lock, std::size_t index,
                                                     std::uint32_t size, bool* made) {
  // The first pool of the class in creation order that has a free slot (the parked pool, last,
  // is not live).
  ManagedPool* const* const end = lock.live.data() + lock.live.size() - (lock.parked != nullptr);
  for (ManagedPool* const* it = lock.live.data(); it != end; ++it) {
    auto* fixed = static_cast<FixedSizePool*>(*it);
    if (!fixed->full()) return fixed->Take(size);
  }
  ManagedPool* pool = OpenPool(index);
  if (pool == nullptr) return nullptr;
  *made = true;
  return static_cast<FixedSizePool*>(pool)->Take(size);
}

std::uint8_t* CustomMemoryManager::ClaimVariable(Lock& lock, std::uint32_t size, bool* made) {
  ManagedPool* const* const end = lock.live.data() + lock.live.size() - (lock.parked != nullptr);
  for (ManagedPool* const* it = lock.live.data(); it != end; ++it) {
    if (std::uint8_t* start = static_cast<VariableSizePool*>(*it)->Claim(size)) return start;
  }
  ManagedPool* pool = OpenPool(kVariableLock);
  if (pool == nullptr) return nullptr;
  *made = true;
  return static_cast<VariableSizePool*>(pool)->Claim(size);
}

void* CustomMemoryManager::Alloc(std::uint32_t size, bool force_huge, int count_as) {
  if (force_huge || size > kLargestFixedRequest) return AllocVariable(size, force_huge, count_as);
  const std::size_t index = ClassIndexOf(size);
  Lock& lock = locks_[index];
  std::uint8_t* start;
  {
    SpinLockHold guard(lock.lock);
    Count(lock, count_as, size, true);
    bool made = false;
    start = ClaimFixed(lock, index, size, &made);
    if (start == nullptr) {
      if (made) report_(kFixedAllocFailed);
      return nullptr;
    }
  }
  // The block is the caller's from here: its bytes are written without holding others up.
  PrepareBlock(start, size);
  return start + kGuardBytes;
}

void* CustomMemoryManager::AllocVariable(std::uint32_t size, bool force_huge, int count_as) {
  if (force_huge || IsHugeSize(size)) return AllocHuge(size, count_as);
  Lock& lock = locks_[kVariableLock];
  std::uint8_t* start;
  {
    SpinLockHold guard(lock.lock);
    Count(lock, count_as, size, true);
    bool made = false;
    start = ClaimVariable(lock, size, &made);
    if (start == nullptr) {
      if (made) report_(kVariableAllocFailed);
      return nullptr;
    }
  }
  PrepareBlock(start, size);
  return start + kGuardBytes;
}

void* CustomMemoryManager::AllocHuge(std::uint32_t size, int count_as) {
  Lock& lock = locks_[kHugeLock];
  const std::size_t page = PageSize();
  const std::size_t bytes = (std::size_t{size} + page - 1) / page * page;
  KeptRegion reuse;
  {
    SpinLockHold guard(lock.lock);
    Count(lock, count_as, size, true);
    // The newest kept region of the size.
    for (auto it = lock.kept_huge.end(); it != lock.kept_huge.begin();) {
      --it;
      if (it->region.bytes != bytes) continue;
      if (!huge_.Add(it->region, size)) return nullptr;
      reuse = *it;
      lock.kept_huge_bytes -= bytes;
      lock.kept_huge.erase(it);
      break;
    }
  }
  if (reuse.region.address != nullptr) {
    if (reuse.written) std::memset(reuse.region.address, 0, size);
    return reuse.region.address;
  }
  const PageRegion region = MapPages(size);
  if (region.address == nullptr) return nullptr;
  SpinLockHold guard(lock.lock);
  if (!huge_.Add(region, size)) {
    UnmapPages(region);
    return nullptr;
  }
  MaybeSweep(kHugeLock);
  return region.address;
}

bool CustomMemoryManager::ReleaseHuge(void* block, std::uint32_t* released, int count_as) {
  Lock& lock = locks_[kHugeLock];
  PageRegion region;
  bool look;
  {
    SpinLockHold guard(lock.lock);
    const PoolRelease r = huge_.Remove(block, &region);
    Count(lock, count_as, r.size, false);
    if (!r.released) {
      // An address no pool knows ends here.
      report_(kHugeCorruption);
      return false;
    }
    if (released != nullptr) *released = r.size;
    look = region.bytes >= kHugeAlwaysLooked || lock.huge_written ||
           ++lock.huge_unlooked >= kHugeLookEvery;
    if (look) lock.huge_unlooked = 0;
  }
  if (region.bytes > kKeptHugeBytes) {
    UnmapPages(region);
    return true;
  }
  // A region whose first page was written keeps its pages and is cleared when it serves again:
  // writing zeros over pages in place costs far less than dropping them and faulting them in
  // anew. Other regions have their pages dropped, which makes all of them read as zeros in one
  // system call. Either way the next block gets zeros; the look at the first page (a system
  // call of its own) only picks the cheaper way, so while blocks of less than a mebibyte come
  // back untouched it is taken now and then only. Larger blocks are always looked at: pages
  // dropped by a wrong guess would each cost a fault.
  bool written = false;
  if (look) {
    unsigned char first_page = 0;
    written = ::mincore(region.address, PageSize(), &first_page) == 0 && (first_page & 1) != 0;
  }
  if (!written && ::madvise(region.address, region.bytes, MADV_DONTNEED) != 0) {
    UnmapPages(region);
    return true;
  }
  std::vector<PageRegion> surplus;
  {
    SpinLockHold guard(lock.lock);
    if (look) lock.huge_written = written;
    lock.kept_huge.push_back({region, written, ++lock.keep_count});
    lock.kept_huge_bytes += region.bytes;
    while (lock.kept_huge_bytes > kKeptHugeBytes || lock.kept_huge.size() > kKeptHugeRegions) {
      surplus.push_back(lock.kept_huge.front().region);
      lock.kept_huge_bytes -= lock.kept_huge.front().region.bytes;
      lock.kept_huge.erase(lock.kept_huge.begin());
    }
    MaybeSweep(kHugeLock);
  }
  for (const PageRegion& r : surplus) UnmapPages(r);
  return true;
}

bool CustomMemoryManager::Release(void* block, std::uint32_t* released, int count_as) {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (const std::uintptr_t entry = map_.Find(at)) {
    const std::size_t index = entry % alignof(ManagedPool);
    auto* pool = reinterpret_cast<ManagedPool*>(entry - index);
    Lock& lock = locks_[index];
    SpinLockHold guard(lock.lock);
    // The table is read without the lock: the pool may have emptied and its memory gone
    // meanwhile, which only an address already released can meet.
    if (pool->live_ && at >= pool->begin() && at < pool->end()) {
      const PoolRelease r = index == kVariableLock
                                ? static_cast<VariableSizePool*>(pool)->Release(block)
                                : static_cast<FixedSizePool*>(pool)->Free(block);
      Count(lock, count_as, r.size, false);
      if (r.released) {
        if (released != nullptr) *released = r.size;
        // A pool that a release emptied goes, also when the block's guards were damaged.
        if (pool->figures_.used_count == 0) KeepPool(index, pool);
      }
      if (r.answer == PoolAnswer::kIntact) return true;
      report_(index == kVariableLock ? kVariableCorruption : kFixedCorruption);
      return false;
    }
  }
  return ReleaseHuge(block, released, count_as);
}

bool CustomMemoryManager::QuerySize(const void* block, std::uint32_t* size) {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  std::uint32_t n = 0;
  if (const std::uintptr_t entry = map_.Find(at)) {
    const std::size_t index = entry % alignof(ManagedPool);
    auto* pool = reinterpret_cast<ManagedPool*>(entry - index);
    SpinLockHold guard(locks_[index].lock);
    if (pool->live_ && at >= pool->begin() && at < pool->end()) {
      const PoolAnswer answer = index == kVariableLock
                                    ? static_cast<VariableSizePool*>(pool)->QuerySize(block, &n)
                                    : static_cast<FixedSizePool*>(pool)->QuerySize(block, &n);
      if (answer == PoolAnswer::kIntact) {
        if (size != nullptr) *size = n;
        return true;
      }
      report_(index == kVariableLock ? kVariableCorruption : kFixedCorruption);
      return false;
    }
  }
  SpinLockHold guard(locks_[kHugeLock].lock);
  if (huge_.QuerySize(block, &n) == PoolAnswer::kIntact) {
    if (size != nullptr) *size = n;
    return true;
  }
  report_(kHugeCorruption);
  return false;
}

void CustomMemoryManager::GetStatistics(PoolStatistics* out, DataIdTable* totals) {
  for (Lock& lock : locks_) lock.lock.lock();
  if (out != nullptr) {
    *out = PoolStatistics{};
    for (std::uint32_t kind = 0; kind < 3; ++kind) out->summary[kind].kind = kind;
    const auto record = [](std::uint32_t kind, const PoolFigures& f) {
      return PoolRecord{kind, f.total_bytes, f.used_bytes, f.used_count, f.granule};
    };
    // The fixed pools of all classes in the order they were made.
    std::vector<const FixedSizePool*> fixed;
    for (std::size_t i = 0; i < kVariableLock; ++i) {
      for (const ManagedPool* pool : locks_[i].live) {
        if (pool->live_) fixed.push_back(static_cast<const FixedSizePool*>(pool));
      }
    }
    std::sort(fixed.begin(), fixed.end(), [](const FixedSizePool* a, const FixedSizePool* b) {
      return a->sequence_ < b->sequence_;
    });
    for (const ManagedPool* pool : fixed) out->fixed.push_back(record(0, pool->figures()));
    for (const ManagedPool* pool : locks_[kVariableLock].live) {
      if (pool->live_) out->variable.push_back(record(1, pool->figures()));
    }
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
      for (const PoolRecord& r : kind == 0 ? out->fixed : out->variable) {
        out->summary[kind].count += 1;
        out->summary[kind].total_bytes += r.total_bytes;
        out->summary[kind].used_bytes += r.used_bytes;
      }
    }
    out->summary[2].count = huge_.entries();
    out->summary[2].total_bytes = huge_.figures().total_bytes;
    out->summary[2].used_bytes = huge_.figures().used_bytes;
  }
  if (totals != nullptr) {
    *totals = DataIdTable{};
    for (const Lock& lock : locks_) {
      for (int id = 0; id < kMemoryDataIdCount; ++id) {
        (*totals)[id].allocated_bytes += lock.totals[id].allocated_bytes;
        (*totals)[id].released_bytes += lock.totals[id].released_bytes;
        (*totals)[id].allocations += lock.totals[id].allocations;
        (*totals)[id].releases += lock.totals[id].releases;
      }
    }
  }
  for (Lock& lock : locks_) lock.lock.unlock();
}

DataIdTotals CustomMemoryManager::Totals(int data_id) {
  DataIdTotals sum;
  if (data_id < 0 || data_id >= kMemoryDataIdCount) return sum;
  for (Lock& lock : locks_) {
    SpinLockHold guard(lock.lock);
    const DataIdTotals& t = lock.totals[data_id];
    sum.allocated_bytes += t.allocated_bytes;
    sum.released_bytes += t.released_bytes;
    sum.allocations += t.allocations;
    sum.releases += t.releases;
  }
  return sum;
}

}  // namespace rirade
