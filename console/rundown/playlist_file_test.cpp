/*
 * Exercises the playlist file functions on real files in a temporary folder, comparing saved
 * bytes, reloaded rows and reported counts. Input files come either from SavePlaylistFile itself
 * or from FileOf, which joins header and records by hand so that loading can be tested without the
 * save code. The cases cover both record forms, the reset of states on load, damaged and oversized
 * files, the row limits, and failures to read, build or write.
 */
#include "console/rundown/playlist_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/rundown/event_record_text.h"
#include "console/rundown/row_editing.h"

namespace rundown {
namespace {

constexpr int kPl = 3;

// Starts every event as valid and cued, so a test can tell a row that was reset on loading from
// one that kept its states.
RundownEvent Named(const QString& id) {
  RundownEvent e = NewRundownEvent(QDate(2024, 5, 1));
  e.Id = FixedText(id, kIdWidth);
  e.MediaState = kMediaValid;
  e.RunState = kRunCued;
  return e;
}

// Trims the padding of the fixed-width Id. A free row gives an empty string, so comparing with ""
// checks that the row is unused.
QString IdAt(const RundownStore& store, int row) {
  const RundownEvent& e = store.Event(kPl, row);
  return e.in_use() ? e.Id.trimmed() : QString();
}

QByteArray ReadPlaylistBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE returns from this helper only, and the calling test carries on. The file is
// closed when f goes out of scope, so the bytes can be read back as soon as the call returns.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file of `count` records "R<n>" built by hand: header, then the record texts.
QByteArray FileOf(int count, bool wide) {
  QByteArray bytes(kPlaylistFileHeaderSize, '\0');
  if (wide) bytes[0] = 'U';
  for (int i = 0; i < count; ++i) {
    const RundownEvent e = Named(QStringLiteral("R%1").arg(i + 1));
    bytes += wide ? *BuildEventRecordTextWide(e) : *BuildEventRecordText(e);
  }
  return bytes;
}

// GoogleTest builds a new fixture for each test, so no test sees another's rows or files; the
// folder is deleted along with dir_.
class PlaylistFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
  RundownStore store_;
};

TEST_F(PlaylistFileTest, SavedFileIsHeaderThenRecordsInRowOrder) {
  // Row 1 stays free between the two used rows, which shows that the file keeps the order of rows
  // but no gaps.
  store_.Event(kPl, 0) = Named("ZERO");
  store_.Event(kPl, 2) = Named("TWO");
  store_.Event(kPl, 2).TrailingText = "tail";
  const QString path = Path("a.PLF");
  for (const bool wide : {false, true}) {
    const PlaylistFileResult result = SavePlaylistFile(store_, path, kPl, false, true, wide);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.rows, 2);
    QByteArray expected(kPlaylistFileHeaderSize, '\0');
    if (wide) expected[0] = 'U';
    for (int row : {0, 2}) {
      const RundownEvent& e = store_.Event(kPl, row);
      expected += wide ? *BuildEventRecordTextWide(e) : *BuildEventRecordText(e);
    }
    EXPECT_EQ(ReadPlaylistBytes(path), expected) << wide;
  }
}

TEST_F(PlaylistFileTest, ReopenKeepsEventsAndResetsRunStates) {
  store_.Event(kPl, 0) = Named("ZERO");
  store_.Event(kPl, 1) = Named("DONE");
  store_.Event(kPl, 1).RunState = kRunDone;
  store_.Event(kPl, 2) = Named("ONAIR");
  store_.Event(kPl, 2).RunState = kRunOnAir;
  store_.Event(kPl, 3) = Named("SWITCH");
  store_.Event(kPl, 3).Device = kDeviceSwitcher;
  store_.Event(kPl, 3).RunState = kRunCued;
  store_.Event(kPl, 4) = Named("MEMO");
  store_.Event(kPl, 4).Type = kTypeMemo;
  store_.Event(kPl, 4).MediaState = kMediaValidUnchecked;
  const QString path = Path("b.PLF");
  ASSERT_TRUE(SavePlaylistFile(store_, path, kPl, false, true, false).ok());

  // A second store makes sure that everything checked below came from the file and not from the
  // rows that were saved.
  RundownStore loaded;
  const PlaylistFileResult result = OpenPlaylistFile(loaded, path, kPl);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rows, 5);
  EXPECT_FALSE(loaded.Event(kPl, 0).in_use());  // row 0 comes back in row 1
  struct Expect {
    int row;
    const char* id;
    int run_state;
    int media_state;
  };
  // Rows move down by one because loading starts at row 1. ONAIR is reset since only states beyond
  // on air are kept; DONE, SWITCH and MEMO each meet a different one of the three exceptions.
  const Expect expected[] = {{1, "ZERO", kRunIdle, kMediaUnknown},
                             {2, "DONE", kRunDone, kMediaValid},
                             {3, "ONAIR", kRunIdle, kMediaUnknown},
                             {4, "SWITCH", kRunCued, kMediaValid},
                             {5, "MEMO", kRunCued, kMediaValidUnchecked}};
  for (const Expect& e : expected) {
    const RundownEvent& row = loaded.Event(kPl, e.row);
    EXPECT_EQ(row.Id.trimmed(), e.id);
    EXPECT_EQ(row.RunState, e.run_state) << e.id;
    EXPECT_EQ(row.MediaState, e.media_state) << e.id;
  }
  // Every loaded row is flagged for the viewers.
  EXPECT_TRUE(loaded.Event(kPl, 3).ClientChanged.all());

  // Without the include-done flag a done row is left out.
  ASSERT_TRUE(SavePlaylistFile(store_, path, kPl, false, false, false).ok());
  // Five rows are in use, and leaving out DONE gives four.
  EXPECT_EQ(CountPlaylistFileEvents(path), 4);
  ASSERT_TRUE(SavePlaylistFile(store_, path, kPl, true, false, false).ok());
  // With all_rows set, rows 0 to 1000 are all written, DONE included, even though include_done is
  // false.
  EXPECT_EQ(CountPlaylistFileEvents(path), 1001);
}

