#pragma once

// One player panel of the media list window: its channel combo, transport pictures, time code,
// clip labels, audio meter with its scale, progress bar, link warning, key-lock lamp and the
// fast-cue box, inside two frames (the outer one blinks while the channel is on air, the inner
// one takes the channel's colour). The panel shows a PanelLook; what the operator does goes to
// the window, which hands it to the logic.

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/playout/media_list_layout.h"
#include "console/playout/media_list_state.h"
#include "console/serverlink/audio_meters.h"

class QComboBox;

namespace playout {

QColor FromBgr(std::int32_t bgr);

// A picture box that keeps what was drawn on it: each paint draws over the last one.
class TwipsPicture : public QWidget {
 public:
  TwipsPicture(int width_twips, int height_twips, QWidget* parent);

  // Horizontal lines of a meter paint (y grows downwards, twips of the picture).
  void DrawMeter(const std::vector<serverlink::MeterDrawOp>& ops);
  void DrawProgress(const std::vector<ProgressStroke>& strokes);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// An up-down control: two small arrows. With a range it keeps a value and reports a change of
// it (a value set to what it shows reports nothing); without one it reports its clicks only.
class UpDownStepper : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownStepper(QWidget* parent);

  void SetRange(int minimum, int maximum);
  // Shows `value` without reporting it.
  void ShowValue(int value) { value_ = value; }
  int value() const { return value_; }
  QToolButton* up() const { return up_; }
  QToolButton* down() const { return down_; }

 signals:
  void UpClicked();
  void DownClicked();
  void ValueChanged(int value);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(int by);

  QToolButton* up_;
  QToolButton* down_;
  bool ranged_ = false;
  int minimum_ = 0;
  int maximum_ = 0;
  int value_ = 0;
};

class MediaListPanel : public QWidget {
  Q_OBJECT
 public:
  MediaListPanel(int number, QString& timecode_entry_text, std::function<bool()> is_pal,
                 QWidget* parent);

  int number() const { return number_; }
  // Paints the look; `entries` are the channel combo's entries.
  void Show(const PanelLook& look, const QStringList& entries);
  void SetDragPicture(int picture);
  // The controls of the drag family, whose press starts a drag of the panel's clip.
  const std::vector<QWidget*>& drag_family() const { return drag_family_; }

  QComboBox* cmbCH = nullptr;
  std::array<foundation::ClickLabel*, kPanelButtonCount> buttons{};  // btStart .. btStop
  QLabel* imgBut = nullptr;
  QLabel* imgView = nullptr;
  std::array<QLabel*, 4> lblTC{};  // lblTCHour, lblTCMin, lblTCSec, lblTCFrame
  QLabel* lblGenID = nullptr;
  QLabel* lblID = nullptr;
  QLabel* lblGenDes = nullptr;
  QLabel* lblDes = nullptr;
  QLabel* lblGenStID = nullptr;
  QLabel* lblStID = nullptr;
  QLabel* lblStack = nullptr;
  QLabel* lblGenSOM = nullptr;
  QLabel* lblSom = nullptr;
  QLabel* lblGenEOM = nullptr;
  QLabel* lblEom = nullptr;
  QLabel* lblGenDur = nullptr;
  QLabel* lblDur = nullptr;
  QLabel* lblDurRem = nullptr;
  QLabel* lblGenKL = nullptr;
  QFrame* shKey = nullptr;
  TwipsPicture* picMeter = nullptr;
  std::array<QLabel*, 7> scale{};  // lblGenA0 .. lblGenA50
  TwipsPicture* picPROG = nullptr;
  QLabel* lblWARNING = nullptr;
  QFrame* PicFastCue = nullptr;
  QLabel* lblGenFastCue = nullptr;
  QLabel* lblBank = nullptr;
  UpDownStepper* UpDownBank = nullptr;
  foundation::TimecodeEdit* txtCue = nullptr;
  std::array<UpDownStepper*, 4> UpDownTime{};  // UpDownHH, UpDownMM, UpDownSS, UpDownFF
  QPushButton* cmdStore = nullptr;
  QPushButton* cmdCue = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* Label(const char* name, const QString& text, int left, int top, int width, int height);

  const int number_;
  std::int32_t outer_ = colour::kBlack;
  std::int32_t inner_ = colour::kBlack;
  int progress_lit_ = -1;
  std::vector<QWidget*> drag_family_;
};

}  // namespace playout
