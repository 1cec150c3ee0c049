#pragma once

// A Modbus RTU GPI box on the far end of a pseudo-terminal pair. It cuts what arrives into
// 8-byte request frames, checks each frame's CRC-16/MODBUS and function, records coil writes
// (function 05) and input reads (function 02), and answers a read with its input bits in the
// 7-byte reply. It can also echo coil writes as real boxes do, stay silent, or be made to send
// any bytes.

#include <QByteArray>
#include <QList>
#include <cstdint>

#include "testing/serial_device_peer.h"

namespace testing_peers {

class ModbusBoxPeer : public SerialDevicePeer {
  Q_OBJECT
 public:
  ModbusBoxPeer(const QString& path, std::uint8_t unit);

  // CRC-16/MODBUS of the bytes, low byte first (computed bit by bit, without a table).
  static QByteArray Crc(const QByteArray& bytes);
  static QByteArray WithCrc(const QByteArray& bytes) { return bytes + Crc(bytes); }

  struct CoilWrite {
    int coil;
    bool on;
    friend bool operator==(const CoilWrite&, const CoilWrite&) = default;
  };

  // Inputs 1..16 as bits 0..15.
  void SetInputs(std::uint16_t inputs) { inputs_ = inputs; }
  void SetSilent(bool silent) { silent_ = silent; }
  void SetEchoCoilWrites(bool echo) { echo_coils_ = echo; }

  // Every well-formed frame, in order; frames whose CRC, unit or function was wrong.
  const QList<QByteArray>& frames() const { return frames_; }
  const QList<QByteArray>& bad_frames() const { return bad_frames_; }
  const QList<CoilWrite>& coil_writes() const { return coil_writes_; }
  int read_requests() const { return read_requests_; }
  // The last read request's quantity of inputs.
  int read_quantity() const { return read_quantity_; }
  bool WaitForFrames(qsizetype count, int timeout_ms = 5000);

 protected:
  void OnChunk(const QByteArray& chunk) override;

 private:
  std::uint8_t unit_;
  std::uint16_t inputs_ = 0;
  bool silent_ = false;
  bool echo_coils_ = false;
  QByteArray pending_;
  QList<QByteArray> frames_;
  QList<QByteArray> bad_frames_;
  QList<CoilWrite> coil_writes_;
  int read_requests_ = 0;
  int read_quantity_ = 0;
};

}  // namespace testing_peers
