/*
 * Runs the shot box window: its life cycle, panel and mode selection, the picon grid, the channel
 * status display and the timer work. State that has to outlive the window sits in the shared
 * tables and bindings, while look_ holds what the view paints. Handlers change one or both and
 * then call ShowLook(). The constructor's Load() arms the timers, Start() completes the set-up
 * from a timer, and Tick() passes due timers to their handlers. The periodic handlers derive the
 * wanted colours and texts again and repaint when one differs. In the integer flags, -1 means
 * true.
 */
#include "console/shotbox/shot_box.h"

#include <algorithm>
#include <cmath>

#include "console/devices/knob_state.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_record.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"

namespace shotbox {

namespace {

constexpr int kShotBoxSlot = 4;  // the shot box's catalogue view
// Milliseconds in the order of the Timer enum, from kStartTimer at 1 to kContButTimer at 250. The
// constructor reads one entry per timer, so a timer added to the enum needs its interval at the
// same place here.
constexpr std::int64_t kIntervals[] = {1, 500, 1000, 500, 100, 500, 400, 500, 200, 250};

QString Trimmed(const QString& text) { return text.trimmed(); }

}  // namespace

QString FormatPiconPageText(int page, int item_count, int page_size) {
  // Rounds up, so a part-filled last page counts: 101 items at 50 a page give (101 + 49) / 50 = 3.
  // A page size of 0, when no cell fits the window, must not reach the division.
  const int pages =
      (item_count <= 0 || page_size <= 0) ? 0 : (item_count + page_size - 1) / page_size;
  // The page is 0-based inside the program and 1-based on screen, so an empty list reads "Page 1
  // of 0".
  return QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages);
}

ShotBox::ShotBox(ShotBoxServices& services, ShotBoxView& view)
    : s_(services), view_(view), transport_(services) {
  // The intervals are set before Load(), which starts timers.
  for (int t = 0; t < kTimerCount; ++t) timers_[static_cast<size_t>(t)].SetInterval(kIntervals[t]);
  Load();
}

// Continuations and Tick() watch this flag, so a copy still held elsewhere reads false once the
// window is gone.
ShotBox::~ShotBox() { *alive_ = false; }

// --- Helpers -------------------------------------------------------------------------------------

std::int64_t ShotBox::Now() const { return s_.clock.MonotonicMs(); }

int ShotBox::Panel() const {
  const int p = s_.bindings.ShotBoxProgramSelect;
  // A selection outside 1..4 reads as panel 1, so the result can index the per-panel tables
  // directly.
  return p >= 1 && p <= kPanelCount ? p : 1;
}

int ShotBox::Channel() const {
  const int c = s_.bindings.ShotBoxProgramChannel[static_cast<size_t>(Panel())];
  // 0 stands for a panel without a channel, and a stored value outside 0..32 is read the same way.
  // Callers test for 0 before they treat the result as a channel.
  return c >= 0 && c <= 32 ? c : 0;
}

bool ShotBox::KeyLocked(int channel) const { return transport_.guard().KeyLocked(channel); }

bool ShotBox::Online(int channel) const { return transport_.guard().Online(channel); }

bool ShotBox::IsPal() const { return s_.settings.IsPal; }

std::int32_t ShotBox::OtherColor1() const {
  return static_cast<std::int32_t>(s_.settings.OtherColors[1]);
}

QString ShotBox::LoadedId(int channel) const {
  // An unusable channel gives an empty ID, which MainTick() never matches because it skips cells
  // and rows without a server ID.
  if (!serverlink::CommandGuard::ValidChannel(channel)) return {};
  return QString::fromLatin1(s_.link.LoadedId(channel));
}

QString& ShotBox::StackRequestId(int channel) {
  // Returns a reference into the shared table, so assigning to it changes the stored request. The
  // clamp keeps the index inside the table, but a channel above 32 then shares entry 32.
  return s_.loads.pending_stack_id[static_cast<size_t>(std::clamp(channel, 0, 32))];
}

