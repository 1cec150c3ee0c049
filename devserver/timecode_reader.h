#pragma once

// The time-code reader on a serial port: it sends the time of day as lines LF "hh:mm:ss" CR,
// and the device server keeps the PC's clock on that time. Only the last complete line of each
// read counts; the clock is set only when it differs in whole seconds, and never during the
// minutes 00:00 and 23:59, so the date cannot slip at midnight.

#include <QByteArray>
#include <QString>
#include <array>

#include "devserver/device_server_settings.h"

namespace platform {
class Clock;
}

namespace devserver {

class DeviceServerLog;

// Sets the PC's time of day, keeping the date.
class ClockSetter {
 public:
  enum class Result { kSet, kRefused, kFailed };
  virtual ~ClockSetter() = default;
  virtual Result SetTimeOfDay(int hours, int minutes, int seconds) = 0;
};

// The most a port's line buffer keeps of a reader that sends no CR: many lines' worth.
inline constexpr qsizetype kTimecodeBufferLimit = 256;

class TimecodeReader {
 public:
  TimecodeReader(const platform::Clock& clock, ClockSetter& setter, DeviceServerLog* log);

  // Adds what port `port` received to its TimecodeLineBuffer and runs ParseTimecodeReader.
  void Append(int port, const QByteArray& bytes);
  void ParseTimecodeReader(int port);

  QByteArray TimecodeLineBuffer(int port) const;

 private:
  void SetClock(int port, int hours, int minutes, int seconds, const QByteArray& text);

  const platform::Clock& clock_;
  ClockSetter& setter_;
  DeviceServerLog* log_;
  std::array<QByteArray, kSerialPortCount + 1> buffers_;
  bool refusal_logged_ = false;
};

}  // namespace devserver
