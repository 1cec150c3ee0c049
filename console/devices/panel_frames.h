#pragma once

// The serial frames of the DNF ST300 control panel and the two-byte messages of the JLCooper jog
// knob: the key record a panel key frame decodes into, the frames the console sends the panel
// (wheel mode, display line, lamps), and the tables that turn the panel's wheel byte and the
// knob's shuttle ring and key codes into steps, speed indexes and key numbers.
//
// Panel frames, both ways: STX (02), N (bytes from the letter to the last data byte), the letter,
// N - 1 data bytes, ETX (03).

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace devices {

// The 37 keys of the panel, in the order of the key record.
enum PanelKey : int {
  kSelectA = 0,
  kSelectB,
  kSelectC,
  kSelectD,
  kTimecodeEntry,
  kPreviousBank,
  kNextBank,
  kRecall,
  kBankDisplay,
  kEscape,
  kJog,
  kShuttle,
  kGotoLive,
  kPlayReverse,
  kPause,
  kFastSearch,
  kRewind,
  kFastForward,
  kStop,
  kPlay,
  kVar,
  kCue,
  kMarkIn,
  kMarkOut,
  kSaveClip,
  kEnter,
  kClear,
  kDigit0,
  kDigit1,
  kDigit2,
  kDigit3,
  kDigit4,
  kDigit5,
  kDigit6,
  kDigit7,
  kDigit8,
  kDigit9,
  kPanelKeyCount
};
// Keys 0..23 carry a lamp of the same name.
inline constexpr int kPanelLampCount = 24;

// True where the panel reports the key down.
using PanelKeyRecord = std::array<bool, kPanelKeyCount>;
// True where the lamp is lit.
using PanelLampRecord = std::array<bool, kPanelLampCount>;

// The digit key of d (0..9).
constexpr PanelKey PanelDigitKey(int d) { return static_cast<PanelKey>(kDigit0 + d); }

// The key record of a key frame's two data bytes (key rows, key columns): every key whose row
// and column bits are both set, so two keys on two rows and two columns also give the two
// crossings. Fewer than two bytes give no key.
PanelKeyRecord DecodePanelKeys(QByteArrayView key_bytes);

// The mode frame 02 03 "M" a m 03: m is 2 with `var`, else 1 with `jog`, else 0; a is 1 for m 1,
// else 3. `panel_wheel_mode` takes m whether or not the frame is then sent.
QByteArray BuildPanelModeFrame(bool jog, bool var, std::int16_t& panel_wheel_mode);

// The display frame 02 16 "D" line + 20 characters + 03: the trimmed text centred (from position
// 11 - n / 2), or its first 20 characters when longer. ANSI, one byte per character.
QByteArray BuildPanelDisplayFrame(QStringView text, int line);

// The lamp frame 02 04 "L" A B C 03.
QByteArray BuildPanelLampFrame(const PanelLampRecord& lamps);

// A wheel byte of the panel: a jog step -9..+9 and a speed index 1..20 (11 never).
struct PanelWheelValue {
  int step = 0;
  int speed_index = 1;
  friend bool operator==(const PanelWheelValue&, const PanelWheelValue&) = default;
};
PanelWheelValue PanelWheelFromByte(std::uint8_t w);

// The jog knob's shuttle ring position 0..127 as a speed index (0 for 41..89 and anything else
// outside the table).
int ShuttleRingSpeedIndex(int position);

// A key message's code byte as the jog knob's key 0..19 and whether it is the set (press) code.
// Codes outside the table give nothing; key 8's release code is 6B, and 0B is no key.
struct KnobKeyCode {
  int key = 0;
  bool pressed = false;
};
std::optional<KnobKeyCode> DecodeKnobKeyCode(std::uint8_t code);

// The jog knob's display frame: A0 00 and the 16-character line.
QByteArray BuildKnobDisplayFrame(QStringView line16);

}  // namespace devices