QString& ShotBox::StackedIdText(int channel) {
  return s_.loads.stack_id_text[static_cast<size_t>(std::clamp(channel, 0, 32))];
}

bool ShotBox::Recording(int channel) const {
  return serverlink::CommandGuard::ValidChannel(channel) &&
         s_.link.Status()[channel].Recording == -1;
}

void ShotBox::StartIfStopped(Timer timer) {
  foundation::ClockTimer& t = timers_[static_cast<size_t>(timer)];
  // A running timer keeps its due time, so repeated presses or redraws do not keep pushing it
  // back.
  if (!t.Enabled()) t.Start(Now());
}

// --- Window --------------------------------------------------------------------------------------

void ShotBox::Load() {
  ShotBoxTables& t = s_.shot_box;
  // Panels 1 and 2 lose their marks each time the window is created.
  for (int p = 1; p <= 2; ++p) {
    t.MarkIn[static_cast<size_t>(p)] = foundation::ZeroTimecode();
    t.MarkOut[static_cast<size_t>(p)] = foundation::ZeroTimecode();
  }
  // Panels 3 and 4 keep their marks; until first taken they read as the zero time code.
  for (int p = 3; p <= kPanelCount; ++p) {
    if (t.MarkIn[static_cast<size_t>(p)].isEmpty())
      t.MarkIn[static_cast<size_t>(p)] = foundation::ZeroTimecode();
    if (t.MarkOut[static_cast<size_t>(p)].isEmpty())
      t.MarkOut[static_cast<size_t>(p)] = foundation::ZeroTimecode();
  }
  ApplyEnabledLook(false);
  s_.bindings.ShotBoxProgramSelect = 1;
  t.PanelList[1] = 1;
  RefreshShotBoxPlaylist();
  hovered_ = -1;
  // The remaining four timers start on demand: the playlist blink with playlist mode, the others
  // when a button or a delayed play needs them.
  for (const Timer timer :
       {kStartTimer, kPiconTimer, kAutoTimer, kMainTimer, kWarningTimer, kProgTimer}) {
    timers_[timer].Start(Now());
  }
}

void ShotBox::FillChannelCombo() {
  look_.channel_items = transport_.ChannelChoices();
  // No channel has index -1, so the next comparison in ShowShotBoxModeButtons() finds a difference
  // and selects the panel's channel again.
  look_.channel_index = -1;
}

void ShotBox::Start() {
  look_.caption = text::kCaption;
  FillChannelCombo();
  ShowShotBoxModeButtons();
  // Stopped only after the mode buttons are shown. That call can reach ChooseChannel(), which
  // takes a running start timer as the sign of start-up and then leaves the knob's device and
  // banner alone.
  timers_[kStartTimer].Stop();
  view_.ShowLook();
}

void ShotBox::Activate() {
  s_.tables.ShotBoxOpen = -1;
  s_.bindings.ShotBoxWindowOpen = true;
  s_.shot_box.Active = -1;
  s_.main_window.SetFocusControlMenuVisible(true);
  s_.knob.WindowNumber = 0;
  const int ch = Channel();
  // The knob follows the selected panel when the window comes to the front; a panel without a
  // channel leaves the knob's device as it was.
  if (ch > 0) s_.joins.SelectKnobDevice(1, ch);
  if (s_.joins.update_file_menu) s_.joins.update_file_menu(true);
}

void ShotBox::Deactivate() {
  s_.shot_box.Active = 0;
  s_.main_window.SetFocusControlMenuVisible(false);
  s_.joins.ShowKnobIdleBanner();
  if (s_.joins.update_file_menu) s_.joins.update_file_menu(false);
}

void ShotBox::Unload() {
  // A second call must do nothing, as the shared flags may by then belong to a newer window.
  if (!*alive_) return;
  s_.tables.ShotBoxOpen = 0;
  s_.bindings.ShotBoxWindowOpen = false;
  s_.shot_box.Active = 0;
  // Clears the channel of each panel, not just the selected one, so a window opened later starts
  // with its panels disabled.
  s_.bindings.ShotBoxProgramChannel.fill(0);
  if (s_.joins.update_file_menu) s_.joins.update_file_menu(false);
  for (foundation::ClockTimer& t : timers_) t.Stop();
  *alive_ = false;
}

