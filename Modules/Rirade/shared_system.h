#pragma once

// The system object: options, registry access, logging, UMIDs and the small services behind the
// 53 operations of CSharedInterface. The library keeps one for its process (see exports.cpp);
// tests build their own over a temporary folder and a manual clock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Modules/Rirade/activity_log.h"
#include "Modules/Rirade/memory_accounting.h"
#include "Modules/Rirade/memory_allocators.h"
#include "Modules/Rirade/monitor_channel.h"
#include "Modules/Rirade/options.h"
#include "Modules/Rirade/registry_store.h"
#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/status_ipc.h"
#include "Modules/Rirade/umid.h"
#include "Modules/Rirade/user_data.h"
#include "Modules/Rirade/window_companion.h"
#include "platform/clock.h"

namespace rirade {

// Where the system object keeps its files and how it sees the machine.
struct SystemEnvironment {
  std::filesystem::path registry_folder;
  std::filesystem::path log_folder;  // "Log Files"
  std::u16string program_base_name;
  OptionPlaces places;
  const platform::Clock* clock = nullptr;
  std::function<std::uint64_t()> free_physical_memory;  // bytes
  std::function<VideoMemoryInfo()> video_memory;
  // The text of the process's memory map (/proc/self/maps), for the memory report.
  std::function<std::string()> address_space;
  // Where the window companion lies: the folder of the library itself.
  std::filesystem::path windows_folder;

  // The process's own: the data root is VORTAN_DATA when set, else the program's folder; the
  // registry lives in RIRADE_REGISTRY_DIR when set, else in "registry" of the data root.
  static SystemEnvironment ForProcess(const platform::Clock& clock);
  // The same layout below one folder, for tests and tools.
  static SystemEnvironment UnderFolder(const std::filesystem::path& data_root,
                                       const platform::Clock& clock);
};

// The available physical memory of the machine in bytes (0 when unknown).
std::uint64_t AvailablePhysicalMemory();

class SharedSystem final : public CSharedInterface {
 public:
  explicit SharedSystem(SystemEnvironment environment);
  ~SharedSystem();
  SharedSystem(const SharedSystem&) = delete;
  SharedSystem& operator=(const SharedSystem&) = delete;

  // Loads the options, opens the activity log and makes the own allocator; never fails.
  void Start();
  // Closes the activity log and destroys the own allocator; options stay readable.
  void Shutdown();

  RegistryStore& registry() { return registry_; }
  ActivityLog& activity_log() { return log_; }
  // The global allocator; null before start, after shutdown, or when it could not be made.
  MemoryAccounting* memory_accounting() { return accounting_.load(); }
  AllocatorRegistry& allocators() { return allocators_; }

  // The three memory exports. Without a global allocator they answer null or false and release
  // nothing, with one log line.
  void* GlobalAlloc(std::uint32_t size, std::int32_t data_id, bool force_huge);
  void GlobalRelease(void* block, std::int32_t data_id);
  bool GlobalQuerySize(const void* block, std::uint32_t* size);

  // The memory report's text as the report shows it now.
  std::u16string BuildMemoryReportText();
  // The memory report window's answer, or kWindowNotOpened when it cannot be opened.
  int RunMemoryReport();
  // Every message box the library raises: the box's answer (see window_companion.h).
  int ShowMessageBox(std::u16string_view text, void* owner);
  // The user-data file operations' timing (tests shorten the lock retries).
  UserDataFiles& user_data_files() { return user_data_files_; }

