#include "console/devices/knob/panel_keys_vtr.h"

#include <algorithm>

#include "console/devices/device_server_link.h"
#include "console/devices/nine_pin.h"
#include "console/devices/vtr_status.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"

namespace devices {
namespace {

constexpr int kVtrTimecodeLength = 11;

bool Down(const PanelKeyRecord& keys, PanelKey key) { return keys[static_cast<size_t>(key)]; }

}  // namespace

QString& PanelKeysForVtr::BankTime(int bank) {
  return c_.tables.VtrCueBanks[static_cast<size_t>(vtr_)]
                              [static_cast<size_t>(std::clamp(bank, 0, kKnobBankCount - 1))];
}

void PanelKeysForVtr::Send(std::initializer_list<int> command_with_checksum) {
  QByteArray c;
  for (int b : command_with_checksum) c += char(b);
  c_.commands.SendDeviceServerCommand(kDeviceTypeVtr, vtr_, c, 0);
}

void PanelKeysForVtr::TypeEntryKey(int key) {
  KnobState& s = c_.state;
  int caret = s.PanelEntryCaret;
  entry_ = foundation::TimecodeEntryKey(c_.settings.IsPal, entry_, key, caret, 0,
                                        c_.tables.TimecodeEntryText);
  s.PanelEntryCaret = static_cast<std::int16_t>(caret);
  store_ = true;
  if (s.PanelEntryCaret == kVtrTimecodeLength) s.PanelDisplayMode = kPanelBankMode;
}

void PanelKeysForVtr::Handle(const PanelKeyRecord& keys) {
  if (c_.services.operator_privilege && !c_.services.operator_privilege()) return;
  vtr_ = c_.state.Device;
  if (vtr_ < 1 || vtr_ > kKnobVtrCount) return;
  KnobState& s = c_.state;
  std::int16_t& bank = s.VtrFastCueBank[static_cast<size_t>(vtr_)];
  const QString& bank_time = BankTime(bank);
  entry_ = bank_time.size() == kVtrTimecodeLength ? bank_time : foundation::ZeroTimecode();
  store_ = false;
  const bool locked = c_.VtrLocked(vtr_);

  for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    if (!Down(keys, PanelDigitKey(d))) continue;
    if (s.PanelDisplayMode == kPanelBankMode) {
      int number = d;
      if (s.PanelPendingDigit != 0) {
        number = s.PanelPendingDigit * 10 + d;
      } else {
        s.PanelPendingDigit = static_cast<std::int16_t>(d);
        c_.timers.number.Start(c_.Now());
      }
      if (number <= 20) bank = static_cast<std::int16_t>(number);
    }
    if (s.PanelDisplayMode == kPanelEntryMode) TypeEntryKey('0' + d);
  }
  if (Down(keys, kEnter) && s.PanelDisplayMode == kPanelEntryMode) {
    const int caret = s.PanelEntryCaret;
    TypeEntryKey(caret >= 0 && caret < entry_.size() ? entry_[caret].unicode() : 0);
  }
  if (Down(keys, kClear) && s.PanelDisplayMode == kPanelEntryMode) {
    entry_ = foundation::ZeroTimecode();
    s.PanelEntryCaret = 0;
    store_ = true;
  }

  struct Transport {
    PanelKey key;
    int cmd1, cmd2, checksum;
  };
  static constexpr Transport kTransport[] = {{kRewind, 0x20, 0x20, 0x40},
                                             {kFastForward, 0x20, 0x10, 0x30},
                                             {kStop, 0x20, 0x00, 0x20},
                                             {kPlay, 0x20, 0x01, 0x21}};
  for (const Transport& t : kTransport) {
    if (!Down(keys, t.key)) continue;
    if (locked) return;
    Send({t.cmd1, t.cmd2, t.checksum});
  }
  std::int16_t& mode = s.VtrKnobMode[static_cast<size_t>(vtr_)];
  if (Down(keys, kVar)) {
    if (locked) return;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampVar;
    Send({0x21, 0x12, 0x00, 0x33});
    mode = 3;
    output_.QueueModeFrame(false, true);
  }
  if (Down(keys, kTimecodeEntry)) {
    if (s.PanelDisplayMode == kPanelEntryMode) {
      s.PanelDisplayMode = kPanelBankMode;
    } else {
      s.PanelDisplayMode = kPanelEntryMode;
      s.PanelEntryCaret = 0;
    }
  }
  if (Down(keys, kPreviousBank) && s.PanelDisplayMode == kPanelBankMode) {
    bank = static_cast<std::int16_t>(bank <= 0 ? 20 : bank - 1);
  }
  if (Down(keys, kNextBank) && s.PanelDisplayMode == kPanelBankMode) {
    bank = static_cast<std::int16_t>(bank >= 20 ? 0 : bank + 1);
  }
  if (Down(keys, kBankDisplay)) {
    s.PanelDisplayMode =
        s.PanelDisplayMode == kPanelShowsDevice ? kPanelBankMode : kPanelShowsDevice;
  }
  if (Down(keys, kEscape)) s.PanelDisplayMode = kPanelShowsDevice;
  if (Down(keys, kJog)) {
    if (locked) return;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampJog;
    Send({0x21, 0x11, 0x00, 0x32});
    mode = 1;
    output_.QueueModeFrame(true, false);
  }
  if (Down(keys, kShuttle)) {
    if (locked) return;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampShuttle;
    Send({0x21, 0x13, 0x00, 0x34});
    mode = 2;
    output_.QueueModeFrame(false, true);
  }
  if (Down(keys, kCue) && s.PanelDisplayMode == kPanelBankMode && !c_.vtrs.Record(vtr_).Record) {
    const QString& time = BankTime(bank);
    QByteArray cue("\x24\x31", 2);
    cue += foundation::TimecodeToBcd(
        time.size() == kVtrTimecodeLength ? time : foundation::ZeroTimecode(), false);
    c_.commands.SendDeviceServerCommand(kDeviceTypeVtr, vtr_, AppendNinePinChecksum(cue), 0);
  }
  if (Down(keys, kMarkOut) && s.PanelDisplayMode == kPanelBankMode) {
    const QString& now = c_.vtrs.VtrTimecode(vtr_);
    BankTime(bank) = now.size() == kVtrTimecodeLength ? now : foundation::ZeroTimecode();
  }
  // The typed time goes into the bank selected now, digit by digit.
  if (store_) BankTime(bank) = entry_;
}

}  // namespace devices
