/*
 * The Qt side of the media list window: it builds the title strip, the two catalogue browsers and
 * the player panels, and turns their signals and filtered events into calls on a MediaListPlayer.
 * The player holds the state and answers through the Show, Paint and Focus methods here, which
 * read its looks and set the widgets. Handlers run through Do, which afterwards rearms the clock
 * driver, as a handler may have changed when the player is next due. Rows, grids and panels count
 * from 1 in these calls, with 0 for none. While filling_ is set, grid and scroll bar signals are
 * the window's own and are dropped.
 */
#include "console/playout/ui/media_list_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"
#include "console/foundation/ui/mouse_buttons.h"
#include "console/foundation/ui/shift_play_speed_popup.h"
#include "console/foundation/ui/title_drag.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/mediadb/ui/catalogue_grid_view.h"
#include "console/mediadb/ui/catalogue_tree.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "platform/clock.h"

namespace playout {

namespace {

using mediadb::PlaceTwips;
using mediadb::Twips;

void Place(QWidget* widget, const TwipsRect& r) {
  // A layout may leave less than nothing for a control, so negative sizes become 0.
  widget->setGeometry(Twips(r.left), Twips(r.top), std::max(Twips(r.width), 0),
                      std::max(Twips(r.height), 0));
}

QPixmap SplitPicture(int number, const QSize& size) {
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(QColor(60, 60, 70));
  QPainter p(&pixmap);
  p.setPen(QColor(220, 220, 220));
  const int w = pixmap.width();
  const int h = pixmap.height();
  // With the one-pixel outline this leaves 3 pixels free on every side: at a width of 20 the
  // outline runs from 3 to 16.
  p.drawRect(3, 3, w - 7, h - 7);
  // Two pairs shown: the picture is split across.
  if (number == picture::kSplitTwo) p.drawLine(3, h / 2, w - 4, h / 2);
  return pixmap;
}

}  // namespace

int MediaListVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  switch (qt_key) {
    case Qt::Key_Minus:
      // Both minus keys have the same Qt key; the keypad modifier tells them apart.
      return (modifiers & Qt::KeypadModifier) ? vk::kKeypadMinus : vk::kMinus;
    case Qt::Key_PageUp:
      return vk::kPageUp;
    case Qt::Key_PageDown:
      return vk::kPageDown;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_Insert:
      return vk::kInsert;
    case Qt::Key_Delete:
      return vk::kDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    default:
      // Keys not named above are left to the shared translation. KeyEvent takes a result of 0 as
      // no key.
      return serverlink::VirtualKeyOfQtKey(qt_key, modifiers);
  }
}