  // CSharedInterface
  std::int32_t GetProductOption(int index) override;
  std::int32_t GetSettingValue(int index) override;
  void SetProductOption(int index, std::int32_t value) override;
  int ReadRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                         char16_t* buffer, std::uint32_t buffer_units,
                         const char16_t* default_text) override;
  int WriteRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                          const char16_t* text) override;
  void SetMonitorWindow(const MonitorWindowSettings* settings) override;
  void LogByCategory(const char16_t* text, std::uint32_t category) override;
  std::uint32_t ReadRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                                  std::uint32_t default_value) override;
  int WriteRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                         std::uint32_t value) override;
  const char16_t* GetRegistryRoot() override;
  bool IsAvailable() override;
  bool GetBoolOption(int index) override;
  bool GetBoolOptionLocked(int index) override;
  void SetBoolOptionAndStore(int index, bool value) override;
  CMemoryAllocator* CreateMemoryAllocator(std::uint32_t status_item, std::uint32_t method) override;
  void LogInternal(const char16_t* text, std::uint32_t status_item) override;
  void GetStatusItemName(std::uint32_t status_item, char16_t* buffer,
                         std::uint32_t buffer_units) override;
  void ReleaseMonitorRecord(MonitorTextRecord* record) override;
  void ReadStatusRecord(char16_t* buffer_400_units, std::uint32_t status_item) override;
  CMemoryAllocator* GetOwnAllocator() override;
  void FitRectToAspect(SharedRect* rect, std::uint32_t aspect_width,
                       std::uint32_t aspect_height) override;
  void CountUnknownError() override;
  void CountLowMemoryError() override;
  void ShowMemoryReport() override;
  bool WriteBmpFile(const char16_t* path, const BitmapInfoHeader* header,
                    const void* pixels) override;
  bool WriteBmpFileFromHeader(const char16_t* path, const BitmapInfoHeader* header) override;
  const char16_t* GetStringOption(int index) override;
  void SetStringOption(int index, const char16_t* text) override;
  void SetMonitorThread(const StatusIpcNames* names) override;
  void AttachIpc(const StatusIpcNames* names) override;
  void UpdateIpcMemoryUsage(std::uint32_t bytes, bool add) override;
  void GetVideoMemory(VideoMemoryInfo* memory) override;
  void LogMessage(const char16_t* text) override;
  void LogError(const char16_t* text) override;
  bool IsLogCategoryOn(std::uint32_t category) override;
  bool IsLogCategoryToFile(std::uint32_t category) override;
  bool IsLogCategoryToMonitor(std::uint32_t category) override;
  void SetSettingValueAndStore(int index, std::int32_t value) override;
  void SetStringOptionAndStore(int index, const char16_t* text) override;
  bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                          const UserDataRecord* record) override;
  bool WriteMp4UserChunk(const char16_t* path, const UserDataRecord* record, bool replace,
                         bool append, bool retry) override;
  bool FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data,
                          std::uint32_t size) override;
  bool ReadMp4UserChunk(UserDataRecord* record, const char16_t* path, bool retry) override;
  bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                               const UserDataRecord* record) override;
  bool ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data,
                          std::uint32_t size) override;
  bool WriteWavUserData(const char16_t* path, const UserDataRecord* record) override;
  bool ReadWavUserData(const char16_t* path, UserDataRecord* record) override;
  void CreateUmid(UmidRecord* record, bool flag) override;
  int UmidToHex(const UmidRecord* record, char16_t* text, int text_units) override;
  std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) override;
  UmidRecord* CopyUmidRecord(UmidRecord* first, UmidRecord* second, int direction) override;
  bool IsUmidValid(const UmidRecord* record) override;
  void SetProductOptionAndStore(int index, std::int32_t value) override;

 private:
  // The file half of logging, after its gate: category 1 to file, a text, an item of 0..25.
  void AppendActivityLogLine(std::u16string_view text, std::uint32_t item);
  // The monitor halves: the host's monitor channel, or for errors the status IPC of another
  // process when this one is its client.
  void PostMonitorInfo(std::u16string_view text, std::uint32_t item);
  void PostMonitorError(std::u16string_view text);
  void DispatchIpcRecord(const StatusIpcRecord& record);
  void LogMissingGlobalAllocator();
  void StoreDword(OptionKey key, std::u16string_view name, std::uint32_t value);
  void CountError(std::mutex& lock, std::uint32_t& count, std::uint32_t item);

  SystemEnvironment environment_;
  RegistryStore registry_;
  Options options_;
  ActivityLog log_;
  UmidGenerator umids_;
  // The route flag, read once at start before any allocator is made.
  bool route_to_global_ = true;
  std::unique_ptr<MemoryAccounting> accounting_owner_;
  std::atomic<MemoryAccounting*> accounting_{nullptr};
  std::atomic<bool> missing_global_logged_{false};
  AllocatorRegistry allocators_;
  std::atomic<CMemoryAllocator*> own_allocator_{nullptr};
  // The monitor lock: the channel, the status IPC and the client flag. Re-entrant, since the
  // host's handlers call back in while the channel hands them its last messages.
  std::recursive_mutex monitor_mutex_;
  std::unique_ptr<MonitorChannel> channel_;
  std::unique_ptr<StatusIpc> ipc_;
  bool ipc_client_ = false;
  UserDataFiles user_data_files_;
  WindowCompanion windows_;
  std::mutex unknown_error_lock_;
  std::uint32_t unknown_errors_ = 0;
  std::mutex low_memory_lock_;
  std::uint32_t low_memory_errors_ = 0;
  std::mutex ipc_memory_lock_;
  std::int64_t ipc_memory_total_ = 0;
};

}  // namespace rirade
