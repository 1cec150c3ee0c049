// The ".vsc" list file: the worked example byte for byte in both modes, the biases across
// midnight, texts the plain form cannot carry, and damaged files.

#include "console/windows/virtual_sub_clip_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include "testing/text_printers.h"

namespace windows {
namespace {

// A file that does not open records a failure but does not stop the test; the empty bytes then
// fail the caller's comparison as well.
QByteArray Golden(const char* name) {
  QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/testdata/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// Items 11 to 13 stay null strings, which compare equal to the empty ones the parser returns for a
// segment list. The duration is 5 seconds whatever start and end say, so tests can see that it is
// never recomputed.
QStringList Row(const char* check, const char* id, const char* start, const char* end) {
  QStringList row(kVscRowItems);
  row[0] = QLatin1String(check);
  row[1] = QLatin1String(id);
  row[2] = QStringLiteral("Evening news");
  row[3] = QLatin1String(start);
  row[4] = QLatin1String(end);
  row[5] = QStringLiteral("00:00:05;00");
  row[6] = QStringLiteral("4/15/2025");
  row[7] = QStringLiteral("LOCAL");
  row[8] = QStringLiteral("PKG");
  row[9] = QStringLiteral("0");
  return row;
}

// Must match both golden files byte for byte; a change here needs the same change in each of them.
VirtualSubClipList WorkedExample() {
  VirtualSubClipList list;
  list.id = QStringLiteral("NEWS");
  list.description = QStringLiteral("Evening news");
  list.bias = 300;
  list.rows = {Row("1", "NEWS1", "10:00:00;00", "10:00:05;00"),
               Row("0", "NEWS2", "10:00:05;00", "10:00:10;00")};
  return list;
}

QStringList Column(const std::vector<QStringList>& rows, int col) {
  QStringList out;
  for (const QStringList& r : rows) out << r[col];
  return out;
}

TEST(VirtualSubClipFileTest, WorkedExampleIsWrittenAndReadByteExactInBothModes) {
  for (const bool unicode : {false, true}) {
    const QByteArray golden = Golden(unicode ? "news_unicode.vsc" : "news_plain.vsc");
    EXPECT_EQ(WriteVirtualSubClipFile(WorkedExample(), ListKind::kSegment, unicode), golden);
    const VscParseResult parsed = ParseVirtualSubClipFile(golden);
    // Stops here on a failed parse, since the checks below would only compare a half-filled list.
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    EXPECT_EQ(parsed.list.unicode, unicode);
    EXPECT_EQ(parsed.list.id, "NEWS");
    EXPECT_EQ(parsed.list.description, "Evening news");
    EXPECT_EQ(parsed.list.bias, 300);
    EXPECT_EQ(parsed.list.rows, WorkedExample().rows);
  }
}

TEST(VirtualSubClipFileTest, ReaderMovesStartAndEndByTheBiasesNeverTheDuration) {
  // The shift is file_bias minus reader_bias: 300 - 360 = -60 takes 00:30 back to 23:30 of the day
  // before, and the date is not tracked.
  const struct {
    int file_bias;
    int reader_bias;
    const char* start;
    const char* read_start;
  } cases[] = {
      {300, 300, "23:30:00;00", "23:30:00;00"},
      {300, 240, "23:30:00;00", "00:30:00;00"},  // 60 minutes later, past midnight
      {300, 360, "00:30:00;00", "23:30:00;00"},  // 60 minutes earlier, back past midnight
      {300, 360, "10:00:00;00", "09:00:00;00"},
  };
  for (const auto& c : cases) {
    VirtualSubClipList list = WorkedExample();
    list.bias = c.file_bias;
    // Start and end are the same text, so one expected value checks both columns.
    list.rows = {Row("1", "NEWS1", c.start, c.start)};
    for (const bool unicode : {false, true}) {
      VscReadOptions options;
      options.is_pal = true;
      options.reader_bias = c.reader_bias;
      const VscListRead read =
          ReadVscList(WriteVirtualSubClipFile(list, ListKind::kSegment, unicode), options);
      ASSERT_TRUE(read.ok);
      ASSERT_EQ(read.rows.size(), 1u);
      EXPECT_EQ(read.rows[0][list_col::kStart], QLatin1String(c.read_start)) << c.reader_bias;
      EXPECT_EQ(read.rows[0][list_col::kEnd], QLatin1String(c.read_start));
      // Row() wrote this duration, and it must come through unchanged although both time codes
      // moved.
      EXPECT_EQ(read.rows[0][list_col::kDuration], "00:00:05;00");
    }
  }
}

TEST(VirtualSubClipFileTest, ReadsNonTimecodesAsZeroAndABadBiasAsNoShift) {
  // The unquoted x5 is not a number, so the list has no bias. Were it taken as 0, the reader's 60
  // would move the end to 09:00:00;00. The empty fourth item is the start that must read as zero.
  const QByteArray file =
      "\"NEWS\",\"\",x5\r\n"
      "\"1\",\"A1\",\"\",\"\",\"10:00:00;00\",\"00:00:05;00\",\"\",\"\",\"\",\"0\",\"\",\"\",\"\""
      "\r\n";
  VscReadOptions options;
  options.reader_bias = 60;
  const VscListRead read = ReadVscList(file, options);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.rows[0][list_col::kStart], "00:00:00;00");
  EXPECT_EQ(read.rows[0][list_col::kEnd], "10:00:00;00");
}

TEST(VirtualSubClipFileTest, UnicodeModeComesFromTheFileAlone) {
  // A plain file whose description begins with the mark is read as a Unicode file; what
  // follows the mark is a byte list.
  const QByteArray marked = "\"65-0\",\"UnIcOdE 66-0\",0\r\n";
  VscParseResult parsed = ParseVirtualSubClipFile(marked);
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.list.unicode);
  EXPECT_EQ(parsed.list.id, "A");
  EXPECT_EQ(parsed.list.description, "B");
  // An ordinary plain file is not decoded, whatever the console's mode.
  parsed = ParseVirtualSubClipFile(Golden("news_plain.vsc"));
  EXPECT_EQ(parsed.list.rows[0][1], "NEWS1");
}

TEST(VirtualSubClipFileTest, TextsThePlainFormCannotCarryRoundTripThroughUnicodeMode) {
  // The first four each break the plain form for a different reason: a quote, a line break, the
  // mark, characters outside the code page. The last one holds a comma, which the quotes protect,
  // so it must stay plain.
  const QString awkward[] = {QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"),
                             QStringLiteral("UnIcOdE start"), QString::fromUtf16(u"\u4E2D\u6587"),
                             QStringLiteral("a,b")};
  for (const QString& text : awkward) {
    VirtualSubClipList list = WorkedExample();
    list.description = text;
    // The text also goes into two row items that may be byte lists, so the round trip covers rows
    // as well as the header. The mark matters only in the header's description.
    list.rows[0][list_col::kDescription] = text;
    list.rows[1][list_col::kAgency] = text;
    const bool plain_fits = text == QStringLiteral("a,b");
    EXPECT_EQ(NeedsUnicodeMode(list, ListKind::kSegment), !plain_fits) << text.toStdString();
    // The switch is off, so the writer has to choose Unicode mode by itself.
    const QByteArray bytes = WriteVirtualSubClipFile(list, ListKind::kSegment, false);
    const VscParseResult parsed = ParseVirtualSubClipFile(bytes);
    ASSERT_TRUE(parsed.ok) << text.toStdString() << " " << parsed.error.toStdString();
    EXPECT_EQ(parsed.list.description, text);
    EXPECT_EQ(parsed.list.rows, list.rows);
  }
  // A quote in an item the file never byte-lists cannot break its line.
  VirtualSubClipList list = WorkedExample();
  // The kill date is written plain even with the switch on, so the quote turns into a blank
  // instead of closing the item early.
  list.rows[0][list_col::kKillDate] = QStringLiteral("4/15\"/2025");
  const VscParseResult parsed =
      ParseVirtualSubClipFile(WriteVirtualSubClipFile(list, ListKind::kSegment, true));
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.list.rows[0][list_col::kKillDate], "4/15 /2025");
}

