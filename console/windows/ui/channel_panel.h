#pragma once

// The parts every window that shows one server channel paints and handles the same way: the
// audio meters as MeterPeakHold draws them, the picPROG progress lines, the on-screen knob, the
// warning label, the keyboard taken for the window inside its frame, and the Shift+Play speed
// menu. A channel window composes these with its own controls; what it does around its logic
// comes from channel_window_widget.h, the title strip and the close with its frame from
// title_strip.h, the lamp colours and button faces from window_faces.h.

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "console/serverlink/audio_meters.h"
#include "console/windows/channel_clip_texts.h"
#include "console/windows/server_window_state.h"

class QHBoxLayout;
class QToolButton;

namespace foundation {
struct SettingsStore;
}

namespace windows {

struct ServerWindowServices;

// The meters as MeterPeakHold paints them (twips, y downwards), on black, in a strip of a fixed
// size. The preview panel keeps its own box: it paints into a kept picture scaled to the meter
// picture's own height and clears it on demand.
class ChannelMeterStrip : public QWidget {
 public:
  ChannelMeterStrip(QWidget* parent, int width, int height);
  void SetOps(const std::vector<serverlink::MeterDrawOp>& ops);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<serverlink::MeterDrawOp> ops_;
};

// picPROG: 90 upright lines at 30-twip steps from 15 to 205 twips down, cyan when lit, dark cyan
// otherwise, all drawn again on each paint. Each window places it, at least 225 twips high.
class ChannelProgressLines : public QWidget {
 public:
  explicit ChannelProgressLines(QWidget* parent);
  void SetLit(int lit);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lit_ = 0;
};

// The knob picture the operator turns with the pointer: a press or a drag reports the buttons
// held (ButtonMask) and the point in the picture, a release lets the knob go. The preview panel's
// knob arithmetic counts twips from the picture's corner, the server channel window's pixels.
class OnScreenKnob : public QLabel {
 public:
  enum class Units { kPixels, kTwips };
  OnScreenKnob(QWidget* parent, Units units);

  std::function<void(int buttons, double x, double y, double width, double height)> moved;
  std::function<void()> released;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Units units_;
};

// The labels of the loaded clip's texts (ChannelClipTexts but the time code, which each window
// shows its own way). Each window makes, names and places them; the record side of the fast mark
// tool shows no end and no time left, and leaves those null.
struct ChannelClipLabels {
  QLabel* id = nullptr;
  QLabel* description = nullptr;
  QLabel* som = nullptr;
  QLabel* eom = nullptr;
  QLabel* duration = nullptr;
  QLabel* dur_rem = nullptr;

  void Show(const ChannelClipTexts& texts) const;
};

// The clip's labels with those of the channel's state that the server channel windows and the
// preview panel fill from their states alike: the frame mode, the marks, the E-E text and the
// two warnings. The ID's colour and the lamps stay with the window.
struct ChannelStatusLabels : ChannelClipLabels {
  QLabel* frame_mode = nullptr;
  QLabel* mark_in = nullptr;
  QLabel* mark_out = nullptr;
  QLabel* ee = nullptr;
  QLabel* warning = nullptr;
  QLabel* crash = nullptr;

