/*
 * Serial chunks collect in pending_, are cut into 8-byte requests and sorted into frames_ or
 * bad_frames_; only accepted frames change the counters or get an answer.
 */
#include "testing/modbus_box_peer.h"

#include "testing/loopback_peer.h"

namespace testing_peers {

ModbusBoxPeer::ModbusBoxPeer(const QString& path, std::uint8_t unit)
    : SerialDevicePeer(path), unit_(unit) {}

QByteArray ModbusBoxPeer::Crc(const QByteArray& bytes) {
  std::uint16_t crc = 0xFFFF;
  for (char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      // Bits leave at the low end. With a first byte of 0x01, crc goes from 0xFFFF to 0xFFFE, then
      // 0x7FFF, then 0x3FFF ^ 0xA001 = 0x9FFE.
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                      : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  QByteArray result(2, '\0');
  result[0] = static_cast<char>(crc & 0xFF);
  result[1] = static_cast<char>(crc >> 8);
  return result;
}

bool ModbusBoxPeer::WaitForFrames(qsizetype count, int timeout_ms) {
  return WaitUntil([&] { return frames_.size() + bad_frames_.size() >= count; }, timeout_ms);
}

void ModbusBoxPeer::OnChunk(const QByteArray& chunk) {
  pending_ += chunk;
  // An incomplete frame stays for the next chunk: 11 bytes give one frame and leave 3.
  while (pending_.size() >= 8) {
    const QByteArray frame = pending_.left(8);
    pending_.remove(0, 8);
    const auto function = static_cast<std::uint8_t>(frame[1]);
    // The address's high byte must be 0, which lets frame[3] alone serve as the coil number.
    if (static_cast<std::uint8_t>(frame[0]) != unit_ || Crc(frame.left(6)) != frame.mid(6) ||
        (function != 0x02 && function != 0x05) || frame[2] != 0) {
      bad_frames_ << frame;
      continue;
    }
    frames_ << frame;
    if (function == 0x05) {
      coil_writes_ << CoilWrite{static_cast<std::uint8_t>(frame[3]),
                                static_cast<std::uint8_t>(frame[4]) == 0xFF};
      if (echo_coils_ && !silent_) Send(frame);
      continue;
    }
    ++read_requests_;
    read_quantity_ = static_cast<std::uint8_t>(frame[4]) << 8 | static_cast<std::uint8_t>(frame[5]);
    // A silent box still records and counts the request; only the reply is withheld.
    if (silent_) continue;
    QByteArray reply(5, '\0');
    reply[0] = static_cast<char>(unit_);
    reply[1] = 0x02;
    reply[2] = 0x02;
    // Inputs 1 to 8 go in the first data byte, so 0x0102 is sent as 02 01.
    reply[3] = static_cast<char>(inputs_ & 0xFF);
    reply[4] = static_cast<char>(inputs_ >> 8);
    Send(WithCrc(reply));
  }
}

}  // namespace testing_peers
