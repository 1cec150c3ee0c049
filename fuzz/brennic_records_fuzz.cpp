// What the media server sends the streamer client library outside the streams: the records of a
// transfer on a media streamer's data connection (header checks, sizes, field numbers, clip
// information, audio gaps and the end record, into the ring of slots) and the replies to the
// commands on the command link (the reply framing of ReadFromVtr and each command's checks of
// the bytes it gets back). A scripted server on loopback sends the input, so the library reads
// it through its own sockets and threads as the program does. Any bytes end in records taken,
// a streamer marked dirty or a command that fails; never a read or write outside a slot, an
// answer buffer or a record.
//
// After every run, whatever came before, the command link finds its way back: a run of job
// queries, their numbers any at all, each answered with its own number, with the disturbances the
// input chooses. One answer is cut 1 to 7 bytes short; one comes in two parts with a pause of up to
// 63 ms between them; the server sends every answer again a few milliseconds later, and its small
// sends may wait for this end's acknowledgement, so a copy comes between exchanges or inside one,
// ahead of an answer held back behind it. Every query is answered with its own answer or not at
// all, and every query but the first (which what came before may still overlap), the cut one and
// the paused one is answered within the link's reconnect time. Two things the format cannot
// tell: the copy of a cut answer gives the bytes that its length still lacks, so the cut query
// may be answered with what they make; and a copy that the server sends in the pause of the
// paused answer may make a whole reply with its first bytes, which the link takes when the rest
// comes later than it waits behind such a reply, so the paused query may be answered with that
// when a copy went out while it was asked.
//
// Headers carry a checksum that random bytes almost never match: a piece of the stream may ask
// for its first bytes to be stamped as a header of either version with a correct sum, so the
// fuzzer reaches what lies behind the check.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/media_streamer.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/zyrk_socket.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"

namespace {

using brennic::testing::DataLink;
using brennic::testing::FakeClip;
using brennic::testing::FakeMediaServer;
using brennic::testing::KeyOf;
using brennic::testing::TransferRequest;

constexpr int kReconnectMs = 1000;

brennic::StreamerTuning FastStreamer() {
  brennic::StreamerTuning t;
  t.thread_stop_wait_ms = 2000;
  t.link.start_poll_ms = 5;
  t.link.first_period_ms = 5;
  t.link.connected_period_ms = 10;
  t.link.closed_period_ms = 10;
  t.link.idle_wake_wait_ms = 10;
  t.link.repair_poll_ms = 10;
  // The server below holds a reply back behind a copy no longer than its acknowledgement delay
  // (4 ms at most), far short of what a real server's delayed acknowledgement needs: the link's
  // quiet behind a reply that may be no real one is seen well within an exchange's time.
  t.link.held_reply_ms = 25;
  t.data.readiness_slice_ms = 20;
  return t;
}

brennic::testing::RecordingRirade& Rirade() {
  static brennic::testing::RecordingRirade* rirade = [] {
    auto* r = new brennic::testing::RecordingRirade();
    r->SetProduct(brennic::kProductVersionOption, 6);  // small rings
    r->SetSetting(brennic::setting::kTimeoutMediaStreamerSocketLoop, 300);
    r->SetSetting(brennic::setting::kTimeoutMediaStreamerReadInitiate, 600);
    // A reply cut short waits this long for the rest. A broken link is repaired in a few
    // milliseconds; the reconnect time bounds the wait for it, which a loaded machine may need.
    r->SetSetting(brennic::setting::kTimeoutCommandSocketAccess, 40);
    r->SetSetting(brennic::setting::kTimeoutCommandSocketReconnect, kReconnectMs);
    return r;
  }();
  return *rirade;
}

// Stamps the first bytes of `piece` as a header of `version` whose dwords sum to zero.
void StampHeader(std::string& piece, int version) {
  const std::size_t size = version == 1 ? brennic::kHeaderSizeV1 : brennic::kHeaderSizeV0;
  if (piece.size() < size) return;
  auto* h = reinterpret_cast<std::uint8_t*>(piece.data());
  std::memcpy(h, "OSTREL", 7);
  h[7] = 0;
  brennic::WriteLe32(h + 8, static_cast<std::uint32_t>(version));
  brennic::WriteLe32(h + 12, static_cast<std::uint32_t>(size));
  const std::size_t checksum = version == 1 ? 64 : 56;
  brennic::WriteLe32(h + checksum, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < size; i += 4) sum += brennic::ReadLe32(h + i);
  brennic::WriteLe32(h + checksum, 0u - sum);
}

// The server, with one clip, and a command link to it registered as the program's first link.
// A registration that fails (a loaded machine can miss the link's reply time) raises, as it
// does to the program; such a run tries nothing.
struct Station {
  brennic::Services services{brennic::testing::TestServices(Rirade())};
  brennic::LinkContext context;
  FakeMediaServer server;
  std::unique_ptr<brennic::CZyrkSocket> link;
  int uses = 0;

