// The folder of the shared library (or program) that holds a piece of code: where a module looks
// for the libraries it loads beside itself. Header-only, so each module can use it without
// linking another; the address given must be one of the calling module's own.

#ifndef MODULES_SHARED_MODULE_FOLDER_H_
#define MODULES_SHARED_MODULE_FOLDER_H_

#include <dlfcn.h>

#include <filesystem>

namespace modules {

// Empty when the loader cannot tell which module holds `address`.
inline std::filesystem::path ModuleFolderOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace modules

#endif  // MODULES_SHARED_MODULE_FOLDER_H_
