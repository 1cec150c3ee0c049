/*
 * Serves one clip's pictures to the host through a borrowed media streamer. ReadBuffer checks the
 * frame number, lets the duration grow, recovers a dirty streamer and calls ReadOnce, which checks
 * the buffer, paints black for gaps and hands the rest to Decode. Decode puts a 16-bit picture
 * into one of the streamer's two work blocks or straight into the host's buffer, scales it and
 * adjusts it; ReadOnce then converts it to the host's layout. The record, info_ and clip_ describe
 * the same clip, so a new duration has to reach all three.
 */
#include "Modules/Brennic/video_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/dib.h"
#include "Modules/Brennic/library_binding.h"
#include "Modules/Brennic/media_helpers.h"
#include "Modules/Brennic/picon_picture.h"
#include "Modules/Brennic/picture_convert.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {

using BrennicDefinitions::VideoFrameRequest;

namespace {

// Formats outside 0 to 3 give 0, which ReadOnce takes as the sign to refuse the request.
int HostBytesPerPixel(std::int32_t format) {
  switch (format) {
    case 0:
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      return 0;
  }
}

// Adding 3 and clearing the low two bits rounds up: a 24-bit row of 350 pixels has 1050 bytes and
// takes 1052, while 1440 stays 1440.
std::size_t RoundUp4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

// The picture header written before the pixels of a frame block.
void WritePictureHeader(std::uint8_t* block, int width, int height, int bits) {
  // Zeroing first leaves the high bytes of the 16-bit plane and depth fields, and the fields not
  // set below, at zero.
  std::memset(block, 0, kDibHeaderSize);
  WriteLe32(block, 40);
  WriteLe32(block + 4, static_cast<std::uint32_t>(width));
  WriteLe32(block + 8, static_cast<std::uint32_t>(height));
  block[12] = 1;
  block[14] = static_cast<std::uint8_t>(bits);
  // 24-bit rows are padded to 4 bytes: (w + 1) * 3 is 3w + 3, so clearing the low bits rounds up.
  // A width of 3 gives 12 and 720 gives 2160.
  const std::uint32_t line = bits == 24 ? static_cast<std::uint32_t>((width + 1) * 3) & ~3u
                                        : static_cast<std::uint32_t>(width * bits / 8);
  // Only 16-bit pictures name a FourCC; for 24 and 32 bits the field stays 0, which in a DIB
  // header means plain RGB.
  if (bits == 16) WriteLe32(block + 16, MakeFourCc('U', 'Y', 'V', 'Y'));
  WriteLe32(block + 20, line * static_cast<std::uint32_t>(height));
}

// The three kind tests do not overlap, and Decode sends a kind that matches none of them to
// StillPicture.
bool KindIsGop(std::uint32_t kind) { return (kind >= 1 && kind <= 3) || kind == 9; }
bool KindIsDv(std::uint32_t kind) { return kind >= 4 && kind <= 6; }
bool KindIsAvc(std::uint32_t kind) { return kind >= 10 && kind <= 13; }

}  // namespace

// Allows 4 bytes a pixel, 8 extra lines and the header: 1088 * 1920 * 4 + 40 = 8355880 bytes, or
// 296 * 352 * 4 + 40 = 416808 when the product option is 6. Decode checks its target against this
// number, so it has to agree with the blocks the streamer holds.
std::size_t FrameBlockBytes(const Services& services) {
  const bool reduced = services.ProductOption(kProductVersionOption) == 6;
  const std::size_t lines = reduced ? 288 : 1080;
  const std::size_t width = reduced ? 352 : 1920;
  return (lines + 8) * width * 4 + 40;
}

// While allowed_ is set a try is due at once and nothing is counted. Waits are measured from
// tick_, so the caller has to store the time of each try. Once four long tries and the short ones
// after them are spent, the answer stays false until Succeeded or set_allowed.
bool RecoveryThrottle::TryDue(std::int64_t now_ms) {
  if (allowed_) return true;
  if (short_retries_ < 4 && now_ms - tick_ >= 4001) {
    ++short_retries_;
    return true;
  }
  if (short_retries_ >= 4 && long_retries_ < 4 && now_ms - tick_ >= 60001) {
    ++long_retries_;
    short_retries_ = 0;
    return true;
  }
  return false;
}

