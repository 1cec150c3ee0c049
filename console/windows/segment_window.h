#pragma once

// frmPgmSeg: the logic of one segment window (window number 1..8). It cuts the clip loaded on
// its server channel into virtual sub-clips: marks and Space make rows, a press on a row cues
// the channel to it, rows are edited in place, and the "Sub Clip" pill turns the checked rows
// into real sub-clips one after another. The list itself is its ListWindow; the widget shows
// state() and list().state() and calls the handlers below.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/list_window.h"

namespace windows {

// What the window's widget does when the logic asks.
class SegmentWindowView : public ListWindowView {
 public:
  enum Part : unsigned {
    kFrame = 1u << 8,  // title, title picture, pills, soft-key pictures
  };
  // The hidden box takes the keyboard.
  virtual void FocusKeyBox() = 0;
  // The window is unloaded.
  virtual void CloseWindow() = 0;
};

// The window's texts.
namespace seg_text {
inline const QString kTitle = QStringLiteral("Segmenting");
inline const QString kSubClipPill = QStringLiteral("Sub Clip");
inline const QString kDonePill = QStringLiteral("Done");
inline const QString kNoneChecked = QStringLiteral("There are no valid virtual ID's selected.");
inline const QString kCreateQuestion = QStringLiteral(
    "All Virtual Sub Clips are valid.  Would you like to create them to real Sub Clips now?");
inline const QString kSaveQuestion =
    QStringLiteral("Would you like to save these Virtual Sub Clips before exiting?");
}  // namespace seg_text

struct SegmentWindowState {
  QString title = seg_text::kTitle;
  int title_picture = 3;  // imglstFORM: 4 active, 3 inactive
  std::array<QString, 3> pill_captions{QString(), seg_text::kSubClipPill, seg_text::kDonePill};
  std::array<int, 3> pill_pictures{0, 53, 53};                  // ImageBut: 53 up, 54 down
  std::array<int, 7> menu_pictures{0, 55, 55, 55, 55, 55, 55};  // 55 up, 57 down
  QString heading = QStringLiteral("Virtual Sub Clips");
  // lblID's colour Other_Color_1 (lblID and lblDes take display font set 1).
  serverlink::Rgb id_colour{0, 255, 255};
};

class SegmentWindow : public ListWindowView {
 public:
  SegmentWindow(ListServices& services, int number, SegmentWindowView& view);
  ~SegmentWindow() override;

  int number() const { return number_; }
  ListWindow& list() { return list_; }
  const ListWindow& list() const { return list_; }
  const SegmentWindowState& state() const { return state_; }
  // SegmentWindowChannel of the window (0 before the start step).
  int Channel() const { return list_.Channel(); }

  // PendingSegmentChannel: the channel the opener hands (0: none, the window takes channel 1).
  void SetPendingChannel(int channel) { pending_channel_ = channel; }
  // The window has been shown: the start step runs 1 ms later.
  void Shown();
  void Activated();
  void Deactivated();

  // --- What the link writes (ChannelViewSink, for this window) ---
  void SetLinkLabel(serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(const QString& timecode);

  // --- Keys ---
  // Every key of the window goes to the channels' shortcut keys first, function keys only;
  // true when a channel took it.
  bool PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers);
  // A character typed in the hidden box (or on a row box): mark in, mark out, add.
  void KeyBoxCharacter(QChar character);

  // --- Grid (mouse buttons as a mask: 1 left, 2 right) ---
  void GridPress(int row, int col, int buttons);
  void GridDrag(int row, int buttons);
  void GridDoubleClick();
  void GridDeleteKey();
  // A character typed on the grid (Backspace is 8).
  void GridTyped(int key);
  void ClickCheckBox(int box, bool checked);
  void GridScrolled(int top_row);
  bool cell_replace() const { return cell_replace_; }

  // --- Pills, soft keys, closing ---
  void PressPill(int pill);
  void PressMenuButton(int button);
  int pressed_button() const { return pressed_button_; }
  // imgEXIT, or the window's own close: the close question, then the window goes.
  void Exit();
  // The widget is being destroyed: the number's channel entry goes back to 0.
  void Unload();
  bool RunActive() const { return timers_[kSubClipTimer].Enabled(); }

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();

  // ListWindowView: the list's paints go on to the widget.
  void ShowList(unsigned parts) override { view_.ShowList(parts); }

 private:
  enum TimerId { kStartTimer, kSubClipTimer, kButTimer, kMenuButTimer, kTimerCount };

  void Start();
  void SubClipTick();
  void ButTick();
  void MenuButTick();
  void AskCreateSubClips();
  void CueRow(int row, int col);
  void OpenRowInfo();
  // Asks whether to save an unsaved list, then unloads; `idle_banner` puts the knob display
  // back (the exit image does, the Done pill does not).
  void Close(bool idle_banner);
  void CloseNow(bool idle_banner);
  void Paint(unsigned parts) { view_.ShowList(parts); }

  ListServices& services_;
  ServerWindowServices& s_;
  const int number_;
  SegmentWindowView& view_;
  ListWindow list_;
  SegmentWindowState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  int pending_channel_ = 0;
  bool started_ = false;
  bool closing_ = false;
  // SegmentCellReplace: after a press the next typed character replaces the cell.
  bool cell_replace_ = false;
  int press_column_ = 0;
  // SegmentButtonPressed, kept per window so that one window's press never runs another's.
  int pressed_button_ = 0;
  int pressed_pill_ = 0;
  // The sub-clip run of this window: the row reached, and whether its row's exchange is on.
  int run_row_ = 0;
  bool run_waiting_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace windows
