/*
 * Ties the parts of the replay window together and passes outside events on to them. The
 * constructor builds one context over the banks and the window state, and selection, edits, tally
 * and menu all work on it, so what one changes the others see. OpenWindow attaches the view and
 * then fills state and grids; CloseWindow detaches it while the module lives on. Labels, tallies
 * and meter values are sorted by view kind, and timed work goes through NextDueMs and Tick.
 */
#include "console/replay/replay_module.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/rundown/replay_change_marks.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace replay {

// edits_ gets a function instead of a list, so it sees the peer views as they are at each call.
// The callbacks set in the body hold this and are tied to the module's lifetime.
ReplayModule::ReplayModule(Parts parts)
    : banks_(&parts.marks),
      context_{parts.settings,
               parts.clock,
               parts.link,
               parts.replies,
               parts.bindings,
               parts.tables,
               parts.sender,
               banks_,
               state_,
               parts.dialogs,
               parts.prompt,
               parts.openers,
               std::move(parts.services),
               nullptr,
               {}},
      grids_(banks_, parts.settings, &state_),
      peers_(banks_, parts.settings, parts.clock, std::move(parts.peer_port)),
      selection_(context_),
      edits_(context_, grids_, [this] { return peers_.views(); }),
      tally_(context_),
      menu_(context_) {
  // The playlist server answers the peers from set 0. The marks belong to the station and
  // outlive the module.
  parts.marks.SetSource(&banks_);
  peers_.AddView(&grids_);
  peers_.timers_changed = [this] { Changed(); };
  selection_.save_new_clip = [this] { edits_.SaveClip(0); };
}

ReplayModule::~ReplayModule() = default;

// Null goes back to the built-in painters. Only the pointer is kept, so the painters passed in
// must stay alive while they are set.
void ReplayModule::SetMeterPainters(ReplayMeterPainters* painters) {
  meters_ = painters != nullptr ? painters : &own_meters_;
}

void ReplayModule::OpenWindow(ReplayWindowView* view) {
  ReplayWindowState& s = state_;
  context_.view = view;
  s.WindowOpen = -1;
  context_.bindings.ReplayWindowOpen = true;
  s.ShownConsole = kLocalConsole;
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    s.SelectorAngle[static_cast<std::size_t>(angle)] = static_cast<std::int16_t>(angle);
  }
  s.SelectorOn[1] = -1;
  // The window opens on the play channel of angle 1; the binding and the key lamp below are
  // derived from it, so it has to be set first.
  s.CurrentPlayChannel = static_cast<std::int16_t>(context_.PlayChannel(1));
  context_.bindings.ReplayPlayChannel = s.CurrentPlayChannel;
  s.Selection.KeyLamp = context_.KeyLocked(s.CurrentPlayChannel) ? kReplayRed : kReplayLightGrey;
  s.JumpBackTime = QStringLiteral("00:00:05;00");
  grids_.set_open(true);
  grids_.SetUpBankGrids(false);
  grids_.FillBankGrid(kLocalConsole, 1);
  s.ClipRow = static_cast<std::int16_t>(grids_.clip_grid().row);
  s.ClipColumn = static_cast<std::int16_t>(grids_.clip_grid().column);
  selection_.ForgetShown();
  selection_.ShowReplaySelection();
  context_.View().ShowClipLabel(grids_.ReplayCellLabel());
}

void ReplayModule::CloseWindow() {
  state_.WindowOpen = 0;
  state_.WindowActive = 0;
  context_.bindings.ReplayWindowOpen = false;
  context_.view = nullptr;
  grids_.set_open(false);
}

void ReplayModule::SetWindowActive(bool active) {
  state_.WindowActive = active ? -1 : 0;
  if (!active) return;
  // The knob turns to the current play channel whenever the window comes to the front.
  if (context_.services.clear_knob_window_number) context_.services.clear_knob_window_number();
  if (state_.CurrentPlayChannel > 0 && context_.services.select_knob_device) {
    context_.services.select_knob_device(1, state_.CurrentPlayChannel);
  }
}

// The item is a list position, not a number of seconds: item 0 gives 00:00:03;00, padded to two
// digits, and item 8 gives 00:00:30;00. Another item leaves the time as it is.
void ReplayModule::ChooseJumpBack(int item) {
  static const int kSeconds[] = {3, 5, 7, 10, 12, 15, 20, 25, 30};
  if (item < 0 || item > 8) return;
  state_.JumpBackTime = QStringLiteral("00:00:%1;00").arg(kSeconds[item], 2, 10, QLatin1Char('0'));
}

