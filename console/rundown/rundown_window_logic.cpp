/*
 * Drives one playlist window: turns operator actions and timer ticks into changes to a view model,
 * look_, and calls on the host, automation, command sender and shared tables. Load resets the look
 * and starts five timers; the first start tick then applies the playlist's default channels, and
 * Unload clears the tables and timers again. The owner must call Service, using NextDueMs to learn
 * when, since all periodic work runs from there. Channel changes, whether from the operator, the
 * start tick or a settings refresh, go through ApplyChannel, and on-line changes made by the
 * operator end in ApplyOnlineState. Panel transport work and its own timers are delegated to
 * transport_, which is loaded, serviced and unloaded along with this object.
 */
#include "console/rundown/rundown_window_logic.h"

#include <cmath>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/transport_commands.h"
#include "platform/clock.h"

namespace rundown {
namespace {

// The display value for "no time". It has the 11 characters of a full timecode, the length that
// MarkPressed and WarningTick test for.
const QString kZero = QStringLiteral("00:00:00;00");
// Sent with an explicit length of 2, so the literal's terminating zero never becomes part of the
// command.
constexpr char kClipReportCommand[] = "\xC0\x50";

// Margins the grid and the title strip keep from the window's right and bottom edges.
constexpr int kRightMargin = 190;
// For example, a window 1200 wide and 900 high with the grid at left 10, top 60 gives a grid of
// 1200 - 10 - 190 = 1000 by 900 - 60 - 590 = 250.
constexpr int kBottomMargin = 590;

// Settings hold colours as doubles. NaN, infinity, negatives and values above 0xFFFFFF become 0
// (black) before the cast, because converting an out-of-range double to an integer is undefined. A
// fraction is cut off, so 255.9 gives 255.
std::int32_t ColourNumber(double value) {
  if (!std::isfinite(value) || value < 0 || value > 0xFFFFFF) return 0;
  return static_cast<std::int32_t>(value);
}

// The leading digits of the seconds field (characters 7 and 8).
int SecondsField(const QString& text) {
  // For "00:00:07;12" the two characters from offset 6 are "07", giving 7. Text that is too short
  // or not numeric gives -1, which callers must test before comparing with a limit, as -1 would
  // pass any "less than" check.
  bool ok = false;
  const int seconds = text.mid(6, 2).toInt(&ok);
  return ok ? seconds : -1;
}

}  // namespace

// A size that would come out zero or negative is returned as 0, so the caller never gets a
// negative width or height. With grid_left 10 and a window 200 wide, 10 + 190 >= 200 and the grid
// width is 0.
ResizeGeometry ComputeResize(int window_width, int window_height, int grid_left, int grid_top,
                             int title_left) {
  ResizeGeometry g;
  g.grid_width =
      grid_left + kRightMargin >= window_width ? 0 : window_width - grid_left - kRightMargin;
  g.grid_height =
      grid_top + kBottomMargin >= window_height ? 0 : window_height - grid_top - kBottomMargin;
  g.title_width =
      title_left + kRightMargin >= window_width ? 0 : window_width - title_left - kRightMargin;
  return g;
}

// True in the last warning_seconds of a clip, ignoring frames. With a limit of 10, "00:00:09;29"
// is due and "00:00:10;00" is not; a limit of 0 is never due. The prefix test rejects anything of
// a minute or more, so a limit above 59 acts as 60.
bool EndWarningDue(const QString& remaining, int warning_seconds) {
  if (!remaining.startsWith(QStringLiteral("00:00"))) return false;
  const int seconds = SecondsField(remaining);
  return seconds >= 0 && seconds < warning_seconds;
}

// Returns true only when new stories have been imported or built, which tells WarningTick to merge
// them into the playlist. Systems 5 and 7 use a live connection if they have one and the news file
// otherwise, system 9 has no file route, and the remaining known systems are file based.
bool PollNewsLink(NewsLinkPoll& poll, int playlist, int news_system, bool linked) {
  bool wanted = linked;
  // An ended load on a connected system 7 is let through even while the link is switched off. The
  // short-circuit order means TakeKtrxLoadEnded is not called for other systems or without a
  // connection.
  if (news_system == 7 && poll.Connection(playlist) != 0 && poll.TakeKtrxLoadEnded(playlist)) {
    wanted = true;
  }
  if (!wanted) return false;
  const int connection = poll.Connection(playlist);
  const auto file_changed = [&] { return poll.NewsFileChanged(playlist); };
  const auto import = [&](int system) {
    return poll.ImportNewsFile(system, playlist, poll.NewsLinkFile(playlist));
  };
  switch (news_system) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 10:
      // The import is attempted only after a change is seen, and its own result is returned, so a
      // failed import does not lead to a merge.
      return file_changed() && import(news_system);
    case 5:
      // Connection 0 means no live link, so the file is polled instead.
      if (connection == 0) return file_changed() && import(5);
      if (!poll.INewsChanged(playlist)) return false;
      poll.BuildStoriesFromINews(playlist);
      return true;
    case 7:
      if (connection == 0) return file_changed() && import(7);
      if (!poll.KtrxChanged(playlist)) return false;
      poll.BuildStoriesFromKtrx(playlist);
      return true;
    case 9:
      if (!poll.MosChanged(playlist)) return false;
      poll.BuildStoriesFromMos(playlist);
      return true;
    default:
      return false;
  }
}

// --- The window ------------------------------------------------------------------------------

RundownWindowLogic::RundownWindowLogic(RundownWindowParts parts)
    : parts_(parts),
      transport_(PanelTransportParts{parts.playlist, parts.settings, parts.tables, parts.channels,
                                     parts.sender, parts.gpi, parts.dialogs, parts.clock,
                                     parts.fast_cue != nullptr ? *parts.fast_cue : own_fast_cue_,
                                     parts.host, *this, look_}) {
  own_speeds_.fill(50);
}

