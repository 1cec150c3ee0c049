#pragma once

// The device server as one object: its settings, daily log, serial engine, request handler,
// serial ports, console listeners and network-device sockets, the start-up that sets them up
// and the timers that drive them. The main window shows it; tests and benchmarks drive it
// without one.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

#include "devserver/console_listener.h"
#include "devserver/device_engine.h"
#include "devserver/device_server_log.h"
#include "devserver/device_server_settings.h"
#include "devserver/network_device_link.h"
#include "devserver/qt_serial_line.h"
#include "devserver/request_handler.h"
#include "devserver/timecode_reader.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace devserver {

class DeviceServer : public QObject {
  Q_OBJECT
 public:
  DeviceServer(const platform::DataRoot& data_root, const platform::Clock& clock,
               ClockSetter& clock_setter, QObject* parent = nullptr);
  ~DeviceServer() override;

  // "Device Server QWLX Version 4.0".
  static QString Caption();

  // The start-up: logs the start, loads the settings, sets up every serial port, binds the
  // listeners, addresses the network devices and starts the timers. Every step runs whatever
  // failed before; the last failure's message is kept in StartupErrorText. A settings file
  // that cannot be loaded ends the start-up before any port or socket is touched.
  void Start();
  // Logs "Program Closed." and stops the timers.
  void Shutdown();

  const QString& StartupErrorText() const { return startup_error_text_; }

  DeviceServerSettings& settings() { return settings_; }
  const DeviceServerSettings& settings() const { return settings_; }
  DeviceEngine& engine() { return engine_; }
  DeviceServerLog& log() { return log_; }

  // Writes the whole settings file; false with `error` when it could not be written.
  bool SaveSettings(QString* error = nullptr);

  // The bound port of card n's listener, 0 when it is not bound.
  quint16 ListenerPort(int card) const;
  SocketDeviceLink* NetworkLink(int device);
  // Serial port n as the start-up set it up, open or not; nullptr before the start-up and
  // outside 1..32.
  QtSerialLine* SerialPortLine(int port);

  // timeWS: one round of reconnection of the TCP network devices (also run every second).
  void ReconnectNetworkDevices();
  // Runs the main loop at once if it has work, else when its next step is due.
  void ScheduleMainLoop();

 private:
  void OpenSerialPorts();
  void WatchForLoss(int port, QtSerialLine& line);
  void BindListeners();
  void SetUpNetworkDevices();
  void RunMainLoop();
  void Fail(int text, int number, int advice);

  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
  DeviceServerSettings settings_;
  DeviceServerLog log_;
  TimecodeReader timecode_reader_;
  DeviceEngine engine_;
  RequestHandler handler_;
  std::unique_ptr<ConsoleAllowList> allow_list_;
  std::array<std::unique_ptr<QtSerialLine>, kSerialPortCount + 1> ports_;
  std::array<std::unique_ptr<ConsoleListener>, kCardCount + 1> listeners_;
  std::array<std::unique_ptr<SocketDeviceLink>, kNetDeviceCount + 1> links_;
  QString startup_error_text_;
  QTimer main_timer_;       // timeMAIN, run when the engine next has work
  QTimer reconnect_timer_;  // timeWS
  bool running_ = false;
};

}  // namespace devserver
