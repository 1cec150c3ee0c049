// The fast mark tool's frame: load and start, the two channel choices, activation, closing, the
// drops, the active mark, the status display written by the link and the window's own timers.

#include "console/windows/fast_mark_tool.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/clip_label_text.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_window_services.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace windows {
namespace {

// In TimerId order: start, progress, warning, timeBUT, chase, play reverse, timeContBut, timeEE,
// in to out.
constexpr std::int64_t kFastMarkIntervals[] = {1, 400, 500, 200, 250, 250, 250, 500, 500};

// The key lamp's two colours: grey for a free channel, red for a key-locked one.
const serverlink::Rgb kGrey{192, 192, 192};
const serverlink::Rgb kRed{255, 0, 0};

}  // namespace

// Sets up the timers, registers the tool with its area and listens for cue bank changes. No
// channel is bound yet; that waits for Start, which Shown arranges.
FastMarkTool::FastMarkTool(FastMarkToolsArea& area, int number, FastMarkToolView& view)
    : area_(area),
      s_(area.services()),
      number_(number),
      view_(view),
      guard_(s_.settings, s_.users, s_.messages, s_.link) {
  for (int t = 0; t < kTimerCount; ++t)
    timers_[static_cast<size_t>(t)].SetInterval(kFastMarkIntervals[t]);
  for (QString& tip : state_.mark_label_tips) tip = fast_mark_text::kMarkLabelTip;
  state_.title = fast_mark_text::kTitle + QString::number(number_);
  area_.AttachTool(number_, this);
  if (serverlink::BankMarks* marks = area_.joins().bank_marks) {
    // The callback holds `this`, so the destructor has to remove the listener before the object
    // goes.
    bank_listener_ = marks->AddCueBankListener([this](int channel) {
      area_.CountBankListenerPass();
      CueBanksChanged(channel);
    });
  }
  const std::int64_t now = s_.clock.MonotonicMs();
  // These two run from construction. The start timer waits for Shown.
  timers_[kProgTimer].Start(now);
  timers_[kWarningTimer].Start(now);
}

// Stops the cue bank callbacks, saves the channel pair for the next tool with this number, frees
// the bindings and detaches from the area. The pair has to be copied before the bindings are set
// to 0.
FastMarkTool::~FastMarkTool() {
  if (serverlink::BankMarks* marks = area_.joins().bank_marks) {
    marks->RemoveCueBankListener(bank_listener_);
  }
  if (number_ >= 1 && number_ <= FastMarkToolsArea::kTools) {
    FastMarkToolEntry& entry = area_.Entry(number_);
    const auto n = static_cast<size_t>(number_);
    // Without a start this tool has bound no channels, and saving the bindings would overwrite the
    // remembered pair.
    if (started_) {
      entry.LastRecordChannel = s_.bindings.FastMarkRecordChannel[n];
      entry.LastPlayChannel = s_.bindings.FastMarkPlayChannel[n];
    }
    entry.Active = 0;
    s_.bindings.FastMarkRecordChannel[n] = 0;
    s_.bindings.FastMarkPlayChannel[n] = 0;
  }
  // After this a late dialog answer that looks the tool up by number finds no pointer to this
  // object.
  area_.AttachTool(number_, nullptr);
}

// Returns 0 for a tool number out of range, the same value the destructor leaves in a freed
// binding. Callers treat 0 as no channel.
int FastMarkTool::RecordChannel() const {
  if (number_ < 1 || number_ > FastMarkToolsArea::kTools) return 0;
  return s_.bindings.FastMarkRecordChannel[static_cast<size_t>(number_)];
}

int FastMarkTool::PlayChannel() const {
  if (number_ < 1 || number_ > FastMarkToolsArea::kTools) return 0;
  return s_.bindings.FastMarkPlayChannel[static_cast<size_t>(number_)];
}

QString FastMarkTool::Label(int channel) const { return ChannelLabel(s_, channel); }

bool FastMarkTool::IsPal() const { return s_.settings.IsPal; }

bool FastMarkTool::Online(int channel) const {
  // The range test comes first, so the guard is not asked about channel 0.
  return CommandGuard::ValidChannel(channel) && guard_.Online(channel);
}

QString FastMarkTool::CurrentTimecode(int channel) const {
  if (!CommandGuard::ValidChannel(channel)) return {};
  return s_.link.Link(channel).CurrentTimecode;
}

