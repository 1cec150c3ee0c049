// The shot box's commands to the server channel of the selected panel: the picon press, the
// playlist panel and auto-advance, the transport, the cue box with its banks and marks, the
// delayed play and the keyboard map.

#include <algorithm>

#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "console/shotbox/shot_box.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace shotbox {

namespace {

// The delayed play gives up when the channel has not taken it within this time.
constexpr std::int64_t kDelayedPlayLimitMs = 3000;

// Narrows each int to one byte, so 0xC8 goes in as the byte C8 whether char is signed or not, and
// a 0x00 in the list counts as data instead of ending the array.
QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray out;
  for (const int b : bytes) out.append(static_cast<char>(b));
  return out;
}

// The play button (and a press on the loaded picon) resumes a channel that moves forward; the
// roll key asks instead whether it plays.
bool MovesForward(serverlink::ChannelStatusTable& status, int channel) {
  // The status flags are integers with -1 for true. All three tests must hold: not recording,
  // Status3Bit0 set and the channel status clear.
  return status[channel].Recording != -1 && status[channel].Status3Bit0 == -1 &&
         status.IsChannelStatusClear(channel) == -1;
}

}  // namespace

// --- Sending -------------------------------------------------------------------------------------

void ShotBox::SendCue(int channel, const QString& timecode) {
  // Makes no checks itself. Its callers have already tested that the channel may be commanded and
  // is not recording, and a new caller must do the same.
  const QByteArray cue = serverlink::transport::CueTo(timecode);
  transport_.Send(channel, cue);
  transport_.Mirror(channel, cue, 0, true);
}

// Runs go at once when the channel is off air; otherwise go waits for the operator's yes, possibly
// long after this call has returned. Callers therefore capture their channel by value and repeat
// their lock and online tests inside go. The otherwise action may be empty and runs only on an
// answer other than yes, not when the channel is off air.
void ShotBox::AskOnAir(int channel, const QString& question, std::function<void()> go,
                       std::function<void()> otherwise) {
  if (!s_.joins.OnAir(channel)) {
    go();
    return;
  }
  // The actions capture this, and the answer can come after the box is gone. The weak pointer does
  // not keep the flag alive; an expired pointer or a false flag drops the answer before either
  // action touches the box.
  const std::weak_ptr<bool> alive = alive_;
  s_.prompt.Ask(text::kOnAirTitle, QStringLiteral("Server ") + transport_.Label(channel) + question,
                true,
                [alive, go = std::move(go),
                 otherwise = std::move(otherwise)](serverlink::OperatorPrompt::Answer answer) {
                  const std::shared_ptr<bool> still = alive.lock();
                  if (!still || !*still) return;
                  if (answer == serverlink::OperatorPrompt::Answer::kYes) {
                    go();
                  } else if (otherwise) {
                    otherwise();
                  }
                });
}

// The caller picks the test that decides on resuming: PressPlay passes MovesForward, the roll key
// passes ResumesWhilePlaying. The picture is only set here, so the caller must still call
// ShowLook.
void ShotBox::Play(int c, serverlink::ChannelTransport::ResumeTest resumes) {
  transport_.SendPlay(c, resumes);
  look_.play_picture = picture::kPlayPressed;
}

// --- Picon press ---------------------------------------------------------------------------------

void ShotBox::ClickStack() {
  // Arming lasts for one picon: LoadOrStack turns the next accepted press into a stack and
  // switches this off again.
  stack_armed_ = !stack_armed_;
  look_.stack_picture = stack_armed_ ? picture::kStackOn : picture::kStackOff;
  view_.ShowLook();
}

