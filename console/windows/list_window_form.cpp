/*
 * Turns key, mouse and timer events into calls on the owned ListWindow and into picture changes,
 * painting through the view. A pill or soft key does not act when pressed: the press swaps its
 * picture and starts a timer, and the action runs when Tick() finds that timer due. Shown() has to
 * come first, since its timer leads to Start(), which lays out the menu and grid and takes the
 * device. AskSave() and CloseNow() end the window, and dialog answers that arrive later test
 * alive_ before they touch it.
 */
#include "console/windows/list_window_form.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_cell_typing.h"
#include "platform/clock.h"

namespace windows {

// The list gets this form as its view, so its paints pass through ShowList() to the widget.
// `state` is a member of the derived window and not yet constructed here, so it may be bound but
// not read.
ListWindowForm::ListWindowForm(ListKind kind, ListServices& services, int number,
                               ListWindowFormView& view, const ListWindowFaces& faces,
                               ListWindowFormState& state)
    : services_(services),
      s_(services.s),
      number_(number),
      view_(view),
      list_(kind, number, services, *this),
      faces_(faces),
      form_(state) {}

// A repeated show, whether the start is pending or done, changes nothing, so the device is not
// taken twice.
void ListWindowForm::Shown() {
  if (started_ || timers_[kStartTimer].Enabled()) return;
  timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

void ListWindowForm::Start() {
  timers_[kStartTimer].Stop();
  // For a number such as 0 or 9 the window stays without menu page, grid set-up and device.
  if (started_ || !ValidNumber()) return;
  started_ = true;
  list_.StartMenu();
  list_.SetUpGrid();
  const int device = TakeStartDevice();
  list_.SetDevice(device);
  list_.SetDeviceLabel(DeviceLabel());
  // The knob's device kinds: 1 a server channel, 2 a VTR.
  const int knob_kind = list_.kind() == ListKind::kSegment ? 1 : 2;
  // The knob seams may be empty, and calling an empty std::function throws std::bad_function_call.
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
  if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(knob_kind, device);
  Started();
  Paint(ListWindowView::kAll);
}

void ListWindowForm::Activated() {
  form_.title_picture = faces_.form_active;
  const int device = list_.Device();
  // When the device is refused the knob keeps its present selection; the title still turns active.
  if (KnobDevice(device)) {
    const int knob_kind = list_.kind() == ListKind::kSegment ? 1 : 2;
    if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
    if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(knob_kind, device);
  }
  Paint(ListWindowFormView::kFrame);
}

void ListWindowForm::Deactivated() {
  form_.title_picture = faces_.form_inactive;
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  Paint(ListWindowFormView::kFrame);
}

// --- Keys -------------------------------------------------------------------------------------

bool ListWindowForm::PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  // Letters, digits and Space stay the window's own: only function keys reach the channels.
  return s_.shortcut_keys.HandleQtKey(qt_key, modifiers, true);
}

void ListWindowForm::KeyBoxCharacter(QChar character) {
  // Both cases are taken so that Shift or Caps Lock does not matter; ',' and '<' share a key on a
  // US keyboard.
  if (character == u'm' || character == u'M') {
    list_.SetMarkIn(list_.DeviceTimecode());
  } else if (character == u',' || character == u'<') {
    list_.SetMarkOut(list_.DeviceTimecode());
  } else if (character == u' ') {
    list_.AddFromMarks();
  }
}

// --- Grid -------------------------------------------------------------------------------------

void ListWindowForm::GridPress(int row, int col, int buttons) {
  ListGrid& grid = list_.grid();
  grid.SetCurrent(row, col);
  // Read back from the grid, so a later drag stays in the column that really became current.
  press_column_ = grid.Col();
  if ((buttons & 1) != 0) CueRow(grid.Row(), press_column_);
  if ((buttons & 2) != 0) {
    // The number is stored before the pop-up opens, because the menu's row commands find their
    // window by it.
    const ListKind kind = list_.kind();
    (kind == ListKind::kSegment ? services_.lists.SegmentPopupWindow
                                : services_.lists.DigitisePopupWindow) =
        static_cast<std::int16_t>(number_);
    if (services_.lists.show_row_popup) services_.lists.show_row_popup(kind, number_);
  }
  cell_replace_ = true;
  Paint(ListWindowView::kGrid);
}

void ListWindowForm::GridDrag(int row, int buttons) {
  ListGrid& grid = list_.grid();
  // With Rows() at 4, rows 1 to 3 are accepted and the heading row 0 is not. Moves within the
  // current row are dropped, or the device would be cued again at each mouse move.
  if ((buttons & 1) == 0 || row < 1 || row >= grid.Rows() || row == grid.Row()) return;
  grid.SetCurrent(row, press_column_);
  CueRow(row, press_column_);
  cell_replace_ = true;
  Paint(ListWindowView::kGrid);
}

void ListWindowForm::OpenRowInfo() {
  const ListGrid& grid = list_.grid();
  if (grid.RowEmpty(grid.Row())) return;
  const std::int16_t kind = list_.kind() == ListKind::kSegment ? 0 : 1;
  // The request is filled before the call because open_row_info takes no arguments. Window 2 of
  // the digitise kind, on column 0, gives {1, 2, 0}.
  services_.lists.RowInfoRequest = {kind, static_cast<std::int16_t>(number_),
                                    static_cast<std::int16_t>(grid.Col())};
  if (services_.lists.open_row_info) services_.lists.open_row_info();
}

void ListWindowForm::GridDeleteKey() {
  ListGrid& grid = list_.grid();
  // Columns 0 to 2 can be emptied; the marks and the duration to their right stay.
  if (grid.Col() > list_col::kDescription) return;
  grid.SetCell(grid.Row(), grid.Col(), QString());
  Paint(ListWindowView::kGrid);
}

void ListWindowForm::GridTyped(int key) {
  // Built anew for each key, so a changed Unicode mode, filter or length limit counts from the
  // next character.
  const CellTypingRules rules{s_.link.UnicodeMode(), s_.settings.NonDosIdFilter,
                              s_.settings.NonDosOtherFilter, s_.replies.ServerIdLength(),
                              s_.replies.DescriptionMaxLength()};
  switch (TypeIntoListCell(list_.grid(), key, cell_replace_, rules)) {
    case CellTyping::kOpenEditor:
      OpenRowInfo();
      return;
    case CellTyping::kChanged:
      CellTyped(key);
      return;
    case CellTyping::kIgnored:
      return;
  }
}

void ListWindowForm::ClickCheckBox(int box, bool checked) {
  list_.grid().ClickCheckBox(box, checked);
  Paint(ListWindowView::kGrid);
}

void ListWindowForm::GridScrolled(int top_row) {
  // The top row must move first, since SyncRowChecks() just repaints what the grid holds at that
  // moment.
  list_.grid().SetTopRow(top_row);
  list_.SyncRowChecks();
}

// --- Pills and soft keys ----------------------------------------------------------------------

void ListWindowForm::PressPill(int pill) {
  // The pill number indexes pill_pictures directly; element 0 is not a pill.
  if (pill < 1 || pill > 2) return;
  form_.pill_pictures[static_cast<size_t>(pill)] = faces_.pill_down;
  pressed_pill_ = pill;
  timers_[kButTimer].Start(s_.clock.MonotonicMs());
  Paint(ListWindowFormView::kFrame);
}

void ListWindowForm::PressMenuButton(int button) {
  if (button < 1 || button > 6) return;
  form_.menu_pictures[static_cast<size_t>(button)] = 57;
  pressed_button_ = button;
  timers_[kMenuButTimer].Start(s_.clock.MonotonicMs());
  Paint(ListWindowFormView::kFrame);
}

void ListWindowForm::MenuButTick() {
  timers_[kMenuButTimer].Stop();
  view_.FocusKeyBox();
  // All six go up, which also covers a second key pressed within the 150 ms; the action below is
  // then that of the last one pressed.
  for (size_t i = 1; i <= 6; ++i) form_.menu_pictures[i] = 55;
  Paint(ListWindowFormView::kFrame);
  // Runs after the paint, so the key does not look pressed while a file dialog is open.
  list_.RunMenuAction(pressed_button_);
}

void ListWindowForm::ButTick() {
  timers_[kButTimer].Stop();
  const int pill = pressed_pill_;
  if (pill >= 1 && pill <= 2) form_.pill_pictures[static_cast<size_t>(pill)] = faces_.pill_up;
  Paint(ListWindowFormView::kFrame);
  if (pill >= 1 && pill <= 2) PillPressed(pill);
}

// --- Closing ----------------------------------------------------------------------------------

void ListWindowForm::AskSave(bool idle_banner) {
  if (!list_.ListChanged()) {
    CloseNow(idle_banner);
    return;
  }
  station::MessageSpec question{
      list_text::kWarning, SaveQuestion() + QStringLiteral("  (") + DeviceLabel() + u')',
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kYes};
  // Set before the box is shown: an answer given at once may lower it again after a failed save,
  // and setting it afterwards would undo that.
  closing_ = true;
  // A weak pointer, because a shared one held by the callback would keep alive_ from ever
  // expiring.
  std::weak_ptr<int> alive = alive_;
  s_.dialogs.ShowMessage(question, [this, alive, idle_banner](station::BoxAnswer answer) {
    if (alive.expired()) return;
    if (answer != station::BoxAnswer::kYes) {
      // Declining drops the changes, so the list no longer counts as unsaved.
      list_.SetListChanged(false);
      CloseNow(idle_banner);
      return;
    }
    list_.SaveListDialog([this, alive, idle_banner](bool saved) {
      // Tested again, as the window may have gone while the file dialog was open.
      if (alive.expired()) return;
      // A cancelled or failed save keeps the window and its rows.
      if (!saved) {
        closing_ = false;
        return;
      }
      CloseNow(idle_banner);
    });
  });
}

void ListWindowForm::CloseNow(bool idle_banner) {
  closing_ = true;
  if (ValidNumber()) FreeNumber();
  if (idle_banner && s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  // Last, because the view may destroy this form here and no member may be used afterwards.
  view_.CloseWindow();
}

// --- Timers -----------------------------------------------------------------------------------

void ListWindowForm::StopTimers() {
  for (foundation::ClockTimer& t : timers_) t.Stop();
}

std::int64_t ListWindowForm::NextDueMs() const { return foundation::NextDueOf(timers_); }

void ListWindowForm::Tick() {
  // Start(), ButTick() and MenuButTick() stop their own timer and so run once per start; kRunTimer
  // is left to the derived window.
  foundation::TickDueTimers(timers_, s_.clock.MonotonicMs(), [this](int next) {
    switch (next) {
      case kStartTimer:
        Start();
        break;
      case kRunTimer:
        RunTick();
        break;
      case kButTimer:
        ButTick();
        break;
      case kMenuButTimer:
        MenuButTick();
        break;
      default:
        break;
    }
  });
}

}  // namespace windows
