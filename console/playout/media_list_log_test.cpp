/*
 * Checks the operator log's exact text, its change of file at midnight and its handling of lost
 * lines, and then the key names and legends of the panel shortcuts. The log tests share a fixture
 * that writes real files below a temporary directory and sets the time through a manual clock.
 * Expected strings are spelled out in full, so a changed tab or space in the format fails a test.
 */
#include "console/playout/media_list_log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/foundation/activity_log.h"
#include "console/foundation/settings_store.h"
#include "console/playout/panel_shortcut_legend.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace playout {
namespace {

// Reports each send as successful without sending, so the link can be built without a network.
class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

// QDateTime takes these parts as local time, and the log prints local wall clock time, so the
// expected hours do not depend on the machine's time zone.
std::chrono::system_clock::time_point LogLineAt(int h, int m, int s, int day = 16) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2026, 12, day), QTime(h, m, s)).toMSecsSinceEpoch()));
}

// The members are built in the order they are declared and each one takes references to earlier
// ones, so log_ must stay last. The temporary directory comes first and is therefore removed only
// after all the others are gone.
class MediaListLogTest : public ::testing::Test {
 protected:
  MediaListLogTest()
      : clock_(LogLineAt(14, 5, 9)),
        root_(dir_.path()),
        activity_(root_, clock_),
        link_(settings_, clock_, transport_, bindings_),
        log_(root_, clock_, settings_, bindings_, link_, activity_) {
    settings_.ServerChannelSettings[3].Label = QStringLiteral("Play 3");
    settings_.ServerChannelSettings[7].Label = QStringLiteral("Ingest");
    // Only panels 1 and 4 are bound, which fills the fields of Server A and Server D and leaves
    // the other six empty.
    bindings_.MediaListPanelChannel[1] = 3;
    bindings_.MediaListPanelChannel[4] = 7;
  }

  // A file that cannot be opened gives an empty list, the same as a file without lines.
  QStringList Lines(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // Each line ends in CR LF, so the split leaves an empty piece after the last one; two written
    // lines split into three pieces.
    lines.removeLast();
    return lines;
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  platform::DataRoot root_;
  foundation::ActivityLog activity_;
  foundation::SettingsStore settings_;
  serverlink::WindowBindings bindings_;
  NoTransport transport_;
  serverlink::ServerLink link_;
  MediaListLog log_;
};

TEST_F(MediaListLogTest, LinesAreByteExact) {
  link_.LoadedId(3) = "CL000123";
  link_.LoadedLongId(3) = QStringLiteral("CL000123 Evening news");
  const QString panels = QStringLiteral(
      "Server A: Play 3\tServer B: \tServer C: \tServer D: Ingest\tServer E: \tServer F: \t"
      "Server G: \tServer H: \t");
  EXPECT_EQ(log_.MediaListLogLine(3, QStringLiteral("operator pushed play")),
            QStringLiteral("14:05:09\t") + panels +
                QStringLiteral("Current Server: Play 3\tCurrent Loaded ID: CL000123 / CL000123 "
                               "Evening news\tMessage =operator pushed play."));
  // Channel 0: empty label and IDs.
  EXPECT_EQ(log_.MediaListLogLine(0, QStringLiteral("playlist form key pressed= 65 Shift= 0")),
            QStringLiteral("14:05:09\t") + panels +
                QStringLiteral("Current Server: \tCurrent Loaded ID:  / \tMessage =playlist form "
                               "key pressed= 65 Shift= 0."));
}

TEST_F(MediaListLogTest, AFilePerDateAndTheFolderMadeAgain) {
  clock_.SetWallClock(LogLineAt(23, 59, 59));
  log_.WriteMediaListLog(0, QStringLiteral("before"));
  const QString first = log_.FilePath();
  // Two seconds later by the clock, but on the next date, so the same log object has to choose
  // another file.
  clock_.SetWallClock(LogLineAt(0, 0, 1, 17));
  // The folder went between the two lines.
  ASSERT_TRUE(QDir(QFileInfo(first).absolutePath()).removeRecursively());
  log_.WriteMediaListLog(0, QStringLiteral("after"));
  const QString second = log_.FilePath();
  EXPECT_TRUE(first.endsWith(QStringLiteral("Tirsek Media_Play_List Logs/20261216.TXT")));
  EXPECT_TRUE(second.endsWith(QStringLiteral("Tirsek Media_Play_List Logs/20261217.TXT")));
  // The first file went with its folder, and the second write must make the folder again without
  // bringing that file back.
  EXPECT_TRUE(Lines(first).isEmpty());
  ASSERT_EQ(Lines(second).size(), 1);
  EXPECT_TRUE(Lines(second)[0].startsWith(QStringLiteral("00:00:01\t")));
  EXPECT_EQ(log_.lost_lines(), 0);
}

// A log that cannot be written loses its lines quietly, and says so once in the activity log.
TEST_F(MediaListLogTest, ALostLineIsCountedAndReportedOnce) {
  // A plain file standing at the folder's path makes both the append and the creation of the
  // folder fail.
  QFile blocker(root_.Map(QStringLiteral("C:\\Tirsek Media_Play_List Logs")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  log_.WriteMediaListLog(0, QStringLiteral("one"));
  log_.WriteMediaListLog(0, QStringLiteral("two"));
  EXPECT_EQ(log_.lost_lines(), 2);
  QFile activity(activity_.CurrentFilePath());
  ASSERT_TRUE(activity.open(QIODevice::ReadOnly));
  // Two lines were lost, yet the activity log holds a single report.
  EXPECT_EQ(activity.readAll().count("Media list log could not be written"), 1);
}

// The table takes the first and last key of each run: 2 and 13 for the function keys, 14 and 23
// for the digits, 24 and 49 for the letters. Numbers from 50 up have no name. Key 0 gives no roll
// legend at all, while an unnamed key keeps the fixed words with nothing after them.
TEST(PanelShortcutLegendTest, KeyNamesAndTips) {
  const struct {
    int key;
    const char* name;
  } names[] = {{0, "Disabled"}, {1, "Space Bar"}, {2, "F-1"},    {13, "F-12"}, {14, "0"},
               {23, "9"},       {24, "A / a"},    {49, "Z / z"}, {50, ""},     {61, ""}};
  for (const auto& n : names) EXPECT_EQ(PanelKeyName(n.key), QLatin1String(n.name)) << n.key;
  EXPECT_EQ(PlayButtonLegend(0), QString());
  EXPECT_EQ(PlayButtonLegend(55), QStringLiteral("Roll = "));
  EXPECT_EQ(PlayButtonLegend(24), QStringLiteral("Roll = A / a"));
  EXPECT_EQ(StartButtonLegend(3),
            QStringLiteral("Cue = F-2 // Load = Shift + F-2 // Go To = Ctrl + F-2"));
  EXPECT_EQ(StartButtonLegend(61), QStringLiteral("Cue =  // Load = Shift +  // Go To = Ctrl + "));
}

}  // namespace
}  // namespace playout
