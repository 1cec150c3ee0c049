/*
 * Moves caption pairs between line-21 waveforms and 50-byte caption packets, one two-byte pair per
 * field. Reading goes through FindCaptionPair and ParseCdp for packets and through DecodeLine21
 * for waveforms; writing goes through BuildCdp or RenderLine21. The three block converters at the
 * end join one reader to one writer. CaptionState carries sequence counters and unfinished caption
 * work from packet to packet, so one stream must keep one state and build field 0 before field 1.
 */
#include "Modules/Brennic/captions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Brennic/vbi_ring.h"

namespace brennic {
namespace {

// Width of half a bit cell in samples, as the decoder measures it. RenderLine21 draws whole cells
// of 27 samples, so the two drift apart by about 4 samples over 50 halves, which the decoder's
// averaging has to absorb.
constexpr double kHalfBit = 13.417;

// Bit 7 of the argument must be clear, since it is neither counted nor masked. 0x41 has two ones
// and becomes 0xC1; 0x2F has five and stays 0x2F.
std::uint8_t OddParity(std::uint8_t seven_bits) {
  int ones = 0;
  for (int b = 0; b < 7; ++b) ones += (seven_bits >> b) & 1;
  return static_cast<std::uint8_t>(seven_bits | (ones % 2 == 0 ? 0x80 : 0x00));
}

// Header, entry count and lines of a block, checked against its size.
bool BlockLines(const std::uint8_t* block, std::size_t size, std::uint32_t line_width,
                std::size_t* header, int* entries) {
  if (block == nullptr || size < 2) return false;
  *entries = block[1];
  *header = VbiHeaderSize(block[0]);
  // A block without entries is refused like a damaged one, so callers can't tell the two apart.
  if (*entries == 0 || *header > size) return false;
  // Both the lines and the tags must fit. Two 1920-wide lines after an 8-byte header need 3848
  // bytes, and their tags end at byte 4, inside the header.
  return *header + static_cast<std::size_t>(*entries) * line_width <= size &&
         2 + static_cast<std::size_t>(*entries) <= *header;
}

// Room for two lines is always made, zeroed, and the entry count stays 0 until the caller sets it.
// Two tags after the two leading bytes pad to the 8-byte header. Old contents are dropped, so a
// converter's input block must not lie inside its output vector.
void StartBlock(std::vector<std::uint8_t>* out, std::uint32_t line_width) {
  out->assign(8 + 2 * static_cast<std::size_t>(line_width), 0);
  (*out)[0] = 2;
}

}  // namespace

// Walks the line packet by packet. Packets with a zero count are stepped over, and the first one
// with data decides the result.
bool ParseCdp(const std::uint8_t* line, std::size_t length, std::vector<CcTriplet>* triplets) {
  triplets->clear();
  std::size_t p = 0;
  while (p + 6 <= length) {
    if (line[p] != 0x00 || line[p + 1] != 0xFF || line[p + 2] != 0xFF) return false;
    const std::uint8_t count = line[p + 5];
    const std::uint8_t* w = line + p + 6;
    // The count byte may promise more than the line holds. Clamping it makes word() answer -1 past
    // the end, which the checks below treat as missing data.
    const std::size_t available = std::min<std::size_t>(count, length - (p + 6));
    auto word = [&](std::size_t i) -> int { return i < available ? w[i] : -1; };
    if (count > 0) {
      if (line[p + 3] != 0x61 || line[p + 4] != 0x01 || word(0) != 0x96 || word(1) != 0x69 ||
          word(3) < 0) {
        return false;  // the rest of the line counts for nothing
      }
      int wanted = 0;
      // The high half of this byte sets how many leading triplets are taken. StartCdp writes 0x8F
      // here, code 8, so one triplet is read back from our own packets.
      switch (word(3) >> 4) {
        case 1:
        case 2:
          wanted = 3;
          break;
        case 4:
        case 5:
          wanted = 2;
          break;
        case 7:
        case 8:
          wanted = 1;
          break;
        default:
          return false;
      }
      for (int t = 0; t < wanted && t < 3; ++t) {
        const std::size_t at = 9 + 3 * static_cast<std::size_t>(t);
        // Triplets already stored stay in the vector on this exit, so callers must test the result
        // before using them.
        if (word(at + 2) < 0) return false;
        CcTriplet c;
        // Bit 2 marks the triplet valid and the low two bits are its type: 0xFC is valid type 0,
        // 0xFD valid type 1, and the filler 0xFA is not valid.
        c.valid = (w[at] & 0x04) != 0;
        c.type = w[at] & 0x03;
        c.data[0] = w[at + 1];
        c.data[1] = w[at + 2];
        triplets->push_back(c);
      }
      return true;
    }
    // Header of 6, the data words and one checksum byte. Only a zero count gets here, so the step
    // is 7.
    p += 6 + count + 1;
  }
  return false;
}

bool FindCaptionPair(const std::uint8_t* block, std::size_t size, std::uint32_t line_width,
                     int field, std::uint8_t pair[2]) {
  pair[0] = pair[1] = 0x80;
  std::size_t header = 0;
  int entries = 0;
  if (!BlockLines(block, size, line_width, &header, &entries)) return false;
  std::vector<CcTriplet> triplets;
  for (int i = 0; i < entries; ++i) {
    // Bit 7 of the tag is the field: tag 9 belongs to field 0 and tag 138 to field 1. The
    // triplet's own type is not consulted.
    if ((block[2 + i] >> 7) != field) continue;
    if (!ParseCdp(block + header + static_cast<std::size_t>(i) * line_width, line_width,
                  &triplets)) {
      continue;
    }
    if (!triplets.empty() && triplets[0].valid) {
      pair[0] = triplets[0].data[0];
      pair[1] = triplets[0].data[1];
    }
    // A readable packet whose first triplet is not valid still answers true, with the pair left at
    // 0x80 0x80.
    return true;
  }
  return false;
}

// Stricter than FindCaptionPair: the first triplet must be valid and of type 0, and a line that
// fails this does not end the search.
bool HasFieldOneCaptions(const std::uint8_t* block, std::size_t size, std::uint32_t line_width) {
  std::size_t header = 0;
  int entries = 0;
  if (!BlockLines(block, size, line_width, &header, &entries)) return false;
  std::vector<CcTriplet> triplets;
  for (int i = 0; i < entries; ++i) {
    if ((block[2 + i] >> 7) != 0) continue;
    if (ParseCdp(block + header + static_cast<std::size_t>(i) * line_width, line_width,
                 &triplets) &&
        !triplets.empty() && triplets[0].valid && triplets[0].type == 0) {
      return true;
    }
  }
  return false;
}

void RenderLine21(const std::uint8_t pair[2], std::uint8_t* line) {
  std::fill(line, line + kLine21Samples, 16);
  // Seven cycles of clock run-in between 16 and 125, the first peak near sample 23.
  for (int n = 11; n < 191; ++n) {
    // The wave has its trough of 16 at sample 10, so it rises smoothly out of the flat level, and
    // repeats every 27 samples like the bit cells.
    const double v = 70.5 - 54.5 * std::cos(2 * M_PI * (n - 10) / 27.0);
    line[n] = static_cast<std::uint8_t>(std::lround(v));
  }
  // Two start bits at 0 and one at 1, then the 16 bits of the pair, least significant first.
  int at = 191;
  // Nineteen cells of 27 samples run from 191 to 704, leaving the last 16 samples at the low
  // level. Bit 7 goes out as given; no parity is computed here.
  auto bit = [&](bool one) {
    std::fill(line + at, line + at + 27, one ? 125 : 16);
    at += 27;
  };
  bit(false);
  bit(false);
  bit(true);
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < 8; ++i) bit(((pair[b] >> i) & 1) != 0);
  }
}

