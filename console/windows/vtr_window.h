#pragma once

// frmVTR as values: the remote control of one VTR (window 1..8). Every button builds a 9-pin
// command for the VTR the window shows and hands it to the device server; the status replies
// come back as pictures through the device area's view sink. The window also carries the
// on-screen knob (jog, shuttle, var) paced by two timers, the keys of the window, six soft keys
// whose actions belong to the device area's VTR menu, the VTR pills in three overlapping pages,
// the list of all sixteen VTRs and the blinking warnings.
//
// Timers are due times on the console's clock: the widget's driver calls Tick() when NextDueMs()
// comes, tests move a manual clock.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/clock_timer.h"

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace platform {
class Clock;
}

namespace windows {

// The buttons of the window, each with its picture of the main window's button pictures.
enum class VtrButton : int {
  kStandby,
  kFrameReverse,
  kRecord,
  kFrameForward,
  kPreRoll,
  kMarkIn,
  kMarkOut,
  kEject,
  kRewind,
  kPause,
  kPlay,
  kFastForward,
  kStop,
  kShuttle,
  kJog,
  kVar,
};
inline constexpr int kVtrButtonCount = 16;

// VtrKnobMode.
inline constexpr std::int16_t kVtrModeJog = 1;
inline constexpr std::int16_t kVtrModeShuttle = 2;
inline constexpr std::int16_t kVtrModeVar = 3;

namespace vtr_text {
inline const QString kNoTape = QStringLiteral("NO-TAPE");
inline const QString kLocal = QStringLiteral("LOCAL");
inline const QString kNoCommunication = QStringLiteral("NO COMMUNICATION");
inline const QString kZero = QStringLiteral("00:00:00;00");
}  // namespace vtr_text

// Heights of the window in twips.
inline constexpr int kVtrCompactHeight = 4010;
inline constexpr int kVtrExpandedHeight = 5250;

// Title strip pictures of imglstFORM.
inline constexpr int kVtrFormActive = 8;
inline constexpr int kVtrFormInactive = 7;

// Values every VTR window shares, and the knob's values it shares with the hardware knob. A
// pointer left null falls back to the window's own copy.
struct VtrWindowsShared {
  // RecordButtonArmed: the left button is held on a record button.
  bool RecordButtonArmed = false;
  // VtrKnobLastSegment.
  std::int16_t KnobLastSegment = 1;
  // KnobLastAngle (shared with the server windows' knobs), VtrJogSteps and VtrKnobMode (the
  // hardware knob's).
  std::int16_t* knob_last_angle = nullptr;
  std::int16_t* jog_steps = nullptr;
  std::array<std::int16_t, devices::kVtrCount + 1>* knob_mode = nullptr;

  std::int16_t& KnobLastAngle() { return knob_last_angle ? *knob_last_angle : own_angle_; }
  std::int16_t& JogSteps() { return jog_steps ? *jog_steps : own_steps_; }
  std::int16_t& KnobMode(int vtr);

 private:
  std::int16_t own_angle_ = 180;
  std::int16_t own_steps_ = 0;
  std::array<std::int16_t, devices::kVtrCount + 1> own_modes_{};
};

// What a VTR window reaches of the console. Empty functions do nothing.
struct VtrWindowContext {
  const foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  const platform::Clock& clock;
  devices::VtrWindowTables& tables;
  const devices::VtrStatusTable& vtrs;
  VtrWindowsShared& shared;
  // SendDeviceServerCommand(1, vtr, payload, 0); the payload carries its checksum.
  std::function<void(int vtr, const QByteArray& payload)> send;
  // SelectKnobDevice(2, vtr) and the knob's window (ActiveWindowDevice).
  std::function<void(int vtr)> select_knob_vtr;
  std::function<void(int window)> set_active_window_device;
  std::function<void()> show_knob_idle_banner;
  // QueueKnobOutput(BuildPanelModeFrame(jog, var)); called only with the panel fitted.
  std::function<void(bool jog, bool var)> queue_panel_mode_frame;
  // HandleVtrMenuButton(button, window).
  std::function<void(int button, int window)> menu_button;
  // KnobMoveVtr(vtr, segment, steps) and the command it left pending (PendingVtrKnobCommand).
  std::function<void(int vtr, int segment, int steps)> knob_move_vtr;
  std::function<QByteArray()> pending_knob_command;
  // HandleChannelShortcutKey with the typing flag clear; true when the key acted.
  std::function<bool(int qt_key, Qt::KeyboardModifiers modifiers)> shortcut_key;
};

// What the window shows.
struct VtrWindowState {
  std::array<int, kVtrButtonCount> pictures{};
  std::array<int, 7> soft_key_pictures{};  // 1..6
  devices::VtrMenuLabels menu;
  std::array<int, 9> pill_pictures{};  // 1..8
  std::array<QString, 9> pill_labels;
  int page = 1;
  QString title;
  int title_picture = kVtrFormInactive;
  QStringList vtr_list;
  int list_selection = -1;
  bool key_locked = false;
  std::uint32_t servo_colour = 0xC0C0C0;
  int lamp_left = 58;
  int lamp_middle = 61;
  int lamp_right = 62;
  QString warning;
  bool warning_visible = false;
  QString mark_in = vtr_text::kZero;
  QString mark_out = vtr_text::kZero;
  devices::TimecodeLabels timecode{QStringLiteral("00:"), QStringLiteral("00:"),
                                   QStringLiteral("00;"), QStringLiteral("00")};
  int knob_picture = 1;
  bool compact = true;