  explicit Station(bool is_625) {
    server.Configure([&](brennic::testing::ServerSettings& s) { s.device_type = is_625; });
    FakeClip clip;
    clip.key = KeyOf("CLIP0001");
    clip.name = "CLIP0001";
    server.AddClip(clip);
    link = Connect();
    link->OnConnected(true);
  }
  ~Station() { link.reset(); }

  std::unique_ptr<brennic::CZyrkSocket> Connect() {
    auto made = std::make_unique<brennic::CZyrkSocket>(services, &context);
    made->SetLinkTuning(FastStreamer().link);
    made->job_poll_interval_ms = 1;
    made->job_poll_count = 3;
    made->Start(2000, u"127.0.0.1", server.command_port(), false);
    return made;
  }
};

// One station for each line standard, kept for a while: setting one up and taking it down
// costs more than most inputs. The server keeps a thread of every transfer it served, so a
// station is replaced after a number of runs. The last ones are left to the process's end, as
// the library's log outlives no static object.
Station* StationFor(bool is_625) {
  static Station* stations[2] = {nullptr, nullptr};
  Station*& station = stations[is_625 ? 1 : 0];
  if (station != nullptr && ++station->uses > 100) {
    delete station;
    station = nullptr;
  }
  if (station == nullptr) {
    try {
      station = new Station(is_625);
    } catch (const brennic::CBrennicException&) {
      return nullptr;
    }
  }
  brennic::SetVideoStandard(is_625 ? brennic::kStandard625 : brennic::kStandard525);
  return station;
}

// How the recovery run after the input's replies is disturbed.
struct RecoveryPlan {
  std::array<std::uint32_t, 6> jobs{};
  std::uint32_t cut_query = 0;  // 1 to 6, or none
  std::size_t cut_bytes = 0;
  std::uint32_t split_query = 0;  // 1 to 6, or none
  std::size_t split_at = 0;
  int split_pause_ms = 0;
  int repeat_ms = 0;     // the server's copies of its answers, this long after them (0: none)
  int ack_delay_ms = 0;  // small sends coalesced, acknowledged this long after (0: not)
};

RecoveryPlan ReadPlan(fuzz::FuzzInput& in) {
  RecoveryPlan plan;
  for (std::uint32_t& job : plan.jobs) job = in.Le32();
  const std::uint8_t cut = in.Byte();
  plan.cut_query = cut & 0x07;
  plan.cut_bytes = 1 + (cut >> 3) % 7;
  const std::uint8_t split = in.Byte();
  plan.split_query = split & 0x07;
  plan.split_at = 1 + (split >> 3) % 5;
  plan.split_pause_ms = in.Byte() & 0x3F;
  const std::uint8_t copies = in.Byte();
  plan.repeat_ms = (copies & 0x10) != 0 ? 1 + (copies & 0x0F) : 0;
  plan.ack_delay_ms = (copies & 0x20) != 0 ? 1 + (copies >> 6) : 0;
  return plan;
}

// Job queries that the server answers with their own numbers: a status query's reply is D4 B3
// and the number, a result query's D8 B4 and the number twice.
void CheckRecovery(FakeMediaServer& server, brennic::CZyrkSocket& link, const RecoveryPlan& plan) {
  const auto asked = [jobs = plan.jobs](std::uint32_t job) {
    return std::find(jobs.begin(), jobs.end(), job) != jobs.end();
  };
  const auto query_of = [jobs = plan.jobs](std::uint32_t job) {
    return 1 + static_cast<std::uint32_t>(std::find(jobs.begin(), jobs.end(), job) - jobs.begin());
  };
  server.SetResponder([=](const std::string& r) -> std::optional<std::string> {
    if (r.size() != 6 || static_cast<std::uint8_t>(r[0]) != 0xC4) return std::nullopt;
    std::uint32_t job = 0;
    for (int i = 2; i < 6; ++i) job = (job << 8) | static_cast<std::uint8_t>(r[i]);
    if (!asked(job)) return std::nullopt;
    std::string answer;
    if (static_cast<std::uint8_t>(r[1]) == 0xB3) {
      answer = std::string("\xD4\xB3", 2) + r.substr(2);
    } else if (static_cast<std::uint8_t>(r[1]) == 0xB4) {
      answer = std::string("\xD8\xB4", 2) + r.substr(2) + r.substr(2);
    } else {
      return std::nullopt;
    }
    // A number asked twice is cut in both its queries.
    if (query_of(job) == plan.cut_query) {
      answer.resize(answer.size() - std::min(plan.cut_bytes, answer.size() - 1));
    }
    return answer;
  });
  server.RepeatReplies(plan.repeat_ms);
  server.CoalesceSends(plan.ack_delay_ms);
  for (std::uint32_t k = 1; k <= 6; ++k) {
    const std::uint32_t job = plan.jobs[k - 1];
    const bool cut = query_of(job) == plan.cut_query;
    const bool may_fail = k == 1 || cut || k == plan.split_query;
    const int copies_before = server.CopiesSent();
    // A copy that the server sends while the paused answer is out may come into its pause.
    const auto may_be_other = [&] {
      return (cut && plan.repeat_ms > 0) ||
             (k == plan.split_query && server.CopiesSent() != copies_before);
    };
    if (k == plan.split_query) {
      auto since = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
      const auto pause = std::chrono::milliseconds(plan.split_pause_ms);
      server.HoldBackNextReply(plan.split_at, [since, pause] {
        const auto now = std::chrono::steady_clock::now();
        if (!*since) *since = now;
        return now - **since >= pause;
      });
    }
    // A query that fails is asked again, as a caller would, until the link's reconnect time has
    // passed: a link that does not come back within it fails the run.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReconnectMs);
    bool answered = false;
    while (true) {
      if (k % 2 == 0) {
        // The status queries go through the transport alone, which looks at no header.
        const std::vector<std::uint8_t> request = {0xC4,
                                                   0xB3,
                                                   static_cast<std::uint8_t>(job >> 24),
                                                   static_cast<std::uint8_t>(job >> 16),
                                                   static_cast<std::uint8_t>(job >> 8),
                                                   static_cast<std::uint8_t>(job)};
        std::uint8_t reply[16] = {};
        std::size_t received = 0;
        answered = link.Exchange(request, reply, sizeof(reply), &received);
        FUZZ_CHECK(received <= sizeof(reply));
        // Another query's answer, or a piece that is no whole reply: the link read bytes that
        // were not this exchange's reply.
        if (answered && !may_be_other()) {
          FUZZ_CHECK(received == 6 && reply[0] == 0xD4 && reply[1] == 0xB3);
          FUZZ_CHECK(std::equal(reply + 2, reply + 6, request.begin() + 2));
        }
      } else {
        // The result queries go through the command, which checks the reply's header.
        brennic::ClipId id;
        answered = link.QueryJobResult(job, &id);
        if (answered && !may_be_other()) {
          for (int i = 0; i < 8; ++i) {
            FUZZ_CHECK(id.bytes[i] == static_cast<std::uint8_t>(job >> (24 - 8 * (i % 4))));
          }
        }
      }
      if (answered || may_fail || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FUZZ_CHECK(answered || may_fail);
  }
  server.RepeatReplies(0);
  server.CoalesceSends(0);
  server.SetResponder(nullptr);
}

void FuzzTransfer(fuzz::FuzzInput& in, std::uint8_t choice) {
  const RecoveryPlan plan = ReadPlan(in);
  static const std::int32_t kKinds[] = {brennic::kDataKindCompressed, brennic::kDataKindAll,
                                        brennic::kDataKindAudio, brennic::kDataKindAll};
  const std::int32_t data_kind = kKinds[(choice >> 1) & 3];
  const bool fill_gaps = (choice & 0x08) != 0;
  const bool is_625 = (choice & 0x10) != 0;
  const std::uint32_t first = in.Le16();
  const std::uint32_t count = in.Byte();
  const std::uint32_t bits = in.Byte();
  const std::uint32_t channels = in.Byte() % 9;
  std::string stream;
  while (!in.empty()) {
    const std::uint8_t flag = in.Byte();
    std::string piece(in.Chunk16());
    if ((flag & 1) != 0) StampHeader(piece, (flag >> 1) & 1);
    stream += piece;
  }

  Station* const made = StationFor(is_625);
  if (made == nullptr) return;
  Station& station = *made;
  station.server.SetTransferScript([stream](const TransferRequest&, DataLink& link) {
    link.Send(stream);
    link.Close();
  });
  brennic::MediaStreamer streamer(station.services);
  brennic::MediaStreamer::OpenArgs args;
  args.host = u"127.0.0.1";
  args.data_kind = data_kind;
  args.kind = brennic::kVideoStreamer;
  args.command = station.link.get();
  args.command_port = station.server.command_port();
  args.link_context = &station.context;
  args.fill_audio_gaps = fill_gaps;
  args.tuning = FastStreamer();
  streamer.Open(args);
  streamer.SetStreamerName(u"CLIP0001");
  streamer.QueryMediaData(brennic::ClipId::FromText("CLIP0001"), first, count, bits, channels);
  // The query ends with its transfer, or the socket loop ends on what it was sent.
  station.server.WaitFor([&] { return streamer.QueryIdle() || streamer.IsDirty(); }, 700);

  // The transfer is over (or the socket loop has ended): the slots hold what a reader gets.
  for (std::size_t i = 0; i < streamer.RingSize(); ++i) {
    const brennic::StreamBuffer& slot = streamer.SlotAt(i);
    if (!slot.filled || slot.record_type == brennic::kRecordEndOfTransfer) continue;
    FUZZ_CHECK(slot.payload_size <= slot.capacity || slot.data == nullptr);
    FUZZ_CHECK(slot.ancillary_size <= slot.payload_size);
  }
  FUZZ_CHECK(streamer.Close());
  CheckRecovery(station.server, *station.link, plan);
}

void FuzzCommand(fuzz::FuzzInput& in, std::uint8_t choice) {
  const RecoveryPlan plan = ReadPlan(in);
  const std::uint8_t code = in.Byte();
  const std::uint32_t max = in.Le16();
  const std::uint32_t value = in.Le32();
  const std::string name(in.Chunk());
  // The server's replies to the command's requests, in turn; built-in answers after them.
  auto replies = std::make_shared<std::deque<std::string>>();
  auto lock = std::make_shared<std::mutex>();
  while (!in.empty()) replies->emplace_back(in.Chunk());

  Station* const station = StationFor((choice & 0x10) != 0);
  if (station == nullptr) return;
  // A link of this run's own: what a reply leaves unread stays with it.
  const std::unique_ptr<brennic::CZyrkSocket> own = station->Connect();
  station->server.SetResponder([replies, lock](const std::string&) -> std::optional<std::string> {
    std::lock_guard guard(*lock);
    if (replies->empty()) return std::nullopt;
    std::string reply = std::move(replies->front());
    replies->pop_front();
    return reply;
  });
  struct ResponderReset {
    FakeMediaServer& server;
    ~ResponderReset() { server.SetResponder(nullptr); }
  } reset{station->server};
  brennic::CZyrkSocket& link = *own;
  const brennic::ClipId id = brennic::ClipId::FromText("CLIP0001");
  switch ((choice >> 1) % 12) {
    case 0: {
      std::u16string text;
      link.QueryIdName(id, &text);
      break;
    }
    case 1: {
      bool found = false;
      std::vector<std::uint8_t> record(95);
      link.QueryIdData(id, &found, record.data());
      break;
    }
    case 2: {
      std::u16string text;
      link.QueryServerIdentity(&text);
      break;
    }
    case 3: {
      bool found = false;
      brennic::ClipId out;
      link.LookupName(std::u16string(name.begin(), name.end()), &found, &out, (code & 1) != 0);
      break;
    }
    case 4: {
      // The answer buffer exactly as large as the command says it must be (a block of its
      // own even when that is no byte at all).
      const std::size_t bytes = brennic::CVirtualRecorder::FieldOutputSize(code, max % 2048);
      const auto out = std::make_unique<std::uint8_t[]>(bytes);
      link.QueryIdField(id, code, max % 2048, out.get());
      break;
    }
    case 5: {
      bool present = false;
      std::uint32_t status = 0;
      link.QueryIdStatus(id, &present, &status);
      brennic::ClipAudio audio;
      link.QueryIdAudio(id, &audio);
      link.QueryIdValue(code, id, &status);
      break;
    }
    case 6: {
      std::uint32_t status = 0;
      link.QueryJobStatus(value, &status);
      brennic::ClipId made;
      link.QueryJobResult(value, &made);
      break;
    }
    case 7: {
      std::uint32_t mark_in = 0;
      std::uint32_t mark_out = 0;
      link.NextMark(id, value, &mark_in, &mark_out);
      break;
    }
    case 8: {
      brennic::DeviceType type;
      link.DeviceTypeRequest(&type);
      std::uint32_t length = 0;
      link.QueryMaxIdLength(&length);
      link.QueryDescriptionLimit(&length);
      break;
    }
    case 9: {
      std::uint8_t timecode[4] = {};
      link.CurrentTimeSense((code & 1) != 0 ? 4 : 1, timecode);
      break;
    }
    case 10: {
      std::uint32_t job = 0;
      link.StartTransfer(id, value, static_cast<std::uint16_t>(max), false, code, 0, 10, &job);
      link.WaitJob(job, true);
      break;
    }
    default: {
      brennic::ClipId made;
      link.CreateId(&made, value, value + max, static_cast<std::uint16_t>(max));
      break;
    }
  }
  CheckRecovery(station->server, link, plan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t choice = in.Byte();
  if ((choice & 1) == 0) {
    FuzzTransfer(in, choice);
  } else {
    FuzzCommand(in, choice);
  }
  return 0;
}
