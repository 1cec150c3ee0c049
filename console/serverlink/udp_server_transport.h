#pragma once

// The network side of the server link: one UDP socket per configured network card, bound to the
// card's address on a port the system picks, so a channel's datagrams leave from the card its
// settings name. Datagrams arriving on any of them go to one callback with their source.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <functional>
#include <memory>

#include "console/serverlink/server_link.h"

namespace serverlink {

class UdpServerTransport : public QObject, public ServerTransport {
  Q_OBJECT
 public:
  using Receiver =
      std::function<void(const QHostAddress& source, quint16 port, const QByteArray& datagram)>;

  // `card_addresses` 1..4: the local address of each network card (empty: not configured).
  explicit UdpServerTransport(const std::array<QString, 5>& card_addresses);

  // Binds the sockets. A card whose address cannot be bound is reported in `error` and its
  // datagrams leave from the socket of no particular card. False when any bind failed.
  bool Bind(QString* error = nullptr);

  bool Send(int network_card, const QString& host, quint16 port,
            const QByteArray& datagram) override;

  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  // The local port of a card's socket (0 for the socket of no particular card or an unbound one).
  quint16 LocalPort(int network_card) const;

 private:
  void ReadPending(QUdpSocket* socket);
  QUdpSocket* SocketFor(int network_card);

  std::array<QString, 5> card_addresses_;
  std::array<std::unique_ptr<QUdpSocket>, 5> sockets_;  // 0: any address
  Receiver receiver_;
};

}  // namespace serverlink