QString FastMarkTool::MarkOutSetting() const { return s_.settings.ReplaySettings.MarkOut; }

void FastMarkTool::Send(int channel, const QByteArray& command, int tag, bool urgent) {
  // Out-of-range channels are dropped here without a message, so a caller such as PlayReverseTick
  // can pass PlayChannel() unchecked.
  if (!CommandGuard::ValidChannel(channel)) return;
  s_.link.SendChannelCommand(channel, command, tag, urgent);
}

void FastMarkTool::Paint(unsigned parts) { view_.ShowState(parts); }

// --- Start --------------------------------------------------------------------------------------

void FastMarkTool::Shown() {
  // Showing the window again must not restart the start step, whether it has run or is still
  // waiting.
  if (started_ || timers_[kStartTimer].Enabled()) return;
  timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

// Runs once from the start timer. It restores the remembered channel pair, marks the tool active,
// fills the channel lists and then goes through the two choice handlers as if the operator had
// picked the entries.
void FastMarkTool::Start() {
  timers_[kStartTimer].Stop();
  if (started_ || number_ < 1 || number_ > FastMarkToolsArea::kTools) return;
  // Must be set before the choice handlers are called below, since they return at once on a tool
  // that has not started.
  started_ = true;
  FastMarkToolEntry& entry = area_.Entry(number_);
  // An entry of 0 means nothing is remembered: the first start records on channel 1 and plays
  // channel 2.
  if (entry.LastRecordChannel == 0) entry.LastRecordChannel = 1;
  if (entry.LastPlayChannel == 0) entry.LastPlayChannel = 2;
  const int r = entry.LastRecordChannel;
  const int p = entry.LastPlayChannel;
  const auto n = static_cast<size_t>(number_);
  s_.bindings.FastMarkRecordChannel[n] = static_cast<std::int16_t>(r);
  s_.bindings.FastMarkPlayChannel[n] = static_cast<std::int16_t>(p);
  if (CommandGuard::ValidChannel(r)) s_.link.Link(r).LastInfoRequestId.clear();
  if (CommandGuard::ValidChannel(p)) s_.link.Link(p).LastInfoRequestId.clear();
  // The entry marks an active tool with -1 and an inactive one with 0.
  entry.Active = -1;
  area_.SetActiveFastMark(number_, 0);
  state_.record.label = Label(r);
  state_.play.label = Label(p);
  FillCombos();
  // Setting the list indexes counts as choosing: record first, then play.
  ChooseRecordChannel(r - 1);
  ChoosePlayChannel(p - 1);
  TakeKnobModeFromStatus(s_, p);
  area_.SyncChannelCueBank(p);
  Send(p, serverlink::CommandBytes({0xC0, 0x50}));
  view_.FocusKeyBox();
  Paint(FastMarkToolView::kAll);
}

void FastMarkTool::FillCombos() {
  // Cleared first so that a refill does not double the list. Position 0 is channel 1, which is why
  // the choice handlers add 1.
  state_.channel_entries.clear();
  for (int ch = 1; ch <= 32; ++ch) state_.channel_entries << Label(ch);
}

void FastMarkTool::ShowTitle() {
  state_.title = fast_mark_text::kTitle + QString::number(number_);
  state_.record.label = Label(RecordChannel());
  state_.play.label = Label(PlayChannel());
}

// --- Channels -----------------------------------------------------------------------------------

void FastMarkTool::ChooseRecordChannel(int entry) {
  // Entries 0..31 stand for channels 1..32. Anything else, such as -1 for no selection, leaves the
  // binding as it was.
  if (!started_ || entry < 0 || entry > 31) return;
  const int r = entry + 1;
  s_.bindings.FastMarkRecordChannel[static_cast<size_t>(number_)] = static_cast<std::int16_t>(r);
  state_.record_entry = entry;
  state_.record.label = Label(r);
  s_.link.Link(r).LastInfoRequestId.clear();
  Send(r, serverlink::CommandBytes({0xC0, 0x50}));
  Paint(FastMarkToolView::kFrame);
}

// Binds the play channel, then brings the lamp, the cue marks and the knob over to it. The binding
// is written first because SetKnobToPlay reads it back through PlayChannel().
void FastMarkTool::ChoosePlayChannel(int entry) {
  if (!started_ || entry < 0 || entry > 31) return;
  const int p = entry + 1;
  s_.bindings.FastMarkPlayChannel[static_cast<size_t>(number_)] = static_cast<std::int16_t>(p);
  state_.play_entry = entry;
  state_.play.label = Label(p);
  s_.link.Link(p).LastInfoRequestId.clear();
  state_.key_lamp = guard_.KeyLocked(p) ? kRed : kGrey;
  area_.SyncChannelCueBank(p);
  SetKnobToPlay();
  Send(p, serverlink::CommandBytes({0xC0, 0x50}));
  // The marks are repainted too, since they belong to the play channel. The record choice repaints
  // the frame alone.
  Paint(FastMarkToolView::kFrame | FastMarkToolView::kMarks);
}

void FastMarkTool::SetKnobToPlay() {
  const int p = PlayChannel();
  if (p < 1) return;
  // The window number is handed over before the device. Both hooks are optional and are skipped
  // when empty.
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(number_);
  if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(1, p);
}

// --- Activation and closing ---------------------------------------------------------------------

void FastMarkTool::Activated() {
  area_.Entry(number_).Active = -1;
  // Pictures 4, 8 and 4 are the active faces; Deactivated sets 3, 7 and 3.
  state_.form_picture = 4;
  state_.record_bar = 8;
  state_.play_bar = 4;
  ShowTitle();
  // Before the start has restored the channels the knob stays where it is.
  SetKnobToPlay();
  Paint(FastMarkToolView::kFrame);
}

void FastMarkTool::Deactivated() {
  // The tool keeps its channels here. Only the active flag, the faces and the knob banner change.
  area_.Entry(number_).Active = 0;
  state_.form_picture = 3;
  state_.record_bar = 7;
  state_.play_bar = 3;
  ShowTitle();
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  Paint(FastMarkToolView::kFrame);
}

void FastMarkTool::Exit() {
  // Exit asks the view to close; the channel pair is saved later, in the destructor.
  area_.Entry(number_).Active = 0;
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  view_.CloseWindow();
}

// --- Drops --------------------------------------------------------------------------------------

void FastMarkTool::Drop(bool play_side) {
  // The channel is fixed at the drop and passed along, so a clip confirmed later goes to the
  // channel named in the question even if another has been chosen since.
  const int side = play_side ? PlayChannel() : RecordChannel();
  const auto [server_id, media_id] =
      s_.shared.dragged_clip ? s_.shared.dragged_clip() : std::pair<QString, QString>();
  // The partner comes from the channel's ProtectChannel setting; 0 means there is none.
  const int partner =
      CommandGuard::ValidChannel(side)
          ? s_.settings.ServerChannelSettings[static_cast<size_t>(side)].ProtectChannel
          : 0;
  const bool partner_clip = foundation::ConjoinedPartnerClip(s_.settings, partner, media_id);
  // The window takes the focus even when a check below refuses the drop.
  view_.FocusWindow();
  const QString id = serverlink::PadClipId(server_id);
  if (!CommandGuard::ValidChannel(side) || guard_.KeyLocked(side) || !guard_.Online(side)) return;
  if (!guard_.PrivilegeGranted()) return;
  const bool on_air = area_.joins().channel_on_air && area_.joins().channel_on_air(side);
  // An idle channel is loaded at once. One that is on air needs the operator's yes first.
  if (!on_air) {
    LoadDrop(side, partner, partner_clip, id);
    if (play_side && play_after_drop_) PressPlay(1, 0);
    return;
  }
  // Kept as a value because DropOnPlay clears the member when Drop returns, which can be before
  // the answer comes.
  const bool then_play = play_side && play_after_drop_;
  FastMarkToolsArea* area = &area_;
  const int n = number_;
  station::MessageSpec question{
      serverlink::kOnAirTitle,
      QStringLiteral("Server ") + Label(side) + fast_mark_text::kCueNextEnd,
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo};
  s_.dialogs.ShowMessage(
      question, [area, n, side, partner, partner_clip, id, then_play](station::BoxAnswer answer) {
        // The tool is looked up by number instead of capturing `this`, because its window may have
        // closed while the question was open.
        FastMarkTool* tool = area->Tool(n);
        if (answer != station::BoxAnswer::kYes || tool == nullptr) return;
        tool->LoadDrop(side, partner, partner_clip, id);
        if (then_play) tool->PressPlay(1, 0);
      });
}

void FastMarkTool::DropOnPlay() {
  // The flag holds for this one call, so a plain Drop on the play side loads without playing.
  play_after_drop_ = true;
  Drop(true);
  play_after_drop_ = false;
}

// Sends the clip to the channel and its partner with two different commands. The channel the clip
// belongs to gets C8 4A; the other gets C9 C3 with a closing 0B.
void FastMarkTool::LoadDrop(int side, int partner, bool partner_clip, const QString& id) {
  const QByteArray wire = platform::ToAnsi(id);
  // With side 3 and partner 4, a clip of side 3 sends C8 4A to 3 and C9 C3 to 4. A partner clip
  // swaps the two.
  const int first = partner_clip ? partner : side;
  if (CommandGuard::ValidChannel(first)) {
    // The pending id is recorded before the command that loads it goes out.
    s_.id_flows.SetPendingLoadId(first, id);
    Send(first, serverlink::CommandBytes({0xC8, 0x4A}) + wire, 5);
  }
  // The partner's on-line state is not asked: the link queues and resends for it.
  if (!CommandGuard::ValidChannel(partner) || guard_.KeyLocked(partner)) return;
  const int other = partner_clip ? side : partner;
  s_.id_flows.SetPendingLoadId(other, id);
  Send(other, serverlink::CommandBytes({0xC9, 0xC3}) + wire + serverlink::CommandBytes({0x0B}), 5);
}

// --- Active mark --------------------------------------------------------------------------------

void FastMarkTool::ShowActiveMark(int mark) {
  // Moving from mark 1 to mark 2 changes two labels but paints once, and repeating the same mark
  // paints nothing. A mark outside the range turns every label back.
  bool changed = false;
  for (int i = 0; i < kFastMarkCount; ++i) {
    const auto k = static_cast<size_t>(i);
    const bool red = i == mark;
    if (state_.mark_label_red[k] == red) continue;
    state_.mark_label_red[k] = red;
    state_.mark_label_tips[k] =
        red ? fast_mark_text::kActiveMarkTip : fast_mark_text::kMarkLabelTip;
    changed = true;
  }
  if (changed) Paint(FastMarkToolView::kMarks);
}

void FastMarkTool::ClickMarkLabel(int mark) {
  if (mark < 0 || mark >= kFastMarkCount) return;
  const int p = PlayChannel();
  if (CommandGuard::ValidChannel(p)) {
    // The click stores the bank for the play channel and does not colour the label itself.
    // CueBanksChanged reads the same value when it passes the active mark to the area.
    area_.CurrentBank(p) = static_cast<std::int16_t>(mark);
    area_.SyncChannelCueBank(p);
  }
  view_.FocusKeyBox();
}

void FastMarkTool::CueBanksChanged(int channel) {
  const int p = PlayChannel();
  // The listener hears about other channels as well; changes to those do not concern this tool's
  // marks.
  if (!started_ || channel != p || !CommandGuard::ValidChannel(p)) return;
  const auto& banks = s_.tables.ChannelCueBanks[static_cast<size_t>(p)];
  for (int i = 0; i < kFastMarkCount; ++i) {
    state_.marks[static_cast<size_t>(i)] = banks[static_cast<size_t>(i)];
  }
  const int bank = area_.CurrentBank(p);
  // A bank beyond this tool's marks leaves the active mark where it was.
  if (bank >= 0 && bank < kFastMarkCount) area_.SetActiveFastMark(number_, bank);
  Paint(FastMarkToolView::kMarks);
}

// --- What the link writes -----------------------------------------------------------------------

void FastMarkTool::SetLinkLabel(bool record, serverlink::ViewLabel label, const QString& text) {
  using L = serverlink::ViewLabel;
  // A null result means the label is not one of the clip texts shared by both sides; the marks are
  // then handled below.
  if (QString* shown = serverlink::ClipLabelText(record ? state_.record : state_.play, label)) {
    *shown = text;
    Paint(FastMarkToolView::kStatus);
    return;
  }
  // Only the play side shows marks.
  if (record || (label != L::kMarkIn && label != L::kMarkOut)) return;
  (label == L::kMarkIn ? state_.play_mark_in : state_.play_mark_out) = text;
  Paint(FastMarkToolView::kMarks);
}

void FastMarkTool::SetTimecodeDisplay(bool record, const QString& timecode) {
  // Repaints only when the call reports true, which spares the view needless work as time codes
  // stream in.
  if (ShowTimecodePieces(record ? state_.record : state_.play, timecode)) {
    Paint(FastMarkToolView::kStatus);
  }
}

void FastMarkTool::SetProtectLamp(serverlink::Rgb fill) {
  state_.protect = fill;
  Paint(FastMarkToolView::kStatus);
}

void FastMarkTool::PaintButtons(const serverlink::FastMarkButtons& b) {
  auto& p = state_.buttons;
  p[static_cast<size_t>(FmButton::kStop)] = b.stop;
  p[static_cast<size_t>(FmButton::kPlay)] = b.play;
  p[static_cast<size_t>(FmButton::kPause)] = b.pause;
  state_.servo = b.servo;
  // The servo lamp is kept outside the button array, so the status part is painted along with the
  // buttons.
  Paint(FastMarkToolView::kButtons | FastMarkToolView::kStatus);
}

void FastMarkTool::SetRecordStatus(const serverlink::StatusLabel& label) {
  // Text and colour are compared together, because the same text in a new colour still needs a
  // paint.
  if (state_.record_status == label.text && state_.record_status_colour == label.colour) return;
  state_.record_status = label.text;
  state_.record_status_colour = label.colour;
  Paint(FastMarkToolView::kStatus);
}

void FastMarkTool::PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& ops) {
  view_.PaintMeters(record, ops);
}

