#pragma once

// The knob's commands as the console sends them: server channels through the server link's
// queues, VTRs and routers through the device-server client; and the knob port's input as the
// readers take it.

#include <QSerialPort>

#include "console/devices/device_server_link.h"
#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_readers.h"
#include "console/serverlink/server_link.h"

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

// Reads the knob port; a closed port holds nothing.
class SerialKnobInput : public KnobPortInput {
 public:
  explicit SerialKnobInput(QSerialPort& port) : port_(port) {}
  qint64 BytesAvailable() override { return port_.isOpen() ? port_.bytesAvailable() : 0; }
  QByteArray ReadAll() override { return port_.isOpen() ? port_.readAll() : QByteArray(); }

 private:
  QSerialPort& port_;
};

}  // namespace devices
