#pragma once

// One pooled channel that pulls the essence of a clip from the server: the streamer loop turns
// queued media queries into transfers on the command link, the socket loop receives the records
// of each transfer on the streamer's own data connection into a ring of slots, and readers take
// the slots they need. Any transport or protocol failure marks the streamer dirty; it recovers
// the next time it is prepared for a reader.
//
// Locks: ListLock guards the query list and the query in service; RingLock the slots' ownership
// flags, the ring's write position and the hand-over of a delivered slot; HandOverLock the
// waiting reader's field (taken before RingLock when both are needed); DirtyLock the dirty flag.
// No lock is held while a thread is joined.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Brennic/any_socket.h"
#include "Modules/Brennic/base_socket.h"
#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/reference_chain.h"
#include "Modules/Brennic/services.h"
#include "Modules/Brennic/stream_buffer.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Shared/sync_event.h"

namespace brennic {

class CZyrkSocket;
struct DecoderState;
struct AudioState;

enum StreamerKind : std::int32_t {
  kVideoStreamer = 0,
  kPiconStreamer = 1,
  kRenderStreamer = 2,
  kAudioStreamer = 3,
};

// What a transfer asks the server for; it also decides which records stay in the ring.
inline constexpr std::int32_t kDataKindCompressed = 34;  // video records inside the range
inline constexpr std::int32_t kDataKindAll = 6;          // every record
inline constexpr std::int32_t kDataKindAudio = 36;       // audio records

const char16_t* KindNameOf(std::int32_t kind);

// One queued media query.
struct ZyrkObject {
  ClipId clip;
  std::uint32_t field_offset = 0;
  std::uint32_t field_count = 0;
  std::uint32_t audio_bits = 0;
  std::uint32_t audio_channels = 0;
};

// What the frame cache needs to know of the clip a reader reads.
struct ClipView {
  ClipId key;
  std::u16string name;
  std::int64_t length_fields = 0;  // frame count x 2
  bool field_records = false;      // one record a field (59.94 and 50 frames a second)
  bool long_gop = false;
  bool avc = false;
  bool reduced_numbers = false;  // log frame numbers are halved fields
  std::uint32_t audio_bits = 0;  // for the silence of missing audio
  std::uint32_t audio_channels = 0;
};

// One request of the frame cache.
struct BufferRequest {
  std::int32_t field = 0;
  std::int32_t second_field = 0;
  std::int32_t data_kind = 34;
  bool prefetch = true;
  bool picon = false;
  bool reverse = false;
  bool jump_search = false;
  bool end_check = false;
  bool long_chunk = false;
  bool short_timeout = false;
};

// Waits of the streamer. The defaults are the system's; tests shorten them.
struct StreamerTuning {
  int thread_stop_wait_ms = 20000;
  int hand_over_wait_ms = 1000;  // for the record a query was queued for
  LinkTuning link;               // for a command link of the streamer's own
  SocketTuning data;             // for its data connection
};

class MediaStreamer final : public SilenceRing {
 public:
  struct OpenArgs {
    std::u16string host;
    std::int32_t data_kind = kDataKindCompressed;
    std::int32_t kind = kVideoStreamer;
    CZyrkSocket* command = nullptr;  // the manager's link, or null for one of its own
    std::int32_t command_port = 557;
    LinkContext* link_context = nullptr;
    bool fill_audio_gaps = true;    // the connection's AllRecordTypes is 0
    std::uint8_t cache_option = 0;  // the connection's CacheOption
    StreamerTuning tuning;
  };

  explicit MediaStreamer(const Services& services);
  ~MediaStreamer() override;
  MediaStreamer(const MediaStreamer&) = delete;
  MediaStreamer& operator=(const MediaStreamer&) = delete;

  // Prepares the streamer: its command link, events, threads and ring. Raises the command
  // link's failures.
  void Open(const OpenArgs& args);
  // Stops the threads and frees what the streamer owns. False when a thread did not end; the
  // streamer then keeps everything it holds and must not be destroyed.
  bool Close();

  void InitForNextUse(bool recover);
  void QueryMediaData(const ClipId& clip, std::uint32_t field_offset, std::uint32_t field_count,
                      std::uint32_t audio_bits, std::uint32_t audio_channels);
  bool WaitQueryEmpty();
  void MarkDirty(const char16_t* reason);
  void CloseDataSocket();
  void ReleaseAllSlots();
  void SetKindName(std::int32_t kind);
  void SetStreamerName(std::u16string_view name);

  // SilenceRing
  std::int32_t DataKind() const override { return data_kind_; }
  StreamBuffer& SlotAt(std::size_t index) override { return *ring_[index]; }
  bool ClaimNextSlot(std::size_t& index) override;

  bool IsDirty();
  // No query waits or is in service.
  bool QueryIdle();
  bool StopSignalled() const { return stop_.IsSet(); }
  std::int32_t Kind() const { return kind_; }
  const std::u16string& KindName() const { return kind_name_; }
  const std::u16string& StreamerName() const { return streamer_name_; }
  std::size_t RingSize() const { return ring_.size(); }
  CZyrkSocket* CommandSocket() const { return command_; }
  CTransactionSocket& DataSocket() { return data_socket_; }
  bool TopFieldFirst() const { return top_field_first_.load(); }
  std::uint32_t InstanceNumber() const { return instance_number_; }