// After the privilege test, button 2 asks for the clip's information in every mode. For the other
// buttons the panel's mode decides: below kModePlaylist the clip is played, loaded or stacked, at
// kModePlaylist it is put into the list, and above that the press only gives the focus back.
void ShotBox::PressPicon(int cell, int button, int shift) {
  if (cell < 0 || cell >= kCellCount) return;
  const int panel = Panel();
  const int ch = Channel();
  const PiconCell c = look_.cells[static_cast<size_t>(cell)];
  if (!transport_.guard().PrivilegeGranted()) return;
  if (button == 2) {
    if (s_.joins.open_id_information) s_.joins.open_id_information(c.server_id, c.caption);
    return;
  }
  const std::uint8_t mode = s_.shot_box.PanelMode[static_cast<size_t>(panel)];
  if (mode < kModePlaylist) {
    // A press on the clip that is already loaded must play it, not load it again. The tests for
    // empty text matter: without them an empty cell would equal the empty ID of a channel with
    // nothing loaded and would start a play.
    const bool loaded = !c.server_id.isEmpty() && LoadedId(ch) == c.server_id;
    const bool stacked_playing = !c.caption.isEmpty() && ch > 0 && StackedIdText(ch) == c.caption &&
                                 s_.link.Status()[ch].Playing == -1;
    if (loaded || stacked_playing) {
      // The shift state is dropped here, so a shifted press on the loaded picon is an ordinary
      // play as well.
      PressPlay(1, 0);
      return;
    }
  }
  if (mode == kModePlaylist) {
    if (!c.server_id.isEmpty()) {
      ShotBoxEntry entry;
      entry.InUse = -1;
      entry.Id = c.server_id;
      entry.ExtendedId = c.caption;
      entry.Description = c.description;
      entry.Duration = c.duration;
      std::int16_t& selected = Selected();
      // Moving the selection on after the insert keeps successive presses in order: with entry 4
      // selected the first clip goes to 4 and the next to 5. At kLastEntry the selection stays, so
      // later clips all go in at that last place.
      InsertShotBoxEntry(CurrentList(), std::clamp<int>(selected, 0, kLastEntry), entry);
      if (selected < kLastEntry) ++selected;
      RefreshShotBoxPlaylist();
    }
    view_.FocusWindow();
    return;
  }
  if (mode > kModePlaylist) {
    view_.FocusWindow();
    return;
  }
  if (ch == 0) return;
  const std::weak_ptr<bool> alive = alive_;
  AskOnAir(
      ch, text::kContinue, [this, ch, cell, shift] { LoadOrStack(ch, cell, shift); },
      [this] { view_.FocusWindow(); });
}

// May run only after the operator has answered, so the cell, the panel, the lock and the online
// state are read here and not taken over from PressPicon.
void ShotBox::LoadOrStack(int ch, int cell, int shift) {
  const PiconCell& c = look_.cells[static_cast<size_t>(cell)];
  const int panel = Panel();
  const int p = transport_.Protect(ch);
  const QString code = c.caption.trimmed();
  const bool conjoined = foundation::ConjoinedPartnerClip(s_.settings, p, code);
  // The channel that gets the first request: for channel 1 protected by 2, a conjoined clip gives
  // 2 and a plain clip gives 1.
  const int t = conjoined ? p : ch;
  if (KeyLocked(ch) || !Online(ch)) return;
  if (c.server_id.isEmpty()) {
    view_.FocusWindow();
    return;
  }
  // A conjoined clip's first request goes to the partner, which must take commands too.
  if (conjoined && (KeyLocked(t) || !Online(t))) return;
  // Tested after the refusals above, so an empty cell or a locked or offline channel leaves the
  // stack button armed for the next press.
  if (stack_armed_) {
    shift = 1;
    stack_armed_ = false;
    look_.stack_picture = picture::kStackOff;
  }
  const QString id8 = serverlink::PadClipId(c.server_id);
  if (shift == 0) {
    // The play is armed only for a load in this mode, never for a stack. PlayTick sends it later,
    // once the channel is unlocked and online.
    if (s_.shot_box.PanelMode[static_cast<size_t>(panel)] == kModeCueAndPlay) ArmDelayedPlay(ch);
    transport_.LoadWithPartner(ch, conjoined, id8);
  } else if (shift == 1) {
    transport_.StackWithPartner(ch, conjoined, id8, code);
  }
  // A manual load or stack takes over from the playlist. With the flag left on, AutoTick could
  // stack the list's next entry over the clip just chosen.
  AutoAdvanceOff(ch);
  view_.FocusWindow();
  view_.ShowLook();
}

void ShotBox::AutoAdvanceOff(int ch) {
  // A reference into the settings of the selected panel. The early return means the command goes
  // out only when auto-advance was really on.
  std::int16_t& flag = s_.shot_box.PanelAutoAdvance[static_cast<size_t>(Panel())];
  if (flag != -1) return;
  flag = 0;
  transport_.Send(ch, Bytes({0xA0, 0x06}));
  transport_.Mirror(ch, Bytes({0xA0, 0x06}), 0, false);
  // AutoTick skips an entry whose ID equals the stored request. Without this clearing, the same
  // entry would not be requested again after auto-advance is switched back on.
  StackRequestId(ch).clear();
  ShowShotBoxModeButtons();
}

// --- Playlist panel ------------------------------------------------------------------------------

int ShotBox::List() const {
  // A list number that is not valid falls back to 0 here, so Selected, FirstShown and CurrentList
  // all agree on the same list.
  const int list = s_.shot_box.PanelList[static_cast<size_t>(Panel())];
  return ShotBoxPlaylists::ValidList(list) ? list : 0;
}

// The selection is kept per panel and per list, so going to another list and back restores it. The
// reference belongs to the list current at the time of the call; take it again after PanelList
// changes.
std::int16_t& ShotBox::Selected() {
  return s_.shot_box.playlists
      .SelectedEntry[static_cast<size_t>(Panel())][static_cast<size_t>(List())];
}

std::int16_t& ShotBox::FirstShown() {
  return s_.shot_box.playlists
      .FirstShownEntry[static_cast<size_t>(Panel())][static_cast<size_t>(List())];
}

