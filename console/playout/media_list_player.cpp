// The media list window's frame and status display: load, start, activation, closing, the
// status timers (tally, progress, look and link warning, on-air frame, remaining time), the
// meters, the layout and the timers' dispatch.

#include "console/playout/media_list_player.h"

#include "console/devices/knob_state.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_record.h"
#include "console/mediadb/catalogue_settings.h"
#include "console/mediadb/catalogue_store.h"
#include "console/playout/media_list_log.h"
#include "console/playout/panel_shortcut_legend.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/clip_label_text.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

// Milliseconds, paired with the window timers by index in the constructor, so the order here must
// follow that of WindowTimer.
constexpr std::int64_t kWindowIntervals[] = {1, 100, 400, 500, 500, 750, 100};
constexpr std::int64_t kPanelInterval = 250;
// Meter levels of these panels are scaled by 0.6, so 100 lights 59 of the 60 segments.
constexpr double kMeterLevelFactor = 0.6;

std::int32_t ColourOf(double value) { return static_cast<std::int32_t>(value); }

}  // namespace

// A number that is not negative gets a space where the minus sign would stand: 65 becomes " 65"
// and -1 stays "-1". The log texts rely on this and add no space of their own.
QString LogNumber(int value) {
  return value >= 0 ? QStringLiteral(" ") + QString::number(value) : QString::number(value);
}

// Load runs here, before any window is shown; choosing the channels waits for Start, which comes
// through a timer after Shown.
MediaListPlayer::MediaListPlayer(MediaListServices& services, MediaListView& view)
    : s_(services), view_(view), transport_(services) {
  for (int t = 0; t < kWindowTimerCount; ++t) {
    timers_[static_cast<size_t>(t)].SetInterval(kWindowIntervals[t]);
  }
  for (auto& panel : panel_timers_) {
    for (foundation::ClockTimer& t : panel) t.SetInterval(kPanelInterval);
  }
  Load();
}

// The flag is cleared first, because Tick may be on the stack when a handler destroys the player.
// Tick holds its own share of the flag and leaves its loop once it reads false.
MediaListPlayer::~MediaListPlayer() {
  *alive_ = false;
  Unload();
}

// Gives 0 both for an unbound panel and for a panel number out of range, so callers need only one
// test for "no channel".
int MediaListPlayer::Channel(int panel) const {
  if (panel < 1 || panel > kPanelCount) return 0;
  return s_.bindings.MediaListPanelChannel[static_cast<size_t>(panel)];
}

bool MediaListPlayer::IsPal() const { return s_.settings.IsPal; }

// Gives 0 when the knob is on another kind of device, whatever number Device holds then.
int MediaListPlayer::KnobServerChannel() const {
  return s_.knob.DeviceKind == devices::kKnobServerChannel ? s_.knob.Device : 0;
}

void MediaListPlayer::Log(int channel, const QString& text) {
  s_.log.WriteMediaListLog(channel, text);
}

// --- Load, start, activation and closing --------------------------------------------------------

void MediaListPlayer::Load() {
  look_.split_picture = picture::kSplitTwo;
  s_.views.state().second_browser_shown = true;
  quad_ = s_.settings.GuiQuad;
  for (int k = 1; k <= kGpiBoxCount; ++k) {
    look_.gpi_visible[static_cast<size_t>(k)] =
        s_.settings.TallyButtonsEnabled && !(quad_ && k > 8);
  }
  for (int n = 1; n <= kPanelCount; ++n) {
    PanelLook& p = look_.panels[static_cast<size_t>(n)];
    p = PanelLook();
    // Quad mode has no room for panels 5..8. Their default is zeroed along with the binding,
    // because Start chooses each panel's channel from DefaultServer and would otherwise bind a
    // hidden panel again.
    if (quad_ && n > 4) {
      s_.bindings.MediaListPanelChannel[static_cast<size_t>(n)] = 0;
      s_.settings.MediaListSettings.DefaultServer[static_cast<size_t>(n)] = 0;
      p.hidden = true;
    }
  }
  splitter_drag_x_ = mediadb::kNoSplitterDrag;
  const std::int64_t now = s_.clock.MonotonicMs();
  // The start timer is left out on purpose of order: Shown arms it once there is a window.
  for (WindowTimer t : {kMainTimer, kProgTimer, kWarningTimer, kBankTimer}) {
    timers_[t].Start(now);
  }
}

