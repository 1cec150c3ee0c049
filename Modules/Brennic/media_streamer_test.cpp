/*
 * Runs MediaStreamer against a scripted media server over loopback sockets. A test gives the
 * server a script that sends records for a transfer request, opens a streamer, queues a query, and
 * then inspects the ring slots, the dirty state and the recorded log lines. Transfers proceed in
 * the background, so results are read after a wait on the server or the streamer. The streamers
 * opened through the fixture share one command link, and the expected ring sizes depend on the
 * global video standard, which the fixture puts back after each test.
 */
#include "Modules/Brennic/media_streamer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/ostrel_encoder_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

using testing::AudioRecord;
using testing::AudioRecordSpec;
using testing::ClipInfoPayload;
using testing::ClipInfoRecord;
using testing::DataLink;
using testing::EndRecord;
using testing::FakeClip;
using testing::FakeMediaServer;
using testing::KeyOf;
using testing::TransferRequest;
using testing::VideoRecord;
using testing::VideoRecordSpec;

// Shortens the polls and waits so that tests finish quickly. The fixture passes the link part to
// the shared command link, and Open passes the whole set to the streamer. The 2000 ms thread stop
// wait is longer than the 1500 ms the stalled-peer test allows for Close, so a Close that uses up
// the wait fails that test.
StreamerTuning FastStreamer() {
  StreamerTuning t;
  t.thread_stop_wait_ms = 2000;
  t.link.start_poll_ms = 5;
  t.link.first_period_ms = 5;
  t.link.closed_period_ms = 10;
  t.link.idle_wake_wait_ms = 10;
  t.link.repair_poll_ms = 10;
  t.data.readiness_slice_ms = 20;
  return t;
}

// Video records of two fields each over the requested range, then the end record.
std::string VideoTransfer(const TransferRequest& r, std::uint32_t extra_past_end = 0) {
  std::string out;
  // Start fields are relative to the transfer, while the picture letter comes from the absolute
  // field, so a slot can be checked by its field number alone: first 20 and f 4 give field 24 and
  // the letter 'y'.
  for (std::uint32_t f = 0; f < r.count + extra_past_end; f += 2) {
    VideoRecordSpec v;
    v.start_field = f;
    v.picture = std::string(100, static_cast<char>('a' + (r.first + f) % 26));
    out += VideoRecord(v);
  }
  return out + EndRecord(1);
}

// googletest builds a new fixture for each test, so settings, log lines and transfers do not carry
// over from one to the next. The video standard is global and does, hence the reset in the
// destructor.
class MediaStreamerTest : public ::testing::Test {
 protected:
  MediaStreamerTest() : services_(testing::TestServices(rirade_)) {
    rirade_.SetProduct(kProductVersionOption, 6);  // small rings
    rirade_.SetSetting(setting::kTimeoutMediaStreamerSocketLoop, 500);
    rirade_.SetSetting(setting::kTimeoutMediaStreamerReadInitiate, 2000);
    FakeClip clip;
    clip.key = KeyOf("CLIP0001");
    clip.name = "CLIP0001";
    server_.AddClip(clip);
    link_ = std::make_unique<CZyrkSocket>(services_, &context_);
    // The tuning and the poll interval are set before Start, so the link runs with them from the
    // beginning.
    link_->SetLinkTuning(FastStreamer().link);
    link_->job_poll_interval_ms = 1;
    link_->Start(2000, u"127.0.0.1", server_.command_port(), false);
    link_->OnConnected(true);
  }
  ~MediaStreamerTest() override {
    // A test that closed and reset its streamer leaves null here; otherwise this is where a clean
    // Close is checked.
    if (streamer_ != nullptr) {
      EXPECT_TRUE(streamer_->Close());
    }
    // Without this, the tests that follow one that chose 625 lines would see other ring sizes.
    SetVideoStandard(kStandard525);
  }

  // Replaces the current streamer, so a reference from an earlier call dangles afterwards. The
  // streamer borrows link_ and context_ and does not own them. The name set at the end appears in
  // the log lines that the dirty tests match word for word.
  MediaStreamer& Open(std::int32_t data_kind, std::int32_t kind = kVideoStreamer,
                      bool fill_gaps = true) {
    streamer_ = std::make_unique<MediaStreamer>(services_);
    MediaStreamer::OpenArgs args;
    args.host = u"127.0.0.1";
    args.data_kind = data_kind;
    args.kind = kind;
    args.command = link_.get();
    args.command_port = server_.command_port();
    args.link_context = &context_;
    args.fill_audio_gaps = fill_gaps;
    args.tuning = FastStreamer();
    streamer_->Open(args);
    streamer_->SetStreamerName(u"CLIP0001");
    return *streamer_;
  }

