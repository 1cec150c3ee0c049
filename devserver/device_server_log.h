#pragma once

// The device server's daily log: "Tannock_yyyymmdd.TXT" in the data root, one line "hh:mm:ss
// text" per event, each line opened, appended and closed, so it is on disk at once and lines
// after midnight go to the next day's file. A line that cannot be written is lost silently.

#include <QString>

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace devserver {

class DeviceServerLog {
 public:
  DeviceServerLog(const platform::DataRoot& data_root, const platform::Clock& clock);
  virtual ~DeviceServerLog() = default;

  // WriteDeviceServerLog: appends one line stamped with the local time of day.
  virtual void Write(const QString& text);

  // The file a line written now would go to.
  QString CurrentFilePath() const;

 private:
  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
};

}  // namespace devserver
