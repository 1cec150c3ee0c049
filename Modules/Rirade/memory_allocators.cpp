/*
 * Carries allocation requests from an allocator object either to the host's global allocator or to
 * a heap the object owns. Create settles the route once: an object without a heap forwards, and
 * one with a heap serves its blocks itself. The heap reports a byte size on both calls, and when
 * accounting is on Count books that size first in the object's own figures and then in the
 * registry's totals. The registry owns the objects through its list, so Destroy ends in Remove,
 * which deletes the object.
 */
#include "Modules/Rirade/memory_allocators.h"

#include "Modules/Rirade/utf16.h"

namespace rirade {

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
    default:
      // Items 5, 6, 16, 17 and 19 to 22 land here along with everything above 23. The ids are no
      // fixed offset from the items (3 gives 55, 4 gives 63), so a new item needs its own case.
      return 82;
  }
}

std::u16string UsageLine(std::int64_t used_bytes, std::uint32_t allocations,
                         std::uint32_t releases) {
  std::int64_t megabytes = 0;
  // The division drops the remainder: 2,999,999 bytes show as 2.
  if (used_bytes > 0) megabytes = used_bytes < 1000000 ? 1 : used_bytes / 1000000;
  return u"<Used: " + Utf16Signed(megabytes) + u" M> <" + Utf16Number(allocations) + u", " +
         Utf16Number(releases) + u", " + Utf16Number(allocations - releases) + u">";
}

// ---- heaps ----

PageHeap::~PageHeap() {
  // Blocks still recorded are unmapped here, so their addresses die with the heap.
  for (const auto& [block, bytes] : regions_) UnmapPages({block, bytes});
}

void* PageHeap::Alloc(std::uint32_t size, std::uint32_t* out_size) {
  const PageRegion region = MapPages(size);
  if (region.address == nullptr) return nullptr;
  {
    std::lock_guard lock(mutex_);
    regions_[region.address] = region.bytes;
  }
  // MapPages rounds up to whole pages: with 4096-byte pages a request of 5000 reports 8192.
  if (out_size != nullptr) *out_size = static_cast<std::uint32_t>(region.bytes);
  return region.address;
}

bool PageHeap::Release(void* block, std::uint32_t* out_size) {
  std::size_t bytes;
  {
    std::lock_guard lock(mutex_);
    const auto it = regions_.find(block);
    if (it == regions_.end()) return false;
    bytes = it->second;
    // The entry goes before the pages do. Once unmapped, the address can be handed to another
    // thread's Alloc, and erasing afterwards could remove that new block's record.
    regions_.erase(it);
  }
  UnmapPages({block, bytes});
  if (out_size != nullptr) *out_size = static_cast<std::uint32_t>(bytes);
  return true;
}

void* PrivateHeap::Alloc(std::uint32_t size, std::uint32_t* out_size) {
  std::lock_guard lock(mutex_);
  void* block = blocks_->Alloc(size);
  if (block != nullptr && out_size != nullptr) *out_size = size;
  return block;
}

bool PrivateHeap::Release(void* block, std::uint32_t* out_size) {
  // The lock also covers the exchange of blocks_ below, so no Alloc can be using the set while it
  // is replaced.
  std::lock_guard lock(mutex_);
  std::uint32_t size = 0;
  if (!blocks_->Release(block, &size)) return false;
  if (out_size != nullptr) *out_size = size;
  if (blocks_->live() == 0) {
    // The heap is given back as a whole and an empty one takes its place.
    blocks_ = std::make_unique<BlockSet>();
    ++generation_;
  }
  return true;
}

void* CrtHeap::Alloc(std::uint32_t size, std::uint32_t* out_size) {
  // A size of 0 lets the allocation and release counts move while the used bytes stay put.
  if (out_size != nullptr) *out_size = 0;
  return blocks_.Alloc(size);
}

bool CrtHeap::Release(void* block, std::uint32_t* out_size) {
  if (out_size != nullptr) *out_size = 0;
  return blocks_.Release(block, nullptr);
}

// ---- allocator objects ----

AllocatorObject::AllocatorObject(AllocatorRegistry& registry, std::uint32_t status_item,
                                 std::uint32_t method, bool accounting_on,
                                 std::unique_ptr<AllocatorHeap> heap)
    : registry_(registry),
      status_item_(status_item),
      method_(method),
      accounting_on_(accounting_on),
      data_id_(DataIdOfStatusItem(status_item)),
      heap_(std::move(heap)) {}

// The object is deleted inside this call, so nothing may touch it afterwards.
void AllocatorObject::Destroy() { registry_.Remove(this); }

void AllocatorObject::ReportUsage() {
  std::lock_guard lock(mutex_);
  registry_.host_.log_internal(UsageLine(used_bytes_, allocations_, releases_), status_item_);
}