  // Queues a query and waits until its transfer is over (or the streamer gave up).
  void Query(std::uint32_t first, std::uint32_t count, std::uint32_t bits = 16,
             std::uint32_t channels = 2) {
    // Counted before the query is queued, so that an earlier transfer is not taken for the new
    // one.
    const std::size_t before = server_.Transfers().size();
    streamer_->QueryMediaData(ClipId::FromText("CLIP0001"), first, count, bits, channels);
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks.
    ASSERT_TRUE(server_.WaitFor([&] { return server_.Transfers().size() > before; }));
    const std::uint32_t job = server_.Transfers().back().job;
    // A finished job is not enough, since the streamer may still be storing records, so it must be
    // idle too. A dirty streamer may not become idle, so that also ends the wait.
    ASSERT_TRUE(server_.WaitFor([&] {
      return (server_.JobStatus(job) != 0 && streamer_->QueryIdle()) || streamer_->IsDirty();
    }));
  }

  // Returns pointers into the live ring, valid while streamer_ exists. They are sorted by field
  // number so that tests can index them without knowing which slot a record landed in.
  std::vector<StreamBuffer*> SlotsOfType(std::int32_t type) {
    std::vector<StreamBuffer*> out;
    for (std::size_t i = 0; i < streamer_->RingSize(); ++i) {
      StreamBuffer& s = streamer_->SlotAt(i);
      if (s.record_type == type) out.push_back(&s);
    }
    std::sort(out.begin(), out.end(),
              [](StreamBuffer* a, StreamBuffer* b) { return a->field_number < b->field_number; });
    return out;
  }

  // Members are destroyed in reverse order: the streamer goes before the link it borrows, and both
  // go before the server, the context and the services they were given. rirade_ comes first
  // because services_ is built from it.
  testing::RecordingRirade rirade_;
  Services services_;
  LinkContext context_;
  FakeMediaServer server_;
  std::unique_ptr<CZyrkSocket> link_;
  std::unique_ptr<MediaStreamer> streamer_;
};

TEST_F(MediaStreamerTest, RingSizesAndCapacities) {
  struct Case {
    std::int32_t data_kind;
    std::int32_t kind;
    std::int32_t standard;
    std::size_t ring;
  };
  const Case cases[] = {
      {36, kAudioStreamer, kStandard525, 30},  {36, kAudioStreamer, kStandard625, 150},
      {6, kVideoStreamer, kStandard525, 240},  {34, kPiconStreamer, kStandard525, 60},
      {34, kRenderStreamer, kStandard525, 60}, {34, kVideoStreamer, kStandard525, 120}};
  for (const Case& c : cases) {
    // Set before Open because the ring size follows the standard: the audio streamer expects 30
    // slots under 525 lines and 150 under 625.
    SetVideoStandard(c.standard);
    MediaStreamer& s = Open(c.data_kind, c.kind);
    EXPECT_EQ(s.RingSize(), c.ring);
    EXPECT_EQ(s.SlotAt(0).capacity, 20480u) << "product version 6";
    EXPECT_EQ(s.SlotAt(0).field_number, kEmptyFieldNumber);
    EXPECT_EQ(s.SlotAt(0).record_type, kEmptyRecordType);
    EXPECT_TRUE(streamer_->Close());
    streamer_.reset();
  }
}

