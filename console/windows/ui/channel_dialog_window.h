#pragma once

// A small dialog over one server channel's loaded ID (the re-stripe dialog frmReStripe, the
// preset-out dialog frmPresetOut): the title strip, the ID label, filled from its logic on each
// activation and closed, sending nothing, when another window is activated.

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace station {
class PictureLists;
}

namespace windows {

class ChannelDialogWindow : public QWidget {
  Q_OBJECT
 public:
  // Refills the dialog from its logic, as an activation does.
  virtual void Fill() = 0;

  QLabel* id_label() const { return id_; }

 protected:
  ChannelDialogWindow(const station::PictureLists& pictures, const QString& form,
                      const QString& title, QWidget* parent);

  // A question of the dialog is open: the deactivation it brings keeps the dialog.
  virtual bool Asking() const { return false; }
  virtual void CloseDialog();
  void ShowTitlePicture(int picture);

  bool event(QEvent* event) override;

  QVBoxLayout* root_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* exit_ = nullptr;
  QLabel* id_ = nullptr;

 private:
  const station::PictureLists& pictures_;
  QLabel* img_form_ = nullptr;
};

}  // namespace windows
