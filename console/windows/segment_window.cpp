#include "console/windows/segment_window.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/common_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/window_refresh.h"
#include "console/windows/list_cell_typing.h"
#include "platform/clock.h"

namespace windows {
namespace {

constexpr std::int64_t kSegmentIntervals[] = {1, 1, 250, 150};
// The sub-clip run looks for its next row this often once it has started.
constexpr std::int64_t kRunInterval = 500;

// A settings colour (0x00BBGGRR) as red, green and blue.
serverlink::Rgb SegmentColourOf(double value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
          static_cast<int>((v >> 16) & 0xFF)};
}

// The logged-in user may work a channel (Operator or above). Cues that fire on every click ask
// this without a message.
bool OperatorLoggedIn(const foundation::UserTable& users) { return users.LoggedInPrivilege() >= 1; }

}  // namespace

SegmentWindow::SegmentWindow(ListServices& services, int number, SegmentWindowView& view)
    : services_(services),
      s_(services.s),
      number_(number),
      view_(view),
      list_(ListKind::kSegment, number, services, *this) {
  for (int t = 0; t < kTimerCount; ++t)
    timers_[static_cast<size_t>(t)].SetInterval(kSegmentIntervals[t]);
  state_.id_colour = SegmentColourOf(s_.settings.OtherColors[1]);
}

SegmentWindow::~SegmentWindow() { Unload(); }

void SegmentWindow::Shown() {
  if (started_ || timers_[kStartTimer].Enabled()) return;
  timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

void SegmentWindow::Start() {
  timers_[kStartTimer].Stop();
  if (started_ || number_ < 1 || number_ > 8) return;
  started_ = true;
  list_.StartMenu();
  list_.SetUpGrid();
  const int ch = foundation::ValidServerChannel(pending_channel_) ? pending_channel_ : 1;
  pending_channel_ = 0;
  list_.SetDevice(ch);
  list_.SetDeviceLabel(s_.settings.ServerChannelSettings[static_cast<size_t>(ch)].Label);
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
  if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(1, ch);
  // The channel's next loaded-ID report counts as new: the ID and its description arrive.
  s_.link.Link(ch).LastInfoRequestId.clear();
  Paint(ListWindowView::kAll);
}

void SegmentWindow::Activated() {
  state_.title_picture = kFormActive;
  const int ch = Channel();
  if (foundation::ValidServerChannel(ch)) {
    if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
    if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(1, ch);
  }
  Paint(SegmentWindowView::kFrame);
}

void SegmentWindow::Deactivated() {
  state_.title_picture = kFormInactive;
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  Paint(SegmentWindowView::kFrame);
}

// --- What the link writes ---------------------------------------------------------------------

void SegmentWindow::SetLinkLabel(serverlink::ViewLabel label, const QString& text) {
  switch (label) {
    case serverlink::ViewLabel::kId: {
      // The label shows no NULs of the server's 8-character field.
      const QString shown = foundation::StripNulls(text);
      if (shown == list_.state().id) return;
      list_.SetIdLabel(shown);
      // Automatic segment IDs start again from each newly loaded parent.
      list_.SetNextId(shown);
      return;
    }
    case serverlink::ViewLabel::kDescription:
      list_.SetDescriptionLabel(text);
      return;
    default:
      return;
  }
}

void SegmentWindow::SetTimecodeDisplay(const QString& timecode) {
  list_.SetTimecodeDisplay(serverlink::TimecodePieces(timecode));
}

// --- Keys -------------------------------------------------------------------------------------

bool SegmentWindow::PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  // Letters, digits and Space stay the window's own: only function keys reach the channels.
  return s_.shortcut_keys.HandleQtKey(qt_key, modifiers, true);
}

void SegmentWindow::KeyBoxCharacter(QChar character) {
  const int ch = Channel();
  const QString current =
      foundation::ValidServerChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
  if (character == u'm' || character == u'M') {
    list_.SetMarkIn(current);
  } else if (character == u',' || character == u'<') {
    list_.SetMarkOut(current);
  } else if (character == u' ') {
    list_.AddFromMarks();
  }
}

// --- Grid -------------------------------------------------------------------------------------

void SegmentWindow::CueRow(int row, int col) {
  const int ch = Channel();
  if (!foundation::ValidServerChannel(ch) || s_.link.Status()[ch].Recording == -1) return;
  // A cue fires on every press: a locked channel or a user without the level is passed over
  // without a message.
  if (s_.settings.ServerChannelSettings[static_cast<size_t>(ch)].KeyLock) return;
  if (!OperatorLoggedIn(s_.users)) return;
  const QString timecode = list_.grid().Cell(row, col <= 3 ? list_col::kStart : list_col::kEnd);
  if (timecode.trimmed().isEmpty()) return;
  s_.link.SendChannelCommand(
      ch, serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(timecode, false), 0);
}

