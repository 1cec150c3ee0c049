/*
 * Copies window requests into two records shared with the server link, and answers the windows'
 * questions from those same records. Nothing is cached here, so progress made by the link shows at
 * the next query. A Begin call clears the completion flags, which the windows then poll.
 */
#include "console/windows/id_flow_state_windows.h"

#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/text.h"

namespace windows {

void IdFlowStateWindows::SetPendingLoadId(int channel, const QString& id) {
  // Channels outside 1..32 are dropped, so slot 0 is never written here.
  if (channel >= 1 && channel <= 32)
    state_.loads.pending_load_id[static_cast<size_t>(channel)] = id;
}

void IdFlowStateWindows::SetCrashRecordId(const QString& id) { state_.crash_record_id = id; }

// Overwrites the one shared sub-clip record, so a second call replaces the first request. It does
// not start the watch; StartSubClipWatch does that separately.
void IdFlowStateWindows::BeginSubClip(const SubClipRequest& r) {
  serverlink::SubClipFlow& sub = state_.sub_clip;
  sub.channel = r.channel;
  sub.short_id = r.short_id;
  sub.long_id = r.long_id;
  sub.parent_id = r.parent_id;
  sub.description = r.description;
  sub.agency = r.agency;
  sub.type = r.type;
  sub.kill_date = r.kill_date;
  sub.start_tc = r.start_tc;
  sub.end_tc = r.end_tc;
  sub.user_fields = r.user_fields;
  sub.restripe = r.restripe;
  // A panel's sub-clip has no conjoin partner.
  sub.conjoin_id.clear();
  sub.step_done = false;
}

void IdFlowStateWindows::SetSubClipChannel(int channel) { state_.sub_clip.channel = channel; }

bool IdFlowStateWindows::SubClipEnded() const { return state_.sub_clip.step_done; }

int IdFlowStateWindows::SubClipChannel() const { return state_.sub_clip.channel; }

QString IdFlowStateWindows::SubClipKillDate() const { return state_.sub_clip.kill_date; }

bool IdFlowStateWindows::SubClipBusy(std::int64_t now_ms) const {
  // The time should come from the same clock as the one given to StartSubClipWatch.
  return state_.sub_clip_watch.Running(state_.sub_clip, now_ms);
}

void IdFlowStateWindows::StartSubClipWatch(std::int64_t now_ms) {
  state_.sub_clip_watch.Begin(now_ms);
}

// Sets the flag that SubClipEnded reads and leaves the request's fields in place.
void IdFlowStateWindows::EndSubClip() { state_.sub_clip.step_done = true; }

void IdFlowStateWindows::BeginDigitiseId(const DigitiseIdRequest& r) {
  serverlink::AddIdFlow& add = add_id_;
  add.channel = r.channel;
  // An empty ID in the request keeps the one already in the record; it does not clear it.
  if (!r.short_id.isEmpty()) add.short_id = serverlink::IdFlowContext::IdField(r.short_id);
  if (!r.long_id.isEmpty()) add.long_id = r.long_id;
  // A digitise row waits in its window, not in the Add ID dialog.
  add.waiting = false;
  add.open_ended = false;
  add.loop = false;
  // Starting from a fresh IdMetadata keeps values of an earlier ID out of the fields that the
  // request does not carry.
  add.metadata = serverlink::IdMetadata{};
  add.metadata.description = r.description;
  add.metadata.agency = r.agency;
  add.metadata.clip_type = r.type;
  add.metadata.kill_date = r.kill_date;
  add.duration = r.duration;
  // Both results are reset so that an earlier row's outcome is not taken for this one's.
  add.digitise_step_done = false;
  add.digitise_created = false;
}

bool IdFlowStateWindows::DigitiseIdReady() const { return add_id_.digitise_step_done; }

// This flag is separate from DigitiseIdReady, so a window can tell a finished step from a created
// ID.
bool IdFlowStateWindows::DigitiseIdMade() const { return add_id_.digitise_created; }

}  // namespace windows
