#pragma once

// The package builder's program-server panel: the transport of the current list's program
// channel (and, by mirroring, its protect partner), the channel choice, the cue box with its
// steppers, the mark buttons, and the drops of clips onto the panel. The panel channel is read
// afresh by every handler and every timer tick, so a timer that fires after the list or the
// channel changed acts on the new channel.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"

namespace foundation {
struct SettingsStore;
}
namespace mediadb {
class CatalogueViews;
}
namespace platform {
class Clock;
}
namespace serverlink {
class ServerLink;
struct ChannelLoadFlows;
struct WindowBindings;
}  // namespace serverlink
namespace station {
struct ProgramTables;
}

namespace playout {

class PackageBuilder;
struct PackageDrag;

// The eight transport images, left to right.
enum class PanelTransport {
  kStart,
  kFrameBack,
  kPlayReverse,
  kPause,
  kPlay,
  kFrameForward,
  kEnd,
  kStop
};
inline constexpr int kPanelTransportCount = 8;

namespace panel_picture {
inline constexpr int kStart = 51;
inline constexpr int kStartPressed = 52;
inline constexpr int kFrameBack = 19;
inline constexpr int kFrameBackPressed = 20;
inline constexpr int kPlayReverse = 39;
inline constexpr int kPlayReversePressed = 40;
inline constexpr int kPausePressed = 29;
inline constexpr int kPlayPressed = 33;
inline constexpr int kFrameForward = 15;
inline constexpr int kFrameForwardPressed = 16;
inline constexpr int kEnd = 11;
inline constexpr int kEndPressed = 12;
inline constexpr int kStopPressed = 45;
// The mark buttons' released picture; the drag's rest picture.
inline constexpr int kMarkReleased = 2;
inline constexpr int kDragRest = 9;
}  // namespace panel_picture

inline constexpr std::int32_t kKeyLampLocked = 0xFF0000;
inline constexpr std::int32_t kKeyLampFree = 0x202020;
inline constexpr std::int32_t kStackEmpty = 0x00FFFF;
inline constexpr std::int32_t kStackHeld = 0xFF0000;

// The panel's widgets as the logic drives them.
class PackagePanelView {
 public:
  virtual ~PackagePanelView() = default;
  virtual void SetTransportPicture(PanelTransport button, int picture) = 0;
  virtual void SetKeyLamp(std::int32_t rgb) = 0;
  virtual QString CueBoxText() const = 0;
  virtual void SetCueBox(const QString& text, int caret) = 0;
  // The E.O.M. read-out lblEom.
  virtual QString EomText() const = 0;
  // menuPopSpeed over the window with `checked_item` checked; `chosen` gets the item picked.
  virtual void PopUpSpeedMenu(int checked_item, std::function<void(int item)> chosen) = 0;
  // Every mark-button image that is not at its released picture gets it back.
  virtual void ReleaseMarkButtons() = 0;
  virtual void SetDragPicture(int picture) = 0;
  // The captions and fore colour (#RRGGBB) of the two mark labels and their titles.
  virtual void SetMarkLabels(const QString& in_text, const QString& out_text,
                             std::int32_t colour) = 0;
  virtual void FocusListGrid() = 0;
  virtual void FocusBankGrid() = 0;
  virtual void FocusReplayClips() = 0;
  virtual void FocusWindow() = 0;
};

// What the package builder's window and its program panel both reach outside the engine; the
// composition joins them once, for the window, which hands them on to its panel.
struct PackageOperatorJoins {
  // CheckPrivilege at Operator level, showing its own refusal.
  std::function<bool()> check_privilege;
  std::function<void(int channel, const QString& text)> write_media_list_log;
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> clear_knob_target_window;
  std::function<void()> show_knob_idle_banner;
};

struct PackagePanelJoins : PackageOperatorJoins {
  // The window's start timer still runs.
  std::function<bool()> starting;
};

struct PackagePanelServices {
  PackageBuilder& engine;
  const foundation::SettingsStore& settings;
  const platform::Clock& clock;
  serverlink::ServerLink& link;
  serverlink::ChannelLoadFlows& loads;
  serverlink::WindowBindings& bindings;
  station::ProgramTables& tables;
  mediadb::CatalogueViews& views;
  PackagePanelJoins joins;
};

class PackageProgramPanel {
 public:
  PackageProgramPanel(PackagePanelServices services, PackagePanelView& view);
  ~PackageProgramPanel();
  PackageProgramPanel(const PackageProgramPanel&) = delete;
  PackageProgramPanel& operator=(const PackageProgramPanel&) = delete;

