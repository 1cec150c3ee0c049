#pragma once

// The Modbus RTU frames of the GPI box on its serial line: write single coil (function 05) for
// the outputs, read discrete inputs (function 02) for the inputs, each ending in its
// CRC-16/MODBUS, low byte first.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace devices {

// Entry i is i put through eight steps of the reflected polynomial A001h.
using ModbusCrcTable = std::array<std::uint16_t, 256>;

void BuildModbusCrcTable(ModbusCrcTable& table);

// Two bytes: the CRC's low byte, then its high byte (initial value FFFFh, no final XOR).
QByteArray ModbusCrc16(const ModbusCrcTable& table, QByteArrayView bytes);

inline constexpr std::uint8_t kModbusReadInputs = 0x02;
inline constexpr std::uint8_t kModbusWriteCoil = 0x05;
inline constexpr int kModbusInputReplySize = 7;
// The console asks for 15 inputs and reads the answer as two bytes of 16.
inline constexpr std::uint16_t kModbusInputQuantity = 0x000F;

// unit, 05, 00, coil, FF or 00, 00, CRC low, CRC high.
QByteArray BuildModbusCoilFrame(const ModbusCrcTable& table, std::uint8_t unit, int coil, bool on);
// unit, 02, 00 00 (first input), 00 0F (quantity), CRC low, CRC high.
QByteArray BuildModbusReadRequest(const ModbusCrcTable& table, std::uint8_t unit);

}  // namespace devices
