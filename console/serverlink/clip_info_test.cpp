#include "console/serverlink/clip_info.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace serverlink {
namespace {

// An ID information record (the reply after DF 5F) with the fields the decoder reads.
QByteArray Record(const QByteArray& id, int compression, QByteArray start_bcd, int frames, int rate,
                  const QByteArray& description = "Fire", int children = 0) {
  QByteArray r(94, '\0');
  r.replace(0, id.size(), id);
  r[8] = static_cast<char>(compression);
  r.replace(12, 4, start_bcd);
  r[16] = static_cast<char>(frames & 0xFF);
  r[17] = static_cast<char>(frames >> 8 & 0xFF);
  r[18] = static_cast<char>(frames >> 16 & 0xFF);
  r[28] = static_cast<char>(children >> 8);
  r[29] = static_cast<char>(children & 0xFF);
  r[34] = 8;
  r[40] = static_cast<char>(126);  // 2026, month 12 (low bit 0), day 16
  r[41] = static_cast<char>(6 + 8 * 16);
  r[44] = static_cast<char>(rate);
  r.replace(47, description.size(), description);
  r.replace(73, 3, "AP ");
  r.replace(89, 4, "NEWS");
  return r;
}

TEST(ClipInfo, FormatNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "JPEG"}, {3, "MPEG2 4:2:2"}, {21, "DV25"},           {22, "DV50"},
      {12, "12"},  {255, "255"},       {18, "HD MPEG2 4:2:2"}, {25, "IMX"}};
  for (const auto& [code, name] : cases)
    EXPECT_EQ(FormatNameOfCode(code), QString::fromLatin1(name));
}

TEST(ClipInfo, DecodesTheRecord) {
  ClipInfoRecord r;
  r.RequestedId = "NEWS0001";
  ParseClipInfoReply(r,
                     Record("NEWS0001", 21, QByteArray("\x00\x00\x00\x10", 4), 750, 2, "Fire", 3),
                     {true, false});
  EXPECT_EQ(r.ReplyId, QByteArray("NEWS0001"));
  EXPECT_EQ(r.IdMatches, -1);
  EXPECT_EQ(r.FormatName, QStringLiteral("DV25"));
  EXPECT_EQ(r.StartTc, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(r.Duration, QStringLiteral("00:00:30;00"));
  EXPECT_EQ(r.EndTc, QStringLiteral("10:00:30;00"));
  EXPECT_EQ(r.Description, QStringLiteral("Fire") + QString(21, QChar(0)));
  EXPECT_EQ(r.Agency.left(3), QStringLiteral("AP "));
  EXPECT_EQ(r.ClipType.left(4), QStringLiteral("NEWS"));
  EXPECT_EQ(r.ChildCount, 3);
  EXPECT_EQ(r.AudioChannels, 8);
  EXPECT_EQ(r.RateCode, 2);
  EXPECT_EQ(r.RecordDate, QLocale::system().toString(QDate(2026, 12, 16), QLocale::ShortFormat));

  // A sub-clip's record names its parent; a 30 s clip from 23:59:50 ends after midnight.
  ParseClipInfoReply(r, Record("PARENT01", 3, QByteArray("\x00\x50\x59\x23", 4), 750, 2),
                     {true, false});
  EXPECT_EQ(r.IdMatches, 0);
  EXPECT_EQ(r.EndTc, QStringLiteral("00:00:20;00"));
}

TEST(ClipInfo, AShortRecordKeepsWhatCameBeforeTheMissingField) {
  ClipInfoRecord r;
  r.RateCode = 9;
  r.AudioChannels = 9;
  ParseClipInfoReply(r, Record("SHORT001", 0, QByteArray("\x00\x00\x00\x10", 4), 25, 2).left(40),
                     {true, false});
  EXPECT_EQ(r.FormatName, QStringLiteral("JPEG"));
  EXPECT_EQ(r.StartTc, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(r.RateCode, 9);  // byte 45 is missing: decoding ended there
  EXPECT_EQ(r.AudioChannels, 9);
  ParseClipInfoReply(r, QByteArray("ABC"), {true, false});
  EXPECT_EQ(r.ReplyId, QByteArray("ABC"));
}

TEST(ClipInfo, MetadataCommands) {
  std::vector<MetadataCommand> out;
  IdMetadata m;
  m.clip_type = QStringLiteral("NEWS");
  ASSERT_TRUE(BuildIdMetadataCommands("NEWID001", m, false, false, &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].head.left(11), QByteArray("\xCF\x44NEWID001\x40", 11));
  EXPECT_EQ(out[0].head.size(), 2 + 8 + 1 + 59);
  EXPECT_EQ(out[0].head.mid(11 + 54, 5), QByteArray("NEWS\0", 5));

  ASSERT_TRUE(BuildIdMetadataCommands("NEWID001", IdMetadata{}, false, false, &out));
  EXPECT_TRUE(out.empty());
  m.kill_date = QStringLiteral("not a date");
  EXPECT_FALSE(BuildIdMetadataCommands("NEWID001", m, false, false, &out));

  // Long texts: CF 44 keeps only the kill date and type; the texts go one field at a time.
  IdMetadata l;
  l.kill_date = QStringLiteral("2027-01-02");
  l.description = QString(130, u'd');
  l.agency = QStringLiteral("AP");
  l.clip_type = QStringLiteral("PKG");
  l.storage_text = QString::fromUtf16(kNotSetMarker);
  l.owner = QStringLiteral("anna (ZQBX User)");
  l.id_field8_text = QString::fromUtf16(kNotSetMarker);
  for (auto& f : l.user_fields) f = QString::fromUtf16(kNotSetMarker);
  ASSERT_TRUE(BuildIdMetadataCommands("NEWID001", l, true, true, &out));
  ASSERT_EQ(out.size(), 6u);  // CF 44, C8 B1, fields 12, 13, 11, 7
  EXPECT_EQ(static_cast<std::uint8_t>(out[0].head[10]), 8 + 64);
  EXPECT_EQ(out[0].head.mid(11 + 12, 2), QByteArray("\xFF\x10", 2));  // 2 January 2027
  EXPECT_EQ(out[1].head, QByteArray("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10));
  EXPECT_EQ(out[2].head, QByteArray("\xCF\xCC\x81NEWID001\x0C", 12));
  EXPECT_EQ(out[2].text, QString(120, u'd'));
  EXPECT_EQ(out[4].head.back(), 11);
  EXPECT_EQ(out[4].head[2], 9);  // an empty conjoin ID still goes out
  EXPECT_EQ(out[5].head.back(), 7);
}

}  // namespace
}  // namespace serverlink
