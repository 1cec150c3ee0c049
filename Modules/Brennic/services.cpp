#include "Modules/Brennic/services.h"

#include <cstdlib>
#include <limits>

#include "Modules/Shared/computer_name.h"

namespace brennic {
namespace {

std::u16string Terminated(std::u16string_view text) { return std::u16string(text); }

}  // namespace

std::int32_t Services::Setting(int index, std::int32_t fallback) const {
  return rirade != nullptr ? rirade->GetSettingValue(index) : fallback;
}

bool Services::BoolOption(int index, bool fallback) const {
  return rirade != nullptr ? rirade->GetBoolOption(index) : fallback;
}

std::int32_t Services::ProductOption(int index) const {
  return rirade != nullptr ? rirade->GetProductOption(index) : 0;
}

void Services::Log(std::u16string_view text) const {
  if (rirade != nullptr) rirade->LogMessage(Terminated(text).c_str());
}

void Services::LogError(std::u16string_view text) const {
  if (rirade != nullptr) rirade->LogError(Terminated(text).c_str());
}

void Services::LogCategory(std::uint32_t category, std::u16string_view text) const {
  if (rirade != nullptr) rirade->LogByCategory(Terminated(text).c_str(), category);
}

bool Services::IsCategoryOn(std::uint32_t category) const {
  return rirade != nullptr && rirade->IsLogCategoryOn(category);
}

void Services::LogInternal(std::u16string_view text, std::uint32_t item) const {
  if (rirade != nullptr) rirade->LogInternal(Terminated(text).c_str(), item);
}

std::string Services::ComputerName() const {
  return computer_name ? computer_name() : modules::ComputerName();
}

std::int64_t Services::NowMs() const {
  static const platform::SystemClock system;
  return (clock != nullptr ? *clock : static_cast<const platform::Clock&>(system)).MonotonicMs();
}

void* Services::Allocate(CMemoryAllocator* allocator, std::size_t bytes) {
  if (bytes == 0 || bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return nullptr;
  }
  if (allocator != nullptr) return allocator->Alloc(static_cast<std::int32_t>(bytes), 0);
  return std::calloc(bytes, 1);
}

void Services::Release(CMemoryAllocator* allocator, void* block) {
  if (block == nullptr) return;
  if (allocator != nullptr) {
    allocator->Release(block);
  } else {
    std::free(block);
  }
}

}  // namespace brennic
