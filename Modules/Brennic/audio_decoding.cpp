/*
 * Turns a clip's stored audio records into the host's interleaved samples, either by unpacking PCM
 * channel blocks or by decoding MPEG frames through libavcodec. ReadAudio picks the path by the
 * streamer's coding value. PCM runs unit by unit through GetBuffer, SampleAt and PutSample; coded
 * audio has its tracks set up once per clip and is then served from a cache of decoded samples per
 * track. Between unpacking and output, samples are left-aligned 32-bit values, so source and host
 * widths need not match. The track state belongs to the streamer, and slot data is read before the
 * slots are released.
 */
#include "Modules/Brennic/audio_decoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"

namespace brennic {
namespace {

// Rates in kbit/s, by layer minus one and the four-bit header index. Index 0 yields a bitrate of
// 0, which Open refuses; index 15 is rejected by ParseMpegAudioHeader before the lookup.
constexpr int kBitrates1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
// ISO/IEC 13818-3, the lower sampling frequencies: layer I, and layers II and III.
constexpr int kBitratesLsf[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};

// The 32-bit word at byte 8 of the header picks the layout; a value other than 1 takes the V0
// size.
std::size_t HeaderSizeOf(const StreamBuffer& slot) {
  return ReadLe32(slot.header.data() + 8) == 1 ? kHeaderSizeV1 : kHeaderSizeV0;
}

// A sample of `bits` bits of channel block `block` (of `bytes` bytes), left-aligned in 32 bits;
// 0 past the block.
std::int32_t SampleAt(const std::uint8_t* block, std::size_t bytes, std::size_t index, int bits) {
  // The sample's last bit must lie inside the block: with 20 bits and index 1, end_bit is 40, so
  // five bytes are needed. The test also protects the call to ExtractPackedSample, which is given
  // no length.
  const std::size_t end_bit = (index + 1) * static_cast<std::size_t>(bits);
  if ((end_bit + 7) / 8 > bytes) return 0;
  switch (bits) {
    case 8:
      // Shifted as unsigned, because a byte of 0x80 or more moved up by 24 would not fit a signed
      // int.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(block[index]) << 24);
    case 16:
      return static_cast<std::int32_t>((static_cast<std::uint32_t>(block[2 * index]) |
                                        (static_cast<std::uint32_t>(block[2 * index + 1]) << 8))
                                       << 16);
    case 32:
      return static_cast<std::int32_t>(ReadLe32(block + 4 * index));
    default:
      return ExtractPackedSample(block, index, bits);
  }
}

// Writes the top `bytes` bytes of a left-aligned sample, little-endian. For 0x12345678 and two
// bytes the shifts are 16 and 24, which gives 0x34 and then 0x12; the lower bits are cut off
// without rounding. With zero bytes nothing is written.
void PutSample(std::uint8_t* out, int bytes, std::int32_t sample) {
  const auto u = static_cast<std::uint32_t>(sample);
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(u >> (8 * (4 - bytes + i)));
}

// Derives the track layout and opens the decoders from the clip's record at field 0. `prepared` is
// set only at the end, so after a failure halfway the next call starts over from Reset.
bool PrepareAudioTracks(MediaStreamer& streamer, const AudioClip& clip) {
  AudioState& state = streamer.audio();
  if (state.prepared && state.prepared_clip == clip.view.key) return true;
  state.Reset();
  BufferRequest r;
  r.field = 0;
  r.data_kind = kDataKindAudio;
  r.prefetch = false;
  StreamBuffer* slot = streamer.GetBuffer(clip.view, r);
  if (slot == nullptr) return false;
  const HeaderView h(slot->header.data(), HeaderSizeOf(*slot));
  state.container_bits = static_cast<int>(h.sample_format() & 0x3F);
  const int tracks = CountBits(h.channel_mask());
  // tracks[] has 16 entries, so a wider mask has to stop here, before the loop indexes the array.
  if (tracks < 1 || tracks > 16) return false;
  state.track_count = tracks;
  state.sample_rate = static_cast<int>(slot->sample_rate);
  const std::uint32_t per_channel = h.bytes_per_channel();
  int output_bits = 0;
  for (int t = 0; t < tracks; ++t) {
    AudioTrack& track = state.tracks[t];
    // Coding 15 makes the tracks coded whatever their flags say. Otherwise bit 0 of the track's
    // flag byte decides, and without a flag table the track is PCM.
    track.coded = streamer.audio_coding == 15 ||
                  (clip.track_flags != nullptr && (clip.track_flags[t] & 1) != 0);
    if (track.coded) {
      // A track's block is per_channel bytes long, cut to what the payload holds. If it starts
      // past the payload, the search below does not run and the decoder stays closed.
      const std::uint64_t begin = static_cast<std::uint64_t>(t) * per_channel;
      const std::uint64_t end = std::min<std::uint64_t>(begin + per_channel, slot->payload_size);
      // The block need not begin on a frame boundary. The search moves on byte by byte until a
      // header parses, its whole frame fits in the block and the decoder accepts it.
      for (std::uint64_t at = begin; at + 4 <= end; ++at) {
        MpegAudioFrame f;
        if (!ParseMpegAudioHeader(&f, slot->data + at, static_cast<std::size_t>(end - at)))
          continue;
        if (f.frame_length <= 0 || at + static_cast<std::uint64_t>(f.frame_length) > end) continue;
        if (track.decoder.Open(slot->data + at, static_cast<std::size_t>(end - at), clip.view.key,
                               true)) {
          break;
        }
      }
      // A closed decoder reports 0 channels, so a track in which no usable frame was found fails
      // the check below.
      track.channels = track.decoder.Channels();
      track.sample_rate = track.decoder.SampleRate();
      track.output_bits = 16;
      // A coded track's record gives coded bytes, not samples: its rate is the clip's, 48 kHz.
      if (track.channels == 0 || track.sample_rate != 48000) return false;
    } else {
      track.channels = 1;
      track.sample_rate = state.sample_rate;
      track.output_bits = state.container_bits;
    }
    output_bits = std::max(output_bits, track.output_bits);
  }
  // Widths above 16 bits are widened to 32: a coded 16-bit track beside a 24-bit PCM track gives
  // 32.
  state.output_bits = output_bits > 16 ? 32 : output_bits;
  state.prepared = true;
  state.prepared_clip = clip.view.key;
  streamer.ReleaseAllSlots();
  return true;
}

// Fills the track's cache with the decoded samples of the units around [first, first + count).
void FillTrackCache(MediaStreamer& streamer, const AudioClip& clip, AudioTrack& track, int index,
                    std::int64_t first, std::int32_t count) {
  // Units go through the track's single decoder in ascending order, because its filter state
  // carries over from one frame to the next. The cache keeps one rule that DecodeCompressedAudio
  // relies on: its first byte belongs to sample cache_first, and the samples after it follow
  // without gaps.
  const std::int32_t standard = VideoStandard();
  const std::int64_t spu = AudioUnitSamples(standard);
  const std::int64_t unit_fields = AudioUnitFields(standard);
  // At least 1, because the roundings below divide by it, and a closed decoder reports 0.
  const std::int64_t spf = std::max(1, track.decoder.SamplesPerFrame());
  // One unit more in front: its frames warm the decoder's filter bank up.
  const std::int64_t first_unit = std::max<std::int64_t>(0, first / spu - 1);
  // The rounded-up count plus three: the warm-up unit, one because `first` may lie in the middle
  // of a unit, and one spare.
  const std::int64_t units = (count + spu - 1) / spu + 3;
  const int frame_bytes = track.channels * 2;
  track.cache.clear();
  // The frames of unit u are those that start in it: the first of them starts at the first
  // frame boundary at or after u x spu.
  track.cache_first = (first_unit * spu + spf - 1) / spf * spf;
  // Rounding both ends of a unit up to frame boundaries adds less than one frame, so `expected`
  // stays below spu + spf samples and fits in this room.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(spu + 2 * spf) * frame_bytes);
  for (std::int64_t u = first_unit; u < first_unit + units; ++u) {
    BufferRequest r;
    r.field = static_cast<std::int32_t>(u * unit_fields);
    r.data_kind = kDataKindAudio;
    r.prefetch = true;
    r.short_timeout = true;
    StreamBuffer* slot = streamer.GetBuffer(clip.view, r);
    // With spu 1920 and spf 1152, for example, unit 1 runs from 2304 to 4608 (two frames) and unit
    // 2 from 4608 to 5760 (one frame). Neighbouring units share the same boundary, so no frame is
    // counted twice or left out.
    const std::int64_t unit_start = (u * spu + spf - 1) / spf * spf;
    const std::int64_t next_start = ((u + 1) * spu + spf - 1) / spf * spf;
    const std::size_t expected = static_cast<std::size_t>(next_start - unit_start) * frame_bytes;
    std::size_t written = 0;
    if (slot != nullptr) {
      const HeaderView h(slot->header.data(), HeaderSizeOf(*slot));
      const std::uint64_t begin = static_cast<std::uint64_t>(index) * h.bytes_per_channel();
      const std::uint64_t end =
          std::min<std::uint64_t>(begin + h.bytes_per_channel(), slot->payload_size);
      if (begin < end) {
        // Decode takes the room in bytes here and replaces it with the bytes written.
        written = piece.size();
        if (!track.decoder.Decode(piece.data(), &written, slot->data + begin,
                                  static_cast<std::size_t>(end - begin))) {
          written = 0;
        }
      }
    }
    // Units without a record or a decodable frame are silence.
    written = std::min(written, expected);
    track.cache.insert(track.cache.end(), piece.begin(),
                       piece.begin() + static_cast<std::ptrdiff_t>(written));
    // Padding to the expected length keeps the later units at their place in time; without it a
    // short unit would pull them forward.
    track.cache.resize(track.cache.size() + (expected - written), 0);
  }
  track.cache_count = static_cast<std::int64_t>(track.cache.size()) / frame_bytes;
  // The decoded samples now live in the cache, so the slots are no longer needed.
  streamer.ReleaseAllSlots();
}

bool DecodeCompressedAudio(MediaStreamer& streamer, const AudioClip& clip, std::int64_t first,
                           std::int32_t count, std::uint8_t* destination, bool stereo) {
  AudioState& state = streamer.audio();
  if (!PrepareAudioTracks(streamer, clip)) return false;
  std::uint32_t out_channels = clip.channels * (clip.reduced_avc ? 2u : 1u);
  if (stereo) out_channels = std::min<std::uint32_t>(out_channels, 2);
  const int out_bytes = HostSampleBytes(clip.bits);
  const std::size_t frame = out_channels * static_cast<std::size_t>(out_bytes);
  // Zeroed up front, because tracks that are not coded, channels without a track and positions
  // outside the cache are skipped below and stay silent.
  std::memset(destination, 0, frame * static_cast<std::size_t>(count));
  std::uint32_t channel = 0;
  for (int t = 0; t < state.track_count && channel < out_channels; ++t) {
    AudioTrack& track = state.tracks[t];
    // A track that is not coded still takes up one output channel, so the tracks after it keep
    // their place.
    if (!track.coded || track.channels == 0) {
      ++channel;
      continue;
    }
    // The cache serves a request only if it covers the whole range. With cache_first 2304 and 4608
    // samples it ends at 6912, so a request for 1000 samples from 6000 refills it.
    if (first < track.cache_first || first + count > track.cache_first + track.cache_count) {
      FillTrackCache(streamer, clip, track, t, first, count);
    }
    // A stereo track that meets one remaining output channel gives only its first channel.
    const int take =
        static_cast<int>(std::min<std::uint32_t>(track.channels, out_channels - channel));
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int64_t at = first + i - track.cache_first;
      if (at < 0 || at >= track.cache_count) continue;
      const std::uint8_t* in = track.cache.data() + at * track.channels * 2;
      for (int c = 0; c < take; ++c) {
        // The cache holds little-endian 16-bit samples; they are moved to the top of the 32 bits,
        // where PutSample expects them.
        const std::int32_t sample =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(in[2 * c]) |
                                       (static_cast<std::uint32_t>(in[2 * c + 1]) << 8))
                                      << 16);
        PutSample(destination + static_cast<std::size_t>(i) * frame +
                      static_cast<std::size_t>(channel + c) * out_bytes,
                  out_bytes, sample);
      }
    }
    channel += static_cast<std::uint32_t>(take);
  }
  return true;
}

}  // namespace

