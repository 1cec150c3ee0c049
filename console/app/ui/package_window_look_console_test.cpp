// The package builder window as the operator reads and handles it, through the composed console
// against the simulator and its demo clips: every grid cell of the window and of the media list
// shows its whole text in display font 2, the replay tab titles its user-field boxes, a
// catalogue drag animates its icon, an agency learned while the window is open joins its tree,
// and every pressed mark button goes back on the one timer of its area.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "console/app/ui/console_tour_test_support.h"
#include "console/app/ui/package_console_test_support.h"
#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/ui/click_label.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/playout/ui/package_panel_ui.h"
#include "console/replay/replay_module.h"

namespace station {
namespace {

using playout::PackageBuilderWindow;

// The shown cells of `view` whose text the item view would cut: the text's advance (fractions
// count: the view elides a text a quarter pixel too wide) against the cell less the style's
// text margin on both sides.
QStringList CutCellTexts(const QAbstractItemView* view) {
  QStringList cuts;
  auto* table = qobject_cast<const QTableView*>(view);
  const QAbstractItemModel* model = view->model();
  if (table == nullptr || model == nullptr || !view->isVisible()) return cuts;
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect viewport = view->viewport()->rect();
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      if (table->isColumnHidden(column) || table->columnWidth(column) == 0) continue;
      const QModelIndex index = model->index(row, column);
      const QRect cell = view->visualRect(index);
      if (!viewport.contains(cell)) continue;
      const QString text = index.data(Qt::DisplayRole).toString().trimmed();
      if (text.isEmpty()) continue;
      const QVariant font = index.data(Qt::FontRole);
      const qreal needed = QFontMetricsF(font.isValid() ? font.value<QFont>() : view->font())
                               .horizontalAdvance(text);
      if (needed > cell.width() - 2 * margin) {
        cuts << QStringLiteral("%1 row %2 column %3: \"%4\" needs %5 px, has %6")
                    .arg(view->objectName())
                    .arg(row + 1)
                    .arg(column)
                    .arg(text)
                    .arg(needed)
                    .arg(cell.width() - 2 * margin);
      }
    }
  }
  return cuts;
}

// The same over the whole width of a grid wider than its window: scrolled to its first and to
// its last column.
QStringList CutCellTextsAcross(QTableView* view) {
  QScrollBar* bar = view->horizontalScrollBar();
  QStringList cuts = CutCellTexts(view);
  if (bar->maximum() > bar->minimum()) {
    bar->setValue(bar->maximum());
    for (const QString& cut : CutCellTexts(view)) {
      if (!cuts.contains(cut)) cuts << cut;
    }
    bar->setValue(bar->minimum());
  }
  return cuts;
}

// The contrast ratio of two colours by their relative luminance (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Rows of a catalogue grid showing `id` in column 0.
int RowsShowing(const QAbstractItemView* view, const QString& id) {
  int rows = 0;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    if (view->model()->index(r, 0).data().toString().trimmed() == id) ++rows;
  }
  return rows;
}

class PackageWindowLookConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    on_sim_ = std::make_unique<ConsoleOnSimulator>(dir_.path(), PortPlan::FreePorts());
    ASSERT_TRUE(on_sim_->StartAndLogIn()) << on_sim_->error().toStdString();
    ASSERT_TRUE(on_sim_->WaitForChannels());
    // The demo clips reach the catalogue from the channels' clip lists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts().catalogue.record_count() >= 4; }, 15000));
  }

  StationParts& parts() { return on_sim_->console().station().parts(); }
  playout::PackageBuilder& engine() { return *playout::FindPackageBuilder(parts()); }
  replay::ReplayModule& replay_module() { return *replay::RegisterWithStation(parts(), {}).module; }

  HeldWindow<PackageBuilderWindow> OpenPackageWindow() {
    return OpenPackageWindowFromToolbar(on_sim_->main_window(), parts());
  }

  // The catalogue grid showing WEATHER1 among the demo clips.
  static bool ShowsDemoClips(const QAbstractItemView* view) {
    return view->isVisible() && RowsShowing(view, QStringLiteral("WEATHER1")) == 1;
  }

  QTemporaryDir dir_;
  std::unique_ptr<ConsoleOnSimulator> on_sim_;
};

