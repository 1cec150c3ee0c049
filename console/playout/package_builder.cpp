/*
 * Runs the package playlists of two program lists: cues their items on server channels, takes
 * lists on and off line, turns marks into items, and keeps banks of saved lists. Operator commands
 * enter through RunPackageCommand and AddItemFromMarks, change the current list or its state, and
 * end in a redraw of the grids through the view. Work on a channel that is on air first passes a
 * question box, so the rest of such a step runs in a callback that may come later. Lists and
 * channels count from 1, 0 means no channel, and -1 in a state field means yes.
 */
#include "console/playout/package_builder.h"

#include <QFileInfo>

#include "console/foundation/bcd_time.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/file_failure.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/foundation/timecode.h"
#include "console/playout/package_timers.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

// Eleven characters long, the length that AddItemFromMarks and TakeMark demand of a channel's
// timecode before they use it.
const QString kZeroTimecode = QStringLiteral("00:00:00;00");
constexpr std::int32_t kKeepColour = -1;
// The failure number a damaged bank file reports in its box.
constexpr int kBadFileFormat = 321;

QByteArray ItemTimeBcd(const ItemTime& t) {
  return foundation::HmsfToBcd(t.hours, t.minutes, t.seconds, t.frames, false);
}

int ListPicture(int list) { return list == 2 ? 3 : 9; }

}  // namespace

// --- GPO timers --------------------------------------------------------------------------------

PackageGpoTimers::PackageGpoTimers(const foundation::SettingsStore& settings,
                                   std::function<void(int bit, bool on)>& set_gpi_output)
    : settings_(settings), set_gpi_output_(set_gpi_output) {}

// The settings number outputs from 1 and the callback counts bits from 0, so a setting of 5
// switches bit 4. A setting below 1 means no output is assigned. The callback is held by
// reference, so one assigned after construction is used too.
void PackageGpoTimers::Output(int k, bool on) {
  const auto& mp = settings_.MultiPointSettings;
  const int gpo = k == 1 ? mp.GpiOut1 : k == 2 ? mp.GpiOut2 : mp.GpiOut3;
  if (gpo >= 1 && set_gpi_output_) set_gpi_output_(gpo - 1, on);
}

// Does nothing when the list has no output of its own. Only output k is switched on, but all three
// clear timers start, so Tick later switches off each output that is assigned, and a clear timer
// already running begins again.
void PackageGpoTimers::PulseListGpo(int k, std::int64_t now_ms) {
  const auto& mp = settings_.MultiPointSettings;
  if ((k == 1 ? mp.GpiOut1 : mp.GpiOut2) < 1) return;
  Output(k, true);
  for (int timer = 1; timer <= 3; ++timer) clear_[static_cast<std::size_t>(timer)].Start(now_ms);
}

// With GpiFrames set, output 3 is left to Tick after the delay; without it the output goes on at
// once. A setting of 10 gives an interval of 250 for PAL and 300 otherwise.
void PackageGpoTimers::StartMixGpo(bool is_pal, std::int64_t now_ms) {
  const auto& mp = settings_.MultiPointSettings;
  if (mp.GpiFrames >= 1) {
    // The frame rate, not the frame period, is the factor.
    mix_.SetInterval(std::int64_t{mp.GpiFrames} * (is_pal ? 25 : 30));
    mix_.Start(now_ms);
  } else if (mp.GpiOut3 >= 1) {
    Output(3, true);
    clear_[3].Start(now_ms);
  }
}

// Must be called repeatedly, as nothing else ends a pulse or a mix delay. The mix timer is handled
// first and starts the clear timer from this call's time, so the length of the pulse is counted
// from when the output really went on.
void PackageGpoTimers::Tick(std::int64_t now_ms) {
  if (mix_.Due(now_ms)) {
    Output(3, true);
    clear_[3].Start(now_ms);
    mix_.Stop();
  }
  for (int k = 1; k <= 3; ++k) {
    foundation::ClockTimer& timer = clear_[static_cast<std::size_t>(k)];
    if (!timer.Due(now_ms)) continue;
    Output(k, false);
    // Stopping makes the timer one-shot: each Start leads to a single switch-off.
    timer.Stop();
  }
}

// Folds the mix timer and the three clear timers into the earliest due time, which tells the
// caller when Tick has work next.
std::int64_t PackageGpoTimers::NextDueMs() const {
  std::int64_t due = mix_.DueMs();
  for (int k = 1; k <= 3; ++k) {
    due = foundation::EarlierDue(due, clear_[static_cast<std::size_t>(k)].DueMs());
  }
  return due;
}

// --- Engine ------------------------------------------------------------------------------------

PackageBuilder::PackageBuilder(PackageBuilderServices& services)
    : s_(services),
      lists_(std::make_unique<PackageLists>()),
      gpo_(services.settings, services.joins.set_gpi_output),
      edl_(services.files, services.dialogs) {
  // The bank table must have its 51 slots before StoreBank can find a free one. The per-list
  // arrays are filled from index 1, as list numbers are used as indexes directly and slot 0 stays
  // unused.
  SizePackageBank(banks_);
  for (int n = 1; n <= kPackageListCount; ++n) {
    marks_.InText[static_cast<std::size_t>(n)] = kZeroTimecode;
    marks_.OutText[static_cast<std::size_t>(n)] = kZeroTimecode;
  }
}

// Callbacks waiting in a dialog hold a weak reference to this flag and return when it is gone or
// false, so an answer given after the builder's end does not reach its members.
PackageBuilder::~PackageBuilder() { *alive_ = false; }

bool PackageBuilder::IsPal() const { return s_.settings.IsPal; }

// Any binding other than 2 counts as list 1, so the result can index the per-list arrays without a
// check.
int PackageBuilder::CurrentList() const {
  const int n = s_.bindings.PackageProgramList;
  return n == 2 ? 2 : 1;
}

// Gives 0 for an invalid list as well as for one without a channel; callers test for 0 or a valid
// channel before they index with it.
int PackageBuilder::ProgramChannel(int list) const {
  if (!PackageLists::ValidList(list)) return 0;
  return s_.bindings.PackageProgramChannel[static_cast<std::size_t>(list)];
}

