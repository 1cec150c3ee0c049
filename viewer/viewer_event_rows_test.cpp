/*
 * Checks how a record text from the console becomes a ViewerEventRow, and how ViewerEventTable
 * stores, clears and totals such rows. The tests start from the sample event in Event(), turned
 * into text by Record(), and then change a few bytes or fields. The total tests write through
 * Put() and read back through Sum(), so both helpers must name the same playlist, 1. TimeBytes run
 * from frames up to hours: {20, 59, 1, 0} is 1 minute, 59 seconds and 20 frames.
 */
#include "viewer/viewer_event_rows.h"

#include <gtest/gtest.h>

#include "console/rundown/event_record_text.h"

namespace viewer {
namespace {

// A record as the console's playlist server sends it.
QByteArray Record(const rundown::RundownEvent& e) { return *rundown::BuildEventRecordText(e); }

rundown::RundownEvent Event() {
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 5, 6));
  e.Type = rundown::kTypeServer;
  e.Id = QStringLiteral("NEWS0001");
  // The replacement has the same length as what it replaces, so the title stays 120 characters
  // long and the row's cut at 32 falls among the t's.
  e.Title = QString(120, u't').replace(0, 5, QStringLiteral("Storm"));
  e.AirTime = {12, 30, 15, 18};
  e.Som = {1, 2, 3, 4};
  e.Duration = {20, 59, 1, 0};
  e.Segment = 3;
  e.Device = rundown::kDeviceServer;
  e.Panel = 2;
  e.TallyRoll = rundown::kSet;
  e.ManualStart = rundown::kSet;
  e.HardStart = rundown::kSet;
  e.ServerId = QStringLiteral("SRV");
  e.MediaState = 3;
  e.RunState = 7;
  e.Lock = 1;
  e.Agency = QStringLiteral("AP");
  // Index 3 comes back as Udf3 in the row.
  e.Udf[3] = QStringLiteral("third");
  return e;
}

TEST(ParseViewerEventTest, ReadsTheListedPositions) {
  const ViewerEventRow row = ParseViewerEvent(Record(Event()));
  EXPECT_EQ(row.Type, 0);
  EXPECT_EQ(row.Id, QStringLiteral("NEWS0001").leftJustified(32));
  EXPECT_EQ(row.Title, QStringLiteral("Storm").leftJustified(32, u't'));  // first 32 of 120
  EXPECT_EQ(row.AirTime, (TimeBytes{12, 30, 15, 18}));
  EXPECT_EQ(row.Som, (TimeBytes{1, 2, 3, 4}));
  EXPECT_EQ(row.Duration, (TimeBytes{20, 59, 1, 0}));
  EXPECT_EQ(row.Segment, 3);
  EXPECT_EQ(row.Device, 9);
  EXPECT_EQ(row.Panel, 2);
  // A set flag reaches the row as -1, so code that compares such a flag with 1 would miss it.
  EXPECT_EQ(row.TallyRoll, -1);
  EXPECT_EQ(row.TallyCueNext, 0);
  EXPECT_EQ(row.ManualStart, -1);
  EXPECT_EQ(row.NewsLink, 0);
  EXPECT_EQ(row.HardStart, -1);
  EXPECT_EQ(row.ServerId, QStringLiteral("SRV     "));
  EXPECT_EQ(row.InUse, 1);
  EXPECT_EQ(row.MediaState, 3);
  EXPECT_EQ(row.RunState, 7);
  EXPECT_EQ(row.Lock, 1);
  // Variable texts keep the console's NUL padding.
  EXPECT_EQ(row.Agency, QStringLiteral("AP") + QString(13, QChar(u'\0')));
  EXPECT_EQ(row.Udf3.left(5), QStringLiteral("third"));
}

