#pragma once

// The package builder window's program-server panel as the operator works it: the transport
// images, the mark buttons, the cue box's steppers, the key-lock lamp and the drop targets are
// added to the window's panel here, and the window's own channel choice, cue box, program-server
// buttons and title-bar boxes are wired to the panel's logic. The other areas reach it through
// the window (findChild): the grids start and stop the drag icon and fill the drag state, the
// engine's pressed mark button and the control panel's keys start its button timers.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

#include "console/foundation/ui/click_label.h"
#include "console/playout/package_program_panel.h"

class QFrame;
class QWidget;

namespace foundation {
class ClockTimerDriver;
}
namespace serverlink {
struct ChannelLoadFlows;
}

namespace playout {

class PackageBuilderWindow;
struct PackageWindowServices;

inline constexpr int kPanelMarkButtons = 11;  // 0..10 on the panel; 11 and 12 are the replay tab's

class PackagePanelUi : public QObject, public PackagePanelView {
  Q_OBJECT
 public:
  PackagePanelUi(PackageBuilderWindow& window, PackageWindowServices& services,
                 serverlink::ChannelLoadFlows& loads);
  ~PackagePanelUi() override;

  PackageProgramPanel& panel() { return *panel_; }

  // The engine pressed mark button `mode` (0..12, the replay tab's 11 and 12 included) with
  // `picture`; timeZyrkBut puts every pressed one back 250 ms later.
  void FlashMarkButton(int mode, int picture);
  // The drag icon of `source` cycles until StopDragIcon gives it its rest picture.
  void StartDragIcon(QWidget* source);
  void StopDragIcon();
  // lblStID's text changed.
  void StackedIdChanged();
  // The speed answer of the panel channel (lit while it still plays in reverse).
  void SetPlayReverseLit(bool lit);

  // PackagePanelView.
  void SetTransportPicture(PanelTransport button, int picture) override;
  void SetKeyLamp(std::int32_t rgb) override;
  QString CueBoxText() const override;
  void SetCueBox(const QString& text, int caret) override;
  QString EomText() const override;
  void PopUpSpeedMenu(int checked_item, std::function<void(int item)> chosen) override;
  void ReleaseMarkButtons() override;
  void SetDragPicture(int picture) override;
  void SetMarkLabels(const QString& in_text, const QString& out_text, std::int32_t colour) override;
  void FocusListGrid() override;
  void FocusBankGrid() override;
  void FocusReplayClips() override;
  void FocusWindow() override;

  // The widgets this area adds, named as the window names its controls.
  std::array<foundation::ClickLabel*, kPanelTransportCount> transport{};  // btStart .. btStop
  std::array<foundation::ClickLabel*, kPanelMarkButtons> lblZyrkBut{};
  // UpDownHH, UpDownMM, UpDownSS, UpDownFF: [field][0 down, 1 up].
  std::array<std::array<foundation::ClickLabel*, 2>, 4> UpDown{};
  QFrame* shKey = nullptr;
  QLabel* lblGenKL = nullptr;
  QLabel* lblStack = nullptr;
  std::array<QLabel*, 4> lblTCField{};  // lblTCHour, lblTCMin, lblTCSec, lblTCFrame
  QWidget* picMeter = nullptr;
  std::array<QLabel*, 7> lblGenA{};  // 0, 6, 10, 13, 16, 25, 50
  QWidget* picPROG = nullptr;
  std::array<QLabel*, 2> imgBut{};
  QLabel* imgView = nullptr;
  // Every drop target with its element index: the 44 controls at 1, and imgBut(0) at 0.
  std::vector<std::pair<QWidget*, int>> drop_targets;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddTransport();
  void AddMarkButtons();
  void AddSteppers();
  void AddLampsAndMeters();
  void WireWindow();
  void AddDropTargets();
  // Runs a handler, then wakes the timers for what it started.
  template <typename F>
  void Do(F&& handler);
  bool CueBoxEvent(QEvent* event);
  bool DropEvent(QObject* watched, QEvent* event);

  PackageBuilderWindow& window_;
  PackageWindowServices& s_;
  std::unique_ptr<PackageProgramPanel> panel_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QPointer<QWidget> drag_source_;
  Qt::KeyboardModifiers play_modifiers_;
};

}  // namespace playout
