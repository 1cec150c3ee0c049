#pragma once

// The preview panel as one area: its values that outlive the window, the seams it reaches the
// knob and the device server through, and the view sink through which the server link writes
// into the open panel (ViewKind::kPreview). The panel's logic registers itself while it exists.

#include "console/serverlink/channel_view_sink.h"
#include "console/windows/preview_panel.h"

namespace windows {

class PreviewPanelArea : public serverlink::ChannelViewSink {
 public:
  explicit PreviewPanelArea(ServerWindowServices& services) : services_(services) {}

  ServerWindowServices& services() { return services_; }
  PreviewPanelShared& panel() { return panel_; }
  PreviewPanelSeams& seams() { return seams_; }

  void AttachPanel(PreviewPanel* panel) { open_ = panel; }
  PreviewPanel* Panel() const { return open_; }

  // SelectPreviewChannel from the knob's selection (force false) while the panel is open.
  void SelectPreviewChannel(int channel, bool force);

  // serverlink::ChannelViewSink, for the preview panel.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) override;
  void RefreshTally(const serverlink::ViewRef& view, int channel) override;
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void HideCrashNotice(const serverlink::ViewRef& view) override;
  void SetKnobPicture(const serverlink::ViewRef& view, int picture) override;

 private:
  PreviewPanel* Shown(const serverlink::ViewRef& view) const;

  ServerWindowServices& services_;
  PreviewPanelShared panel_;
  PreviewPanelSeams seams_;
  PreviewPanel* open_ = nullptr;
};

}  // namespace windows