void SegmentWindow::GridPress(int row, int col, int buttons) {
  ListGrid& grid = list_.grid();
  grid.SetCurrent(row, col);
  press_column_ = grid.Col();
  if ((buttons & 1) != 0) CueRow(grid.Row(), press_column_);
  if ((buttons & 2) != 0) {
    services_.lists.SegmentPopupWindow = static_cast<std::int16_t>(number_);
    if (services_.lists.show_row_popup) services_.lists.show_row_popup(ListKind::kSegment, number_);
  }
  cell_replace_ = true;
  Paint(ListWindowView::kGrid);
}

void SegmentWindow::GridDrag(int row, int buttons) {
  ListGrid& grid = list_.grid();
  if ((buttons & 1) == 0 || row < 1 || row >= grid.Rows() || row == grid.Row()) return;
  // Dragging down the list cues the channel to each row passed, by the column of the press.
  grid.SetCurrent(row, press_column_);
  CueRow(row, press_column_);
  cell_replace_ = true;
  Paint(ListWindowView::kGrid);
}

void SegmentWindow::OpenRowInfo() {
  const ListGrid& grid = list_.grid();
  if (grid.RowEmpty(grid.Row())) return;
  services_.lists.RowInfoRequest = {0, static_cast<std::int16_t>(number_),
                                    static_cast<std::int16_t>(grid.Col())};
  if (services_.lists.open_row_info) services_.lists.open_row_info();
}

void SegmentWindow::GridDoubleClick() { OpenRowInfo(); }

void SegmentWindow::GridDeleteKey() {
  ListGrid& grid = list_.grid();
  if (grid.Col() > list_col::kDescription) return;
  grid.SetCell(grid.Row(), grid.Col(), QString());
  Paint(ListWindowView::kGrid);
}

void SegmentWindow::GridTyped(int key) {
  const CellTypingRules rules{s_.link.UnicodeMode(), s_.settings.NonDosIdFilter,
                              s_.settings.NonDosOtherFilter, s_.replies.ServerIdLength(),
                              s_.replies.DescriptionMaxLength()};
  switch (TypeIntoListCell(list_.grid(), key, cell_replace_, rules)) {
    case CellTyping::kOpenEditor:
      OpenRowInfo();
      return;
    case CellTyping::kChanged:
      Paint(ListWindowView::kGrid);
      return;
    case CellTyping::kIgnored:
      return;
  }
}

void SegmentWindow::ClickCheckBox(int box, bool checked) {
  list_.grid().ClickCheckBox(box, checked);
  Paint(ListWindowView::kGrid);
}

void SegmentWindow::GridScrolled(int top_row) {
  list_.grid().SetTopRow(top_row);
  list_.SyncRowChecks();
}

// --- Pills and soft keys ----------------------------------------------------------------------

void SegmentWindow::PressPill(int pill) {
  if (pill < 1 || pill > 2) return;
  state_.pill_pictures[static_cast<size_t>(pill)] = 54;
  pressed_pill_ = pill;
  timers_[kButTimer].Start(s_.clock.MonotonicMs());
  Paint(SegmentWindowView::kFrame);
}

void SegmentWindow::PressMenuButton(int button) {
  if (button < 1 || button > 6) return;
  state_.menu_pictures[static_cast<size_t>(button)] = 57;
  pressed_button_ = button;
  timers_[kMenuButTimer].Start(s_.clock.MonotonicMs());
  Paint(SegmentWindowView::kFrame);
}

void SegmentWindow::MenuButTick() {
  timers_[kMenuButTimer].Stop();
  view_.FocusKeyBox();
  for (size_t i = 1; i <= 6; ++i) state_.menu_pictures[i] = 55;
  Paint(SegmentWindowView::kFrame);
  list_.RunMenuAction(pressed_button_);
}

void SegmentWindow::ButTick() {
  timers_[kButTimer].Stop();
  const int pill = pressed_pill_;
  if (pill >= 1 && pill <= 2) state_.pill_pictures[static_cast<size_t>(pill)] = 53;
  Paint(SegmentWindowView::kFrame);
  if (pill == 1) {
    AskCreateSubClips();
  } else if (pill == 2) {
    Close(false);
  }
}

