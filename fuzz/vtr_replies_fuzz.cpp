// The device server's reader of VTR replies: whatever a VTR (or a noisy line) sends on its serial
// port, cut into reads at fuzzed points, with the reply waits, idle polls and queued commands of
// the engine running between reads and consoles asking for status and time from the caches.
// Whatever arrives, each cache holds one reply of its kind, never two glued together, and a port
// holds less than one reply of what it has not yet taken. After whatever came before, a VTR that
// answers well is read again at once: of a known run of replies, all but the first (which the
// bytes before it may overlap) reach the caches.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <utility>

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

  // Status and time in turn, as an idle VTR answers its polls, each read on its own. No byte
  // but the first of each reply begins a reply the caches take, so none can begin a false one.
  void CheckRecovery(bool sony) {
    const std::array<QByteArray, 6> run = {
        WithChecksum(QByteArray("\x7B\x20\x01\x00\x00\x01", 6) + QByteArray(7, '\0')),
        WithChecksum(QByteArray("\x74\x04\x11\x20\x30\x01", 6)),
        WithChecksum(QByteArray("\x7B\x20\x01\x00\x00\x02", 6) + QByteArray(7, '\0')),
        WithChecksum(QByteArray("\x74\x04\x12\x20\x30\x01", 6)),
        WithChecksum(QByteArray("\x7B\x20\x01\x00\x00\x03", 6) + QByteArray(7, '\0')),
        WithChecksum(QByteArray("\x74\x04\x13\x20\x30\x01", 6)),
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
      line_.input += run[i];
      // Every port's reply wait is on between passes, so the next one to end reads the reply.
      // The caches are looked at before the pump goes on, as its next time poll may empty the
      // time cache of a VTR whose queued commands kept time polls away for three seconds.
      clock_.AdvanceMs(30);
      engine_.ServiceReplyWaits();
      FUZZ_CHECK(line_.input.isEmpty());
      Check();
      const devserver::VtrUnitState& vtr = engine_.Vtr(1);
      const QByteArray& cache = i % 2 == 0 ? vtr.VtrStatusCache : vtr.VtrTimeCache;
      // Only the first reply of the run may be lost to the bytes before it.
      if (!sony) {
        FUZZ_CHECK(cache.isEmpty());
      } else if (i > 0) {
        FUZZ_CHECK(cache == run[i]);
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
  rig.CheckRecovery(sony);
  return 0;
}