// Applies the file over the present banks without clearing them first, and keeps what a damaged
// file held, with a log line. OpenReplayBanks is the strict counterpart. A file that does not open
// changes nothing.
ReplayBankFileRead ReplayModule::LoadBankFile(const QString& path) {
  ReplayBankFileRead read = ReadReplayBankFile(path);
  if (!read.opened) return read;
  ApplyReplayBankFile(read, banks_);
  if (!read.complete) {
    context_.Log(QStringLiteral("Replay banks: \"%1\" is damaged (%2); what it held up to there "
                                "was read")
                     .arg(path, read.error));
  }
  return read;
}

// The window's own grids go back to bank 1 of whichever console they show; another view is reset
// only if it is open on the local console. grids_ is registered among the peer views too, so the
// loop skips it.
void ReplayModule::ResetLocalViews() {
  if (grids_.ViewOpen()) {
    grids_.SetUpBankGrids(false);
    grids_.FillBankGrid(grids_.console(), 1);
  }
  for (ReplayBankView* view : peers_.views()) {
    if (view == &grids_) continue;
    if (view->ViewOpen() && view->ViewConsole() == kLocalConsole) view->ResetToFirstBank();
  }
}

void ReplayModule::NewReplayBanks() {
  banks_.ClearConsoleBanks(kLocalConsole);
  ResetLocalViews();
}

// The file is read in full before the banks are touched, so one that is missing or damaged leaves
// them as they were. Views are reset last, so that they fill from the new content.
ReplayBankFileRead ReplayModule::OpenReplayBanks(const QString& path) {
  ReplayBankFileRead read = ReadReplayBankFile(path);
  if (!read.opened || !read.complete) return read;
  banks_.ClearConsoleBanks(kLocalConsole);
  ApplyReplayBankFile(read, banks_);
  ResetLocalViews();
  return read;
}

ReplayBankFileWrite ReplayModule::SaveReplayBanks(const QString& path) {
  return WriteReplayBankFile(path, banks_);
}

void ReplayModule::ConnectRemote(int remote, int bank) {
  peers_.ConnectCommand(remote);
  grids_.SetUpBankGrids(false);
  // A bank that is not valid, or is below 1, falls back to bank 1.
  grids_.FillBankGrid(remote, ValidBank(bank) && bank >= 1 ? bank : 1);
}

std::int64_t ReplayModule::NextDueMs() const {
  return foundation::EarlierDue(peers_.NextDueMs(), menu_.NextDueMs());
}

// A tick that comes early does no harm to the menu, which waits until its key is due.
void ReplayModule::Tick() {
  peers_.Tick();
  menu_.Tick();
  Changed();
}

// Trim takes the S.O.M. and E.O.M. kept here as its range and names the shown ID in its question.
// Other labels return without a redraw.
void ReplayModule::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                            const QString& text) {
  if (view.kind != serverlink::ViewKind::kReplayPlay) return;
  switch (label) {
    case serverlink::ViewLabel::kSom:
      state_.Som = text;
      break;
    case serverlink::ViewLabel::kEom:
      state_.Eom = text;
      break;
    case serverlink::ViewLabel::kId:
      state_.ShownId = text;
      break;
    default:
      return;
  }
  context_.View().ShowPlayLabels();
}

void ReplayModule::RefreshTally(const serverlink::ViewRef& view, int channel) {
  if (view.kind == serverlink::ViewKind::kReplayPlay) {
    // A play tally for a channel other than the current one is dropped, while an ingest view
    // passes its index on as the angle.
    if (channel == state_.CurrentPlayChannel) tally_.ShowReplayPlayTally(channel);
  } else if (view.kind == serverlink::ViewKind::kReplayIngest) {
    tally_.ShowReplayRecordStatus(view.index, channel);
  }
}

void ReplayModule::SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                                  const std::array<std::int16_t, 9>& values) {
  if (view.kind == serverlink::ViewKind::kReplayPlay) {
    // Set 0 is used whatever the play channel, so peaks carry over when the channel changes.
    context_.View().PaintPlayMeters(meters().DrawReplayPlayMeters(0, audio_channel_count, values));
  } else if (view.kind == serverlink::ViewKind::kReplayIngest) {
    // The ingest meters show the first two audio channels.
    ReplayMeterLevels two{};
    two[1] = values[1];
    two[2] = values[2];
    context_.View().PaintRecordMeters(view.index,
                                      meters().DrawReplayRecordMeters(view.index, 2, two));
  }
}

}  // namespace replay
