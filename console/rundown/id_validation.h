#pragma once

// Background validation of the media IDs that rundown rows and the shot box's list 5 name: one
// ID at a time the current server channel is asked whether it holds the clip, and the answer
// (missing, present with its details, present but not ready) is written into every row and
// shot-box entry with that ID. Rows whose panel channel has an on-line protect partner are
// asked about a second time, on the partner.
//
// The request side and the apply routines live here; the reply handler of the exchange fills
// the pending record and calls the routines. The same routines apply the clip a channel reports
// as loaded and the catalogue's notice that a clip was deleted from the server.
//
// The cycle's two timers (timeValidate, timeValidateClear) run on the clock: Tick() runs what is
// due and NextDueMs() says when to call it next, so tests drive it with a ManualClock.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/program_tables.h"
#include "console/rundown/rundown_event.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace serverlink {
class ReplyHandlers;
class ServerLink;
}  // namespace serverlink

namespace rundown {

class RundownStore;

// One ID request and its answer.
struct IdStatusRecord {
  Flag Pending = 0;  // -1 while a validation request for it is outstanding
  QString Id;        // the full ID that picks the rows: a row's 32 characters as held
  std::uint8_t Segment = 0;
  std::uint8_t Status = 0;  // a MediaStateCode: 0 when asked, then 2, 3 or 7
  QString ShortId;          // the 8-character ID under which the server holds the clip
  QString Description;
  QString Agency;
  std::array<QString, 5> Udf;  // user fields 1..4; entry 0 unused
  QString Id2;
  QString StorageText;  // server field 1 (extended server mode)
  QString StateFlags;   // data of the ID-flags reply (extended server mode)
  Flag KillDatePassed = 0;
  TimeBytes StartTime{};  // frames, seconds, minutes, hours
  TimeBytes Duration{};

  bool operator==(const IdStatusRecord&) const = default;
};

inline constexpr int kShotBoxListCount = 5;
inline constexpr int kShotBoxEntryCount = 50;
inline constexpr int kShotBoxValidatedList = 5;

// The fields of a shot-box entry that validation reads and writes.
struct ShotBoxIdEntry {
  Flag InUse = 0;  // -1 used
  QString Id;      // the clip's 8-character server ID
  QString ExtendedId;
  QString Description;
  QString Duration;  // "HH:MM:SS:FF"
  std::uint8_t MediaState = 0;
};

// The shot box's lists as validation sees them; the shot box fills this seam.
class ShotBoxIdLists {
 public:
  virtual ~ShotBoxIdLists() = default;
  // Entry 0..49 of list 1..5; nullptr when there is none.
  virtual ShotBoxIdEntry* Entry(int list, int entry) = 0;
};

inline const QString kMissingDescription = QStringLiteral("---MISSING---");

// The server channel a rundown panel 1..4 (A..D) starts with: the playlist's default server of
// that panel; 0 for none.
int PlaylistDefaultPanelChannel(const foundation::SettingsStore& settings, int playlist, int panel);

// The record's ID becomes its NUL-stripped form left-aligned in 32 blanks; its segment 0.
void NormalizeReplyId(IdStatusRecord& record);

// Fills start time, kill-date flag, description, agency and duration from the data of an
// ID-information reply (the bytes after DF 5F). Positions count from 1: start 13..16 (BCD),
// length 17..19 (frames, low byte first), kill date 43..44 (packed), description 48..72, agency
// 74..88. Data that ends early leaves the later fields empty or zero. The kill date is compared
// with today in the ISO date form, whatever the system's date format.
void ParseIdInfoReply(QByteArrayView data, IdStatusRecord& record, bool is_pal,
                      const platform::Clock& clock);

// Status 3 becomes 7 (not ready) for a clip under 3 seconds (frames not counted).
void CheckShortClipStatus(IdStatusRecord& record);
// Status becomes 7 for a clip on CIFS storage whose state flags have bit 2 set.
void CheckCifsClipStatus(IdStatusRecord& record);

class IdValidation {
 public:
  static constexpr std::int64_t kBusyIntervalMs = 20;
  static constexpr std::int64_t kIdleIntervalMs = 1000;
  static constexpr std::int64_t kGiveUpMs = 1000;
  static constexpr int kFirstIdTag = 20;
  static constexpr int kSecondIdTag = 21;