bool DecodeLine21(const std::uint8_t* line, std::uint8_t* first, std::uint8_t* second,
                  const Services* services) {
  int p1 = 0;
  for (int i = 1; i < 40; ++i) {
    if (line[i] > line[p1]) p1 = i;
  }
  int p2 = 170;
  for (int i = 171; i < 200; ++i) {
    if (line[i] > line[p2]) p2 = i;
  }
  // The two peaks found are the first and seventh of the run-in, so their midpoint is the fourth
  // peak. That is the middle of half cell 6, and 87.2105 is 6.5 half cells back to the start. A
  // rendered line has peaks at 23 and 185, giving 16.79.
  const double base = (p1 + p2) * 0.5 - 87.2105;
  int half[52];
  int from = static_cast<int>(base) + 2;
  for (int k = 0; k < 52; ++k) {
    // Each average leaves out about two samples at either end, away from the edges between levels.
    // A late run-in can push the last window past sample 720, hence the bound in the loop.
    const int to = static_cast<int>(base + (k + 1) * kHalfBit) - 2;
    long sum = 0;
    int n = 0;
    for (int s = std::max(0, from); s < to && s < static_cast<int>(kLine21Samples); ++s) {
      sum += line[s];
      ++n;
    }
    half[k] = n > 0 ? static_cast<int>(sum / n) : 0;
    from = to + 4;
  }
  // The run-in must alternate high and low over seven cycles. A flat line fails at the first half,
  // before anything is logged.
  for (int k = 0; k < 14; ++k) {
    if ((k % 2 == 0 && half[k] < 90) || (k % 2 == 1 && half[k] > 40)) return false;
  }
  bool bits[17];
  for (int j = 0; j < 17; ++j) bits[j] = half[17 + 2 * j] > 64;
  if (!bits[0]) {
    if (services != nullptr) services->Log(u"[start bit not set]");
    return false;
  }
  std::uint8_t* out[2] = {first, second};
  for (int b = 0; b < 2; ++b) {
    std::uint8_t value = 0;
    // Only seven bits are taken over and the eighth is recomputed. A sent 0x41 comes back as 0xC1,
    // with a parity message if services are given, and decoding still succeeds.
    for (int i = 0; i < 7; ++i) value |= static_cast<std::uint8_t>(bits[1 + 8 * b + i] << i);
    const std::uint8_t byte = OddParity(value);
    if (((byte >> 7) & 1) != (bits[8 + 8 * b] ? 1 : 0) && services != nullptr) {
      services->Log(b == 0 ? u"[Parity error1]" : u"[Parity error2]");
    }
    *out[b] = byte;
  }
  return true;
}

