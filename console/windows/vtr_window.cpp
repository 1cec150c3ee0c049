/*
 * Turns clicks, keys and knob moves into commands for one VTR and keeps the picture of the window
 * in state_. The VTR is read from the shared window table at each use, so code that binds another
 * VTR writes the table first and then runs VtrChange or SelectStep. Operator commands pass a
 * key-lock or privilege test before they reach Send. Handlers change state_ and end in Paint,
 * which tells the view only about real differences. Released buttons, menu actions, warnings and
 * knob commands wait for timers, which move only when Tick is called.
 */
#include "console/windows/vtr_window.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/server_channel_message.h"
#include "console/windows/knob_angle.h"
#include "platform/clock.h"

namespace windows {
namespace {

constexpr size_t B(VtrButton b) { return static_cast<size_t>(b); }

// The pictures the buttons show before the first status reply.
constexpr std::array<int, kVtrButtonCount> kReleasedPictures = {
    3,   // standby
    19,  // frame reverse
    43,  // record
    15,  // frame forward
    3,   // pre-roll
    3,   // mark in
    3,   // mark out
    7,   // eject
    27,  // rewind
    31,  // pause
    35,  // play
    23,  // fast forward
    47,  // stop
    3,   // shuttle
    3,   // jog
    3,   // var
};

constexpr int kSoftKeyPressed = 84;
constexpr int kSoftKeyReleased = 85;
constexpr int kPillReleased = 70;
constexpr int kPillLit = 71;

}  // namespace

// A VTR outside 1 to 16 gets slot 0, so a window with no VTR bound still receives a valid
// reference and leaves the modes of the real VTRs alone.
std::int16_t& VtrWindowsShared::KnobMode(int vtr) {
  const size_t v = vtr >= 1 && vtr <= devices::kVtrCount ? static_cast<size_t>(vtr) : 0;
  return knob_mode != nullptr ? (*knob_mode)[v] : own_modes_[v];
}

// The last byte of each command is the sum of the bytes before it: play is 0x20 + 0x01 = 0x21, jog
// is 0x21 + 0x11 + 0x00 = 0x32. A changed byte needs a new sum. The empty default result is
// dropped by Send.
QByteArray VtrButtonCommand(VtrButton button) {
  switch (button) {
    case VtrButton::kPlay:
      return serverlink::CommandBytes({0x20, 0x01, 0x21});
    case VtrButton::kStop:
      return serverlink::CommandBytes({0x20, 0x00, 0x20});
    case VtrButton::kFastForward:
      return serverlink::CommandBytes({0x20, 0x10, 0x30});
    case VtrButton::kRewind:
      return serverlink::CommandBytes({0x20, 0x20, 0x40});
    case VtrButton::kEject:
      return serverlink::CommandBytes({0x20, 0x0F, 0x2F});
    case VtrButton::kRecord:
      return serverlink::CommandBytes({0x20, 0x02, 0x22});
    case VtrButton::kJog:
      return serverlink::CommandBytes({0x21, 0x11, 0x00, 0x32});
    case VtrButton::kShuttle:
      return serverlink::CommandBytes({0x21, 0x13, 0x00, 0x34});
    case VtrButton::kVar:
      return serverlink::CommandBytes({0x21, 0x12, 0x00, 0x33});
    default:
      return {};
  }
}

// Only the start and warning timers run from here. The table entry is not written yet: the window
// is bound to VTR 1 by the first start tick, so Tick must be called before the window is of use.
VtrWindow::VtrWindow(int number, VtrWindowContext& context, VtrWindowView& view)
    : number_(number), c_(context), view_(view) {
  state_.pictures = kReleasedPictures;
  state_.soft_key_pictures.fill(kSoftKeyReleased);
  state_.pill_pictures.fill(kPillReleased);
  const std::int64_t now = c_.clock.MonotonicMs();
  timers_[kStart].Start(now);
  timers_[kWarning].Start(now);
}

// Gives the table entry back even if Close was never called; after Close this writes the same 0
// again.
VtrWindow::~VtrWindow() {
  if (number_ >= 1 && number_ <= devices::kVtrWindowCount) {
    c_.tables.VtrWindowVtr[static_cast<size_t>(number_)] = 0;
  }
}

// Returns 0 when the window number is out of range or no VTR is bound. Callers pass that 0 on,
// which is why the lookups below test their range.
int VtrWindow::Vtr() const {
  if (number_ < 1 || number_ > devices::kVtrWindowCount) return 0;
  return c_.tables.VtrWindowVtr[static_cast<size_t>(number_)];
}

bool VtrWindow::IsPal() const { return c_.settings.IsPal; }

bool VtrWindow::PanelFitted() const {
  return c_.settings.SearchKnobEnabled && !c_.settings.SearchKnobType;
}

QString VtrWindow::Label(int vtr) const {
  if (vtr < 1 || vtr > devices::kVtrCount) return {};
  return c_.settings.VtrSettings[static_cast<size_t>(vtr)].Label;
}

bool VtrWindow::KeyLocked(int vtr) const {
  return vtr >= 1 && vtr <= devices::kVtrCount &&
         c_.settings.VtrSettings[static_cast<size_t>(vtr)].KeyLock;
}

// The key lock is tested first, so a locked VTR is refused without running the privilege check.
// Every privilege result other than kPrivilegeStop lets the action through.
bool VtrWindow::GuardPasses(int vtr) const {
  if (KeyLocked(vtr)) return false;
  return foundation::CheckPrivilege(c_.users, foundation::kPrivilegeOperator, c_.messages) !=
         foundation::kPrivilegeStop;
}

// Empty commands stop here, so callers may pass on the result of VtrButtonCommand or of the
// pending knob command without testing it.
void VtrWindow::Send(int vtr, const QByteArray& command) const {
  if (c_.send && !command.isEmpty()) c_.send(vtr, command);
}

// The checksum is added last because it has to cover the two command bytes and the time that
// follows them.
void VtrWindow::SendCue(int vtr, const QString& target) const {
  Send(vtr, devices::AppendNinePinChecksum(QByteArray("\x24\x31", 2) +
                                           foundation::TimecodeToBcd(target, false)));
}

void VtrWindow::Start(Timer t) { timers_[t].Start(c_.clock.MonotonicMs()); }

// Exactly one of the two flags is true: jog mode sets the first, and every other mode, shuttle
// included, sets the second.
void VtrWindow::PanelModeFrame(std::int16_t mode) const {
  if (PanelFitted() && c_.queue_panel_mode_frame) {
    c_.queue_panel_mode_frame(mode == kVtrModeJog, mode != kVtrModeJog);
  }
}

// --- Called by the device area and the knob ---

void VtrWindow::UpPill() {
  // Each page starts four VTRs after the one before: page 1 holds 1 to 8, page 2 holds 5 to 12,
  // page 3 holds 9 to 16. VTR 10 is pill 10 - 4 = 6 on page 2, and on page 1 it gives 10, which is
  // out of range, so no pill is lit. Filling first puts out the pill lit before.
  state_.pill_pictures.fill(kPillReleased);
  const int pill = Vtr() - (state_.page - 1) * 4;
  if (pill >= 1 && pill <= 8) state_.pill_pictures[static_cast<size_t>(pill)] = kPillLit;
  state_.title = Label(Vtr());
  for (int p = 1; p <= 8; ++p) {
    state_.pill_labels[static_cast<size_t>(p)] = Label(p + (state_.page - 1) * 4);
  }
  Paint();
}

// Reads the binding from the table, so the entry must be written before the call. With no VTR
// bound the list selection becomes -1. UpPill comes last because it paints the whole change at
// once.
void VtrWindow::VtrChange() {
  const int vtr = Vtr();
  state_.key_locked = KeyLocked(vtr);
  // Set from code: the list's own selection step does not run again.
  state_.list_selection = vtr - 1;
  if (c_.set_active_window_device) c_.set_active_window_device(number_);
  if (c_.select_knob_vtr) c_.select_knob_vtr(vtr);
  UpPill();
}

// Does the work of VtrChange for a selection made in the list; the caller has already set the
// table entry and list_selection.
void VtrWindow::SelectStep(int vtr) {
  state_.key_locked = KeyLocked(vtr);
  if (c_.set_active_window_device) c_.set_active_window_device(number_);
  if (c_.select_knob_vtr) c_.select_knob_vtr(vtr);
  UpPill();
}

// Covers the eleven buttons whose picture follows the VTR's status. The marks, the frame steps and
// pre-roll are not among them and are released by the kContBut timer instead.
void VtrWindow::ShowButtons(const devices::VtrWindowPictures& p) {
  auto& pic = state_.pictures;
  pic[B(VtrButton::kStop)] = p.stop;
  pic[B(VtrButton::kRewind)] = p.rewind;
  pic[B(VtrButton::kFastForward)] = p.fast_forward;
  pic[B(VtrButton::kRecord)] = p.record;
  pic[B(VtrButton::kEject)] = p.eject;
  pic[B(VtrButton::kStandby)] = p.standby;
  pic[B(VtrButton::kPlay)] = p.play;
  pic[B(VtrButton::kShuttle)] = p.shuttle;
  pic[B(VtrButton::kJog)] = p.jog;
  pic[B(VtrButton::kVar)] = p.var;
  pic[B(VtrButton::kPause)] = p.pause;
  state_.servo_colour = p.servo_color;
  state_.lamp_left = p.lamp_left;
  state_.lamp_middle = p.lamp_middle;
  state_.lamp_right = p.lamp_right;
  Paint();
}

void VtrWindow::ShowTimecode(const devices::TimecodeLabels& labels) {
  state_.timecode = labels;
  Paint();
}

void VtrWindow::ShowMenuLabels(const devices::VtrMenuLabels& labels) {
  state_.menu = labels;
  Paint();
}

void VtrWindow::SetMarkIn(const QString& caption) {
  state_.mark_in = caption;
  Paint();
}

void VtrWindow::SetMarkOut(const QString& caption) {
  state_.mark_out = caption;
  Paint();
}

void VtrWindow::SetKnobPicture(int picture) {
  state_.knob_picture = picture;
  Paint();
}

void VtrWindow::PressPicture(VtrButton button, int picture) {
  state_.pictures[B(button)] = picture;
  if (button != VtrButton::kEject) Start(kContBut);
  Paint();
}

// --- The operator ---

void VtrWindow::Click(VtrButton button) {
  const int vtr = Vtr();
  if (button == VtrButton::kMarkIn || button == VtrButton::kMarkOut) {
    // The marks only make the key-lock test.
    if (KeyLocked(vtr)) return;
    (button == VtrButton::kMarkIn ? state_.mark_in : state_.mark_out) = c_.vtrs.VtrTimecode(vtr);
    // The pressed picture stays until the kContBut timer, 250 ms later, puts the released one
    // back.
    state_.pictures[B(button)] = 4;
    Start(kContBut);
    Paint();
    return;
  }
  // The record button records only by its two-button gesture.
  if (button == VtrButton::kRecord) return;
  // Act makes no test of its own, so each of its callers has to pass this guard first.
  if (!GuardPasses(vtr)) return;
  Act(button, vtr);
}

// Sends the command and shows the button pressed at once, without waiting for the VTR. For the
// transport buttons the next ShowButtons replaces that picture with the one the status calls for.
void VtrWindow::Act(VtrButton button, int vtr) {
  const QString tc = c_.vtrs.VtrTimecode(vtr);
  switch (button) {
    case VtrButton::kStandby: {
      // The direction of the toggle comes from the last status received, so a second click before
      // a new status arrives sends the same command again.
      const bool standby = c_.vtrs.Record(vtr).Standby;
      Send(vtr, standby ? serverlink::CommandBytes({0x20, 0x04, 0x24})
                        : serverlink::CommandBytes({0x20, 0x05, 0x25}));
      state_.pictures[B(button)] = standby ? 2 : 1;
      break;
    }
    case VtrButton::kJog:
      SetMode(vtr, kVtrModeJog, button);
      break;
    case VtrButton::kShuttle:
      SetMode(vtr, kVtrModeShuttle, button);
      break;
    case VtrButton::kVar:
      SetMode(vtr, kVtrModeVar, button);
      break;
    case VtrButton::kPause:
      Pause(vtr);
      break;
    case VtrButton::kFrameForward:
      // A frame step is a cue to the current time plus one frame: at 00:00:10;05 the target is
      // 00:00:10;06.
      SendCue(vtr, foundation::AddSubtractTimecode(IsPal(), tc, QStringLiteral("00:00:00;01"),
                                                   QStringLiteral("+")));
      state_.pictures[B(button)] = 16;
      Start(kContBut);
      break;
    case VtrButton::kFrameReverse:
      SendCue(vtr, foundation::AddSubtractTimecode(IsPal(), tc, QStringLiteral("00:00:00;01"),
                                                   QStringLiteral("-")));
      state_.pictures[B(button)] = 20;
      Start(kContBut);
      break;
    case VtrButton::kPreRoll: {
      // The cue target is the current time less the VTR's own pre-roll: 10:00:30;00 with a
      // pre-roll of 00:00:05;00 cues to 10:00:25;00.
      const QString pre_roll = vtr >= 1 && vtr <= devices::kVtrCount
                                   ? c_.settings.VtrSettings[static_cast<size_t>(vtr)].PreRoll
                                   : QString();
      SendCue(vtr, foundation::AddSubtractTimecode(IsPal(), tc, pre_roll, QStringLiteral("-")));
      state_.pictures[B(button)] = 4;
      Start(kContBut);
      break;
    }
    case VtrButton::kRecord:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 41;
      break;
    case VtrButton::kPlay:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 33;
      break;
    case VtrButton::kStop:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 45;
      break;
    case VtrButton::kFastForward:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 21;
      break;
    case VtrButton::kRewind:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 25;
      break;
    case VtrButton::kEject:
      Send(vtr, VtrButtonCommand(button));
      state_.pictures[B(button)] = 5;
      break;
    // Click deals with the marks before it calls Act; the cases only complete the switch.
    case VtrButton::kMarkIn:
    case VtrButton::kMarkOut:
      break;
  }
  Paint();
}

// The stored mode decides later how KnobMove reads the pointer and which command Pause sends, so
// it has to change together with the command.
void VtrWindow::SetMode(int vtr, std::int16_t mode, VtrButton button) {
  c_.shared.KnobMode(vtr) = mode;
  Send(vtr, VtrButtonCommand(button));
  if (PanelFitted() && c_.queue_panel_mode_frame) {
    c_.queue_panel_mode_frame(button == VtrButton::kJog, button != VtrButton::kJog);
  }
  state_.pictures[B(button)] = 1;
}

// Pausing repeats the command of the current knob mode, whose data byte is 0: in shuttle mode it
// sends 0x21 0x13 0x00 0x34. The mode itself stays as it was.
void VtrWindow::Pause(int vtr) {
  switch (c_.shared.KnobMode(vtr)) {
    case kVtrModeJog:
      Send(vtr, VtrButtonCommand(VtrButton::kJog));
      break;
    case kVtrModeShuttle:
      Send(vtr, VtrButtonCommand(VtrButton::kShuttle));
      break;
    case kVtrModeVar:
      Send(vtr, VtrButtonCommand(VtrButton::kVar));
      break;
    default:
      break;  // a mode never set sends nothing
  }
  state_.pictures[B(VtrButton::kPause)] = 29;
}

// Recording takes two buttons: the left one arms, and another one pressed while it is held starts
// the record. The guard runs at each press, so a lock set in between still stops the second step.
void VtrWindow::RecordMouseDown(bool left) {
  if (!GuardPasses(Vtr())) return;
  if (left) {
    c_.shared.RecordButtonArmed = true;
  } else if (c_.shared.RecordButtonArmed) {
    Act(VtrButton::kRecord, Vtr());
  }
}

// No guard here: the release must disarm even if the VTR was locked while the button was down.
void VtrWindow::RecordMouseUp(bool left) {
  if (left) c_.shared.RecordButtonArmed = false;
}

// Only shows the key pressed and remembers it; the menu action runs when kMenuBut falls due 250 ms
// later. Another key within that time replaces the remembered one and restarts the wait.
void VtrWindow::SoftKey(int key) {
  if (key < 1 || key > 6) return;
  if (!GuardPasses(Vtr())) return;
  state_.soft_key_pictures[static_cast<size_t>(key)] = kSoftKeyPressed;
  pressed_soft_key_ = key;
  Start(kMenuBut);
  Paint();
}

// The table is written before VtrChange, which reads it back. Pill 3 on page 2 binds VTR 3 + 4 =
// 7.
void VtrWindow::Pill(int pill, bool double_click) {
  if (pill < 1 || pill > 8 || number_ < 1 || number_ > devices::kVtrWindowCount) return;
  c_.tables.VtrWindowVtr[static_cast<size_t>(number_)] =
      static_cast<std::int16_t>(pill + (state_.page - 1) * 4);
  VtrChange();
  if (double_click) {
    state_.compact = true;
    Paint();
  }
}

// Clamping to 1 to 3 keeps the highest pill at VTR 8 + 2 * 4 = 16, so the numbers Pill writes stay
// within the table of VTRs.
void VtrWindow::SetPage(int page) {
  state_.page = page < 1 ? 1 : (page > 3 ? 3 : page);
  UpPill();
}

void VtrWindow::ListSelected(int index) {
  if (index < 0 || index >= devices::kVtrCount || number_ < 1 ||
      number_ > devices::kVtrWindowCount) {
    return;
  }
  c_.tables.VtrWindowVtr[static_cast<size_t>(number_)] = static_cast<std::int16_t>(index + 1);
  state_.list_selection = index;
  SelectStep(index + 1);
}

void VtrWindow::ToggleSize() {
  state_.compact = !state_.compact;
  Paint();
}

void VtrWindow::Activated() {
  state_.title_picture = kVtrFormActive;
  state_.title = Label(Vtr());
  const int vtr = Vtr();
  // A window with no VTR bound must not take over the knob.
  if (vtr >= 1) {
    if (c_.set_active_window_device) c_.set_active_window_device(number_);
    if (c_.select_knob_vtr) c_.select_knob_vtr(vtr);
  }
  Paint();
}

void VtrWindow::Deactivated() {
  state_.title_picture = kVtrFormInactive;
  state_.title = Label(Vtr());
  if (c_.show_knob_idle_banner) c_.show_knob_idle_banner();
  Paint();
}

void VtrWindow::Close() {
  // The timers stop before the entry is cleared: a start tick still pending would otherwise bind
  // VTR 1 again to a number that is already free.
  for (foundation::ClockTimer& t : timers_) t.Stop();
  if (c_.show_knob_idle_banner) c_.show_knob_idle_banner();
  if (number_ >= 1 && number_ <= devices::kVtrWindowCount) {
    c_.tables.VtrWindowVtr[static_cast<size_t>(number_)] = 0;
  }
}

// --- Knob ---

void VtrWindow::KnobMove(double width, double height, double x, double y, bool left_held) {
  if (!left_held) return;
  const int vtr = Vtr();
  if (!GuardPasses(vtr)) return;
  const int angle = KnobPointerAngle(width, height, x, y);
  const std::int16_t mode = c_.shared.KnobMode(vtr);
  std::int16_t& last_angle = c_.shared.KnobLastAngle();
  // Outside jog mode a move that passes the bottom of the knob is dropped before last_angle is
  // stored, so the next move is still compared with the last accepted position.
  if (mode != kVtrModeJog && KnobMovePassesBottom(last_angle, angle)) return;
  const int segment = KnobSector(angle);
  last_angle = static_cast<std::int16_t>(angle);
  if (mode == kVtrModeJog) {
    // In jog mode only a change of sector counts; moves within one sector send nothing.
    if (segment == c_.shared.KnobLastSegment) return;
    std::int16_t& steps = c_.shared.JogSteps();
    // Steps add up, with their sign, until JogTick takes them, so several sector changes within
    // one interval go out as one command.
    steps = static_cast<std::int16_t>(steps + KnobJogStep(c_.shared.KnobLastSegment, segment));
    c_.shared.KnobLastSegment = static_cast<std::int16_t>(segment);
    if (c_.knob_move_vtr) c_.knob_move_vtr(vtr, segment, steps);
    // A running timer keeps its rhythm.
    if (!timers_[kJog].Enabled()) Start(kJog);
    return;
  }
  if (c_.knob_move_vtr) c_.knob_move_vtr(vtr, segment, 0);
  // Each move starts the 50 ms wait anew, so a quick drag sends one command after the pointer
  // settles rather than one per move.
  Start(kSearch);
}

// The angle returns to 180 even on a locked VTR, so the next drag is not compared with an old
// position. Segment 0 reports the knob at rest, and the resulting command goes out through the
// search timer like that of a move.
void VtrWindow::KnobRelease() {
  c_.shared.KnobLastAngle() = 180;
  const int vtr = Vtr();
  if (KeyLocked(vtr)) return;
  if (c_.knob_move_vtr) c_.knob_move_vtr(vtr, 0, 0);
  state_.knob_picture = 1;
  Start(kSearch);
  Paint();
}

void VtrWindow::SearchTick() {
  // The timer would fall due again every 50 ms; stopping it makes this a single send per move or
  // release.
  Stop(kSearch);
  if (c_.pending_knob_command) Send(Vtr(), c_.pending_knob_command());
}

void VtrWindow::JogTick() {
  const int vtr = Vtr();
  std::int16_t& steps = c_.shared.JogSteps();
  // No steps since the last tick means the knob has come to rest. The rest position is reported
  // and the timer stopped, but the send below still runs, so this last pending command reaches the
  // VTR.
  if (steps == 0) {
    if (c_.knob_move_vtr) c_.knob_move_vtr(vtr, 0, 0);
    Stop(kJog);
  }
  steps = 0;
  if (c_.pending_knob_command) Send(vtr, c_.pending_knob_command());
}

// --- Keys ---

void VtrWindow::KeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
  // The shortcut handler is called before the tests, so channel shortcuts work even while this VTR
  // records or is locked.
  const bool shortcut = c_.shortcut_key && c_.shortcut_key(qt_key, modifiers);
  const int vtr = Vtr();
  if (c_.vtrs.Record(vtr).Record || KeyLocked(vtr) || shortcut) return;
  // The down key switches between the two: pause if the last status shows play, otherwise play.
  if (qt_key == Qt::Key_Down)
    Click(c_.vtrs.Record(vtr).Play ? VtrButton::kPause : VtrButton::kPlay);
}

