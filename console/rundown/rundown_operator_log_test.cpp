/*
 * Checks the operator log from the call to the bytes on disk: the file a line lands in, its exact
 * text, how labels turn into file names and what out-of-range indexes give. The fixture builds the
 * log over a temporary data root, a manual clock, a settings store and a fake live view. The log
 * holds references to these objects, so a label changed or a clock advanced in mid-test shows in
 * the next line written.
 */
#include "console/rundown/rundown_operator_log.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/foundation/settings_store.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace rundown {
namespace {

// The date and time are taken as local time, so the file dates and clock texts expected below do
// not depend on the machine's time zone.
std::chrono::system_clock::time_point OperatorLogLocalTime(const QDate& date, const QTime& time) {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()));
}

// A file that cannot be opened reads as empty, so a missing file fails the checks just as an empty
// one does.
QByteArray ReadOperatorLog(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RundownOperatorLogTest : public ::testing::Test {
 protected:
  RundownOperatorLogTest()
      : root_(dir_.path()), clock_(OperatorLogLocalTime(QDate(2024, 1, 15), QTime(9, 5, 7))) {
    settings_.PlaylistSettings[1].Label = QStringLiteral("Play List 1");
    settings_.PlaylistSettings[2].Label = QStringLiteral("Late News");
    settings_.ServerChannelSettings[3].Label = QStringLiteral("Zyrk#3");
    settings_.ServerChannelSettings[4].Label = QStringLiteral("Zyrk#4");
    // Indexed by panel: panel 1 shows channel 3 and panel 3 channel 4. Panels 2 and 4 have channel
    // 0, which has no label here, so Server B and Server D come out empty.
    live_.panel_channel[1] = {0, 3, 0, 4, 0};
    live_.loaded_id[3] = QStringLiteral("CLIP0003");
    live_.loaded_long_id[3] = QStringLiteral("CLIP0003-LONG");
  }
  QString LogFile(const QString& name) const {
    return dir_.filePath(QStringLiteral("OSTREL CADMERE LOGS/") + name);
  }

  // The order of these members matters: root_ needs the path of dir_, and log_ takes references to
  // the four objects above it. Destruction runs the other way, so the folder goes last.
  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  FakeLiveView live_;
  RundownOperatorLog log_{root_, clock_, settings_, live_};
};

TEST_F(RundownOperatorLogTest, LinesGoToTheDaysFileOfThePlaylistLabel) {
  // No log folder exists yet, so the first write has to create it.
  ASSERT_FALSE(QDir(LogFile("")).exists());
  ASSERT_TRUE(log_.WriteRundownLog(1, 3, QStringLiteral("roll shorcut key pressed")));
  ASSERT_TRUE(log_.WriteRundownLog(1, 0, QStringLiteral("open playlist.  File name=x.PLF")));
  EXPECT_EQ(ReadOperatorLog(LogFile("20240115_Play List 1.TXT")),
            "09:05:07\tServer A: Zyrk#3\tServer B: \tServer C: Zyrk#4\tServer D: \t"
            "Current Server: Zyrk#3\tCurrent Loaded ID: CLIP0003 / CLIP0003-LONG\t"
            "Message =roll shorcut key pressed.\r\n"
            "09:05:07\tServer A: Zyrk#3\tServer B: \tServer C: Zyrk#4\tServer D: \t"
            "Current Server: \tCurrent Loaded ID:  / \t"
            "Message =open playlist.  File name=x.PLF.\r\n");

  // Another playlist, a renamed playlist and playlist 0 each write their own file.
  ASSERT_TRUE(log_.WriteRundownLog(2, 0, QStringLiteral("clear playlist")));
  settings_.PlaylistSettings[1].Label = QStringLiteral("Morning");
  ASSERT_TRUE(log_.WriteRundownLog(1, 0, QStringLiteral("clear playlist")));
  ASSERT_TRUE(log_.WriteRundownLog(0, 3, QStringLiteral("Tally On")));
  EXPECT_FALSE(ReadOperatorLog(LogFile("20240115_Late News.TXT")).isEmpty());
  EXPECT_FALSE(ReadOperatorLog(LogFile("20240115_Morning.TXT")).isEmpty());
  // Playlist 0 has no label, which leaves nothing after the underscore. Its panels show no
  // channels, yet channel 3 is still named as the current server.
  EXPECT_TRUE(ReadOperatorLog(LogFile("20240115_.TXT"))
                  .startsWith("09:05:07\tServer A: \tServer B: \tServer C: \tServer D: \t"
                              "Current Server: Zyrk#3\t"));

  // The next day starts a new file.
  clock_.AdvanceMs(24LL * 3600 * 1000);
  ASSERT_TRUE(log_.WriteRundownLog(2, 0, QStringLiteral("x")));
  EXPECT_FALSE(ReadOperatorLog(LogFile("20240116_Late News.TXT")).isEmpty());
}

TEST_F(RundownOperatorLogTest, LabelsAreMadeSafeForFileNames) {
  struct Case {
    const char* label;
    const char* file;
  };
  // Each forbidden character becomes its own "_", so the ? and the quote after C give two. The
  // dots in the second label stay, but in the label ".." both are replaced, which with the
  // underscore after the date makes three.
  const Case cases[] = {
      {"News/Late", "20240115_News_Late.TXT"},
      {"..\\..\\evil", "20240115_.._.._evil.TXT"},
      {"A:B*C?\"D<E>F|G", "20240115_A_B_C__D_E_F_G.TXT"},
      {"..", "20240115___.TXT"},
  };
  for (const Case& c : cases) {
    settings_.PlaylistSettings[2].Label = QString::fromUtf8(c.label);
    ASSERT_TRUE(log_.WriteRundownLog(2, 0, QStringLiteral("x"))) << c.label;
    EXPECT_TRUE(QFile::exists(LogFile(c.file))) << c.label;
  }
  // Nothing landed outside the log folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"OSTREL CADMERE LOGS"});
}

TEST_F(RundownOperatorLogTest, OutOfRangeIndexes) {
  // Playlists end at 4, so 5 has no file and the write reports false.
  EXPECT_FALSE(log_.WriteRundownLog(5, 0, QStringLiteral("x")));
  // A channel outside the table leaves its two fields out.
  EXPECT_EQ(log_.RundownLogLine(1, 99, QStringLiteral("m")),
            "09:05:07\tServer A: Zyrk#3\tServer B: \tServer C: Zyrk#4\tServer D: \tMessage =m.");
}

}  // namespace
}  // namespace rundown
