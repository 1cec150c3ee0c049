/*
 * Runs the replay bank tab's actions: switching between sources, cueing or playing the selected
 * angle, and turning it into a sub-clip. The selection lives in the bank and clip grids and is
 * read from them on demand; the tab itself keeps the shown source, the last places per source and
 * bank, and four timers. Commands go out through the server link, while details that a load or
 * sub-clip needs later are left in the shared flow state. Play is not sent by the button press but
 * by a later Tick, which also ends the typing wait and restores the pressed pictures.
 */
#include "console/playout/package_replay_tab.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

// Counted from the press of cue-and-play, not from the first failed try.
constexpr std::int64_t kPlayGiveUpMs = 60000;
// The cue passes with 59 frames between the marks at either frame rate.
constexpr std::int64_t kMinimumFrames = 59;

int AtLeastOne(int value) { return value < 1 ? 1 : value; }

// Moves a kept place off the title row and label column: {0, 0, 3} comes back as {1, 1, 3}. There
// is no upper limit here.
PackageReplayPlace Restored(const PackageReplayPlace& p) {
  return {AtLeastOne(p.top), AtLeastOne(p.row), AtLeastOne(p.column)};
}

// Strips spaces only; tabs and other white space stay, unlike with QString::trimmed.
QString TrimmedBlanks(QString text) {
  while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

}  // namespace

// Source 0 has its own picture pair; for the peers both numbers are computed. With 2 chosen the
// result is {74, 1, 40, 5, 7}.
std::array<int, 5> ReplaySourcePictures(int chosen) {
  std::array<int, 5> pictures{};
  pictures[0] = chosen == 0 ? 76 : 74;
  for (int k = 1; k <= 4; ++k) {
    pictures[static_cast<std::size_t>(k)] = chosen == k ? 38 + k : 2 * k - 1;
  }
  return pictures;
}

QString ReplayAngleToolTip(const std::optional<PackageReplayAngle>& angle) {
  const PackageReplayAngle a = angle.value_or(PackageReplayAngle{});
  const QString tip = QStringLiteral("ID:") + a.long_id + QStringLiteral(" IN:") + a.mark_in +
                      QStringLiteral(" OUT:") + a.mark_out + QStringLiteral(" @:") + a.saved_at;
  // An angle without any of the four texts leaves just the captions, which is how a blank one is
  // recognised. A description alone therefore gives no tip.
  return tip == QStringLiteral("ID: IN: OUT: @:") ? QString() : tip;
}

// The banks and the view are held by reference and must outlive the tab.
PackageReplayTab::PackageReplayTab(PackageReplayServices services, PackageReplayBanks& banks,
                                   PackageReplayTabView& view)
    : s_(std::move(services)), banks_(banks), view_(view) {}

// Without a callback the answer is yes. Callers return silently on a no, because the callback
// shows its own refusal.
bool PackageReplayTab::Privilege() const { return !s_.check_privilege || s_.check_privilege(); }

bool PackageReplayTab::ChannelUsable(int ch) const {
  // Tested first because the channel indexes the settings array on the next line.
  if (!foundation::ValidServerChannel(ch)) return false;
  if (s_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].KeyLock) return false;
  return s_.link.Link(ch).Online == -1;
}

void PackageReplayTab::Warn(const QString& title, const QString& text) {
  s_.dialogs.ShowMessage(
      {title, text, station::BoxIcon::kWarning, station::BoxButtons::kOk, station::BoxAnswer::kOk});
}

// To be called after a timer is started from an operator action; otherwise the driver would not
// learn of the new due time.
void PackageReplayTab::Started() {
  if (timers_changed) timers_changed();
}

// Files the place under the bank row current at this moment, so it must run while the bank grid
// still shows the bank the clip belongs to.
void PackageReplayTab::StoreClipPlace() {
  const int b = banks_.BankPlace().row;
  if (source_ < 0 || source_ >= kReplaySourceCount || b < 0 || b >= kReplayGridRows) return;
  clip_places_[static_cast<std::size_t>(source_)][static_cast<std::size_t>(b)] = banks_.ClipPlace();
}

