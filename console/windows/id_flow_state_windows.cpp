#include "console/windows/id_flow_state_windows.h"

#include "console/serverlink/id_flow_state.h"

namespace windows {

void IdFlowStateWindows::SetPendingLoadId(int channel, const QString& id) {
  if (channel >= 1 && channel <= 32)
    state_.loads.pending_load_id[static_cast<size_t>(channel)] = id;
}

void IdFlowStateWindows::SetCrashRecordId(const QString& id) { state_.crash_record_id = id; }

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

bool IdFlowStateWindows::SubClipEnded() const { return state_.sub_clip.step_done; }

int IdFlowStateWindows::SubClipChannel() const { return state_.sub_clip.channel; }

QString IdFlowStateWindows::SubClipKillDate() const { return state_.sub_clip.kill_date; }

}  // namespace windows
