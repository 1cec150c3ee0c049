#pragma once

// The global allocator behind the memory exports, with its accounting per data id, and the
// allocator objects that route their blocks to it under their own data id. Blocks come from
// the C run-time heap for now, each with a small header that remembers its size; the custom
// pools replace that source later without changing the accounting.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Modules/Rirade/shared_interface.h"

namespace rirade {

inline constexpr int kMemoryDataIdCount = 82;

struct DataIdTotals {
  std::uint64_t allocated_bytes = 0;
  std::uint64_t released_bytes = 0;
  std::uint64_t allocations = 0;
  std::uint64_t releases = 0;
};

class GlobalAllocator {
 public:
  explicit GlobalAllocator(bool accounting_on);
  // Read from the options at start; the totals already counted stay.
  void set_accounting(bool on) { accounting_on_.store(on); }
  GlobalAllocator(const GlobalAllocator&) = delete;
  GlobalAllocator& operator=(const GlobalAllocator&) = delete;

  // Zero-filled, 16-byte aligned; null for size 0 (not counted) or when memory runs out (still
  // counted: the totals show what was asked for).
  void* Alloc(std::uint32_t size, std::int32_t data_id);
  void Release(void* block, std::int32_t data_id);
  bool QuerySize(const void* block, std::uint32_t* size) const;

  DataIdTotals totals(int data_id) const;

 private:
  static int AccountId(std::int32_t data_id);

  std::atomic<bool> accounting_on_;
  mutable std::mutex mutex_;
  std::array<DataIdTotals, kMemoryDataIdCount> totals_{};
};

// The data id under which an allocator for a status item counts its blocks; 82 (counted as 0)
// for items without one.
std::uint32_t DataIdOfStatusItem(std::uint32_t status_item);

// An allocator object that hands every request to the global allocator under its data id.
class RoutedAllocator final : public CMemoryAllocator {
 public:
  RoutedAllocator(GlobalAllocator& global, std::uint32_t status_item, std::uint32_t method);
  void Destroy() override;
  void* Alloc(std::int32_t size, int force_huge) override;
  void Release(void* block) override;

  std::uint32_t status_item() const { return status_item_; }
  std::uint32_t data_id() const { return data_id_; }
  std::uint32_t method() const { return method_; }

 private:
  ~RoutedAllocator() = default;

  GlobalAllocator& global_;
  std::uint32_t status_item_;
  std::uint32_t method_;
  std::uint32_t data_id_;
};

}  // namespace rirade