void VtrWindow::KeyPress(QChar character) {
  const int vtr = Vtr();
  // While the VTR records no typed key acts, so a stray key cannot end the recording.
  if (c_.vtrs.Record(vtr).Record || KeyLocked(vtr)) return;
  switch (character.unicode()) {
    case ' ':
      Click(VtrButton::kPause);
      break;
    case ',':
    case '<':
      Click(VtrButton::kMarkOut);
      break;
    case 'M':
    case 'm':
      Click(VtrButton::kMarkIn);
      break;
    case 'C':
    case 'c':
      Click(VtrButton::kPlay);
      break;
    case 'V':
    case 'v':
      Click(VtrButton::kStop);
      break;
    case 'X':
    case 'x':
      Click(VtrButton::kFastForward);
      break;
    case 'Z':
    case 'z':
      Click(VtrButton::kRewind);
      break;
    case 'n':
    case 'N':
      // Here the case of the letter matters: n cues to the mark in, N to the mark out. SendCue has
      // no guard of its own, so the test is made here.
      if (GuardPasses(vtr)) SendCue(vtr, character == u'n' ? state_.mark_in : state_.mark_out);
      break;
    case 'Q':
    case 'q':
      // The key calls Act directly because Click ignores the record button, and it needs no second
      // button.
      if (GuardPasses(vtr)) Act(VtrButton::kRecord, vtr);
      break;
    default:
      break;
  }
}

