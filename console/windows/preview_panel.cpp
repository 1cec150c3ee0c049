/*
 * Keeps the state of a window that previews one server channel and turns clicks, activation and
 * timer ticks into link commands and repaints. Construction lays the window out and sets up the
 * capture control; Shown then arms a timer whose tick, Start, selects channel 1 and lets pills and
 * pages work. The selected channel lives in the shared bindings, where the title, commands and
 * meters' clearing look it up. Handlers change state_ first and then call Paint with the parts to
 * redraw. Unload undoes the shared registrations and stops the timers.
 */
#include "console/windows/preview_panel.h"

#include "console/devices/panel_frames.h"
#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "console/serverlink/window_refresh.h"
#include "console/windows/channel_window_routines.h"
#include "platform/clock.h"

namespace windows {
namespace {

// Milliseconds, indexed by TimerId: the jog timer runs every 100, the search timer every 50 and
// the progress timer every 400. A new timer needs its entry at the same position here and in the
// tick table.
constexpr std::int64_t kPreviewIntervals[] = {1, 250, 250, 250, 100, 50, 250, 400, 500, 250};

// Server channel, as KnobDeviceKind counts it.
constexpr int kKnobServerChannel = 1;
constexpr int kDeviceTypeRouter = 2;

}  // namespace

std::vector<CaptureStep> PreviewCaptureSetUp(bool pal, bool overlay) {
  using K = CaptureStep;
  return {{K::kInt16, 31, 0},
          {K::kInt16, 32, 0},
          {K::kInt16, 26, 0},
          {K::kMethodBool, 154, 1},
          pal ? CaptureStep{K::kInt16, 29, 25} : CaptureStep{K::kDouble, 29, 29.97},
          {K::kInt16, 45, -1},
          {K::kInt32, 43, 0},
          {K::kBool, 27, 1},
          {K::kBool, overlay ? 39 : 28, 1}};
}

// Begins with the default values of PreviewLayout, which are view 0, and overrides what the view
// changes. An unknown view number thus gets the positions of view 0.
PreviewLayout PreviewViewLayout(int view, const PreviewLayout& previous) {
  PreviewLayout l;
  switch (view) {
    case 1:
      l.capture_top = 450;
      l.capture_left = 90;
      l.capture_height = 2700;
      l.scale_left = 4830;
      l.meter_width = 600;
      l.meter_left = 5040;
      l.general_visible = false;
      l.id_top = 3180;
      l.id_width = 1985;
      l.description_top = 3390;
      l.description_width = 1505;
      l.timecode_top = 3180;
      l.crash_top = 3600;
      break;
    case 2:
      l.capture_top = previous.capture_top;
      l.capture_left = 90;
      l.capture_height = 2860;
      l.scale_left = 4830;
      l.scale_visible = false;
      l.meter_width = 600;
      l.meter_left = 5040;
      l.meter_visible = false;
      l.general_visible = false;
      break;
    default:
      break;
  }
  // Views 0 and 1 keep the picture 16:9; view 2 fills the panel's width.
  l.capture_width = view == 2 ? 4764 : foundation::RoundHalfEven(l.capture_height * 1.77777777777);
  return l;
}

// The base receives state_ before that member is constructed, so the base constructor may keep a
// reference to it but must not read it. The view must be ready for calls by now, because Load
// clears its meters during construction.
PreviewPanel::PreviewPanel(ServerWindowServices& services, PreviewPanelShared& panel,
                           PreviewPanelSeams seams, PreviewPanelView& view, PreviewCapture* capture)
    : ServerChannelPanel(services, state_, view),
      panel_(panel),
      seams_(std::move(seams)),
      view_(view),
      capture_(capture) {
  // Intervals are set before Load, which already starts three of these timers.
  for (int t = 0; t < kTimerCount; ++t)
    timers_[static_cast<size_t>(t)].SetInterval(kPreviewIntervals[t]);
  s_.soft_keys.AttachWindow(serverlink::ServerSoftKeys::kPreviewSlot, this);
  Load();
}

PreviewPanel::~PreviewPanel() {
  // The progress timer runs from Load onwards, so it marks a panel that was loaded but never
  // started. After an Unload both conditions are false, and the position saved by that call is not
  // overwritten.
  if (started_ || timers_[kProgTimer].Enabled()) Unload(state_.top, state_.left);
}

// The panel keeps no copy of its own, so a change to the binding takes effect at the next call.
// Unload sets it to 0 for no channel.
int PreviewPanel::Channel() const { return s_.bindings.PreviewChannel; }

// Translates the base class's timer numbers into slots of timers_, because the two enums count
// differently: the first PanelTimer is kContButTimer, slot 2.
foundation::ClockTimer& PreviewPanel::Timer(PanelTimer timer) {
  // In PanelTimer order.
  static constexpr std::array<TimerId, 6> kPanelTimers{kContButTimer, kChaseTimer, kJogTimer,
                                                       kSearchTimer,  kPlRevTimer, kMenuButTimer};
  return timers_[kPanelTimers[static_cast<size_t>(timer)]];
}

// The target is whatever channel is selected at the moment of the call, so a new selection must be
// stored before sending. With no valid channel the command is dropped silently.
void PreviewPanel::Send(const QByteArray& command, int tag, bool urgent) {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  s_.link.SendChannelCommand(ch, command, tag, urgent);
}

void PreviewPanel::StartTimer(TimerId timer, bool restart) {
  foundation::ClockTimer& t = timers_[static_cast<size_t>(timer)];
  // With restart true a running timer is started afresh from now; with false it keeps its present
  // due time.
  if (restart || !t.Enabled()) t.Start(s_.clock.MonotonicMs());
}

// --- Load, start, views -----------------------------------------------------------------------

void PreviewPanel::Load() {
  state_.height = panel_.PreviewPanelExpanded ? kPreviewExpandedHeight : kPreviewCollapsedHeight;
  state_.top = panel_.PreviewWindowTop;
  state_.left = panel_.PreviewWindowLeft;
  LayOut();
  // Without a capture control the recorded frame rate stays 0 and the overlay flag false.
  if (capture_ != nullptr) {
    // Each call on its own: a capture device that refuses one still gets the others.
    for (const CaptureStep& step :
         PreviewCaptureSetUp(s_.settings.IsPal, s_.settings.QcSettings.Overlay)) {
      // Only accepted steps reach the recording below, so the state never claims a frame rate or
      // display mode that the device refused.
      if (!capture_->SetUp(step)) continue;
      if (step.dispatch_id == 29) state_.capture_frame_rate = step.value;
      if (step.dispatch_id == 39 || step.dispatch_id == 28) {
        state_.capture_overlay = step.dispatch_id == 39;
      }
    }
  }
  const std::int64_t now = s_.clock.MonotonicMs();
  timers_[kProgTimer].Start(now);
  timers_[kWarningTimer].Start(now);
}

void PreviewPanel::Shown() {
  // Repeated show notices neither start the panel twice nor postpone a start that is already
  // pending.
  if (started_ || timers_[kStartTimer].Enabled()) return;
  StartTimer(kStartTimer);
}

void PreviewPanel::Start() {
  // Stopped first, because this tick is meant to run once per showing.
  timers_[kStartTimer].Stop();
  if (started_) return;
  started_ = true;
  const int ch = 1;
  // Stored before the title, the knob mode and Send below, since ShowTitle and Send look the
  // channel up through Channel().
  s_.bindings.PreviewChannel = ch;
  // With no remembered request ID, the clip's information is asked for again.
  s_.link.Link(ch).LastInfoRequestId.clear();
  s_.soft_keys.SetServerMenuLevel(serverlink::ServerSoftKeys::kPreviewSlot, serverlink::kMenuMain);
  s_.soft_keys.HandleServerMenuButton(1, serverlink::ServerSoftKeys::kPreviewSlot);
  state_.page = 1;
  ShowTitle();
  SetPillCaptions();
  TakeKnobModeFromStatus(s_, ch);
  Send(serverlink::CommandBytes({0xC0, 0x50}));
  Paint(PreviewPanelView::kAll);
}

void PreviewPanel::LayOut() {
  // The old layout is passed in because view 2 keeps its picture top: 450 when coming from view 1,
  // 480 when coming from view 0.
  state_.layout = PreviewViewLayout(panel_.PreviewViewMode, state_.layout);
  view_.ClearMeters();
  // The view, focus and panel button pictures are not set here but by LeftButTick, 250 ms later.
  StartTimer(kLeftButTimer);
  Paint(PreviewPanelView::kLayout);
}

void PreviewPanel::ShowTitle() { state_.title = qc_text::kCaptionPrefix + Label(Channel()); }

void PreviewPanel::SetPillCaptions() {
  // Page 1 covers channels 1 to 4, page 2 covers 5 to 8 and page 4 covers 13 to 16. Slot 0 of the
  // captions is unused, so the index equals the pill number.
  const int first = 4 * (state_.page - 1);
  for (int i = 1; i <= 4; ++i) state_.pill_captions[static_cast<size_t>(i)] = Label(first + i);
}

void PreviewPanel::ClickPill(int pill) {
  if (!started_ || pill < 1 || pill > 4) return;
  // Pill 3 on page 2 selects channel 3 + 4 = 7. The force flag makes the click count even when
  // focus mode is off.
  SelectPreviewChannel(pill + 4 * (state_.page - 1), true);
}

void PreviewPanel::ChangePage(int page) {
  // The page control stops at 1 and 4.
  if (!started_ || page < 1 || page > 4) return;
  state_.page = page;
  SetPillCaptions();
  // Turning the page keeps the channel. Selecting it again relights the right pill, or none if the
  // channel is on another page, and also repeats the status request, the knob display and the
  // router take.
  SelectPreviewChannel(Channel(), true);
}

// --- Closing and activation -------------------------------------------------------------------

void PreviewPanel::Exit() {
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  view_.CloseWindow();
}

void PreviewPanel::Unload(int top, int left) {
  // From now on no reply, meter or knob selection reaches the panel.
  s_.bindings.PreviewChannel = 0;
  panel_.PreviewWindowTop = top;
  panel_.PreviewWindowLeft = left;
  // The soft keys hold a pointer to this panel, so it has to be withdrawn before the panel is
  // destroyed.
  s_.soft_keys.AttachWindow(serverlink::ServerSoftKeys::kPreviewSlot, nullptr);
  // Stopped timers together with started_ false also tell the destructor that nothing is left to
  // undo.
  for (foundation::ClockTimer& t : timers_) t.Stop();
  started_ = false;
}

void PreviewPanel::Activated() {
  state_.title_picture = kFormActive;
  ShowTitle();
  // While the panel is active no rundown window or package builder counts as focused.
  for (size_t p = 1; p <= 4; ++p) {
    // The shared array counts windows from 1, the saved copy from 0; the package window's flag
    // takes the fifth place.
    saved_focus_[p - 1] = s_.tables.PlaylistWindowActive[p];
    s_.tables.PlaylistWindowActive[p] = 0;
  }
  saved_focus_[4] = s_.tables.PackageWindowActive;
  s_.tables.PackageWindowActive = 0;
  focus_saved_ = true;
  const int ch = Channel();
  // Before Start has chosen a channel the knob is left as it is.
  if (ch > 0) {
    if (s_.shared.knob.set_knob_window) s_.shared.knob.set_knob_window(0);
    if (s_.shared.knob.select_knob_device)
      s_.shared.knob.select_knob_device(kKnobServerChannel, ch);
  }
  Paint(PreviewPanelView::kFrame);
}

void PreviewPanel::Deactivated() {
  state_.title_picture = kFormInactive;
  ShowTitle();
  // Guards against a deactivation without an earlier activation, which would write zeros over the
  // flags of windows that really have focus.
  if (focus_saved_) {
    for (size_t p = 1; p <= 4; ++p) s_.tables.PlaylistWindowActive[p] = saved_focus_[p - 1];
    s_.tables.PackageWindowActive = saved_focus_[4];
    focus_saved_ = false;
  }
  if (s_.shared.knob.show_knob_idle_banner) s_.shared.knob.show_knob_idle_banner();
  Paint(PreviewPanelView::kFrame);
}

// --- Tally, selection, meters -----------------------------------------------------------------

void PreviewPanel::ShowPreviewTally(int channel) {
  // The channel is not compared with the selected one, so the caller must pass the channel that
  // the panel shows.
  if (!CommandGuard::ValidChannel(channel)) return;
  const serverlink::ChannelStatusRecord& st = s_.link.Status()[channel];
  auto& b = state_.buttons;
  auto set = [&b](SrvButton button, std::int16_t flag, int lit, int dark) {
    // Status flags are -1 for true; any other value selects the dark picture.
    b[static_cast<size_t>(button)] = flag == -1 ? lit : dark;
  };
  set(SrvButton::kStop, st.Stopped, 48, 47);
  set(SrvButton::kRew, st.Rewinding, 28, 27);
  set(SrvButton::kFF, st.FastForward, 24, 23);
  set(SrvButton::kRec, st.Recording, 44, 43);
  set(SrvButton::kPlay, st.Playing, 36, 35);
  set(SrvButton::kSH, st.ShuttleMode, 4, 3);
  set(SrvButton::kJog, st.JogMode, 4, 3);
  set(SrvButton::kVar, st.VarMode, 4, 3);
  set(SrvButton::kPause, st.Still, 32, 31);
  state_.ee = st.EE == -1 ? qc_text::kInput : qc_text::kOutput;
  // Reverse counts only while the channel moves.
  if (st.Still == -1 || st.Stopped == -1) {
    state_.direction = {58, 61, 62};
  } else if (st.Reverse == -1) {
    state_.direction = {59, 60, 62};
  } else {
    state_.direction = {58, 60, 63};
  }
  // Looping is taken from the shared bindings, not from the channel's status record.
  b[static_cast<size_t>(SrvButton::kLoop)] =
      s_.bindings.ChannelLoop[static_cast<size_t>(channel)] == -1 ? 106 : 105;
  Paint(PreviewPanelView::kButtons | PreviewPanelView::kStatus);
}

void PreviewPanel::SelectPreviewChannel(int channel, bool force) {
  // A selection made at the knob is followed only in focus mode; pills and pages pass force and
  // skip this test.
  if (!force && !panel_.PreviewFocusMode) return;
  if (!CommandGuard::ValidChannel(channel)) return;
  // Compared before the binding changes below. Selecting the same channel again leaves its meters
  // standing.
  if (channel != Channel()) view_.ClearMeters();
  s_.bindings.PreviewChannel = static_cast<std::int16_t>(channel);
  s_.link.Link(channel).LastInfoRequestId.clear();
  const int first = 4 * (state_.page - 1);
  for (int i = 1; i <= 4; ++i) state_.pill_pictures[static_cast<size_t>(i)] = 4;
  // On page 2, first is 4: channel 6 lights pill 2, while channel 3 lights none because it belongs
  // to page 1.
  if (channel > first && channel <= first + 4) {
    state_.pill_pictures[static_cast<size_t>(channel - first)] = 3;
  }
  ShowTitle();
  SetPillCaptions();
  ShowKeyLamp();
  Send(serverlink::CommandBytes({0xC0, 0x50}));
  // An unforced selection came from the knob, so the knob is not told about it again.
  if (force) ShowChannelOnKnob(channel);
  TakeOnQcRouter(channel);
  Paint(PreviewPanelView::kFrame);
}

void PreviewPanel::ShowChannelOnKnob(int channel) {
  // The line always has 16 characters: the label is cut to 16 and overwrites as many spaces, so a
  // label of 4 leaves 12 spaces behind it.
  QString line(16, u' ');
  const QString label = Label(channel).left(16);
  line.replace(0, label.size(), label);
  if (seams_.queue_knob_output) {
    // This knob type takes the text as a single frame. The other gets two line frames, the second
    // one blank to clear old text, and then its mode.
    if (s_.settings.SearchKnobType) {
      seams_.queue_knob_output(devices::BuildKnobDisplayFrame(line));
    } else {
      seams_.queue_knob_output(devices::BuildPanelDisplayFrame(line, 1));
      seams_.queue_knob_output(devices::BuildPanelDisplayFrame(u"", 2));
      const bool jog = s_.tables.KnobMode[static_cast<size_t>(channel)] == station::kKnobJog;
      // The mode frame goes with the display lines whenever the panel is fitted.
      if (s_.shared.knob.queue_panel_mode_frame) s_.shared.knob.queue_panel_mode_frame(jog, !jog);
    }
  }
  if (seams_.set_knob_device) seams_.set_knob_device(kKnobServerChannel, channel);
}

void PreviewPanel::TakeOnQcRouter(int channel) {
  const foundation::QcSettings& qc = s_.settings.QcSettings;
  const foundation::ServerChannelSettings& cs =
      s_.settings.ServerChannelSettings[static_cast<size_t>(channel)];
  // The take is sent only if the channel's source is wired to the same router as the preview
  // picture and has a positive input number. With the preview on router 2 and the source on router
  // 1, nothing is sent and the picture stays as it was.
  if (!qc.RouterEnabled || cs.SourceRouter != qc.RouterNum || cs.SourceInput <= 0) return;
  if (!seams_.send_device_command) return;
  seams_.send_device_command(
      kDeviceTypeRouter, qc.RouterNum,
      router_names::BuildRouterTakeText(router_names::kAllRouterLevels, cs.SourceInput,
                                        qc.RouterDes, cs.SourceName, qc.RouterDesLabel));
}

void PreviewPanel::DrawPreviewMeters(int count, const std::array<std::int16_t, 9>& levels) {
  // Levels are scaled before the shared peak table sees them, and the scale used for drawing
  // depends on the current view. Without a peak table nothing is drawn.
  if (seams_.meter_peaks == nullptr) return;
  view_.PaintMeters(seams_.meter_peaks->Paint(
      serverlink::PreviewMeterScale(panel_.PreviewViewMode), /*window=*/0, count,
      serverlink::ScaleMeterLevels(levels, serverlink::kPreviewMeterFactor)));
}

// --- Timers of the window ---------------------------------------------------------------------

void PreviewPanel::ProgressTick() {
  ShowProgress();
  // Element 0 is this panel's own change flag. Captions are copies held in state_, so they stay
  // old until this tick rebuilds them, at most one progress interval after the flag is raised.
  bool& pending = s_.shared.ChannelLabelsChanged[0];
  if (pending) {
    pending = false;
    ShowTitle();
    SetPillCaptions();
    ShowKeyLamp();
    Paint(PreviewPanelView::kFrame);
  }
}

void PreviewPanel::LeftButTick() {
  // Runs once for each start of the timer. Picture 86 marks the chosen view or a switched-on
  // option, 85 the others.
  timers_[kLeftButTimer].Stop();
  for (int v = 0; v < 3; ++v) {
    state_.view_pictures[static_cast<size_t>(v)] = v == panel_.PreviewViewMode ? 86 : 85;
  }
  state_.focus_picture = panel_.PreviewFocusMode ? 86 : 85;
  state_.panel_picture = panel_.PreviewPanelExpanded ? 86 : 85;
  Paint(PreviewPanelView::kButtons);
}

void PreviewPanel::RestoreTick() {
  // One shot as well: the timer has to be started again for the next restore.
  timers_[kContButTimer].Stop();
  RestoreTransportPictures(state_.buttons);
  Paint(PreviewPanelView::kButtons);
}

// The running timer is itself the flag, so stopping it, as Unload does, also ends the polling
// state.
bool PreviewPanel::PlayReversePolling() const { return timers_[kPlRevTimer].Enabled(); }

std::int64_t PreviewPanel::NextDueMs() const { return foundation::NextDueOf(timers_); }

void PreviewPanel::Tick() {
  // Each timer's tick, in TimerId order.
  static constexpr void (PreviewPanel::*kTicks[])() = {
      &PreviewPanel::Start,           &PreviewPanel::LeftButTick,  &PreviewPanel::RestoreTick,
      &PreviewPanel::ChaseTick,       &PreviewPanel::JogTick,      &PreviewPanel::SearchTick,
      &PreviewPanel::PlayReverseTick, &PreviewPanel::ProgressTick, &PreviewPanel::WarningTick,
      &PreviewPanel::MenuTick};
  // This catches a missing or surplus entry but not a swapped one; the order must be kept by hand
  // to match TimerId and kPreviewIntervals.
  static_assert(std::size(kTicks) == kTimerCount);
  foundation::TickDueTimers(timers_, s_.clock.MonotonicMs(),
                            [this](int next) { (this->*kTicks[next])(); });
}

// --- What the link writes ---------------------------------------------------------------------

void PreviewPanel::SetMarkIn(const QString& timecode) {
  state_.mark_in = timecode;
  Paint(PreviewPanelView::kStatus);
}

void PreviewPanel::SetMarkOut(const QString& timecode) {
  state_.mark_out = timecode;
  Paint(PreviewPanelView::kStatus);
}

}  // namespace windows