void MediaListPlayer::Shown() {
  // A timer already running is left alone, so repeated calls do not push the start back. Start
  // stops the timer itself, and a later call arms it again.
  if (!timers_[kStartTimer].Enabled()) timers_[kStartTimer].Start(s_.clock.MonotonicMs());
}

void MediaListPlayer::FillChannelCombos() { look_.channel_entries = transport_.ChannelChoices(); }

// The order matters. The channel list is filled before a channel is chosen, the channels are bound
// before the legend, the knob and the clip requests read them, and the panels are painted once the
// window is shown.
void MediaListPlayer::Start() {
  look_.title = media_list_text::kTitle;
  FillChannelCombos();
  for (int n = 1; n <= kPanelCount; ++n) {
    int index = s_.settings.MediaListSettings.DefaultServer[static_cast<size_t>(n)];
    // A stored default outside 0..32 counts as no channel.
    if (index < 0 || index > 32) index = 0;
    ChooseChannel(n, index);
  }
  ShowPanelShortcutLegend();
  s_.knob.WindowNumber = 0;
  // The knob goes to the first bound panel among 1..4. When none of them has a channel, its
  // present device stays.
  for (int n = 1; n <= 4; ++n) {
    const int c = Channel(n);
    if (c < 1) continue;
    s_.knob.DeviceKind = devices::kKnobServerChannel;
    s_.knob.Device = static_cast<std::int16_t>(c);
    s_.joins.SelectKnobDevice(devices::kKnobServerChannel, c);
    break;
  }
  for (int n = 1; n <= kPanelCount; ++n) {
    const int c = Channel(n);
    if (!ValidChannel(c)) continue;
    // The start asks the partner's information afresh too.
    const int p = transport_.Protect(c);
    if (ValidChannel(p)) s_.link.Link(p).LastInfoRequestId.clear();
    transport_.RequestClipInfo(c);
  }
  // Tick restarts a timer before it calls the handler, so without this stop the whole start would
  // run again after one interval.
  timers_[kStartTimer].Stop();
  view_.ShowWindow();
  for (int n = 1; n <= kPanelCount; ++n) Repaint(n);
}

void MediaListPlayer::Activate() {
  s_.main_window.SetSearchLabelVisible(true);
  s_.tables.MediaListOpen = -1;
  active_ = true;
  s_.main_window.SetFocusControlMenuVisible(true);
  look_.title_picture = picture::kTitleActive;
  s_.knob.WindowNumber = 0;
  // Deactivate leaves the knob without a device, so there is a channel to select again only if one
  // has been set since, for instance by Start.
  if (const int c = KnobServerChannel(); c > 0) {
    s_.joins.SelectKnobDevice(devices::kKnobServerChannel, c);
  }
  view_.ShowWindow();
  Log(0, QStringLiteral("MediaList Form Active"));
}

void MediaListPlayer::Deactivate() {
  look_.title_picture = picture::kTitleInactive;
  s_.main_window.SetFocusControlMenuVisible(false);
  active_ = false;
  // Both grids lose the marker, whichever of them had it.
  for (int g = 1; g <= 2; ++g) grids_[static_cast<size_t>(g)].focus_marker = false;
  s_.knob.DeviceKind = devices::kKnobNoDevice;
  s_.knob.Device = 0;
  s_.joins.ShowKnobIdleBanner();
  view_.ShowWindow();
  Log(0, QStringLiteral("MediaList Form Deactive"));
}

// Ends the search and asks the view to close. The channel bindings and the saved settings are not
// touched until Unload, which the destructor calls at the latest.
void MediaListPlayer::Close() {
  QString empty;
  s_.views.ApplyCatalogueSearch(empty, 1);
  s_.main_window.SetSearchLabelVisible(false);
  view_.CloseWindow();
}