// --- Timers ---

void VtrWindow::LoadLabels() {
  // Entries are appended, so the old ones must go first. The index is the VTR number less one,
  // which list_selection relies on.
  state_.vtr_list.clear();
  for (int v = 1; v <= devices::kVtrCount; ++v) state_.vtr_list << Label(v);
}

void VtrWindow::StartTick() {
  // The start timer is meant to fire once; left running it would bring the window back to VTR 1
  // every millisecond.
  Stop(kStart);
  if (number_ < 1 || number_ > devices::kVtrWindowCount) return;
  // Every new window starts on VTR 1 and page 1.
  c_.tables.VtrWindowVtr[static_cast<size_t>(number_)] = 1;
  if (c_.menu_button) c_.menu_button(0, number_);
  state_.page = 1;
  LoadLabels();
  // The start selects the list's first entry as the operator would, so its step runs once.
  state_.list_selection = 0;
  SelectStep(1);
  // The mode follows the last status of VTR 1, with shuttle when neither flag is set. Var is
  // tested last and wins if both are set.
  std::int16_t& mode = c_.shared.KnobMode(1);
  mode = kVtrModeShuttle;
  if (c_.vtrs.Record(1).Jog) mode = kVtrModeJog;
  if (c_.vtrs.Record(1).Var) mode = kVtrModeVar;
  PanelModeFrame(mode);
}

