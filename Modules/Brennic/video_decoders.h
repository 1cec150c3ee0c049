#pragma once

// The video frame path of a media streamer: the record of the wanted field comes from the frame
// cache and its compressed picture goes to the decoder of its codec (DV family, MPEG-2, AVC, or
// the codec plug-in for the DV clips that need it), which delivers a 16-bit 4:2:2 picture into
// the reader's target. The decoder state lives with the streamer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/codec_plugin.h"
#include "Modules/Brennic/media_streamer.h"
#include "Modules/Brennic/picture_decoder.h"

namespace brennic {

// A block of memory that only grows, from an allocator when one is given.
class GrowableBuffer {
 public:
  explicit GrowableBuffer(CMemoryAllocator* allocator = nullptr) : allocator_(allocator) {}
  ~GrowableBuffer() { Free(); }
  GrowableBuffer(const GrowableBuffer&) = delete;
  GrowableBuffer& operator=(const GrowableBuffer&) = delete;

  // Room for `n` bytes (the old contents go when it grows); false when it cannot be had.
  bool Resize(std::size_t n);
  void Free();
  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  CMemoryAllocator* allocator_;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Pieces of compressed pictures in decoding order, each with its picture type.
class PieceList {
 public:
  struct Piece {
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t tag;
  };
  void Create(const std::uint8_t* data, std::uint32_t size, std::uint32_t tag) {
    pieces_.assign(1, {data, size, tag});
  }
  void Append(const std::uint8_t* data, std::uint32_t size, std::uint32_t tag) {
    pieces_.push_back({data, size, tag});
  }
  void Prepend(const std::uint8_t* data, std::uint32_t size, std::uint32_t tag) {
    pieces_.insert(pieces_.begin(), {data, size, tag});
  }
  const std::uint8_t* PieceAt(std::size_t i) const {
    return i < pieces_.size() ? pieces_[i].data : nullptr;
  }
  std::uint32_t SizeAt(std::size_t i) const { return i < pieces_.size() ? pieces_[i].size : 0; }
  std::uint32_t TagAt(std::size_t i) const { return i < pieces_.size() ? pieces_[i].tag : 0; }
  std::size_t Count() const { return pieces_.size(); }
  void Clear() { pieces_.clear(); }

 private:
  std::vector<Piece> pieces_;
};

class Mpeg2VideoDecoder {
 public:
  // Decodes the pieces (from an entry point, or continuing the stream) and delivers the last
  // picture into the target. Tall pictures (512 and 608 lines) lose their 32 extra lines unless
  // the target has room for them; short ones after tall ones move 32 lines down when it has.
  bool Decode(const PieceList& pieces, const PictureTarget& target, bool half_size, bool reopen);
  // The last picture again.
  bool CopyOut(const PictureTarget& target);
  void Close(bool destroy);
  bool tall() const { return tall_; }
  bool short_picture() const { return short_; }

 private:
  bool Deliver(const AVFrame& frame, const PictureTarget& target);

  std::unique_ptr<AvDecoder> decoder_;
  int stored_height_ = 0;
  bool tall_ = false;
  bool short_ = false;
  FramePtr last_;
};

class AvcDecoder {
 public:
  static constexpr int kCacheSize = 30;
  // The compressed frame of a frame number; empty with `end` set past the clip.
  struct AccessUnit {
    std::vector<std::uint8_t> bytes;
    bool end = false;
  };
  using ReadFrame = std::function<AccessUnit(std::int64_t frame)>;

  // Decodes frame `target` of the clip into the target, continuing when it is the next frame,
  // else from the chain's entry point (or the frame alone when there is no chain).
  bool Decode(const ReadFrame& read, const PieceList* chain, std::int64_t target,
              const ClipId& clip, const PictureTarget& out);
  void Drain();
  bool IsNextFrame(std::int64_t frame, const ClipId& clip, std::uint32_t fourcc) const;
  // A cached picture of the frame copied into the target; false when none is held.
  bool CopyFromCache(const ClipId& clip, std::int64_t frame, const PictureTarget& out);
  void Close();

 private:
  void Keep(FramePtr frame);
  bool Open(const ClipId& clip);

  std::unique_ptr<AvDecoder> decoder_;
  ClipId clip_;
  std::uint32_t fourcc_ = 0xFFFFFFFF;
  std::int64_t last_delivered_ = -1;
  std::int64_t last_fed_ = -1;
  struct Cached {
    ClipId clip;
    std::int64_t frame = -1;
    FramePtr picture;
  };
  std::vector<Cached> cache_;
  std::size_t next_cache_slot_ = 0;
  FramePtr last_;
};

// The decoders a media streamer keeps.
struct DecoderState {
  Mpeg2VideoDecoder mpeg2;
  AvcDecoder avc;
  std::unique_ptr<AvDecoder> dv;
  CodecPlugInDecoder* plug_in = nullptr;
  // The last video request (for the AVC picture cache and the repeated end picture).
  ClipId last_clip;
  int last_width = 0;
  int last_height = 0;
  std::uint32_t last_fourcc = 0;
  std::int32_t repeated_end_field = -1;

  // After a reader ends: the AVC decoder always, the others after a recovery.
  void Reset(bool recovered);
  ~DecoderState();
};

// What the video reader knows of its clip for decoding.
struct VideoClip {
  const IdDataRecord* record = nullptr;
  ClipView view;
  std::uint32_t clip_codec = 0;  // the essence kind
  bool field_records = false;    // 59.94 or 50 frames a second: a record per field
  bool long_gop = false;
  std::int64_t frame_count = 0;
  std::uint8_t data_rate = 0;
  bool hd1080_reduced = false;
};
VideoClip MakeVideoClip(const IdDataRecord& record);

struct FrameRead {
  std::int32_t field = 0;
  std::int32_t second_field = 0;
  PictureTarget target;
  bool info_only = false;
  bool short_timeout = false;
  bool long_chunk = false;
  bool prefetch = true;
  bool picon = false;
  bool reverse = false;
  bool jump_search = false;
  // Ancillary data of the frame: the copy goes to `ancillary` (at most `ancillary_capacity`).
  std::uint8_t* ancillary = nullptr;
  std::uint32_t ancillary_capacity = 0;
  std::uint32_t ancillary_bytes = 0;
};

// The codec plug-in, when the process has one and Rirade allows it.
struct PlugInBinding {
  CodecPlugIn* plug_in = nullptr;
  bool allowed = false;
};

bool ReadVideoFrame(MediaStreamer& streamer, const VideoClip& clip, FrameRead& request,
                    const PlugInBinding& plug_in);

}  // namespace brennic
