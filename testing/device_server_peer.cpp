#include "testing/device_server_peer.h"

#include <QNetworkDatagram>

namespace testing_peers {

DeviceServerPeer::DeviceServerPeer(const QHostAddress& address) {
  socket_.bind(address, 0);
  connect(&socket_, &QUdpSocket::readyRead, this, &DeviceServerPeer::OnReadyRead);
}

void DeviceServerPeer::SetVtrStatus(int unit, const QByteArray& status_bytes) {
  if (unit >= 1 && unit <= 16) vtrs_[static_cast<size_t>(unit)].status = status_bytes;
}

void DeviceServerPeer::SetVtrTime(int unit, const QByteArray& bcd_time, std::uint8_t time_code) {
  if (unit < 1 || unit > 16) return;
  vtrs_[static_cast<size_t>(unit)].time = bcd_time;
  vtrs_[static_cast<size_t>(unit)].time_code = time_code;
}

void DeviceServerPeer::ClearVtrTime(int unit) {
  if (unit >= 1 && unit <= 16) vtrs_[static_cast<size_t>(unit)].time.reset();
}

bool DeviceServerPeer::WaitForDatagrams(std::size_t count, int timeout_ms) {
  return WaitUntil([&] { return received_.size() >= count; }, timeout_ms);
}

QByteArray DeviceServerPeer::ReplyTo(const QByteArray& request) const {
  if (request.size() < 7 || request[0] != '1') return {};
  const QByteArray head = request.left(6);
  const QByteArray payload = request.mid(6);
  const int type = static_cast<std::uint8_t>(request[4]);
  const int unit = static_cast<std::uint8_t>(request[5]);
  if (type == 2) return payload.startsWith('C') ? head + QByteArray("\x10\x01", 2) : QByteArray();
  if (type != 1) return {};
  const Vtr* vtr = unit >= 1 && unit <= 16 ? &vtrs_[static_cast<size_t>(unit)] : nullptr;
  if (payload.startsWith(QByteArray("\x61\x0C", 2))) {
    if (vtr == nullptr || !vtr->time) return head + QByteArray("\x74\xFF", 2);
    return head + QByteArray(1, '\x74') + QByteArray(1, static_cast<char>(vtr->time_code)) +
           *vtr->time;
  }
  if (payload.startsWith(QByteArray("\x61\x20", 2))) {
    if (vtr == nullptr || !vtr->status) return head;
    return head + QByteArray("\x7B\x20", 2) + *vtr->status;
  }
  return head + QByteArray("\x10\x01", 2);
}

void DeviceServerPeer::OnReadyRead() {
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram();
    Datagram got{d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort())};
    received_.push_back(got);
    if (silent_) continue;
    if (drop_next_ > 0) {
      --drop_next_;
      continue;
    }
    const QByteArray reply = ReplyTo(got.data);
    if (reply.isEmpty()) continue;
    socket_.writeDatagram(reply, got.sender, got.sender_port);
    ++replies_sent_;
  }
}

}  // namespace testing_peers
