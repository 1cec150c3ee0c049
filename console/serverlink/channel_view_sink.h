#pragma once

// The one way the link writes into the windows that show a channel. The link finds the views
// (open windows only) through the window bindings and calls these setters; the windows
// implement them. Every setter does nothing by default, so a window implements what it shows.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/window_refresh.h"

namespace serverlink {

enum class ViewLabel {
  kId,
  kDescription,
  kSom,
  kEom,
  kDuration,
  kDurRem,     // the remaining-time label (the current time code where a view swaps them)
  kFrameMode,  // "NDF", "DF", "PAL"
  kMarkIn,
  kMarkOut,
  kMark,
  kSpeed,
};

class ChannelViewSink {
 public:
  virtual ~ChannelViewSink() = default;

  virtual void SetLabel(const ViewRef& /*view*/, ViewLabel /*label*/, const QString& /*text*/) {}
  // The large four-label time code; see TimecodePieces.
  virtual void SetTimecodeDisplay(const ViewRef& /*view*/, const QString& /*timecode*/) {}
  virtual void SetProtectLamp(const ViewRef& /*view*/, Rgb /*fill*/) {}
  // The rundown window's own remaining-time handling of one panel.
  virtual void DurRemUpdate(int /*playlist*/, int /*panel*/, const QString& /*remaining*/) {}
  // The transport tally of rundown panels, media list panels, the package builder, the shot
  // box, the replay module (play side and ingest angles) and the preview panel.
  virtual void RefreshTally(const ViewRef& /*view*/, int /*channel*/) {}
  virtual void PaintServerWindowButtons(int /*window*/, const ServerWindowButtons& /*buttons*/) {}
  virtual void SetFastMarkRecordStatus(int /*window*/, const StatusLabel& /*label*/) {}
  virtual void PaintFastMarkButtons(int /*window*/, const FastMarkButtons& /*buttons*/) {}
  // The fader panel of a server window for 2, 4 or 8 audio channels (see ServerWindowModeKnown).
  virtual void ShowServerWindowMode(int /*window*/, int /*mode*/) {}
  // One paint of a server window's meters, or of a fast-mark window's record or play meters,
  // as MeterPeakHold::Paint lists it.
  virtual void PaintMeters(const ViewRef& /*view*/, const std::vector<MeterDrawOp>& /*ops*/) {}
  // The meters of the views that paint with their own peak hold (rundown panels, media list
  // panels, package builder, shot box, replay module, preview panel): the audio channel count
  // (2, 4 or 8) and segment counts 1..8 (0 dark, 60 or more all lit).
  virtual void SetMeterValues(const ViewRef& /*view*/, int /*audio_channel_count*/,
                              const std::array<std::int16_t, 9>& /*values*/) {}
  // Fader knob 1..4 of a server window moves to `top` (twips: 2235 silent, 315 full gain).
  virtual void SetFaderKnob(int /*window*/, int /*knob*/, int /*top*/) {}
  // Lit: picture 40 (reverse play active); unlit: picture 39 and the view's play-reverse timer
  // stops.
  virtual void SetPlayReverse(const ViewRef& /*view*/, bool /*lit*/) {}
  virtual void HideCrashNotice(const ViewRef& /*view*/) {}
  // The on-screen knob of a server window, the replay module's play side or the preview panel
  // shows picture 1..20 of the knob pictures (imglstSearchZAM, or imglstSearch in the Harnow
  // edition).
  virtual void SetKnobPicture(const ViewRef& /*view*/, int /*picture*/) {}
  // A transport button shows pressed, lit by a control-panel key: Start with picture 52 of
  // ImageBut, PlayReverse with picture 40; the view's own button timer (timeContBut, timePLREV)
  // restores it.
  virtual void LightStartButton(const ViewRef& /*view*/) {}
  virtual void LightPlayReverseButton(const ViewRef& /*view*/) {}
  virtual void SetRemainingSpace(const QString& /*text*/) {}
  // Channel labels changed (format suffix): windows redraw them.
  virtual void RedrawChannelLabels() {}
  virtual void SetStartupProgress(int /*maximum*/, int /*value*/) {}
  virtual void RestartStartupUnloadTimer() {}
  virtual void EnableZumarSettingsMenu() {}
  virtual void UnloadAddIdDialog() {}
};

// Questions and messages to the operator. A handler that needs an answer passes what to do next
// as the continuation and returns at once; it never waits for the answer.
class OperatorPrompt {
 public:
  enum class Answer { kOk, kYes, kNo };
  virtual ~OperatorPrompt() = default;
  virtual void Ask(const QString& title, const QString& text, bool yes_no,
                   std::function<void(Answer)> continuation) = 0;
};

}  // namespace serverlink
