#pragma once

#include <QMainWindow>

class QMdiArea;

// The console's main window: an MDI frame that every console window opens inside.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* mdi_area() const { return mdi_area_; }

 private:
  QMdiArea* mdi_area_;
};
