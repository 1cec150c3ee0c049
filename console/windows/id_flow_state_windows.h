#pragma once

// The windows' requests written into the server link's ID flows, which continue them when the
// server answers.

#include "console/windows/window_id_flows.h"

namespace serverlink {
struct AddIdFlow;
struct IdFlowState;
}  // namespace serverlink

namespace windows {

class IdFlowStateWindows : public WindowIdFlows {
 public:
  // `add_id` is the reply handlers' add-ID record, which digitise rows fill.
  IdFlowStateWindows(serverlink::IdFlowState& state, serverlink::AddIdFlow& add_id)
      : state_(state), add_id_(add_id) {}

  void SetPendingLoadId(int channel, const QString& id) override;
  void SetCrashRecordId(const QString& id) override;
  void BeginSubClip(const SubClipRequest& request) override;
  void SetSubClipChannel(int channel) override;
  bool SubClipEnded() const override;
  int SubClipChannel() const override;
  QString SubClipKillDate() const override;
  bool SubClipBusy(std::int64_t now_ms) const override;
  void StartSubClipWatch(std::int64_t now_ms) override;
  void EndSubClip() override;
  void BeginDigitiseId(const DigitiseIdRequest& request) override;
  bool DigitiseIdReady() const override;
  bool DigitiseIdMade() const override;

 private:
  serverlink::IdFlowState& state_;
  serverlink::AddIdFlow& add_id_;
};

}  // namespace windows
