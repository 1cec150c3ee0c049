#include "Modules/Rirade/memory_pools.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace rirade {

namespace {

constexpr std::uint8_t kFrontGuard = 0xCE;
constexpr std::uint8_t kBackGuard = 0xDE;
constexpr std::uint32_t kGuardBytes = 8;

void WriteGuards(std::uint8_t* start, std::uint32_t size) {
  std::memset(start, kFrontGuard, kGuardBytes);
  std::memset(start + kGuardBytes + size, kBackGuard, kGuardBytes);
}

// Zero-fills the caller's bytes of a block and puts its guards around them. Small blocks are
// cleared a word at a time, which may run into the back guard's place before the guard is
// written; the slot always has that room.
void PrepareBlock(std::uint8_t* start, std::uint32_t size) {
  std::uint8_t* bytes = start + kGuardBytes;
  if (size <= 128) {
    for (std::uint32_t i = 0; i < size; i += 8) std::memset(bytes + i, 0, 8);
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

// ---- fixed-size pools ----

std::unique_ptr<FixedSizePool> FixedSizePool::Create(std::uint32_t slot_size) {
  const std::uint32_t slots = slot_size <= 1024 ? 2048 : 1024;
  const PageRegion slab = MapPages(static_cast<std::size_t>(slots) * slot_size);
  if (slab.address == nullptr) return nullptr;
  return std::unique_ptr<FixedSizePool>(new FixedSizePool(slab, slot_size, slots));
}

FixedSizePool::FixedSizePool(PageRegion slab, std::uint32_t slot_size, std::uint32_t slots)
    : slab_(slab), slot_count_(slots) {
  figures_.total_bytes = slots * slot_size;
  figures_.granule = slot_size;
  for (std::uint32_t w = 0; w < slots / 64; ++w) free_bits_[w] = ~std::uint64_t{0};
}

FixedSizePool::~FixedSizePool() { UnmapPages(slab_); }

// The first free slot in [from, to), or -1.
std::int64_t FixedSizePool::FindFree(std::uint32_t from, std::uint32_t to) const {
  for (std::uint32_t w = from / 64; w * 64 < to; ++w) {
    std::uint64_t bits = free_bits_[w];
    if (w == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
    if (bits == 0) continue;
    const std::uint32_t slot = w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
    return slot < to ? slot : -1;
  }
  return -1;
}

void* FixedSizePool::Alloc(std::uint32_t size) {
  if (size > kLargestFixedRequest || full()) return nullptr;
  // From the hint to the last slot, then from the first slot up to the hint.
  std::int64_t slot = FindFree(hint_, slot_count_);
  if (slot < 0) slot = FindFree(0, hint_);
  if (slot < 0) return nullptr;
  const auto i = static_cast<std::uint32_t>(slot);
  slot_words_[i] = size * 2 + 1;
  free_bits_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
  auto* start = static_cast<std::uint8_t*>(slab_.address) + std::size_t{i} * figures_.granule;
  PrepareBlock(start, size);
  figures_.used_bytes += size;
  figures_.used_count += 1;
  return start + kGuardBytes;
}

std::int64_t FixedSizePool::SlotOf(const void* block) const {
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - begin();
  if (offset < kGuardBytes) return -1;
  const std::uintptr_t from_slab = offset - kGuardBytes;
  const std::uint32_t granule = figures_.granule;
  // Every class but the largest is a power of two: a shift, not a division, on every release.
  std::uintptr_t slot;
  if ((granule & (granule - 1)) == 0) {
    if ((from_slab & (granule - 1)) != 0) return -1;
    slot = from_slab >> std::countr_zero(granule);
  } else {
    if (from_slab % granule != 0) return -1;
    slot = from_slab / granule;
  }
  return slot < slot_count_ ? static_cast<std::int64_t>(slot) : -1;
}

PoolRelease FixedSizePool::Release(void* block) {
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
  const PageRegion region = MapPages(std::size_t{kVariableUnits} * kVariableUnitBytes);
  if (region.address == nullptr) return nullptr;
  return std::unique_ptr<VariableSizePool>(new VariableSizePool(region));
}

VariableSizePool::VariableSizePool(PageRegion region)
    : region_(region), units_(new Unit[kVariableUnits]) {
  figures_.total_bytes = kVariableUnits * kVariableUnitBytes;
  figures_.granule = kVariableUnitBytes;
  units_[0].word = kRunStart | (kVariableUnits << 2);
}

VariableSizePool::~VariableSizePool() { UnmapPages(region_); }

void VariableSizePool::Take(std::uint32_t r, std::uint32_t u, std::uint32_t size, bool fast_path) {
  const std::uint32_t length = RunLength(units_[r].word);
  units_[r].word = WithBackLink(kInUse | kRunStart | (u << 2), BackLink(units_[r].word));
  units_[r].size = size;
  auto* start = static_cast<std::uint8_t*>(region_.address) + std::size_t{r} * kVariableUnitBytes;
  PrepareBlock(start, size);
  figures_.used_count += u;
  figures_.used_bytes += size;
  if (length > u) {
    units_[r + u].word = kRunStart | ((length - u) << 2) | (u << 16);
    units_[r + u].size = 0;
    const std::uint32_t after = r + length;
    if (after < kVariableUnits && (units_[after].word & kRunStart) != 0) {
      units_[after].word = WithBackLink(units_[after].word, length - u);
    }
    if (fast_path) hint_ = r + u;
  }
}

void* VariableSizePool::Alloc(std::uint32_t size) {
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
    for (std::uint32_t p = 0; p < kVariableUnits;) {
      const std::uint32_t w = units_[p].word;
      if ((w & kRunStart) == 0 || RunLength(w) == 0) break;
      if (fits(p)) {
        run = p;
        break;
      }
      p += RunLength(w);
    }
  }
  if (run < 0) return nullptr;
  const auto r = static_cast<std::uint32_t>(run);
  Take(r, units, size, fast);
  return static_cast<std::uint8_t*>(region_.address) + std::size_t{r} * kVariableUnitBytes +
         kGuardBytes;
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
      const std::uint32_t total = RunLength(units_[holder].word) + next_length;
      units_[holder].word = WithLength(units_[holder].word, total);
      if (holder + total < kVariableUnits) {
        units_[holder + total].word = WithBackLink(units_[holder + total].word, total);
      }
    } else if (merged_back) {
      units_[next].word = WithBackLink(units_[next].word, RunLength(units_[holder].word));
    }
  }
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

void* HugePool::Alloc(std::uint32_t size, bool force_huge) {
  if (!force_huge && !IsHugeSize(size)) return nullptr;
  const PageRegion region = MapPages(size);
  if (region.address == nullptr) return nullptr;
  blocks_[reinterpret_cast<std::uintptr_t>(region.address)] = {size, region.bytes};
  figures_.used_bytes += size;
  figures_.total_bytes += static_cast<std::uint32_t>(region.bytes);
  return region.address;
}

PoolRelease HugePool::Release(void* block) {
  PoolRelease r;
  const auto it = blocks_.find(reinterpret_cast<std::uintptr_t>(block));
  if (it == blocks_.end()) return r;
  r.answer = PoolAnswer::kIntact;
  r.released = true;
  r.size = it->second.size;
  figures_.used_bytes -= it->second.size;
  figures_.total_bytes -= static_cast<std::uint32_t>(it->second.region_bytes);
  UnmapPages({block, it->second.region_bytes});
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

// ---- the manager ----

std::unique_ptr<CustomMemoryManager> CustomMemoryManager::Create(Report report) {
  return std::unique_ptr<CustomMemoryManager>(new CustomMemoryManager(std::move(report)));
}

CustomMemoryManager::CustomMemoryManager(Report report) : report_(std::move(report)) {}

CustomMemoryManager::~CustomMemoryManager() = default;

namespace {

// The index of a slot size among the nine classes.
int ClassIndex(std::uint32_t slot_size) {
  return slot_size == 5120 ? 8 : std::countr_zero(slot_size) - 5;
}

}  // namespace

CustomMemoryManager::Located CustomMemoryManager::Locate(const void* block) const {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at >= last_begin_ && at < last_end_) return last_;
  auto it = ranges_.upper_bound(at);
  if (it == ranges_.begin()) return {};
  --it;
  const Located& pool = it->second;
  const std::uintptr_t end = pool.fixed != nullptr ? pool.fixed->end() : pool.variable->end();
  if (at >= end) return {};
  last_ = pool;
  last_begin_ = it->first;
  last_end_ = end;
  return pool;
}

void CustomMemoryManager::RemoveFixed(FixedSizePool* pool) {
  last_begin_ = last_end_ = 0;
  ranges_.erase(pool->begin());
  std::erase(by_class_[ClassIndex(pool->figures().granule)], pool);
  std::erase_if(fixed_, [&](const auto& p) { return p.get() == pool; });
}

void CustomMemoryManager::RemoveVariable(VariableSizePool* pool) {
  last_begin_ = last_end_ = 0;
  ranges_.erase(pool->begin());
  std::erase_if(variable_, [&](const auto& p) { return p.get() == pool; });
}

void* CustomMemoryManager::Alloc(std::uint32_t size, bool force_huge) {
  std::lock_guard lock(lock_);
  return AllocLocked(size, force_huge);
}

bool CustomMemoryManager::Release(void* block, std::uint32_t* released) {
  std::lock_guard lock(lock_);
  return ReleaseLocked(block, released);
}

bool CustomMemoryManager::QuerySize(const void* block, std::uint32_t* size) {
  std::lock_guard lock(lock_);
  return QuerySizeLocked(block, size);
}

void CustomMemoryManager::GetStatistics(PoolStatistics* out) {
  std::lock_guard lock(lock_);
  GetStatisticsLocked(out);
}

void* CustomMemoryManager::AllocLocked(std::uint32_t size, bool force_huge) {
  if (force_huge || IsHugeSize(size)) return huge_.Alloc(size, force_huge);
  if (size > kLargestFixedRequest) {
    for (const auto& pool : variable_) {
      if (void* block = pool->Alloc(size)) return block;
    }
    std::unique_ptr<VariableSizePool> pool = VariableSizePool::Create();
    if (pool == nullptr) return nullptr;
    VariableSizePool* made = pool.get();
    variable_.push_back(std::move(pool));
    ranges_[made->begin()] = {nullptr, made};
    if (void* block = made->Alloc(size)) return block;
    report_(kVariableAllocFailed);
    return nullptr;
  }
  const std::uint32_t slot_size = SizeClassOf(size);
  std::vector<FixedSizePool*>& pools = by_class_[ClassIndex(slot_size)];
  // The first pool of the class in creation order that has a free slot.
  for (FixedSizePool* pool : pools) {
    if (!pool->full()) {
      if (void* block = pool->Alloc(size)) return block;
    }
  }
  std::unique_ptr<FixedSizePool> pool = FixedSizePool::Create(slot_size);
  if (pool == nullptr) return nullptr;
  FixedSizePool* made = pool.get();
  fixed_.push_back(std::move(pool));
  pools.push_back(made);
  ranges_[made->begin()] = {made, nullptr};
  if (void* block = made->Alloc(size)) return block;
  report_(kFixedAllocFailed);
  return nullptr;
}

bool CustomMemoryManager::ReleaseLocked(void* block, std::uint32_t* released) {
  const Located pool = Locate(block);
  PoolRelease r;
  std::u16string_view corruption = kHugeCorruption;
  if (pool.fixed != nullptr) {
    r = pool.fixed->Release(block);
    corruption = kFixedCorruption;
  } else if (pool.variable != nullptr) {
    r = pool.variable->Release(block);
    corruption = kVariableCorruption;
  } else {
    r = huge_.Release(block);
  }
  if (r.released && released != nullptr) *released = r.size;
  // A pool that a release emptied is given back, also when the block's guards were damaged.
  if (r.released && pool.fixed != nullptr && pool.fixed->figures().used_count == 0) {
    RemoveFixed(pool.fixed);
  } else if (r.released && pool.variable != nullptr && pool.variable->figures().used_count == 0) {
    RemoveVariable(pool.variable);
  }
  if (r.answer == PoolAnswer::kIntact) return true;
  report_(corruption);
  return false;
}

bool CustomMemoryManager::QuerySizeLocked(const void* block, std::uint32_t* size) {
  const Located pool = Locate(block);
  std::uint32_t n = 0;
  PoolAnswer answer;
  std::u16string_view corruption = kHugeCorruption;
  if (pool.fixed != nullptr) {
    answer = pool.fixed->QuerySize(block, &n);
    corruption = kFixedCorruption;
  } else if (pool.variable != nullptr) {
    answer = pool.variable->QuerySize(block, &n);
    corruption = kVariableCorruption;
  } else {
    answer = huge_.QuerySize(block, &n);
  }
  if (answer == PoolAnswer::kIntact) {
    if (size != nullptr) *size = n;
    return true;
  }
  report_(corruption);
  return false;
}

void CustomMemoryManager::GetStatisticsLocked(PoolStatistics* out) {
  *out = PoolStatistics{};
  for (std::uint32_t kind = 0; kind < 3; ++kind) out->summary[kind].kind = kind;
  const auto record = [](std::uint32_t kind, const PoolFigures& f) {
    return PoolRecord{kind, f.total_bytes, f.used_bytes, f.used_count, f.granule};
  };
  for (const auto& pool : fixed_) {
    out->fixed.push_back(record(0, pool->figures()));
    out->summary[0].count += 1;
    out->summary[0].total_bytes += pool->figures().total_bytes;
    out->summary[0].used_bytes += pool->figures().used_bytes;
  }
  for (const auto& pool : variable_) {
    out->variable.push_back(record(1, pool->figures()));
    out->summary[1].count += 1;
    out->summary[1].total_bytes += pool->figures().total_bytes;
    out->summary[1].used_bytes += pool->figures().used_bytes;
  }
  out->summary[2].count = huge_.entries();
  out->summary[2].total_bytes = huge_.figures().total_bytes;
  out->summary[2].used_bytes = huge_.figures().used_bytes;
}

}  // namespace rirade