// Setting allowed_ lets the next failure be recovered without a wait.
void RecoveryThrottle::Succeeded() {
  allowed_ = true;
  short_retries_ = 0;
  long_retries_ = 0;
}

RecoveryThrottle::Outcome RecoveryThrottle::Recover(MediaStreamer& streamer, std::int64_t now_ms) {
  if (!streamer.IsDirty()) return Outcome::kClean;
  if (!TryDue(now_ms)) return Outcome::kStillDirty;
  // Dropped before the reset, so a reset that does not help leaves the next try to the waiting
  // times.
  allowed_ = false;
  streamer.InitForNextUse(true);
  tick_ = now_ms;
  if (streamer.IsDirty()) return Outcome::kStillDirty;
  Succeeded();
  return Outcome::kRecovered;
}

bool DurationFollower::Reload(MediaStreamer& streamer, IdDataRecord& record,
                              const Services& services, std::int64_t now_ms, const char* kind,
                              const std::string& shown_name) {
  if (!enabled_) return false;
  // The 10 s without growth run from the first call, not from construction, as a reader may exist
  // long before a read comes near the clip's end.
  if (!started_) {
    tick_ = now_ms;
    started_ = true;
  }
  CZyrkSocket* link = streamer.CommandSocket();
  bool found = false;
  std::uint8_t data[95];
  // A missing link, a failed query and an unknown id are treated alike: the follower is switched
  // off, and later calls return at once without asking the server.
  if (link == nullptr || !link->QueryIdData(RecordKey(record), &found, data) || !found) {
    services.Log(Format("DumpIdData failed for id %s, FixDuration disabled for %s.",
                        shown_name.c_str(), kind));
    enabled_ = false;
    return false;
  }
  // The duration is the little-endian word at byte 16 of the id data. Only a larger value is
  // taken, so the record's duration never shrinks here.
  const std::uint32_t duration = ReadLe32(data + 16);
  if (duration > DurationFrames(record)) {
    SetDurationFrames(record, duration);
    tick_ = now_ms;
    return true;
  }
  // The limit is tested after the query, so growth found by a late call still counts and restarts
  // the 10 s.
  if (now_ms - tick_ > 10000) enabled_ = false;
  return false;
}

// Takes over the record and borrows the streamer, which Release gives back. The geometry and
// raster flags worked out here stay fixed for the reader's life; the duration, segments and start
// frame can be refreshed later.
CVideoBufferReader::CVideoBufferReader(StreamerManager& manager, RecordPtr record,
                                       MediaStreamer* streamer)
    : manager_(manager),
      services_(manager.services()),
      record_(std::move(record)),
      streamer_(streamer),
      malvic_(manager.NoWorkerScaling() ? nullptr : manager.services().malvic_binding),
      fixed_hd_scaler_(manager.services().malvic_binding, !manager.NoWorkerScaling()),
      throttle_(manager.services().NowMs()) {
  IdDataRecord& r = *record_;
  // Without the worker library (not wanted, or not to be had) a reader works on its own code.
  use_malvic_ = malvic_.available();
  FillMediaInfo(manager_.CommandSocket(), r, &info_);
  frame_width_ = info_.Width;
  frame_height_ = info_.Height;
  coded_width_ = info_.CodedWidth;
  coded_height_ = info_.CodedHeight;
  const std::uint32_t kind = EssenceKind(r);
  const bool error_flags = (r.Flags & 0x98) != 0;
  FormatCodes codes;
  const bool mask = DecodeFormatMask(r, &codes);
  const std::int32_t standard = VideoStandard();
  // Without a usable format mask, or with one of the error flags set, the sizes from FillMediaInfo
  // stand and no reduced raster is assumed.
  if (mask && !error_flags) {
    // Of the reduced raster-5 clips, kind 6 at the 525-line standard takes the second branch and a
    // width of 1280. The others keep their width and, unless they are AVC, set a flag that bars
    // Decode from writing straight into the host's buffer.
    if (codes.raster == 5 && codes.reduced && !(kind == 6 && standard == kStandard525)) {
      reduced_1080_ = !KindIsAvc(kind);
      reduced_1080_pal6_ = kind == 6 && standard == kStandard625;
    } else if (codes.raster == 5 && codes.reduced && kind == 6 && standard == kStandard525) {
      frame_width_ = 1280;
    } else if (codes.raster == 4 && codes.reduced) {
      frame_width_ = 960;
    }
  }
  // Rounding to hundredths makes 60000/1001 come out as 5994, where comparing floating-point rates
  // for equality could miss it.
  const long rate = std::lround(info_.FrameRate * 100);
  progressive_source_ = mask && codes.raster == 4 && (rate == 5994 || rate == 5000);
  wide_ = (r.Header[8] & 0x10) != 0;
  vbi_raster_ = mask && !error_flags && (codes.raster == 1 || codes.raster == 3);
  long_gop_ = IsLongGop(r);
  // Both flags are needed: 0x44 marks a growing clip, 0x40 or 0x04 alone does not.
  growing_ = (r.Flags & 0x40) != 0 && (r.Flags & 0x04) != 0;
  clip_ = MakeVideoClip(r);
  streamer_->InitForNextUse(true);
  streamer_->SetStreamerName(NameToText(r.ClipName));
  // Block 0 takes the decoder's output and block 1 the scaled or still picture, so scaling never
  // reads and writes the same block.
  decode_frame_ = streamer_->frame_block(0);
  output_frame_ = streamer_->frame_block(1);
  frame_block_bytes_ = FrameBlockBytes(services_);
  if (growing_) LoadSegments();
  // Host frames start at 0 while segment marks are timecode frame numbers; ReadOnce adds this
  // offset before comparing them.
  start_frame_ = TimecodeToFrames(StartTimecode(r), standard);
}