TEST(VirtualSubClipFileTest, DamagedFilesAreReportedWithTheirLine) {
  const QByteArray header = "\"NEWS\",\"D\",300\r\n";
  // Exactly 13 items. Cutting the last 5 characters, a comma, two quotes and the line end, leaves
  // the 12 items that one case below expects.
  const QByteArray good_row =
      "\"1\",\"A1\",\"\",\"10:00:00;00\",\"10:00:01;00\",\"00:00:01;00\",\"\",\"\",\"\",\"0\","
      "\"\",\"\",\"\"\r\n";
  const struct {
    QByteArray bytes;
    const char* error;
  } cases[] = {
      {"", "The file holds no header line"},
      {"\"NEWS\",\"D\"\r\n", "Line 1 holds 2 items instead of 3"},
      {header + "\"1\",\"A1\"\r\n", "Line 2 holds 2 items instead of 13"},
      {header + good_row + good_row.left(good_row.size() - 5) + "\r\n",
       "Line 3 holds 12 items instead of 13"},
      {header + "\"1\",\"A1\r\n", "Line 2: a text item has no closing quote"},
      {header + "\"1\"x,\"A1\"\r\n", "Line 2: text follows a quoted item"},
  };
  for (const auto& c : cases) {
    const VscParseResult parsed = ParseVirtualSubClipFile(c.bytes);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error, QLatin1String(c.error));
    // The grid reader must pass the parser's failure on and not return a partial list.
    EXPECT_FALSE(ReadVscList(c.bytes, {}).ok);
  }
  // Lines may end with a lone LF; an empty list is its header alone.
  EXPECT_TRUE(ParseVirtualSubClipFile(QByteArray(header).replace("\r\n", "\n") + good_row).ok);
  // No rows is a valid list, unlike a file without a header.
  const VscListRead empty = ReadVscList(header, {});
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.rows.empty());
}