TEST_F(MediaStreamerTest, QueryBecomesATransferWhoseRecordsFillTheRing) {
  server_.SetTransferScript([](const TransferRequest& r, DataLink& link) {
    link.Send(VideoTransfer(r, 4));  // two frames past the range are dropped
  });
  MediaStreamer& s = Open(kDataKindCompressed);
  // The wait is registered before the query, so the record for field 24 (first field 20 plus start
  // field 4) cannot arrive unnoticed.
  s.RegisterWait(24);
  s.QueryMediaData(ClipId::FromText("CLIP0001"), 20, 10, 16, 2);
  StreamBuffer* delivered = s.TakeDelivered(2000);
  ASSERT_NE(delivered, nullptr);
  EXPECT_EQ(delivered->field_number, 24);
  EXPECT_TRUE(delivered->in_use);
  s.ReleaseAllSlots();
  // The delivered slot proves that the first transfer had reached the server, so the helper counts
  // it as earlier and waits for the second one.
  Query(20, 10);

  const auto transfers = server_.Transfers();
  ASSERT_EQ(transfers.size(), 2u);
  EXPECT_EQ(transfers[0].first, 20u);
  EXPECT_EQ(transfers[0].count, 10u);
  EXPECT_EQ(transfers[0].flags, 0x80 + 34) << "flag 0 and the data kind";
  // The request carries the address and port of the streamer's own data socket, which tells the
  // server where to send the records.
  EXPECT_EQ(transfers[0].address, s.DataSocket().LocalAddress());
  EXPECT_EQ(transfers[0].port, s.DataSocket().LocalPort());

  const auto videos = SlotsOfType(kRecordVideo);
  // Two transfers of five frames each; the frames at 30 and 32 never stay.
  ASSERT_EQ(videos.size(), 10u);
  // The second transfer does not replace the slots of the first, so each field from 20 to 28 is
  // present twice.
  EXPECT_EQ(videos.front()->field_number, 20);
  EXPECT_EQ(videos.back()->field_number, 28);
  for (StreamBuffer* v : videos) {
    EXPECT_LT(v->field_number, 30);
    EXPECT_EQ(v->payload_size, 100u);
    EXPECT_EQ(v->field_count, 2u);
    // Matches the letter from VideoTransfer: field 28 gives 28 % 26 = 2, the letter 'c'.
    EXPECT_EQ(v->data[0], 'a' + v->field_number % 26);
    EXPECT_EQ(v->clip_id, ClipId::FromText("CLIP0001"));
  }
  EXPECT_FALSE(s.IsDirty());
}

TEST_F(MediaStreamerTest, AudioGapsAndShortRecordsBecomeSilence) {
  server_.SetTransferScript([](const TransferRequest&, DataLink& link) {
    AudioRecordSpec a;
    // At the default 16 bits this is 500 samples per channel, far fewer than real audio has in ten
    // fields, so received units are easy to tell from the silence made by the streamer.
    a.bytes_per_channel = 1000;
    a.start_field = 0;
    link.Send(AudioRecord(a));  // 0..9
    a.start_field = 17;         // 7 fields missing from 10
    link.Send(AudioRecord(a));  // 17..26
    a.start_field = 30;
    a.field_count = 4;  // a short version-1 record
    link.Send(AudioRecord(a));
    link.Send(EndRecord(1));  // the tail up to 60 is missing
  });
  MediaStreamer& s = Open(kDataKindAudio, kAudioStreamer);
  // Asks for 24 bits while the records carry 16, which shows that the filled gaps take their
  // format from the query.
  Query(0, 60, 24, 2);
  const auto audio = SlotsOfType(kRecordAudio);
  std::vector<std::pair<std::int32_t, std::uint32_t>> fields;
  for (StreamBuffer* a : audio) fields.push_back({a->field_number, a->field_count});
  // The gap 10..16 is one silent piece to the unit boundary, the gap 27..29 another; the short
  // record at 30 becomes a silent unit; the tail 40..59 is filled at the end of the transfer.
  const std::vector<std::pair<std::int32_t, std::uint32_t>> expected = {
      {0, 10}, {10, 10}, {17, 10}, {27, 3}, {30, 10}, {40, 10}, {50, 10}};
  // An ASSERT, because the checks below index audio[1] to audio[4].
  ASSERT_EQ(fields, expected);
  const StreamBuffer* gap = audio[1];
  EXPECT_EQ(gap->bits_per_sample, 24u);
  // Silence is sized for 48 kHz at 59.94 fields a second: ten fields make 48000 * 10 / 59.94 =
  // 8008 samples.
  EXPECT_EQ(gap->samples_per_channel, 8008u);
  EXPECT_TRUE(IsValidHeader72(gap->header.data()));
  // Three fields make 2402.4 samples, cut to 2402.
  EXPECT_EQ(audio[3]->samples_per_channel, 2402u);
  EXPECT_EQ(audio[4]->data[0], 0) << "the short record's samples are silence";
  // The encoder's default payload starts with byte 1, so it cannot be mistaken for silence.
  EXPECT_EQ(audio[2]->data[0], 1) << "received samples stay";
  EXPECT_EQ(audio[2]->samples_per_channel, 500u);
  // The rate is worked out from the record itself: ten fields of 12012 ticks at 720000 ticks a
  // second hold 500 samples, which gives 2997 a second.
  EXPECT_EQ(audio[2]->sample_rate, 2997u);
  EXPECT_FALSE(s.IsDirty());
}

