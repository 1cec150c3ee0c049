#include "Modules/Rirade/shared_system.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Modules/Rirade/memory_report.h"
#include "Modules/Rirade/option_catalogue.h"
#include "Modules/Rirade/small_services.h"
#include "Modules/Rirade/utf16.h"
#include "Modules/Shared/module_folder.h"

namespace rirade {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kNoGlobalAllocator =
    u"No global memory allocator: memory requests are answered with nothing.";
constexpr std::u16string_view kStoreReadOnly =
    u"The registry store cannot be written: options were read without storing defaults.";
// The library's own copy of the root path, handed out by GetRegistryRoot.
constexpr char16_t kRootPathBuffer[] = u"Software\\Tirsek Corporation\\BrisalNLE";

fs::path ProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

std::u16string_view View(const char16_t* text) { return Utf16View(text); }

// An address of the library's own, to find its folder by.
void LibraryAnchor() {}

}  // namespace

std::uint64_t AvailablePhysicalMemory() {
  std::ifstream in("/proc/meminfo");
  std::string label;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (in >> label >> kilobytes >> unit) {
    if (label == "MemAvailable:") return kilobytes * 1024;
  }
  return 0;
}

SystemEnvironment SystemEnvironment::UnderFolder(const fs::path& data_root,
                                                 const platform::Clock& clock) {
  SystemEnvironment env;
  env.registry_folder = data_root / "registry";
  env.log_folder = data_root / "Log Files";
  env.places.auto_import_path = Utf16FromPath(data_root / "AutoImport");
  env.places.ruvik_queue_folder = Utf16FromPath(data_root / "RuvikFolders");
  env.clock = &clock;
  env.free_physical_memory = AvailablePhysicalMemory;
  env.video_memory = QueryVideoMemory;
  env.address_space = [] {
    std::ifstream in("/proc/self/maps");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  env.windows_folder = modules::ModuleFolderOf(reinterpret_cast<const void*>(&LibraryAnchor));
  return env;
}

SystemEnvironment SystemEnvironment::ForProcess(const platform::Clock& clock) {
  const fs::path exe = ProgramPath();
  fs::path root = exe.parent_path();
  if (const char* data = std::getenv("VORTAN_DATA"); data != nullptr && *data != 0) root = data;
  if (root.empty()) root = fs::current_path();
  SystemEnvironment env = UnderFolder(root, clock);
  if (const char* dir = std::getenv("RIRADE_REGISTRY_DIR"); dir != nullptr && *dir != 0) {
    env.registry_folder = dir;
  }
  env.program_base_name = Utf16FromPath(exe.stem());
  return env;
}

SharedSystem::SharedSystem(SystemEnvironment environment)
    : environment_(std::move(environment)),
      registry_(environment_.registry_folder),
      log_(ActivityLogConfig{environment_.log_folder, environment_.program_base_name,
                             environment_.clock, environment_.free_physical_memory,
                             [this] { return IsLogCategoryToFile(1) && !options_.boolean(137); }}),
      umids_(*environment_.clock),
      allocators_(AllocatorRegistry::Host{[this] { return accounting_.load(); },
                                          [this](std::u16string_view text, std::uint32_t item) {
                                            const std::u16string z(text);
                                            LogInternal(z.c_str(), item);
                                          },
                                          [this](std::u16string_view text) {
                                            const std::u16string z(text);
                                            LogMessage(z.c_str());
                                          },
                                          [this] { CountLowMemoryError(); },
                                          [this] { return IsLogCategoryOn(2); }}),
      windows_(environment_.windows_folder) {
  user_data_files_.log = [this](std::u16string_view text) {
    const std::u16string z(text);
    LogMessage(z.c_str());
  };
}

SharedSystem::~SharedSystem() {
  // The host switches the monitor and the status IPC off before the library goes; whatever it
  // left on stops here, without handing messages to a window that may be gone.
  std::unique_ptr<StatusIpc> ipc;
  {
    std::lock_guard lock(monitor_mutex_);
    ipc = std::move(ipc_);
    channel_.reset();
  }
  if (ipc != nullptr) ipc->Close();
  Shutdown();
}

void SharedSystem::Start() {
  const VideoMemoryInfo video =
      environment_.video_memory ? environment_.video_memory() : VideoMemoryInfo{0, 0};
  const bool store_writable = options_.Load(registry_, environment_.places, video.total);
  route_to_global_ = options_.boolean(39);
  log_.Open();
  if (!store_writable) LogMessage(kStoreReadOnly.data());
  if (own_allocator_.load() == nullptr) own_allocator_.store(CreateMemoryAllocator(13, 0));
  if (accounting_.load() == nullptr) {
    const bool error_report = options_.boolean(38);
    accounting_owner_ = MemoryAccounting::Create(
        static_cast<std::uint32_t>(options_.setting(38)), options_.boolean(36),
        [this](std::u16string_view text) {
          const std::u16string z(text);
          LogMessage(z.c_str());
        },
        [this, error_report](std::u16string_view text) {
          const std::u16string z(text);
          error_report ? LogError(z.c_str()) : LogMessage(z.c_str());
        });
    accounting_.store(accounting_owner_.get());
  }
}

void SharedSystem::Shutdown() {
  log_.Close();
  if (CMemoryAllocator* own = own_allocator_.exchange(nullptr)) own->Destroy();
  accounting_.store(nullptr);
  accounting_owner_.reset();
}

// ---- options ----

std::int32_t SharedSystem::GetProductOption(int index) { return options_.product(index); }
std::int32_t SharedSystem::GetSettingValue(int index) { return options_.setting(index); }
void SharedSystem::SetProductOption(int index, std::int32_t value) {
  options_.set_product(index, value);
}
bool SharedSystem::GetBoolOption(int index) { return options_.boolean(index); }

bool SharedSystem::GetBoolOptionLocked(int index) {
  std::lock_guard lock(options_.bool_lock());
  return options_.boolean(index);
}

const char16_t* SharedSystem::GetStringOption(int index) { return options_.text(index); }

void SharedSystem::SetStringOption(int index, const char16_t* text) {
  options_.set_text(index, View(text));
}

void SharedSystem::StoreDword(OptionKey key, std::u16string_view name, std::uint32_t value) {
  // A store that fails is not reported; the option keeps its new value in memory.
  registry_.SetValue(kRootLocalMachine, OptionKeyPath(key), name, RegistryValue::Dword(value));
}

void SharedSystem::SetBoolOptionAndStore(int index, bool value) {
  std::lock_guard lock(options_.bool_lock());
  options_.set_boolean(index, value);
  for (const StoreTarget& t : StoredBoolOptions()) {
    if (t.index == index) StoreDword(t.key, t.name, value ? 1 : 0);
  }
}

void SharedSystem::SetSettingValueAndStore(int index, std::int32_t value) {
  options_.set_setting(index, value);
  for (const StoreTarget& t : StoredSettingValues()) {
    if (t.index == index) StoreDword(t.key, t.name, static_cast<std::uint32_t>(value));
  }
}

void SharedSystem::SetStringOptionAndStore(int index, const char16_t* text) {
  SetStringOption(index, text);
  for (const StoreTarget& t : StoredStringOptions()) {
    if (t.index != index) continue;
    // What is stored is what the option now holds, so the registry and the option agree.
    registry_.SetValue(kRootLocalMachine, OptionKeyPath(t.key), t.name,
                       RegistryValue::String(View(options_.text(index))));
  }
}

void SharedSystem::SetProductOptionAndStore(int index, std::int32_t value) {
  SetProductOption(index, value);
  if (index == kStoredProductOption.index) {
    StoreDword(kStoredProductOption.key, kStoredProductOption.name,
               static_cast<std::uint32_t>(value));
  }
}

// ---- registry ----

int SharedSystem::ReadRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                                     char16_t* buffer, std::uint32_t buffer_units,
                                     const char16_t* default_text) {
  if (buffer == nullptr || buffer_units < 2) return kEInvalidArg;
  CopyUtf16Bounded(View(default_text), buffer, buffer_units);
  if (!registry_.OpenKey(root, View(sub_key))) return kEFail;
  const auto value = registry_.Query(root, View(sub_key), View(value_name));
  if (value && value->type == RegistryType::kString && value->text.size() + 1 <= buffer_units) {
    CopyUtf16Bounded(value->text, buffer, buffer_units);
  }
  return kSOk;
}

