#pragma once

// What every channel window's widget (the server channel windows, the preview panel, the fast
// mark tool and the VTR windows) does the same way around its logic: it owns the logic object and
// the driver that runs the logic's timers, re-arms the driver after each handler, hands the
// window's activation and showing to the logic and takes the console's own clip drags. A window
// builds its controls, makes its logic, starts the timers and adds what is its own.
//
// Activation: a window of its own (the preview panel) follows its own activation. A child of the
// main window's MDI area hears no activation of its own as the active child changes, so from its
// first show it follows the area instead (foundation::WatchMdiActivation): it is left when
// another child becomes active, and activates from the event loop, after the child it takes
// over from has let the knob go.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/foundation/ui/mdi_activation.h"
#include "console/mediadb/catalogue_views.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/window_keys.h"
#include "platform/clock.h"

namespace station {
class PictureLists;
}

namespace windows {

template <typename Logic>
class ChannelWindowWidget : public QWidget {
 public:
  Logic& logic() { return *logic_; }

 protected:
  ChannelWindowWidget(const station::PictureLists& pictures, QWidget* parent,
                      Qt::WindowFlags flags = {})
      : QWidget(parent, flags), pictures_(pictures) {}
  // Nothing reaches the logic from the area once the window's own parts are going.
  ~ChannelWindowWidget() override { QObject::disconnect(area_watch_); }

  // The driver of the logic's timers, once the logic is made.
  void StartTimers(const platform::Clock& clock) {
    driver_ = new foundation::ClockTimerDriver(
        clock, [this] { return logic_->NextDueMs(); }, [this] { logic_->Tick(); }, this);
  }

  // Runs after every handler: the logic may have brought a timer forward.
  void Rearm() {
    if (driver_ != nullptr) driver_->Rearm();
  }

  bool event(QEvent* e) override {
    if (!following_area_ && e->type() == QEvent::WindowActivate) {
      SetActive(true);
    } else if (!following_area_ && e->type() == QEvent::WindowDeactivate) {
      SetActive(false);
    }
    return QWidget::event(e);
  }

  void showEvent(QShowEvent* e) override {
    // The MDI frame is there once the window shows; its activation may come before Shown.
    FollowArea();
    QWidget::showEvent(e);
    // The VTR windows' logic has nothing to do when its window shows.
    if constexpr (requires(Logic & l) { l.Shown(); }) {
      logic_->Shown();
      Rearm();
    }
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    // Only the console's own clip drags carry the marker; the drop reads the dragged clip.
    if (mediadb::CarriesDraggedClip(e->mimeData())) e->acceptProposedAction();
  }

  // The dragged clip loads on the window's channel, and plays when it lands on `play`.
  void DropOnChannel(QDropEvent* e, const QWidget* play) {
    const QWidget* target = childAt(e->position().toPoint());
    logic_->Drop(target == play);
    e->acceptProposedAction();
    Rearm();
  }

  // A click on the transport button `which` goes to the logic.
  template <typename Button>
  void ClickThrough(QToolButton* button, Button which) {
    connect(button, &QToolButton::clicked, this, [this, which] {
      logic_->ClickButton(which);
      Rearm();
    });
  }

  // The on-screen knob turns the channel's knob; its release lets it go.
  void TurnKnobWith(OnScreenKnob* knob) {
    knob->moved = [this](int buttons, double x, double y, double w, double h) {
      logic_->MoveKnob(buttons, x, y, w, h);
      Rearm();
    };
    knob->released = [this] {
      logic_->ReleaseKnob();
      Rearm();
    };
  }

  // One keystroke reaches the logic's key map once: the key-down table, then the typed character.
  void PassKey(const QKeyEvent* key) {
    const int shift = serverlink::ShiftStateOf(key->modifiers());
    const int vk = WindowVirtualKey(key->key(), key->modifiers());
    if (vk != 0) logic_->KeyDown(vk, shift);
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).unicode() < 128 && text.at(0).unicode() >= 32) {
      logic_->KeyPress(text.at(0).unicode(), shift);
    }
  }

  const station::PictureLists& pictures_;
  std::unique_ptr<Logic> logic_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  // Set while the window writes the state into its controls, whose change signals then do not
  // go back to the logic.
  bool filling_ = false;

 private:
  void SetActive(bool active) {
    if (!logic_ || active == active_) return;
    active_ = active;
    if (active) {
      logic_->Activated();
      Rearm();
    } else {
      logic_->Deactivated();
    }
  }

  // Once, in a frame of the MDI area: the area's active child decides from now on. The main
  // window losing the desktop's focus leaves the window as it is.
  void FollowArea() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (following_area_ || frame == nullptr || frame->mdiArea() == nullptr) return;
    following_area_ = true;
    area_watch_ = foundation::WatchMdiActivation(
        this, frame, [this](bool active) { SetActive(active); }, foundation::NoActiveChild::kStays);
    if (frame->mdiArea()->activeSubWindow() == frame) SetActive(true);
  }

  // The window's activation as its logic last heard it.
  bool active_ = false;
  bool following_area_ = false;
  QMetaObject::Connection area_watch_;
};

}  // namespace windows