// Needs source_ and the bank grid to be on their new values already, since both pick the entry.
// source_ needs no test: ChooseReplaySource is its only writer and keeps it within 0..4.
void PackageReplayTab::RestoreClipPlace() {
  const int b = banks_.BankPlace().row;
  if (b < 0 || b >= kReplayGridRows) return;
  banks_.SetClipPlace(
      Restored(clip_places_[static_cast<std::size_t>(source_)][static_cast<std::size_t>(b)]));
}

void PackageReplayTab::ChooseReplaySource(int n) {
  if (n < 0 || n > 4) return;
  // Must come before source_ changes, or the old source's bank would be filed under the new one.
  // The clip place needs no saving here, as ClipChanged stores it on each move.
  bank_places_[static_cast<std::size_t>(source_)] = banks_.BankPlace();
  source_ = n;
  banks_.SetUpBankGrids();
  banks_.FillBankGrid(n, 1);
  // Filling the grid selects bank 1, so the kept bank is put back afterwards and its clips are
  // filled in again below. Leaving source 0 on bank 7 and coming back shows bank 7.
  banks_.SetBankPlace(Restored(bank_places_[static_cast<std::size_t>(n)]));
  const int b = banks_.BankPlace().row;
  banks_.FillClipGrid(n, b);
  RestoreClipPlace();
  view_.ShowSourcePictures(ReplaySourcePictures(n));
  view_.ShowConnect(n != 0);
  // Reads the selected angle, so it has to follow the restored bank and clip places.
  banks_.BuildReplaySubClipId();
  s_.engine.PaintPackageFocus(4);
  view_.FocusClipGrid();
}

// Does not store the clip place: the bank grid already holds the new row, and the old bank's place
// would overwrite the new bank's.
void PackageReplayTab::BankChanged() {
  banks_.FillClipGrid(source_, banks_.BankPlace().row);
  RestoreClipPlace();
  banks_.BuildReplaySubClipId();
}

void PackageReplayTab::ClipChanged() {
  banks_.BuildReplaySubClipId();
  StoreClipPlace();
}

// Source 0 is this console and has no peer to connect. The source is copied at the start so that
// the answer applies to the peer named in the question.
void PackageReplayTab::ConnectReplayPeer() {
  const int n = source_;
  if (n < 1 || n > 4) return;
  const QString ip = s_.settings.ReplaySettings.RemoteIp[static_cast<std::size_t>(n)];
  if (ip.isEmpty()) {
    s_.dialogs.ShowMessage({replay_tab_text::kNotConfiguredTitle, replay_tab_text::kNotConfigured,
                            station::BoxIcon::kNone, station::BoxButtons::kOk,
                            station::BoxAnswer::kOk});
    return;
  }
  const QString text = QStringLiteral(
                           "Are you sure you would like to connect / reconnect to "
                           "Vortan ") +
                       s_.settings.ReplaySettings.RemoteNames[static_cast<std::size_t>(n)] +
                       QStringLiteral(" at IP address ") + ip + QStringLiteral("?");
  s_.dialogs.ShowMessage({replay_tab_text::kConnectTitle, text, station::BoxIcon::kNone,
                          station::BoxButtons::kYesNo, station::BoxAnswer::kYes},
                         [this, n, alive = std::weak_ptr<bool>(alive_)](station::BoxAnswer answer) {
                           // alive_ is the only owner of the flag, so the weak pointer expires
                           // with the tab. It is tested first, before anything reached through
                           // this.
                           if (alive.expired() || answer != station::BoxAnswer::kYes) return;
                           banks_.ClearAndResetPeer(n);
                           // The operator may have left the peer while the question stood.
                           if (source_ != n) return;
                           banks_.SetUpBankGrids();
                           banks_.FillBankGrid(n, 1);
                         });
}

