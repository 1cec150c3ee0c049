/*
 * Tests the playlist operations on plain lists and the file functions on real files in a temporary
 * directory. The list tests trace edits, position resets and the search for the next clip, whose
 * played marks, repeat flag and stack request carry over from one call to the next. The file tests
 * check the bytes of both text forms, then save and reopen lists, cut a file short and exchange
 * files with the rundown. Clip builds the entries for both groups.
 */
#include "console/shotbox/shot_box_lists.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/rundown_store.h"

namespace shotbox {
namespace {

const QDate kToday(2026, 12, 17);

// An empty `id` gets a default, server ID plus "-LONG", so a test that wants an entry without an
// ID must clear ExtendedId afterwards.
ShotBoxEntry Clip(const QString& server_id, const QString& id = {},
                  const QString& description = {}) {
  ShotBoxEntry e;
  e.InUse = -1;
  e.Id = server_id;
  e.ExtendedId = id.isEmpty() ? server_id + QStringLiteral("-LONG") : id;
  e.Description = description.isEmpty() ? QStringLiteral("About ") + server_id : description;
  // Every clip has a duration here, which lets the round trip show that the file does not bring it
  // back.
  e.Duration = QStringLiteral("00:00:10;00");
  return e;
}

QStringList ServerIds(const ShotBoxList& list, int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) ids << list[static_cast<size_t>(i)].ServerId();
  return ids;
}

TEST(ShotBoxListOpsTest, InsertDeleteSwapKeepFiftyEntries) {
  ShotBoxList list{};
  for (int i = 0; i < kEntryCount; ++i) list[static_cast<size_t>(i)] = Clip(QString::number(i));
  InsertShotBoxEntry(list, 10, Clip("NEW"));
  EXPECT_EQ(list[10].ServerId(), "NEW");
  // The old entry 10 moved to 11, and by the same shift entry 48 moved to 49.
  EXPECT_EQ(list[11].ServerId(), "10");
  EXPECT_EQ(list[49].ServerId(), "48");  // the old 49 is lost

  // Deleting the last entry moves nothing; it just empties position 49.
  DeleteShotBoxEntry(list, 49);
  EXPECT_FALSE(list[49].in_use());
  EXPECT_EQ(list[48].ServerId(), "47");

  // Deleting the first entry moves all the others down by one, so 1, 2, 3 lead the list and the
  // end stays empty.
  DeleteShotBoxEntry(list, 0);
  EXPECT_EQ(ServerIds(list, 3), (QStringList{"1", "2", "3"}));
  EXPECT_FALSE(list[49].in_use());

  SwapShotBoxEntries(list, 0, 2);
  EXPECT_EQ(ServerIds(list, 3), (QStringList{"3", "2", "1"}));
  // Out of range positions change nothing.
  const ShotBoxList before = list;
  InsertShotBoxEntry(list, 50, Clip("X"));
  DeleteShotBoxEntry(list, -1);
  SwapShotBoxEntries(list, 0, 50);
  EXPECT_EQ(list, before);
}

// Panels 1 and 3 both have a position in list 2; clearing for panel 1 must leave the 9 and 4 of
// panel 3.
TEST(ShotBoxListOpsTest, ClearResetsOnlyTheSelectedPanelsPosition) {
  ShotBoxPlaylists lists;
  lists.list(2)[0] = Clip("A");
  lists.SelectedEntry[1][2] = 7;
  lists.FirstShownEntry[1][2] = 3;
  lists.SelectedEntry[3][2] = 9;
  lists.FirstShownEntry[3][2] = 4;
  ClearShotBoxPlaylist(lists, 2, 1);
  EXPECT_FALSE(lists.list(2)[0].in_use());
  EXPECT_EQ(lists.SelectedEntry[1][2], 0);
  EXPECT_EQ(lists.FirstShownEntry[1][2], 0);
  EXPECT_EQ(lists.SelectedEntry[3][2], 9);
  EXPECT_EQ(lists.FirstShownEntry[3][2], 4);
}

class FindNextTest : public ::testing::Test {
 protected:
  // The search gets a pointer to stack_, so a request it clears is still cleared for the next call
  // in the same test.
  ShotBoxEntry Find(const QString& loaded, bool stacked = false) {
    return FindNextShotBoxEntry(lists_, 1, 0, {loaded, &stack_, stacked});
  }
  ShotBoxList& list() { return lists_.list(1); }
  ShotBoxPlaylists lists_;
  QString stack_;
};

// The match is at 49, which has no follower, but entry 48 is still marked as played.
TEST_F(FindNextTest, LastEntryLoadedMarksTheOneBeforeAndFindsNothing) {
  list()[48] = Clip("P");
  list()[49] = Clip("Q");
  const ShotBoxEntry next = Find("Q");
  EXPECT_FALSE(next.in_use());
  EXPECT_EQ(list()[48].Played, -1);
}

TEST_F(FindNextTest, ReturnsACopyOfTheFollowingEntry) {
  for (int i = 0; i < 6; ++i) list()[static_cast<size_t>(i)] = Clip(QStringLiteral("C%1").arg(i));
  // The last stack request is another clip, so the repeat handling stays out of this test.
  stack_ = "OTHER";
  const ShotBoxEntry next = Find("C3");
  EXPECT_EQ(next.ServerId(), "C4");
  EXPECT_EQ(list()[2].Played, -1);
  // Just the entry directly before the match is marked, not the earlier ones.
  EXPECT_EQ(list()[1].Played, 0);
  EXPECT_EQ(lists_.RepeatPending[1], 0);
  // A missing next entry is not offered; nor is anything while nothing is loaded.
  list()[4].MediaState = rundown::kMediaMissing2;
  // C3 itself was not marked by the first search, so it matches again; its missing follower makes
  // the result empty.
  EXPECT_FALSE(Find("C3").in_use());
  EXPECT_FALSE(Find("").in_use());
}

// The three searches build on each other through stack_, RepeatPending and the played marks, so
// their order matters.
TEST_F(FindNextTest, SameClipTwiceStacksTheSecondCopyOnceTheFirstLeftTheStack) {
  list()[0] = Clip("A");
  list()[1] = Clip("A");
  list()[2] = Clip("B");
  stack_ = "A";  // A is loaded and was the last clip stacked
  // Not stacked and nothing pending: the stack request is forgotten so that A stacks again.
  EXPECT_EQ(Find("A").ServerId(), "A");
  // The flag was 0 and nothing was stacked, so the search cleared the request.
  EXPECT_EQ(stack_, "");
  // Stacked: the repeat waits; the find stands on entry 0.
  stack_ = "A";
  EXPECT_EQ(Find("A", true).ServerId(), "A");
  EXPECT_EQ(lists_.RepeatPending[1], -1);
  // With the flag now -1 the request is kept, unlike in the first search.
  EXPECT_EQ(stack_, "A");
  // The stack ran out while the repeat waits: entry 0 is passed over and entry 1 leads to B.
  EXPECT_EQ(Find("A", false).ServerId(), "B");
  // Entry 0 got its mark when the search matched entry 1.
  EXPECT_EQ(list()[0].Played, -1);
  EXPECT_EQ(lists_.RepeatPending[1], 0);
}

class ShotBoxListFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
  ShotBoxPlaylists lists_;
};

