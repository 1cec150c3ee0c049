/*
 * Works through rundown rows and shot-box entries whose media state is still unknown, asking a
 * server about one ID at a time and copying the answer to whatever carries that ID. Tick() drives
 * two timers: one scans for the next row and sends its request, the other abandons a request left
 * unanswered. The shared state is pending_: while its Pending is kSet no scan starts, and an apply
 * routine given that record clears it, which lets the cycle go on. The rows themselves are the
 * queue, so setting a state back to kMediaUnknown is enough to have a row asked again.
 * CheckShortClipStatus reads the duration that ParseIdInfoReply fills, so it has to run after it
 * and before the record is applied.
 */
#include "console/rundown/id_validation.h"

#include <QByteArray>
#include <QDate>
#include <algorithm>

#include "console/foundation/bcd_time.h"
#include "console/foundation/byte_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace rundown {
namespace {

constexpr int kDescriptionWidth = 25;
constexpr int kIdAgencyWidth = 15;

// Rows use 1 for in use, while shot-box entries are tested against kSet. Rows that fail this test
// are neither asked about nor changed by any answer.
bool TakesPart(const RundownEvent& event) {
  return event.InUse == 1 && (event.Type == 0 || event.Type == 32);
}

// `length` bytes from 1-based `position`; shorter or empty where the data ends.
QByteArrayView Bytes(QByteArrayView data, qsizetype position, qsizetype length) {
  const qsizetype start = position - 1;
  if (start >= data.size()) return {};
  // sliced() needs a range inside the data, so the length is cut to what is left: in a 60-byte
  // reply the description at position 48 starts at index 47 and gets 13 bytes instead of 25.
  return data.sliced(start, std::min(length, data.size() - start));
}

std::uint8_t ByteAt(QByteArrayView data, qsizetype position) {
  return position - 1 < data.size() ? static_cast<std::uint8_t>(data[position - 1]) : 0;
}

}  // namespace

void NormalizeReplyId(IdStatusRecord& record) {
  record.Id = FixedText(foundation::StripNulls(record.Id), kIdWidth);
  // ApplyIdStatus compares segments too, so a record normalised this way matches only rows whose
  // segment is 0.
  record.Segment = 0;
}

void ParseIdInfoReply(QByteArrayView data, IdStatusRecord& record, bool is_pal,
                      const platform::Clock& clock) {
  // These are references into the record, so BcdToHmsf writes the start time in place.
  std::uint8_t& frames = record.StartTime[kFrames];
  std::uint8_t& seconds = record.StartTime[kSeconds];
  std::uint8_t& minutes = record.StartTime[kMinutes];
  std::uint8_t& hours = record.StartTime[kHours];
  foundation::BcdToHmsf(Bytes(data, 13, 4).toByteArray(), frames, seconds, minutes, hours);

  const QDate kill_date = foundation::PackedDateToDate(Bytes(data, 43, 2).toByteArray());
  const QString kill_text = kill_date.isValid() ? kill_date.toString(Qt::ISODate) : QString();
  // A kill date that is absent or can't be read gives no comparison result, and value_or(false)
  // then counts the clip as not expired.
  record.KillDatePassed =
      foundation::IsDateBeforeToday(kill_text, clock).value_or(false) ? kSet : kClear;

  record.Description = platform::FromAnsi(Bytes(data, 48, kDescriptionWidth).toByteArray());
  record.Agency = platform::FromAnsi(Bytes(data, 74, kIdAgencyWidth).toByteArray());

  // Bytes 0x10, 0x02, 0x00 give 16 + 2 * 256 = 528 frames. Bytes past the end of the data count as
  // zero.
  const double count = ByteAt(data, 17) + 256.0 * ByteAt(data, 18) + 65536.0 * ByteAt(data, 19);
  record.Duration = {};
  foundation::FramesToTimecode(record.Duration[kFrames], record.Duration[kSeconds],
                               record.Duration[kMinutes], record.Duration[kHours], count,
                               is_pal ? 2 : 1);
}

void CheckShortClipStatus(IdStatusRecord& record) {
  const TimeBytes& d = record.Duration;
  // A clip of 00:00:02:24 counts as 2 seconds and becomes not ready; 00:00:03:00 stays valid. A
  // zero duration, as left by a reply that ends before the length, also becomes not ready. Any
  // status other than kMediaValid is kept.
  if (record.Status == kMediaValid && d[kHours] == 0 && d[kMinutes] <= 2 &&
      d[kMinutes] * 60 + d[kSeconds] < 3) {
    record.Status = kMediaNotReady;
  }
}