TEST_F(PlaylistFileTest, DamagedAndOversizedFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int rows;
    int count;
  };
  // Cutting 100 bytes off the end leaves the third record without its full fixed part, so two
  // remain.
  const QByteArray three = FileOf(3, false);
  const Case cases[] = {
      {"empty", QByteArray(), 0, 0},
      {"partial header", QByteArray(10, '\0'), 0, 0},
      {"truncated record", three.left(three.size() - 100), 2, 2},
      {"truncated trailing text",
       [] {
         RundownEvent e = Named("RT");
         e.TrailingText = QString(50, QChar(u't'));
         // Here the cut falls inside the trailing text, after the complete fixed part, so the
         // record still counts.
         return QByteArray(kPlaylistFileHeaderSize, '\0') + BuildEventRecordText(e)->left(400);
       }(),
       1, 1},
      {"1005 records", FileOf(1005, false), 1000, 1005},
      {"wide", FileOf(4, true), 4, 4},
  };
  for (const Case& c : cases) {
    const QString path = Path(QString::fromLatin1(c.name) + ".PLF");
    WriteAll(path, c.bytes);
    RundownStore loaded;
    const PlaylistFileResult result = OpenPlaylistFile(loaded, path, kPl);
    // Damage to the contents is not reported as an error; only the number of rows shows it.
    EXPECT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(result.rows, c.rows) << c.name;
    // Counting has no row limit, so the file of 1005 records counts 1005 while opening it loads
    // 1000.
    EXPECT_EQ(CountPlaylistFileEvents(path), c.count) << c.name;
    if (c.rows > 0) {
      EXPECT_EQ(loaded.Event(kPl, 1).Id.trimmed().left(1), "R") << c.name;
    }
  }
}

TEST_F(PlaylistFileTest, UnreadableFileKeepsTheRundown) {
  store_.Event(kPl, 1) = Named("KEEP");
  // Staying at zero shows that the failed open did not reach the store's status hook.
  int marks = 0;
  store_.SetEventStatusHook([&marks](int, int) { ++marks; });
  const PlaylistFileResult result = OpenPlaylistFile(store_, Path("missing.PLF"), kPl);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(IdAt(store_, 1), "KEEP");
  EXPECT_EQ(marks, 0);
  EXPECT_FALSE(AppendPlaylistFile(store_, Path("missing.PLF"), kPl).ok());
  EXPECT_EQ(CountPlaylistFileEvents(Path("missing.PLF")), 0);
}

TEST_F(PlaylistFileTest, AppendFillsFromTheFirstFreeRowAndStopsBeforeRowThousand) {
  for (int r = 1; r <= 700; ++r) store_.Event(kPl, r) = Named(QStringLiteral("E%1").arg(r));
  // Leaves row 701 as a gap of one, so appending more than one record has to run over this event.
  store_.Event(kPl, 702) = Named("BELOW");
  const QString path = Path("c.PLF");
  WriteAll(path, FileOf(200, false));
  EXPECT_EQ(CountFreeRows(store_, kPl), 299);
  PlaylistFileResult result = AppendPlaylistFile(store_, path, kPl);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rows, 200);
  EXPECT_EQ(IdAt(store_, 701), "R1");
  EXPECT_EQ(IdAt(store_, 702), "R2");  // rows below the first free row are overwritten
  EXPECT_EQ(IdAt(store_, 900), "R200");
  EXPECT_EQ(IdAt(store_, 901), "");

  WriteAll(path, FileOf(150, false));
  // The first free row is now 901, so 99 of the 150 records fit before row 1000 and the rest are
  // dropped without an error.
  result = AppendPlaylistFile(store_, path, kPl);
  EXPECT_EQ(result.rows, 99);  // rows 901..999
  EXPECT_EQ(IdAt(store_, 999), "R99");
  EXPECT_EQ(IdAt(store_, 1000), "");
  // Row 1000 is still free, yet the playlist counts as full because appending never uses that row.
  EXPECT_EQ(AppendPlaylistFile(store_, path, kPl).rows, 0);  // full
}

TEST_F(PlaylistFileTest, SaveReportsUnbuildableRowsAndKeepsTheOldFileOnFailure) {
  store_.Event(kPl, 1) = Named("GOOD");
  store_.Event(kPl, 2) = Named("BAD");
  // An hour value of 120 makes the record impossible to build, while the row itself remains in
  // use.
  store_.Event(kPl, 2).Duration[kHours] = 120;
  const QString path = Path("d.PLF");
  PlaylistFileResult result = SavePlaylistFile(store_, path, kPl, false, true, false);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.skipped_rows, std::vector<int>{2});
  EXPECT_TRUE(result.error.contains("row 2"));
  // The good row was saved although the result as a whole is not ok.
  EXPECT_EQ(CountPlaylistFileEvents(path), 1);

  const QByteArray before = ReadPlaylistBytes(path);
  // The folder does not exist, so the write itself fails after the records have been built.
  result = SavePlaylistFile(store_, Path("no-such-folder/e.PLF"), kPl, false, true, false);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(ReadPlaylistBytes(path), before);
}

}  // namespace
}  // namespace rundown
