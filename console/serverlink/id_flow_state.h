#pragma once

// What the ID operations wait with between their requests. An operation (load, stack, cue,
// sub-clip, the information window, a crash-record series) fills its part before its first
// request; the reply flows read it at every step, so a later operation of the same kind takes
// over the rest of an earlier one. The add-ID operation keeps its values in AddIdFlow
// (reply_handlers.h).

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace serverlink {

// The sub-clip being made (tag 6), filled by the sub-clip dialog, the server, segment, package,
// replay and fast-mark windows.
struct SubClipFlow {
  int channel = 0;                     // SubClipChannel
  QString short_id;                    // SubClipShortId: the 8-character ID
  QString long_id;                     // SubClipLongId: the last 32 characters of the long ID
  QString parent_id;                   // SubClipParentId: the 8-character ID it is cut from
  QString description;                 // SubClipDescription
  QString agency;                      // SubClipAgency
  QString type;                        // SubClipType
  QString kill_date;                   // SubClipKillDate
  QString start_tc;                    // SubClipStartTc
  QString end_tc;                      // SubClipEndTc
  std::array<QString, 5> user_fields;  // SubClipUserFields 1..4; entry 0 unused
  bool restripe = false;   // SubClipRestripe: the new sub-clip's time code starts from zero
  QString conjoin_id;      // SubClipConjoinId: set while the conjoin partner is made
  bool step_done = false;  // SubClipStepDone: the segment window goes on to its next row
  // The first sub-clip of a conjoined pair while its partner is made.
  QString conjoin_first_short_id;  // ConjoinFirstShortId
  QString conjoin_first_long_id;   // ConjoinFirstLongId
};

// The ID information window (frmSpotInfo; its clip information is slot 33).
struct IdInfoWindowFlow {
  QString short_id;        // IdInfoShortId: the 8-character ID the window shows
  QString shown_id;        // IdInfoShownId: the ID text it opened with
  QString attribute_text;  // IdAttributeText
  // What the window was filled with; its OK button writes only what the operator changed.
  QString shown_description;
  QString shown_agency;
  QString shown_type;
  QString shown_kill_date;
  QString shown_conjoin;
  std::array<QString, 5> shown_user_fields;  // 1..4
  bool shown_loop = false;                   // IdInfoShownLoop
  // A rename (CF CA) and what is written once it has succeeded.
  QString new_id;               // the new name
  QByteArray pending_metadata;  // IdInfoPendingMetadata: ID, flags byte, 59-byte block; or empty
  QString new_conjoin;
  QString new_description;
  QString new_agency;
  std::array<QString, 5> new_user_fields;  // 1..4
};

// Loads, cues and stacks of the channels 1..32 (entry 0 unused).
struct ChannelLoadFlows {
  std::array<QString, 33> pending_load_id;   // PendingLoadId (tags 5, 15)
  std::array<QString, 33> pending_stack_id;  // PendingStackId (tags 8, 18)
  // Four bytes of time data, or empty.
  std::array<QByteArray, 33> pending_cue_time;   // PendingCueTime: cue point of a bank cue
  // The replay bank cue's mark out beside its cue point; only the package builder's timers read
  // and clear it.
  std::array<QByteArray, 33> pending_cue_out;
  std::array<QByteArray, 33> pending_stack_in;   // PendingStackIn
  std::array<QByteArray, 33> pending_stack_out;  // PendingStackOut
  // StackIdText: what the media list shows as a channel's stacked ID.
  std::array<QString, 33> stack_id_text;
  // The clip-sync partner that loads the next load's clip too (0 for none); one load only.
  int pending_pair_channel = 0;  // PendingPairChannel
  // DigitiseRecordStarted: the record-ID lookup of a digitise run was answered and the channel
  // cued to the ID (channels 1..32).
  std::array<bool, 33> digitise_record_started{};
};

// One server job (create, rename, delete) being polled.
struct ServerJob {
  bool running = false;
  int channel = 0;
  QByteArray handle;
  std::int64_t started_ms = 0;
  std::uint16_t last_status = 0;
};

// The jobs by flow: rename (tag 2), add ID (3), sub-clip (6), crash record (9) and the deletes
// of each channel (7).
struct ServerJobs {
  ServerJob id_info;                    // IdInfoJobHandle
  ServerJob add_id;                     // AddIdJobHandle
  ServerJob sub_clip;                   // SubClipJobHandle
  ServerJob crash_record;               // CrashRecordJobHandle
  std::array<ServerJob, 33> delete_id;  // DeleteJobHandle per channel
};

// The console's one sub-clip exchange as its requesters see it (the server window's panel, the
// segment windows' runs and pop-up, the catalogue's sub-clip dialog): a request begins it, and it
// is over when the flows end it, when its channel goes off line, or when the ID flows' limit for
// a server job has passed since it began. A requester starts nothing while it runs, so no
// request overwrites the pending sub-clip of another.
class SubClipExchangeWatch {
 public:
  // The limit in milliseconds (300 s when none is given) and the channels' on-line state (every
  // channel on line when none is given); the ID flows set both.
  std::function<std::int64_t()> limit_ms;
  std::function<bool(int channel)> channel_online;

  void Begin(std::int64_t now_ms) { begun_ms_ = now_ms; }
  bool Running(const SubClipFlow& sub, std::int64_t now_ms) const {
    if (begun_ms_ < 0 || sub.step_done) return false;
    if (channel_online && !channel_online(sub.channel)) return false;
    return now_ms - begun_ms_ < (limit_ms ? limit_ms() : 300000);
  }

 private:
  std::int64_t begun_ms_ = -1;
};

// A request refused while another sub-clip is being made.
inline const QString kSubClipExchangeRunningText = QStringLiteral(
    "A sub clip is still being made.  Please wait until it is finished and try again.");

struct IdFlowState {
  SubClipFlow sub_clip;
  SubClipExchangeWatch sub_clip_watch;
  IdInfoWindowFlow id_info;
  ChannelLoadFlows loads;
  QString crash_record_id;  // CrashRecordId: the current ID of the crash-record series
  ServerJobs jobs;
};

}  // namespace serverlink