void CheckCifsClipStatus(IdStatusRecord& record) {
  // Control characters go first, since one trailing the name would defeat the endsWith test.
  const QString storage = foundation::StripControlChars(record.StorageText);
  if (storage.size() < 4 || !storage.endsWith(QStringLiteral("CIFS"))) return;
  if (record.StateFlags.isEmpty()) return;
  // The string starts with the highest bit, so index 5 is bit 2: 0x04 reads as 00000100. The
  // emptiness test above must come first, because the first character is read here.
  if (foundation::ByteToBitString(record.StateFlags[0].unicode()).at(5) == u'1') {
    record.Status = kMediaNotReady;
  }
}

IdValidation::IdValidation(RundownStore& rows, const foundation::SettingsStore& settings,
                           serverlink::ServerLink& link, station::ListRedrawFlags& redraw,
                           const platform::Clock& clock)
    : rows_(rows), settings_(settings), link_(link), redraw_(redraw), clock_(clock) {}

void IdValidation::SetModes(std::function<bool()> long_id_mode,
                            std::function<bool()> extended_server_mode) {
  long_id_mode_ = std::move(long_id_mode);
  extended_server_mode_ = std::move(extended_server_mode);
}

void IdValidation::UseReplyHandlerModes(const serverlink::ReplyHandlers& handlers) {
  // The lambdas keep a reference to the handlers and read the modes at each use, so a mode change
  // takes effect at once, but the handlers must outlive their use here.
  SetModes([&handlers] { return handlers.LongIdMode(); },
           [&handlers] { return handlers.LongTextMode(); });
}

void IdValidation::SetPanelChannels(std::function<int(int, int)> panel_channel) {
  panel_channel_ = std::move(panel_channel);
}

void IdValidation::SetCatalogueRefreshRunning(std::function<bool()> running) {
  catalogue_refresh_running_ = std::move(running);
}

void IdValidation::Start() { RestartValidateTimer(); }

// Brings the next scan forward from the idle second to 20 ms. A request already outstanding and
// its give-up timer are left alone, so restarting can't put a second request on the wire.
void IdValidation::RestartValidateTimer() {
  time_validate_.SetInterval(kBusyIntervalMs);
  time_validate_.Start(clock_.MonotonicMs());
  if (timers_changed_) timers_changed_();
}

std::int64_t IdValidation::NextDueMs() const {
  return foundation::EarlierDue(time_validate_.DueMs(), time_validate_clear_.DueMs());
}

void IdValidation::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  // The give-up goes first when both fall due together, so its row is asked again at once.
  if (time_validate_clear_.Due(now)) ValidateClearTick();
  if (time_validate_.Due(now)) ValidateTick();
}

// Only the pending flag is cleared. The row keeps its unknown state, so the next scan finds the
// same row and asks again.
void IdValidation::ValidateClearTick() {
  pending_.Pending = kClear;
  time_validate_clear_.Stop();
}

void IdValidation::ValidateTick() {
  const std::int64_t now = clock_.MonotonicMs();
  const bool running = catalogue_refresh_running_ && catalogue_refresh_running_();
  // While a request is outstanding the tick only re-arms itself at the current interval, which is
  // how an answer is noticed within 20 ms of being applied.
  if (running && pending_.Pending != kSet) {
    // Once one list has sent a request, the calls for the remaining lists return at once. A row
    // with an empty ID is marked without a request, so the search then goes on in the next list.
    for (int list = 1; list <= kShotBoxValidatedList; ++list) ValidateNextListId(list);
    if (pending_.Pending == kSet) {
      time_validate_.SetInterval(kBusyIntervalMs);
      // The give-up time counts from this send: a request sent at 220 ms is abandoned at 1220 ms.
      time_validate_clear_.Start(now);
    } else {
      time_validate_.SetInterval(kIdleIntervalMs);
      // The apply routines don't stop this timer, so it may still be running from the last
      // answered request.
      time_validate_clear_.Stop();
    }
  }
  time_validate_.Start(now);
}

