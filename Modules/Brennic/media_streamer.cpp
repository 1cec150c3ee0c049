/*
 * Runs two threads that fill a ring of reusable slots with clip records, and hands slots to a
 * waiting reader. QueryMediaData queues a query and sets query_pending_; the streamer loop
 * connects the data socket, starts the transfer on the command link and sets data_requested_. The
 * socket loop then reads records until the end-of-transfer record, which clears data_requested_
 * and sets transfer_done_, so the streamer loop can go on to the next query. A failure in either
 * loop goes through MarkDirty, which sets stop_ and so ends both loops. InitForNextUse with
 * recover set joins the threads and starts new ones, while Close joins them and frees the ring.
 */
#include "Modules/Brennic/media_streamer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Brennic/audio_decoding.h"
#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/video_decoders.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

using SteadyClock = std::chrono::steady_clock;

// fetch_add returns the value before the addition, so the constructor adds 1 and the first
// streamer gets number 1.
std::atomic<std::uint32_t> streamer_instances{0};

std::int64_t ElapsedMs(SteadyClock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

// Raw steady-clock ticks: two values can be compared or subtracted, but one alone is not a time of
// day.
std::uint64_t PerformanceCounter() {
  return static_cast<std::uint64_t>(SteadyClock::now().time_since_epoch().count());
}

}  // namespace

const char16_t* KindNameOf(std::int32_t kind) {
  switch (kind) {
    case kVideoStreamer:
      return u"VideoStreamer";
    case kPiconStreamer:
      return u"PiconStreamer";
    case kRenderStreamer:
      return u"RenderStreamer";
    case kAudioStreamer:
      return u"AudioStreamer";
    default:
      return u"UnknownStreamer";
  }
}

MediaStreamer::MediaStreamer(const Services& services)
    : services_(services),
      kind_name_(KindNameOf(kAudioStreamer)),
      instance_number_(streamer_instances.fetch_add(1) + 1),
      data_socket_(services),
      decoders_(std::make_unique<DecoderState>()),
      audio_(std::make_unique<AudioState>()) {}

DecoderState& MediaStreamer::decoders() { return *decoders_; }
AudioState& MediaStreamer::audio() { return *audio_; }

// Defined here because destroying the unique_ptr members needs the complete DecoderState and
// AudioState, which the header only forward-declares. After a failed Close, leaked_ prevents a
// second attempt.
MediaStreamer::~MediaStreamer() {
  if (opened_ && !leaked_) Close();
}

void MediaStreamer::SetKindName(std::int32_t kind) {
  kind_name_ = KindNameOf(kind);
  if (kind_name_.size() > 99) kind_name_.resize(99);
}

// The view is cut to 36 units before the search for a terminator, so a longer name is shortened
// rather than refused.
void MediaStreamer::SetStreamerName(std::u16string_view name) {
  streamer_name_ = std::u16string(UpToNul(name.substr(0, std::min<std::size_t>(name.size(), 36))));
}