QByteArray& PackageBuilder::pending_load_out(int channel) {
  // The bounds-checked access throws for a channel outside the table; a negative number becomes a
  // huge index and is caught the same way.
  return pending_load_out_.at(static_cast<std::size_t>(channel));
}

bool PackageBuilder::KeyLocked(int channel) const {
  return foundation::ValidServerChannel(channel) &&
         s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].KeyLock;
}

// The range test has to come first because the lock and the link are both looked up by channel. A
// key-locked channel is refused even when it is online.
bool PackageBuilder::ChannelOk(int channel) const {
  return foundation::ValidServerChannel(channel) && !KeyLocked(channel) && s_.link.Link(channel).Online == -1;
}

// Without the callback a channel counts as not on air, and the changes that would ask the operator
// go ahead without a question.
bool PackageBuilder::OnAir(int channel) const {
  return foundation::ValidServerChannel(channel) && s_.joins.channel_on_air && s_.joins.channel_on_air(channel);
}

// Turns a partner setting outside the channel range into 0, so callers need only compare with 0
// before using it as an index.
int PackageBuilder::Partner(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return 0;
  const int p = s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].ProtectChannel;
  return foundation::ValidServerChannel(p) ? p : 0;
}

bool PackageBuilder::Conjoined(int partner, const PackageItem& item) const {
  return foundation::ConjoinedPartnerClip(s_.settings, partner, item.Id);
}

// Drops commands for an invalid channel silently, which lets callers pass on a channel of 0.
// Mirror keeps the same rule for the list-channel route.
void PackageBuilder::Send(int channel, const QByteArray& command, int tag) {
  if (foundation::ValidServerChannel(channel)) s_.link.SendChannelCommand(channel, command, tag);
}

void PackageBuilder::Mirror(int channel, const QByteArray& command, int tag, bool check) {
  if (foundation::ValidServerChannel(channel)) s_.link.SendListChannelCommand(channel, command, tag, check);
}

void PackageBuilder::Log(int channel, const QString& text) {
  if (s_.joins.write_media_list_log) s_.joins.write_media_list_log(channel, text);
}

void PackageBuilder::Message(const QString& title, const QString& text, int icon) {
  station::MessageSpec box;
  box.title = title;
  box.text = text;
  box.icon = static_cast<station::BoxIcon>(icon);
  s_.dialogs.ShowMessage(box);
}

// --- Cueing ------------------------------------------------------------------------------------

void PackageBuilder::CueItemOnChannel(int c, const PackageItem& item, std::function<void()> done) {
  // Runs on each way through: invalid channel, channel not ready, cue sent, or the operator's No.
  // A caller therefore cannot take it as proof that something was cued. Only when the builder ends
  // while the question is open does it stay uncalled.
  auto finish = [done] {
    if (done) done();
  };
  if (!foundation::ValidServerChannel(c)) return finish();
  // Cleared before the readiness test, so a locked or offline channel loses its valid mark too.
  s_.link.Status()[c].Valid = 0;
  if (!ChannelOk(c)) return finish();
  // Holds the item by value, since the answer may come after the list row has changed. The first
  // commands go out before the ShortId test, so an item without an ID still gets them but no load.
  auto cue = [this, c, item] {
    Send(c, CommandBytes({0x40, 0x20}));
    Send(c, CommandBytes({0x40, 0x21}));
    Send(c, CommandBytes({0xA0, 0x06}));
    Mirror(c, CommandBytes({0xA0, 0x06}));
    if (item.ShortId.isEmpty()) return;
    auto& ins = s_.loads.pending_cue_time;
    LoadOnPair(c, item, 15, QStringLiteral("MP cue ID from playlist"), s_.loads.pending_load_id,
               [&](int channel) {
                 ins[static_cast<std::size_t>(channel)] = ItemTimeBcd(item.InPoint);
                 pending_load_out_[static_cast<std::size_t>(channel)] = ItemTimeBcd(item.OutPoint);
               },
               {});
    s_.commands.ApplyItemAudioMute(c, item.AudioLevel);
  };
  // Off air the cue and finish run before this method returns; on air they wait for the answer.
  if (!OnAir(c)) {
    cue();
    return finish();
  }
  AskOnAir(c, package_text::kCueQuestion, [cue, finish](bool yes) {
    if (yes) cue();
    finish();
  });
}

// The channel must be valid, because its label is looked up without a check. The box offers No as
// the default, and any reply other than Yes counts as No. When the builder has gone in the
// meantime, the answer is not called at all.
void PackageBuilder::AskOnAir(int c, const QString& question, std::function<void(bool)> answer) {
  station::MessageSpec box;
  box.title = package_text::kOnAirTitle;
  box.text = QStringLiteral("Server ") +
             s_.settings.ServerChannelSettings[static_cast<std::size_t>(c)].Label + question;
  box.icon = station::BoxIcon::kWarning;
  box.buttons = station::BoxButtons::kYesNo;
  box.default_answer = station::BoxAnswer::kNo;
  std::weak_ptr<bool> alive = alive_;
  s_.dialogs.ShowMessage(box, [alive, answer](station::BoxAnswer reply) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    answer(reply == station::BoxAnswer::kYes);
  });
}

// Has the clip loaded into the stack position and records its full ID for the tally. For a
// conjoined clip the load goes to the partner, so with channel 3 paired to 4 the text is stored
// under 4 first. The lambdas may capture by reference because LoadOnPair calls them before it
// returns.
void PackageBuilder::CueItemToStack(int c, const PackageItem& item) {
  if (!ChannelOk(c) || item.ShortId.isEmpty()) return;
  auto& stacked = s_.loads.stack_id_text;
  const int t = Conjoined(Partner(c), item) ? Partner(c) : c;
  stacked[static_cast<std::size_t>(t)] = item.Id;
  LoadOnPair(
      c, item, 18, QStringLiteral("MP cue ID from playlist to stack position"),
      s_.loads.pending_stack_id,
      [&](int channel) {
        const auto k = static_cast<std::size_t>(channel);
        s_.loads.pending_stack_in[k] = ItemTimeBcd(item.InPoint);
        s_.loads.pending_stack_out[k] = ItemTimeBcd(item.OutPoint);
      },
      [&](int other) { stacked[static_cast<std::size_t>(other)] = item.Id; });
  s_.link.IdlePoll(c).ElapsedIdCheck = 0;
}

