#pragma once

// What the console knows of each VTR: the flags decoded from its last 9-pin status data with
// the status text they give, the raw status bytes they came from, and its current time code.
// Only the device server's replies change them; windows, knob and panel read them.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

#include "console/devices/vtr_views.h"

namespace devices {

inline constexpr int kVtrStatusByteCount = 11;

struct VtrStatusRecord {
  bool TapeOut = false;      // 0.5
  bool Local = false;        // 0.0
  bool Play = false;         // 1.0
  bool Record = false;       // 1.1
  bool FastForward = false;  // 1.2
  bool Rewind = false;       // 1.3
  bool Stop = false;         // 1.5
  bool Standby = false;      // 1.7
  bool Eject = false;        // 1.4
  bool CueComplete = false;  // 2.0
  bool Still = false;        // 2.1
  bool Reverse = false;      // 2.2
  bool Var = false;          // 2.3
  bool Jog = false;          // 2.4
  bool Shuttle = false;      // 2.5
  bool ServoLock = false;    // 2.7
  bool Byte3Bit0 = false;
  bool Byte3Bit1 = false;
  bool Byte4Bit0 = false;
  bool Byte4Bit1 = false;
  bool Byte4Bit3 = false;
  bool Byte4Bit4 = false;
  bool Byte4Bit6 = false;
  bool Byte3Bit7 = false;
  bool Byte5Bit1 = false;
  bool Byte5Bit0 = false;
  bool Byte5Bit2 = false;
  bool Byte5Bit4 = false;
  bool Byte5Bit5 = false;
  bool Byte5Bit6 = false;
  bool Byte6Bit4 = false;
  bool Byte6Bit5 = false;
  bool Byte6Bit6 = false;
  bool Byte8Bit0 = false;
  bool Byte9Bit0 = false;
  bool Byte9Bit1 = false;
  bool Byte10Bit0 = false;
  bool Byte10Bit1 = false;
  QString StatusText;

  bool operator==(const VtrStatusRecord&) const = default;
};

// VTRs 0..16; VTR 0 exists so that an unset window entry reads as an empty VTR.
class VtrStatusTable {
 public:
  const VtrStatusRecord& Record(int vtr) const { return records_[Slot(vtr)]; }
  const std::array<std::uint8_t, kVtrStatusByteCount>& LastStatusBytes(int vtr) const {
    return last_bytes_[Slot(vtr)];
  }

  // Decodes the first 11 bytes into the VTR's record, each byte only when it differs from the
  // one last seen, and rebuilds the status text. Fewer than 11 bytes, or a VTR outside 1..16,
  // change nothing.
  void StoreVtrStatusBytes(int vtr, QByteArrayView bytes);

  // "HH:MM:SS;FF", or empty while the device server holds no time for the VTR.
  const QString& VtrTimecode(int vtr) const { return timecodes_[Slot(vtr)]; }
  void SetVtrTimecode(int vtr, const QString& timecode);

 private:
  // Anything out of range reads VTR 0, which is never written.
  static size_t Slot(int vtr) {
    return vtr >= 1 && vtr <= kVtrCount ? static_cast<size_t>(vtr) : 0;
  }

  std::array<VtrStatusRecord, kVtrCount + 1> records_{};
  std::array<std::array<std::uint8_t, kVtrStatusByteCount>, kVtrCount + 1> last_bytes_{};
  std::array<QString, kVtrCount + 1> timecodes_{};
};

// The status text the flags give: "Forward" or "Reverse", overridden in turn by "Fast Forward",
// "Rewind", "Still", "Stopped", "NO-TAPE", "Local", "Playing" and "Recording".
QString VtrStatusText(const VtrStatusRecord& record);

// The pictures of a VTR window for a record (lit picture for a set flag).
VtrWindowPictures BuildVtrWindowPictures(const VtrStatusRecord& record);

// Hands VTR window `window` (1..8) the pictures of `vtr`'s record; nothing for a window out of
// range.
void RefreshVtrWindowButtons(int window, int vtr, const VtrStatusTable& table, VtrViewSink& views);

}  // namespace devices
