#pragma once

// The knob's commands as the console sends them: server channels through the server link's
// queues, VTRs and routers through the device-server client; and the knob port's input as the
// readers take it.

#include <QSerialPort>
#include <cstdint>
#include <vector>

#include "console/devices/device_server_link.h"
#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_readers.h"
#include "console/serverlink/server_link.h"

namespace platform {
class Clock;
}

namespace devices {

class LinkKnobCommands : public KnobCommandSink {
 public:
  LinkKnobCommands(serverlink::ServerLink& link, DeviceServerLink& devices)
      : link_(link), devices_(devices) {}
  void SendChannelCommand(int channel, const QByteArray& command, int tag, bool urgent) override {
    link_.SendChannelCommand(channel, command, tag, urgent);
  }
  void SendListChannelCommand(int channel, const QByteArray& command, int tag, bool check_id,
                              bool urgent) override {
    link_.SendListChannelCommand(channel, command, tag, check_id, urgent);
  }
  void SendDeviceServerCommand(int device_type, int index, const QByteArray& payload,
                               int tag) override {
    devices_.SendDeviceServerCommand(device_type, index, payload, tag);
  }

 private:
  serverlink::ServerLink& link_;
  DeviceServerLink& devices_;
};

// Reads the knob port; a closed port holds nothing. Each readyRead of the port marks where what
// it received ends and when on `clock` it came, as the port itself keeps no times.
class SerialKnobInput : public KnobPortInput {
 public:
  SerialKnobInput(QSerialPort& port, const platform::Clock& clock);
  ~SerialKnobInput() override;
  SerialKnobInput(const SerialKnobInput&) = delete;
  SerialKnobInput& operator=(const SerialKnobInput&) = delete;

  qint64 BytesAvailable() override { return port_.isOpen() ? port_.bytesAvailable() : 0; }
  QByteArray ReadAll() override;
  std::vector<Arrival> ReadAllAsItCame(std::int64_t now_ms) override;

 private:
  struct Mark {
    qint64 end = 0;  // in what the port holds
    std::int64_t came_ms = 0;
  };

  QSerialPort& port_;
  const platform::Clock& clock_;
  QMetaObject::Connection ready_read_;
  QMetaObject::Connection about_to_close_;
  std::vector<Mark> marks_;
};

}  // namespace devices
