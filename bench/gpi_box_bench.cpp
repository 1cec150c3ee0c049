// The GPI box's reader on the console's thread: a megabyte of bytes that look like the starts of
// Modbus replies (read and write answers, exceptions, long byte counts), then a good answer, read
// a byte at a time and in larger reads. Each place is checked once, however the line cuts the
// bytes: the cost per megabyte stays that of a few CRCs a byte.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cstdint>

#include "console/devices/modbus.h"
#include "console/devices/modbus_reply_framer.h"

namespace {

QByteArray LookAlikes(const devices::ModbusCrcTable& crc) {
  // Units and functions that start replies of 5 to 256 bytes, most with a bad CRC.
  const char kinds[] = {'\xF7', '\x02', '\x08', '\x83', '\x05', '\x10', '\x04', '\xFB'};
  QByteArray bytes(1 << 20, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = kinds[(i * 7 + i / 3) % 8];
  const QByteArray answer("\xF7\x02\x02\x34\x12", 5);
  return bytes + answer + devices::ModbusCrc16(crc, answer);
}

void BM_ModbusRepliesFromLookAlikes(benchmark::State& state) {
  devices::ModbusCrcTable crc{};
  devices::BuildModbusCrcTable(crc);
  const QByteArray bytes = LookAlikes(crc);
  const qsizetype read = state.range(0);
  std::int64_t replies = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    devices::ModbusReplyFramer framer(crc);
    for (qsizetype at = 0; at < bytes.size(); at += read) {
      replies += static_cast<std::int64_t>(
          framer.Append(QByteArrayView(bytes).sliced(at, std::min(read, bytes.size() - at)))
              .size());
    }
    benchmark::DoNotOptimize(replies);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const double iterations = static_cast<double>(state.iterations());
  if (iterations > 0) state.counters["ms_per_MB"] = spent.count() / iterations;
}
// Reads of 1 byte (a slow line read as it comes), 8 bytes and 4 KB.
BENCHMARK(BM_ModbusRepliesFromLookAlikes)->Arg(1)->Arg(8)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