int SharedSystem::WriteRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                                      const char16_t* text) {
  if (!registry_.OpenKey(root, View(sub_key))) return kEFail;
  registry_.SetValue(root, View(sub_key), View(value_name), RegistryValue::String(View(text)));
  return kSOk;
}

std::uint32_t SharedSystem::ReadRegistryDword(int root, const char16_t* sub_key,
                                              const char16_t* value_name,
                                              std::uint32_t default_value) {
  if (!registry_.OpenKey(root, View(sub_key))) return default_value;
  const auto value = registry_.Query(root, View(sub_key), View(value_name));
  return value && value->type == RegistryType::kDword ? value->dword : default_value;
}

int SharedSystem::WriteRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                                     std::uint32_t value) {
  if (!registry_.OpenKey(root, View(sub_key))) return kEFail;
  registry_.SetValue(root, View(sub_key), View(value_name), RegistryValue::Dword(value));
  return kSOk;
}

const char16_t* SharedSystem::GetRegistryRoot() { return kRootPathBuffer; }

bool SharedSystem::IsAvailable() { return true; }

// ---- logging ----

bool SharedSystem::IsLogCategoryOn(std::uint32_t category) {
  return options_.log_mode(category) != kLogOff;
}
bool SharedSystem::IsLogCategoryToFile(std::uint32_t category) {
  const std::uint32_t mode = options_.log_mode(category);
  return mode == kLogToFile || mode == kLogToBoth;
}
bool SharedSystem::IsLogCategoryToMonitor(std::uint32_t category) {
  const std::uint32_t mode = options_.log_mode(category);
  return mode == kLogToMonitor || mode == kLogToBoth;
}