MediaListWindow::MediaListWindow(MediaListServices& services,
                                 const mediadb::CatalogueCategories& categories, QWidget* parent)
    : QWidget(parent), s_(services) {
  setObjectName(QStringLiteral("frmMediaPL"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(Twips(kMediaListMinWidth), Twips(kMediaListMinHeight));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(24, 24, 28));
  setPalette(palette);

  BuildTitleStrip();
  BuildBrowser();
  picRight = new QWidget(this);
  picRight->setObjectName(QStringLiteral("picRight"));
  PlaceTwips(picRight, kRightColumnDesignLeft, kTopStripTop, kRightColumnWidth, kRightColumnHeight);
  for (int n = 1; n <= kPanelCount; ++n) {
    // Panels 1 to 4 sit on the window itself; the others sit on picRight and move with it when
    // ShowLayout places the column.
    QWidget* holder = n <= 4 ? static_cast<QWidget*>(this) : picRight;
    auto* panel = new MediaListPanel(
        n, services.timecode_entry_text, [&s = services] { return s.settings.IsPal; }, holder);
    panels[static_cast<size_t>(n)] = panel;
    ConnectPanel(panel);
  }
  // The trees show the catalogue's categories as they are now; agencies join later.
  std::array<QString, 8> names;
  // MediaFilter counts from 1 and names from 0, so filter 1 goes to names[0] and filter 8 to
  // names[7].
  for (size_t k = 1; k <= 8; ++k) names[k - 1] = s_.settings.MediaFilter[k].Name;
  const std::vector<mediadb::CatalogueTreeNode> nodes =
      mediadb::BuildCatalogueTreeNodes(categories, names, s_.settings.HarnowEnabled);
  for (int t = 1; t <= 2; ++t) mediadb::FillCatalogueTree(treeView[static_cast<size_t>(t)], nodes);
  if (s_.joins.long_id_mode && s_.joins.long_id_mode()) {
    for (int g = 1; g <= 2; ++g) mediadb::WidenLongIdColumns(gridSB[static_cast<size_t>(g)]);
  }

  // The key preview: every control's keys reach the window's handler first.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  // player_ stays null until its constructor has returned. Until then ShowWindow, ShowPanel and
  // eventFilter do nothing with it, so the first look is shown explicitly further down.
  player_ = std::make_unique<MediaListPlayer>(services, *this);
  // Tick may move the player's next due time, so the driver is armed again after each one.
  driver_ = std::make_unique<foundation::ClockTimerDriver>(
      s_.clock, [this] { return player_->NextDueMs(); },
      [this] {
        player_->Tick();
        driver_->Rearm();
      },
      this);
  const QFont grid_font = mediadb::SettingsFont(s_.settings, 2);
  for (int g = 1; g <= 2; ++g) {
    QTableView* view = gridSB[static_cast<size_t>(g)];
    mediadb::SetUpCatalogueGrid(view, &player_->grid(g).model, grid_font);
    // Connected after SetUpCatalogueGrid because the view gets its selection model together with
    // its model.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, g](const QModelIndex& current) {
              // Qt rows count from 0 and the player's from 1. Rows set by ShowGrid are skipped, as
              // they came from the player.
              if (!filling_ && current.isValid()) player_->SelectGridRow(g, current.row() + 1);
            });
  }
  ShowWindow();
  for (int n = 1; n <= kPanelCount; ++n) ShowPanel(n);
  resize(Twips(21105), Twips(12000));
}

MediaListWindow::~MediaListWindow() {
  // The driver goes first: its callbacks use player_, and the player in turn refers to this
  // window, whose widgets are still alive here.
  driver_.reset();
  player_.reset();
}

void MediaListWindow::BuildTitleStrip() {
  picFORM = new QWidget(this);
  picFORM->setObjectName(QStringLiteral("picFORM"));
  imgFORM = new QLabel(picFORM);
  imgFORM->setObjectName(QStringLiteral("imgFORM"));
  imgFORM->setScaledContents(true);
  lblFORM = new foundation::ClickLabel(picFORM);
  lblFORM->setObjectName(QStringLiteral("lblFORM"));
  QPalette white = lblFORM->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  lblFORM->setPalette(white);
  new foundation::TitleDrag(lblFORM, this);
  imgSplit = new foundation::ClickLabel(picFORM);
  imgSplit->setObjectName(QStringLiteral("imgSplit"));
  imgSplit->setScaledContents(true);
  connect(imgSplit, &foundation::ClickLabel::Clicked, this,
          [this] { Do([this] { player_->ClickSplit(); }); });
  imgEXIT = new foundation::ClickLabel(QStringLiteral("X"), picFORM);
  imgEXIT->setObjectName(QStringLiteral("imgEXIT"));
  imgEXIT->setAlignment(Qt::AlignCenter);
  imgEXIT->setPalette(white);
  connect(imgEXIT, &foundation::ClickLabel::Clicked, this, [this] { player_->Close(); });
  for (int k = 1; k <= kGpiBoxCount; ++k) {
    auto* box = new QCheckBox(QString::number(k), picFORM);
    box->setObjectName(QStringLiteral("chkGPI_%1").arg(k));
    box->setPalette(white);
    // clicked comes from the operator, not from setChecked, so ShowWindow can set the boxes
    // without starting a GPI action.
    connect(box, &QCheckBox::clicked, this,
            [this, k](bool checked) { Do([this, k, checked] { player_->ClickGpi(k, checked); }); });
    chkGPI[static_cast<size_t>(k)] = box;
  }
}

