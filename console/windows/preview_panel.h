#pragma once

// frmQC: the logic of the preview panel, the one window that shows a server channel as a VTR:
// video, time code, clip data, tally, meters, progress, transport, an on-screen knob, keys and
// six soft-key pages. Four pills on four pages pick the channel, a router can follow it to the
// preview picture, and dropped IDs load on it. The widget shows state() and calls the handlers
// below; it never reaches the link itself.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/channel_window_view.h"
#include "console/windows/server_channel_panel.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"

namespace windows {

// The panel's values that outlive the window, for as long as the console runs.
struct PreviewPanelShared {
  // PreviewViewMode 0..2, PreviewFocusMode, PreviewPanelExpanded.
  std::int16_t PreviewViewMode = 0;
  bool PreviewFocusMode = false;
  bool PreviewPanelExpanded = true;
  // PreviewWindowPosition: where the window stood when it was last closed (twips).
  int PreviewWindowTop = 0;
  int PreviewWindowLeft = 0;
};

// The knob, the device server and the meter table as the panel reaches them; a member left
// empty does nothing.
struct PreviewPanelSeams {
  // MeterPeakLevel and MeterPeakHold: the console's shared table; the panel paints slot 0.
  serverlink::MeterPeakHold* meter_peaks = nullptr;
  // QueueKnobOutput.
  std::function<void(const QByteArray& frame)> queue_knob_output;
  // KnobDeviceKind and KnobDevice.
  std::function<void(int kind, int device)> set_knob_device;
  // SendDeviceServerCommand (device type 2: router).
  std::function<void(int device_type, int unit, const QByteArray& payload)> send_device_command;
};

// One set-up call of the capture control: a property put or a method call by dispatch id.
struct CaptureStep {
  enum Kind { kInt16, kInt32, kBool, kDouble, kMethodBool } kind = kInt16;
  int dispatch_id = 0;
  double value = 0;
  friend bool operator==(const CaptureStep&, const CaptureStep&) = default;
};

// The video preview picture of the capture card.
class PreviewCapture {
 public:
  virtual ~PreviewCapture() = default;
  // False when the device refused the step; the next step runs all the same.
  virtual bool SetUp(const CaptureStep& step) = 0;
};

// The set-up calls of the capture control, in order: 25 frames a second (16-bit) on PAL,
// otherwise 29.97 (double); the overlay display (39) or the normal one (28).
std::vector<CaptureStep> PreviewCaptureSetUp(bool pal, bool overlay);

// What the views table places, in twips.
struct PreviewLayout {
  int capture_top = 480;
  int capture_left = 690;
  int capture_height = 2020;
  int capture_width = 3591;
  int scale_left = 4490;
  bool scale_visible = true;
  int meter_left = 4760;
  int meter_width = 800;
  bool meter_visible = true;
  bool general_visible = true;  // lblGeneral(0..3), lblSom, lblEom
  int id_top = 2970;
  int id_width = 3885;
  int description_top = 3180;
  int description_width = 3405;
  int timecode_top = 2520;  // lblTC(1..4), lblWARNING
  int crash_top = 2610;
};

// The layout of view 0, 1 or 2; view 2 keeps the capture control's top from `previous`.
PreviewLayout PreviewViewLayout(int view, const PreviewLayout& previous);

inline constexpr int kPreviewExpandedHeight = 7785;
inline constexpr int kPreviewCollapsedHeight = 4890;

// Message texts of the panel.
namespace qc_text {
inline const QString kCaptionPrefix = QStringLiteral("Preview ");
inline const QString kInput = QStringLiteral("In");
inline const QString kOutput = QStringLiteral("Out");
}  // namespace qc_text

struct PreviewPanelState : ServerChannelPanelState {
  QString title = qc_text::kCaptionPrefix;
  int title_picture = kFormInactive;
  int height = kPreviewExpandedHeight;
  int top = 0;
  int left = 0;
  PreviewLayout layout;
  int page = 1;                          // udPAGE
  std::array<QString, 5> pill_captions;  // 1..4
  std::array<int, 5> pill_pictures{0, 4, 4, 4, 4};