CVideoBufferReader::~CVideoBufferReader() = default;

// The only way to end a reader, as its destructor is private. The delete comes last because the
// calls before it still use manager_ and streamer_, and nothing may touch the object afterwards.
void CVideoBufferReader::Release() {
  manager_.RemoveVideoReader(this);
  segments_.reset();
  manager_.ReleaseStreamer(streamer_);
  delete this;
}

// Fills info from the record, so a duration raised by FixDuration shows here too. Exceptions stop
// here instead of crossing into the host.
void CVideoBufferReader::GetMediaInfo(BrennicDefinitions::MediaInfo* info) {
  if (info == nullptr) return;
  try {
    FillMediaInfo(manager_.CommandSocket(), *record_, info);
  } catch (...) {
  }
}

bool CVideoBufferReader::IsReady() {
  if (!streamer_->DataSocket().IsOpen()) return false;
  return !streamer_->IsDirty();
}

// The dirty mark makes the next ReadBuffer go through Recover, which resets the streamer when a
// try is due.
void CVideoBufferReader::ReportError() { streamer_->MarkDirty(u"Unknown system error."); }

// Marks come as start and end pairs: 0, 100, 200, 300 gives [0, 100) and [200, 300), and an odd
// last mark is dropped. A failed query leaves an empty list, not a null pointer, so ReadOnce
// treats the clip as having no gaps and does not ask again until a refresh is marked.
void CVideoBufferReader::LoadSegments() {
  segments_ = std::make_unique<std::vector<std::pair<std::int64_t, std::int64_t>>>();
  CZyrkSocket* link = streamer_->CommandSocket();
  std::vector<std::int64_t> marks;
  if (link != nullptr && link->CollectMarks(*record_, &marks, false)) {
    for (std::size_t i = 0; i + 1 < marks.size(); i += 2)
      segments_->push_back({marks[i], marks[i + 1]});
  }
}