std::int64_t RundownWindowLogic::Now() const { return parts_.clock.MonotonicMs(); }

bool RundownWindowLogic::IsPal() const { return parts_.settings.IsPal; }

// The playlist number indexes the settings directly, with no offset.
const QString& RundownWindowLogic::Label() const {
  return parts_.settings.PlaylistSettings[static_cast<std::size_t>(parts_.playlist)].Label;
}

// A label of "A" and a file called "news" give "(A) news". Once Unload has cleared the file name,
// just "(A) " is left.
QString RundownWindowLogic::Caption() const {
  return QStringLiteral("(") + Label() + QStringLiteral(") ") +
         parts_.tables.PlaylistFileName[static_cast<std::size_t>(parts_.playlist)];
}

void RundownWindowLogic::SetTimerRunning(foundation::ClockTimer& timer, bool running) {
  if (running) {
    timer.Start(Now());
  } else {
    timer.Stop();
  }
}

// Puts the window in its off-line, dimmed state. Channels are not chosen here: that waits for
// StartTick, so until the start timer fires the look has no channel entries.
void RundownWindowLogic::Load() {
  // Assigned in place, so look_ stays the same object that the constructor handed to transport_.
  // It must come before the dimming below, which fills in the fresh look.
  look_ = RundownWindowLook{};
  look_.online_picture = kPictureOnLineDark;
  look_.offline_picture = kPictureOffLineLit;
  look_.gpi_boxes_visible = parts_.settings.TallyButtonsEnabled;
  look_.id_font_name = parts_.settings.FontNames[1];
  look_.id_font_size = parts_.settings.FontSizes[1];
  look_.id_font_bold = parts_.settings.FontBold[1];
  look_.id_font_italic = parts_.settings.FontItalic[1];
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) DimPanel(panel);
  parts_.host.ApplyGridLayout();
  parts_.tables.TimecodeEntryText = foundation::ZeroTimecode();

  const std::int64_t now = Now();
  // Drops whatever was still running from an earlier load. The timers not started here, such as
  // beep, resize and tally, wait until something asks for them.
  timers_ = Timers{};
  for (auto* timer :
       {&timers_.start, &timers_.main, &timers_.on_off_line, &timers_.prog, &timers_.warning}) {
    timer->Start(now);
  }
  transport_.Load();
}

// Returns the new geometry at once but leaves the grid redraw to the one-shot resize timer. A
// further resize starts that timer again, so a run of resizes ends in a redraw after the last one.
ResizeGeometry RundownWindowLogic::Resize(int window_width, int window_height, int grid_left,
                                          int grid_top, int title_left) {
  timers_.resize.Start(Now());
  return ComputeResize(window_width, window_height, grid_left, grid_top, title_left);
}

void RundownWindowLogic::StartHome() { timers_.home.Start(Now()); }

// Makes this the window that menus, file commands and the knob act on. The shared flags use -1 for
// true and 0 for false, and other code here compares with -1 exactly.
void RundownWindowLogic::Activate() {
  const int n = parts_.playlist;
  RundownWindowTables& t = parts_.tables;
  t.PlaylistWindowActive[static_cast<std::size_t>(n)] = -1;
  t.FilePlaylist = static_cast<std::int16_t>(n);
  t.ActiveWindowKind = static_cast<std::int16_t>(n);
  parts_.host.UpdateFileMenu(n);
  look_.caption = Caption();
  parts_.host.SetFocusControlMenuVisible(true);
  parts_.host.ClearKnobWindow();
  // The knob channel is remembered across loss of focus, so coming back to the window selects the
  // same device again. 0 means that none has been chosen yet.
  if (knob_channel_ > 0) parts_.host.SelectKnobDevice(knob_channel_);
  parts_.host.WriteRundownLog(n, 0, QStringLiteral("playlist form has focus"));
}

// Undoes Activate's shared state, with 0 standing for "no playlist". FilePlaylist and
// knob_channel_ keep their values.
void RundownWindowLogic::Deactivate() {
  const int n = parts_.playlist;
  RundownWindowTables& t = parts_.tables;
  t.ActiveWindowKind = 0;
  parts_.host.UpdateFileMenu(0);
  t.PlaylistWindowActive[static_cast<std::size_t>(n)] = 0;
  parts_.host.SetFocusControlMenuVisible(false);
  parts_.host.ShowKnobIdleBanner();
  parts_.host.WriteRundownLog(n, 0, QStringLiteral("playlist form has lost focus"));
}

// The answer arrives through a callback, so the caller must wait for close to be called instead of
// relying on the return. Each answer path calls close once, and Unload has already run whenever it
// passes true.
void RundownWindowLogic::QueryClose(std::function<void(bool close)> close) {
  station::MessageSpec desc;
  desc.title = QStringLiteral("Save Playlist");
  desc.text = QStringLiteral("Would you like to save this playlist (") + Label() +
              QStringLiteral(") before you close it?");
  desc.icon = station::BoxIcon::kWarning;
  desc.buttons = station::BoxButtons::kYesNoCancel;
  desc.default_answer = station::BoxAnswer::kNo;
  // Cancel (and Escape) takes the close back: the window keeps its rows and on-line state.
  parts_.dialogs.ShowMessage(desc, [this, close](station::BoxAnswer answer) {
    if (answer == station::BoxAnswer::kNo) {
      Unload();
      close(true);
      return;
    }
    if (answer != station::BoxAnswer::kYes) {
      close(false);
      return;
    }
    // FilePlaylist follows the window last activated, so it is pointed back at this playlist
    // before the save starts.
    parts_.tables.FilePlaylist = static_cast<std::int16_t>(parts_.playlist);
    // A save that was cancelled or failed keeps the window and its rows, so nothing is lost.
    parts_.host.SavePlaylist(parts_.playlist, [this, close](bool written) {
      if (written) Unload();
      close(written);
    });
  });
}

