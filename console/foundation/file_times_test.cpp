/*
 * Checks that a failed read changes nothing and that a known modification time converts exactly.
 */
#include "console/foundation/file_times.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace foundation {
namespace {

TEST(FileTimesTest, LastWriteTimeAsFileTimeAndNothingForAMissingFile) {
  QTemporaryDir dir;
  // Distinct starting values, so that a failed call which wrote even one element would be noticed.
  std::array<FileTime, 3> times{1, 2, 3};
  EXPECT_FALSE(GetFileTimes(dir.filePath("missing"), times));
  EXPECT_EQ(times, (std::array<FileTime, 3>{1, 2, 3}));

  QFile f(dir.filePath("present"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  // The byte must reach the file before its time is set, because a later write would replace that
  // time.
  f.flush();
  // 2024-06-10 06:13:20.123 UTC.
  const QDateTime written = QDateTime::fromMSecsSinceEpoch(1718000000123LL, QTimeZone::utc());
  ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
  f.close();
  ASSERT_TRUE(GetFileTimes(f.fileName(), times));
  EXPECT_EQ(times[2], static_cast<FileTime>(1718000000123LL + kFileTimeToUnixMs) * 10000);
}

}  // namespace
}  // namespace foundation
