/*
 * Opens a shared library on first demand with dlopen and keeps its handle and entry point until
 * Unload, which also permits a new attempt. The handle, the entry and the attempted flag are read
 * and changed under lock_. CallEntry takes that lock only through Load and Entry, one after the
 * other, because std::mutex cannot be locked twice by one thread.
 */
#include "Modules/Brennic/library_binding.h"

#include <dlfcn.h>

#include <filesystem>

#include "Modules/Shared/module_folder.h"

namespace brennic {
namespace {

// The folder of the module that holds this code (libBrennic.so, or a program that links it).
std::filesystem::path OwnFolder() {
  return modules::ModuleFolderOf(reinterpret_cast<const void*>(&OwnFolder));
}

}  // namespace

bool LibraryBinding::Load() {
  std::lock_guard guard(lock_);
  if (!attempted_) {
    // Set before the outcome is known, so a failure is remembered as well.
    attempted_ = true;
    const std::filesystem::path name(file_name_);
    if (!name.is_absolute()) {
      const std::filesystem::path beside = OwnFolder() / name;
      if (std::filesystem::exists(beside))
        module_ = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // Reached for an absolute name, or when nothing beside this module could be opened.
    if (module_ == nullptr) module_ = ::dlopen(file_name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ != nullptr) entry_ = ::dlsym(module_, "ApiGetInterface");
  }
  return module_ != nullptr;
}

void LibraryBinding::Unload() {
  std::lock_guard guard(lock_);
  if (!attempted_) return;
  if (module_ != nullptr) ::dlclose(module_);
  module_ = nullptr;
  entry_ = nullptr;
  attempted_ = false;
}

bool LibraryBinding::Attempted() {
  std::lock_guard guard(lock_);
  return attempted_;
}

void* LibraryBinding::Module() {
  std::lock_guard guard(lock_);
  return module_;
}

void* LibraryBinding::Entry() {
  std::lock_guard guard(lock_);
  return entry_;
}

void* LibraryBinding::CallEntry() {
  if (!Load()) return nullptr;
  void* entry = Entry();
  return entry != nullptr ? reinterpret_cast<GetInterface>(entry)() : nullptr;
}

}  // namespace brennic
