#pragma once

// frmMediaPL, the media list player's window: a title strip of its own (title, split button,
// close button and the GPI boxes), panels 1..4 on the left, the catalogue browser (top strip
// with the panels' labels and remaining times, one or two trees and grids with their flat
// scroll bars, the splitter) and panels 5..8 on the right. It fills the main window's client
// area. The widget shows the logic's look and hands everything the operator does to it.

#include <QCheckBox>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/key_arrival.h"
#include "console/foundation/ui/window_activation.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/playout/media_list_player.h"
#include "console/playout/ui/media_list_panel.h"

namespace playout {

class MediaListWindow : public QWidget, public MediaListView {
  Q_OBJECT
 public:
  // `categories` fill the trees.
  MediaListWindow(MediaListServices& services, const mediadb::CatalogueCategories& categories,
                  QWidget* parent = nullptr);
  ~MediaListWindow() override;

  MediaListPlayer& player() { return *player_; }
  // A new agency in the catalogue joins both trees.
  void AddAgencyNode(const mediadb::CatalogueTreeNode& node);

  // MediaListView.
  void ShowWindow() override;
  void ShowPanel(int panel) override;
  void ShowLayout(const MediaListLayout& layout) override;
  void ShowGrid(int grid, bool take_focus) override;
  void FocusGrid(int grid) override;
  void PaintMeter(int panel, const std::vector<serverlink::MeterDrawOp>& ops) override;
  void FocusWindow() override;
  void ShowSpeedMenu(int checked_item) override;
  void SetDragPicture(int picture) override;
  void CloseWindow() override;

  QWidget* picFORM = nullptr;
  QLabel* imgFORM = nullptr;
  foundation::ClickLabel* lblFORM = nullptr;
  foundation::ClickLabel* imgSplit = nullptr;
  foundation::ClickLabel* imgEXIT = nullptr;
  std::array<QCheckBox*, kGpiBoxCount + 1> chkGPI{};
  QWidget* picTitle = nullptr;
  std::array<foundation::ClickLabel*, kPanelCount + 1> lblTopLabel{};
  std::array<foundation::ClickLabel*, kPanelCount + 1> lblTopDurRem{};
  std::array<QTreeWidget*, 3> treeView{};
  std::array<QTableView*, 3> gridSB{};
  std::array<QScrollBar*, 3> VScroll{};
  QWidget* picSplit = nullptr;
  QWidget* picRight = nullptr;
  std::array<MediaListPanel*, kPanelCount + 1> panels{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildTitleStrip();
  void BuildBrowser();
  void ConnectPanel(MediaListPanel* panel);
  // Runs a handler of the logic, then wakes the timers at their next due time.
  void Do(const std::function<void()>& handler);
  void FitMainWindowClient();
  void SetActive(bool active);
  int GridOf(QObject* watched) const;
  bool GridMouse(int grid, QEvent* event);
  bool SplitterMouse(QEvent* event);
  bool PanelEvent(MediaListPanel* panel, QObject* watched, QEvent* event);
  bool KeyEvent(QObject* watched, QKeyEvent* event);
  void StartClipDrag(QWidget* source);
  void UpdateVisibleRows(int grid);

  MediaListServices& s_;
  std::unique_ptr<MediaListPlayer> player_;
  foundation::KeyArrival key_arrival_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  bool filling_ = false;
  bool watching_frame_ = false;
  QPointer<QWidget> drag_source_;
  // A press that began a drag of a panel's clip or a grid row waits for the first move.
  QPointer<QWidget> pending_drag_;
  // Last: gone first, so no activation reaches the window's parts after them.
  foundation::WindowActivation activation_{this, [this](bool active) { SetActive(active); }};
};

// The virtual-key code of a Qt key as the media list's handlers read it: the channels' keys,
// the minus keys (189, keypad 109), the page and arrow keys, Insert, Delete, Enter and Escape.
int MediaListVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace playout