void Translate608To708(CaptionState& s, std::uint8_t* p, const std::uint8_t pair[2], int field) {
  // All nine triplets start as filler that is not valid; put() then overwrites them from the
  // front. Lists ending in a lone 0xFE turn that triplet valid and keep its two zero data bytes.
  for (int t = 0; t < 9; ++t) {
    p[18 + 3 * t] = 0xFA;
    p[19 + 3 * t] = 0x00;
    p[20 + 3 * t] = 0x00;
  }
  static constexpr std::uint8_t kHeaders[4] = {0x03, 0x43, 0x83, 0xC3};
  // The top two bits are a rolling sequence number and the low six give the packet size in byte
  // pairs: 3 means six bytes, or three triplets.
  const std::uint8_t h = kHeaders[s.packet_sequence % 4];
  auto put = [&](std::initializer_list<int> bytes) {
    int at = 18;
    for (int b : bytes) p[at++] = static_cast<std::uint8_t>(b);
  };
  if (field == 1) {
    // Field 1 only finishes what a field 0 text pair left pending. Blocks 1280 wide have no field
    // 1 line, so nothing is sent in that mode.
    if (s.pending_pen && !s.is_720p) {
      put({0xFF, (h & 0xC0) | 0x05, 0x26, 0xFE, 0x90, 0x05, 0xFE, 0x00, s.saved_pair[0] & 0x7F,
           0xFE, s.saved_pair[1] & 0x7F, 0x03, 0xFE});
      ++s.packet_sequence;
      s.pending_pen = false;
    }
    return;
  }
  std::uint32_t cls = 0;
  // The comparisons include the parity bit. {0x94, 0x2F} gives class 0, {0x94, 0xAE} class 5 and
  // other first bytes from 0x80 to 0x9F class 4, among them the empty pair 0x80 0x80. {0xC1, 0xC2}
  // gives class 2 right after class 4, otherwise 3.
  if (pair[0] >= 0x80 && pair[0] <= 0x9F) {
    cls = pair[0] == 0x94 && pair[1] == 0x2F ? 0 : pair[0] == 0x94 && pair[1] == 0xAE ? 5 : 4;
  } else if (pair[1] == 0x80) {
    cls = 1;
  } else if (s.last_pair_class == 4) {
    cls = 2;
    s.saved_pair[0] = pair[0];
    s.saved_pair[1] = pair[1];
  } else {
    cls = 3;
  }
  // Stored before the switch because class 4 returns early, yet the next pair must still see it.
  s.last_pair_class = cls;
  const int first = pair[0] & 0x7F;
  const int second = pair[1] & 0x7F;
  const bool t = s.window_toggle;
  switch (cls) {
    case 0:
      put({0xFF, h, 0x22, 0xFE, 0x8B, 0xFF, 0xFE});
      break;
    case 1:
      put({0xFF, h, 0x22, 0xFE, first, 0x03, 0xFE});
      break;
    case 3:
      put({0xFF, h, 0x23, 0xFE, first, second, 0xFE, 0x03});
      break;
    case 5:
      put({0xFF, h, 0x22, 0xFE, 0x8C, 0xFE, 0xFE});
      break;
    case 2:
      put({0xFF,
           (h & 0xC0) + (t ? 8 : 9),
           t ? 0x2D : 0x2E,
           0xFE,
           0x98,
           0x00,
           0xFE,
           0x41,
           0x00,
           0xFE,
           t ? 1 : 0,
           0x1F,
           0xFE,
           0x11,
           0x92,
           0xFE,
           t ? 1 : 0,
           0x01,
           0xFE,
           t ? first : 0x91,
           t ? second : 0x2A,
           0xFE,
           t ? 0x03 : 0x00,
           0x00,
           t ? 0xFA : 0xFE,
           0x00,
           0x00});
      if (t) s.pending_pen = true;
      s.window_toggle = !s.window_toggle;
      break;
    default:
      // Returning here keeps the sequence number unchanged, so packets that do carry data are
      // numbered without gaps.
      return;  // class 4: nothing
  }
  ++s.packet_sequence;
}