// Releases everything this playlist holds in the shared tables. It clears the on-line flag
// directly, so unlike SwitchOffline it needs no operator privilege and writes no activity log
// entry.
void RundownWindowLogic::Unload() {
  const int n = parts_.playlist;
  const auto p = static_cast<std::size_t>(n);
  RundownWindowTables& t = parts_.tables;
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    // Channel 0 marks a disabled panel and row -1 marks no current row.
    t.PanelChannel[p][static_cast<std::size_t>(panel)] = 0;
    t.PanelCurrentRow[p][static_cast<std::size_t>(panel)] = -1;
  }
  t.PlaylistWindowOpen[p] = 0;
  t.PlaylistOnline[p] = 0;
  t.PlaylistWindowActive[p] = 0;
  ClearPlaylist(parts_.rows, n);
  parts_.host.ResetNewsLinkStatuses(n);
  t.PlaylistFileName[p].clear();
  t.ActiveWindowKind = 0;
  parts_.host.UpdateFileMenu(0);
  // Default timers are stopped, so a later Service call finds nothing of this window's due.
  timers_ = Timers{};
  transport_.Unload();
}

// --- On line ---------------------------------------------------------------------------------

void RundownWindowLogic::SwitchOnline() {
  // Going on line takes three gates in turn: operator privilege, not being on line already, and no
  // server channel shared with another on-line playlist. Only then is the cue question asked.
  if (!parts_.host.OperatorPrivilege()) return;
  const int n = parts_.playlist;
  RundownWindowTables& t = parts_.tables;
  if (t.Online(n)) {
    parts_.dialogs.ShowMessage({QStringLiteral("On-Line Warning"),
                                QStringLiteral("This playlist is already On-Line."),
                                station::BoxIcon::kWarning});
    return;
  }
  bool conflict = false;
  for (int other = 1; other <= 4 && !conflict; ++other) {
    // A playlist must be both open and on line to conflict. An off-line list may name the same
    // channels, since the check runs again when that list is switched on.
    if (other == n || t.PlaylistWindowOpen[static_cast<std::size_t>(other)] != -1 ||
        t.PlaylistOnline[static_cast<std::size_t>(other)] != -1) {
      continue;
    }
    for (int j = kFirstPanel; j <= kLastPanel && !conflict; ++j) {
      const int mine = t.Channel(n, j);
      // Disabled panels hold 0 and must be skipped, or two lists that each have an unused panel
      // would appear to clash. Channels 3, 0, 0, 0 here against 5, 3, 0, 0 on another list
      // conflict through channel 3 alone.
      if (mine <= 0) continue;
      for (int k = kFirstPanel; k <= kLastPanel; ++k) {
        if (t.Channel(other, k) == mine) conflict = true;
      }
    }
  }
  if (conflict) {
    parts_.dialogs.ShowMessage(
        {QStringLiteral("Server Channel Conflict"),
         QStringLiteral("The server channels on this playlist conflict with server channels on "
                        "another playlist.  Either turn the other list off-line or change the "
                        "server channels on this list."),
         station::BoxIcon::kWarning});
    return;
  }
  station::MessageSpec desc{
      QStringLiteral("Warning to Cue Event(s)"),
      QStringLiteral("Warning!!!  You are about to turn this playlist On-Line.  Would you like the "
                     "system to cue the first available event(s) on the play list?"),
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo};
  // The question is about cueing, not about going on line: any answer puts the playlist on line,
  // and only Yes also cues. The flag is set first because ApplyOnlineState reads it to decide
  // which state to draw.
  parts_.dialogs.ShowMessage(desc, [this](station::BoxAnswer answer) {
    parts_.tables.PlaylistOnline[static_cast<std::size_t>(parts_.playlist)] = -1;
    ApplyOnlineState(answer == station::BoxAnswer::kYes);
  });
}

// Does nothing if the list is already off line, so no second log entry is written.
void RundownWindowLogic::SwitchOffline() {
  if (!parts_.host.OperatorPrivilege()) return;
  const auto p = static_cast<std::size_t>(parts_.playlist);
  if (parts_.tables.PlaylistOnline[p] == 0) return;
  parts_.tables.PlaylistOnline[p] = 0;
  ApplyOnlineState(false);
}

// Brings the pictures, panel headers and activity log in line with the flag the caller has just
// set. The cue argument has no effect when the playlist is off line.
void RundownWindowLogic::ApplyOnlineState(bool cue) {
  const int n = parts_.playlist;
  if (Online()) {
    look_.online_picture = kPictureOnLineLit;
    look_.offline_picture = kPictureOffLineDark;
    for (int i = kFirstPanel; i <= kLastPanel; ++i) {
      PanelLook& panel = look_.panels[static_cast<std::size_t>(i)];
      panel.top_colour = colour::kLightGrey;
      panel.top_dur_rem_colour = colour::kLightGrey;
      const QString remaining = parts_.channels.Remaining(Channel(i)).trimmed();
      // A channel with nothing to report gives blank text, which is shown as zero time.
      panel.top_dur_rem = remaining.isEmpty() ? kZero : remaining;
      // The lists are locked while on line because SwitchOnline checks for channel conflicts only
      // at the moment of switching.
      panel.channel_list_enabled = false;
    }
    if (cue) {
      for (int i = kFirstPanel; i <= kLastPanel; ++i) {
        // Runs after all the panel headers are updated, and passes over disabled panels.
        if (Channel(i) > 0) parts_.automation.CueNextEvent(n, -1, Channel(i));
      }
    }
    parts_.host.WriteActivityLog(QStringLiteral("PlayList ") + Label() +
                                 (cue ? QStringLiteral(" turned ON-LINE with CUEING")
                                      : QStringLiteral(" turned ON-LINE with no cueing")));
    return;
  }
  look_.online_picture = kPictureOnLineDark;
  look_.offline_picture = kPictureOffLineLit;
  parts_.host.WriteActivityLog(QStringLiteral("PlayList ") + Label() +
                               QStringLiteral(" turned OFF-LINE"));
  for (int i = kFirstPanel; i <= kLastPanel; ++i) {
    PanelLook& panel = look_.panels[static_cast<std::size_t>(i)];
    panel.top_colour = colour::kDarkGrey;
    panel.top_dur_rem_colour = colour::kDarkGrey;
    panel.top_dur_rem = kZero;
    panel.channel_list_enabled = true;
  }
}