// The command link, the ring and the frame blocks must exist before StartThreads, because the
// loops use them without checking whether Open has finished. Close does nothing until opened_ is
// set.
void MediaStreamer::Open(const OpenArgs& args) {
  SetKindName(args.kind);
  kind_ = args.kind;
  data_kind_ = args.data_kind;
  host_ = args.host;
  fill_audio_gaps_ = args.fill_audio_gaps;
  cache_option_ = args.cache_option;
  tuning_ = args.tuning;
  // The data connection uses the command port plus 3: with the default 557 it is 560.
  data_socket_.SetPort(args.command_port + 3);
  data_socket_.SetTuning(tuning_.data);
  // command_ is a plain pointer in both cases. A link passed in still belongs to the caller; one
  // made here is owned by own_command_.
  if (args.command != nullptr) {
    command_ = args.command;
  } else {
    own_command_ = std::make_unique<CZyrkSocket>(services_, args.link_context);
    own_command_->SetLinkTuning(tuning_.link);
    command_ = own_command_.get();
    own_command_->Start(10500, host_, args.command_port, false);
    own_command_->OnConnected(false);
  }

  const bool is_525 = VideoStandard() == kStandard525;
  const bool reduced = services_.ProductOption(kProductVersionOption) == 6;
  // The data kind is tested before the streamer kind, so a picon streamer that reads audio gets
  // the audio ring, not 60 slots.
  std::size_t ring_size = 120;
  if (data_kind_ == kDataKindAudio) {
    ring_size = is_525 ? 30 : 150;
  } else if (data_kind_ == kDataKindAll) {
    ring_size = 240;
  } else if (kind_ == kPiconStreamer || kind_ == kRenderStreamer) {
    ring_size = 60;
  }
  // Starting sizes only, since ReceiveRecord enlarges a slot when a payload does not fit. The
  // default video ring takes 120 x 716800 = 86,016,000 bytes. The reduced size is applied last and
  // overrides the audio sizes too.
  std::uint32_t capacity = 716800;
  if (data_kind_ == kDataKindAudio) capacity = is_525 ? 522240 : 102400;
  if (reduced) capacity = 20480;
  {
    std::lock_guard guard(ring_lock_);
    ring_.reserve(ring_size);
    for (std::size_t i = 0; i < ring_size; ++i) {
      auto* slot = new StreamBuffer();
      slot->data =
          static_cast<std::uint8_t*>(Services::Allocate(services_.media_allocator, capacity));
      // A failed allocation leaves capacity 0, so the first payload for this slot makes
      // ReceiveRecord try to allocate again.
      slot->capacity = slot->data != nullptr ? capacity : 0;
      ring_.push_back(slot);
    }
    ring_write_ = 0;
  }
  if (data_kind_ == kDataKindCompressed || data_kind_ == kDataKindAll) {
    const std::size_t lines = reduced ? 288 : 1080;
    const std::size_t width = reduced ? 352 : 1920;
    // Two blocks of four bytes a pixel, with 8 spare lines and 40 spare bytes: (1080 + 8) x 1920 x
    // 4 + 40 = 8,355,880 bytes, or 416,808 in the reduced case.
    for (auto*& block : frame_blocks_) {
      block = static_cast<std::uint8_t*>(
          Services::Allocate(services_.media_allocator, (lines + 8) * width * 4 + 40));
    }
  }
  opened_ = true;
  StartThreads();
}

// Also used for a restart after recovery, when stop_ and the two ended events are still set from
// the last run. They must be cleared before the threads exist: with stop_ set the new loops would
// leave at once.
void MediaStreamer::StartThreads() {
  query_pending_.Reset();
  stop_.Reset();
  data_requested_.Reset();
  transfer_done_.Reset();
  streamer_loop_ended_.Reset();
  socket_loop_ended_.Reset();
  streamer_loop_ = std::thread(&MediaStreamer::StreamerLoop, this);
  socket_loop_ = std::thread(&MediaStreamer::SocketLoop, this);
}

// Expects stop_ to be set already. std::thread cannot be joined with a time limit, so the loop's
// ended event is waited for first and join follows only once it is set. A failure is logged either
// way; log_failure decides whether the second thread is still tried (true) or the call returns at
// the first failure (false).
bool MediaStreamer::StopThreads(bool log_failure) {
  bool ended = true;
  struct Loop {
    std::thread& thread;
    modules::Event& ended;
    const char16_t* failure;
  };
  Loop loops[2] = {{streamer_loop_, streamer_loop_ended_, u"Unable to close streamer loop"},
                   {socket_loop_, socket_loop_ended_, u"Unable to close socket loop"}};
  for (Loop& loop : loops) {
    // A thread joined by an earlier, partly failed call is skipped, so the call can be repeated.
    if (!loop.thread.joinable()) continue;
    // The limit applies to each loop separately: with the default 20000 ms the call can take about
    // 40 seconds.
    if (loop.ended.Wait(std::chrono::milliseconds(tuning_.thread_stop_wait_ms))) {
      loop.thread.join();
    } else {
      ended = false;
      services_.Log(loop.failure);
      if (!log_failure) return false;
    }
  }
  return ended;
}

// The event is tested as well as the list, because it stays set until the streamer loop has
// finished its pass and cleared it under the same lock.
bool MediaStreamer::QueryIdle() {
  std::lock_guard guard(list_lock_);
  return pending_.empty() && current_ == nullptr && !query_pending_.IsSet();
}

bool MediaStreamer::IsDirty() {
  std::lock_guard guard(dirty_lock_);
  return dirty_;
}

