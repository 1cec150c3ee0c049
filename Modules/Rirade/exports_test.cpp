/*
 * Loads the built library with dlopen and drives it through its exported names, so it checks what
 * a client sees and not the classes behind it. The test points the data and registry variables
 * into a temporary folder, opens the library twice and compares the interface pointers it gets. It
 * then takes one block through the memory exports, tries the null and zero cases, and closes both
 * handles.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/temp_folder.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;

// dlsym knows nothing of types, so F must match the exported function's signature exactly. A
// missing name comes back as null, which the caller has to check before calling.
template <typename F>
F Symbol(void* handle, const char* name) {
  return reinterpret_cast<F>(dlsym(handle, name));
}

// Two clients that open the built library on their own, as the media libraries of one host do.
TEST(ExportsTest, ClientsOfOneProcessShareTheSystemObject) {
  TempFolder dir;
  ::setenv("VORTAN_DATA", dir.path().c_str(), 1);
  ::setenv("RIRADE_REGISTRY_DIR", (dir.path() / "settings").c_str(), 1);

  // The variables are set before this because the shared object puts its registry file and log
  // folder under them, and the checks below look for both there.
  void* first = dlopen(RIRADE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(first, nullptr) << dlerror();
  // Opening the same file again gives the same loaded image with its use count raised, so its
  // statics exist once and both lookups reach one object.
  void* second = dlopen(RIRADE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(second, nullptr) << dlerror();

  using GetInterface = CSharedInterface* (*)();
  auto get_first = Symbol<GetInterface>(first, "ApiSharedGetInterface");
  auto get_second = Symbol<GetInterface>(second, "ApiSharedGetInterface");
  ASSERT_NE(get_first, nullptr);
  ASSERT_NE(get_second, nullptr);
  CSharedInterface* a = get_first();
  CSharedInterface* b = get_second();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, get_first()) << "the object is built once";
  EXPECT_TRUE(a->IsAvailable());
  EXPECT_EQ(a->GetSettingValue(128), 1);
  EXPECT_TRUE(fs::exists(dir.path() / "settings" / "machine.reg"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "Log Files"));
  ASSERT_NE(a->GetOwnAllocator(), nullptr);

  using Alloc = void* (*)(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t, std::int32_t);
  using Release = void (*)(void*, std::int32_t, std::uint32_t, std::uint32_t);
  using QuerySize = bool (*)(void*, std::uint32_t*);
  using Subclass = int (*)(void*, std::uint32_t, std::uint32_t);
  auto alloc = Symbol<Alloc>(first, "ApiSharedCustomMemoryAlloc");
  auto release = Symbol<Release>(first, "ApiSharedCustomMemoryRelease");
  auto query = Symbol<QuerySize>(first, "ApiSharedCustomMemoryQuerySize");
  auto subclass = Symbol<Subclass>(first, "ApiColoredDialogSubclassWnd");
  ASSERT_TRUE(alloc && release && query && subclass);
  // This is the mangled form of rirade::SharedSystem::Start(). It has to follow a rename of that
  // method, or the lookup returns null whatever the library exports.
  EXPECT_EQ(dlsym(first, "_ZN6rirade12SharedSystem5StartEv"), nullptr) << "internals stay hidden";

  void* block = alloc(1000, 77, 4, 1, 0, 0, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], 0) << i;
  std::uint32_t size = 0;
  EXPECT_TRUE(query(block, &size));
  EXPECT_EQ(size, 1000u);
  release(block, 77, 0, 0);
  EXPECT_EQ(alloc(0, 77, 0, 0, 0, 0, 0, 0), nullptr);
  // The failed query has to overwrite the 1000 left in size by the query above.
  EXPECT_FALSE(query(nullptr, &size));
  EXPECT_EQ(size, 0u);
  release(nullptr, 77, 0, 0);

  EXPECT_EQ(subclass(nullptr, 0x0000FF, 0xFFFFFF), 1);
  EXPECT_EQ(subclass(nullptr, 0x00FF00, 0xFFFFFF), 0);

  dlclose(second);
  dlclose(first);
  ::unsetenv("VORTAN_DATA");
  ::unsetenv("RIRADE_REGISTRY_DIR");
}

}  // namespace
}  // namespace rirade