TEST(ParseViewerEventTest, TypeRulesSegmentAndShortOrLongTexts) {
  struct Case {
    int position;  // 1-based, as the record is described
    std::uint8_t value;
    std::uint8_t type;
    std::uint8_t media_state;
    std::uint8_t segment;
  };
  // The sample record has type 0, media state 3 and segment 3; each case overwrites one byte.
  // Position 161 holds the type and position 342 the segment.
  const Case cases[] = {
      {161, 7, 64, 3, 3},   // any other type becomes 64
      {161, 1, 1, 5, 3},    // a break reads as valid media
      {161, 52, 52, 5, 3},  // so does a memo
      {342, 255, 0, 3, 0},  // segment 255 reads as 0
  };
  for (const Case& c : cases) {
    QByteArray record = Record(Event());
    record[c.position - 1] = static_cast<char>(c.value);
    const ViewerEventRow row = ParseViewerEvent(record);
    EXPECT_EQ(row.Type, c.type) << c.position << "=" << int(c.value);
    EXPECT_EQ(row.MediaState, c.media_state) << c.position << "=" << int(c.value);
    EXPECT_EQ(row.Segment, c.segment) << c.position << "=" << int(c.value);
  }

  // Characters after the record are ignored; a short text reads as NUL padded.
  QByteArray record = Record(Event()).left(rundown::kRecordSizeAnsi) + QByteArray(33, 'x');
  EXPECT_EQ(ParseViewerEvent(record), ParseViewerEvent(record.left(rundown::kRecordSizeAnsi)));
  // Thirty characters are enough to mark the row as in use, while the ID and the duration lie past
  // the cut and come out as NULs and zeros.
  const ViewerEventRow cut = ParseViewerEvent(record.left(30));
  EXPECT_EQ(cut.InUse, 1);
  EXPECT_EQ(cut.Id, QString(32, QChar(u'\0')));
  EXPECT_EQ(cut.Duration, (TimeBytes{0, 0, 0, 0}));
  const ViewerEventRow empty = ParseViewerEvent({});
  EXPECT_EQ(empty.InUse, 0);
  EXPECT_EQ(empty.Type, 0);
}

class ViewerTableTest : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE leaves this helper but not the test that called it.
  void Put(int row, std::uint8_t type, TimeBytes duration) {
    rundown::RundownEvent e = Event();
    e.Type = type;
    e.Duration = duration;
    ASSERT_TRUE(table_.StoreViewerEvent(1, row, Record(e)));
  }
  QString Sum(int a, int b, int rate = 30) {
    auto total = table_.SumViewerDurations(1, a, b, rate);
    return total ? total->text : QStringLiteral("none");
  }
  ViewerEventTable table_;
};

TEST_F(ViewerTableTest, StoreAndClearStayInsideTheTable) {
  const QByteArray record = Record(Event());
  // Playlists 0 to 4 and rows 0 to 1000 are accepted; a number past either limit is refused and
  // Find gives null for it.
  EXPECT_TRUE(table_.StoreViewerEvent(4, 1000, record));
  EXPECT_TRUE(table_.StoreViewerEvent(0, 0, record));
  EXPECT_FALSE(table_.StoreViewerEvent(5, 1, record));
  EXPECT_FALSE(table_.StoreViewerEvent(-1, 1, record));
  EXPECT_FALSE(table_.StoreViewerEvent(1, 1001, record));
  EXPECT_EQ(table_.Find(4, 1000)->InUse, 1);
  EXPECT_EQ(table_.Find(1, 1001), nullptr);
  table_.StoreViewerEvent(3, 7, record);
  table_.ClearViewerPlaylist(4);
  EXPECT_EQ(*table_.Find(4, 1000), ViewerEventRow{});
  EXPECT_EQ(table_.Find(3, 7)->InUse, 1);  // other playlists keep their rows
}

TEST_F(ViewerTableTest, SumsCarryOncePerRowInOrder) {
  Put(3, 0, {20, 0, 0, 0});
  Put(4, 52, {20, 0, 0, 0});  // a memo adds nothing
  Put(5, 1, {20, 0, 0, 0});
  // Rows 3 and 5 make 40 frames, which is 1 s 10 fr at 30 fps and 1 s 15 fr at 25. Swapping the
  // two ends changes nothing.
  EXPECT_EQ(Sum(3, 5), "00:00:01;10");
  EXPECT_EQ(Sum(5, 3), "00:00:01;10");
  EXPECT_EQ(Sum(3, 5, 25), "00:00:01;15");  // at a PAL console's frame rate

  Put(10, 0, {29, 59, 59, 0});
  Put(11, 0, {1, 0, 0, 0});
  // 00:59:59;29 plus one frame carries through seconds and minutes into the hours.
  EXPECT_EQ(Sum(10, 11), "01:00:00;00");

  Put(20, 0, {0, 0, 0, 99});
  Put(21, 0, {0, 0, 0, 99});
  EXPECT_EQ(Sum(20, 21), "198:00:00;00");  // no 24-hour limit
  EXPECT_EQ(Sum(30, 40), "00:00:00;00");   // empty rows
  // Row 1001 is outside the table, so there is no total at all instead of a partial one.
  EXPECT_EQ(Sum(0, 1001), "none");
}

}  // namespace
}  // namespace viewer
