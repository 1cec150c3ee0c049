// The video path of the media streamer client beside its peers on the same data:
// - MPEG-2 4:2:2 and H.264 1080i decoding through the library's decoder layer against a plain
//   libavcodec send/receive loop (target: within 1.1x), the conversion to UYVY reported apart;
// - a video reader's ReadBuffer over loopback for 1080i MPEG-2 4:2:2 (target: at least twice
//   real time, 29.97 frames a second), reported as the real-time factor;
// - the nearest-neighbour fallback and the DIB scaler against libyuv ARGBScale and libswscale
//   point and area scaling (target: at least the faster peer). The DIB scaler's results are
//   exact: the truncated integer average of each whole box, and at other ratios a float area
//   average of every covered pixel. libyuv's box mode rounds up through byte averages at 4:1
//   (on noise, mostly one above the rounded average) and is no area average at 3.6:1, so it
//   does less work per pixel; libswscale's area mode is the like-for-like peer there.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#include <libyuv.h>

#include "Modules/Brennic/dib.h"
#include "Modules/Brennic/picture_convert.h"
#include "Modules/Brennic/picture_decoder.h"
#include "Modules/Brennic/reader_fixture_test_support.h"
#include "Modules/Brennic/test_media_test_support.h"
#include "Modules/Brennic/video_reader.h"

namespace {

using namespace brennic;
namespace bt = brennic::testing;

bt::VideoSpec Spec1080(const char* encoder, AVPixelFormat format) {
  bt::VideoSpec s;
  s.encoder = encoder;
  s.width = 1920;
  s.height = 1080;
  s.pixel_format = format;
  s.rate_num = 30000;
  s.rate_den = 1001;
  s.frames = 30;
  s.gop = 15;
  s.interlaced = true;
  s.bitrate = 50000000;
  return s;
}

const bt::EncodedVideo& Mpeg2() {
  static const bt::EncodedVideo v = bt::EncodeVideo(Spec1080("mpeg2video", AV_PIX_FMT_YUV422P));
  return v;
}
const bt::EncodedVideo& H264() {
  static const bt::EncodedVideo v = bt::EncodeVideo(Spec1080("libx264", AV_PIX_FMT_YUV420P));
  return v;
}

// The peer: libavcodec alone.
void PlainLoop(benchmark::State& state, AVCodecID id, const bt::EncodedVideo& video) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(c, codec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  for (auto _ : state) {
    for (const std::string& unit : video.units) {
      av_new_packet(p, static_cast<int>(unit.size()));
      std::memcpy(p->data, unit.data(), unit.size());
      avcodec_send_packet(c, p);
      av_packet_unref(p);
      while (avcodec_receive_frame(c, f) >= 0) av_frame_unref(f);
    }
    avcodec_flush_buffers(c);
  }
  state.SetItemsProcessed(state.iterations() * video.units.size());
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&c);
}

void Wrapper(benchmark::State& state, VideoCodec codec, const bt::EncodedVideo& video) {
  AvDecoder decoder(codec, 0, true);
  for (auto _ : state) {
    for (std::size_t i = 0; i < video.units.size(); ++i) {
      decoder.Send(reinterpret_cast<const std::uint8_t*>(video.units[i].data()),
                   video.units[i].size(), static_cast<std::int64_t>(i));
      while (AVFrame* f = decoder.Receive()) FreeFrame(f);
    }
    decoder.Flush();
  }
  state.SetItemsProcessed(state.iterations() * video.units.size());
}

void BM_Mpeg2Plain(benchmark::State& s) { PlainLoop(s, AV_CODEC_ID_MPEG2VIDEO, Mpeg2()); }
void BM_Mpeg2Wrapper(benchmark::State& s) { Wrapper(s, VideoCodec::kMpeg2, Mpeg2()); }
void BM_H264Plain(benchmark::State& s) { PlainLoop(s, AV_CODEC_ID_H264, H264()); }
void BM_H264Wrapper(benchmark::State& s) { Wrapper(s, VideoCodec::kH264, H264()); }
BENCHMARK(BM_Mpeg2Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpeg2Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H264Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H264Wrapper)->Unit(benchmark::kMillisecond);

// The conversion of one decoded 1080 4:2:2 picture into UYVY, apart from the decoding.
void BM_ConvertToUyvy(benchmark::State& state) {
  AvDecoder decoder(VideoCodec::kMpeg2, 0, true);
  decoder.Send(reinterpret_cast<const std::uint8_t*>(Mpeg2().units[0].data()),
               Mpeg2().units[0].size(), 0);
  decoder.SendEnd();
  FramePtr frame(decoder.Receive());
  std::vector<std::uint8_t> out(1920 * 1080 * 2);
  PictureTarget target{out.data(), 1920, 1080, 3840, kFourCcUyvy};
  for (auto _ : state) ConvertPicture(*frame, target);
  state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_ConvertToUyvy)->Unit(benchmark::kMillisecond);

