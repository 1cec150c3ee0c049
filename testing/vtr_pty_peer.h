#pragma once

// A VTR speaking the Sony 9-pin protocol on the far end of a pseudo-terminal pair. It cuts the
// incoming bytes into commands by their length nibble and answers each one as scripted: the
// status sense with its status reply, the current-time sense with its time reply, any other
// command with an acknowledge. It can fall silent, like a VTR that is switched off.

#include <QByteArray>
#include <QList>

#include "testing/serial_device_peer.h"

namespace testing_peers {

class VtrPtyPeer : public SerialDevicePeer {
  Q_OBJECT
 public:
  explicit VtrPtyPeer(const QString& path);

  // The low eight bits of the sum of the bytes: the 9-pin checksum.
  static char Checksum(const QByteArray& bytes);
  // A 9-pin message with its checksum appended.
  static QByteArray WithChecksum(const QByteArray& bytes);

  // The replies; an empty reply sends nothing for that command.
  void SetStatusReply(const QByteArray& reply) { status_reply_ = reply; }
  void SetTimeReply(const QByteArray& reply) { time_reply_ = reply; }
  void SetCommandReply(const QByteArray& reply) { command_reply_ = reply; }
  void SetSilent(bool silent) { silent_ = silent; }

  // Every complete command received, checksum included, in order.
  const QList<QByteArray>& commands() const { return commands_; }
  bool WaitForCommands(qsizetype count, int timeout_ms = 5000);

 protected:
  void OnChunk(const QByteArray& chunk) override;

 private:
  QByteArray pending_;
  QList<QByteArray> commands_;
  QByteArray status_reply_;
  QByteArray time_reply_;
  QByteArray command_reply_;
  bool silent_ = false;
};

}  // namespace testing_peers