ShotBoxList& ShotBox::CurrentList() { return s_.shot_box.playlists.list(List()); }

// Fills the visible rows from the first shown entry on. The clip count and the total duration are
// summed in the same loop, so they cover the rows on view and not the whole list: with entry 10
// first and 6 visible rows, entries 10 to 15.
void ShotBox::RefreshShotBoxPlaylist() {
  QString total = foundation::ZeroTimecode();
  int count = 0;
  int e = FirstShown();
  const int selected = Selected();
  const ShotBoxList& list = CurrentList();
  for (int r = 0; r < kRowCount; ++r) {
    PlaylistRow& row = look_.rows[static_cast<size_t>(r)];
    row.visible = r < visible_rows_;
    if (!row.visible) continue;
    // The row is reset to drop every trace of the entry it showed before. Visibility and border
    // colour do not come from the entry, so they are saved and put back.
    const bool visible = row.visible;
    const std::int32_t border = row.border_colour;
    row = PlaylistRow{};
    row.visible = visible;
    row.border_colour = border;
    // Near the end of the list there are more rows than entries. Those rows stay blank, and the
    // list is not indexed past its last entry.
    if (e <= kLastEntry) {
      // The operator sees numbers from 1, while row.entry keeps the index from 0: index 4 shows as
      // 5.
      row.number = QString::number(e + 1);
      const ShotBoxEntry& entry = list[static_cast<size_t>(e)];
      if (entry.in_use()) {
        row.id = entry.FullId();
        row.server_id = entry.ServerId();
        row.description = entry.Description;
        row.entry = QString::number(e);
        row.duration = entry.Duration;
        // The placeholder depends on length: 0 or 1 frame gets the short clip picture, 2 frames or
        // more the normal one.
        row.placeholder = foundation::TimecodeToFrameCount(IsPal(), entry.Duration) > 1
                              ? picture::kClipPicture
                              : picture::kShortClipPicture;
        row.picture = s_.picons.Frame(entry.ServerId(), u'A');
        ++count;
        // An entry without a whole duration adds nothing rather than zeroing the sum.
        if (entry.Duration.size() == 11) {
          total =
              foundation::AddSubtractTimecode(IsPal(), total, entry.Duration, QStringLiteral("+"));
        }
      }
      // Set for unused entries too, so the operator can see an empty place that is selected for
      // the next insert.
      row.highlighted = e == selected;
    }
    ++e;
  }
  look_.clip_count = QString::number(count);
  look_.total_duration = total;
  view_.ShowLook();
}

void ShotBox::ClickRow(int row) {
  if (row < 0 || row >= kRowCount) return;
  // Rows count from the top of the view: with entry 10 shown first, a click on row 3 selects entry
  // 13.
  const int entry = FirstShown() + row;
  // Rows below the last entry hold nothing to select.
  if (entry > kLastEntry) return;
  Selected() = static_cast<std::int16_t>(entry);
  RefreshShotBoxPlaylist();
}

void ShotBox::ChooseList(int list, bool double_click) {
  if (list < 1 || list > 5) return;
  // Must come before the reset below, because Selected and FirstShown look the list up through
  // PanelList. In the other order a double click would reset the list being left.
  s_.shot_box.PanelList[static_cast<size_t>(Panel())] = static_cast<std::int16_t>(list);
  if (double_click) {
    Selected() = 0;
    FirstShown() = 0;
  }
  ShowShotBoxModeButtons();
  RefreshShotBoxPlaylist();
}

// Buttons 1 and 2 move the selected entry up or down, 3 and 4 scroll the view. The selection
// follows the swap: button 1 with entry 5 selected exchanges 5 and 4 and then selects 4, so
// repeated clicks carry the same clip along.
void ShotBox::ClickListButton(int button) {
  std::int16_t& selected = Selected();
  std::int16_t& first = FirstShown();
  switch (button) {
    case 1:
      if (selected > 0) {
        SwapShotBoxEntries(CurrentList(), selected, selected - 1);
        --selected;
      }
      break;
    case 2:
      if (selected < kLastEntry) {
        SwapShotBoxEntries(CurrentList(), selected, selected + 1);
        ++selected;
      }
      break;
    case 3:
      if (first > 0) --first;
      break;
    case 4:
      // The last step goes from 48 to 49, so the view never starts beyond entry 49 by this button.
      if (first <= 48) ++first;
      break;
    default:
      return;
  }
  // Other button numbers have returned above, so the index is 1 to 4. Odd buttons take picture 16
  // and even ones 14.
  look_.list_button_pictures[static_cast<size_t>(button)] = button % 2 == 1 ? 16 : 14;
  RefreshShotBoxPlaylist();
  StartBut();
}