// ReadBuffer over loopback: frames a second as a multiple of 29.97.
void BM_ReadBuffer1080iMpeg2(benchmark::State& state) {
  bt::ConnectedLibrary lib;
  bt::ClipSpec desc;
  desc.key = "BENCH422";
  desc.duration = 30;
  desc.gop_n = 15;
  desc.gop_m = 1;
  bt::SetFormatBit(desc, 80 + 3);
  bt::FakeClip clip = bt::MakeClip(desc);
  clip.transfer = bt::VideoScript(Mpeg2(), 1, false, false);
  lib.server.AddClip(clip);
  auto* reader = lib.brennic()->CreateVideoReader(ClipId::FromText("BENCH422").low(),
                                                  ClipId::FromText("BENCH422").high(), 0);
  std::vector<std::uint8_t> buffer(1920 * 1080 * 2);
  BrennicDefinitions::VideoFrameRequest r{};
  r.Width = 1920;
  r.Height = 1080;
  r.Buffer = buffer.data();
  r.BufferSize = static_cast<std::uint32_t>(buffer.size());
  r.Sequential = 1;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int f = 0; f < 28; ++f) {
      r.Frame = f;
      if (!reader->ReadBuffer(&r)) state.SkipWithError("read failed");
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
  state.counters["real_time_factor"] =
      benchmark::Counter(static_cast<double>(frames) / 29.97, benchmark::Counter::kIsRate);
  reader->Release();
}
BENCHMARK(BM_ReadBuffer1080iMpeg2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scaling 1440x1080 to 1920x1080 (pixel pairs of UYVY as 4-byte units) and 720x576 to 360x288.
struct ScaleCase {
  int in_w, in_h, out_w, out_h;
};
constexpr ScaleCase kUp = {1440, 1080, 1920, 1080};
constexpr ScaleCase kDown = {720, 576, 360, 288};

void BM_NearestFallback(benchmark::State& state) {
  const ScaleCase c = state.range(0) == 0 ? kUp : kDown;
  std::vector<std::uint8_t> in(static_cast<std::size_t>(c.in_w) * c.in_h * 2, 0x55);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(c.out_w) * c.out_h * 2);
  NearestResampler resampler;
  for (auto _ : state) {
    resampler.Run(in.data(), c.in_w, c.in_h, c.in_w * 2, 2, out.data(), c.out_w, c.out_h,
                  c.out_w * 2, false);
  }
  state.SetBytesProcessed(state.iterations() * out.size());
}
void BM_LibyuvArgbScaleNone(benchmark::State& state) {
  // The same bytes as 4-byte pixels of half the width.
  const ScaleCase c = state.range(0) == 0 ? kUp : kDown;
  std::vector<std::uint8_t> in(static_cast<std::size_t>(c.in_w) * c.in_h * 2, 0x55);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(c.out_w) * c.out_h * 2);
  for (auto _ : state) {
    libyuv::ARGBScale(in.data(), c.in_w * 2, c.in_w / 2, c.in_h, out.data(), c.out_w * 2,
                      c.out_w / 2, c.out_h, libyuv::kFilterNone);
  }
  state.SetBytesProcessed(state.iterations() * out.size());
}
void BM_SwscalePoint(benchmark::State& state) {
  const ScaleCase c = state.range(0) == 0 ? kUp : kDown;
  std::vector<std::uint8_t> in(static_cast<std::size_t>(c.in_w) * c.in_h * 2, 0x55);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(c.out_w) * c.out_h * 2);
  SwsContext* sws = sws_getContext(c.in_w / 2, c.in_h, AV_PIX_FMT_BGRA, c.out_w / 2, c.out_h,
                                   AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
  const std::uint8_t* src[1] = {in.data()};
  const int src_stride[1] = {c.in_w * 2};
  std::uint8_t* dst[1] = {out.data()};
  const int dst_stride[1] = {c.out_w * 2};
  for (auto _ : state) sws_scale(sws, src, src_stride, 0, c.in_h, dst, dst_stride);
  sws_freeContext(sws);
  state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_NearestFallback)->Arg(0)->Arg(1);
BENCHMARK(BM_LibyuvArgbScaleNone)->Arg(0)->Arg(1);
BENCHMARK(BM_SwscalePoint)->Arg(0)->Arg(1);

// The DIB scaler: a 720x576 32-bit picture into 180x144 (box) and 200x150 (area).
void BM_DibScaler(benchmark::State& state) {
  const int w = state.range(0) == 0 ? 180 : 200;
  const int h = state.range(0) == 0 ? 144 : 150;
  std::vector<std::uint8_t> source = MakeDib(720, 576, 32);
  for (std::size_t i = kDibHeaderSize; i < source.size(); ++i)
    source[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> target = MakeDib(w, h, 32);
  for (auto _ : state) ScaleDib(source.data(), target.data());
  state.SetBytesProcessed(state.iterations() * (source.size() - kDibHeaderSize));
}
void BM_LibyuvArgbScaleBox(benchmark::State& state) {
  const int w = state.range(0) == 0 ? 180 : 200;
  const int h = state.range(0) == 0 ? 144 : 150;
  std::vector<std::uint8_t> in(720 * 576 * 4, 0x33);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (auto _ : state) {
    libyuv::ARGBScale(in.data(), 720 * 4, 720, 576, out.data(), w * 4, w, h, libyuv::kFilterBox);
  }
  state.SetBytesProcessed(state.iterations() * in.size());
}
void BM_SwscaleArea(benchmark::State& state) {
  const int w = state.range(0) == 0 ? 180 : 200;
  const int h = state.range(0) == 0 ? 144 : 150;
  std::vector<std::uint8_t> in(720 * 576 * 4, 0x33);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  SwsContext* sws = sws_getContext(720, 576, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_BGRA, SWS_AREA,
                                   nullptr, nullptr, nullptr);
  const std::uint8_t* src[1] = {in.data()};
  const int src_stride[1] = {720 * 4};
  std::uint8_t* dst[1] = {out.data()};
  const int dst_stride[1] = {w * 4};
  for (auto _ : state) sws_scale(sws, src, src_stride, 0, 576, dst, dst_stride);
  sws_freeContext(sws);
  state.SetBytesProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_DibScaler)->Arg(0)->Arg(1);
BENCHMARK(BM_LibyuvArgbScaleBox)->Arg(0)->Arg(1);
BENCHMARK(BM_SwscaleArea)->Arg(0)->Arg(1);

}  // namespace