TEST_F(ShotBoxListFileTest, BothFormsWriteHeaderAndOneRecordPerCompleteEntry) {
  ShotBoxList& list = lists_.list(1);
  list[0] = Clip("AAA", "FIRST", "One");
  list[1] = Clip("BBB", "", "Two");
  // Cleared by hand because Clip would fill in a default ID.
  list[1].ExtendedId.clear();  // no ID: left out
  list[2] = Clip("CCC", "THIRD", "Three");
  list[3] = Clip("", "NOSHORT");  // no server ID: left out
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode);
    const QByteArray bytes = BuildShotBoxListFile(list, unicode, kToday);
    const int size = unicode ? rundown::kRecordSizeWide : rundown::kRecordSizeAnsi;
    // Of four entries two are complete: the header's 32 bytes and two records.
    ASSERT_EQ(bytes.size(), 32 + 2 * size);
    QByteArray header(32, '\0');
    if (unicode) header[0] = 'U';
    EXPECT_EQ(bytes.first(32), header);
    // Empty trailing texts.
    EXPECT_EQ(bytes.mid(32 + size - 2, 2), QByteArray(2, '\0'));
    EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
    const QByteArray first = bytes.mid(32, size);
    const rundown::RundownEvent e =
        unicode ? rundown::ParseEventRecordTextWide(first) : rundown::ParseEventRecordText(first);
    EXPECT_EQ(e.Id, rundown::FixedText("FIRST", 32));
    EXPECT_EQ(e.Title, rundown::FixedText("One", 120));
    // The short server ID is needed for an entry to be written, yet the file does not carry it:
    // the field comes back as eight spaces.
    EXPECT_EQ(e.ServerId, QString(8, ' '));
    EXPECT_EQ(e.Device, rundown::kDeviceServer);
    EXPECT_EQ(e.Device2, rundown::kDeviceServer);
    EXPECT_EQ(e.Panel, 1);
    EXPECT_EQ(e.ManualStart, -1);
    EXPECT_EQ(e.Reserved1, 255);
    EXPECT_EQ(e.TransitionSpeed, 0);
    EXPECT_EQ(e.RollSpeed, 0);
    EXPECT_EQ(e.AirDate, kToday);
    EXPECT_EQ(e.Duration, rundown::TimeBytes{});
  }
}

