#pragma once

// The decoder layer of the video path: one libavcodec decoder per stream and the library's own
// conversion of its pictures into the 16-bit 4:2:2 layouts the readers work in (UYVY, YUYV),
// with field-aware chroma of interlaced 4:2:0 and 4:1:1 pictures. RGB layouts are not made here:
// the readers decode to 16 bits and convert afterwards.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
}

namespace brennic {

constexpr std::uint32_t MakeFourCc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}
inline constexpr std::uint32_t kFourCcUyvy = MakeFourCc('U', 'Y', 'V', 'Y');
inline constexpr std::uint32_t kFourCcYuyv = MakeFourCc('Y', 'U', 'Y', 'V');
inline constexpr std::uint32_t kFourCcYuy2 = MakeFourCc('Y', 'U', 'Y', '2');
inline constexpr std::uint32_t kFourCcBgr3 = MakeFourCc('B', 'G', 'R', '3');
inline constexpr std::uint32_t kFourCcBgra = MakeFourCc('B', 'G', 'R', 'A');
inline constexpr std::uint32_t kFourCcBgr4 = MakeFourCc('B', 'G', 'R', '4');
inline constexpr std::uint32_t kFourCcR565 = MakeFourCc('R', '5', '6', '5');
inline constexpr std::uint32_t kFourCcR555 = MakeFourCc('R', '5', '5', '5');
inline constexpr std::uint32_t kFourCcI420 = MakeFourCc('I', '4', '2', '0');
inline constexpr std::uint32_t kFourCcYv12 = MakeFourCc('Y', 'V', '1', '2');

// Bits per pixel of a FourCC the decoders know (32 for any other).
int BitsPerPixel(std::uint32_t fourcc);

enum class VideoCodec { kDv, kMpeg2, kH264 };

// Where a picture goes: `height` rows of `pitch` bytes.
struct PictureTarget {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t pitch = 0;
  std::uint32_t fourcc = kFourCcUyvy;
};

// Writes the picture into the target from source row `source_row` to target row `target_row`,
// as many rows and pixels as both hold. False for pixel layouts or FourCCs it cannot make.
bool ConvertPicture(const AVFrame& frame, const PictureTarget& target, int source_row = 0,
                    int target_row = 0);

// One libavcodec decoder. Pictures come out in the order the decoder gives them, each tagged
// with the number its access unit was fed with.
class AvDecoder {
 public:
  // `lowres` 1 delivers pictures of half the size; `low_delay` gives each picture out as soon
  // as it is decoded.
  AvDecoder(VideoCodec codec, int lowres, bool low_delay);
  ~AvDecoder();
  AvDecoder(const AvDecoder&) = delete;
  AvDecoder& operator=(const AvDecoder&) = delete;

  bool valid() const { return context_ != nullptr; }
  int lowres() const { return lowres_; }

  // False when the decoder refused the data.
  bool Send(const std::uint8_t* data, std::size_t size, std::int64_t number);
  // The end of the input: what the decoder holds comes out. A flush follows before new input.
  void SendEnd();
  // The next picture (owned by the caller, freed with FreeFrame) or null.
  AVFrame* Receive();
  void Flush();

 private:
  void Collect();

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  int lowres_ = 0;
  bool drained_ = false;
  std::deque<AVFrame*> ready_;
  AVFrame* spare_ = nullptr;
};

void FreeFrame(AVFrame* frame);
struct FrameDeleter {
  void operator()(AVFrame* frame) const { FreeFrame(frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
std::int64_t FrameNumber(const AVFrame& frame);
int FrameHeight(const AVFrame& frame);
int FrameWidth(const AVFrame& frame);

}  // namespace brennic