void IdValidation::ValidateNextListId(int list) {
  if (pending_.Pending == kSet) return;
  if (RundownStore::ValidPlaylist(list)) {
    ValidatePlaylist(list);
  } else if (list == kShotBoxValidatedList) {
    ValidateShotBoxList();
  }
}

// Handles at most one row per call and returns true if it did, even when that row was only marked
// and nothing was sent. The lowest row goes first, and within a row the first device comes before
// the second, which is asked about only once the first is valid.
bool IdValidation::ValidatePlaylist(int list) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    RundownEvent& event = rows_.Event(list, row);
    if (!TakesPart(event)) continue;
    if (event.MediaState == kMediaUnknown) {
      FirstIdRequest(list, row, event);
      return true;
    }
    if (event.MediaState == kMediaValid && event.MediaState2 == kMediaUnknown) {
      const int partner = PartnerChannel(PanelChannel(list, event.Panel));
      // The partner number is tested before it is used to look up a link, as 0 means none. A row
      // whose partner is off line is passed over with its second state still unknown, so it is
      // asked about once the partner is back.
      if (partner >= 1 && link_.Link(partner).Online != 0) {
        SecondIdRequest(list, row, event, partner);
        return true;
      }
    }
  }
  return false;
}

void IdValidation::ValidateShotBoxList() {
  if (shot_box_ == nullptr) return;
  for (int e = 0; e < kShotBoxEntryCount; ++e) {
    ShotBoxIdEntry* entry = shot_box_->Entry(kShotBoxValidatedList, e);
    if (entry == nullptr || entry->InUse != kSet || entry->MediaState != kMediaUnknown) continue;
    const QString id = foundation::StripNulls(entry->ExtendedId);
    if (id.isEmpty()) {
      // Left unknown, an entry with no ID would be found first by every scan and hold up those
      // behind it.
      entry->MediaState = kMediaMissing2;
      redraw_[kShotBoxValidatedList] = kSet;
      return;
    }
    pending_ = IdStatusRecord{};
    pending_.Pending = kSet;
    // The ID is kept as the entry holds it, not stripped, because ApplyIdStatus compares it with
    // ExtendedId for equality.
    pending_.Id = entry->ExtendedId;
    SendRequest(link_.CurrentChannel(), id, kFirstIdTag);
    return;
  }
}

void IdValidation::FirstIdRequest(int list, int row, RundownEvent& event) {
  // A fresh record keeps details of the previous answer from being copied into this row.
  pending_ = IdStatusRecord{};
  QString id = foundation::StripNulls(event.Id);
  if (settings_.ClipSyncEnabled && foundation::EndsWithConjoinSuffix(settings_, id)) {
    // With a suffix of "_X", an ID of "ABC_X" becomes "ABC", both in the request and in the row.
    // The row must be rewritten before pending_.Id is taken from it, or the answer would not match
    // the row.
    id.chop(settings_.ClipConjoinSuffix.size());
    event.Id = FixedText(id, kIdWidth);
  }
  if (id.isEmpty()) {
    event.MediaState = kMediaMissing2;
    MarkRow(list, row);
    return;
  }
  pending_.Pending = kSet;
  pending_.Id = event.Id;
  pending_.Segment = event.Segment;
  pending_.Status = kMediaUnknown;
  SendRequest(link_.CurrentChannel(), id, kFirstIdTag);
}

void IdValidation::SecondIdRequest(int list, int row, RundownEvent& event, int partner) {
  pending_ = IdStatusRecord{};
  // With clip sync on, the partner is asked for the row's second ID; otherwise both servers are
  // asked for the same one.
  const QString id = foundation::StripNulls(settings_.ClipSyncEnabled ? event.Id2 : event.Id);
  if (id.isEmpty()) {
    event.MediaState2 = kMediaMissing2;
    MarkRow(list, row);
    return;
  }
  pending_.Pending = kSet;
  // The record carries the first ID even when the second was sent, because ApplySecondIdStatus
  // finds its rows by the first.
  pending_.Id = event.Id;
  pending_.Id2 = event.Id2;
  pending_.Segment = event.Segment;
  pending_.Status = kMediaUnknown;
  SendRequest(partner, id, kSecondIdTag);
}

