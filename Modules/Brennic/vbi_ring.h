#pragma once

// The VBI stream's ring of ten field slots: the fetch thread fills a slot per field from the
// ancillary part of a record or from lines cut out of a decoded picture, and readers look a
// field up with a time-out. Slot flags are read and written under the slot lock; readers poll
// with short sleeps and never hold the lock while sleeping. Buffers come from Rirade's own
// allocator.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Rirade/shared_interface.h"

namespace brennic {

inline constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);

struct VbiSlot {
  bool busy = false;
  std::uint8_t* data = nullptr;
  std::uint32_t capacity = 0;
  std::int32_t field = -1;
  std::uint32_t size = 0;
};

// The header of a block of lines: capacity, entry count, one tag per entry, padded to a
// multiple of 8; then one line per entry.
inline std::uint32_t VbiHeaderSize(std::uint32_t capacity) { return (capacity + 9) & ~7u; }

class VbiSlotRing {
 public:
  static constexpr int kSlots = 10;
  static constexpr std::uint32_t kLineBytes = 720;
  // Answers of FindField.
  static constexpr int kFound = 0;
  static constexpr int kNothing = -1;
  static constexpr int kTimedOut = -5;

  explicit VbiSlotRing(CMemoryAllocator* allocator) : allocator_(allocator) {}
  ~VbiSlotRing() { FreeSlots(); }
  VbiSlotRing(const VbiSlotRing&) = delete;
  VbiSlotRing& operator=(const VbiSlotRing&) = delete;

  void ResetSlots();
  void FreeSlots();
  // The first slot that is not busy; null once `stop` is set.
  VbiSlot* TakeFreeSlot(const std::atomic<bool>& stop);
  // Room for `bytes`; the slot is emptied. False when the memory cannot be had.
  bool EnsureCapacity(VbiSlot& slot, std::uint32_t bytes);
  int FindField(std::int32_t field, int timeout_ms, const std::atomic<bool>& end_of_data,
                const std::uint8_t** data, std::uint32_t* size);

  struct FieldMode {
    std::uint32_t divisor = 2;
    bool double_fields = false;  // the first mode flag
    bool halve_fields = false;   // the second mode flag
  };
  // Marks the slot ready for the field of `position`. With the second mode flag a blank block
  // (from `fill_blank`) follows in a second slot for the next field.
  void MarkFilled(VbiSlot& slot, std::int64_t position, bool enable, const FieldMode& mode,
                  const std::atomic<bool>& stop,
                  const std::function<std::uint32_t(std::uint8_t*, std::uint32_t)>& fill_blank);

  // A block of the luma of lines first..last (both fields) of a 720-pixel YUYV frame whose first
  // row is line 7. kInvalidArgument when the capacity is too small; the rows must lie inside
  // the frame of `frame_rows` rows.
  int CaptureLines(const std::uint8_t* frame, std::uint32_t frame_rows, int first_line,
                   int last_line, int capacity, VbiSlot& slot);

  std::mutex& lock() { return lock_; }
  VbiSlot& slot(int i) { return slots_[i]; }

 private:
  CMemoryAllocator* allocator_;
  std::mutex lock_;
  std::array<VbiSlot, kSlots> slots_{};
};

// The field of a timeline entry at `time_ns`, or -1 for an entry that is not a clip, has no key,
// or whose clip is unknown (`clip_known` false).
std::int64_t FieldOfTime(const BrennicDefinitions::VbiTimeline& timeline,
                         const BrennicDefinitions::VbiTimelineEntry& entry, std::uint64_t time_ns,
                         bool clip_known);

}  // namespace brennic