void CVideoBufferReader::FixDuration(std::int32_t frame) {
  if (!duration_follower_.enabled()) return;
  // About four seconds of frames, held between 100 and 240: 29.97 gives 30 * 4 = 120, 25 gives 100
  // and 59.94 gives 240. Frames further than this from the end cost no query.
  const std::int64_t margin =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(info_.FrameRate + 0.5) * 4, 100, 240);
  // A frame at or past the known end also goes on to the query, since the clip may have grown over
  // it.
  if (frame < static_cast<std::int64_t>(info_.DurationFrames) &&
      static_cast<std::int64_t>(info_.DurationFrames) - frame >= margin) {
    return;
  }
  if (!duration_follower_.Reload(*streamer_, *record_, services_, services_.NowMs(), "video",
                                 ToUtf8(IdToText(RecordKey(*record_))))) {
    return;
  }
  FormatCodes codes;
  // A double-rate clip has two host frames for each one the record counts, so a record duration of
  // 5 becomes 10.
  const bool doubled = DecodeFormatMask(*record_, &codes) && IsDoubleRate(codes.rate);
  info_.DurationFrames = DurationFrames(*record_) * (doubled ? 2 : 1);
  // ReadVideoFrame receives clip_, which was built from the old record, so it is rebuilt with the
  // new duration.
  clip_ = MakeVideoClip(*record_);
}

// An exception becomes a false result. The host's request struct is never written: ReadOnce and
// Decode change Buffer and Format in a copy.
bool CVideoBufferReader::ReadBuffer(VideoFrameRequest* request) {
  if (request == nullptr) return false;
  try {
    const std::u16string name = NameToText(record_->ClipName);
    // Negative frames are stopped before the cast to unsigned below, which would turn -3 into a
    // huge number, and before FixDuration spends a query on them.
    if (request->Frame < 0) {
      services_.Log(Format("Invalid frame %d request for %s in VideoBufferReader.", request->Frame,
                           ToUtf8(name).c_str()));
      return false;
    }
    // Has to come before the bounds check, so that a frame just past the old end is accepted once
    // the server reports a longer clip.
    FixDuration(request->Frame);
    if (static_cast<std::uint32_t>(request->Frame) >= info_.DurationFrames) {
      services_.Log(Format("Invalid frame requested for %s, requested: %u, available %u.",
                           ToUtf8(name).c_str(), static_cast<unsigned>(request->Frame),
                           info_.DurationFrames));
      return false;
    }
    switch (throttle_.Recover(*streamer_, services_.NowMs())) {
      case RecoveryThrottle::Outcome::kStillDirty:
        return false;
      case RecoveryThrottle::Outcome::kRecovered:
        // A streamer that has just been recovered earns a retry again.
        last_read_ok_ = true;
        break;
      case RecoveryThrottle::Outcome::kClean:
        break;
    }
    VideoFrameRequest copy = *request;
    bool ok = ReadOnce(copy);
    // One retry after a reset, unless the host declined it. last_read_ok_ is cleared first and
    // comes back only when the retry works or Recover succeeds, so a clip that keeps failing is
    // not reset and read twice on every request.
    if (!ok && request->NoRetry == 0 && last_read_ok_) {
      services_.Log(u"ReadBuffer failed, retrying.");
      last_read_ok_ = false;
      streamer_->InitForNextUse(true);
      // A reset that leaves the streamer dirty is repeated once; after that the next ReadBuffer
      // leaves it to the throttle.
      if (streamer_->IsDirty()) streamer_->InitForNextUse(true);
      if (!streamer_->IsDirty()) {
        copy = *request;
        ok = ReadOnce(copy);
        if (ok) last_read_ok_ = true;
      }
    }
    return ok;
  } catch (...) {
    return false;
  }
}

// Fills the host's buffer for a frame in a gap. Rows have the same rounded length as in ReadOnce's
// size check, so the last one ends within the size tested there.
void CVideoBufferReader::WriteBlack(const VideoFrameRequest& r) {
  auto* out = static_cast<std::uint8_t*>(r.Buffer);
  const std::size_t line =
      RoundUp4(static_cast<std::size_t>(HostBytesPerPixel(r.Format)) * r.Width);
  for (std::int32_t y = 0; y < r.Height; ++y) {
    std::uint8_t* row = out + static_cast<std::size_t>(y) * line;
    if (r.Format >= 2) {
      std::memset(row, 0, line);
    } else {
      // Stored little-endian, 0x01800180 gives the bytes 80 01 80 01, chroma 128 and luma 1 in
      // UYVY order; format 1 swaps them. One word covers two pixels, so x = 2 lands at byte 4.
      const std::uint32_t pattern = r.Format == 0 ? 0x01800180u : 0x80018001u;
      for (std::int32_t x = 0; x + 1 < r.Width; x += 2) WriteLe32(row + 2 * x, pattern);
    }
  }
  const int bits = r.Format == 2 ? 24 : r.Format == 3 ? 32 : 16;
  if (output_frame_ != nullptr) WritePictureHeader(output_frame_, r.Width, r.Height, bits);
}

