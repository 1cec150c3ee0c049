// The windows' requests as the ID flows' pending state holds them.

#include "console/windows/id_flow_state_windows.h"

#include <gtest/gtest.h>

#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/reply_handlers.h"

namespace windows {
namespace {

// Checks the records directly after each request, then changes the record to see the queries
// follow.
TEST(IdFlowStateWindowsTest, RequestsLandInTheFlowsPendingState) {
  serverlink::IdFlowState state;
  serverlink::AddIdFlow add_id;
  IdFlowStateWindows flows(state, add_id);
  flows.SetPendingLoadId(3, QStringLiteral("NEWS"));
  // 33 lies just past the last channel, so the call has to leave the pending loads alone.
  flows.SetPendingLoadId(33, QStringLiteral("OUT OF RANGE"));
  flows.SetCrashRecordId(QStringLiteral("SRV1_1"));
  EXPECT_EQ(state.loads.pending_load_id[3], "NEWS");
  EXPECT_EQ(state.crash_record_id, "SRV1_1");

  // A new sub-clip starts afresh: no conjoin partner left over, not ended.
  state.sub_clip.conjoin_id = QStringLiteral("OLD");
  // Set to true beforehand so that the later SubClipEnded check proves BeginSubClip resets it.
  state.sub_clip.step_done = true;
  SubClipRequest r;
  r.channel = 2;
  r.short_id = QStringLiteral("SUB1");
  r.parent_id = QStringLiteral("PARENT");
  r.kill_date = QStringLiteral("01/02/2027");
  // One filled element is enough to show that the user fields are carried over.
  r.user_fields[4] = QStringLiteral("F4");
  r.restripe = true;
  flows.BeginSubClip(r);
  EXPECT_EQ(state.sub_clip.channel, 2);
  EXPECT_EQ(state.sub_clip.short_id, "SUB1");
  EXPECT_EQ(state.sub_clip.parent_id, "PARENT");
  EXPECT_EQ(state.sub_clip.user_fields[4], "F4");
  EXPECT_TRUE(state.sub_clip.restripe);
  EXPECT_TRUE(state.sub_clip.conjoin_id.isEmpty());
  EXPECT_FALSE(flows.SubClipEnded());
  EXPECT_EQ(flows.SubClipChannel(), 2);
  EXPECT_EQ(flows.SubClipKillDate(), "01/02/2027");
  // Written straight into the state, as a change from outside the window would be, to show that
  // SubClipEnded reads the live flag.
  state.sub_clip.step_done = true;
  EXPECT_TRUE(flows.SubClipEnded());
}

}  // namespace
}  // namespace windows
