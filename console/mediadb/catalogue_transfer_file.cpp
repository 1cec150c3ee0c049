/*
 * Splits a length-prefixed byte stream into record views and turns each record into a clip
 * description. WalkTransferStream checks the lengths of a record before handing its parts to the
 * visitor, so the decoder works on views that fit the buffer. Names need two passes:
 * ScanTransferNames first fills a table by record number, then DecodeTransferRecord looks up
 * parent names in it, since a sub-clip may stand before its parent. The parts point into the
 * caller's buffer, which must outlive their use.
 */
#include "console/mediadb/catalogue_transfer_file.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/packed_date.h"
#include "console/mediadb/clip_info_decoding.h"
#include "console/serverlink/frame_count_timecode.h"
#include "platform/text.h"

namespace mediadb {
namespace {

constexpr qsizetype kRecordHead = 13;  // length, 4 unused bytes, N and D
constexpr int kMaxFieldEntries = 25;

// PartBytes `from`..`to` (1-based, inclusive) of a part; shorter or empty past its end.
QByteArrayView PartBytes(QByteArrayView part, qsizetype from, qsizetype to) {
  // A start past the end gives an empty view here, because sliced needs a position and length
  // inside the part.
  if (from > part.size()) return {};
  return part.sliced(from - 1, std::min(to, part.size()) - from + 1);
}

// Reads a 1-based position as an unsigned value; a position past the end counts as 0, so a short
// record decodes with zeros.
int Byte(QByteArrayView part, qsizetype position) {
  return position <= part.size() ? static_cast<uint8_t>(part[position - 1]) : 0;
}

// Entries of a field part: a length byte and that many bytes each. Calls `entry` for each of
// the first 25; false when an entry runs past the part.
template <typename F>
bool ForEachFieldEntry(QByteArrayView fields, F&& entry) {
  qsizetype pos = 0;
  // Bytes after the 25th entry are neither read nor checked, and the result is still true.
  for (int number = 0; number < kMaxFieldEntries && pos < fields.size(); ++number) {
    const qsizetype n = static_cast<uint8_t>(fields[pos]);
    if (pos + 1 + n > fields.size()) return false;
    entry(number, fields.sliced(pos + 1, n));
    pos += 1 + n;
  }
  return true;
}

QString TransferDateText(QByteArrayView two) {
  if (two.size() < 2) return {};
  const QDate date = foundation::PackedDateToDate(two.toByteArray());
  return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString Utf16(QByteArrayView bytes) { return platform::FromUtf16Le(bytes); }

}  // namespace

uint32_t ReadLittleEndian32(QByteArrayView four) {
  if (four.size() != 4) return 0;
  return static_cast<uint32_t>(static_cast<uint8_t>(four[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(four[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(four[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(four[3])) << 24;
}

bool IsFlagBit5Clear(QByteArrayView bytes) {
  return bytes.isEmpty() || (static_cast<uint8_t>(bytes[0]) & 32) == 0;
}

QString TransferFormatName(uint8_t code) {
  static const char* const kNames[16] = {
      "JPEG",        "MPEG1",       "MPEG2 4:2:0",     "MPEG2 4:2:2",     "DV25",
      "DV25",        "DV50",        "KRGB 8 bits",     "KRGB 16 bits",    "IMX CBG",
      "H.264 4:2:0", "H.264 4:2:2", "H.264 4:2:0 CBG", "H.264 4:2:0 CBG", "Reserved",
      "Audio Only"};
  // Codes from 32 up have no name and show the number itself: 40 gives "16:9 40".
  if (code >= 32) return QStringLiteral("16:9 ") + QString::number(code);
  // Value 16 selects the aspect and the low four bits the name: 19 is 16 + 3, hence "16:9 MPEG2
  // 4:2:2".
  const QString aspect = code >= 16 ? QStringLiteral("16:9 ") : QStringLiteral("4:3 ");
  return aspect + QLatin1StringView(kNames[code % 16]);
}

uint32_t TransferRecordNumber(QByteArrayView fixed) {
  uint32_t value = 0;
  // At most seven digits are read, so the value stays within 28 bits and cannot overflow. With
  // "00001Fz" in these bytes the loop stops at z and the result is 0x1F.
  for (char c : PartBytes(fixed, 15, 21)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

TransferWalkResult WalkTransferStream(QByteArrayView data,
                                      const std::function<void(const TransferRecordParts&)>& visit,
                                      const TransferLogFn& log) {
  TransferWalkResult result;
  auto fail = [&](qsizetype offset, const QString& why) {
    result.valid = false;
    if (log) {
      log(QStringLiteral("Catalogue transfer file: %1 at byte %2; %3 records read")
              .arg(why)
              .arg(offset)
              .arg(result.records));
    }
    return result;
  };
  // No bytes at all count as a valid stream without records or end record.
  if (data.isEmpty()) return result;
  if (data.size() < 4) return fail(0, QStringLiteral("header cut short"));
  const uint32_t header = ReadLittleEndian32(data.first(4));
  // The header length includes its own four bytes, as the first record is looked for at that
  // offset from the start.
  if (header < 4 || header > static_cast<uint64_t>(data.size())) {
    return fail(0, QStringLiteral("invalid header length %1").arg(header));
  }
  qsizetype pos = header;
  while (pos < data.size()) {
    if (data.size() - pos < 4) return fail(pos, QStringLiteral("record length cut short"));
    const uint32_t length = ReadLittleEndian32(data.sliced(pos, 4));
    // Tested before the minimum length, which would refuse these 8 bytes as a damaged record.
    if (length == 8 && data.size() - pos >= 8 && data.sliced(pos + 4, 4) == "KQVE") {
      result.end_record = true;
      return result;
    }
    // At least 13 bytes keeps the reads at offsets 8 to 12 inside the record and moves the walk
    // forward with every record, so it ends.
    if (length < kRecordHead) {
      return fail(pos, QStringLiteral("invalid record length %1").arg(length));
    }
    if (length > static_cast<uint64_t>(data.size() - pos)) {
      return fail(pos, QStringLiteral("record of %1 bytes cut short").arg(length));
    }
    const QByteArrayView record = data.sliced(pos, length);
    const uint32_t n = static_cast<uint8_t>(record[8]);
    const uint32_t d = ReadLittleEndian32(record.sliced(9, 4));
    // Added in 64 bits because d can be close to the 32-bit maximum and the sum would wrap to a
    // small number. Passing this leaves the fixed part at least 13 bytes long: with length 150, n
    // 20 and d 30 it gets 100 bytes.
    if (static_cast<uint64_t>(n) + d > static_cast<uint64_t>(length - kRecordHead)) {
      return fail(pos, QStringLiteral("name and field lengths %1 + %2 exceed record length %3")
                           .arg(n)
                           .arg(d)
                           .arg(length));
    }
    TransferRecordParts parts;
    parts.fixed = record.first(length - n - d);
    parts.name = record.sliced(length - n - d, n);
    parts.fields = record.sliced(length - d, d);
    // A trial pass over the entries, so a record with a broken one does not reach the visitor and
    // DecodeTransferRecord can ignore the result of its own pass.
    if (!ForEachFieldEntry(parts.fields, [](int, QByteArrayView) {})) {
      return fail(pos, QStringLiteral("extended field runs past its record"));
    }
    visit(parts);
    ++result.records;
    pos += length;
  }
  return result;
}

void ScanTransferNames(QByteArrayView data, TransferNameTable& names, const TransferLogFn& log) {
  WalkTransferStream(
      data,
      [&](const TransferRecordParts& parts) {
        const uint32_t number = TransferRecordNumber(parts.fixed);
        // The first record with a number keeps its name; later duplicates and number 0 are
        // skipped.
        if (number > 0 && !names.contains(number)) names.insert(number, Utf16(parts.name));
      },
      log);
}

ClipInfoRecord DecodeTransferRecord(const TransferRecordParts& parts,
                                    const TransferDecodeContext& context) {
  ClipInfoRecord r;
  const QByteArrayView fixed = parts.fixed;
  // Block positions below count from byte 22 of the record; a fixed part of 21 bytes or fewer
  // gives an empty block and so empty or zero values.
  const QByteArrayView block = fixed.size() > 21 ? fixed.sliced(21) : QByteArrayView();
  r.LongId = Utf16(parts.name);
  r.RequestedId = platform::FromAnsi(PartBytes(fixed, 14, 21));
  r.ReplyId = context.long_id_mode ? r.LongId : r.RequestedId;
  r.FamilyName = platform::FromAnsi(PartBytes(block, 1, 8));
  // Both sides are still the raw IDs here: equal ones mark a clip of its own (-1), different ones
  // a sub-clip (0).
  if (r.FamilyName != r.RequestedId) {
    r.IdMatches = 0;
    if (context.long_id_mode) {
      uint32_t parent = 0;
      bool hex = true;
      // Skips the family ID's first character, as TransferRecordNumber does for the record's own
      // ID, so "C0000001" looks up number 1. Here a character that is not a hex digit drops the
      // look-up altogether.
      for (char c : PartBytes(block, 2, 8)) {
        const int digit = QChar::fromLatin1(c).isDigit() ? c - '0'
                          : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                                                         : -1;
        if (digit < 0) {
          hex = false;
          break;
        }
        parent = parent * 16 + static_cast<uint32_t>(digit);
      }
      // When no name is found, FamilyName keeps the raw family ID.
      if (hex && parent > 0 && context.names && context.names->contains(parent)) {
        r.FamilyName = context.names->value(parent);
      }
    } else {
      r.FamilyName = r.ReplyId;
    }
  } else {
    r.IdMatches = -1;
    r.FamilyName = r.ReplyId;
  }
  r.FormatName = TransferFormatName(static_cast<uint8_t>(Byte(block, 9)));
  r.StartTimecode = foundation::BcdToTimecode(PartBytes(block, 13, 16).toByteArray());
  r.Description = foundation::StripNulls(platform::FromAnsi(PartBytes(block, 48, 72)));
  r.Agency = foundation::StripNulls(platform::FromAnsi(PartBytes(block, 74, 88)));
  r.ClipType = foundation::StripNulls(platform::FromAnsi(PartBytes(block, 90, 94)));
  // High byte first, unlike the stream's length fields: bytes 1 and 2 give 258.
  r.SubclipCount = Byte(block, 29) * 256 + Byte(block, 30);
  r.RecordDate = TransferDateText(PartBytes(block, 41, 42));
  r.KillDate = TransferDateText(PartBytes(block, 43, 44));
  r.VideoFormatCode = static_cast<qint16>(Byte(block, 45));
  // Takes VideoFormatCode, which therefore has to be set before this line.
  r.Duration = serverlink::FrameBytesToTimecode(r.VideoFormatCode, PartBytes(block, 17, 20));
  if (context.fixed_texts) context.fixed_texts(r.Agency, r.ClipType);
  // A fixed part shorter than 117 bytes has no flag byte and counts as accepted.
  r.Accepted = IsFlagBit5Clear(PartBytes(fixed, 117, 118)) ? -1 : 0;
  ForEachFieldEntry(parts.fields, [&](int number, QByteArrayView value) {
    // An empty entry leaves the value from the fixed part in place.
    if (value.isEmpty()) return;
    switch (number) {
      case 0:
        r.RecordDate = ParseFiletimeHexDate(value);
        break;
      case 1:
        r.CodecRecorded = QString::fromLatin1(value);
        break;
      case 7:
        r.UserName = Utf16(value);
        break;
      case 12:
        r.Description = Utf16(value);
        break;
      case 13:
        r.Agency = Utf16(value);
        break;
      case 14:
        r.UserField1 = Utf16(value);
        break;
      case 15:
        r.UserField2 = Utf16(value);
        break;
      case 16:
        r.UserField3 = Utf16(value);
        break;
      case 17:
        r.UserField4 = Utf16(value);
        break;
      default:
        break;
    }
  });
  return r;
}

}  // namespace mediadb
