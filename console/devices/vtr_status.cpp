/*
 * Decodes raw status bytes into named flags per VTR and derives from those flags a status text and
 * the pictures of a VTR window. A table ties each decoded bit to its flag, and storing a reply
 * touches only the bytes that changed before the text is rebuilt. The window tables kept here also
 * say which VTR is on view and which digitise windows are taken.
 */
#include "console/devices/vtr_status.h"

namespace devices {
namespace {

using Flag = bool VtrStatusRecord::*;
using R = VtrStatusRecord;

// The flag is a pointer to member, so one loop can write whichever field of the record a table
// entry names.
struct StatusBit {
  int byte;
  int bit;
  Flag flag;
};

// Which flag each bit of the status bytes feeds; bits not listed are not decoded.
constexpr StatusBit kStatusBits[] = {
    {0, 5, &R::TapeOut},     {0, 0, &R::Local},       {1, 0, &R::Play},      {1, 1, &R::Record},
    {1, 2, &R::FastForward}, {1, 3, &R::Rewind},      {1, 5, &R::Stop},      {1, 7, &R::Standby},
    {1, 4, &R::Eject},       {2, 0, &R::CueComplete}, {2, 1, &R::Still},     {2, 2, &R::Reverse},
    {2, 3, &R::Var},         {2, 4, &R::Jog},         {2, 5, &R::Shuttle},   {2, 7, &R::ServoLock},
    {3, 0, &R::Byte3Bit0},   {3, 1, &R::Byte3Bit1},   {4, 0, &R::Byte4Bit0}, {4, 1, &R::Byte4Bit1},
    {4, 3, &R::Byte4Bit3},   {4, 4, &R::Byte4Bit4},   {4, 6, &R::Byte4Bit6}, {3, 7, &R::Byte3Bit7},
    {5, 1, &R::Byte5Bit1},   {5, 0, &R::Byte5Bit0},   {5, 2, &R::Byte5Bit2}, {5, 4, &R::Byte5Bit4},
    {5, 5, &R::Byte5Bit5},   {5, 6, &R::Byte5Bit6},   {6, 4, &R::Byte6Bit4}, {6, 5, &R::Byte6Bit5},
    {6, 6, &R::Byte6Bit6},   {8, 0, &R::Byte8Bit0},   {9, 0, &R::Byte9Bit0}, {9, 1, &R::Byte9Bit1},
    {10, 0, &R::Byte10Bit0}, {10, 1, &R::Byte10Bit1},
};

int Lit(bool flag, int lit, int unlit) { return flag ? lit : unlit; }

}  // namespace

// Looks through VTR windows and digitise windows alike; a vtr of 0 matches any entry that holds 0.
bool VtrWindowTables::Shows(int vtr) const {
  for (int w = 1; w <= kVtrWindowCount; ++w) {
    if (VtrWindowVtr[static_cast<size_t>(w)] == vtr) return true;
  }
  for (int w = 1; w <= kDigitiseWindowCount; ++w) {
    if (DigitiseWindowVtr[static_cast<size_t>(w)] == vtr) return true;
  }
  return false;
}

bool VtrWindowTables::DigitiseWindowInUse(int window) const {
  return window >= 1 && window <= kDigitiseWindowCount &&
         OpenTable()[static_cast<size_t>(window)] != 0;
}

void VtrWindowTables::SetDigitiseWindowInUse(int window, bool in_use) {
  if (window >= 1 && window <= kDigitiseWindowCount) {
    // In use is stored as -1, while the reader accepts any non-zero value.
    OpenTable()[static_cast<size_t>(window)] = in_use ? -1 : 0;
  }
}

// Claims the lowest free window. When all are taken it returns 0 and leaves DigitiseSourceVtr as
// it was.
int VtrWindowTables::TakeFreeDigitiseWindow(int source_vtr) {
  for (int i = 1; i <= kDigitiseWindowCount; ++i) {
    if (DigitiseWindowInUse(i)) continue;
    DigitiseSourceVtr = static_cast<std::int16_t>(source_vtr);
    SetDigitiseWindowInUse(i, true);
    return i;
  }
  return 0;
}

// Each separator stays with the digits before it: "01:02:03;04" gives "01:", "02:", "03;" and
// "04". An empty time code gives four empty labels.
TimecodeLabels SplitTimecodeLabels(const QString& timecode) {
  return {timecode.mid(0, 3), timecode.mid(3, 3), timecode.mid(6, 3), timecode.mid(9, 2)};
}

void VtrStatusTable::StoreVtrStatusBytes(int vtr, QByteArrayView bytes) {
  if (vtr < 1 || vtr > kVtrCount || bytes.size() < kVtrStatusByteCount) return;
  VtrStatusRecord& record = records_[static_cast<size_t>(vtr)];
  auto& last = last_bytes_[static_cast<size_t>(vtr)];
  for (int k = 0; k < kVtrStatusByteCount; ++k) {
    const auto byte = static_cast<std::uint8_t>(bytes[k]);
    // Bytes and flags both start at zero, so an unchanged byte already agrees with its flags.
    if (byte == last[static_cast<size_t>(k)]) continue;
    last[static_cast<size_t>(k)] = byte;
    for (const StatusBit& entry : kStatusBits) {
      // Clears flags as well as setting them: byte 1 going from 20h to 04h turns Stop off and
      // FastForward on.
      if (entry.byte == k) record.*entry.flag = ((byte >> entry.bit) & 1) != 0;
    }
  }
  // Rebuilt even when no byte changed, because a first reply of all zeros must still turn the
  // empty text into "Forward".
  record.StatusText = VtrStatusText(record);
}

void VtrStatusTable::SetVtrTimecode(int vtr, const QString& timecode) {
  if (vtr < 1 || vtr > kVtrCount) return;
  timecodes_[static_cast<size_t>(vtr)] = timecode;
}

// Each later test overwrites the earlier result, so the order is the precedence: Stop with TapeOut
// gives "NO-TAPE", and adding Play gives "Playing".
QString VtrStatusText(const VtrStatusRecord& r) {
  QString text = r.Reverse ? QStringLiteral("Reverse") : QStringLiteral("Forward");
  if (r.FastForward) text = QStringLiteral("Fast Forward");
  if (r.Rewind) text = QStringLiteral("Rewind");
  if (r.Still) text = QStringLiteral("Still");
  if (r.Stop) text = QStringLiteral("Stopped");
  if (r.TapeOut) text = QStringLiteral("NO-TAPE");
  if (r.Local) text = QStringLiteral("Local");
  if (r.Play) text = QStringLiteral("Playing");
  if (r.Record) text = QStringLiteral("Recording");
  return text;
}

// In each button pair the lit picture is numbered one above the unlit one.
VtrWindowPictures BuildVtrWindowPictures(const VtrStatusRecord& r) {
  VtrWindowPictures p;
  p.stop = Lit(r.Stop, 48, 47);
  p.rewind = Lit(r.Rewind, 28, 27);
  p.fast_forward = Lit(r.FastForward, 24, 23);
  p.record = Lit(r.Record, 44, 43);
  p.eject = Lit(r.Eject, 8, 7);
  p.standby = Lit(r.Standby, 4, 3);
  p.play = Lit(r.Play, 36, 35);
  p.shuttle = Lit(r.Shuttle, 4, 3);
  p.jog = Lit(r.Jog, 4, 3);
  p.var = Lit(r.Var, 4, 3);
  p.pause = Lit(r.Still, 32, 31);
  p.servo_color = r.ServoLock ? 0x00FF00u : 0xC0C0C0u;
  // One lamp differs from the base 58, 60, 62 in each case: the middle one when standing, the left
  // in reverse, the right going forward. Still and Stop are tested first, so they win over
  // Reverse.
  if (r.Still || r.Stop) {
    p.lamp_left = 58, p.lamp_middle = 61, p.lamp_right = 62;
  } else if (r.Reverse) {
    p.lamp_left = 59, p.lamp_middle = 60, p.lamp_right = 62;
  } else {
    p.lamp_left = 58, p.lamp_middle = 60, p.lamp_right = 63;
  }
  return p;
}

void RefreshVtrWindowButtons(int window, int vtr, const VtrStatusTable& table, VtrViewSink& views) {
  if (window < 1 || window > kVtrWindowCount) return;
  // A vtr out of range shows the blank record of VTR 0.
  views.ShowVtrWindowButtons(window, BuildVtrWindowPictures(table.Record(vtr)));
}

}  // namespace devices