  IdValidation(RundownStore& rows, const foundation::SettingsStore& settings,
               serverlink::ServerLink& link, station::ListRedrawFlags& redraw,
               const platform::Clock& clock);

  // Seams the composition fills; each has a working default.
  // LongIdMode and ExtendedServerMode (default: off).
  void SetModes(std::function<bool()> long_id_mode, std::function<bool()> extended_server_mode);
  // The same two read from the reply handlers.
  void UseReplyHandlerModes(const serverlink::ReplyHandlers& handlers);
  // The server channel a rundown panel 1..4 uses (default: the playlist's default server of the
  // panel, from its settings).
  void SetPanelChannels(std::function<int(int playlist, int panel)> panel_channel);
  // The shot box's lists (default: none).
  void SetShotBoxLists(ShotBoxIdLists* lists) { shot_box_ = lists; }
  // Whether the catalogue refresh timer (timeSB) runs; nothing is asked before (default: no).
  void SetCatalogueRefreshRunning(std::function<bool()> running);
  // Called whenever a timer's due time may have moved earlier (a driver re-arms on it).
  void SetTimersChanged(std::function<void()> changed) { timers_changed_ = std::move(changed); }

  // The main window's load: timeValidate starts at 20 ms.
  void Start();
  // The event dialog's OK and the rundown window's new rows: timeValidate restarts at 20 ms.
  void RestartValidateTimer();
  // Runs the timers that are due.
  void Tick();
  std::int64_t NextDueMs() const;
  std::int64_t ValidateIntervalMs() const { return time_validate_.IntervalMs(); }
  bool ValidateClearRunning() const { return time_validate_clear_.Enabled(); }

  // Finds the next row of list 1..5 that needs a request and sends it, or marks the one whose
  // ID is empty; nothing while a request is outstanding.
  void ValidateNextListId(int list);

  // Copies an answer into the rows and shot-box entries with the record's ID; `second` -1 for a
  // channel's loaded clip (also fixes rows that lost their short ID and second devices).
  void ApplyIdStatus(IdStatusRecord& record, Flag second);
  // Applies an answer of the partner channel `channel` to the second device of matching rows.
  void ApplySecondIdStatus(int channel, IdStatusRecord& record);
  // Applies the record's status to every row and entry that carries its short ID.
  void MarkIdStatusByName(IdStatusRecord& record);
  // The catalogue dropped a clip the server no longer lists: its rows become missing.
  void MarkIdMissing(const QString& short_id);

  IdStatusRecord& PendingIdRequest() { return pending_; }
  IdStatusRecord& LoadedClipIdStatus() { return loaded_clip_; }

 private:
  void ValidateTick();
  void ValidateClearTick();
  bool ValidatePlaylist(int list);
  void ValidateShotBoxList();
  void FirstIdRequest(int list, int row, RundownEvent& event);
  void SecondIdRequest(int list, int row, RundownEvent& event, int partner);
  void SendRequest(int channel, const QString& id, int tag);
  int PanelChannel(int playlist, int panel) const;
  int PartnerChannel(int channel) const;
  void MarkRow(int list, int row);
  bool LongIdMode() const { return long_id_mode_ && long_id_mode_(); }
  bool ExtendedServerMode() const { return extended_server_mode_ && extended_server_mode_(); }

  RundownStore& rows_;
  const foundation::SettingsStore& settings_;
  serverlink::ServerLink& link_;
  station::ListRedrawFlags& redraw_;
  const platform::Clock& clock_;
  std::function<bool()> long_id_mode_;
  std::function<bool()> extended_server_mode_;
  std::function<int(int, int)> panel_channel_;
  ShotBoxIdLists* shot_box_ = nullptr;
  std::function<bool()> catalogue_refresh_running_;
  std::function<void()> timers_changed_;

  IdStatusRecord pending_;
  IdStatusRecord loaded_clip_;
  foundation::ClockTimer time_validate_{kBusyIntervalMs};
  foundation::ClockTimer time_validate_clear_{kGiveUpMs};
};

}  // namespace rundown
