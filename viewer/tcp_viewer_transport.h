#pragma once

// The viewer's socket wsPL: a QTcpSocket behind the client's transport seam.

#include <QObject>
#include <QTcpSocket>

#include "viewer/viewer_client.h"

namespace viewer {

class TcpViewerTransport : public QObject, public ViewerTransport {
  Q_OBJECT
 public:
  explicit TcpViewerTransport(QObject* parent = nullptr);

  LinkState State() const override;
  void Connect(const QString& host, quint16 port) override;
  void Close() override;
  void Send(const QByteArray& bytes) override;

 private:
  QTcpSocket socket_;
};

}  // namespace viewer