void SegmentWindow::AskCreateSubClips() {
  const ListGrid& grid = list_.grid();
  bool any = false;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (!grid.RowChecked(r)) continue;
    any = true;
    if (!list_.ValidateRow(r)) return;
  }
  if (!any) {
    s_.dialogs.ShowMessage(
        {list_text::kWarning, seg_text::kNoneChecked, station::BoxIcon::kWarning});
    return;
  }
  station::MessageSpec question{list_text::kWarning, seg_text::kCreateQuestion,
                                station::BoxIcon::kWarning, station::BoxButtons::kYesNo,
                                station::BoxAnswer::kNo};
  std::weak_ptr<int> alive = alive_;
  s_.dialogs.ShowMessage(question, [this, alive](station::BoxAnswer answer) {
    if (alive.expired() || answer != station::BoxAnswer::kYes) return;
    // A second press while this window's run goes on starts no second run.
    if (timers_[kSubClipTimer].Enabled()) return;
    run_row_ = 0;
    run_waiting_ = false;
    timers_[kSubClipTimer].SetInterval(kSegmentIntervals[kSubClipTimer]);
    timers_[kSubClipTimer].Start(s_.clock.MonotonicMs());
  });
}

void SegmentWindow::SubClipTick() {
  foundation::ClockTimer& timer = timers_[kSubClipTimer];
  const std::int64_t now = s_.clock.MonotonicMs();
  timer.SetInterval(kRunInterval);
  timer.Start(now);
  WindowIdFlows& flows = s_.id_flows;
  if (run_waiting_) {
    if (flows.SubClipBusy(now)) return;
    if (!flows.SubClipEnded()) {
      // No end within the bound, or the channel went off line: the row counts as refused.
      s_.link.Log(QStringLiteral("Segment window %1: the sub-clip of row %2 on channel %3 was "
                                 "given up (no end from the server)")
                      .arg(number_)
                      .arg(run_row_)
                      .arg(flows.SubClipChannel()));
      flows.EndSubClip();
    }
    run_waiting_ = false;
  }
  // Another requester's sub-clip is under way: the run takes its next row once it is over. A
  // row is not begun on a channel off line, where its exchange could not be told from an
  // ended one.
  if (flows.SubClipBusy(now)) return;
  const int ch = Channel();
  if (foundation::ValidServerChannel(ch) && s_.link.Link(ch).Online == 0) return;
  const ListGrid& grid = list_.grid();
  for (++run_row_; run_row_ < grid.Rows(); ++run_row_) {
    if (!grid.RowChecked(run_row_)) continue;
    list_.BeginSubClip(run_row_);
    run_waiting_ = true;
    return;
  }
  timer.Stop();
}

// --- Closing ----------------------------------------------------------------------------------

void SegmentWindow::Exit() { Close(true); }

void SegmentWindow::Close(bool idle_banner) {
  if (closing_) return;
  if (!list_.ListChanged()) {
    CloseNow(idle_banner);
    return;
  }
  const int ch = Channel();
  const QString label = foundation::ValidServerChannel(ch)
                            ? s_.settings.ServerChannelSettings[static_cast<size_t>(ch)].Label
                            : QString();
  station::MessageSpec question{
      list_text::kWarning, seg_text::kSaveQuestion + QStringLiteral("  (") + label + u')',
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kYes};
  closing_ = true;
  std::weak_ptr<int> alive = alive_;
  s_.dialogs.ShowMessage(question, [this, alive, idle_banner](station::BoxAnswer answer) {
    if (alive.expired()) return;
    if (answer != station::BoxAnswer::kYes) {
      list_.SetListChanged(false);
      CloseNow(idle_banner);
      return;
    }
    list_.SaveListDialog([this, alive, idle_banner](bool saved) {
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

void SegmentWindow::CloseNow(bool idle_banner) {
  closing_ = true;
  if (number_ >= 1 && number_ <= 8) s_.tables.SegmentWindowOpen[static_cast<size_t>(number_)] = 0;
  if (idle_banner && s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  view_.CloseWindow();
}

void SegmentWindow::Unload() {
  for (foundation::ClockTimer& t : timers_) t.Stop();
  if (number_ < 1 || number_ > 8) return;
  // From now on no reply reaches the number: no channel equals 0.
  s_.bindings.SegmentWindowChannel[static_cast<size_t>(number_)] = 0;
}

// --- Timers -----------------------------------------------------------------------------------

std::int64_t SegmentWindow::NextDueMs() const { return foundation::NextDueOf(timers_); }

void SegmentWindow::Tick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  foundation::TickDueTimers(timers_, now, [this](int next) {
    switch (next) {
      case kStartTimer:
        Start();
        break;
      case kSubClipTimer:
        SubClipTick();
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