void MediaListWindow::BuildBrowser() {
  picTitle = new QWidget(this);
  picTitle->setObjectName(QStringLiteral("picTitle"));
  picTitle->setAutoFillBackground(true);
  QPalette strip = picTitle->palette();
  strip.setColor(QPalette::Window, Qt::black);
  picTitle->setPalette(strip);
  for (int n = 1; n <= kPanelCount; ++n) {
    auto* label = new foundation::ClickLabel(picTitle);
    label->setObjectName(QStringLiteral("lblTopLabel_%1").arg(n));
    Place(label, TopLabelRect(n));
    auto* remaining = new foundation::ClickLabel(kZeroTimecode, picTitle);
    remaining->setObjectName(QStringLiteral("lblTopDurRem_%1").arg(n));
    Place(remaining, TopDurRemRect(n));
    // The name and the remaining time of a panel act as one: a click on either is a click on strip
    // n.
    for (foundation::ClickLabel* l : {label, remaining}) {
      connect(l, &foundation::ClickLabel::Clicked, this,
              [this, n] { Do([this, n] { player_->ClickTopStrip(n); }); });
    }
    lblTopLabel[static_cast<size_t>(n)] = label;
    lblTopDurRem[static_cast<size_t>(n)] = remaining;
  }
  for (int i = 1; i <= 2; ++i) {
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("treeView_%1").arg(i));
    tree->setHeaderHidden(true);
    mediadb::FollowCatalogueTreeExpansion(tree);
    connect(tree, &QTreeWidget::itemClicked, this, [this, i](QTreeWidgetItem* item, int) {
      Do([this, i, item] {
        mediadb::ClickCatalogueNode(s_.views, mediadb::CatalogueTreeWindow::kMediaList, i, item);
      });
    });
    treeView[static_cast<size_t>(i)] = tree;
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("gridSB_%1").arg(i));
    gridSB[static_cast<size_t>(i)] = grid;
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("VScroll_%1").arg(i));
    // Minimum and maximum are equal, so the bar cannot move until ShowGrid gives it the grid's
    // real range.
    bar->setRange(mediadb::kCatalogueScrollMin, mediadb::kCatalogueScrollMin);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    VScroll[static_cast<size_t>(i)] = bar;
    connect(bar, &QScrollBar::valueChanged, this, [this, i, bar](int value) {
      // isSliderDown tells the player whether the operator is still holding the slider or the
      // value came from a step or a page.
      if (!filling_)
        Do([this, i, bar, value] { player_->ScrollGrid(i, value, bar->isSliderDown()); });
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, i](int column) { Do([this, i, column] { player_->ClickHeader(i, column); }); });
  }
  picSplit = new QWidget(this);
  picSplit->setObjectName(QStringLiteral("picSplit"));
  picSplit->setAutoFillBackground(true);
  picSplit->setCursor(Qt::SizeHorCursor);
}