TEST_F(ShotBoxListFileTest, RoundTripKeepsPaddedTextsAndNoDuration) {
  lists_.list(1)[0] = Clip("AAA", "FIRST", "One");
  // Entry 1 is left empty on purpose: the file has no place for gaps, so THIRD comes back as entry
  // 1.
  lists_.list(1)[2] = Clip("CCC", "THIRD", "Three");
  const QString path = Path("list.PLF");
  for (const bool unicode : {false, true}) {
    ASSERT_TRUE(SaveShotBoxList(lists_, 1, path, unicode, kToday).ok());
    // An old entry beyond the two records shows whether Open empties the rest of the list.
    lists_.list(4)[7] = Clip("OLD");
    const ShotBoxListFileResult read = OpenShotBoxList(lists_, 4, 1, path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.records, 2);
    const ShotBoxList& back = lists_.list(4);
    EXPECT_EQ(back[0].FullId(), rundown::FixedText("FIRST", 32));
    EXPECT_EQ(back[1].FullId(), rundown::FixedText("THIRD", 32));
    EXPECT_EQ(back[1].Description, rundown::FixedText("Three", 120));
    EXPECT_EQ(back[1].ServerId(), QString(8, ' '));
    EXPECT_TRUE(back[1].Duration.isEmpty());
    EXPECT_EQ(back[1].MediaState, 0);
    EXPECT_FALSE(back[7].in_use());  // Open replaced the list
  }
}

TEST_F(ShotBoxListFileTest, ReaderTakesFiftyAndLeavesTheRestOfAnUnclearedList) {
  ShotBoxList sixty{};
  for (int i = 0; i < kEntryCount; ++i) sixty[static_cast<size_t>(i)] = Clip(QString::number(i));
  QByteArray bytes = BuildShotBoxListFile(sixty, false, kToday);
  // Copies the first ten records behind the fifty, as a list cannot hold more than fifty itself.
  bytes += bytes.mid(32, 10 * rundown::kRecordSizeAnsi);  // 60 records
  ShotBoxList list{};
  EXPECT_EQ(ParseShotBoxListFile(bytes, list), 50);
  EXPECT_EQ(list[49].FullId().trimmed(), "49-LONG");

  ShotBoxList ten{};
  for (int i = 0; i < 10; ++i) ten[static_cast<size_t>(i)] = Clip(QStringLiteral("N%1").arg(i));
  ShotBoxList kept = sixty;
  // Parsing straight into a filled list overwrites entries 0 to 9 and leaves 10 to 49, unlike
  // Open, which replaces the whole list.
  EXPECT_EQ(ParseShotBoxListFile(BuildShotBoxListFile(ten, true, kToday), kept), 10);
  EXPECT_EQ(kept[9].FullId().trimmed(), "N9-LONG");
  EXPECT_EQ(kept[10], sixty[10]);
  EXPECT_EQ(kept[49], sixty[49]);
}

