#pragma once

// frmPgmSeg: the logic of one segment window (window number 1..8). It cuts the clip loaded on
// its server channel into virtual sub-clips: marks and Space make rows, a press on a row cues
// the channel to it, rows are edited in place, and the "Sub Clip" pill turns the checked rows
// into real sub-clips one after another. The list itself is its ListWindow; the widget shows
// state() and list().state() and calls the handlers below.
//
// Timers are due times on the clock: the widget (or a test) calls Tick() when NextDueMs() has
// come.

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/windows/list_window_form.h"

namespace windows {

// The widget's side: the list windows' own.
using SegmentWindowView = ListWindowFormView;

// The window's texts.
namespace seg_text {
inline const QString kTitle = QStringLiteral("Segmenting");
inline const QString kSubClipPill = QStringLiteral("Sub Clip");
inline const QString kDonePill = QStringLiteral("Done");
inline const QString kNoneChecked = QStringLiteral("There are no valid virtual ID's selected.");
inline const QString kCreateQuestion = QStringLiteral(
    "All Virtual Sub Clips are valid.  Would you like to create them to real Sub Clips now?");
inline const QString kSaveQuestion =
    QStringLiteral("Would you like to save these Virtual Sub Clips before exiting?");
}  // namespace seg_text

// imglstFORM: 4 active, 3 inactive; ImageBut: 53 up, 54 down.
inline constexpr ListWindowFaces kSegmentFaces{kFormInactive, kFormActive, 53, 54};

struct SegmentWindowState : ListWindowFormState {
  SegmentWindowState() : ListWindowFormState(kSegmentFaces) {}
  QString title = seg_text::kTitle;
  std::array<QString, 3> pill_captions{QString(), seg_text::kSubClipPill, seg_text::kDonePill};
  QString heading = QStringLiteral("Virtual Sub Clips");
  // lblID's colour Other_Color_1 (lblID and lblDes take display font set 1).
  serverlink::Rgb id_colour{0, 255, 255};
};

class SegmentWindow : public ListWindowForm {
 public:
  SegmentWindow(ListServices& services, int number, SegmentWindowView& view);
  ~SegmentWindow() override;

  const SegmentWindowState& state() const { return state_; }

  // --- What the link writes (ChannelViewSink, for this window) ---
  void SetLinkLabel(serverlink::ViewLabel label, const QString& text);
  void SetTimecodeDisplay(const QString& timecode);

  // imgEXIT, or the window's own close: the close question, then the window goes.
  void Exit() override { Close(true); }
  // The widget is being destroyed: the number's channel entry goes back to 0.
  void Unload();
  bool RunActive() const { return timers_[kRunTimer].Enabled(); }

 private:
  int TakeStartDevice() override;
  QString DeviceLabel() const override;
  bool KnobDevice(int device) const override;
  void Started() override;
  void CueRow(int row, int col) override;
  void PillPressed(int pill) override;
  void RunTick() override;
  QString SaveQuestion() const override { return seg_text::kSaveQuestion; }
  void FreeNumber() override;

  void AskCreateSubClips();
  // Asks whether to save an unsaved list, then unloads; `idle_banner` puts the knob display
  // back (the exit image does, the Done pill does not).
  void Close(bool idle_banner);

  SegmentWindowState state_;
  // The sub-clip run of this window: the row reached, and whether its row's exchange is on.
  int run_row_ = 0;
  bool run_waiting_ = false;
};

}  // namespace windows