void MediaListPlayer::Unload() {
  // Unload can be called before the destructor calls it again; the flag keeps the second call from
  // saving the settings and logging twice.
  if (unloaded_) return;
  unloaded_ = true;
  s_.tables.MediaListOpen = 0;
  active_ = false;
  for (int n = 1; n <= kPanelCount; ++n) {
    s_.bindings.MediaListPanelChannel[static_cast<size_t>(n)] = 0;
  }
  for (int n = 1; n <= kPanelCount; ++n) {
    // The defaults come from the combos and not from the bindings, which have just been cleared.
    // They must be in place before SaveSettings.
    s_.settings.MediaListSettings.DefaultServer[static_cast<size_t>(n)] =
        static_cast<std::int16_t>(look_.panels[static_cast<size_t>(n)].combo);
  }
  foundation::SaveSettings(s_.settings);
  Log(0, QStringLiteral("MediaList Form Unloaded"));
  for (foundation::ClockTimer& t : timers_) t.Stop();
  for (auto& panel : panel_timers_) {
    for (foundation::ClockTimer& t : panel) t.Stop();
  }
}

// --- Status display ----------------------------------------------------------------------------

void MediaListPlayer::ShowMediaListTally(int panel, int channel) {
  // The status fields hold -1 for "on", so each lamp compares with -1. An invalid channel leaves
  // the panel as it was.
  if (panel < 1 || panel > kPanelCount || !ValidChannel(channel)) return;
  const serverlink::ChannelStatusRecord& status = s_.link.Status()[channel];
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  auto& pic = p.pictures;
  pic[static_cast<size_t>(PanelButton::kStop)] =
      status.Stopped == -1 ? picture::kStopLit : picture::kStopDark;
  pic[static_cast<size_t>(PanelButton::kPlay)] =
      status.Playing == -1 ? picture::kPlayLit : picture::kPlayDark;
  pic[static_cast<size_t>(PanelButton::kPause)] =
      status.Still == -1 ? picture::kPauseLit : picture::kPauseDark;
  if (status.Stacked == -1) {
    p.stack_lamp = true;
  } else {
    p.stack_lamp = false;
    // This clears the shared text of the channel, not the panel's line. WarningTick copies the
    // text to each panel bound to the channel, so the line empties at its next tick.
    s_.loads.stack_id_text[static_cast<size_t>(channel)].clear();
  }
  Repaint(panel);
}

void MediaListPlayer::ProgressTick() {
  for (int n = 1; n <= kPanelCount; ++n) {
    PanelLook& p = look_.panels[static_cast<size_t>(n)];
    const int lit = serverlink::ChannelProgressLit(s_.link, IsPal(), Channel(n));
    // The progress is polled, so a panel is repainted only when the number of lit segments differs
    // from the last one shown.
    if (lit != p.progress_lit) {
      p.progress_lit = lit;
      Repaint(n);
    }
  }
  if (!labels_changed_) return;
  // The flag is lowered before the work, so a change of labels reported while the combos are
  // refilled is kept for the next tick.
  labels_changed_ = false;
  FillChannelCombos();
  for (int n = 1; n <= kPanelCount; ++n) {
    ChooseChannel(n, Channel(n));
    // Read again after ChooseChannel, so that the key lamp belongs to the channel the panel is
    // bound to now.
    const int c = Channel(n);
    look_.panels[static_cast<size_t>(n)].key_lamp =
        transport_.guard().KeyLocked(c) ? colour::kRed : colour::kDarkCyan;
    Repaint(n);
  }
}

void MediaListPlayer::ApplyBoundLook(int panel) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  p.text_colour = colour::kCyan;
  // This colour is also the mark by which WarningTick recognises a bound panel. When the setting
  // changes, the mark no longer matches and the look is applied again at the next tick.
  p.id_colour = ColourOf(s_.settings.OtherColors[1]);
  p.scale_colour = colour::kTeal;
  p.controls_visible = true;
  p.top_colour = colour::kSilver;
  p.top_dur_rem_colour = colour::kSilver;
}