  template <typename State>
  void Show(const State& state) const {
    ChannelClipLabels::Show(state);
    warning->setVisible(state.warning_visible);
    crash->setVisible(state.crash_visible);
    frame_mode->setText(state.frame_mode);
    mark_in->setText(state.mark_in);
    mark_out->setText(state.mark_out);
    ee->setText(state.ee);
  }
};

// The ground the server channel windows and the preview panel share: light texts on dark grey,
// so that the ID's colour (cyan unless set) and the cyan menu captions read.
void ApplyChannelPanelLook(QWidget* window);

// Display font 1 of the settings, which the channel windows' ID and description show in.
QFont ChannelDisplayFont(const foundation::SettingsStore& settings);

// A lamp that carries its caption ("KEY LOCK", "SERVO", "PROTECT"): black text, centred, on the
// lamp's colour (ShowLamp).
QLabel* MakeCaptionedLamp(QWidget* parent, const QString& name, const QString& caption);
void ShowLamp(QLabel* lamp, const serverlink::Rgb& colour);

// The meter's scale, 0 dB at the top: "0", "-6", "-10", "-13", "-16", "-25" and "-50" in a small
// font, named by `names` in that order, in the panel look's light text, which reads on the
// windows' dark ground. Each window places the marks beside its own meter.
std::array<QLabel*, 7> MakeMeterScale(QWidget* parent, const std::array<QString, 7>& names);

// The captions of the transport's picture buttons, exactly as the panels show them: the top row
// (lbTop) from LOOP to END, the bottom row (lbBot) from EJECT to STOP, the mark buttons
// (lbINOUT) and the knob modes (Label15). Their words are parted by two blanks or more.
inline const QString kTransportTopCaption =
    QStringLiteral("LOOP   START   FRAME   RECORD  FRAME    END       ");
inline const QString kTransportBottomCaption =
    QStringLiteral(" EJECT     REW     PLAY     PAUSE   PLAY     F FWD    STOP");
inline const QString kMarkCaption = QStringLiteral(" IN   OUT");
inline const QString kKnobModeCaption = QStringLiteral("SHUTTLE   JOG      VAR");

// One of those captions as a label in the captions' small font, as wide as its text, at
// (`left`, `top`) in pixels.
QLabel* MakeButtonCaption(QWidget* parent, const QString& name, const QString& text, int left,
                          int top);
// Puts `buttons`, one for each word of `caption` in order, in a row at `top`, `height` high, each
// centred under or over its word as the caption's font sets it, and as wide as the nearest two
// words leave room for, `max_width` at most (pixels).
void PlaceButtonsOnWords(const QLabel* caption, std::initializer_list<QWidget*> buttons, int top,
                         int height, int max_width);

// The transport's picture buttons' names, by SrvButton.
inline constexpr std::array<const char*, kSrvButtonCount> kTransportButtonNames = {
    "btStart", "btEnd",   "btFrFw", "btFrRev", "btEject", "btFF", "btRew", "btStop", "btPause",
    "btPlay",  "btPlRev", "btRec",  "btLoop",  "btJog",   "btSH", "btVar", "btENIN", "btENOUT"};

// Where a channel window's transport stands, in twips: lbTop at (`left`, `caption_top`) over row
// one, which ends with the mark buttons under lbINOUT; row two at `row_two` with lbBot under it;
// and Label15 over the knob-mode buttons in row one, at `modes_left` or, without one, a little
// after the wider of the two rows. Every row is 330 twips high, its buttons 690 wide at most.
struct TransportPlaces {
  int left = 0;
  int caption_top = 0;
  int row_one = 0;
  int row_two = 0;
  std::optional<int> modes_left;
};
// The transport's caption rows made and its picture buttons (indexed by SrvButton) placed under
// their words; the four captions, top, marks, bottom and knob modes.
std::array<QLabel*, 4> PlaceTransportUnderCaptions(
    QWidget* window, const std::array<QToolButton*, kSrvButtonCount>& buttons,
    const TransportPlaces& at);

// lblWARNING and its kin: the channel's warning in bold red, which the window shows while the
// channel does not answer.
QLabel* MakeWarningLabel(QWidget* parent, const QString& name, const QString& text);

// lblTC1 to lblTC4 (`pieces` 1 to 4): the time code in its four pieces, in the window's font made
// larger and bold, in one row. The VTR windows and the segment and digitise lists show it so.
QHBoxLayout* MakeTimecodeRow(QWidget* parent, std::array<QLabel*, 5>& pieces);

// The window takes the keyboard: its MDI frame first when it has one, then the window itself.
void FocusInFrame(QWidget* window);

// The Shift+Play speed menu at the pointer, `checked_item` ticked; the choice sets the speed of
// the channel the services' SpeedMenuChannel names.
void PopUpChannelSpeedMenu(QWidget* window, ServerWindowServices& services, int checked_item);

}  // namespace windows
