/*
 * Serves a host's audio requests for one clip record through a media streamer. ReadSamples checks
 * the request against the clip's length, which it first refreshes for a clip that may still be
 * growing, then lets a dirty streamer recover and reads in pieces, with one retry after a failure.
 * The record, the media info and the streamer are shared by the methods, and the streamer's coding
 * value, set on construction, steers how ReadAudio decodes.
 */
#include "Modules/Brennic/audio_reader.h"

#include <algorithm>

#include "Modules/Brennic/media_helpers.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {

// The streamer must not be null, as the body uses it at once. The record is moved into record_, so
// the body reads the member and not the parameter.
CAudioBufferReader::CAudioBufferReader(StreamerManager& manager, RecordPtr record,
                                       MediaStreamer* streamer, bool borrowed)
    : manager_(manager),
      services_(manager.services()),
      streamer_(streamer),
      record_(std::move(record)),
      borrowed_(borrowed),
      throttle_(manager.services().NowMs()) {
  streamer_->InitForNextUse(true);
  streamer_->SetStreamerName(NameToText(record_->ClipName));
  FillMediaInfo(manager_.CommandSocket(), *record_, &info_);
  streamer_->audio_coding = info_.AudioCoding;
}

// A borrowed streamer stays with its lender; otherwise it goes back to the manager. The object
// deletes itself, so it must have been created with new and must not be used afterwards.
void CAudioBufferReader::Release() {
  if (!borrowed_) manager_.ReleaseAudioStreamer(streamer_);
  delete this;
}

void CAudioBufferReader::GetMediaInfo(BrennicDefinitions::MediaInfo* info) {
  if (info == nullptr) return;
  try {
    // Filled anew from the record, not copied from info_, which FixDuration may have changed.
    FillMediaInfo(manager_.CommandSocket(), *record_, info);
  } catch (...) {
  }
}

void CAudioBufferReader::ReportError() {
  if (streamer_ != nullptr) streamer_->MarkDirty(u"Unknown system error.");
}

// Built for each ReadPieces call, so a duration or format change in the members is picked up. The
// track flags are passed as a pointer taken from record_, not as a copy.
AudioClip CAudioBufferReader::Clip() const {
  AudioClip clip;
  const VideoClip video = MakeVideoClip(*record_);
  clip.view = video.view;
  clip.view.audio_bits = info_.AudioBits;
  clip.view.audio_channels = info_.AudioChannels;
  clip.channels = info_.AudioChannels;
  clip.bits = info_.AudioBits;
  clip.is_50hz = VideoStandard() == kStandard625;
  FormatCodes codes;
  // The order matters: `codes` is looked at only after DecodeFormatMask has succeeded.
  clip.reduced_avc = DecodeFormatMask(*record_, &codes) && EssenceKind(*record_) == 10 &&
                     codes.reduced && (codes.raster == 0 || codes.raster == 2);
  clip.track_flags = record_->AudioTrackFlags;
  return clip;
}

void CAudioBufferReader::FixDuration(std::int64_t end) {
  if (!duration_follower_.enabled()) return;
  const std::int64_t available = static_cast<std::int64_t>(info_.AudioSamples);
  // No reload while at least five whole seconds remain after the request. With 480000 samples
  // available, an end at 240000 leaves exactly 5 and returns, while 240001 leaves 4 and reloads.
  if (end <= available && (available - end) / 48000 >= 5) return;
  if (!duration_follower_.Reload(*streamer_, *record_, services_, services_.NowMs(), "audio",
                                 ToUtf8(NameToText(record_->ClipName)))) {
    return;
  }
  const std::uint32_t duration = DurationFrames(*record_);
  FormatCodes codes;
  const bool doubled = DecodeFormatMask(*record_, &codes) && IsDoubleRate(codes.rate);
  // At a double rate the frame count doubles but the playing time does not, so the samples are
  // worked out from the undoubled duration.
  info_.DurationFrames = duration * (doubled ? 2 : 1);
  info_.AudioSamples = AudioSamplesOfDuration(duration, VideoStandard());
}

bool CAudioBufferReader::ReadPieces(const BrennicDefinitions::AudioSampleRequest& r) {
  if (r.Count == 0) return true;
  const bool stereo = r.Mode == 2;
  const AudioClip clip = Clip();
  std::uint32_t channels = clip.channels;
  if (stereo) channels = std::min<std::uint32_t>(channels, 2);
  // Bytes of one interleaved sample across the channels, used to place each piece in the buffer.
  const std::size_t frame = channels * static_cast<std::size_t>(HostSampleBytes(clip.bits));
  auto* out = static_cast<std::uint8_t*>(r.Buffer);
  bool ok = true;
  for (std::int32_t done = 0; done < r.Count;) {
    const std::int32_t n = std::min(kPieceSamples, r.Count - done);
    if (streamer_ == nullptr ||
        !ReadAudio(*streamer_, clip, r.Offset + done, n,
                   out + static_cast<std::size_t>(done) * frame, stereo, true)) {
      ok = false;  // the remaining pieces are read all the same
    }
    done += n;
  }
  return ok;
}

bool CAudioBufferReader::ReadSamples(BrennicDefinitions::AudioSampleRequest* request) {
  if (request == nullptr) return false;
  try {
    const std::string name = ToUtf8(NameToText(record_->ClipName));
    if (request->Offset < 0 || request->Count < 0) {
      services_.Log(Format("Invalid sample request for %s, offset: %lld, samples: %d", name.c_str(),
                           static_cast<long long>(request->Offset), request->Count));
      return false;
    }
    const std::int64_t end = request->Offset + request->Count;
    // Comes before the range check, so that samples added to the clip since the last read are
    // accepted.
    FixDuration(end);
    // `end` is exclusive, so a request may end exactly at AudioSamples.
    if (end > static_cast<std::int64_t>(info_.AudioSamples)) {
      services_.Log(Format("Invalid sample request for %s, requested: %lld, available: %lld",
                           name.c_str(), static_cast<long long>(end),
                           static_cast<long long>(info_.AudioSamples)));
      return false;
    }
    if (request->Buffer == nullptr && request->Count > 0) return false;
    if (throttle_.Recover(*streamer_, services_.NowMs()) ==
        RecoveryThrottle::Outcome::kStillDirty) {
      return false;
    }
    if (ReadPieces(*request)) {
      // A success allows a retry again. After a failed read there is no further retry until a
      // first attempt succeeds, so a lasting fault costs one retry and not one per request.
      retry_allowed_ = true;
      return true;
    }
    if (request->NoRetry != 0 || !retry_allowed_) return false;
    services_.Log(u"ReadSamples failed, retrying.");
    retry_allowed_ = false;
    streamer_->InitForNextUse(true);
    // A second attempt is made only if the first left the streamer dirty.
    if (streamer_->IsDirty()) streamer_->InitForNextUse(true);
    if (streamer_->IsDirty()) return false;
    // Reads the whole request again from its start, overwriting what the first attempt left in the
    // buffer.
    return ReadPieces(*request);
  } catch (...) {
    return false;
  }
}

// Only passes the range on to the streamer. It returns true even for a null request or after an
// exception, so the result says nothing about whether the data will arrive.
bool CAudioBufferReader::QueryRange(BrennicDefinitions::AudioRangeRequest* range) {
  if (range == nullptr) return true;
  try {
    if (range->Restart != 0) streamer_->InitForNextUse(false);
    streamer_->QueryMediaData(RecordKey(*record_), range->FieldOffset, range->FieldCount,
                              info_.AudioBits, info_.AudioChannels);
  } catch (...) {
  }
  return true;
}

}  // namespace brennic
