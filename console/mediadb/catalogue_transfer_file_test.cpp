/*
 * Builds streams with the sender helpers, decodes them through both passes and compares the
 * records, the walk's result and its log lines. The cases go from well-formed records through
 * empty and unterminated streams to damaged lengths and random bytes. DecodeAll follows the order
 * of calls the decoder needs: names first, then the walk that decodes with that table.
 */
#include "console/mediadb/catalogue_transfer_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/text.h"
#include "testing/catalogue_sender.h"

namespace mediadb {
namespace {

using testing_peers::BuildTransferStream;
using testing_peers::PackDate;
using testing_peers::TransferClip;

// Scans the names without a log function, so the lines collected in `log` come from the decoding
// walk alone and a damaged record yields one line, not two.
std::vector<ClipInfoRecord> DecodeAll(const QByteArray& stream, bool long_ids,
                                      TransferWalkResult* result = nullptr,
                                      QStringList* log = nullptr) {
  TransferNameTable names;
  ScanTransferNames(stream, names);
  TransferDecodeContext context;
  context.long_id_mode = long_ids;
  context.names = &names;
  std::vector<ClipInfoRecord> out;
  const TransferWalkResult r = WalkTransferStream(
      stream,
      [&](const TransferRecordParts& p) { out.push_back(DecodeTransferRecord(p, context)); },
      [&](const QString& line) {
        if (log) *log << line;
      });
  if (result) *result = r;
  return out;
}

TEST(TransferFileTest, DecodesFixedPartNameAndFields) {
  TransferClip parent;
  parent.id = "C0000001";
  parent.compression = 19;
  // The last byte holds the hours: 0x10 is expected back as "10:00:00;00", its hex digits read as
  // decimal ones.
  parent.start_bcd = QByteArray("\x00\x00\x00\x10", 4);
  // 1500 frames, expected back as one minute, which means 25 frames a second.
  parent.frames = 25 * 60;
  // Two different bytes, so a swapped byte order would show as 0x0201.
  parent.subclips = 0x0102;
  parent.record_date = PackDate(2026, 12, 16);
  parent.kill_date = PackDate(2027, 12, 31);
  parent.description = "Fixed description";
  parent.agency = "NEWS";
  parent.type = "CLIP";
  parent.name = QStringLiteral("Election night");
  parent.fields[1] = "XDCAM";
  parent.fields[7] = platform::ToUtf16Le(u"operator");
  parent.fields[12] = platform::ToUtf16Le(u"Long description");
  parent.fields[14] = platform::ToUtf16Le(u"uf1");
  parent.fields[17] = platform::ToUtf16Le(u"uf4");
  TransferClip sub;
  sub.id = "C0000002";
  sub.family_id = "C0000001";
  sub.compression = 2;
  sub.name = QStringLiteral("Election sub-clip");
  sub.fields[12] = QByteArray();  // an empty entry keeps the fixed description
  sub.description = "Sub";
  TransferClip hidden;
  hidden.id = "C0000003";
  hidden.not_loaded = true;
  // 30 is 16 + 14, the wide aspect with the name "Reserved".
  hidden.compression = 30;

  const QByteArray stream = BuildTransferStream({sub, parent, hidden});
  TransferWalkResult result;
  const std::vector<ClipInfoRecord> recs = DecodeAll(stream, true, &result);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_TRUE(result.end_record);
  EXPECT_TRUE(result.valid);

  const ClipInfoRecord& p = recs[1];
  EXPECT_EQ(p.RequestedId, "C0000001");
  EXPECT_EQ(p.LongId, "Election night");
  // In long-ID mode the reply ID is the name, not the eight-character ID.
  EXPECT_EQ(p.ReplyId, "Election night");
  EXPECT_EQ(p.IdMatches, -1);
  EXPECT_EQ(p.FormatName, "16:9 MPEG2 4:2:2");
  EXPECT_EQ(p.StartTimecode, "10:00:00;00");
  EXPECT_EQ(p.Duration, "00:01:00;00");
  EXPECT_EQ(p.SubclipCount, 0x0102);
  EXPECT_EQ(p.RecordDate, "2026-12-16");
  EXPECT_EQ(p.KillDate, "2027-12-31");
  // Entry 12 has replaced the fixed description, while the agency below stays as it was because no
  // entry 13 was given.
  EXPECT_EQ(p.Description, "Long description");
  EXPECT_EQ(p.Agency, "NEWS");
  EXPECT_EQ(p.ClipType, "CLIP");
  EXPECT_EQ(p.CodecRecorded, "XDCAM");
  EXPECT_EQ(p.UserName, "operator");
  EXPECT_EQ(p.UserField1, "uf1");
  EXPECT_EQ(p.UserField4, "uf4");
  EXPECT_EQ(p.IdFlags, 0);
  EXPECT_EQ(p.Accepted, -1);

  // The parent stands after the sub-clip, yet its name is found through the first pass.
  const ClipInfoRecord& s = recs[0];
  EXPECT_EQ(s.IdMatches, 0);
  EXPECT_EQ(s.FamilyName, "Election night");
  EXPECT_EQ(s.Description, "Sub");
  EXPECT_EQ(s.FormatName, "4:3 MPEG2 4:2:0");
  // The flag is reported in the record and filters nothing: a clip marked as not loaded is still
  // decoded and counted.
  EXPECT_EQ(recs[2].Accepted, 0);
  EXPECT_EQ(recs[2].FormatName, "16:9 Reserved");

  // Outside long-ID mode a sub-clip carries its own ID.
  const std::vector<ClipInfoRecord> short_recs = DecodeAll(stream, false);
  EXPECT_EQ(short_recs[0].ReplyId, "C0000002");
  EXPECT_EQ(short_recs[0].FamilyName, "C0000002");
}

TEST(TransferFileTest, FormatNamesAndHelpers) {
  EXPECT_EQ(TransferFormatName(19), "16:9 MPEG2 4:2:2");
  EXPECT_EQ(TransferFormatName(2), "4:3 MPEG2 4:2:0");
  EXPECT_EQ(TransferFormatName(30), "16:9 Reserved");
  EXPECT_EQ(TransferFormatName(40), "16:9 40");
  // Least significant byte first; 0x80 at the top checks that the result stays unsigned.
  EXPECT_EQ(ReadLittleEndian32(QByteArray("\x01\x02\x00\x80", 4)), 0x80000201u);
  EXPECT_EQ(ReadLittleEndian32("abc"), 0u);
  EXPECT_TRUE(IsFlagBit5Clear({}));
  EXPECT_FALSE(IsFlagBit5Clear("\x20"));
  QByteArray fixed(30, ' ');
  // Offset 13 is byte 14, so "C" lies before the digits read from bytes 15-21, and z ends them.
  fixed.replace(13, 8, "C00001Fz");
  EXPECT_EQ(TransferRecordNumber(fixed), 0x1Fu);
}

TEST(TransferFileTest, EmptyAndUnterminatedStreams) {
  TransferWalkResult r;
  EXPECT_TRUE(DecodeAll(BuildTransferStream({}), false, &r).empty());
  EXPECT_TRUE(r.end_record);
  TransferClip c;
  c.name = "";  // N = 0 gives an empty name
  // Without an end record the walk stops at the end of the data and is still valid.
  const std::vector<ClipInfoRecord> recs = DecodeAll(BuildTransferStream({c, c}, false), false, &r);
  EXPECT_EQ(recs.size(), 2u);
  EXPECT_FALSE(r.end_record);
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(recs[0].LongId, "");
}

TEST(TransferFileTest, StopsAtFirstInvalidRecordWithALogLine) {
  TransferClip c;
  const QByteArray good = testing_peers::BuildTransferRecord(c);
  struct Case {
    const char* what;
    QByteArray damaged;
  };
  QByteArray too_short = good;
  too_short[0] = 5;  // L below the record head
  too_short[1] = too_short[2] = too_short[3] = 0;
  QByteArray lengths = good;
  lengths[8] = static_cast<char>(200);  // N past the record
  QByteArray field_overrun = good;
  field_overrun.append("\x09xx", 3);  // an entry of 9 bytes with 2 left
  // D becomes 3 and the record length below grows by the same three bytes, so the outer lengths
  // agree and the entry check is what fails.
  field_overrun[9] = 3;
  const qsizetype grown = field_overrun.size();
  field_overrun[0] = static_cast<char>(grown & 0xFF);
  field_overrun[1] = static_cast<char>(grown >> 8);
  const Case cases[] = {{"length below head", too_short},
                        {"name past record", lengths},
                        {"field past record", field_overrun},
                        {"cut short", good.left(good.size() - 3)}};
  for (const Case& k : cases) {
    QByteArray stream = BuildTransferStream({c}, false);
    stream.append(k.damaged);
    // A record cut short can only be told at the end of the stream.
    if (k.damaged.size() != good.size() - 3) stream.append(testing_peers::BuildTransferRecord(c));
    TransferWalkResult r;
    QStringList log;
    // The one record is the sound one placed before the damage; where another follows the damage,
    // it stays unread.
    EXPECT_EQ(DecodeAll(stream, false, &r, &log).size(), 1u) << k.what;
    EXPECT_FALSE(r.valid) << k.what;
    EXPECT_EQ(log.size(), 1) << k.what;
  }
  QStringList log;
  TransferWalkResult r;
  // A header length of 255, to be refused before a record is read.
  QByteArray bad_header("\xFF\x00\x00\x00", 4);
  EXPECT_TRUE(DecodeAll(bad_header + good, false, &r, &log).empty());
  EXPECT_FALSE(r.valid);
}

// Random and truncated streams: no crash, no read outside the buffer (checked under ASan, the
// bytes being copied into a buffer of exactly their length), no endless walk.
TEST(TransferFileTest, RandomAndTruncatedStreamsAreSafe) {
  const QByteArray valid = BuildTransferStream(testing_peers::SyntheticTransferClips(40, 7));
  // A fixed seed gives the same byte sequences on each run.
  QRandomGenerator rng(1234);
  for (int round = 0; round < 400; ++round) {
    QByteArray bytes;
    switch (round % 3) {
      case 0:
        // The upper bound of bounded() is exclusive, so the + 1 lets the uncut stream occur as
        // well as the empty one.
        bytes = valid.left(rng.bounded(valid.size() + 1));
        break;
      case 1: {
        bytes = valid;
        for (int i = 0; i < 8; ++i) {
          bytes[rng.bounded(bytes.size())] = static_cast<char>(rng.bounded(256));
        }
        break;
      }
      default: {
        bytes.resize(rng.bounded(600));
        for (char& b : bytes) b = static_cast<char>(rng.bounded(256));
        // Random header lengths would almost always exceed the data. About half of these buffers
        // get a length of 0 to 31 instead, and from 4 up it can let the walk reach the records.
        if (bytes.size() >= 4 && rng.bounded(2)) {
          bytes[0] = static_cast<char>(rng.bounded(32));
          bytes[1] = bytes[2] = bytes[3] = 0;
        }
      }
    }
    std::vector<char> exact(bytes.begin(), bytes.end());
    const QByteArrayView view(exact.data(), static_cast<qsizetype>(exact.size()));
    TransferNameTable names;
    ScanTransferNames(view, names);
    TransferDecodeContext context;
    // The mode repeats every 2 rounds and the kind of damage every 3, so each kind is decoded in
    // both modes.
    context.long_id_mode = round % 2 == 0;
    context.names = &names;
    int records = 0;
    WalkTransferStream(view, [&](const TransferRecordParts& p) {
      DecodeTransferRecord(p, context);
      ++records;
    });
    // A visited record takes at least 13 bytes, so 600 bytes can give 46 at most; many more would
    // mean that the walk did not advance.
    EXPECT_LE(records, static_cast<int>(exact.size()) / 13 + 1);
  }
}

}  // namespace
}  // namespace mediadb
