/*
 * Routes two sets of calls by pointer checks made on each call. Writes aimed at a view pass
 * through Panel(), which yields the attached player or null, and a null drops the write; meter
 * levels alone have a second path, into the shared peak table. Dialog and ID calls skip the player
 * and go to `next`, while a stacked-ID change goes to both. Either pointer may be null at any
 * time, so callers need no check of their own.
 */
#include "console/playout/media_list_sink.h"

#include "console/playout/media_list_player.h"

namespace playout {

namespace {

// The painter's levels of a reply: the meter always shows the reply's first two levels.
std::array<std::int16_t, 9> TwoLevels(const std::array<std::int16_t, 9>& values) {
  // Slot 0 and slots 3 to 8 stay zero: {9, 100, 200, 300, ...} becomes {0, 100, 200, 0, ...}.
  std::array<std::int16_t, 9> levels{};
  levels[1] = values[1];
  levels[2] = values[2];
  return levels;
}

constexpr double kSinkMeterLevelFactor = 0.6;

}  // namespace

// Null has three causes: another kind of view, an index outside 1..8 (0 and 9 both fail), or no
// attached player. Panels count from 1, so slot 0 of the per-panel arrays is never addressed.
MediaListPlayer* MediaListSink::Panel(const serverlink::ViewRef& view) const {
  if (view.kind != serverlink::ViewKind::kMediaListPanel || view.index < 1 ||
      view.index > kPanelCount) {
    return nullptr;
  }
  return player_;
}

void MediaListSink::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                             const QString& text) {
  if (MediaListPlayer* p = Panel(view)) p->SetLinkLabel(view.index, label, text);
}

void MediaListSink::SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) {
  if (MediaListPlayer* p = Panel(view)) p->SetTimecodeDisplay(view.index, timecode);
}

void MediaListSink::RefreshTally(const serverlink::ViewRef& view, int channel) {
  if (MediaListPlayer* p = Panel(view)) p->ShowMediaListTally(view.index, channel);
}

void MediaListSink::SetMeterValues(const serverlink::ViewRef& view, int /*audio_channel_count*/,
                                   const std::array<std::int16_t, 9>& values) {
  // Tested ahead of Panel(), whose null does not tell a foreign view from a closed window; without
  // this line another view's levels would fall through into the peak table.
  if (view.kind != serverlink::ViewKind::kMediaListPanel) return;
  if (MediaListPlayer* p = Panel(view)) {
    // The player gets the levels unscaled; the 0.6 factor is applied only on the closed-window
    // path below.
    p->DrawMediaListMeters(view.index, 2, TwoLevels(values));
    return;
  }
  // A closed window: the peaks are held all the same.
  meter_peaks_.Paint(serverlink::MeterScale(), view.index, 2,
                     serverlink::ScaleMeterLevels(TwoLevels(values), kSinkMeterLevelFactor));
}

void MediaListSink::SetPlayReverse(const serverlink::ViewRef& view, bool lit) {
  if (MediaListPlayer* p = Panel(view)) p->SetPlayReverse(view.index, lit);
}

void MediaListSink::LightStartButton(const serverlink::ViewRef& view) {
  if (MediaListPlayer* p = Panel(view)) p->LightButton(view.index, PanelButton::kStart);
}

void MediaListSink::LightPlayReverseButton(const serverlink::ViewRef& view) {
  if (MediaListPlayer* p = Panel(view)) p->LightButton(view.index, PanelButton::kPlRev);
}

void MediaListSink::RedrawChannelLabels() {
  if (player_ != nullptr) player_->RedrawChannelLabels();
}

bool MediaListSink::IsOpen(serverlink::IdDialog dialog) const {
  // With no `next`, every dialog counts as closed.
  return next != nullptr && next->IsOpen(dialog);
}

void MediaListSink::CloseDialog(serverlink::IdDialog dialog) {
  if (next != nullptr) next->CloseDialog(dialog);
}

void MediaListSink::SetIdInfoText(serverlink::IdInfoControl control, const QString& text) {
  if (next != nullptr) next->SetIdInfoText(control, text);
}

void MediaListSink::CheckIdInfoLoop() {
  if (next != nullptr) next->CheckIdInfoLoop();
}

void MediaListSink::RestoreIdInfoId(const QString& id) {
  if (next != nullptr) next->RestoreIdInfoId(id);
}

bool MediaListSink::EventDialogLocked() const {
  return next != nullptr && next->EventDialogLocked();
}

void MediaListSink::SetEventDialogText(serverlink::EventDialogControl control,
                                       const QString& text) {
  if (next != nullptr) next->SetEventDialogText(control, text);
}

void MediaListSink::LightEventDialogLamp(serverlink::EventDialogLamp lamp) {
  if (next != nullptr) next->LightEventDialogLamp(lamp);
}

void MediaListSink::StartAddIdWait() {
  if (next != nullptr) next->StartAddIdWait();
}

void MediaListSink::StopAddIdWait() {
  if (next != nullptr) next->StopAddIdWait();
}

// The two checks are independent, so `next` still hears of the change while the window is closed;
// when both are set, the player is told first.
void MediaListSink::StackIdTextChanged(int channel) {
  if (player_ != nullptr) player_->StackIdTextChanged(channel);
  if (next != nullptr) next->StackIdTextChanged(channel);
}

}  // namespace playout
