// The device server's reader of VTR replies: whatever a VTR (or a noisy line) sends on its serial
// port, cut into reads at fuzzed points, with the reply waits, idle polls and queued commands of
// the engine running between reads and consoles asking for status and time from the caches.
// Whatever arrives, each cache holds one reply of its kind, never two glued together, and a port
// holds less than one reply of what it has not yet taken. After whatever came before, a VTR that
// answers well is read again at once: of a known run of replies, all but the first (which the
// bytes before it may overlap) reach the caches, one of them after a copy of it cut 1 to 7 bytes
// short, and a time look-alike whose digits are not BCD, alone or beside a reply, reaches none
// and does not count as an answer.

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "devserver/devserver_test_support.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

QByteArray WithChecksum(QByteArray bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<std::uint8_t>(c);
  return bytes + static_cast<char>(sum & 0xFF);
}

// A serial line that gives each read what the input put in since the last one.
class InputLine final : public devserver::SerialLine {
 public:
  bool IsOpen() const override { return true; }
  qint64 BytesWaiting() const override { return input.size(); }
  QByteArray ReadAll() override { return std::exchange(input, QByteArray()); }
  bool Write(const QByteArray&) override { return true; }

  QByteArray input;
};

class Rig : protected devserver_test::EngineRig {
 public:
  explicit Rig(int protocol) {
    using namespace devserver;
    settings_.Com[1].ComEnabled = kFlagSet;
    settings_.Com[1].ComDeviceType = kDeviceVtr;
    settings_.Com[1].ComDeviceId = 1;
    settings_.Com[1].ComProtocol = static_cast<std::int16_t>(protocol);
    engine_.AttachSerialLine(1, &line_);
    engine_.SetReplyWaitMs(1, 30);
    engine_.StartAllReplyWaits();
  }
  ~Rig() { engine_.AttachSerialLine(1, nullptr); }

  void Arrive(const QByteArray& bytes) { line_.input += bytes; }
  void Pass(int ms) {
    clock_.AdvanceMs(ms);
    engine_.RunPass();
  }
  // 0 status, 1 time, 2 and 3 a play command that goes out before the next poll.
  void Ask(int what) {
    const QByteArray payload = what == 0   ? devserver::StatusSensePoll()
                               : what == 1 ? devserver::TimeSensePoll()
                                           : QByteArray("\x20\x01\x21", 3);
    handler_.Handle(QByteArray("1\x00\x01\x30\x01\x01", 6) + payload);
  }
  void Check() const {
    const QByteArray& status = engine_.Vtr(1).VtrStatusCache;
    const QByteArray& time = engine_.Vtr(1).VtrTimeCache;
    FUZZ_CHECK(status.isEmpty() || status.size() == 14);
    FUZZ_CHECK(time.isEmpty() || time.size() == 7);
    FUZZ_CHECK(engine_.HeldReplyBytes(1) < devserver::kLongestCachedReply);
  }

