#pragma once

// The object through which the host reads pictures of one clip: it owns the clip's record,
// borrows a media streamer of the kind it asked for, lets the streamer fetch and decode each
// frame, and brings the picture to the size and layout the host wants. It follows clips that are
// still growing on the server and recovers its streamer after failures with a throttled retry.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/picture_convert.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/video_decoders.h"
#include "Modules/Brennic/worker_library.h"

namespace brennic {

// The retry throttle of a dirty streamer, shared by both readers: up to four short tries at
// least 4001 ms apart, then a long try after at least 60001 ms (which allows four short ones
// again), at most four long tries; a successful reset clears both counts.
class RecoveryThrottle {
 public:
  explicit RecoveryThrottle(std::int64_t now_ms) : tick_(now_ms) {}
  // Whether a try is due now; counts it when it is.
  bool TryDue(std::int64_t now_ms);
  void Tried(std::int64_t now_ms) { tick_ = now_ms; }
  void Succeeded();
  bool allowed() const { return allowed_; }
  void set_allowed(bool allowed) { allowed_ = allowed; }

  enum class Outcome { kClean, kRecovered, kStillDirty };
  // A reader's step before a read: a clean streamer is left alone; a dirty one is reset when a
  // try is due, kStillDirty when it is not or the reset did not help.
  Outcome Recover(MediaStreamer& streamer, std::int64_t now_ms);

 private:
  bool allowed_ = true;
  std::int64_t tick_;
  int short_retries_ = 0;
  int long_retries_ = 0;
};

// The duration reload of both readers near the end of a clip that may still be growing: asks
// the server for the id data again and takes a longer duration into the record; stops for good
// when the query fails or when the duration has not grown for 10 s.
class DurationFollower {
 public:
  // True when the record's duration grew. `kind` and `shown_name` only word the log line.
  bool Reload(MediaStreamer& streamer, IdDataRecord& record, const Services& services,
              std::int64_t now_ms, const char* kind, const std::string& shown_name);
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = true;
  bool started_ = false;
  std::int64_t tick_ = 0;
};

class CVideoBufferReader final : public BrennicDefinitions::CVideoBufferReaderObj,
                                 public VideoReaderEntry {
 public:
  CVideoBufferReader(StreamerManager& manager, RecordPtr record, MediaStreamer* streamer);

  // CVideoBufferReaderObj
  void Release() override;
  void GetMediaInfo(BrennicDefinitions::MediaInfo* info) override;
  bool ReadBuffer(BrennicDefinitions::VideoFrameRequest* request) override;
  bool IsReady() override;
  void ReportError() override;

  // VideoReaderEntry
  void MarkRefreshSegments() override { refresh_segments_.store(true); }
  MediaStreamer* Streamer() override { return streamer_; }
  const void* HostAddress() const override {
    return static_cast<const BrennicDefinitions::CVideoBufferReaderObj*>(this);
  }

  const BrennicDefinitions::MediaInfo& info() const { return info_; }
  bool uses_worker_library() const { return use_malvic_; }
  bool has_fixed_hd_workers() const { return fixed_hd_scaler_.has_workers(); }

 private:
  ~CVideoBufferReader();
  bool ReadOnce(BrennicDefinitions::VideoFrameRequest& request);
  bool Decode(BrennicDefinitions::VideoFrameRequest& request);
  void FixDuration(std::int32_t frame);
  void LoadSegments();
  void WriteBlack(const BrennicDefinitions::VideoFrameRequest& request);
  bool StillPicture(BrennicDefinitions::VideoFrameRequest& request, std::int32_t field,
                    std::uint8_t* frame_block);
  // Brings the decoded 16-bit picture to the request's size in `out`.
  void Resample(const BrennicDefinitions::VideoFrameRequest& request, const std::uint8_t* source,
                int source_width, int source_height, std::size_t line_bytes, std::uint8_t* out);
  void AdjustPicture(const BrennicDefinitions::VideoFrameRequest& request);

  StreamerManager& manager_;
  const Services& services_;
  RecordPtr record_;
  MediaStreamer* streamer_;
  VideoClip clip_;
  std::int32_t last_format_ = -1;
  std::int32_t last_width_ = -1;
  std::int32_t last_height_ = -1;
  std::uint8_t* decode_frame_ = nullptr;
  std::uint8_t* output_frame_ = nullptr;
  std::size_t frame_block_bytes_ = 0;
  NearestResampler resampler_;
  std::atomic<bool> refresh_segments_{false};
  WorkerLibrary malvic_;
  bool use_malvic_ = false;
  FixedHdScaler fixed_hd_scaler_;
  std::uint32_t frame_width_ = 0;
  std::uint32_t frame_height_ = 0;
  std::uint32_t coded_width_ = 0;
  std::uint32_t coded_height_ = 0;
  bool progressive_source_ = false;
  bool long_gop_ = false;
  bool reduced_1080_ = false;
  bool reduced_1080_pal6_ = false;
  bool wide_ = false;
  bool vbi_raster_ = false;
  bool growing_ = false;
  std::int64_t start_frame_ = 0;
  std::uint32_t last_sequence_key_[2] = {0, 0};
  std::unique_ptr<std::vector<std::pair<std::int64_t, std::int64_t>>> segments_;
  RecoveryThrottle throttle_;
  bool last_read_ok_ = true;
  BrennicDefinitions::MediaInfo info_{};
  DurationFollower duration_follower_;
  std::vector<std::uint8_t> still_;
};

// The frame-block size of the streamer's two work blocks (a 40-byte picture header first).
std::size_t FrameBlockBytes(const Services& services);

}  // namespace brennic