void SharedSystem::AppendActivityLogLine(std::u16string_view text, std::uint32_t item) {
  if (!IsLogCategoryToFile(1) || text.empty() || item >= kStatusItemCount) return;
  log_.Append(text, item == 0 ? std::u16string_view() : StatusItemName(item));
}

void SharedSystem::PostMonitorInfo(std::u16string_view text, std::uint32_t item) {
  if (!IsLogCategoryToMonitor(1) || text.empty() || item >= kStatusItemCount) return;
  std::lock_guard lock(monitor_mutex_);
  // Information never travels through the status IPC: without a channel it is not shown.
  if (channel_ == nullptr) return;
  if (item == 0) {
    channel_->PostInfoText(text);
  } else {
    std::u16string status(StatusItemName(item));
    status += u": ";
    status += text;
    channel_->PostStatusText(item, status);
  }
}

void SharedSystem::PostMonitorError(std::u16string_view text) {
  if (text.empty()) return;
  std::lock_guard lock(monitor_mutex_);
  if (channel_ != nullptr) {
    channel_->PostErrorText(text);
  } else if (ipc_client_ && ipc_ != nullptr) {
    StatusIpcRecord record;
    record.kind = kIpcError;
    CopyMonitorText(text, record.text);
    ipc_->Write(record);
  }
}

// A record another process put into this process's ring, handled as this process's own.
void SharedSystem::DispatchIpcRecord(const StatusIpcRecord& record) {
  const std::u16string_view text = Utf16View(record.text);
  switch (record.kind) {
    case kIpcInfo:
      PostMonitorInfo(text, record.item);
      break;
    case kIpcError:
      PostMonitorError(text);
      break;
    case kIpcLogLine:
      AppendActivityLogLine(text, record.item);
      break;
    default:
      break;
  }
}

void SharedSystem::LogByCategory(const char16_t* text, std::uint32_t category) {
  const std::uint32_t mode = options_.log_mode(category);
  if (mode == kLogToMonitor || mode == kLogToBoth) PostMonitorInfo(View(text), 0);
  if (mode == kLogToFile || mode == kLogToBoth) AppendActivityLogLine(View(text), 0);
}