  QString ee = qc_text::kOutput;
  std::array<int, 3> view_pictures{85, 85, 85};
  int focus_picture = 85;
  int panel_picture = 85;

  // What the capture control was told, as far as it took it: frames a second and overlay.
  double capture_frame_rate = 0;
  bool capture_overlay = false;
};

// What the panel's widget does when the logic asks.
// Its kFrame takes the height and the position too; kLayout is the view's layout.
class PreviewPanelView : public ServerChannelView {
 public:
  virtual void ClearMeters() = 0;
};

class PreviewPanel : public ServerChannelPanel {
 public:
  PreviewPanel(ServerWindowServices& services, PreviewPanelShared& panel, PreviewPanelSeams seams,
               PreviewPanelView& view, PreviewCapture* capture);
  ~PreviewPanel() override;

  int Channel() const override;
  const PreviewPanelState& state() const { return state_; }

  // --- Window ---
  // The window has been shown: the start tick runs 1 ms later.
  void Shown();
  void ClickPill(int pill);
  // udPAGE changed (1..4, no wrap).
  void ChangePage(int page);
  // imgEXIT: the knob's idle banner, then the window unloads.
  void Exit();
  // The window is going (top and left in twips): PreviewChannel 0, position kept.
  void Unload(int top, int left);
  void Activated();
  void Deactivated();

  // --- Tally, selection, meters ---
  void ShowPreviewTally(int channel);
  // force: true from the panel's pills and pages, false from the knob's selection.
  void SelectPreviewChannel(int channel, bool force);
  // The levels 1..8 in meter segments of `count` (2, 4 or 8) audio channels.
  void DrawPreviewMeters(int count, const std::array<std::int16_t, 9>& levels);

  // --- Transport ---
  void ClickButton(SrvButton button) override;
  void PressRecord(int button);
  void ClickView(int view);
  void ClickFocus();
  void ClickPanel();

  // --- Keyboard (virtual-key code and modifier mask; the typed character) ---
  void KeyDown(int virtual_key, int shift);
  // The key-press table takes no character typed with Ctrl or Alt held.
  void KeyPress(int character, int shift = 0);

  // serverlink::ServerMenuWindow: the marks show and nothing more.
  void SetMarkIn(const QString& timecode) override;
  void SetMarkOut(const QString& timecode) override;

  // --- Timers ---
  std::int64_t NextDueMs() const;
  void Tick();
  bool PlayReversePolling() const;

 private:
  enum TimerId {
    kStartTimer,
    kLeftButTimer,
    kContButTimer,
    kChaseTimer,
    kJogTimer,
    kSearchTimer,
    kPlRevTimer,
    kProgTimer,
    kWarningTimer,
    kMenuButTimer,
    kTimerCount
  };

  void Load();
  void Start();
  void LayOut();
  void SetPillCaptions();
  void ShowTitle();
  void ShowChannelOnKnob(int channel);
  void TakeOnQcRouter(int channel);
  foundation::ClockTimer& Timer(PanelTimer timer) override;
  int MenuSlot() const override { return serverlink::ServerSoftKeys::kPreviewSlot; }

  void ProgressTick();
  void LeftButTick();
  void RestoreTick();
  void StartTimer(TimerId timer, bool restart = true);
  void Mark(bool out);
  void Send(const QByteArray& command, int tag = 0, bool urgent = false);

  PreviewPanelShared& panel_;
  PreviewPanelSeams seams_;
  PreviewPanelView& view_;
  PreviewCapture* capture_;
  PreviewPanelState state_;
  std::array<foundation::ClockTimer, kTimerCount> timers_;
  bool started_ = false;
  // PlaylistWindowActive 1..4 and PackageWindowActive while the panel is active.
  std::array<std::int16_t, 5> saved_focus_{};
  bool focus_saved_ = false;
};

}  // namespace windows
