/*
 * Drives the log with a hand-set clock over a temporary folder and compares the files byte for
 * byte, line ends included. The fixture maps the console's log folder into that folder, so each
 * test starts without a log. Time moves only when a test moves the clock, which makes the stamps
 * exact.
 */
#include "console/foundation/activity_log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"

namespace foundation {
namespace {

// Reads date and time as local, as the log does when it stamps, so the expected texts hold in
// whatever time zone the test runs.
std::chrono::system_clock::time_point LocalTime(QDate date, QTime time) {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()));
}

// The marker text tells a file that could not be opened from one that is empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ActivityLogTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString LogFile(const QString& name) const {
    return QDir(dir_.path()).filePath("OSTREL CADMERE LOGS/" + name);
  }

  // The order of these members matters: the root needs the folder's path, and the log keeps
  // references to the root and the clock.
  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_{LocalTime(QDate(2026, 12, 16), QTime(14, 3, 7))};
  ActivityLog log_{root_, clock_};
};

TEST_F(ActivityLogTest, FirstLineOfTheDayCreatesFolderAndFile) {
  log_.Write("Program Started");
  // 14:03:07 plus 1.5 seconds is 14:03:08.5; the stamp drops the half second.
  clock_.AdvanceMs(1500);
  log_.Write(QStringLiteral("PlayList caf\u00e9 turned OFF-LINE"));
  EXPECT_EQ(ReadAll(LogFile("20261216.TXT")),
            "14:03:07 Program Started\r\n14:03:08 PlayList caf\xe9 turned OFF-LINE\r\n");
  EXPECT_EQ(log_.CurrentFilePath(), LogFile("20261216.TXT"));
}

TEST_F(ActivityLogTest, LinesAfterMidnightGoToTheNextDaysFile) {
  clock_.SetWallClock(LocalTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
  log_.Write("before");
  clock_.AdvanceMs(2000);
  log_.Write("after");
  EXPECT_EQ(ReadAll(LogFile("20261216.TXT")), "23:59:59 before\r\n");
  EXPECT_EQ(ReadAll(LogFile("20261217.TXT")), "00:00:01 after\r\n");
}

TEST_F(ActivityLogTest, AppendsToAnExistingFolderAndFileWhateverTheirCase) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("ostrel cadmere logs"));
  const QString existing = QDir(dir_.path()).filePath("ostrel cadmere logs/20261216.txt");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("09:00:00 earlier\r\n");
  }
  log_.Write("Manual pulse to master.");
  EXPECT_EQ(ReadAll(existing), "09:00:00 earlier\r\n14:03:07 Manual pulse to master.\r\n");
  // A second file here would mean that the existing names were compared by exact case.
  EXPECT_FALSE(QFile::exists(LogFile("20261216.TXT")));
}

TEST_F(ActivityLogTest, AnUnwritableLogLosesTheLineSilently) {
  // A plain file where the folder should be: nothing can be created or opened.
  QFile blocker(QDir(dir_.path()).filePath("OSTREL CADMERE LOGS"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  log_.Write("lost");
  EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

}  // namespace
}  // namespace foundation
