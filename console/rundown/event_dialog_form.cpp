/*
 * Holds the state of the event dialog as plain control values and turns a rundown event into them
 * and back. PrepareEventDialog puts the event to edit into the shared EditEvent, Load spreads it
 * over the controls, and Store checks the controls, builds the event and writes it to the row
 * noted in the shared state. In between, a new ID on a server event sends a lookup, and texts and
 * lamps are filled in through SetEventDialogText and LightEventDialogLamp. PrepareEventDialog has
 * to come before Load, and the row itself stays untouched until Store.
 */
#include "console/rundown/event_dialog_form.h"

#include <algorithm>

#include "console/foundation/byte_helpers.h"
#include "console/foundation/common_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/rundown/grid_words.h"
#include "console/rundown/row_editing.h"
#include "console/serverlink/pad_clip_id.h"
#include "platform/text.h"

namespace rundown {

namespace {

const QString kZeroBox = QStringLiteral("00:00:00:00");
const QString kOneMinute = QStringLiteral("00:01:00:00");
constexpr int kLookupTag = 10;

// A switcher event shares the server type, so the device has to be looked at as well; whatever is
// neither switcher nor memo is shown as a server event.
int KindOf(const RundownEvent& e) {
  if (e.Type == kTypeServer && e.Device == kDeviceSwitcher) return kEventSwitcher;
  if (e.Type == kTypeMemo) return kEventMemo;
  return kEventServer;
}

QString BoxText(const TimeBytes& t) {
  return foundation::PadNumber(t[kHours], 2) + u':' + foundation::PadNumber(t[kMinutes], 2) + u':' +
         foundation::PadNumber(t[kSeconds], 2) + u':' + foundation::PadNumber(t[kFrames], 2);
}

// The four bytes a time-code box stands for: the numbers at characters 1, 4, 7 and 10.
TimeBytes BoxBytes(const QString& text) {
  // Clamping comes before the cast because a larger number would wrap in a byte: 300 would become
  // 44.
  auto field = [&text](int position) {
    return static_cast<std::uint8_t>(
        std::clamp(foundation::ReadTimecodeField(text, position), 0, 255));
  };
  TimeBytes t{};
  t[kHours] = field(1);
  t[kMinutes] = field(4);
  t[kSeconds] = field(7);
  t[kFrames] = field(10);
  return t;
}

// ID "NEWS0001" with segment 3 shows as "NEWS0001-03", but only while the media state is below
// kMediaNotValid. BuildEvent takes the box text whole as the ID and sets the segment to 0.
QString IdTextOf(const RundownEvent& e) {
  QString id = foundation::StripNulls(e.Id);
  if (e.MediaState < kMediaNotValid && !id.isEmpty() && e.Segment != 0) {
    id += u'-' + foundation::PadNumber(e.Segment, 2);
  }
  return id;
}

int LeadingWholeNumber(const QString& text) {
  return static_cast<int>(foundation::RoundHalfEven(foundation::LeadingNumber(text)));
}

Flag FlagOf(bool on) { return on ? kSet : kClear; }

}  // namespace

// Returns false before touching the shared state when the playlist or row is invalid. An event in
// use is copied for editing; an empty row, or a call without edit_existing, starts from BlankEvent
// with the playlist's own settings for manual start, roll and advance.
bool PrepareEventDialog(EventDialogShared& shared, const RundownStore& rows,
                        const foundation::SettingsStore& settings, int playlist, int row,
                        int picture, bool edit_existing) {
  if (!RundownStore::ValidPlaylist(playlist) || !RundownStore::ValidRow(row)) return false;
  shared.EventDialogPicture = static_cast<std::int16_t>(picture);
  shared.EditPlaylist = static_cast<std::int16_t>(playlist);
  shared.EditRow = static_cast<std::int16_t>(row);
  const RundownEvent& held = rows.Event(playlist, row);
  if (edit_existing && held.in_use()) {
    shared.EditEvent = held;
    return true;
  }
  const foundation::PlaylistSettings& p = settings.PlaylistSettings[static_cast<size_t>(playlist)];
  shared.EditEvent = shared.BlankEvent;
  shared.EditEvent.ManualStart = FlagOf(p.ManualStart);
  shared.EditEvent.TallyRoll = FlagOf(p.AutoRoll);
  shared.EditEvent.TallyCueNext = FlagOf(p.AutoAdvance);
  return true;
}

EventDialogForm::EventDialogForm(EventDialogParts parts) : parts_(std::move(parts)) {}

void EventDialogForm::Changed() {
  if (on_changed) on_changed();
}

// Leaves the ID, kind, lock and check boxes alone. Pictures 5 and 1 are the unlit lamps, which
// LightEventDialogLamp changes to 6 and 2.
void EventDialogForm::ResetEntryFields() {
  c_.description.clear();
  c_.air_time = kZeroBox;
  c_.som = kZeroBox;
  c_.duration = kOneMinute;
  c_.expired_picture = 5;
  c_.not_prepared_picture = 5;
  c_.stereo_picture = 1;
  c_.roll_index = 0;
}

// The order matters: choosing the kind and setting a server ID both reset the entry fields, so the
// event's own title, times and roll are filled in after them. For a server event the ID also
// starts a lookup, just as if it had been typed.
void EventDialogForm::Load() {
  open_ = true;
  id_change_flag_ = 0;
  c_ = EventDialogControls{};
  const RundownEvent e = parts_.shared.EditEvent;
  parts_.shared.EventDialogPlaylist = parts_.shared.EditPlaylist;
  c_.time_caption = parts_.grid.GridColumnHeaders[kKindTime];
  c_.id_caption = parts_.grid.GridColumnHeaders[kKindId];
  ChooseKind(kEventServer);
  ResetEntryFields();
  ChooseKind(KindOf(e));
  c_.lock = e.Lock != 0;
  SetIdText(IdTextOf(e));

  c_.description = foundation::StripNulls(e.Title);
  c_.air_time = BoxText(e.AirTime);
  c_.som = BoxText(e.Som);
  c_.duration = BoxText(e.Duration);
  std::uint8_t high = 0;
  std::uint8_t low = 0;
  foundation::SplitNibbles(e.TransitionSpeed, high, low);
  // 0x23 gives transition 2 and speed 3; a transition above 6 or a speed above 5, as in 0x79,
  // falls back to entry 0.
  c_.transition = high > 6 ? 0 : high;
  c_.speed = low > 5 ? 0 : low;

  if (c_.kind == kEventServer) {
    const int count = static_cast<int>(c_.sources.size());
    // Panel 0 leads to index -1 and from there to the first source; a panel above 4 keeps the
    // first source, which ChooseKind has already chosen.
    if (count >= e.Panel) ChooseSource(e.Panel - 1);
    if (c_.source_index < 0 && count > 0) ChooseSource(0);
  } else if (c_.kind == kEventSwitcher) {
    const int wanted = LeadingWholeNumber(c_.id_text);
    for (int i = 0; i < static_cast<int>(c_.sources.size()); ++i) {
      // Compares the numbers only, so an ID "0012 ( A )" still finds its source after a rename to
      // "0012 ( B )"; choosing it also puts the new text into the ID box.
      if (LeadingWholeNumber(c_.sources[i]) == wanted) {
        ChooseSource(i);
        break;
      }
    }
  }

  c_.roll_index = e.RollSpeed > 2 ? 0 : e.RollSpeed;
  c_.tally_roll = e.TallyRoll == kSet;
  c_.tally_cue_next = e.TallyCueNext == kSet;
  c_.gpo = e.Gpo == kSet;
  c_.manual_start = e.ManualStart == kSet;
  c_.news_link = e.NewsLink == kSet;
  c_.hard_start = e.HardStart == kSet;
  Changed();
}

void EventDialogForm::ChooseKind(int kind) {
  // Set before anything else, because SetIdText and ChooseSource act on the kind: the memo text,
  // for one, must not start a lookup.
  c_.kind = std::clamp(kind, 0, 2);
  switch (c_.kind) {
    case kEventServer:
      c_.sources.clear();
      c_.source_index = -1;
      for (int panel = 1; panel <= 4; ++panel) {
        const int channel =
            parts_.panel_channel ? parts_.panel_channel(parts_.shared.EditPlaylist, panel) : 0;
        // A panel without a valid channel still gets an entry, an empty one, so that list index +
        // 1 stays the panel number that BuildEvent stores.
        c_.sources
            << (channel >= 1 && channel <= foundation::kServerChannelCount
                    ? parts_.settings.ServerChannelSettings[static_cast<size_t>(channel)].Label
                    : QString());
      }
      ChooseSource(0);
      ResetEntryFields();
      SetIdText(QString());
      c_.news_link = false;
      break;
    case kEventMemo:
      ResetEntryFields();
      // The fixed text also gets a memo past the empty-ID check in Store.
      SetIdText(QStringLiteral("Memo"));
      c_.description.clear();
      c_.news_link = false;
      break;
    default:
      c_.sources.clear();
      c_.source_index = -1;
      if (parts_.switcher_sources) {
        for (const SwitcherSource& s : parts_.switcher_sources()) {
          c_.sources << foundation::PadNumber(s.number, 4) + QStringLiteral(" ( ") + s.name +
                            QStringLiteral(" )  ");
        }
      }
      if (!c_.sources.isEmpty()) ChooseSource(0);
      ResetEntryFields();
      c_.description.clear();
      c_.news_link = false;
      break;
  }
  c_.id_enabled = c_.kind == kEventServer;
  c_.fields_enabled = c_.kind != kEventMemo;
  c_.focus = c_.kind == kEventServer ? EventDialogControls::Focus::kId
                                     : EventDialogControls::Focus::kDescription;
  Changed();
}

void EventDialogForm::ChooseSource(int index) {
  if (index < 0 || index >= static_cast<int>(c_.sources.size())) {
    c_.source_index = -1;
    return;
  }
  c_.source_index = index;
  // For a switcher event the source text is the ID, since the ID box itself is disabled.
  if (c_.kind == kEventSwitcher) SetIdText(c_.sources[index]);
}

void EventDialogForm::SetIdText(const QString& text) {
  // Setting the same text again must not reset the fields or repeat the lookup.
  if (text == c_.id_text) return;
  c_.id_text = text;
  IdChanged();
  Changed();
}

void EventDialogForm::IdChanged() {
  const QString id = c_.id_text.trimmed();
  // An emptied box does not count as the first text: the lock and the flag stay as they are.
  if (id.isEmpty()) {
    ResetEntryFields();
    return;
  }
  // The first text after opening keeps the Lock box as loaded; every later change clears it, so
  // the replies of a new ID may overwrite the fields.
  if (id_change_flag_ == kSet) {
    c_.lock = false;
  } else {
    id_change_flag_ = kSet;
  }
  if (c_.kind != kEventServer) return;
  ResetEntryFields();
  SendLookup(id);
}

void EventDialogForm::SendLookup(const QString& id) {
  EventLookupPort& port = parts_.lookup;
  const int channel = port.CurrentChannel();
  if (port.LongIdMode()) {
    if (port.UnicodeMode()) {
      // The length is given because the command contains zero bytes; without it the array would
      // end after the first two.
      port.Send(channel, QByteArray("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10), 0);
    }
    port.SendLongIdLookup(channel, id, kLookupTag);
    return;
  }
  // The ID goes out in its padded form, so "ABC" is followed by five NULs. It is noted as
  // requested before the send, so that it is in place by the time an answer comes.
  const QByteArray padded = platform::ToAnsi(serverlink::PadClipId(id));
  port.SetRequestedId(padded);
  port.Send(channel, QByteArray("\xC8\x4A", 2) + padded, kLookupTag);
}

// Starts from EditEvent, so a member that is not assigned below keeps its earlier value.
RundownEvent EventDialogForm::BuildEvent() const {
  RundownEvent e = parts_.shared.EditEvent;
  switch (c_.kind) {
    case kEventMemo:
      e.Type = kTypeMemo;
      e.Device = kDeviceAutoAlt;
      e.Panel = 255;
      break;
    case kEventSwitcher:
      e.Type = kTypeServer;
      e.Device = kDeviceSwitcher;
      e.Panel = 255;
      break;
    default:
      e.Type = kTypeServer;
      e.Device = kDeviceServer;
      e.Panel = static_cast<std::uint8_t>(std::clamp(c_.source_index + 1, 0, 255));
      break;
  }
  e.Device2 = e.Device;
  e.Panel2 = e.Panel;
  e.Id = FixedText(c_.id_text.trimmed(), kIdWidth);
  e.Segment = 0;
  e.Title = FixedText(c_.description.trimmed(), kTitleWidth);
  e.AirTime = BoxBytes(c_.air_time);
  e.Som = BoxBytes(c_.som);
  e.Duration = BoxBytes(c_.duration);
  // An edited event takes today's date too, whatever date it had before.
  e.AirDate = parts_.today ? parts_.today() : QDate();
  e.TransitionSpeed = foundation::JoinNibbles(static_cast<std::uint8_t>(c_.transition),
                                              static_cast<std::uint8_t>(c_.speed));
  e.RollSpeed = static_cast<std::uint8_t>(std::clamp(c_.roll_index, 0, 255));
  e.TallyRoll = FlagOf(c_.tally_roll);
  e.TallyCueNext = FlagOf(c_.tally_cue_next);
  e.Gpo = FlagOf(c_.gpo);
  e.ManualStart = FlagOf(c_.manual_start);
  e.NewsLink = FlagOf(c_.news_link);
  e.HardStart = FlagOf(c_.hard_start);
  e.AutoStart = FlagOf(!c_.manual_start);
  e.Lock = c_.lock ? 1 : 0;
  // A server event has to be checked again, as its ID may have changed; the other kinds name no
  // clip.
  e.MediaState = c_.kind == kEventServer ? kMediaUnknown : kMediaValidUnchecked;
  e.MediaState2 = e.MediaState;
  e.InUse = 1;

  // Written whatever the kind: an edited event starts again as a fresh, unvalidated one.
  e.ReconcileKey = QString(kReconcileKeyWidth, u' ');
  e.ServerId = QString(kServerIdWidth, u' ');
  e.ServerId2 = QString(kServerIdWidth, u' ');
  e.TrailingText.clear();
  e.TrailingTextLength = 0;
  e.Agency.clear();
  for (std::size_t n = 1; n <= 4; ++n) e.Udf[n].clear();
  e.Loading = 0;
  e.Loading2 = 0;
  e.RunState = 0;
  e.RunState2 = 0;
  e.Expired = 0;
  e.StartTime = {};
  e.ReservedTime = {};
  e.Reserved5 = 0;
  e.Reserved6 = 0;
  e.Reserved1 = 255;
  e.Reserved2 = 0;
  e.Reserved3 = 0;
  e.Reserved4 = 1;
  e.ReservedFlag1 = 0;
  e.ReservedFlag2 = 0;
  e.ReservedFlag3 = kSet;
  e.ReservedFlag4 = kSet;
  e.ReservedText8 = QString(kReservedText8Width, QChar(0xFF));
  e.ReservedText6 = QString(kReservedText6Width, QChar(0xFF));
  return e;
}

// A refusal leaves the dialog open and the row as it was. With insert the event gets a new row,
// otherwise it replaces the one being edited.
bool EventDialogForm::Store(bool insert) {
  if (!open_) return false;
  if (parts_.operator_privilege && !parts_.operator_privilege()) return false;
  if (c_.id_text.trimmed().isEmpty()) {
    if (parts_.messages) parts_.messages->ShowWarning(kEmptyIdText, foundation::kWarningTitle);
    return false;
  }
  if (c_.kind != kEventMemo) {
    const int hours = foundation::ReadTimecodeField(c_.duration, 1);
    const int minutes = foundation::ReadTimecodeField(c_.duration, 4);
    const int seconds = foundation::ReadTimecodeField(c_.duration, 7);
    // Frames do not count: 00:00:02:24 is refused and 00:00:03:00 is accepted.
    if (hours == 0 && minutes == 0 && seconds < 3) {
      if (parts_.messages) parts_.messages->ShowWarning(kShortDurationText, kShortDurationTitle);
      return false;
    }
  }
  EventDialogShared& s = parts_.shared;
  s.EditEvent = BuildEvent();
  const int playlist = s.EditPlaylist;
  const int row = s.EditRow;
  if (RundownStore::ValidPlaylist(playlist) && RundownStore::ValidRow(row)) {
    if (insert) {
      InsertEventRow(parts_.rows, playlist, row, s.EditEvent);
    } else {
      parts_.rows.Event(playlist, row) = s.EditEvent;
      // The overwrite goes straight into the store, so the row has to be marked as changed here.
      parts_.rows.MarkEventChanged(playlist, row);
    }
  }
  if (parts_.restart_validate_timer) parts_.restart_validate_timer();
  if (parts_.refresh_grid) parts_.refresh_grid(playlist);
  Close();
  return true;
}

// A tag with the value 0 inserts a new row, and a tag of 1 overwrites the edited one.
bool EventDialogForm::PressEnter() { return Store(foundation::LeadingNumber(tag_) == 0); }

void EventDialogForm::Close() {
  if (!open_) return;
  open_ = false;
  parts_.shared.EventDialogPlaylist = 0;
  Changed();
}

bool EventDialogForm::IsOpen(serverlink::IdDialog dialog) const {
  return open_ && dialog == serverlink::IdDialog::kEventDialog;
}

// Texts that arrive after the dialog has closed are dropped. The others go straight into the
// boxes, not through SetIdText, so they start no new lookup.
void EventDialogForm::SetEventDialogText(serverlink::EventDialogControl control,
                                         const QString& text) {
  if (!open_) return;
  switch (control) {
    case serverlink::EventDialogControl::kStart:
      c_.som = text;
      break;
    case serverlink::EventDialogControl::kDuration:
      c_.duration = text;
      break;
    case serverlink::EventDialogControl::kDescription:
      c_.description = text;
      break;
  }
  Changed();
}

// Only lights a lamp; ResetEntryFields puts it out again. A lamp other than kExpired is taken as
// the stereo one.
void EventDialogForm::LightEventDialogLamp(serverlink::EventDialogLamp lamp) {
  if (!open_) return;
  if (lamp == serverlink::EventDialogLamp::kExpired) {
    c_.expired_picture = 6;
  } else {
    c_.stereo_picture = 2;
  }
  Changed();
}

}  // namespace rundown
