/*
 * Supplies the captions of the rundown grid's popup menus and carries out the items clicked. The
 * click handlers share the GridPopup context, which must hold the playlist and rows before a click
 * arrives; each command copies it once through Capture and works from that copy. Guards on the
 * rows, the lock, the operator's privilege and the channel come before the work, which either
 * edits rows and redraws the grid or sends commands to a server channel and its partner. Questions
 * continue in callbacks that do nothing once alive_ has expired.
 */
#include "console/rundown/grid_popup_commands.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/event_dialog_form.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_grid.h"
#include "console/serverlink/pad_clip_id.h"
#include "platform/text.h"

namespace rundown {
namespace {

// The command strings are passed on with an explicit length, because some contain a zero byte:
// kStop is two bytes long, but a string-length call would count one.
constexpr char kLoad[] = "\xC8\x4A";
constexpr int kPopupLoadTag = 5;
constexpr char kPauseShuttle[] = "\x21\x13\x00";
constexpr char kPrePlay[] = "\x20\x60";
constexpr char kPlay[] = "\x20\x01";
constexpr char kAfterPlay[] = "\xC0\x02";
constexpr char kStop[] = "\x20\x00";

constexpr int kOperator = 1;
constexpr int kMasterOperator = 2;

// The ID is padded before it is converted, and the same bytes serve as the stored cue ID and as
// the tail of the load command.
QByteArray PopupWireId(const QString& id) { return platform::ToAnsi(serverlink::PadClipId(id)); }

// Callers go ahead on kYes alone, so another answer counts as a refusal.
station::MessageSpec Question(const QString& title, const QString& text) {
  return {title, text, station::BoxIcon::kWarning, station::BoxButtons::kYesNo,
          station::BoxAnswer::kNo};
}

}  // namespace

// Separators take a number too, which is why Edit is 5 and Cue is 8. The Delete caption is the one
// text the caller chooses.
std::vector<PopupEntry> GridMenuEntries(const QString& delete_caption) {
  return {{0, QStringLiteral("Cut              Ctrl+X")},
          {1, QStringLiteral("Copy           Ctrl+C")},
          {2, QStringLiteral("Paste           Ctrl+V")},
          {3, delete_caption},
          {4, QStringLiteral("-")},
          {5, QStringLiteral("Edit             Ctrl+E")},
          {6, QStringLiteral("Insert          Ins")},
          {7, QStringLiteral("-")},
          {8, QStringLiteral("Cue")},
          {9, QStringLiteral("Pause")},
          {10, QStringLiteral("Roll")},
          {11, QStringLiteral("-")},
          {12, QStringLiteral("Preview")}};
}

std::vector<PopupEntry> GridPreviewEntries() {
  return {{1, QStringLiteral("Cue")},
          {2, QStringLiteral("Cue & Play")},
          {3, QStringLiteral("Play")},
          {4, QStringLiteral("Stop")}};
}

std::vector<PopupEntry> DeviceMenuEntries() {
  return {{1, QStringLiteral("Device 1")},
          {2, QStringLiteral("Device 2")},
          {3, QStringLiteral("Device 3")},
          {4, QStringLiteral("Device 4")},
          {5, QStringLiteral("Ripple")}};
}

// These numbers are the rotations that NextRipplePanel switches on, so the two lists have to
// change together.
std::vector<PopupEntry> RippleEntries() {
  return {
      {1, QStringLiteral("A B")},    {2, QStringLiteral("A B C")},   {3, QStringLiteral("A B C D")},
      {4, QStringLiteral("A C")},    {5, QStringLiteral("A C B D")}, {6, QStringLiteral("A Only")},
      {7, QStringLiteral("B Only")}, {8, QStringLiteral("C Only")},  {9, QStringLiteral("D Only")}};
}

// Gives the panel that follows `panel` in a rotation, with A to D as 1 to 4. An unknown rotation
// returns the panel unchanged.
int NextRipplePanel(int rotation, int panel) {
  switch (rotation) {
    case 1:
    case 2:
    case 3: {
      // "A B", "A B C", "A B C D": one on, back to A past the rotation's last panel.
      const int next = panel + 1;
      // The last panel is rotation + 1: in "A B C", rotation 2, panel 3 gives 4, which is past 3
      // and wraps to 1. A panel outside the rotation wraps as well: 4 in "A B" gives 1.
      return next > rotation + 1 ? 1 : next;
    }
    case 4:
      // Panels 2 and 4 are not part of "A C", but rows may hold them: 2 moves on to 3 and 4 goes
      // back to 1.
      return panel == 1 || panel == 2 ? 3 : 1;
    case 5:
      switch (panel) {
        case 1:
          return 3;
        case 3:
          return 2;
        case 2:
          return 4;
        case 4:
          return 1;
        default:
          return panel;
      }
    case 6:
    case 7:
    case 8:
    case 9:
      // Single-panel rotations ignore the current panel: "C Only" is 8, and 8 - 5 = 3.
      return rotation - 5;
    default:
      return panel;
  }
}

// A copy of the popup context taken at the click. Callbacks capture it by value, so a popup opened
// while a question is pending cannot redirect the answer to other rows.
struct GridPopupMenu::Target {
  int playlist = 0;
  int first = 0;
  int last = 0;
  int row = 0;
  int row_type = 0;
  int picture = 0;
  bool valid = false;
};

GridPopupMenu::GridPopupMenu(GridPopupParts parts) : parts_(std::move(parts)) {}

GridPopupMenu::~GridPopupMenu() = default;

GridPopupMenu::Target GridPopupMenu::Capture() const {
  const station::GridPopupContext& c = parts_.tables.GridPopup;
  Target t;
  t.playlist = c.PopupPlaylist;
  t.first = c.PopupFirstRow;
  t.last = c.PopupLastRow;
  t.row = c.PopupRow;
  t.row_type = c.PopupRowType;
  t.picture = c.PopupPicture;
  // Covers the playlist and the selected range but not `row`, so Edit and Insert check that one
  // themselves.
  t.valid = RundownStore::ValidPlaylist(t.playlist) && RundownStore::ValidRow(t.first) &&
            RundownStore::ValidRow(t.last) && t.first <= t.last;
  return t;
}

// Runs a popup item without a click by filling in the context first. PopupRow, PopupRowType and
// PopupPicture are left as they stand, and Edit and Insert read them.
void GridPopupMenu::RunGridPopupCommand(int playlist, int first_row, int last_row, int item) {
  station::GridPopupContext& c = parts_.tables.GridPopup;
  c.PopupPlaylist = static_cast<std::int16_t>(playlist);
  c.PopupFirstRow = static_cast<std::int16_t>(first_row);
  c.PopupLastRow = static_cast<std::int16_t>(last_row);
  GridItemClicked(item);
}

// Numbers without a case, such as those of the separators, do nothing.
void GridPopupMenu::GridItemClicked(int element) {
  switch (element) {
    case kPopupCut:
      return Cut();
    case kPopupCopy:
      return Copy();
    case kPopupPaste:
      return Paste();
    case kPopupDelete:
      return Delete();
    case kPopupEdit:
      return Edit();
    case kPopupInsert:
      return Insert();
    case kPopupCue:
      return Cue();
    case kPopupPause:
      return Pause();
    case kPopupRoll:
      return Roll();
    default:
      return;
  }
}

void GridPopupMenu::PreviewItemClicked(int element) { Preview(element); }

void GridPopupMenu::DeviceItemClicked(int element) { SetDevice(element); }

void GridPopupMenu::RippleItemClicked(int rotation) { Ripple(rotation); }

// --- Common steps ------------------------------------------------------------------------------

bool GridPopupMenu::Locked(const Target& t) {
  return parts_.grid.CheckSelectionLocked(t.playlist, t.first, t.last, kClear) != 0;
}

// Returns true for a single row. Otherwise it shows the message and returns false, and the caller
// must stop.
bool GridPopupMenu::OneRow(const Target& t, const QString& title, const QString& text) {
  if (t.first == t.last) return true;
  parts_.dialogs.ShowMessage({title, text, station::BoxIcon::kInformation, station::BoxButtons::kOk,
                              station::BoxAnswer::kOk});
  return false;
}

// Runs `go` at once when the channel is not on air, and after a Yes when it is.
void GridPopupMenu::AskOnAir(int channel, const QString& text, std::function<void()> go) {
  // An invalid channel also goes straight on, without being used as an index here; the Available
  // check inside `go` then stops it.
  if (!foundation::ValidServerChannel(channel) || !parts_.port.ChannelTally(channel)) {
    go();
    return;
  }
  const QString label =
      parts_.grid.settings().ServerChannelSettings[static_cast<std::size_t>(channel)].Label;
  parts_.dialogs.ShowMessage(
      Question(QStringLiteral("SERVER ON-AIR!!!!"), QStringLiteral("Server ") + label + text),
      [go = std::move(go), alive = std::weak_ptr<int>(alive_)](station::BoxAnswer answer) {
        // `go` may hold a pointer to the menu, so alive_ has to be tested before it is called.
        if (alive.expired() || answer != station::BoxAnswer::kYes) return;
        go();
      });
}

// Tests the channel number first, because the other checks look the channel up by it. Only cueing
// passes check_eject; pause and roll go ahead with an eject pending.
bool GridPopupMenu::Available(int channel, bool check_eject) const {
  const AutomationChannels& c = parts_.channels;
  if (!foundation::ValidServerChannel(channel) || c.KeyLocked(channel)) return false;
  if (check_eject && c.EjectPending(channel)) return false;
  return c.Online(channel);
}

void GridPopupMenu::Load(int channel, const QString& server_id) {
  const QByteArray id = PopupWireId(server_id);
  parts_.channels.SetCueId(channel, id);
  parts_.sender.SendChannelCommand(channel, QByteArray(kLoad, 2) + id, kPopupLoadTag, false);
}

void GridPopupMenu::LoadPartner(int channel, const QString& server_id2) {
  // The partner loads its own clip as it is, without the ID check.
  const QByteArray id = PopupWireId(server_id2);
  // The partner is looked up just to store its cue ID; the send below takes the main channel's
  // number. Its fourth argument, false, leaves out the ID check that the partner's transport
  // commands ask for.
  const int partner = parts_.channels.ProtectChannel(channel);
  if (foundation::ValidServerChannel(partner)) parts_.channels.SetCueId(partner, id);
  parts_.sender.SendListChannelCommand(channel, QByteArray(kLoad, 2) + id, kPopupLoadTag, false,
                                       false);
}

void GridPopupMenu::Send(int channel, const char* command, int length, int tag) {
  parts_.sender.SendChannelCommand(channel, QByteArrayView(command, length), tag, false);
}

void GridPopupMenu::SendPartner(int channel, const char* command, int length, int tag,
                                bool check_id) {
  parts_.sender.SendListChannelCommand(channel, QByteArrayView(command, length), tag, check_id,
                                       false);
}

// Cueing and playing have separate switches, so an operator station can have the knob follow one
// and not the other.
void GridPopupMenu::KnobFocus(int playlist, int channel, bool play) {
  const bool enabled = play ? parts_.tables.FocusPlayEnabled : parts_.tables.FocusCueEnabled;
  if (enabled) parts_.port.FocusKnob(playlist, channel);
}

void GridPopupMenu::Refresh(int playlist) {
  parts_.grid.RefreshPlaylistGrid(playlist, false, false);
}

void GridPopupMenu::Log(int playlist, int channel, const QString& message) {
  parts_.port.WriteRundownLog(playlist, channel, message);
}

// --- Edit commands -----------------------------------------------------------------------------

void GridPopupMenu::Cut() {
  // The row check comes first because the lock test and the edit both use the captured rows. The
  // log call passes channel 0, as the edit concerns no server channel.
  const Target t = Capture();
  if (!t.valid || Locked(t) || !parts_.port.CheckPrivilege(kOperator)) return;
  CutEventRows(parts_.grid.rows(), t.playlist, t.first, t.last);
  Refresh(t.playlist);
  Log(t.playlist, 0, QStringLiteral("Cut Event(s)"));
}

void GridPopupMenu::Copy() {
  const Target t = Capture();
  // Copy needs valid rows but, unlike Cut and Paste, no lock test, privilege or redraw.
  if (!t.valid) return;
  CopyEventRows(parts_.grid.rows(), t.playlist, t.first, t.last);
  Log(t.playlist, 0, QStringLiteral("Copy Event(s)"));
}

void GridPopupMenu::Paste() {
  const Target t = Capture();
  if (!t.valid || Locked(t) || !parts_.port.CheckPrivilege(kOperator)) return;
  PasteEventRows(parts_.grid.rows(), t.playlist, t.first, t.last);
  Refresh(t.playlist);
  Log(t.playlist, 0, QStringLiteral("Paste Event(s)"));
}

void GridPopupMenu::Delete() {
  const Target t = Capture();
  if (!t.valid || Locked(t) || !parts_.port.CheckPrivilege(kOperator)) return;
  // Two privileges are involved: the operator's to reach the question, and the master operator's
  // after a Yes. The rows deleted are those captured at the click, whatever is selected by then.
  parts_.dialogs.ShowMessage(
      Question(QStringLiteral("Warning!"),
               QStringLiteral("Are you sure you would like to delete the selected events?")),
      [this, t, alive = std::weak_ptr<int>(alive_)](station::BoxAnswer answer) {
        if (alive.expired() || answer != station::BoxAnswer::kYes) return;
        if (!parts_.port.CheckPrivilege(kMasterOperator)) return;
        DeleteEventRows(parts_.grid.rows(), t.playlist, t.first, t.last);
        Refresh(t.playlist);
        Log(t.playlist, 0, QStringLiteral("Delete Event(s)"));
      });
}

// Edit and Insert share this step and differ in the last argument, which is true for an edit. It
// has to run before OpenEventDialog, since it fills the event the dialog works on.
void GridPopupMenu::PrepareEdit(const Target& t, bool insert) {
  PrepareEventDialog(parts_.grid.event_dialog(), parts_.grid.rows(), parts_.grid.settings(),
                     t.playlist, t.row, t.picture, !insert);
}

void GridPopupMenu::Edit() {
  const Target t = Capture();
  if (!t.valid || !RundownStore::ValidRow(t.row) || Locked(t)) return;
  PrepareEdit(t, false);
  // Only server and second-device rows have a dialog; other rows keep the prepared event.
  if (t.row_type == 0 || t.row_type == 1) {
    parts_.port.OpenEventDialog(t.playlist, t.row, t.picture, true, QStringLiteral("1"));
  }
}

void GridPopupMenu::Insert() {
  const Target t = Capture();
  if (!t.valid || !RundownStore::ValidRow(t.row) || Locked(t)) return;
  PrepareEdit(t, true);
  // Unlike Edit, this opens the dialog for every row type.
  parts_.port.OpenEventDialog(t.playlist, t.row, t.picture, false, QStringLiteral("0"));
}

// --- Transport commands ------------------------------------------------------------------------

void GridPopupMenu::Cue() {
  const Target t = Capture();
  if (!t.valid || !parts_.port.CheckPrivilege(kOperator)) return;
  if (!OneRow(t, QStringLiteral("Cue Error"),
              QStringLiteral("Only one event can be selected at a time for cueing!"))) {
    return;
  }
  RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
  // A switcher row has no server channel to load, so cueing it just changes its state. A row that
  // is neither idle nor cueing is left alone and not redrawn.
  if (event.Device == kDeviceSwitcher) {
    if (event.RunState == kRunIdle || event.RunState == kRunCueing) {
      event.RunState = kRunCued;
      Refresh(t.playlist);
    }
    return;
  }
  if (event.Device != kDeviceServer) return;
  const int ch = parts_.panel_channel(t.playlist, event.Panel);
  // CueServer runs now or after the operator's Yes, so it repeats no question and looks everything
  // else up afresh.
  AskOnAir(ch, QStringLiteral(" is On-Air!!  Are you sure you want to cue next?"),
           [this, t, ch] { CueServer(t, ch); });
}

void GridPopupMenu::CueServer(const Target& t, int ch) {
  // Tested here and not before the question, because the channel can be locked, go offline or get
  // an eject while the box is open.
  if (!Available(ch, true)) return;
  // The row is fetched again by number, as a reference taken before the question could be out of
  // date.
  RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
  event.RunState = kRunCueing;
  parts_.grid.rows().MarkEventChanged(t.playlist, t.first);
  Load(ch, event.ServerId);
  LoadPartner(ch, event.ServerId2);
  KnobFocus(t.playlist, ch, false);
  Log(t.playlist, ch, QStringLiteral("Cue Server"));
}

void GridPopupMenu::Pause() {
  const Target t = Capture();
  if (!t.valid || !parts_.port.CheckPrivilege(kOperator)) return;
  if (!OneRow(t, QStringLiteral("Pause Error"),
              QStringLiteral("Only one event can be selected at a time!"))) {
    return;
  }
  const RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
  if (event.Device != kDeviceServer) return;
  const int ch = parts_.panel_channel(t.playlist, event.Panel);
  AskOnAir(ch, QStringLiteral(" is On-Air!!  Are you sure you want to pause?"), [this, t, ch] {
    // Checked after the answer, as in CueServer, but an eject in progress does not stop a pause.
    if (!Available(ch, false)) return;
    Send(ch, kPauseShuttle, 3);
    // The partner gets the same command with the ID check on, while its load goes out without it.
    SendPartner(ch, kPauseShuttle, 3, 0, true);
    KnobFocus(t.playlist, ch, false);
    Log(t.playlist, ch, QStringLiteral("Pause Server"));
  });
}

void GridPopupMenu::Roll() {
  const Target t = Capture();
  if (!t.valid || Locked(t) || !parts_.port.CheckPrivilege(kOperator)) return;
  if (!OneRow(t, QStringLiteral("Roll Error"),
              QStringLiteral("Only one event can be selected at a time for rolling!"))) {
    return;
  }
  RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
  if (event.Device == kDeviceSwitcher) {
    // A nonzero result means the take went through; only then is the row marked on air. The row is
    // looked up again after the take instead of relying on the earlier reference.
    if (parts_.grid.takes().TakeSwitcherSource(t.playlist, event.Id) != 0) {
      parts_.grid.rows().Event(t.playlist, t.first).RunState = kRunOnAir;
      Refresh(t.playlist);
    }
    return;
  }
  if (event.Device != kDeviceServer) return;
  const int ch = parts_.panel_channel(t.playlist, event.Panel);
  if (!Available(ch, false)) return;
  RollServer(t, ch);
}

void GridPopupMenu::RollServer(const Target& t, int ch) {
  const RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
  const AutomationChannels& c = parts_.channels;
  // A play to a channel whose status shows play, no record and status byte 3 bit 0 needs C0 02.
  auto needs_after_play = [&c](int channel) {
    return c.Playing(channel) && !c.Recording(channel) && c.StatusByte3Bit0(channel);
  };
  // Depends on the numeric order of the run states: everything from kRunCued to kRunCuedLoaded,
  // both included, counts as ready to roll. Other states lead to the question below.
  if (event.RunState >= kRunCued && event.RunState <= kRunCuedLoaded) {
    // The order matters on the wire: pre-play, then play, then the extra command if the channel's
    // status asks for it.
    Send(ch, kPrePlay, 2);
    Send(ch, kPlay, 2);
    if (needs_after_play(ch)) Send(ch, kAfterPlay, 2);
    // The partner's commands are gated by a positive number, but its status is read only after
    // ValidServerChannel has accepted it. Main channel and partner decide separately whether they
    // need the extra command.
    const int partner = c.ProtectChannel(ch);
    if (partner > 0) {
      SendPartner(ch, kPrePlay, 2, 0, true);
      SendPartner(ch, kPlay, 2, 0, true);
      if (foundation::ValidServerChannel(partner) && needs_after_play(partner)) {
        SendPartner(ch, kAfterPlay, 2, 0, true);
      }
    }
    KnobFocus(t.playlist, ch, true);
    parts_.grid.takes().TakeChannelRouterSource(ch);
    Log(t.playlist, ch, QStringLiteral("Roll Server"));
    return;
  }
  // The IDs are copied because `event` refers to a row that can change before the answer comes. A
  // Yes loads the clips that were in the row at the click.
  const QString id = event.ServerId;
  const QString id2 = event.ServerId2;
  parts_.dialogs.ShowMessage(
      Question(QStringLiteral("Roll Error"),
               QStringLiteral("This event must be cued before it can be rolled!  Do you want to "
                              "cue this event now?")),
      [this, t, ch, id, id2, alive = std::weak_ptr<int>(alive_)](station::BoxAnswer answer) {
        if (alive.expired()) return;
        // Logged for either answer, as the roll has failed in both cases. A Yes cues the event but
        // does not roll it.
        Log(t.playlist, ch, QStringLiteral("server not cued.  Can't roll"));
        if (answer != station::BoxAnswer::kYes) return;
        Load(ch, id);
        LoadPartner(ch, id2);
        KnobFocus(t.playlist, ch, false);
      });
}

void GridPopupMenu::Preview(int element) {
  if (element < kPreviewCue || element > kPreviewStop) return;
  const Target t = Capture();
  if (!t.valid) return;
  // PreviewZyrk is used as the number of the playlist's preview channel. A number that is not a
  // valid channel ends the command without a message.
  const int pc =
      parts_.grid.settings().PlaylistSettings[static_cast<std::size_t>(t.playlist)].PreviewZyrk;
  const AutomationChannels& c = parts_.channels;
  if (foundation::ValidServerChannel(pc) && c.KeyLocked(pc)) return;
  if (!parts_.port.CheckPrivilege(kOperator)) return;
  if (!foundation::ValidServerChannel(pc) || !c.Online(pc)) return;
  switch (element) {
    case kPreviewCue:
    case kPreviewCueAndPlay: {
      const RundownEvent& event = parts_.grid.rows().Event(t.playlist, t.first);
      // An ID made up of NULs counts as empty and is not loaded, but Cue & Play still sends the
      // play commands. With several rows selected, the first one supplies the ID.
      if (!foundation::StripNulls(event.ServerId).isEmpty()) Load(pc, event.ServerId);
      if (element == kPreviewCueAndPlay) {
        Send(pc, kPrePlay, 2);
        Send(pc, kPlay, 2);
        parts_.port.StartPreviewPlay(pc);
        Log(t.playlist, pc, QStringLiteral("operator cued and played the preview channel"));
      } else {
        Log(t.playlist, pc, QStringLiteral("operator cued preview channel"));
      }
      break;
    }
    case kPreviewPlay:
      Send(pc, kPrePlay, 2);
      Send(pc, kPlay, 2);
      Log(t.playlist, pc, QStringLiteral("operator played the preview channel"));
      break;
    case kPreviewStop:
      Send(pc, kStop, 2);
      Log(t.playlist, pc, QStringLiteral("operator stopped the preview channel"));
      break;
    default:
      break;
  }
  // Preview passes false for each of its items, so the cue switch decides about the knob even
  // after a play.
  KnobFocus(t.playlist, pc, false);
}

// --- Device menu -------------------------------------------------------------------------------

void GridPopupMenu::SetDevice(int panel) {
  const Target t = Capture();
  if (!t.valid || !parts_.port.CheckPrivilege(kOperator) || Locked(t)) return;
  if (panel < kFirstPanel || panel > kLastPanel) return;
  RundownStore& rows = parts_.grid.rows();
  for (int r = t.first; r <= t.last; ++r) {
    // Item numbers double as panel numbers: Device 3 writes panel 3 to each selected row, whatever
    // its type.
    rows.Event(t.playlist, r).Panel = static_cast<std::uint8_t>(panel);
    rows.MarkEventChanged(t.playlist, r);
  }
  Refresh(t.playlist);
}

// Spreads a rotation over the playlist from the first selected row to the last row of the store,
// not just to the end of the selection.
void GridPopupMenu::Ripple(int rotation) {
  if (rotation < 1 || rotation > kRippleRotations) return;
  const Target t = Capture();
  if (!t.valid) return;
  RundownStore& rows = parts_.grid.rows();
  // The rotation starts from the first row's own panel and moves on before it assigns. With "A B",
  // idle server rows on panels 1, 1, 1 become 2, 1, 2.
  int c = rows.Event(t.playlist, t.first).Panel;
  bool changed = false;
  for (int r = t.first; r <= kLastRow; ++r) {
    RundownEvent& e = rows.Event(t.playlist, r);
    // Rows skipped here leave `c` as it is, so the rotation continues across them.
    if (!e.in_use() || e.Type != kTypeServer || e.Device != kDeviceServer) continue;
    if (e.RunState == kRunIdle) {
      c = NextRipplePanel(rotation, c);
      // Rows that already have the right panel are not marked as changed, and without a change
      // there is no redraw.
      if (e.Panel != c) {
        e.Panel = static_cast<std::uint8_t>(c);
        rows.MarkEventChanged(t.playlist, r);
        changed = true;
      }
    } else if (e.RunState <= kRunOnAir) {
      // A row past idle, up to on air, keeps its panel, and the next idle row continues from
      // there: after a cued row on 2, "A B C" gives 3.
      c = e.Panel;
    }
  }
  if (changed) Refresh(t.playlist);
}

}  // namespace rundown