void ShotBox::Resize(int picon_columns, int picon_rows, int playlist_rows) {
  for (int n = 0; n < kCellCount; ++n) {
    // Cells are numbered row by row, ten to a row: cell 23 is column 3 of row 2, both counted from
    // 0, and shows when at least 4 columns and 3 rows fit.
    look_.cells[static_cast<size_t>(n)].visible = n % 10 < picon_columns && n / 10 < picon_rows;
  }
  visible_rows_ = std::clamp(playlist_rows, 0, kRowCount);
  // The visible flags decide the page size, so the grid is rebuilt after they are set.
  RebuildShotBox();
  RefreshShotBoxPlaylist();
}

void ShotBox::SelectPanel(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  s_.bindings.ShotBoxProgramSelect = static_cast<std::int16_t>(panel);
  // Also brings the new panel's channel, list, marks and modes into look_.
  ShowShotBoxModeButtons();
  RefreshShotBoxPlaylist();
  view_.ShowLook();
}

void ShotBox::ChooseChannel(int k) {
  if (k < 0 || k > 32) return;
  // Set before anything else so that ShowShotBoxModeButtons() sees the combo and the table agree
  // and does not choose the channel again.
  look_.channel_index = k;
  s_.bindings.ShotBoxProgramChannel[static_cast<size_t>(Panel())] = static_cast<std::int16_t>(k);
  const bool starting = timers_[kStartTimer].Enabled();
  // Without a channel there is no clip to ask the link about, so the knob goes back to its idle
  // banner.
  if (k == 0) {
    look_.key_lamp = colour::kDarkGrey;
    s_.knob.WindowNumber = 0;
    if (!starting) s_.joins.ShowKnobIdleBanner();
    return;
  }
  look_.key_lamp = KeyLocked(k) ? colour::kRed : colour::kDarkGrey;
  transport_.RequestClipInfo(k);
  s_.knob.WindowNumber = 0;
  if (!starting) s_.joins.SelectKnobDevice(1, k);
}

void ShotBox::ClickMode(int mode) {
  const size_t p = static_cast<size_t>(Panel());
  ShotBoxTables& t = s_.shot_box;
  // The two cue modes are also stored in PanelCueMode, which is what a second press on the
  // playlist button returns to. From cue-and-play (1), the first playlist press gives mode 2 and
  // the next gives 1 again.
  if (mode == kModeCue || mode == kModeCueAndPlay) {
    t.PanelMode[p] = static_cast<std::uint8_t>(mode);
    t.PanelCueMode[p] = static_cast<std::uint8_t>(mode);
  } else if (mode == kModePlaylist) {
    t.PanelMode[p] =
        t.PanelMode[p] == kModePlaylist ? t.PanelCueMode[p] : std::uint8_t{kModePlaylist};
  } else {
    return;
  }
  ShowShotBoxModeButtons();
  view_.ShowLook();
}

