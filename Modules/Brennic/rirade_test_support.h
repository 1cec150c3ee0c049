/*
 * Gives tests a CSharedInterface that forwards to one process-wide object and keeps a copy of the
 * log calls passing through it. ProcessRirade prepares the environment and fetches that object,
 * RecordingRirade wraps it, and TestServices hands the wrapper to the code under test. Log calls
 * go through Record into a list guarded by a mutex, which the counting and dumping methods read.
 * Because the inner object is shared by all wrappers, changes made through SetSetting, SetBool and
 * SetProduct are undone in the destructor so that they don't reach the next test.
 */
#pragma once

// Rirade for the library's tests: the real system object of the test process, its registry and
// logs under a temporary folder, seen through a wrapper that records every log line the library
// writes and puts back every setting a test changed.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Modules/Brennic/services.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/temp_folder.h"

namespace brennic::testing {

// The process's Rirade, made on first use over a fresh temporary folder.
inline CSharedInterface* ProcessRirade() {
  // The static initialiser runs once, even when several threads arrive together. The folder is
  // held by a pointer that is never deleted, so its destructor doesn't run at process exit while
  // other static objects may still use the files.
  static rirade::TempFolder* folder = [] {
    auto* f = new rirade::TempFolder();
    ::setenv("VORTAN_DATA", f->path().c_str(), 1);
    ::setenv("RIRADE_REGISTRY_DIR", (f->path() / "registry").c_str(), 1);
    return f;
  }();
  (void)folder;
  // Fetched only after both variables are set, so an object that reads them when it is created
  // sees the temporary folder. Code that calls the getter before ProcessRirade would lose that
  // order.
  return ApiSharedGetInterface();
}

struct LogLine {
  enum class Kind { kMessage, kError, kCategory, kInternal };
  Kind kind;
  std::u16string text;
  // The meaning depends on kind: the log category for kCategory, the status item for kInternal,
  // and 0 for kMessage and kError.
  std::uint32_t category;
};

class RecordingRirade final : public CSharedInterface {
 public:
  RecordingRirade() : inner_(ProcessRirade()) {}
  // Writes back the first value saved for each index. Wrappers whose lifetimes overlap must end in
  // reverse order: if A changes a setting from 1 to 5 and B then changes it to 9, B has saved 5,
  // so B has to restore 5 before A restores 1.
  ~RecordingRirade() {
    for (auto& [index, value] : saved_settings_) inner_->SetSettingValueAndStore(index, value);
    for (auto& [index, value] : saved_bools_) inner_->SetBoolOptionAndStore(index, value);
    // Uses the same call as SetProduct, without the storing variant, so the restore takes the same
    // path as the change.
    for (auto& [index, value] : saved_products_) inner_->SetProductOption(index, value);
  }

  // Settings a test changes; the originals come back at the end of the test.
  void SetSetting(int index, std::int32_t value) {
    // Only the first change of an index saves a value. If a setting starts at 1 and a test sets 5
    // and then 9, the map still holds 1; saving each time would bring back 5.
    if (!saved_settings_.count(index)) saved_settings_[index] = inner_->GetSettingValue(index);
    inner_->SetSettingValueAndStore(index, value);
  }
  void SetBool(int index, bool value) {
    if (!saved_bools_.count(index)) saved_bools_[index] = inner_->GetBoolOption(index);
    inner_->SetBoolOptionAndStore(index, value);
  }
  void SetProduct(int index, std::int32_t value) {
    if (!saved_products_.count(index)) saved_products_[index] = inner_->GetProductOption(index);
    inner_->SetProductOption(index, value);
  }
  void EnableCategory(std::uint32_t category) {
    // Categories are only ever added, and they last as long as this wrapper. Adding one twice does
    // no harm, since IsLogCategoryOn stops at the first match.
    std::lock_guard guard(lock_);
    enabled_categories_.push_back(category);
  }

  std::vector<LogLine> Lines() const {
    std::lock_guard guard(lock_);
    // The copy is made under the lock, so a test can go through it while other threads keep
    // logging.
    return lines_;
  }
  // Lines of any kind whose text equals `text` exactly.
  int Count(std::u16string_view text) const {
    std::lock_guard guard(lock_);
    int n = 0;
    for (const auto& l : lines_) n += l.text == text ? 1 : 0;
    return n;
  }
  // Takes no lock itself, because the overload it calls does and std::mutex can't be locked twice
  // by the same thread.
  int Count(const char* utf8) const { return Count(FromUtf8(utf8)); }
  // Lines that contain `part`.
  int CountContaining(const char* utf8) const {
    const std::u16string part = FromUtf8(utf8);
    std::lock_guard guard(lock_);
    int n = 0;
    // Counts lines, not occurrences: a line that holds the part twice adds 1.
    for (const auto& l : lines_) n += l.text.find(part) != std::u16string::npos ? 1 : 0;
    return n;
  }
  std::string Dump() const {
    std::lock_guard guard(lock_);
    std::string out;
    for (const auto& l : lines_) out += ToUtf8(l.text) + "\n";
    return out;
  }
  void ClearLines() {
    std::lock_guard guard(lock_);
    // Drops only the recorded lines; enabled categories and saved settings stay, so a test can
    // clear between two steps.
    lines_.clear();
  }

