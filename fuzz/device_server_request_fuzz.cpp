// The device server's side of the consoles' datagrams: each datagram handled as the server
// handles one from an allowed console (VTR status and time from the caches, queued VTR commands,
// router takes for serial and network routers), and the time-code reader's serial bytes cut into
// reads at fuzzed points. A serial and a network router and a time-code port are configured, so
// the takes reach the protocols' command builders. Any bytes give a reply or none, never a crash.

#include <QByteArray>
#include <cstdint>

#include "devserver/devserver_test_support.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

class Rig : protected devserver_test::EngineRig {
 public:
  explicit Rig(int router_protocol) {
    using namespace devserver;
    settings_.Com[1] = ComPortSettings{kFlagSet, 6,
                                       4,        1,
                                       2,        kFlagSet,
                                       0,        kDeviceRouter,
                                       1,        static_cast<std::int16_t>(router_protocol)};
    settings_.Net[1] = NetDeviceSettings{kFlagSet, "127.0.0.1", "23", 1, kDeviceRouter, 2, 4};
  }
  void Handle(const QByteArray& datagram) { handler_.Handle(datagram); }
  void TimeCode(int port, const QByteArray& bytes) {
    reader_.Append(port, bytes);
    clock_.AdvanceMs(40);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Rig rig(input.IntInRange(0, 24));
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const QByteArray bytes = fuzz::ToByteArray(input.Chunk());
    if ((op & 0x80) != 0) {
      rig.TimeCode(1 + (op & 7), bytes);
    } else {
      rig.Handle(bytes);
    }
  }
  return 0;
}
