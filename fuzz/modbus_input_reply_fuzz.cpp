// The GPI box's answers on its serial port: only a 7-byte answer with a good CRC that differs
// from the last one used counts, and only a read-inputs answer changes inputs 1..16 and runs
// the input handling. Most answers get a correct CRC from the harness, so the checks after it
// are reached too.

#include <QByteArray>
#include <cstdint>

#include "console/devices/gpi_devices.h"
#include "console/devices/gpi_inputs.h"
#include "console/devices/modbus.h"
#include "console/foundation/settings_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/gpio.h"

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
  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const bool fix_crc = input.Bool();
    QByteArray reply = fuzz::ToByteArray(input.Chunk());
    if (fix_crc && reply.size() == devices::kModbusInputReplySize) {
      reply.replace(5, 2, devices::ModbusCrc16(crc, QByteArrayView(reply).first(5)));
    }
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
  }
  return 0;
}
