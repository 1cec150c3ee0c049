#pragma once

// How the rest of the console writes into the media list window: the server link's view writes
// for the panels (labels, time code, tally, meters, play reverse, lit buttons, relabelled
// channels), and the ID flows' stacked-ID change. While the window is closed only the state
// that outlives it changes (the meters' peak table); every write reaches the open window alone.

#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flow_effects.h"

namespace playout {

class MediaListPlayer;

class MediaListSink : public serverlink::ChannelViewSink, public serverlink::IdFlowEffects {
 public:
  explicit MediaListSink(serverlink::MeterPeakHold& meter_peaks) : meter_peaks_(meter_peaks) {}

  // The open window's logic, or nullptr once it has gone.
  void Attach(MediaListPlayer* player) { player_ = player; }
  MediaListPlayer* player() const { return player_; }

  // The ID flows' effects of the windows of other areas (the event dialog's share).
  serverlink::IdFlowEffects* next = nullptr;

  // ChannelViewSink.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void RefreshTally(const serverlink::ViewRef& view, int channel) override;
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void LightStartButton(const serverlink::ViewRef& view) override;
  void LightPlayReverseButton(const serverlink::ViewRef& view) override;
  void RedrawChannelLabels() override;

  // IdFlowEffects: the stacked ID is the media list's; the rest goes on to `next`.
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

 private:
  // The open window's panel for a view of the media list, or nullptr.
  MediaListPlayer* Panel(const serverlink::ViewRef& view) const;

  serverlink::MeterPeakHold& meter_peaks_;
  MediaListPlayer* player_ = nullptr;
};

}  // namespace playout
