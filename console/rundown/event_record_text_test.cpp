/*
 * Checks the writer and reader of rundown rows byte by byte against records laid out by hand, and
 * then through round trips. SampleEvent supplies one filled-in event; the tests change a field, or
 * a byte of its record, and compare what comes out. ExpectedRecord takes 1-based positions while
 * QByteArray calls such as mid() and operator[] count from 0, so position 342 of the layout is
 * index 341 here. Short input, events that cannot be written and the defaults of a new event
 * follow at the end.
 */
#include "console/rundown/event_record_text.h"

#include <gtest/gtest.h>

namespace rundown {
namespace {

// A record laid out by hand: `at` counts from 1 as the record's layout does.
class ExpectedRecord {
 public:
  // All bytes start as zero, so the comparison also covers positions that no Set or Text call
  // fills, such as 153 to 160.
  explicit ExpectedRecord(int size) : bytes_(size, '\0') {}
  // Returns *this so that calls chain. Set(18, ...) with ten values fills 18 to 27 and stops just
  // before the agency at 28; the caller has to keep the range inside the record.
  ExpectedRecord& Set(int at, std::initializer_list<int> values) {
    int i = at - 1;
    for (int v : values) bytes_[i++] = static_cast<char>(v);
    return *this;
  }
  ExpectedRecord& Text(int at, const QByteArray& text) {
    for (int i = 0; i < text.size(); ++i) bytes_[at - 1 + i] = text[i];
    return *this;
  }
  QByteArray bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Low byte first, so U+6771 becomes 71 67.
QByteArray Utf16(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

// Fields side by side, such as RunState 4 and RunState2 2, differ in value, so swapped positions
// show in the byte comparison. Agency, Udf[1] and Udf[4] are shorter than their fields, which
// brings the NUL filling into the record.
RundownEvent SampleEvent() {
  RundownEvent e = NewRundownEvent(QDate(2024, 3, 15));
  e.Reserved3 = 3;
  e.ServerId = FixedText(QStringLiteral("SRV1"), kServerIdWidth);
  e.ServerId2 = FixedText(QStringLiteral("SRV2"), kServerIdWidth);
  e.Loading = 1;
  e.RunState = 4;
  e.RunState2 = 2;
  e.Expired = 1;
  e.MediaState = 3;
  e.MediaState2 = 7;
  e.Lock = 1;
  e.Agency = QStringLiteral("ABCD");
  e.Udf[1] = QStringLiteral("one");
  e.Udf[4] = QStringLiteral("four");
  // Times are plain numbers here and BCD in the record: 56 is stored as 0x56, not as 0x38.
  e.StartTime = {7, 56, 34, 12};
  e.ReservedTime = {1, 2, 3, 4};
  e.Reserved5 = 5;
  e.Reserved6 = 6;
  e.ReconcileKey = FixedText(QStringLiteral("REC-1"), kReconcileKeyWidth);
  e.Id = FixedText(QStringLiteral("NEWS0001"), kIdWidth);
  e.Title = FixedText(QStringLiteral("Harbour fire"), kTitleWidth);
  e.Reserved2 = 9;
  e.AirTime = {0, 0, 30, 18};
  e.Som = {10, 0, 0, 1};
  e.Duration = {20, 30, 1, 0};
  e.Segment = 3;
  e.Device = kDeviceServer;
  e.Panel = 2;
  e.Device2 = kDeviceServer;
  e.Panel2 = 3;
  e.TallyRoll = kSet;
  e.Gpo = kSet;
  e.ManualStart = kSet;
  e.HardStart = kSet;
  e.AutoStart = kSet;
  return e;
}

TEST(EventRecordTextTest, AnsiFormIsByteExact) {
  ExpectedRecord expected(kRecordSizeAnsi);
  // The user fields are 25 bytes wide from 43 on, so Udf[4] starts at 43 + 3 * 25 = 118.
  expected.Set(1, {3})
      .Text(2, "SRV1    ")
      .Text(10, "SRV2    ")
      .Set(18, {1, 1, 1, 0, 4, 2, 1, 3, 7, 1})
      .Text(28, "ABCD")  // then 11 NUL bytes
      .Text(43, "one")
      .Text(118, "four")
      .Set(143, {0x07, 0x56, 0x34, 0x12, 0x01, 0x02, 0x03, 0x04, 5, 6})
      .Set(161, {0, 255})
      .Text(163, "REC-1       ")
      .Text(175, QByteArray("NEWS0001").leftJustified(32, ' '))
      .Text(207, QByteArray("Harbour fire").leftJustified(120, ' '))
      .Set(327, {9,    0x00, 0x00, 0x30, 0x18, 0xFC, 0x79, 0x10, 0x00, 0x00, 0x01, 0x20, 0x30,
                 0x01, 0x00, 3,    9,    2,    9,    3,    255,  255,  0,    0xA0, 0x97})
      .Text(352, QByteArray(14, '\xFF'))
      .Set(366, {0, 0});
  const auto built = BuildEventRecordText(SampleEvent());
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->toHex(' '), expected.bytes().toHex(' '));
}

TEST(EventRecordTextTest, UnicodeFormCarriesIdAndTitleAsUtf16) {
  RundownEvent e = SampleEvent();
  e.Id = FixedText(QStringLiteral("Ünï-東京"), kIdWidth);
  const auto built = BuildEventRecordTextWide(e);
  // Ends the test when nothing was built, since dereferencing an empty optional is undefined.
  ASSERT_TRUE(built.has_value());
  ASSERT_EQ(built->size(), kRecordSizeWide);
  // The 32 characters of Id take 64 bytes from index 174 and the 120 of Title take 240 from index
  // 238, so the title ends at 478.
  EXPECT_EQ(built->mid(174, 64), Utf16(e.Id));
  EXPECT_EQ(built->mid(238, 240), Utf16(e.Title));
  // 1-based positions 484-485 hold the date, 502-503 the flags, 518-519 the trailing length.
  EXPECT_EQ(built->mid(483, 2), QByteArray::fromHex("FC79"));
  EXPECT_EQ(built->mid(501, 2), QByteArray::fromHex("A097"));
  EXPECT_EQ(built->mid(517, 2), QByteArray(2, '\0'));
  // Everything after the title keeps its order, 152 bytes further on.
  const QByteArray ansi = *BuildEventRecordText(SampleEvent());
  // The shift of 152 is 32 + 120, one extra byte per character of Id and Title. The Ids of the two
  // events differ, but they lie outside both compared ranges.
  EXPECT_EQ(built->mid(478), ansi.mid(326));
  EXPECT_EQ(built->left(174), ansi.left(174));
}

TEST(EventRecordTextTest, TrailingTextFollowsWithBigEndianLength) {
  RundownEvent e = SampleEvent();
  e.TrailingText = QString(300, QChar(u'x'));
  const QByteArray built = *BuildEventRecordText(e);
  ASSERT_EQ(built.size(), kRecordSizeAnsi + 300);
  // 300 is 1 * 256 + 44, high byte first.
  EXPECT_EQ(static_cast<unsigned char>(built[365]), 1);
  EXPECT_EQ(static_cast<unsigned char>(built[366]), 44);
  const QByteArray wide = *BuildEventRecordTextWide(e);
  EXPECT_EQ(static_cast<unsigned char>(wide[517]), 1);
  EXPECT_EQ(static_cast<unsigned char>(wide[518]), 44);
  EXPECT_EQ(wide.mid(kRecordSizeWide), QByteArray(300, 'x'));
}

// Whole events are compared, so the input must have the shape the parser returns: texts at full
// width and a TrailingTextLength that matches the text.
TEST(EventRecordTextTest, RoundTripKeepsEverySavedField) {
  RundownEvent e = SampleEvent();
  e.Agency = FixedText(QStringLiteral("AGENCY"), 15);  // full width: no NULs come back
  // Udf[0] stays empty because the record has places for fields 1 to 4 only.
  e.Udf = {QString(), QString(25, QChar(u'a')), QString(25, QChar(u'b')), QString(25, QChar(u'c')),
           QString(25, QChar(u'd'))};
  e.TrailingText = QStringLiteral("notes behind the record");
  e.TrailingTextLength = static_cast<std::int32_t>(e.TrailingText.size());
  e.StoryKey = QStringLiteral("STORY123");
  e.ClientChanged.set(7);
  e.Id2 = FixedText(QStringLiteral("SECOND"), kIdWidth);

  RundownEvent saved = e;  // what the record holds: unsaved fields come back empty
  saved.StoryKey.clear();
  saved.ClientChanged.reset();
  saved.Id2 = QString(kIdWidth, QChar(u'\0'));

  EXPECT_EQ(ParseEventRecordText(*BuildEventRecordText(e)), saved);
  EXPECT_EQ(ParseEventRecordTextWide(*BuildEventRecordTextWide(e)), saved);

  // A Unicode ID survives only the Unicode form; the ANSI form substitutes "?".
  e.Id = FixedText(QStringLiteral("Новости-東京"), kIdWidth);
  EXPECT_EQ(ParseEventRecordTextWide(*BuildEventRecordTextWide(e)).Id, e.Id);
  // The ten characters are seven Cyrillic letters, a hyphen that survives in ANSI, and two
  // ideographs.
  EXPECT_EQ(ParseEventRecordText(*BuildEventRecordText(e)).Id.left(10),
            QString(7, QChar(u'?')) + QStringLiteral("-") + QString(2, QChar(u'?')));
}

TEST(EventRecordTextTest, ShortVariableTextComesBackWithItsNuls) {
  const RundownEvent parsed = ParseEventRecordText(*BuildEventRecordText(SampleEvent()));
  // Four letters and eleven NULs make up the 15 positions; the parser does not trim them.
  EXPECT_EQ(parsed.Agency, QStringLiteral("ABCD") + QString(11, QChar(u'\0')));
  EXPECT_EQ(parsed.Udf[2], QString(25, QChar(u'\0')));
}

TEST(EventRecordTextTest, ParseFixUps) {
  struct Case {
    int type;
    int segment;
    int expected_type;
    int expected_segment;
    int expected_media_state;
  };
  const Case cases[] = {
      {0, 255, 0, 0, 3},      // segment 255 means none
      {7, 4, 64, 4, 3},       // unknown kinds become "other"
      {1, 0, 1, 0, 5},        // breaks are valid without checking
      {52, 0, 52, 0, 5},      // memos too
      {64, 200, 64, 200, 3},  // other kinds keep their state
  };
  // Each case starts from a fresh record with media state 3, so an expected 5 is the parser's
  // doing.
  for (const Case& c : cases) {
    QByteArray record = *BuildEventRecordText(SampleEvent());
    // Index 160 is the type at position 161 and index 341 the segment at position 342. Values such
    // as 200 and 255 exceed a signed char, so the parser must read these bytes as unsigned.
    record[160] = static_cast<char>(c.type);
    record[341] = static_cast<char>(c.segment);
    const RundownEvent parsed = ParseEventRecordText(record);
    EXPECT_EQ(parsed.Type, c.expected_type) << c.type;
    EXPECT_EQ(parsed.Segment, c.expected_segment) << c.type;
    EXPECT_EQ(parsed.MediaState, c.expected_media_state) << c.type;
  }
}

TEST(EventRecordTextTest, ShortInputReadsAsZeroAndTrailingTextIsEverythingAfter) {
  const RundownEvent empty = ParseEventRecordText(QByteArray("\x05", 1));
  EXPECT_EQ(empty.Reserved3, 5);
  EXPECT_EQ(empty.InUse, 0);
  EXPECT_EQ(empty.Id, QString(kIdWidth, QChar(u'\0')));
  EXPECT_TRUE(empty.TrailingText.isEmpty());

  // The length bytes say 2, but the trailing text is all that follows.
  QByteArray record = *BuildEventRecordText(SampleEvent());
  // Index 366 is the low length byte.
  record[366] = 2;
  record.append("tail text");
  const RundownEvent parsed = ParseEventRecordText(record);
  EXPECT_EQ(parsed.TrailingText, QStringLiteral("tail text"));
  EXPECT_EQ(parsed.TrailingTextLength, 9);
}

TEST(EventRecordTextTest, UnwritableEventsFailWithAReason) {
  RundownEvent long_text = SampleEvent();
  long_text.TrailingText = QString(kMaxTrailingText + 1, QChar(u'x'));
  QString error;
  EXPECT_FALSE(BuildEventRecordText(long_text, &error).has_value());
  EXPECT_FALSE(error.isEmpty());
  // 65536 characters were one too many; the chop leaves 65535, the limit itself.
  long_text.TrailingText.chop(1);
  EXPECT_TRUE(BuildEventRecordText(long_text).has_value());

  RundownEvent bad_time = SampleEvent();
  bad_time.Duration[kFrames] = 100;
  EXPECT_FALSE(BuildEventRecordTextWide(bad_time, &error).has_value());
}

TEST(EventRecordTextTest, NewEventDefaults) {
  const RundownEvent e = NewRundownEvent(QDate(2024, 1, 2));
  EXPECT_EQ(e.Reserved1, 255);
  EXPECT_EQ(e.TransitionSpeed, 255);
  EXPECT_EQ(e.RollSpeed, 255);
  EXPECT_EQ(e.ReservedFlag3, kSet);
  EXPECT_EQ(e.ReservedFlag4, kSet);
  EXPECT_EQ(e.Reserved4, 1);
  EXPECT_EQ(e.InUse, 1);
  // The fill character is U+00FF; the 8 and 6 characters together give the 14 bytes checked below.
  EXPECT_EQ(e.ReservedText8, QString(8, QChar(0xFF)));
  EXPECT_EQ(e.ReservedText6, QString(6, QChar(0xFF)));
  // The reserved texts are written as code-255 bytes.
  EXPECT_EQ(BuildEventRecordText(e)->mid(351, 14), QByteArray(14, '\xFF'));
}

}  // namespace
}  // namespace rundown
