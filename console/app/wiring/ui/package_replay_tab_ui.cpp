/*
 * Builds the controls of the replay tab on the package window's page 4 and connects them to the
 * tab's logic. Clicks, grid choices and box events go to the PackageReplayTab or to the package
 * engine, and the logic answers through the Show methods, which set picture numbers and frame
 * shadows. While it lives, the object puts its own grids in the window's two grid pointers and
 * gives the placeholders back when it is destroyed. Controls must exist before titles, lists or
 * pictures are set.
 */
#include "console/app/wiring/ui/package_replay_tab_ui.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "console/app/wiring/ui/package_replay_station.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/ui/click_label.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/ui/replay_bank_grids_widget.h"

namespace playout {

namespace {

// The button row takes y 16 to 38, so with a gap of 6 the grids start at 44.
constexpr int kRowHeight = 22;
constexpr int kTopRow = 16;

// The picture is kept as a number in a property of the label; no image is loaded here. A null
// label is ignored.
void ShowPicture(foundation::ClickLabel* label, int picture) {
  if (label == nullptr) return;
  label->setProperty("picture", picture);
}

}  // namespace

// The window becomes the parent object, which ties the tab's life to the window and lets it be
// found among the window's children.
PackageReplayTabUi::PackageReplayTabUi(PackageBuilderWindow& window, PackageReplayServices services,
                                       std::unique_ptr<PackageReplayStation> station)
    : QObject(&window),
      window_(window),
      station_(std::move(station)),
      engine_(services.engine),
      check_privilege_(services.check_privilege) {
  setObjectName(QStringLiteral("PackageReplayTab"));
  // Clock and settings are taken out before services is moved into the tab, because both are
  // needed further down.
  const platform::Clock& clock = services.clock;
  const foundation::SettingsStore& settings = services.settings;
  // The tab logic gets references to the station and to this object, so both have to stay alive as
  // long as it does.
  tab_ = std::make_unique<PackageReplayTab>(std::move(services), *station_, *this);
  BuildControls();
  TitleUserFields(settings);
  for (int n = 0; n <= 4; ++n) {
    foundation::ClickLabel* b = imgPlButChange[static_cast<std::size_t>(n)];
    b->setText(n == 0 ? QStringLiteral("Local")
                      : settings.ReplaySettings.RemoteNames[static_cast<std::size_t>(n)]);
  }
  // One driver serves the tab's timers: it asks for the next due time and calls Tick.
  driver_ = new foundation::ClockTimerDriver(
      clock, [this] { return tab_->NextDueMs(); }, [this] { tab_->Tick(); }, this);
  // When the logic sets or stops a timer, the driver has to ask again, otherwise it would go on
  // waiting for the old due time.
  tab_->timers_changed = [this] { driver_->Rearm(); };
  // The window's load shows this console's banks from bank 1.
  station_->SetUpBankGrids();
  station_->FillBankGrid(0, 1);
  ShowSourcePictures(ReplaySourcePictures(0));
  ShowConnect(false);
  ShowCuePicture(1, kCuePicture);
  ShowCuePicture(2, kCuePlayPicture);
  ShowSubClipPicture(kSubClipPicture);
}

PackageReplayTabUi::~PackageReplayTabUi() {
  // The grids widget draws the station's model: when the tab goes before the window's page, the
  // widget goes with it.
  closing_ = true;
  // The page owns the widget and may have deleted it already; the guarded pointer is then null and
  // deleting it does nothing.
  delete grids_alive_.data();
  // While the window is closing its placeholders are gone already, and nothing is given back.
  if (placeholder_bank_ && placeholder_item_) {
    // Without this the window would be left with pointers to the grids just deleted.
    window_.gridBank = placeholder_bank_;
    window_.gridItem = placeholder_item_;
  }
}

// Lays out the button row from left to right, then the grids below it, and installs the event
// filters last, when the widgets they watch exist.
void PackageReplayTabUi::BuildControls() {
  QWidget* page = window_.frameFocus[4];
  // The shell's placeholders give way to the replay module's grid widgets.
  window_.gridBank->hide();
  window_.gridItem->hide();
  // x is the left edge of the next control and moves on by width plus 4. The five source buttons
  // start at 6 and take 74 each, so Connect stands at 376 and the first cue button at 376 + 74 +
  // 12 = 462.
  int x = 6;
  auto button = [&](const QString& name, const QString& caption, int width) {
    auto* b = new foundation::ClickLabel(caption, page);
    b->setObjectName(name);
    b->setFrameShape(QFrame::Panel);
    b->setAlignment(Qt::AlignCenter);
    b->setGeometry(x, kTopRow, width, kRowHeight);
    b->show();
    x += width + 4;
    return b;
  };
  for (int n = 0; n <= 4; ++n) {
    foundation::ClickLabel* b = button(QStringLiteral("imgPlButChange%1").arg(n), QString(), 70);
    connect(b, &foundation::ClickLabel::Clicked, this, [this, n] {
      engine_.PaintPackageFocus(4);
      tab_->ChooseReplaySource(n);
    });
    imgPlButChange[static_cast<std::size_t>(n)] = b;
  }
  cmdConnect = new QPushButton(QStringLiteral("Connect"), page);
  cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
  cmdConnect->setGeometry(x, kTopRow, 70, kRowHeight);
  x += 74;
  connect(cmdConnect, &QPushButton::clicked, this, [this] { tab_->ConnectReplayPeer(); });
  x += 12;
  for (int k = 1; k <= 2; ++k) {
    foundation::ClickLabel* b =
        button(QStringLiteral("imgBankCue%1").arg(k),
               k == 1 ? QStringLiteral("Cue") : QStringLiteral("Cue && Play"), 80);
    connect(b, &foundation::ClickLabel::Clicked, this, [this, k] { tab_->CueReplayClip(k); });
    imgBankCue[static_cast<std::size_t>(k)] = b;
  }
  x += 12;
  for (int i = 0; i < 2; ++i) {
    // Mode 11 appends and mode 12 inserts. The mode names the label and picks its slot in the
    // window's array, while the tab's own array counts from 0.
    const int mode = 11 + i;
    foundation::ClickLabel* b =
        button(QStringLiteral("lblZyrkBut%1").arg(mode),
               i == 0 ? QStringLiteral("Append >>") : QStringLiteral("Insert >>"), 90);
    connect(b, &foundation::ClickLabel::Clicked, this, [this, mode] { Press(mode); });
    // A double click runs the same command as a click.
    connect(b, &foundation::ClickLabel::DoubleClicked, this, [this, mode] { Press(mode); });
    lblZyrkBut[static_cast<std::size_t>(i)] = b;
    // Lit and put back with the panel's mark buttons.
    window_.lblZyrkBut[static_cast<std::size_t>(mode)] = b;
  }
  x += 12;
  imgSubClip = button(QStringLiteral("imgSubClip"), QStringLiteral("Fast Subclips:"), 110);
  connect(imgSubClip, &foundation::ClickLabel::Clicked, this, [this] {
    engine_.PaintPackageFocus(4);
    tab_->MakeFastSubClip();
  });

  grids = new replay::ui::ReplayBankGridsWidget(station_->grids(), page);
  grids_alive_ = grids;
  // Leaves a margin of 6 on the left, right and bottom: 44 + (height - 50) ends at height - 6. The
  // minimum of 200 by 100 keeps the size positive on a page that is still tiny.
  grids->setGeometry(6, kTopRow + kRowHeight + 6, std::max(page->width() - 12, 200),
                     std::max(page->height() - kTopRow - kRowHeight - 12, 100));
  grids->show();
  gridBank = grids->bank_grid();
  gridItem = grids->clip_grid();
  // The window's focus routing reaches the area's grids through its own names for them; the
  // shell's placeholders come back if the area goes before the window.
  placeholder_bank_ = window_.gridBank;
  placeholder_item_ = window_.gridItem;
  // The window's pointers may be replaced only after both placeholders are saved above, since the
  // destructor restores from those copies.
  window_.gridBank = gridBank;
  window_.gridItem = gridItem;
  connect(grids, &replay::ui::ReplayBankGridsWidget::BankCellChosen, this,
          [this] { tab_->BankChanged(); });
  connect(grids, &replay::ui::ReplayBankGridsWidget::ClipCellsChosen, this,
          [this] { tab_->ClipChanged(); });

  page->installEventFilter(this);
  QList<QWidget*> watched = {gridBank, gridItem, grids->sub_id(), grids->sub_description(),
                             grids->agency()};
  for (int n = 1; n <= 4; ++n) watched << grids->field(n);
  for (QWidget* w : watched) w->installEventFilter(this);
  // Item views receive mouse events on their viewport, while focus and keys arrive at the view
  // itself, so both are watched.
  gridBank->viewport()->installEventFilter(this);
  gridItem->viewport()->installEventFilter(this);
  // Without tracking, Qt reports mouse moves only while a button is held, and the tool tips would
  // not follow the pointer.
  gridItem->viewport()->setMouseTracking(true);
  gridBank->viewport()->setMouseTracking(true);
  // The window's key handling sees every key of the area first, as it does its own controls',
  // except what is typed into the sub-clip boxes: that is text, not shortcuts.
  for (QWidget* w : page->findChildren<QWidget*>()) {
    bool typed = false;
    // The walk up to the page also catches parts inside a box, such as a combo box's inner editor,
    // which is not a sub-clip box itself but has one as its parent.
    for (QObject* o = w; o != nullptr && o != page; o = o->parent())
      typed = typed || IsSubClipBox(o);
    if (!typed) w->installEventFilter(&window_);
  }
}

// Rearranges the layout made by the grids widget, so it depends on the boxes' grid layout being at
// row 1, column 0 of the outer one. If it is not found there, the titles are still created but not
// placed.
void PackageReplayTabUi::TitleUserFields(const foundation::SettingsStore& settings) {
  // The grids widget lines its boxes up as ID, Description / Agency, the four fields; the fields
  // take their titles to their left, two pairs beside the agency and two below it.
  auto* outer = qobject_cast<QGridLayout*>(grids->layout());
  QLayoutItem* item = outer != nullptr ? outer->itemAtPosition(1, 0) : nullptr;
  auto* boxes = item != nullptr ? qobject_cast<QGridLayout*>(item->layout()) : nullptr;
  for (int n = 1; n <= 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    QComboBox* box = grids->field(n);
    auto* title = new QLabel(settings.UserFieldTitles[i], grids);
    title->setObjectName(QStringLiteral("lblLANGFIELD%1").arg(n));
    title->setBuddy(box);
    lblLANGFIELD[i] = title;
    if (boxes == nullptr) continue;
    boxes->removeWidget(box);
    const int row = n <= 2 ? 1 : 2;
    // Each field takes a title column and the box column after it. Fields 1 and 2 go to row 1 with
    // titles in columns 2 and 4; fields 3 and 4 go to row 2 with titles in columns 0 and 2.
    const int column = n <= 2 ? 2 * n : 2 * (n - 3);
    boxes->addWidget(title, row, column);
    boxes->addWidget(box, row, column + 1);
  }
  // The boxes of a row share its width.
  if (boxes != nullptr) {
    // Columns 1, 3 and 5 hold the boxes; the title columns get no stretch.
    for (int column : {1, 3, 5}) boxes->setColumnStretch(column, 1);
  }
}

// Replaces the lists of the agency and field boxes. fields is read from index 1 to 4, and an empty
// list leaves its box with nothing to offer.
void PackageReplayTabUi::FillSubClipLists(const QStringList& agencies,
                                          const std::array<QStringList, 5>& fields) {
  grids->agency()->clear();
  grids->agency()->addItems(agencies);
  for (int n = 1; n <= 4; ++n) {
    grids->field(n)->clear();
    grids->field(n)->addItems(fields[static_cast<std::size_t>(n)]);
  }
  // The boxes keep showing the selected clip angle's values.
  tab_->ClipChanged();
}

// Shared by the Append and Insert buttons. A refused check returns before the list, the painted
// focus or the keyboard focus changes; with no check set, the press goes through.
void PackageReplayTabUi::Press(int mode) {
  // A click that changes the list passes the operator's privilege once.
  if (check_privilege_ && !check_privilege_()) return;
  engine_.AddItemFromMarks(mode);
  engine_.PaintPackageFocus(4);
  FocusClipGrid();
}

bool PackageReplayTabUi::IsSubClipBox(QObject* watched) const {
  if (watched == grids->sub_id() || watched == grids->sub_description() ||
      watched == grids->agency()) {
    return true;
  }
  for (int n = 1; n <= 4; ++n) {
    if (watched == grids->field(n)) return true;
  }
  return false;
}

// Watches the page, the sub-clip boxes, the grids and their viewports. Events are passed on after
// being noted, except Enter in the clip grid, which is consumed.
bool PackageReplayTabUi::eventFilter(QObject* watched, QEvent* event) {
  // The grids' own teardown still sends events to the watched boxes inside them.
  if (closing_) return false;
  // The grids are placed by hand, not by a layout of the page, so a resize has to repeat the
  // geometry set in BuildControls.
  if (watched == window_.frameFocus[4] && event->type() == QEvent::Resize) {
    QWidget* page = window_.frameFocus[4];
    grids->setGeometry(6, kTopRow + kRowHeight + 6, std::max(page->width() - 12, 200),
                       std::max(page->height() - kTopRow - kRowHeight - 12, 100));
    return false;
  }
  if (IsSubClipBox(watched)) {
    switch (event->type()) {
      case QEvent::FocusIn:
        // Entering a box marks area 4 as the focused one and counts as a touch, as a key press
        // does; leaving it is reported separately.
        engine_.PaintPackageFocus(4);
        tab_->SubClipBoxTouched();
        break;
      case QEvent::KeyPress:
        tab_->SubClipBoxTouched();
        break;
      case QEvent::FocusOut:
        tab_->SubClipBoxLeft();
        break;
      default:
        break;
    }
    return false;
  }
  if (watched == gridBank || watched == gridItem) {
    if (event->type() == QEvent::FocusIn) engine_.PaintPackageFocus(4);
    if (watched == gridItem && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return and the keypad's Enter use the Append button's mode. Returning true keeps the
        // table from handling the key as well.
        engine_.AddItemFromMarks(11);
        return true;
      }
    }
    return false;
  }
  if (watched == gridItem->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const QModelIndex at =
          gridItem->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Table rows count from 0 and ClipToolTip's from 1, so the first row asks for row 1; the
      // column is passed unchanged. Off the cells the tip is cleared.
      gridItem->setToolTip(at.isValid() ? tab_->ClipToolTip(at.row() + 1, at.column()) : QString());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // Selecting a cell that is partly out of view can scroll the table sideways; the release
      // brings it back to the left edge.
      gridItem->horizontalScrollBar()->setValue(0);
    }
    return false;
  }
  if (watched == gridBank->viewport() && event->type() == QEvent::MouseMove) {
    const QModelIndex at =
        gridBank->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // A valid index may still have no item, in which case the tip is emptied.
    const QTableWidgetItem* item = at.isValid() ? gridBank->item(at.row(), at.column()) : nullptr;
    gridBank->setToolTip(item != nullptr ? item->text() : QString());
    return false;
  }
  return false;
}