namespace {

// The CDP's head up to its first caption triple: identifier, length, frame rate and flags, the
// sequence counter, the cc_data section marker and the triple of this field.
void StartCdp(const CaptionState& s, std::uint8_t* out, std::uint8_t marker,
              const std::uint8_t pair[2]) {
  static constexpr std::uint8_t kHead[] = {0x00, 0xFF, 0xFF, 0x61, 0x01, 0x2B,
                                           0x96, 0x69, 0x2B, 0x8F, 0x43};
  std::memcpy(out, kHead, sizeof(kHead));
  out[11] = static_cast<std::uint8_t>(s.cdp_sequence >> 8);
  out[12] = static_cast<std::uint8_t>(s.cdp_sequence);
  // The low five bits of 0xEA count ten triplets: this field's own and the nine written at 18.
  // They end at byte 45, where the footer begins.
  out[13] = 0x72;
  out[14] = 0xEA;
  out[15] = marker;
  out[16] = pair[0];
  out[17] = pair[1];
}

// The footer with the sequence counter again, the checksum over the packet and the ancillary
// checksum byte; advances the counter.
void FinishCdp(CaptionState& s, std::uint8_t* out) {
  out[45] = 0x74;
  out[46] = static_cast<std::uint8_t>(s.cdp_sequence >> 8);
  out[47] = static_cast<std::uint8_t>(s.cdp_sequence);
  // Advanced only after head and footer have both been written, since the two copies must match.
  ++s.cdp_sequence;
  std::uint8_t sum = 0;
  for (int i = 6; i < 48; ++i) sum = static_cast<std::uint8_t>(sum + out[i]);
  // The negated sum makes bytes 6 to 48 add up to 0 modulo 256.
  out[48] = static_cast<std::uint8_t>(0u - sum);
  out[49] = static_cast<std::uint8_t>(out[3] + out[4] + out[5]);
}

}  // namespace

// The order matters: the checksum in FinishCdp covers the triplets Translate608To708 writes. The
// output needs 50 writable bytes.
void BuildCdp(CaptionState& s, int field, const std::uint8_t pair[2], std::uint8_t* out) {
  StartCdp(s, out, field == 0 ? 0xFC : 0xFD, pair);
  Translate608To708(s, out, pair, field);
  FinishCdp(s, out);
}

