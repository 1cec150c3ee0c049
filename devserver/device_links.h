#pragma once

// What the engine needs of a serial port and of a network device's socket. The program fills
// them with QSerialPort and Qt sockets; benchmarks use in-memory stand-ins.

#include <QByteArray>

namespace devserver {

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  virtual bool IsOpen() const = 0;
  // Bytes received and not yet read.
  virtual qint64 BytesWaiting() const = 0;
  virtual QByteArray ReadAll() = 0;
  // False when the port refused the bytes.
  virtual bool Write(const QByteArray& bytes) = 0;
};

class NetworkDeviceLink {
 public:
  virtual ~NetworkDeviceLink() = default;
  // True while a TCP connection to the device is up.
  virtual bool IsConnected() const = 0;
  // Sends on the TCP connection; false when it could not.
  virtual bool SendOnConnection(const QByteArray& bytes) = 0;
  // Sends one UDP datagram to the device; false when it could not.
  virtual bool SendDatagram(const QByteArray& bytes) = 0;
};

}  // namespace devserver