// The line is logged under the lock, so lines appear in the order of the counts they show. The
// host's log callback must therefore not allocate or release through this same object, which would
// take the mutex again.
void AllocatorObject::Count(std::int64_t bytes, bool allocation) {
  {
    std::lock_guard lock(mutex_);
    used_bytes_ += allocation ? bytes : -bytes;
    (allocation ? allocations_ : releases_) += 1;
    registry_.host_.log_internal(UsageLine(used_bytes_, allocations_, releases_), status_item_);
  }
  // Called after the object's own lock is released, so that lock and the totals lock are never
  // held together here.
  registry_.CountTotals(bytes, allocation);
}

void* AllocatorObject::Alloc(std::int32_t size, int force_huge) {
  // Negative sizes must stop here: cast to unsigned, -1 would ask for 4,294,967,295 bytes.
  if (size <= 0) return nullptr;
  // Only this route passes force_huge on; a heap of the object's own ignores it.
  if (heap_ == nullptr) {
    MemoryAccounting* global = registry_.host_.global();
    return global != nullptr ? global->Alloc(static_cast<std::uint32_t>(size),
                                             static_cast<std::int32_t>(data_id_), force_huge != 0)
                             : nullptr;
  }
  std::uint32_t out_size = 0;
  void* block = heap_->Alloc(static_cast<std::uint32_t>(size), &out_size);
  if (block == nullptr) {
    registry_.host_.count_low_memory();
    return nullptr;
  }
  if (accounting_on_) Count(out_size, true);
  return block;
}

void AllocatorObject::Release(void* block) {
  if (block == nullptr) return;
  if (heap_ == nullptr) {
    if (MemoryAccounting* global = registry_.host_.global()) {
      global->Release(block, static_cast<std::int32_t>(data_id_));
    }
    return;
  }
  // The heap gives back the size it reported at allocation, so a block's release takes off exactly
  // what its allocation added.
  std::uint32_t out_size = 0;
  if (!heap_->Release(block, &out_size)) {
    registry_.host_.log_message(AllocatorRegistry::kUnknownBlock);
    return;
  }
  if (accounting_on_) Count(out_size, false);
}

// ---- the registry ----

AllocatorRegistry::~AllocatorRegistry() {
  // Allocators a client never destroyed go with the library.
  for (AllocatorObject* allocator : allocators_) delete allocator;
}

CMemoryAllocator* AllocatorRegistry::Create(std::uint32_t status_item, std::uint32_t method,
                                            bool route, bool heap_alloc_disable) {
  // This comes before the route test, so a forwarding allocator also reports method 2.
  if (method == 1 && heap_alloc_disable) method = 2;
  std::lock_guard lock(list_mutex_);
  std::unique_ptr<AllocatorHeap> heap;
  if (!route) {
    // Only the methods with a heap of their own are known; on the global route any will do.
    if (method > 3) {
      host_.log_message(kCreateFailed);
      return nullptr;
    }
    // A heap object that cannot be had leaves the allocator on the global route.
    try {
      if (method == 1) {
        heap = std::make_unique<PrivateHeap>();
      } else if (method == 2) {
        heap = std::make_unique<CrtHeap>();
      } else {
        // Methods 0 and 3 both end up here.
        heap = std::make_unique<PageHeap>();
      }
    } catch (const std::bad_alloc&) {
      heap.reset();
    }
  }
  // Accounting is read once per object, so a later change of the setting cannot count a block's
  // release without its allocation.
  auto* allocator =
      new AllocatorObject(*this, status_item, method, host_.accounting_on(), std::move(heap));
  allocators_.push_back(allocator);
  return allocator;
}

void AllocatorRegistry::Remove(AllocatorObject* allocator) {
  // Deletion happens under the list lock, so ReportAll cannot be walking over the object at that
  // moment.
  std::lock_guard lock(list_mutex_);
  allocators_.remove(allocator);
  delete allocator;
}

// Reached only through Count, so blocks served by the global allocator never enter these totals.
void AllocatorRegistry::CountTotals(std::int64_t bytes, bool allocation) {
  std::lock_guard lock(totals_mutex_);
  used_bytes_ += allocation ? bytes : -bytes;
  (allocation ? allocations_ : releases_) += 1;
  host_.log_internal(UsageLine(used_bytes_, allocations_, releases_), 16);
}

void AllocatorRegistry::ReportAll() {
  std::lock_guard lock(list_mutex_);
  for (AllocatorObject* allocator : allocators_) allocator->ReportUsage();
  std::lock_guard totals(totals_mutex_);
  host_.log_internal(UsageLine(used_bytes_, allocations_, releases_), 16);
}

std::size_t AllocatorRegistry::size() const {
  std::lock_guard lock(list_mutex_);
  return allocators_.size();
}

}  // namespace rirade
