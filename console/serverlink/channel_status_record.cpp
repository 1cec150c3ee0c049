/*
 * Turns the raw status bytes of a server channel into -1 / 0 flags and one status word. A table
 * maps bits to record fields, and an update touches only the flags of bytes that differ from the
 * channel's previous reply. The word and the forced EE state are then worked out from the flags as
 * they stand, so they also reflect flags that other code has changed in the record.
 */
#include "console/serverlink/channel_status_record.h"

namespace serverlink {

namespace {

using Field = std::int16_t ChannelStatusRecord::*;

// Pairs a bit number with a pointer to the record member it drives, so one loop can set every
// flag.
struct BitFlag {
  int bit;
  Field field;
};

// The flags each status byte carries; bits not listed are ignored.
const std::array<std::vector<BitFlag>, 11>& StatusBitTable() {
  // The position in the outer array is the status byte's number. The empty entry for byte 7 must
  // stay, or the bits of bytes 8 to 10 would be read from the wrong bytes.
  static const std::array<std::vector<BitFlag>, 11> table = {{
      {{0, &ChannelStatusRecord::Local}},
      {{7, &ChannelStatusRecord::Status1Bit7},
       {5, &ChannelStatusRecord::Stopped},
       {3, &ChannelStatusRecord::Rewinding},
       {2, &ChannelStatusRecord::FastForward},
       {1, &ChannelStatusRecord::Recording},
       {0, &ChannelStatusRecord::Playing}},
      {{7, &ChannelStatusRecord::ServoLock},
       {5, &ChannelStatusRecord::ShuttleMode},
       {4, &ChannelStatusRecord::JogMode},
       {3, &ChannelStatusRecord::VarMode},
       {2, &ChannelStatusRecord::Reverse},
       {1, &ChannelStatusRecord::Still},
       {0, &ChannelStatusRecord::CueComplete}},
      {{7, &ChannelStatusRecord::Status3Bit7},
       {1, &ChannelStatusRecord::Status3Bit1},
       {0, &ChannelStatusRecord::Status3Bit0}},
      {{6, &ChannelStatusRecord::EE},
       {4, &ChannelStatusRecord::Status4Bit4},
       {3, &ChannelStatusRecord::Status4Bit3},
       {1, &ChannelStatusRecord::Status4Bit1},
       {0, &ChannelStatusRecord::Status4Bit0}},
      {{6, &ChannelStatusRecord::Status5Bit6},
       {5, &ChannelStatusRecord::Status5Bit5},
       {4, &ChannelStatusRecord::Status5Bit4},
       {2, &ChannelStatusRecord::Status5Bit2},
       {1, &ChannelStatusRecord::Status5Bit1},
       {0, &ChannelStatusRecord::Status5Bit0}},
      {{6, &ChannelStatusRecord::Status6Bit6},
       {5, &ChannelStatusRecord::Status6Bit5},
       {4, &ChannelStatusRecord::Status6Bit4}},
      {},
      {{0, &ChannelStatusRecord::Status8Bit0}},
      {{1, &ChannelStatusRecord::Status9Bit1}, {0, &ChannelStatusRecord::Stacked}},
      {{1, &ChannelStatusRecord::Status10Bit1}, {0, &ChannelStatusRecord::Status10Bit0}},
  }};
  return table;
}

}  // namespace

void ChannelStatusTable::StoreChannelStatusBytes(int channel, QByteArrayView status_bytes) {
  if (channel < 1 || channel > 32 || status_bytes.size() < 11) return;
  ChannelStatusRecord& r = records_[static_cast<size_t>(channel)];
  auto& last = last_status_bytes_[static_cast<size_t>(channel)];
  // Set before the comparison, so a reply identical to the last one still marks the record valid.
  r.Valid = -1;
  const auto& table = StatusBitTable();
  for (int k = 0; k < 11; ++k) {
    // The unsigned cast keeps bytes from 80 up positive; as a signed char, 80 would be -128 and
    // the shift and the comparison would work on another value.
    const auto value = static_cast<std::uint8_t>(status_bytes[k]);
    // Skipping an unchanged byte leaves its flags as other code may have set them. The remembered
    // bytes start at 0, which agrees with the flags' starting value.
    if (value == last[static_cast<size_t>(k)]) continue;
    last[static_cast<size_t>(k)] = value;
    for (const BitFlag& flag : table[static_cast<size_t>(k)]) {
      r.*flag.field = (value >> flag.bit & 1) ? -1 : 0;
    }
  }
  // Each condition that holds replaces the text, so the last one wins.
  if (r.Reverse == -1) r.StatusText = QStringLiteral("Reverse");
  if (r.Reverse == 0) r.StatusText = QStringLiteral("Forward");
  if (r.FastForward == -1) r.StatusText = QStringLiteral("Fast Forward");
  if (r.Rewinding == -1) r.StatusText = QStringLiteral("Rewind");
  if (r.Still == -1) r.StatusText = QStringLiteral("Still");
  if (r.Local == -1) r.StatusText = QStringLiteral("Local");
  if (r.Stopped == -1) r.StatusText = QStringLiteral("Stopped");
  if (r.Playing == -1) r.StatusText = QStringLiteral("Playing");
  if (r.Recording == -1) r.StatusText = QStringLiteral("Recording");
  // Runs on every accepted reply, after the flags. Because byte 4 is remembered with its EE bit,
  // EE does not come back when play ends; it is set again only once byte 4 changes.
  if (r.Playing == -1 && r.Recording == 0) r.EE = 0;
}

// Valid is not consulted: a record that has had no reply has all flags 0 and gives -1. Channel 0
// is accepted here, unlike in the store.
std::int16_t ChannelStatusTable::IsChannelStatusClear(int channel) const {
  if (channel < 0 || channel > 32) return 0;
  const ChannelStatusRecord& r = records_[static_cast<size_t>(channel)];
  return (r.Stopped == 0 && r.Still == 0 && r.Reverse != -1) ? -1 : 0;
}

}  // namespace serverlink
