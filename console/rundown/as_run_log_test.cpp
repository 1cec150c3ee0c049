/*
 * Checks the as-run log column by column, along with its headers, computed durations and choice of
 * daily file. The tests that write do so into a temporary folder under a manual clock, then read
 * the file back and compare lines or slices of them. The expected durations and frames follow from
 * the fixture's start time of 13:06:40.480, so changing it changes them.
 */
#include "console/rundown/as_run_log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"

namespace rundown {
namespace {

std::chrono::system_clock::time_point LocalTime(const QDate& date, const QTime& time) {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()));
}

// A CR LF after the last line leaves an empty piece, dropped so that the size is the line count.
// An unreadable file gives an empty list, which the size assertions catch before any indexing.
QStringList ReadLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Leaves the duration at zero, so that the writer computes it unless a test fills it in.
AsRunEntry Aired(int h, int m, int s, int f) {
  AsRunEntry e;
  e.AirHours = static_cast<std::uint8_t>(h);
  e.AirMinutes = static_cast<std::uint8_t>(m);
  e.AirSeconds = static_cast<std::uint8_t>(s);
  e.AirFrames = static_cast<std::uint8_t>(f);
  e.Id = QStringLiteral("NEWS0001").leftJustified(32);
  return e;
}

class AsRunLogTest : public ::testing::Test {
 protected:
  AsRunLogTest()
      : root_(dir_.path()), clock_(LocalTime(QDate(2024, 3, 15), QTime(13, 6, 40, 480))) {}
  QString FileOf(const QString& day, int playlist) const {
    return dir_.filePath(
        QStringLiteral("Cadmere_As-Run Files/%1_As-Run_PlayList_%2.TXT").arg(day).arg(playlist));
  }

  // log_ refers to root_ and clock_, and root_ is built from the path of dir_, so the order of
  // these members matters.
  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  AsRunLog log_{root_, clock_};
};

TEST_F(AsRunLogTest, LineColumnsAndComputedDuration) {
  AsRunEntry e = Aired(13, 5, 10, 0);
  e.Segment = 3;
  e.Title = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  e.Reconcile = QStringLiteral("REC-1       ");
  ASSERT_TRUE(log_.WriteAsRunLine(1, e, true));
  const QStringList lines = ReadLines(FileOf("20240315", 1));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], AsRunHeaderLine1());
  EXPECT_EQ(lines[1], AsRunHeaderLine2());
  // From 13:05:10:00 to 13:06:40.480 is 00:01:30 and 480 ms, and 480 / 40 gives frame 12. The 21
  // blanks are the empty status, device and channel columns with their separators.
  const QString expected = QStringLiteral(" 03/15/24 13:05:10:00 ") +
                           QStringLiteral("NEWS0001").leftJustified(32) + QStringLiteral(" 03 ") +
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") +
                           QStringLiteral(" 00:01:30:12") + QString(21, QChar(u' ')) +
                           QStringLiteral("REC-1    ") + QString(13, QChar(u' '));
  EXPECT_EQ(lines[2], expected);
  EXPECT_EQ(AsRunHeaderLine1().size(), kAsRunLineWidth);
  EXPECT_EQ(AsRunHeaderLine2().size(), kAsRunLineWidth);
}

TEST_F(AsRunLogTest, GivenColumnsAndBlankSegment) {
  AsRunEntry e = Aired(1, 2, 3, 4);
  e.DurSeconds = 30;
  e.Status = 1;
  e.Device = QStringLiteral("SERVER-ONE");
  e.Channel = QStringLiteral("12");
  e.Kind = QStringLiteral("COMMERCIAL");
  e.Seconds = QStringLiteral("30");
  const QString line = AsRunLine(e, QDate(2024, 3, 15));
  EXPECT_EQ(line.size(), kAsRunLineWidth);
  EXPECT_EQ(line.mid(55, 2), QStringLiteral("  "));
  EXPECT_EQ(line.mid(91, 11), QStringLiteral("00:00:30:00"));
  EXPECT_EQ(line.mid(103, 7), QStringLiteral("SHORT  "));
  EXPECT_EQ(line.mid(111, 8), QStringLiteral("SERVER-O"));
  EXPECT_EQ(line.mid(120, 2), QStringLiteral("12"));
  EXPECT_EQ(line.mid(133, 7), QStringLiteral("COMMERC"));
  EXPECT_EQ(line.mid(141, 4), QStringLiteral("30  "));
}

TEST_F(AsRunLogTest, HeaderBeforeFirstLineAfterStartAndEvery58Lines) {
  // A file already there from earlier in the day still gets the header first.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Cadmere_As-Run Files"));
  {
    QFile f(FileOf("20240315", 2));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier line\r\n");
  }
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(log_.WriteAsRunLine(2, Aired(13, 0, 0, 0), false));
  const QStringList lines = ReadLines(FileOf("20240315", 2));
  // One old line, two header lines, 58 entries, two header lines and the 59th entry: entry n of
  // the first block sits at index n + 2.
  ASSERT_EQ(lines.size(), 1 + 2 + 58 + 2 + 1);
  EXPECT_EQ(lines[1], AsRunHeaderLine1());
  EXPECT_NE(lines[60], AsRunHeaderLine1());  // the 58th line
  EXPECT_EQ(lines[61], AsRunHeaderLine1());  // before the 59th
  EXPECT_EQ(lines[62], AsRunHeaderLine2());
  EXPECT_EQ(lines[63].mid(10, 11), QStringLiteral("13:00:00:00"));

  // Each playlist counts on its own.
  ASSERT_TRUE(log_.WriteAsRunLine(3, Aired(13, 0, 0, 0), false));
  EXPECT_EQ(ReadLines(FileOf("20240315", 3)).size(), 3);
}

TEST_F(AsRunLogTest, LineAfterMidnightGoesToTheNextDaysFile) {
  clock_.SetWallClock(LocalTime(QDate(2024, 3, 16), QTime(0, 0, 10, 0)));
  // On air 10 s before midnight and written 10 s after it: the difference has to wrap round the
  // day to give 20 s, while file name and date column follow the writing.
  ASSERT_TRUE(log_.WriteAsRunLine(1, Aired(23, 59, 50, 0), true));
  const QStringList lines = ReadLines(FileOf("20240316", 1));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2].mid(91, 11), QStringLiteral("00:00:20:00"));
  EXPECT_EQ(lines[2].mid(1, 8), QStringLiteral("03/16/24"));
}

TEST_F(AsRunLogTest, TimeOfDayFrames) {
  EXPECT_EQ(log_.GetTimeOfDayTimecode(true).text, QStringLiteral("13:06:40;12"));
  EXPECT_EQ(log_.GetTimeOfDayTimecode(false).frames, 14);
  clock_.SetWallClock(LocalTime(QDate(2024, 3, 15), QTime(13, 6, 40, 999)));
  EXPECT_EQ(log_.GetTimeOfDayTimecode(true).frames, 24);
  // 999 / 33 would give 30, so the count has to stop at 29; in steps of 1/25 s, 999 / 40 gives 24
  // by itself.
  EXPECT_EQ(log_.GetTimeOfDayTimecode(false).frames, 29);
}

}  // namespace
}  // namespace rundown