void ShotBox::ShowShotBoxModeButtons() {
  const int p = Panel();
  ShotBoxTables& t = s_.shot_box;
  for (int n = 1; n <= kPanelCount; ++n) {
    look_.panel_pictures[static_cast<size_t>(n)] = n == p ? picture::kPanelOn : picture::kPanelOff;
  }
  // Each list button has an odd picture when off and the next even one when on: list 3 shows 5 or
  // 6.
  for (int i = 1; i <= 5; ++i) look_.list_pictures[static_cast<size_t>(i)] = 2 * i - 1;
  std::int16_t& list = t.PanelList[static_cast<size_t>(p)];
  // list is a reference, so an out-of-range choice is corrected in the shared table too, not just
  // on screen.
  if (list < 1 || list > 5) list = 1;
  look_.list_pictures[static_cast<size_t>(list)] = 2 * list;
  // Each mode button lights by adding 1 to its off picture: 29/30 for cue, 31/32 for cue and play,
  // 33/34 for playlist. An unknown mode leaves the pictures and the blink timer as they are.
  switch (t.PanelMode[static_cast<size_t>(p)]) {
    case kModeCue:
      look_.mode_pictures = {30, 31, 33};
      timers_[kPlaylistTimer].Stop();
      break;
    case kModeCueAndPlay:
      look_.mode_pictures = {29, 32, 33};
      timers_[kPlaylistTimer].Stop();
      break;
    case kModePlaylist:
      look_.mode_pictures = {29, 31, 34};
      // This runs on many redraws; starting the timer only when stopped keeps the blink regular.
      StartIfStopped(kPlaylistTimer);
      break;
    default:
      break;
  }
  look_.auto_picture =
      t.PanelAutoAdvance[static_cast<size_t>(p)] == -1 ? picture::kAutoOn : picture::kAutoOff;
  const int channel = s_.bindings.ShotBoxProgramChannel[static_cast<size_t>(p)];
  // The program's choice in the combo counts as the operator's when the selection changes.
  if (channel != look_.channel_index) ChooseChannel(channel);
  look_.mark_in = t.MarkIn[static_cast<size_t>(p)];
  look_.mark_out = t.MarkOut[static_cast<size_t>(p)];
}

// --- Grid ----------------------------------------------------------------------------------------

void ShotBox::RebuildShotBox() {
  mediadb::CatalogueViewState& views = s_.views.state();
  const std::vector<int32_t>& records = s_.catalogue.BuildFilteredRecordList(
      kShotBoxSlot, views.filter_slots[kShotBoxSlot], views.sort_field, views.ascending);
  const int n = static_cast<int>(records.size());
  look_.count_text = n == 1 ? QStringLiteral("1 ID") : QStringLiteral("%1 ID's").arg(n);
  ShotBoxTables& t = s_.shot_box;
  int shown = 0;
  for (int i = 0; i < kCellCount; ++i) shown += look_.cells[static_cast<size_t>(i)].visible;
  // The page size is the number of cells that fit, so the same page number can show other clips
  // after a resize.
  t.PageSize = static_cast<std::int16_t>(shown);
  const int size = t.PageSize;
  // Steps back from pages that start past the end of the list. With 45 clips at 20 a page, page 3
  // would start at 60 and falls back to 2, which starts at 40. PageDown() relies on this to stop
  // at the last page. An empty list ends on page 0.
  int page = std::max<int>(t.Page, 0);
  while (page > 0 && page * size >= n) --page;
  t.Page = static_cast<std::int16_t>(page);
  look_.page_text = FormatPiconPageText(page, n, size);
  int position = page * size;  // 0-based list position of the next visible cell
  for (PiconCell& cell : look_.cells) {
    if (!cell.visible) continue;
    // From here position is 1-based, hence the - 1 when the record is read.
    ++position;
    if (position > n) {
      // Cells past the end of the list are emptied, but they must keep their visible flag: it
      // describes the window's size, and the next rebuild counts it for the page size.
      const bool visible = cell.visible;
      cell = PiconCell{};
      cell.visible = visible;
      continue;
    }
    const mediadb::CatalogueRecord& r =
        s_.catalogue.record(records[static_cast<size_t>(position - 1)]);
    cell.server_id = Trimmed(r.SHORTID);
    cell.caption = Trimmed(r.CODE);
    cell.description = Trimmed(r.DESCRIPTION);
    cell.duration = Trimmed(r.DUR);
    cell.tooltip = cell.caption + QStringLiteral(" / ") + cell.duration;
    const auto flags = static_cast<quint32>(r.ATTRIBUTES);
    // Both bits must be set; one of them alone does not mark the clip as recording.
    cell.recording = (flags & 0x0C00) == 0x0C00;
    // A clip of one frame or none gets the short-clip picture. This is shown when the picon file
    // gives no picture.
    cell.placeholder = foundation::TimecodeToFrameCount(IsPal(), cell.duration) > 1
                           ? picture::kClipPicture
                           : picture::kShortClipPicture;
    // The grid starts on frame A; AnimateTick() steps the hovered cell through the others.
    cell.picture = s_.picons.Frame(cell.server_id, u'A');
  }
  view_.ShowLook();
}