void SharedSystem::LogInternal(const char16_t* text, std::uint32_t status_item) {
  const std::uint32_t mode = options_.log_mode(2);
  if (mode == kLogToMonitor || mode == kLogToBoth) PostMonitorInfo(View(text), status_item);
  if (mode == kLogToFile || mode == kLogToBoth) AppendActivityLogLine(View(text), status_item);
}

void SharedSystem::LogMessage(const char16_t* text) {
  PostMonitorInfo(View(text), 0);
  AppendActivityLogLine(View(text), 0);
}

void SharedSystem::LogError(const char16_t* text) {
  PostMonitorError(View(text));
  AppendActivityLogLine(View(text), 0);
}

// ---- status ----

void SharedSystem::SetMonitorWindow(const MonitorWindowSettings* settings) {
  if (settings == nullptr) return;
  bool made = false;
  {
    std::lock_guard lock(monitor_mutex_);
    if (settings->enable != 0) {
      if (channel_ == nullptr) {
        channel_ = MonitorChannel::Create(static_cast<CMonitorWindow*>(settings->window),
                                          settings->info_message_id, settings->status_message_id,
                                          settings->error_message_id);
        made = channel_ != nullptr;
      }
    } else if (channel_ != nullptr) {
      // The host handles, and gives back, what is still on its way before the channel goes.
      channel_->DrainPendingMessages();
      channel_.reset();
    }
  }
  // Outside the monitor lock: the allocators' lines take their own locks first.
  if (made) allocators_.ReportAll();
}

void SharedSystem::ReleaseMonitorRecord(MonitorTextRecord* record) {
  if (record == nullptr) return;
  std::lock_guard lock(monitor_mutex_);
  if (channel_ != nullptr) channel_->ReturnRecord(record);
}

void SharedSystem::ReadStatusRecord(char16_t* buffer, std::uint32_t item) {
  std::lock_guard lock(monitor_mutex_);
  if (channel_ != nullptr) channel_->ReadStatusRecord(buffer, item);
}

void SharedSystem::SetMonitorThread(const StatusIpcNames* names) {
  if (names == nullptr) return;
  std::unique_ptr<StatusIpc> closing;
  {
    std::lock_guard lock(monitor_mutex_);
    if (names->enable != 0) {
      if (ipc_ == nullptr) {
        ipc_client_ = false;
        ipc_ = StatusIpc::Open(*names, true);
        ipc_->StartMonitorThread(
            [this](const StatusIpcRecord& record) { DispatchIpcRecord(record); },
            [this](std::u16string_view text) {
              const std::u16string z(text);
              LogMessage(z.c_str());
            });
      }
    } else if (ipc_ != nullptr) {
      closing = std::move(ipc_);
      ipc_client_ = false;
    }
  }
  // The monitor thread's dispatch takes the monitor lock, so its end is awaited outside it.
  if (closing != nullptr) closing->Close();
}

void SharedSystem::AttachIpc(const StatusIpcNames* names) {
  if (names == nullptr) return;
  std::unique_ptr<StatusIpc> closing;
  {
    std::lock_guard lock(monitor_mutex_);
    if (names->enable != 0) {
      // Attached already (as a client or as the owner): the objects in use stay.
      if (ipc_ == nullptr) {
        ipc_ = StatusIpc::Open(*names, false);
        ipc_client_ = true;
      }
    } else if (ipc_ != nullptr) {
      closing = std::move(ipc_);
      ipc_client_ = false;
    }
  }
  if (closing != nullptr) closing->Close();
}

void SharedSystem::GetStatusItemName(std::uint32_t status_item, char16_t* buffer,
                                     std::uint32_t buffer_units) {
  if (buffer == nullptr || buffer_units == 0) return;
  std::memset(buffer, 0, buffer_units * sizeof(char16_t));
  if (status_item < static_cast<std::uint32_t>(kStatusItemCount)) {
    CopyUtf16Bounded(StatusItemName(status_item), buffer, buffer_units);
  }
}

