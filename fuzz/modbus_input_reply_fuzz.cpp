// The GPI box's serial line: what arrives is cut into replies by their own lengths, and only a
// 7-byte answer with a good CRC that differs from the last one used counts; only a read-inputs
// answer changes inputs 1..16 and runs the input handling. Most answers handed to the check
// directly get a correct CRC from the harness, so the checks after it are reached too.
//
// Whatever came before (answers, reads of the line at fuzzed points, quiet intervals), a known
// run of answers that follows is then read whole but for its first, and the held bytes never
// reach the longest frame.

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "console/devices/gpi_devices.h"
#include "console/devices/gpi_inputs.h"
#include "console/devices/modbus.h"
#include "console/devices/modbus_reply_framer.h"
#include "console/foundation/settings_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/gpio.h"

namespace {

using devices::ModbusReplyFramer;

QByteArray WithCrc(const devices::ModbusCrcTable& crc, QByteArray bytes) {
  return bytes + devices::ModbusCrc16(crc, bytes);
}

QByteArray Frame(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// What the box sends in turn: input answers, a coil echo and an exception among them.
std::vector<QByteArray> KnownRun(const devices::ModbusCrcTable& crc) {
  return {
      WithCrc(crc, Frame({0xF7, 0x02, 0x02, 0x01, 0x80})),
      WithCrc(crc, Frame({0xF7, 0x02, 0x02, 0x03, 0x00})),
      WithCrc(crc, Frame({0xF7, 0x05, 0x00, 0x03, 0xFF, 0x00})),
      WithCrc(crc, Frame({0xF7, 0x02, 0x02, 0x00, 0x02})),
      WithCrc(crc, Frame({0xF7, 0x82, 0x02})),
      WithCrc(crc, Frame({0xF7, 0x02, 0x02, 0xF7, 0x02})),
      WithCrc(crc, Frame({0xF7, 0x02, 0x02, 0x02, 0x02})),
  };
}

void CheckFramed(const devices::ModbusCrcTable& crc, const ModbusReplyFramer& framer,
                 const std::vector<QByteArray>& replies) {
  FUZZ_CHECK(framer.Held() < ModbusReplyFramer::kMaxFrame);
  for (const QByteArray& reply : replies) {
    FUZZ_CHECK(ModbusReplyFramer::ReplyLengthAt(reply, 0) == reply.size());
    FUZZ_CHECK(devices::ModbusCrc16(crc, QByteArrayView(reply).first(reply.size() - 2)) ==
               QByteArrayView(reply).last(2));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const foundation::SettingsStore settings;
  platform::NoGpioBoard board;
  station::GpiTables tables;
  int handled = 0;
  devices::GpiDevices gpi(settings, board, tables, [&handled] { ++handled; });
  devices::ModbusCrcTable crc;
  devices::BuildModbusCrcTable(crc);

  QByteArray last_used;
  auto parse = [&](const QByteArray& reply) {
    const int before = handled;
    gpi.ParseModbusInputReply(reply);
    const bool counts = reply.size() == devices::kModbusInputReplySize && reply != last_used &&
                        devices::ModbusCrc16(crc, QByteArrayView(reply).first(5)) ==
                            QByteArrayView(reply).sliced(5);
    if (counts) last_used = reply;
    const bool handles =
        counts && static_cast<std::uint8_t>(reply[1]) == devices::kModbusReadInputs;
    FUZZ_CHECK(handled == before + (handles ? 1 : 0));
    if (handles) {
      for (int n = 1; n <= 16; ++n) {
        const std::uint8_t byte = static_cast<std::uint8_t>(reply[n <= 8 ? 3 : 4]);
        FUZZ_CHECK(tables.GpiInputFlags[static_cast<std::size_t>(n)] ==
                   (((byte >> ((n - 1) % 8)) & 1) != 0));
      }
    }
  };

  ModbusReplyFramer framer(crc);
  fuzz::FuzzInput input(data, size);
  // How the known run is cut into reads: a byte's bits, from the input's first byte.
  const std::uint8_t cuts = input.Byte();
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op < 0x80) {
      // One answer straight to the check.
      QByteArray reply = fuzz::ToByteArray(input.Chunk());
      if ((op & 1) != 0 && reply.size() == devices::kModbusInputReplySize) {
        reply.replace(5, 2, devices::ModbusCrc16(crc, QByteArrayView(reply).first(5)));
      }
      parse(reply);
    } else if (op < 0xF0) {
      // One read of the line, a whole answer with its CRC put right when asked.
      QByteArray bytes = fuzz::ToByteArray(input.Bytes(op & 0x3F));
      if ((op & 0x40) != 0 && bytes.size() >= 3) {
        bytes = WithCrc(crc, bytes.left(bytes.size() - 2));
      }
      const std::vector<QByteArray> replies = framer.Append(bytes);
      CheckFramed(crc, framer, replies);
      for (const QByteArray& reply : replies) parse(reply);
    } else {
      framer.Clear();  // a quiet poll interval
    }
  }

  const std::vector<QByteArray> run = KnownRun(crc);
  QByteArray stream;
  for (const QByteArray& reply : run) stream += reply;
  std::vector<QByteArray> read;
  for (qsizetype at = 0, piece = 0; at < stream.size(); ++piece) {
    const qsizetype length = 1 + ((cuts >> (piece % 8)) & 1) * 6 + (piece % 3);
    const std::vector<QByteArray> replies = framer.Append(
        QByteArrayView(stream).sliced(at).first(std::min<qsizetype>(length, stream.size() - at)));
    CheckFramed(crc, framer, replies);
    read.insert(read.end(), replies.begin(), replies.end());
    at += length;
  }
  // The run's answers after its first are the last ones read, in order.
  FUZZ_CHECK(read.size() >= run.size() - 1);
  FUZZ_CHECK(std::equal(run.begin() + 1, run.end(),
                        read.end() - static_cast<std::ptrdiff_t>(run.size() - 1)));
  FUZZ_CHECK(framer.Held() == 0);
  for (const QByteArray& reply : read) parse(reply);
  return 0;
}
