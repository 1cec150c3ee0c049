// The GPI box's serial line: a run of whole replies as the box sends them, each with what may
// stand in front of it (stray bytes, copies of it cut short or with a byte changed), cut into
// reads at fuzzed points, some followed by a quiet poll interval (what is held is given up).
// Every byte of a reply is drawn from the input over its whole range: unit, function (reads,
// writes, exceptions), byte count, data, exception code; the CRC is made to fit.
//
// The framer reads the stream: every reply that no disturbance touches is read exactly once, in
// order, and nothing else is, but where the format cannot tell: a reply's length of bytes from a
// place that starts none of the run's replies whose CRC happens to hold (a disturbance that is
// itself a whole reply, or one made up with the reply's own bytes) may be read in its place, and
// a quiet interval gives up the reply it falls in. Each place is checked at most once, and the
// held bytes never reach the longest frame. Every reply read goes to the input handling: only a
// 7-byte answer with a good CRC that differs from the last one used counts, and only a read-inputs
// answer changes inputs 1..16 and runs the input handling. Answers handed to the check directly
// first, most with a CRC put right, reach its checks past the CRC too.

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/devices/gpi_devices.h"
#include "console/devices/gpi_inputs.h"
#include "console/devices/modbus.h"
#include "console/devices/modbus_reply_framer.h"
#include "console/foundation/settings_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/read_as_expected.h"
#include "platform/gpio.h"

namespace {

using devices::ModbusReplyFramer;

QByteArray WithCrc(const devices::ModbusCrcTable& crc, QByteArray bytes) {
  return bytes + devices::ModbusCrc16(crc, bytes);
}

struct Slot {
  QByteArray reply;
  qsizetype front = 0;  // where what stands in front of it starts
  qsizetype begin = 0;
  qsizetype end = 0;
  bool touched = false;     // it may be read otherwise, or not at all
  bool before_any = false;  // what stands in front may read as replies
};

QByteArray DrawReply(const devices::ModbusCrcTable& crc, fuzz::FuzzInput& input,
                     const std::vector<Slot>& run) {
  const std::uint8_t kind = input.Byte() % 4;
  if (kind == 3 && !run.empty()) return run.back().reply;
  QByteArray bytes(1, static_cast<char>(input.Byte()));  // the unit
  if (kind == 1) {
    const char writes[] = {0x05, 0x06, 0x0F, 0x10};
    bytes += writes[input.Byte() % 4];
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(input.Byte());
  } else if (kind == 2) {
    bytes += static_cast<char>(input.Byte() | 0x80);  // an exception and its code
    bytes += static_cast<char>(input.Byte());
  } else {
    bytes += static_cast<char>(1 + input.Byte() % 4);
    const int count = input.IntInRange(0, ModbusReplyFramer::kMaxFrame - 5);
    bytes += static_cast<char>(count);
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(input.Byte());
  }
  return WithCrc(crc, bytes);
}

// Whether a reply with a good CRC stands at `at`, and how long it is.
qsizetype GoodReplyAt(const devices::ModbusCrcTable& crc, const QByteArray& stream, qsizetype at) {
  const qsizetype length = ModbusReplyFramer::ReplyLengthAt(stream, at);
  if (length <= 0 || at + length > stream.size()) return 0;
  const QByteArrayView frame = QByteArrayView(stream).sliced(at, length);
  return devices::ModbusCrc16(crc, frame.first(length - 2)) == frame.last(2) ? length : 0;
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

  fuzz::FuzzInput input(data, size);
  for (int direct = input.IntInRange(0, 7); direct > 0; --direct) {
    const std::uint8_t how = input.Byte();
    QByteArray reply = fuzz::ToByteArray(input.Chunk());
    if ((how & 1) != 0 && reply.size() == devices::kModbusInputReplySize) {
      reply.replace(5, 2, devices::ModbusCrc16(crc, QByteArrayView(reply).first(5)));
    }
    parse(reply);
  }

  // The run, and what stands in front of each reply.
  QByteArray stream;
  std::vector<Slot> run;
  for (int replies = input.IntInRange(1, 24); replies > 0; --replies) {
    Slot slot;
    slot.reply = DrawReply(crc, input, run);
    slot.front = stream.size();
    const std::uint8_t disturbances = input.Byte();
    if (disturbances & 0x01) {
      for (int bytes = input.IntInRange(1, 16); bytes > 0; --bytes) {
        stream += static_cast<char>(input.Byte());
      }
    }
    for (int copies = (disturbances >> 1) & 3; copies > 0; --copies) {
      QByteArray copy = slot.reply.first(input.IntInRange(1, slot.reply.size() - 1));
      if (disturbances & 0x08) {
        const int at = input.IntInRange(0, static_cast<int>(copy.size()) - 1);
        copy[at] = static_cast<char>(input.Byte());
      }
      stream += copy;
    }
    slot.begin = stream.size();
    stream += slot.reply;
    slot.end = stream.size();
    run.push_back(std::move(slot));
  }
  // The reads, each perhaps followed by a quiet poll interval.
  std::vector<std::pair<qsizetype, bool>> reads;
  for (qsizetype at = 0; at < stream.size();) {
    const std::uint8_t length = input.Byte();
    at = length == 0 ? stream.size() : std::min(stream.size(), at + length);
    reads.emplace_back(at, (input.Byte() & 0xE0) == 0xE0);
  }

  // What the format cannot tell: a quiet interval inside a reply, and a good CRC from a place
  // that starts none of the run's replies, unless a reply of the run read whole ends within it
  // first (and so clears it away).
  for (const auto& [end, quiet] : reads) {
    for (Slot& slot : run) {
      if (quiet && end > slot.begin && end < slot.end) slot.touched = true;
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (qsizetype at = 0; at < stream.size(); ++at) {
      const auto starts = [at](const Slot& slot) { return slot.begin == at; };
      if (std::any_of(run.begin(), run.end(), starts)) continue;
      const qsizetype length = GoodReplyAt(crc, stream, at);
      if (length == 0) continue;
      const qsizetype end = at + length;
      const auto clears = [at, end](const Slot& slot) {
        return !slot.touched && slot.end > at && slot.end < end;
      };
      if (std::any_of(run.begin(), run.end(), clears)) continue;
      for (Slot& slot : run) {
        if (at >= slot.front && at < slot.begin) slot.before_any = true;
        if (slot.begin < end && at < slot.end && (end < slot.end || at < slot.begin)) {
          slot.touched = true;
        }
      }
    }
  }

  ModbusReplyFramer framer(crc);
  std::vector<QByteArray> read;
  qsizetype at = 0;
  for (const auto& [end, quiet] : reads) {
    for (QByteArray& reply : framer.Append(QByteArrayView(stream).sliced(at, end - at))) {
      FUZZ_CHECK(ModbusReplyFramer::ReplyLengthAt(reply, 0) == reply.size());
      read.push_back(std::move(reply));
    }
    FUZZ_CHECK(framer.Held() < ModbusReplyFramer::kMaxFrame);
    at = end;
    if (quiet) framer.Clear();
  }
  FUZZ_CHECK(framer.Checked() <= stream.size());

  std::vector<const QByteArray*> expected;
  for (const Slot& slot : run) {
    if (slot.before_any) expected.push_back(nullptr);
    expected.push_back(slot.touched ? nullptr : &slot.reply);
  }
  FUZZ_CHECK(fuzz::ReadAsExpected(expected, read));
  for (const QByteArray& reply : read) parse(reply);
  return 0;
}
