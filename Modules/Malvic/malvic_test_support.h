/*
 * Puts a recording wrapper between the library under test and the real system object, and supplies
 * buffers and image records for calling its operations. TestLibrary builds a FakeRirade and hands
 * its address to a Library. The library's reads of boolean options and settings are then answered
 * from tables the test fills, its log calls are collected as LogLine records, and the remaining
 * calls go on to the object from ProcessRirade, apart from the category check, which has a fixed
 * answer. Set options before the call that reads them, and read the lines after it. Guarded, Image
 * and Whole combine into the image and region members of a parameter block.
 */
#pragma once

// What the library's tests share: the shared services library under a temporary folder, seen
// through a wrapper whose options the test sets and whose log lines it reads; a Library over it;
// and images in buffers with guard bytes on both sides, so any byte written outside an image
// shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/Malvic/interface_ex.h"
#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/temp_folder.h"

namespace malvic::testing {

// The initializer of the function-local static runs once per process, and other threads wait for
// it. Both environment variables are therefore in place before the first ApiSharedGetInterface
// call made here, and every fake in the process works over the same folder.
inline CSharedInterface* ProcessRirade() {
  static rirade::TempFolder* folder = [] {
    // Allocated with new and never deleted, so no destructor runs at process exit while other
    // static objects may still be using the folder.
    auto* f = new rirade::TempFolder();
    ::setenv("VORTAN_DATA", f->path().c_str(), 1);
    ::setenv("RIRADE_REGISTRY_DIR", (f->path() / "registry").c_str(), 1);
    return f;
  }();
  (void)folder;
  return ApiSharedGetInterface();
}

// Keeps the low 8 bits of each UTF-16 unit, so only ASCII text survives unchanged: U+0141 comes
// out as 0x41, the letter A. Null gives an empty string.
inline std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Error and message lines carry category 0, so a test for category 0 has to look at the kind as
// well.
struct LogLine {
  enum class Kind { kCategory, kError, kMessage };
  Kind kind;
  std::string text;
  std::uint32_t category;
};

// Options from the test's own tables; log lines recorded; the rest is the real system object.
class FakeRirade final : public CSharedInterface {
 public:
  // The tables and the line list start empty for each fake, but the inner object comes from
  // outside it. Whatever a forwarded setter changes there is not undone by building a new fake.
  FakeRirade() : inner_(ProcessRirade()) {}