void ShotBox::ClickDelete() {
  DeleteShotBoxEntry(CurrentList(), Selected());
  look_.delete_picture = picture::kDelete + 1;
  RefreshShotBoxPlaylist();
  StartBut();
}

void ShotBox::ClickClear() {
  // Fixed before the question is asked, so the list that is cleared is the one named in the
  // prompt, even if another list is chosen meanwhile.
  const int list = List();
  const std::weak_ptr<bool> alive = alive_;
  s_.prompt.Ask(QStringLiteral("Clear Playlist #%1?").arg(list),
                QStringLiteral("Are you sure you would like to clear playlist #%1?").arg(list),
                true, [this, alive, list](serverlink::OperatorPrompt::Answer answer) {
                  const std::shared_ptr<bool> still = alive.lock();
                  if (!still || !*still || answer != serverlink::OperatorPrompt::Answer::kYes) {
                    return;
                  }
                  ClearShotBoxPlaylist(s_.shot_box.playlists, list, Panel());
                  look_.clear_picture = picture::kClear + 1;
                  RefreshShotBoxPlaylist();
                  StartBut();
                });
}

// Buttons 1 and 2 cue the first entry, 3 and 4 the selected one; 1 and 3 also arm the delayed
// play.
void ShotBox::ClickCueList(int n) {
  if (n < 1 || n > 4) return;
  const int ch = Channel();
  if (!transport_.guard().PrivilegeGranted() || ch == 0) return;
  auto marks = [this, n] {
    look_.cue_list_pictures[static_cast<size_t>(n)] = picture::kCuePl[static_cast<size_t>(n)] + 1;
    ShotBoxList& list = CurrentList();
    const int selected = Selected();
    for (int i = 0; i < kEntryCount; ++i) {
      // The marks make the list look played up to the cued entry. Button 3 with entry 5 selected
      // marks entries 0 to 4 and clears the rest; buttons 1 and 2 clear them all.
      list[static_cast<size_t>(i)].Played = (n >= 3 && i < selected) ? -1 : 0;
    }
    StartBut();
    view_.ShowLook();
  };
  // The marks are updated on both answers: after the load on yes, and on their own when the
  // operator declines.
  AskOnAir(
      ch, text::kContinue,
      [this, ch, n, marks] {
        if (KeyLocked(ch) || !Online(ch)) return;
        StackRequestId(ch).clear();
        foundation::ClockTimer& automatic = timers_[kAutoTimer];
        // Gives the load two seconds before AutoTick looks for a next entry, counted from now.
        // AutoTick itself goes back to one second.
        automatic.SetInterval(2000);
        automatic.Start(Now());
        const ShotBoxList& list = CurrentList();
        const ShotBoxEntry& entry = list[static_cast<size_t>(n <= 2 ? 0 : Selected())];
        const QString id8 = serverlink::PadClipId(entry.ServerId());
        // An entry without a server ID has nothing to cue; its marks stay as they are.
        if (id8 == QString(8, QChar(0)) || entry.ServerId().isEmpty()) return;
        if (n == 1 || n == 3) ArmDelayedPlay(ch);
        transport_.LoadWithPartner(ch, false, id8);
        marks();
      },
      marks);
}

void ShotBox::ClickAuto() {
  const int ch = Channel();
  if (KeyLocked(ch)) return;
  if (!transport_.guard().PrivilegeGranted() || !Online(ch)) return;
  std::int16_t& flag = s_.shot_box.PanelAutoAdvance[static_cast<size_t>(Panel())];
  // Switching off sends the command and forgets the request, as AutoAdvanceOff does. Switching on
  // sends nothing; the next AutoTick makes the first request.
  if (flag == -1) {
    flag = 0;
    transport_.Send(ch, Bytes({0xA0, 0x06}));
    transport_.Mirror(ch, Bytes({0xA0, 0x06}), 0, false);
    StackRequestId(ch).clear();
  } else {
    flag = -1;
  }
  ShowShotBoxModeButtons();
  view_.ShowLook();
}

