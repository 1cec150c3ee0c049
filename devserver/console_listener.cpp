/*
 * Takes console requests from a UDP socket, drops those from senders not on the allow list, and
 * hands the rest to a handler whose answer, if there is one, goes back to the sender. Listeners
 * hold the allow list by reference, so it must outlive them.
 */
#include "devserver/console_listener.h"

#include <QNetworkDatagram>

#include "devserver/device_server_log.h"

namespace devserver {
namespace {

// The most refused addresses remembered for logging; after that nothing more is logged.
constexpr qsizetype kRefusedLogLimit = 256;

}  // namespace

ConsoleAllowList::ConsoleAllowList(const QStringList& addresses, DeviceServerLog* log) : log_(log) {
  for (const QString& text : addresses) {
    QHostAddress address;
    if (address.setAddress(text.trimmed())) {
      allowed_.append(address);
    } else if (log_ != nullptr) {
      log_->Write(
          QStringLiteral("Allowed_Consoles entry \"%1\" is not an IP address; ignored").arg(text));
    }
  }
}

bool ConsoleAllowList::Allows(const QHostAddress& sender) {
  if (allowed_.isEmpty()) return true;
  for (const QHostAddress& a : allowed_) {
    // Tolerant comparison lets an IPv4 entry match a sender reported in IPv4-mapped IPv6 form.
    if (a.isEqual(sender, QHostAddress::TolerantConversion)) return true;
  }
  const QString text = sender.toString();
  if (log_ != nullptr && !refused_logged_.contains(text) &&
      refused_logged_.size() < kRefusedLogLimit) {
    // Remembering the address keeps a console that goes on asking from filling the log.
    refused_logged_.insert(text);
    log_->Write(QStringLiteral("Request from %1 refused: not an allowed console").arg(text));
  }
  return false;
}

ConsoleListener::ConsoleListener(Handler handler, ConsoleAllowList& allow_list, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), allow_list_(allow_list) {
  connect(&socket_, &QUdpSocket::readyRead, this, &ConsoleListener::OnReadyRead);
}

bool ConsoleListener::Bind(const QHostAddress& address, quint16 port) {
  return socket_.bind(address, port, QAbstractSocket::DontShareAddress);
}

void ConsoleListener::OnReadyRead() {
  // One readyRead can stand for several datagrams, so the loop runs until the socket is empty.
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_.receiveDatagram();
    if (!datagram.isValid()) continue;
    if (!allow_list_.Allows(datagram.senderAddress())) continue;
    // No value means no reply is sent, but the signal below still fires.
    const std::optional<QByteArray> reply = handler_(datagram.data());
    if (reply) socket_.writeDatagram(*reply, datagram.senderAddress(), datagram.senderPort());
    emit RequestHandled();
  }
}

}  // namespace devserver
