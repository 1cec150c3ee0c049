#pragma once

// What every part of the library takes from its surroundings: Rirade's system object (options,
// settings, logs, allocators), the optional codec plug-in, the worker library's binding and the
// computer name. The application object fills one for the process; tests fill their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Modules/Rirade/shared_interface.h"
#include "platform/clock.h"

namespace brennic {

class LibraryBinding;

// Log categories of Rirade that the library writes to.
inline constexpr std::uint32_t kLogSockets = 6;
inline constexpr std::uint32_t kLogVideoQueries = 11;
inline constexpr std::uint32_t kLogAudioQueries = 12;
inline constexpr std::uint32_t kLogVideoWaits = 13;
inline constexpr std::uint32_t kLogAudioWaits = 14;
inline constexpr std::uint32_t kLogSocketStatistics = 24;  // LogInternal item

// Rirade setting, option and product indexes that the library reads.
namespace setting {
inline constexpr int kTimeoutMediaStreamerSocketLoop = 61;
inline constexpr int kTimeoutMediaStreamerReadInitiate = 62;
inline constexpr int kTimeoutMediaStreamerReadData = 67;
inline constexpr int kMaxPerDataSocketSend = 70;
inline constexpr int kTimeoutDataSocketSend = 71;
inline constexpr int kTimeoutDataSocketReceive = 72;
inline constexpr int kTimeoutCommandSocketAccess = 122;
inline constexpr int kTimeoutCommandSocketReconnect = 123;
inline constexpr int kMediaConverterHandleUnsupportedAudio = 127;
}  // namespace setting

namespace bool_option {
inline constexpr int kFixInlineProcamp = 47;
inline constexpr int kNonBlockingDataSocket = 88;
inline constexpr int kSocketThreadIsolation = 94;
inline constexpr int kHandleSocketReturnZeroError = 95;
inline constexpr int kReportSocketReturnZeroError = 96;
inline constexpr int kCodecPlugInDecoding = 141;
inline constexpr int kSocketMonitorEnable = 142;
}  // namespace bool_option

inline constexpr int kProductVersionOption = 1;

struct Services {
  CSharedInterface* rirade = nullptr;
  CMemoryAllocator* media_allocator = nullptr;  // (data id 9, kind 3)
  CMemoryAllocator* own_allocator = nullptr;    // Rirade's own
  void* codec_interface = nullptr;              // the codec plug-in's object, or null
  LibraryBinding* malvic_binding = nullptr;     // bound on first use by a video reader
  // The computer name; the one routine of the media libraries unless a test sets another.
  std::function<std::string()> computer_name;
  // The clock of the readers' throttles; the system's when null.
  const platform::Clock* clock = nullptr;

  // Each falls back to the default when Rirade is absent.
  std::int32_t Setting(int index, std::int32_t fallback) const;
  bool BoolOption(int index, bool fallback) const;
  std::int32_t ProductOption(int index) const;

  void Log(std::u16string_view text) const;
  void LogError(std::u16string_view text) const;
  void LogCategory(std::uint32_t category, std::u16string_view text) const;
  bool IsCategoryOn(std::uint32_t category) const;
  void LogInternal(std::u16string_view text, std::uint32_t item) const;

  std::string ComputerName() const;
  std::int64_t NowMs() const;

  // Zero-filled blocks from an allocator (the run-time heap when it is null); null for 0 bytes,
  // sizes beyond 2 GiB, or when no memory can be had.
  static void* Allocate(CMemoryAllocator* allocator, std::size_t bytes);
  static void Release(CMemoryAllocator* allocator, void* block);
};

}  // namespace brennic
