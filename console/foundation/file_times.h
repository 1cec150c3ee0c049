#pragma once

// The file system's times of a file as Windows file times, which the catalogue's records and
// the newsroom links' change test both carry.

#include <QString>
#include <array>
#include <cstdint>

namespace foundation {

// A Windows FILETIME (100 ns since 1 January 1601 UTC).
using FileTime = std::uint64_t;

// Milliseconds from 1 January 1601 to the Unix epoch.
inline constexpr std::int64_t kFileTimeToUnixMs = 11644473600000LL;

// Creation, last-access and last-write times of an existing file into times[0..2], to the
// 100 ns of the file time where the file system keeps them; false (and `times` unchanged) when
// the file cannot be opened for reading.
bool GetFileTimes(const QString& path, std::array<FileTime, 3>& times);

}  // namespace foundation
