#pragma once

// The UDP listeners (ws), one per network card, on which consoles send their requests. Each
// reply goes back on the listener that took the request, to the address and port it came from.

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QUdpSocket>
#include <functional>
#include <optional>

namespace devserver {

class DeviceServerLog;

// The consoles allowed to send requests. An empty list lets everyone in; a refused address is
// logged the first time it is seen.
class ConsoleAllowList {
 public:
  ConsoleAllowList(const QStringList& addresses, DeviceServerLog* log);

  bool Allows(const QHostAddress& sender);

 private:
  QList<QHostAddress> allowed_;
  QSet<QString> refused_logged_;
  DeviceServerLog* log_;
};

class ConsoleListener : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<std::optional<QByteArray>(const QByteArray& datagram)>;

  ConsoleListener(Handler handler, ConsoleAllowList& allow_list, QObject* parent = nullptr);

  // Binds to `address`:`port` without sharing it, so a second copy of the program fails here.
  bool Bind(const QHostAddress& address, quint16 port);
  quint16 port() const { return socket_.localPort(); }
  bool bound() const { return socket_.state() == QAbstractSocket::BoundState; }

 signals:
  // A datagram was handled (whatever the answer), so the main loop may have work.
  void RequestHandled();

 private:
  void OnReadyRead();

  QUdpSocket socket_;
  Handler handler_;
  ConsoleAllowList& allow_list_;
};

}  // namespace devserver
