#pragma once

// An overview on screen: the title strip and the one grid of label, time code and status, a
// row a device in its colour, filled from an Overview whose timers it runs. The server channels'
// overview and the VTR view each bring their table and their keys.

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>

#include "console/windows/overview.h"

class QKeyEvent;
class QLabel;
class QTableWidget;

namespace foundation {
class ClockTimerDriver;
}
namespace platform {
class Clock;
}
namespace station {
class PictureLists;
}

namespace windows {

// What tells the two overviews' windows apart.
struct OverviewWindowFaces {
  QString form;     // the window's object name
  QString title;    // lblFORM and the window title
  QString picture;  // the title picture's object name
  std::array<QString, 3> headers;
  int rows = 0;
  int column_width = 0;  // pixels
  int height = 0;
};

class OverviewWindow : public QWidget {
  Q_OBJECT
 public:
  QTableWidget* grid() const { return grid_; }
  // Writes the logic's rows into the grid.
  void ShowRows();

 protected:
  OverviewWindow(const station::PictureLists& pictures, const OverviewWindowFaces& faces,
                 QWidget* parent);

  // The window's logic, a member of the window: shows it and runs its timers.
  void Start(Overview& overview, const platform::Clock& clock);
  // Row `n`'s three texts and colour.
  virtual void Row(int n, std::array<QString, 3>& texts, QColor& colour) const = 0;
  // Every key of the window.
  virtual void KeyDown(QKeyEvent* key) = 0;

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTitle();

  const station::PictureLists& pictures_;
  const int rows_;
  Overview* overview_ = nullptr;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace windows
