/*
 * Appends operator messages to one text file per playlist and day. The path comes from the local
 * date and the playlist's label, made fit for a file name; the line comes from the local time, the
 * channels on the panels, the current channel and the message. Channel facts are read from the
 * live view at the moment of writing, so a line records the state as it was then.
 */
#include "console/rundown/rundown_operator_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "console/foundation/activity_log.h"
#include "console/foundation/common_helpers.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace rundown {

// Each unfit character becomes one underscore, so "News/A" gives "News_A" and the length stays the
// same. Labels that differ only in such characters therefore share a file.
QString LogFileLabel(const QString& label) {
  QString safe = label;
  for (QChar& c : safe) {
    if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) c = QChar(u'_');
  }
  // "." and ".." alone would name a folder, not a file.
  if (safe == QStringLiteral(".") || safe == QStringLiteral("..")) safe.fill(QChar(u'_'));
  return safe;
}

RundownOperatorLog::RundownOperatorLog(const platform::DataRoot& data_root,
                                       const platform::Clock& clock,
                                       const foundation::SettingsStore& settings,
                                       const RundownLiveView& live)
    : data_root_(data_root), clock_(clock), settings_(settings), live_(live) {}

QString RundownOperatorLog::ChannelLabel(int channel) const {
  // There is no range check here; callers must pass the channel through ValidServerChannelOrNone
  // first.
  return settings_.ServerChannelSettings[static_cast<std::size_t>(channel)].Label;
}

QString RundownOperatorLog::FilePath(int playlist) const {
  // Playlist 0 is accepted and has no label, so its file is named yyyyMMdd_.TXT. Other numbers
  // outside the range give an empty path, which WriteRundownLog turns into false.
  if (playlist < 0 || playlist > foundation::kPlaylistCount) return {};
  const QString label = playlist == 0
                            ? QString()
                            : settings_.PlaylistSettings[static_cast<std::size_t>(playlist)].Label;
  // The date is read on every call, so writing moves to a new file after local midnight without a
  // restart.
  const QDate today = foundation::LocalWallClock(clock_).date();
  return data_root_.Map(foundation::ActivityLogFolderName() +
                        today.toString(QStringLiteral("yyyyMMdd")) + u'_' + LogFileLabel(label) +
                        QStringLiteral(".TXT"));
}

QString RundownOperatorLog::RundownLogLine(int playlist, int channel,
                                           const QString& message) const {
  const QChar tab(u'\t');
  QString line = foundation::LocalWallClock(clock_).time().toString(QStringLiteral("HH:mm:ss"));
  line += tab;
  static constexpr char16_t kPanelLetters[] = u"ABCD";
  for (int panel = 1; panel <= 4; ++panel) {
    const int panel_channel = live_.PanelChannel(playlist, panel);
    // A skipped panel leaves no empty field, and letters follow the panel number: with only panels
    // 1 and 3 accepted, the line names Server A and Server C.
    if (!foundation::ValidServerChannelOrNone(panel_channel)) continue;
    line += QStringLiteral("Server ") + QChar(kPanelLetters[panel - 1]) + QStringLiteral(": ") +
            ChannelLabel(panel_channel) + tab;
  }
  // Both current-channel fields drop out together when the channel fails the check, so the number
  // of tabs varies from line to line.
  if (foundation::ValidServerChannelOrNone(channel)) {
    line += QStringLiteral("Current Server: ") + ChannelLabel(channel) + tab;
    line += QStringLiteral("Current Loaded ID: ") + live_.LoadedId(channel) +
            QStringLiteral(" / ") + live_.LoadedLongId(channel) + tab;
  }
  line += QStringLiteral("Message =") + message + u'.';
  return line;
}

bool RundownOperatorLog::WriteRundownLog(int playlist, int channel, const QString& message) {
  const QString path = FilePath(playlist);
  if (path.isEmpty()) return false;
  const QByteArray bytes = platform::ToAnsi(RundownLogLine(playlist, channel, message)) + "\r\n";
  // Making the folder is passed as a callback, leaving it to AppendToLogFile whether and when to
  // run it.
  return foundation::AppendToLogFile(
      path, bytes, [this] { data_root_.MakeFolder(foundation::ActivityLogFolderName()); });
}

}  // namespace rundown
