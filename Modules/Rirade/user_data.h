#pragma once

// The system's user-data record in media files: as a top-level "skip" box holding "udta",
// "vpdt", "sign", "umid" and "mtdt" boxes in MP4 files, and as a "udta" chunk in WAV files.
//
// Between processes the MP4 operations use open-file-description byte-range locks: the writer
// locks the range it rewrites in place, the readers lock what they read, and a lock another
// process holds is the violation that the operations retry on when asked. The locks are
// advisory: only processes that take them are held off.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "Modules/Rirade/shared_interface.h"

namespace rirade {

inline constexpr std::uint32_t kUserDataBlockBytes = 2067;
inline constexpr std::uint32_t kUserDataSignature = 0x1020ABCD;
inline constexpr std::uint32_t kWavUserDataBytes = 2019;

// What the file operations need around them.
struct UserDataFiles {
  std::function<void(std::u16string_view)> log;  // the system's LogMessage
  std::chrono::milliseconds retry_limit{1000};   // retries of a locked range stop after this
  std::chrono::milliseconds retry_pause{20};
  // How the WAV walk reads the file's chunk ids and sizes: pread when not given. Like pread it
  // answers the bytes read (fewer at the end of the file) or -1 with errno set; the tests give
  // one that fails where a disk would.
  std::function<long(int fd, void* buffer, std::size_t bytes, std::uint64_t offset)> read_at;
};

bool BuildUserDataBlock(std::uint8_t* out, std::uint32_t* out_size, const UserDataRecord* record);
bool BuildShortUserDataBlock(std::uint8_t* out, std::uint32_t* out_size,
                             const UserDataRecord* record);
bool FindMp4UserDataBox(UserDataRecord* record, const std::uint8_t* data, std::uint32_t size);
bool ParseUserDataBlock(UserDataRecord* record, const std::uint8_t* data, std::uint32_t size);

bool WriteMp4UserChunk(const std::filesystem::path& file, const UserDataRecord* record,
                       bool replace, bool append, bool retry, const UserDataFiles& files);
bool ReadMp4UserChunk(UserDataRecord* record, const std::filesystem::path& file, bool retry,
                      const UserDataFiles& files);

// `name` is the file name as the caller gave it, for the messages.
bool WriteWavUserData(const std::filesystem::path& file, std::u16string_view name,
                      const UserDataRecord* record, const UserDataFiles& files);
bool ReadWavUserData(const std::filesystem::path& file, UserDataRecord* record);

}  // namespace rirade
