#pragma once

// frmCLOSE: asked instead of closing, since closing the device server cuts every console off
// from the equipment it serves.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace devserver {

class CloseConfirmWindow : public QDialog {
  Q_OBJECT
 public:
  explicit CloseConfirmWindow(QWidget* parent = nullptr);

  QPushButton* cmdSTAY() const { return stay_; }
  QPushButton* cmdClOSE() const { return exit_; }

 signals:
  void ExitConfirmed();

 private:
  QLabel* warning_ = nullptr;
  QPushButton* stay_ = nullptr;
  QPushButton* exit_ = nullptr;
};

}  // namespace devserver
