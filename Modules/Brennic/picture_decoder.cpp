/*
 * Feeds access units to libavcodec and rewrites the decoded planes as packed 4:2:2. Send and
 * SendEnd move finished frames at once into a queue through Collect, and Receive hands them out
 * one by one, with ownership. After SendEnd the next Send flushes first, which also drops queued
 * frames, so they have to be taken before new input follows. ConvertPicture and the frame helpers
 * keep no state and work on frames the caller holds.
 */
#include "Modules/Brennic/picture_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

namespace brennic {
namespace {

enum class Chroma { k420, k422, k411 };

// The J formats have the same plane layout as their plain counterparts. For any other format
// `*chroma` is left unchanged.
bool ChromaOf(int format, Chroma* chroma) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      *chroma = Chroma::k420;
      return true;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
      *chroma = Chroma::k422;
      return true;
    case AV_PIX_FMT_YUV411P:
      *chroma = Chroma::k411;
      return true;
    default:
      return false;
  }
}

}  // namespace

int BitsPerPixel(std::uint32_t fourcc) {
  switch (fourcc) {
    case kFourCcBgr4:
    case kFourCcBgra:
      return 32;
    case kFourCcBgr3:
      return 24;
    case kFourCcYuy2:
    case kFourCcYuyv:
    case kFourCcUyvy:
    case kFourCcR565:
    case kFourCcR555:
      return 16;
    // 8 bits of luma for each pixel, plus one 8-bit U and V for every four pixels: 8 + 2 + 2.
    case kFourCcI420:
    case kFourCcYv12:
      return 12;
    default:
      return 32;
  }
}

// Copies samples without scaling; every refusal comes before the first write, so the target is
// then unchanged.
bool ConvertPicture(const AVFrame& frame, const PictureTarget& target, int source_row,
                    int target_row) {
  Chroma chroma = Chroma::k420;
  if (!ChromaOf(frame.format, &chroma) || target.data == nullptr) return false;
  const bool uyvy = target.fourcc == kFourCcUyvy;
  if (!uyvy && target.fourcc != kFourCcYuyv && target.fourcc != kFourCcYuy2) return false;
  // Pixels are written in pairs, so an odd last column is left out.
  const int width = std::min(frame.width, target.width) & ~1;
  const bool interlaced = frame.interlaced_frame != 0;
  // A negative target row cuts off the top: with source_row 2 and target_row -3, target row 0
  // shows source row 5.
  for (int ty = std::max(0, target_row); ty < target.height; ++ty) {
    const int sy = source_row + (ty - target_row);
    // Source rows grow with ty, so a row above the picture may be followed by valid ones, while
    // one below it ends the copy.
    if (sy < 0) continue;
    if (sy >= frame.height) break;
    int cy = sy;
    if (chroma == Chroma::k420) {
      // Interlaced 4:2:0 keeps each field's chroma to the lines of that field.
      cy = interlaced ? 2 * ((sy >> 1) >> 1) + (sy & 1) : sy >> 1;
      cy = std::min(cy, (frame.height + 1) / 2 - 1);
    }
    const std::uint8_t* y = frame.data[0] + static_cast<std::ptrdiff_t>(sy) * frame.linesize[0];
    const std::uint8_t* u = frame.data[1] + static_cast<std::ptrdiff_t>(cy) * frame.linesize[1];
    const std::uint8_t* v = frame.data[2] + static_cast<std::ptrdiff_t>(cy) * frame.linesize[2];
    std::uint8_t* out = target.data + static_cast<std::ptrdiff_t>(ty) * target.pitch;
    for (int x = 0; x < width; x += 2) {
      // In 4:1:1 one chroma sample serves four pixels, so two neighbouring pairs repeat it.
      const int c = chroma == Chroma::k411 ? x >> 2 : x >> 1;
      if (uyvy) {
        out[0] = u[c];
        out[1] = y[x];
        out[2] = v[c];
        out[3] = y[x + 1];
      } else {
        out[0] = y[x];
        out[1] = u[c];
        out[2] = y[x + 1];
        out[3] = v[c];
      }
      out += 4;
    }
  }
  return true;
}