void ShotBox::PageUp() {
  ShotBoxTables& t = s_.shot_box;
  t.Page = static_cast<std::int16_t>(std::max(t.Page - 1, 0));
  // The pressed picture is the normal one plus 1. It is set before the rebuild because the rebuild
  // paints; ButTick() puts the normal one back.
  look_.page_up_picture = picture::kPageUp + 1;
  RebuildShotBox();
  StartBut();
}

void ShotBox::PageDown() {
  ShotBoxTables& t = s_.shot_box;
  // May go one past the last page; the rebuild corrects it.
  t.Page = static_cast<std::int16_t>(t.Page + 1);
  look_.page_down_picture = picture::kPageDown + 1;
  RebuildShotBox();
  StartBut();
}

void ShotBox::Hover(int cell) { hovered_ = cell >= 0 && cell < kCellCount ? cell : -1; }

void ShotBox::ClickTreeNode(const QString& key, const QString& node_text, bool shown_chosen) {
  s_.shot_box.Page = 0;
  // The views rebuild the grid on its first page through the shot box's seam.
  s_.views.ApplyCatalogueTreeNode(mediadb::CatalogueTreeWindow::kShotBox, kShotBoxSlot, key,
                                  node_text, shown_chosen);
}

void ShotBox::SearchFocus(bool focused) {
  search_focused_ = focused;
  // Gaining the focus applies the stored search again from the first page, so the grid matches the
  // text in the box.
  if (focused) SearchTextChanged(s_.views.search_text());
}

void ShotBox::SearchTextChanged(const QString& text) {
  QString& search = s_.views.search_text();
  // text may be this very string, as when SearchFocus() passes it in; assigning it to itself
  // leaves it unchanged.
  search = text;
  s_.shot_box.Page = 0;
  s_.views.ApplyCatalogueSearch(search, kShotBoxSlot);
}

void ShotBox::SearchKeyStroke(const QString& text) {
  const QString t = text.trimmed();
  // Keeps one history entry for a word typed letter by letter: "ne", "new" and "news" end as the
  // single entry "news". Typing "ne" afterwards changes nothing, since a longer entry already
  // begins with it. The first related entry decides, and case and outer spaces are ignored.
  for (QString& entry : look_.search_history) {
    const QString e = entry.trimmed();
    if (e.size() == t.size() && e.compare(t, Qt::CaseInsensitive) == 0) return;
    if (e.size() > t.size() && e.startsWith(t, Qt::CaseInsensitive)) return;
    if (e.size() < t.size() && t.startsWith(e, Qt::CaseInsensitive)) {
      entry = t;
      return;
    }
  }
  look_.search_history << text;
}

void ShotBox::AnimateTick() {
  if (hovered_ < 0) return;
  PiconCell& cell = look_.cells[static_cast<size_t>(hovered_)];
  // Empty cells and server IDs that are not 8 characters long are not animated.
  if (cell.server_id.size() != 8) return;
  QChar frame = u'A';
  // frame_step_ holds the step for the next tick, so the pictures run A, B, C, D and then A again.
  // It is not reset on hover: moving to another picon carries on from the current step.
  if (frame_step_ <= 1) {
    frame_step_ = 2;
  } else if (frame_step_ == 2) {
    frame = u'B';
    frame_step_ = 3;
  } else if (frame_step_ == 3) {
    frame = u'C';
    frame_step_ = 4;
  } else {
    frame = u'D';
    frame_step_ = 1;
  }
  cell.placeholder = foundation::TimecodeToFrameCount(IsPal(), cell.duration) > 1
                         ? picture::kClipPicture
                         : picture::kShortClipPicture;
  if (cell.recording) {
    cell.placeholder = picture::kRecordingPicture;
    // Sends a recording clip back to frame A after B, so it alternates between those two. Coming
    // from another picon at step 3 or 4, it can show C or D once first.
    if (frame_step_ > 2) frame_step_ = 1;
  }
  cell.picture = s_.picons.Frame(cell.server_id, frame);
  view_.ShowLook();
}