void SharedSystem::CountError(std::mutex& lock, std::uint32_t& count, std::uint32_t item) {
  if (!IsLogCategoryOn(2)) return;
  std::lock_guard guard(lock);
  ++count;
  const std::u16string text = Utf16Number(count);
  LogInternal(text.c_str(), item);
}

void SharedSystem::CountUnknownError() { CountError(unknown_error_lock_, unknown_errors_, 19); }
void SharedSystem::CountLowMemoryError() { CountError(low_memory_lock_, low_memory_errors_, 20); }

void SharedSystem::UpdateIpcMemoryUsage(std::uint32_t bytes, bool add) {
  if (!IsLogCategoryOn(2)) return;
  std::lock_guard guard(ipc_memory_lock_);
  ipc_memory_total_ += add ? static_cast<std::int64_t>(bytes) : -static_cast<std::int64_t>(bytes);
  const std::u16string text = Utf16Signed(ipc_memory_total_ / 1000000) + u" MB";
  LogInternal(text.c_str(), 22);
}

// ---- memory ----

CMemoryAllocator* SharedSystem::CreateMemoryAllocator(std::uint32_t status_item,
                                                      std::uint32_t method) {
  return allocators_.Create(status_item, method, route_to_global_, options_.boolean(10));
}

CMemoryAllocator* SharedSystem::GetOwnAllocator() { return own_allocator_.load(); }

void SharedSystem::LogMissingGlobalAllocator() {
  if (!missing_global_logged_.exchange(true)) LogMessage(kNoGlobalAllocator.data());
}

void* SharedSystem::GlobalAlloc(std::uint32_t size, std::int32_t data_id, bool force_huge) {
  MemoryAccounting* accounting = accounting_.load();
  if (accounting == nullptr) {
    LogMissingGlobalAllocator();
    return nullptr;
  }
  return accounting->Alloc(size, data_id, force_huge);
}

void SharedSystem::GlobalRelease(void* block, std::int32_t data_id) {
  MemoryAccounting* accounting = accounting_.load();
  if (accounting == nullptr) {
    if (block != nullptr) LogMissingGlobalAllocator();
    return;
  }
  accounting->Release(block, data_id);
}

bool SharedSystem::GlobalQuerySize(const void* block, std::uint32_t* size) {
  MemoryAccounting* accounting = accounting_.load();
  if (accounting == nullptr) {
    if (size != nullptr) *size = 0;
    LogMissingGlobalAllocator();
    return false;
  }
  return accounting->QuerySize(block, size);
}

std::u16string SharedSystem::BuildMemoryReportText() {
  const std::string maps = environment_.address_space ? environment_.address_space() : "";
  MemoryAccountingSnapshot snapshot;
  PoolStatistics pools;
  const bool accounting_on = options_.boolean(36);
  if (accounting_on) {
    if (MemoryAccounting* accounting = accounting_.load()) {
      accounting->GetAccountingSnapshot(&snapshot, &pools);
    }
  }
  return MemoryReportText(
      ReadAddressSpace(maps, kLowestApplicationAddress, kHighestApplicationAddress),
      kLowestApplicationAddress, kHighestApplicationAddress, accounting_on, snapshot, pools);
}

namespace {

// What the report window's Save reaches: the text as the window opened with it.
struct ReportWindowState {
  SharedSystem* system;
  std::u16string text;
};

void SaveReportFromWindow(void* context, const char16_t* path, void* owner) {
  try {
    auto* state = static_cast<ReportWindowState*>(context);
    if (state == nullptr || path == nullptr) return;
    const std::u16string_view path_text = Utf16View(path);
    std::u16string error;
    if (!SaveMemoryReport(PathFromUtf16(path_text), path_text, state->text, &error)) {
      state->system->ShowMessageBox(error, owner);
    }
  } catch (...) {
    // Nothing may cross back into the window's toolkit; the file was not written.
  }
}

}  // namespace

int SharedSystem::RunMemoryReport() {
  if (!windows_.Available()) return kWindowNotOpened;
  ReportWindowState state{this, BuildMemoryReportText()};
  const RiradeMemoryReportCalls calls{state.text.c_str(), &SaveReportFromWindow, &state};
  return windows_.RunMemoryReport(calls);
}