void MediaListWindow::ConnectPanel(MediaListPanel* panel) {
  const int n = panel->number();
  // activated is emitted when the operator chooses an entry, not when Show sets the index.
  connect(panel->cmbCH, &QComboBox::activated, this,
          [this, n](int index) { Do([this, n, index] { player_->ChooseChannel(n, index); }); });
  for (int b = 0; b < kPanelButtonCount; ++b) {
    const auto button = static_cast<PanelButton>(b);
    foundation::ClickLabel* label = panel->buttons[static_cast<size_t>(b)];
    // Play acts when the mouse goes down and passes on which button it was and the shift state.
    // The continue leaves it without the Clicked connection of the others, which would make one
    // press act twice.
    if (button == PanelButton::kPlay) {
      connect(label, &foundation::ClickLabel::Pressed, this, [this, n](Qt::MouseButton mb) {
        const int shift = serverlink::ShiftStateOf(QGuiApplication::keyboardModifiers());
        Do([this, n, mb, shift] { player_->PressPlay(n, foundation::ButtonMask(mb), shift); });
      });
      continue;
    }
    connect(label, &foundation::ClickLabel::Clicked, this,
            [this, n, button] { Do([this, n, button] { player_->ClickButton(n, button); }); });
    // End and Stop also answer a double click, in addition to their Clicked handler.
    if (button == PanelButton::kEnd || button == PanelButton::kStop) {
      connect(label, &foundation::ClickLabel::DoubleClicked, this, [this, n, button] {
        Do([this, n, button] { player_->DoubleClickButton(n, button); });
      });
    }
  }
  // Show blocks the field's signals while it sets the text, so what arrives here did not come from
  // painting a look.
  connect(panel->txtCue, &QLineEdit::textChanged, this, [this, n](const QString& text) {
    Do([this, n, text] { player_->CueTextChanged(n, text); });
  });
  connect(panel->cmdStore, &QPushButton::clicked, this,
          [this, n] { Do([this, n] { player_->Mark(n); }); });
  connect(panel->cmdCue, &QPushButton::clicked, this,
          [this, n] { Do([this, n] { player_->CueGoTo(n); }); });
  connect(panel->UpDownBank, &UpDownStepper::ValueChanged, this,
          [this, n](int value) { Do([this, n, value] { player_->SelectBank(n, value); }); });
  // f is the time field, 0 for hours to 3 for frames, in the order of UpDownTime; the last
  // argument is true for up.
  for (int f = 0; f < 4; ++f) {
    UpDownStepper* stepper = panel->UpDownTime[static_cast<size_t>(f)];
    connect(stepper, &UpDownStepper::UpClicked, this,
            [this, n, f] { Do([this, n, f] { player_->StepCue(n, f, true); }); });
    connect(stepper, &UpDownStepper::DownClicked, this,
            [this, n, f] { Do([this, n, f] { player_->StepCue(n, f, false); }); });
  }
  // One drop target for the whole panel: every control of it takes a dragged clip.
  panel->setAcceptDrops(true);
  for (QWidget* w : panel->findChildren<QWidget*>()) w->setAcceptDrops(true);
}

// Calls into the player that may change its timers belong in here: without the rearm, the driver
// would keep waiting for the old due time. The handler runs at once, before Do returns, so it may
// refer to the caller's locals. driver_ is null during construction and destruction.
void MediaListWindow::Do(const std::function<void()>& handler) {
  handler();
  if (driver_) driver_->Rearm();
}

void MediaListWindow::AddAgencyNode(const mediadb::CatalogueTreeNode& node) {
  for (int t = 1; t <= 2; ++t)
    mediadb::AddCatalogueAgencyNode(treeView[static_cast<size_t>(t)], node);
}

// --- MediaListView -----------------------------------------------------------------------------

void MediaListWindow::ShowWindow() {
  if (!player_) return;
  const MediaListLook& look = player_->look();
  lblFORM->setText(look.title);
  imgFORM->setPixmap(mediadb::TitlePicture(look.title_picture, imgFORM->size()));
  imgSplit->setPixmap(SplitPicture(look.split_picture, imgSplit->size()));
  for (int k = 1; k <= kGpiBoxCount; ++k) {
    QCheckBox* box = chkGPI[static_cast<size_t>(k)];
    box->setVisible(look.gpi_visible[static_cast<size_t>(k)]);
    // Keeps setChecked from signalling a state that came from the player itself.
    const QSignalBlocker block(box);
    box->setChecked(look.gpi_checked[static_cast<size_t>(k)]);
  }
  QPalette split = picSplit->palette();
  split.setColor(QPalette::Window, look.splitter_dragging
                                       ? QColor(Qt::red)
                                       : QApplication::palette().color(QPalette::Button));
  picSplit->setPalette(split);
}