// The bank grid's row names the bank, the clip grid's row the clip and its column the angle.
std::optional<PackageReplayAngle> PackageReplayTab::SelectedAngle() const {
  const PackageReplayPlace clip = banks_.ClipPlace();
  return banks_.Angle(source_, banks_.BankPlace().row, clip.row, clip.column);
}

QString PackageReplayTab::ClipToolTip(int row, int column) const {
  return ReplayAngleToolTip(banks_.Angle(source_, banks_.BankPlace().row, row, column));
}

std::optional<PackageReplayClip> PackageReplayTab::SelectedClip() const {
  const std::optional<PackageReplayAngle> a = SelectedAngle();
  const PackageReplayPlace clip = banks_.ClipPlace();
  // The label column names no angle: the clip is empty, as an unrecorded angle is.
  if (!a) {
    // Row 5, column 0 gives an empty clip; the title row gives nothing at all.
    if (clip.column == 0 && clip.row >= 1 && clip.row < kReplayGridRows) {
      return PackageReplayClip{};
    }
    return std::nullopt;
  }
  return PackageReplayClip{a->long_id, a->short_id, a->description, a->mark_in, a->mark_out};
}

// Channel and angle are fixed at the press. If the on-air question is shown, moving the selection
// before answering does not change what is cued.
void PackageReplayTab::CueReplayClip(int k) {
  if (k != 1 && k != 2) return;
  const int list = s_.engine.CurrentList();
  const int ch = s_.engine.ProgramChannel(list);
  const PackageReplayAngle a = SelectedAngle().value_or(PackageReplayAngle{});
  if (!foundation::ValidServerChannel(ch) ||
      s_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].KeyLock) {
    return;
  }
  if (!Privilege()) return;
  if (s_.link.Link(ch).Online != -1) return;
  // Captures by value because it may run after this method has returned.
  auto cue = [this, k, ch, a] {
    const bool pal = s_.settings.IsPal;
    const std::int64_t in_frames = foundation::TimecodeToFrameCount(pal, a.mark_in);
    const std::int64_t out_frames = foundation::TimecodeToFrameCount(pal, a.mark_out);
    // Equal marks pass this test and are caught by the minimum duration below.
    if (in_frames > out_frames) {
      Warn(replay_tab_text::kWarning, package_text::kBadTimecode);
      return;
    }
    // With the in mark at frame 100, an out mark at 158 is refused and one at 159 passes.
    if (out_frames < in_frames + kMinimumFrames) {
      Warn(QStringLiteral("Duration Error!"), package_text::kTooShort);
      return;
    }
    if (a.short_id.size() == 8 && a.mark_in.size() == 11 && a.mark_out.size() == 11) {
      const QByteArray in_bcd = foundation::TimecodeToBcd(a.mark_in, false);
      // A clip that is not loaded yet is loaded by ID. The load command carries no marks, so they
      // are left in the flow state before it is sent. A clip already loaded only needs the cue to
      // its in mark.
      if (platform::FromAnsi(s_.link.LoadedId(ch)) != a.short_id) {
        const auto at = static_cast<std::size_t>(ch);
        s_.flows.loads.pending_load_id[at] = a.short_id;
        s_.flows.loads.pending_cue_time[at] = in_bcd;
        s_.flows.loads.pending_cue_out[at] = foundation::TimecodeToBcd(a.mark_out, false);
        s_.engine.pending_load_out(ch) = s_.flows.loads.pending_cue_out[at];
        s_.link.SendChannelCommand(ch, CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(a.short_id),
                                   15);
      } else {
        s_.link.SendChannelCommand(ch, CommandBytes({0x24, 0x31}) + in_bcd, 0);
      }
      view_.ShowCuedMarks(a.mark_in, a.mark_out);
    }
    const std::int64_t now = s_.clock.MonotonicMs();
    if (k == 1) {
      view_.ShowCuePicture(1, kCuePressedPicture);
    } else {
      view_.ShowCuePicture(2, kCuePlayPressedPicture);
      // There is one pending play: a second press replaces the channel and restarts the minute.
      bank_play_channel_ = ch;
      play_since_ms_ = now;
      play_.Start(now);
    }
    // One timer serves both buttons, so Tick puts both pictures back whichever was pressed.
    but_.Start(now);
    Started();
  };
  if (s_.engine.state().OnLine[static_cast<std::size_t>(list)] != -1) {
    cue();
    return;
  }
  // A No leaves the list on line and the cue goes on.
  // The window may close while the question stands: its answer then does nothing here.
  s_.engine.ConfirmOnAirChange(list,
                               [this, list, cue, alive = std::weak_ptr<bool>(alive_)](bool yes) {
                                 if (alive.expired()) return;
                                 if (yes) s_.engine.TakeListOffLine(list);
                                 cue();
                               });
}

