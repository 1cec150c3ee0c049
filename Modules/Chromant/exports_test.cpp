/*
 * Checks the built library from outside, as a program that loads it would see it. Two name lists
 * hold the expected exports: the descriptor forms, which take one descriptor pointer, and the
 * positional forms, which take bare buffers and numbers. The first test compares the lists with
 * the library's dynamic symbols; the second loads the library, finds each name and calls it with
 * input it must refuse.
 */
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Rirade/temp_folder.h"
#include "Modules/Shared/dynamic_symbols_test_support.h"
#include "Modules/Shared/image_types.h"

namespace {

// The descriptor forms, which the worker library binds by name.
const char* const kDescriptorForms[] = {
    "ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX",
    "ZEBK_SSE2_Y8PUV8I_BGR32I_EX",
    "ZEBK_SSE2_Y8PUV8I_BGR24I_EX",
    "ZEBK_SSE2_UVYY16I_UYVY16I_EX",
    "ZEBK_SSE2_UVYY16I_BGR24I_EX",
    "ZEBK_SSE2_YUYV16IA8P_BGR32I_EX",
    "ZEBK_SSE2_A8P_A8P_EX",
    "ZEBK_SSE2_A8C_A8P_EX",
    "ZEBK_SSE2_YUYV16I_YUYV16I_EX",
    "ZEBK_SSE2_YUYV16I_UYVY16I_EX",
    "ZEBK_SSE2_YUYV16I_BGR32I_EX",
    "ZEBK_SSE2_YUYV16I_BGR24I_EX",
    "ZEBK_SSE2_UYVY16IA8P_A8P_EX",
    "ZEBK_SSE2_UYVY16IA8P_BGR32I_EX",
    "ZEBK_SSE2_UYVY16I_YUYV16I_EX",
    "ZEBK_SSE2_UYVY16I_Y8PUV8I_EX",
    "ZEBK_SSE2_UYVY16I_V8U8Y8A8I_EX",
    "ZEBK_SSE2_UYVY16I_UYVY16I_EX",
    "ZEBK_SSE2_UYVY16I_UVYY16I_EX",
    "ZEBK_SSE2_UYVY16I_BGR32I_EX",
    "ZEBK_SSE2_UYVY16I_BGR24I_EX",
    "ZEBK_SSE2_BGR32I_YUYV16IA8P_EX",
    "ZEBK_SSE2_BGR32I_YUYV16I_EX",
    "ZEBK_SSE2_BGR32I_Y8PUV8IA8P_EX",
    "ZEBK_SSE2_BGR32I_Y8PUV8I_EX",
    "ZEBK_SSE2_BGR32I_UYVY16IA8P_EX",
    "ZEBK_SSE2_BGR32I_UYVY16I_EX",
    "ZEBK_SSE2_BGR32I_UVYY16IA8P_EX",
    "ZEBK_SSE2_BGR32I_UVYY16I_EX",
    "ZEBK_SSE2_BGR32I_BGR32I_EX",
    "ZEBK_SSE2_BGR32I_BGR24IA8P_EX",
    "ZEBK_SSE2_BGR32I_BGR24I_EX",
    "ZEBK_SSE2_BGR32I_A8P_EX",
    "ZEBK_SSE2_BGR24IA8P_BGR32I_EX",
    "ZEBK_SSE2_BGR24IA8P_A8P_EX",
    "ZEBK_SSE2_BGR24I_YUYV16I_EX",
    "ZEBK_SSE2_BGR24I_Y8PUV8I_EX",
    "ZEBK_SSE2_BGR24I_UYVY16I_EX",
    "ZEBK_SSE2_BGR24I_UVYY16I_EX",
    "ZEBK_SSE2_BGR24I_BGR32I_EX",
    "ZEBK_SSE2_BGR24I_BGR24I_EX",
    "ZEBK_SSE2_Y8PUV8I_BGR24IA8P_EX",
    "ZEBK_SSE2_UVYY16I_UYVY16IA8P_EX",
    "ZEBK_SSE2_UVYY16I_BGR24IA8P_EX",
    "ZEBK_SSE2_YUYV16IA8P_BGR24IA8P_EX",
    "ZEBK_SSE2_YUYV16IA8P_A8P_EX",
    "ZEBK_SSE2_YUYV16I_UYVY16IA8P_EX",
    "ZEBK_SSE2_YUYV16I_BGR24IA8P_EX",
    "ZEBK_SSE2_UYVY16IA8P_YUYV16IA8P_EX",
    "ZEBK_SSE2_UYVY16IA8P_UYVY16IA8P_EX",
    "ZEBK_SSE2_UYVY16IA8P_BGR24IA8P_EX",
    "ZEBK_SSE2_UYVY16I_YUYV16IA8P_EX",
    "ZEBK_SSE2_UYVY16I_Y8PUV8IA8P_EX",
    "ZEBK_SSE2_UYVY16I_UYVY16IA8P_EX",
    "ZEBK_SSE2_UYVY16I_UVYY16IA8P_EX",
    "ZEBK_SSE2_UYVY16I_BGR24IA8P_EX",
    "ZEBK_SSE2_BGR24IA8P_YUYV16IA8P_EX",
    "ZEBK_SSE2_BGR24IA8P_Y8PUV8IA8P_EX",
    "ZEBK_SSE2_BGR24IA8P_UYVY16IA8P_EX",
    "ZEBK_SSE2_BGR24IA8P_UVYY16IA8P_EX",
    "ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX",
    "ZEBK_SSE2_BGR24I_YUYV16IA8P_EX",
    "ZEBK_SSE2_BGR24I_Y8PUV8IA8P_EX",
    "ZEBK_SSE2_BGR24I_UYVY16IA8P_EX",
    "ZEBK_SSE2_BGR24I_UVYY16IA8P_EX",
    "ZEBK_SSE2_BGR24I_BGR24IA8P_EX",
    "ZEBK_SSE2_YUYV16IA8P_YUYV16IA8P_EX",
    "ZEBK_SSE2_YUYV16IA8P_UYVY16IA8P_EX",
    "ZEBK_SSE2_YUYV16I_YUYV16IA8P_EX",
};

// These do not share one signature: three names among them need their own function type, which the
// loading test selects by name.
const char* const kPositionalForms[] = {
    "ZEBK_SSE2_YUYV16I_YUYV16I", "ZEBK_SSE2_UYVY16I_UYVY16I", "ZEBK_SSE2_BGR32I_BGR32I",
    "ZEBK_SSE2_BGR32I_BGR24I",   "ZEBK_SSE2_BGR24I_BGR32I",   "ZEBK_SSE2_BGR24I_BGR24I",
    "ZEBK_SSE2_YUYV16I_BGR24I",  "ZEBK_SSE2_UYVY16I_BGR24I",  "ZEBK_SSE2_BGR32I_YUYV16I",
    "ZEBK_SSE2_BGR32I_UYVY16I",  "ZEBK_SSE2_BGR32I_UVYY16I",  "ZEBK_SSE2_BGR24I_YUYV16I",
    "ZEBK_SSE2_BGR24I_UYVY16I",  "ZEBK_SSE2_BGR24I_UVYY16I",  "ZEBK_SSE2_YUYV16I_BGR32I",
    "ZEBK_SSE2_UYVY16I_BGR32I",  "ZEBK_SSE2_BGR32I_A8P",
};

using modules::testing::DefinedDynamicSymbols;

// Comparing whole sets fails on a missing export and equally on an extra one, so a helper that
// leaks out of the library is caught too. A new converter has to be added to one of the lists.
TEST(ChromantExportsTest, TheLibraryDefinesExactlyItsConverters) {
  std::set<std::string> expected(std::begin(kDescriptorForms), std::end(kDescriptorForms));
  expected.insert(std::begin(kPositionalForms), std::end(kPositionalForms));
  // 69 descriptor names and 17 positional ones. A set drops duplicates, so a name listed twice
  // would make the total fall short of 86.
  ASSERT_EQ(expected.size(), 86u);
  EXPECT_EQ(DefinedDynamicSymbols(CHROMANT_LIBRARY_PATH), expected);
}

// Loads the library into this process and calls its exports through pointers found by name. Both
// environment variables must be set before dlopen, because the code that reads them runs during
// the load.
TEST(ChromantExportsTest, EveryConverterIsBoundByNameAndRefusesNoDescriptor) {
  // The library takes the shared services' system object while it loads; those services keep
  // their files in the data folder, which is a temporary one here.
  rirade::TempFolder dir;
  ::setenv("VORTAN_DATA", dir.path().c_str(), 1);
  ::setenv("RIRADE_REGISTRY_DIR", (dir.path() / "registry").c_str(), 1);
  // RTLD_NOW resolves all undefined functions during the load, so a missing dependency fails here
  // and not at a later call. RTLD_LOCAL keeps the library's names out of the global scope; they
  // are reached through this handle.
  void* library = ::dlopen(CHROMANT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  // The registry file in the temporary folder shows that the load took the system object and that
  // it used this folder.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "registry" / "machine.reg"))
      << "the system object is taken at load";
  using Converter = std::int32_t (*)(const chromant::TranscodeDescriptor*);
  for (const char* name : kDescriptorForms) {
    auto convert = reinterpret_cast<Converter>(::dlsym(library, name));
    // Must stop the test and not merely record a failure, since the next step calls through the
    // pointer.
    ASSERT_NE(convert, nullptr) << name;
    // A missing descriptor is refused at the boundary, never dereferenced.
    EXPECT_EQ(convert(nullptr), imaging::kEPointer) << name;
  }
  // The positional forms describe no size, so they answer invalid-argument.
  using Positional = std::int32_t (*)(const std::uint8_t*, std::uint8_t*, std::int32_t,
                                      std::uint32_t, std::uint32_t, std::uint32_t);
  using WithAlpha = std::int32_t (*)(const std::uint8_t*, std::uint8_t*, std::int32_t,
                                     std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
  using AlphaOnly = std::int32_t (*)(const std::uint8_t*, std::uint8_t*, std::int32_t);
  // Real buffers, so a refusal cannot be put down to a null pointer. They start as zeros so that
  // the check at the end can tell whether any call wrote to dst.
  std::uint8_t src[64] = {}, dst[64] = {};
  for (const char* name : kPositionalForms) {
    void* symbol = ::dlsym(library, name);
    ASSERT_NE(symbol, nullptr) << name;
    const std::string n = name;
    std::int32_t result;
    // A function must be called through its true type, otherwise the behaviour is undefined.
    // ZEBK_SSE2_BGR32I_A8P takes three arguments, the two conversions from 4:2:2 to BGR32I take a
    // seventh after the common six, and the remaining names take the six.
    if (n == "ZEBK_SSE2_BGR32I_A8P") {
      result = reinterpret_cast<AlphaOnly>(symbol)(src, dst, 64);
    } else if (n == "ZEBK_SSE2_YUYV16I_BGR32I" || n == "ZEBK_SSE2_UYVY16I_BGR32I") {
      result = reinterpret_cast<WithAlpha>(symbol)(src, dst, 64, 0, 1, 1, 255);
    } else {
      result = reinterpret_cast<Positional>(symbol)(src, dst, 64, 0, 1, 1);
    }
    EXPECT_EQ(result, imaging::kEInvalidArg) << name;
  }
  // All 64 bytes are still zero, so the positional calls refused without writing to the
  // destination. This is checked once, after the whole loop, and so does not tell which call
  // wrote.
  EXPECT_EQ(std::count(std::begin(dst), std::end(dst), 0), 64);
  ::dlclose(library);
}

}  // namespace