void SharedSystem::ShowMemoryReport() { RunMemoryReport(); }

int SharedSystem::ShowMessageBox(std::u16string_view text, void* owner) {
  // With product option 1 at 7 no box is raised: the text goes to the log in category 3
  // RuvikMessageBox and the caller reads Cancel.
  if (options_.product(1) == 7) {
    const std::u16string terminated(text);
    LogByCategory(terminated.c_str(), 3);
    return kMessageBoxCancel;
  }
  return windows_.ShowMessageBox(owner, text);
}

// ---- small services ----

void SharedSystem::FitRectToAspect(SharedRect* rect, std::uint32_t aspect_width,
                                   std::uint32_t aspect_height) {
  rirade::FitRectToAspect(rect, aspect_width, aspect_height);
}

bool SharedSystem::WriteBmpFile(const char16_t* path, const BitmapInfoHeader* header,
                                const void* pixels) {
  if (path == nullptr || header == nullptr) return false;
  return rirade::WriteBmpFile(PathFromUtf16(View(path)), *header, pixels);
}

bool SharedSystem::WriteBmpFileFromHeader(const char16_t* path, const BitmapInfoHeader* header) {
  if (header == nullptr) return false;
  // A packed bitmap: the pixels start right behind the 40-byte header.
  return WriteBmpFile(path, header, reinterpret_cast<const std::uint8_t*>(header) + 40);
}

void SharedSystem::GetVideoMemory(VideoMemoryInfo* memory) {
  if (memory == nullptr) return;
  *memory = environment_.video_memory ? environment_.video_memory() : VideoMemoryInfo{0, 0};
}

// ---- media-file user data ----

bool SharedSystem::BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                                      const UserDataRecord* record) {
  return rirade::BuildUserDataBlock(out, out_size, record);
}

bool SharedSystem::WriteMp4UserChunk(const char16_t* path, const UserDataRecord* record,
                                     bool replace, bool append, bool retry) {
  if (path == nullptr) return false;
  return rirade::WriteMp4UserChunk(PathFromUtf16(View(path)), record, replace, append, retry,
                                   user_data_files_);
}

bool SharedSystem::FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data,
                                      std::uint32_t size) {
  return rirade::FindMp4UserDataBox(record, data, size);
}

bool SharedSystem::ReadMp4UserChunk(UserDataRecord* record, const char16_t* path, bool retry) {
  if (path == nullptr) return false;
  return rirade::ReadMp4UserChunk(record, PathFromUtf16(View(path)), retry, user_data_files_);
}

bool SharedSystem::BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                                           const UserDataRecord* record) {
  return rirade::BuildShortUserDataBlock(out, out_size, record);
}

bool SharedSystem::ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data,
                                      std::uint32_t size) {
  return rirade::ParseUserDataBlock(record, data, size);
}

bool SharedSystem::WriteWavUserData(const char16_t* path, const UserDataRecord* record) {
  const std::u16string_view name = View(path);
  return rirade::WriteWavUserData(path == nullptr ? std::filesystem::path() : PathFromUtf16(name),
                                  name, record, user_data_files_);
}

bool SharedSystem::ReadWavUserData(const char16_t* path, UserDataRecord* record) {
  if (path == nullptr) return false;
  return rirade::ReadWavUserData(PathFromUtf16(View(path)), record);
}

// ---- UMIDs ----

void SharedSystem::CreateUmid(UmidRecord* record, bool /*flag*/) { umids_.Create(record); }

int SharedSystem::UmidToHex(const UmidRecord* record, char16_t* text, int text_units) {
  return rirade::UmidToHex(record, text, text_units);
}

std::uint8_t* SharedSystem::HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) {
  return rirade::HexToBytes(bytes, text, count);
}

UmidRecord* SharedSystem::CopyUmidRecord(UmidRecord* first, UmidRecord* second, int direction) {
  return rirade::CopyUmidRecord(first, second, direction);
}

bool SharedSystem::IsUmidValid(const UmidRecord* record) { return rirade::IsUmidValid(record); }

}  // namespace rirade