TEST_F(PackageWindowLookConsoleTest, EveryGridCellShowsItsWholeTextInDisplayFontTwo) {
  // List 2 with a clip of the demo, a bank, and a replay clip in bank 1, as an operator has them.
  playout::PackageItem item = playout::NewPackageItem();
  item.Id = QStringLiteral("WEATHER1");
  item.ShortId = QStringLiteral("WEATHER1");
  item.Description = QStringLiteral("Weather map");
  item.InPoint = {0, 0, 0, 12};
  item.OutPoint = {0, 20, 0, 12};
  item.Duration = {0, 20, 0, 0};
  playout::PlaceItemInList(engine().list(2), item, -1);
  playout::PackageBank& bank = engine().banks()[1];
  bank.InUse = -1;
  bank.Name = QStringLiteral("Evening news");
  bank.Items[0] = item;
  replay_module().banks().Bank(0, 1).Name = QStringLiteral("Cup final");
  PutReplayClip(replay_module().banks(),
                {1, 1, QStringLiteral("SPORT001"), QStringLiteral("11:00:02;00"),
                 QStringLiteral("11:00:12;00"), QStringLiteral("Penalty save")});

  HeldWindow<PackageBuilderWindow> window = OpenPackageWindow();
  ASSERT_NE(window, nullptr);
  engine().RefreshPackageBuilder();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsDemoClips(window->gridSB); }, 5000));
  ASSERT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("WEATHER1"));
  ASSERT_GE(window->gridBK->rowCount(), 1);
  QStringList cuts;
  cuts << CutCellTextsAcross(window->gridSB) << CutCellTexts(window->gridPL)
       << CutCellTexts(window->gridBK);

  // The replay tab: its grids, and the user-field boxes each titled to its left, whole.
  window->tabBottom->setCurrentIndex(1);
  playout::PackageReplayTabUi* tab = PackageReplayTabOf(window);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->gridItem->isVisible(); }, 2000));
  ASSERT_EQ(tab->gridItem->item(0, 1)->text(), QStringLiteral("Penalty save"));
  cuts << CutCellTexts(tab->gridBank) << CutCellTexts(tab->gridItem);
  // Both tab captions stand out from their tabs as the frame captions do (contrast of at least
  // 4.5 to 1 between text and tab).
  const QPalette tabs = window->tabBottom->tabBar()->palette();
  for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText}) {
    for (QPalette::ColorRole back : {QPalette::Button, QPalette::Window}) {
      EXPECT_GE(ContrastRatio(tabs.color(text), tabs.color(back)), 4.5) << text << " on " << back;
    }
  }
  const foundation::SettingsStore& settings = parts().settings;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const QLabel* title = tab->lblLANGFIELD[static_cast<std::size_t>(n)];
    const QComboBox* box = tab->grids->field(n);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), settings.UserFieldTitles[static_cast<std::size_t>(n)]);
    EXPECT_FALSE(title->text().trimmed().isEmpty());
    EXPECT_LE(QFontMetricsF(title->font()).horizontalAdvance(title->text()),
              title->contentsRect().width());
    const QRect on_page(title->mapTo(window, QPoint(0, 0)), title->size());
    const QRect box_on_page(box->mapTo(window, QPoint(0, 0)), box->size());
    EXPECT_LE(on_page.right(), box_on_page.left()) << "the title stands left of its box";
    EXPECT_TRUE(on_page.top() < box_on_page.bottom() && box_on_page.top() < on_page.bottom());
    EXPECT_TRUE(window->rect().contains(box_on_page));
  }

  // The media list's catalogue grids show the same clips in the same font.
  const HeldWindow<QWidget> media_list = on_sim_->Open(form::kMediaList);
  ASSERT_NE(media_list, nullptr);
  const QList<QTableView*> media_grids = media_list->findChildren<QTableView*>();
  int showing = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        showing = 0;
        for (const QTableView* grid : media_grids) showing += ShowsDemoClips(grid) ? 1 : 0;
        return showing >= 1;
      },
      5000));
  for (QTableView* grid : media_grids) cuts << CutCellTextsAcross(grid);
  EXPECT_TRUE(cuts.isEmpty()) << cuts.join(u'\n').toStdString();
}

