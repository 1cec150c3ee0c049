#pragma once

// frmShotBox: the shot box's window. It shows the logic's look and forwards the operator's
// presses, clicks and keys to it; it sends nothing itself.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <memory>

#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/window_activation.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/shotbox/shot_box.h"

namespace station {
class PictureLists;
}
namespace foundation {
class ClockTimerDriver;
}

namespace shotbox::ui {

// The picture lists the window shows from: the shot box's buttons and the transport's.
inline const QString kButShot = QStringLiteral("imglstButShot");
inline const QString kImageBut = QStringLiteral("ImageBut");
inline const QString kTreePictures = QStringLiteral("imgTree");

// Adds the window's art to the main window's lists (numbers the logic names).
void RegisterShotBoxPictures(station::PictureLists& pictures);

class ShotBoxWindow : public QWidget, public ShotBoxView {
  Q_OBJECT
 public:
  ShotBoxWindow(ShotBoxServices& services, const station::PictureLists& pictures,
                const mediadb::CatalogueCategories& categories, QWidget* parent = nullptr);
  ~ShotBoxWindow() override;

  ShotBox& box() { return *box_; }

  // ShotBoxView.
  void ShowLook() override;
  void FocusWindow() override;
  void ShowSpeedMenu(int checked_item) override;
  void PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) override;
  void ShowInformation(const QString& title, const QString& text) override;

  std::array<QLabel*, kCellCount> lblPicon{};
  std::array<foundation::ClickLabel*, kCellCount> lblUniPicon{};
  std::array<foundation::ClickLabel*, kCellCount> imgPicon{};
  std::array<foundation::ClickLabel*, 5> lblProgPrev{};
  std::array<foundation::ClickLabel*, 3> imgMode{};
  std::array<foundation::ClickLabel*, 6> imgPlButChange{};
  std::array<foundation::ClickLabel*, 5> imgPlBut{};
  std::array<foundation::ClickLabel*, 5> imgCuePl{};
  std::array<foundation::ClickLabel*, 5> imgUp{};
  std::array<foundation::ClickLabel*, 5> imgDown{};
  std::array<QLabel*, kRowCount> shapePl{};
  std::array<foundation::ClickLabel*, kRowCount> lblPLID1{};
  QTreeWidget* treeView = nullptr;
  QComboBox* cmbGoogle = nullptr;
  QComboBox* cmbCH = nullptr;
  QLineEdit* txtCue = nullptr;
  QLabel* lblArk = nullptr;
  QLabel* lblPage = nullptr;
  QLabel* lblWARNING = nullptr;
  QLabel* lblStack = nullptr;
  QLabel* picMeter = nullptr;
  QLabel* picPROG = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  template <typename F>
  void Do(F&& f);
  foundation::ClickLabel* Button(const QString& name, int left, int top, int width, int height);
  QLabel* Text(const QString& name, const QString& text, int left, int top, int width, int height);
  void SetPicture(QLabel* label, const QString& list, int number);
  void BuildGrid();
  void BuildPanel();
  void BuildPlaylist();
  void PaintProgress();
  void SetActive(bool active);

  ShotBoxServices& s_;
  const station::PictureLists& pictures_;
  std::unique_ptr<ShotBox> box_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QPixmap meter_;
  bool active_ = false;
  // Panel texts by name.
  QLabel* lblTC = nullptr;
  QLabel* lblDurRem = nullptr;
  QLabel* lblID = nullptr;
  QLabel* lblDes = nullptr;
  QLabel* lblStID = nullptr;
  QLabel* lblSom = nullptr;
  QLabel* lblEom = nullptr;
  QLabel* lblDur = nullptr;
  QLabel* lblMarkIn = nullptr;
  QLabel* lblMarkOut = nullptr;
  QLabel* lblBank = nullptr;
  QLabel* shKey = nullptr;
  QLabel* lblCount = nullptr;
  QLabel* lblTotalDur = nullptr;
  std::vector<QLabel*> captions_;
  std::array<foundation::ClickLabel*, 8> transport_{};  // play, pause, stop, start, fw, rev, loop
  std::array<foundation::ClickLabel*, 10> cue_buttons_{};
  std::array<std::array<QLabel*, 4>, kRowCount> row_labels_{};  // number, id2, id3, picture
  foundation::ClickLabel* imgAuto = nullptr;
  foundation::ClickLabel* imgStack = nullptr;
  foundation::ClickLabel* imgPageUp = nullptr;
  foundation::ClickLabel* imgPageDown = nullptr;
  foundation::ClickLabel* imgDel = nullptr;
  foundation::ClickLabel* imgClear = nullptr;
  // Last: gone first, so no activation reaches the window's parts after them.
  foundation::WindowActivation activation_{this, [this](bool active) { SetActive(active); }};
};

}  // namespace shotbox::ui
