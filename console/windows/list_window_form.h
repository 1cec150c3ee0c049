#pragma once

// What a segment window (frmPgmSeg) and a digitise window (frmVTRDIG) do alike around their
// ListWindow: the start step 1 ms after showing, the title picture with the activation, the
// knob's device, the mark and add keys, the grid's presses, drags, typing and check boxes, the
// two pills and the six soft keys with their picture timers, and the close question of an
// unsaved list. Each window adds what is its own: the segment window the channel's cues from the
// grid and the sub-clip run, the digitise window the record run and its server channel.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/windows/list_window.h"

namespace windows {

// What the window's widget does when the logic asks.
class ListWindowFormView : public ListWindowView {
 public:
  enum Part : unsigned {
    kFrame = 1u << 8,  // title, title picture, pills, soft-key pictures, status texts
  };
  // The hidden box takes the keyboard.
  virtual void FocusKeyBox() = 0;
  // The window is unloaded.
  virtual void CloseWindow() = 0;
};

// The pictures that tell the two windows apart: imglstFORM's title pictures and ImageBut's
// pill pictures.
struct ListWindowFaces {
  int form_inactive = 0;
  int form_active = 0;
  int pill_up = 0;
  int pill_down = 0;
};

struct ListWindowFormState {
  explicit ListWindowFormState(const ListWindowFaces& faces)
      : title_picture(faces.form_inactive), pill_pictures{0, faces.pill_up, faces.pill_up} {}
  int title_picture = 0;
  std::array<int, 3> pill_pictures{};
  std::array<int, 7> menu_pictures{0, 55, 55, 55, 55, 55, 55};  // 55 up, 57 down
};

class ListWindowForm : public ListWindowView {
 public:
  ~ListWindowForm() override = default;

  int number() const { return number_; }
  // Windows 1..8 of a kind keep their channel in the settings; any other number keeps none.
  bool ValidNumber() const { return number_ >= 1 && number_ <= 8; }
  ListWindow& list() { return list_; }
  const ListWindow& list() const { return list_; }
  int Channel() const { return list_.Channel(); }
  // The frame's pictures.
  const ListWindowFormState& form() const { return form_; }

  // The window has been shown: the start step runs 1 ms later.
  void Shown();
  void Activated();
  void Deactivated();

  // --- Keys ---
  // Every key of the window goes to the channels' shortcut keys first, function keys only;
  // true when a channel took it.
  bool PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers);
  // A character typed in the hidden box (or on a row box): mark in, mark out, add, from the
  // device's current time code.
  void KeyBoxCharacter(QChar character);

  // --- Grid (mouse buttons as a mask: 1 left, 2 right) ---
  void GridPress(int row, int col, int buttons);
  void GridDrag(int row, int buttons);
  void GridDoubleClick() { OpenRowInfo(); }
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
  // imgEXIT, or the window's own close.
  virtual void Exit() = 0;
  bool closing() const { return closing_; }

  // --- Timers ---
  virtual std::int64_t NextDueMs() const;
  virtual void Tick();

  // ListWindowView: the list's paints go on to the widget.
  void ShowList(unsigned parts) override { view_.ShowList(parts); }

 protected:
  enum TimerId { kStartTimer, kRunTimer, kButTimer, kMenuButTimer, kTimerCount };

  // `state` is the window's state, a member of the window.
  ListWindowForm(ListKind kind, ListServices& services, int number, ListWindowFormView& view,
                 const ListWindowFaces& faces, ListWindowFormState& state);

  // The start step's device (the channel or VTR the opener handed, taken once).
  virtual int TakeStartDevice() = 0;
  virtual QString DeviceLabel() const = 0;
  // Whether the device is one the knob may select when the window comes to the front.
  virtual bool KnobDevice(int device) const = 0;
  // The start step's last steps, before the window paints.
  virtual void Started() {}
  // The grid's press or drag reached a row: a segment window cues its channel there.
  virtual void CueRow(int /*row*/, int /*col*/) {}
  // A typed character changed a cell.
  virtual void CellTyped(int /*key*/) { Paint(ListWindowView::kGrid); }
  // The pill's picture is up again: its action.
  virtual void PillPressed(int pill) = 0;
  // The window's run timer ticked (a segment window's sub-clip run).
  virtual void RunTick() {}
  // The close question of an unsaved list, with the device's label.
  virtual QString SaveQuestion() const = 0;
  // The window's number is free again for its opener.
  virtual void FreeNumber() = 0;

  void Paint(unsigned parts) { view_.ShowList(parts); }
  void OpenRowInfo();
  // An unsaved list is offered for saving, then the window goes; a cancelled or failed save
  // keeps it. `idle_banner` puts the knob display back.
  void AskSave(bool idle_banner);
  void CloseNow(bool idle_banner);
  void StopTimers();

  ListServices& services_;
  ServerWindowServices& s_;
  const int number_;
  ListWindowFormView& view_;
  ListWindow list_;
  std::array<foundation::ClockTimer, kTimerCount> timers_{
      foundation::ClockTimer(1), foundation::ClockTimer(1), foundation::ClockTimer(250),
      foundation::ClockTimer(150)};
  bool closing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

 private:
  void Start();
  void ButTick();
  void MenuButTick();

  const ListWindowFaces faces_;
  ListWindowFormState& form_;
  bool started_ = false;
  // After a press the next typed character replaces the cell.
  bool cell_replace_ = false;
  int press_column_ = 0;
  // The pressed soft key and pill, kept per window so that one window's press never runs
  // another's.
  int pressed_button_ = 0;
  int pressed_pill_ = 0;
};

}  // namespace windows