// Shared by cue and stack loads, which differ in tag, pending ID table and the time points they
// store. The callers have checked c with ChannelOk, so c and a nonzero partner can be used as
// indexes. With c = 3 and partner 4, a conjoined clip loads on 4 and leaves 3 as the other
// channel; otherwise 3 loads and 4 is the other.
void PackageBuilder::LoadOnPair(int c, const PackageItem& item, int tag, const QString& log_text,
                                std::array<QString, 33>& ids,
                                const std::function<void(int channel)>& points,
                                const std::function<void(int other)>& on_other) {
  const int p = Partner(c);
  const bool conjoined = Conjoined(p, item);
  // A conjoined clip's half belongs to the partner: it loads there.
  const int t = conjoined ? p : c;
  const QString id8 = serverlink::PadClipId(item.ShortId);
  auto pend = [&](int channel, const QString& id) {
    ids[static_cast<std::size_t>(channel)] = id;
    points(channel);
  };
  // The pending ID and points are stored before the command is sent, so they are in place whenever
  // its reply is handled.
  pend(t, id8);
  const QByteArray load = CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(id8);
  Send(t, load, tag);
  Log(t, log_text);
  // With clip sync on, the other channel gets a question about the ID instead of a load, and a
  // key-locked partner gets nothing. With it off, the same load is mirrored and the partner's
  // pending entries are filled to match.
  if (s_.settings.ClipSyncEnabled) {
    // The channel of the pair that did not get the load is asked for the ID's field 0B.
    if (p != 0 && !KeyLocked(p)) {
      const int other = conjoined ? c : p;
      if (on_other) on_other(other);
      pend(other, ids[static_cast<std::size_t>(t)]);
      Send(other,
           CommandBytes({0xC9, 0xC3}) + platform::ToAnsi(ids[static_cast<std::size_t>(t)]) +
               CommandBytes({0x0B}),
           tag);
    }
  } else {
    if (p != 0) pend(p, id8);
    Mirror(c, load, tag);
  }
}

// A channel not on air, or no channel at all, answers yes before this method returns. Otherwise
// the answer comes from the box, so callers put everything that depends on it inside the callback.
void PackageBuilder::ConfirmOnAirChange(int list, std::function<void(bool)> answer) {
  const int c = ProgramChannel(list);
  if (!OnAir(c)) {
    answer(true);
    return;
  }
  AskOnAir(c, package_text::kContinueQuestion, std::move(answer));
}

// Does nothing for a list that is not on line, so callers need not test first. It settles the
// channel, then stops the engines, then resets the rows, and leaves the list's items and order
// alone.
void PackageBuilder::TakeListOffLine(int n) {
  if (!PackageLists::ValidList(n)) return;
  const auto k = static_cast<std::size_t>(n);
  if (state_.OnLine[k] != -1) return;
  state_.OnLine[k] = 0;
  const int c = ProgramChannel(n);
  // Only a full 8-character ID can be cued again; with nothing loaded the channel gets no commands
  // and the rest of the method still runs.
  if (foundation::ValidServerChannel(c) && s_.link.LoadedId(c).size() == 8) {
    Send(c, CommandBytes({0x40, 0x20}));
    Send(c, CommandBytes({0x40, 0x21}));
    Send(c, CommandBytes({0xA0, 0x06}));
    Mirror(c, CommandBytes({0xA0, 0x06}));
    Send(c, CommandBytes({0xA0, 0x07}));
    Mirror(c, CommandBytes({0xA0, 0x07}));
    Send(c, CommandBytes({0x40, 0x21}));
    // Cued, and so parked, on the frame it shows.
    const QByteArray at = foundation::TimecodeToBcd(s_.link.Link(c).CurrentTimecode, false);
    Send(c, CommandBytes({0x2C, 0x31}) + at + s_.link.LoadedId(c));
    // The partner is cued at the same time but with its own loaded ID, since the two channels can
    // hold different clips, as with a conjoined pair.
    const int p = Partner(c);
    if (p != 0) {
      Mirror(c, CommandBytes({0x40, 0x21}));
      Mirror(c, CommandBytes({0x2C, 0x31}) + at + s_.link.LoadedId(p));
    }
    s_.link.IdlePoll(c).ElapsedIdCheck = 0;
  }
  if (view_) view_->ShowOnLine(kOnLineDark);
  if (engines_) {
    // The second call stops the mix engine, which is addressed only in mix mode.
    engines_->StopEngine(n, false);
    if (state_.MixMode == -1) engines_->StopEngine(n, true);
  }
  if (view_) {
    view_->ShowRemaining(false, kZeroTimecode, kKeepColour);
    view_->ShowRemaining(true, kZeroTimecode, kKeepColour);
  }
  // Played and on-air marks go back to ready so that the list can be started afresh. Rows in state
  // 1 keep it, here as in GoOnLine.
  for (PackageItem& item : list(n)) {
    if (item.InUseSet() && item.State != 1) item.State = item_state::kReady;
  }
  if (n == CurrentList()) RefreshPackageListGrid(n);
}

// --- Times -------------------------------------------------------------------------------------

double PackageBuilder::RemainingItemTime(int n, int c) const {
  // 100 is the answer when there is no valid list, channel or row to measure; a 0 would read as an
  // item that has run out.
  if (!PackageLists::ValidList(n) || !foundation::ValidServerChannel(c)) return 100;
  const int row = state_.CurrentRow[static_cast<std::size_t>(n)];
  if (!PackageLists::ValidRow(row)) return 100;
  const ChannelPosition position{s_.link.Status()[c].Recording != 0,
                                 s_.link.Link(c).CurrentTimecode, s_.link.Status()[c].Speed};
  return playout::RemainingItemTime((*lists_)[n][static_cast<std::size_t>(row)], position);
}