void VtrWindow::WarningTick() {
  const int vtr = Vtr();
  const devices::VtrStatusRecord& r = c_.vtrs.Record(vtr);
  QString warning;
  // Later tests overwrite earlier ones, so no communication outranks local, and local outranks no
  // tape.
  if (r.TapeOut) warning = vtr_text::kNoTape;
  if (r.Local) warning = vtr_text::kLocal;
  if (c_.vtrs.VtrTimecode(vtr).trimmed().isEmpty()) warning = vtr_text::kNoCommunication;
  if (warning.isEmpty()) {
    state_.warning_visible = false;
  } else {
    state_.warning = warning;
    // Flipping at each 500 ms tick makes the warning blink, half a second on and half a second
    // off.
    state_.warning_visible = !state_.warning_visible;
  }
  // The flag is kept per window and cleared by the window that reads it, so each open window
  // reloads its labels once after a change.
  if (number_ >= 1 && number_ <= devices::kVtrWindowCount &&
      c_.tables.VtrLabelsChanged[static_cast<size_t>(number_)]) {
    c_.tables.VtrLabelsChanged[static_cast<size_t>(number_)] = false;
    state_.title = Label(vtr);
    LoadLabels();
    state_.list_selection = vtr - 1;
    state_.key_locked = KeyLocked(vtr);
    UpPill();
  }
  Paint();
}

