#pragma once

// A library the library loads by file name at run time (the codec plug-in, the worker library):
// loaded at most once per process, looked up beside this library first, and its
// "ApiGetInterface" export taken. A library that failed to load is not tried again.

#include <mutex>
#include <string>

namespace brennic {

class LibraryBinding {
 public:
  explicit LibraryBinding(std::string file_name) : file_name_(std::move(file_name)) {}
  ~LibraryBinding() { Unload(); }
  LibraryBinding(const LibraryBinding&) = delete;
  LibraryBinding& operator=(const LibraryBinding&) = delete;

  // Whether the module is loaded; only the first call tries.
  bool Load();
  void Unload();

  bool Attempted();
  void* Module();
  // The "ApiGetInterface" export, or null.
  void* Entry();
  const std::string& FileName() const { return file_name_; }

  using GetInterface = void* (*)();
  // The export called with no argument, or null when the library or its export is missing.
  void* CallEntry();

 private:
  std::mutex lock_;
  const std::string file_name_;
  bool attempted_ = false;
  void* module_ = nullptr;
  void* entry_ = nullptr;
};

}  // namespace brennic
