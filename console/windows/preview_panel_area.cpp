/*
 * Passes writes from the server link, and channel choices from the knob, on to the one preview
 * panel that AttachPanel last named. The sink methods go through Shown, which yields the panel or
 * null, and a write that finds null is dropped without a report. The area keeps a plain pointer
 * and does not own the panel, so its holder must attach null before destroying it.
 */
#include "console/windows/preview_panel_area.h"

#include "console/serverlink/channel_views.h"

namespace windows {

// Compares the view's kind but not its channel: with channel 3 on the panel, a kPreview view that
// names channel 5 still gets the panel.
PreviewPanel* PreviewPanelArea::Shown(const serverlink::ViewRef& view) const {
  if (view.kind != serverlink::ViewKind::kPreview || open_ == nullptr) return nullptr;
  // A closed panel's channel is 0, which no reply names.
  return services_.bindings.PreviewChannel > 0 ? open_ : nullptr;
}

// Has no ViewRef to test, so it repeats the other two conditions of Shown itself.
void PreviewPanelArea::SelectPreviewChannel(int channel, bool force) {
  if (open_ != nullptr && services_.bindings.PreviewChannel > 0) {
    open_->SelectPreviewChannel(channel, force);
  }
}

void PreviewPanelArea::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                                const QString& text) {
  if (PreviewPanel* p = Shown(view)) p->SetLinkLabel(label, text);
}

void PreviewPanelArea::SetTimecodeDisplay(const serverlink::ViewRef& view,
                                          const QString& timecode) {
  if (PreviewPanel* p = Shown(view)) p->SetTimecodeDisplay(timecode);
}

void PreviewPanelArea::SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) {
  if (PreviewPanel* p = Shown(view)) p->SetProtectLamp(fill);
}

void PreviewPanelArea::RefreshTally(const serverlink::ViewRef& view, int channel) {
  if (PreviewPanel* p = Shown(view)) p->ShowPreviewTally(channel);
}

void PreviewPanelArea::SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                                      const std::array<std::int16_t, 9>& values) {
  if (PreviewPanel* p = Shown(view)) p->DrawPreviewMeters(audio_channel_count, values);
}

void PreviewPanelArea::SetPlayReverse(const serverlink::ViewRef& view, bool lit) {
  if (PreviewPanel* p = Shown(view)) p->SetPlayReverse(lit);
}

void PreviewPanelArea::HideCrashNotice(const serverlink::ViewRef& view) {
  if (PreviewPanel* p = Shown(view)) p->HideCrashNotice();
}

void PreviewPanelArea::SetKnobPicture(const serverlink::ViewRef& view, int picture) {
  if (PreviewPanel* p = Shown(view)) p->ShowKnobPicture(picture);
}

}  // namespace windows
