#pragma once

// frmReStripe on screen: the console's one re-stripe dialog, filled from ReStripeDialog on each
// activation and closed when another window is activated.

#include <QWidget>

#include "console/windows/restripe_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace station {
class PictureLists;
}

namespace windows {

class ReStripeWindow : public QWidget {
  Q_OBJECT
 public:
  ReStripeWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                 QWidget* parent = nullptr);

  ReStripeDialog& logic() { return logic_; }
  // Refills the dialog for ReStripeChannel, as an activation does.
  void Fill();

  QLineEdit* som_box() const { return som_; }
  QCheckBox* som_check() const { return chk_som_; }
  QCheckBox* current_check() const { return chk_cur_; }
  QCheckBox* drop_frame_check() const { return chk_df_; }
  QCheckBox* non_drop_frame_check() const { return chk_ndf_; }
  QPushButton* restripe_button() const { return restripe_; }
  QPushButton* goto_button() const { return goto_; }
  QLabel* id_label() const { return id_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowState();
  void CloseDialog();

  const station::PictureLists& pictures_;
  ReStripeDialog logic_;
  bool filling_ = false;
  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* id_ = nullptr;
  QLineEdit* som_ = nullptr;
  QCheckBox* chk_som_ = nullptr;
  QCheckBox* chk_cur_ = nullptr;
  QCheckBox* chk_df_ = nullptr;
  QCheckBox* chk_ndf_ = nullptr;
  QPushButton* restripe_ = nullptr;
  QPushButton* goto_ = nullptr;
};

}  // namespace windows
