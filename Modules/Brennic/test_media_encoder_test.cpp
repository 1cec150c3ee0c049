// The test media of test_media_test_support.h. The file name puts it among the test sources; it
// holds no tests of its own.

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "Modules/Brennic/test_media_test_support.h"

namespace brennic::testing {
namespace {

void FillPicture(AVFrame* f, int index) {
  for (int y = 0; y < f->height; ++y) {
    std::uint8_t* row = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < f->width; ++x) {
      row[x] = static_cast<std::uint8_t>(16 + ((x / 4 + y / 3 + 5 * index) % 200));
    }
  }
  const int chroma_w = AV_CEIL_RSHIFT(f->width, f->format == AV_PIX_FMT_YUV411P ? 2 : 1);
  const int chroma_h = f->format == AV_PIX_FMT_YUV420P ? (f->height + 1) / 2 : f->height;
  for (int c = 1; c <= 2; ++c) {
    for (int y = 0; y < chroma_h; ++y) {
      std::uint8_t* row = f->data[c] + y * f->linesize[c];
      for (int x = 0; x < chroma_w; ++x) {
        row[x] = static_cast<std::uint8_t>(64 + ((c * 37 + x / 2 + y / 2 + 3 * index) % 128));
      }
    }
  }
}

}  // namespace

EncodedVideo EncodeVideo(const VideoSpec& desc) {
  EncodedVideo out;
  const AVCodec* codec = avcodec_find_encoder_by_name(desc.encoder.c_str());
  if (codec == nullptr) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = desc.width;
  c->height = desc.height;
  c->pix_fmt = static_cast<AVPixelFormat>(desc.pixel_format);
  c->time_base = AVRational{desc.rate_den, desc.rate_num};
  c->framerate = AVRational{desc.rate_num, desc.rate_den};
  c->gop_size = desc.gop;
  c->max_b_frames = 0;
  c->bit_rate = desc.bitrate;
  c->thread_count = 1;
  if (desc.interlaced) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
  if (desc.encoder == "libx264") {
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    const std::string params = "keyint=" + std::to_string(desc.gop) +
                               ":min-keyint=" + std::to_string(desc.gop) + ":scenecut=0:bframes=0";
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
  }
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return out;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = c->pix_fmt;
  frame->width = c->width;
  frame->height = c->height;
  av_frame_get_buffer(frame, 32);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, packet) >= 0) {
      out.units.emplace_back(reinterpret_cast<const char*>(packet->data),
                             static_cast<std::size_t>(packet->size));
      out.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
      av_packet_unref(packet);
    }
  };
  for (int i = 0; i < desc.frames; ++i) {
    av_frame_make_writable(frame);
    FillPicture(frame, i);
    frame->pts = i;
    frame->interlaced_frame = desc.interlaced ? 1 : 0;
    frame->top_field_first = 1;
    avcodec_send_frame(c, frame);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  out.width = c->width;
  out.height = c->height;
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return out;
}

std::vector<std::vector<std::uint8_t>> ReferenceDecode(VideoCodec codec, const EncodedVideo& video,
                                                       int width, int height,
                                                       std::uint32_t fourcc) {
  std::vector<std::vector<std::uint8_t>> pictures;
  AvDecoder decoder(codec, 0, true);
  auto take = [&] {
    while (AVFrame* f = decoder.Receive()) {
      FramePtr frame(f);
      std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 2, 0);
      PictureTarget target;
      target.data = picture.data();
      target.width = width;
      target.height = height;
      target.pitch = width * 2;
      target.fourcc = fourcc;
      ConvertPicture(*frame, target);
      pictures.push_back(std::move(picture));
    }
  };
  for (std::size_t i = 0; i < video.units.size(); ++i) {
    decoder.Send(reinterpret_cast<const std::uint8_t*>(video.units[i].data()),
                 video.units[i].size(), static_cast<std::int64_t>(i));
    take();
  }
  decoder.SendEnd();
  take();
  return pictures;
}

EncodedAudio EncodeMp2(int channels, int sample_count, int bitrate) {
  EncodedAudio out;
  const AVCodec* codec = avcodec_find_encoder_by_name("mp2");
  if (codec == nullptr) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 48000;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&c->ch_layout, channels);
  c->bit_rate = bitrate;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return out;
  }
  out.samples.resize(static_cast<std::size_t>(sample_count) * channels);
  for (int i = 0; i < sample_count; ++i) {
    for (int ch = 0; ch < channels; ++ch) {
      out.samples[static_cast<std::size_t>(i) * channels + ch] =
          static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * (440.0 * (ch + 1)) * i / 48000.0));
    }
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_SAMPLE_FMT_S16;
  frame->nb_samples = c->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, packet) >= 0) {
      out.frames.emplace_back(reinterpret_cast<const char*>(packet->data),
                              static_cast<std::size_t>(packet->size));
      av_packet_unref(packet);
    }
  };
  for (int at = 0; at + c->frame_size <= sample_count; at += c->frame_size) {
    av_frame_make_writable(frame);
    std::memcpy(frame->data[0], out.samples.data() + static_cast<std::size_t>(at) * channels,
                static_cast<std::size_t>(c->frame_size) * channels * 2);
    frame->pts = at;
    avcodec_send_frame(c, frame);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);

  // libavcodec's own decode, for the comparison.
  const AVCodec* dcodec = avcodec_find_decoder_by_name("mp2");
  AVCodecContext* d = avcodec_alloc_context3(dcodec);
  d->request_sample_fmt = AV_SAMPLE_FMT_S16;
  avcodec_open2(d, dcodec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  for (const std::string& unit : out.frames) {
    av_new_packet(p, static_cast<int>(unit.size()));
    std::memcpy(p->data, unit.data(), unit.size());
    avcodec_send_packet(d, p);
    av_packet_unref(p);
    while (avcodec_receive_frame(d, f) >= 0) {
      const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format));
      for (int s = 0; s < f->nb_samples; ++s) {
        for (int ch = 0; ch < channels; ++ch) {
          const auto* in = reinterpret_cast<const std::int16_t*>(planar ? f->data[ch] : f->data[0]);
          out.decoded.push_back(planar ? in[s] : in[s * channels + ch]);
        }
      }
      av_frame_unref(f);
    }
  }
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&d);
  return out;
}

}  // namespace brennic::testing
