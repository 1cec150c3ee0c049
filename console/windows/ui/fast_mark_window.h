#pragma once

// frmFastMark on screen: shows the state of its FastMarkTool and hands every press, drop and key
// to it. It owns the logic object and the timer driver that runs the logic's timers. The key map
// hears only the hidden focus box's keys, once each; the mark boxes, the sub-clip boxes and the
// channel combos keep theirs.

#include <array>

#include "console/foundation/ui/double_click_release.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/channel_window_widget.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace station {
class PictureLists;
}

namespace windows {

class FastMarkToolsArea;

// The console's own faces for the mark buttons (imglstButShot) and the chase and sub-clip
// buttons (imgLstEVS), added to the main window's picture lists where they have none.
void RegisterFastMarkPictures(station::PictureLists& pictures);

class FastMarkWindow : public ChannelWindowWidget<FastMarkTool>, public FastMarkToolView {
  Q_OBJECT
 public:
  FastMarkWindow(FastMarkToolsArea& area, const station::PictureLists& pictures, int number,
                 QWidget* parent = nullptr);
  ~FastMarkWindow() override;

  // FastMarkToolView.
  void ShowState(unsigned parts) override;
  void PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& ops) override;
  void FocusWindow() override;
  void FocusKeyBox() override;
  void ShowSpeedMenu(int checked_item) override;
  void CloseWindow() override;

  QToolButton* button(FmButton b) const { return buttons_[static_cast<size_t>(b)]; }
  QToolButton* mark_button(int mark) const { return marks_[static_cast<size_t>(mark)]; }
  QToolButton* cue_button(int mark) const { return cues_[static_cast<size_t>(mark)]; }
  QLineEdit* mark_box(int mark) const { return boxes_[static_cast<size_t>(mark)]; }
  QLabel* mark_label(int mark) const { return mark_labels_[static_cast<size_t>(mark)]; }
  QLineEdit* key_box() const { return focus_box_; }
  QLineEdit* sub_id_box() const { return sub_id_; }
  QComboBox* record_box() const { return record_channels_; }
  QComboBox* play_box() const { return play_channels_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct SideLabels : ChannelClipLabels {
    QLabel* channel = nullptr;
    QLabel* timecode = nullptr;
    QLabel* id_caption = nullptr;
    QLabel* status = nullptr;
    QLabel* warning = nullptr;
    QLabel* bar = nullptr;
    ChannelMeterStrip* meter = nullptr;
  };

  void Build();
  QWidget* BuildSide(bool record);
  QWidget* BuildMarks();
  QWidget* BuildTransport();
  QToolButton* MakeButton(const QString& caption, QWidget* parent, int width = 40);
  void SetFace(QToolButton* button, const QString& list, int number);
  void ShowSide(const FastMarkSide& side, SideLabels& labels);
  bool MarkBoxKey(int mark, QKeyEvent* key);
  bool MouseOnButton(QObject* watched, QEvent* event);

  FastMarkToolsArea& area_;
  foundation::DoubleClickRelease clicks_;

  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* exit_ = nullptr;
  QComboBox* record_channels_ = nullptr;
  QComboBox* play_channels_ = nullptr;
  SideLabels record_;
  SideLabels play_;
  QLabel* servo_ = nullptr;
  QLabel* key_lamp_ = nullptr;
  QLabel* protect_ = nullptr;
  ChannelProgressLines* progress_ = nullptr;
  QLabel* play_mark_in_ = nullptr;
  QLabel* play_mark_out_ = nullptr;
  std::array<QToolButton*, kFmButtonCount> buttons_{};
  std::array<QLabel*, kFastMarkCount> mark_labels_{};
  std::array<QToolButton*, kFastMarkCount> marks_{};
  std::array<QToolButton*, kFastMarkCount + 1> cues_{};
  std::array<QToolButton*, kFastMarkCount> clears_{};
  std::array<QLineEdit*, kFastMarkCount + 1> boxes_{};
  QLineEdit* sub_id_ = nullptr;
  QLineEdit* sub_description_ = nullptr;
  QCheckBox* auto_next_ = nullptr;
  QCheckBox* restripe_ = nullptr;
  QLineEdit* focus_box_ = nullptr;
};

}  // namespace windows