std::uint32_t BuildBlankVanc(CaptionState& s, std::uint8_t* out, std::uint32_t capacity) {
  const std::uint32_t size = 8 + 2 * 1280;
  if (out == nullptr || capacity < size) return 0;
  std::memset(out, 0, size);
  out[0] = 2;
  out[1] = 1;
  out[2] = 9;
  out[3] = 20;
  static constexpr std::uint8_t kEmpty[2] = {0, 0};
  std::uint8_t* packet = out + 8;
  // The 0xFD marker makes this a type 1 triplet, so HasFieldOneCaptions answers false for the
  // block although tag 9 is a field 0 line. Only the packet counter advances; the caption sequence
  // is untouched.
  StartCdp(s, packet, 0xFD, kEmpty);
  for (int t = 0; t < 9; ++t) {
    packet[18 + 3 * t] = 0xFA;
    packet[19 + 3 * t] = 0x00;
    packet[20 + 3 * t] = 0x00;
  }
  FinishCdp(s, packet);
  return size;
}

bool VancToLine21(const std::uint8_t* block, std::size_t size, std::uint32_t line_width,
                  std::vector<std::uint8_t>* out, const Services*) {
  StartBlock(out, static_cast<std::uint32_t>(kLine21Samples));
  int count = 0;
  for (int field = 0; field < 2; ++field) {
    std::uint8_t pair[2];
    // A field without captions is skipped and the next line moves up. With neither field the
    // result is still true, holding 1448 bytes and a count of 0.
    if (!FindCaptionPair(block, size, line_width, field, pair)) continue;
    (*out)[2 + count] = field == 0 ? 21 : 149;
    RenderLine21(pair, out->data() + 8 + static_cast<std::size_t>(count) * kLine21Samples);
    ++count;
  }
  (*out)[1] = static_cast<std::uint8_t>(count);
  return true;
}

bool Line21ToVanc(CaptionState& s, const std::uint8_t* block, std::size_t size,
                  std::uint32_t line_width, std::vector<std::uint8_t>* out,
                  const Services* services) {
  if (block == nullptr || size < 2) return false;
  const std::size_t header = VbiHeaderSize(block[0]);
  // The size is checked against the block's capacity, not its entry count, so a block cut off
  // after its used lines is refused.
  if (size < header + static_cast<std::size_t>(block[0]) * kLine21Samples || block[1] > block[0] ||
      line_width < kCdpPacketBytes) {
    return false;
  }
  // Must be set before BuildCdp, whose translation reads it.
  s.is_720p = line_width == 1280;
  StartBlock(out, line_width);
  int count = 0;
  for (int field = 0; field < (s.is_720p ? 1 : 2); ++field) {
    const std::uint8_t tag = field == 0 ? 21 : 149;
    for (int i = 0; i < block[1]; ++i) {
      if (block[2 + i] != tag) continue;
      std::uint8_t pair[2];
      if (!DecodeLine21(block + header + static_cast<std::size_t>(i) * kLine21Samples, &pair[0],
                        &pair[1], services)) {
        // Only the first line with the field's tag is tried; if it doesn't decode, the field is
        // left out and the call still succeeds.
        break;
      }
      BuildCdp(s, field, pair, out->data() + 8 + static_cast<std::size_t>(field) * line_width);
      (*out)[2 + count++] = field == 0 ? 9 : 138;
      break;
    }
  }
  (*out)[1] = static_cast<std::uint8_t>(count);
  return true;
}

// Packets are built afresh from each field's first pair, not copied, so they take their numbering
// from this state and fit the new line width.
bool VancToVanc(CaptionState& s, const std::uint8_t* block, std::size_t size,
                std::uint32_t in_width, std::uint32_t out_width, std::vector<std::uint8_t>* out) {
  if (out_width < kCdpPacketBytes) return false;
  s.is_720p = out_width == 1280;
  StartBlock(out, out_width);
  int count = 0;
  for (int field = 0; field < (s.is_720p ? 1 : 2); ++field) {
    std::uint8_t pair[2];
    if (!FindCaptionPair(block, size, in_width, field, pair)) continue;
    BuildCdp(s, field, pair, out->data() + 8 + static_cast<std::size_t>(field) * out_width);
    (*out)[2 + count++] = field == 0 ? 9 : 138;
  }
  (*out)[1] = static_cast<std::uint8_t>(count);
  return true;
}

}  // namespace brennic
