/*
 * Gives the library null-tolerant wrappers around the calls of a Services record. Allocation and
 * release test their function pointer, the option and log calls test `rirade`; when one is missing
 * the caller gets null, false, 0 or no log line instead of a crash. Log text is formatted as
 * bytes, widened to UTF-16 and then handed to the shared library.
 */
#include "Modules/Malvic/services.h"

#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace malvic {

unsigned ProcessorCount() { return std::thread::hardware_concurrency(); }

void* AllocateBlock(const Services& services, std::size_t bytes, MemoryKind kind, bool array) {
  // The service takes a 32-bit size. Without this limit the cast below would turn a request for 4
  // GiB + 16 bytes into one for 16.
  if (bytes == 0 || bytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  if (services.memory.alloc == nullptr) return nullptr;
  return services.memory.alloc(static_cast<std::uint32_t>(bytes), kMalvicDataId,
                               static_cast<std::uint32_t>(kind), array ? 1u : 0u, 0, 0, 0, 0);
}

void ReleaseBlock(const Services& services, void* block, MemoryKind kind, bool array) {
  if (block == nullptr || services.memory.release == nullptr) return;
  services.memory.release(block, kMalvicDataId, static_cast<std::uint32_t>(kind), array ? 1u : 0u);
}

bool BoolOption(const Services& services, int index) {
  return services.rirade != nullptr && services.rirade->GetBoolOption(index);
}

std::int32_t SettingValue(const Services& services, int index) {
  return services.rirade != nullptr ? services.rirade->GetSettingValue(index) : 0;
}

std::u16string Widen(const std::string& text) {
  // The texts are ASCII apart from what a path may carry; bytes above 127 pass as Latin-1.
  std::u16string wide;
  wide.reserve(text.size());
  // Going through unsigned char matters: where char is signed, byte 0xE9 would widen to 0xFFE9
  // instead of 0x00E9.
  for (unsigned char c : text) wide.push_back(static_cast<char16_t>(c));
  return wide;
}

namespace {

std::string Format(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and `args` stays fresh for the
  // second pass.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed <= 0) return {};
  std::vector<char> text(static_cast<std::size_t>(needed) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<std::size_t>(needed));
}

}  // namespace

void LogCategory(const Services& services, std::uint32_t category, const char* format, ...) {
  if (services.rirade == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  services.rirade->LogByCategory(Widen(text).c_str(), category);
}

void LogError(const Services& services, const char* format, ...) {
  if (services.rirade == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  services.rirade->LogError(Widen(text).c_str());
}

}  // namespace malvic