void FreeFrame(AVFrame* frame) {
  // av_frame_free clears just this local pointer; the caller's copy dangles afterwards and must
  // not be used.
  if (frame != nullptr) av_frame_free(&frame);
}

std::int64_t FrameNumber(const AVFrame& frame) {
  // The number the access unit was fed with; the decoder's own guess corrects numbers that go
  // backwards, which a restart from an entry point does.
  return frame.pts != AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
}
int FrameHeight(const AVFrame& frame) { return frame.height; }
int FrameWidth(const AVFrame& frame) { return frame.width; }

// A failure to find, allocate or open the decoder leaves context_ null, which is what valid()
// reports.
AvDecoder::AvDecoder(VideoCodec codec, int lowres, bool low_delay) {
  AVCodecID id = AV_CODEC_ID_MPEG2VIDEO;
  if (codec == VideoCodec::kDv) id = AV_CODEC_ID_DVVIDEO;
  if (codec == VideoCodec::kH264) id = AV_CODEC_ID_H264;
  const AVCodec* decoder = avcodec_find_decoder(id);
  if (decoder == nullptr) return;
  context_ = avcodec_alloc_context3(decoder);
  if (context_ == nullptr) return;
  // The request is cut to what the decoder supports, so lowres() may return less than was asked
  // for.
  lowres_ = std::min<int>(lowres, decoder->max_lowres);
  context_->lowres = lowres_;
  context_->thread_count = 1;
  if (low_delay) context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(context_, decoder, nullptr) < 0) {
    avcodec_free_context(&context_);
    return;
  }
  packet_ = av_packet_alloc();
}

// Frames already handed out by Receive belong to their callers and are not freed here.
AvDecoder::~AvDecoder() {
  for (AVFrame* f : ready_) FreeFrame(f);
  FreeFrame(spare_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

void AvDecoder::Collect() {
  for (;;) {
    // One frame is kept at hand, so that asking when nothing is ready costs no allocation.
    if (spare_ == nullptr) spare_ = av_frame_alloc();
    // "Needs more input", the end of the stream and real errors all end the loop alike; the unused
    // frame stays in spare_. Callers make sure that context_ is set.
    if (spare_ == nullptr || avcodec_receive_frame(context_, spare_) < 0) return;
    ready_.push_back(spare_);
    spare_ = nullptr;
  }
}

bool AvDecoder::Send(const std::uint8_t* data, std::size_t size, std::int64_t number) {
  if (context_ == nullptr || packet_ == nullptr) return false;
  if (drained_) Flush();
  // The decoder may read past the end of its input: it gets its own padded copy.
  if (av_new_packet(packet_, static_cast<int>(size)) < 0) return false;
  if (size > 0) std::memcpy(packet_->data, data, size);
  packet_->pts = number;
  packet_->dts = number;
  int r = avcodec_send_packet(context_, packet_);
  // EAGAIN means that output must be read before more input is accepted, so the same packet is
  // offered again after collecting.
  if (r == AVERROR(EAGAIN)) {
    Collect();
    r = avcodec_send_packet(context_, packet_);
  }
  av_packet_unref(packet_);
  Collect();
  return r >= 0;
}

void AvDecoder::SendEnd() {
  if (context_ == nullptr || drained_) return;
  // A null packet starts draining. libavcodec then refuses input until its buffers are flushed,
  // which drained_ makes Send do.
  avcodec_send_packet(context_, nullptr);
  Collect();
  drained_ = true;
}

AVFrame* AvDecoder::Receive() {
  if (ready_.empty()) return nullptr;
  AVFrame* f = ready_.front();
  ready_.pop_front();
  return f;
}

void AvDecoder::Flush() {
  if (context_ != nullptr) avcodec_flush_buffers(context_);
  for (AVFrame* f : ready_) FreeFrame(f);
  ready_.clear();
  drained_ = false;
}

}  // namespace brennic
