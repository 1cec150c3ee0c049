/*
 * Hands out zero-filled heap blocks, each preceded by a header, and keeps totals per data id
 * behind one mutex. The header lets a release or a size query work from the address alone: both
 * step back to it and compare its mark first. RoutedAllocator adds no storage of its own; it turns
 * a status item into a data id once, at construction, and passes that id with each request to the
 * shared GlobalAllocator, which must outlive it.
 */
#include "Modules/Rirade/global_memory.h"

#include <cstdlib>
#include <cstring>

namespace rirade {

namespace {
// Every block carries its size and a mark in the 16 bytes before it.
constexpr std::size_t kHeader = 16;
constexpr std::uint64_t kMark = 0x5249524144454D42ull;

struct BlockHeader {
  std::uint64_t size;
  std::uint64_t mark;
};
// Callers get the address right behind the header, so a header of exactly 16 bytes keeps the
// 16-byte alignment of the raw block.
static_assert(sizeof(BlockHeader) == kHeader);

BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(block)) - kHeader);
}
}  // namespace

GlobalAllocator::GlobalAllocator(bool accounting_on) : accounting_on_(accounting_on) {}

int GlobalAllocator::AccountId(std::int32_t data_id) {
  return data_id >= 0 && data_id < kMemoryDataIdCount ? data_id : 0;
}

void* GlobalAllocator::Alloc(std::uint32_t size, std::int32_t data_id) {
  if (size == 0) return nullptr;
  // Adds the header and rounds up to a multiple of 16, which aligned_alloc may require: size 10
  // gives 41 / 16 * 16 = 32. Widening to size_t first keeps the sum from wrapping at 32 bits.
  const std::size_t total = (static_cast<std::size_t>(size) + kHeader + 15) / 16 * 16;
  void* raw = std::aligned_alloc(16, total);
  void* block = nullptr;
  if (raw != nullptr) {
    std::memset(raw, 0, total);
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = size;
    header->mark = kMark;
    block = static_cast<char*>(raw) + kHeader;
  }
  if (accounting_on_) {
    std::lock_guard lock(mutex_);
    DataIdTotals& t = totals_[AccountId(data_id)];
    t.allocated_bytes += size;
    t.allocations += 1;
  }
  return block;
}

void GlobalAllocator::Release(void* block, std::int32_t data_id) {
  if (block == nullptr) return;
  BlockHeader* header = HeaderOf(block);
  std::uint64_t size = 0;
  // A block that is not ours is left alone rather than handed to free().
  if (header->mark == kMark) {
    size = header->size;
    header->mark = 0;
    std::free(header);
  }
  // A block without the mark still counts as one release, with 0 bytes.
  if (accounting_on_) {
    std::lock_guard lock(mutex_);
    DataIdTotals& t = totals_[AccountId(data_id)];
    t.released_bytes += size;
    t.releases += 1;
  }
}

bool GlobalAllocator::QuerySize(const void* block, std::uint32_t* size) const {
  if (size != nullptr) *size = 0;
  if (block == nullptr) return false;
  const BlockHeader* header = HeaderOf(block);
  if (header->mark != kMark) return false;
  if (size != nullptr) *size = static_cast<std::uint32_t>(header->size);
  return true;
}

DataIdTotals GlobalAllocator::totals(int data_id) const {
  std::lock_guard lock(mutex_);
  // Unlike Alloc and Release, an id out of range is not folded to 0 here; it reads as empty
  // totals.
  return data_id >= 0 && data_id < kMemoryDataIdCount ? totals_[data_id] : DataIdTotals{};
}

std::uint32_t DataIdOfStatusItem(std::uint32_t item) {
  switch (item) {
    case 1:
      return 61;
    case 2:
      return 62;
    case 3:
      return 55;
    case 4:
      return 63;
    case 7:
      return 64;
    case 8:
      return 65;
    case 9:
      return 66;
    case 10:
      return 67;
    case 11:
      return 68;
    case 12:
      return 69;
    case 13:
      return 70;
    case 14:
      return 71;
    case 15:
      return 72;
    case 18:
      return 73;
    case 23:
      return 78;
    // 82 is one past the last valid id, so AccountId turns it into 0.
    default:
      return 82;
  }
}

RoutedAllocator::RoutedAllocator(GlobalAllocator& global, std::uint32_t status_item,
                                 std::uint32_t method)
    : global_(global),
      status_item_(status_item),
      method_(method),
      data_id_(DataIdOfStatusItem(status_item)) {}

// The object must come from new, and no call may follow this one.
void RoutedAllocator::Destroy() { delete this; }

void* RoutedAllocator::Alloc(std::int32_t size, int /*force_huge*/) {
  // A negative size must stop here: cast to unsigned, -5 would ask for 4294967291 bytes.
  if (size <= 0) return nullptr;
  return global_.Alloc(static_cast<std::uint32_t>(size), static_cast<std::int32_t>(data_id_));
}

void RoutedAllocator::Release(void* block) {
  global_.Release(block, static_cast<std::int32_t>(data_id_));
}

}  // namespace rirade