// The first reason wins: later calls return without logging. Setting stop_ also cancels a receive
// in progress, as ReceiveExact passes it as the abort event.
void MediaStreamer::MarkDirty(const char16_t* reason) {
  std::lock_guard guard(dirty_lock_);
  if (dirty_) return;
  stop_.Set();
  dirty_ = true;
  services_.Log(Format("MediaStreamer %s (%s) is marked dirty. %s", ToUtf8(streamer_name_).c_str(),
                       ToUtf8(kind_name_).c_str(),
                       reason != nullptr ? ToUtf8(reason).c_str() : ""));
}

void MediaStreamer::QueryMediaData(const ClipId& clip, std::uint32_t field_offset,
                                   std::uint32_t field_count, std::uint32_t audio_bits,
                                   std::uint32_t audio_channels) {
  // After a stop the query is dropped without an error; the caller can find out through
  // StopSignalled or IsDirty.
  if (stop_.IsSet()) return;
  const std::uint32_t category = data_kind_ == kDataKindAudio ? kLogAudioQueries : kLogVideoQueries;
  if (services_.IsCategoryOn(category)) {
    std::size_t pending = 0;
    bool working = false;
    {
      std::lock_guard guard(list_lock_);
      pending = pending_.size();
      working = current_ != nullptr;
    }
    services_.LogCategory(
        category, Format("<%s - %s>: QueryMediaData: FieldOffset: %u, FieldCount: %u, Pending: %d, "
                         "Working: %d, Instance: %llu",
                         ToUtf8(kind_name_).c_str(), ToUtf8(streamer_name_).c_str(), field_offset,
                         field_count, static_cast<int>(pending), working ? 1 : 0,
                         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this))));
  }
  ZyrkObject query;
  query.clip = clip;
  query.field_offset = field_offset;
  query.field_count = field_count;
  query.audio_bits = audio_bits;
  query.audio_channels = audio_channels;
  // The push and the Set share this lock with the empty test and Reset in StreamerLoop. Otherwise
  // a Reset could fall between them and leave a query in the list with no event to wake the loop.
  std::lock_guard guard(list_lock_);
  pending_.push_back(query);
  query_pending_.Set();
}