// Measures on the active channel or on the program channel, as use_active says. The calculation
// may yield no label, and then the display keeps what it shows. A list that is not the current one
// goes to the second of the two remaining-time labels.
void PackageBuilder::UpdatePackageTimers(int n, bool item_only, bool use_active, bool force) {
  if (!PackageLists::ValidList(n)) return;
  const auto k = static_cast<std::size_t>(n);
  const int c = use_active ? state_.ActiveChannel[k] : ProgramChannel(n);
  if (!foundation::ValidServerChannel(c)) return;
  const ChannelPosition position{s_.link.Status()[c].Recording != 0,
                                 s_.link.Link(c).CurrentTimecode, s_.link.Status()[c].Speed};
  const auto label = playout::UpdatePackageTimers(IsPal(), list(n), state_.CurrentRow[k], position,
                                                  item_only, force);
  if (label && view_) view_->ShowRemaining(n != CurrentList(), label->text, label->colour);
}

// --- Grid rows ---------------------------------------------------------------------------------

std::vector<int> PackageBuilder::GridRows(int n) const {
  // The grid shows only rows in use, so its row numbers differ from list rows. With rows 0, 3 and
  // 4 in use the result is {0, 3, 4}, and grid row 2 stands for list row 3. The list number must
  // be valid; it is not checked here.
  std::vector<int> rows;
  const PackageList& l = (*lists_)[n];
  for (int row = 0; row <= kPackageLastRow; ++row) {
    if (l[static_cast<std::size_t>(row)].InUseSet()) rows.push_back(row);
  }
  return rows;
}

// Translates the 1-based grid selection into a list row through GridRows. It gives -1 when nothing
// is selected or the selection lies past the last row, and callers must test for that before
// indexing.
int PackageBuilder::SelectedRow() const {
  const std::vector<int> rows = GridRows(CurrentList());
  if (list_grid_row_ < 1 || list_grid_row_ > static_cast<int>(rows.size())) return -1;
  return rows[static_cast<std::size_t>(list_grid_row_ - 1)];
}

void PackageBuilder::ListCaption() {
  const int n = CurrentList();
  if (view_) {
    view_->ShowListCaption(QStringLiteral("Playlist ( Program Server %1 ) ").arg(n) +
                           list_bank_name_[static_cast<std::size_t>(n)]);
  }
}

void PackageBuilder::ShowMarks() {
  if (view_) view_->ShowMarks(mark_labels_);
}

void PackageBuilder::FlashPanel(int mode) {
  if (!view_) return;
  view_->FlashPanelButton(mode, ListPicture(CurrentList()));
  view_->FocusListGrid();
}

void PackageBuilder::FlashList(int command) {
  if (!view_) return;
  view_->FocusListGrid();
  view_->FlashListButton(command, ListPicture(CurrentList()));
}

// --- List commands -----------------------------------------------------------------------------

void PackageBuilder::RunPackageCommand(int command) {
  // A case that ends in break flashes its button at the bottom, while one that returns does not.
  // For commands 8 and 18 the flash can come while the question is still open, before anything has
  // changed.
  const int n = CurrentList();
  const auto k = static_cast<std::size_t>(n);
  const int c = ProgramChannel(n);
  const bool on_line = state_.OnLine[k] == -1;
  switch (command) {
    case 1:
    case 2:
    case 3: {
      // Mix mode needs two different channels, both assigned, and this is settled before any
      // output is pulsed. With neither assigned all three tests apply, and the message about
      // channel 2 is shown.
      if (state_.MixMode == -1) {
        // The last message that applies stands.
        QString message;
        if (s_.bindings.PackageProgramChannel[1] == s_.bindings.PackageProgramChannel[2]) {
          message = package_text::kSameChannels;
        }
        if (s_.bindings.PackageProgramChannel[1] == 0) message = package_text::kNoChannel1;
        if (s_.bindings.PackageProgramChannel[2] == 0) message = package_text::kNoChannel2;
        if (!message.isEmpty()) {
          Message(QStringLiteral("Error"), message, static_cast<int>(station::BoxIcon::kNone));
          return;
        }
        gpo_.PulseListGpo(n, s_.clock.MonotonicMs());
        if (s_.joins.clear_knob_target_window) s_.joins.clear_knob_target_window();
        if (c != 0) {
          if (s_.joins.select_knob_device) s_.joins.select_knob_device(1, c);
        } else if (s_.joins.show_knob_idle_banner) {
          s_.joins.show_knob_idle_banner();
        }
      }
      GoOnLine(command);
      break;
    }
    case 4: {
      // Needs both a channel and a selected row. The sub-clip window is offered only for a full
      // 8-character ShortId; other items get the error box.
      const int row = SelectedRow();
      if (c == 0 || row < 0) break;
      const PackageItem& item = list(n)[static_cast<std::size_t>(row)];
      if (item.ShortId.size() == 8) {
        if (s_.joins.open_sub_clip) {
          s_.joins.open_sub_clip({c, item.ShortId, item.Description, ItemTimeText(item.InPoint),
                                  ItemTimeText(item.OutPoint)});
        }
        return;
      }
      Message(QStringLiteral("ID Error"), package_text::kIdNotValid,
              static_cast<int>(station::BoxIcon::kCritical));
      break;
    }
    case 5:
    case 6:
      Move(command == 5 ? -1 : 1);
      break;
    case 7: {
      // The item on air is remembered by its row index in CurrentRow, so removing a row from a
      // list on line could leave that index on another item.
      if (on_line) {
        Message(QStringLiteral("Warning!"), package_text::kOnLineRefused,
                static_cast<int>(station::BoxIcon::kInformation));
        break;
      }
      const int row = SelectedRow();
      // Without a selection no row is deleted, yet the run time and grid are still brought up to
      // date.
      if (row >= 0) DeleteListRow(list(n), row);
      if (view_) view_->ShowRunTime(RecalcListTotals(IsPal(), list(n)));
      RefreshPackageListGrid(n);
      break;
    }
    case 8:
      // Holds the list number from when the question was asked, so the answer applies to that list
      // even if the operator has switched to the other one since.
      ConfirmOnAirChange(n, [this, n](bool yes) {
        if (!yes) return;
        DeleteListRow(list(n), -1);
        TakeListOffLine(n);
        RefreshPackageListGrid(n);
      });
      break;
    case 9:
      edl_.ExportEdlDialog(IsPal(), list(n), foundation::LocalWallClock(s_.clock));
      break;
    case 10:
      SkipArmedItems(list(n));
      break;
    case 12:
      if (state_.MixMode != -1) return;
      MarkMixToNext(list(n), state_);
      break;
    case 13:
    case 14: {
      // Storing needs at least one row in use. Command 14 also empties the list afterwards, 13
      // leaves it.
      bool any = false;
      for (const PackageItem& item : list(n)) any = any || item.InUseSet();
      if (!any) {
        Message(QStringLiteral("No Data"), package_text::kNoData,
                static_cast<int>(station::BoxIcon::kInformation));
        return;
      }
      StoreBank(command == 14);
      break;
    }
    case 15:
      UpdateBank();
      break;
    case 17: {
      const int row = SelectedRow();
      if (row < 0) break;
      auto& levels = list(n)[static_cast<std::size_t>(row)].AudioLevel;
      // Works as one switch for tracks 1 to 8: if all stand at 100 they go to 0, otherwise all go
      // to 100. With one track at 0 and seven at 100, the first press raises that one and the next
      // mutes all eight. Slot 0 is not touched.
      bool all_on = true;
      for (int t = 1; t <= 8; ++t) all_on = all_on && levels[static_cast<std::size_t>(t)] == 100;
      for (int t = 1; t <= 8; ++t) levels[static_cast<std::size_t>(t)] = all_on ? 0 : 100;
      RefreshPackageListGrid(n);
      break;
    }
    case 18:
      ConfirmOnAirChange(n, [this, n](bool yes) {
        if (yes) TakeListOffLine(n);
      });
      break;
    default:
      break;
  }
  FlashList(command);
}

