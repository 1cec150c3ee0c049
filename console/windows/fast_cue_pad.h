#pragma once

// frmCUE: the Fast Cue pad, one for the console. It cues a server channel or a VTR to the time
// code on the pad at every change: each button, each up-down step and each key released in
// the time-code box sends a cue (only a double click in the box zeroes it without one). Other
// windows choose the target (FastCueTarget) and show the pad; the pad only edits the time code
// and sends C4 86 with the BCD time code, to the channel or, with its checksum, to the device
// server for the VTR. Nothing is sent while the target records.

#include <QByteArray>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>

#include "console/windows/server_window_services.h"
#include "console/windows/vtr_seams.h"

namespace windows {

// FastCueTarget: what the pad cues; set by every opener just before it shows the pad.
struct FastCueTarget {
  bool IsServer = true;
  std::int16_t Number = 0;  // server channel 1..32 or VTR 1..16
};

// What the pad reaches besides the server windows' parts; a member left empty does nothing.
struct FastCueSeams {
  // The VTRs: their time code, record flag and commands.
  const VtrSeams* vtrs = nullptr;
  // Mark: every open rundown window's panel whose channel is `channel` shows the time code in
  // its mark label (lblMark).
  std::function<void(int channel, const QString& timecode)> mark_rundown_panels;
};

class FastCuePadView {
 public:
  virtual ~FastCuePadView() = default;
  // Paint the pad from state().
  virtual void ShowPad() = 0;
  // The pad closes and is released.
  virtual void ClosePad() = 0;
};

struct FastCuePadState {
  QString title = QStringLiteral("Fast Cue");    // lblFORM
  QString cue = QStringLiteral("00:00:00;00");   // txtCue
  int caret = 0;                                 // txtCue's caret
  QString home = QStringLiteral("00:00:00;00");  // cmdHOME's caption
  int title_picture = 3;                         // imglstFORM: 4/3 server, 8/7 VTR
  QString label;                                 // lblCH
};

// The key codes the pad's keys go by.
inline constexpr int kPadEnterKey = 13;
inline constexpr int kPadMarkKey = 77;   // M
inline constexpr int kPadPlusKey = 187;  // "=" / "+" of the main block
inline constexpr int kPadMinusKey = 189;

class FastCuePad {
 public:
  // The load: the title and the starting time code (the target's, "00:00:00;00" when blank),
  // which also becomes the HOME caption. Nothing is sent.
  FastCuePad(ServerWindowServices& services, FastCueSeams& seams, const FastCueTarget& target,
             FastCuePadView& view);

  const FastCuePadState& state() const { return state_; }

  void Activated();
  void Deactivated();

  // Buttons and up-downs (field 0 hours .. 3 frames).
  void ClickHome();
  void ClickClear();
  void ClickMinus();
  void ClickPlus();
  void StepField(int field, bool up);
  void ClickMark();
  // imgEXIT.
  void Exit();

  // The pad's keys, seen before the focused control (virtual-key code and the Qt key for the
  // shortcut keys): the channels' function-key shortcuts first, then Enter, M, "+" and "-".
  // True when the pad closed (nothing more may happen with the key).
  bool PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers, int virtual_key);

  // The time-code box txtCue.
  void BoxFocused();
  // Key down: every key marks a key pending; false for Delete, which the box drops.
  bool BoxKeyDown(int virtual_key);
  // Key press: one typed character applied at the caret.
  void BoxKeyPress(int key, int caret, int selection_length);
  // Key up: a pending key sends the cue to the box's time code as it stands.
  void BoxKeyUp();
  void BoxDoubleClick();

 private:
  bool Target(int* number, bool* server) const;
  QString Label() const;
  void SetCue(const QString& timecode);
  void Step(const QString& step, bool up);
  // The cue of the time code on the pad; silent when the target records, is key-locked or the
  // user lacks the level (it fires on every key release).
  void Cue();

  ServerWindowServices& s_;
  FastCueSeams& seams_;
  const FastCueTarget& target_;
  FastCuePadView& view_;
  FastCuePadState state_;
  bool key_pending_ = false;
};

}  // namespace windows