// --- What the link writes ------------------------------------------------------------------------

void ShotBox::SetLinkLabel(serverlink::ViewLabel label, const QString& text) {
  switch (label) {
    case serverlink::ViewLabel::kId:
      look_.id = text;
      break;
    case serverlink::ViewLabel::kDescription:
      look_.description = text;
      break;
    case serverlink::ViewLabel::kSom:
      look_.som = text;
      break;
    case serverlink::ViewLabel::kEom:
      look_.eom = text;
      break;
    case serverlink::ViewLabel::kDuration:
      look_.duration = text;
      break;
    case serverlink::ViewLabel::kDurRem:
      // This is the small position text; the large digits come through SetTimecodeDisplay().
      look_.position = text;
      break;
    default:
      // Labels the shot box does not show cause no repaint.
      return;
  }
  view_.ShowLook();
}

void ShotBox::SetTimecodeDisplay(const QString& remaining) {
  look_.remaining = remaining;
  view_.ShowLook();
}

void ShotBox::ShowShotBoxChannelStatus(int channel) {
  if (!serverlink::CommandGuard::ValidChannel(channel)) return;
  const serverlink::ChannelStatusRecord& st = s_.link.Status()[channel];
  look_.stop_picture = st.Stopped == -1 ? picture::kStop + 1 : picture::kStop;
  look_.play_picture = st.Playing == -1 ? picture::kPlay + 1 : picture::kPlay;
  look_.pause_picture = st.Still != -1 ? picture::kPause : picture::kPause + 1;
  if (st.Stacked == -1) {
    look_.auto_visible = true;
  } else {
    look_.auto_visible = false;
    // Once nothing is stacked the ID has to go too, or MainTick() would keep the clip yellow and
    // WarningTick() would keep showing its ID.
    StackedIdText(channel).clear();
  }
  const int loop = s_.bindings.ChannelLoop[static_cast<size_t>(channel)] == -1 ? picture::kLoop + 1
                                                                               : picture::kLoop;
  if (look_.loop_picture != loop) look_.loop_picture = loop;
  view_.ShowLook();
}

void ShotBox::DrawShotBoxMeters(int count, const std::array<std::int16_t, 9>& levels) {
  // The peaks live in the shared tables, so they carry over when the window is closed and opened
  // again.
  view_.PaintMeter(s_.shot_box.meter_peaks.Paint(1, count, levels));
}

// --- Timers --------------------------------------------------------------------------------------

std::int64_t ShotBox::NextDueMs() const { return foundation::NextDueOf(timers_); }

void ShotBox::Tick() {
  // A handler can close the window during this loop. Unload() then sets the flag to false, and
  // timers still due in the same tick are skipped. The weak pointer lets the test run without
  // reading the member.
  const std::weak_ptr<bool> alive = alive_;
  foundation::TickDueTimers(timers_, Now(), [&](int timer) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    switch (timer) {
      case kStartTimer:
        Start();
        break;
      case kPiconTimer:
        AnimateTick();
        break;
      case kAutoTimer:
        AutoTick();
        break;
      case kPlaylistTimer:
        PlaylistBlinkTick();
        break;
      case kMainTimer:
        MainTick();
        break;
      case kWarningTimer:
        WarningTick();
        break;
      case kProgTimer:
        ProgTick();
        break;
      case kPlayTimer:
        PlayTick();
        break;
      case kButTimer:
        ButTick();
        break;
      case kContButTimer:
        ContButTick();
        break;
      default:
        break;
    }
  });
}