void MediaListWindow::ShowPanel(int n) {
  // Panels count from 1 and panels[0] is unused, so a number outside 1 to kPanelCount is ignored.
  if (!player_ || n < 1 || n > kPanelCount) return;
  const PanelLook& look = player_->panel(n);
  panels[static_cast<size_t>(n)]->Show(look, player_->look().channel_entries);
  foundation::ClickLabel* label = lblTopLabel[static_cast<size_t>(n)];
  foundation::ClickLabel* remaining = lblTopDurRem[static_cast<size_t>(n)];
  label->setText(look.top_label);
  remaining->setText(look.top_dur_rem);
  QPalette top = label->palette();
  top.setColor(QPalette::WindowText, FromBgr(look.top_colour));
  label->setPalette(top);
  // The same palette copy serves both labels, so it must be recoloured after the first label has
  // taken it.
  top.setColor(QPalette::WindowText, FromBgr(look.top_dur_rem_colour));
  remaining->setPalette(top);
  label->setVisible(!look.hidden);
  remaining->setVisible(!look.hidden);
}

void MediaListWindow::ShowLayout(const MediaListLayout& l) {
  picFORM->setGeometry(0, 0, Twips(l.title_width), Twips(kMediaListTitleHeight));
  PlaceTwips(imgFORM, 1320, 0, l.title_text_width, kMediaListTitleHeight);
  PlaceTwips(lblFORM, 1320, 0, l.title_text_width, 315);
  // When the layout gives no position, the control keeps the one it has.
  if (l.split_left) PlaceTwips(imgSplit, *l.split_left, 30, 285, 285);
  if (l.exit_left) PlaceTwips(imgEXIT, *l.exit_left, 30, 285, 285);
  // The GPI boxes stand left of the title.
  for (int k = 1; k <= kGpiBoxCount; ++k) {
    QCheckBox* box = chkGPI[static_cast<size_t>(k)];
    // Boxes 1 to 4 stand at 60, 360, 660 and 960. The rest are counted back from the split button
    // in steps of 400: with split_left at 6000 the last box stands at 5600 and the one before it
    // at 5200. They never go left of 1320, where the title begins, which also catches a layout
    // without split_left.
    const int left =
        k <= 4 ? 60 + 300 * (k - 1) : l.split_left.value_or(0) - 400 * (kGpiBoxCount - k + 1);
    PlaceTwips(box, k <= 4 ? left : std::max(left, 1320), 30, 390, 285);
  }
  picTitle->setVisible(l.browser_visible);
  Place(picTitle, l.top_strip);
  for (int i = 1; i <= 2; ++i) {
    const auto k = static_cast<size_t>(i);
    treeView[k]->setVisible(l.tree_visible[k]);
    gridSB[k]->setVisible(l.grid_visible[k]);
    VScroll[k]->setVisible(l.scroll_visible[k]);
    Place(treeView[k], l.trees[k]);
    Place(gridSB[k], l.grids[k]);
    Place(VScroll[k], l.scroll_bars[k]);
    // Must follow Place, since the row count is worked out from the grid's new height.
    UpdateVisibleRows(i);
  }
  picSplit->setVisible(l.browser_visible);
  Place(picSplit, l.splitter);
  // Lifted above its siblings so that the narrow bar stays visible and can be grabbed where it
  // meets the grids and trees.
  picSplit->raise();
  PlaceTwips(picRight, l.right_left, kTopStripTop, kRightColumnWidth, kRightColumnHeight);
}

void MediaListWindow::UpdateVisibleRows(int grid) {
  QTableView* view = gridSB[static_cast<size_t>(grid)];
  // At least 1, because it is the divisor below.
  const int row_height = std::max(view->verticalHeader()->defaultSectionSize(), 1);
  const int header = view->horizontalHeader()->sizeHint().height();
  // A view 300 pixels high with a header of 20, a frame of 1 and rows of 20 has 278 pixels for
  // rows: 13 whole rows, and 14 are reported.
  const int data_rows = (view->height() - header - 2 * view->frameWidth()) / row_height;
  player_->SetGridVisibleRows(grid, data_rows + 1);
}