bool CVideoBufferReader::ReadOnce(VideoFrameRequest& request) {
  const int bpp = HostBytesPerPixel(request.Format);
  if (request.Buffer == nullptr || bpp == 0 || request.Width <= 0 || request.Height <= 0) {
    return false;
  }
  // A 720 by 480 request in format 0 needs 1440 * 480 = 691200 bytes; one byte less is refused
  // before any decoding.
  const std::size_t needed = RoundUp4(static_cast<std::size_t>(bpp) * request.Width) *
                             static_cast<std::size_t>(request.Height);
  if (request.BufferSize < needed) return false;
  if (growing_) {
    // The flag is taken and cleared in one step before the reload, so a mark set while the
    // segments are loading is kept for the next read.
    if (refresh_segments_.exchange(false)) segments_.reset();
    if (segments_ == nullptr) {
      LoadSegments();
      start_frame_ = TimecodeToFrames(StartTimecode(*record_), VideoStandard());
    }
    // For a progressive source the marks count at half the host's rate, so frames 150 and 151 both
    // look up 75.
    const std::int64_t frame =
        (progressive_source_ ? request.Frame / 2 : request.Frame) + start_frame_;
    // An end mark lies outside its segment: with [0, 100) and [200, 300), frames 100 to 199 are
    // black. The host sees success and no picture is fetched.
    if (!segments_->empty() &&
        std::none_of(segments_->begin(), segments_->end(),
                     [&](const auto& s) { return s.first <= frame && frame < s.second; })) {
      WriteBlack(request);
      return true;
    }
  }
  void* host_buffer = request.Buffer;
  const std::int32_t host_format = request.Format;
  // Formats 1 to 3 are first decoded as UYVY into a streamer block: the null Buffer makes Decode
  // choose the block and return the picture's address in Buffer.
  const bool convert = host_format >= 1 && host_format <= 3;
  if (convert) {
    request.Buffer = nullptr;
    request.Format = 0;
  }
  if (!Decode(request)) {
    request.Buffer = host_buffer;
    request.Format = host_format;
    return false;
  }
  auto* picture = static_cast<std::uint8_t*>(request.Buffer);
  // Clamping works on UYVY, so it has to run before the conversion; a full-range request is left
  // unclamped.
  if (use_malvic_ && picture != nullptr && request.ClampLegal != 0 && request.FullRange == 0) {
    malvic_.ClampLegalInPlace(picture, request.Width, request.Height);
  }
  if (convert && picture != nullptr) {
    // Where the worker library is not used or refuses the picture, the library's own converter
    // brings it to the host's layout, so a true result always means a picture in the buffer.
    const HostLayout layout = static_cast<HostLayout>(host_format);
    const WorkerPicture out{static_cast<std::uint8_t*>(host_buffer), request.Width, request.Height,
                            HostLineBytes(layout, request.Width), host_format};
    if (!use_malvic_ || !malvic_.ConvertFromUyvy(picture, request.Width, request.Height, out,
                                                 request.FullRange != 0)) {
      // Formats 2 and 3 are written bottom-up, the usual row order of a DIB; format 1 stays
      // top-down.
      ConvertFromUyvy(picture, request.Width * 2, request.Width, request.Height, layout, out.buffer,
                      static_cast<std::ptrdiff_t>(out.stride), host_format >= 2);
    }
  }
  request.Buffer = host_buffer;
  request.Format = host_format;
  return true;
}