// --- Own timers ---------------------------------------------------------------------------------

void FastMarkTool::WarningTick() {
  // Both sides and the ID colour share one flag, so a tick paints at most once.
  bool changed = false;
  auto blink = [this, &changed](int channel, FastMarkSide& side) {
    const bool online = Online(channel);
    // On line hides the warning at once; off line flips it at each tick. At 500 ms a tick, one
    // full blink takes a second. Channel 0 counts as off line and blinks too.
    const bool visible = online ? false : !side.warning_visible;
    if (visible != side.warning_visible) {
      side.warning_visible = visible;
      changed = true;
    }
  };
  blink(RecordChannel(), state_.record);
  blink(PlayChannel(), state_.play);
  // The colour is read from the settings at each tick, so a change there shows without reopening
  // the window.
  const serverlink::Rgb colour = SettingsColour(s_.settings.OtherColors[1]);
  if (colour != state_.id_colour) {
    state_.id_colour = colour;
    changed = true;
  }
  if (changed) Paint(FastMarkToolView::kStatus);
}

void FastMarkTool::ProgressTick() {
  const int p = PlayChannel();
  // Without a valid play channel the last progress picture stays.
  if (!CommandGuard::ValidChannel(p)) return;
  const int lit = ChannelProgressLit(s_, p);
  if (lit == state_.progress_lit) return;
  state_.progress_lit = lit;
  Paint(FastMarkToolView::kProgress);
}

