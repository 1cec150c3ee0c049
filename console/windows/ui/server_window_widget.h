#pragma once

// frmSRV on screen: shows the state of its ServerWindow and hands every press, drag, key and
// drop to it. It owns the logic object and the timer driver that runs the logic's timers. Its
// controls stand at places in twips in a window of a fixed width: the status display, meter and
// soft menu over the transport rows, the lamps and knob on the right, and below the compact
// height the pill row or the sub-clip panel.

#include <array>
#include <vector>

#include "console/foundation/ui/double_click_release.h"
#include "console/foundation/ui/key_arrival.h"
#include "console/windows/server_window.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/channel_window_widget.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace windows {

class ServerWindowsArea;
class FaderTrack;

class ServerWindowWidget : public ChannelWindowWidget<ServerWindow>, public ServerWindowView {
  Q_OBJECT
 public:
  ServerWindowWidget(ServerWindowsArea& area, const station::PictureLists& pictures, int number,
                     QWidget* parent = nullptr);
  ~ServerWindowWidget() override;

  // ServerWindowView.
  void ShowState(unsigned parts) override;
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) override;
  void FocusWindow() override;
  void FocusKeyBox() override;
  void ShowSpeedMenu(int checked_item) override;
  void CloseWindow() override;

  QToolButton* button(SrvButton b) const { return buttons_[static_cast<size_t>(b)]; }
  QComboBox* channel_box() const { return channels_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Build();
  void BuildStatus();
  void BuildTransport();
  void BuildMenuAndSizes();
  void BuildPills();
  void BuildFaders();
  void BuildSubClipPanel();
  QToolButton* MakeButton(const QString& caption, QWidget* parent);
  QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent);
  void SetFace(QToolButton* button, const QString& list, int number);
  void ApplyLayout();

  ServerWindowsArea& area_;
  foundation::KeyArrival key_arrival_;
  foundation::DoubleClickRelease clicks_;

  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QComboBox* channels_ = nullptr;
  QLabel* key_lamp_ = nullptr;
  QToolButton* exit_ = nullptr;
  ChannelStatusLabels status_;
  std::array<QLabel*, 5> timecode_{};  // lblTC(1..4)
  std::array<QLabel*, 7> general_{};   // lblGeneral(0..6): "Mark In:" .. "Duration:"
  std::array<QLabel*, 3> direction_{};
  QLabel* servo_ = nullptr;
  QLabel* protect_ = nullptr;
  QLineEdit* cue_ = nullptr;
  std::array<QToolButton*, 8> cue_steps_{};  // UpDownZyrk(0..3): up, then down
  QFrame* line_split_ = nullptr;
  QLineEdit* focus_box_ = nullptr;
  ChannelProgressLines* progress_ = nullptr;
  std::array<QToolButton*, kSrvButtonCount> buttons_{};
  OnScreenKnob* knob_ = nullptr;
  QLabel* menu_title_ = nullptr;
  std::array<QLabel*, 7> menu_captions_{};
  std::array<QToolButton*, 7> menu_keys_{};
  QWidget* pill_row_ = nullptr;
  std::array<QToolButton*, 9> pills_{};
  QSpinBox* page_ = nullptr;
  std::array<QToolButton*, 3> size_buttons_{};
  QToolButton* fader_button_ = nullptr;
  QWidget* fader_panel_ = nullptr;
  std::array<FaderTrack*, 5> faders_{};
  std::array<QLabel*, 5> fader_labels_{};
  std::array<QToolButton*, 5> unity_{};
  std::array<QToolButton*, 5> gang_{};
  ChannelMeterStrip* meters_ = nullptr;
  QWidget* sub_panel_ = nullptr;
  QLineEdit* sub_id_ = nullptr;
  QLineEdit* sub_description_ = nullptr;
  QComboBox* sub_agency_ = nullptr;
  QComboBox* sub_type_ = nullptr;
  std::array<QComboBox*, 5> sub_fields_{};
  std::array<QLabel*, 5> sub_field_titles_{};
  QLabel* sub_som_ = nullptr;
  QLabel* sub_eom_ = nullptr;
  QLabel* sub_duration_ = nullptr;
  QLabel* kill_date_ = nullptr;
  QFrame* date_panel_ = nullptr;  // picDATE
  QCalendarWidget* date_picker_ = nullptr;
  QCheckBox* restripe_ = nullptr;
  QCheckBox* auto_next_ = nullptr;
  QPushButton* sub_clip_ = nullptr;
  std::array<QToolButton*, kSubButtonCount> sub_buttons_{};
  QToolButton* sub_mark_ = nullptr;
  std::vector<QLabel*> focus_captions_;  // a click gives the focus box the keyboard
};

}  // namespace windows