// --- Panels ----------------------------------------------------------------------------------

void RundownWindowLogic::DurRemUpdate(int panel, const QString& text) {
  // Off line the header keeps the zero time set by ApplyOnlineState or DimPanel, whatever the
  // caller reports.
  if (panel < kFirstPanel || panel > kLastPanel || !Online()) return;
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  look.top_dur_rem = text;
  const int warning =
      parts_.settings.PlaylistSettings[static_cast<std::size_t>(parts_.playlist)].EndWarning;
  if (EndWarningDue(text, warning)) {
    const int ch = Channel(panel);
    // The red colour doubles as a latch, so the warning sounds once per approach to the end. With
    // a limit of 10, "00:00:09;29" turns the header red and beeps, and "00:00:08;00" finds it red
    // already and stays silent. Time back above the limit restores light grey and so arms the
    // warning again.
    if (parts_.channels.Playing(ch) && !parts_.channels.Recording(ch) &&
        look.top_dur_rem_colour != colour::kRed) {
      look.top_dur_rem_colour = colour::kRed;
      parts_.host.Beep();
      // The one-shot timer gives a second beep a moment later.
      timers_.beep.Start(Now());
    }
  } else if (look.top_dur_rem_colour != colour::kLightGrey) {
    look.top_dur_rem_colour = colour::kLightGrey;
  }
}

void RundownWindowLogic::SetPanelLabel(int panel, int which, const QString& text) {
  if (panel < kFirstPanel || panel > kLastPanel) return;
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  // The order of this array is the contract for which: 0 is the clip id and 5 the remaining
  // duration.
  QString* fields[] = {&look.id,  &look.description, &look.som,
                       &look.eom, &look.duration,    &look.dur_rem};
  if (which < 0 || which >= 6) return;
  // A new clip on the panel: its mark starts again.
  if (which == 0 && look.id != text) look.mark = kZero;
  *fields[which] = text;
}

void RundownWindowLogic::ChooseChannel(int panel, int index) {
  ApplyChannel(panel, index, /*knob=*/true);
}

// The one path by which a panel gets its channel: it updates the table, the look, the transport
// and the knob, and asks the server for a clip report. knob is false from StartTick, which picks
// the knob channel itself after all panels are set.
void RundownWindowLogic::ApplyChannel(int panel, int index, bool knob) {
  if (panel < kFirstPanel || panel > kLastPanel) return;
  // The list index is the channel number, because FillChannelLists puts "Disabled" at 0. An index
  // out of range, such as -1 for no selection, disables the panel.
  const int ch = index >= 0 && index <= kLastChannel ? index : 0;
  const int n = parts_.playlist;
  // Written before ChannelChosen and RefreshGrid are called, so code that reads the table from
  // there finds the new channel.
  parts_.tables.PanelChannel[static_cast<std::size_t>(n)][static_cast<std::size_t>(panel)] =
      static_cast<std::int16_t>(ch);
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  look.channel_index = ch;
  // Null for a disabled panel, so slot 0 of the settings is never used and the label, lamp and
  // frame fall back to defaults.
  const foundation::ServerChannelSettings* settings =
      ch >= 1 ? &parts_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)] : nullptr;
  look.top_label = settings ? settings->Label : QString();
  look.gang_label = look.top_label;
  // The earlier request is forgotten before a new report is asked for below. Channel 0 gets no
  // report command.
  parts_.channels.ForgetClipInfoRequest(ch);
  look.key_lamp = settings && settings->KeyLock ? colour::kRed : colour::kDarkCyan;
  if (ch > 0) {
    const QByteArray report(kClipReportCommand, 2);
    parts_.sender.SendChannelCommand(ch, report, 0, false);
    parts_.sender.SendListChannelCommand(ch, report, 0, false, false);
  }
  look.gang_checked = ch > 0;
  transport_.ChannelChosen(panel);
  look.inner_frame = settings ? ColourNumber(settings->BackgroundColor) : 0;
  parts_.host.RefreshGrid(true, false);
  if (knob && parts_.host.CueFocusEnabled()) {
    parts_.host.ClearKnobWindow();
    // While the start timer is pending the panels have not had their default channels yet, so a
    // choice does not claim the knob.
    if (!timers_.start.Enabled() && ch > 0) {
      knob_channel_ = ch;
      parts_.host.SelectKnobDevice(ch);
    }
  }
  parts_.host.WriteRundownLog(n, ch,
                              QStringLiteral("operator changed position ") +
                                  QString::number(panel) +
                                  QStringLiteral(" on this playlist to the server indicated"));
}

// The left button copies the channel's current timecode into the mark; any other button resets it.
void RundownWindowLogic::MarkPressed(int panel, bool left_button) {
  if (panel < kFirstPanel || panel > kLastPanel) return;
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  if (!left_button) {
    look.mark = kZero;
    return;
  }
  const QString tc = parts_.channels.CurrentTimecode(Channel(panel));
  // Only a full 11-character timecode is accepted, so a channel that reports blank or partial text
  // leaves the old mark standing.
  if (tc.size() == 11) look.mark = tc;
}

