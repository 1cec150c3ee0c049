/*
 * Turns the server's bytes about a clip into the fields of a ClipInfoRecord and into local date
 * text. ParseClipInfoIntoRecord reads fixed 1-based positions through Chars, Code and
 * PackedDateText, which answer empty or 0 past the end, so a short reply needs no checks of its
 * own. RefineHdFormatName has to run after it, since it tests the compression and format bytes the
 * parse stored. ParseFiletimeHexDate stands apart: it assembles a file time from bytes and lets
 * FileTimeToTimeParts split it into calendar parts.
 */
#include "console/mediadb/clip_info_decoding.h"

#include <QDateTime>
#include <QTimeZone>

#include "console/foundation/bcd_time.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/frame_count_timecode.h"
#include "platform/text.h"

namespace mediadb {
namespace {

// Characters `from`..`to` (1-based, inclusive) of the reply; shorter or empty past its end.
QByteArrayView Chars(QByteArrayView text, qsizetype from, qsizetype to) {
  // sliced needs a range inside the view, so a start past the end is answered first and `to` is
  // clipped: with 60 bytes, 48..72 becomes the 13 bytes from offset 47.
  if (from > text.size()) return {};
  return text.sliced(from - 1, std::min(to, text.size()) - from + 1);
}

// The byte at a 1-based position as 0..255; going through uint8_t keeps a byte such as 0xC8 from
// coming out negative where char is signed.
int Code(QByteArrayView text, qsizetype position) {
  return position <= text.size() ? static_cast<uint8_t>(text[position - 1]) : 0;
}

QString PackedDateText(QByteArrayView two) {
  if (two.size() < 2) return {};
  const QDate date = foundation::PackedDateToDate(two.toByteArray());
  return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

}  // namespace

void ParseClipInfoIntoRecord(ClipInfoRecord& r, QByteArrayView info,
                             const ClipDecodeContext& context) {
  r.ReplyId = platform::FromAnsi(Chars(info, 1, 8));
  // -1 stands for a match; the comparison is exact, with nothing trimmed from either ID.
  r.IdMatches = r.RequestedId == r.ReplyId ? -1 : 0;
  r.FormatName = serverlink::FormatNameOfCode(Code(info, 9));
  r.CompressionCode = static_cast<uint8_t>(Code(info, 9));
  r.FormatByte2 = static_cast<uint8_t>(Code(info, 10));
  r.FormatByte3 = static_cast<uint8_t>(Code(info, 11));
  r.FormatByte4 = static_cast<uint8_t>(Code(info, 12));
  r.StartTimecode = foundation::BcdToTimecode(Chars(info, 13, 16).toByteArray());
  r.Description = platform::FromAnsi(Chars(info, 48, 72));
  r.Agency = platform::FromAnsi(Chars(info, 74, 88));
  r.ClipType = platform::FromAnsi(Chars(info, 90, 94));
  // High byte first: bytes 1 and 4 give 260.
  r.SubclipCount = Code(info, 29) * 256 + Code(info, 30);
  r.RecordDate = PackedDateText(Chars(info, 41, 42));
  r.KillDate = PackedDateText(Chars(info, 43, 44));
  // Must be stored before the duration, which is computed with it; the end timecode in turn needs
  // the duration.
  r.VideoFormatCode = static_cast<qint16>(Code(info, 45));
  r.Duration =
      serverlink::AddFrameBytesToTimecode(r.VideoFormatCode, r.StartTimecode, Chars(info, 17, 20));
  r.EndTimecode = foundation::AddSubtractTimecodeWrap(context.is_pal, r.StartTimecode, r.Duration,
                                                      QStringLiteral("+"), true);
  r.ExtraCode = static_cast<qint16>(Code(info, 35));
}

void RefineHdFormatName(ClipInfoRecord& r, QByteArrayView value, bool is_pal) {
  if (value.size() != 16) return;
  for (int i = 0; i < 10; ++i) {
    if (value[i] != 0) return;
  }
  // With the ten leading zeros checked, just offsets 12 and 13 may vary, and they choose the
  // family.
  if (static_cast<uint8_t>(value[10]) != 0x08 || value[11] != 0 || value[14] != 0 ||
      value[15] != 0) {
    return;
  }
  const uint8_t x = static_cast<uint8_t>(value[12]), y = static_cast<uint8_t>(value[13]);
  // 0x22 occurs in both families, so the second byte decides: 22 01 is hd, 22 00 is hd422.
  const bool hd = (x == 0x12 || x == 0x22) && y == 0x01;
  const bool hd422 = (x == 0x22 || x == 0xA2) && y == 0x00;
  if (!hd && !hd422) return;
  const bool rate = is_pal ? r.FormatByte2 == 12 : r.FormatByte2 == 15;
  if (hd && (r.CompressionCode == 2 || r.CompressionCode == 18) && r.FormatByte3 == 3 && rate) {
    r.FormatName = QStringLiteral("XDCAM HD");
  }
  if (hd422 && r.CompressionCode == 19 && r.FormatByte3 == 3 && rate) {
    r.FormatName = QStringLiteral("XDCAM HD422");
  }
  // Either family will do here and the rate is not tested. The compression codes keep the three
  // names apart, so the order of these tests does not matter.
  if (r.CompressionCode == 22 && r.FormatByte3 == 1 && r.FormatByte2 == 1) {
    r.FormatName = QStringLiteral("DVCPRO HD");
  }
}

TimeParts FileTimeToTimeParts(FileTime time, bool local) {
  // A file time counts steps of 100 ns, so 10000 make a millisecond; any remainder is dropped.
  const qint64 ms = static_cast<qint64>(time / 10000) - foundation::kFileTimeToUnixMs;
  QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  if (local) dt = dt.toLocalTime();
  TimeParts p;
  p.year = dt.date().year();
  p.month = dt.date().month();
  p.day_of_week = dt.date().dayOfWeek() % 7;  // Sunday is 0
  p.day = dt.date().day();
  p.hour = dt.time().hour();
  p.minute = dt.time().minute();
  p.second = dt.time().second();
  p.millisecond = dt.time().msec();
  return p;
}

QString ParseFiletimeHexDate(QByteArrayView bytes) {
  FileTime time = 0;
  if (bytes.size() == 8) {
    // The last byte is the most significant, so it is shifted in first.
    for (int i = 7; i >= 0; --i) time = (time << 8) | static_cast<uint8_t>(bytes[i]);
  }
  const TimeParts p = FileTimeToTimeParts(time, true);
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(p.year, 4, 10, QLatin1Char('0'))
      .arg(p.month, 2, 10, QLatin1Char('0'))
      .arg(p.day, 2, 10, QLatin1Char('0'))
      .arg(p.hour, 2, 10, QLatin1Char('0'))
      .arg(p.minute, 2, 10, QLatin1Char('0'))
      .arg(p.second, 2, 10, QLatin1Char('0'));
}

}  // namespace mediadb