// Drops the queries still waiting, then polls until the one in service has ended; it does not
// cancel that one. Returns false if query_pending_ is still set after the limit, 20000 ms by
// default.
bool MediaStreamer::WaitQueryEmpty() {
  {
    std::lock_guard guard(list_lock_);
    pending_.clear();
    // Nobody serves the list once the streamer loop has ended.
    if (current_ == nullptr && streamer_loop_ended_.IsSet()) query_pending_.Reset();
  }
  const auto start = SteadyClock::now();
  const std::int64_t limit = services_.Setting(setting::kTimeoutMediaStreamerReadInitiate, 20000);
  for (;;) {
    {
      std::lock_guard guard(list_lock_);
      if (!query_pending_.IsSet()) return true;
    }
    if (ElapsedMs(start) > limit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  services_.Log(u"WaitQueryEmpty timed out in mediastreamer.");
  return false;
}

void MediaStreamer::StreamerLoop() {
  for (;;) {
    const int woke =
        modules::Event::WaitAny({&stop_, &query_pending_}, std::chrono::milliseconds(-1));
    if (woke == 0) break;
    if (woke != 1) {
      MarkDirty(u"Unexpected thread wait status in SteamerLoop");
      break;
    }
    bool failed = false;
    while (!stop_.IsSet()) {
      std::unique_ptr<ZyrkObject> query;
      {
        std::lock_guard guard(list_lock_);
        // The list can be empty although the event was set, when WaitQueryEmpty cleared it in
        // between. query then stays null, and the pass below still resets the event WaitQueryEmpty
        // is waiting on.
        if (!pending_.empty()) {
          current_ = std::make_unique<ZyrkObject>(pending_.front());
          pending_.pop_front();
          // The transfer works on its own copy, because other threads look at current_ under the
          // lock while the query is served without it.
          query = std::make_unique<ZyrkObject>(*current_);
        }
      }
      if (query != nullptr) {
        // An exception that left the thread function would end the process, so both kinds are
        // turned into a dirty streamer.
        try {
          GetDataFromQWLX(*query);
        } catch (const CBrennicException& e) {
          services_.Log(Format("Error in StreamerLoop. %s", ToUtf8(e.Text()).c_str()));
          failed = true;
        } catch (...) {
          services_.Log(u"Unknown system error in StreamerLoop");
          failed = true;
        }
      }
      bool empty = false;
      {
        std::lock_guard guard(list_lock_);
        current_.reset();
        empty = pending_.empty();
        // After a failure the event is cleared even with queries left, as this loop will not serve
        // them and WaitQueryEmpty would otherwise wait out its whole limit.
        if (empty || failed) query_pending_.Reset();
      }
      if (failed) {
        MarkDirty(u"StreamerLoop failed.");
        break;
      }
      if (query == nullptr || empty) break;
    }
  }
  streamer_loop_ended_.Set();
}

// Accepts 0 and 1 and throws for any other status, a failed status query or a missing command
// link. GetDataFromQWLX treats 1 as finished and keeps polling on 0.
std::uint32_t MediaStreamer::TransactionStatus(std::uint32_t job) {
  std::uint32_t status = 0;
  if (command_ == nullptr || !command_->QueryJobStatus(job, &status)) {
    throw CBrennicException(u"GetTransactionStatus failed in GetDataFromQWLX");
  }
  if (status != 0 && status != 1) {
    throw CBrennicException(
        Format("Unexpected transaction status %d in GetDataFromQWLX", static_cast<int>(status)));
  }
  return status;
}

// Serves one query from connect to the end of its job and returns only on success. Every failure,
// including a stop or a timeout, is thrown to StreamerLoop, which marks the streamer dirty.
void MediaStreamer::GetDataFromQWLX(const ZyrkObject& query) {
  try {
    data_socket_.Connect(host_);
  } catch (const CBrennicException& e) {
    throw CBrennicException(
        Format("Failed to initialize data socket in mediastramer. %s", ToUtf8(e.Text()).c_str()));
  }
  // The socket loop reads transfer_, the expected field and the gap without a lock, so they must
  // be set before data_requested_ lets it start on the records.
  transfer_ = query;
  next_expected_field_.store(query.field_offset);
  gap_length_ = 0;
  std::uint32_t job = 0;
  // A refused start is not raised here: job falls back to 0 and the status query below decides
  // whether to go on.
  if (command_ != nullptr &&
      !command_->StartTransfer(query.clip, data_socket_.LocalAddress(), data_socket_.LocalPort(),
                               false, static_cast<std::uint8_t>(data_kind_), query.field_offset,
                               query.field_count, &job)) {
    job = 0;
  }
  TransactionStatus(job);
  data_requested_.Set();
  // One time limit covers both waits below, counted from the data request.
  const auto start = SteadyClock::now();
  const std::int64_t limit = services_.Setting(setting::kTimeoutMediaStreamerReadInitiate, 20000);
  auto check_time = [&] {
    if (ElapsedMs(start) > limit) throw CBrennicException(u"Timed out in GetDataFromQWLX");
    if (stop_.IsSet()) throw CBrennicException(u"Aborting from GetDataFromQWLX");
  };
  // Wakes as soon as the last record is in, and otherwise looks at the job, the clock and stop_
  // every 5 ms, so a failed job is noticed before the data runs out.
  while (!transfer_done_.Wait(std::chrono::milliseconds(5))) {
    TransactionStatus(job);
    check_time();
  }
  // The end of the data and the end of the job arrive over different connections. Both are needed
  // before the next query may start.
  while (TransactionStatus(job) != 1) {
    check_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Left set, it would end the next transfer's wait before its data arrived. When an exception
  // skips this line, StartThreads clears the event on recovery.
  transfer_done_.Reset();
}

bool MediaStreamer::ReceiveExact(void* buffer, std::size_t count) {
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = static_cast<std::int32_t>(count);
  // A negative setting becomes 0, since the cast to unsigned would turn -1 into a wait of
  // 4294967295 ms.
  request.timeout_ms = static_cast<std::uint32_t>(
      std::max(0, services_.Setting(setting::kTimeoutMediaStreamerSocketLoop, 10000)));
  request.raise = false;
  request.abort_event = &stop_;
  return data_socket_.Receive(request);
}

void MediaStreamer::SocketLoop() {
  // Both values outlive a record and a transfer: a clip-info record sets is_50hz, and later video
  // and audio records are timed with it until another one changes it.
  std::size_t header_size = kHeaderSizeV0;
  bool is_50hz = false;
  for (;;) {
    const int woke =
        modules::Event::WaitAny({&stop_, &data_requested_}, std::chrono::milliseconds(-1));
    if (woke == 0) break;
    if (woke != 1) {
      MarkDirty(u"Unexpected thread wait status in SocketLoop");
      break;
    }
    // data_requested_ stays set until the end-of-transfer record, so the wait above returns at
    // once for the next record of the same transfer.
    if (!ReceiveRecord(header_size, is_50hz)) {
      MarkDirty(u"SocketLoop exit, marking dirty state");
      break;
    }
  }
  socket_loop_ended_.Set();
}

// Reads one record into the slot at ring_write_: header, checks by type, payload, then silence for
// missing audio, and last the decision whether the slot is kept and handed over. False means the
// stream can no longer be followed or a stop came, and SocketLoop then ends.
bool MediaStreamer::ReceiveRecord(std::size_t& header_size, bool& is_50hz) {
  StreamBuffer* slot = nullptr;
  {
    std::lock_guard guard(ring_lock_);
    if (ring_.empty()) return false;
    slot = ring_[ring_write_];
    slot->writing = true;
  }
  std::uint8_t* h = slot->header.data();
  // The header length depends on its version, so the lead is read first and the rest once
  // HeaderSizeFor has given the full size.
  if (!ReceiveExact(h, kHeaderLead)) return false;
  header_size = HeaderSizeFor(h, header_size);
  if (!ReceiveExact(h + kHeaderLead, header_size - kHeaderLead)) return false;
  if (!(header_size == kHeaderSizeV0 ? IsValidHeader60(h) : IsValidHeader72(h))) return false;

  const HeaderView v(h, header_size);
  const std::uint32_t type = v.type();
  const std::int32_t standard = VideoStandard();
  const std::int32_t unit = AudioUnitFields(standard);
  // First field after the range, summed in 64 bits so that it cannot wrap. Offset 1000 and count
  // 60 give 1060, so field 1059 is the last one inside.
  const std::uint64_t range_end =
      static_cast<std::uint64_t>(transfer_.field_offset) + transfer_.field_count;
  // A start field beyond what a field number can hold is a protocol error.
  auto field_number = [&](std::uint64_t start, std::int32_t* out) {
    // Records count from the start of the transfer: start 40 in a transfer at offset 1000 is field
    // 1040.
    const std::uint64_t absolute = start + transfer_.field_offset;
    if (absolute > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return false;
    }
    *out = static_cast<std::int32_t>(absolute);
    return true;
  };
  const std::uint64_t payload = v.PayloadSize();
  // The size comes from the connection, so it is limited before it can decide an allocation.
  if (payload > kMaxRecordPayload) return false;
  std::uint32_t ancillary = 0;
  bool make_silence = false;

  switch (type) {
    case kRecordVideo: {
      slot->is_50hz = is_50hz;
      std::uint64_t start = 0;
      std::uint64_t count = 0;
      if (v.v1()) {
        const std::uint64_t ticks = VideoFieldTicks(is_50hz, v.duration_ticks());
        start = v.start_ticks() / ticks;
        count = v.duration_ticks() / ticks;
      } else {
        start = v.start_field_v0();
        count = v.field_count_v0();
      }
      if (!field_number(start, &slot->field_number)) return false;
      slot->field_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu));
      ancillary =
          static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.video_part2()) + v.video_part3());
      last_record_field_ = slot->field_number;
      slot->relative_field = static_cast<std::int32_t>(start);
      slot->clip_id = transfer_.clip;
      break;
    }
    case kRecordAudio: {
      slot->is_50hz = is_50hz;
      std::uint64_t start = 0;
      std::uint64_t count = 0;
      if (v.v1()) {
        const std::uint64_t ticks = AudioFieldTicks(is_50hz);
        start = v.start_ticks() / ticks;
        count = v.duration_ticks() / ticks;
      } else {
        start = v.start_field_v0();
        count = v.field_count_v0();
      }
      const std::uint32_t bits = v.bits_per_sample();
      // Samples and rate divide by the sample width and the field count: a record without
      // either cannot be described.
      if (bits < 8 || count == 0 || count > 0xFFFFFFFFu) return false;
      if (!field_number(start, &slot->field_number)) return false;
      slot->field_count = static_cast<std::uint32_t>(count);
      slot->bits_per_sample = bits;
      // At 50 Hz, 1920 bytes of 16-bit samples in one field are 960 samples, and 960 x 50 / 1 =
      // 48000. At 59.94 Hz, 4004 samples over 5 fields also give 48000.
      const double samples = static_cast<double>(v.bytes_per_channel()) / (bits / 8);
      slot->samples_per_channel = static_cast<std::uint32_t>(std::lround(samples));
      const double field_rate = is_50hz ? 50.0 : 60000.0 / 1001.0;
      slot->sample_rate = static_cast<std::uint32_t>(
          std::llround(slot->samples_per_channel * field_rate / static_cast<double>(count)));
      slot->relative_field = static_cast<std::int32_t>(start);
      slot->clip_id = transfer_.clip;
      const std::int64_t expected = next_expected_field_.load();
      // If field 1010 is expected and 1020 arrives, the gap starts at 1010 and is 10 fields long.
      // A record that starts early gives a negative length, which the fill below ignores.
      if (slot->field_number != expected) {
        gap_start_ = static_cast<std::int32_t>(expected);
        gap_length_ = static_cast<std::int32_t>(slot->field_number - expected);
      }
      make_silence = v.v1() && slot->field_count != static_cast<std::uint32_t>(unit);
      break;
    }
    case kRecordClipInfo:
      break;
    case kRecordEndOfTransfer: {
      const std::int64_t expected = next_expected_field_.load();
      // Audio that stops short of the range is completed with silence: with 1050 expected and a
      // range end of 1060, 10 fields are written.
      if (fill_audio_gaps_ && expected != static_cast<std::int64_t>(range_end)) {
        // WriteSilence works on the same ring, starting at this slot. The end record's header is
        // therefore saved first and put into whichever slot is at ring_write_ afterwards.
        const std::array<std::uint8_t, 72> end_header = slot->header;
        std::size_t index = ring_write_;
        WriteSilence(*this, transfer_.clip, transfer_.audio_bits, transfer_.audio_channels, index,
                     static_cast<std::int32_t>(expected),
                     static_cast<std::int32_t>(static_cast<std::int64_t>(range_end) - expected),
                     false, standard);
        next_expected_field_.store(static_cast<std::int64_t>(range_end));
        gap_length_ = 0;
        std::lock_guard guard(ring_lock_);
        slot = ring_[ring_write_];
        slot->header = end_header;
      }
      break;
    }
    default:
      return false;
  }

  if (type != kRecordEndOfTransfer) {
    if (payload > slot->capacity) {
      // The old block is freed without copying, because the payload that replaces its content has
      // not been read yet.
      Services::Release(services_.media_allocator, slot->data);
      slot->data = static_cast<std::uint8_t*>(
          Services::Allocate(services_.media_allocator, static_cast<std::size_t>(payload)));
      slot->capacity = slot->data != nullptr ? static_cast<std::uint32_t>(payload) : 0;
      if (slot->data == nullptr && payload > 0) return false;
    }
    if (payload > 0 && !ReceiveExact(slot->data, static_cast<std::size_t>(payload))) return false;
    if (type == kRecordClipInfo) {
      // Each length test covers just the bytes it reads: the 32-bit word at 40 needs 44 bytes, the
      // byte at 60 needs 61, and the 16 name bytes from 16 need 32. A shorter payload leaves the
      // earlier field order and rate in force.
      if (payload >= 44) top_field_first_.store((ReadLe32(slot->data + 40) & (1u << 22)) != 0);
      if (payload > 60) is_50hz = slot->data[60] == 2;
      slot->is_50hz = is_50hz;
      if (payload >= 32) {
        const std::u16string name =
            FromUtf16LeBytes(std::string_view(reinterpret_cast<const char*>(slot->data) + 16, 16));
        slot->clip_id = ClipId::FromText(ToAnsi(UpToNul(std::u16string_view(name))));
      }
    }
  }
  slot->payload_size = static_cast<std::uint32_t>(payload);
  // The ancillary size comes from header fields of its own, so it is capped to stay within the
  // payload received.
  slot->ancillary_size =
      type == kRecordVideo ? std::min<std::uint32_t>(ancillary, slot->payload_size) : 0;
  slot->record_type = static_cast<std::int32_t>(type);
  slot->filled = true;
  if (make_silence) {
    std::size_t index = ring_write_;
    WriteSilence(*this, transfer_.clip, transfer_.audio_bits, transfer_.audio_channels, index,
                 slot->field_number, unit, true, standard);
  }
  if (type == kRecordAudio) {
    // A record at field 1020 with 10 fields makes 1030 the next one expected; any other start is
    // seen as a gap.
    next_expected_field_.store(static_cast<std::int64_t>(slot->field_number) + slot->field_count);
  }

  // A record that is not kept has still been read in full, which keeps the connection in step.
  // ring_write_ stays where it is, so the next record overwrites the slot.
  bool keep = false;
  if (data_kind_ == kDataKindAll) {
    keep = type != kRecordVideo || static_cast<std::uint64_t>(slot->field_number) < range_end;
  } else if (data_kind_ == kDataKindCompressed) {
    keep = type == kRecordVideo && static_cast<std::uint64_t>(slot->field_number) < range_end;
  } else if (data_kind_ == kDataKindAudio) {
    keep = type == kRecordAudio;
  }
  if (type == kRecordVideo && static_cast<std::uint64_t>(slot->field_number) >= range_end) {
    return true;  // dropped: the next record takes the same slot
  }
  if (keep) {
    if (type != kRecordEndOfTransfer) {
      std::size_t index = ring_write_;
      // Moves the write position on before the hand-over, so the next record cannot land in the
      // slot a reader is about to get. The end record skips this and its slot is used again.
      // Silence for a gap starts in the newly claimed slot.
      if (!ClaimNextSlot(index)) return false;
      if (gap_length_ > 0) {
        WriteSilence(*this, transfer_.clip, transfer_.audio_bits, transfer_.audio_channels, index,
                     gap_start_, gap_length_, false, standard);
      }
      gap_length_ = 0;
    }
    slot->arrival_time = PerformanceCounter();
    // A reader that waits for exactly this field gets the slot handed over.
    std::lock_guard hand_over(hand_over_lock_);
    if (waiting_ && wait_field_ == slot->field_number &&
        (slot->record_type == kRecordVideo || slot->record_type == kRecordAudio)) {
      // in_use is set before the reader is woken, so ClaimNextSlot passes over the slot from then
      // on.
      std::lock_guard ring(ring_lock_);
      delivered_ = slot;
      slot->in_use = true;
      waiting_ = false;
      frame_arrived_.Set();
    }
  }
  if (type == kRecordEndOfTransfer) {
    // Must come before transfer_done_: once that is set, the streamer loop may start the next
    // query and set data_requested_ again, and a later Reset would wipe out that request.
    data_requested_.Reset();
    transfer_done_.Set();
  }
  return true;
}