void MediaListWindow::ShowGrid(int grid, bool take_focus) {
  if (grid < 1 || grid > 2) return;
  const auto k = static_cast<size_t>(grid);
  const mediadb::CatalogueGridState& state = player_->grid(grid);
  // Setting the bar and the current row emits the same signals as the operator's own actions; the
  // flag keeps them from going back to the player.
  filling_ = true;
  QScrollBar* bar = VScroll[k];
  // The range goes in before the value, because the bar would clamp a new value to its old range.
  bar->setRange(state.bar.minimum, state.bar.maximum);
  bar->setPageStep(state.bar.large_step);
  bar->setValue(state.bar.value);
  const int row = player_->SelectedGridRow(grid);
  // A row of 0, or one beyond the model, leaves the view's current row as it is.
  if (row >= 1 && row <= state.model.rowCount()) {
    gridSB[k]->selectionModel()->setCurrentIndex(
        state.model.index(row - 1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  filling_ = false;
  // A hidden grid is not given the focus; FocusGrid keeps the same rule.
  if (take_focus && gridSB[k]->isVisible()) gridSB[k]->setFocus();
}

void MediaListWindow::FocusGrid(int grid) {
  if (grid >= 1 && grid <= 2 && gridSB[static_cast<size_t>(grid)]->isVisible()) {
    gridSB[static_cast<size_t>(grid)]->setFocus();
  }
}

void MediaListWindow::PaintMeter(int panel, const std::vector<serverlink::MeterDrawOp>& ops) {
  if (panel >= 1 && panel <= kPanelCount)
    panels[static_cast<size_t>(panel)]->picMeter->DrawMeter(ops);
}

void MediaListWindow::FocusWindow() {
  // Inside the main window's MDI area the frame has to be activated; standing alone, the window
  // activates itself.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  } else {
    activateWindow();
  }
  setFocus();
}

void MediaListWindow::ShowSpeedMenu(int checked_item) {
  // The choice comes back through a callback, so it gets a Do of its own and the timers are
  // rearmed after it.
  foundation::PopUpShiftPlaySpeedMenu(
      this, checked_item, [this](int item) { Do([this, item] { player_->ChooseSpeed(item); }); });
}

void MediaListWindow::SetDragPicture(int picture) {
  // drag_source_ is the widget whose press came last, set by GridMouse and PanelEvent; before the
  // first such press there is nothing to mark.
  if (drag_source_) drag_source_->setProperty("drag_picture", picture);
}

void MediaListWindow::CloseWindow() {
  // Closes the MDI frame where there is one, so that no empty frame stays behind.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    sub->close();
  } else {
    close();
  }
}

// --- Frame -------------------------------------------------------------------------------------

void MediaListWindow::FitMainWindowClient() {
  // Stretches the frame over the MDI area's viewport. Without a frame, or before it has joined an
  // area, nothing happens.
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub == nullptr || sub->mdiArea() == nullptr) return;
  sub->setGeometry(sub->mdiArea()->viewport()->rect());
}

void MediaListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The player works out its layout in twips, so the pixel size is converted first.
  Do([this] { player_->Resize(mediadb::ToTwips(width()), mediadb::ToTwips(height())); });
}

void MediaListWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Do([this] { player_->Shown(); });
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub == nullptr || watching_frame_) return;
  // Set before the frame is touched: changing window flags hides the frame, and the show() at the
  // end can bring another showEvent, which must not set up and connect the frame a second time.
  watching_frame_ = true;
  // The window has no title bar of its own: its strip stands in for one.
  sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
  sub->setMinimumSize(minimumSize());
  FitMainWindowClient();
  // A maximised frame is put back to normal, through a shot of 0 ms so that the change of state
  // under way can finish first.
  connect(sub, &QMdiSubWindow::windowStateChanged, this,
          [this, sub](Qt::WindowStates, Qt::WindowStates now) {
            if (now & Qt::WindowMaximized) {
              foundation::SingleShot(s_.clock, 0, sub, [sub] { sub->showNormal(); });
            }
          });
  activation_.FollowFrame(sub);
  sub->show();
}

