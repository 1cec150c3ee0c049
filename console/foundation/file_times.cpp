/*
 * Reads a file's times through its open handle and converts them to Windows file times. The
 * results are written only after both the open and the status call succeed, so a failure leaves
 * the caller's array untouched.
 */
#include "console/foundation/file_times.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace foundation {
namespace {

FileTime ToFileTime(const struct timespec& t) {
  // One second is 10,000,000 units and one unit is 100 ns, so 1.5 s after the Unix epoch adds
  // 15,000,000 to the offset.
  const std::int64_t units =
      static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100 + kFileTimeToUnixMs * 10000;
  return units > 0 ? static_cast<FileTime>(units) : 0;
}

}  // namespace

bool GetFileTimes(const QString& path, std::array<FileTime, 3>& times) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  struct stat info {};
  if (::fstat(file.handle(), &info) != 0) return false;
  // Not every file system keeps a creation time; the status change is the nearest then.
  const QDateTime born = QFileInfo(path).birthTime();
  times[0] = born.isValid()
                 ? static_cast<FileTime>(born.toMSecsSinceEpoch() + kFileTimeToUnixMs) * 10000
                 : ToFileTime(info.st_ctim);
  times[1] = ToFileTime(info.st_atim);
  times[2] = ToFileTime(info.st_mtim);
  return true;
}

}  // namespace foundation
