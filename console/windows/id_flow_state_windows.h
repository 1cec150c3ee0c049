#pragma once

// The windows' requests written into the server link's ID flows, which continue them when the
// server answers.

#include "console/windows/window_id_flows.h"

namespace serverlink {
struct IdFlowState;
}

namespace windows {

class IdFlowStateWindows : public WindowIdFlows {
 public:
  explicit IdFlowStateWindows(serverlink::IdFlowState& state) : state_(state) {}

  void SetPendingLoadId(int channel, const QString& id) override;
  void SetCrashRecordId(const QString& id) override;
  void BeginSubClip(const SubClipRequest& request) override;
  bool SubClipEnded() const override;
  int SubClipChannel() const override;
  QString SubClipKillDate() const override;

 private:
  serverlink::IdFlowState& state_;
};

}  // namespace windows