void IdValidation::SendRequest(int channel, const QString& id, int tag) {
  if (LongIdMode()) {
    // The link writes the text when it sends, as UTF-16 in Unicode mode with the length byte
    // following the encoded text.
    QByteArray head("\xCF\xC4", 2);
    // The length has to fit one byte, so it is capped at 255.
    head.append(static_cast<char>(std::min<qsizetype>(id.size(), 255)));
    link_.SendChannelTextCommand(channel, head, id, tag);
    return;
  }
  // The short form is a fixed 8 characters: "ABC" goes out followed by five NUL bytes. The padded
  // ID is kept in the record, where the apply routines take a row's server ID from.
  pending_.ShortId = serverlink::PadClipId(id);
  link_.SendChannelCommand(channel, QByteArray("\xA8\x18", 2) + platform::ToAnsi(pending_.ShortId),
                           tag);
}

int PlaylistDefaultPanelChannel(const foundation::SettingsStore& settings, int playlist,
                                int panel) {
  if (!RundownStore::ValidPlaylist(playlist)) return 0;
  const foundation::PlaylistSettings& p =
      settings.PlaylistSettings[static_cast<std::size_t>(playlist)];
  switch (panel) {
    case 1:
      return p.FirstZyrk;
    case 2:
      return p.SecondZyrk;
    case 3:
      return p.ThirdZyrk;
    case 4:
      return p.FourthZyrk;
    default:
      return 0;
  }
}

int IdValidation::PanelChannel(int playlist, int panel) const {
  if (panel_channel_) return panel_channel_(playlist, panel);
  return PlaylistDefaultPanelChannel(settings_, playlist, panel);
}

int IdValidation::PartnerChannel(int channel) const {
  // PanelChannel may return 0 for a panel with no server, so the range is checked before the
  // settings are indexed. The partner read from the settings is checked too, which lets callers
  // index with any result above 0.
  if (channel < 1 || channel > foundation::kServerChannelCount) return 0;
  const int partner =
      settings_.ServerChannelSettings[static_cast<std::size_t>(channel)].ProtectChannel;
  return partner >= 1 && partner <= foundation::kServerChannelCount ? partner : 0;
}

void IdValidation::MarkRow(int list, int row) {
  redraw_[static_cast<std::size_t>(list)] = kSet;
  rows_.MarkEventChanged(list, row);
}

// Runs over every row, not just the one that caused the request, so one answer settles all rows
// with the same ID and segment. A row can be changed by up to three separate tests: as first
// device, as holder of a reassigned short ID, and as second device; the last two run only when
// `second` is kSet.
void IdValidation::ApplyIdStatus(IdStatusRecord& record, Flag second) {
  // The fixed-width forms are made once; every matching row then shares them.
  const QString short_id = FixedText(record.ShortId, kServerIdWidth);
  const QString id = FixedText(record.Id, kIdWidth);
  const QString title = FixedText(record.Description, kTitleWidth);
  const QString id2 = FixedText(record.Id2, kIdWidth);
  const QString blank_short_id(kServerIdWidth, QChar(u' '));
  const bool extended = second == kSet && ExtendedServerMode();
  for (int list = kFirstPlaylist; list <= kLastPlaylist; ++list) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      RundownEvent& event = rows_.Event(list, row);
      if (!TakesPart(event)) continue;
      // Rows in kMediaValidUnchecked keep their state whatever the server says. A row in
      // kMediaNotValid is not turned into kMediaMissing, but any other status replaces it.
      if (event.Id == record.Id && event.Segment == record.Segment &&
          event.MediaState != kMediaValidUnchecked &&
          !(event.MediaState == kMediaNotValid && record.Status == kMediaMissing)) {
        event.MediaState = record.Status;
        event.ServerId = short_id;
        MarkRow(list, row);
        // The state tested here is the one just written. A locked row takes the new state and
        // server ID but keeps its own title, times and other details.
        if (event.Lock == 0 &&
            (event.MediaState == kMediaValid || event.MediaState == kMediaNotReady)) {
          event.Id = id;
          event.Title = title;
          event.Agency = record.Agency;
          for (int u = 1; u <= 4; ++u) event.Udf[u] = record.Udf[u];
          event.Id2 = id2;
          event.Som = record.StartTime;
          event.Duration = record.Duration;
          event.Expired = record.KillDatePassed == kSet ? 1 : 0;
          rows_.MarkEventChanged(list, row);
        }
      }
      if (second != kSet) continue;
      if (extended &&
          (event.MediaState == kMediaValid || event.MediaState == kMediaWrongFormat ||
           event.MediaState == kMediaNotReady) &&
          event.ServerId == record.ShortId && event.Id != record.Id) {
        // The server gave this short ID to another clip since the row was validated.
        event.ServerId = blank_short_id;
        event.MediaState = kMediaMissing2;
        MarkRow(list, row);
      }
      // The second device is matched by ID alone; the segment is not compared.
      if (event.Id2 == record.Id && event.MediaState2 != kMediaValidUnchecked) {
        event.MediaState2 = record.Status;
        event.ServerId2 = short_id;
        MarkRow(list, row);
      }
    }
  }
  if (shot_box_ != nullptr) {
    for (int list = 1; list <= kShotBoxListCount; ++list) {
      for (int e = 0; e < kShotBoxEntryCount; ++e) {
        ShotBoxIdEntry* entry = shot_box_->Entry(list, e);
        // Entries in all the shot-box lists are updated here, although only one list is ever
        // scanned for requests.
        if (entry == nullptr || entry->InUse != kSet || entry->ExtendedId != record.Id) continue;
        redraw_[static_cast<std::size_t>(list)] = kSet;
        entry->MediaState = record.Status;
        entry->Id = record.ShortId;
        entry->Description = record.Description;
        entry->Duration =
            foundation::HmsfToText(record.Duration[kHours], record.Duration[kMinutes],
                                   record.Duration[kSeconds], record.Duration[kFrames]);
      }
    }
  }
  // When this is the pending record, clearing the flag lets the next timer tick look for another
  // row.
  record.Pending = kClear;
}