TEST_F(ShotBoxListFileTest, DamagedOrMissingFilesLoseNothing) {
  lists_.list(1)[0] = Clip("KEEP");
  const ShotBoxList before = lists_.list(1);
  // A missing file: an error, the list as it was.
  EXPECT_FALSE(OpenShotBoxList(lists_, 1, 1, Path("none.PLF")).ok());
  EXPECT_EQ(lists_.list(1), before);

  // A record that names a trailing text the file does not hold is dropped.
  ShotBoxList two{};
  two[0] = Clip("A");
  two[1] = Clip("B");
  QByteArray bytes = BuildShotBoxListFile(two, false, kToday);
  // This is the last byte of the second record. It now announces 20 bytes of trailing text, but
  // the file gets five.
  bytes[32 + 2 * rundown::kRecordSizeAnsi - 1] = 20;
  bytes += "short";
  WriteAll(Path("cut.PLF"), bytes);
  const ShotBoxListFileResult cut = OpenShotBoxList(lists_, 1, 1, Path("cut.PLF"));
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.records, 1);
  // The first record was read and the second dropped, so the open succeeds with one entry.
  EXPECT_FALSE(lists_.list(1)[1].in_use());

  // A save that cannot be written reports it and leaves the old file.
  const QString path = Path("kept.PLF");
  WriteAll(path, "old");
  // The target's directory does not exist, so the write fails.
  EXPECT_FALSE(SaveShotBoxList(lists_, 1, Path("no/such/dir/x.PLF"), false, kToday).ok());
  EXPECT_EQ(ReadAll(path), "old");
}

TEST_F(ShotBoxListFileTest, RundownPlaylistFilesAreExchangedBothWays) {
  rundown::RundownStore store;
  // A shot box list opened as a rundown playlist.
  lists_.list(1)[0] = Clip("AAA", "FIRST", "One");
  lists_.list(1)[1] = Clip("BBB", "SECOND", "Two");
  const QString shot_path = Path("shot.PLF");
  // Saved in the Unicode form; the rundown reader is not told which form it gets.
  ASSERT_TRUE(SaveShotBoxList(lists_, 1, shot_path, true, kToday).ok());
  ASSERT_TRUE(rundown::OpenPlaylistFile(store, shot_path, 2).ok());
  // The store counts rows from 1, so row 1 is the shot box's entry 0.
  EXPECT_EQ(store.Event(2, 1).Id.trimmed(), "FIRST");
  EXPECT_EQ(store.Event(2, 2).Title.trimmed(), "Two");

  // A rundown playlist opened as a shot box list keeps its rows' short IDs.
  store.Event(2, 1).ServerId = "SRV00001";
  const QString rundown_path = Path("rundown.PLF");
  ASSERT_TRUE(rundown::SavePlaylistFile(store, rundown_path, 2, false, true, false).ok());
  ASSERT_TRUE(OpenShotBoxList(lists_, 3, 1, rundown_path).ok());
  // A rundown row does write its short ID, so here it survives, while a saved shot box list gives
  // spaces.
  EXPECT_EQ(lists_.list(3)[0].ServerId(), "SRV00001");
  EXPECT_EQ(lists_.list(3)[0].FullId().trimmed(), "FIRST");
  EXPECT_EQ(lists_.list(3)[1].Description.trimmed(), "Two");
}

}  // namespace
}  // namespace shotbox