// Command 1 starts at the first row in use, 2 and 3 at the selected one, and 3 marks the run as a
// single item. The list goes on line in the callback of CueItemOnChannel, after the cue has been
// sent or passed over.
void PackageBuilder::GoOnLine(int command) {
  const int n = CurrentList();
  const auto k = static_cast<std::size_t>(n);
  const int c = ProgramChannel(n);
  if (!foundation::ValidServerChannel(c)) return;
  // The loop is switched off before the row is checked, so it ends even when there is nothing
  // playable to start.
  s_.bindings.ChannelLoop[static_cast<std::size_t>(c)] = 0;
  const std::vector<int> rows = GridRows(n);
  const int row = command == 1 ? (rows.empty() ? -1 : rows.front()) : SelectedRow();
  if (row < 0 || !list(n)[static_cast<std::size_t>(row)].Playable()) return;
  if (state_.Starting[k] == -1) {
    Send(c, CommandBytes({0x20, 0x31}));
    Mirror(c, CommandBytes({0x20, 0x31}), 0, true);
  }
  // The item and grid row are copied now because the callback may run only after the operator has
  // answered, when the selection can be different.
  const PackageItem item = list(n)[static_cast<std::size_t>(row)];
  const int grid_row = list_grid_row_;
  std::weak_ptr<bool> alive = alive_;
  // Also runs after a No or on a channel that was not ready, so the list then goes on line without
  // a new cue.
  CueItemOnChannel(c, item, [this, alive, n, k, row, command, grid_row] {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    state_.CurrentRow[k] = row;
    state_.Starting[k] = -1;
    state_.OnLine[k] = -1;
    state_.SingleItem[k] = command == 3 ? -1 : 0;
    if (view_) view_->ShowOnLine(kOnLineLit);
    if (engines_) engines_->StartEngine(n, state_.MixMode == -1);
    if (command != 1) {
      marks_.InTaken[k] = -1;
      marks_.OutTaken[k] = -1;
    }
    PackageList& l = list(n);
    const PackageItem& on_air = l[static_cast<std::size_t>(row)];
    mark_labels_ = {ItemTimeText(on_air.InPoint), ItemTimeText(on_air.OutPoint), kMarkTaken,
                    kMarkTaken};
    ShowMarks();
    // With grid row 3 selected, rows 1 and 2 become played and the rest ready; command 1 makes all
    // of them ready. Rows in state 1 are passed over.
    const std::vector<int> shown = GridRows(n);
    for (std::size_t r = 0; r < shown.size(); ++r) {
      PackageItem& item = l[static_cast<std::size_t>(shown[r])];
      if (item.State == 1) continue;
      const bool above = command != 1 && static_cast<int>(r) + 1 < grid_row;
      item.State = above ? item_state::kPlayed : item_state::kReady;
    }
    // Has to follow the loop, which would otherwise set the starting row back to ready.
    l[static_cast<std::size_t>(row)].State = item_state::kOnAir;
    RefreshPackageListGrid(n);
  });
}

// Exchanges the selected item with its neighbour in the grid, not with the adjacent list row. With
// rows 0, 3 and 4 in use, moving grid row 2 down swaps list rows 3 and 4, and free rows stay where
// they are.
void PackageBuilder::Move(int delta) {
  const int n = CurrentList();
  const std::vector<int> rows = GridRows(n);
  // Counts an empty list as one row, so a move down from grid row 1 ends at the limit test. That
  // test comes before the on-line test, so a move past either end is ignored without a warning.
  const int last = std::max<int>(1, static_cast<int>(rows.size()));
  if ((delta < 0 && list_grid_row_ <= 1) || (delta > 0 && list_grid_row_ >= last)) return;
  if (state_.OnLine[static_cast<std::size_t>(n)] == -1) {
    Message(QStringLiteral("Warning!"), package_text::kOnLineRefused,
            static_cast<int>(station::BoxIcon::kInformation));
    return;
  }
  const int g = list_grid_row_ - 1;
  if (g < 0 || g + delta >= static_cast<int>(rows.size())) return;
  std::swap(list(n)[static_cast<std::size_t>(rows[static_cast<std::size_t>(g)])],
            list(n)[static_cast<std::size_t>(rows[static_cast<std::size_t>(g + delta)])]);
  // The selection follows the moved item, so repeated commands carry the same one further.
  list_grid_row_ += delta;
  if (view_) view_->ShowRunTime(RecalcListTotals(IsPal(), list(n)));
  RefreshPackageListGrid(n);
}