void RundownWindowLogic::TopLabelClicked(int panel) {
  if (panel >= kFirstPanel && panel <= kLastPanel) GiveKnob(Channel(panel), false);
}

// The play argument picks which of two host options must be on for the knob to move.
void RundownWindowLogic::GiveKnob(int channel, bool play) {
  if (!(play ? parts_.host.PlayFocusEnabled() : parts_.host.CueFocusEnabled())) return;
  parts_.host.ClearKnobWindow();
  // The channel that already has the knob is not selected again, though the knob window has been
  // cleared. A disabled panel's 0 leaves knob_channel_ as it was.
  if (channel >= 1 && channel != knob_channel_) {
    knob_channel_ = channel;
    parts_.host.SelectKnobDevice(channel);
  }
}

// Only records the choice. WarningTick passes the flag to PollNewsLink on its next run, and
// StartTick sets it first from the playlist's settings.
void RundownWindowLogic::NewsClicked(bool checked) {
  parts_.host.WriteRundownLog(parts_.playlist, 0,
                              checked ? QStringLiteral("operator turned NewsLink ON")
                                      : QStringLiteral("operator turned NewsLink OFF"));
  look_.news_linked = checked;
}

// Puts the current event into a chosen run and media state. k indexes the table: 4 gives kRunOnAir
// with kMediaValid, and 0 is the one entry with missing media.
void RundownWindowLogic::TestButton(int k) {
  static constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kStates = {{
      {kRunIdle, kMediaMissing2},
      {kRunIdle, kMediaValid},
      {kRunCued, kMediaValid},
      {kRunPreRoll, kMediaValid},
      {kRunOnAir, kMediaValid},
      {kRunPostRoll, kMediaValid},
      {kRunDone, kMediaValid},
  }};
  if (k < 0 || k >= static_cast<int>(kStates.size())) return;
  // Forcing a run state rolls and ends events as the automation would: operators only.
  if (!parts_.host.OperatorPrivilege()) return;
  const int row = parts_.host.CurrentEventRow();
  if (!RundownStore::ValidRow(row)) return;
  RundownEvent& event = parts_.rows.Event(parts_.playlist, row);
  // Rows not in use are left alone, so a state cannot be forced onto an empty row.
  if (event.InUse != 1) return;
  event.RunState = kStates[static_cast<std::size_t>(k)].first;
  event.MediaState = kStates[static_cast<std::size_t>(k)].second;
  // The row is marked as changed after both states are written and before the grid is redrawn.
  parts_.rows.MarkEventChanged(parts_.playlist, row);
  parts_.host.RefreshGrid(
      parts_.tables.PlaylistWindowActive[static_cast<std::size_t>(parts_.playlist)] != 0, false);
}

// Inputs count from 1. False means the click was refused and no flag was changed, so the caller
// can tell that the box does not match the input.
bool RundownWindowLogic::GpiBoxClicked(int input, bool checked) {
  if (input < 1 || input > station::kGpiHardwareInputCount) return false;
  // A box acts as a GPI input, which rolls channels: operators only.
  if (!parts_.host.OperatorPrivilege()) return false;
  parts_.gpi.GpiInputFlags[static_cast<std::size_t>(input)] = checked;
  // Handles the inputs straight away instead of leaving the new flag for a later pass.
  parts_.host.HandleGpiInputs();
  return true;
}

// Starts a repeating poll in which PlRevTick asks for the speed until StopReversePoll, Load or
// Unload ends it.
void RundownWindowLogic::StartReversePoll(int panel) {
  if (panel >= kFirstPanel && panel <= kLastPanel) {
    timers_.pl_rev[static_cast<std::size_t>(panel)].Start(Now());
  }
}

void RundownWindowLogic::StopReversePoll(int panel) {
  if (panel >= kFirstPanel && panel <= kLastPanel) {
    timers_.pl_rev[static_cast<std::size_t>(panel)].Stop();
  }
}

bool RundownWindowLogic::ReversePollRunning(int panel) const {
  return panel >= kFirstPanel && panel <= kLastPanel &&
         timers_.pl_rev[static_cast<std::size_t>(panel)].Enabled();
}

// Starts a one-shot delay after which ChaseTick sends play. It is unrelated to the label colours
// that ChaseStep moves.
void RundownWindowLogic::StartChase(int panel) {
  if (panel >= kFirstPanel && panel <= kLastPanel) {
    timers_.chase[static_cast<std::size_t>(panel)].Start(Now());
  }
}

// Starting the one-shot again counts its delay from now, so the grid takes focus after the last
// call and not the first.
void RundownWindowLogic::RestartCueFocusTimer() { timers_.cue.Start(Now()); }

void RundownWindowLogic::StartCueAll() { timers_.cue_all.Start(Now()); }

// A running timer is left alone. Starting it afresh on each call would push its tick back, and
// frequent calls could keep the frame from ever flashing.
void RundownWindowLogic::StartTallyTimer(int panel) {
  auto& timer = timers_.tally[static_cast<std::size_t>(panel)];
  if (!timer.Enabled()) timer.Start(Now());
}

// --- Timers ----------------------------------------------------------------------------------

