/*
 * Builds one tab-separated line per operator action from the clock, the panel bindings, the
 * channel labels and the link's loaded IDs, and appends it to a file named after the current local
 * date. Everything is read at the moment of the call and nothing is buffered, so a line shows the
 * state at that time. Failures are counted here and reach the activity log only once.
 */
#include "console/playout/media_list_log.h"

#include <QDateTime>

#include "console/foundation/activity_log.h"
#include "console/foundation/common_helpers.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace playout {

// Keeps references only, so all six objects must outlive the log.
MediaListLog::MediaListLog(const platform::DataRoot& data_root, const platform::Clock& clock,
                           const foundation::SettingsStore& settings,
                           const serverlink::WindowBindings& bindings, serverlink::ServerLink& link,
                           foundation::ActivityLog& activity_log)
    : data_root_(data_root),
      clock_(clock),
      settings_(settings),
      bindings_(bindings),
      link_(link),
      activity_log_(activity_log) {}

// An invalid channel number gives an empty label, so an unbound panel still fills its field and
// the columns stay aligned.
QString MediaListLog::ChannelLabel(int channel) const {
  return foundation::ValidServerChannel(channel)
             ? settings_.ServerChannelSettings[static_cast<size_t>(channel)].Label
             : QString();
}

QString MediaListLog::FilePath() const {
  // The date is read on each call, so the first line after midnight opens a new file without any
  // rollover step.
  const QDate today = foundation::LocalWallClock(clock_).date();
  return data_root_.Map(kMediaListLogFolder + today.toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral(".TXT"));
}

QString MediaListLog::MediaListLogLine(int channel, const QString& message) const {
  const QChar tab(u'\t');
  QString line = foundation::LocalWallClock(clock_).time().toString(QStringLiteral("HH:mm:ss"));
  line += tab;
  for (int panel = 1; panel <= 8; ++panel) {
    line += QStringLiteral("Server ") + QChar(u'A' + (panel - 1)) + QStringLiteral(": ") +
            ChannelLabel(bindings_.MediaListPanelChannel[static_cast<size_t>(panel)]) + tab;
  }
  line += QStringLiteral("Current Server: ") + ChannelLabel(channel) + tab;
  QString loaded;
  QString full;
  // The link is asked only for a valid channel; otherwise both IDs stay empty and the field reads
  // " / ".
  if (foundation::ValidServerChannel(channel)) {
    loaded = platform::FromAnsi(link_.LoadedId(channel));
    full = link_.LoadedLongId(channel);
  }
  line += QStringLiteral("Current Loaded ID: ") + loaded + QStringLiteral(" / ") + full + tab;
  line += QStringLiteral("Message =") + message + u'.';
  return line;
}

void MediaListLog::WriteMediaListLog(int channel, const QString& message) {
  const QString path = FilePath();
  const QByteArray bytes = platform::ToAnsi(MediaListLogLine(channel, message)) + "\r\n";
  // The callback lets the append make the folder when it is needed.
  if (foundation::AppendToLogFile(path, bytes,
                                  [this] { data_root_.MakeFolder(kMediaListLogFolder); })) {
    return;
  }
  // A log that cannot be written would otherwise go unnoticed for the rest of the run.
  if (lost_lines_++ == 0) {
    activity_log_.Write(QStringLiteral("Media list log could not be written: ") + path);
  }
}

}  // namespace playout
