#pragma once

// The self-checking header of every record on a data connection (and of synthesised silence):
// "OSTREL", a version (0: 60 bytes, 1: 72 bytes), the record type, the fields it covers and the
// sizes of the payload. All fields are little-endian. Version 1 counts time in ticks of
// 1/720000 s: a field lasts 12000 ticks at 60 Hz, 12012 at 59.94 Hz and 14400 at 50 Hz.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/stream_buffer.h"

namespace brennic {

inline constexpr std::size_t kHeaderSizeV0 = 60;
inline constexpr std::size_t kHeaderSizeV1 = 72;
inline constexpr std::size_t kHeaderLead = 12;  // signature and version: enough to size it
// A record beyond this is a protocol error rather than a reason to allocate.
inline constexpr std::uint64_t kMaxRecordPayload = 64ull << 20;

enum RecordType : std::uint32_t {
  kRecordVideo = 0,
  kRecordAudio = 1,
  kRecordClipInfo = 2,
  kRecordEndOfTransfer = 3,
};

std::uint32_t ReadLe32(const std::uint8_t* p);
std::uint64_t ReadLe64(const std::uint8_t* p);
void WriteLe32(std::uint8_t* p, std::uint32_t value);

bool IsValidHeader60(const std::uint8_t* header);
bool IsValidHeader72(const std::uint8_t* header);

// The size of the header whose first 12 bytes are given: 60 for version 0, 72 for version 1,
// else the size of the previous header on the same connection (60 for the first).
std::size_t HeaderSizeFor(const std::uint8_t* lead, std::size_t previous);

// A checked header's fields by its layout (the size decides which).
class HeaderView {
 public:
  HeaderView(const std::uint8_t* header, std::size_t size)
      : h_(header), v1_(size == kHeaderSizeV1) {}

  bool v1() const { return v1_; }
  std::int32_t version() const { return static_cast<std::int32_t>(ReadLe32(h_ + 8)); }
  std::uint32_t type() const { return ReadLe32(h_ + 16); }

  // Version 0 fields and their version-1 tick counterparts.
  std::uint32_t start_field_v0() const { return ReadLe32(h_ + 24); }
  std::uint32_t field_count_v0() const { return ReadLe32(h_ + 28); }
  std::uint64_t start_ticks() const { return ReadLe64(h_ + 24); }
  std::uint64_t duration_ticks() const { return ReadLe64(h_ + 32); }

  std::uint32_t video_flags() const { return ReadLe32(h_ + (v1_ ? 40 : 32)); }
  std::uint32_t video_part1() const { return ReadLe32(h_ + (v1_ ? 44 : 36)); }
  std::uint32_t video_part2() const { return ReadLe32(h_ + (v1_ ? 52 : 44)); }
  std::uint32_t video_part3() const { return ReadLe32(h_ + (v1_ ? 60 : 52)); }

  std::uint32_t audio_field_offset_v0() const { return ReadLe32(h_ + 32); }
  std::uint32_t sample_format() const { return ReadLe32(h_ + 40); }
  std::uint32_t channel_mask() const { return ReadLe32(h_ + 44); }
  std::uint32_t bytes_per_channel() const { return ReadLe32(h_ + 48); }

  std::uint32_t part_flag() const { return ReadLe32(h_ + (v1_ ? 40 : 32)); }
  std::uint32_t info_part1() const { return ReadLe32(h_ + (v1_ ? 44 : 36)); }
  std::uint32_t info_part2() const { return ReadLe32(h_ + (v1_ ? 48 : 40)); }

  // Picture type, bits 22-23 of the video flags: 2 marks an entry point, 3 a picture that is
  // never a reference.
  std::uint32_t picture_type() const { return (video_flags() >> 22) & 3; }
  std::uint32_t picture_codec() const { return video_flags() & 0xF; }
  std::uint32_t bits_per_sample() const { return sample_format() & 0x3F; }

  // Bytes that follow the header, added in 64 bits.
  std::uint64_t PayloadSize() const;

 private:
  const std::uint8_t* h_;
  bool v1_;
};

int CountBits(std::uint32_t value);

// Version-1 field durations in ticks.
std::uint64_t VideoFieldTicks(bool is_50hz, std::uint64_t duration_ticks);
std::uint64_t AudioFieldTicks(bool is_50hz);

// The ring the silence writer works on: a media streamer, or a test's own.
class SilenceRing {
 public:
  virtual ~SilenceRing() = default;
  virtual std::int32_t DataKind() const = 0;
  virtual StreamBuffer& SlotAt(std::size_t index) = 0;
  // Claims the slot after `index` (1 ms rests while none is free); false once the streamer's
  // stop is signalled.
  virtual bool ClaimNextSlot(std::size_t& index) = 0;
};

// Fills fields [start, start + count) with silent 48 kHz audio in pieces that end on audio-unit
// boundaries (the last may run past the request), one piece per slot unless `keep_slot`, in
// which case every piece goes to the same slot. After each piece a further slot is claimed
// unless `keep_slot`. Does nothing for video-only streamers (data kind 34) or counts below 1.
void WriteSilence(SilenceRing& ring, const ClipId& clip, std::uint32_t bits_per_sample,
                  std::uint32_t channels, std::size_t& slot_index, std::int32_t start_field,
                  std::int32_t field_count, bool keep_slot, std::int32_t video_standard);

}  // namespace brennic