// Gives up the current slot and takes the next one that is neither being written nor in use,
// overwriting whatever it held. While readers hold all slots it polls every millisecond, and so
// stalls the receive, until one is free or stop_ is set.
bool MediaStreamer::ClaimNextSlot(std::size_t& index) {
  {
    std::lock_guard guard(ring_lock_);
    if (ring_.empty()) return false;
    ring_[ring_write_]->writing = false;
  }
  for (;;) {
    {
      std::lock_guard guard(ring_lock_);
      const std::size_t size = ring_.size();
      // The search ends with the current slot itself: with 4 slots and the write position at 2 it
      // tries 3, 0, 1, 2.
      for (std::size_t n = 1; n <= size; ++n) {
        const std::size_t i = (ring_write_ + n) % size;
        if (!ring_[i]->writing && !ring_[i]->in_use) {
          ring_write_ = i;
          ring_[i]->writing = true;
          index = i;
          return true;
        }
      }
    }
    if (stop_.IsSet()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Contents stay in place, but pointers a reader still holds may be overwritten from now on.
void MediaStreamer::ReleaseAllSlots() {
  std::lock_guard guard(ring_lock_);
  for (StreamBuffer* slot : ring_) slot->in_use = false;
}

// Call this before queueing the query: ReceiveRecord hands a slot to a wait that is already
// registered and does not look back at earlier records. The Reset drops a signal left from a
// previous wait.
void MediaStreamer::RegisterWait(std::int32_t field) {
  std::lock_guard guard(hand_over_lock_);
  wait_field_ = field;
  delivered_ = nullptr;
  waiting_ = true;
  frame_arrived_.Reset();
}

// The wait's result is ignored and delivered_ decides, so a slot that arrives just after the
// timeout is still returned. Null means none came. The registration is cleared so that a late
// record does not mark a slot in use for a reader that has gone.
StreamBuffer* MediaStreamer::TakeDelivered(int wait_ms) {
  frame_arrived_.Wait(std::chrono::milliseconds(wait_ms));
  std::lock_guard guard(hand_over_lock_);
  StreamBuffer* slot = delivered_;
  delivered_ = nullptr;
  wait_field_ = -1;
  waiting_ = false;
  return slot;
}

void MediaStreamer::CloseDataSocket() { data_socket_.Close(); }

// data and capacity are kept, so the slot's memory serves the next reader.
void MediaStreamer::ResetSlot(StreamBuffer& slot) {
  slot.clip_id = ClipId{};
  slot.is_50hz = false;
  slot.filled = slot.writing = slot.in_use = false;
  slot.field_number = kEmptyFieldNumber;
  slot.relative_field = 0;
  slot.record_type = kEmptyRecordType;
  slot.ancillary_size = slot.payload_size = 0;
  slot.sample_rate = slot.bits_per_sample = slot.field_count = slot.samples_per_channel = 0;
  slot.arrival_time = 0;
}

// Prepares the streamer for another reader. A clean one drains its queries, and a timeout there
// makes it dirty. A dirty one is left untouched without recover; with it, both threads are
// replaced. If they do not end in time, the call returns with the streamer still dirty.
void MediaStreamer::InitForNextUse(bool recover) {
  bool dirty = IsDirty();
  if (!dirty && !WaitQueryEmpty()) {
    MarkDirty(u"WaitQueryEmpty timed out in IntForNextUse");
  }
  dirty = IsDirty();
  if (dirty && !recover) return;
  const bool recovering = dirty;
  if (dirty) {
    services_.Log(u"Recovering mediastreamer state");
    stop_.Set();
    if (!WaitQueryEmpty()) return;
    // A receive that still waits for data ends at once rather than at its next readiness test.
    data_socket_.Close();
    if (!StopThreads(false)) return;
    {
      // Cleared once both old threads are joined, so neither can mark the new run dirty.
      std::lock_guard guard(dirty_lock_);
      dirty_ = false;
    }
    StartThreads();
    services_.Log(u"Recovered mediastreamer state.");
  }
  {
    std::lock_guard guard(ring_lock_);
    // This also clears writing on the slot at ring_write_; ReceiveRecord sets it again when the
    // next record starts.
    for (StreamBuffer* slot : ring_) ResetSlot(*slot);
  }
  {
    std::lock_guard guard(list_lock_);
    if (current_ != nullptr) {
      services_.Log(u"Unexpected, CurrentZyrkObject is not NULL in InitForNextUse");
      current_.reset();
    }
  }
  {
    std::lock_guard guard(hand_over_lock_);
    waiting_ = false;
    wait_field_ = -1;
    delivered_ = nullptr;
  }
  decoders_->Reset(recovering);
  audio_->Reset();
  ResetCacheState();
  gap_length_ = 0;
  std::lock_guard guard(dirty_lock_);
  dirty_ = false;
}

// Requires both loops to have ended, as they use these slots without checking that they still
// exist.
void MediaStreamer::FreeRing() {
  std::lock_guard guard(ring_lock_);
  for (StreamBuffer* slot : ring_) {
    Services::Release(services_.media_allocator, slot->data);
    delete slot;
  }
  ring_.clear();
  for (auto*& block : frame_blocks_) {
    Services::Release(services_.media_allocator, block);
    block = nullptr;
  }
}

// Can be called again after success, when it returns true at once. The order matters: stop, drain,
// close the connection, join, and free memory last.
bool MediaStreamer::Close() {
  if (!opened_) return true;
  stop_.Set();
  WaitQueryEmpty();
  // Wakes a receive that waits for data before the threads are waited for.
  data_socket_.Close();
  const bool ended = StopThreads(true);
  if (own_command_ != nullptr && own_command_->Stop()) {
    own_command_.reset();
  } else if (own_command_ != nullptr) {
    own_command_.release();  // its thread still runs: the link is left to it
  }
  command_ = nullptr;
  // A loop that did not end may still write into the ring, so nothing is freed. opened_ stays
  // true, and leaked_ keeps the destructor from closing again.
  if (!ended) {
    leaked_ = true;
    services_.Log(Format("MediaStreamer %s (%s) left running with its buffers.",
                         ToUtf8(streamer_name_).c_str(), ToUtf8(kind_name_).c_str()));
    return false;
  }
  decoders_->Reset(true);
  audio_->Reset();
  chain_.Clear();
  FreeRing();
  opened_ = false;
  return true;
}

}  // namespace brennic