void IdValidation::ApplySecondIdStatus(int channel, IdStatusRecord& record) {
  const QString short_id = FixedText(record.ShortId, kServerIdWidth);
  for (int list = kFirstPlaylist; list <= kLastPlaylist; ++list) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      RundownEvent& event = rows_.Event(list, row);
      if (!TakesPart(event) || event.Id != record.Id || event.Segment != record.Segment ||
          event.MediaState == kMediaValidUnchecked) {
        continue;
      }
      if (event.MediaState2 == kMediaNotValid && record.Status == kMediaMissing) continue;
      // The same clip may stand in rows protected by different channels. An answer from channel 2
      // says nothing about a row whose partner is channel 4, so that row stays as it is and gets
      // its own request.
      if (PartnerChannel(PanelChannel(list, event.Panel)) != channel) continue;
      event.MediaState2 = record.Status;
      event.ServerId2 = short_id;
      MarkRow(list, row);
    }
  }
  record.Pending = kClear;
}

// Matches on the short ID, since a deletion notice carries no full ID. The two devices of a row
// are tested separately, so one may change while the other keeps its state.
void IdValidation::MarkIdStatusByName(IdStatusRecord& record) {
  auto untouchable = [](std::uint8_t state) {
    return state == kMediaNotValid || state == kMediaValidUnchecked;
  };
  for (int list = kFirstPlaylist; list <= kLastPlaylist; ++list) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      RundownEvent& event = rows_.Event(list, row);
      if (!TakesPart(event)) continue;
      if (event.ServerId == record.ShortId && !untouchable(event.MediaState)) {
        event.MediaState = record.Status;
        MarkRow(list, row);
      }
      if (event.ServerId2 == record.ShortId && !untouchable(event.MediaState2)) {
        event.MediaState2 = record.Status;
        MarkRow(list, row);
      }
    }
  }
  if (shot_box_ != nullptr) {
    for (int list = 1; list <= kShotBoxListCount; ++list) {
      for (int e = 0; e < kShotBoxEntryCount; ++e) {
        ShotBoxIdEntry* entry = shot_box_->Entry(list, e);
        if (entry == nullptr || entry->InUse != kSet || entry->Id != record.ShortId) continue;
        redraw_[static_cast<std::size_t>(list)] = kSet;
        entry->MediaState = record.Status;
        entry->Description = kMissingDescription;
      }
    }
  }
  record.Pending = kClear;
}

void IdValidation::MarkIdMissing(const QString& short_id) {
  // A local record is used so that a request outstanding in pending_ is not disturbed. The ID is
  // padded to the form in which rows and entries hold it, or the comparison would fail for short
  // names.
  IdStatusRecord record;
  record.ShortId = serverlink::PadClipId(short_id);
  record.Status = kMediaMissing2;
  MarkIdStatusByName(record);
}

}  // namespace rundown
