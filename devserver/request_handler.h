#pragma once

// The answer to one console datagram (a device-server message): VTR status and time requests
// are answered at once from the caches, other VTR commands and router takes are queued and
// acknowledged, everything else gets no reply. The reply starts with the request's first six
// bytes, by which the console matches it to its request.

#include <QByteArray>
#include <optional>

#include "devserver/device_server_settings.h"

namespace devserver {

class DeviceEngine;
class DeviceServerLog;

// FindDeviceProtocol: the protocol of the first enabled serial port carrying that device type
// and unit, else of the first enabled network device, else 0.
int FindDeviceProtocol(const DeviceServerSettings& settings, int device_type, int unit);

inline const QByteArray& AcknowledgeReply() {
  static const QByteArray ack("\x10\x01", 2);
  return ack;
}
inline const QByteArray& NoTimeReply() {
  static const QByteArray none("\x74\xFF", 2);
  return none;
}

class RequestHandler {
 public:
  RequestHandler(const DeviceServerSettings& settings, DeviceEngine& engine, DeviceServerLog* log);

  // The reply to send back to the datagram's source, or nullopt for none.
  std::optional<QByteArray> Handle(const QByteArray& datagram);

 private:
  std::optional<QByteArray> HandleVtr(const QByteArray& echo, int tag, int unit,
                                      const QByteArray& payload);
  std::optional<QByteArray> HandleRouter(const QByteArray& echo, int unit,
                                         const QByteArray& payload);

  const DeviceServerSettings& settings_;
  DeviceEngine& engine_;
  DeviceServerLog* log_;
};

}  // namespace devserver
