#pragma once

// The picon tool's one UDP socket (wsZyrk(1)): bound to a port the system picks, so the
// server's replies come back to it.

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <functional>

#include "tools/corvel/picon_link.h"

namespace corvel {

class UdpPiconTransport : public QObject, public PiconTransport {
  Q_OBJECT
 public:
  using Receiver = std::function<void(const QByteArray&, const QHostAddress&, quint16)>;

  explicit UdpPiconTransport(QObject* parent = nullptr);

  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  bool Send(const QByteArray& datagram, const QString& address, quint16 port) override;
  quint16 local_port() const { return socket_.localPort(); }

 private:
  void OnReadyRead();

  QUdpSocket socket_;
  Receiver receiver_;
};

}  // namespace corvel