void PackageReplayTab::PlayCuedReplayClip() {
  const int ch = bank_play_channel_;
  const std::int64_t now = s_.clock.MonotonicMs();
  // For a press at 10000 ms, the first try at or after 70000 ms that still finds the channel
  // unusable gives up.
  if (!ChannelUsable(ch)) {
    // The play waits for the channel; a channel that stays away a minute ends the wait.
    if (now - play_since_ms_ >= kPlayGiveUpMs) {
      play_.Stop();
      if (s_.log) {
        s_.log(ch, QStringLiteral("replay bank cue and play given up: channel locked or off line"));
      }
    }
    // Leaves play_ running, since Tick has already restarted it for the next try.
    return;
  }
  s_.link.SendChannelCommand(ch, CommandBytes({0x20, 0x01}), 0, true);
  s_.link.SendChannelCommand(ch, CommandBytes({0x20, 0x60}), 0);
  s_.link.SendChannelCommand(ch, CommandBytes({0x20, 0x01}), 0);
  s_.link.SendListChannelCommand(ch, CommandBytes({0x20, 0x60}), 0, true);
  s_.link.SendListChannelCommand(ch, CommandBytes({0x20, 0x01}), 0, true);
  view_.ShowPlayPicture(kPanelPlayPicture);
  // Ends the retries, so one press sends the play commands once.
  play_.Stop();
}