  int PanelChannel() const;
  PackageDrag& drag();

  // --- Transport ---
  void Click(PanelTransport button);
  // btPlay's mouse down, with its button (left true) and the Shift, Ctrl and Alt keys. The first
  // play goes to the head of the channel's queue; with `ahead_of_waiting` false it takes its turn
  // behind what waits there (a clip just dropped on Play must be loaded before it plays).
  void PlayPressed(bool left_button, bool shift, bool ctrl, bool alt, bool ahead_of_waiting = true);
  void EndDoubleClicked();
  // The speed answer of the panel channel: lit while it still plays in reverse.
  void SetPlayReverse(bool lit);
  // The control panel's keys start these, as the buttons do.
  void StartContinueTimer();
  void StartPlayReversePoll();

  // --- Channel choice, stacked ID ---
  // The operator chose entry `index` of cmbCH (0 "Disabled", 1..32).
  void ChooseChannel(int index);
  // The fore colour of the stacked-ID labels for `text`; -1 keeps the colour (no channel shown).
  static std::int32_t StackedIdColour(const QString& text, int combo_index);

  // --- Cue box and steppers ---
  void CueBoxDoubleClicked();
  void CueBoxFocused(const QString& text);
  // A key typed into the box: the new text and caret; false when the key is discarded.
  void CueBoxKey(int key, int caret, int selection_length);
  // Field 0 hours .. 3 frames, up or down.
  void Step(int field, bool up);
  int cue_box_caret() const { return caret_; }

  // --- Title-bar boxes ---
  void AutoUpdateClicked(bool checked);
  void MixModeClicked(bool checked);

  // --- Mark buttons and the program-server choice ---
  void MarkButton(int index);
  // The engine pressed mark button `index`'s image: timeZyrkBut restores it.
  void StartMarkRelease();
  void ChooseList(int list);

  // --- Drops ---
  // Drop target element `index` (1: every panel control, 0: imgBut(0)); a drop on Play plays.
  void Drop(int index, bool on_play);
  // Loads the dragged clip on the panel channel (and its partner) and prepares the marks.
  void DropOnProgramPanel(int index, std::function<void()> then = {});
  void StartDragIcon();
  void StopDragIcon();

  // --- Timers ---
  void Tick();
  std::int64_t NextDueMs() const;
  bool continue_timer_enabled() const { return timers_[kContinue].Enabled(); }
  bool play_reverse_polling() const { return timers_[kPlayReverse].Enabled(); }
  bool delayed_cue_enabled() const { return timers_[kDelayedCue].Enabled(); }
  bool drag_running() const { return timers_[kDrag].Enabled(); }

 private:
  enum Timer { kContinue, kChase, kPlayReverse, kMarkRelease, kDelayedCue, kDrag, kTimerCount };

  bool Guard(int channel) const;
  bool KeyLocked(int channel) const;
  bool Online(int channel) const;
  int Partner(int channel) const;
  bool PlayCueReady(int channel) const;
  void Send(int channel, const QByteArray& command, bool first = false, int tag = 0);
  void Mirror(int channel, const QByteArray& command, bool check = true, int tag = 0);
  void Log(int channel, const QString& text);
  void Press(PanelTransport button, int picture, bool continue_timer);
  void Play(int channel, bool ahead_of_waiting);
  void ShiftPlay(int channel);
  void SpeedMenu(int channel);
  void Chase(int channel);
  void StepNow(int field, bool up);
  void DropNow(int channel);
  void ClearMarks();
  void DelayedCue();
  void ShowEngineMarks(const QString& in_text, const QString& out_text);
  std::int64_t Now() const;

  PackagePanelServices s_;
  PackagePanelView& view_;
  int caret_ = 0;
  std::array<foundation::ClockTimer, kTimerCount> timers_{
      foundation::ClockTimer(250), foundation::ClockTimer(250), foundation::ClockTimer(250),
      foundation::ClockTimer(250), foundation::ClockTimer(750), foundation::ClockTimer(100)};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace playout
