#pragma once

// The rundown operator log: what the operator and the automation inputs did to a playlist, one
// line per action, in "C:\OSTREL CADMERE LOGS\<yyyymmdd>_<playlist label>.TXT". Each line also
// names the channels of the playlist's four panels and what the channel concerned had loaded.

#include <QString>

#include "console/rundown/rundown_live_view.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace rundown {

// The label as it can stand in a file name: path separators and the characters a file name
// cannot hold become "_".
QString LogFileLabel(const QString& label);

class RundownOperatorLog {
 public:
  RundownOperatorLog(const platform::DataRoot& data_root, const platform::Clock& clock,
                     const foundation::SettingsStore& settings, const RundownLiveView& live);

  // The line for `playlist` (0..4) and `channel` (0..32) without its line end; fields whose
  // table index is out of range are left out.
  QString RundownLogLine(int playlist, int channel, const QString& message) const;

  // Appends the line to today's file of the playlist's label, creating the log folder when it
  // is missing. False when the line could not be written (it is then lost; nothing is shown).
  bool WriteRundownLog(int playlist, int channel, const QString& message);

  // The file an entry for `playlist` written now would go to; empty for a playlist outside 0..4.
  QString FilePath(int playlist) const;

 private:
  QString ChannelLabel(int channel) const;

  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
  const foundation::SettingsStore& settings_;
  const RundownLiveView& live_;
};

}  // namespace rundown
