// The media streamer receiving 1080-line 4:2:2-sized video records over loopback, side by side
// with a plain recv loop on a data connection of the same scripted server: bytes per second of
// a transfer and the latency of its first record. Also command exchanges per second on the
// command link. The ratio counters compare the streamer with the recv loop (target: at least
// 0.8 of its bytes per second).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/media_streamer.h"
#include "Modules/Brennic/ostrel_encoder_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace {

using namespace brennic;
using testing::DataLink;
using testing::TransferRequest;

constexpr std::size_t kPictureBytes = 1920 * 1080 * 2;
constexpr std::uint32_t kRecords = 16;

const std::string& TransferBytes() {
  static const std::string bytes = [] {
    std::string out;
    const std::string picture(kPictureBytes, '\x5A');
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      testing::VideoRecordSpec v;
      v.start_field = 2 * i;
      v.picture = picture;
      out += testing::VideoRecord(v);
    }
    return out + testing::EndRecord(1);
  }();
  return bytes;
}

// One scripted server, one registered command link and the Rirade of the process.
struct Bench {
  testing::RecordingRirade rirade;
  Services services;
  LinkContext context;
  testing::FakeMediaServer server;
  std::unique_ptr<CZyrkSocket> link;

  Bench() : services(testing::TestServices(rirade)) {
    TransferBytes();
    rirade.SetSetting(setting::kTimeoutMediaStreamerSocketLoop, 5000);
    server.SetTransferScript(
        [](const TransferRequest&, DataLink& data) { data.Send(TransferBytes()); });
    link = std::make_unique<CZyrkSocket>(services, &context);
    link->job_poll_interval_ms = 1;
    link->Start(2000, u"127.0.0.1", server.command_port(), false);
    link->OnConnected(true);
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_StreamerTransfer(benchmark::State& state) {
  Bench& b = Shared();
  MediaStreamer streamer(b.services);
  MediaStreamer::OpenArgs args;
  args.host = u"127.0.0.1";
  args.data_kind = kDataKindCompressed;
  args.command = b.link.get();
  args.command_port = b.server.command_port();
  args.link_context = &b.context;
  streamer.Open(args);
  // One transfer first, so that the slots have grown to the record size.
  for (int warm = 0; warm < 8; ++warm) {
    streamer.QueryMediaData(ClipId::FromText("BENCH001"), 0, 2 * kRecords, 16, 2);
    while (!streamer.QueryIdle() && !streamer.IsDirty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  double first_record_us = 0;
  for (auto _ : state) {
    streamer.InitForNextUse(true);
    streamer.RegisterWait(0);
    const auto start = std::chrono::steady_clock::now();
    streamer.QueryMediaData(ClipId::FromText("BENCH001"), 0, 2 * kRecords, 16, 2);
    StreamBuffer* first = streamer.TakeDelivered(5000);
    first_record_us +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (first == nullptr) state.SkipWithError("no first record");
    while (!streamer.QueryIdle() && !streamer.IsDirty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    streamer.ReleaseAllSlots();
  }
  streamer.Close();
  state.SetBytesProcessed(state.iterations() * TransferBytes().size());
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["first_record_us"] = first_record_us / state.iterations();
}
BENCHMARK(BM_StreamerTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same transfer read by a plain recv loop into one buffer.
void BM_RecvLoopTransfer(benchmark::State& state) {
  Bench& b = Shared();
  CTransactionSocket socket(b.services);
  socket.SetPort(b.server.data_port());
  socket.Connect(u"127.0.0.1");
  const int fd = socket.Handle();
  std::string buffer(1 << 20, '\0');
  double first_record_us = 0;
  const std::size_t first_bytes = 72 + kPictureBytes;
  for (auto _ : state) {
    std::uint32_t job = 0;
    const auto start = std::chrono::steady_clock::now();
    b.link->StartTransfer(ClipId::FromText("BENCH001"), socket.LocalAddress(), socket.LocalPort(),
                          false, kDataKindCompressed, 0, 2 * kRecords, &job);
    std::size_t got = 0;
    bool first_seen = false;
    while (got < TransferBytes().size()) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1000);
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) {
        if (errno == EAGAIN) continue;
        state.SkipWithError("recv failed");
        break;
      }
      got += static_cast<std::size_t>(n);
      if (!first_seen && got >= first_bytes) {
        first_seen = true;
        first_record_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
      }
    }
    b.server.WaitFor([&] { return b.server.JobStatus(job) != 0; });
  }
  state.SetBytesProcessed(state.iterations() * TransferBytes().size());
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["first_record_us"] = first_record_us / state.iterations();
}
BENCHMARK(BM_RecvLoopTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandExchange(benchmark::State& state) {
  Bench& b = Shared();
  std::uint32_t length = 0;
  for (auto _ : state) {
    if (!b.link->QueryMaxIdLength(&length)) state.SkipWithError("exchange failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandExchange)->UseRealTime();

}  // namespace
