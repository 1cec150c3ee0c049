#pragma once

// A serial port of the device server on QSerialPort, and the reading of the settings text
// ("baud,parity,data,stop") that the start-up applies to it.

#include <QSerialPort>
#include <QString>
#include <optional>

#include "devserver/device_links.h"

namespace devserver {

struct LineSettings {
  qint32 baud = 9600;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits data_bits = QSerialPort::Data8;
  QSerialPort::StopBits stop_bits = QSerialPort::OneStop;
  // The text asked for 1.5 stop bits, which the serial drivers here do not offer.
  bool one_and_half_stop_bits = false;
};

// The line settings of a settings text, or nullopt when a field is missing or unknown.
std::optional<LineSettings> ParseComPortSettings(const QString& text);

class QtSerialLine final : public SerialLine {
 public:
  explicit QtSerialLine(const QString& device_path);

  // Applies the line settings (two stop bits stand in for 1.5) and opens the port.
  bool Open(const LineSettings& settings);
  // False when the port has no modem-control lines (a pseudo-terminal), whose DTR and RTS
  // cannot be set and need not be.
  bool HasModemLines() const;
  bool SetDtr(bool on) { return port_.setDataTerminalReady(on); }
  bool SetRts(bool on) { return port_.setRequestToSend(on); }
  QString ErrorText() const { return port_.errorString(); }
  QSerialPort& port() { return port_; }

  bool IsOpen() const override { return port_.isOpen(); }
  qint64 BytesWaiting() const override { return port_.bytesAvailable(); }
  QByteArray ReadAll() override { return port_.readAll(); }
  bool Write(const QByteArray& bytes) override;

 private:
  QSerialPort port_;
};

}  // namespace devserver
