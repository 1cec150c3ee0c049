/*
 * Checks and reads record headers, and builds silent audio records with headers that pass the same
 * check. HeaderSizeFor picks a layout from the first 12 bytes, IsValidHeader60 or IsValidHeader72
 * tests the whole header, and HeaderView then reads fields by the size it was given. Numbers are
 * put together byte by byte, so neither the host's byte order nor the alignment of the buffer
 * matters.
 */
#include "Modules/Brennic/stream_header.h"

#include <algorithm>
#include <cstring>

#include "Modules/Brennic/standards.h"

namespace brennic {
namespace {

constexpr char kSignature[] = "OSTREL";  // with its terminating zero: 7 bytes

bool SignatureMatches(const std::uint8_t* header) {
  return std::memcmp(header, kSignature, sizeof(kSignature)) == 0;
}

// The sum wraps at 32 bits. The 72-byte header passes 17 dwords, which leaves its last dword, at
// offset 68, outside the check.
bool SumIsZero(const std::uint8_t* header, std::size_t dwords) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < dwords; ++i) sum += ReadLe32(header + 4 * i);
  return sum == 0;
}

}  // namespace

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe32(p) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

void WriteLe32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

// The version is compared as signed, so 0xFFFFFFFF counts as -1 and passes.
bool IsValidHeader60(const std::uint8_t* header) {
  return ReadLe32(header + 12) == kHeaderSizeV0 && SignatureMatches(header) &&
         static_cast<std::int32_t>(ReadLe32(header + 8)) <= 0 && SumIsZero(header, 15);
}

bool IsValidHeader72(const std::uint8_t* header) {
  return ReadLe32(header + 12) == kHeaderSizeV1 && SignatureMatches(header) &&
         static_cast<std::int32_t>(ReadLe32(header + 8)) <= 1 && SumIsZero(header, 17);
}

std::size_t HeaderSizeFor(const std::uint8_t* lead, std::size_t previous) {
  switch (static_cast<std::int32_t>(ReadLe32(lead + 8))) {
    case 0:
      return kHeaderSizeV0;
    case 1:
      return kHeaderSizeV1;
    default:
      // Any previous size other than 72 counts as 60.
      return previous == kHeaderSizeV1 ? kHeaderSizeV1 : kHeaderSizeV0;
  }
}

// The first operand is widened, so the whole sum or product is made in 64 bits. A second clip-info
// part counts only when the flag is exactly 1, and an unknown type has no payload.
std::uint64_t HeaderView::PayloadSize() const {
  switch (type()) {
    case kRecordVideo:
      return static_cast<std::uint64_t>(video_part1()) + video_part2() + video_part3();
    case kRecordAudio:
      return static_cast<std::uint64_t>(bytes_per_channel()) * CountBits(channel_mask());
    case kRecordClipInfo:
      return static_cast<std::uint64_t>(info_part1()) + (part_flag() == 1 ? info_part2() : 0);
    default:
      return 0;
  }
}

int CountBits(std::uint32_t value) {
  int n = 0;
  // Each step clears the lowest set bit: 1011, 1010, 1000, 0 gives 3.
  for (; value != 0; value &= value - 1) ++n;
  return n;
}

std::uint64_t VideoFieldTicks(bool is_50hz, std::uint64_t duration_ticks) {
  if (is_50hz) return 14400;
  // Only durations of one or two 59.94 Hz fields are recognised; 36036, three such fields, yields
  // 12000.
  return duration_ticks == 12012 || duration_ticks == 24024 ? 12012 : 12000;
}

std::uint64_t AudioFieldTicks(bool is_50hz) { return is_50hz ? 14400 : 12012; }

void WriteSilence(SilenceRing& ring, const ClipId& clip, std::uint32_t bits_per_sample,
                  std::uint32_t channels, std::size_t& slot_index, std::int32_t start_field,
                  std::int32_t field_count, bool keep_slot, std::int32_t video_standard) {
  if (ring.DataKind() == 34 || field_count < 1) return;
  const bool is_625 = video_standard == kStandard625;
  const std::int32_t unit = AudioUnitFields(video_standard);
  std::int64_t start = start_field;
  std::int64_t remaining = field_count;
  while (remaining > 0) {
    // Pieces end on unit boundaries, so the last one may cover fields past the request.
    const std::int64_t offset = ((start % unit) + unit) % unit;
    // Start 7 with unit 10 gives offset 7 and a piece of 3. Start -3 does the same, because the
    // second modulo turns the negative remainder positive.
    const std::int64_t piece = unit - offset;
    StreamBuffer& slot = ring.SlotAt(slot_index);
    slot.is_50hz = is_625;
    slot.field_count = static_cast<std::uint32_t>(piece);
    slot.bits_per_sample = bits_per_sample;
    // 800.8 samples a field at 59.94 Hz, kept in integers so that 10 fields give 8008.
    slot.samples_per_channel = static_cast<std::uint32_t>(is_625 ? piece * 960 : piece * 8008 / 10);
    slot.sample_rate = 48000;
    slot.field_number = static_cast<std::int32_t>(start);
    slot.relative_field = 0;
    slot.clip_id = clip;
    slot.record_type = kRecordAudio;
    if (slot.data != nullptr) std::memset(slot.data, 0, slot.capacity);

    std::uint8_t* h = slot.header.data();
    // Header bytes not written below keep their old contents, yet they still count in the sum.
    std::memset(h, 0, 8);
    std::memcpy(h, kSignature, sizeof(kSignature));
    WriteLe32(h + 8, 1);
    WriteLe32(h + 12, kHeaderSizeV1);
    WriteLe32(h + 16, kRecordAudio);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    const std::uint32_t mask = channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    const std::uint32_t bytes_per_channel = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(slot.samples_per_channel) * bits_per_sample / 8);
    WriteLe32(h + 44, mask);
    WriteLe32(h + 48, bytes_per_channel);
    // The check dword must be zero while summing; storing the negated sum then makes all 17 dwords
    // wrap to zero.
    WriteLe32(h + 64, 0);
    std::uint32_t sum = 0;
    for (int i = 0; i < 17; ++i) sum += ReadLe32(h + 4 * i);
    WriteLe32(h + 64, 0u - sum);
    // Readers never look past what the slot holds.
    slot.payload_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(bytes_per_channel) * CountBits(mask), slot.capacity));

    start += piece;
    remaining -= piece;
    // A slot is claimed after the last piece too, so slot_index ends on the slot for the next
    // writer. On a stop the remaining fields stay unwritten.
    if (!keep_slot && !ring.ClaimNextSlot(slot_index)) return;
  }
}

}  // namespace brennic