void ShotBox::AutoTick() {
  // Restores the one second interval that ClickCueList may have stretched to two.
  timers_[kAutoTimer].SetInterval(1000);
  timers_[kAutoTimer].Start(Now());
  const int selected_channel = Channel();
  // Goes over every panel, not just the selected one, so a panel keeps advancing while the
  // operator works on another.
  for (int panel = 1; panel <= kPanelCount; ++panel) {
    const int ch = s_.bindings.ShotBoxProgramChannel[static_cast<size_t>(panel)];
    if (!serverlink::CommandGuard::ValidChannel(ch) ||
        s_.shot_box.PanelAutoAdvance[static_cast<size_t>(panel)] != -1) {
      continue;
    }
    // The next entry is looked for against the selected panel's channel, as every list does.
    NextEntryChannel channel{LoadedId(selected_channel),
                             serverlink::CommandGuard::ValidChannel(selected_channel)
                                 ? &StackRequestId(selected_channel)
                                 : nullptr,
                             serverlink::CommandGuard::ValidChannel(selected_channel) &&
                                 s_.link.Status()[selected_channel].Stacked == -1};
    const ShotBoxEntry next = FindNextShotBoxEntry(
        s_.shot_box.playlists, s_.shot_box.PanelList[static_cast<size_t>(panel)], 0, channel);
    // An empty ID means the search found no next entry. An ID equal to the stored request has been
    // sent already; without this test it would be sent again every second.
    if (next.ServerId().isEmpty() || next.ServerId() == StackRequestId(ch)) continue;
    // PressPicon compares this text with a picon's caption to recognise a stacked clip, so it
    // holds the full ID, while the request holds the server ID.
    StackedIdText(ch) = next.FullId();
    StackRequestId(ch) = next.ServerId();
    // The wire takes the padded field; the stored request keeps the entry's own ID.
    transport_.Send(
        ch, Bytes({0xC8, 0x4A}) + platform::ToAnsi(serverlink::PadClipId(next.ServerId())), 8);
  }
}

// --- Transport -----------------------------------------------------------------------------------

void ShotBox::PressPlay(int button, int shift) {
  // Without shift, any button is a plain play. With shift, button 1 plays at the channel's stored
  // speed and button 2 opens the menu that sets it; other combinations do nothing.
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  if (shift == 0) {
    Play(c, MovesForward);
  } else if (shift == 1 && button == 1) {
    transport_.SendVarPlay(c, s_.tables.ShiftPlaySpeed[static_cast<size_t>(c)]);
    look_.play_picture = picture::kPlayPressed;
  } else if (shift == 1 && button == 2) {
    // The choice arrives later through ChooseSpeed, when another panel may be selected. The stored
    // channel makes sure the speed goes to the one the menu was opened for.
    speed_menu_channel_ = c;
    view_.ShowSpeedMenu(
        station::SpeedMenuCheckedItem(s_.tables.ShiftPlaySpeed[static_cast<size_t>(c)]));
    return;
  } else {
    return;
  }
  view_.ShowLook();
}

void ShotBox::ChooseSpeed(int item) {
  station::ChooseShiftPlaySpeed(s_.tables, speed_menu_channel_, item);
}

void ShotBox::ClickPause() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  transport_.Send(c, Bytes({0x21, 0x13, 0x00}));
  transport_.Mirror(c, Bytes({0x21, 0x13, 0x00}));
  look_.pause_picture = picture::kPausePressed;
  view_.ShowLook();
}

void ShotBox::ClickStop() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  const serverlink::ChannelStatusRecord& st = s_.link.Status()[c];
  // The command depends on the state: a playing channel gets 20 00, one that is recording or
  // already stopped gets 20 0F. A second click therefore sends the other command once the status
  // reports the stop.
  const QByteArray stop =
      (st.Recording == -1 || st.Stopped == -1) ? Bytes({0x20, 0x0F}) : Bytes({0x20, 0x00});
  transport_.Send(c, stop);
  transport_.Mirror(c, stop);
  look_.stop_picture = picture::kStopPressed;
  view_.ShowLook();
}

void ShotBox::DoubleClickStop() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  // Asks no on-air question here and passes false, where the eject key asks first and passes true.
  transport_.SendEject(c, false);
  look_.stop_picture = picture::kEjectPressed;
  StartContBut();
  view_.ShowLook();
}

void ShotBox::ClickStart() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  transport_.Send(c, Bytes({0x20, 0x31}));
  transport_.Mirror(c, Bytes({0x20, 0x31}));
  look_.start_picture = picture::kStartPressed;
  StartContBut();
  view_.ShowLook();
}

void ShotBox::ClickFrameForward() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  // One click sends the command twice. Mirror gets it twice as well, so both sides count the same
  // number of steps.
  for (int i = 0; i < 2; ++i) transport_.Send(c, Bytes({0xC1, 0x01, 0x01}));
  for (int i = 0; i < 2; ++i) transport_.Mirror(c, Bytes({0xC1, 0x01, 0x01}));
  look_.frame_forward_picture = 16;
  StartContBut();
  view_.ShowLook();
}

void ShotBox::ClickFrameBack() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  for (int i = 0; i < 2; ++i) transport_.Send(c, Bytes({0xC1, 0x02, 0x01}));
  for (int i = 0; i < 2; ++i) transport_.Mirror(c, Bytes({0xC1, 0x02, 0x01}));
  look_.frame_back_picture = 20;
  StartContBut();
  view_.ShowLook();
}

