/*
 * Sends the ID dialogs' commands over the server link and supplies their byte, ID and date
 * helpers. LinkIdCommandPort drops a command whose channel is outside 1..32 without reporting it,
 * and a text for a partner goes out only when UsablePartner finds one. The date helpers write one
 * fixed form and take today from the clock they are given, so a test can set the day.
 */
#include "console/mediadb/id_dialog_context.h"

#include <QDateTime>

#include "console/foundation/packed_date.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace mediadb {

namespace {

bool ValidChannel(int channel) { return channel >= 1 && channel <= 32; }

const QString kDialogDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

void LinkIdCommandPort::Send(int channel, const QByteArray& command, int tag) {
  if (ValidChannel(channel)) link_.SendChannelCommand(channel, command, tag, false);
}

void LinkIdCommandPort::SendText(int channel, const QByteArray& head, const QString& text,
                                 int tag) {
  if (ValidChannel(channel)) link_.SendChannelTextCommand(channel, head, text, tag, false);
}

// 0 means no usable partner, which SendTextToPartner takes as false. Both channel numbers are
// checked before they index the settings.
int LinkIdCommandPort::UsablePartner(int channel) const {
  if (!ValidChannel(channel)) return 0;
  const int partner =
      link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel;
  if (!ValidChannel(partner)) return 0;
  if (link_.Settings().ServerChannelSettings[static_cast<size_t>(partner)].KeyLock) return 0;
  if (link_.Link(partner).Online == 0) return 0;
  return partner;
}

void LinkIdCommandPort::SendToPartner(int channel, const QByteArray& command, int tag) {
  if (ValidChannel(channel)) link_.SendListChannelCommand(channel, command, tag, false);
}

void LinkIdCommandPort::SendTextToPartner(int channel, const QByteArray& head, const QString& text,
                                          int tag) {
  if (const int partner = UsablePartner(channel)) {
    link_.SendChannelTextCommand(partner, head, text, tag, false);
  }
}

int IdMaxLength(const IdModes& modes) { return modes.long_id ? modes.server_id_length : 8; }

// Takes ints because a value above 0x7F in braces would be a narrowing error for a signed char;
// each value keeps its low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(values.size()));
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

QByteArray UnicodePreamble() {
  return Bytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02});
}

QByteArray IdField(const QString& id) { return platform::ToAnsi(serverlink::PadClipId(id)); }

QString TrimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// Trims before counting, so trailing blanks do not use up the length: "CLIP0001A  " with 8 gives
// "LIP0001A".
QString LastCharacters(const QString& text, int longest) {
  const QString trimmed = TrimmedRight(text);
  return trimmed.size() > longest ? trimmed.right(longest) : trimmed;
}

QString DialogDateText(const QDate& date) {
  return date.isValid() ? date.toString(kDialogDateFormat) : QString();
}

// Blank text gives an invalid date, which DialogDateText turns back into an empty string. The
// dialogs' own form is tried first, so a date they wrote is read back unchanged before
// ReadDateText tries its forms.
QDate ReadDialogDate(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  const QDate iso = QDate::fromString(trimmed, kDialogDateFormat);
  if (iso.isValid()) return iso;
  return foundation::ReadDateText(trimmed);
}

// QDateTime converts the clock's instant to local time, so the day changes at local midnight and
// not at midnight UTC.
QDate LocalToday(const platform::Clock& clock) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  return QDateTime::fromMSecsSinceEpoch(ms).date();
}

// addMonths stays within the target month: 31 January gives the last day of February.
QDate DefaultKillDate(const platform::Clock& clock) { return LocalToday(clock).addMonths(1); }

}  // namespace mediadb
