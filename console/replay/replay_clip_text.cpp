#include "console/replay/replay_clip_text.h"

#include <QList>

#include "console/foundation/settings_rules.h"
#include "platform/text.h"

namespace replay {

namespace {

QByteArray EncodeField(const ReplayClipAngle& angle, int field) {
  if (field == 12) return QByteArray::number(angle.Rating);
  const QString& text = *AngleTextField(angle, field);
  return IsWideField(field) ? platform::ToUtf16Le(text) : platform::ToAnsi(text);
}

// A field as the table keeps it: decoded, made carriable, then trimmed (so reading it back
// gives the same text).
QString DecodeField(int field, QByteArrayView bytes) {
  return TrimBlanks(IsWideField(field) ? ReplayWideText(platform::FromUtf16Le(bytes))
                                       : ReplayNarrowText(platform::FromAnsi(bytes)));
}

std::uint8_t DecodeRating(QByteArrayView bytes) {
  return foundation::NumberRule8(platform::FromAnsi(bytes));
}

// The pieces of `text` between the bytes `separator` (n separators give n + 1 pieces).
QList<QByteArrayView> Split(QByteArrayView text, char separator) {
  QList<QByteArrayView> pieces;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    pieces.append(text.sliced(start, i - start));
    start = i + 1;
  }
  pieces.append(text.sliced(start));
  return pieces;
}

// Fields 1..count of `pieces` into `angle` (12 is the rating).
void ReadFields(const QList<QByteArrayView>& pieces, int count, ReplayClipAngle& angle) {
  for (int field = 1; field <= count && field <= pieces.size(); ++field) {
    const QByteArrayView piece = pieces[field - 1];
    if (field == 12) {
      angle.Rating = DecodeRating(piece);
    } else {
      *AngleTextField(angle, field) = DecodeField(field, piece);
    }
  }
}

}  // namespace

QByteArray EncodeAngleGroup(const ReplayClipAngle& angle) {
  QByteArray group;
  for (int field = 1; field <= 12; ++field) {
    group += EncodeField(angle, field);
    group += static_cast<char>(kUnitSeparator);
  }
  group += static_cast<char>(kRecordSeparator);
  return group;
}

QByteArray EncodeClipForFile(const ReplayBankSet& set, int bank, int clip) {
  if (!ValidBank(bank) || !ValidClip(clip)) return {};
  QByteArray text;
  text += static_cast<char>(bank);
  text += static_cast<char>(clip);
  const ReplayClip& record =
      set[static_cast<std::size_t>(bank)].Clips[static_cast<std::size_t>(clip)];
  if (!record.InUse) return text;
  for (int angle = 1; angle <= kAngleCount; ++angle) text += EncodeAngleGroup(record.Angle(angle));
  return text;
}

ReplayClip ParseReplayClip(QByteArrayView text, bool with_ratings) {
  ReplayClip clip;
  if (text.isEmpty()) return clip;
  const QList<QByteArrayView> groups = Split(text, static_cast<char>(kRecordSeparator));
  if (groups.size() != kAngleCount + 1) return clip;
  const int needed = with_ratings ? 12 : 11;
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    const QList<QByteArrayView> pieces =
        Split(groups[angle - 1], static_cast<char>(kUnitSeparator));
    if (pieces.size() < needed) continue;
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
  data += EncodeAngleGroup(record.Angle(angle));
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
  QList<QByteArrayView> pieces = Split(group, static_cast<char>(kUnitSeparator));
  // The empty remainder after the last 0x1F is no field.
  if (pieces.back().isEmpty()) pieces.removeLast();
  ReadFields(pieces, 12, clip.Angle(angle));
  return true;
}

}  // namespace replay
