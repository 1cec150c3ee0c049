#pragma once

// A serial port of the device server on QSerialPort, and the reading of the settings text
// ("baud,parity,data,stop") that the start-up applies to it.

#include <QSerialPort>
#include <QString>
#include <optional>

#include "devserver/device_links.h"

namespace devserver {

// The most a port holds of what it received and nobody has read yet; past it the port leaves
// the bytes to the system's driver until a read makes room. The fastest rate of the settings
// (256000 baud, 25.6 bytes a millisecond) carries about 1560 bytes in the longest gap between
// two reads of a VTR port (two 30 ms reply waits after a 74 20, and a pass), so the bound never
// holds back what a VTR or a time-code reader sends between reads, however fast its line; it
// only stops a port that nobody reads, or a line of noise, from growing without end.
inline constexpr qint64 kSerialReadBufferBytes = 2048;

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
