#pragma once

#include <QWidget>

#include "console/foundation/channel_shortcut_keys.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/disk_space_view.h"

class QFrame;
class QLabel;
class QSpinBox;

namespace platform {
class Clock;
}

namespace foundation {

// frmHDSpace, "Remaining Space": a small frameless window dragged by its title, showing the
// remaining record time of one server channel. Keys go on to the channel shortcut keys.
class DiskSpaceWindow : public QWidget {
  Q_OBJECT
 public:
  // `view` outlives the window; the window loads it now and unloads it when it closes.
  DiskSpaceWindow(DiskSpaceView& view, const platform::Clock& clock, bool harnow_enabled,
                  ChannelShortcutKeyHandler shortcut_keys, QWidget* parent = nullptr);
  ~DiskSpaceWindow() override;

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowView();
  void ShowTitlePicture(bool active);

  DiskSpaceView& view_;
  ChannelShortcutKeyHandler shortcut_keys_;
  ClockTimerDriver driver_;
  QFrame* picFORM;
  QLabel* lblFORM;
  QLabel* imgFORM;
  QLabel* imgEXIT;
  QLabel* imgLOGO1;
  QLabel* imgLOGO2;
  QLabel* lblZyrk;
  QSpinBox* UpDownZyrk;
  QLabel* lblSPACE;
};

}  // namespace foundation