// The bank takes its items from the list, so the copy must come before the clearing. The stored
// bank's generated name becomes the list's caption.
void PackageBuilder::StoreBank(bool clear) {
  const int n = CurrentList();
  const int k = StoreListAsBank(banks_, list(n), IsPal());
  if (k >= 0)
    list_bank_name_[static_cast<std::size_t>(n)] = banks_[static_cast<std::size_t>(k)].Name;
  ListCaption();
  SaveBanks();
  if (clear) {
    DeleteListRow(list(n), -1);
    RefreshPackageListGrid(n);
  }
  RefreshBankGrid();
}

// Overwrites the contents and duration of the selected bank with the current list but keeps the
// bank's name, which the list then takes over. The grid row leads to the bank through row_data, as
// grid rows and bank indexes need not agree.
void PackageBuilder::UpdateBank() {
  const int n = CurrentList();
  const std::vector<BankGridRow> rows = BuildBankGrid(banks_);
  if (bank_grid_row_ < 1 || bank_grid_row_ > static_cast<int>(rows.size())) return;
  const auto index =
      static_cast<std::size_t>(rows[static_cast<std::size_t>(bank_grid_row_ - 1)].row_data);
  // Also catches a negative row_data, which the conversion above has turned into a huge index.
  if (index >= banks_.size()) return;
  PackageBank& bank = banks_[index];
  // Nothing is written into a slot that no grid row shows.
  if (bank.InUse != -1) return;
  bank.Items = list(n);
  bank.Duration = ListDuration(IsPal(), list(n));
  list_bank_name_[static_cast<std::size_t>(n)] = bank.Name;
  ListCaption();
  SaveBanks();
  RefreshBankGrid();
}

// --- Banks -------------------------------------------------------------------------------------

bool PackageBuilder::WriteBanks(const QString& path, bool named) {
  // The time is noted for a named file, or for any write when no named file is being kept up to
  // date. When both files are written, the auto-save must not replace the named file's time, or
  // the watch would compare against the wrong file.
  foundation::FileTime time = 0;
  const BankFileResult result = WriteBankFile(path, banks_, time);
  // The named file's own time, so the watch does not read back what was just written.
  if (named || bank_file_path_.trimmed().isEmpty() || !auto_update_) bank_file_write_time_ = time;
  if (view_) view_->RestartBankFileWatch();
  if (!result.ok && s_.joins.log_line) {
    s_.joins.log_line(QStringLiteral("Package banks could not be written to ") + path +
                      QStringLiteral(": ") + result.error);
  }
  return result.ok;
}

// Writes up to two files: the named one when auto update is on and a path is set, and the
// auto-save file in any case. A failure of the first does not stop the second; WriteBanks only
// logs it.
void PackageBuilder::SaveBanks() {
  if (auto_update_ && !bank_file_path_.trimmed().isEmpty()) WriteBanks(bank_file_path_, true);
  WriteBanks(s_.auto_save_path, false);
  if (s_.joins.save_auto_save_date) s_.joins.save_auto_save_date();
}

// Empties the slot and saves at once. The bank grid is not redrawn here, so that is left to the
// caller.
void PackageBuilder::DeleteBank(int index) {
  playout::DeleteBank(banks_, index);
  SaveBanks();
}

// Reports a failure in the log only, without a box, unlike OpenBankFileDialog. The table in use
// stays as it was when the read fails.
bool PackageBuilder::ReadBankFile(const QString& path) {
  const BankFileResult result = playout::ReadBankFile(path, banks_);
  if (!result.ok && s_.joins.log_line) {
    s_.joins.log_line(QStringLiteral("Package banks could not be read from ") + path +
                      QStringLiteral(": ") + result.error);
  }
  return result.ok;
}

void PackageBuilder::SaveBankFileDialog() {
  station::FileDialogSpec dialog;
  dialog.save = true;
  dialog.title = QStringLiteral("Save Bank File");
  dialog.description = QStringLiteral("Bank Files");
  dialog.pattern = QStringLiteral("*.BAF");
  dialog.initial_path = bank_file_path_;
  std::weak_ptr<bool> alive = alive_;
  // A cancelled dialog delivers no path and changes nothing. A chosen path is kept before the
  // write, so SaveBanks uses it from then on when auto update is on, even if this write fails.
  s_.files.Choose(dialog, [this, alive](std::optional<QString> path) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still || !path) return;
    bank_file_path_ = *path;
    if (WriteBanks(*path, true)) return;
    Message(station::StringTableText(240),
            station::FailureBoxText(QStringLiteral("the bank file could not be written"),
                                    station::FileFailureNumber(*path, true)),
            static_cast<int>(station::BoxIcon::kCritical));
  });
}

void PackageBuilder::OpenBankFileDialog() {
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  station::FileDialogSpec dialog;
  dialog.title = QStringLiteral("Open Bank File");
  dialog.description = QStringLiteral("Bank Files");
  dialog.pattern = QStringLiteral("*.BAF");
  dialog.initial_path = bank_file_path_;
  std::weak_ptr<bool> alive = alive_;
  s_.files.Choose(dialog, [this, alive](std::optional<QString> path) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still || !path) return;
    bank_file_path_ = *path;
    // Calls the free function instead of the member because the box needs the error text, which
    // the member turns into a log line.
    const BankFileResult result = playout::ReadBankFile(*path, banks_);
    if (!result.ok) {
      // Tells a file that is not there from one that is there but would not read: the first
      // reports the system's failure number, the second 321.
      const bool missing = !QFileInfo::exists(*path);
      Message(
          station::StringTableText(240),
          station::FailureBoxText(
              result.error, missing ? station::FileFailureNumber(*path, false) : kBadFileFormat),
          static_cast<int>(station::BoxIcon::kCritical));
    }
    RefreshBankGrid();
  });
}

// --- Marks into items --------------------------------------------------------------------------

void PackageBuilder::AddItemFromMarks(int mode) {
  // Modes that return here flash their button themselves, because their work may wait for an
  // answer: CueToTime after either answer, MakeItem only once an item has been placed. The modes
  // that break are finished at once and flash below.
  const int ch = ProgramChannel(CurrentList());
  if (ch < 1) return;
  switch (mode) {
    case 0:
    case 7:
    case 8:
      CueToTime(mode);
      return;
    case 1:
    case 2:
    case 6:
    case 11:
    case 12:
      MakeItem(mode);
      return;
    case 3:
    case 4:
    case 9:
    case 10:
      TakeMark(mode);
      break;
    case 5: {
      QString t = foundation::ValidServerChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
      if (t.size() != 11) t = kZeroTimecode;
      cue_box_text_ = t;
      if (view_) view_->ShowCueBox(t);
      break;
    }
    default:
      break;
  }
  FlashPanel(mode);
}