std::int64_t FastMarkTool::NextDueMs() const { return foundation::NextDueOf(timers_); }

bool FastMarkTool::PlayReversePolling() const { return timers_[kPlRevTimer].Enabled(); }

// While its timer is enabled, this sends 60 2E to the play channel at each tick, 250 ms apart.
void FastMarkTool::PlayReverseTick() {
  Send(PlayChannel(), serverlink::CommandBytes({0x60, 0x2E}));
}

void FastMarkTool::Tick() {
  // Each timer's tick, in TimerId order.
  static constexpr void (FastMarkTool::*kTicks[])() = {
      &FastMarkTool::Start,       &FastMarkTool::ProgressTick, &FastMarkTool::WarningTick,
      &FastMarkTool::ButTick,     &FastMarkTool::ChaseTick,    &FastMarkTool::PlayReverseTick,
      &FastMarkTool::ContButTick, &FastMarkTool::EeTick,       &FastMarkTool::InToOutTick};
  // Checks the number of entries, not their order. A new timer needs its place in TimerId, in the
  // intervals and in this table to match, or a tick would run at another timer's pace.
  static_assert(std::size(kTicks) == kTimerCount);
  foundation::TickDueTimers(timers_, s_.clock.MonotonicMs(),
                            [this](int next) { (this->*kTicks[next])(); });
}

}  // namespace windows
