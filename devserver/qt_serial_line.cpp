#include "devserver/qt_serial_line.h"

#include <sys/ioctl.h>

#include <QStringList>

#include "devserver/device_engine.h"
#include "devserver/device_server_settings.h"

namespace devserver {

// A late reply of the longest kind and the next one fit, and so does all that the fastest rate
// of the settings carries between two reads of a VTR port (see kSerialReadBufferBytes).
static_assert(kSerialReadBufferBytes >= 2 * SonyReplyLength(0x0F));
static_assert(kSerialReadBufferBytes * 1000 > ComBaudTable.back() / 10 * (2 * 30 + 1));

std::optional<LineSettings> ParseComPortSettings(const QString& text) {
  const QStringList f = text.split(u',');
  if (f.size() != 4) return std::nullopt;
  LineSettings s;
  bool ok = false;
  s.baud = f[0].toInt(&ok);
  if (!ok || s.baud <= 0) return std::nullopt;
  if (f[1] == QStringLiteral("e")) {
    s.parity = QSerialPort::EvenParity;
  } else if (f[1] == QStringLiteral("n")) {
    s.parity = QSerialPort::NoParity;
  } else if (f[1] == QStringLiteral("o")) {
    s.parity = QSerialPort::OddParity;
  } else {
    return std::nullopt;
  }
  const int data = f[2].toInt(&ok);
  if (!ok || data < 5 || data > 8) return std::nullopt;
  s.data_bits = static_cast<QSerialPort::DataBits>(data);
  if (f[3] == QStringLiteral("1")) {
    s.stop_bits = QSerialPort::OneStop;
  } else if (f[3] == QStringLiteral("1.5")) {
    s.stop_bits = QSerialPort::TwoStop;
    s.one_and_half_stop_bits = true;
  } else if (f[3] == QStringLiteral("2")) {
    s.stop_bits = QSerialPort::TwoStop;
  } else {
    return std::nullopt;
  }
  return s;
}

QtSerialLine::QtSerialLine(const QString& device_path) : port_(device_path) {}

bool QtSerialLine::Open(const LineSettings& settings) {
  // Set before opening, so a rate the adapter refuses fails the open itself.
  port_.setBaudRate(settings.baud);
  port_.setParity(settings.parity);
  port_.setDataBits(settings.data_bits);
  port_.setStopBits(settings.stop_bits);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.setReadBufferSize(kSerialReadBufferBytes);
  if (!port_.open(QIODevice::ReadWrite)) return false;
  if (port_.baudRate() != settings.baud) {
    port_.close();
    return false;
  }
  return true;
}

bool QtSerialLine::HasModemLines() const {
  if (!port_.isOpen()) return false;
  int bits = 0;
  return ::ioctl(static_cast<int>(port_.handle()), TIOCMGET, &bits) == 0;
}

bool QtSerialLine::Write(const QByteArray& bytes) {
  if (!port_.isOpen()) return false;
  if (port_.write(bytes) != bytes.size()) return false;
  // Out now rather than at the next turn of the event loop: the reply wait starts now.
  port_.flush();
  return true;
}

}  // namespace devserver
