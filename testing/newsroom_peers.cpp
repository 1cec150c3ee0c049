/*
 * Builds link frames byte by byte and plays the remote ends over loopback sockets. Both peers
 * append whatever arrives to a buffer from socket signals, and their waits run the event loop
 * until that buffer holds enough. The gateway has two independent channels: "out" is the latest
 * client of its own server, "in" is a socket it opens itself. Messages are not stored as they come
 * but decoded and split from the raw bytes on each query.
 */
#include "testing/newsroom_peers.h"

#include <QCoreApplication>

namespace testing_peers {

namespace {

QByteArray BigEndian16(int value) {
  QByteArray b(2, '\0');
  b[0] = static_cast<char>((value >> 8) & 0xFF);
  b[1] = static_cast<char>(value & 0xFF);
  return b;
}

// Text outside a message is skipped, and a message whose "</mos>" has not arrived is left out, so
// callers count complete ones only. The 6 is the length of "</mos>". The closing bracket in
// "<mos>" keeps the search from stopping at "<mosID>".
QStringList SplitMessages(const QString& text) {
  QStringList messages;
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf(QStringLiteral("<mos>"), from);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QStringLiteral("</mos>"), open);
    if (close < 0) break;
    messages << text.mid(open, close + 6 - open);
    from = close + 6;
  }
  return messages;
}

// The bytes 00 3C become "<". An odd last byte is ignored, as its other half may still be on the
// way. The unsigned casts keep bytes from 0x80 up from being sign-extended into the high half.
QString DecodeBigEndian(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size() / 2);
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    text.append(QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                            static_cast<unsigned char>(bytes[i + 1]))));
  }
  return text;
}

}  // namespace

// Cutting first keeps the padding count from going negative: "ab" at width 4 gets two NULs,
// "abcdef" becomes "abcd" and gets none.
QByteArray FixedId(const QByteArray& text, int width) {
  QByteArray id = text.left(width);
  id.append(QByteArray(width - id.size(), '\0'));
  return id;
}

QByteArray INewsClientFrame(char letter, const QByteArray& id_a, const QByteArray& id_b,
                            const QByteArray& id_c, const QByteArray& payload) {
  // The length covers the payload alone, not the header: a 3-byte payload starts the frame with 00
  // 03.
  QByteArray frame = BigEndian16(static_cast<int>(payload.size()));
  frame.append('%');
  frame.append(letter);
  frame.append(FixedId(id_a, 4));
  frame.append(FixedId(id_b, 4));
  frame.append(FixedId(id_c, 4));
  frame.append(payload);
  return frame;
}

QByteArray LinkText(const QString& text, bool wide) {
  QByteArray bytes;
  if (wide) {
    for (QChar c : text) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
  } else {
    bytes = text.toLatin1();
  }
  // The prefix counts bytes, not characters, and is big-endian even though wide text is
  // little-endian: "AB" gives 00 04 41 00 42 00 when wide, 00 02 41 42 otherwise.
  return BigEndian16(static_cast<int>(bytes.size())) + bytes;
}

QByteArray KtrxClientFrame(const QByteArray& tag, char command, const QByteArray& story_id,
                           const QByteArray& previous_id, const QByteArray& payload) {
  // Here too the length leaves out the header, which adds up as 2 + 4 + 1 + 1 + 16 + 16 = 40
  // bytes.
  QByteArray frame = BigEndian16(static_cast<int>(payload.size()));
  frame.append(FixedId(tag, 4));
  frame.append('\x01');
  frame.append(command);
  frame.append(FixedId(story_id, 16));
  frame.append(FixedId(previous_id, 16));
  frame.append(payload);
  return frame;
}

NewsroomClient::NewsroomClient() {
  connect(&socket_, &QTcpSocket::readyRead, this, [this] { received_ += socket_.readAll(); });
  // A disconnect from either side raises this flag; Connect lowers it before each attempt.
  connect(&socket_, &QTcpSocket::disconnected, this, [this] { closed_by_peer_ = true; });
}

bool NewsroomClient::Connect(quint16 port, int timeout_ms) {
  closed_by_peer_ = false;
  socket_.connectToHost(QHostAddress::LocalHost, port);
  return WaitUntil([this] { return IsConnected(); }, timeout_ms);
}

