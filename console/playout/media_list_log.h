#pragma once

// The media-list operator log: what the operator does in the media list player and the package
// builder, one line per action, in a daily file "C:\Tirsek Media_Play_List Logs\<yyyymmdd>.TXT"
// under the data root. Each line also names the channels of the media list's eight panels and
// what the channel concerned had loaded, so it tells the state of the player at the moment of
// the action. WriteMediaListLog is the file's only writer.

#include <QString>
#include <functional>

namespace foundation {
struct SettingsStore;
class ActivityLog;
}  // namespace foundation
namespace platform {
class Clock;
class DataRoot;
}  // namespace platform
namespace serverlink {
class ServerLink;
struct WindowBindings;
}  // namespace serverlink

namespace playout {

inline const QString kMediaListLogFolder = QStringLiteral("C:\\Tirsek Media_Play_List Logs\\");

class MediaListLog {
 public:
  MediaListLog(const platform::DataRoot& data_root, const platform::Clock& clock,
               const foundation::SettingsStore& settings,
               const serverlink::WindowBindings& bindings, serverlink::ServerLink& link,
               foundation::ActivityLog& activity_log);

  // The line for `channel` (0..32; 0 for none) without its line end: the time of day, TAB, the
  // eight panels' "Server A: " .. "Server H: " fields, "Current Server: ", "Current Loaded ID: "
  // and "Message =" + the message + ".".
  QString MediaListLogLine(int channel, const QString& message) const;

  // Appends the line to the file of today's date, creating the folder when it is missing. A
  // line that cannot be written is lost and nothing is shown; the first such loss is reported
  // once in the activity log, and every loss is counted.
  void WriteMediaListLog(int channel, const QString& message);

  // The file a line written now goes to.
  QString FilePath() const;
  int lost_lines() const { return lost_lines_; }

 private:
  QString ChannelLabel(int channel) const;

  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
  const foundation::SettingsStore& settings_;
  const serverlink::WindowBindings& bindings_;
  serverlink::ServerLink& link_;
  foundation::ActivityLog& activity_log_;
  int lost_lines_ = 0;
};

}  // namespace playout
