#pragma once

// The device-server sockets: one UDP socket per configured network card, bound to the card's
// address on the device-server port (891 unless the composition picks another, as tests do).
// Each row of the device-server queue sends from its card's socket, and what arrives on a
// socket is handed on with the card it came in on, so replies are matched per card.

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <functional>
#include <memory>

#include "console/devices/device_server_link.h"

namespace devices {

class UdpDeviceTransport : public QObject, public DeviceServerTransport {
  Q_OBJECT
 public:
  using Receiver = std::function<void(int network_card, const QHostAddress& source, quint16 port,
                                      const QByteArray& datagram)>;

  // `card_addresses` 1..4: the local address of each network card (empty: no card).
  UdpDeviceTransport(const std::array<QString, 5>& card_addresses,
                     quint16 local_port = kDeviceServerLocalPort);

  // Binds the socket of every card with an address. False when any bind failed; each failure
  // is described in `error` and kept in BindError (SocketAddressNotAvailableError for an address
  // that is not on this machine).
  bool Bind(QString* error = nullptr);
  // Binds one card only (the start-up binds card by card).
  bool BindCard(int network_card, QString* error = nullptr);

  bool Send(int network_card, const QString& host, quint16 port,
            const QByteArray& datagram) override;

  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  quint16 LocalPort(int network_card) const;
  bool IsBound(int network_card) const { return LocalPort(network_card) != 0; }
  // Why the card's last bind failed; UnknownSocketError while bound or never tried.
  QAbstractSocket::SocketError BindError(int network_card) const;

 private:
  void ReadPending(int network_card);

  std::array<QString, 5> card_addresses_;
  quint16 local_port_;
  std::array<std::unique_ptr<QUdpSocket>, 5> sockets_;  // cards 1..4
  std::array<QAbstractSocket::SocketError, 5> bind_errors_;
  Receiver receiver_;
};

}  // namespace devices
