#pragma once

// frmDodeZizu, the catalogue browser: the category tree, a splitter, the catalogue grid of slot 0
// with its flat scroll bar, a three-panel status bar and a title strip of its own. It is made
// once at start-up, hidden, and never destroyed: closing it hides it. Its grid is filled only
// through the page fill of slot 0, its tree only from the category lists.

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "console/foundation/loop_timer.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/mediadb/ui/id_dialog_window.h"

class QMimeData;

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace mediadb {

class CatalogueStore;

struct CatalogueBrowserDeps {
  CatalogueStore& store;
  const CatalogueCategories& categories;
  CatalogueViews& views;
  const foundation::SettingsStore& settings;
  CatalogueDeletion& deletion;
  const platform::Clock& clock;
  std::function<CatalogueGridSettings()> grid_settings = {};
  std::function<CatalogueDate()> today = {};
  std::function<bool()> extended_id_mode = {};
  // The channels' shortcut keys, space, digits and letters included.
  ChannelKeyHandler keys = {};
  // The main window's search label and image.
  std::function<void(bool shown)> show_search_label = {};
  // Shows the browser in the main window and gives it the focus.
  std::function<void()> show_window = {};
  std::function<void()> open_search_box = {};
  std::function<void(const QString& short_id, const QString& id)> open_id_information = {};
  // The main window's sort menu and status panel 2 after a sort change.
  std::function<void()> apply_sort_menu = {};
  // The status text of the current sort (panel 2 at load).
  std::function<QString()> sort_text = {};
};

class CatalogueBrowserWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CatalogueBrowserWindow(CatalogueBrowserDeps deps, QWidget* parent = nullptr);

  TitleStrip* picFORM = nullptr;
  QTreeWidget* treeView = nullptr;
  QWidget* picSplit = nullptr;
  QTableView* gridSB = nullptr;
  QScrollBar* VScroll = nullptr;
  QWidget* statBar = nullptr;
  std::array<QLabel*, 4> panels{};  // status panels 1..3

  // RefreshMediaGrid for slot 0.
  void Refresh(bool focus_request);
  // The toolbar button's press (also when the browser is shown already).
  void ShowFromToolbar();
  // The close image: the search ends and the window is hidden.
  void CloseBrowser();
  // BuildCatalogueTree(browser, 0).
  void BuildTree();
  // A new agency seen in the catalogue.
  void AddAgencyNode(const CatalogueTreeNode& node);
  void SetTitle(const QString& title) { picFORM->SetTitle(title); }
  void SetSortStatus(const QString& text) { panels[2]->setText(text); }
  // Status panel 3: "Filter On" while a saved filter is chosen.
  void SetFilterStatus(bool any_chosen) {
    panels[3]->setText(any_chosen ? QStringLiteral("Filter On") : QStringLiteral("Filter Off"));
  }
  // A click on a category node.
  void ClickTreeNode(QTreeWidgetItem* item);
  // A click on the header of column `column`.
  void ClickHeader(int column);

  const CatalogueGridState& grid_state() const { return grid_; }
  int tree_width() const { return tree_width_; }
  int splitter_grab() const { return splitter_grab_; }
  // The private data of the clip being dragged (DraggedClip rides along in CatalogueViews).
  static QMimeData* MakeClipMimeData(const DraggedClip& clip);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LayOut();
  void SetActive(bool active);
  bool WindowKey(QKeyEvent* event);
  bool GridKey(QKeyEvent* event);
  bool GridMouse(QEvent* event);
  bool SplitterMouse(QEvent* event);
  void SetScrollValue(int value);
  void UpdateVisibleRows();
  std::optional<CatalogueGridModel::Clip> CurrentClip() const;
  int CurrentDataRow() const;  // 1-based, 0 for none
  void SelectDataRow(int row);
  void DragFrame();

  CatalogueBrowserDeps deps_;
  CatalogueGridState grid_;
  int tree_width_;
  int splitter_grab_ = kNoSplitterDrag;
  bool filling_ = false;
  foundation::LoopTimer drag_timer_;  // timeDrag
  QPoint press_position_;
  bool watching_frame_ = false;
};

}  // namespace mediadb
