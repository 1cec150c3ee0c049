#include "console/devices/knob/knob_keys.h"

#include "console/devices/device_server_link.h"
#include "console/devices/nine_pin.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"

namespace devices {
namespace {

const QString kOneFrame = QStringLiteral("00:00:00;01");

QByteArray Cmd(std::initializer_list<int> bytes) {
  QByteArray c;
  for (int b : bytes) c += char(b);
  return c;
}

// Entry k of a map is the INI key k + 1.
int MapFunction(const foundation::KnobButtonMap& map, int key) {
  if (key < 0 || key >= 20) return 0;
  return map[static_cast<size_t>(key + 1)];
}

}  // namespace

PanelKey ServerKeyFunctionToPanelKey(int function) {
  switch (function) {
    case 3:
      return kGotoLive;  // "Record"
    case 6:
      return kMarkOut;  // "Mark In"
    case 9:
      return kPlayReverse;  // "Rewind"
    case 11:
      return kPause;
    case 12:
      return kFastForward;
    case 13:
      return kPlay;
    case 14:
      return kStop;
    case 15:
      return kJog;  // "Search / Var"
    case 18:
      return kCue;  // "Goto In"
    case 29:
      return kBankDisplay;  // "Display TC / Label"
    default:
      return kPanelKeyCount;
  }
}

void KnobKeys::DispatchKnobKeyToPanelHandler(int key) {
  PanelKeyRecord keys{};
  const PanelKey flag = ServerKeyFunctionToPanelKey(MapFunction(c_.settings.ZyrkButtonMap, key));
  if (flag != kPanelKeyCount) keys[static_cast<size_t>(flag)] = true;
  if (c_.state.DeviceKind == kKnobServerChannel) {
    server_keys_.Handle(keys);
  } else if (c_.state.DeviceKind == kKnobVtr) {
    vtr_keys_.Handle(keys);
  }
}

void KnobKeys::CueVtr(int vtr, const QString& timecode) {
  c_.commands.SendDeviceServerCommand(
      kDeviceTypeVtr, vtr,
      AppendNinePinChecksum(Cmd({0x24, 0x31}) + foundation::TimecodeToBcd(timecode, false)), 0);
}

void KnobKeys::PressOnWindowsOf(int vtr, VtrKnobButton button, int picture) {
  for (int w = 1; w <= kVtrWindowCount; ++w) {
    if (c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)] == vtr) {
      c_.windows.Vtr().PressButton(w, button, picture);
    }
  }
}

void KnobKeys::StepVtrWindow(int delta) {
  const int w = c_.state.WindowNumber;
  if (w < 1 || w > kVtrWindowCount) return;
  std::int16_t& shown = c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)];
  int next = shown + delta;
  if (next > kKnobVtrCount) next = 1;
  if (next < 1) next = kKnobVtrCount;
  shown = static_cast<std::int16_t>(next);
  c_.windows.Vtr().VtrChange(w);
}