void PackageReplayTab::MakeFastSubClip() {
  int ch = s_.engine.ProgramChannel(s_.engine.CurrentList());
  // A program channel of 0 counts as none, and the link's current channel is used instead.
  if (ch == 0) ch = s_.link.CurrentChannel();
  const PackageReplayAngle a = SelectedAngle().value_or(PackageReplayAngle{});
  const QString sid = TrimmedBlanks(a.short_id);
  const QString lid = TrimmedBlanks(a.long_id);
  const QString in = TrimmedBlanks(a.mark_in);
  const QString out = TrimmedBlanks(a.mark_out);
  if (!Privilege()) return;
  const PackageSubClipBoxes boxes = view_.SubClipBoxes();
  const QString t = boxes.sub_id;
  if (t.trimmed().isEmpty()) return Warn(replay_tab_text::kWarning, replay_tab_text::kEnterId);
  if (t.trimmed() == lid) return Warn(replay_tab_text::kWarning, replay_tab_text::kSameAsParent);
  const bool pal = s_.settings.IsPal;
  // The out mark must lie after the in mark, but the 59 frame minimum of the cue does not apply
  // here.
  if (foundation::TimecodeToFrameCount(pal, out) <= foundation::TimecodeToFrameCount(pal, in)) {
    return Warn(replay_tab_text::kWarning, package_text::kBadTimecode);
  }
  const QString dur = foundation::AddSubtractTimecode(pal, out, in, QStringLiteral("-"));
  if (foundation::TimecodeToFrameCount(pal, dur) == 0) {
    return Warn(replay_tab_text::kWarning, package_text::kBadTimecode);
  }
  // The console keeps one pending sub-clip: another exchange still running keeps its record.
  const std::int64_t now = s_.clock.MonotonicMs();
  if (s_.flows.sub_clip_watch.Running(s_.flows.sub_clip, now)) {
    return Warn(replay_tab_text::kWarning, replay_tab_text::kSubClipBusy);
  }
  // Built apart and assigned whole further down, after the checks, so a refused attempt leaves the
  // shared record as it was and no field of an earlier sub-clip lingers.
  serverlink::SubClipFlow sub;
  sub.channel = ch;
  sub.parent_id = sid;
  const bool long_ids = s_.long_id_mode && s_.long_id_mode();
  QString long_id;
  if (long_ids) {
    long_id = t;
    while (long_id.endsWith(QLatin1Char(' '))) long_id.chop(1);
    // Keeps the end of the ID: one of 35 characters loses its first three.
    if (long_id.size() > 32) long_id = long_id.right(32);
    sub.long_id = long_id;
  } else {
    sub.short_id = serverlink::PadClipId(t);
  }
  sub.description = boxes.description.trimmed();
  sub.agency = boxes.agency.trimmed();
  sub.start_tc = in;
  sub.end_tc = out;
  for (std::size_t k = 1; k <= 4; ++k) sub.user_fields[k] = boxes.fields[k];
  // Record and watch are set before any command is sent, so the exchange never starts without
  // them.
  s_.flows.sub_clip = sub;
  s_.flows.sub_clip_watch.Begin(now);
  if (long_ids) {
    if (s_.settings.UnicodeMode) {
      s_.link.SendChannelCommand(
          ch, CommandBytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}), 0);
    }
    QByteArray head = CommandBytes({0xCF, 0xC4});
    // The length travels as a single byte; the cut above keeps it at 32 or less.
    head.append(static_cast<char>(long_id.size()));
    s_.link.SendChannelTextCommand(ch, head, long_id, 6);
  } else {
    const QByteArray id = platform::ToAnsi(sub.short_id);
    s_.link.LoadedClipInfo(serverlink::kSubClipSlot).RequestedId = id;
    s_.link.SendChannelCommand(ch, CommandBytes({0xC8, 0x4A}) + id, 6);
  }
  view_.ShowSubClipPicture(kSubClipPressedPicture);
  sub_.Start(now);
  Started();
  s_.engine.PaintPackageFocus(4);
  view_.FocusClipGrid();
}

// Each touch starts the five seconds afresh, so focus returns to the clip grid only after a pause
// in typing.
void PackageReplayTab::SubClipBoxTouched() {
  type_.Start(s_.clock.MonotonicMs());
  Started();
}

// Without the stop, Tick would later pull the focus to the clip grid from wherever the operator
// had gone.
void PackageReplayTab::SubClipBoxLeft() { type_.Stop(); }

void PackageReplayTab::Tick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  if (play_.Due(now)) {
    // Restarted before the call, not after: the call stops the timer once play is sent or given
    // up, and a later restart would undo that and send play again.
    play_.Start(now);
    PlayCuedReplayClip();
  }
  if (type_.Due(now)) {
    type_.Stop();
    view_.FocusClipGrid();
  }
  if (but_.Due(now)) {
    but_.Stop();
    view_.ShowCuePicture(1, kCuePicture);
    view_.ShowCuePicture(2, kCuePlayPicture);
  }
  if (sub_.Due(now)) {
    sub_.Stop();
    view_.ShowSubClipPicture(kSubClipPicture);
  }
}

// A timer added to the class has to be listed here as well as handled in Tick, or the driver will
// not wake for it.
std::int64_t PackageReplayTab::NextDueMs() const {
  std::int64_t due = -1;
  for (const foundation::ClockTimer* t : {&play_, &type_, &but_, &sub_}) {
    due = foundation::EarlierDue(due, t->DueMs());
  }
  return due;
}

}  // namespace playout