// Asks before moving a channel that is on air. After a Yes the list goes off line first, and the
// cue is sent only if the channel is ready and not recording. A No changes nothing but still
// flashes the button.
void PackageBuilder::CueToTime(int mode) {
  const int n = CurrentList();
  std::weak_ptr<bool> alive = alive_;
  ConfirmOnAirChange(n, [this, alive, n, mode](bool yes) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    const int ch = ProgramChannel(n);
    if (yes) {
      TakeListOffLine(n);
      if (foundation::ValidServerChannel(ch) && s_.link.Status()[ch].Recording == 0 && ChannelOk(ch)) {
        // Mode 0 cues to the cue box, 7 to the mark in and 8 to the mark out, each as it stands
        // when the answer comes.
        const QString text = mode == 0   ? cue_box_text_
                             : mode == 7 ? mark_labels_.in_text
                                         : mark_labels_.out_text;
        const QByteArray command =
            CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(text, false);
        Send(ch, command);
        Mirror(ch, command, 0, true);
      }
    }
    FlashPanel(mode);
  });
}

// Modes 3 and 4 take the channel's timecode, 9 and 10 the time of day; 3 and 9 set the mark in, 4
// and 10 the mark out. Each mark is kept twice: per list in marks_, and in mark_labels_ for the
// display.
void PackageBuilder::TakeMark(int mode) {
  const int n = CurrentList();
  const auto k = static_cast<std::size_t>(n);
  const int ch = ProgramChannel(n);
  QString t;
  if (mode == 3 || mode == 4) {
    t = foundation::ValidServerChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
    // A timecode of any other length, such as none from a missing channel, leaves both marks as
    // they were.
    if (t.size() != 11) return;
  } else {
    t = foundation::TimeOfDayTimecode(IsPal(), s_.clock);
  }
  if (mode == 3 || mode == 9) {
    marks_.InText[k] = t;
    mark_labels_.in_text = t;
    marks_.InTaken[k] = -1;
    mark_labels_.in_colour = kMarkTaken;
    // Without a taken mark out the mark out follows the mark in.
    if (mark_labels_.out_colour != kMarkTaken) {
      // With a duration of 00:00:05:00, a mark in at 10:00:00:00 puts the mark out at 10:00:05:00.
      // It is not marked as taken, so the next mark in moves it again. A mark out already used for
      // an item follows in the same way.
      const QString o = foundation::AddSubtractTimecodeWrap(
          IsPal(), t, s_.settings.MultiPointSettings.MarkDuration.trimmed(), QStringLiteral("+"),
          false);
      marks_.OutText[k] = o;
      mark_labels_.out_text = o;
    }
  } else {
    marks_.OutText[k] = t;
    mark_labels_.out_text = t;
    marks_.OutTaken[k] = -1;
    mark_labels_.out_colour = kMarkTaken;
  }
  ShowMarks();
}

void PackageBuilder::MakeItem(int mode) {
  const int n = CurrentList();
  std::weak_ptr<bool> alive = alive_;
  // Does the work for both paths below, at once or after the answer. Modes 11 and 12 take the
  // texts and marks of the selected replay clip; the others take the clip loaded on the channel
  // with the marks on display.
  auto make = [this, alive, n, mode] {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    const bool pal = IsPal();
    const int ch = ProgramChannel(n);
    PackageClipTexts texts;
    bool test = true;
    if (mode == 11 || mode == 12) {
      const std::optional<PackageReplayClip> clip =
          s_.joins.selected_replay_clip ? s_.joins.selected_replay_clip() : std::nullopt;
      if (clip) {
        texts = {clip->long_id, clip->short_id, clip->description, clip->mark_in, clip->mark_out};
      }
    } else {
      const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
      // A loaded clip whose end is not after its start gives no usable range, so both checks on
      // the marks are skipped for it. Replay clips are checked in any case.
      test = foundation::TimecodeToFrameCount(pal, clip.EndTc.trimmed()) >
             foundation::TimecodeToFrameCount(pal, clip.StartTc.trimmed());
      texts = {s_.link.LoadedLongId(ch), platform::FromAnsi(s_.link.LoadedId(ch)),
               clip.Description, mark_labels_.in_text.trimmed(), mark_labels_.out_text.trimmed()};
    }
    const std::int64_t in_frames = foundation::TimecodeToFrameCount(pal, texts.in);
    const std::int64_t out_frames = foundation::TimecodeToFrameCount(pal, texts.out);
    if (test && in_frames > out_frames) {
      Message(QStringLiteral("Warning!"), package_text::kBadTimecode,
              static_cast<int>(station::BoxIcon::kWarning));
      return;
    }
    // 59 frames whatever the frame rate.
    if (test && in_frames + 59 > out_frames) {
      // Marks must lie at least 59 frames apart: with a mark in at frame 100, a mark out at 158 is
      // refused and 159 is accepted.
      Message(QStringLiteral("Duration Error!"), package_text::kTooShort,
              static_cast<int>(station::BoxIcon::kWarning));
      return;
    }
    PlaceMadeItem(mode,
                  PackageItemFromTexts(texts, s_.settings.MultiPointSettings.BootMix, pal));
  };
  if (state_.OnLine[static_cast<std::size_t>(n)] != -1) {
    make();
    return;
  }
  // A No leaves the list on line and the item is made all the same.
  ConfirmOnAirChange(n, [this, n, make](bool yes) {
    if (yes) TakeListOffLine(n);
    make();
  });
}