void ShotBox::PlaylistBlinkTick() {
  int& picture = look_.mode_pictures[2];
  picture = picture == picture::kModePlaylistOff ? picture::kModePlaylistOff + 1
                                                 : picture::kModePlaylistOff;
  view_.ShowLook();
}

void ShotBox::MainTick() {
  const int ch = Channel();
  // Loaded clips are matched by server ID but stacked ones by clip code, which is the cell's
  // caption and the row's id.
  const QString loaded = LoadedId(ch);
  const QString stacked = ch > 0 ? StackedIdText(ch) : QString();
  bool changed = false;
  for (PiconCell& cell : look_.cells) {
    std::int32_t wanted = colour::kGrey;
    // The test for an empty ID keeps blank cells from matching a channel with nothing loaded. When
    // a clip is both loaded and stacked, green wins.
    if (!cell.server_id.isEmpty() && cell.server_id == loaded) {
      wanted = colour::kGreen;
    } else if (!cell.caption.isEmpty() && cell.caption == stacked) {
      wanted = colour::kYellow;
    }
    if (cell.back_colour != wanted) {
      cell.back_colour = wanted;
      changed = true;
    }
  }
  // Working copies, cleared at the first unplayed match so that one row is marked when a clip is
  // listed more than once. If the clip is in rows 2 and 5 and row 2 has been played, row 2 stays
  // black and row 5 turns green; a further copy in row 8 gets the ordinary colour.
  QString l = loaded;
  QString s = stacked;
  const ShotBoxList& list = CurrentList();
  for (PlaylistRow& row : look_.rows) {
    // A row without an entry number reads as 0, and the clamp keeps larger values inside the list.
    const int e = std::clamp(row.entry.toInt(), 0, kLastEntry);
    const bool played = list[static_cast<size_t>(e)].Played == -1;
    std::int32_t c = colour::kBlack;
    if (!row.server_id.isEmpty() && row.server_id == l) {
      if (!played) {
        c = colour::kGreen;
        l.clear();
      }
    } else {
      if (!row.server_id.isEmpty()) c = row.id.isEmpty() ? colour::kBlack : colour::kLightBlue;
      if (!row.id.isEmpty() && row.id == s) {
        if (!played) {
          c = colour::kYellow;
          s.clear();
        } else {
          c = colour::kBlack;
        }
      }
    }
    // Played comes first, then missing, then the loaded or stacked colour: a missing clip that has
    // been played is black, not red.
    const std::int32_t frame = played                              ? colour::kBlack
                               : row.description == text::kMissing ? colour::kRed
                                                                   : c;
    if (row.border_colour != frame) {
      row.border_colour = frame;
      changed = true;
    }
  }
  // This runs every 100 ms, so an unchanged window is not painted again.
  if (changed) view_.ShowLook();
}

void ShotBox::ApplyEnabledLook(bool enabled) {
  look_.enabled_look = enabled;
  if (enabled) {
    // The digits and the key lamp are not set here; WarningTick() and ProgTick() colour them while
    // a channel is chosen.
    look_.text_colour = colour::kCyan;
    look_.id_colour = OtherColor1();
    look_.scale_colour = colour::kTeal;
    return;
  }
  look_.text_colour = colour::kDarkGrey;
  look_.id_colour = colour::kDarkGrey;
  look_.scale_colour = colour::kDarkGrey;
  look_.digit_colour = colour::kDarkGrey;
  look_.key_lamp = colour::kDarkGrey;
  // The clip texts go with the channel, so that nothing of the last clip stays on a disabled
  // panel.
  look_.id.clear();
  look_.description.clear();
  look_.stacked_id.clear();
  look_.som = look_.eom = look_.duration = look_.position = foundation::ZeroTimecode();
  look_.auto_visible = false;
}