void MediaListPlayer::ApplyUnboundLook(int panel) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  p.text_colour = colour::kDarkGrey;
  p.id_colour = colour::kDarkGrey;
  p.scale_colour = colour::kDarkGrey;
  p.top_colour = colour::kDarkGrey;
  p.top_dur_rem_colour = colour::kDarkGrey;
  p.key_lamp = colour::kDarkGrey;
  p.controls_visible = false;
  p.id.clear();
  p.description.clear();
  p.stacked_id.clear();
  // The remaining time is set directly and not through DurRemChanged, so emptying a panel causes
  // no beep and no change to red.
  p.som = p.eom = p.duration = p.dur_rem = p.top_dur_rem = kZeroTimecode;
}

void MediaListPlayer::SetStackedText(int panel, const QString& text) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  // The colour is settled only when the text changes. Text made of blanks alone counts as no ID
  // and turns the line cyan.
  if (p.stacked_id == text) return;
  p.stacked_id = text;
  // The stacked-ID line is red while an ID is stacked; a panel at "Disabled" keeps its colour.
  if (p.combo > 0) p.stacked_colour = text.trimmed().isEmpty() ? colour::kCyan : colour::kRed;
}

void MediaListPlayer::WarningTick() {
  const std::int32_t bound_id_colour = ColourOf(s_.settings.OtherColors[1]);
  for (int n = 1; n <= kPanelCount; ++n) {
    const int c = Channel(n);
    PanelLook& p = look_.panels[static_cast<size_t>(n)];
    // A copy taken before any change, compared at the end to decide whether to repaint. Looking at
    // id_colour covers the whole look, since both Apply functions set it together with the rest.
    const PanelLook before = p;
    if (c != 0) {
      if (p.id_colour != bound_id_colour) ApplyBoundLook(n);
      if (ValidChannel(c)) SetStackedText(n, s_.loads.stack_id_text[static_cast<size_t>(c)]);
    } else if (p.id_colour != colour::kDarkGrey) {
      ApplyUnboundLook(n);
    }
    // While a bound channel is offline the warning flips at each tick and so blinks. It goes dark
    // at once when the channel is online again or the panel is unbound.
    p.warning_visible = (c == 0 || transport_.guard().Online(c)) ? false : !p.warning_visible;
    if (p.warning_visible != before.warning_visible || p.id_colour != before.id_colour ||
        p.stacked_id != before.stacked_id || p.stacked_colour != before.stacked_colour) {
      Repaint(n);
    }
  }
}

// Only starts the on-air blinking; TallyTick stops it.
void MediaListPlayer::MainTick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  for (int n = 1; n <= kPanelCount; ++n) {
    const int c = Channel(n);
    if (!s_.joins.OnAir(c)) continue;
    foundation::ClockTimer& tally = panel_timers_[static_cast<size_t>(n)][kTallyTimer];
    // Starting a running timer anew would move its due time, and with frequent main ticks the
    // blink might never come.
    if (!tally.Enabled()) tally.Start(now);
  }
}

void MediaListPlayer::TallyTick(int panel) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  // Red stands in when no on-air colour is supplied.
  const std::int32_t on_air = s_.joins.on_air_colour ? s_.joins.on_air_colour() : colour::kRed;
  p.outer_frame = p.outer_frame == on_air ? colour::kBlack : on_air;
  const int c = Channel(panel);
  // The blinking ends only on a black frame. If the channel leaves the air while the frame is lit,
  // the next tick turns it black and stops; if it is black then, it lights once more before it
  // stops.
  if (!s_.joins.OnAir(c) && p.outer_frame == colour::kBlack) {
    panel_timers_[static_cast<size_t>(panel)][kTallyTimer].Stop();
  }
  Repaint(panel);
}

