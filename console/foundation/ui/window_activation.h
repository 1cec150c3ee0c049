#pragma once

// Whether a console window is active, wherever it stands. In a frame of the main window's MDI
// area it follows the frame (WatchMdiActivation) from the frame's first show on; with no MDI
// frame (a window of its own) it follows its own activation. The package builder, shot box and
// media list windows take theirs from here.

#include <QObject>
#include <functional>

class QMdiSubWindow;
class QWidget;

namespace foundation {

class WindowActivation : public QObject {
 public:
  // Hears `window`'s own activation from now on. The window keeps this as its last member, so
  // nothing reaches `set_active` once the window's own parts are gone.
  WindowActivation(QWidget* window, std::function<void(bool active)> set_active);

  // From the window's show: the first show inside an MDI frame spreads the frame over the whole
  // of its area's client rect and follows the frame from then on.
  void OpenOverArea();
  // Once: follows `frame` from now on, with its state at once.
  void FollowFrame(QMdiSubWindow* frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void(bool active)> set_active_;
  bool following_frame_ = false;
};

}  // namespace foundation