bool ParseMpegAudioHeader(MpegAudioFrame* f, const std::uint8_t* b, std::size_t length) {
  // The sync is twelve set bits: the whole first byte and the upper half of the second.
  if (b == nullptr || length < 4 || b[0] != 0xFF || (b[1] & 0xF0) != 0xF0) return false;
  const int layer_code = (b[1] >> 1) & 3;
  const int rate_index = (b[2] >> 2) & 3;
  const int bitrate_index = b[2] >> 4;
  // These values have no usable entry. Rate index 3 in particular must stop here, since kRates has
  // three columns. `f` is not touched until this check has passed.
  if (layer_code == 0 || rate_index == 3 || bitrate_index == 15) return false;
  f->id = (b[1] >> 3) & 1;
  // Codes 3, 2 and 1 stand for layers I, II and III.
  f->layer = 4 - layer_code;
  f->protection = b[1] & 1;
  f->bitrate_index = bitrate_index;
  f->rate_index = rate_index;
  f->padding = (b[2] >> 1) & 1;
  f->private_bit = b[2] & 1;
  f->mode = b[3] >> 6;
  f->mode_extension = (b[3] >> 4) & 3;
  f->copyright = (b[3] >> 3) & 1;
  f->original = (b[3] >> 2) & 1;
  f->emphasis = b[3] & 3;
  static constexpr int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  f->sample_rate = kRates[f->id][rate_index];
  f->bitrate = f->id == 1 ? kBitrates1[f->layer - 1][bitrate_index]
                          : kBitratesLsf[f->layer == 1 ? 0 : 1][bitrate_index];
  f->channels = f->mode == 3 ? 1 : 2;
  f->samples_per_frame = f->layer == 1 ? 384 : 1152;
  f->frame_length = f->layer == 1 ? (f->bitrate * 12000 / f->sample_rate + f->padding) * 4
                                  : f->bitrate * 144000 / f->sample_rate + f->padding;
  return true;
}

