#include "devserver/timecode_reader.h"

#include <QDateTime>

#include "console/foundation/timecode.h"
#include "devserver/device_server_log.h"

namespace devserver {
namespace {

constexpr char kLineFeed = 0x0A, kCarriageReturn = 0x0D;
constexpr qsizetype kLineLength = 10;

// Two decimal digits at `at`, or -1. The reader always sends two digits per field; anything
// else in a field means a damaged line, and a damaged line must not set the clock.
int TwoDigits(const QByteArray& line, qsizetype at) {
  const char a = line[at], b = line[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

TimecodeReader::TimecodeReader(const platform::Clock& clock, ClockSetter& setter,
                               DeviceServerLog* log)
    : clock_(clock), setter_(setter), log_(log) {}

QByteArray TimecodeReader::TimecodeLineBuffer(int port) const {
  return ValidSerialPort(port) ? buffers_[static_cast<std::size_t>(port)] : QByteArray();
}

void TimecodeReader::Append(int port, const QByteArray& bytes) {
  if (!ValidSerialPort(port)) return;
  buffers_[static_cast<std::size_t>(port)] += bytes;
  ParseTimecodeReader(port);
}

void TimecodeReader::ParseTimecodeReader(int port) {
  if (!ValidSerialPort(port)) return;
  QByteArray& buffer = buffers_[static_cast<std::size_t>(port)];
  const qsizetype last_cr = buffer.lastIndexOf(kCarriageReturn);
  if (last_cr < 0) {
    // A reader that never sends CR must not grow the buffer without end.
    if (buffer.size() > kTimecodeBufferLimit) buffer = buffer.right(kTimecodeBufferLimit);
    return;
  }
  // Only the last complete line counts; the ones before it are already stale.
  const qsizetype previous_cr = buffer.lastIndexOf(kCarriageReturn, last_cr - 1);
  const QByteArray line = buffer.mid(previous_cr + 1, last_cr - previous_cr);
  buffer.remove(0, last_cr + 1);
  if (buffer.size() > kTimecodeBufferLimit) buffer = buffer.right(kTimecodeBufferLimit);

  if (line.size() != kLineLength || line.front() != kLineFeed || line.back() != kCarriageReturn) return;
  if (line[3] != ':' || line[6] != ':') return;
  const int hours = TwoDigits(line, 1), minutes = TwoDigits(line, 4), seconds = TwoDigits(line, 7);
  if (hours < 0 || minutes < 0 || seconds < 0) return;
  if (hours > 23 || minutes > 59 || seconds > 59) return;
  // Around midnight the date of "now" is uncertain, so the clock is left alone.
  if ((hours == 0 && minutes == 0) || (hours == 23 && minutes == 59)) return;
  const QByteArray text = line.mid(1, 8);
  const QByteArray pc_text =
      foundation::LocalWallClock(clock_).time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
  if (pc_text == text) return;
  SetClock(port, hours, minutes, seconds, text);
}

void TimecodeReader::SetClock(int port, int hours, int minutes, int seconds,
                              const QByteArray& text) {
  const ClockSetter::Result result = setter_.SetTimeOfDay(hours, minutes, seconds);
  const QString time = QString::fromLatin1(text);
  if (result == ClockSetter::Result::kSet) {
    refusal_logged_ = false;
    if (log_) {
      log_->Write(QStringLiteral("PC clock set to %1 from the time-code reader on port %2")
                      .arg(time)
                      .arg(port));
    }
    return;
  }
  // A PC that may not change its clock refuses every second; once is enough to say so.
  if (refusal_logged_ || !log_) return;
  refusal_logged_ = true;
  log_->Write(
      result == ClockSetter::Result::kRefused
          ? QStringLiteral("PC clock not set to %1: the program may not change the "
                           "system time (it needs CAP_SYS_TIME)")
                .arg(time)
          : QStringLiteral("PC clock not set to %1: the system refused the time").arg(time));
}

}  // namespace devserver