bool RundownWindowLogic::TimerRunning(const char* name, int panel) const {
  const QString n = QString::fromLatin1(name);
  // A panel out of range reads slot 0 of the per-panel timers, which Service does not run. The
  // original panel number still goes to transport_ for names not matched here.
  const auto p = static_cast<std::size_t>(panel >= 0 && panel <= kLastPanel ? panel : 0);
  if (n == u"timeStart") return timers_.start.Enabled();
  if (n == u"timeMain") return timers_.main.Enabled();
  if (n == u"timeOnOffLine") return timers_.on_off_line.Enabled();
  if (n == u"timeProg") return timers_.prog.Enabled();
  if (n == u"timeWARNING") return timers_.warning.Enabled();
  if (n == u"timeCue") return timers_.cue.Enabled();
  if (n == u"timeBeep") return timers_.beep.Enabled();
  if (n == u"timeResize") return timers_.resize.Enabled();
  if (n == u"timeHome") return timers_.home.Enabled();
  if (n == u"timeCueAll") return timers_.cue_all.Enabled();
  if (n == u"timeDrag") return timers_.drag.Enabled();
  if (n == u"timeTally") return timers_.tally[p].Enabled();
  if (n == u"timePLREV") return timers_.pl_rev[p].Enabled();
  if (n == u"timeChase") return timers_.chase[p].Enabled();
  return transport_.TimerRunning(n, panel);
}

// The earliest due time over this window and its transport, starting from -1 for none. It must
// cover the same timers as Service: one missing here could fall due while the owner is still
// waiting for a later time.
std::int64_t RundownWindowLogic::NextDueMs() const {
  std::int64_t due = -1;
  for (const auto* timer : {&timers_.start, &timers_.main, &timers_.on_off_line, &timers_.prog,
                            &timers_.warning, &timers_.cue, &timers_.beep, &timers_.resize,
                            &timers_.home, &timers_.cue_all, &timers_.drag}) {
    due = foundation::EarlierDue(due, timer->DueMs());
  }
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    due = foundation::EarlierDue(due, timers_.tally[p].DueMs());
    due = foundation::EarlierDue(due, timers_.pl_rev[p].DueMs());
    due = foundation::EarlierDue(due, timers_.chase[p].DueMs());
  }
  return foundation::EarlierDue(due, transport_.NextDueMs());
}

void RundownWindowLogic::Service() {
  // Read once, so all timers in this pass are judged against the same moment and transport_ is
  // given the same value.
  const std::int64_t now = Now();
  // A repeating timer runs its tick once and counts its next interval from now; a one-shot
  // stops itself inside its tick.
  const auto run = [now](foundation::ClockTimer& timer, const std::function<void()>& tick) {
    if (!timer.Due(now)) return;
    // Started before the tick on purpose: a one-shot stops itself inside its tick, and starting
    // afterwards would set it going again. A pass that comes late runs the tick once and does not
    // make up missed ones.
    timer.Start(now);
    tick();
  };
  run(timers_.start, [this] { StartTick(); });
  run(timers_.main, [this] { MainTick(); });
  run(timers_.on_off_line, [this] { OnOffLineTick(); });
  run(timers_.prog, [this] { ProgTick(); });
  run(timers_.warning, [this] { WarningTick(); });
  run(timers_.cue, [this] {
    timers_.cue.Stop();
    parts_.host.GiveGridFocus();
  });
  run(timers_.beep, [this] {
    timers_.beep.Stop();
    parts_.host.Beep();
  });
  run(timers_.resize, [this] {
    timers_.resize.Stop();
    parts_.host.RefreshGrid(false, false);
  });
  run(timers_.home, [this] {
    timers_.home.Stop();
    parts_.host.SetGridTopAndCurrentRow(1);
    parts_.host.RefreshGrid(false, false);
  });
  run(timers_.cue_all, [this] { CueAllTick(); });
  run(timers_.drag, [this] { DragTick(); });
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    run(timers_.tally[p], [this, panel] { TallyTick(panel); });
    run(timers_.pl_rev[p], [this, panel] { PlRevTick(panel); });
    run(timers_.chase[p], [this, panel] { ChaseTick(panel); });
  }
  transport_.Service(now);
}

// Passes this window to the automation along with the playlist number, so the automation can call
// back into it during the tick.
void RundownWindowLogic::MainTick() { parts_.automation.Tick(parts_.playlist, this); }

// "Disabled" comes first so that an entry's position equals its channel number, which ApplyChannel
// relies on.
void RundownWindowLogic::FillChannelLists() {
  look_.channel_entries = {QStringLiteral("Disabled")};
  for (int ch = 1; ch <= kLastChannel; ++ch) {
    look_.channel_entries
        << parts_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].Label;
  }
}

// The delayed second half of Load. It stops its own timer first, so it runs once per load, and it
// forces the playlist off line before channels are given out.
void RundownWindowLogic::StartTick() {
  timers_.start.Stop();
  const int n = parts_.playlist;
  const auto p = static_cast<std::size_t>(n);
  const foundation::PlaylistSettings& settings = parts_.settings.PlaylistSettings[p];
  look_.caption = Caption();
  parts_.tables.PlaylistOnline[p] = 0;
  FillChannelLists();
  // Slot 0 is padding, so that panel 1 reads FirstZyrk without an offset.
  const std::array<int, 5> defaults{0, settings.FirstZyrk, settings.SecondZyrk, settings.ThirdZyrk,
                                    settings.FourthZyrk};
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    ApplyChannel(panel, defaults[static_cast<std::size_t>(panel)], /*knob=*/false);
  }
  look_.news_linked = settings.NewsRoom;
  parts_.host.ClearKnobWindow();
  // The knob goes to the first panel that has a channel: with 0, 4, 7, 0 it goes to channel 4. If
  // all are disabled, knob_channel_ keeps its value.
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    if (Channel(panel) >= 1) {
      knob_channel_ = Channel(panel);
      parts_.host.SelectKnobDevice(knob_channel_);
      break;
    }
  }
  // Every panel channel reports its clip afresh, and so does its protect partner.
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = Channel(panel);
    parts_.channels.ForgetClipInfoRequest(ch);
    parts_.sender.SendChannelCommand(ch, QByteArray(kClipReportCommand, 2), 0, false);
    const int partner = parts_.channels.ProtectChannel(ch);
    if (partner >= 1) {
      parts_.channels.ForgetClipInfoRequest(partner);
      parts_.sender.SendListChannelCommand(ch, QByteArray(kClipReportCommand, 2), 0, false, false);
    }
  }
  // Requests left over from before the load are dropped, so they cannot roll or cue the newly
  // opened list.
  parts_.gpi.GpiRollRequest[p] = false;
  parts_.gpi.GpiCueRequest[p] = false;
  parts_.gpi.GpiRollTopRequest[p] = false;
  // The refresh below covers this change, so a flag set earlier must not cause another grid layout
  // in WarningTick.
  parts_.grid_settings_changed[p] = 0;
  parts_.host.RefreshGrid(true, false);
  look_.narrow = !settings.ShowTcBanks;
}

