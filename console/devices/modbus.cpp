#include "console/devices/modbus.h"

namespace devices {

void BuildModbusCrcTable(ModbusCrcTable& table) {
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i);
    for (int step = 0; step < 8; ++step) {
      const bool out = (crc & 1) != 0;
      crc = static_cast<std::uint16_t>(crc >> 1);
      if (out) crc ^= 0xA001;
    }
    table[i] = crc;
  }
}

QByteArray ModbusCrc16(const ModbusCrcTable& table, QByteArrayView bytes) {
  std::uint16_t crc = 0xFFFF;
  for (char c : bytes) {
    crc =
        static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF]);
  }
  QByteArray result(2, '\0');
  result[0] = static_cast<char>(crc & 0xFF);
  result[1] = static_cast<char>(crc >> 8);
  return result;
}

QByteArray BuildModbusCoilFrame(const ModbusCrcTable& table, std::uint8_t unit, int coil, bool on) {
  QByteArray frame(6, '\0');
  frame[0] = static_cast<char>(unit);
  frame[1] = static_cast<char>(kModbusWriteCoil);
  frame[3] = static_cast<char>(coil);
  frame[4] = static_cast<char>(on ? 0xFF : 0x00);
  return frame + ModbusCrc16(table, frame);
}

QByteArray BuildModbusReadRequest(const ModbusCrcTable& table, std::uint8_t unit) {
  QByteArray frame(6, '\0');
  frame[0] = static_cast<char>(unit);
  frame[1] = static_cast<char>(kModbusReadInputs);
  frame[4] = static_cast<char>(kModbusInputQuantity >> 8);
  frame[5] = static_cast<char>(kModbusInputQuantity & 0xFF);
  return frame + ModbusCrc16(table, frame);
}

}  // namespace devices
