// One pass of the device server's main loop over 32 serial ports and 8 network devices, with
// in-memory lines so the figure is the engine's own cost: a pass in which nothing is due, and
// one in which every port's reply wait ends at once and every queue has a command.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "devserver/device_engine.h"
#include "devserver/device_links.h"
#include "devserver/device_server_settings.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"

namespace {

using namespace devserver;

// A line whose device has always answered: a status reply, then a time reply, in turn.
class ReadyLine final : public SerialLine {
 public:
  explicit ReadyLine(QByteArray reply) : reply_(std::move(reply)) {}
  bool IsOpen() const override { return true; }
  qint64 BytesWaiting() const override { return reply_.size(); }
  QByteArray ReadAll() override { return reply_; }
  bool Write(const QByteArray& bytes) override {
    written_ += bytes.size();
    return true;
  }

 private:
  QByteArray reply_;
  qint64 written_ = 0;
};

class NullLink final : public NetworkDeviceLink {
 public:
  bool IsConnected() const override { return true; }
  bool SendOnConnection(const QByteArray&) override { return true; }
  bool SendDatagram(const QByteArray&) override { return true; }
};

struct NoClockSetter final : ClockSetter {
  Result SetTimeOfDay(int, int, int) override { return Result::kSet; }
};

// 16 VTRs, 12 serial routers, 2 time-code readers and 2 idle ports; 8 network routers.
struct Station {
  Station() {
    for (int n = 1; n <= kSerialPortCount; ++n) {
      ComPortSettings& c = settings.Com[static_cast<std::size_t>(n)];
      c.ComEnabled = kFlagSet;
      c.ComProtocol = 1;
      if (n <= 16) {
        c.ComDeviceType = kDeviceVtr;
        c.ComDeviceId = static_cast<std::int16_t>(n);
        lines[static_cast<std::size_t>(n)] =
            std::make_unique<ReadyLine>(QByteArray("\x74\x04\x01\x02\x03\x04\x82", 7));
      } else if (n <= 28) {
        c.ComDeviceType = kDeviceRouter;
        c.ComDeviceId = static_cast<std::int16_t>(n - 16);
        lines[static_cast<std::size_t>(n)] = std::make_unique<ReadyLine>(QByteArray("\x06\x06"));
      } else if (n <= 30) {
        c.ComDeviceType = kDeviceTimecodeReader;
        lines[static_cast<std::size_t>(n)] =
            std::make_unique<ReadyLine>(QByteArray("\n12:00:00\r"));
      }
      engine.AttachSerialLine(n, lines[static_cast<std::size_t>(n)].get());
      engine.SetReplyWaitMs(n, ReplyWaitMs(c.ComDeviceType, c.ComProtocol));
    }
    for (int i = 1; i <= kNetDeviceCount; ++i) {
      settings.Net[static_cast<std::size_t>(i)] = NetDeviceSettings{
          kFlagSet, "127.0.0.1", "23", 1, kDeviceRouter, static_cast<std::int16_t>(i + 8), 1};
      engine.AttachNetworkLink(i, &link);
    }
    engine.StartAllReplyWaits();
  }

  platform::ManualClock clock;
  NoClockSetter setter;
  TimecodeReader reader{clock, setter, nullptr};
  DeviceServerSettings settings;
  DeviceEngine engine{settings, clock, reader, nullptr};
  std::array<std::unique_ptr<ReadyLine>, kSerialPortCount + 1> lines;
  NullLink link;
};

void BM_MainLoopPassNothingDue(benchmark::State& state) {
  Station station;
  station.clock.AdvanceMs(2000);
  station.engine.RunPass();  // every port now waits on its reply
  for (auto _ : state) {
    station.engine.RunPass();
    benchmark::DoNotOptimize(station.engine.NextPassDueMs());
  }
}
BENCHMARK(BM_MainLoopPassNothingDue);

void BM_MainLoopPassEverythingDue(benchmark::State& state) {
  Station station;
  const QByteArray take("\x01G@004011\x22");
  for (auto _ : state) {
    for (int unit = 1; unit <= kMaxUnit; ++unit) station.engine.QueueRouterCommand(unit, take);
    station.clock.AdvanceMs(2000);  // every reply wait is over
    station.engine.RunPass();
    benchmark::DoNotOptimize(station.engine.NextPassDueMs());
  }
}
BENCHMARK(BM_MainLoopPassEverythingDue);

}  // namespace