void MediaListWindow::SetActive(bool active) {
  // Repeated reports of the same state stop here, so the player sees changes alone.
  if (active == player_->active()) return;
  Do([this, active] {
    if (active) {
      player_->Activate();
    } else {
      player_->Deactivate();
    }
  });
}

void MediaListWindow::mousePressEvent(QMouseEvent* event) {
  // Form_Click: the window takes the main window's client size again.
  FitMainWindowClient();
  QWidget::mousePressEvent(event);
}

// --- Events ------------------------------------------------------------------------------------

int MediaListWindow::GridOf(QObject* watched) const {
  for (int g = 1; g <= 2; ++g) {
    // Mouse events go to the viewport while keys and focus go to the view itself, so both count as
    // the grid.
    if (watched == gridSB[static_cast<size_t>(g)] ||
        watched == gridSB[static_cast<size_t>(g)]->viewport()) {
      return g;
    }
  }
  return 0;
}

void MediaListWindow::StartClipDrag(QWidget* source) {
  // Cleared before exec, which runs its own event loop: a further mouse move must not start a
  // second drag.
  pending_drag_ = nullptr;
  auto* drag = new QDrag(source);
  drag->setMimeData(mediadb::CatalogueBrowserWindow::MakeClipMimeData(s_.views.dragged_clip()));
  drag->exec(Qt::CopyAction);
}

bool MediaListWindow::GridMouse(int grid, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  QTableView* view = gridSB[static_cast<size_t>(grid)];
  const QModelIndex index = view->indexAt(mouse->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A press below the last row selects nothing and is left to the view.
      if (!index.isValid()) return false;
      const int row = index.row() + 1;
      view->selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      bool drag = false;
      Do([&] {
        // Called even though the line above may already have selected the row through
        // currentRowChanged: that signal does not come when the pressed row was current before.
        player_->SelectGridRow(grid, row);
        drag = player_->PressGridRow(grid, row, foundation::ButtonMask(mouse->button()));
      });
      // The press just arms the drag; the first move with the left button held starts it, and a
      // release disarms it.
      if (drag) {
        drag_source_ = view;
        pending_drag_ = view;
      }
      // A right press is kept from the view, as the selection has already been made here; other
      // buttons go on to its usual handling.
      return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseMove:
      Do([this, grid] { player_->MoveOverGrid(grid); });
      if (pending_drag_ == view && (mouse->buttons() & Qt::LeftButton)) {
        StartClipDrag(view);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      pending_drag_ = nullptr;
      return false;
    case QEvent::MouseButtonDblClick:
      // A double click is taken from the view even outside the rows, but the player hears of it
      // for a valid row only.
      if (index.isValid()) Do([this, grid] { player_->DoubleClickRow(grid); });
      return true;
    default:
      return false;
  }
}

bool MediaListWindow::SplitterMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The fraction of a pixel is kept by multiplying after the conversion: at 15 twips a pixel, 4.5
  // pixels are 67.5 twips. The position counts from the splitter's own left edge.
  const double x = mediadb::ToTwips(1) * mouse->position().x();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Do([this, mouse, x] { player_->PressSplitter(mouse->button() == Qt::LeftButton, x); });
      return true;
    case QEvent::MouseMove:
      Do([this, mouse, x] { player_->MoveSplitter(mouse->buttons() & Qt::LeftButton, x); });
      return true;
    case QEvent::MouseButtonRelease:
      Do([this, x] { player_->ReleaseSplitter(x); });
      return true;
    default:
      return false;
  }
}

