/*
 * Holds VBI fields between one filling thread and its readers. A slot is taken, given room, filled
 * and then marked busy with its field number, which makes it visible to searches. It becomes free
 * again when a search asks for a field four or more ahead of it, or on a reset. The file also cuts
 * picture lines into slot blocks and turns a timeline time into a field number of a clip.
 */
#include "Modules/Brennic/vbi_ring.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Modules/Brennic/services.h"

namespace brennic {

// Keeps the buffers for reuse; FreeSlots gives them back as well.
void VbiSlotRing::ResetSlots() {
  std::lock_guard guard(lock_);
  for (VbiSlot& s : slots_) {
    s.busy = false;
    s.field = -1;
    s.size = 0;
  }
}

void VbiSlotRing::FreeSlots() {
  std::lock_guard guard(lock_);
  for (VbiSlot& s : slots_) {
    Services::Release(allocator_, s.data);
    s = VbiSlot{};
  }
}

// The slot is not reserved: until MarkFilled sets it busy, another call can return the same one.
// This suits a single filling thread.
VbiSlot* VbiSlotRing::TakeFreeSlot(const std::atomic<bool>& stop) {
  for (int tests = 0;; ++tests) {
    if (stop.load()) return nullptr;
    {
      std::lock_guard guard(lock_);
      VbiSlot& s = slots_[tests % kSlots];
      if (!s.busy) return &s;
    }
    // Sleeps once per full pass over the ten slots, with the lock already released.
    if (tests % kSlots == kSlots - 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Old contents are not carried into a larger buffer, so a caller that converts a slot in place
// must keep its result elsewhere first.
bool VbiSlotRing::EnsureCapacity(VbiSlot& slot, std::uint32_t bytes) {
  std::lock_guard guard(lock_);
  slot.size = 0;
  slot.field = -1;
  if (slot.data != nullptr && bytes <= slot.capacity) return true;
  Services::Release(allocator_, slot.data);
  slot.data = static_cast<std::uint8_t*>(Services::Allocate(allocator_, bytes));
  slot.capacity = slot.data != nullptr ? bytes : 0;
  return slot.data != nullptr;
}

// Releases slots far behind the request, then polls. On kNothing the outputs are left untouched,
// so the caller sets them beforehand. A found slot stays busy, so its pointer holds until a later
// search or a reset releases it.
int VbiSlotRing::FindField(std::int32_t field, int timeout_ms, const std::atomic<bool>& end_of_data,
                           const std::uint8_t** data, std::uint32_t* size) {
  const auto start = std::chrono::steady_clock::now();
  bool released = false;
  {
    std::lock_guard guard(lock_);
    for (VbiSlot& s : slots_) {
      // Asking for 104 releases 100 and older. The 64-bit subtraction cannot overflow for very
      // small field numbers.
      if (s.busy && s.field <= static_cast<std::int64_t>(field) - 4) {
        s.busy = false;
        s.field = -1;
        s.size = 0;
        released = true;
      }
    }
  }
  for (;;) {
    bool any_busy = false;
    for (int i = 0; i < kSlots; ++i) {
      std::lock_guard guard(lock_);
      const VbiSlot& s = slots_[i];
      if (s.busy) {
        any_busy = true;
        if (s.field == field) {
          *data = s.data;
          *size = s.size;
          return kFound;
        }
      }
    }
    // Tested after the scan, so a field already in the ring is still found once the data has
    // ended.
    if (end_of_data.load()) return kNothing;
    // An empty ring normally answers at once for fields above 20. If this call has just released
    // slots, it waits for the filler to use them.
    if (!any_busy && !released && field > 20) return kNothing;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeout_ms)) {
      *data = nullptr;
      *size = 0;
      return kTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

void VbiSlotRing::MarkFilled(
    VbiSlot& slot, std::int64_t position, bool enable, const FieldMode& mode,
    const std::atomic<bool>& stop,
    const std::function<std::uint32_t(std::uint8_t*, std::uint32_t)>& fill_blank) {
  if (!enable) return;
  // Doubling fixes the divisor at 2; otherwise a divisor of 0 counts as 1, which avoids a division
  // by zero.
  const std::int64_t divisor = mode.double_fields ? 2 : std::max<std::uint32_t>(1, mode.divisor);
  std::int64_t field = position / divisor;
  // Position 21 with divisor 2 gives 10, then field 20; the blank block below becomes field 21.
  if (mode.halve_fields) field *= 2;
  {
    std::lock_guard guard(lock_);
    slot.busy = true;
    slot.field = static_cast<std::int32_t>(field);
  }
  if (!mode.halve_fields) return;
  // The first slot is busy by now, so this search cannot hand it back. The blank is filled outside
  // the lock and skipped on stop or lack of memory.
  VbiSlot* blank = TakeFreeSlot(stop);
  if (blank == nullptr || !EnsureCapacity(*blank, 2576)) return;
  const std::uint32_t bytes = fill_blank ? fill_blank(blank->data, blank->capacity) : 0;
  std::lock_guard guard(lock_);
  blank->size = bytes;
  blank->busy = true;
  blank->field = static_cast<std::int32_t>(field + 1);
}

int VbiSlotRing::CaptureLines(const std::uint8_t* frame, std::uint32_t frame_rows, int first_line,
                              int last_line, int capacity, VbiSlot& slot) {
  if (capacity < (last_line - first_line) * 2 + 2 || first_line < 7 || last_line < first_line ||
      last_line > 127 || capacity > 255) {
    return kInvalidArgument;
  }
  if (static_cast<std::uint32_t>(2 * (last_line - 7) + 1) >= frame_rows) return kInvalidArgument;
  const std::uint32_t header = VbiHeaderSize(static_cast<std::uint32_t>(capacity));
  const std::uint32_t bytes = static_cast<std::uint32_t>(capacity) * kLineBytes + header;
  if (!EnsureCapacity(slot, bytes)) return kInvalidArgument;
  std::uint8_t* block = slot.data;
  // Entries beyond the captured lines stay zero, since the block is sized by capacity.
  std::memset(block, 0, bytes);
  const int entries = 2 * (last_line - first_line + 1);
  block[0] = static_cast<std::uint8_t>(capacity);
  block[1] = static_cast<std::uint8_t>(entries);
  int entry = 0;
  for (int line = first_line; line <= last_line; ++line) {
    for (int f = 0; f < 2; ++f, ++entry) {
      block[2 + entry] = static_cast<std::uint8_t>((f << 7) | line);
      const std::uint8_t* row = frame + static_cast<std::size_t>(2 * (line - 7) + f) * 1440;
      std::uint8_t* out = block + header + static_cast<std::size_t>(entry) * kLineBytes;
      for (std::uint32_t x = 0; x < kLineBytes; ++x) out[x] = row[2 * x];
    }
  }
  slot.size = bytes;
  return 0;
}

std::int64_t FieldOfTime(const BrennicDefinitions::VbiTimeline& timeline,
                         const BrennicDefinitions::VbiTimelineEntry& entry, std::uint64_t time_ns,
                         bool clip_known) {
  if (entry.Kind != 0 || (entry.ClipIdLow == 0 && entry.ClipIdHigh == 0) || !clip_known) return -1;
  const double r = timeline.FieldRate;
  const std::uint64_t s = std::max(entry.Start, timeline.StartTime);
  const double v = entry.Speed;
  // Converting before subtracting lets a time ahead of the start give a negative distance instead
  // of wrapping round.
  const double e = (static_cast<double>(time_ns) - static_cast<double>(s)) * v / 1e9 * r;
  const double o = static_cast<double>(entry.SourceOffset) / 1e9 * r;
  if (entry.Reverse != 0) {
    const double length = static_cast<double>(entry.End) - static_cast<double>(entry.Start);
    // Reverse play counts back from the entry's length: at rate 50, two seconds are 100 fields,
    // and half a second in gives 100 - 25 plus the offset.
    return std::llround(r * (length * v / 1e9) - e + o);
  }
  return std::llround(e + o);
}

}  // namespace brennic