TEST_F(PackageWindowLookConsoleTest, ACatalogueDragAnimatesItsIconUntilTheNextMove) {
  HeldWindow<PackageBuilderWindow> window = OpenPackageWindow();
  ASSERT_NE(window, nullptr);
  QTableView* grid = window->gridSB;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsDemoClips(grid); }, 5000));
  int row = 0;
  while (grid->model()->index(row, 0).data().toString().trimmed() != QStringLiteral("WEATHER1")) {
    ++row;
  }
  mediadb::CatalogueViews& views = *on_sim_->console().catalogue().views;
  const QPoint on_row = grid->visualRect(grid->model()->index(row, 1)).center();
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, on_row);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, on_row);
  EXPECT_EQ(views.dragged_clip().ShortId.trimmed(), QStringLiteral("WEATHER1"));
  // timeDrag steps the shared picture number every 100 ms and shows it on the grid.
  const int first = views.drag_icon_frame;
  ASSERT_TRUE(QTest::qWaitFor([&] { return views.drag_icon_frame != first; }, 1000));
  const int second = views.drag_icon_frame;
  ASSERT_TRUE(QTest::qWaitFor([&] { return views.drag_icon_frame != second; }, 1000));
  EXPECT_GE(views.drag_icon_frame, 1);
  EXPECT_LE(views.drag_icon_frame, 8);
  EXPECT_EQ(grid->property("drag_picture").toInt(), views.drag_icon_frame);

  // The first move over the grid ends it on the rest picture.
  const QPointF moved(on_row + QPoint(2, 0));
  QMouseEvent move(QEvent::MouseMove, moved, grid->viewport()->mapToGlobal(moved), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &move);
  EXPECT_EQ(grid->property("drag_picture").toInt(), 9);
  const int stopped = views.drag_icon_frame;
  QTest::qWait(250);  // a running picture would have moved on meanwhile
  EXPECT_EQ(views.drag_icon_frame, stopped);
}

TEST_F(PackageWindowLookConsoleTest, AnAgencyLearnedWhileTheWindowIsOpenJoinsItsTree) {
  auto tree_has = [](const QTreeWidget* tree, const QString& text) {
    return !tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
  };
  HeldWindow<PackageBuilderWindow> window = OpenPackageWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_GT(parts().categories.AddAgencyNode(QStringLiteral("METEO")), 0);
  EXPECT_TRUE(tree_has(window->treeView, QStringLiteral("METEO")));

  // Closed, the window takes nothing; the next opening builds its tree with every agency.
  QPointer<PackageBuilderWindow> closing = window.get();
  ConsoleOnSimulator::Frame(window)->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closing == nullptr; }, 3000));
  ASSERT_GT(parts().categories.AddAgencyNode(QStringLiteral("PRESS")), 0);
  window = OpenPackageWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(tree_has(window->treeView, QStringLiteral("METEO")));
  EXPECT_TRUE(tree_has(window->treeView, QStringLiteral("PRESS")));
}

TEST_F(PackageWindowLookConsoleTest, PressedMarkButtonsOfPanelAndReplayTabGoBackTogether) {
  HeldWindow<PackageBuilderWindow> window = OpenPackageWindow();
  ASSERT_NE(window, nullptr);
  auto* panel = window->findChild<playout::PackagePanelUi*>();
  playout::PackageReplayTabUi* tab = PackageReplayTabOf(window);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(tab, nullptr);
  // The engine lights "Append >>" of the panel and of the replay tab as it adds their items.
  window->FlashPanelButton(1, 3);
  window->FlashPanelButton(11, 3);
  EXPECT_EQ(panel->lblZyrkBut[1]->property("picture").toInt(), 3);
  EXPECT_TRUE(panel->lblZyrkBut[1]->property("lit").toBool());
  EXPECT_TRUE(tab->lblZyrkBut[0]->property("lit").toBool());
  EXPECT_FALSE(panel->lblZyrkBut[2]->property("lit").toBool());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !panel->lblZyrkBut[1]->property("lit").toBool(); }, 2000));
  EXPECT_FALSE(tab->lblZyrkBut[0]->property("lit").toBool());
  EXPECT_EQ(panel->lblZyrkBut[1]->property("picture").toInt(), 2);
}

}  // namespace
}  // namespace station
