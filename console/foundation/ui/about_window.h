#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace foundation {

// frmAbout and frmAbout2: the program's version. frmAbout2 is the one of the product line that
// HarnowEnabled selects. Created at each opening and dropped at each closing; OK closes it, and
// so does another window of the console becoming active.
class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  AboutWindow(bool harnow_enabled, QWidget* parent = nullptr);
  // Creates and shows it.
  static AboutWindow* Show(bool harnow_enabled, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLabel* lblV;
  QLabel* lblVERSION;
  QPushButton* Command1;
  bool was_active_ = false;
};

}  // namespace foundation