TEST(VirtualSubClipFileTest, ReaderPlacesNumbersAndSortsAsTheWindowKind) {
  // The IDs run B2, A3 while the blank row comes first, so placing, file order and sorted order
  // each give a different result.
  VirtualSubClipList list = WorkedExample();
  list.rows = {Row("1", "", "10:00:09;00", "10:00:10;00"),  // overwritten by the next row
               Row("1", "B2", "10:00:05;00", "10:00:06;00"),
               Row("1", "A3", "10:00:01;00", "10:00:02;00")};
  list.rows[1][list_col::kTape] = QStringLiteral("T1");
  // Written as a digitise list so that the tape number T1 is really in the file for the reads
  // below.
  const QByteArray digitise_file = WriteVirtualSubClipFile(list, ListKind::kDigitise, false);

  // The reader's bias equals the file's 300, so no time moves and the starts can be compared as
  // written.
  VscReadOptions segment;
  segment.reader_bias = 300;
  segment.next_id = QStringLiteral("NEWS");
  // The row without an ID is placed first, B2 replaces it and A3 is appended; sorting by ID then
  // puts A3 in front.
  VscListRead read = ReadVscList(digitise_file, segment);
  ASSERT_TRUE(read.ok);
  // The file's IDs, sorted by ID; the tape number is dropped; the series stays.
  EXPECT_EQ(Column(read.rows, list_col::kId), (QStringList{"A3", "B2"}));
  EXPECT_EQ(read.next_id, "NEWS");
  // A segment grid has 10 columns, so items 11 to 13 are cut from each row.
  EXPECT_EQ(read.rows[0].size(), 10);
  // With automatic IDs every row takes the next of the series, in file order.
  segment.auto_id = true;
  // IDs are given before the blank-ID test, so the first row becomes NEWS1 and is kept: three rows
  // now, not two. Sorting by these IDs restores file order, which is why the starts run backwards.
  read = ReadVscList(digitise_file, segment);
  EXPECT_EQ(Column(read.rows, list_col::kId), (QStringList{"NEWS1", "NEWS2", "NEWS3"}));
  EXPECT_EQ(Column(read.rows, list_col::kStart),
            (QStringList{"10:00:09;00", "10:00:05;00", "10:00:01;00"}));
  EXPECT_EQ(read.next_id, "NEWS3");

  VscReadOptions digitise;
  digitise.reader_bias = 300;
  digitise.kind = ListKind::kDigitise;
  digitise.next_id = QStringLiteral("OLD");
  // A3 starts at 10:00:01 and B2 at 10:00:05, so A3 comes first and T1 moves with B2 to the second
  // place.
  read = ReadVscList(digitise_file, digitise);
  EXPECT_EQ(Column(read.rows, list_col::kId), (QStringList{"A3", "B2"})) << "sorted by start";
  EXPECT_EQ(Column(read.rows, list_col::kTape), (QStringList{"", "T1"}));
  // OLD is replaced by the ID of the row that was last in the file, although sorting has made it
  // the first.
  EXPECT_EQ(read.next_id, "A3") << "the ID of the file's last row";

  // A segment list's empty items 11 to 13 reach a digitise window empty.
  read = ReadVscList(WriteVirtualSubClipFile(list, ListKind::kSegment, false), digitise);
  // The rows still hold T1 in memory; writing them as a segment list is what drops it.
  EXPECT_EQ(Column(read.rows, list_col::kTape), (QStringList{"", ""}));
}

}  // namespace
}  // namespace windows