void ShotBox::WarningTick() {
  const int ch = Channel();
  bool changed = false;
  if (ch != 0) {
    // The second test picks up a change of the colour setting while the window is open.
    if (!look_.enabled_look || look_.id_colour != OtherColor1()) {
      ApplyEnabledLook(true);
      changed = true;
    }
    const QString& r = look_.remaining;
    // Looks at hours, minutes and seconds only: "00:00:04;12" is red and "00:00:05;00" is cyan. A
    // text that is not 11 characters long is never red.
    const bool last_seconds =
        r.size() == 11 && r.left(5) == QStringLiteral("00:00") && r.mid(6, 2).toInt() < 5;
    const std::int32_t digits = last_seconds ? colour::kRed : colour::kCyan;
    if (look_.digit_colour != digits) {
      look_.digit_colour = digits;
      changed = true;
    }
    if (look_.stacked_id != StackedIdText(ch)) {
      look_.stacked_id = StackedIdText(ch);
      changed = true;
    }
  } else if (look_.enabled_look || look_.id_colour != colour::kDarkGrey) {
    ApplyEnabledLook(false);
    changed = true;
  }
  const bool blink = ch != 0 && !Online(ch);
  // Flips on each tick while the chosen channel is offline, which makes the warning blink every
  // half second; otherwise it is hidden at once.
  const bool warning = blink ? !look_.warning_visible : false;
  if (warning != look_.warning_visible) {
    look_.warning_visible = warning;
    changed = true;
  }
  if (changed) view_.ShowLook();
}

void ShotBox::ProgTick() {
  const int ch = Channel();
  // Halves go to the even neighbour: 5 % lights 4 segments, 15 % lights 14.
  const int lit = serverlink::ChannelProgressLit(s_.link, IsPal(), ch);
  bool changed = lit != look_.progress_lit;
  look_.progress_lit = lit;
  // Asking also clears the mark, so it is asked once per tick and the answer must be acted on
  // here.
  if (s_.joins.take_channel_labels_changed && s_.joins.take_channel_labels_changed()) {
    FillChannelCombo();
    // Refilling the combo dropped its selection; this restores it and asks for the clip
    // information again.
    ChooseChannel(ch);
    changed = true;
  }
  const std::int32_t lamp = KeyLocked(ch) ? colour::kRed : colour::kDarkCyan;
  if (lamp != look_.key_lamp) {
    look_.key_lamp = lamp;
    changed = true;
  }
  if (changed) view_.ShowLook();
}

// Releases the momentary buttons together, without tracking which was pressed. A second button
// pressed while the timer runs is therefore released with the first, after less than 200 ms.
void ShotBox::ButTick() {
  look_.page_up_picture = picture::kPageUp;
  look_.page_down_picture = picture::kPageDown;
  // Entry 0 is a filler, as these buttons are numbered from 1. The values repeat the defaults in
  // ShotBoxLook and have to change together with them.
  look_.list_button_pictures = {0, 15, 13, 15, 13};
  look_.delete_picture = picture::kDelete;
  look_.clear_picture = picture::kClear;
  look_.mark_in_picture = picture::kMarkIn;
  look_.mark_out_picture = picture::kMarkOut;
  look_.goto_in_picture = picture::kGotoIn;
  look_.goto_out_picture = picture::kGotoOut;
  look_.cue_list_pictures = {0, 46, 44, 50, 48};
  look_.up_pictures = {0, 15, 15, 15, 15};
  look_.down_pictures = {0, 13, 13, 13, 13};
  look_.cue_picture = picture::kCue;
  look_.mark_picture = picture::kMark;
  look_.bank_up_picture = picture::kMoveUp;
  look_.bank_down_picture = picture::kMoveDown;
  // Stopping here makes the timer a one-shot; the next press starts it again through StartBut().
  timers_[kButTimer].Stop();
  view_.ShowLook();
}

// The same release for the start and frame-step buttons, on a timer of their own so that the other
// buttons do not cut their pressed look short.
void ShotBox::ContButTick() {
  look_.start_picture = picture::kStart;
  look_.frame_back_picture = picture::kFrameBack;
  look_.frame_forward_picture = picture::kFrameForward;
  timers_[kContButTimer].Stop();
  view_.ShowLook();
}

}  // namespace shotbox