// pictures is indexed like the buttons, with 0 for the local console and 1 to 4 for the remotes.
void PackageReplayTabUi::ShowSourcePictures(const std::array<int, 5>& pictures) {
  for (int n = 0; n <= 4; ++n) {
    foundation::ClickLabel* b = imgPlButChange[static_cast<std::size_t>(n)];
    const int picture = pictures[static_cast<std::size_t>(n)];
    ShowPicture(b, picture);
    // The chosen source's picture is its pressed one.
    const bool chosen = n == 0 ? picture == 76 : picture == 38 + n;
    b->setFrameShadow(chosen ? QFrame::Sunken : QFrame::Raised);
  }
}

void PackageReplayTabUi::ShowConnect(bool visible) { cmdConnect->setVisible(visible); }

// Buttons are numbered 1 and 2, and other numbers are ignored, which also keeps the unused slot 0
// from being reached.
void PackageReplayTabUi::ShowCuePicture(int button, int picture) {
  if (button < 1 || button > 2) return;
  foundation::ClickLabel* b = imgBankCue[static_cast<std::size_t>(button)];
  ShowPicture(b, picture);
  b->setFrameShadow(picture == kCuePressedPicture || picture == kCuePlayPressedPicture
                        ? QFrame::Sunken
                        : QFrame::Raised);
}

