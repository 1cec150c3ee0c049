#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Shared/image_types.h"

namespace {

TEST(ChromantExportsTest, EveryConverterIsBoundByName) {
  void* library = ::dlopen(CHROMANT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  const char* const descriptor_forms[] = {
      "ZEBK_SSE2_YUYV16I_YUYV16I_EX",   "ZEBK_SSE2_UYVY16I_UYVY16I_EX",
      "ZEBK_SSE2_YUYV16I_UYVY16I_EX",   "ZEBK_SSE2_UYVY16I_YUYV16I_EX",
      "ZEBK_SSE2_UVYY16I_UYVY16I_EX",   "ZEBK_SSE2_UYVY16I_UVYY16I_EX",
      "ZEBK_SSE2_A8P_A8P_EX",           "ZEBK_SSE2_A8C_A8P_EX",
      "ZEBK_SSE2_UYVY16IA8P_A8P_EX",    "ZEBK_SSE2_Y8PUV8I_BGR32I_EX",
      "ZEBK_SSE2_YUYV16I_BGR32I_EX",    "ZEBK_SSE2_UYVY16I_BGR32I_EX",
      "ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX", "ZEBK_SSE2_YUYV16IA8P_BGR32I_EX",
      "ZEBK_SSE2_UYVY16IA8P_BGR32I_EX", "ZEBK_SSE2_Y8PUV8I_BGR24I_EX",
      "ZEBK_SSE2_UVYY16I_BGR24I_EX",    "ZEBK_SSE2_YUYV16I_BGR24I_EX",
      "ZEBK_SSE2_UYVY16I_BGR24I_EX",    "ZEBK_SSE2_UYVY16I_Y8PUV8I_EX",
      "ZEBK_SSE2_UYVY16I_V8U8Y8A8I_EX",
  };
  using Converter = std::int32_t (*)(const chromant::TranscodeDescriptor*);
  for (const char* name : descriptor_forms) {
    auto convert = reinterpret_cast<Converter>(::dlsym(library, name));
    ASSERT_NE(convert, nullptr) << name;
    // A missing descriptor is refused at the boundary, never dereferenced.
    EXPECT_EQ(convert(nullptr), imaging::kEPointer) << name;
  }
  for (const char* name :
       {"ZEBK_SSE2_YUYV16I_YUYV16I", "ZEBK_SSE2_UYVY16I_UYVY16I", "ZEBK_SSE2_YUYV16I_BGR32I",
        "ZEBK_SSE2_UYVY16I_BGR32I", "ZEBK_SSE2_YUYV16I_BGR24I", "ZEBK_SSE2_UYVY16I_BGR24I"}) {
    EXPECT_NE(::dlsym(library, name), nullptr) << name;
  }
  // Internals stay hidden.
  EXPECT_EQ(::dlsym(library, "_ZN8chromant14ClassifyKernelERKNS_19TranscodeDescriptorE"), nullptr);
  ::dlclose(library);
}

}  // namespace