// The picture is built as UYVY in frame_block, then either stays there with Buffer pointing at it
// or is converted into the buffer the request brought. An exception from the renderer fails only
// this read.
bool CVideoBufferReader::StillPicture(VideoFrameRequest& r, std::int32_t field,
                                      std::uint8_t* frame_block) {
  const int width = r.Width;
  const int height = r.Height;
  WritePictureHeader(frame_block, width, height, 16);
  std::vector<std::uint8_t> dib = MakeDib(width, height, 32);
  try {
    PiconPicture picon(manager_);
    picon.Render(*record_, field, dib.data());
  } catch (...) {
    return false;
  }
  // The picture is drawn at 32 bits and brought to the 16-bit frame the output stage expects.
  std::uint8_t* pixels = frame_block + kDibHeaderSize;
  if (!use_malvic_ ||
      !malvic_.ConvertBgraToUyvy(dib.data() + kDibHeaderSize, width, height, pixels)) {
    ConvertBgraToUyvy(dib.data() + kDibHeaderSize, width * 4, width, height, true, pixels,
                      width * 2);
  }
  if (r.Buffer == nullptr) {
    r.Buffer = pixels;
    return true;
  }
  const HostLayout layout = r.Format == 1 ? HostLayout::kYuyv : HostLayout::kUyvy;
  ConvertFromUyvy(pixels, width * 2, width, height, layout, static_cast<std::uint8_t*>(r.Buffer),
                  static_cast<std::ptrdiff_t>(HostLineBytes(layout, width)), false);
  return true;
}