// Updates the progress bars and total running time, then applies changed channel settings if the
// stale flag asks for it.
void RundownWindowLogic::ProgTick() {
  const int n = parts_.playlist;
  const bool pal = parts_.settings.IsPal;
  AutomationChannels& c = parts_.channels;
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = Channel(panel);
    int percent = 0;
    if (c.Recording(ch)) {
      const QString duration = c.RecordDuration(ch).trimmed();
      if (duration.isEmpty() || duration == kZero) {
        percent = 100;
      } else {
        // A recording has no loaded end point to measure against, so the end is start plus
        // duration. A start of 01:00:00;00 and a duration of 00:00:30;00 end at 01:00:30;00, so
        // 01:00:15;00 is about half way. Without a duration the bar shows full.
        const QString end = foundation::AddSubtractTimecodeWrap(pal, c.LoadedSom(ch), duration,
                                                                QStringLiteral("+"), true);
        percent =
            serverlink::TimecodeProgressPercent(c.LoadedSom(ch), c.CurrentTimecode(ch), end, pal);
      }
    } else {
      percent = serverlink::TimecodeProgressPercent(c.LoadedSom(ch), c.CurrentTimecode(ch),
                                                    c.LoadedEom(ch), pal);
    }
    look_.panels[static_cast<std::size_t>(panel)].progress_lit = ProgressLitCount(percent);
  }

  QString total = kZero;
  // If the rows give no sum, the total stays at zero and the on-air time below is still added.
  if (const auto sum = SumRemainingDuration(parts_.rows, n, pal)) {
    total = sum->text;
  }
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = Channel(panel);
    if (ch >= 0 && ch <= kLastChannel && parts_.gpi.ChannelTally[static_cast<std::size_t>(ch)]) {
      // Time left on a tallied channel is added to the rows' sum: 00:10:00;00 in the rows and
      // 00:00:20;00 left on air give 00:10:20;00.
      total = foundation::AddSubtractTimecode(pal, total, c.Remaining(ch), QStringLiteral("+"));
    }
  }
  parts_.tables.PlaylistTrt[static_cast<std::size_t>(n)] = total;
  look_.trt = total;

  auto& stale = parts_.panel_lists_stale[static_cast<std::size_t>(n)];
  // -1 asks for the lists to be rebuilt. It is cleared before the work, so the request is served
  // once and one made during the rebuild is kept for the next tick.
  if (stale == -1) {
    stale = 0;
    look_.caption = Caption();
    FillChannelLists();
    // Setting each list's position runs its channel choice, as the operator's choice does.
    for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
      ApplyChannel(panel, Channel(panel), /*knob=*/true);
    }
    for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
      PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
      const int ch = Channel(panel);
      const bool locked =
          ch >= 1 && parts_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].KeyLock;
      look.key_lamp = locked ? colour::kRed : colour::kDarkCyan;
    }
  }
}

// On line both pictures hold steady. Off line the off-line picture is swapped between lit and dark
// on each tick, and its current value is what remembers the phase.
void RundownWindowLogic::OnOffLineTick() {
  if (Online()) {
    look_.online_picture = kPictureOnLineLit;
    look_.offline_picture = kPictureOffLineDark;
    look_.offline_flash_visible = false;
    return;
  }
  look_.online_picture = kPictureOnLineDark;
  if (look_.offline_picture == kPictureOffLineLit) {
    look_.offline_picture = kPictureOffLineDark;
    look_.offline_flash_visible = false;
  } else {
    look_.offline_picture = kPictureOffLineLit;
    look_.offline_flash_visible = true;
  }
}

// Swaps the outer frame between the flash colour and black, and ends only on black so that no
// frame is left coloured.
void RundownWindowLogic::TallyTick(int panel) {
  if (panel < kFirstPanel || panel > kLastPanel) return;
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  const std::int32_t flash = tally_flash_colour_;
  look.outer_frame = look.outer_frame == flash ? colour::kBlack : flash;
  const int ch = Channel(panel);
  if (ch >= 0 && ch <= kLastChannel && parts_.gpi.ChannelTally[static_cast<std::size_t>(ch)]) {
    return;
  }
  // If the tally drops while the frame is coloured, the next tick turns it black and stops. If it
  // drops while the frame is black, one more flash follows before the timer stops.
  if (look.outer_frame != colour::kBlack) return;
  timers_.tally[static_cast<std::size_t>(panel)].Stop();
}

// The reply is not handled here. The request goes to the panel's channel and then to its list
// channels, and is repeated until the poll is stopped.
void RundownWindowLogic::PlRevTick(int panel) {
  const int ch = Channel(panel);
  parts_.sender.SendChannelCommand(ch, serverlink::transport::SpeedRequest(), 0, false);
  parts_.sender.SendListChannelCommand(ch, serverlink::transport::SpeedRequest(), 0, true, false);
}

