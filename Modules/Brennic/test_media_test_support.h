#pragma once

// Media made when a test runs, with libavcodec's own encoders: compressed video streams (MPEG-2,
// H.264, DV) of a moving test pattern and MPEG-1 layer II audio, plus libavcodec's own decode of
// the same streams for comparison. No media file enters the repository.

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/Brennic/picture_decoder.h"

namespace brennic::testing {

struct VideoSpec {
  std::string encoder;  // "mpeg2video", "libx264", "dvvideo"
  int width = 720;
  int height = 480;
  int pixel_format = 0;  // an AVPixelFormat
  int rate_num = 30000;
  int rate_den = 1001;
  int frames = 10;
  int gop = 5;
  bool interlaced = false;
  int bitrate = 8000000;
};

struct EncodedVideo {
  std::vector<std::string> units;  // one compressed picture per frame, in decoding order
  std::vector<bool> keys;
  int width = 0;
  int height = 0;
};

// Empty when the encoder is missing or refuses the set-up.
EncodedVideo EncodeVideo(const VideoSpec& desc);

// libavcodec's own decode of the stream, each picture converted into a packed 4:2:2 picture of
// `width` x `height` (UYVY or YUYV) by the library's conversion.
std::vector<std::vector<std::uint8_t>> ReferenceDecode(VideoCodec codec, const EncodedVideo& video,
                                                       int width, int height, std::uint32_t fourcc);

// Interleaved 16-bit samples of a test tone and their MPEG-1 layer II frames.
struct EncodedAudio {
  std::vector<std::int16_t> samples;  // what went in
  std::vector<std::string> frames;    // 1152 samples each
  std::vector<std::int16_t> decoded;  // libavcodec's own decode of the frames
};
EncodedAudio EncodeMp2(int channels, int sample_count, int bitrate = 256000);

}  // namespace brennic::testing