// Gathers the bytes the sample touches, lowest first, then shifts and masks it out. For index 1 of
// 20 bits the sample starts at bit 20: bytes 2 to 4, say E1 CD AB, form 0xABCDE1, the shift by 4
// leaves 0xABCDE, and the result is 0xABCDE000. The caller must make sure that `base` reaches that
// far.
std::int32_t ExtractPackedSample(const std::uint8_t* base, std::size_t index, int bits) {
  if (bits <= 0 || bits > 32) return 0;
  const std::size_t bit = index * static_cast<std::size_t>(bits);
  // At most 7 leading bits and 32 sample bits are collected, so five bytes are the limit and 64
  // bits are enough.
  std::uint64_t word = 0;
  const std::size_t first = bit / 8;
  const std::size_t last = (bit + bits - 1) / 8;
  for (std::size_t i = first; i <= last; ++i)
    word |= static_cast<std::uint64_t>(base[i]) << (8 * (i - first));
  // The mask is built in 64 bits, because a 32-bit one could not be shifted by 32.
  const std::uint64_t value = (word >> (bit % 8)) & ((1ull << bits) - 1);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value << (32 - bits)));
}

bool ConvertSampleWidth(std::uint8_t* destination, int destination_bits, const std::uint8_t* source,
                        int source_bits, std::size_t count) {
  auto source_ok = source_bits == 8 || source_bits == 16 || source_bits == 20 ||
                   source_bits == 24 || source_bits == 32;
  auto destination_ok = destination_bits == 8 || destination_bits == 16 || destination_bits == 24 ||
                        destination_bits == 32;
  // Two 20-bit samples fill exactly five bytes, so an even count ends on a byte boundary. 20 bits
  // are taken as a source only.
  if (!source_ok || !destination_ok || (source_bits == 20 && count % 2 != 0)) return false;
  if (source_bits == destination_bits) {
    // The two buffers must not overlap, as memcpy requires.
    std::memcpy(destination, source, count * static_cast<std::size_t>(source_bits) / 8);
    return true;
  }
  const int out_bytes = destination_bits / 8;
  for (std::size_t i = 0; i < count; ++i) {
    std::int64_t value = 0;
    if (source_bits == 20) {
      // The packed sample arrives left-aligned; the signed shift brings it down and keeps its
      // sign, so 0xABCDE000 becomes -344866.
      value = ExtractPackedSample(source, i, 20) >> 12;
    } else {
      const int in_bytes = source_bits / 8;
      std::uint32_t u = 0;
      for (int k = 0; k < in_bytes; ++k)
        u |= static_cast<std::uint32_t>(source[i * in_bytes + k]) << (8 * k);
      // Moving the sample to the top and back down copies its sign bit into the upper bits.
      value = static_cast<std::int32_t>(u << (32 - source_bits)) >> (32 - source_bits);
    }
    const int shift = destination_bits - source_bits;
    // Widening multiplies, which is well defined for negative values too. Narrowing drops the low
    // bits without rounding: 0x332211 from 24 to 16 bits leaves 0x3322.
    value = shift >= 0 ? value * (1ll << shift) : value >> -shift;
    for (int k = 0; k < out_bytes; ++k) {
      destination[i * out_bytes + k] =
          static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * k));
    }
  }
  return true;
}