void ShotBox::ClickLoop() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  std::int16_t& loop = s_.bindings.ChannelLoop[static_cast<size_t>(c)];
  // Tested first, so that a running loop can be switched off even when the checks below would
  // refuse a new one.
  if (loop == -1) {
    loop = 0;
    transport_.Send(c, Bytes({0xA0, 0x06}));
    return;
  }
  if (Recording(c)) {
    view_.ShowInformation(QStringLiteral("Server Recording"),
                          QStringLiteral("This feature is not available at this time."));
    return;
  }
  const QString duration = s_.link.LoadedClipInfo(c).Duration;
  if (foundation::TimecodeToFrameCount(IsPal(), duration) > 90) {
    const QByteArray& loaded = s_.link.LoadedId(c);
    if (QString::fromLatin1(loaded).trimmed().isEmpty()) return;
    loop = -1;
    // Switching on sends no command here; it only sets the flag and notes which clip the loop
    // belongs to.
    s_.bindings.LoopId[static_cast<size_t>(c)] = loaded;
    return;
  }
  view_.ShowInformation(
      QStringLiteral("Duration Problem"),
      QStringLiteral("The currently loaded ID must be at least three seconds long."));
}

// --- Delayed play --------------------------------------------------------------------------------

void ShotBox::ArmDelayedPlay(int channel) {
  // A new cue with play replaces the one waiting; the play goes to the channel cued now.
  play_channel_ = channel;
  // The limit is measured from this moment and not from the timer, which fires again and again
  // while the play waits.
  play_armed_ms_ = Now();
  timers_[kPlayTimer].Start(Now());
}

// Tries again on each tick: a return without stopping the timer means wait, a return after
// stopping it means give up. Armed at 10000 ms, a tick at 13000 still tries and one at 13001 gives
// up.
void ShotBox::PlayTick() {
  const int c = play_channel_;
  if (Now() - play_armed_ms_ > kDelayedPlayLimitMs) {
    s_.link.Log(QStringLiteral("shot box: the delayed play of channel %1 was given up").arg(c));
    timers_[kPlayTimer].Stop();
    return;
  }
  if (KeyLocked(c)) return;
  if (!transport_.guard().PrivilegeGranted()) {
    // The refusal was shown once; asking again every half second helps nobody.
    timers_[kPlayTimer].Stop();
    return;
  }
  if (!Online(c)) return;
  // Three commands go out in this fixed order. The first is sent with its own extra arguments and
  // has no Mirror call; only the last two are mirrored.
  transport_.Send(c, Bytes({0x20, 0x01}), 0, true);
  transport_.Send(c, Bytes({0x20, 0x60}));
  transport_.Send(c, Bytes({0x20, 0x01}));
  transport_.Mirror(c, Bytes({0x20, 0x60}));
  transport_.Mirror(c, Bytes({0x20, 0x01}));
  look_.play_picture = picture::kPlayPressed;
  // Makes the play happen once. With the timer left running, the next tick would send it again.
  timers_[kPlayTimer].Stop();
  view_.ShowLook();
}

// --- Cue box, marks and banks --------------------------------------------------------------------

void ShotBox::SetCueText(const QString& value) {
  // A box set to what it shows raises no change.
  if (value == look_.cue_text) return;
  // The change handler puts TimecodeEntryText into the box, so a caller must set that text to the
  // same value first; otherwise the old text comes back.
  look_.cue_text = value;
  CueTextChanged(value);
}

int ShotBox::CueKeyPress(int key, int caret, int selection_length) {
  const QString text = foundation::TimecodeEntryKey(IsPal(), look_.cue_text, key, caret,
                                                    selection_length, s_.tables.TimecodeEntryText);
  SetCueText(text);
  return caret;
}

// Loads the entry text from the box before typing starts, since CueTextChanged shows the entry
// text and not what was in the box.
void ShotBox::CueFocus() { s_.tables.TimecodeEntryText = look_.cue_text; }

void ShotBox::CueDoubleClick() {
  s_.tables.TimecodeEntryText = foundation::ZeroTimecode();
  SetCueText(foundation::ZeroTimecode());
}

void ShotBox::CueTextChanged(const QString& /*text*/) {
  // Only what went through the entry routine or a setter stays in the box.
  look_.cue_text = s_.tables.TimecodeEntryText;
  const int ch = Channel();
  // Every change is written straight to the current bank of the channel, so changing banks needs
  // no separate save.
  s_.tables.ChannelCueBanks[static_cast<size_t>(ch)][static_cast<size_t>(look_.bank)] =
      look_.cue_text;
  s_.joins.BankMarksChanged(ch);
  view_.ShowLook();
}

