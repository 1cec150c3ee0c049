#pragma once

// Scripted newsroom peers for the console's link tests, written from the wire formats alone
// (they share no code with the console): an iNews or KTRX client that sends frames whole, in
// pieces or several per write and records the replies, frame builders for both links, and a
// MOS gateway that takes the console's outgoing connection, connects to its listening port and
// exchanges UCS-2 big-endian messages on both.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <vector>

#include "testing/loopback_peer.h"

namespace testing_peers {

// iNews frame: 16-byte header (length big-endian, '%', letter, three 4-byte IDs) and payload.
QByteArray INewsClientFrame(char letter, const QByteArray& id_a, const QByteArray& id_b,
                            const QByteArray& id_c, const QByteArray& payload = {});
// A length-prefixed text: UTF-16LE when `wide`, else Latin-1 bytes.
QByteArray LinkText(const QString& text, bool wide);
// KTRX frame: 40-byte header (length, 4-byte tag, type 1, command, two 16-byte IDs), payload.
QByteArray KtrxClientFrame(const QByteArray& tag, char command, const QByteArray& story_id,
                           const QByteArray& previous_id, const QByteArray& payload = {});
// `text` padded with NULs (or cut) to `width` bytes.
QByteArray FixedId(const QByteArray& text, int width);

// A TCP client of a console link.
class NewsroomClient : public QObject {
  Q_OBJECT
 public:
  NewsroomClient();
  bool Connect(quint16 port, int timeout_ms = 5000);
  // One write.
  void Send(const QByteArray& bytes);
  // One write per piece, the event loop running between them so each arrives on its own.
  void SendInPieces(const QByteArray& bytes, const std::vector<int>& cut_points);
  bool WaitForBytes(qsizetype count, int timeout_ms = 5000);
  // Waits for `count` bytes and takes them out of what was received.
  QByteArray Take(qsizetype count, int timeout_ms = 5000);
  const QByteArray& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  void Close();
  bool WaitClosedByPeer(int timeout_ms = 5000);
  bool IsConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

 private:
  QTcpSocket socket_;
  QByteArray received_;
  bool closed_by_peer_ = false;
};

// A scripted MOS gateway.
class MosGatewayPeer : public QObject {
  Q_OBJECT
 public:
  MosGatewayPeer();
  // The port the console's outgoing connection reaches.
  quint16 port() const { return server_.port(); }
  // Waits for the console's `count`-th outgoing connection (each reconnection is a new one);
  // the messages below are those of the latest.
  bool WaitForConsole(int count = 1, int timeout_ms = 5000) {
    return server_.WaitForClients(count, timeout_ms);
  }
  int console_connections() const { return server_.client_count(); }
  // Closes the console's latest outgoing connection from the gateway's side.
  void CloseOut();
  // Opens the gateway's connection to the console's listening port.
  bool ConnectToConsole(quint16 port, int timeout_ms = 5000);

  // Sends a message (wrapped in <mos> with the IDs) on the console's outgoing connection (as
  // the gateway's answer) or on the gateway's own connection.
  void SendOnOut(const QString& body);
  void SendOnIn(const QString& body);
  void SendRawOnIn(const QByteArray& bytes);
  void SendRawOnOut(const QByteArray& bytes);

  // Messages received so far, each from "<mos>" to "</mos>".
  QStringList OutMessages() const;
  QStringList InMessages() const;
  bool WaitForOutMessages(int count, int timeout_ms = 5000);
  bool WaitForInMessages(int count, int timeout_ms = 5000);
  void CloseIn();
  bool InConnected() const { return in_ && in_->state() == QAbstractSocket::ConnectedState; }

  static QByteArray Encode(const QString& text);
  static QString Wrap(const QString& body);

 private:
  TcpPeer server_;
  QPointer<QTcpSocket> in_;
  QByteArray in_received_;
};

}  // namespace testing_peers