void MediaListPlayer::DurRemChanged(int panel) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  p.top_dur_rem = p.dur_rem;
  const QString& t = p.top_dur_rem;
  // Reads a text of the form HH:MM:SS:FF. "00:00:09:24" has "00:00" in front and 9 seconds, so it
  // counts; "00:00:10:00" does not.
  const bool last_seconds = t.left(5) == QStringLiteral("00:00") &&
                            static_cast<int>(foundation::LeadingNumber(t.mid(6, 2))) < 10;
  if (last_seconds) {
    const int c = Channel(panel);
    const bool playing =
        ValidChannel(c) && s_.link.Status()[c].Recording == 0 && s_.link.Status()[c].Playing == -1;
    // The red colour is also the latch: the beep sounds once on entering the last ten seconds and
    // not at each later change. A remaining time of ten seconds or more sets silver again and
    // rearms it.
    if (playing && p.top_dur_rem_colour != colour::kRed) {
      p.top_dur_rem_colour = colour::kRed;
      ++beeps_;
      if (s_.joins.beep) s_.joins.beep();
      // The second beep comes from this timer, which Tick stops after one run.
      timers_[kBeepTimer].Start(s_.clock.MonotonicMs());
    }
  } else if (p.top_dur_rem_colour != colour::kSilver) {
    p.top_dur_rem_colour = colour::kSilver;
  }
}

void MediaListPlayer::ClickTopStrip(int panel) {
  if (!s_.tables.FocusCueEnabled) return;
  HandOver(Channel(panel), true);
}

void MediaListPlayer::DrawMediaListMeters(int panel, int count,
                                          const std::array<std::int16_t, 9>& levels) {
  if (panel < 1 || panel > kPanelCount) return;
  const std::vector<serverlink::MeterDrawOp> ops =
      s_.meter_peaks.Paint(serverlink::MeterScale(), panel, count,
                           serverlink::ScaleMeterLevels(levels, kMeterLevelFactor));
  // Meters go to the view as draw operations, not through the panel's look and Repaint, so a
  // change of level does not redraw the panel. With no operations the view is not called.
  if (!ops.empty()) view_.PaintMeter(panel, ops);
}

void MediaListPlayer::SetLinkLabel(int panel, serverlink::ViewLabel label, const QString& text) {
  if (panel < 1 || panel > kPanelCount) return;
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  // Points at the matching text inside p; null means that the panel has no place for this label,
  // and the text is dropped.
  QString* shown = serverlink::ClipLabelText(p, label);
  if (shown == nullptr) return;
  if (label == serverlink::ViewLabel::kDurRem) {
    // The label's Change event: only a caption that changes.
    if (p.dur_rem == text) return;
    p.dur_rem = text;
    DurRemChanged(panel);
  } else {
    *shown = text;
  }
  Repaint(panel);
}

void MediaListPlayer::SetTimecodeDisplay(int panel, const QString& timecode) {
  if (panel < 1 || panel > kPanelCount) return;
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  // Takes the two digits at 0, 3, 6 and 9 and skips the separators: "10:20:30:12" gives 10, 20, 30
  // and 12. A text that is too short leaves the later fields empty.
  p.timecode = {timecode.mid(0, 2), timecode.mid(3, 2), timecode.mid(6, 2), timecode.mid(9, 2)};
  Repaint(panel);
}

void MediaListPlayer::SetPlayReverse(int panel, bool lit) {
  if (panel < 1 || panel > kPanelCount) return;
  SetPicture(panel, PanelButton::kPlRev,
             lit ? picture::kPlayReversePressed : picture::kPlayReverse);
  // Turning the light off also ends the polling. Turning it on here does not begin it; LightButton
  // does that.
  if (!lit) panel_timers_[static_cast<size_t>(panel)][kPlRevTimer].Stop();
}

