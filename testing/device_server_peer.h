#pragma once

// A scripted device server on loopback UDP, answering the console's device requests the way the
// real one does, from caches it is told to hold: each datagram is answered at once, to its
// sender, with the request's first six bytes followed by
// - for a VTR time sense (61 0C): 74, the held time code byte and 4 BCD bytes, or 74 FF;
// - for a VTR status sense (61 20): 7B 20 and the held status bytes, or nothing more;
// - for any other VTR command and a router take ("C..."): the acknowledge 10 01;
// - for any other router payload: no reply at all.
// It can also stay silent or drop a number of requests, and it records every datagram.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/loopback_peer.h"

namespace testing_peers {

class DeviceServerPeer : public QObject {
  Q_OBJECT
 public:
  // Binds `address` (127.0.0.1 unless given) on a port the system picks.
  explicit DeviceServerPeer(const QHostAddress& address = QHostAddress::LocalHost);

  quint16 port() const { return socket_.localPort(); }
  QHostAddress address() const { return socket_.localAddress(); }

  // The caches of VTR unit 1..16.
  void SetVtrStatus(int unit, const QByteArray& status_bytes);
  void SetVtrTime(int unit, const QByteArray& bcd_time, std::uint8_t time_code = 0x04);
  void ClearVtrTime(int unit);

  void SetSilent(bool silent) { silent_ = silent; }
  // The next `count` requests are recorded but not answered.
  void DropNext(int count) { drop_next_ = count; }

  const std::vector<Datagram>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  bool WaitForDatagrams(std::size_t count, int timeout_ms = 5000);
  std::int64_t replies_sent() const { return replies_sent_; }

  // The reply the peer gives to `request` (empty: none), without sending it.
  QByteArray ReplyTo(const QByteArray& request) const;

 private:
  void OnReadyRead();

  struct Vtr {
    std::optional<QByteArray> status;
    std::optional<QByteArray> time;
    std::uint8_t time_code = 0x04;
  };

  QUdpSocket socket_;
  std::array<Vtr, 17> vtrs_;
  std::vector<Datagram> received_;
  bool silent_ = false;
  int drop_next_ = 0;
  std::int64_t replies_sent_ = 0;
};

}  // namespace testing_peers
