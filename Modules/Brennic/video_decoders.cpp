/*
 * Turns the compressed record of one field into a picture in the reader's target. ReadVideoFrame
 * first tries the answers that need no decoding (a cached AVC picture, the repeated end picture, a
 * pending jump), then gets a slot from the streamer and hands it to DecodeVideoRecord, which picks
 * the decoder by the codec in the record's header. The decoders live in the streamer's
 * DecoderState, so a following request can continue where the last one stopped. Pieces point into
 * the streamer's slots and reference chain without copying, so both are let go only after
 * decoding.
 */
#include "Modules/Brennic/video_decoders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

#include "Modules/Brennic/media_helpers.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"

namespace brennic {
namespace {

bool IsRgb(std::uint32_t fourcc) {
  return fourcc == kFourCcBgr3 || fourcc == kFourCcBgra || fourcc == kFourCcBgr4 ||
         fourcc == kFourCcR565 || fourcc == kFourCcR555;
}

// A new reference to the same pixels, not a copy of them, so the cache and the result can share
// one picture.
FramePtr Clone(const AVFrame& frame) { return FramePtr(av_frame_clone(&frame)); }

std::uint32_t RecordCodec(const StreamBuffer& slot) {
  const std::size_t size = ReadLe32(slot.header.data() + 8) == 1 ? kHeaderSizeV1 : kHeaderSizeV0;
  return HeaderView(slot.header.data(), size).picture_codec();
}

std::uint32_t RecordPictureType(const StreamBuffer& slot) {
  const std::size_t size = ReadLe32(slot.header.data() + 8) == 1 ? kHeaderSizeV1 : kHeaderSizeV0;
  return HeaderView(slot.header.data(), size).picture_type();
}

// The compressed picture of a video record: what follows its ancillary part.
PieceList::Piece PictureOf(const StreamBuffer& slot) {
  // Clipped so that the size below cannot wrap: an ancillary size of 1200 in a payload of 1000
  // gives an empty picture.
  const std::uint32_t anc = std::min(slot.ancillary_size, slot.payload_size);
  return {slot.data + anc, slot.payload_size - anc, RecordPictureType(slot)};
}

}  // namespace

bool GrowableBuffer::Resize(std::size_t n) {
  if (n <= size_) return true;
  // Freed before the new block is asked for, so a failure leaves the buffer empty with size 0, not
  // with its old block.
  Free();
  data_ = static_cast<std::uint8_t*>(Services::Allocate(allocator_, n));
  if (data_ == nullptr) return false;
  size_ = n;
  return true;
}

void GrowableBuffer::Free() {
  Services::Release(allocator_, data_);
  data_ = nullptr;
  size_ = 0;
}

// ---- MPEG-2 ----

bool Mpeg2VideoDecoder::Deliver(const AVFrame& frame, const PictureTarget& target) {
  const int height = frame.height;
  // The 32 extra lines shrink with the picture: at half size they are 16. Without a decoder, as
  // after Close(true), the full 32 is taken.
  const int shift = decoder_ != nullptr ? 32 >> decoder_->lowres() : 32;
  if (tall_) {
    // A 512-line picture loses 32 lines in a 480-line target; a 512-line target takes it whole.
    return target.height >= height ? ConvertPicture(frame, target)
                                   : ConvertPicture(frame, target, shift, 0);
  }
  if (short_ && target.height >= height + shift) return ConvertPicture(frame, target, 0, shift);
  return ConvertPicture(frame, target);
}

bool Mpeg2VideoDecoder::Decode(const PieceList& pieces, const PictureTarget& target, bool half_size,
                               bool reopen) {
  const int lowres = half_size ? 1 : 0;
  // The reduction is set when the decoder is created, so a change between full and half size needs
  // a new one, which has none of the earlier reference pictures.
  if (decoder_ == nullptr || reopen || decoder_->lowres() != lowres) {
    decoder_ = std::make_unique<AvDecoder>(VideoCodec::kMpeg2, lowres, true);
  }
  if (!decoder_->valid() || pieces.Count() == 0) return false;
  // A chain that starts at an entry point is decoded afresh; a single piece continues.
  if (pieces.TagAt(0) == 2) decoder_->Flush();
  FramePtr latest;
  auto take = [&] {
    while (AVFrame* f = decoder_->Receive()) {
      FramePtr frame(f);
      // Undoes the half-size reduction so that the comparisons see the stream's own height: 256
      // lines at half size count as 512.
      const int coded = frame->height << decoder_->lowres();
      // The flags change only when the height does. A stream that starts at 480 sets neither; 480
      // becomes short only straight after 512, and stays so while further 480-line pictures
      // follow.
      if ((coded == 512 || coded == 608) && coded != stored_height_) {
        tall_ = true;
        short_ = false;
      } else if ((stored_height_ == 512 && coded == 480) ||
                 (stored_height_ == 608 && coded == 576)) {
        short_ = true;
        tall_ = false;
      }
      stored_height_ = coded;
      latest = std::move(frame);
    }
  };
  for (std::size_t i = 0; i < pieces.Count(); ++i) {
    decoder_->Send(pieces.PieceAt(i), pieces.SizeAt(i), static_cast<std::int64_t>(i));
    take();
  }
  // Nothing came out yet, so the end is signalled to make the decoder give up a picture it holds
  // back.
  if (latest == nullptr) {
    decoder_->SendEnd();
    take();
  }
  // last_ is untouched on failure, so CopyOut still repeats the previous picture.
  if (latest == nullptr) return false;
  last_ = std::move(latest);
  return Deliver(*last_, target);
}

bool Mpeg2VideoDecoder::CopyOut(const PictureTarget& target) {
  return last_ != nullptr && Deliver(*last_, target);
}

// A full close also forgets the stored height, so the next stream is not judged short against the
// old one. Both ways keep last_, so CopyOut can still deliver.
void Mpeg2VideoDecoder::Close(bool destroy) {
  if (destroy) {
    decoder_.reset();
    stored_height_ = 0;
    tall_ = short_ = false;
  } else if (decoder_ != nullptr) {
    decoder_->Flush();
  }
}

// ---- AVC ----

bool AvcDecoder::Open(const ClipId& clip) {
  decoder_ = std::make_unique<AvDecoder>(VideoCodec::kH264, 0, true);
  clip_ = clip;
  last_delivered_ = -1;
  last_fed_ = -1;
  cache_.clear();
  cache_.resize(kCacheSize);
  next_cache_slot_ = 0;
  last_.reset();
  return decoder_->valid();
}

void AvcDecoder::Keep(FramePtr frame) {
  if (cache_.size() != static_cast<std::size_t>(kCacheSize)) cache_.resize(kCacheSize);
  // Slots are filled in a circle, so the 31st picture overwrites the first.
  Cached& c = cache_[next_cache_slot_];
  next_cache_slot_ = (next_cache_slot_ + 1) % kCacheSize;
  c.clip = clip_;
  c.frame = FrameNumber(*frame);
  c.picture = std::move(frame);
}

// True when the decoder can go straight on, as for frame 42 after 41. ReadVideoFrame then skips
// the cache and decodes.
bool AvcDecoder::IsNextFrame(std::int64_t frame, const ClipId& clip, std::uint32_t fourcc) const {
  return decoder_ != nullptr && clip == clip_ && fourcc == fourcc_ && last_delivered_ >= 0 &&
         last_delivered_ == frame - 1 && last_fed_ >= last_delivered_;
}

bool AvcDecoder::CopyFromCache(const ClipId& clip, std::int64_t frame, const PictureTarget& out) {
  for (const Cached& c : cache_) {
    if (c.picture != nullptr && c.clip == clip && c.frame == frame) {
      return ConvertPicture(*c.picture, out);
    }
  }
  return false;
}

bool AvcDecoder::Decode(const ReadFrame& read, const PieceList* chain, std::int64_t target,
                        const ClipId& clip, const PictureTarget& out) {
  if ((decoder_ == nullptr || clip != clip_) && !Open(clip)) return false;
  if (!decoder_->valid()) return false;
  fourcc_ = out.fourcc;
  // The same frame again needs no decoding, only a conversion, which may go to another size or
  // format.
  if (target == last_delivered_ && last_ != nullptr) return ConvertPicture(*last_, out);
  FramePtr result;
  auto take = [&] {
    while (AVFrame* f = decoder_->Receive()) {
      FramePtr frame(f);
      last_delivered_ = FrameNumber(*frame);
      // Each picture is cached, not just the wanted one: if frames 10 and 11 come out together, 10
      // is the result, and a later request for 11, no longer the next frame, can be answered from
      // the cache.
      Keep(Clone(*frame));
      if (last_delivered_ == target) result = std::move(frame);
    }
  };
  // The test for a real last_delivered_ matters for frame 0, which would otherwise look like the
  // successor of -1 in a decoder that has delivered nothing.
  const bool next =
      target == last_delivered_ + 1 && last_delivered_ >= 0 && last_fed_ >= last_delivered_;
  if (!next) {
    decoder_->Flush();
    last_delivered_ = -1;
    last_fed_ = -1;
    if (chain != nullptr && chain->Count() > 0) {
      const std::size_t n = chain->Count();
      for (std::size_t i = 0; i < n; ++i) {
        // Numbers count back from the target, which is the last piece: three pieces for target 20
        // go in as 18, 19 and 20.
        decoder_->Send(chain->PieceAt(i), chain->SizeAt(i),
                       target - static_cast<std::int64_t>(n - 1 - i));
        take();
      }
      // Keeps the step below from reading and sending the target a second time.
      last_fed_ = target;
    }
  }
  // Skipped when the target was already sent, as the tail of a chain or while feeding ahead for an
  // earlier frame.
  if (last_fed_ < target && result == nullptr) {
    AccessUnit unit = read(target);
    if (unit.end) {
      decoder_->SendEnd();
      take();
    } else {
      decoder_->Send(unit.bytes.data(), unit.bytes.size(), target);
      take();
    }
    last_fed_ = target;
  }
  // A decoder that holds pictures back gets the frames that follow, up to 60.
  while (result == nullptr && last_fed_ - std::max(last_delivered_, target) < 60) {
    // With target 100 and nothing later delivered, frames 101 to 160 may be sent before the
    // request fails.
    AccessUnit unit = read(last_fed_ + 1);
    if (unit.end) {
      decoder_->SendEnd();
      take();
      break;
    }
    ++last_fed_;
    decoder_->Send(unit.bytes.data(), unit.bytes.size(), last_fed_);
    take();
  }
  if (result == nullptr) return false;
  last_ = std::move(result);
  return ConvertPicture(*last_, out);
}

// Gets out the pictures the decoder still holds and puts them in the cache, where later requests
// can find them; nothing goes to a target here.
void AvcDecoder::Drain() {
  if (decoder_ == nullptr) return;
  decoder_->SendEnd();
  while (AVFrame* f = decoder_->Receive()) {
    FramePtr frame(f);
    last_delivered_ = FrameNumber(*frame);
    Keep(std::move(frame));
  }
}

void AvcDecoder::Close() {
  decoder_.reset();
  cache_.clear();
  last_.reset();
  last_delivered_ = -1;
  last_fed_ = -1;
  clip_ = ClipId{};
  fourcc_ = 0xFFFFFFFF;
}

// ---- decoder state ----

void DecoderState::Reset(bool recovered) {
  avc.Close();
  if (recovered) {
    mpeg2.Close(true);
    dv.reset();
    if (plug_in != nullptr) plug_in->Destroy();
    // Cleared so that the destructor does not destroy it again and a later record can create a new
    // one.
    plug_in = nullptr;
  }
  // Makes the next request count as new, and the -1 below makes the end picture be decoded again
  // rather than copied.
  last_clip = ClipId{};
  last_width = last_height = 0;
  last_fourcc = 0;
  repeated_end_field = -1;
}

DecoderState::~DecoderState() {
  if (plug_in != nullptr) plug_in->Destroy();
}

// ---- the frame path ----

VideoClip MakeVideoClip(const IdDataRecord& record) {
  VideoClip clip;
  // Only a pointer is kept, so the record must outlive the clip.
  clip.record = &record;
  clip.clip_codec = EssenceKind(record);
  FormatCodes codes;
  const bool mask = DecodeFormatMask(record, &codes);
  const double rate = mask ? FrameRateOfCode(codes.rate) : 30000.0 / 1001.0;
  // Hundredths are enough to tell the rates apart: 60000/1001 gives 5994, 30000/1001 gives 2997.
  const long rounded = std::lround(rate * 100 + 0.5 - 0.5);
  clip.field_records = rounded == 5994 || rounded == 5000;
  clip.long_gop = IsLongGop(record);
  clip.frame_count = DurationFrames(record);
  clip.data_rate = record.Header[11];
  const bool error_flags = (record.Flags & 0x98) != 0;
  const bool raster5_reduced = mask && !error_flags && codes.raster == 5 && codes.reduced;
  const bool raster4_reduced = mask && !error_flags && codes.raster == 4 && codes.reduced;
  clip.hd1080_reduced =
      raster5_reduced && (clip.clip_codec != 6 || VideoStandard() == kStandard625);
  clip.view.key = RecordKey(record);
  clip.view.name = NameToText(record.ClipName);
  clip.view.length_fields = clip.frame_count * 2;
  clip.view.field_records = clip.field_records;
  clip.view.long_gop = clip.long_gop;
  clip.view.avc = clip.clip_codec >= 10 && clip.clip_codec <= 13;
  clip.view.reduced_numbers = clip.field_records && (clip.hd1080_reduced || raster4_reduced);
  clip.view.audio_bits = record.AudioBits;
  clip.view.audio_channels = record.Header[34];
  return clip;
}

namespace {

AvcDecoder::AccessUnit ReadCompressedFrame(MediaStreamer& streamer, const VideoClip& clip,
                                           std::int64_t frame, bool short_timeout) {
  AvcDecoder::AccessUnit unit;
  // With field records the frame number is the field number, otherwise it is doubled: at a frame
  // count of 300, frame 299 of two-field records is field 598 and frame 300 is past the end.
  const std::int64_t step = clip.field_records ? 1 : 2;
  const std::int64_t length = clip.frame_count * 2;
  const std::int64_t field = frame * step;
  if (frame < 0 || field >= length) {
    unit.end = true;
    return unit;
  }
  BufferRequest r;
  r.field = static_cast<std::int32_t>(field);
  r.second_field = r.field;
  r.data_kind = kDataKindCompressed;
  r.prefetch = true;
  r.short_timeout = short_timeout;
  StreamBuffer* slot = streamer.GetBuffer(clip.view, r);
  // A failed read is reported as the end too, so the decoder is drained instead of waiting for
  // more.
  if (slot == nullptr) {
    unit.end = true;
    return unit;
  }
  const PieceList::Piece p = PictureOf(*slot);
  unit.bytes.assign(p.data, p.data + p.size);
  unit.end = false;
  return unit;
}

bool DecodeWithPlugIn(DecoderState& state, const PlugInBinding& binding, const PieceList::Piece& p,
                      const PictureTarget& target) {
  // Created with the first record that needs it, since Prepare draws the settings from that
  // record. If Prepare fails the decoder is destroyed, and the next record tries again.
  if (state.plug_in == nullptr && binding.plug_in != nullptr && binding.allowed) {
    state.plug_in = binding.plug_in->CreateDecoder();
    if (state.plug_in != nullptr) {
      std::uint8_t info[16] = {};
      if (!state.plug_in->Prepare(p.data, p.size, info)) {
        state.plug_in->Destroy();
        state.plug_in = nullptr;
        return false;
      }
      state.plug_in->SetOption(ReadLe32(info + 12));
      const std::uint32_t settings[13] = {8,
                                          2,
                                          1,
                                          1,
                                          info[9] != 0 ? 0x20u : 0x80u,
                                          info[8] == 8 ? 1u : 0x40u,
                                          1,
                                          info[9] != 0 ? 1u : 0x40u,
                                          1,
                                          1,
                                          0,
                                          16,
                                          1};
      state.plug_in->Configure(settings, 2);
    }
  }
  if (state.plug_in == nullptr) return false;
  return state.plug_in->Decode(p.data, target.data, p.size,
                               static_cast<std::uint32_t>(target.height * target.pitch));
}

// `field` is the field asked for: with a chain the slot handed over is the chain's first.
bool DecodeVideoRecord(MediaStreamer& streamer, StreamBuffer& slot, std::int32_t field,
                       const VideoClip& clip, const FrameRead& request,
                       const PlugInBinding& binding) {
  const Services& services = streamer.services();
  if (!slot.in_use) services.Log(u"Unexpected, buffer in use is not set.");
  if (slot.writing) services.Log(u"Unexpected, buffer is being fetched.");
  DecoderState& state = streamer.decoders();
  const PictureTarget& target = request.target;
  const std::uint32_t codec = RecordCodec(slot);
  if (codec >= 4 && codec <= 6) {
    const PieceList::Piece p = PictureOf(slot);
    if (clip.clip_codec == 6 && clip.data_rate > 60)
      return DecodeWithPlugIn(state, binding, p, target);
    if (state.dv == nullptr) state.dv = std::make_unique<AvDecoder>(VideoCodec::kDv, 0, true);
    if (!state.dv->valid() || !state.dv->Send(p.data, p.size, slot.field_number)) return false;
    FramePtr frame(state.dv->Receive());
    return frame != nullptr && ConvertPicture(*frame, target);
  }
  const bool avc = codec >= 10 && codec <= 13;
  if (!avc && codec != 1 && codec != 2 && codec != 3 && codec != 9) return false;

  PieceList pieces;
  ReferenceChain& chain = streamer.reference_chain();
  if (chain.Valid() && chain.Count() > 0) {
    for (std::int32_t i = 0; i < chain.Count(); ++i) {
      pieces.Append(chain.PictureAt(i), chain.SizeAt(i), chain.TypeAt(i));
    }
  } else {
    const PieceList::Piece first = PictureOf(slot);
    pieces.Create(first.data, first.size, first.tag);
    // The slot lies before the wanted picture, and the records between are needed too. With
    // relative_field -2 and field number 100, two-field records add fields 102 and 104.
    if (slot.relative_field < 0) {
      std::int64_t timeout = services.Setting(setting::kTimeoutMediaStreamerReadData, 10000);
      if (request.short_timeout) timeout = std::min<std::int64_t>(timeout, 5000);
      // One deadline covers the whole run of records, not each of them.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
      const std::int32_t step = MediaStreamer::OneFieldRecord(slot) ? 1 : 2;
      for (std::int32_t n = slot.relative_field + 1; n <= 0; ++n) {
        const std::int32_t field = slot.field_number + (n - slot.relative_field) * step;
        StreamBuffer* next = nullptr;
        while ((next = streamer.FindBuffer(clip.view.key, field, kDataKindCompressed, 0)) ==
                   nullptr &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Time ran out; what was gathered so far is still decoded.
        if (next == nullptr) break;
        next->relative_field = n;
        const PieceList::Piece p = PictureOf(*next);
        pieces.Append(p.data, p.size, p.tag);
      }
    }
  }
  bool result = false;
  if (avc) {
    // A two-field record holds one frame, so field 84 is frame 42; with one-field records the
    // field number is the frame number.
    const std::int64_t frame = MediaStreamer::OneFieldRecord(slot) ? field : field / 2;
    // A lone piece outside a chain is passed as null: the decoder then reads the target itself
    // through the callback.
    result = state.avc.Decode(
        [&](std::int64_t f) {
          return ReadCompressedFrame(streamer, clip, f, request.short_timeout);
        },
        pieces.Count() > 1 || chain.Valid() ? &pieces : nullptr, frame, clip.view.key, target);
  } else {
    const IdDataRecord& r = *clip.record;
    FormatCodes codes;
    const bool mask = DecodeFormatMask(r, &codes);
    const RasterDimensions coded =
        mask ? FullRasterSize(codes.raster <= 5 ? codes.raster : 0, clip.clip_codec, codes.reduced,
                              VideoStandard() == kStandard525)
             : RasterDimensions{720, 480};
    // Half-size decoding needs a target smaller in both directions: 1920x1080 coded goes half for
    // 960x540 but not for 1920x540.
    const bool half = coded.width > 720 && static_cast<std::uint32_t>(target.width) < coded.width &&
                      static_cast<std::uint32_t>(target.height) < coded.height;
    result = state.mpeg2.Decode(pieces, target, half, false);
  }
  // Left until now because the pieces point at the chain's pictures; a chain left valid would be
  // decoded for the next request.
  chain.Clear();
  return result;
}

}  // namespace

bool ReadVideoFrame(MediaStreamer& streamer, const VideoClip& clip, FrameRead& request,
                    const PlugInBinding& binding) {
  DecoderState& state = streamer.decoders();
  const std::int32_t step = clip.field_records ? 1 : 2;
  const bool avc = clip.clip_codec >= 10 && clip.clip_codec <= 13;
  const PictureTarget& target = request.target;
  if (!request.info_only && IsRgb(target.fourcc)) {
    streamer.ReleaseAllSlots();
    return false;
  }
  const bool same_request = state.last_clip == clip.view.key && state.last_width == target.width &&
                            state.last_height == target.height &&
                            state.last_fourcc == target.fourcc;
  if (!request.info_only && same_request && avc) {
    const std::int64_t frame = request.field / step;
    if (!state.avc.IsNextFrame(frame, clip.view.key, target.fourcc) &&
        state.avc.CopyFromCache(clip.view.key, frame, target)) {
      return true;
    }
  }
  std::int32_t field = request.field;
  // The field just past the end stands for the last picture: a frame count of 300 turns field 600
  // into 598, or 599 with field records.
  if (clip.long_gop && field == clip.frame_count * 2) {
    field -= step;
    if (state.repeated_end_field == field && !request.info_only) {
      // The clip's last picture again, without decoding.
      const bool copied = state.mpeg2.CopyOut(target);
      streamer.ReleaseAllSlots();
      return copied;
    }
    state.repeated_end_field = field;
  }
  if (streamer.pending_jump()) {
    // Until the jump's field is reached the last picture is shown again; reaching it, or asking
    // for another clip, ends the jump.
    if (streamer.jump_clip() == clip.view.key && field < streamer.jump_field()) {
      streamer.ReleaseAllSlots();
      return !request.info_only && state.mpeg2.CopyOut(target);
    }
    streamer.ClearPendingJump();
  }

  BufferRequest r;
  r.field = field;
  r.second_field = request.second_field;
  r.data_kind = kDataKindCompressed;
  r.prefetch = request.prefetch;
  r.picon = request.picon;
  r.reverse = request.reverse;
  r.jump_search = request.jump_search;
  r.long_chunk = request.long_chunk;
  r.short_timeout = request.short_timeout;
  StreamBuffer* slot = streamer.GetBuffer(clip.view, r);
  bool result = false;
  if (slot == nullptr) {
    if (avc) state.avc.Drain();
  } else if (request.info_only) {
    result = true;
  } else {
    state.last_clip = clip.view.key;
    state.last_width = target.width;
    state.last_height = target.height;
    state.last_fourcc = target.fourcc;
    result = DecodeVideoRecord(streamer, *slot, field, clip, request, binding);
  }
  // Copied before the slots are released, and also when no picture was delivered.
  if (request.ancillary != nullptr) {
    request.ancillary_bytes = streamer.CopyAncillary(clip.view, field, clip.hd1080_reduced,
                                                     request.ancillary, request.ancillary_capacity);
  }
  streamer.ReleaseAllSlots();
  return result;
}

}  // namespace brennic