  void SetBool(int index, bool value) {
    std::lock_guard guard(lock_);
    bools_[index] = value;
  }
  void SetSetting(int index, std::int32_t value) {
    std::lock_guard guard(lock_);
    settings_[index] = value;
  }
  // Returns a copy made under the lock, so a test can walk it while worker threads are still
  // logging.
  std::vector<LogLine> Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
  }
  std::vector<std::string> CategoryLines(std::uint32_t category) const {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const auto& l : lines_) {
      if (l.kind == LogLine::Kind::kCategory && l.category == category) out.push_back(l.text);
    }
    return out;
  }
  std::vector<std::string> ErrorLines() const {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const auto& l : lines_) {
      if (l.kind == LogLine::Kind::kError) out.push_back(l.text);
    }
    return out;
  }
  // Clears only the recorded lines; options and settings stay as the test set them.
  void ClearLines() {
    std::lock_guard guard(lock_);
    lines_.clear();
  }

  // Product options are forwarded, unlike the settings and boolean options, so SetSetting has no
  // influence on them.
  std::int32_t GetProductOption(int index) override { return inner_->GetProductOption(index); }
  // A setting the test has not set reads as 0; the inner object is not asked. Using find instead
  // of operator[] keeps a read from adding an entry.
  std::int32_t GetSettingValue(int index) override {
    std::lock_guard guard(lock_);
    const auto it = settings_.find(index);
    return it != settings_.end() ? it->second : 0;
  }
  void SetProductOption(int index, std::int32_t value) override {
    inner_->SetProductOption(index, value);
  }
  int ReadRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                         char16_t* buffer, std::uint32_t units, const char16_t* def) override {
    return inner_->ReadRegistryString(root, sub_key, value_name, buffer, units, def);
  }
  int WriteRegistryString(int root, const char16_t* sub_key, const char16_t* value_name,
                          const char16_t* text) override {
    return inner_->WriteRegistryString(root, sub_key, value_name, text);
  }
  void SetMonitorWindow(const MonitorWindowSettings* s) override { inner_->SetMonitorWindow(s); }
  // Recorded here and not passed on, so the line does not reach the inner object's log.
  void LogByCategory(const char16_t* text, std::uint32_t category) override {
    Record(LogLine::Kind::kCategory, text, category);
  }
  std::uint32_t ReadRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                                  std::uint32_t def) override {
    return inner_->ReadRegistryDword(root, sub_key, value_name, def);
  }
  int WriteRegistryDword(int root, const char16_t* sub_key, const char16_t* value_name,
                         std::uint32_t value) override {
    return inner_->WriteRegistryDword(root, sub_key, value_name, value);
  }
  const char16_t* GetRegistryRoot() override { return inner_->GetRegistryRoot(); }
  bool IsAvailable() override { return inner_->IsAvailable(); }
  // An index the test has not set reads as false, whatever the inner object holds.
  bool GetBoolOption(int index) override {
    std::lock_guard guard(lock_);
    const auto it = bools_.find(index);
    return it != bools_.end() && it->second;
  }
  // GetBoolOption takes lock_ itself, and std::mutex is not recursive, so this must not be called
  // from code in this class that already holds the lock.
  bool GetBoolOptionLocked(int index) override { return GetBoolOption(index); }
  // Changes only this fake's table; nothing is written to the inner object, so the value ends with
  // the fake.
  void SetBoolOptionAndStore(int index, bool value) override { SetBool(index, value); }
  CMemoryAllocator* CreateMemoryAllocator(std::uint32_t item, std::uint32_t method) override {
    return inner_->CreateMemoryAllocator(item, method);
  }
  // Forwarded, so these texts do not show up in Lines().
  void LogInternal(const char16_t* text, std::uint32_t item) override {
    inner_->LogInternal(text, item);
  }
  void GetStatusItemName(std::uint32_t item, char16_t* buffer, std::uint32_t units) override {
    inner_->GetStatusItemName(item, buffer, units);
  }
  void ReleaseMonitorRecord(MonitorTextRecord* record) override {
    inner_->ReleaseMonitorRecord(record);
  }
  void ReadStatusRecord(char16_t* buffer, std::uint32_t item) override {
    inner_->ReadStatusRecord(buffer, item);
  }
  CMemoryAllocator* GetOwnAllocator() override { return inner_->GetOwnAllocator(); }
  void FitRectToAspect(SharedRect* rect, std::uint32_t x, std::uint32_t y) override {
    inner_->FitRectToAspect(rect, x, y);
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
  void SetStringOption(int index, const char16_t* text) override {
    inner_->SetStringOption(index, text);
  }
  void SetMonitorThread(const StatusIpcNames* names) override { inner_->SetMonitorThread(names); }
  void AttachIpc(const StatusIpcNames* names) override { inner_->AttachIpc(names); }
  void UpdateIpcMemoryUsage(std::uint32_t bytes, bool add) override {
    inner_->UpdateIpcMemoryUsage(bytes, add);
  }
  void GetVideoMemory(VideoMemoryInfo* memory) override { inner_->GetVideoMemory(memory); }
  void LogMessage(const char16_t* text) override { Record(LogLine::Kind::kMessage, text, 0); }
  void LogError(const char16_t* text) override { Record(LogLine::Kind::kError, text, 0); }
  // Reports every category as on, so code that asks before logging goes on to log and its lines
  // can be checked. The two destination queries below still give the inner object's answers.
  bool IsLogCategoryOn(std::uint32_t) override { return true; }
  bool IsLogCategoryToFile(std::uint32_t c) override { return inner_->IsLogCategoryToFile(c); }
  bool IsLogCategoryToMonitor(std::uint32_t c) override {
    return inner_->IsLogCategoryToMonitor(c);
  }
  // Like the boolean form, this stays in the fake's table, while the string and product option
  // forms are forwarded.
  void SetSettingValueAndStore(int index, std::int32_t value) override { SetSetting(index, value); }
  void SetStringOptionAndStore(int index, const char16_t* text) override {
    inner_->SetStringOptionAndStore(index, text);
  }
  bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* size,
                          const UserDataRecord* record) override {
    return inner_->BuildUserDataBlock(out, size, record);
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
  bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* size,
                               const UserDataRecord* record) override {
    return inner_->BuildShortUserDataBlock(out, size, record);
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
  int UmidToHex(const UmidRecord* record, char16_t* text, int units) override {
    return inner_->UmidToHex(record, text, units);
  }
  std::uint8_t* HexToBytes(std::uint8_t* bytes, const char16_t* text, int count) override {
    return inner_->HexToBytes(bytes, text, count);
  }
  UmidRecord* CopyUmidRecord(UmidRecord* a, UmidRecord* b, int direction) override {
    return inner_->CopyUmidRecord(a, b, direction);
  }
  bool IsUmidValid(const UmidRecord* record) override { return inner_->IsUmidValid(record); }
  void SetProductOptionAndStore(int index, std::int32_t value) override {
    inner_->SetProductOptionAndStore(index, value);
  }

 private:
  // The one place that appends lines. The text is copied while the call is running, so the caller
  // may reuse its buffer afterwards; a null text is recorded as an empty line.
  void Record(LogLine::Kind kind, const char16_t* text, std::uint32_t category) {
    std::lock_guard guard(lock_);
    lines_.push_back({kind, Narrow(text), category});
  }

  CSharedInterface* inner_;
  // Guards both tables and the line list; mutable so that the const readers can lock it.
  mutable std::mutex lock_;
  std::map<int, bool> bools_;
  std::map<int, std::int32_t> settings_;
  std::vector<LogLine> lines_;
};