void PackageReplayTabUi::ShowSubClipPicture(int picture) {
  ShowPicture(imgSubClip, picture);
  imgSubClip->setFrameShadow(picture == kSubClipPressedPicture ? QFrame::Sunken : QFrame::Raised);
}

// Two labels get new text, but four turn red, so the marks and the labels that go with them change
// colour together.
void PackageReplayTabUi::ShowCuedMarks(const QString& in, const QString& out) {
  window_.lblMarkIn->setText(in);
  window_.lblMarkOut->setText(out);
  for (QLabel* l :
       {window_.lblMarkIn, window_.lblGenMarkIn, window_.lblMarkOut, window_.lblGenMarkOut}) {
    l->setStyleSheet(QStringLiteral("color: #ff0000;"));
  }
}

// The tab has no play control of its own, so the picture number goes out as a signal.
void PackageReplayTabUi::ShowPlayPicture(int picture) { emit PanelPlayPicture(picture); }

void PackageReplayTabUi::FocusClipGrid() { gridItem->setFocus(); }

// Reads what the boxes show at the moment of the call, without trimming or checking. Field n goes
// to index n, and index 0 is not filled.
PackageSubClipBoxes PackageReplayTabUi::SubClipBoxes() const {
  PackageSubClipBoxes b;
  b.sub_id = grids->sub_id()->text();
  b.description = grids->sub_description()->text();
  b.agency = grids->agency()->currentText();
  for (int n = 1; n <= 4; ++n)
    b.fields[static_cast<std::size_t>(n)] = grids->field(n)->currentText();
  return b;
}

}  // namespace playout