void ShotBox::ClickCue() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  // A recording channel gets no cue, but the button still shows the press.
  if (!Recording(c)) SendCue(c, look_.cue_text);
  look_.cue_picture = picture::kCue + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickNudge(int step, bool up) {
  // The empty first item lets steps 1 to 4 index directly: hour, minute, second, frame. Step 3 up
  // turns 00:00:10;00 into 00:00:11;00.
  static const char* const kSteps[] = {"", "01:00:00;00", "00:01:00;00", "00:00:01;00",
                                       "00:00:00;01"};
  if (step < 1 || step > 4) return;
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  const QString moved =
      foundation::AddSubtractTimecode(IsPal(), look_.cue_text, QString::fromLatin1(kSteps[step]),
                                      up ? QStringLiteral("+") : QStringLiteral("-"));
  s_.tables.TimecodeEntryText = moved;
  SetCueText(moved);
  if (!Recording(c)) SendCue(c, moved);
  (up ? look_.up_pictures : look_.down_pictures)[static_cast<size_t>(step)] = up ? 16 : 14;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickMark() {
  const int c = Channel();
  QString position =
      serverlink::CommandGuard::ValidChannel(c) ? s_.link.Link(c).CurrentTimecode : QString();
  // A whole timecode has 11 characters. Anything else, such as the empty text for an invalid
  // channel, marks zero.
  if (position.size() != 11) position = foundation::ZeroTimecode();
  s_.tables.TimecodeEntryText = position;
  SetCueText(position);
  look_.mark_picture = picture::kMark + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickMarkIn() {
  const int c = Channel();
  const QString position =
      serverlink::CommandGuard::ValidChannel(c) ? s_.link.Link(c).CurrentTimecode : QString();
  // Unlike ClickMark, an incomplete position leaves the old mark standing instead of setting zero.
  // The mark is stored for the panel and shown in the box together.
  if (position.size() == 11) {
    s_.shot_box.MarkIn[static_cast<size_t>(Panel())] = position;
    look_.mark_in = position;
  }
  look_.mark_in_picture = picture::kMarkIn + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickMarkOut() {
  const int c = Channel();
  const QString position =
      serverlink::CommandGuard::ValidChannel(c) ? s_.link.Link(c).CurrentTimecode : QString();
  // The same rule as for the in mark: only a whole timecode replaces the stored one.
  if (position.size() == 11) {
    s_.shot_box.MarkOut[static_cast<size_t>(Panel())] = position;
    look_.mark_out = position;
  }
  look_.mark_out_picture = picture::kMarkOut + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickGotoIn() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  // A channel on air is left where it is and no question is asked; only the button picture
  // changes.
  const bool on_air = s_.joins.OnAir(c);
  if (!on_air && !Recording(c)) SendCue(c, look_.mark_in);
  look_.goto_in_picture = picture::kGotoIn + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickGotoOut() {
  const int c = Channel();
  if (!transport_.Allows(c)) return;
  const bool on_air = s_.joins.OnAir(c);
  if (!on_air && !Recording(c)) SendCue(c, look_.mark_out);
  look_.goto_out_picture = picture::kGotoOut + 1;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickBankDown() {
  // The banks do not wrap: at bank 0 the click shows the press and changes nothing.
  if (look_.bank > 0) SetBank(look_.bank - 1);
  look_.bank_down_picture = 14;
  StartBut();
  view_.ShowLook();
}

void ShotBox::ClickBankUp() {
  if (look_.bank < kLastBank) SetBank(look_.bank + 1);
  look_.bank_up_picture = 16;
  StartBut();
  view_.ShowLook();
}

void ShotBox::SetBank(int bank) {
  if (bank < 0 || bank > kLastBank || bank == look_.bank) return;
  // Must be set before SetCueText, whose handler writes the text to the bank in look_.bank. In the
  // other order the new bank's timecode would overwrite the old bank's.
  look_.bank = bank;
  look_.bank_label = QStringLiteral("Bank %1").arg(bank);
  const int ch = Channel();
  s_.knob.FastCueBank[static_cast<size_t>(ch)] = static_cast<std::int16_t>(bank);
  QString t = s_.tables.ChannelCueBanks[static_cast<size_t>(ch)][static_cast<size_t>(bank)];
  // A bank that holds no whole timecode is shown as zero, and SetCueText stores that zero when it
  // differs from the box.
  if (t.size() != 11) t = foundation::ZeroTimecode();
  s_.tables.TimecodeEntryText = t;
  SetCueText(t);
  if (serverlink::CommandGuard::ValidChannel(ch) && s_.joins.sync_channel_cue_bank) {
    s_.joins.sync_channel_cue_bank(ch);
  }
  view_.ShowLook();
}

void ShotBox::SyncChannelCueBank(int channel) {
  if (!serverlink::CommandGuard::ValidChannel(channel) || Channel() != channel) return;
  const int bank = std::clamp<int>(s_.knob.FastCueBank[static_cast<size_t>(channel)], 0, kLastBank);
  // SetBank returns at once for the bank already shown, so a timecode changed in that bank has to
  // be reloaded here. This branch also ends the round when SetBank's own sync call comes back to
  // this box.
  if (bank == look_.bank) {
    QString t = s_.tables.ChannelCueBanks[static_cast<size_t>(channel)][static_cast<size_t>(bank)];
    if (t.size() != 11) t = foundation::ZeroTimecode();
    s_.tables.TimecodeEntryText = t;
    SetCueText(t);
  } else {
    SetBank(bank);
  }
}

// --- Keys ----------------------------------------------------------------------------------------

void ShotBox::CueFocusRule(int channel) {
  if (!s_.tables.FocusCueEnabled) return;
  s_.knob.WindowNumber = 0;
  // A knob on any other kind of device counts as channel 0, which differs from every real channel,
  // so it is moved. A knob already on this channel is not selected again.
  const int knob_channel = s_.knob.DeviceKind == devices::kKnobServerChannel ? s_.knob.Device : 0;
  if (channel != knob_channel) s_.joins.SelectKnobDevice(devices::kKnobServerChannel, channel);
}

void ShotBox::PlayFocusRule(int channel) {
  // Works like CueFocusRule but under its own setting, so play and cue can move the knob
  // independently.
  if (!s_.tables.FocusPlayEnabled) return;
  s_.knob.WindowNumber = 0;
  const int knob_channel = s_.knob.DeviceKind == devices::kKnobServerChannel ? s_.knob.Device : 0;
  if (channel != knob_channel) s_.joins.SelectKnobDevice(devices::kKnobServerChannel, channel);
}

bool ShotBox::KeyDown(int key, int shift) {
  constexpr int kPageUpKey = 33;
  constexpr int kPageDownKey = 34;
  constexpr int kF10 = 121;
  if (search_focused_) return false;
  if (!transport_.guard().PrivilegeGranted()) return false;
  int k = serverlink::ShortcutKeyNumber(key, false);
  if (key == kPageUpKey) {
    PageUp();
    // Cleared so that a paging key cannot also fire a channel shortcut below.
    k = 0;
  } else if (key == kPageDownKey) {
    PageDown();
    k = 0;
  }
  const int c = Channel();
  if (k > 0 && c >= 1) {
    const auto& set = s_.settings.ServerChannelSettings[static_cast<size_t>(c)];
    // The position in this array gives the group number, so its order must match the cases below.
    // The first match wins: a key set for both roll and cue only rolls. As k is above 0 here, a
    // setting of 0 matches nothing.
    const int keys[] = {set.RollKey, set.EjectKey, set.MuteKey, set.CueKey, set.CueNextKey};
    int group = 0;
    for (int g = 0; g < 5; ++g) {
      if (keys[g] == k) {
        group = g + 1;
        break;
      }
    }
    const bool guard = !KeyLocked(c) && Online(c);
    switch (group) {
      case 1:  // roll
        if (shift == 0 && guard) {
          Play(c, serverlink::ChannelTransport::ResumesWhilePlaying);
          PlayFocusRule(c);
        } else if (shift == serverlink::kShiftKey && !KeyLocked(c)) {
          transport_.SendVarPlay(c, s_.tables.ShiftPlaySpeed[static_cast<size_t>(c)]);
        }
        break;
      case 2:  // eject
        if (shift == 0 && guard)
          AskOnAir(c, text::kEject, [this, c] { transport_.SendEject(c, true); });
        break;
      case 3:  // mute
        if (shift == 0 && guard && s_.joins.toggle_channel_mute) s_.joins.toggle_channel_mute(c);
        break;
      case 4:  // cue
        if (shift == 0 && guard) {
          AskOnAir(c, text::kReCue, [this, c] {
            transport_.Send(c, Bytes({0x20, 0x31}));
            transport_.Mirror(c, Bytes({0x20, 0x31}));
            look_.start_picture = picture::kStartPressed;
            StartContBut();
          });
        } else if (shift == serverlink::kShiftKey && guard) {
          AskOnAir(c, text::kLoadNewId, [this, c] {
            if (s_.joins.open_load_id) s_.joins.open_load_id(c);
          });
        } else if (shift == serverlink::kCtrlKey && guard) {
          // Copied before the question, so a yes cues to the timecode shown when the key was
          // pressed, even if the box changes while the prompt is open.
          const QString cue = look_.cue_text;
          AskOnAir(c, text::kLoadNewId, [this, c, cue] {
            if (!Recording(c)) SendCue(c, cue);
          });
        }
        // Runs for every shift state, even when the command was refused, and does not wait for the
        // operator's answer.
        CueFocusRule(c);
        break;
      case 5:  // cue next
        if (shift == serverlink::kCtrlKey && guard) {
          transport_.Send(c, Bytes({0xA0, 0x06}));
          transport_.Mirror(c, Bytes({0xA0, 0x06}), 0, false);
          s_.link.Link(c).EndPulsePending = 0;
        }
        CueFocusRule(c);
        break;
      default:
        break;
    }
    view_.ShowLook();
  }
  // Only F10 is reported as handled. Other keys return false even when they ran a command, so the
  // result does not tell whether something was sent.
  return key == kF10;
}

}  // namespace shotbox
