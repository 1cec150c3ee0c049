// The device server's reader of VTR replies: whatever a VTR (or a noisy line) sends on its serial
// port, cut into reads at fuzzed points, with the reply waits, idle polls and queued commands of
// the engine running between reads and consoles asking for status and time from the caches.
// Whatever arrives, each cache holds one reply of its kind, never two glued together.

#include <QByteArray>
#include <cstdint>
#include <utility>

#include "devserver/devserver_test_support.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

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
  Rig rig(input.Bool() ? 1 : 2);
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
  return 0;
}
