#pragma once

// The state of the console's one jog control: the JLCooper jog knob or the DNF ST300 control
// panel on the knob port. Which device it drives, the wheel mode kept per VTR, the commands the
// wheel and the T-bar last built, the panel's display mode, cue-bank selection and lamp
// requests, the output queue and what was last written. One object for the console (the station
// keeps it through the knob area); values keep the system's 16-bit numbering, 1-based where the
// system numbers devices.
//
// The wheel mode of each server channel is the program tables' KnobMode; the cue-bank times are
// the program tables' ChannelCueBanks and VtrCueBanks. The selected bank of every channel and
// VTR lives here, beside them.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace devices {

// KnobDeviceKind.
inline constexpr std::int16_t kKnobNoDevice = 0;
inline constexpr std::int16_t kKnobServerChannel = 1;
inline constexpr std::int16_t kKnobVtr = 2;
inline constexpr std::int16_t kKnobRouter = 3;

inline constexpr int kKnobChannelCount = 32;
inline constexpr int kKnobVtrCount = 16;
inline constexpr int kKnobRouterCount = 8;
// The panel's selected cue bank is kept for slots 0..32 of both tables.
inline constexpr int kKnobBankSlots = 33;
inline constexpr int kKnobBankCount = 21;  // banks 0..20

inline constexpr int kKnobOutputSlots = 6;

// PanelDisplayMode.
inline constexpr std::int16_t kPanelShowsDevice = 0;
inline constexpr std::int16_t kPanelBankMode = 1;
inline constexpr std::int16_t kPanelEntryMode = 2;

// MotionLampMode: the wheel mode a key asked for and the device has not yet reported.
inline constexpr std::int16_t kMotionLampNone = 0;
inline constexpr std::int16_t kMotionLampVar = 1;
inline constexpr std::int16_t kMotionLampJog = 2;
inline constexpr std::int16_t kMotionLampShuttle = 3;

// The lamps a key lights once (PanelFlash / PanelKeyFlash).
enum PanelFlashLamp : int {
  kFlashCue = 0,
  kFlashMarkIn,
  kFlashMarkOut,
  kFlashRecall,
  kFlashPreviousBank,
  kFlashNextBank,
  kPanelFlashCount
};

// What the refresh last wrote (KnobLastSent): a selection empties all four, so the next refreshes
// write the whole display again.
struct KnobLastSent {
  QByteArray knob_line;    // the jog knob's 18-byte display frame
  QString panel_line1;     // the panel's upper line, before framing
  QString panel_line2;     // the lower line
  QByteArray panel_lamps;  // the lamp frame
};

struct KnobState {
  // The device the knob drives (KnobDeviceKind, KnobDevice).
  std::int16_t DeviceKind = kKnobNoDevice;
  std::int16_t Device = 0;
  // KnobWindowNumber (also FocusedVtr): the server, VTR or fast-mark window whose activation
  // handed the knob its device; 0 when another window did.
  std::int16_t WindowNumber = 0;
  // The router window's list the jog wheel steps: 0 routers, 1 sources, 2 destinations.
  std::int16_t RouterWheelTarget = 0;
  // The jog knob shows a VTR's time code instead of its label.
  bool ShowsTimecode = false;
  // Wheel mode of VTRs 0..16 (0 none, 1 jog, 2 shuttle, 3 var).
  std::array<std::int16_t, kKnobVtrCount + 1> VtrKnobMode{};

  // The wheel position both readers keep (KnobJogPosition): the panel's jog position 0..20, the
  // jog knob's wheel speed 1..20.
  std::int16_t WheelSpeed = 0;
  // The jog knob's key that acted last (0..19).
  std::int16_t LastKey = 0;
  std::int16_t ServerStep = 0;
  std::int16_t VtrStep = 0;
  // KnobServerCommand (no checksum) and KnobVtrCommand (with its checksum): left by the wheel
  // routines; a lookup that gives nothing keeps the previous command.
  QByteArray ServerCommand;
  QByteArray VtrCommand;
  // The pending T-bar commands and their targets (the VTR's without its checksum).
  QByteArray TBarCommand;
  std::int16_t TBarChannel = 0;
  QByteArray TBarVtrCommand;
  std::int16_t TBarVtr = 0;

  // The wheel mode last sent to the panel in a mode frame: 0 wheel frames dropped, 1 jog (a
  // relative step), 2 speed by wheel position (shuttle and var).
  std::int16_t PanelWheelMode = 0;
  // Bytes from the panel not yet taken out, one character per byte.
  QByteArray PanelBuffer;

  // Lamp requests (MotionLampActive = WheelArmed).
  bool MotionLampActive = false;
  std::int16_t MotionLampMode = kMotionLampNone;
  std::array<bool, kPanelFlashCount> PanelFlash{};
  std::int16_t PanelBlinkCount = 0;

  // The panel's display mode, the caret of the time-code entry and the first digit of a
  // two-digit bank number (PanelPendingDigit = PanelNumberEntry; 0 = none).
  std::int16_t PanelDisplayMode = kPanelShowsDevice;
  std::int16_t PanelEntryCaret = 0;
  std::int16_t PanelPendingDigit = 0;
  bool FastSearchOn = false;
  bool SpeedPlayActive = false;

  // The on-screen dials' and T-bars' motion, shared with the panel's T-bar and wheel: the dial's
  // last angle (KnobAngle, 180 after a release), the jog sector 1..20 of its last move
  // (JogSector), the jog steps counted since the last jog tick (JogSteps), the T-bar's last
  // var-speed value 0..56 (TBarValue) and its picture step 1..34 (TBarStep).
  std::int16_t KnobAngle = 0;
  std::int16_t JogSector = 0;
  std::int16_t JogSteps = 0;
  std::int16_t TBarValue = 0;
  std::int16_t TBarStep = 1;

  // The selected cue bank 0..20 of channels 0..32 (FastCueBank) and VTRs 0..32 (VtrFastCueBank).
  std::array<std::int16_t, kKnobBankSlots> FastCueBank{};
  std::array<std::int16_t, kKnobBankSlots> VtrFastCueBank{};

  // The channel a media list or rundown window last gave the knob, so that the same channel is
  // not selected twice in a row.
  std::int16_t MediaListKnobChannel = 0;
  std::array<std::int16_t, 5> PlaylistKnobChannel{};  // playlists 1..4

  // KnobOutputQueue: slot 0 is written next.
  std::array<QByteArray, kKnobOutputSlots> OutputQueue;
  KnobLastSent LastSent;

  // The selection the main window keeps while another application is active.
  std::int16_t SavedDeviceKind = 0;
  std::int16_t SavedDevice = 0;
  std::int16_t SavedWindowNumber = 0;
};

}  // namespace devices