bool MpegAudioDecoder::Open(const std::uint8_t* bytes, std::size_t length, const ClipId& key,
                            bool reopen) {
  if (bytes == nullptr || length == 0) return false;
  // Closing also clears frame_, so if this Open then fails, Channels and SampleRate report 0
  // instead of the previous stream's values.
  if (reopen) Close();
  MpegAudioFrame f;
  if (!ParseMpegAudioHeader(&f, bytes, length)) return false;
  // Layer III stops here, as does a header with bitrate index 0, whose frame length cannot be
  // worked out from the header.
  if (!((f.layer == 1 && f.samples_per_frame == 384) ||
        (f.layer == 2 && f.samples_per_frame == 1152)) ||
      f.sample_rate == 0 || f.channels == 0 || f.bitrate == 0) {
    return false;
  }
  if (context_ == nullptr) {
    // The fixed-point decoders give 16-bit samples.
    const AVCodec* codec = avcodec_find_decoder_by_name(f.layer == 1 ? "mp1" : "mp2");
    // This fallback may find a decoder with another output format, which is why Decode also
    // handles float and planar samples.
    if (codec == nullptr) {
      codec = avcodec_find_decoder(f.layer == 1 ? AV_CODEC_ID_MP1 : AV_CODEC_ID_MP2);
    }
    if (codec == nullptr) return false;
    context_ = avcodec_alloc_context3(codec);
    if (context_ == nullptr) return false;
    // Only a request; Decode goes by the format that each output frame reports.
    context_->request_sample_fmt = AV_SAMPLE_FMT_S16;
    if (avcodec_open2(context_, codec, nullptr) < 0) {
      // Freeing also sets context_ to null, so a later Open tries again from the start.
      avcodec_free_context(&context_);
      return false;
    }
    packet_ = av_packet_alloc();
    output_ = av_frame_alloc();
  }
  frame_ = f;
  key_ = key;
  return true;
}

