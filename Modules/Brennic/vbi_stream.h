#pragma once

// The vertical-interval data (closed captions above all) of the clips on the host's timeline,
// field by field: a request for a timeline frame finds its entry, starts a transfer of that
// clip's video records on the stream's own transaction socket, and the fetch thread files the
// ancillary part of each record (or lines cut from its decoded picture) into the ring of ten
// field slots the requests are answered from.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/captions.h"
#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Brennic/vbi_ring.h"
#include "Modules/Brennic/video_decoders.h"
#include "Modules/Shared/sync_event.h"

namespace brennic {

class CStreamVbiQef final : public BrennicDefinitions::CStreamVbiQefObj {
 public:
  explicit CStreamVbiQef(StreamerManager& manager);

  void Release() override;
  int SetTimeline(const BrennicDefinitions::VbiTimeline* timeline) override;
  int GetVbi(const void** data, int frame, std::uint32_t* size, std::uint32_t timeout_ms) override;

  // Waits of the fetch thread; the defaults are the system's.
  int readable_test_ms = 5000;
  int give_up_ms = 10000;

  bool Running() const { return running_.load(); }
  CaptionState& captions() { return captions_; }

  // The ring's line-width adaptation of a slot (exposed for the tests).
  bool AdaptLineWidth(VbiSlot& slot);
  bool CaptureFromPicture(const std::uint8_t* picture, std::size_t bytes, VbiSlot& slot,
                          bool reopen);

 private:
  ~CStreamVbiQef();
  std::int64_t PositionAt(int frame);
  bool StartTransfer();
  void FetchThread();
  void Receive();
  bool ReceiveExact(void* buffer, std::size_t bytes);
  void EndTransfer();
  std::uint32_t ClipLineWidth() const;

  StreamerManager& manager_;
  const Services& services_;
  const BrennicDefinitions::VbiTimeline* timeline_ = nullptr;
  std::mutex transfer_lock_;  // the data socket and what a transfer sets
  std::unique_ptr<CTransactionSocket> data_socket_;
  std::uint32_t job_ = 0;
  const BrennicDefinitions::VbiTimelineEntry* current_entry_ = nullptr;
  IdDataRecord* current_clip_ = nullptr;
  std::atomic<bool> end_of_data_{false};
  std::int32_t first_field_ = 0;
  std::int32_t field_count_ = 0;
  std::vector<std::uint8_t> receive_buffer_;
  std::vector<std::uint8_t> work_buffer_;
  std::mutex work_lock_;
  VbiSlotRing slots_;
  std::thread fetch_thread_;
  modules::Event quit_;
  modules::Event data_requested_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<std::uint32_t> field_divisor_{2};
  std::atomic<bool> tall_raster_{false};
  std::unique_ptr<Mpeg2VideoDecoder> picture_decoder_;
  std::atomic<bool> picture_lines_{false};
  BrennicDefinitions::MediaInfo clip_info_{};
  CaptionState captions_;
  std::atomic<bool> double_fields_{false};
  std::atomic<bool> halve_fields_{false};
  std::vector<RecordPtr> clips_;
  std::size_t header_size_ = 60;
  bool info_came_ = false;  // a clip-information record came just before
};

}  // namespace brennic
