#pragma once

// The audio path of a media streamer: PCM records copied and re-packed into the host's
// interleaved samples, and MPEG-1 layer I/II tracks decoded through libavcodec, each track with
// a cache of decoded samples. The state lives with the streamer and is used only by the reader
// that holds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/media_streamer.h"

extern "C" {
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
}

namespace brennic {

struct MpegAudioFrame {
  int id = 0;  // 1 MPEG-1, 0 the lower sampling frequencies
  int layer = 0;
  int protection = 0;
  int bitrate_index = 0;
  int rate_index = 0;
  int padding = 0;
  int private_bit = 0;
  int mode = 0;
  int mode_extension = 0;
  int copyright = 0;
  int original = 0;
  int emphasis = 0;
  int sample_rate = 0;
  int bitrate = 0;  // kbit/s
  int channels = 0;
  int samples_per_frame = 0;
  int frame_length = 0;  // bytes
};

bool ParseMpegAudioHeader(MpegAudioFrame* frame, const std::uint8_t* bytes, std::size_t length);

// Re-packs `count` little-endian samples; 20-bit samples are packed two in five bytes. False
// (nothing written) for widths it does not take or an odd count of 20-bit samples.
bool ConvertSampleWidth(std::uint8_t* destination, int destination_bits, const std::uint8_t* source,
                        int source_bits, std::size_t count);
// Sample `index` of bit-packed samples of `bits` bits, left-aligned in 32 bits.
std::int32_t ExtractPackedSample(const std::uint8_t* base, std::size_t index, int bits);

class MpegAudioDecoder {
 public:
  MpegAudioDecoder() = default;
  ~MpegAudioDecoder() { Close(); }
  MpegAudioDecoder(const MpegAudioDecoder&) = delete;
  MpegAudioDecoder& operator=(const MpegAudioDecoder&) = delete;

  // Opens on the first frame of a stream (layer I with 384 or layer II with 1152 samples).
  bool Open(const std::uint8_t* bytes, std::size_t length, const ClipId& key, bool reopen);
  // Decodes whole frames of `input` into 16-bit interleaved samples; `size` in: room in bytes,
  // out: bytes written.
  bool Decode(std::uint8_t* destination, std::size_t* size, const std::uint8_t* input,
              std::size_t length);
  void Close();
  bool SameKey(const ClipId& key) const { return context_ != nullptr && key == key_; }
  int SampleRate() const { return frame_.sample_rate; }
  int Channels() const { return frame_.channels; }
  int SamplesPerFrame() const { return frame_.samples_per_frame; }

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* output_ = nullptr;
  MpegAudioFrame frame_;
  ClipId key_;
};

struct AudioTrack {
  int channels = 0;
  int sample_rate = 0;
  int output_bits = 0;
  bool coded = false;
  MpegAudioDecoder decoder;
  std::int64_t cache_first = 0;
  std::int64_t cache_count = 0;
  std::vector<std::uint8_t> cache;
};

struct AudioState {
  int track_count = 0;
  int sample_rate = 0;
  int container_bits = 0;
  int output_bits = 0;
  AudioTrack tracks[16];
  bool prepared = false;
  ClipId prepared_clip;

  void Reset();
};

// What the audio reader knows of its clip.
struct AudioClip {
  ClipView view;
  std::uint32_t channels = 0;  // as the host sees them
  std::uint32_t bits = 16;
  bool is_50hz = false;
  bool reduced_avc = false;
  const std::uint8_t* track_flags = nullptr;  // 32 bytes, bit 0: the track is compressed
};

// Bytes of one sample as the host gets it: 1 for 8 bits, 2 up to 16, 4 above.
int HostSampleBytes(std::uint32_t bits);

// Reads `count` samples from `first` into interleaved frames of the clip's channels (two with
// `stereo`). False when a unit does not arrive (the rest of the destination is zeroed).
bool ReadAudio(MediaStreamer& streamer, const AudioClip& clip, std::int64_t first,
               std::int32_t count, std::uint8_t* destination, bool stereo, bool prefetch);

}  // namespace brennic