  // Status and time in turn, as an idle VTR answers its polls, each read on its own, with two
  // disturbances in the run that `variant` chooses (see LLVMFuzzerTestOneInput). One reply comes
  // first cut 1 to 7 bytes short and then whole, as a VTR repeats a reply that was cut on the
  // line: the cut piece reaches no cache and the whole repeat does. A time look-alike that
  // passes the checksum but whose digits are not BCD comes alone or beside a reply: it reaches
  // no cache, and alone it does not count as an answer for the silent-VTR expiry. The time
  // replies carry flag bits over their digits, which must not keep them out, and status bytes
  // look like the heads of replies, which must not change how a reply in step is read.
  void CheckRecovery(bool sony, std::uint16_t variant) {
    const auto flags = static_cast<std::uint8_t>((variant >> 7) & 0x3);
    const auto time = [flags](char frames) {
      return WithChecksum(QByteArray("\x74\x04", 2) +
                          static_cast<char>(frames | ((flags & 1) ? 0x40 : 0)) +
                          static_cast<char>(0x20 | ((flags & 2) ? 0x80 : 0)) + '\x30' +
                          static_cast<char>(0x01 | ((flags & 2) ? 0xC0 : 0)));
    };
    const std::array<QByteArray, 6> run = {
        WithChecksum(QByteArray("\x7B\x20\x01\x00\x00\x01", 6) + QByteArray(7, '\0')),
        time(0x11),
        // Status bytes that look like the heads of replies.
        WithChecksum(QByteArray("\x7B\x20\x74\x04\x11\x20\x30\x01\x7B\x20\x7A\x20\x02", 13)),
        time(0x12),
        // A VTR that sends ten status bytes.
        WithChecksum(QByteArray("\x7A\x20\x7B\x20\x74\x20\x00\x00\x00\x00\x00\x03", 12)),
        time(0x13),
    };
    // What the caches hold of each: the ten status bytes in the eleven-byte form.
    std::array<QByteArray, 6> cached = run;
    cached[4][0] = static_cast<char>(0x7B);
    cached[4].insert(cached[4].size() - 1, '\0');

    const int cut_short = 1 + (variant >> 1 & 0x7) % 7;
    const std::size_t cut_reply = 1 + (variant >> 4 & 0x7) % 5;
    // The look-alike's units digit above 9, in one of its four digits.
    QByteArray digits("\x11\x20\x30\x01", 4);
    const auto bad = static_cast<std::size_t>(variant >> 9 & 0x3);
    digits[static_cast<qsizetype>(bad)] = static_cast<char>(
        (digits[static_cast<qsizetype>(bad)] & 0xF0) | (0xA + (variant >> 11 & 0x7) % 6));
    const QByteArray lookalike = WithChecksum(QByteArray("\x74\x04", 2) + digits);
    // 0 alone after the first time reply, 1 in the read of that reply, 2 in the read of the next.
    const int beside = (variant >> 14 & 0x3) % 3;

    struct Read {
      QByteArray bytes;
      int whole = -1;  // the reply of the run that this read brings whole
      bool lookalike_alone = false;
    };
    std::vector<Read> reads;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i == cut_reply) reads.push_back({run[i].left(run[i].size() - cut_short)});
      reads.push_back({run[i], static_cast<int>(i)});
      if (i == 1 && beside == 0) reads.push_back({lookalike, -1, true});
      if (i == 1 && beside == 1) reads.back().bytes += lookalike;
      if (i == 2 && beside == 2) reads.back().bytes.prepend(lookalike);
    }

    // From the run's first whole reply of a kind that must be taken (not the very first, which
    // the bytes before it may overlap), that kind's cache holds only the run's own replies.
    std::array<bool, 2> in_step = {false, false};  // status, time
    for (const Read& read : reads) {
      line_.input += read.bytes;
      const std::int64_t answered = engine_.Vtr(1).VtrLastReplyTime;
      // Every port's reply wait is on between passes, so the next one to end reads the reply.
      // The caches are looked at before the pump goes on, as its next time poll may empty the
      // time cache of a VTR whose queued commands kept time polls away for three seconds.
      clock_.AdvanceMs(30);
      engine_.ServiceReplyWaits();
      FUZZ_CHECK(line_.input.isEmpty());
      Check();
      const devserver::VtrUnitState& vtr = engine_.Vtr(1);
      const std::array<const QByteArray*, 2> caches = {&vtr.VtrStatusCache, &vtr.VtrTimeCache};
      if (!sony) {
        FUZZ_CHECK(caches[0]->isEmpty() && caches[1]->isEmpty());
      } else {
        if (read.whole > 0) {
          const std::size_t kind = static_cast<std::size_t>(read.whole % 2);
          FUZZ_CHECK(*caches[kind] == cached[static_cast<std::size_t>(read.whole)]);
          in_step[kind] = true;
        }
        for (std::size_t kind = 0; kind < 2; ++kind) {
          FUZZ_CHECK(!in_step[kind] ||
                     std::find(cached.begin(), cached.end(), *caches[kind]) != cached.end());
        }
        if (read.lookalike_alone) FUZZ_CHECK(vtr.VtrLastReplyTime == answered);
      }
      engine_.PumpSerialQueues();
    }
  }

 private:
  InputLine line_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // How the closing good run is disturbed, from the input's first and last bytes (read again,
  // not taken): the first byte's bit 0 is the protocol, the rest choose the disturbances.
  const auto variant =
      static_cast<std::uint16_t>((size > 0 ? data[0] : 0) | (size > 0 ? data[size - 1] : 0) << 8);
  fuzz::FuzzInput input(data, size);
  const bool sony = input.Bool();
  Rig rig(sony ? 1 : 2);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1:  // bytes from the VTR
        rig.Arrive(fuzz::ToByteArray(input.Chunk()));
        break;
      case 2:  // time passes: reply waits end, polls and commands go out
        rig.Pass(op & 0x3F);
        break;
      default:  // a console asks for status or time, or sends a command
        rig.Ask(op & 3);
        break;
    }
    rig.Check();
  }
  // A VTR that answers well after whatever came before; a port of another protocol keeps none.
  rig.CheckRecovery(sony, variant);
  return 0;
}