// The library over a fake system object; the tests reach the interface and the services.
struct TestLibrary {
  // Must stay declared before library: it is then constructed first, and destroyed only after the
  // library that holds its address.
  FakeRirade rirade;
  Library library{&rirade};
  CInterfaceEx& api() { return library.interface_object(); }
  Services& services() { return library.services(); }
};

// A buffer of `size` bytes with guard bytes before and after, 16-byte aligned plus `offset`.
class Guarded {
 public:
  static constexpr std::size_t kGuard = 64;
  static constexpr std::uint8_t kFill = 0xA5;

  // The extra 32 bytes leave room for the rounding below, which moves the data by 0 to 15 bytes.
  // At least 64 + offset guard bytes lie in front and at least 81 behind. With size 100, offset 3
  // and storage at an address 8 past a 16-byte boundary, the data starts at byte 75 of 263,
  // leaving 88 behind it.
  explicit Guarded(std::size_t size, std::size_t offset = 0)
      : storage_(size + 2 * kGuard + 32 + offset, kFill), size_(size) {
    const auto base = reinterpret_cast<std::uintptr_t>(storage_.data()) + kGuard;
    // Rounds up to a 16-byte boundary first and adds the offset afterwards, so an offset of 1 to
    // 15 gives a deliberately misaligned pointer.
    data_ = reinterpret_cast<std::uint8_t*>((base + 15) / 16 * 16 + offset);
  }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::uint8_t& operator[](std::size_t i) { return data_[i]; }

  // Every byte outside [data, data + size) is still the guard pattern.
  bool GuardsIntact() const {
    // Checks from the very start of the storage, so the alignment padding and the offset bytes
    // count as guard too. A stray write shows when its value differs from 0xA5.
    for (const std::uint8_t* p = storage_.data(); p < data_; ++p) {
      if (*p != kFill) return false;
    }
    for (const std::uint8_t* p = data_ + size_; p < storage_.data() + storage_.size(); ++p) {
      if (*p != kFill) return false;
    }
    return true;
  }
  void Fill(std::uint8_t value) { std::memset(data_, value, size_); }
  // Repeatable pseudo-random bytes: the same seed gives the same sequence, and a shorter buffer
  // gets the beginning of a longer one's. The arithmetic relies on unsigned wrap-around.
  void Pattern(unsigned seed) {
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size_; ++i) {
      x = x * 1103515245u + 12345u;
      // Takes bits 16 to 23 because the low bits of such a generator repeat after short periods.
      // With seed 0, x goes from 1 to 1103527590, and the first byte is 0xC6.
      data_[i] = static_cast<std::uint8_t>(x >> 16);
    }
  }
  std::vector<std::uint8_t> Bytes() const { return {data_, data_ + size_}; }

 private:
  std::vector<std::uint8_t> storage_;
  // Points into storage_, which is not resized after construction, so the pointer stays valid.
  std::uint8_t* data_;
  std::size_t size_;
};

// The record only refers to the buffer, which has to outlive it. FullRange and Orientation stay 0
// from the value initialization; set them afterwards when a test needs them.
inline MalvicImage Image(std::uint8_t* buffer, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, std::uint32_t format,
                         std::uint32_t alpha_stride = 0) {
  MalvicImage image{};
  image.Buffer = buffer;
  image.Width = width;
  image.Height = height;
  image.Stride = stride;
  image.AlphaStride = alpha_stride;
  // Chosen by width alone: 720 gives 1 (BT.601), 721 and above give 0 (BT.709).
  image.StandardDefinition = width < 721 ? 1 : 0;
  image.Format = format;
  return image;
}

// Height is the full image height even when field is set; a test that wants another height changes
// the result.
inline MalvicRegion Whole(const MalvicImage& image, std::uint8_t field = 0) {
  return {field, 0, 0, image.Width, image.Height};
}

}  // namespace malvic::testing
