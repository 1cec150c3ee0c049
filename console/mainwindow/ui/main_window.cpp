#include "console/mainwindow/ui/main_window.h"

#include <QMdiArea>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_area_(new QMdiArea(this)) {
  setWindowTitle(QStringLiteral("Vortan Station"));
  setCentralWidget(mdi_area_);
  resize(1280, 800);
}
