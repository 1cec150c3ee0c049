#include "console/newsroom/news_file_change.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "console/foundation/entry_filters.h"
#include "console/newsroom/newsroom_test_support.h"
#include "console/rundown/row_editing.h"

namespace newsroom {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class NewsFileTest : public ::testing::Test {
 protected:
  NewsFileTest() { f_.clock.SetWallClock(std::chrono::system_clock::now()); }

  QString Path(const QString& name) const { return f_.dir.filePath(name); }
  // Writes the file with its last-write time `age` before the clock's now.
  void Write(const QString& path, const QByteArray& bytes, milliseconds age = seconds(10)) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.flush();
    SetAge(file, age);
  }
  void SetAge(QFile& file, milliseconds age) {
    const auto when = f_.clock.WallClock() - age;
    ASSERT_TRUE(file.setFileTime(
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<milliseconds>(when.time_since_epoch()).count()),
        QFileDevice::FileModificationTime));
  }
  void SetAge(const QString& path, milliseconds age) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    SetAge(file, age);
  }
  bool Changed(int playlist = 1) {
    return NewsFileChanged(f_.links->State(), playlist, f_.clock.WallClock());
  }
  PlaylistNewsLink& Link(int playlist = 1) { return f_.links->State().Playlist(playlist); }
  QStringList Rows(int playlist = 1) const {
    QStringList ids;
    for (int row = 0; row <= 1000; ++row) {
      const rundown::RundownEvent* e = f_.store.Find(playlist, row);
      const QString id = e != nullptr ? foundation::StripNulls(e->Id) : QString();
      if (!id.isEmpty()) ids << id;
    }
    return ids;
  }

  test::NewsroomFixture f_;
};

TEST_F(NewsFileTest, ChangeTestComparesTheLastWriteTime) {
  const QString path = Path("rundown.txt");
  Write(path, "A\r\n");

  // Nothing linked, or a playlist out of range: False, nothing stored.
  Link().FileTime = {1, 2};
  EXPECT_FALSE(Changed());
  EXPECT_EQ(Link().FileTime, (NewsLinkFileTime{1, 2}));
  EXPECT_FALSE(Changed(5));
  EXPECT_FALSE(Changed(-1));

  // The stored time is not this file's: changed, then settled. Blanks around the path are
  // trimmed for the test only.
  Link().NewsLinkFile = QStringLiteral("  ") + path + QStringLiteral(" ");
  EXPECT_TRUE(Changed());
  EXPECT_NE(Link().FileTime, (NewsLinkFileTime{1, 2}));
  EXPECT_FALSE(Changed());
  EXPECT_EQ(Link().NewsLinkFile, QStringLiteral("  ") + path + QStringLiteral(" "));

  // Replaced by an older copy: changed at the first look.
  SetAge(path, seconds(3600));
  EXPECT_TRUE(Changed());
  EXPECT_FALSE(Changed());

  // Deleted: False every time, the time kept; created again with another time: changed.
  const NewsLinkFileTime kept = Link().FileTime;
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_FALSE(Changed());
  EXPECT_FALSE(Changed());
  EXPECT_EQ(Link().FileTime, kept);
  Write(path, "B\r\n", seconds(20));
  EXPECT_TRUE(Changed());
  EXPECT_FALSE(Changed());
}

TEST_F(NewsFileTest, AFileWrittenUnderASecondAgoIsReadOnceItHoldsStill) {
  const QString path = Path("rundown.txt");
  Write(path, "A\r\n");
  f_.links->LinkNewsFile(1, path);
  EXPECT_FALSE(Changed());

  Write(path, "A\r\nB\r\n", milliseconds(200));
  EXPECT_FALSE(Changed());  // young and not yet seen so
  EXPECT_TRUE(Changed());   // the same look half a second later
  EXPECT_FALSE(Changed());

  // The linking command records a young file's time at once.
  Write(path, "C\r\n", milliseconds(100));
  f_.links->LinkNewsFile(1, path);
  EXPECT_FALSE(Changed());
}

// A writer that appends one piece at a time, each when the test asks for it.
TEST_F(NewsFileTest, AFileStillBeingWrittenIsNotReadUntilTheWriterStops) {
  const QString path = Path("rundown.txt");
  Write(path, "S0\tFirst\r\n");
  f_.links->LinkNewsFile(1, path);
  QProcess writer;
  writer.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"),
                QStringLiteral("while IFS= read -r l; do printf '%s\\r\\n' \"$l\" >> \"$1\"; done"),
                QStringLiteral("sh"), path});
  ASSERT_TRUE(writer.waitForStarted());
  for (const char* piece : {"S1\tSecond", "S2\tThird"}) {
    const qint64 before = QFileInfo(path).size();
    writer.write(QByteArray(piece) + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > before; }, 5000));
    f_.clock.SetWallClock(std::chrono::system_clock::now());
    EXPECT_FALSE(Changed()) << piece;
  }
  writer.closeWriteChannel();
  ASSERT_TRUE(writer.waitForFinished());
  f_.clock.SetWallClock(std::chrono::system_clock::now());
  EXPECT_TRUE(Changed());
  f_.settings.PlaylistSettings[1].NewsSystem = BraskOlympics;
  ASSERT_TRUE(f_.links->ImportNewsFile(BraskOlympics, 1, path));
  EXPECT_EQ(f_.links->StoryList().Stories[3].Id, "S2");
}

TEST_F(NewsFileTest, ImportLinksReadsAndMergesIntoTheRowsAsTheyAre) {
  f_.settings.PlaylistSettings[1].NewsSystem = BraskOlympics;
  rundown::RundownEvent own = rundown::NewRundownEvent(QDate(2024, 1, 1));
  own.Id = rundown::FixedText(QStringLiteral("OWN"), rundown::kIdWidth);
  f_.store.Event(1, 1) = own;
  f_.links->State().BindPlaylist(1, 6, false);

  const QString path = Path("Rundown.txt");
  Write(path, "CL1\tOne\r\nCL2\tTwo\r\n");
  NewsFileImport result = f_.links->ImportNewsFileIntoPlaylist(1, path);
  EXPECT_TRUE(result.read);
  EXPECT_EQ(result.source_name, path);
  EXPECT_EQ(Rows().join(","), "CL1,CL2,OWN");
  EXPECT_EQ(Link().NewsLinkConnection, 0);
  EXPECT_EQ(Link().NewsLinkFile, path);
  EXPECT_FALSE(Changed());  // the linking recorded the time

  // A file that gives no story list leaves the rows; the link stays for a later rewrite.
  f_.settings.PlaylistSettings[1].NewsSystem = Enps;
  const QString enps = Path("ENPS.TXT");
  Write(enps, "Page\tStory Slug\r\n1\tX\r\n");
  result = f_.links->ImportNewsFileIntoPlaylist(1, enps);
  EXPECT_FALSE(result.read);
  EXPECT_TRUE(result.source_name.isEmpty());
  EXPECT_EQ(Rows().join(","), "CL1,CL2,OWN");
  EXPECT_EQ(Link().NewsLinkFile, enps);
  ASSERT_FALSE(f_.log.empty());
  EXPECT_EQ(f_.log.back(), QStringLiteral("news link file not read.  File name=") + enps);

  const std::size_t lines = f_.log.size();
  result = f_.links->ImportNewsFileIntoPlaylist(1, Path("missing.txt"));
  EXPECT_FALSE(result.read);
  EXPECT_EQ(Rows().join(","), "CL1,CL2,OWN");
  EXPECT_EQ(f_.log.size(), lines + 1);
}

}  // namespace
}  // namespace newsroom