bool CVideoBufferReader::Decode(VideoFrameRequest& r) {
  if (decode_frame_ == nullptr || output_frame_ == nullptr) return false;
  const std::uint32_t kind = EssenceKind(*record_);
  const std::int32_t standard = VideoStandard();
  const int width = r.Width;
  const int height = r.Height;
  // Nothing the resampler keeps from another format or size may carry over to this request.
  if (r.Format != last_format_ || width != last_width_ || height != last_height_) {
    resampler_.Reset();
    last_format_ = r.Format;
    last_width_ = width;
    last_height_ = height;
  }
  std::int32_t field = r.Frame;
  std::int32_t count = r.Count;
  // Runs before the doubling, so it moves the picture by a whole frame: frame 3 of an interlaced
  // long-GOP clip becomes 4 and reads fields 8 and 9, where it would otherwise read 6 and 7. A
  // progressive source skips the doubling.
  if (long_gop_ && KindIsGop(kind) && (r.DecodeOption == 0 || r.Cancel == nullptr)) ++field;
  if (!progressive_source_) {
    field *= 2;
    count *= 2;
  }
  (void)count;
  if (!KindIsGop(kind) && !KindIsDv(kind) && !KindIsAvc(kind)) {
    return StillPicture(r, field, output_frame_);
  }

  // The size the decoder works at.
  int dw = 720;
  int dh = standard == kStandard525 ? 480 : 576;
  // A 720-wide GOP clip keeps its own height, which can differ from 480 or 576. DV without the
  // wide flag matches neither branch and stays at the default size.
  if (KindIsGop(kind) && frame_width_ == 720) {
    dh = static_cast<int>(frame_height_);
  } else if (KindIsAvc(kind) || KindIsGop(kind) || (KindIsDv(kind) && wide_)) {
    dw = static_cast<int>(frame_width_);
    dh = static_cast<int>(frame_height_);
    // 1280 by 720 asked for at 1920 by 1080 gets a target of the larger size; the coded size still
    // marks the part that holds the picture.
    if ((width > dw || height > dh) && kind != 6 && kind != 12) {
      dw = width;
      dh = height;
    }
  }
  // Comes last because it overrides the size for every kind.
  if (LowResServer()) {
    dw = 352;
    dh = standard == kStandard525 ? 240 : 288;
  }
  // Clips with a vertical-interval raster keep its 32 lines above the picture.
  const int vbi_lines = vbi_raster_ ? 32 : 0;
  const std::size_t line_bytes = static_cast<std::size_t>(dw) * 2;
  // The target includes the vertical-interval lines and the header: 1920 by 1080 needs 1080 * 3840
  // + 40 = 4147240 bytes, which fits a full block but not the reduced one.
  if ((static_cast<std::size_t>(dh) + vbi_lines) * line_bytes + kDibHeaderSize >
      frame_block_bytes_) {
    return false;
  }
  // Straight into the host's buffer only where the picture lands there whole.
  const bool direct = r.Buffer != nullptr && width == dw && height == dh && !vbi_raster_ &&
                      !reduced_1080_ && !reduced_1080_pal6_ &&
                      coded_width_ == static_cast<std::uint32_t>(dw) &&
                      coded_height_ == static_cast<std::uint32_t>(dh) && r.Format <= 1;
  // In a block the pixels start after the header room, so header and picture lie together; the
  // host's buffer gets pixels only.
  std::uint8_t* target =
      direct ? static_cast<std::uint8_t*>(r.Buffer) : decode_frame_ + kDibHeaderSize;
  // Compared before the stored key is overwritten below; in the other order the keys would always
  // match.
  const bool sequential_key =
      r.SequenceKey[0] == last_sequence_key_[0] && r.SequenceKey[1] == last_sequence_key_[1];
  const bool sequential = r.FieldMode == 0 && sequential_key &&
                          streamer_->Kind() != kPiconStreamer &&
                          streamer_->Kind() != kRenderStreamer && (r.Sequential & 0xFF) != 0;
  last_sequence_key_[0] = r.SequenceKey[0];
  last_sequence_key_[1] = r.SequenceKey[1];

  FrameRead read;
  read.field = field;
  read.second_field = field + 1;
  read.target.data = target;
  read.target.width = dw;
  read.target.height = dh + vbi_lines;
  read.target.pitch = static_cast<std::ptrdiff_t>(line_bytes);
  read.target.fourcc = r.Format == 1 ? kFourCcYuyv : kFourCcUyvy;
  read.picon = streamer_->Kind() == kPiconStreamer;
  read.prefetch = true;
  read.long_chunk = sequential;
  read.jump_search = (r.DecodeOption & 0xFF) != 0;
  // A host that wants no retry also gets the short timeout, so a failing read returns sooner.
  read.short_timeout = r.NoRetry != 0;
  std::vector<std::uint8_t> ancillary;
  BrennicDefinitions::VbiRequest* vbi = r.Vbi;
  if (vbi != nullptr && vbi->Wanted != 0 &&
      field < static_cast<std::int32_t>(2 * info_.DurationFrames)) {
    // This vector owns the memory that read points at, so it has to live until the copy after the
    // decode.
    ancillary.resize(64 * 1024);
    read.ancillary = ancillary.data();
    read.ancillary_capacity = static_cast<std::uint32_t>(ancillary.size());
  }
  PlugInBinding plug_in;
  plug_in.plug_in = static_cast<CodecPlugIn*>(services_.codec_interface);
  plug_in.allowed = services_.BoolOption(bool_option::kCodecPlugInDecoding, false);
  const bool result = ReadVideoFrame(*streamer_, clip_, read, plug_in);

  if (vbi != nullptr && read.ancillary != nullptr) {
    // Ancillary data found in the stream wins. A vertical-interval raster without any falls to the
    // second branch, which copies the 32 lines above the picture, 32 * 1440 = 46080 bytes at 720
    // wide. Other clips without any report 0 bytes.
    if (!vbi_raster_ || read.ancillary_bytes > 0) {
      vbi->Bytes = static_cast<std::int32_t>(read.ancillary_bytes);
      if (read.ancillary_bytes > 0) {
        vbi->Kind = 1;
        vbi->Standard = standard;
        vbi->LineWidth = reduced_1080_ || clip_.hd1080_reduced ? 1440 : width;
        if (vbi->LinesBuffer != nullptr) {
          std::memcpy(vbi->LinesBuffer, ancillary.data(), read.ancillary_bytes);
        }
      }
    } else if (vbi->LinesBuffer != nullptr) {
      std::memcpy(vbi->LinesBuffer, target, 32 * line_bytes);
      vbi->Bytes = static_cast<std::int32_t>(32 * line_bytes);
      vbi->Kind = 2;
      vbi->Standard = standard;
      vbi->LineFormat = r.Format == 0 ? 5 : r.Format == 1 ? 9 : r.Format == 2 ? 4 : 0;
      vbi->LineWidth = 720;
    }
  }

  // Where the picture lies in the decode target.
  int source_width =
      static_cast<int>(std::min<std::uint32_t>(coded_width_, static_cast<std::uint32_t>(dw)));
  int source_height =
      static_cast<int>(std::min<std::uint32_t>(coded_height_, static_cast<std::uint32_t>(dh)));
  // In these two cases the whole target counts as picture, whatever the coded size says.
  if (vbi_raster_ || LowResServer()) {
    source_width = dw;
    source_height = dh;
  }
  // Rounds down to a multiple of 16: 1440 stays, 360 becomes 352.
  source_width &= ~15;
  const std::uint8_t* source = target + static_cast<std::size_t>(vbi_lines) * line_bytes;
  // A cancelled request returns the decoder's result without scaling, header or adjustment, and
  // Buffer stays as it came in.
  if (r.Cancel != nullptr && *r.Cancel != 0) return result;
  if (!result) return false;

  // A picture that already has the request's geometry stays where it was decoded.
  const bool same_geometry = !vbi_raster_ && source_width == width && source_height == height &&
                             line_bytes == static_cast<std::size_t>(width) * 2;
  if (direct || (same_geometry && r.Buffer == nullptr)) {
    WritePictureHeader(decode_frame_, width, height, 16);
    if (r.Buffer == nullptr) r.Buffer = target;
  } else {
    WritePictureHeader(output_frame_, width, height, 16);
    std::uint8_t* out =
        r.Buffer != nullptr ? static_cast<std::uint8_t*>(r.Buffer) : output_frame_ + kDibHeaderSize;
    if (r.Buffer != nullptr && r.Format == 1 && read.target.fourcc != kFourCcYuyv) return false;
    Resample(r, source, source_width, source_height, line_bytes, out);
    if (r.Buffer == nullptr) r.Buffer = out;
  }
  // The adjustment follows the scaling and works in place on whatever Buffer now points to.
  if (r.NoAdjust == 0) AdjustPicture(r);
  return true;
}