bool MpegAudioDecoder::Decode(std::uint8_t* destination, std::size_t* size,
                              const std::uint8_t* input, std::size_t length) {
  if (destination == nullptr || size == nullptr || input == nullptr || context_ == nullptr) {
    if (size != nullptr) *size = 0;
    return false;
  }
  // `size` carries the room in and the result out, so the room is saved before it is overwritten.
  const std::size_t room = *size;
  std::size_t written = 0;
  std::size_t at = 0;
  while (at + 4 <= length && written < room) {
    MpegAudioFrame f;
    // A frame whose end lies past the input is not decoded either; the search goes on behind its
    // first byte.
    if (!ParseMpegAudioHeader(&f, input + at, length - at) || f.frame_length <= 0 ||
        at + static_cast<std::size_t>(f.frame_length) > length) {
      ++at;  // look for the next frame header
      continue;
    }
    // libavcodec reads a little past the end of a packet. av_new_packet allocates that padding,
    // which the input buffer may not have, so the frame is copied.
    if (av_new_packet(packet_, f.frame_length) < 0) break;
    std::memcpy(packet_->data, input + at, static_cast<std::size_t>(f.frame_length));
    // Advanced before the result is looked at, so a frame the decoder rejects is passed over and
    // cannot repeat the loop for ever.
    at += static_cast<std::size_t>(f.frame_length);
    const int sent = avcodec_send_packet(context_, packet_);
    av_packet_unref(packet_);
    if (sent < 0) continue;
    while (avcodec_receive_frame(context_, output_) >= 0) {
      const int channels = output_->ch_layout.nb_channels;
      const auto format = static_cast<AVSampleFormat>(output_->format);
      const bool planar = av_sample_fmt_is_planar(format);
      const bool floats = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP;
      // Checked once per sample across all channels, so the output ends on a complete interleaved
      // sample even when the room runs out.
      for (int s = 0; s < output_->nb_samples && written + 2 * channels <= room; ++s) {
        for (int c = 0; c < channels; ++c) {
          const std::uint8_t* plane = planar ? output_->data[c] : output_->data[0];
          // Planar data has one plane per channel, indexed by sample alone; interleaved data sits
          // in plane 0, with the channels side by side.
          const int at = planar ? s : s * channels + c;
          std::int16_t v = 0;
          if (floats) {
            const float x = reinterpret_cast<const float*>(plane)[at];
            // The upper limit lies just below 1.0, because 1.0 x 32768 would not fit in 16 bits.
            // So 0.5 gives 16384, and 1.0 gives 32767.
            v = static_cast<std::int16_t>(
                std::lround(std::clamp(x, -1.0f, 32767.0f / 32768) * 32768));
          } else {
            v = reinterpret_cast<const std::int16_t*>(plane)[at];
          }
          destination[written++] = static_cast<std::uint8_t>(v);
          destination[written++] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
        }
      }
      av_frame_unref(output_);
    }
  }
  *size = written;
  // True even when no frame was found; `size` is then 0, and FillTrackCache fills the unit with
  // silence.
  return true;
}

