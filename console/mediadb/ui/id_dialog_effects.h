#pragma once

// What the ID flows write into the ID dialogs, routed to the dialog that is open: the
// information dialog's fields, the Add ID dialog's wait display and unloading, the closing of
// the sub-clip and information dialogs. What concerns windows of other areas (the event dialog,
// the stacked IDs of the media list) goes on to `next`, which those areas set.

#include <QPointer>

#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flow_effects.h"

namespace mediadb {

class AddIdDialog;
class IdInfoDialog;
class LoadIdDialog;
class SubClipDialog;

class IdDialogEffects : public serverlink::IdFlowEffects, public serverlink::ChannelViewSink {
 public:
  QPointer<AddIdDialog> add_id;
  QPointer<IdInfoDialog> id_info;
  QPointer<LoadIdDialog> load_id;
  QPointer<SubClipDialog> sub_clip;
  serverlink::IdFlowEffects* next = nullptr;

  // IdFlowEffects.
  bool IsOpen(serverlink::IdDialog dialog) const override;
  void CloseDialog(serverlink::IdDialog dialog) override;
  void SetIdInfoText(serverlink::IdInfoControl control, const QString& text) override;
  void CheckIdInfoLoop() override;
  void RestoreIdInfoId(const QString& id) override;
  bool EventDialogLocked() const override;
  void SetEventDialogText(serverlink::EventDialogControl control, const QString& text) override;
  void LightEventDialogLamp(serverlink::EventDialogLamp lamp) override;
  void StartAddIdWait() override;
  void StopAddIdWait() override;
  void StackIdTextChanged(int channel) override;

  // ChannelViewSink: the reply side unloads the Add ID dialog when the ID is made.
  void UnloadAddIdDialog() override;
};

}  // namespace mediadb
