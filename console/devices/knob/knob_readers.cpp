#include "console/devices/knob/knob_readers.h"

#include <algorithm>

#include "console/devices/device_server_link.h"
#include "console/devices/panel_frames.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_views.h"

namespace devices {
namespace {

bool IsKnobStatusByte(char byte) {
  const auto b = static_cast<std::uint8_t>(byte);
  return b >= 0x80 && b <= 0x82;
}

}  // namespace

KnobReaders::KnobReaders(KnobContext& context, Parts parts, KnobPortInput& input)
    : c_(context), p_(parts), input_(input), buffer_(context.state.PanelBuffer) {}

bool KnobReaders::DebounceRunning() const {
  const foundation::ClockTimer& t = c_.timers.debounce;
  return t.Enabled() && !t.Due(c_.Now());
}

void KnobReaders::JlcTick() {
  p_.output.QueueKnobOutput({});
  if (input_.BytesAvailable() < 2) return;
  const QByteArray data = input_.ReadAll();
  // Of several messages read in one tick only the newest acts.
  QByteArray message = data;
  for (qsizetype i = data.size() - 2; i >= 0; --i) {
    if (IsKnobStatusByte(data[i])) {
      message = data.mid(i, 2);
      break;
    }
  }
  if (message.size() != 2) return;
  const auto status = static_cast<std::uint8_t>(message[0]);
  const auto d = static_cast<std::uint8_t>(message[1]);
  // A data byte is below 80; anything else is no message of the knob's.
  if (d >= 0x80) return;
  switch (status) {
    case 0x80:
      KnobKey(d);
      break;
    case 0x81:
      KnobWheelMessage(d);
      break;
    case 0x82:
      KnobRing(d);
      break;
    default:
      break;
  }
}

void KnobReaders::KnobKey(std::uint8_t code) {
  const std::optional<KnobKeyCode> key = DecodeKnobKeyCode(code);
  if (!key) return;
  KnobState& s = c_.state;
  if (key->pressed) {
    s.LastKey = static_cast<std::int16_t>(key->key);
    c_.timers.debounce.Stop();
    c_.timers.debounce.Start(c_.Now());
  } else {
    // A release within a second of its own press has acted already.
    if (s.LastKey == key->key && DebounceRunning()) return;
    s.LastKey = static_cast<std::int16_t>(key->key);
  }
  DispatchKnobKey(key->key);
}

void KnobReaders::DispatchKnobKey(int key) {
  switch (c_.state.DeviceKind) {
    case kKnobServerChannel:
      p_.keys.DispatchKnobKeyToPanelHandler(key);
      break;
    case kKnobVtr:
      p_.keys.HandleKnobKeyForVtr(key);
      break;
    case kKnobRouter:
      p_.keys.HandleKnobKeyForRouter(key);
      break;
    default:
      break;
  }
}

void KnobReaders::KnobWheelMessage(std::uint8_t d) {
  KnobState& s = c_.state;
  int step = 0;
  int speed = s.WheelSpeed;
  if (d > 64) {
    step = d - 128;
    speed -= 2 * (128 - d);
    if (speed < 1) speed = 80;
  } else {
    step = d;
    speed += 2 * d;
    if (speed > 80) speed = 1;
  }
  speed /= 4;
  if (speed < 1) speed = 1;
  s.WheelSpeed = static_cast<std::int16_t>(speed);
  switch (s.DeviceKind) {
    case kKnobServerChannel:
      s.ServerStep = static_cast<std::int16_t>(step);
      p_.wheel.KnobMoveServerChannel(s.Device, s.WheelSpeed, s.ServerStep);
      s.ServerStep = 0;
      SendKnobServerCommand();
      break;
    case kKnobVtr:
      s.VtrStep = static_cast<std::int16_t>(step);
      p_.wheel.KnobMoveVtr(s.Device, s.WheelSpeed, s.VtrStep);
      s.VtrStep = 0;
      SendVtrCommand();
      break;
    case kKnobRouter:
      p_.keys.HandleKnobWheelForRouter(true, step);
      break;
    default:
      break;
  }
}

void KnobReaders::KnobRing(std::uint8_t position) {
  KnobState& s = c_.state;
  const int index = ShuttleRingSpeedIndex(position);
  switch (s.DeviceKind) {
    case kKnobServerChannel:
      p_.wheel.KnobMoveServerChannel(s.Device, index, 0);
      SendKnobServerCommand();
      break;
    case kKnobVtr:
      p_.wheel.KnobMoveVtr(s.Device, index, 0);
      SendVtrCommand();
      break;
    case kKnobRouter:
      p_.keys.HandleKnobWheelForRouter(false, index);
      break;
    default:
      break;
  }
}

void KnobReaders::SendKnobServerCommand() {
  const KnobState& s = c_.state;
  if (s.Device < 1 || s.Device > kKnobChannelCount || s.ServerCommand.isEmpty()) return;
  c_.commands.SendChannelCommand(s.Device, s.ServerCommand, 0, false);
  c_.commands.SendListChannelCommand(s.Device, s.ServerCommand, 0, true, false);
}

void KnobReaders::SendVtrCommand() {
  const KnobState& s = c_.state;
  if (s.Device < 1 || s.Device > kKnobVtrCount || s.VtrCommand.isEmpty()) return;
  c_.commands.SendDeviceServerCommand(kDeviceTypeVtr, s.Device, s.VtrCommand, 0);
}

void KnobReaders::SetDnfInterval(int interval_ms) {
  if (interval_ms == dnf_interval_ms_) return;
  dnf_interval_ms_ = interval_ms;
  if (set_dnf_interval) set_dnf_interval(interval_ms);
}

void KnobReaders::DnfTick() {
  if (dnf_interval_ms_ == kPanelIdleIntervalMs) p_.output.QueueKnobOutput({});
  // Each lot of bytes goes to the buffer with the time it came, so the quiet behind a frame is
  // counted from its bytes, not from this read; then the read's own time, which tells how long
  // the line has been quiet since.
  bool fresh = false;
  if (input_.BytesAvailable() > 0) {
    for (const KnobPortInput::Arrival& arrival : input_.ReadAllAsItCame(c_.Now())) {
      fresh = fresh || !arrival.bytes.isEmpty();
      buffer_.Append(arrival.bytes, arrival.came_ms);
    }
  }
  buffer_.Append({}, c_.Now());
  if (buffer_.Empty()) {
    SetDnfInterval(kPanelIdleIntervalMs);
    return;
  }
  bool took = false;
  // The frames go in the order they came, however many a read brought.
  PanelFrame frame;
  while (buffer_.Take(&frame)) {
    took = true;
    if (frame.kind == &kPanelKeyFrame) {
      PanelKeys(frame.data);
    } else if (frame.kind == &kPanelTBarFrame) {
      // T-bar frames come out also while the T-bar is off; they are then dropped unread.
      if (c_.settings.TBarEnabled) PanelTBar(frame.data);
    } else if (frame.kind == &kPanelWheelFrame) {
      // Without a mode key the wheel ends the tick; the frames behind it wait for the next.
      if (c_.settings.SearchKnobAuto && !c_.state.MotionLampActive) break;
      if (frame.data.size() == 1) PanelWheel(static_cast<std::uint8_t>(frame.data[0]));
    }
    // The short frames are taken out unread.
  }
  // Whatever ended the tick, the interval follows what is left: 1 ms while frames may still come
  // out of the text, or while a whole frame waits out the quiet time on its tail (a key acts as
  // soon as the time has passed, not at the next idle tick), 33 ms (and the output again) once
  // only an unfinished frame waits.
  const bool busy = !buffer_.Empty() && (fresh || took || buffer_.WaitsOnATail());
  SetDnfInterval(busy ? kPanelBusyIntervalMs : kPanelIdleIntervalMs);
}

void KnobReaders::PanelKeys(const QByteArray& data) {
  if (data.size() != 2) return;
  const PanelKeyRecord keys = DecodePanelKeys(data);
  if (c_.state.DeviceKind == kKnobServerChannel) {
    p_.server_keys.Handle(keys);
  } else if (c_.state.DeviceKind == kKnobVtr) {
    p_.vtr_keys.Handle(keys);
  }
}

void KnobReaders::PanelTBar(const QByteArray& data) {
  if (data.size() != 1) return;
  const int t = static_cast<std::uint8_t>(data[0]);
  if (t >= 66) return;
  if (c_.state.DeviceKind == kKnobServerChannel) {
    p_.wheel.StartServerTBarSpeed(t, true);
    if (c_.bindings.ReplayWindowOpen) {
      const int k = std::clamp(static_cast<int>(foundation::RoundHalfEven(t / 1.65)), 1, 34);
      c_.windows.Replay().ShowTBarPicture(35 - k);
    }
  } else if (c_.state.DeviceKind == kKnobVtr) {
    p_.wheel.StartVtrTBarSpeed(t, true);
  }
}

void KnobReaders::PanelWheel(std::uint8_t w) {
  KnobState& s = c_.state;
  const PanelWheelValue value = PanelWheelFromByte(w);
  int position = value.speed_index;
  int step = 0;
  if (s.PanelWheelMode == 1) {
    int jog = static_cast<int>(foundation::RoundHalfEven(s.WheelSpeed + value.step / 2.0));
    while (jog < 0) jog += 20;
    while (jog > 20) jog -= 20;
    s.WheelSpeed = static_cast<std::int16_t>(jog);
    position = jog;
    step = value.step;
  } else if (s.PanelWheelMode != 2) {
    return;
  }
  switch (s.DeviceKind) {
    case kKnobServerChannel:
      p_.wheel.KnobMoveServerChannel(s.Device, position, step);
      if (s.Device >= 1 && s.Device <= kKnobChannelCount && !s.ServerCommand.isEmpty()) {
        c_.SendToKnobChannel(s.Device, s.ServerCommand);
      }
      break;
    case kKnobVtr:
      p_.wheel.KnobMoveVtr(s.Device, position, step);
      SendVtrCommand();
      break;
    case kKnobRouter:
      p_.keys.HandleKnobWheelForRouter(false, value.speed_index);
      break;
    default:
      break;
  }
}

}  // namespace devices
