#pragma once

// The MOS link to a gateway: an outgoing connection on which the console asks for the
// configuration, the running orders and each running order's stories, and an incoming one on
// which the gateway pushes changes. Two one-second ticks supervise the sockets; the outgoing
// tick also sends one running-order request at a time and, ten quiet ticks later, the
// registration for notifications. Every arrival on the outgoing side restarts its tick.
//
// Both ends of a test fit on one host: the port the console listens on may differ from the one
// it connects to (by default both are NMG_PORT). Only the gateway's host (NMG_IP) may connect,
// one connection at a time.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>

#include "console/newsroom/mos_message.h"
#include "console/newsroom/mos_store.h"
#include "console/newsroom/news_link_context.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace newsroom {

inline constexpr std::int64_t kMosTickMs = 1000;

struct MosLinkOptions {
  QHostAddress listen_address = QHostAddress::Any;
  // 0: listen on NMG_PORT.
  quint16 listen_port = 0;
};

// The numeric value of NMG_PORT (its leading digits); 0 when it has none or does not fit.
quint16 MosPortNumber(const QString& text);

class MosLink : public QObject {
  Q_OBJECT
 public:
  MosLink(NewsLinkContext context, const platform::Clock& clock, const platform::DataRoot& data,
          MosLinkOptions options, LinkLogSink log, QObject* parent = nullptr);
  ~MosLink() override;

  MosStore& Store() { return store_; }
  const MosStore& Store() const { return store_; }

  // Runs the ticks that are due by the clock.
  void Service();
  std::int64_t NextDueMs() const { return std::min(next_in_due_, next_out_due_); }
  void TickIn();
  void TickOut();

  std::uint8_t RegisterCountdown() const { return register_countdown_; }
  bool OutConnected() const { return out_.state() == QAbstractSocket::ConnectedState; }
  bool InConnected() const;
  bool InListening() const { return in_server_.isListening(); }
  quint16 InListeningPort() const { return in_server_.serverPort(); }
  // The bytes of the incoming connection not yet read as messages.
  qsizetype InBuffered() const { return in_buffer_.Buffered(); }

  // Handles one whole message as if it arrived on that connection.
  void HandleInMessage(const QString& message);
  void HandleOutMessage(const QString& message);

  // The log files of the day: "C:\MOS LOGS\yyyymmdd_Out.TXT" and "_In.TXT".
  QString OutLogPath() const;
  QString InLogPath() const;

 signals:
  void RundownNamesChanged();

 private:
  bool SettingsComplete() const;
  quint16 ListenPort() const;
  void SendOut(const QString& body);
  void SendIn(const QString& body);
  void WriteLog(bool out, const QString& message, bool sent);
  void OnOutConnected();
  void OnOutReadyRead();
  void OnOutDisconnected();
  void OnNewInConnection();
  void OnInReadyRead();
  // Logs and handles messages read on the outgoing or the incoming connection.
  void ReadOut(const QStringList& messages);
  void ReadIn(const QStringList& messages);
  bool FromGateway(const QHostAddress& peer) const;

  NewsLinkContext context_;
  const platform::Clock& clock_;
  const platform::DataRoot& data_;
  MosLinkOptions options_;
  LinkLogSink log_;
  MosStore store_;

  QTcpSocket out_;
  bool out_failed_ = false;
  QTcpServer in_server_;
  QPointer<QTcpSocket> in_;
  bool in_failed_ = false;
  MosReceiveBuffer out_buffer_;
  MosReceiveBuffer in_buffer_;
  std::uint8_t register_countdown_ = 10;
  std::int64_t next_in_due_ = 0;
  std::int64_t next_out_due_ = 0;
};

}  // namespace newsroom
