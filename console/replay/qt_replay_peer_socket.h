#pragma once

// A replay peer link's socket (wsEvsTx) on a QTcpSocket: what arrives goes to the client's
// OnData for its link.

#include <QObject>
#include <QTcpSocket>
#include <functional>

#include "console/replay/replay_peer_link.h"

namespace replay {

class QtReplayPeerSocket : public QObject, public ReplayPeerSocket {
  Q_OBJECT
 public:
  using DataSink = std::function<void(const QByteArray&)>;
  explicit QtReplayPeerSocket(DataSink on_data, QObject* parent = nullptr);

  State state() const override;
  void Connect(const QString& host, quint16 port) override;
  void Close() override;
  void Write(const QByteArray& bytes) override;

 private:
  QTcpSocket socket_;
  DataSink on_data_;
};

}  // namespace replay
