#pragma once

// A segment window (frmPgmSeg) or a digitise window (frmVTRDIG) on screen: the title strip, the
// device with its clip, time code and marks, the soft menu, the list grid, the two pills and the
// hidden key box, shown from the state of its ListWindowForm, with every key, press, drag and
// click handed to it. It owns the logic object and the timer driver that runs the logic's
// timers. Each window adds its own rows and texts.

#include <QWidget>
#include <array>
#include <memory>

#include "console/foundation/ui/key_arrival.h"
#include "console/windows/list_window_form.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace foundation {
class ClockTimerDriver;
}
namespace station {
class PictureLists;
}

namespace windows {

class ListWindowsArea;

// The names and texts that tell the two windows' frames apart.
struct ListWindowFormNames {
  QString form;            // the window's object name
  QString title;           // lblFORM
  QString device;          // the device label: lblZyrk or lblVTR
  QString device_caption;  // lblGeneral(2)
  QString heading;         // lblVIRT
  QString pill;            // the pills' object names before their index
};

class ListWindowFormWidget : public QWidget, public ListWindowFormView {
  Q_OBJECT
 public:
  ~ListWindowFormWidget() override;

  QTableWidget* grid() const { return grid_; }
  QToolButton* menu_button(int button) const { return menu_buttons_[static_cast<size_t>(button)]; }
  QToolButton* pill(int pill) const { return pills_[static_cast<size_t>(pill)]; }
  QLineEdit* key_box() const { return key_box_; }

  // ListWindowFormView.
  void ShowList(unsigned parts) override;
  void FocusKeyBox() override;
  void CloseWindow() override;

 protected:
  ListWindowFormWidget(ListWindowsArea& area, const station::PictureLists& pictures,
                       const ListWindowFormNames& names, QWidget* parent);

  // Lays out the window; AddOwnRows() puts in the window's own rows below the marks.
  void Build();
  // The window's logic, made by the window; from now on its timers run.
  void Own(std::unique_ptr<ListWindowForm> logic);
  QLabel* MakeLabel(const QString& name, const QString& text = {});
  virtual void Rearm();
  void FillGrid();

  virtual void AddOwnRows(QVBoxLayout* /*root*/) {}
  // The window's own texts of the frame, painted with it.
  virtual void ShowOwnFrame() {}
  virtual QString PillCaption(int pill) const = 0;
  virtual QString CellText(int row, int col) const;
  // Controls besides the hidden box whose keys are the window's mark and add keys.
  virtual bool KeyBoxPeer(QObject* /*watched*/) const { return false; }

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  ListWindowsArea& area_;
  const station::PictureLists& pictures_;
  std::unique_ptr<ListWindowForm> form_;
  foundation::KeyArrival key_arrival_;

  QLabel* title_ = nullptr;
  QLabel* id_ = nullptr;

 private:
  bool GridMouse(QEvent* event);
  bool Key(QObject* watched, QKeyEvent* key);

  const ListWindowFormNames names_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  bool filling_ = false;
  bool closing_ = false;

  QLabel* img_form_ = nullptr;
  QLabel* device_ = nullptr;
  QLabel* description_ = nullptr;
  std::array<QLabel*, 5> timecode_{};
  QLabel* mark_in_ = nullptr;
  QLabel* mark_out_ = nullptr;
  QLabel* menu_title_ = nullptr;
  std::array<QToolButton*, 7> menu_buttons_{};
  std::array<QToolButton*, 3> pills_{};
  QTableWidget* grid_ = nullptr;
  QLineEdit* key_box_ = nullptr;
};

}  // namespace windows