  // CSharedInterface: the logs are recorded, everything else goes to the real object.
  std::int32_t GetProductOption(int index) override { return inner_->GetProductOption(index); }
  std::int32_t GetSettingValue(int index) override { return inner_->GetSettingValue(index); }
  // Changes that arrive through the interface are not saved for the destructor. A test that wants
  // its change undone has to use SetProduct, SetSetting or SetBool.
  void SetProductOption(int index, std::int32_t value) override {
    inner_->SetProductOption(index, value);
  }
  int ReadRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                         char16_t* buffer, std::uint32_t buffer_units,
                         const char16_t* default_text) override {
    return inner_->ReadRegistryString(root, sub_key, value_name, buffer, buffer_units,
                                      default_text);
  }
  int WriteRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                          const char16_t* text) override {
    return inner_->WriteRegistryString(root, sub_key, value_name, text);
  }
  void SetMonitorWindow(const MonitorWindowSettings* settings) override {
    inner_->SetMonitorWindow(settings);
  }
  void LogByCategory(const char16_t* text, std::uint32_t category) override {
    // Recorded before forwarding and without asking whether the category is on, so the line is
    // seen here whatever the real object does with it. Record has released lock_ by the time the
    // inner call starts.
    Record(LogLine::Kind::kCategory, text, category);
    inner_->LogByCategory(text, category);
  }
  std::uint32_t ReadRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                                  std::uint32_t default_value) override {
    return inner_->ReadRegistryDword(root, sub_key, value_name, default_value);
  }
  int WriteRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                         std::uint32_t value) override {
    return inner_->WriteRegistryDword(root, sub_key, value_name, value);
  }
  // The real object is not told about this wrapper, so anything it logs on itself during a
  // forwarded call does not appear in lines_.
  const char16_t* GetRegistryRoot() override { return inner_->GetRegistryRoot(); }
  bool IsAvailable() override { return inner_->IsAvailable(); }
  bool GetBoolOption(int index) override { return inner_->GetBoolOption(index); }
  bool GetBoolOptionLocked(int index) override { return inner_->GetBoolOptionLocked(index); }
  void SetBoolOptionAndStore(int index, bool value) override {
    inner_->SetBoolOptionAndStore(index, value);
  }
  CMemoryAllocator* CreateMemoryAllocator(std::uint32_t status_item,
                                          std::uint32_t method) override {
    return inner_->CreateMemoryAllocator(status_item, method);
  }
  void LogInternal(const char16_t* text, std::uint32_t status_item) override {
    Record(LogLine::Kind::kInternal, text, status_item);
    inner_->LogInternal(text, status_item);
  }
  void GetStatusItemName(std::uint32_t status_item, char16_t* buffer,
                         std::uint32_t buffer_units) override {
    inner_->GetStatusItemName(status_item, buffer, buffer_units);
  }
  void ReleaseMonitorRecord(MonitorTextRecord* record) override {
    inner_->ReleaseMonitorRecord(record);
  }
  void ReadStatusRecord(char16_t* buffer_400_units, std::uint32_t status_item) override {
    inner_->ReadStatusRecord(buffer_400_units, status_item);
  }
  CMemoryAllocator* GetOwnAllocator() override { return inner_->GetOwnAllocator(); }
  void FitRectToAspect(SharedRect* rect, std::uint32_t aspect_width,
                       std::uint32_t aspect_height) override {
    inner_->FitRectToAspect(rect, aspect_width, aspect_height);
  }
  void CountUnknownError() override { inner_->CountUnknownError(); }
  void CountLowMemoryError() override { inner_->CountLowMemoryError(); }
  void ShowMemoryReport() override { inner_->ShowMemoryReport(); }
  bool WriteBmpFile(const char16_t* path, const BitmapInfoHeader* header,
                    const void* pixels) override {
    return inner_->WriteBmpFile(path, header, pixels);
  }
  bool WriteBmpFileFromHeader(const char16_t* path, const BitmapInfoHeader* header) override {
    return inner_->WriteBmpFileFromHeader(path, header);
  }
  const char16_t* GetStringOption(int index) override { return inner_->GetStringOption(index); }
  // String options have no saved map, so a change made here or through SetStringOptionAndStore
  // outlasts this wrapper.
  void SetStringOption(int index, const char16_t* text) override {
    inner_->SetStringOption(index, text);
  }
  void SetMonitorThread(const StatusIpcNames* names) override { inner_->SetMonitorThread(names); }
  void AttachIpc(const StatusIpcNames* names) override { inner_->AttachIpc(names); }
  void UpdateIpcMemoryUsage(std::uint32_t bytes, bool add) override {
    inner_->UpdateIpcMemoryUsage(bytes, add);
  }
  void GetVideoMemory(VideoMemoryInfo* memory) override { inner_->GetVideoMemory(memory); }
  void LogMessage(const char16_t* text) override {
    Record(LogLine::Kind::kMessage, text, 0);
    inner_->LogMessage(text);
  }
  void LogError(const char16_t* text) override {
    Record(LogLine::Kind::kError, text, 0);
    inner_->LogError(text);
  }
  bool IsLogCategoryOn(std::uint32_t category) override {
    {
      // The inner scope frees lock_ before the real object is asked, so a slow or logging inner
      // call can't block Record.
      std::lock_guard guard(lock_);
      for (std::uint32_t c : enabled_categories_) {
        if (c == category) return true;
      }
    }
    return inner_->IsLogCategoryOn(category);
  }
  // EnableCategory has no effect on this answer or on IsLogCategoryToMonitor; it only turns
  // IsLogCategoryOn to true.
  bool IsLogCategoryToFile(std::uint32_t category) override {
    return inner_->IsLogCategoryToFile(category);
  }
  bool IsLogCategoryToMonitor(std::uint32_t category) override {
    return inner_->IsLogCategoryToMonitor(category);
  }
  void SetSettingValueAndStore(int index, std::int32_t value) override {
    inner_->SetSettingValueAndStore(index, value);
  }
  void SetStringOptionAndStore(int index, const char16_t* text) override {
    inner_->SetStringOptionAndStore(index, text);
  }
  bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                          const UserDataRecord* record) override {
    return inner_->BuildUserDataBlock(out, out_size, record);
  }
  bool WriteMp4UserChunk(const char16_t* path, const UserDataRecord* record, bool replace,
                         bool append, bool retry) override {
    return inner_->WriteMp4UserChunk(path, record, replace, append, retry);
  }
  bool FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data,
                          std::uint32_t size) override {
    return inner_->FindMp4UserDataBox(record, data, size);
  }
  bool ReadMp4UserChunk(UserDataRecord* record, const char16_t* path, bool retry) override {
    return inner_->ReadMp4UserChunk(record, path, retry);
  }
  bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                               const UserDataRecord* record) override {
    return inner_->BuildShortUserDataBlock(out, out_size, record);
  }
  bool ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data,
                          std::uint32_t size) override {
    return inner_->ParseUserDataBlock(record, data, size);
  }
  bool WriteWavUserData(const char16_t* path, const UserDataRecord* record) override {
    return inner_->WriteWavUserData(path, record);
  }
  bool ReadWavUserData(const char16_t* path, UserDataRecord* record) override {
    return inner_->ReadWavUserData(path, record);
  }
  void CreateUmid(UmidRecord* record, bool flag) override { inner_->CreateUmid(record, flag); }
  int UmidToHex(const UmidRecord* record, char16_t* text, int text_units) override {
    return inner_->UmidToHex(record, text, text_units);
  }
  std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) override {
    return inner_->HexToBytes(bytes, text, count);
  }
  UmidRecord* CopyUmidRecord(UmidRecord* first, UmidRecord* second, int direction) override {
    return inner_->CopyUmidRecord(first, second, direction);
  }
  bool IsUmidValid(const UmidRecord* record) override { return inner_->IsUmidValid(record); }
  void SetProductOptionAndStore(int index, std::int32_t value) override {
    inner_->SetProductOptionAndStore(index, value);
  }

 private:
  void Record(LogLine::Kind kind, const char16_t* text, std::uint32_t category) {
    std::lock_guard guard(lock_);
    // The text is copied into the line, so the caller may reuse or free its buffer as soon as the
    // log call returns.
    lines_.push_back({kind, std::u16string(Utf16View(text)), category});
  }

  // Borrowed from ProcessRirade and never deleted here; every wrapper in the process points to the
  // same object.
  CSharedInterface* inner_;
  // Guards lines_ and enabled_categories_, which logging threads may reach, and is mutable so that
  // const readers can lock it. The saved maps are used without it, so the setters belong on one
  // thread.
  mutable std::mutex lock_;
  std::vector<LogLine> lines_;
  std::vector<std::uint32_t> enabled_categories_;
  // One map for each kind of option, since the same index names a different value in each.
  std::map<int, std::int32_t> saved_settings_;
  std::map<int, bool> saved_bools_;
  std::map<int, std::int32_t> saved_products_;
};

// Services over a recording Rirade, with a fixed computer name.
inline Services TestServices(RecordingRirade& rirade, std::string computer_name = "NEWS-TEST") {
  Services s;
  // Services keeps a plain pointer, so the wrapper must outlive it.
  s.rirade = &rirade;
  s.own_allocator = rirade.GetOwnAllocator();
  // Captured by value because the parameter is gone once this function returns, while the callback
  // is called later.
  s.computer_name = [computer_name] { return computer_name; };
  return s;
}

}  // namespace brennic::testing
