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
    : ListWindowForm(ListKind::kSegment, services, number, view, kSegmentFaces, state_) {
  state_.id_colour = SegmentColourOf(s_.settings.OtherColors[1]);
}

SegmentWindow::~SegmentWindow() { Unload(); }

int SegmentWindow::TakeStartDevice() {
  std::int16_t& handed = s_.tables.SegmentStartChannel;
  const int ch = foundation::ValidServerChannel(handed) ? handed : 1;
  handed = 0;
  return ch;
}

QString SegmentWindow::DeviceLabel() const {
  const int ch = Channel();
  return foundation::ValidServerChannel(ch)
             ? s_.settings.ServerChannelSettings[static_cast<size_t>(ch)].Label
             : QString();
}

bool SegmentWindow::KnobDevice(int device) const { return foundation::ValidServerChannel(device); }

void SegmentWindow::Started() {
  // The channel's next loaded-ID report counts as new: the ID and its description arrive.
  s_.link.Link(Channel()).LastInfoRequestId.clear();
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

// --- Grid and pills ---------------------------------------------------------------------------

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

void SegmentWindow::PillPressed(int pill) {
  if (pill == 1) {
    AskCreateSubClips();
  } else {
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
    if (timers_[kRunTimer].Enabled()) return;
    run_row_ = 0;
    run_waiting_ = false;
    timers_[kRunTimer].SetInterval(1);
    timers_[kRunTimer].Start(s_.clock.MonotonicMs());
  });
}

void SegmentWindow::RunTick() {
  foundation::ClockTimer& timer = timers_[kRunTimer];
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

void SegmentWindow::Close(bool idle_banner) {
  if (closing_) return;
  AskSave(idle_banner);
}

void SegmentWindow::FreeNumber() { s_.tables.SegmentWindowOpen[static_cast<size_t>(number_)] = 0; }

void SegmentWindow::Unload() {
  StopTimers();
  if (number_ < 1 || number_ > 8) return;
  // From now on no reply reaches the number: no channel equals 0.
  s_.bindings.SegmentWindowChannel[static_cast<size_t>(number_)] = 0;
}

}  // namespace windows