void RundownWindowLogic::ChaseTick(int panel) {
  timers_.chase[static_cast<std::size_t>(panel)].Stop();
  const int ch = Channel(panel);
  // The companion command must stay ahead of Play in this array, since both loops send in array
  // order. The panel's own channel gets the pair first, then the list channels.
  const QByteArray play[] = {serverlink::transport::PlayCompanion(), serverlink::transport::Play()};
  for (const QByteArray& command : play) parts_.sender.SendChannelCommand(ch, command, 0, false);
  for (const QByteArray& command : play) {
    parts_.sender.SendListChannelCommand(ch, command, 0, true, false);
  }
}

// A one-shot, so a single StartCueAll cues each enabled panel once.
void RundownWindowLogic::CueAllTick() {
  timers_.cue_all.Stop();
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    // The search starts at row 1.
    if (Channel(panel) > 0) parts_.automation.CueNextEvent(parts_.playlist, 0, Channel(panel));
  }
}

// Shows a panel as having no channel. The dark grey id colour is also the marker WarningTick reads
// to see that the panel is already dimmed.
void RundownWindowLogic::DimPanel(int panel) {
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  look.timecode_colours.fill(colour::kDarkGrey);
  look.id_colour = colour::kDarkGrey;
  look.caption_colour = colour::kDarkGrey;
  look.scale_colour = colour::kDarkGrey;
  look.key_lamp = colour::kDarkGrey;
  look.fast_cue_visible = false;
  look.id.clear();
  look.description.clear();
  look.som = look.eom = look.duration = look.dur_rem = kZero;
  DurRemUpdate(panel, kZero);
  look.mark = kZero;
  // Set directly as well, because DurRemUpdate ignores its text while the playlist is off line.
  look.top_dur_rem = kZero;
  look.meter_visible = false;
}

// Restores colours and visibility but not the texts, which arrive through SetPanelLabel. Storing
// other_colour in id_colour also tells WarningTick that the panel needs no further work, and a
// changed setting makes it run again.
void RundownWindowLogic::BringBackPanel(int panel, std::int32_t other_colour) {
  PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
  look.timecode_colours.fill(colour::kCyan);
  look.id_colour = other_colour;
  look.caption_colour = colour::kCyan;
  look.scale_colour = colour::kTeal;
  look.fast_cue_visible = true;
  look.meter_visible = true;
}

void RundownWindowLogic::ChaseStep(int panel) {
  auto& c = look_.panels[static_cast<std::size_t>(panel)].timecode_colours;
  using colour::kCyan;
  using colour::kRed;
  // The cyan gap moves on by one label a tick: minutes, seconds, frames, hours.
  if (c[0] != kRed) {
    c = {kRed, kCyan, kRed, kRed};
  } else if (c[1] != kRed) {
    c = {kRed, kRed, kCyan, kRed};
  } else if (c[2] != kRed) {
    c = {kRed, kRed, kRed, kCyan};
  } else if (c[3] != kRed) {
    c = {kCyan, kRed, kRed, kRed};
  }
}

// The slower housekeeping tick: it polls the news link, dims or restores panels to match their
// channels, colours the timecodes, blinks the not-on-line warning and applies a changed grid
// layout, in that order.
void RundownWindowLogic::WarningTick() {
  const int n = parts_.playlist;
  const auto p = static_cast<std::size_t>(n);
  const foundation::PlaylistSettings& settings = parts_.settings.PlaylistSettings[p];
  AutomationChannels& c = parts_.channels;

  // A window built without a news source skips the poll altogether. The merge must follow a
  // successful poll, which has just built the stories it uses.
  if (parts_.news != nullptr &&
      PollNewsLink(*parts_.news, n, settings.NewsSystem, look_.news_linked)) {
    parts_.news->MergeStoriesIntoPlaylist(n);
    parts_.host.RefreshGrid(false, false);
    parts_.host.WriteRundownLog(n, 0,
                                QStringLiteral("news link file changed so open file and update"));
  }

  const std::int32_t other_colour = ColourNumber(parts_.settings.OtherColors[1]);
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
    // Compared by colour so that a panel is changed only when its state differs. Dimming it on
    // each tick would needlessly wipe its texts again.
    if (Channel(panel) == 0) {
      if (look.id_colour != colour::kDarkGrey) DimPanel(panel);
    } else if (look.id_colour != other_colour) {
      BringBackPanel(panel, other_colour);
    }
  }

  if (settings.TimeCodeDuration) {
    for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
      const int ch = Channel(panel);
      if (ch == 0) continue;
      const QString remaining = c.Remaining(ch);
      // True for under three seconds left: "00:00:02;29" counts and "00:00:03;00" does not. The
      // length test keeps blank or partial text out.
      const bool last_seconds = remaining.size() == 11 &&
                                remaining.startsWith(QStringLiteral("00:00")) &&
                                SecondsField(remaining) >= 0 && SecondsField(remaining) < 3;
      auto& colours = look_.panels[static_cast<std::size_t>(panel)].timecode_colours;
      // An off-line channel, an empty one or one with more time left shows plain cyan. A recording
      // in its last seconds matches neither branch and keeps the colours it has.
      if (!c.Online(ch) || c.LoadedId(ch).isEmpty() || !last_seconds) {
        colours.fill(colour::kCyan);
      } else if (!c.Recording(ch)) {
        ChaseStep(panel);
      }
    }
  }

  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    PanelLook& look = look_.panels[static_cast<std::size_t>(panel)];
    const int ch = Channel(panel);
    // Toggling on each tick makes the warning blink while an assigned channel is not on line. It
    // is hidden at once when the channel comes back or the panel is disabled.
    look.warning_visible = ch > 0 && !c.Online(ch) ? !look.warning_visible : false;
  }

  // Cleared before the layout is applied, so one change of settings gives one new layout.
  if (parts_.grid_settings_changed[p] == -1) {
    parts_.grid_settings_changed[p] = 0;
    parts_.host.ApplyGridLayout();
  }
}

}  // namespace rundown