void KnobKeys::HandleKnobKeyForVtr(int key) {
  const int v = c_.state.Device;
  if (v < 1 || v > kKnobVtrCount) return;
  const int f = MapFunction(c_.settings.VtrButtonMap, key);
  const bool locked = c_.VtrLocked(v);
  const bool is_pal = c_.settings.IsPal;
  const QString& now = c_.vtrs.VtrTimecode(v);
  auto send = [&](std::initializer_list<int> bytes) {
    c_.commands.SendDeviceServerCommand(kDeviceTypeVtr, v, Cmd(bytes), 0);
  };
  KnobVtrWindows& windows = c_.windows.Vtr();
  // The first VTR window that shows the VTR; 0 when none does.
  auto first_window = [&] {
    for (int w = 1; w <= kVtrWindowCount; ++w) {
      if (c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)] == v) return w;
    }
    return 0;
  };
  // Functions that change which VTR a window shows, and the digitise and display functions,
  // pass a key lock; every other function is refused by it, without a message.
  const bool passes_lock = f == 14 || f == 15 || f == 18 || f == 19 || (f >= 21 && f <= 36);
  if (locked && !passes_lock) return;

  switch (f) {
    case 1:  // "Frame -1"
      CueVtr(v, foundation::AddSubtractTimecode(is_pal, now, kOneFrame, QStringLiteral("-")));
      PressOnWindowsOf(v, VtrKnobButton::kFrameReverse, 20);
      break;
    case 2:  // "Record"
      send({0x20, 0x02, 0x22});
      break;
    case 3:  // "Frame +1"
      CueVtr(v, foundation::AddSubtractTimecode(is_pal, now, kOneFrame, QStringLiteral("+")));
      PressOnWindowsOf(v, VtrKnobButton::kFrameForward, 16);
      break;
    case 4:  // "Pre-Roll"
      CueVtr(v, foundation::AddSubtractTimecode(is_pal, now, c_.settings.VtrSettings[v].PreRoll,
                                                QStringLiteral("-")));
      PressOnWindowsOf(v, VtrKnobButton::kPreRoll, 4);
      break;
    case 5:    // "Mark In"
    case 6: {  // "Mark Out"
      for (int w = 1; w <= kVtrWindowCount; ++w) {
        if (c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)] != v) continue;
        if (f == 5) {
          windows.SetMarkIn(w, now);
          windows.PressButton(w, VtrKnobButton::kMarkIn, 4);
        } else {
          windows.SetMarkOut(w, now);
          windows.PressButton(w, VtrKnobButton::kMarkOut, 4);
        }
      }
      break;
    }
    case 7:  // "Eject"
      send({0x20, 0x0F, 0x2F});
      PressOnWindowsOf(v, VtrKnobButton::kEject, 5);
      break;
    case 8:  // "Rewind"
      send({0x20, 0x20, 0x40});
      break;
    case 9:  // "Pause": the speed-zero command of the VTR's wheel mode
      switch (c_.state.VtrKnobMode[static_cast<size_t>(v)]) {
        case 1:
          send({0x21, 0x11, 0x00, 0x32});
          break;
        case 2:
          send({0x21, 0x13, 0x00, 0x34});
          break;
        case 3:
          send({0x21, 0x12, 0x00, 0x33});
          break;
        default:
          break;
      }
      break;
    case 10:  // "Fast Forward"
      send({0x20, 0x10, 0x30});
      break;
    case 11:  // "Play"
      send({0x20, 0x01, 0x21});
      break;
    case 12:  // "Stop"
      send({0x20, 0x00, 0x20});
      break;
    case 13: {  // "Search / Var": jog, shuttle, var in turn, each from standstill
      std::int16_t& mode = c_.state.VtrKnobMode[static_cast<size_t>(v)];
      mode = static_cast<std::int16_t>(mode >= 1 && mode <= 2 ? mode + 1 : 1);
      if (mode == 1) send({0x21, 0x11, 0x00, 0x32});
      if (mode == 2) send({0x21, 0x13, 0x00, 0x34});
      if (mode == 3) send({0x21, 0x12, 0x00, 0x33});
      break;
    }
    case 14:  // "Move Next VTR"
      StepVtrWindow(1);
      break;
    case 15:  // "Move Previous VTR"
      StepVtrWindow(-1);
      break;
    case 16:    // "Goto In"
    case 17: {  // "Goto Out"
      const int w = first_window();
      if (w == 0) break;
      CueVtr(v, f == 16 ? windows.MarkIn(w) : windows.MarkOut(w));
      break;
    }
    case 18: {  // "Digitize"
      if (const int i = c_.vtr_windows.TakeFreeDigitiseWindow(v); i != 0) {
        windows.OpenDigitiseWindow(i);
      }
      break;
    }
    case 19:  // "Display TC / Label"
      c_.state.ShowsTimecode = !c_.state.ShowsTimecode;
      break;
    case 20:  // "Standby On/Off"
      if (c_.vtrs.Record(v).Standby) {
        send({0x20, 0x04, 0x24});
      } else {
        send({0x20, 0x05, 0x25});
      }
      break;
    default:
      if (f >= 21 && f <= 36) {  // the label of VTR f - 20
        const int w = c_.state.WindowNumber;
        if (w < 1 || w > kVtrWindowCount) break;
        c_.vtr_windows.VtrWindowVtr[static_cast<size_t>(w)] = static_cast<std::int16_t>(f - 20);
        windows.VtrChange(w);
      }
      break;
  }
}

void KnobKeys::StepRouterList(int list, int delta) {
  KnobRouterWindow& router = c_.windows.Router();
  const int count = list == 0 ? kKnobRouterCount : router.ItemCount(list);
  if (count <= 0) return;
  const int current = router.SelectedItem(list);
  int next = current + delta;
  if (next > count) next = 1;
  if (next < 1) next = count;
  router.SelectItem(list, next);
}

void KnobKeys::HandleKnobKeyForRouter(int key) {
  const int f = MapFunction(c_.settings.RtrButtonMap, key);
  std::int16_t& target = c_.state.RouterWheelTarget;
  switch (f) {
    case 1:
    case 2:
      target = 0;
      StepRouterList(0, f == 1 ? 1 : -1);
      break;
    case 3:
    case 4:
      target = 1;
      StepRouterList(1, f == 3 ? 1 : -1);
      break;
    case 5:
    case 6:
      target = 2;
      StepRouterList(2, f == 5 ? 1 : -1);
      break;
    case 7:
      c_.windows.Router().Take();
      break;
    default:
      if (f >= 8 && f <= 15) {  // the label of router f - 7
        target = 0;
        c_.windows.Router().SelectItem(0, f - 7);
      }
      break;
  }
}

void KnobKeys::HandleKnobWheelForRouter(bool jog_wheel, int amount) {
  if (!jog_wheel || !c_.windows.Router().Visible()) return;
  const int list = c_.state.RouterWheelTarget;
  if (list < 0 || list > 2) return;
  StepRouterList(list, amount < 0 ? -1 : 1);
}

}  // namespace devices
