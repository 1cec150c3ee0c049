#pragma once

// What each server channel's transport is doing, as its last status reply said, plus the few
// values other parts of the console park beside it. Flags keep the system's -1 / 0 form because
// many readers compare them that way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace serverlink {

struct ChannelStatusRecord {
  std::int16_t Valid = 0;
  std::int16_t Local = 0;
  std::int16_t Playing = 0;
  std::int16_t Recording = 0;
  std::int16_t FastForward = 0;
  std::int16_t Rewinding = 0;
  std::int16_t Stopped = 0;
  std::int16_t Status1Bit7 = 0;
  std::int16_t CueComplete = 0;
  std::int16_t Still = 0;
  std::int16_t Reverse = 0;
  std::int16_t VarMode = 0;
  std::int16_t JogMode = 0;
  std::int16_t ShuttleMode = 0;
  std::int16_t ServoLock = 0;
  std::int16_t Status3Bit0 = 0;
  std::int16_t Status3Bit1 = 0;
  std::int16_t Status4Bit0 = 0;
  std::int16_t Status4Bit1 = 0;
  std::int16_t Status4Bit3 = 0;
  std::int16_t Status4Bit4 = 0;
  std::int16_t EE = 0;
  std::int16_t Status3Bit7 = 0;
  std::int16_t Status5Bit1 = 0;
  std::int16_t Status5Bit0 = 0;
  std::int16_t Status5Bit2 = 0;
  std::int16_t Status5Bit4 = 0;
  std::int16_t Status5Bit5 = 0;
  std::int16_t Status5Bit6 = 0;
  std::int16_t Status6Bit4 = 0;
  std::int16_t Status6Bit5 = 0;
  std::int16_t Status6Bit6 = 0;
  std::int16_t Status8Bit0 = 0;
  std::int16_t Stacked = 0;
  std::int16_t Status9Bit1 = 0;
  QString StackedId;
  std::int16_t Status10Bit0 = 0;
  std::int16_t Status10Bit1 = 0;
  QByteArray LastMotionCommand;
  QString StatusText;
  std::int16_t FormatClass0 = 0;
  std::int16_t FormatClass1 = 0;
  float StackSentTime = 0;
  double Speed = 0;
  double KnobSpeed = 0;
};

// The status records of channels 0..32 (0 is never written) and the last status bytes each
// channel reported, which make the flag update incremental.
class ChannelStatusTable {
 public:
  ChannelStatusRecord& operator[](int channel) { return records_[static_cast<size_t>(channel)]; }
  const ChannelStatusRecord& operator[](int channel) const {
    return records_[static_cast<size_t>(channel)];
  }

  // Stores the 11 status bytes of a 7B 20 reply. Fewer than 11 bytes, or a channel outside
  // 1..32, store nothing (not even Valid); bytes past the eleventh are ignored.
  void StoreChannelStatusBytes(int channel, QByteArrayView status_bytes);

  // -1 when the channel moves forward: neither stopped, nor still, nor in reverse.
  std::int16_t IsChannelStatusClear(int channel) const;

 private:
  std::array<ChannelStatusRecord, 33> records_{};
  std::array<std::array<std::int16_t, 11>, 33> last_status_bytes_{};
};

}  // namespace serverlink