bool MediaListWindow::PanelEvent(MediaListPanel* panel, QObject* watched, QEvent* event) {
  const int n = panel->number();
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Both have to
      // be accepted, or Qt sends no drop.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasFormat(QLatin1String(mediadb::kDraggedClipMimeType))) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasFormat(QLatin1String(mediadb::kDraggedClipMimeType))) return false;
      drop->acceptProposedAction();
      // A drop on the Play button is told apart from one elsewhere on the panel; what it means is
      // left to the player.
      const bool on_play = watched == panel->buttons[static_cast<size_t>(PanelButton::kPlay)];
      Do([this, n, on_play] { player_->Drop(n, on_play); });
      return true;
    }
    case QEvent::MouseButtonPress: {
      const auto& family = panel->drag_family();
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr || std::find(family.begin(), family.end(), widget) == family.end()) {
        return false;
      }
      // Set before the player is asked, so that a SetDragPicture call made during BeginPanelDrag
      // finds the pressed widget.
      drag_source_ = widget;
      bool drag = false;
      Do([&] { drag = player_->BeginPanelDrag(n); });
      if (drag) pending_drag_ = widget;
      // The press is not consumed, so the control still gets it.
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The move must come from the widget that was pressed, with the left button still down.
      if (pending_drag_ == watched && (mouse->buttons() & Qt::LeftButton)) {
        StartClipDrag(pending_drag_);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      pending_drag_ = nullptr;
      return false;
    case QEvent::KeyRelease:
      // Reported after the release, when the field has already taken the key.
      if (watched == panel->txtCue) Do([this, n] { player_->CueKeyReleased(n); });
      return false;
    default:
      return false;
  }
}

bool MediaListWindow::KeyEvent(QObject* watched, QKeyEvent* key) {
  if (watched != focusWidget() && watched != this) return false;
  // A key the focused control leaves reaches the window as well: one press acts once.
  if (!key_arrival_.First(watched, key)) return false;
  const int code = MediaListVirtualKey(key->key(), key->modifiers());
  if (code == 0) return false;
  const int shift = serverlink::ShiftStateOf(key->modifiers());
  // Is 0 when the key did not come from a grid.
  int grid = GridOf(watched);
  bool consumed = false;
  Do([&] { consumed = player_->KeyDown(code, shift, grid); });
  // True stops the event here, so the focused control does not act on a key the player has used.
  return consumed;
}

bool MediaListWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filters are installed before the player exists and events still arrive while the window is
  // torn down; both times they pass straight through.
  if (!player_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    // A key the player leaves goes on through the checks below and then to its control.
    if (KeyEvent(watched, static_cast<QKeyEvent*>(event))) return true;
  }
  if (watched == picSplit) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return SplitterMouse(event);
      default:
        return QWidget::eventFilter(watched, event);
    }
  }
  if (const int grid = GridOf(watched); grid != 0) {
    QTableView* view = gridSB[static_cast<size_t>(grid)];
    // Mouse events are taken from the viewport; the same events on the view itself fall through,
    // so one press is handled once.
    if (watched == view->viewport()) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
          return GridMouse(grid, event);
        default:
          break;
      }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      const bool focused = event->type() == QEvent::FocusIn;
      // Keeps the focus state on the view as a property, written before the player is told.
      view->setProperty("Tag", focused ? QStringLiteral("1") : QStringLiteral("0"));
      Do([this, grid, focused] { player_->GridFocusChanged(grid, focused); });
    }
    return QWidget::eventFilter(watched, event);
  }
  for (int n = 1; n <= kPanelCount; ++n) {
    MediaListPanel* panel = panels[static_cast<size_t>(n)];
    // Tests for an ancestor, not just the parent, because the fast-cue controls lie a level
    // deeper, inside PicFastCue. A widget belongs to one panel, so the search ends at the first
    // match.
    if (watched == panel || (qobject_cast<QWidget*>(watched) != nullptr &&
                             panel->isAncestorOf(static_cast<QWidget*>(watched)))) {
      if (PanelEvent(panel, watched, event)) return true;
      break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace playout
