#pragma once

// The object through which the host reads the audio of one clip as 48 kHz samples, in pieces of
// at most 9600 samples, from an audio streamer of its own or the streamer of a video reader the
// host names. It follows growing clips and recovers its streamer with the video reader's
// throttle.

#include <cstdint>

#include "Modules/Brennic/audio_decoding.h"
#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/video_reader.h"

namespace brennic {

class CAudioBufferReader final : public BrennicDefinitions::CAudioBufferReaderObj {
 public:
  static constexpr std::int32_t kPieceSamples = 9600;

  // `borrowed`: the streamer belongs to a video reader and goes back to nobody.
  CAudioBufferReader(StreamerManager& manager, RecordPtr record, MediaStreamer* streamer,
                     bool borrowed);

  void Release() override;
  void GetMediaInfo(BrennicDefinitions::MediaInfo* info) override;
  bool ReadSamples(BrennicDefinitions::AudioSampleRequest* request) override;
  bool QueryRange(BrennicDefinitions::AudioRangeRequest* range) override;
  void ReportError() override;

  const BrennicDefinitions::MediaInfo& info() const { return info_; }
  MediaStreamer* streamer() const { return streamer_; }

 private:
  ~CAudioBufferReader() = default;
  void FixDuration(std::int64_t end);
  bool ReadPieces(const BrennicDefinitions::AudioSampleRequest& request);
  AudioClip Clip() const;

  StreamerManager& manager_;
  const Services& services_;
  MediaStreamer* streamer_;
  RecordPtr record_;
  bool borrowed_;
  BrennicDefinitions::MediaInfo info_{};
  RecoveryThrottle throttle_;
  bool retry_allowed_ = true;
  DurationFollower duration_follower_;
};

}  // namespace brennic
