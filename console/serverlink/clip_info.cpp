#include "console/serverlink/clip_info.h"

#include <QLocale>

#include "console/foundation/bcd_time.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/frame_count_timecode.h"
#include "platform/text.h"

namespace serverlink {

QString FormatNameOfCode(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("JPEG");
    case 1:
      return QStringLiteral("MPEG1");
    case 2:
      return QStringLiteral("MPEG2 4:2:0");
    case 3:
      return QStringLiteral("MPEG2 4:2:2");
    case 4:
    case 5:
    case 21:
      return QStringLiteral("DV25");
    case 6:
    case 22:
      return QStringLiteral("DV50");
    case 7:
      return QStringLiteral("KRGB 8 bits");
    case 8:
      return QStringLiteral("KRGB 16 bits");
    case 9:
      return QStringLiteral("IMX CBG");
    case 15:
      return QStringLiteral("Audio Only");
    case 18:
    case 19:
      return QStringLiteral("HD MPEG2 4:2:2");
    case 20:
      return QStringLiteral("DV25-DVCam");
    case 25:
      return QStringLiteral("IMX");
    default:
      return QString::number(code);
  }
}

QString PackedDateText(QByteArrayView two_bytes) {
  const QDate date = foundation::PackedDateToDate(two_bytes.toByteArray());
  if (!date.isValid()) return {};
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

void ParseClipInfoReply(ClipInfoRecord& r, QByteArrayView info, const ClipInfoContext& ctx) {
  const QByteArray bytes = info.toByteArray();
  auto byte = [&](int position) { return static_cast<std::uint8_t>(bytes[position - 1]); };
  auto text = [&](int position, int width) {
    return platform::FromAnsi(bytes.mid(position - 1, width));
  };
  r.ReplyId = bytes.left(8);
  if (bytes.size() < 9) return;
  r.FormatName = FormatNameOfCode(byte(9));
  r.IdMatches = r.RequestedId == r.ReplyId ? -1 : 0;
  r.StartTc = foundation::BcdToTimecode(bytes.mid(12, 4));
  r.Description = text(48, 25);
  r.Agency = text(74, 15);
  r.ClipType = text(90, 5);
  if (bytes.size() < 30) return;
  r.ChildCount = static_cast<std::int16_t>(byte(29) * 256 + byte(30));
  r.RecordDate = PackedDateText(bytes.mid(40, 2));
  r.KillDate = PackedDateText(bytes.mid(42, 2));
  if (bytes.size() < 45) return;
  r.RateCode = byte(45);
  r.Duration = AddFrameBytesToTimecode(r.RateCode, r.StartTc, bytes.mid(16, 4));
  r.EndTc = foundation::AddSubtractTimecodeWrap(ctx.is_pal, r.StartTc, r.Duration,
                                                QStringLiteral("+"), true);
  r.AudioChannels = byte(35);
}

bool BuildIdMetadataCommands(QByteArrayView id, const IdMetadata& m, bool long_text_mode,
                             bool unicode_mode, std::vector<MetadataCommand>* commands) {
  commands->clear();
  QByteArray block(59, '\0');
  int flags = 0;
  auto place = [&](const QString& text, int position, int width, int bit) {
    if (text.trimmed().isEmpty()) return;
    const QByteArray bytes = platform::ToAnsi(text).left(width);
    block.replace(position - 1, static_cast<qsizetype>(bytes.size()), bytes);
    flags += bit;
  };
  if (!m.kill_date.trimmed().isEmpty()) {
    const QDate date = foundation::ReadDateText(m.kill_date);
    if (!date.isValid()) return false;
    const QByteArray packed = foundation::DateToPackedDate(date);
    if (packed.size() == 2) {
      block.replace(12, 2, packed);
      flags = 8;
    }
  }
  if (!long_text_mode) {
    place(m.description, 15, 25, 16);
    place(m.agency, 40, 15, 32);
  }
  place(m.clip_type, 55, 5, 64);
  const QByteArray id8 = id.toByteArray();
  if (flags > 0) {
    QByteArray cmd("\xCF\x44", 2);
    cmd += id8;
    cmd.append(static_cast<char>(flags));
    cmd += block;
    commands->push_back({cmd, {}, false});
  }
  if (!long_text_mode) return true;

  if (unicode_mode) {
    commands->push_back({QByteArray("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10), {}, false});
  }
  const QString not_set = QString::fromUtf16(kNotSetMarker);
  auto field = [&](int code, const QString& text, int longest, bool always) {
    if (!always && text == not_set) return;
    const QString cut = text.left(longest);
    QByteArray head("\xCF\xCC", 2);
    head.append(static_cast<char>(cut.size() + 9));
    head += id8;
    head.append(static_cast<char>(code));
    commands->push_back({head, cut, true});
  };
  field(12, m.description, 120, true);
  field(13, m.agency, 15, true);
  field(11, m.conjoin_id, 32, true);
  field(1, m.storage_text, 19, false);
  field(7, m.owner, 32, false);
  field(8, m.id_field8_text, 32, false);
  for (int k = 0; k < 4; ++k) field(14 + k, m.user_fields[k], 25, false);
  return true;
}

}  // namespace serverlink
