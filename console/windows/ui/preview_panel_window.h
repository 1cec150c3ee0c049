#pragma once

// frmQC on screen: a top-level tool window owned by the main window that shows the state of its
// PreviewPanel and hands every press, drag, key and drop to it. Controls stand where the views
// table places them, in twips through the one conversion helper. The capture card's picture is
// the default video input of the machine where it has one (PreviewCaptureBox).

#include <array>

#include "console/foundation/ui/double_click_release.h"
#include "console/windows/preview_panel.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/channel_window_widget.h"

class QLabel;
class QSpinBox;
class QToolButton;

namespace windows {

class PreviewPanelArea;
class PreviewCaptureBox;
class PreviewMeterBox;

class PreviewPanelWindow : public ChannelWindowWidget<PreviewPanel>, public PreviewPanelView {
  Q_OBJECT
 public:
  PreviewPanelWindow(PreviewPanelArea& area, const station::PictureLists& pictures,
                     QWidget* parent = nullptr);
  ~PreviewPanelWindow() override;

  QToolButton* button(SrvButton b) const { return buttons_[static_cast<size_t>(b)]; }
  QToolButton* menu_key(int k) const { return menu_keys_[static_cast<size_t>(k)]; }
  QLabel* pill(int i) const { return pills_[static_cast<size_t>(i)]; }
  QToolButton* view_button(int v) const { return views_[static_cast<size_t>(v)]; }
  QWidget* meters() const;

  // PreviewPanelView.
  void ShowState(unsigned parts) override;
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) override;
  void ClearMeters() override;
  void FocusWindow() override;
  void ShowSpeedMenu(int checked_item) override;
  void CloseWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Build();
  QToolButton* MakeButton(const QString& caption, int left, int top, int width, int height);
  QLabel* MakeLabel(const QString& name, int left, int top, int width, int height);
  void SetFace(QToolButton* button, const QString& list, int number);
  void ApplyLayout();

  PreviewPanelArea& area_;
  bool unloaded_ = false;
  foundation::DoubleClickRelease clicks_;

  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* exit_ = nullptr;
  PreviewCaptureBox* capture_ = nullptr;
  PreviewMeterBox* meter_ = nullptr;
  std::array<QLabel*, 7> scale_{};
  ChannelStatusLabels status_;
  std::array<QLabel*, 5> timecode_{};
  std::array<QLabel*, 6> general_{};
  QLabel* protect_ = nullptr;
  QLabel* key_lamp_ = nullptr;
  std::array<QLabel*, 3> lamps_{};
  ChannelProgressLines* progress_ = nullptr;
  std::array<QToolButton*, kSrvButtonCount> buttons_{};
  OnScreenKnob* knob_ = nullptr;
  std::array<QToolButton*, 3> views_{};
  QToolButton* focus_ = nullptr;
  QToolButton* panel_ = nullptr;
  QLabel* menu_title_ = nullptr;
  std::array<QToolButton*, 7> menu_keys_{};
  std::array<QLabel*, 7> menu_captions_{};
  std::array<QLabel*, 5> pills_{};
  QSpinBox* page_ = nullptr;
};

}  // namespace windows
