/*
 * Checks the line-up reader on files made in memory by LineupFileBuilder: field offsets per
 * layout, placement through the order table, cutting at markers, and splitting of double IDs. Most
 * tests build bytes, read them and compare a map of entry to story ID. The order index is also
 * compared with the plain list walk it replaces. The last test goes through a real file and
 * ImportNewsFile, where reading and splitting come together.
 */
#include "console/newsroom/newsstar_lineup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/newsroom/news_file_readers.h"
#include "console/newsroom/newsstar_lineup_test_support.h"

namespace newsroom {
namespace {

using test::LineupFileBuilder;
using test::LineupRecord;
constexpr LineupLayout kDallow = LineupLayout::kDallow;

// Entry -> ID of every story in use.
std::map<int, QString> Placed(const NewsStoryList& list) {
  // Comparing the whole map also catches stories that landed where none should be, not just
  // missing ones.
  std::map<int, QString> placed;
  for (std::size_t i = 0; i < list.Stories.size(); ++i) {
    if (list.Stories[i].InUse != 0) placed[static_cast<int>(i)] = list.Stories[i].Id;
  }
  return placed;
}

// A record with an ID and nothing else, for the tests that ask where a record went.
LineupRecord Id(const char* id) { return {{}, {}, id, {}, {}}; }

TEST(NewsStarLineupTest, HeaderAndTheFieldsOfEachLayout) {
  const LineupRecord record{"E1", "Fire", "cl100", "03:25", ""};
  struct Case {
    LineupLayout layout;
    QString extra1, title, id, duration, air_time, extra12;
  };
  // The same record is written in three layouts. Vardel and Corrin raise the ID to upper case and
  // Dallow keeps it. Corrin has no row for Extra1, which stays empty. Only Dallow reads Extra12:
  // its text is empty here, and the time wrapper still gives "00:;00".
  const Case cases[] = {
      {kDallow, "E1", "Fire", "cl100", "00:03:25;00", "00:00:00;00", "00:;00"},
      {LineupLayout::kVardel, "E1", "Fire", "CL100", "00:03:25;00", "00:00:00;00", ""},
      {LineupLayout::kCorrin, "", "Fire", "CL100", "00:03:25;00", "00:00:00;00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    LineupFileBuilder file;
    file.Header("EVENING", "  Evening News ", "17:00", "17:30", "6/10/24").Order({1});
    file.Record(c.layout, record);
    // A NUL inside the title turns into a blank.
    QByteArray bytes = file.Bytes();
    // The 2 is the marker, and 16 or 5 is the title's offset in the layout; for Dallow that makes
    // 12790 + 2 + 5 = 12797. "Fire" fills four bytes, so the NUL goes right behind it and the X
    // after that.
    const int title_at = kLineupRecordsOffset + 2 + (c.layout == LineupLayout::kCorrin ? 16 : 5);
    bytes[title_at + 4] = '\0';
    bytes[title_at + 5] = 'X';
    NewsStoryList list;
    ASSERT_TRUE(ReadNewsStarLineup(list, bytes, c.layout));
    EXPECT_EQ(list.Header.StartTime, "17:00");
    EXPECT_EQ(list.Header.EndTime, "17:30");
    EXPECT_EQ(list.Header.Name, "EVENING");
    EXPECT_EQ(list.Header.Description, "Evening News");
    EXPECT_EQ(list.Header.Date, "6/10/24 ");  // not trimmed
    // Record 0 stands where the order table holds 0: position 1.
    const NewsStory& s = list.Stories[1];
    EXPECT_EQ(s.InUse, -1);
    EXPECT_EQ(s.Extra1, c.extra1);
    EXPECT_EQ(s.Title, c.title + " X");
    EXPECT_EQ(s.Id, c.id);
    EXPECT_EQ(s.Duration, c.duration);
    EXPECT_EQ(s.AirTime, c.air_time);
    EXPECT_EQ(s.Extra12, c.extra12);
    // Placing a story must keep the number that the order table gave the entry.
    EXPECT_EQ(s.RecordNumber, 0);
    EXPECT_EQ(list.Stories[0].RecordNumber, 1);
    EXPECT_EQ(Placed(list).size(), 1u);
  }
}

TEST(NewsStarLineupTest, RecordsLandByTheOrderTable) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> order;  // positions 0.. ; 0 elsewhere
    int records;
    std::map<int, QString> placed;
  };
  // Numbers 1 to 375 fill the whole table, so the first entry holding 0 is 375, just behind it.
  // Record 0 goes there and record 1 to entry 0.
  std::vector<std::uint16_t> every_position;
  for (std::uint16_t n = 1; n <= kLineupOrderEntries; ++n) every_position.push_back(n);
  // In the first case the table gives entries 0 to 2 the numbers 3, 1 and 2, and entry 3 is the
  // first with 0. R0 therefore lands at 3 and R3 at 0.
  const Case cases[] = {
      {"3, 1, 2", {3, 1, 2}, 4, {{3, "R0"}, {1, "R1"}, {2, "R2"}, {0, "R3"}}},
      // R1 takes number 5 and R2 number 7; R3 finds nothing up to 4096, nor does any after it.
      {"5, 7", {5, 7}, 5, {{2, "R0"}, {0, "R1"}, {1, "R2"}}},
      {"no position holds 0", every_position, 2, {{375, "R0"}, {0, "R1"}}},
      {"above 32767 counts as 0", {40000, 1}, 2, {{0, "R0"}, {1, "R1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineupFileBuilder file;
    file.Order(c.order);
    for (int r = 0; r < c.records; ++r) {
      file.Record(kDallow, Id(QByteArray("R" + QByteArray::number(r)).constData()));
    }
    NewsStoryList list;
    ASSERT_TRUE(ReadNewsStarLineup(list, file.Bytes(), kDallow));
    EXPECT_EQ(Placed(list), c.placed);
  }
}

TEST(NewsStarLineupTest, TheByteWalkCutsRecordsAtMarkers) {
  // The length is given because the second byte is a NUL, at which a plain literal would end.
  const QByteArray marker("\x01\x00", 2);
  const QByteArray r0 = test::LineupRecordBody(kDallow, Id("R0"));
  const QByteArray r1 = test::LineupRecordBody(kDallow, Id("R1"));
  struct Case {
    const char* name;
    QByteArray records;
    std::map<int, QString> placed;
  };
  // Cutting the Dallow body at byte 50 leaves the ID, bytes 29 to 47, whole in the first piece, so
  // the second piece has an empty ID. In the third case three bytes are replaced, and mid(53)
  // picks up behind them so that later bytes keep their offsets.
  const Case cases[] = {
      // What stands before the first marker is a record of its own (read from its third byte).
      {"bytes before the first marker", "ab" + r0 + marker + r1, {{0, "R0"}, {1, "R1"}}},
      // 01 00 inside a record ends it; the rest is read as the next record.
      {"01 00 inside a record", marker + r0.left(50) + marker + r0.mid(50), {{0, "R0"}, {1, ""}}},
      {"01 then another byte then 00 is no marker",
       marker + r0.left(50) + "\x01x" + QByteArray(1, '\0') + r0.mid(53),
       {{0, "R0"}}},
      {"a marker at the very end", marker + r0 + marker, {{0, "R0"}, {1, ""}}},
      {"no records", {}, {{0, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewsStoryList list;
    // Numbers 0 and 1 stand at entries 0 and 1, so a wrong cut shows up as an extra or missing
    // entry.
    ASSERT_TRUE(ReadNewsStarLineup(list, LineupFileBuilder().Order({0, 1}).Raw(c.records).Bytes(),
                                   kDallow));
    EXPECT_EQ(Placed(list), c.placed);
  }
  NewsStoryList list;
  // A story marked in use beforehand shows that a refused file still resets the list. 12789 bytes
  // is one short of where the records begin.
  list.Stories[0].InUse = -1;
  EXPECT_FALSE(ReadNewsStarLineup(list, LineupFileBuilder().Bytes().left(12789), kDallow));
  EXPECT_TRUE(Placed(list).empty());
}

TEST(NewsStarLineupTest, TheOrderIndexAnswersAsTheWalk) {
  NewsStoryList list;
  // Number 4 stands at two entries, of which the first must win. 5000 lies above the search limit,
  // 4096 sits exactly on it in the last entry, and entry 375 is behind the order table.
  const std::pair<int, std::int16_t> numbers[] = {{0, 9},   {1, 4},   {2, 4},      {3, 5000},
                                                  {374, 0}, {375, 7}, {1000, 4096}};
  for (const auto& [entry, number] : numbers) list.Stories[entry].RecordNumber = number;
  list.Stories[4].RecordNumber = 1;
  const LineupOrderIndex index(list);
  // The starts cover direct hits, gaps and both sides of the limit. From 10 the search climbs to
  // 4096, from 4097 it gives up, and 5000 is found because the starting number itself is looked
  // up.
  for (int n : {0, 1, 2, 4, 5, 8, 9, 10, 4095, 4096, 4097, 4999, 5000, 5001, 30000}) {
    SCOPED_TRACE(n);
    int walked = n;
    int indexed = n;
    EXPECT_EQ(FindLineupOrderSlot(list, walked), index.Find(indexed));
    // The raised number matters as much as the entry, since the reader goes on counting from it.
    EXPECT_EQ(walked, indexed);
  }
  int n = 2;
  EXPECT_EQ(FindLineupOrderSlot(list, n), 1);  // 4 is the first number from 2 on
  EXPECT_EQ(n, 4);
  n = 5;
  EXPECT_EQ(FindLineupOrderSlot(list, n), 375);
  EXPECT_EQ(n, 7);
}

TEST(NewsStarLineupTest, SplitDoubleStoryIds) {
  struct Case {
    std::vector<QString> ids;
    bool long_ids;
    std::vector<QString> split;
  };
  // The 8-character cut applies to a single ID in short mode. In "A\B/C" the slash is the
  // separator although the backslash comes first.
  const Case cases[] = {
      {{"CL100/CL101", "NEXT"}, false, {"CL100", "CL101", "NEXT"}},
      {{"CLIP12345"}, false, {"CLIP1234"}},
      {{"CLIP12345"}, true, {"CLIP12345"}},
      {{"A/B/C", "A\\B", "A\\B/C"}, false, {"A", "B/C", "A", "B", "A\\B", "C"}},
  };
  for (const Case& c : cases) {
    NewsStoryList list;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      list.Stories[i] = FinishedStory(NewsStory{});
      list.Stories[i].Id = c.ids[i];
      list.Stories[i].Title = QStringLiteral("T%1").arg(i);
    }
    SplitDoubleStoryIds(list, c.long_ids);
    ASSERT_EQ(list.Stories.size(), 1001u);
    for (std::size_t i = 0; i < c.split.size(); ++i) EXPECT_EQ(list.Stories[i].Id, c.split[i]);
    // The entry behind the last expected story must be free, so a split that produced too many
    // would fail here.
    EXPECT_EQ(list.Stories[c.split.size()].InUse, 0);
  }
  // Both halves keep the story's other fields; a free entry keeps its place, so later stories
  // move down by one, and the last entry's second half falls off the end.
  NewsStoryList list;
  list.Stories[0] = FinishedStory(NewsStory{});
  list.Stories[0].Id = "A/B";
  list.Stories[0].Title = "Double";
  list.Stories[2] = FinishedStory(NewsStory{});
  list.Stories[2].Id = "C";
  // The split of "A/B" moves this entry from 999 to 1000. "Y" takes the last place and "Z" finds
  // none.
  list.Stories[999] = FinishedStory(NewsStory{});
  list.Stories[999].Id = "Y/Z";
  SplitDoubleStoryIds(list, false);
  EXPECT_EQ(list.Stories[1].Title, "Double");
  EXPECT_EQ(list.Stories[2].InUse, 0);
  EXPECT_EQ(list.Stories[3].Id, "C");
  EXPECT_EQ(list.Stories[1000].Id, "Y");
}

TEST(NewsStarLineupTest, TitleExistenceAndTheDispatch) {
  QTemporaryDir dir;
  const QString path = dir.filePath("0");
  EXPECT_FALSE(NewsFileExists(path));
  EXPECT_EQ(ReadLineupTitle(path), "Error");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(LineupFileBuilder()
                 .Header("EVE", " Evening News ")
                 .Order({1})
                 .Record(kDallow, Id("cl1/cl2"))
                 .Bytes());
  // Closing writes out buffered data, without which the readers below could see a shorter file.
  file.close();
  EXPECT_TRUE(NewsFileExists(path));
  EXPECT_EQ(ReadLineupTitle(path), "Evening News");

  NewsStoryList list;
  // Order({1}) sends record 0 to entry 1, and the import then splits its ID over entries 1 and 2.
  ASSERT_TRUE(ImportNewsFile(list, NewsStarDallow, path, {}));
  EXPECT_EQ(Placed(list), (std::map<int, QString>{{1, "cl1"}, {2, "cl2"}}));
  // The file is in the Dallow layout, with its ID at byte 29 of the record, while Vardel looks at
  // byte 77. The empty ID also shows that nothing of the previous import is left in that entry.
  ASSERT_TRUE(ImportNewsFile(list, NewsStarVardel, path, {}));
  EXPECT_EQ(list.Stories[1].Id, "");  // the Vardel ID lies further on
}

}  // namespace
}  // namespace newsroom
