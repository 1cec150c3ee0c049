#pragma once

// frmFastMark: the logic of one fast mark tool (number 1..4). It pairs a record channel, whose
// running recording the operator marks, with a play channel, on which the marks are cued and
// played; the ten marks are cue banks 0..9 of the play channel. The widget shows state() and
// calls the handlers below; it never reaches the link itself.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/channel_window_view.h"
#include "console/windows/command_guard.h"
#include "console/windows/fast_mark_tool_state.h"

namespace windows {

class FastMarkToolsArea;
struct ServerWindowServices;

// What the tool's widget does when the logic asks.
class FastMarkToolView : public ChannelWindowView {
 public:
  enum Part : unsigned {
    kFrame = 1u << 0,     // title, pictures, channel combos and labels, key lamp
    kStatus = 1u << 1,    // both sides' labels, lamps and warnings
    kButtons = 1u << 2,   // every picture button
    kProgress = 1u << 3,  // the play channel's progress bar
    kMarks = 1u << 4,     // mark boxes, mark labels, play marks
    kSubClip = 1u << 5,   // sub-clip ID, description and check boxes
    kAll = 0xFFFFFFFFu,
  };
  // One paint of the record (`record` set) or the play meters.
  virtual void PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& ops) = 0;
  // The hidden focus box takes the keyboard.
  virtual void FocusKeyBox() = 0;
};

// Message texts of the tool.
namespace fast_mark_text {
inline const QString kTitle = QStringLiteral("Fast Mark Tool #");
inline const QString kActiveMarkTip = QStringLiteral("Active Mark.");
inline const QString kMarkLabelTip = QStringLiteral("Click to make the active mark.");
inline const QString kCueNextEnd =
    QStringLiteral(" is On-Air!!  Are you sure you want to cue next?");
inline const QString kSubClipTip = QStringLiteral("Make a single subclip from cue points.");
inline const QString kAutoTip = QStringLiteral("Auto increment ID and clear metadata.");
inline const QString kAutoLabelTip = QStringLiteral("Auto increment ID.");
}  // namespace fast_mark_text

class FastMarkTool {
 public:
  FastMarkTool(FastMarkToolsArea& area, int number, FastMarkToolView& view);
  ~FastMarkTool();
  FastMarkTool(const FastMarkTool&) = delete;
  FastMarkTool& operator=(const FastMarkTool&) = delete;

  int number() const { return number_; }
  int RecordChannel() const;
  int PlayChannel() const;
  const FastMarkToolState& state() const { return state_; }

  // --- Window (open, start, channels, activation, closing, drops) ---
  // The window has been shown: the start runs 1 ms later.
  void Shown();
  void ChooseRecordChannel(int entry);
  void ChoosePlayChannel(int entry);
  void Activated();
  void Deactivated();
  // imgEXIT: the number is freed and the window unloads.
  void Exit();
  // A dragged clip dropped on the record (false) or play (true) side.
  void Drop(bool play_side);
  // A clip dropped on Play: loaded on the play channel, then played.
  void DropOnPlay();
  // lblMarkGen(i) click: mark i becomes the play channel's current bank.
  void ClickMarkLabel(int mark);
  // SetActiveFastMark for this tool: only labels whose colour changes are repainted.
  void ShowActiveMark(int mark);

  // --- Transport ---
  void ClickButton(FmButton button);
  // The second click of a double click on End (chase) or Stop (eject).
  void DoubleClickEnd();
  void DoubleClickStop();
  // Mouse buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
  void PressPlay(int button, int shift);
  void ClickChase();

  // --- Keyboard (virtual-key code and shift state; the typed character) ---
  void KeyDown(int virtual_key, int shift);
  void KeyPress(int character);
  // A text box of the window (a mark box, the sub-clip ID or description) has the focus.
  void SetEditing(bool editing) { state_.editing = editing; }

  // --- Sub-clip ---
  void ReleaseSubClip(int shift);
  void SetSubId(const QString& text) { state_.sub_id = text; }
  void SetSubDescription(const QString& text) { state_.sub_description = text; }
  void SetAuto(bool on) { state_.auto_next = on; }
  void SetRestripe(bool on) { state_.restripe = on; }

  // --- Marks ---
  // imgMark MouseDown with mouse button 1 left, 2 right, anything else clears.
  void TakeMark(int mark, int button);
  void ClickCue(int mark);  // 0..10; 10 is the cue entry box
  void ClickClear(int mark);
  void ClickMarkIn();
  void ClickMarkOut();
  void ClickClearMarks();
  void ClickGotoIn();
  void ClickGotoOut();
  void ClickGotoLive();
  void ClickInToOut();
  // A mark box took the focus: the shared time-code entry text starts from its text.
  void MarkBoxFocused(int mark);
  // One key typed into mark box 0..10: returns the new caret position.
  int TypeIntoMark(int mark, int key, int caret, int selection_length);
  void DoubleClickMark(int mark);
  // Text put into a mark box from outside (pasted): a mark box keeps its last accepted text, the
  // cue entry box takes it.
  void PasteIntoMark(int mark, const QString& text);

  // --- What the server link writes (ChannelViewSink, for this tool) ---
  void SetLinkLabel(bool record, serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(bool record, const QString& timecode);
  void SetProtectLamp(serverlink::Rgb fill);
  void PaintButtons(const serverlink::FastMarkButtons& buttons);
  void SetRecordStatus(const serverlink::StatusLabel& label);
  void PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& ops);
  void SetPlayReverse(bool lit);
  // A control-panel key lights Start (52, restored after 250 ms) or Play Reverse (40).
  void LightStart();
  void LightPlayReverse();
  // The cue banks of `channel` changed: the marks of the play channel are shown again.
  void CueBanksChanged(int channel);

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool PlayReversePolling() const;
  int InToOutStep() const { return in_to_out_step_; }

 private:
  enum TimerId {
    kStartTimer,
    kProgTimer,
    kWarningTimer,
    kButTimer,
    kChaseTimer,
    kPlRevTimer,
    kContButTimer,
    kEeTimer,
    kInToOutTimer,
    kTimerCount
  };

  void Start();
  void FillCombos();
  void ShowTitle();
  void SetKnobToPlay();
  void ProgressTick();
  void WarningTick();
  void ChaseTick();
  void ButTick();
  void ContButTick();
  void PlayReverseTick();
  void EeTick();
  void InToOutTick();
  void LoadDrop(int side, int partner, bool partner_clip, const QString& id);
  void Chase(bool from_end);

  void SetButton(FmButton button, int picture);
  void PressButton(FmButton button, int picture);
  void StartBut();
  void StartContBut();
  bool MouseGuard(int channel) const;
  void TakePlayMark(bool out);
  void GotoPlayMark(bool out);
  void StoreMark(int mark, const QString& text);
  void WriteMarkBox(int mark, const QString& text);
  void ShowMarksOf(int channel);
  QString Label(int channel) const;
  bool IsPal() const;
  bool Online(int channel) const;
  QString CurrentTimecode(int channel) const;
  QString MarkOutSetting() const;
  void Send(int channel, const QByteArray& command, int tag = 0, bool urgent = false);
  void Paint(unsigned parts);

  FastMarkToolsArea& area_;
  ServerWindowServices& s_;
  const int number_;
  FastMarkToolView& view_;
  CommandGuard guard_;
  FastMarkToolState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  bool started_ = false;
  bool play_after_drop_ = false;
  int in_to_out_step_ = 0;
  int bank_listener_ = 0;
};

}  // namespace windows