// A fixed HD size whose Run fails goes on to nearest-neighbour, not to the general scale. Equal
// sizes end there as well, which then only moves the rows from line_bytes apart to the packed row
// length.
void CVideoBufferReader::Resample(const VideoFrameRequest& r, const std::uint8_t* source,
                                  int source_width, int source_height, std::size_t line_bytes,
                                  std::uint8_t* out) {
  const std::size_t out_line = static_cast<std::size_t>(r.Width) * 2;
  const WorkerPicture from{const_cast<std::uint8_t*>(source), source_width, source_height,
                           line_bytes, r.Format};
  const WorkerPicture to{out, r.Width, r.Height, out_line, r.Format};
  // The pictures here are 16-bit, so none is written bottom-up.
  constexpr bool kFlip = false;
  if (FixedHdScaler::Handles(source_width, source_height, r.Width, r.Height)) {
    if (fixed_hd_scaler_.Run(from, to, r.ClampLegal != 0, kFlip)) return;
  } else if (use_malvic_ && (source_width != r.Width || source_height != r.Height) &&
             malvic_.Scale(from, to, streamer_->Kind() == kPiconStreamer, progressive_source_,
                           kFlip)) {
    return;
  }
  // Without the worker library (or where it refused the picture) sizes change nearest-neighbour.
  resampler_.Run(source, source_width, source_height, line_bytes, 2, out, r.Width, r.Height,
                 out_line, kFlip);
}

// Applies the clip's own settings in place. This needs the worker library; without it the picture
// goes out unadjusted.
void CVideoBufferReader::AdjustPicture(const VideoFrameRequest& r) {
  if (!use_malvic_ || r.Buffer == nullptr) return;
  const IdDataRecord& record = *record_;
  PictureAdjustment adjustment;
  // The three bytes are signed: 30 stays 30 and 0xE2 becomes -30.
  adjustment.contrast = static_cast<std::int8_t>(record.Header[23]);
  adjustment.brightness = static_cast<std::int8_t>(record.Header[24]);
  adjustment.saturation = static_cast<std::int8_t>(record.Header[25]);
  // The word is kept in host order once the record is loaded.
  const std::uint32_t word =
      static_cast<std::uint32_t>(record.Header[26]) | (std::uint32_t{record.Header[27]} << 8);
  adjustment.hue = static_cast<std::uint16_t>(ProcAmpValue(services_, word));
  if (adjustment.Neutral()) return;
  malvic_.AdjustColor({static_cast<std::uint8_t*>(r.Buffer), r.Width, r.Height,
                       static_cast<std::size_t>(r.Width) * 2, r.Format},
                      adjustment);
}

}  // namespace brennic
