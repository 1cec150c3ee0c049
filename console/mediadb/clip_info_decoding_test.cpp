/*
 * Checks the decoding against replies built byte by byte, so each expected text can be traced to
 * the bytes that gave it. ClipInfoReply builds a full reply; the tests decode it whole, with
 * another ID, cut short, and followed by the HD refinement. The file-time test compares with Qt's
 * own local rendering, because the decoder answers in local time.
 */
#include "console/mediadb/clip_info_decoding.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "testing/catalogue_sender.h"

namespace mediadb {
namespace {

// A clip-information reply from its third payload byte.
QByteArray ClipInfoReply(const QByteArray& reply_id, int compression, int format2 = 0,
                         int format3 = 0) {
  // 94 bytes reach exactly to the last position the parser reads. Offsets here count from 0 and
  // the parser's positions from 1, so r[8] is its position 9.
  QByteArray r(94, '\0');
  r.replace(0, 8, reply_id.leftJustified(8, '\0', true));
  r[8] = static_cast<char>(compression);
  r[9] = static_cast<char>(format2);
  r[10] = static_cast<char>(format3);
  // The bytes run from frames up to hours. The explicit length is needed because the first byte is
  // NUL and would end the literal.
  r.replace(12, 4, QByteArray("\x00\x30\x59\x09", 4));  // 09:59:30;00
  // Low byte first: 0xEE and 0x02 give 238 + 2 * 256 = 750, which at 25 frames per second is 30
  // seconds.
  r[16] = static_cast<char>(750 & 0xFF);                // 750 frames
  r[17] = static_cast<char>(750 >> 8);
  r[28] = 0;
  r[29] = 3;
  r[34] = 7;
  r.replace(40, 2, testing_peers::PackDate(2026, 12, 16));
  r.replace(42, 2, testing_peers::PackDate(2027, 1, 2));
  r[44] = 2;  // 25 frames per second
  r.replace(47, 25, QByteArray("Flood coverage").leftJustified(25, ' '));
  r.replace(73, 15, QByteArray("NEWS").leftJustified(15, ' '));
  r.replace(89, 5, QByteArray("CLIP "));
  return r;
}

TEST(ClipInfoDecodingTest, ReplyFillsTheRecord) {
  ClipInfoRecord r;
  r.RequestedId = "CLIP0001";
  ParseClipInfoIntoRecord(r, ClipInfoReply("CLIP0001", 21), ClipDecodeContext{true});
  EXPECT_EQ(r.ReplyId, "CLIP0001");
  EXPECT_EQ(r.IdMatches, -1);
  EXPECT_EQ(r.FormatName, "DV25");
  EXPECT_EQ(r.StartTimecode, "09:59:30;00");
  EXPECT_EQ(r.Duration, "00:00:30;00");
  EXPECT_EQ(r.EndTimecode, "10:00:00;00");
  EXPECT_EQ(r.SubclipCount, 3);
  EXPECT_EQ(r.ExtraCode, 7);
  EXPECT_EQ(r.RecordDate, "2026-12-16");
  EXPECT_EQ(r.KillDate, "2027-01-02");
  EXPECT_EQ(r.Description, "Flood coverage           ");  // as received, fill included
  EXPECT_EQ(r.Agency.trimmed(), "NEWS");
  EXPECT_EQ(r.ClipType, "CLIP ");

  // The reply names another clip than the one requested, so the match flag stays 0; compression 10
  // has no name and comes out as its number.
  ClipInfoRecord sub;
  sub.RequestedId = "CLIP0002";
  ParseClipInfoIntoRecord(sub, ClipInfoReply("CLIP0001", 10), ClipDecodeContext{true});
  EXPECT_EQ(sub.IdMatches, 0);
  EXPECT_EQ(sub.FormatName, "10");

  // A reply cut short gives short or empty fields.
  ClipInfoRecord cut;
  // Twenty bytes keep the ID, format, start and frame count, but end before the dates and the
  // description.
  ParseClipInfoIntoRecord(cut, ClipInfoReply("CLIP0001", 2).left(20), ClipDecodeContext{true});
  EXPECT_EQ(cut.ReplyId, "CLIP0001");
  EXPECT_TRUE(cut.Description.isEmpty());
  EXPECT_TRUE(cut.KillDate.isEmpty());
}

TEST(ClipInfoDecodingTest, HdFormatNames) {
  // Builds the one accepted 16-byte shape, with the two bytes that vary left to the case.
  auto value = [](int x, int y) {
    QByteArray v(16, '\0');
    v[10] = 0x08;
    v[12] = static_cast<char>(x);
    v[13] = static_cast<char>(y);
    return v;
  };
  struct Case {
    int compression, format2, format3;
    bool pal;
    QByteArray value;
    const char* name;
  } cases[] = {
      {22, 1, 1, true, value(0x22, 0x00), "DVCPRO HD"},
      {2, 12, 3, true, value(0x12, 0x01), "XDCAM HD"},
      {18, 15, 3, false, value(0x22, 0x01), "XDCAM HD"},
      {18, 12, 3, false, value(0x22, 0x01), "HD MPEG2 4:2:2"},  // rate test fails
      {19, 12, 3, true, value(0xA2, 0x00), "XDCAM HD422"},
      {19, 12, 3, true, value(0x33, 0x00), "HD MPEG2 4:2:2"},
  };
  for (const Case& c : cases) {
    ClipInfoRecord r;
    // The parse comes first because it sets the general name, which must survive when no HD rule
    // applies, and the format bytes the refinement tests.
    ParseClipInfoIntoRecord(r, ClipInfoReply("X", c.compression, c.format2, c.format3),
                            ClipDecodeContext{c.pal});
    RefineHdFormatName(r, c.value, c.pal);
    EXPECT_EQ(r.FormatName, c.name) << c.compression;
  }
}

TEST(ClipInfoDecodingTest, FileTimes) {
  // These bytes, read from the last to the first, are the file time of 1970-01-01 00:00 UTC.
  const QString epoch = ParseFiletimeHexDate(QByteArray("\x00\x80\x3E\xD5\xDE\xB1\x9D\x01", 8));
  EXPECT_EQ(epoch, QDateTime::fromMSecsSinceEpoch(0).toLocalTime().toString(
                       QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // Five bytes are not a file time, so the value stays 0, which is the start of the FILETIME count
  // in 1601.
  EXPECT_TRUE(ParseFiletimeHexDate("short").startsWith("1601-01-0"));
}

}  // namespace
}  // namespace mediadb
