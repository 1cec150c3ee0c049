// The reply latency of a console's VTR time request while the device server writes a router
// command to a protocol-19 router, a character every 7 ms: the whole device server over a
// loopback UDP socket and a pseudo-terminal pair. The target is under 2 ms; writing the command
// in one blocking stretch would hold the answer for up to 70 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <vector>

#include "devserver/device_server.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"

namespace {

using namespace devserver;

// Refuses every request, so a benchmark run cannot change the machine's clock.
struct NoClockSetter final : ClockSetter {
  Result SetTimeOfDay(int, int, int) override { return Result::kRefused; }
};

// Binding to port 0 lets the system pick a free port. The probe closes on return, which releases
// the number for the server; it has to be known early because it goes into the settings file.
quint16 FreePort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// The length of 4 is given because the header contains a zero byte, where a plain C string would
// end. The type and unit follow as one byte each: 1 is used below for the VTR and 2 for the
// router.
QByteArray Request(int type, int unit, const QByteArray& payload) {
  QByteArray r("1\x00\x01\x30", 4);
  r += static_cast<char>(type);
  r += static_cast<char>(unit);
  return r + payload;
}

void BM_VtrTimeRequestWhileProtocol19TakeIsWritten(benchmark::State& state) {
  if (!testing_peers::PtyPair::Available()) {
    state.SkipWithError("socat is not installed");
    return;
  }
  testing_peers::PtyPair pair;
  testing_peers::SerialDevicePeer router(pair.end_b());
  QTemporaryDir dir;
  const platform::DataRoot root(dir.path());
  const quint16 port = FreePort();
  QByteArray ini =
      "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=" + QByteArray::number(port) +
      "\r\n";
  // The other ports are switched off, so the pseudo-terminal on port 1 is the only serial line in
  // use.
  for (int n = 2; n <= kSerialPortCount; ++n) {
    ini += "[Com_Port_" + QByteArray::number(n) + "]\r\nPort_Enable=0\r\n";
  }
  ini +=
      "[Com_Port_1]\r\nPort_Enable=1\r\nDTR=0\r\nDevice_Type=2\r\nID_Number=1\r\n"
      "Protocol=19\r\n[Serial_Ports]\r\nCom_Port_1=" +
      pair.end_a().toLocal8Bit() + "\r\n";
  QFile file(root.FileBesideProgram(DeviceServerIniName()));
  if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
    state.SkipWithError("cannot write the settings");
    return;
  }
  file.close();

  platform::SystemClock clock;
  NoClockSetter setter;
  DeviceServer server(root, clock, setter);
  server.Start();
  if (!server.StartupErrorText().isEmpty()) {
    state.SkipWithError(qPrintable(server.StartupErrorText()));
    return;
  }
  // No VTR is attached, so its time is put in the cache by hand. The last byte is the sum of the
  // six before it, 0x82.
  server.engine().Vtr(1).VtrTimeCache = QByteArray("\x74\x04\x01\x02\x03\x04\x82", 7);

  QUdpSocket console;
  console.bind(QHostAddress::LocalHost, 0);
  const QByteArray time_request = Request(1, 1, QByteArray("\x61\x0C\x03\x70", 4));
  const QByteArray take =
      Request(2, 1, QByteArray("C 111000000005001200000000") + QByteArray(16, ' '));
  // Runs events until the condition holds or 5 seconds have passed. The condition is tested once
  // more at the end, so success in the last round still counts.
  const auto spin_until = [](const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
  };

  std::vector<double> latencies_ms;
  for (auto _ : state) {
    state.PauseTiming();
    // A take is being written when the request arrives.
    if (!server.engine().WritingPacedCommand(1)) {
      console.writeDatagram(take, QHostAddress::LocalHost, port);
      if (!spin_until([&] { return server.engine().WritingPacedCommand(1); })) {
        state.SkipWithError("the take never started");
        break;
      }
    }
    while (console.hasPendingDatagrams()) console.receiveDatagram();
    state.ResumeTiming();

    QElapsedTimer timer;
    timer.start();
    console.writeDatagram(time_request, QHostAddress::LocalHost, port);
    bool answered = false;
    while (!answered) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      while (console.hasPendingDatagrams()) {
        // The first six bytes are the header, type and unit, so a reply to the router command,
        // with type 2, is not taken for the answer.
        answered |=
            console.receiveDatagram().data().startsWith(time_request.left(6)) && timer.isValid();
      }
      // A request given up after a second is still recorded, and shows up in max_ms.
      if (timer.elapsed() > 1000) break;
    }
    latencies_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  if (!latencies_ms.empty()) {
    std::sort(latencies_ms.begin(), latencies_ms.end());
    // With 200 samples this is the one at index 100, the upper of the two middle values. A median
    // of 1 ms gives a share of 0.5; anything below 1 meets the target.
    state.counters["p50_ms"] = latencies_ms[latencies_ms.size() / 2];
    state.counters["max_ms"] = latencies_ms.back();
    state.counters["share_of_2ms_target"] = latencies_ms[latencies_ms.size() / 2] / 2.0;
  }
  server.Shutdown();
}
// The count is fixed so that the median and maximum always come from the same number of samples.
BENCHMARK(BM_VtrTimeRequestWhileProtocol19TakeIsWritten)->UseRealTime()->Iterations(200);

}  // namespace