void MpegAudioDecoder::Close() {
  // The packet and the frame are created together with the context, so its pointer stands for all
  // three. The free functions null the pointers, which makes a second Close harmless.
  if (context_ != nullptr) {
    av_frame_free(&output_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  key_ = ClipId{};
  frame_ = MpegAudioFrame{};
}

void AudioState::Reset() {
  // Goes over the whole array, not just track_count entries, so no decoder of an earlier clip
  // stays open. An empty cache range makes the next read refill it.
  for (AudioTrack& t : tracks) {
    t.decoder.Close();
    t.channels = t.sample_rate = t.output_bits = 0;
    t.coded = false;
    t.cache.clear();
    t.cache_first = t.cache_count = 0;
  }
  track_count = sample_rate = container_bits = output_bits = 0;
  prepared = false;
  prepared_clip = ClipId{};
}

int HostSampleBytes(std::uint32_t bits) {
  // Widths below 8 have no host format; with 0 bytes per sample PutSample writes nothing.
  if (bits < 8) return 0;
  if (bits == 8) return 1;
  return bits <= 16 ? 2 : 4;
}

bool ReadAudio(MediaStreamer& streamer, const AudioClip& clip, std::int64_t first,
               std::int32_t count, std::uint8_t* destination, bool stereo, bool prefetch) {
  // Tested before the destination, so an empty request succeeds even with a null buffer.
  if (count <= 0) return true;
  if (destination == nullptr) return false;
  std::uint32_t coding = streamer.audio_coding;
  if (coding != 0 && coding != 15) {
    switch (streamer.services().Setting(setting::kMediaConverterHandleUnsupportedAudio, 0)) {
      case 1:
        return true;  // nothing is read for a coding it does not know
      case 2:
        coding = 15;
        break;
      default:
        // Stored in the streamer as well, so later reads take the PCM path without asking for the
        // setting again.
        streamer.audio_coding = 0;
        coding = 0;
    }
  }
  if (coding == 15) {
    return DecodeCompressedAudio(streamer, clip, first, count, destination, stereo);
  }
  const std::int32_t standard = VideoStandard();
  const std::int64_t spu = AudioUnitSamples(standard);
  const std::int64_t unit_fields = AudioUnitFields(standard);
  std::uint32_t out_channels = clip.channels;
  if (stereo) out_channels = std::min<std::uint32_t>(out_channels, 2);
  const int out_bytes = HostSampleBytes(clip.bits);
  const std::size_t frame = out_channels * static_cast<std::size_t>(out_bytes);
  std::int64_t done = 0;
  bool ok = true;
  // Each pass handles the part of the request that lies in one unit, because each unit has its own
  // record.
  while (done < count) {
    const std::int64_t sample = first + done;
    const std::int64_t unit = sample / spu;
    BufferRequest r;
    r.field = static_cast<std::int32_t>(unit * unit_fields);
    r.data_kind = kDataKindAudio;
    r.prefetch = prefetch;
    StreamBuffer* slot = streamer.GetBuffer(clip.view, r);
    if (slot == nullptr) {
      // The rest of the request is silence; the read reports the gap.
      std::memset(destination + static_cast<std::size_t>(done) * frame, 0,
                  static_cast<std::size_t>(count - done) * frame);
      ok = false;
      break;
    }
    const HeaderView h(slot->header.data(), HeaderSizeOf(*slot));
    std::int64_t base = 0;
    if (!h.v1()) {
      // A V0 header gives the start of the unit's audio in fields: 480 samples each at 50 Hz,
      // otherwise 400.4. The product is formed before the division, so five fields give 2002
      // samples, not 2000.
      base = slot->is_50hz ? static_cast<std::int64_t>(h.audio_field_offset_v0()) * 960 / 2
                           : static_cast<std::int64_t>(h.audio_field_offset_v0()) * 4004 / 10;
    }
    const int bits = static_cast<int>(slot->bits_per_sample);
    const std::uint32_t per_channel = h.bytes_per_channel();
    const std::int64_t in_unit = sample - unit * spu;
    // Stops at the end of the unit or of the request, whichever comes first. With spu 1920, a
    // request for 1000 samples from 1500 reads 420 from unit 0 and 580 from unit 1.
    const std::int64_t n = std::min<std::int64_t>(count - done, spu - in_unit);
    // Channels that the mask does not supply stay at this silence.
    std::memset(destination + static_cast<std::size_t>(done) * frame, 0,
                static_cast<std::size_t>(n) * frame);
    std::uint32_t mask = h.channel_mask();
    std::uint32_t block = 0;
    for (std::uint32_t c = 0; c < out_channels; ++c) {
      // The c-th channel of the record's mask.
      while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++block;
      if (mask == 0) break;
      const std::uint64_t begin = static_cast<std::uint64_t>(block) * per_channel;
      // A block cut short by the payload's end keeps the bytes it has, and one that starts beyond
      // it has none; SampleAt returns 0 for samples that do not fit.
      const std::size_t bytes = begin < slot->payload_size
                                    ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                          per_channel, slot->payload_size - begin))
                                    : 0;
      const std::uint8_t* data = slot->data + std::min<std::uint64_t>(begin, slot->payload_size);
      for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t index = base + in_unit + i;
        const std::int32_t s =
            index >= 0 ? SampleAt(data, bytes, static_cast<std::size_t>(index), bits) : 0;
        PutSample(destination + static_cast<std::size_t>(done + i) * frame +
                      static_cast<std::size_t>(c) * out_bytes,
                  out_bytes, s);
      }
      mask >>= 1;
      ++block;
    }
    done += n;
  }
  // Also reached after a missing unit, so the slots taken so far are given back either way.
  streamer.ReleaseAllSlots();
  return ok;
}

}  // namespace brennic