// Acts on the start and reverse buttons only and ignores the others.
void MediaListPlayer::LightButton(int panel, PanelButton button) {
  if (panel < 1 || panel > kPanelCount) return;
  const std::int64_t now = s_.clock.MonotonicMs();
  if (button == PanelButton::kStart) {
    SetPicture(panel, button, picture::kStartPressed);
    StartRestore(panel);
  } else if (button == PanelButton::kPlRev) {
    SetPicture(panel, button, picture::kPlayReversePressed);
    foundation::ClockTimer& plrev = panel_timers_[static_cast<size_t>(panel)][kPlRevTimer];
    // The timer is both the poll and its state: PlayReversePolling answers from whether it is
    // enabled.
    if (!plrev.Enabled()) plrev.Start(now);
  }
}

void MediaListPlayer::ShowPanelShortcutLegend() {
  for (int n = 1; n <= kPanelCount; ++n) {
    PanelLook& p = look_.panels[static_cast<size_t>(n)];
    const int c = Channel(n);
    // A panel without a valid channel loses its tips, so it does not go on showing the keys of an
    // earlier one.
    if (!ValidChannel(c)) {
      p.play_tip.clear();
      p.start_tip.clear();
      continue;
    }
    const foundation::ServerChannelSettings& keys =
        s_.settings.ServerChannelSettings[static_cast<size_t>(c)];
    p.play_tip = PlayButtonLegend(keys.RollKey);
    p.start_tip = StartButtonLegend(keys.CueKey);
  }
}

// --- Layout ------------------------------------------------------------------------------------

void MediaListPlayer::Resize(int width, int height) {
  // The size and tree width are stored back as the layout corrected them, and the next layout
  // starts from those. A requested width of 10000 is kept as 12240.
  layout_ = LayOutMediaList(width, height, quad_, two_browsers(), tree_width_);
  width_ = layout_.width;
  height_ = layout_.height;
  tree_width_ = layout_.tree_width;
  splitter_left_ = layout_.splitter.left;
  view_.ShowLayout(layout_);
  // A hidden browser or an empty catalogue gives the grids nothing to show, so they are not
  // refreshed.
  if (layout_.browser_visible && s_.catalogue.record_count() > 0) {
    RefreshGrid(1, true);
    RefreshGrid(2, true);
  }
}

void MediaListPlayer::ClickSplit() {
  const bool two = !two_browsers();
  look_.split_picture = two ? picture::kSplitTwo : picture::kSplitOne;
  // Must be set before Resize, whose layout depends on whether the second browser is shown.
  s_.views.state().second_browser_shown = two;
  view_.ShowWindow();
  Resize(width_, height_);
}

void MediaListPlayer::PressSplitter(bool left_button, double x) {
  const int offset = static_cast<int>(foundation::RoundHalfEven(x));
  if (left_button) {
    look_.splitter_dragging = true;
    splitter_drag_x_ = offset;
    view_.ShowWindow();
    return;
  }
  // A press of another button during a drag ends it as a release would; with no drag under way it
  // changes nothing.
  if (splitter_drag_x_ != mediadb::kNoSplitterDrag) ReleaseSplitter(x);
  splitter_drag_x_ = mediadb::kNoSplitterDrag;
}

void MediaListPlayer::MoveSplitter(bool left_held, double x) {
  const int offset = static_cast<int>(foundation::RoundHalfEven(x));
  if (!left_held || splitter_drag_x_ == mediadb::kNoSplitterDrag || offset == splitter_drag_x_) {
    return;
  }
  splitter_left_ += offset;
  splitter_drag_x_ = offset;
  // During the drag only the splitter's rectangle moves. The trees and grids keep their size until
  // ReleaseSplitter.
  layout_.splitter.left = splitter_left_;
  view_.ShowLayout(layout_);
}

void MediaListPlayer::ReleaseSplitter(double x) {
  // A release without a drag is ignored, so PressSplitter and the mouse release may both end up
  // here.
  if (splitter_drag_x_ == mediadb::kNoSplitterDrag) return;
  const int offset = static_cast<int>(foundation::RoundHalfEven(x));
  if (offset != splitter_drag_x_) splitter_left_ += offset;
  splitter_drag_x_ = mediadb::kNoSplitterDrag;
  look_.splitter_dragging = false;
  // The width is at least 60 here, and the Resize below raises it to 180 when the browser is
  // visible. The splitter then lands at 5970 + 180 - 1 = 6149, not where it was dropped.
  tree_width_ = MediaListTreeWidthForSplitter(splitter_left_, width_);
  view_.ShowWindow();
  Resize(width_, height_);
}

