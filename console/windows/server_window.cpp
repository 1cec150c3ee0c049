/*
 * Drives the frame of one server channel window: its loading, its binding to a channel, the pill
 * row, the heights, the cue entry and the dispatch of its timers. The constructor only prepares
 * state; Shown arms a 1 ms timer, and that timer's tick runs Start, which binds channel 1. From
 * then on the bound channel lives in the shared bindings table and is read back through Channel(),
 * so a handler writes the table before it calls a routine that shows the channel. Handlers change
 * state_ first and then call Paint with the parts that changed, while commands leave through Send.
 * Unload puts the table entry back to 0 and stops the timers.
 */
#include "console/windows/server_window.h"

#include <QLocale>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/transport_commands.h"
#include "console/serverlink/window_refresh.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/knob_angle.h"
#include "platform/text.h"

namespace windows {
namespace {

// Milliseconds, indexed by TimerId: 1 is the start step, 400 the progress tick, 50 the search
// tick. The constructor reads one entry for each timer, so a new TimerId needs its interval at the
// same position.
constexpr std::int64_t kIntervals[] = {1, 250, 400, 500, 250, 100, 50, 250, 250, 100, 500, 250};

}  // namespace

// The base is constructed before state_, so its constructor must not read the state it is handed
// here. Intervals are set before Load because Load already starts three of the timers.
ServerWindow::ServerWindow(ServerWindowServices& services, int window_number,
                           ServerWindowView& view)
    : ServerChannelPanel(services, state_, view), number_(window_number), view_(view) {
  for (int t = 0; t < kTimerCount; ++t) timers_[static_cast<size_t>(t)].SetInterval(kIntervals[t]);
  Load();
  s_.soft_keys.AttachWindow(number_, this);
}

ServerWindow::~ServerWindow() { Unload(); }

// 0 stands for "no channel": a window number outside 1..8, a window whose start step has not run,
// or one that is unloaded. The table is indexed by the window number itself, from 1.
int ServerWindow::Channel() const {
  if (number_ < 1 || number_ > 8) return 0;
  return s_.bindings.ServerWindowChannel[static_cast<size_t>(number_)];
}

// Lends the base panel timers out of this window's own array, so NextDueMs and Tick cover them
// with no second list.
foundation::ClockTimer& ServerWindow::Timer(PanelTimer timer) {
  // In PanelTimer order.
  static constexpr std::array<TimerId, 6> kPanelTimers{kContButTimer, kChaseTimer, kJogTimer,
                                                       kSearchTimer,  kPlRevTimer, kMenuButTimer};
  return timers_[kPanelTimers[static_cast<size_t>(timer)]];
}

bool ServerWindow::IsPal() const { return s_.settings.IsPal; }

QDate ServerWindow::Today() const { return mediadb::LocalToday(s_.clock); }

void ServerWindow::Send(int channel, const QByteArray& command, int tag, bool urgent) {
  // A channel the guard refuses is dropped silently, so callers may pass on what they have without
  // a check of their own.
  if (!CommandGuard::ValidChannel(channel)) return;
  s_.link.SendChannelCommand(channel, command, tag, urgent);
}

void ServerWindow::SendCue(int channel, const QString& timecode) {
  Send(channel, serverlink::transport::CueTo(timecode));
}

// --- Load and start ---------------------------------------------------------------------------

void ServerWindow::Load() {
  if (number_ >= 1 && number_ <= 8) {
    // The fader bank stays 0 until the panel is first opened.
    s_.bindings.ServerWindowFaderPage[static_cast<size_t>(number_)] = 0;
  }
  // Only fills state_; nothing is painted during loading. The first full paint comes at the end of
  // Start.
  ApplyHeight(kCompactHeight);
  state_.knob_picture = 1;
  const foundation::FastSubClipSettings& presets = s_.settings.FastSubClipSettings;
  for (size_t i = 1; i <= 8; ++i) {
    state_.preset_tips[i] =
        QStringLiteral("-") + presets.SubIn[i] + QStringLiteral(" / +") + presets.SubOut[i];
  }
  // Blank entries are left out of the four lists. Without the user_field_list callback each list
  // is stored empty, but its title is still set.
  for (size_t k = 1; k <= 4; ++k) {
    QStringList entries;
    if (s_.shared.user_field_list) {
      for (const QString& entry : s_.shared.user_field_list(static_cast<int>(k))) {
        if (!entry.trimmed().isEmpty()) entries << entry;
      }
    }
    state_.sub_field_lists[k] = entries;
    state_.sub_field_titles[k] = s_.settings.UserFieldTitles[k];
  }
  ClearSubClipPanel(true);
  const std::int64_t now = s_.clock.MonotonicMs();
  // These three run from loading on, before a channel is bound, so their ticks must cope with
  // Channel() being 0.
  timers_[kProgTimer].Start(now);
  timers_[kWarningTimer].Start(now);
  timers_[kSubDurationTimer].Start(now);
}

void ServerWindow::Shown() {
  // The widget may report being shown more than once. A start step that is pending or done is not
  // armed again.
  if (started_ || timers_[kStartTimer].Enabled()) return;
  timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

void ServerWindow::Start() {
  timers_[kStartTimer].Stop();
  if (started_ || number_ < 1 || number_ > 8) return;
  started_ = true;
  // Must come before UpPill, which asks Channel() which pill to light. The page is likewise set
  // before the captions are worked out from it.
  s_.bindings.ServerWindowChannel[static_cast<size_t>(number_)] = 1;
  const int ch = 1;
  s_.link.Link(ch).LastInfoRequestId.clear();
  s_.soft_keys.SetServerMenuLevel(number_, serverlink::kMenuMain);
  s_.soft_keys.HandleServerMenuButton(1, number_);
  state_.title = Label(ch);
  state_.page = 1;
  SetPillCaptions();
  UpPill();
  // Selected from code: the operator's binding does not run again.
  FillChannelList(0);
  TakeKnobModeFromStatus(s_, ch);
  // The same request goes out on each route that binds a channel: here, in OperatorSelectsChannel
  // and in ZyrkChange. Each of them clears LastInfoRequestId beforehand.
  Send(ch, serverlink::CommandBytes({0xC0, 0x50}));
  Paint(ServerWindowView::kAll);
}

// --- Binding ----------------------------------------------------------------------------------

void ServerWindow::FillChannelList(int selected_entry) {
  state_.channel_entries.clear();
  for (int ch = 1; ch <= 32; ++ch) state_.channel_entries << Label(ch);
  state_.channel_entry = selected_entry;
}

// List entries count from 0 and channels from 1, so entry 0 is channel 1 and entry 31 is channel
// 32. Unlike ZyrkChange, this route also moves the on-screen knob to the channel.
void ServerWindow::OperatorSelectsChannel(int entry) {
  if (!started_ || entry < 0 || entry > 31) return;
  const int ch = entry + 1;
  s_.bindings.ServerWindowChannel[static_cast<size_t>(number_)] = static_cast<std::int16_t>(ch);
  state_.channel_entry = entry;
  s_.link.Link(ch).LastInfoRequestId.clear();
  ShowKeyLamp();
  if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(number_);
  if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(1, ch);
  UpPill();
  Send(ch, serverlink::CommandBytes({0xC0, 0x50}));
  Paint(ServerWindowView::kFrame);
}

void ServerWindow::SetPillCaptions() {
  // Pages advance by four while the row shows eight, so neighbouring pages overlap: page 1 shows
  // channels 1..8, page 2 shows 5..12 and page 7 shows 25..32.
  const int first = 4 * (state_.page - 1);
  for (int i = 1; i <= 8; ++i) state_.pill_captions[static_cast<size_t>(i)] = Label(i + first);
}

void ServerWindow::UpPill() {
  const int ch = Channel();
  const int first = 4 * (state_.page - 1);
  for (int i = 1; i <= 8; ++i) state_.pill_pictures[static_cast<size_t>(i)] = 53;
  // Channel 10 on page 2 gives first = 4 and lights pill 6. A bound channel outside the page
  // lights no pill, though the title still names it.
  if (ch >= first + 1 && ch <= first + 8)
    state_.pill_pictures[static_cast<size_t>(ch - first)] = 54;
  state_.title = Label(ch);
  SetPillCaptions();
}

void ServerWindow::ChangePage(int page) {
  // Page 7 is the last because 4 * 6 + 8 = 32. Turning the page leaves the binding alone.
  if (page < 1 || page > 7) return;
  state_.page = page;
  SetPillCaptions();
  UpPill();
  Paint(ServerWindowView::kFrame);
}

void ServerWindow::ClickPill(int pill) {
  if (!started_ || pill < 1 || pill > 8) return;
  // Pill 3 on page 2 binds channel 7. The entry is written first because ZyrkChange takes the
  // channel from it.
  s_.bindings.ServerWindowChannel[static_cast<size_t>(number_)] =
      static_cast<std::int16_t>(pill + 4 * (state_.page - 1));
  ZyrkChange();
}

void ServerWindow::DoubleClickPill(int pill) {
  ClickPill(pill);
  ApplyHeight(kCompactHeight);
  Paint(ServerWindowView::kLayout);
}

void ServerWindow::ZyrkChange() {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  s_.link.Link(ch).LastInfoRequestId.clear();
  UpPill();
  ShowKeyLamp();
  // Selected from code: the knob stays where it is.
  state_.channel_entry = ch - 1;
  Send(ch, serverlink::CommandBytes({0xC0, 0x50}));
  Paint(ServerWindowView::kFrame);
}

// --- Activation, heights, closing -------------------------------------------------------------

void ServerWindow::Activated() {
  state_.title_picture = kFormActive;
  const int ch = Channel();
  state_.title = Label(ch);
  // Before the start step the channel is 0, and the knob stays with whatever it was showing.
  if (ch >= 1) {
    if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(number_);
    if (s_.shared.knob.select_knob_device) s_.shared.knob.select_knob_device(1, ch);
  }
  Paint(ServerWindowView::kFrame);
}

void ServerWindow::Deactivated() {
  state_.title_picture = kFormInactive;
  state_.title = Label(Channel());
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  Paint(ServerWindowView::kFrame);
}

// Three bands: below 5300 both extra areas are hidden, 5300 to 5700 shows the pill row, and above
// that the sub-clip controls. The two areas are never visible together. Only state_ changes here,
// so the caller paints the layout.
void ServerWindow::ApplyHeight(int height) {
  state_.height = height;
  if (height < 5300) {
    state_.pill_row_visible = false;
    state_.sub_clip_controls_visible = false;
    state_.line_split_visible = false;
    state_.size_pictures = {0, 68, 68};
  } else if (height <= 5700) {
    state_.pill_row_visible = true;
    state_.sub_clip_controls_visible = false;
    state_.line_split_visible = true;
    state_.size_pictures = {0, 68, 69};
    state_.bottom_back_height = 1095;
  } else {
    state_.pill_row_visible = false;
    state_.sub_clip_controls_visible = true;
    state_.line_split_visible = true;
    state_.size_pictures = {0, 69, 68};
    state_.bottom_back_height = 1365;
  }
}

void ServerWindow::Resized(int height) {
  // A resize that merely reports the height ApplyHeight has already stored ends here, without
  // another layout paint.
  if (height == state_.height) return;
  ApplyHeight(height);
  Paint(ServerWindowView::kLayout);
}

// Each button toggles its own area against the compact height. With the pill row open, button 1
// goes straight to the sub-clip height, since the current height is not above 6000. Button 2 folds
// only from exactly kPillHeight; any other height goes to kPillHeight.
void ServerWindow::ClickSize(int button) {
  if (button == 1) {
    ApplyHeight(state_.height > 6000 ? kCompactHeight : kSubClipHeight);
  } else if (button == 2) {
    ApplyHeight(state_.height == kPillHeight ? kCompactHeight : kPillHeight);
  } else {
    return;
  }
  Paint(ServerWindowView::kLayout);
}

void ServerWindow::Exit() {
  if (number_ >= 1 && number_ <= 8) s_.tables.ServerWindowOpen[static_cast<size_t>(number_)] = 0;
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  // Comes last, so no member is used once the view has been told to close.
  view_.CloseWindow();
}

// The destructor calls this too, so it can run twice for one window; the second run writes the
// same values again.
void ServerWindow::Unload() {
  if (number_ < 1 || number_ > 8) return;
  // From now on no reply reaches the number: no channel equals 0.
  s_.bindings.ServerWindowChannel[static_cast<size_t>(number_)] = 0;
  s_.soft_keys.AttachWindow(number_, nullptr);
  for (foundation::ClockTimer& t : timers_) t.Stop();
}

// --- Cue entry --------------------------------------------------------------------------------

void ServerWindow::SetCueText(const QString& text) {
  state_.cue_text = text;
  // This entry is not kept per window: the window that wrote last determines the text.
  s_.tables.TimecodeEntryText = text;
}

void ServerWindow::StepCue(int field, bool up) {
  // Field 0 steps hours, 1 minutes, 2 seconds and 3 frames; field 2 with up adds 00:00:01;00. The
  // result is stored before CueToEntry, which sends the stored text.
  static const char* const kSteps[] = {"01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01"};
  if (field < 0 || field > 3) return;
  const QString result =
      foundation::AddSubtractTimecode(IsPal(), state_.cue_text, QString::fromLatin1(kSteps[field]),
                                      up ? QStringLiteral("+") : QStringLiteral("-"));
  SetCueText(result);
  Paint(ServerWindowView::kStatus);
  CueToEntry();
}

void ServerWindow::CueToEntry() {
  const int ch = Channel();
  if (!guard_.PrivilegeGranted()) return;
  // The channel is checked first because it indexes the status table. A channel with Recording at
  // -1 is not cued.
  if (!CommandGuard::ValidChannel(ch) || s_.link.Status()[ch].Recording == -1) return;
  SendCue(ch, state_.cue_text);
}

// --- Timers of the frame ----------------------------------------------------------------------

void ServerWindow::ProgressTick() {
  ShowProgress();
  const int ch = Channel();
  // Changed labels are picked up by polling a flag kept per window number, so each window clears
  // only its own. With no channel bound, the list gets entry -1.
  if (number_ >= 1 && number_ <= 8 &&
      s_.shared.ChannelLabelsChanged[static_cast<size_t>(number_)]) {
    s_.shared.ChannelLabelsChanged[static_cast<size_t>(number_)] = false;
    state_.title = Label(ch);
    SetPillCaptions();
    FillChannelList(ch - 1);
    ShowKeyLamp();
    Paint(ServerWindowView::kFrame);
  }
}

// With reset_marks false, the marks, the sub-clip start and end and the duration survive, and just
// the texts and fields are emptied. The kill date is never left blank: the remembered one is used,
// or else the default.
void ServerWindow::ClearSubClipPanel(bool reset_marks) {
  state_.sub_description.clear();
  state_.sub_agency.clear();
  state_.sub_type.clear();
  if (reset_marks) {
    state_.mark_in = foundation::ZeroTimecode();
    state_.mark_out = foundation::ZeroTimecode();
    SetSubSom(state_.mark_in);
    SetSubEom(state_.mark_out);
    state_.sub_duration = foundation::ZeroTimecode();
  }
  for (QString& field : state_.sub_fields) field.clear();
  const QString remembered = s_.id_flows.SubClipKillDate().trimmed();
  state_.kill_date = !remembered.isEmpty()
                         ? remembered
                         : mediadb::DialogDateText(mediadb::DefaultKillDate(s_.clock));
}

// --- What the link writes ---------------------------------------------------------------------

void ServerWindow::PaintButtons(const serverlink::ServerWindowButtons& b) {
  auto& p = state_.buttons;
  auto set = [&p](SrvButton button, int picture) { p[static_cast<size_t>(button)] = picture; };
  set(SrvButton::kStop, b.stop);
  set(SrvButton::kRew, b.rewind);
  set(SrvButton::kFF, b.fast_forward);
  set(SrvButton::kRec, b.record);
  set(SrvButton::kPlay, b.play);
  set(SrvButton::kSH, b.shuttle);
  set(SrvButton::kJog, b.jog);
  set(SrvButton::kVar, b.var);
  set(SrvButton::kPause, b.pause);
  set(SrvButton::kLoop, b.loop);
  state_.servo = b.servo;
  state_.ee = b.ee;
  state_.direction = {b.lamp_left, b.lamp_middle, b.lamp_right};
  Paint(ServerWindowView::kButtons | ServerWindowView::kStatus);
}

void ServerWindow::PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) {
  view_.PaintMeters(ops);
}

void ServerWindow::SetMarkIn(const QString& timecode) {
  state_.mark_in = timecode;
  // The mark is held twice, as the window's mark and as the sub-clip start, hence the two painted
  // parts.
  SetSubSom(state_.mark_in);
  Paint(ServerWindowView::kStatus | ServerWindowView::kSubClip);
}

void ServerWindow::SetMarkOut(const QString& timecode) {
  state_.mark_out = timecode;
  SetSubEom(state_.mark_out);
  Paint(ServerWindowView::kStatus | ServerWindowView::kSubClip);
}

// --- Timers -----------------------------------------------------------------------------------

std::int64_t ServerWindow::NextDueMs() const { return foundation::NextDueOf(timers_); }

void ServerWindow::Tick() {
  // Each timer's tick, in TimerId order.
  static constexpr void (ServerWindow::*kTicks[])() = {
      &ServerWindow::Start,       &ServerWindow::ChaseTick,       &ServerWindow::ProgressTick,
      &ServerWindow::WarningTick, &ServerWindow::RestoreTick,     &ServerWindow::JogTick,
      &ServerWindow::SearchTick,  &ServerWindow::PlayReverseTick, &ServerWindow::MenuTick,
      &ServerWindow::FadersTick,  &ServerWindow::SubDurationTick, &ServerWindow::InToOutTick};
  // Checks the number of entries but not their order. RestoreTick, for instance, must stay fifth
  // because kContButTimer has index 4.
  static_assert(std::size(kTicks) == kTimerCount);
  foundation::TickDueTimers(timers_, s_.clock.MonotonicMs(),
                            [this](int next) { (this->*kTicks[next])(); });
}

}  // namespace windows