std::int64_t VtrWindow::NextDueMs() const { return foundation::NextDueOf(timers_); }

// The index handed back is the position in timers_, so the order of the intervals there must match
// the Timer enum. Timers repeat until stopped: the start, button, menu and search steps stop
// themselves, jog stops when the knob rests, and the warning timer runs until Close.
void VtrWindow::Tick() {
  foundation::TickDueTimers(timers_, c_.clock.MonotonicMs(), [this](int t) {
    switch (t) {
      case kStart:
        StartTick();
        break;
      // One timer serves all five buttons, so pressing a second one keeps the first shown pressed
      // until both are released together.
      case kContBut: {
        Stop(kContBut);
        auto& pic = state_.pictures;
        pic[B(VtrButton::kMarkIn)] = 3;
        pic[B(VtrButton::kMarkOut)] = 3;
        pic[B(VtrButton::kFrameReverse)] = 19;
        pic[B(VtrButton::kFrameForward)] = 15;
        pic[B(VtrButton::kPreRoll)] = 3;
        Paint();
        break;
      }
      case kMenuBut: {
        Stop(kMenuBut);
        const int key = pressed_soft_key_;
        state_.soft_key_pictures.fill(kSoftKeyReleased);
        if (c_.menu_button) c_.menu_button(key, number_);
        Paint();
        break;
      }
      case kWarning:
        WarningTick();
        break;
      case kSearch:
        SearchTick();
        break;
      case kJog:
        JogTick();
        break;
      default:
        break;
    }
  });
}

}  // namespace windows
