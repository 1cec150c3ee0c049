/*
 * Plays a VTR on a serial device: it cuts the incoming bytes into commands, records each one, and
 * answers with a prepared status, time or general reply unless silenced.
 */
#include "testing/vtr_pty_peer.h"

#include "testing/loopback_peer.h"

namespace testing_peers {

VtrPtyPeer::VtrPtyPeer(const QString& path) : SerialDevicePeer(path) {
  // A stopped VTR at 01:00:00;00 until the test says otherwise.
  status_reply_ = WithChecksum(QByteArray("\x7B\x20", 2) + QByteArray(11, '\0'));
  // BCD with the frames first, so the final 01 is the hour.
  time_reply_ = WithChecksum(QByteArray("\x74\x04\x00\x00\x00\x01", 6));
  command_reply_ = QByteArray("\x10\x01\x11", 3);
}

char VtrPtyPeer::Checksum(const QByteArray& bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<char>(sum & 0xFF);
}

QByteArray VtrPtyPeer::WithChecksum(const QByteArray& bytes) { return bytes + Checksum(bytes); }

bool VtrPtyPeer::WaitForCommands(qsizetype count, int timeout_ms) {
  return WaitUntil([&] { return commands_.size() >= count; }, timeout_ms);
}

void VtrPtyPeer::OnChunk(const QByteArray& chunk) {
  // A chunk may end inside a command or hold several, so the remainder waits here for the next
  // chunk.
  pending_ += chunk;
  // Command byte (high nibble: group, low nibble: data count), second byte, data, checksum.
  while (!pending_.isEmpty()) {
    // For 61 20 0B plus checksum, the low nibble 1 gives 2 + 1 + 1 = 4 bytes.
    const int length = 2 + (static_cast<unsigned char>(pending_[0]) & 0x0F) + 1;
    if (pending_.size() < length) return;
    const QByteArray command = pending_.left(length);
    pending_.remove(0, length);
    commands_.append(command);
    // Silence suppresses only the answer; the command is already recorded for WaitForCommands.
    if (silent_) continue;
    const auto c0 = static_cast<unsigned char>(command[0]);
    const auto c1 = static_cast<unsigned char>(command[1]);
    QByteArray reply = command_reply_;
    if (c0 == 0x61 && c1 == 0x20) reply = status_reply_;
    if (c0 == 0x61 && c1 == 0x0C) reply = time_reply_;
    if (!reply.isEmpty()) Send(reply);
  }
}

}  // namespace testing_peers
