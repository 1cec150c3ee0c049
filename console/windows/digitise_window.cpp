#include "console/windows/digitise_window.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_cell_typing.h"
#include "platform/clock.h"

namespace windows {
namespace {

bool ValidWindow(int w) { return w >= 1 && w <= 8; }
bool ValidVtr(int v) { return v >= 1 && v <= devices::kVtrCount; }

}  // namespace

DigitiseWindow::DigitiseWindow(ListServices& services, DigitiseWindowParts parts, int number,
                               DigitiseWindowView& view)
    : services_(services),
      s_(services.s),
      parts_(parts),
      number_(number),
      view_(view),
      list_(ListKind::kDigitise, number, services, *this),
      run_(number, parts.run_ports, list_.grid(), *this) {
  run_.vtr = [this] { return Vtr(); };
  run_.channel = [this] { return Channel(); };
  run_.use_vtr_timecode = [this] { return state_.use_vtr_timecode; };
  run_.validate_row = [this](int row) { return list_.ValidateRow(row); };
  run_.prepare_id = [this](int row) { list_.PrepareId(row); };
  for (size_t ch = 1; ch <= 32; ++ch) {
    state_.channel_labels << s_.settings.ServerChannelSettings[ch].Label;
  }
}

DigitiseWindow::~DigitiseWindow() { Unload(); }

QString DigitiseWindow::VtrLabel() const {
  const int v = Vtr();
  return ValidVtr(v) ? s_.settings.VtrSettings[static_cast<size_t>(v)].Label : QString();
}

void DigitiseWindow::Shown() {
  if (started_ || timers_[kStartTimer].Enabled()) return;
  timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

void DigitiseWindow::Start() {
  timers_[kStartTimer].Stop();
  if (started_ || !ValidWindow(number_)) return;
  started_ = true;
  list_.StartMenu();
  list_.SetUpGrid();
  devices::VtrWindowTables& t = parts_.vtr_tables;
  const int vtr = ValidVtr(t.DigitiseSourceVtr) ? t.DigitiseSourceVtr : 1;
  t.DigitiseSourceVtr = 0;
  list_.SetDevice(vtr);
  list_.SetDeviceLabel(VtrLabel());
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
  if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(2, vtr);
  state_.channel_index = 0;
  services_.lists.DigitiseWindowChannel[static_cast<size_t>(number_)] = 1;
  view_.ShowList(ListWindowView::kAll);
}

void DigitiseWindow::Activated() {
  state_.title_picture = 8;
  if (Vtr() >= 1) {
    if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
    if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(2, Vtr());
  }
  view_.ShowList(DigitiseWindowView::kFrame);
}

void DigitiseWindow::Deactivated() {
  state_.title_picture = 7;
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  view_.ShowList(DigitiseWindowView::kFrame);
}

void DigitiseWindow::ChooseChannel(int index) {
  if (index < 0 || index >= 32 || !ValidWindow(number_)) return;
  state_.channel_index = index;
  services_.lists.DigitiseWindowChannel[static_cast<size_t>(number_)] =
      static_cast<std::int16_t>(index + 1);
  view_.FocusKeyBox();
}

// --- Keys ---

bool DigitiseWindow::PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  return s_.shortcut_keys.HandleQtKey(qt_key, modifiers, true);
}

void DigitiseWindow::KeyBoxCharacter(QChar character) {
  if (character == u'm' || character == u'M') {
    list_.SetMarkIn(list_.DeviceTimecode());
  } else if (character == u',' || character == u'<') {
    list_.SetMarkOut(list_.DeviceTimecode());
  } else if (character == u' ') {
    list_.AddFromMarks();
  }
}

// --- Grid ---

void DigitiseWindow::GridPress(int row, int col, int buttons) {
  ListGrid& grid = list_.grid();
  grid.SetCurrent(row, col);
  press_column_ = grid.Col();
  if ((buttons & 2) != 0) {
    services_.lists.DigitisePopupWindow = static_cast<std::int16_t>(number_);
    if (services_.lists.show_row_popup)
      services_.lists.show_row_popup(ListKind::kDigitise, number_);
  }
  cell_replace_ = true;
  view_.ShowList(ListWindowView::kGrid);
}

void DigitiseWindow::GridDrag(int row, int buttons) {
  ListGrid& grid = list_.grid();
  if ((buttons & 1) == 0 || row < 1 || row >= grid.Rows() || row == grid.Row()) return;
  grid.SetCurrent(row, press_column_);
  cell_replace_ = true;
  view_.ShowList(ListWindowView::kGrid);
}

void DigitiseWindow::OpenRowInfo() {
  const ListGrid& grid = list_.grid();
  if (grid.RowEmpty(grid.Row())) return;
  services_.lists.RowInfoRequest = {1, static_cast<std::int16_t>(number_),
                                    static_cast<std::int16_t>(grid.Col())};
  if (services_.lists.open_row_info) services_.lists.open_row_info();
}

void DigitiseWindow::GridDoubleClick() { OpenRowInfo(); }

void DigitiseWindow::GridDeleteKey() {
  ListGrid& grid = list_.grid();
  if (grid.Col() > list_col::kDescription) return;
  grid.SetCell(grid.Row(), grid.Col(), QString());
  view_.ShowList(ListWindowView::kGrid);
}

void DigitiseWindow::GridTyped(int key) {
  const CellTypingRules rules{s_.link.UnicodeMode(), s_.settings.NonDosIdFilter,
                              s_.settings.NonDosOtherFilter, s_.replies.ServerIdLength(),
                              s_.replies.DescriptionMaxLength()};
  ListGrid& grid = list_.grid();
  switch (TypeIntoListCell(grid, key, cell_replace_, rules)) {
    case CellTyping::kOpenEditor:
      OpenRowInfo();
      return;
    case CellTyping::kChanged:
      // The ID column is the window's current ID: its label and the series follow it.
      if (grid.Col() == list_col::kId && key != 8) {
        const QString id = grid.Cell(grid.Row(), list_col::kId);
        list_.SetNextId(id);
        list_.SetIdLabel(id);
        list_.SetDescriptionLabel(grid.Cell(grid.Row(), list_col::kDescription));
      }
      view_.ShowList(unsigned{ListWindowView::kGrid} | unsigned{ListWindowView::kLabels});
      return;
    case CellTyping::kIgnored:
      return;
  }
}

void DigitiseWindow::ClickCheckBox(int box, bool checked) {
  list_.grid().ClickCheckBox(box, checked);
  view_.ShowList(ListWindowView::kGrid);
}

void DigitiseWindow::GridScrolled(int top_row) {
  list_.grid().SetTopRow(top_row);
  list_.SyncRowChecks();
}

// --- Pills and soft keys ---

void DigitiseWindow::PressPill(int pill) {
  if (pill < 1 || pill > 2) return;
  state_.pill_pictures[static_cast<size_t>(pill)] = 71;
  pressed_pill_ = pill;
  timers_[kButTimer].Start(s_.clock.MonotonicMs());
  view_.ShowList(DigitiseWindowView::kFrame);
}

void DigitiseWindow::PressMenuButton(int button) {
  if (button < 1 || button > 6) return;
  state_.menu_pictures[static_cast<size_t>(button)] = 57;
  pressed_button_ = button;
  timers_[kMenuButTimer].Start(s_.clock.MonotonicMs());
  view_.ShowList(DigitiseWindowView::kFrame);
}

void DigitiseWindow::MenuButTick() {
  timers_[kMenuButTimer].Stop();
  view_.FocusKeyBox();
  for (size_t i = 1; i <= 6; ++i) state_.menu_pictures[i] = 55;
  view_.ShowList(DigitiseWindowView::kFrame);
  list_.RunMenuAction(pressed_button_);
}

void DigitiseWindow::ButTick() {
  timers_[kButTimer].Stop();
  const int pill = pressed_pill_;
  if (pill >= 1 && pill <= 2) state_.pill_pictures[static_cast<size_t>(pill)] = 70;
  view_.ShowList(DigitiseWindowView::kFrame);
  if (pill == 1) {
    run_.PillOne();
  } else if (pill == 2) {
    Exit();
  }
}

// --- Closing ---

void DigitiseWindow::Exit() {
  if (closing_) return;
  if (!run_.Running()) {
    AskSave();
    return;
  }
  // A run is stopped (both devices, once) before the window may go.
  closing_ = true;
  std::weak_ptr<int> alive = alive_;
  run_.AskStop([this, alive](bool stopped) {
    if (alive.expired()) return;
    closing_ = false;
    if (stopped) AskSave();
  });
}

void DigitiseWindow::AskSave() {
  if (!list_.ListChanged()) {
    CloseNow();
    return;
  }
  station::MessageSpec question{
      list_text::kWarning, dig_text::kSaveQuestion + QStringLiteral("  (") + VtrLabel() + u')',
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kYes};
  closing_ = true;
  std::weak_ptr<int> alive = alive_;
  s_.dialogs.ShowMessage(question, [this, alive](station::BoxAnswer answer) {
    if (alive.expired()) return;
    if (answer != station::BoxAnswer::kYes) {
      list_.SetListChanged(false);
      CloseNow();
      return;
    }
    list_.SaveListDialog([this, alive](bool saved) {
      if (alive.expired()) return;
      // A cancelled or failed save keeps the window and its rows.
      if (!saved) {
        closing_ = false;
        return;
      }
      CloseNow();
    });
  });
}

void DigitiseWindow::CloseNow() {
  closing_ = true;
  if (ValidWindow(number_)) parts_.vtr_tables.SetDigitiseWindowInUse(number_, false);
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  view_.CloseWindow();
}

void DigitiseWindow::Unload() {
  for (foundation::ClockTimer& t : timers_) t.Stop();
  run_.Abandon();
  if (!ValidWindow(number_)) return;
  // From now on no time code reaches the number and the overview polls its VTR again.
  list_.SetDevice(0);
}

// --- Timers ---

std::int64_t DigitiseWindow::NextDueMs() const {
  return foundation::EarlierDue(foundation::NextDueOf(timers_), run_.NextDueMs());
}

void DigitiseWindow::Tick() {
  run_.Tick();
  foundation::TickDueTimers(timers_, s_.clock.MonotonicMs(), [this](int next) {
    switch (next) {
      case kStartTimer:
        Start();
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