// --- Timers ------------------------------------------------------------------------------------

bool MediaListPlayer::PlayReversePolling(int panel) const {
  return panel >= 1 && panel <= kPanelCount &&
         panel_timers_[static_cast<size_t>(panel)][kPlRevTimer].Enabled();
}

std::int64_t MediaListPlayer::NextDueMs() const {
  // Starts at -1, meaning no due time yet, and takes in both the window's and the panels' timers.
  std::int64_t due = -1;
  for (const foundation::ClockTimer& t : timers_) due = foundation::EarlierDue(due, t.DueMs());
  for (const auto& panel : panel_timers_) {
    for (const foundation::ClockTimer& t : panel) due = foundation::EarlierDue(due, t.DueMs());
  }
  return due;
}

void MediaListPlayer::Tick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  // One run of ids covers both groups, window timers first. Row 0 of panel_timers_ belongs to no
  // panel but is counted, hence the + 1. With 7 window timers and 4 per panel, id 20 gives k = 13,
  // which is panel 3, timer 1.
  constexpr int kCount = kWindowTimerCount + (kPanelCount + 1) * kPanelTimerCount;
  auto timer = [this](int id) -> foundation::ClockTimer& {
    if (id < kWindowTimerCount) return timers_[static_cast<size_t>(id)];
    const int k = id - kWindowTimerCount;
    return panel_timers_[static_cast<size_t>(k / kPanelTimerCount)]
                        [static_cast<size_t>(k % kPanelTimerCount)];
  };
  // Every timer due now ticks once, earliest first; a tick may start or stop others.
  std::array<bool, kCount> ticked{};
  // A local share of the flag, which stays readable after a handler has destroyed the player. It
  // is tested before anything else in each round, because the timers are members too.
  std::shared_ptr<bool> alive = alive_;
  for (;;) {
    if (!*alive) return;
    int next = -1;
    for (int id = 0; id < kCount; ++id) {
      const foundation::ClockTimer& t = timer(id);
      if (ticked[static_cast<size_t>(id)] || !t.Due(now)) continue;
      // The strict comparison gives equal due times to the lower id, so a window timer goes before
      // a panel timer.
      if (next < 0 || t.DueMs() < timer(next).DueMs()) next = id;
    }
    if (next < 0) return;
    // Marked and restarted before the handler runs, so a Stop or Start inside the handler has the
    // last word. The mark also limits a call to one tick per timer, even if a handler makes one
    // due again.
    ticked[static_cast<size_t>(next)] = true;
    // A timer runs again one interval after its tick unless the tick stops it.
    timer(next).Start(now);
    if (next < kWindowTimerCount) {
      switch (next) {
        case kStartTimer:
          Start();
          break;
        case kMainTimer:
          MainTick();
          break;
        case kProgTimer:
          ProgressTick();
          break;
        case kWarningTimer:
          WarningTick();
          break;
        case kBeepTimer:
          // This timer runs once per alarm, so it undoes the restart made above.
          timers_[kBeepTimer].Stop();
          ++beeps_;
          if (s_.joins.beep) s_.joins.beep();
          break;
        case kBankTimer:
          BankTick();
          break;
        case kDragTimer:
          DragTick();
          break;
        default:
          break;
      }
      continue;
    }
    const int k = next - kWindowTimerCount;
    const int panel = k / kPanelTimerCount;
    switch (k % kPanelTimerCount) {
      case kChaseTimer:
        ChaseTick(panel);
        break;
      case kPlRevTimer:
        PlayReverseTick(panel);
        break;
      case kTallyTimer:
        TallyTick(panel);
        break;
      case kContButTimer:
        RestoreTick(panel);
        break;
      default:
        break;
    }
  }
}

}  // namespace playout
