#include "console/serverlink/reply_checks.h"

#include "console/foundation/channel_label.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace serverlink {

namespace {

bool ClassAllows(int codec_class, int code) {
  switch (codec_class) {
    case 0:
      return true;
    case 1:
      return code <= 3 || code == 9;
    case 2:
      return code == 4 || code == 5 || code == 6 || code == 9 || code == 20 || code == 21 ||
             code == 22;
    default:
      return false;
  }
}

}  // namespace

ReplyChecks::ReplyChecks(ServerLink& link, const ReplyHandlers& replies,
                         foundation::OperatorMessages& messages)
    : link_(link), replies_(replies), messages_(messages) {}

bool ReplyChecks::CheckClipFormatAllowed(int channel, QByteArrayView info, bool silent) const {
  bool allowed = false;
  if (channel >= 1 && channel <= 32 && info.size() >= 9) {
    const int code = static_cast<std::uint8_t>(info[8]);
    allowed = ClassAllows(replies_.ChannelCodecClass(channel), code);
    const bool hd = code == 18 || code == 19 ||
                    (code == 22 && info.size() >= 12 && static_cast<std::uint8_t>(info[11]) > 50);
    const foundation::SettingsStore& settings = link_.Settings();
    switch (link_.Status()[channel].FormatClass1) {
      case 0:
        if (hd) allowed = settings.AllowHdOnSd;
        break;
      case 1:
        if (!hd) allowed = settings.AllowSdOnHd;
        break;
      case 3:
        allowed = false;
        break;
      default:
        break;
    }
    if (code == 7 || code == 8 || code == 15) allowed = false;
  }
  if (!allowed && !silent) messages_.ShowWarning(kFormatNotAllowedText, kFormatNotAllowedTitle);
  return allowed;
}

bool ReplyChecks::CheckIdReadyToLoad(QByteArrayView flags, bool silent) const {
  bool ready = true;
  // An empty reply has no flags byte to read: the check goes on with what it has, ready.
  if (!flags.isEmpty() && (static_cast<std::uint8_t>(flags[0]) & 0x04) != 0) {
    const QString& text = replies_.IdCheckText();
    if (text.size() >= 4 && text.right(4).toUpper() == QStringLiteral("CIFS")) ready = false;
    const QString& duration = link_.LoadedClipInfo(kLoadFormatCheckSlot).Duration;
    const std::int64_t frames = foundation::TimecodeToFrameCount(link_.Settings().IsPal, duration);
    if (frames < static_cast<std::int64_t>(link_.Settings().IdNotReadySeconds) * 30) ready = false;
    if (frames <= 1) ready = false;
  }
  if (!ready && !silent) messages_.ShowWarning(kIdNotReadyText, kIdNotReadyTitle);
  return ready;
}

QString CleanServerText(const QString& text, bool unicode_mode) {
  if (unicode_mode) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QByteArray ansi = platform::ToAnsi(QStringView(out).sliced(i, 1));
    const int code = ansi.isEmpty() ? 0 : static_cast<std::uint8_t>(ansi[0]);
    if (code <= 31 || (code >= 91 && code <= 94) || code == 96 || code >= 123) out[i] = u' ';
  }
  qsizetype begin = 0;
  qsizetype end = out.size();
  while (begin < end && out[begin] == u' ') ++begin;
  while (end > begin && out[end - 1] == u' ') --end;
  return out.mid(begin, end - begin);
}

int BytesToSignedWord(QByteArrayView bytes) {
  if (bytes.size() != 2) return 0;
  const int value = static_cast<std::uint8_t>(bytes[0]) * 256 + static_cast<std::uint8_t>(bytes[1]);
  return value < 32768 ? value : value - 65536;
}

bool IsWithinThreeSeconds(bool is_pal, const QString& a, const QString& b) {
  if (a.size() != foundation::kTimecodeLength || b.size() != foundation::kTimecodeLength) {
    return false;
  }
  const std::int64_t window = is_pal ? 75 : 90;
  return foundation::TimecodeToFrameCount(is_pal, a) + window >
         foundation::TimecodeToFrameCount(is_pal, b);
}

void SetChannelFormatSuffix(ServerLink& link, ChannelViewSink& views, int channel, int code) {
  if (channel < 1 || channel > 32 || (code != 3 && code != 83)) return;
  QString& stored = link.Settings().ServerChannelSettings[static_cast<size_t>(channel)].Label;
  const QString label = foundation::ChannelLabelWithFormat(stored, code);
  if (label == stored) return;
  stored = label;
  link.Log(QStringLiteral("Zyrk Format Change.  Server = ") + label);
  views.RedrawChannelLabels();
}

}  // namespace serverlink
