#pragma once

// The listening side of a TCP service on the station's network cards: one listener per card
// with an address, and the accepted connections on numbered slots. A peer outside the allow
// list, or one that finds every slot taken or the connection cap reached, is closed at once.
// A new connection takes the first free slot. Bytes received on a slot are gathered in its
// buffer and handed to the owner, who takes the whole messages it finds there and leaves the
// rest to wait for the next arrival.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace foundation {

struct TcpListenerOptions {
  quint16 port = 0;
  // Hosts that may connect; empty lets everyone in.
  std::vector<QHostAddress> allowed_hosts;
  int first_slot = 1;
  int last_slot = 1;
  // At most this many connections at a time (kept within the slot range).
  int max_connections = 1;
};

struct ListenFailure {
  int card = 0;
  QString error;
};

class TcpListener : public QObject {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(int slot, const QString& peer)> accepted;
    // A peer outside the allow list was closed.
    std::function<void(const QString& peer)> refused;
    // A peer that found no free slot was closed.
    std::function<void(const QString& peer)> full;
    // Bytes arrived: `buffer` holds everything received on the slot and not yet taken; the
    // handler removes what it used.
    std::function<void(int slot, QByteArray& buffer)> received;
    // The peer closed the connection.
    std::function<void(int slot)> closed;
    // An error other than the peer's close ended the connection.
    std::function<void(int slot, const QString& error)> failed;
  };

  explicit TcpListener(TcpListenerOptions options, QObject* parent = nullptr);
  ~TcpListener() override;

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // The port the next Listen uses (0: one the system picks).
  void SetPort(quint16 port) { options_.port = port; }

  // Listens on every card 1..4 with a non-empty address; returns one entry per card that could
  // not listen, the others listening all the same.
  std::vector<ListenFailure> Listen(const std::array<QString, 5>& card_addresses);
  // Stops listening and drops every connection; no handler is called.
  void Close();

  // Port of card 1..4's listener; 0 when it does not listen.
  quint16 ListeningPort(int card) const;
  // The slot holds a connection (which may be closing).
  bool HasConnection(int slot) const;
  bool IsConnected(int slot) const;
  // The highest slot taken so far (first_slot - 1 before the first connection).
  int HighestSlot() const { return highest_slot_; }
  int ConnectionCount() const;
  // Sends on a connected slot; anything else is dropped.
  void Send(int slot, const QByteArray& bytes);
  // Takes whatever waits in the slot's buffer.
  QByteArray TakeBuffered(int slot);

 private:
  struct Listener {
    QHostAddress address;
    std::unique_ptr<QTcpServer> server;
  };
  struct Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
  };

  bool StartListening(Listener& listener, QString* error);
  void OnNewConnection(QTcpServer* server);
  int FreeSlot();
  bool Allowed(const QHostAddress& peer) const;
  void OnReadyRead(int slot);
  void OnDisconnected(int slot);
  void OnError(int slot, QAbstractSocket::SocketError error);
  void Drop(int slot);

  TcpListenerOptions options_;
  Handlers handlers_;
  std::array<Listener, 5> listeners_;  // cards 1..4
  // Indexed by slot; sized once so a handler's buffer stays where it is.
  std::vector<Connection> connections_;
  int highest_slot_ = 0;
};

}  // namespace foundation