TEST_F(MediaStreamerTest, ClipInformationSetsFieldOrderRateAndName) {
  server_.SetTransferScript([](const TransferRequest& r, DataLink& link) {
    // This record and the end record have version 0 headers and the video record has version 1, so
    // the streamer must take the header size from each record.
    link.Send(ClipInfoRecord(0, ClipInfoPayload("NEWSCLIP9", true, true)));
    VideoRecordSpec v;
    v.start_field = 0;
    v.field_count = 1;
    v.version = 1;
    v.is_50hz = true;
    v.picture = "x";
    link.Send(VideoRecord(v));
    link.Send(EndRecord(0));
    (void)r;
  });
  MediaStreamer& s = Open(kDataKindAll);
  Query(4, 2);
  EXPECT_TRUE(s.TopFieldFirst());
  const auto infos = SlotsOfType(kRecordClipInfo);
  ASSERT_EQ(infos.size(), 1u);
  // The nine-character name is expected to yield the id of its first eight characters.
  EXPECT_EQ(infos[0]->clip_id, ClipId::FromText("NEWSCLIP"));
  EXPECT_TRUE(infos[0]->is_50hz);
  const auto videos = SlotsOfType(kRecordVideo);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_TRUE(videos[0]->is_50hz);
  // Start field 0 of the transfer plus the first queried field, 4.
  EXPECT_EQ(videos[0]->field_number, 4);
  EXPECT_EQ(videos[0]->field_count, 1u) << "14400 ticks a field at 50 Hz";
  EXPECT_EQ(SlotsOfType(kRecordEndOfTransfer).size(), 1u) << "data kind 6 keeps every record";
}