  // The frame hand-over: a reader registers the field it waits for, the socket loop delivers
  // the slot that holds it.
  void RegisterWait(std::int32_t field);
  StreamBuffer* TakeDelivered(int wait_ms);

  // The frame cache (reader side; the reader that holds the streamer calls these).
  StreamBuffer* FindBuffer(const ClipId& clip, std::int32_t field, std::int32_t data_kind,
                           std::int32_t chain_length);
  bool IsRangePending(const ClipId& clip, std::int32_t field);
  std::int32_t FindEntryPoint(const ClipView& clip, std::int32_t field, int wait_ms,
                              std::int32_t data_kind, std::int32_t unit);
  StreamBuffer* GetBuffer(const ClipView& clip, BufferRequest request);
  // The ancillary part of the field's video record, at most `capacity` bytes.
  std::uint32_t CopyAncillary(const ClipView& clip, std::int32_t field, bool reduced_1080,
                              std::uint8_t* destination, std::uint32_t capacity);
  ReferenceChain& reference_chain() { return chain_; }
  std::int32_t last_reference_field() const { return last_reference_field_; }
  bool pending_jump() const { return pending_jump_; }
  std::int32_t jump_field() const { return jump_field_; }
  const ClipId& jump_clip() const { return jump_clip_; }
  void ClearPendingJump() { pending_jump_ = false; }
  // A one-field record: version 1 with a duration of one field.
  static bool OneFieldRecord(const StreamBuffer& slot);

  DecoderState& decoders();
  AudioState& audio();
  std::uint8_t* frame_block(int i) { return frame_blocks_[i]; }
  const StreamerTuning& tuning() const { return tuning_; }
  const Services& services() const { return services_; }
  // The audio coding the audio reader set (0 PCM, 15 MPEG).
  std::uint32_t audio_coding = 0;

  std::mutex& ring_lock() { return ring_lock_; }
  std::mutex& list_lock() { return list_lock_; }
  const std::deque<ZyrkObject>& pending_queries() const { return pending_; }
  const ZyrkObject* current_query() const { return current_.get(); }

 private:
  void StreamerLoop();
  void SocketLoop();
  void GetDataFromQWLX(const ZyrkObject& query);
  // One record into the ring; false ends the socket loop (the streamer is then dirty).
  bool ReceiveRecord(std::size_t& header_size, bool& is_50hz);
  bool ReceiveExact(void* buffer, std::size_t count);
  std::uint32_t TransactionStatus(std::uint32_t job);
  void FreeRing();
  void ResetSlot(StreamBuffer& slot);
  void StartThreads();
  bool StopThreads(bool log_failure);

  const Services services_;
  StreamerTuning tuning_;
  std::u16string host_;
  std::int32_t data_kind_ = 0;
  std::int32_t kind_ = kAudioStreamer;
  bool fill_audio_gaps_ = true;
  std::uint8_t cache_option_ = 0;
  std::u16string kind_name_;
  std::u16string streamer_name_;
  const std::uint32_t instance_number_;
  std::atomic<bool> top_field_first_{false};

  std::mutex list_lock_;
  std::deque<ZyrkObject> pending_;
  std::unique_ptr<ZyrkObject> current_;

  std::mutex ring_lock_;
  std::vector<StreamBuffer*> ring_;
  std::size_t ring_write_ = 0;
  std::uint8_t* frame_blocks_[2] = {nullptr, nullptr};

  CZyrkSocket* command_ = nullptr;
  std::unique_ptr<CZyrkSocket> own_command_;
  CTransactionSocket data_socket_;

  // The transfer in service (socket loop side).
  ZyrkObject transfer_;
  std::atomic<std::int64_t> next_expected_field_{0};
  std::int32_t last_record_field_ = 0;
  std::int32_t gap_start_ = 0;
  std::int32_t gap_length_ = 0;

  std::mutex hand_over_lock_;
  std::int32_t wait_field_ = -1;
  StreamBuffer* delivered_ = nullptr;
  bool waiting_ = false;
  modules::Event frame_arrived_{modules::Event::Mode::kAutoReset};

  std::mutex dirty_lock_;
  bool dirty_ = false;

  modules::Event query_pending_;
  modules::Event stop_;
  modules::Event data_requested_;
  modules::Event transfer_done_;
  modules::Event streamer_loop_ended_;
  modules::Event socket_loop_ended_;
  std::thread streamer_loop_;
  std::thread socket_loop_;
  bool opened_ = false;
  bool leaked_ = false;

  // Frame-cache state of the reader that holds the streamer.
  std::size_t search_start_ = 0;
  ClipId last_request_clip_;
  std::int32_t last_video_field_ = -1;
  std::int32_t last_audio_field_ = -1;
  std::int32_t video_horizon_ = 0x0EFFFFFF;
  std::int32_t audio_horizon_ = 0x0EFFFFFF;
  std::int32_t last_reference_field_ = -65535;
  bool pending_jump_ = false;
  std::int32_t jump_field_ = 0;
  ClipId jump_clip_;
  ReferenceChain chain_;
  std::unique_ptr<DecoderState> decoders_;
  std::unique_ptr<AudioState> audio_;

  void ResetCacheState();
  bool IsCached(const ClipId& clip, std::int32_t field, std::int32_t data_kind);
};

}  // namespace brennic