  bool operator==(const VtrWindowState&) const = default;
};

class VtrWindowView {
 public:
  virtual ~VtrWindowView() = default;
  virtual void ShowVtrWindow() = 0;
};

class VtrWindow {
 public:
  VtrWindow(int number, VtrWindowContext& context, VtrWindowView& view);
  ~VtrWindow();

  int number() const { return number_; }
  const VtrWindowState& state() const { return state_; }
  // VtrWindowVtr of this window.
  int Vtr() const;

  // --- Called by the device area and the knob ---
  // VTR_CHANGE: re-binds the window to the VTR its table entry holds.
  void VtrChange();
  // UPPILL: the pills of the page and the title.
  void UpPill();
  void ShowButtons(const devices::VtrWindowPictures& pictures);
  void ShowTimecode(const devices::TimecodeLabels& labels);
  void ShowMenuLabels(const devices::VtrMenuLabels& labels);
  void SetMarkIn(const QString& caption);
  void SetMarkOut(const QString& caption);
  void SetKnobPicture(int picture);
  // A button picture set from outside (the knob keys); every button but Eject starts
  // timeContBut.
  void PressPicture(VtrButton button, int picture);

  // --- The operator ---
  void Click(VtrButton button);
  // Mouse-down / mouse-up on the record button.
  void RecordMouseDown(bool left);
  void RecordMouseUp(bool left);
  void SoftKey(int key);
  // A click (or double click) on pill 1..8.
  void Pill(int pill, bool double_click);
  void SetPage(int page);
  // A new selection in the VTR list (index 0..15), by the operator.
  void ListSelected(int index);
  // imgSIZE.
  void ToggleSize();
  void Activated();
  void Deactivated();
  // The close picture: the number is free again.
  void Close();

  // The knob: a move over it (pointer in the picture of `width` by `height`), a release.
  void KnobMove(double width, double height, double x, double y, bool left_held);
  void KnobRelease();

  // Key-down (with its modifiers) and a typed character.
  void KeyDown(int qt_key, Qt::KeyboardModifiers modifiers);
  void KeyPress(QChar character);

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();

 private:
  enum Timer { kStart, kContBut, kMenuBut, kWarning, kSearch, kJog, kTimerCount };

  bool GuardPasses(int vtr) const;
  bool KeyLocked(int vtr) const;
  void Send(int vtr, const QByteArray& command) const;
  void SendCue(int vtr, const QString& target) const;
  void Act(VtrButton button, int vtr);
  void SetMode(int vtr, std::int16_t mode, VtrButton button);
  void Pause(int vtr);
  void SelectStep(int vtr);
  void PanelModeFrame(std::int16_t mode) const;
  void LoadLabels();
  void StartTick();
  void WarningTick();
  void JogTick();
  void SearchTick();
  bool PanelFitted() const;
  bool IsPal() const;
  QString Label(int vtr) const;
  void Start(Timer t);
  void Stop(Timer t) { timers_[t].Stop(); }
  // The deck answers its polls about once a millisecond, each answer carrying the status or the
  // time again: the window is shown anew only when something it shows has changed.
  void Paint() {
    if (shown_ && *shown_ == state_) return;
    shown_ = state_;
    view_.ShowVtrWindow();
  }

  const int number_;
  VtrWindowContext& c_;
  VtrWindowView& view_;
  VtrWindowState state_;
  // What the window showed last (none before its first showing).
  std::optional<VtrWindowState> shown_;
  // The soft key this window last pressed (kept per window).
  int pressed_soft_key_ = 0;
  std::array<foundation::ClockTimer, kTimerCount> timers_{
      foundation::ClockTimer(1),   foundation::ClockTimer(250), foundation::ClockTimer(250),
      foundation::ClockTimer(500), foundation::ClockTimer(50),  foundation::ClockTimer(100)};
};

// The 9-pin command of a transport button (checksum included); empty for the buttons whose
// command depends on more than the button (standby, pause, the cues, the marks).
QByteArray VtrButtonCommand(VtrButton button);

}  // namespace windows