// Mode 6 replaces the selected row, modes 2 and 12 place the item at the selection or at row 0
// without one, and the rest pass -1 instead of a row. Mode 6 without a selection is treated like
// the rest.
void PackageBuilder::PlaceMadeItem(int mode, PackageItem item) {
  const int n = CurrentList();
  const auto k = static_cast<std::size_t>(n);
  PackageList& l = list(n);
  const int selected = SelectedRow();
  PlaceResult placed = PlaceResult::kStored;
  if (mode == 6 && selected >= 0) {
    PackageItem& row = l[static_cast<std::size_t>(selected)];
    // The replacement keeps the number and description of the row it overwrites, so both must be
    // copied before the item is moved in.
    item.Number = row.Number;
    item.Description = row.Description;
    row = std::move(item);
  } else if (mode == 2 || mode == 12) {
    placed = PlaceItemInList(l, item, std::max(selected, 0));
  } else {
    placed = PlaceItemInList(l, item, -1);
  }
  // Returns before the marks are released, so after a full list they are still taken and the
  // operator can free a row and try again.
  if (placed == PlaceResult::kListFull) {
    Message(QStringLiteral("Warning!"), package_text::kListFull,
            static_cast<int>(station::BoxIcon::kWarning));
    return;
  }
  // The marks count as used from here on: their times stay on display, but the next mark in may
  // move the mark out along with it.
  marks_.InTaken[k] = 0;
  marks_.OutTaken[k] = 0;
  mark_labels_.in_colour = kMarkUsed;
  mark_labels_.out_colour = kMarkUsed;
  ShowMarks();
  const QString run_time = RecalcListTotals(IsPal(), l);
  if (view_) view_->ShowRunTime(run_time);
  RefreshPackageListGrid(n);
  FlashPanel(mode);
}

// --- Description editor ----------------------------------------------------------------------

QString PackageBuilder::DescriptionText() {
  // The index means a list row or a bank, as description_list_row_ says, and not a grid row. It is
  // checked on each use because it is stored between calls, and an index out of range gives an
  // empty text.
  if (description_list_row_) {
    if (!PackageLists::ValidRow(description_index_)) return {};
    return list(CurrentList())[static_cast<std::size_t>(description_index_)].Description;
  }
  if (description_index_ < 0 || static_cast<std::size_t>(description_index_) >= banks_.size()) {
    return {};
  }
  return banks_[static_cast<std::size_t>(description_index_)].Name;
}

void PackageBuilder::SaveDescription(const QString& text) {
  if (description_list_row_) {
    if (!PackageLists::ValidRow(description_index_)) return;
    list(CurrentList())[static_cast<std::size_t>(description_index_)].Description = text;
    RefreshPackageListGrid(CurrentList());
    return;
  }
  if (description_index_ < 0 || static_cast<std::size_t>(description_index_) >= banks_.size()) {
    return;
  }
  // Changes the name in the table only: no bank file is written here, and a list caption that
  // shows the old name keeps it.
  banks_[static_cast<std::size_t>(description_index_)].Name = text;
  RefreshBankGrid();
}

// --- Display -----------------------------------------------------------------------------------

void PackageBuilder::RefreshPackageBuilder() {
  // Redraws everything for the current list, as is needed after the program choice changes. The
  // remaining times start from zero until UpdatePackageTimers brings new ones, and the mark texts
  // are loaded from the list's own store.
  const int n = CurrentList();
  const auto k = static_cast<std::size_t>(n);
  if (view_) view_->ShowProgramChoice(n, ProgramChannel(n));
  ListCaption();
  if (view_) view_->ShowOnLine(state_.OnLine[k] == -1 ? kOnLineLit : kOnLineDark);
  PaintPackageFocus(-1);
  if (view_) {
    view_->ShowRemaining(false, kZeroTimecode, kKeepColour);
    view_->ShowRemaining(true, kZeroTimecode, kKeepColour);
  }
  mark_labels_.in_text = marks_.InText[k];
  mark_labels_.out_text = marks_.OutText[k];
  ShowMarks();
  const QString run_time = RecalcListTotals(IsPal(), list(n));
  if (view_) view_->ShowRunTime(run_time);
  RefreshPackageListGrid(n);
  RefreshBankGrid();
}

void PackageBuilder::PaintPackageFocus(int area) {
  // An area outside 0 to 4 keeps the stored focus and only repaints it, which is what the -1 in
  // RefreshPackageBuilder relies on.
  if (area >= 0 && area <= 4) focus_area_ = area;
  if (view_) view_->ShowFocus(PackageFocusColours(focus_area_, CurrentList()));
}

void PackageBuilder::RefreshPackageListGrid(int n) {
  if (!PackageLists::ValidList(n)) return;
  const std::vector<PackageGridRow> rows = BuildPackageListGrid(list(n), s_.grid);
  // The number of rows may have changed since the last drawing, so the old selection is fitted to
  // the new count before SelectedRow or Move uses it.
  list_grid_row_ = RestoredGridRow(list_grid_row_, static_cast<int>(rows.size()));
  if (view_) view_->ShowListGrid(rows, list_grid_row_);
}

void PackageBuilder::RefreshBankGrid() {
  const std::vector<BankGridRow> rows = BuildBankGrid(banks_);
  bank_grid_row_ = RestoredGridRow(bank_grid_row_, static_cast<int>(rows.size()));
  if (view_) view_->ShowBankGrid(rows, bank_grid_row_);
}

void PackageBuilder::ShowPackageTally(int channel) {
  // Only the current list's program channel has a tally on display; news from other channels is
  // ignored.
  if (!foundation::ValidServerChannel(channel) || channel != ProgramChannel(CurrentList())) return;
  const PackageTally tally = playout::ShowPackageTally(
      s_.link.Status()[channel], s_.loads.stack_id_text[static_cast<std::size_t>(channel)]);
  if (view_) view_->ShowTally(tally);
}

void PackageBuilder::DrawPackageMeters(int panel, int track_count,
                                       const std::array<std::int16_t, 9>& levels) {
  // The peaks live in meter_peaks_ between calls, so the calculation runs even when there is no
  // view to paint on.
  const auto ops = playout::DrawPackageMeters(meter_peaks_, panel, track_count, levels);
  if (view_) view_->PaintMeter(ops);
}

void PackageBuilder::SetMarkLabels(const PackageMarkLabels& labels) {
  mark_labels_ = labels;
  if (view_) view_->ShowMarks(mark_labels_);
}

// Stores the name without redrawing; it appears the next time ListCaption runs.
void PackageBuilder::SetListBankName(int list, const QString& name) {
  if (!PackageLists::ValidList(list)) return;
  list_bank_name_[static_cast<std::size_t>(list)] = name;
}

}  // namespace playout
