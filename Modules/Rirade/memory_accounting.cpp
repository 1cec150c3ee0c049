/*
 * Routes each request either to the custom pools or to a BlockSet over the C run-time heap, as the
 * method given to Create decides; exactly one of the two exists for the object's lifetime. The
 * pools count their requests themselves, so lock_ and totals_ serve only the BlockSet path. On
 * that path the block set's lock and the accounting lock are taken one after the other and never
 * nested. Size queries change no totals.
 */
#include "Modules/Rirade/memory_accounting.h"

#include <cstdlib>

namespace rirade {

namespace {

// The position in this table is the data id, so entries may not be reordered or dropped: 66 has to
// stay MediaStreamer_BufferMemory, the id that status item 9 counts under. An entry too many does
// not compile, but one too few would leave an empty name at the end.
constexpr std::u16string_view kDataIdNames[kMemoryDataIdCount] = {
    u"Unknown",
    u"tle_index",
    u"stVumInfo",
    u"stBusSendInfo",
    u"stAudAutomationTrkInfo",
    u"stAudTrkHeadParams",
    u"editVolNode",
    u"DataAudioFade",
    u"ClipLockIdData",
    u"SpeedEffect",
    u"GalSpeedEffect",
    u"marker",
    u"ResizeOption",
    u"MoreTleData",
    u"TLEvent",
    u"GYClip",
    u"BitmapList",
    u"FilterMask",
    u"LUT",
    u"MoreParams",
    u"FilterParams",
    u"PlugInParams",
    u"SMS_Filters",
    u"fileHeader_WAV",
    u"CompiledFile",
    u"stVumInfoEx",
    u"AttachedClips",
    u"DataSimpleFileList",
    u"Time_struct",
    u"ClipGroupClipData",
    u"stVumSettings",
    u"DataTleViewScale",
    u"TimeTrackData",
    u"Gap_Data",
    u"Clip_Data",
    u"DataClipId",
    u"stDFFileInfo",
    u"AudEqInfo",
    u"CSMSBDPlayList",
    u"VS_struct",
    u"SS_struct",
    u"Clip_LockId",
    u"FilterParams_pRes0",
    u"Temp",
    u"FileType_CMediaFile",
    u"FileType_CFileTypeCommon",
    u"VR_Data",
    u"AR_Data",
    u"RB_Data",
    u"Std_Data",
    u"MFR_VideoObject",
    u"MFR_AudioObject",
    u"Tle_Object",
    u"VideoEffect_Object",
    u"VideoEffectGui_Object",
    u"MFR_BufferMemory",
    u"MFR_Data",
    u"PiconClip_Object",
    u"PiconClip_Data",
    u"WaveformClip_Object",
    u"WaveformClip_Data",
    u"VR_BufferMemory:",
    u"AR_BufferMemory",
    u"VideoEffect_BufferMemory",
    u"PiconClip_BufferMemory",
    u"WaveformClip_BufferMemory",
    u"MediaStreamer_BufferMemory",
    u"YorqDll_BufferMemory",
    u"PlaybackDll_BufferMemory",
    u"RgbStreamer_BufferMemory",
    u"TempType1_BufferMemory",
    u"TrimWnd_BufferMemory",
    u"PreviewInstance_BufferMemory",
    u"EffectsConsole_BufferMemory",
    u"DataGenericTextList",
    u"MakeMovie_Data",
    u"ServerInterface_Data",
    u"Malvic_Data",
    u"MediaFileWriter_BufferMemory",
    u"3rdPartyPlugin_Data",
    u"PmdClip_Data",
    u"3rdPartyCustom_Data",
};

}  // namespace

std::u16string_view DataIdName(std::int32_t data_id) {
  // Id 0 is a real line named "Unknown"; the text for ids out of range differs so that the two can
  // be told apart.
  return data_id >= 0 && data_id < kMemoryDataIdCount ? kDataIdNames[data_id] : u"Unknown Name";
}

int AccountedDataId(std::int32_t data_id) {
  return data_id >= 0 && data_id < kMemoryDataIdCount ? data_id : 0;
}

// ---- BlockSet ----

BlockSet::~BlockSet() {
  // No lock is taken, so no other thread may still be using the set. The keys are const pointers,
  // hence the cast for free.
  for (const auto& [block, size] : blocks_) std::free(const_cast<void*>(block));
}

void* BlockSet::Alloc(std::uint32_t size) {
  // calloc runs before the lock is taken, which keeps the time under the spin lock down to the map
  // insert.
  void* block = std::calloc(size, 1);
  if (block == nullptr) return nullptr;
  try {
    std::lock_guard lock(mutex_);
    blocks_.emplace(block, size);
  } catch (...) {
    // Growing the map can throw. A block the set has no record of could never be released, so it
    // is freed and the caller sees an ordinary failure.
    std::free(block);
    return nullptr;
  }
  return block;
}

bool BlockSet::Release(void* block, std::uint32_t* size) {
  {
    std::lock_guard lock(mutex_);
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    if (size != nullptr) *size = it->second;
    // The entry has to go before the block is freed. In the other order another thread could get
    // the same address from calloc, its emplace would find the old entry and insert nothing, and
    // the erase here would then drop the record of a live block.
    blocks_.erase(it);
  }
  std::free(block);
  return true;
}

// Here size must not be null, unlike in Release; MemoryAccounting::QuerySize passes a local for
// that reason.
bool BlockSet::Size(const void* block, std::uint32_t* size) const {
  std::lock_guard lock(mutex_);
  const auto it = blocks_.find(block);
  if (it == blocks_.end()) return false;
  *size = it->second;
  return true;
}

std::size_t BlockSet::live() const {
  std::lock_guard lock(mutex_);
  return blocks_.size();
}

// ---- MemoryAccounting ----

std::unique_ptr<MemoryAccounting> MemoryAccounting::Create(std::uint32_t method, bool accounting_on,
                                                           Report report, Report pool_report) {
  if (method > kMethodCustomPools) return nullptr;
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<MemoryAccounting> accounting(
      new MemoryAccounting(method, accounting_on, std::move(report)));
  if (method == kMethodCustomPools) {
    accounting->pools_ = CustomMemoryManager::Create(std::move(pool_report));
    if (accounting->pools_ == nullptr) return nullptr;
  } else {
    // Methods 0 and 1 both end up with a BlockSet; between them only the reported method number
    // differs.
    accounting->heap_ = std::make_unique<BlockSet>();
  }
  return accounting;
}

MemoryAccounting::MemoryAccounting(std::uint32_t method, bool accounting_on, Report report)
    : method_(method), accounting_on_(accounting_on), report_(std::move(report)) {}

void* MemoryAccounting::Alloc(std::uint32_t size, std::int32_t data_id, bool force_huge) {
  if (size == 0) return nullptr;
  const int id = AccountedDataId(data_id);
  if (pools_ != nullptr) {
    // With accounting off the pools get kUncounted in place of an id, and so do releases.
    return pools_->Alloc(size, force_huge, accounting_on_ ? id : CustomMemoryManager::kUncounted);
  }
  return HeapAlloc(size, id);
}

void* MemoryAccounting::HeapAlloc(std::uint32_t size, int id) {
  // Counting comes before the allocation, so a request that fails is in the totals too. The inner
  // scope drops the lock before the heap is called.
  if (accounting_on_) {
    std::lock_guard lock(lock_);
    totals_[id].allocated_bytes += size;
    totals_[id].allocations += 1;
  }
  // The heap fills its blocks with zeros.
  return heap_->Alloc(size);
}

void MemoryAccounting::Release(void* block, std::int32_t data_id) {
  if (block == nullptr) return;
  const int id = AccountedDataId(data_id);
  // The pools report a block they refuse.
  if (pools_ != nullptr) {
    pools_->Release(block, nullptr, accounting_on_ ? id : CustomMemoryManager::kUncounted);
    return;
  }
  HeapRelease(block, id);
}

void MemoryAccounting::HeapRelease(void* block, int id) {
  // Stays 0 when the set refuses the address, so a refused release adds 1 to the releases and
  // nothing to the bytes. Releasing 64 bytes twice ends with 2 releases and 64 bytes.
  std::uint32_t released = 0;
  if (!heap_->Release(block, &released)) report_(kUnknownRelease);
  if (accounting_on_) {
    std::lock_guard lock(lock_);
    totals_[id].released_bytes += released;
    totals_[id].releases += 1;
  }
}

// A null size is allowed and just asks whether the block is known. Otherwise size is cleared
// first, so it reads 0 after any refusal.
bool MemoryAccounting::QuerySize(const void* block, std::uint32_t* size) {
  std::uint32_t n = 0;
  if (size != nullptr) *size = 0;
  if (block == nullptr) return false;
  bool known;
  if (pools_ != nullptr) {
    known = pools_->QuerySize(block, &n);
  } else {
    known = heap_->Size(block, &n);
    if (!known) report_(kUnknownQuery);
  }
  if (known && size != nullptr) *size = n;
  return known;
}

void MemoryAccounting::GetAccountingSnapshot(MemoryAccountingSnapshot* snapshot,
                                             PoolStatistics* pools) {
  if (!accounting_on_) return;
  if (pools_ != nullptr) {
    // The totals and the statistics are taken under all the pools' locks at once.
    DataIdTable totals;
    // The totals are requested only when there is a snapshot to receive them.
    pools_->GetStatistics(pools, snapshot != nullptr ? &totals : nullptr);
    if (snapshot != nullptr) {
      snapshot->method = method_;
      snapshot->totals = totals;
    }
    return;
  }
  // One lock covers the whole copy, so the lines of the table belong to the same moment. The pool
  // statistics stay as the caller set them on this path.
  std::lock_guard lock(lock_);
  if (snapshot != nullptr) {
    snapshot->method = method_;
    snapshot->totals = totals_;
  }
}

DataIdTotals MemoryAccounting::totals(int data_id) const {
  // Checked before either source is asked; an id out of range gives zeros and not the line of id
  // 0.
  if (data_id < 0 || data_id >= kMemoryDataIdCount) return DataIdTotals{};
  if (pools_ != nullptr) return pools_->Totals(data_id);
  std::lock_guard lock(lock_);
  return totals_[data_id];
}

}  // namespace rirade
