// The rundown window's drags and drops: a panel's loaded clip or a grid row's clip dragged out,
// a dragged clip loaded on a panel's channel or inserted into the grid as a new event.

#include <QDate>

#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/rundown/grid_words.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_logic.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/transport_commands.h"
#include "platform/text.h"

namespace rundown {
namespace {

constexpr int kDragLoadTag = 5;
constexpr int kLastDragPicture = 8;
// A primary event must run for three seconds.
constexpr int kShortestSeconds = 3;

// trimmed() does not take NULs for white space, so they become blanks first: "CLIP" followed by
// four NULs gives "CLIP".
QString BlankedNuls(QString text) { return text.replace(QChar(u'\0'), QChar(u' ')).trimmed(); }

}  // namespace

// Common start of panel and grid drags. The first picture is set here, so it does not wait for a
// tick.
void RundownWindowLogic::StartDragIcon() {
  drag_picture_ = 1;
  drag_active_ = true;
  timers_.drag.Start(Now());
}

void RundownWindowLogic::DragTick() {
  std::int16_t& frame = parts_.keys->DragIconFrame();
  // Runs through 1 to 8 and round again: 3 gives 4, 8 gives 1, and a counter still at 0 also gives
  // 1. The counter belongs to the host and is changed through the reference.
  frame = static_cast<std::int16_t>(frame >= kLastDragPicture || frame < 1 ? 1 : frame + 1);
  drag_picture_ = frame;
}

// False means that no drag was started: the panel is out of range, its channel is not valid, or
// the channel has nothing loaded. An ID of nothing but NULs and blanks counts as nothing loaded.
bool RundownWindowLogic::StartPanelDrag(int panel) {
  if (parts_.keys == nullptr || panel < kFirstPanel || panel > kLastPanel) return false;
  const int ch = Channel(panel);
  if (!foundation::ValidServerChannel(ch)) return false;
  const QString loaded = parts_.channels.LoadedId(ch);
  if (BlankedNuls(loaded).isEmpty()) return false;
  StartDragIcon();
  DraggedClipFields clip = parts_.keys->DraggedClip();
  clip.ShortId = loaded;
  clip.Id = parts_.keys->LoadedLongId(ch);
  clip.Duration = parts_.channels.LoadedDuration(ch);
  clip.Description = parts_.keys->LoadedDescription(ch);
  clip.Start = parts_.channels.LoadedSom(ch);
  return true;
}

bool RundownWindowLogic::StartGridDrag(int line) {
  // Lines below 1 are refused. The event is then found through the grid's current line, which
  // RowData turns into a playlist row.
  if (parts_.keys == nullptr || line < 1) return false;
  const RundownEvent* event =
      parts_.rows.Find(parts_.playlist, parts_.keys->RowData(parts_.keys->GridRow()));
  // Only a server event in use can be dragged; blank rows and other event types have no clip to
  // offer.
  if (event == nullptr || event->InUse != 1 || event->Type != kTypeServer) return false;
  StartDragIcon();
  DraggedClipFields clip = parts_.keys->DraggedClip();
  clip.ShortId = event->ServerId;
  clip.Id = event->Id;
  clip.Description = event->Title;
  // The row's own length and start, so that a drop checks this clip and not the last one.
  clip.Duration = TimeBytesText(event->Duration);
  clip.Start = TimeBytesText(event->Som);
  return true;
}

// The first move reported after a drag started ends it and stops its timer; further moves do
// nothing until the next drag.
void RundownWindowLogic::GridMouseMoved() {
  if (!drag_active_) return;
  drag_active_ = false;
  timers_.drag.Stop();
}

void RundownWindowLogic::DropClipOnPanel(int panel, bool on_play) {
  // At the head of the channel's queue the play would overtake the load and start the clip
  // loaded before.
  const auto play = [this, panel, on_play] {
    if (on_play) transport_.PlayPressed(panel, kLeftButton, 0, /*ahead_of_waiting=*/false);
  };
  // The play must run once and after any load. True means that the on-air question is open and
  // LoadDroppedClip runs the play after the answer. On false it runs here, also when nothing was
  // loaded, for example because the channel already holds the clip.
  if (!LoadDroppedClip(panel, play)) play();
}

// Returns true only when the operator is being asked, and `then` follows the answer. On false
// `then` has not been called and is left to the caller; false covers a finished load as well as a
// refused one.
bool RundownWindowLogic::LoadDroppedClip(int panel, const std::function<void()>& then) {
  if (parts_.keys == nullptr || panel < kFirstPanel || panel > kLastPanel) return false;
  const int c = Channel(panel);
  if (!foundation::ValidServerChannel(c)) return false;
  const foundation::SettingsStore& settings = parts_.settings;
  const int partner = settings.ServerChannelSettings[static_cast<std::size_t>(c)].ProtectChannel;
  const DraggedClipFields clip = parts_.keys->DraggedClip();
  const bool conjoined = foundation::ConjoinedPartnerClip(settings, partner, clip.Id);
  // The IDs are compared as the operator reads them: the server pads with NULs, a list with
  // blanks.
  if (BlankedNuls(clip.ShortId) == BlankedNuls(parts_.channels.LoadedId(c))) return false;
  const QByteArray id8 = platform::ToAnsi(serverlink::PadClipId(clip.ShortId));
  if (parts_.channels.KeyLocked(c) || !parts_.channels.Online(c)) return false;
  if (!parts_.keys->CheckPrivilege(1)) return false;
  const int n = parts_.playlist;
  // Kept as a closure because it runs either at once or after the on-air question. The ID and
  // channel numbers are captured by value, so another drag begun while the question is open does
  // not change what is loaded.
  const auto load = [this, c, partner, conjoined, id8] {
    AutomationChannels& channels = parts_.channels;
    // For channel 3 with partner 4, a conjoined clip is loaded by 4 and any sync request goes to
    // 3; otherwise 3 loads and 4 is asked.
    const int loader = conjoined ? partner : c;
    channels.SetCueId(loader, id8);
    parts_.sender.SendChannelCommand(loader, serverlink::transport::LoadClip(id8), kDragLoadTag,
                                     false);
    if (parts_.settings.ClipSyncEnabled) {
      if (partner > 0 && !channels.KeyLocked(partner)) {
        // The channel that did not load the clip asks the server about the same ID.
        const int other = conjoined ? c : partner;
        channels.SetCueId(other, id8);
        parts_.sender.SendChannelCommand(other, serverlink::transport::ClipSyncRequest(id8),
                                         kDragLoadTag, false);
      }
    } else {
      // The partner loads the clip dropped, never a load without an ID.
      channels.SetCueId(foundation::ValidServerChannel(partner) ? partner : 0, id8);
      // This command names channel c, not the partner. When the partner number is no valid
      // channel, the cue ID above went to entry 0 instead.
      parts_.sender.SendListChannelCommand(c, serverlink::transport::LoadClip(id8), kDragLoadTag,
                                           /*check_id=*/false, false);
    }
    if (parts_.keys->DragDropFocusEnabled()) {
      parts_.host.ClearKnobWindow();
      // The device is selected again only when the knob moves to another channel, while the knob
      // window is cleared on each such load.
      if (c != knob_channel_) {
        knob_channel_ = c;
        parts_.host.SelectKnobDevice(c);
      }
    }
  };
  // Off air the load needs no question. It is complete on return, so false hands `then` back to
  // the caller.
  if (!parts_.gpi.ChannelTally[static_cast<std::size_t>(c)]) {
    load();
    parts_.keys->FocusOwnWindow(n);
    return false;
  }
  AskWhenOnAir(c, QStringLiteral("cue next?"),
               [this, n, load, then, alive = std::weak_ptr<int>(alive_)](bool yes) {
                 // The window can be gone by the time the answer comes; the weak pointer shows
                 // this before a member is touched. After that, focus and `then` follow a no as
                 // well as a yes.
                 if (alive.expired()) return;
                 if (yes) load();
                 parts_.keys->FocusOwnWindow(n);
                 then();
               });
  return true;
}

// Checks privilege, ID and length before a row is made. DropClipOnGrid repeats none of these
// checks, so callers that want them come through here.
void RundownWindowLogic::DropOnGrid(int row) {
  if (parts_.keys == nullptr || !parts_.keys->CheckPrivilege(1)) return;
  const DraggedClipFields clip = parts_.keys->DraggedClip();
  if (clip.ShortId.trimmed().isEmpty()) {
    parts_.dialogs.ShowMessage({QStringLiteral("Warning!"),
                                QStringLiteral("Please enter a valid ID!"),
                                station::BoxIcon::kWarning});
    return;
  }
  // Hours, minutes and seconds of the text; the frames are not looked at.
  const QString& d = clip.Duration;
  // "00:00:02:29" has 2 seconds and is refused, while "00:01:00:00" passes by its minutes. An
  // empty text gives 0 in all three parts and is refused too.
  if (d.mid(0, 2).toInt() == 0 && d.mid(3, 2).toInt() == 0 &&
      d.mid(6, 2).toInt() < kShortestSeconds) {
    parts_.dialogs.ShowMessage(
        {QStringLiteral("Duration Problem"),
         QStringLiteral(
             "The minimum duration allowed for a primary event is configured at 3 seconds."),
         station::BoxIcon::kWarning});
    return;
  }
  DropClipOnGrid(row);
}

// Inserts a new server event that carries only the dragged clip's ID. Title, start and duration
// are blank or zero at this point, and the tally and manual-start options come from the playlist's
// settings.
void RundownWindowLogic::DropClipOnGrid(int row) {
  if (parts_.keys == nullptr || !RundownStore::ValidRow(row)) return;
  const int n = parts_.playlist;
  const foundation::PlaylistSettings& defaults =
      parts_.settings.PlaylistSettings[static_cast<std::size_t>(n)];
  const DraggedClipFields clip = parts_.keys->DraggedClip();
  RundownEvent e = EmptyRundownEvent();
  e.Type = kTypeServer;
  e.Reserved1 = 255;
  e.ReconcileKey = FixedText(QString(), 12);
  e.Id = FixedText(parts_.keys->LongIdMode() ? clip.Id : clip.ShortId, 32);
  e.Title = FixedText(QString(), 120);
  e.AirTime = e.Som = e.Duration = TimeBytes{};
  e.Segment = 0;
  e.AirDate = foundation::LocalWallClock(parts_.clock).date();
  e.Device = e.Device2 = kDeviceServer;
  e.Panel = e.Panel2 = 1;
  e.TransitionSpeed = e.RollSpeed = 255;
  // These flags are stored as -1 for on and 0 for off, unlike InUse, which is 1. Test them against
  // 0, not against 1.
  e.TallyRoll = defaults.AutoRoll ? -1 : 0;
  e.TallyCueNext = defaults.AutoAdvance ? -1 : 0;
  e.ManualStart = defaults.ManualStart ? -1 : 0;
  e.Gpo = e.NewsLink = e.HardStart = e.AutoStart = 0;
  e.ReservedFlag3 = e.ReservedFlag4 = -1;
  e.ReservedText8 = QString(8, QChar(0xFF));
  e.ReservedText6 = QString(6, QChar(0xFF));
  e.TrailingText.clear();
  e.ServerId = e.ServerId2 = FixedText(QString(), 8);
  e.InUse = 1;
  e.Reserved4 = 1;
  e.Loading = e.Loading2 = e.RunState = e.RunState2 = 0;
  e.MediaState = e.MediaState2 = e.Expired = e.Lock = 0;
  e.StartTime = e.ReservedTime = TimeBytes{};
  // The row goes in before the validate timer restarts and the grid is redrawn, so both find it in
  // place.
  InsertEventRow(parts_.rows, n, row, e);
  parts_.keys->RestartValidateTimer();
  parts_.host.RefreshGrid(true, false);
  parts_.host.WriteRundownLog(n, 0, QStringLiteral("operator dropped ID on grid ") + e.Id);
}

}  // namespace rundown
