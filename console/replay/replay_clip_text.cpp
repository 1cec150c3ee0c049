/*
 * Turns clip angles into delimited bytes and reads them back. The file and peer writers share
 * AppendAngleGroup, which loops over the field numbers; the readers split the bytes into views,
 * and ReadFields stores each piece in the field of the same number. ParseReplayClip starts from a
 * new clip, whereas ApplyPeerAngleData writes over an existing one. Bank and clip numbers go out
 * as raw bytes that may equal a delimiter (bank 30 is 0x1E), so both readers must be given the
 * bytes after them.
 */
#include "console/replay/replay_clip_text.h"

#include <algorithm>
#include <array>

#include "console/foundation/settings_rules.h"
#include "platform/text.h"

namespace replay {

namespace {

void AppendField(QByteArray& out, const ReplayClipAngle& angle, int field) {
  if (field == 12) {
    out += QByteArray::number(angle.Rating);
    return;
  }
  const QString& text = *AngleTextField(angle, field);
  if (!IsWideField(field)) {
    out += platform::ToAnsi(text);
    return;
  }
  // UTF-16LE, low byte first, written straight into the record.
  const qsizetype at = out.size();
  out.resize(at + 2 * text.size());
  // The pointer is taken after the resize, which may move the buffer.
  char* bytes = out.data() + at;
  for (QChar c : text) {
    *bytes++ = static_cast<char>(c.unicode() & 0xFF);
    *bytes++ = static_cast<char>(c.unicode() >> 8);
  }
}

// A field as the table keeps it: decoded, made carriable, then trimmed (so reading it back
// gives the same text).
QString DecodeField(int field, QByteArrayView bytes) {
  return TrimBlanks(IsWideField(field) ? ReplayWideText(platform::FromUtf16Le(bytes))
                                       : ReplayNarrowText(platform::FromAnsi(bytes)));
}

std::uint8_t DecodeRating(QByteArrayView bytes) {
  // The writer's form, one to three digits, read at once; anything else by the number rule.
  if (bytes.size() >= 1 && bytes.size() <= 3) {
    int value = 0;
    bool digits = true;
    for (char c : bytes) {
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    // Three digits keep the value within 999, and 256 to 999 are held to 255 instead of wrapping
    // in the cast. With a non-digit the sum means nothing and is dropped.
    if (digits) return static_cast<std::uint8_t>(std::min(value, 255));
  }
  return foundation::NumberRule8(platform::FromAnsi(bytes));
}

// The pieces of `text` between the bytes `separator` (n separators give n + 1 pieces); only
// the first kMaxPieces are kept, `count` counts them all.
constexpr int kMaxPieces = 16;
// The views point into the bytes that were split, which must outlive them. As count can exceed the
// array, loops over the views need the kMaxPieces bound too.
struct Pieces {
  std::array<QByteArrayView, kMaxPieces> views;
  int count = 0;
};

// Empty text still gives one empty piece, so count is at least 1 on return.
Pieces Split(QByteArrayView text, char separator) {
  Pieces pieces;
  qsizetype start = 0;
  auto add = [&](qsizetype end) {
    if (pieces.count < kMaxPieces)
      pieces.views[static_cast<std::size_t>(pieces.count)] = text.sliced(start, end - start);
    ++pieces.count;
  };
  for (qsizetype i = text.indexOf(separator); i >= 0; i = text.indexOf(separator, start)) {
    add(i);
    start = i + 1;
  }
  add(text.size());
  return pieces;
}

// Fields 1..count of `pieces` into `angle` (12 is the rating).
void ReadFields(const Pieces& pieces, int count, ReplayClipAngle& angle) {
  // A field without a piece is not touched: 7 pieces write fields 1 to 7 and leave 8 to 12 as they
  // were.
  for (int field = 1; field <= count && field <= std::min(pieces.count, kMaxPieces); ++field) {
    const QByteArrayView piece = pieces.views[static_cast<std::size_t>(field - 1)];
    if (field == 12) {
      angle.Rating = DecodeRating(piece);
    } else {
      *AngleTextField(angle, field) = DecodeField(field, piece);
    }
  }
}

}  // namespace

void AppendAngleGroup(QByteArray& out, const ReplayClipAngle& angle) {
  for (int field = 1; field <= 12; ++field) {
    AppendField(out, angle, field);
    out += static_cast<char>(kUnitSeparator);
  }
  out += static_cast<char>(kRecordSeparator);
}

QByteArray EncodeAngleGroup(const ReplayClipAngle& angle) {
  QByteArray group;
  AppendAngleGroup(group, angle);
  return group;
}

// With texts at the table's limits an angle takes 14000 wide, 1020 narrow, 3 rating and 13
// delimiter bytes, 15036 in all; four angles and the two number bytes make 60146, which a 16-bit
// length can hold.
void AppendClipForFile(QByteArray& out, const ReplayBankSet& set, int bank, int clip) {
  if (!ValidBank(bank) || !ValidClip(clip)) return;
  out += static_cast<char>(bank);
  out += static_cast<char>(clip);
  const ReplayClip& record =
      set[static_cast<std::size_t>(bank)].Clips[static_cast<std::size_t>(clip)];
  if (!record.InUse) return;
  for (int angle = 1; angle <= kAngleCount; ++angle) AppendAngleGroup(out, record.Angle(angle));
}

QByteArray EncodeClipForFile(const ReplayBankSet& set, int bank, int clip) {
  QByteArray text;
  AppendClipForFile(text, set, bank, clip);
  return text;
}

ReplayClip ParseReplayClip(QByteArrayView text, bool with_ratings) {
  ReplayClip clip;
  if (text.isEmpty()) return clip;
  const Pieces groups = Split(text, static_cast<char>(kRecordSeparator));
  // Each of the four groups ends in 0x1E, so the split yields a fifth, empty piece.
  if (groups.count != kAngleCount + 1) return clip;
  const int needed = with_ratings ? 12 : 11;
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    const Pieces pieces =
        Split(groups.views[static_cast<std::size_t>(angle - 1)], static_cast<char>(kUnitSeparator));
    // A written group closes its twelfth field with 0x1F and so splits into 13 pieces; those past
    // `needed` are ignored. When all four groups are too short, the clip stays not in use.
    if (pieces.count < needed) continue;
    clip.InUse = true;
    ReadFields(pieces, needed, clip.Angle(angle));
  }
  return clip;
}

QByteArray EncodeBankNameData(const ReplayBankSet& set, int bank) {
  if (!ValidBank(bank)) return {};
  QByteArray data;
  data += static_cast<char>(bank);
  data += '\0';
  data += platform::ToUtf16Le(set[static_cast<std::size_t>(bank)].Name);
  return data;
}

QByteArray EncodeClipAngleData(const ReplayBankSet& set, int bank, int clip, int angle) {
  if (!ValidBank(bank) || !ValidClip(clip) || !ValidAngle(angle)) return {};
  const ReplayClip& record =
      set[static_cast<std::size_t>(bank)].Clips[static_cast<std::size_t>(clip)];
  if (!record.InUse) return {};
  QByteArray data;
  data += static_cast<char>(bank);
  data += static_cast<char>(clip);
  data += static_cast<char>(angle);
  AppendAngleGroup(data, record.Angle(angle));
  return data;
}

bool ApplyPeerAngleData(QByteArrayView data, ReplayClip& clip) {
  if (data.isEmpty()) return false;
  const int angle = static_cast<std::uint8_t>(data[0]);
  if (!ValidAngle(angle)) return false;
  clip.InUse = true;
  // The group ends at its 0x1E; what a short reply lacks stays as it was.
  QByteArrayView group = data.sliced(1);
  const qsizetype end = group.indexOf(static_cast<char>(kRecordSeparator));
  if (end >= 0) group = group.first(end);
  Pieces pieces = Split(group, static_cast<char>(kUnitSeparator));
  // The empty remainder after the last 0x1F is no field.
  if (pieces.count <= kMaxPieces &&
      pieces.views[static_cast<std::size_t>(pieces.count - 1)].isEmpty()) {
    // Without this step five fields, each closed by 0x1F, would count as six and blank field 6. An
    // angle byte alone ends with no pieces: the clip becomes in use but no field changes.
    --pieces.count;
  }
  ReadFields(pieces, 12, clip.Angle(angle));
  return true;
}

}  // namespace replay