void NewsroomClient::Send(const QByteArray& bytes) {
  socket_.write(bytes);
  // Hands the bytes to the system now instead of when the event loop next runs, which is what lets
  // SendInPieces keep its pieces apart.
  socket_.flush();
}

// Cut points are offsets from the start of `bytes` and must ascend: "abcdef" with {2, 5} goes out
// as "ab", "cde" and "f".
void NewsroomClient::SendInPieces(const QByteArray& bytes, const std::vector<int>& cut_points) {
  int from = 0;
  for (int cut : cut_points) {
    Send(bytes.mid(from, cut - from));
    from = cut;
    // Give the console a chance to read the piece on its own.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Send(bytes.mid(from));
}

bool NewsroomClient::WaitForBytes(qsizetype count, int timeout_ms) {
  return WaitUntil([this, count] { return received_.size() >= count; }, timeout_ms);
}

QByteArray NewsroomClient::Take(qsizetype count, int timeout_ms) {
  // All or nothing: on a timeout the result is empty and the bytes that did arrive stay in
  // received_ for a later call.
  if (!WaitForBytes(count, timeout_ms)) return {};
  QByteArray taken = received_.left(count);
  received_.remove(0, count);
  return taken;
}

void NewsroomClient::Close() {
  socket_.disconnectFromHost();
  // The disconnect may already be complete here, and waiting on an unconnected socket is an error
  // in Qt.
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(1000);
}

bool NewsroomClient::WaitClosedByPeer(int timeout_ms) {
  return WaitUntil([this] { return closed_by_peer_; }, timeout_ms);
}

MosGatewayPeer::MosGatewayPeer() = default;

bool MosGatewayPeer::ConnectToConsole(quint16 port, int timeout_ms) {
  // A repeated call replaces the connection. The old socket is deleted later by the event loop,
  // and clearing the buffer makes InMessages start afresh with the new one.
  if (in_) in_->deleteLater();
  in_ = new QTcpSocket(this);
  in_received_.clear();
  connect(in_, &QTcpSocket::readyRead, this, [this] {
    if (in_) in_received_ += in_->readAll();
  });
  in_->connectToHost(QHostAddress::LocalHost, port);
  return WaitUntil([this] { return InConnected(); }, timeout_ms);
}

QByteArray MosGatewayPeer::Encode(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() >> 8));
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
  }
  return bytes;
}

QString MosGatewayPeer::Wrap(const QString& body) {
  return QStringLiteral("<mos>\r\n<mosID>CONSOLE</mosID>\r\n<ncsID>GATEWAY</ncsID>\r\n") + body +
         QStringLiteral("\r\n</mos>\r\n");
}

void MosGatewayPeer::SendOnOut(const QString& body) { SendRawOnOut(Encode(Wrap(body))); }

void MosGatewayPeer::SendOnIn(const QString& body) { SendRawOnIn(Encode(Wrap(body))); }

void MosGatewayPeer::SendRawOnIn(const QByteArray& bytes) {
  if (!in_) return;
  in_->write(bytes);
  in_->flush();
}

void MosGatewayPeer::SendRawOnOut(const QByteArray& bytes) {
  // With no connection yet the index is -1, which TcpPeer ignores when sending or disconnecting
  // and answers with an empty array when reading.
  server_.SendTo(server_.client_count() - 1, bytes);
}

void MosGatewayPeer::CloseOut() { server_.Disconnect(server_.client_count() - 1); }

QStringList MosGatewayPeer::OutMessages() const {
  return SplitMessages(DecodeBigEndian(server_.ReceivedFrom(server_.client_count() - 1)));
}

QStringList MosGatewayPeer::InMessages() const {
  return SplitMessages(DecodeBigEndian(in_received_));
}

bool MosGatewayPeer::WaitForOutMessages(int count, int timeout_ms) {
  // `count` is the total on the latest connection, not the number still to come; after a
  // reconnection it starts again from zero.
  return WaitUntil([this, count] { return OutMessages().size() >= count; }, timeout_ms);
}

bool MosGatewayPeer::WaitForInMessages(int count, int timeout_ms) {
  return WaitUntil([this, count] { return InMessages().size() >= count; }, timeout_ms);
}

void MosGatewayPeer::CloseIn() {
  if (!in_) return;
  in_->disconnectFromHost();
}

}  // namespace testing_peers
