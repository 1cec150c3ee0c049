// The GPI box's serial line: a run of whole replies as the box sends them, each with what may
// stand in front of it (stray bytes, copies of it cut short or with a byte changed, a poll going
// out just before it), cut into reads at fuzzed points, some followed by a poll or by a quiet
// poll interval; the line goes quiet after the last. Every byte of a reply is drawn from the input
// over its whole range: unit, function (reads, writes, exceptions), byte count, data, exception
// code; the CRC is made to fit.
//
// The framer reads the stream: every reply that no disturbance touches is read exactly once, in
// order, and nothing else is, but where the format cannot tell. A reply's length of bytes with a
// good CRC from a place that starts none of the run's replies (a disturbance that is itself a
// whole reply, or one made up with a reply's own bytes) may be read, and costs the replies it
// runs into, unless it starts inside a reply read whole or runs past a poll whose answer is a
// whole reply. That answer, from the first byte after the poll, may be read in place of a reply
// split across the poll, and a quiet interval gives up the reply it falls in. Each place is
// checked at most once, and the held bytes stay below the longest frame, or twice it while a poll
// is held. Every reply read goes to the input handling: only a 7-byte answer with a good CRC that
// differs from the last one used counts, and only a read-inputs answer changes inputs 1..16 and
// runs the input handling. Answers handed to the check directly first, most with a CRC put right,
// reach its checks past the CRC too.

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
  bool poll_before = false;  // a poll goes out just before it
  bool touched = false;      // it may be read otherwise, or not at all
  bool before_any = false;   // what stands in front may read as replies
};

enum class After { kNothing, kPoll, kQuiet };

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
    slot.poll_before = (disturbances & 0x10) != 0 && !stream.isEmpty();
    slot.begin = stream.size();
    stream += slot.reply;
    slot.end = stream.size();
    run.push_back(std::move(slot));
  }
  // The reads, each perhaps followed by a poll or a quiet poll interval; a read ends where a
  // poll goes out before a reply.
  std::vector<std::pair<qsizetype, After>> reads;
  for (qsizetype at = 0; at < stream.size();) {
    const std::uint8_t length = input.Byte();
    qsizetype end = length == 0 ? stream.size() : std::min(stream.size(), at + length);
    bool poll = false;
    for (const Slot& slot : run) {
      if (slot.poll_before && slot.begin > at && slot.begin <= end) {
        end = slot.begin;
        poll = true;
        break;
      }
    }
    const std::uint8_t after = input.Byte() & 0xE0;
    at = end;
    if (at == stream.size()) {
      reads.emplace_back(at, After::kQuiet);
    } else if (poll || after == 0xC0) {
      reads.emplace_back(at, After::kPoll);
    } else {
      reads.emplace_back(at, after == 0xE0 ? After::kQuiet : After::kNothing);
    }
  }

  // What the format cannot tell. A quiet interval inside a reply gives it up.
  for (const auto& [end, after] : reads) {
    for (Slot& slot : run) {
      if (after == After::kQuiet && end > slot.begin && end < slot.end) slot.touched = true;
    }
  }
  // A poll whose answer, from the first byte after it, is a whole reply that comes before the
  // next poll or quiet: the readings across the poll give way to it.
  std::vector<std::pair<qsizetype, qsizetype>> answered;
  for (std::size_t r = 0; r < reads.size(); ++r) {
    if (reads[r].second != After::kPoll) continue;
    const qsizetype poll = reads[r].first;
    const qsizetype length = GoodReplyAt(crc, stream, poll);
    if (length == 0) continue;
    bool whole = true;
    for (std::size_t later = r + 1; later < reads.size(); ++later) {
      if (reads[later].first >= poll + length) break;
      if (reads[later].second != After::kNothing) whole = false;
    }
    if (whole) answered.emplace_back(poll, poll + length);
  }
  // A good CRC from a place that starts none of the run's replies, unless the place lies inside
  // a reply read whole and is no poll's answer, or the reading runs past a poll's answer; what it
  // runs into may lose it, and more places may come into play.
  std::vector<std::pair<qsizetype, qsizetype>> good;
  for (qsizetype at = 0; at < stream.size(); ++at) {
    const auto starts = [at](const Slot& slot) { return slot.begin == at; };
    if (std::any_of(run.begin(), run.end(), starts)) continue;
    const qsizetype length = GoodReplyAt(crc, stream, at);
    if (length > 0) good.emplace_back(at, at + length);
  }
  for (bool more = true; more;) {
    more = false;
    for (const auto& reading : good) {
      const qsizetype at = reading.first;
      const qsizetype end = reading.second;
      const auto answers = [at](const auto& poll) { return poll.first == at; };
      const auto inside = [at](const Slot& slot) {
        return !slot.touched && slot.begin < at && at < slot.end;
      };
      const auto across = [at, end](const auto& poll) {
        return at < poll.first && poll.first < end;
      };
      if (!std::any_of(answered.begin(), answered.end(), answers) &&
          std::any_of(run.begin(), run.end(), inside)) {
        continue;
      }
      if (std::any_of(answered.begin(), answered.end(), across)) continue;
      for (Slot& slot : run) {
        if (at >= slot.front && at < slot.begin && !slot.before_any) {
          slot.before_any = true;
          more = true;
        }
        if (slot.begin < end && at < slot.end && !slot.touched) {
          slot.touched = true;
          more = true;
        }
      }
    }
  }

  ModbusReplyFramer framer(crc);
  std::vector<QByteArray> read;
  const auto hand_over = [&read](std::vector<QByteArray> replies) {
    for (QByteArray& reply : replies) {
      FUZZ_CHECK(ModbusReplyFramer::ReplyLengthAt(reply, 0) == reply.size());
      read.push_back(std::move(reply));
    }
  };
  qsizetype at = 0;
  bool polled = false;
  for (const auto& [end, after] : reads) {
    hand_over(framer.Append(QByteArrayView(stream).sliced(at, end - at)));
    FUZZ_CHECK(framer.Held() < (polled ? 2 : 1) * ModbusReplyFramer::kMaxFrame);
    at = end;
    if (after == After::kPoll) {
      hand_over(framer.PollSent());
      polled = true;
    } else if (after == After::kQuiet) {
      hand_over(framer.Quiet());
      FUZZ_CHECK(framer.Held() == 0);
      polled = false;
    }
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