TEST_F(MediaStreamerTest, BadRecordsMakeTheStreamerDirty) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  VideoRecordSpec v;
  v.picture = "p";
  // Four bits are less than one byte, so no whole sample width can be derived from them.
  AudioRecordSpec narrow;
  narrow.bits = 4;
  const Case cases[] = {
      {"bad checksum", VideoRecord(v, true)},
      {"version 2", testing::OstrelHeader(1, 0).Set32(8, 2).Encode()},
      {"oversized",
       testing::OstrelHeader(1, 0).Set32(44, 0x7FFFFFFF).Set32(52, 0x7FFFFFFF).Encode()},
      {"unknown type", testing::OstrelHeader(1, 9).Encode()},
      {"audio without sample width", AudioRecord(narrow)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects exactly one dirty line, so the lines of the case before must go.
    rirade_.ClearLines();
    const std::string bytes = c.bytes;
    server_.SetTransferScript([bytes](const TransferRequest&, DataLink& link) {
      link.Send(bytes);
      link.SetJobStatus(0);  // the transfer seems to go on
      // The job stays unfinished while the script sleeps, so the dirty mark has to come from the
      // record and not from the end of the transfer.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    MediaStreamer& s = Open(kDataKindAll);
    s.QueryMediaData(ClipId::FromText("CLIP0001"), 0, 2, 16, 2);
    ASSERT_TRUE(server_.WaitFor([&] { return s.IsDirty(); }));
    EXPECT_EQ(rirade_.Count("MediaStreamer CLIP0001 (VideoStreamer) is marked dirty. SocketLoop "
                            "exit, marking dirty state"),
              1)
        << rirade_.Dump();
    // The oversized header claims two parts of 0x7FFFFFFF bytes; no slot may have grown to make
    // room for them.
    for (std::size_t i = 0; i < s.RingSize(); ++i) EXPECT_LE(s.SlotAt(i).capacity, 20480u);
    EXPECT_TRUE(streamer_->Close());
    streamer_.reset();
  }
}

TEST_F(MediaStreamerTest, RecoveryAndDirtyMarks) {
  server_.SetTransferScript(
      [](const TransferRequest& r, DataLink& link) { link.Send(VideoTransfer(r)); });
  MediaStreamer& s = Open(kDataKindCompressed);
  s.MarkDirty(u"first");
  s.MarkDirty(u"second");
  // Just the first reason is logged; a second mark on a dirty streamer adds no line.
  EXPECT_EQ(rirade_.CountContaining("is marked dirty."), 1);
  EXPECT_EQ(rirade_.Count("MediaStreamer CLIP0001 (VideoStreamer) is marked dirty. first"), 1);

  s.QueryMediaData(ClipId::FromText("CLIP0001"), 0, 2, 16, 2);
  EXPECT_EQ(rirade_.CountContaining("QueryMediaData"), 0);
  EXPECT_TRUE(s.pending_queries().empty()) << "a query while stopped is dropped";

  s.InitForNextUse(false);
  EXPECT_TRUE(s.IsDirty()) << "without recovery a dirty streamer stays as it is";
  EXPECT_EQ(rirade_.Count("Recovering mediastreamer state"), 0);

  s.InitForNextUse(true);
  EXPECT_FALSE(s.IsDirty());
  EXPECT_EQ(rirade_.Count("Recovering mediastreamer state"), 1);
  EXPECT_EQ(rirade_.Count("Recovered mediastreamer state."), 1);
  // A full transfer after the recovery shows that the streamer works again: four fields arrive as
  // two records of two fields.
  Query(0, 4);
  EXPECT_EQ(SlotsOfType(kRecordVideo).size(), 2u);
  EXPECT_FALSE(s.IsDirty());
}

TEST_F(MediaStreamerTest, FailedTransactionsAreLoggedAndMarkDirty) {
  server_.SetTransferScript([](const TransferRequest&, DataLink& link) { link.SetJobStatus(2); });
  // The job starts out as failed and the script sets the same status, so the streamer meets status
  // 2 whichever it sees first.
  server_.Configure([](testing::ServerSettings& st) { st.media_job_initial_status = 2; });
  MediaStreamer& s = Open(kDataKindCompressed);
  s.QueryMediaData(ClipId::FromText("CLIP0001"), 0, 2, 16, 2);
  ASSERT_TRUE(server_.WaitFor([&] { return s.IsDirty(); }));
  EXPECT_EQ(
      rirade_.Count("Error in StreamerLoop. Unexpected transaction status 2 in GetDataFromQWLX"),
      1);
  EXPECT_EQ(
      rirade_.Count("MediaStreamer CLIP0001 (VideoStreamer) is marked dirty. StreamerLoop failed."),
      1);
}

TEST_F(MediaStreamerTest, CloseAgainstAStalledPeerEndsPromptly) {
  server_.SetTransferScript([](const TransferRequest&, DataLink& link) {
    VideoRecordSpec v;
    v.picture = std::string(5000, 'z');
    // The cut leaves the whole 72-byte header and 128 of the 5000 picture bytes, so the streamer
    // knows the size and waits in the middle of the payload.
    link.Send(VideoRecord(v).substr(0, 200));  // half a record, then nothing
    link.SetJobStatus(0);
    while (!link.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // Raised from 500 ms so that a receive time-out cannot be what ends the loop; Close itself has
  // to interrupt the wait.
  rirade_.SetSetting(setting::kTimeoutMediaStreamerSocketLoop, 60000);
  MediaStreamer& s = Open(kDataKindCompressed);
  s.QueryMediaData(ClipId::FromText("CLIP0001"), 0, 2, 16, 2);
  ASSERT_TRUE(server_.WaitFor([&] { return !server_.Transfers().empty(); }));
  // Gives the streamer time to read the partial record and block on the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(s.Close());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  streamer_.reset();
}

TEST_F(MediaStreamerTest, AStreamerOfItsOwnOpensItsOwnLink) {
  // Taken after the fixture has connected its link, so any increase comes from the streamers
  // opened below.
  const int before = server_.CommandConnectionsAccepted();
  MediaStreamer& s = Open(kDataKindCompressed);
  EXPECT_EQ(server_.CommandConnectionsAccepted(), before) << "the shared link serves it";
  streamer_.reset(new MediaStreamer(services_));
  // No command link is passed here, so the streamer has to connect one of its own to the given
  // port, which the server counts as one more connection.
  MediaStreamer::OpenArgs args;
  args.host = u"127.0.0.1";
  args.command_port = server_.command_port();
  args.link_context = &context_;
  args.tuning = FastStreamer();
  streamer_->Open(args);
  EXPECT_NE(streamer_->CommandSocket(), link_.get());
  EXPECT_EQ(server_.CommandConnectionsAccepted(), before + 1);
  (void)s;
}

}  // namespace
}  // namespace brennic
