/*
 * Builds the window that edits two playlists and their banks, and repaints it from two sides. The
 * constructor lays out the widgets, creates the run engine, the key handler and the clock timers,
 * and only then registers the window as the engine's view, so that the engine's Show calls find
 * everything in place. Operator keys pass through the event filter to the key handler, while grid
 * clicks go straight to the engine. Four status timers poll the engine and the server link, and
 * they compare the colour last painted on a label with the wanted one instead of keeping separate
 * flags. Destruction first detaches the window from the engine.
 */
#include "console/playout/ui/package_builder_window.h"

#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTabBar>
#include <algorithm>

#include "console/foundation/clock_timer.h"
#include "console/foundation/loop_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"
#include "console/mediadb/catalogue_settings.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_grid_view.h"
#include "console/playout/media_list_layout.h"
#include "console/playout/package_status_look.h"
#include "console/playout/panel_shortcut_legend.h"
#include "console/playout/ui/media_list_panel.h"
#include "console/playout/ui/media_list_window.h"
#include "console/playout/ui/package_list_area_ui.h"
#include "console/playout/ui/package_panel_ui.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"

namespace playout {

namespace {

// The window's places are kept in twips, fifteen to a pixel.
// Rounded to the nearest pixel, so a column keeps the room its twips give it.
int Px(int twips) { return (twips >= 0 ? twips + 7 : twips - 7) / 15; }
// Px undoes this exactly, since Px(15n) is n. The other direction loses the remainder: Px(100) is
// 7, and 7 pixels are 105 twips again.
int ToTwips(int px) { return px * 15; }

// Both minimums are in twips and come to 267 by 133 pixels. The constructor and resizeEvent both
// apply them.
constexpr int kMinWidth = 4000;
constexpr int kMinHeight = 2000;
// This colour doubles as a state. WarningTick and ShowMarks take lblGenID painted in it as the
// sign that the panel is dark, and TallyTick takes it as the dark phase of the blink.
constexpr int kDimmed = 0x202020;
const QString kZeroTime = QStringLiteral("00:00:00;00");
// From here on the values are 0xRRGGBB, as PackageStyleColour expects, and not the reversed order
// that ColourOfBgr takes. 0x00FFFF is therefore cyan.
constexpr int kLive = 0x00FFFF;
constexpr int kLiveScale = 0x008080;
constexpr int kLiveTop = 0xC0C0C0;
constexpr int kWarning = 0xFF0000;
constexpr int kKeyLocked = 0xFF0000;
constexpr int kKeyFree = 0x004040;
// The start image shows its pressed picture for this long.
constexpr int kContButMs = 250;

// The colour tables keep Windows colour values (0x00BBGGRR).
QColor ColourOfBgr(std::int32_t bgr) {
  // The low byte is red: 0x0000FF gives red 255 with green and blue 0.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The style sheet is replaced whole, so anything else set on the label's sheet is lost. The colour
// also goes into the "fore" property, because ForeOf reads it from there and not from the sheet.
void SetFore(QLabel* label, std::int32_t rgb) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(PackageStyleColour(rgb)));
  label->setProperty("fore", rgb);
}

enum class Align { kLeftCentre, kCentre, kRightTop };
// The width is in twips, and SetColumns hides a column whose width is 0.
struct Column {
  int width;
  const char* header;
  Align align;
};

// The order is that of PackageGridRow's cells: ShowListGrid uses one index for the cell and for
// the alignment found here.
constexpr std::array<Column, kPackageGridColumns> kListColumns = {{
    {450, "Ctrl", Align::kLeftCentre},
    {500, "%", Align::kLeftCentre},
    {600, "Aud.", Align::kLeftCentre},
    {1900, "ID", Align::kLeftCentre},
    {950, "In", Align::kLeftCentre},
    {950, "Out", Align::kCentre},
    {950, "Duration", Align::kRightTop},
    {1100, "Total Dur.", Align::kCentre},
    {1925, "Description", Align::kLeftCentre},
    {450, "#", Align::kCentre},
}};

// The last column has no width and stays hidden, yet ShowBankGrid still fills its cells.
constexpr std::array<Column, 4> kBankColumns = {{
    {800, "Bank #", Align::kLeftCentre},
    {2000, "Description", Align::kLeftCentre},
    {1000, "Duration", Align::kCentre},
    {0, "Future", Align::kCentre},
}};

// Column widths of gridSB in twips; the headers are the catalogue's own.
constexpr std::array<int, mediadb::kCatalogueGridColumns> kCatalogueWidths = {
    2000, 2000, 1200, 1300, 1200, 1000, 1000, 1000, 1000, 1000, 1800, 1500,
    1500, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

// The left alignment leaves the switch for the final return, which also serves a value outside the
// enum.
Qt::Alignment ToQt(Align align) {
  switch (align) {
    case Align::kCentre:
      return Qt::AlignCenter;
    case Align::kRightTop:
      return Qt::AlignRight | Qt::AlignTop;
    case Align::kLeftCentre:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// The array's length sets the column count. The grid takes ownership of the header items made
// here.
template <std::size_t N>
void SetColumns(QTableWidget* grid, const std::array<Column, N>& columns) {
  grid->setColumnCount(static_cast<int>(N));
  for (int c = 0; c < static_cast<int>(N); ++c) {
    const Column& column = columns[static_cast<std::size_t>(c)];
    auto* header = new QTableWidgetItem(QString::fromLatin1(column.header));
    header->setTextAlignment(ToQt(column.align));
    grid->setHorizontalHeaderItem(c, header);
    grid->setColumnWidth(c, Px(column.width));
    grid->setColumnHidden(c, column.width == 0);
  }
}

QTableWidget* NewGrid(const QString& name, QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(name);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(18);
  // Without this the style's minimum section size could widen the narrow columns. 450 twips are
  // only 30 pixels.
  grid->horizontalHeader()->setMinimumSectionSize(0);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Time codes fill their 950-twip columns as they fill the catalogue's.
  mediadb::UseNarrowCellMargins(grid);
  return grid;
}

struct ButtonText {
  const char* caption;
  const char* tip;
};

// Entry 0 is a filler, so that button n of BuildListArea finds its text at index n. The same n is
// the command number PressShortcut passes to RunPackageCommand, so the order must not change.
// Buttons 11 and 16 have no caption.
constexpr std::array<ButtonText, kPackageListButtons + 1> kListButtons = {{
    {"", ""},
    {"Cue To Top", "Cue server to the top element of the Playlist."},
    {"Cue Select", "Cue server to the selected element of the Playlist."},
    {"Cue ID", "Cue server to the selected ID and freeze on EOM."},
    {"SubClip Select", ""},
    {"Move Up", "Move the selected element higher up the playlist."},
    {"Move Down", "Move the selected element lower down the playlist."},
    {"Delete Selected", "Delete the selected element."},
    {"Clear All", "Clear the Playlist."},
    {"Save To EDL", ""},
    {"Skip", ""},
    {"", ""},
    {"Mix To Next", "Mix to next clip now (must be in mixed mode with mix start transition)."},
    {"Bank Save >>", "Save the current Playlist into a new record in the Banks."},
    {"Save >> Clear",
     "Save the current Playlist into a new record in the Banks and then clear the Playlist."},
    {"Bank Update >>", "Updated the selected bank with the current Playlist."},
    {"", ""},
    {"Mute Select", "Mute selected ID only."},
    {"Off-Line", "Turn Playlist Off-Line."},
}};

// Indexed from 1 like the list buttons. Shortcuts 23 to 28 reach these commands as 1 to 6.
constexpr std::array<ButtonText, kPackageBankButtons + 1> kBankButtons = {{
    {"", ""},
    {"<< Append", "Add the elements of this bank to the end of the playlist."},
    {"<< Insert", "Insert the elements of this bank into the playlist at the selected position."},
    {"Clear << Load", "Clear the playlist and load in the selected bank."},
    {"Delete Selected", "Delete the selected bank."},
    {"Save To File", "Save all the bank elements to a file."},
    {"Load From File", "Load bank elements from a bank file."},
}};

foundation::ClickLabel* NewButton(const QString& name, const ButtonText& text, QWidget* parent) {
  auto* button = new foundation::ClickLabel(QString::fromLatin1(text.caption), parent);
  button->setObjectName(name);
  button->setAlignment(Qt::AlignCenter);
  button->setToolTip(QString::fromLatin1(text.tip));
  button->setFrameShape(QFrame::Panel);
  button->setFrameShadow(QFrame::Raised);
  button->setStyleSheet(QStringLiteral("background: #303848; color: #FFFFFF;"));
  return button;
}

// The fore colour a label was last given (SetFore), so the timers can tell the looks apart.
std::int32_t ForeOf(const QLabel* label) {
  // A label that never went through SetFore answers -1. No 0xRRGGBB colour is negative, so a
  // comparison with a wanted colour then fails and the label gets painted.
  return label->property("fore").isValid() ? label->property("fore").toInt() : -1;
}

void SetFill(QWidget* shape, std::int32_t rgb) {
  shape->setStyleSheet(QStringLiteral("background: %1;").arg(PackageStyleColour(rgb)));
  shape->setProperty("fill", rgb);
}

}  // namespace

// The values are indexes into StatusTimers::t, and the tick callback in the constructor switches
// on them. A new timer needs its place in both.
enum StatusTimer { kMainTimer, kWarningTimer, kProgTimer, kTallyTimer };

struct PackageBuilderWindow::StatusTimers {
  // The initialisers follow the order of StatusTimer: main 100, warning 500, progress 400, tally
  // 250.
  std::array<foundation::ClockTimer, 4> t{foundation::ClockTimer(100), foundation::ClockTimer(500),
                                          foundation::ClockTimer(400), foundation::ClockTimer(250)};
};

// Only the low 24 bits count, and they are padded to six digits: 0x00FFFF becomes "#00ffff".
// Without the padding the leading zeros would drop out and the style sheet would read another
// colour or none.
QString PackageStyleColour(std::int32_t rgb) {
  return QStringLiteral("#%1").arg(static_cast<unsigned>(rgb) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// The order matters. The Build methods create the widgets Load fills, the timers start once their
// driver exists, and the engine gets its view last. first_opening is held by reference, so the
// caller's flag must outlive the window.
PackageBuilderWindow::PackageBuilderWindow(PackageWindowServices& services, bool& first_opening,
                                           QWidget* parent)
    : QWidget(parent), s_(services), first_opening_(first_opening) {
  setObjectName(QStringLiteral("frmMultiPL"));
  setWindowTitle(QStringLiteral("frmMultiPL"));
  // Closing deletes the object, so the destructor, and Unload with it, runs on every close and no
  // caller may keep the pointer afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(Px(kMinWidth), Px(kMinHeight));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(24, 24, 28));
  palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
  setPalette(palette);
  BuildPanel();
  BuildTitleStrip();
  BuildListArea();
  BuildBankArea();
  BuildTabs();
  Load();
  // The knob callback looks up point_knob at each call, so a join that is empty now may be filled
  // in later.
  run_ = std::make_unique<PackageRunEngine>(PackageRunServices{
      s_.engine, s_.settings, s_.link, s_.commands, s_.clock, [this](int channel) {
        if (s_.joins.point_knob) s_.joins.point_knob(channel);
      }});
  // The driver asks the run engine when it is next due. StartEngine and StopEngine change that
  // time from outside a tick, which is why both call Rearm.
  run_driver_ = new foundation::ClockTimerDriver(
      s_.clock, [this] { return run_->NextDueMs(); }, [this] { run_->Tick(); }, this);
  cont_but_ = new foundation::LoopTimer(s_.clock, this);
  cont_but_->setObjectName(QStringLiteral("timeContBut"));
  // Single shot: each press of the start image restarts the wait, and the picture is put back
  // once, not periodically.
  cont_but_->setSingleShot(true);
  cont_but_->setInterval(kContButMs);
  connect(cont_but_, &foundation::LoopTimer::timeout, this, [this] {
    btStart->setProperty("picture", 0);
    btStart->setStyleSheet(QString());
  });
  PackageKeyJoins key_joins;
  // This join is taken over as it stands now. The lambdas further down look at the window or its
  // joins at the moment of the key.
  key_joins.check_privilege = s_.joins.check_privilege;
  // Read at each key: the Replay Banks area joins its typing timer after the window is built.
  key_joins.typing = [this] { return s_.joins.typing && s_.joins.typing(); };
  key_joins.channel_on_air = s_.joins.channel_on_air;
  key_joins.log = s_.joins.write_media_list_log;
  key_joins.open_search = s_.joins.open_search;
  key_joins.press_shortcut = [this](int n) { PressShortcut(n); };
  key_joins.cue_box_text = [this] { return txtCUE->text(); };
  key_joins.open_load_id = s_.joins.open_load_id;
  key_joins.loads = s_.joins.loads;
  key_joins.dragged_clip_id = s_.joins.dragged_clip_id;
  // Gives an empty pair when no row is current, or when the current row lies beyond the page's
  // rows. Without the second test a page filled with fewer rows than before would be read past its
  // end.
  key_joins.catalogue_selection = [this]() -> std::pair<QString, QString> {
    const QModelIndex current = gridSB->currentIndex();
    const mediadb::CataloguePage& page = catalogue_grid_.model.page();
    if (!current.isValid() || current.row() >= static_cast<int>(page.rows.size())) return {};
    const auto& cells = page.rows[static_cast<std::size_t>(current.row())].cells;
    return {cells[21], cells[0]};
  };
  key_joins.show_transport_picture = [this](int image, int picture) {
    foundation::ClickLabel* target = image == kTransportPlay ? btPlay : btStart;
    target->setProperty("picture", picture);
    target->setStyleSheet(QStringLiteral("background: #00C000; color: #000000;"));
    // timeContBut gives the start image its resting picture back; the play image keeps its
    // pressed picture until the tally repaints it.
    if (image == kTransportStart) cont_but_->start();
  };
  keys_ = std::make_unique<PackageKeys>(PackageKeyServices{
      s_.engine, s_.settings, s_.link, s_.commands, s_.tables, s_.dialogs, key_joins});
  // The timers must exist before the driver, whose first callback reads them for the next due
  // time.
  timers_ = std::make_unique<StatusTimers>();
  status_driver_ = new foundation::ClockTimerDriver(
      s_.clock, [this] { return foundation::NextDueOf(timers_->t); },
      [this] {
        // The index handed to the callback is the timer's place in the array, which is its
        // StatusTimer value.
        foundation::TickDueTimers(timers_->t, s_.clock.MonotonicMs(), [this](int timer) {
          switch (timer) {
            case kMainTimer:
              MainTick();
              break;
            case kWarningTimer:
              WarningTick();
              break;
            case kProgTimer:
              ProgressTick();
              break;
            case kTallyTimer:
              TallyTick();
              break;
            default:
              break;
          }
        });
      },
      this);
  // Needs both timers_ and status_driver_, so it cannot move above them.
  StartStatusTimers();
  // Every key reaches the window before the focused control.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The window filters its own events too, so a key that arrives while no child has the focus is
  // still handled. Widgets added after this point are not covered by the loop above and need a
  // filter of their own.
  installEventFilter(this);
  // From here on the engine may call the Show methods, StartEngine and StopEngine. They use the
  // widgets, run_ and run_driver_ without null tests, so these two calls come last.
  s_.engine.SetView(this);
  s_.engine.SetRunEngines(this);
}

// Handles three matters in turn: the splitter's mouse events, the focus passed between frames,
// tabs and grids, and the keys. Only the key case leaves the switch and goes on to the code below
// it.
bool PackageBuilderWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      if (watched == picSplit) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the splitter itself, not to the window. The three splitter
        // handlers rely on that.
        const int x = static_cast<int>(std::lround(mouse->position().x()));
        if (event->type() == QEvent::MouseButtonPress) {
          SplitterDown(mouse->button(), x);
        } else if (event->type() == QEvent::MouseMove) {
          SplitterMove(mouse->buttons(), x);
        } else if (mouse->button() == Qt::LeftButton) {
          SplitterUp(x);
        }
        // The splitter's mouse events end here and never reach the widget.
        return true;
      }
      // A click on an area's frame gives the focus to the area's main grid.
      if (event->type() == QEvent::MouseButtonPress) {
        // Entry 0 is empty so that the area numbers 1 to 4 of frameFocus and frameCaption serve as
        // indexes.
        const std::array<QWidget*, 5> grids = {nullptr, gridPL, gridBK, gridSB, gridBank};
        for (std::size_t area = 1; area <= 4; ++area) {
          if (watched == frameFocus[area] || watched == frameCaption[area]) {
            grids[area]->setFocus();
            break;
          }
        }
      }
      return QWidget::eventFilter(watched, event);
    case QEvent::FocusIn:
      if (watched == picSplit) {
        // The splitter lies on the frame of area 3, so its focus lights that frame. Losing the
        // focus paints area 0, which is no frame.
        s_.engine.PaintPackageFocus(3);
      } else if (watched == tabBottom || watched == tabBottom->tabBar()) {
        // The tab control passes the focus on to the grid of the tab it shows.
        if (tabBottom->currentIndex() == 0) {
          // The tab bar does not keep the focus: the Arkivo page gives it to the catalogue, the
          // other page to gridItem.
          gridSB->setFocus();
        } else {
          gridItem->setFocus();
        }
      }
      return QWidget::eventFilter(watched, event);
    case QEvent::FocusOut:
      if (watched == picSplit) s_.engine.PaintPackageFocus(0);
      return QWidget::eventFilter(watched, event);
    default:
      return QWidget::eventFilter(watched, event);
  }
  if (!keys_) return false;
  // Qt offers an unaccepted key to one parent after another, and the filter sits on those parents
  // as well. Only the focused control and the window itself are heard.
  if (watched != this && watched != focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A key the focused control leaves reaches the window as well: one press acts once.
  if (!key_arrival_.First(watched, key)) return false;
  // A held key acts once as a command, but its repeats still go to the focused control, so a held
  // arrow key keeps moving through a grid.
  if (key->isAutoRepeat()) return false;
  const int code = MediaListVirtualKey(key->key(), key->modifiers());
  // Code 0 means the key has no meaning for the handlers and stays with the control.
  if (code == 0) return false;
  // A true answer stops the key here. With false the focused control handles it as usual.
  return keys_->KeyDown(code, serverlink::ShiftStateOf(key->modifiers()));
}

// split_drag_x_ is both the last pointer place and the sign of a drag in progress, with
// kNoSplitDrag for none.
void PackageBuilderWindow::SplitterDown(Qt::MouseButton button, int x) {
  if (button == Qt::LeftButton) {
    picSplit->setStyleSheet(QStringLiteral("background: #FF0000;"));
    split_drag_x_ = x;
    return;
  }
  // Another button ends a drag as a release at that point would.
  if (split_drag_x_ != kNoSplitDrag) SplitterUp(x);
  split_drag_x_ = kNoSplitDrag;
}

void PackageBuilderWindow::SplitterMove(Qt::MouseButtons buttons, int x) {
  // Set even when no drag is on: mouse tracking delivers plain moves too, and SplitterUp takes the
  // cursor shape away.
  picSplit->setCursor(Qt::SizeHorCursor);
  if (!(buttons & Qt::LeftButton) || split_drag_x_ == kNoSplitDrag || x == split_drag_x_) return;
  // As x counts from the splitter's left edge, adding it brings that edge under the pointer. A
  // splitter at 200 with x = 5 goes to 205.
  picSplit->move(picSplit->x() + x, picSplit->y());
  split_drag_x_ = x;
}

// Turns the splitter's place into a tree width and leaves the rest to LayOut. With the splitter at
// 200 pixels, p is 3000; the tree starts at 6 pixels, or 90 twips, so its width becomes 2910
// twips, or 194 pixels.
void PackageBuilderWindow::SplitterUp(int x) {
  if (split_drag_x_ == kNoSplitDrag) return;
  // The release may come at a place no move reported, so the last step is made here.
  if (x != split_drag_x_) picSplit->move(picSplit->x() + x, picSplit->y());
  split_drag_x_ = kNoSplitDrag;
  picSplit->setStyleSheet(QString());
  const int p = ToTwips(picSplit->x());
  const int sw = ToTwips(width());
  int tree = 0;
  // At either edge the tree gets a fixed width, so 4 pixels remain of it at the left and it can be
  // pulled out again.
  if (p <= 60) {
    tree = 60;
  } else if (p >= sw - 60) {
    tree = sw - 60;
  } else {
    tree = p - ToTwips(treeView->x());
    // A splitter left of the tree's own start would give a width of zero or less. It counts as the
    // left edge.
    if (tree < 1) tree = 60;
  }
  treeView->resize(std::max(Px(tree), 1), treeView->height());
  picSplit->unsetCursor();
  // LayOut derives the places of splitter, grid and scroll bar from the tree's width alone, so the
  // tree must be resized first. The splitter's dragged position itself is not kept.
  LayOut();
  // Takes the focus off the splitter, whose FocusOut then clears the lit frame through the event
  // filter.
  gridSB->setFocus();
}

// Sorts a shortcut number into one of three kinds of command. Shortcut 3 adds an item with mark
// button 6, shortcut 18 runs list command 18, and shortcut 23 runs bank command 1.
void PackageBuilderWindow::PressShortcut(int n) {
  // The mark buttons of shortcuts 1..7, 29 and 30, by their button index.
  static constexpr std::array<int, kPackageShortcutCount + 1> kMarkButton = {
      -1, 1,  2,  6,  3,  4,  5,  0,  -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 7,  8};
  // Here 0 means no button, as list buttons count from 1. The mark table needs -1 for that,
  // because its button 0 is a real one, reached by shortcut 7.
  static constexpr std::array<int, kPackageShortcutCount + 1> kListButton = {
      0, 0,  0,  0,  0,  0,  0,  0, 1, 2, 3, 4, 5, 6, 7, 8,
      9, 10, 18, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0};
  // Both tables have kPackageShortcutCount + 1 entries, so this test keeps the index inside them.
  if (n < 1 || n > kPackageShortcutCount) return;
  const auto k = static_cast<std::size_t>(n);
  if (kMarkButton[k] >= 0) {
    s_.engine.AddItemFromMarks(kMarkButton[k]);
  } else if (kListButton[k] > 0) {
    s_.engine.RunPackageCommand(kListButton[k]);
  } else if (n >= 23 && n <= 28) {
    // The bank commands belong to the list area's object. While none is attached to the window the
    // shortcut does nothing.
    if (auto* area = findChild<PackageListAreaUi*>()) area->RunBankCommand(n - 22);
  }
}

PackageBuilderWindow::~PackageBuilderWindow() {
  // Comes first, so that the engine no longer holds the window as its view while the parts are
  // taken down.
  Unload();
  // The areas watch the window's widgets; they go while those widgets and this window are
  // whole, before the widgets' own teardown sends them events.
  const QObjectList children_now = children();
  // Runs over a copy, because deleting a child takes it out of children() and would upset a loop
  // over the list itself.
  for (QObject* child : children_now) {
    if (!child->isWidgetType()) delete child;
  }
}

// Places the controls from top to bottom in pixels, with y as the running edge. An added row
// pushes down whatever is placed after it, except the meter and its scale, which hang on rows_top.
void PackageBuilderWindow::BuildPanel() {
  int y = 6;
  for (int list = 1; list <= 2; ++list) {
    auto* label = new foundation::ClickLabel(QStringLiteral("Program Server %1").arg(list), this);
    label->setObjectName(QStringLiteral("lblProgPrev%1").arg(list));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(6 + (list - 1) * 152, y, 148, 22);
    label->setFrameShape(QFrame::Panel);
    lblProgPrev[static_cast<std::size_t>(list)] = label;
  }
  y += 28;
  cmbCH = new QComboBox(this);
  cmbCH->setObjectName(QStringLiteral("cmbCH1"));
  cmbCH->setGeometry(6, y, 222, 24);
  lblGenKL = new QLabel(QStringLiteral("Key Lock"), this);
  lblGenKL->setObjectName(QStringLiteral("lblGenKL1"));
  lblGenKL->setGeometry(234, y + 4, 52, 16);
  shKey = new QFrame(this);
  shKey->setObjectName(QStringLiteral("shKey1"));
  shKey->setFrameShape(QFrame::Box);
  shKey->setGeometry(290, y + 4, 16, 16);
  shKey->setAutoFillBackground(true);
  y += 28;
  lblTC = new QLabel(kZeroTime, this);
  lblTC->setObjectName(QStringLiteral("lblTC1"));
  lblTC->setAlignment(Qt::AlignCenter);
  lblTC->setGeometry(6, y, 300, 28);
  QFont big = lblTC->font();
  big.setPointSize(16);
  big.setBold(true);
  lblTC->setFont(big);
  y += 32;
  const int rows_top = y;
  // Writes through references to the member pointers and moves y on by 19. The name "ID1" yields a
  // caption lblGenID1 and a value lblID1.
  auto row = [this, &y](QLabel*& caption, QLabel*& value, const QString& name,
                        const QString& text) {
    caption = new QLabel(text, this);
    caption->setObjectName(QStringLiteral("lblGen") + name);
    caption->setGeometry(6, y, 88, 18);
    value = new QLabel(this);
    value->setObjectName(QStringLiteral("lbl") + name);
    value->setGeometry(94, y, 150, 18);
    y += 19;
  };
  row(lblGenID, lblID, QStringLiteral("ID1"), QStringLiteral("ID #:"));
  row(lblGenDes, lblDes, QStringLiteral("Des1"), QStringLiteral("Description:"));
  row(lblGenStID, lblStID, QStringLiteral("StID1"), QStringLiteral("Stacked ID:"));
  row(lblGenMarkIn, lblMarkIn, QStringLiteral("MarkIn1"), QStringLiteral("Mark In:"));
  row(lblGenMarkOut, lblMarkOut, QStringLiteral("MarkOut1"), QStringLiteral("Mark Out:"));
  row(lblGenSOM, lblSom, QStringLiteral("Som1"), QStringLiteral("S.O.M.:"));
  row(lblGenEOM, lblEom, QStringLiteral("Eom1"), QStringLiteral("E.O.M.:"));
  row(lblGenDur, lblDur, QStringLiteral("Dur1"), QStringLiteral("Duration:"));
  // Stands under the duration without a caption. The row helper is not used, so y stays and the
  // step of 22 below makes room for it.
  lblDurRem = new QLabel(this);
  lblDurRem->setObjectName(QStringLiteral("lblDurRem1"));
  lblDurRem->setGeometry(94, y, 150, 18);
  // The meter with its scale beside the captions.
  auto* meter = new TwipsPicture(kPanelMeter.width, kPanelMeter.height, this);
  meter->setObjectName(QStringLiteral("picMeter1"));
  meter->setGeometry(280, rows_top, Px(kPanelMeter.width), Px(kPanelMeter.height));
  // Kept as a plain widget pointer, but PaintMeter casts it back to TwipsPicture without a check.
  // No other kind of widget may be put here.
  picMeter = meter;
  static constexpr std::array<const char*, 7> kScale = {"0", "6", "10", "13", "16", "25", "50"};
  for (std::size_t i = 0; i < kScale.size(); ++i) {
    auto* mark = new QLabel(QString::fromLatin1(kScale[i]), this);
    mark->setObjectName(QStringLiteral("lblGenA%1").arg(QString::fromLatin1(kScale[i])));
    mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = mark->font();
    small.setPointSize(7);
    mark->setFont(small);
    mark->setGeometry(252, rows_top + static_cast<int>(i) * 18, 24, 14);
    lblGenA[i] = mark;
  }
  y += 22;
  // Made before the transport images so that it lies behind them. PaintLiveLook lowers it again
  // after showing them.
  imgBut = new QLabel(this);
  imgBut->setObjectName(QStringLiteral("imgBut1"));
  imgBut->setGeometry(6, y, 300, 26);
  imgBut->setFrameShape(QFrame::Panel);
  // Pairs each member pointer's address with its object name, so that the loop can fill the
  // members. The order must match kGlyphs, as one index picks both and sets the place from left to
  // right.
  const std::array<std::pair<foundation::ClickLabel**, const char*>, 8> transport = {{
      {&btStart, "btStart"},
      {&btPlRev, "btPlRev"},
      {&btFrRev, "btFrRev"},
      {&btPause, "btPause"},
      {&btPlay, "btPlay"},
      {&btFrFw, "btFrFw"},
      {&btEnd, "btEnd"},
      {&btStop, "btStop"},
  }};
  static constexpr std::array<const char*, 8> kGlyphs = {"|<<", "<",  "<|",  "||",
                                                         ">",   "|>", ">>|", "[ ]"};
  for (std::size_t i = 0; i < transport.size(); ++i) {
    auto* image = new foundation::ClickLabel(QString::fromLatin1(kGlyphs[i]), this);
    image->setObjectName(QString::fromLatin1(transport[i].second) + QStringLiteral("1"));
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(8 + static_cast<int>(i) * 37, y + 2, 35, 22);
    image->setFrameShape(QFrame::Panel);
    image->setFrameShadow(QFrame::Raised);
    *transport[i].first = image;
  }
  y += 30;
  auto* progress = new TwipsPicture(kPanelProgress.width, kPanelProgress.height, this);
  progress->setObjectName(QStringLiteral("picPROG1"));
  progress->setGeometry(6, y, Px(kPanelProgress.width), Px(kPanelProgress.height));
  // ProgressTick casts this back to TwipsPicture without a check, as PaintMeter does with the
  // meter.
  picPROG = progress;
  lblStack = new QLabel(QStringLiteral("STACK"), this);
  lblStack->setObjectName(QStringLiteral("lblStack1"));
  lblStack->setAlignment(Qt::AlignCenter);
  lblStack->setGeometry(200, y, 60, 16);
  lblStack->setStyleSheet(QStringLiteral("background: #FFFF00; color: #000000;"));
  // Lies on the progress bar and stays hidden until ShowTally reports a stack.
  lblStack->hide();
  y += 20;
  txtCUE = new QLabel(this);
  txtCUE->setObjectName(QStringLiteral("txtCUE1"));
  txtCUE->setGeometry(6, y, 300, 20);
  txtCUE->setFrameShape(QFrame::Box);
  y += 24;
  lblWARNING = new QLabel(QStringLiteral("NO COMMUNICATION"), this);
  lblWARNING->setObjectName(QStringLiteral("lblWARNING1"));
  lblWARNING->setAlignment(Qt::AlignCenter);
  lblWARNING->setGeometry(6, y, 300, 20);
  lblWARNING->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
  // Hidden until WarningTick finds the program channel off line.
  lblWARNING->hide();
}

void PackageBuilderWindow::BuildTitleStrip() {
  picTitle = new QWidget(this);
  picTitle->setObjectName(QStringLiteral("picTitle"));
  picTitle->setGeometry(Px(4650), Px(90), Px(14265), Px(705));
  picTitle->setAutoFillBackground(true);
  QPalette palette = picTitle->palette();
  palette.setColor(QPalette::Window, Qt::black);
  picTitle->setPalette(palette);
  // The labels are children of the strip, so x and y count from its corner, not from the window's.
  auto label = [this](const QString& name, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, picTitle);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 20);
    return l;
  };
  lblTopOnAir = label(QStringLiteral("lblTopOnAir"), QStringLiteral("ON-AIR"), 6, 2, 70);
  lblTopOnLine = label(QStringLiteral("lblTopOnLine"), QStringLiteral("ON-LINE"), 6, 24, 70);
  // The tally's dark phase until the channel is on air.
  SetFore(lblTopOnAir, kDimmed);
  const std::array<QString, 4> captions = {
      QStringLiteral("Total Remaining (Other List)"), QStringLiteral("Total Running Time"),
      QStringLiteral("Total Remaining"), QStringLiteral("Bank File Name")};
  // Index i ties a caption to its x and width, and the value labels below use the same entries to
  // stand under their captions. The order is not left to right: entry 0 stands at 360, entry 1 at
  // 80.
  const std::array<int, 4> x = {360, 80, 220, 540};
  const std::array<int, 4> w = {176, 136, 136, 220};
  for (std::size_t i = 0; i < 4; ++i) {
    lblTopLabel[i] = label(QStringLiteral("lblTopLabel%1").arg(i), captions[i], x[i], 2, w[i]);
  }
  lblTopDurRemOther = label(QStringLiteral("lblTopDurRemOther"), kZeroTime, x[0], 24, w[0]);
  lblTopRunTime = label(QStringLiteral("lblTopRunTime"), kZeroTime, x[1], 24, w[1]);
  lblTopDurRem = label(QStringLiteral("lblTopDurRem"), kZeroTime, x[2], 24, w[2]);
  lblTopFileName = label(QStringLiteral("lblTopFileName"), QString(), x[3], 24, w[3]);
  chkAuto = new QCheckBox(QStringLiteral("Auto Update"), picTitle);
  chkAuto->setObjectName(QStringLiteral("chkAuto"));
  chkAuto->setToolTip(
      QStringLiteral("When checked, this will auto save any change to the banks.  It will also "
                     "auto load if the file is updated."));
  chkAuto->setGeometry(780, 2, 150, 20);
  // toggled fires on a change made by code as well as on a click, so a later setChecked also
  // reaches the engine.
  connect(chkAuto, &QCheckBox::toggled, this, [this](bool on) { s_.engine.SetAutoUpdate(on); });
  chkMix = new QCheckBox(QStringLiteral("Mix Mode"), picTitle);
  chkMix->setObjectName(QStringLiteral("chkMix"));
  chkMix->setGeometry(780, 24, 150, 20);
  // The engine's state keeps the mode as -1 or 0, and Load compares with -1 exactly.
  connect(chkMix, &QCheckBox::toggled, this,
          [this](bool on) { s_.engine.state().MixMode = on ? -1 : 0; });
}

void PackageBuilderWindow::BuildListArea() {
  QWidget* frame = new QWidget(this);
  frame->setObjectName(QStringLiteral("frameFocus1"));
  frame->setGeometry(Px(4650), Px(870), Px(10035), Px(5265));
  frame->setAutoFillBackground(true);
  frameFocus[1] = frame;
  frameCaption[1] = new QLabel(QStringLiteral("Playlist"), frame);
  frameCaption[1]->setObjectName(QStringLiteral("lblFrame1"));
  frameCaption[1]->setGeometry(6, 0, 400, 14);
  gridPL = NewGrid(QStringLiteral("gridPL"), frame);
  gridPL->setGeometry(Px(90), Px(210), Px(9825), Px(3435));
  // Grid rows count from 0, the engine's from 1. filling_ shuts out the changes ShowListGrid
  // itself causes, and a row of -1, sent when there is no current cell, is dropped.
  connect(gridPL, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!filling_ && row >= 0) s_.engine.SetListGridRow(row + 1);
  });
  const int top = Px(210) + Px(3435) + 6;
  // Six buttons with five gaps of 4 pixels share the grid's width: 655 pixels give (655 - 20) / 6
  // = 105 each. Button 8 lands in column 1 of the second line.
  const int w = (Px(9825) - 5 * 4) / 6;
  for (int n = 1; n <= kPackageListButtons; ++n) {
    auto* button = NewButton(QStringLiteral("lblPLBut%1").arg(n),
                             kListButtons[static_cast<std::size_t>(n)], frame);
    const int col = (n - 1) % 6;
    const int line = (n - 1) / 6;
    button->setGeometry(Px(90) + col * (w + 4), top + line * 32, w, 28);
    lblPLBut[static_cast<std::size_t>(n)] = button;
  }
}

void PackageBuilderWindow::BuildBankArea() {
  QWidget* frame = new QWidget(this);
  frame->setObjectName(QStringLiteral("frameFocus2"));
  frame->setGeometry(Px(14760), Px(870), Px(4155), Px(5265));
  frame->setAutoFillBackground(true);
  frameFocus[2] = frame;
  frameCaption[2] = new QLabel(QStringLiteral("Playlist Banks"), frame);
  frameCaption[2]->setObjectName(QStringLiteral("lblFrame2"));
  frameCaption[2]->setGeometry(6, 0, 200, 14);
  gridBK = NewGrid(QStringLiteral("gridBK"), frame);
  gridBK->setGeometry(Px(90), Px(210), Px(3945), Px(3435));
  // The same guards as for the list grid, with ShowBankGrid as the code that fills.
  connect(gridBK, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!filling_ && row >= 0) s_.engine.SetBankGridRow(row + 1);
  });
  const int top = Px(210) + Px(3435) + 6;
  // Two buttons and one gap fit the grid's 263 pixels: (263 - 4) / 2 = 129.
  const int w = (Px(3945) - 4) / 2;
  for (int n = 1; n <= kPackageBankButtons; ++n) {
    auto* button = NewButton(QStringLiteral("lblBKBut%1").arg(n),
                             kBankButtons[static_cast<std::size_t>(n)], frame);
    button->setGeometry(Px(90) + ((n - 1) % 2) * (w + 4), top + ((n - 1) / 2) * 32, w, 28);
    lblBKBut[static_cast<std::size_t>(n)] = button;
  }
}

// Makes both tab pages as the frames of areas 3 and 4. Heights of 200 or 100 given here are
// provisional, as LayOut sets the real ones once the window has its size.
void PackageBuilderWindow::BuildTabs() {
  tabBottom = new QTabWidget(this);
  tabBottom->setObjectName(QStringLiteral("tabBottom"));
  tabBottom->setGeometry(Px(90), Px(6180), Px(16365), Px(6195));
  // The tabs read as the frames' captions do: white on the unfocused frames' #404040.
  QPalette tabs = tabBottom->tabBar()->palette();
  for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window}) {
    tabs.setColor(role, QColor(0x40, 0x40, 0x40));
  }
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
    tabs.setColor(role, QColor(0xFF, 0xFF, 0xFF));
  }
  tabBottom->tabBar()->setPalette(tabs);
  // Made without a parent, as addTab hands the page to the tab control, which then owns it.
  auto* arkivo = new QWidget;
  frameFocus[3] = arkivo;
  arkivo->setObjectName(QStringLiteral("frameFocus3"));
  frameCaption[3] = new QLabel(QString::fromUtf16(mediadb::kPackageBuilderTitle), arkivo);
  frameCaption[3]->setObjectName(QStringLiteral("lblFrame3"));
  frameCaption[3]->setGeometry(6, 0, 600, 14);
  treeView = new QTreeWidget(arkivo);
  treeView->setObjectName(QStringLiteral("treeView"));
  treeView->setHeaderHidden(true);
  treeView->setGeometry(Px(90), Px(240), Px(2700), 200);
  picSplit = new QWidget(arkivo);
  picSplit->setObjectName(QStringLiteral("picSplit"));
  picSplit->setCursor(Qt::SizeHorCursor);
  // Without a focus policy the splitter would get no focus events, and the event filter could not
  // light its frame.
  picSplit->setFocusPolicy(Qt::ClickFocus);
  // Lets the red background that SplitterDown sets in the style sheet be painted on a bare widget.
  picSplit->setAttribute(Qt::WA_StyledBackground);
  // Moves arrive even with no button down, which SplitterMove uses to set the cursor shape.
  picSplit->setMouseTracking(true);
  gridSB = new QTableView(arkivo);
  gridSB->setObjectName(QStringLiteral("gridSB"));
  gridSB->verticalHeader()->hide();
  gridSB->verticalHeader()->setDefaultSectionSize(18);
  gridSB->horizontalHeader()->setMinimumSectionSize(0);
  gridSB->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridSB->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model is part of catalogue_grid_, and a view does not take ownership of its model.
  gridSB->setModel(&catalogue_grid_.model);
  // The view's own bar stays off because VScroll stands beside the grid in its place.
  gridSB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  VScroll = new QScrollBar(Qt::Vertical, arkivo);
  VScroll->setObjectName(QStringLiteral("VScroll"));
  // Only the width counts: LayOut keeps it, 17 pixels, and replaces the height.
  VScroll->resize(Px(255), 100);
  tabBottom->addTab(arkivo, QStringLiteral("Arkivo"));
  auto* replay = new QWidget;
  frameFocus[4] = replay;
  replay->setObjectName(QStringLiteral("frameFocus4"));
  frameCaption[4] = new QLabel(QStringLiteral("Replay Banks"), replay);
  frameCaption[4]->setObjectName(QStringLiteral("lblFrame4"));
  frameCaption[4]->setGeometry(6, 0, 200, 14);
  gridBank = NewGrid(QStringLiteral("gridBank"), replay);
  gridItem = NewGrid(QStringLiteral("gridItem"), replay);
  gridBank->setGeometry(Px(90), Px(240), Px(6900), 200);
  gridItem->setGeometry(Px(90 + 6900 + 90), Px(240), Px(6900), 200);
  tabBottom->addTab(replay, QStringLiteral("Replay Banks"));
}

// Brings the engine's per-list state and the widgets to their start values. It runs before the
// window becomes the engine's view, so the widgets are written directly.
void PackageBuilderWindow::Load() {
  PackageBuilder& e = s_.engine;
  lblTopFileName->setText(e.bank_file_path());
  e.state().OnLine[1] = 0;
  e.state().OnLine[2] = 0;
  PanelMarks& marks = e.marks();
  // Slot 0 of the mark arrays is not used, as the lists are numbered 1 and 2.
  for (int list = 1; list <= 2; ++list) {
    marks.InText[static_cast<std::size_t>(list)] = kZeroTime;
    marks.OutText[static_cast<std::size_t>(list)] = kZeroTime;
    marks.InTaken[static_cast<std::size_t>(list)] = 0;
    marks.OutTaken[static_cast<std::size_t>(list)] = 0;
  }
  SetColumns(gridPL, kListColumns);
  SetColumns(gridBK, kBankColumns);
  // An absent join counts as false, so the window also works without it.
  const bool extended = s_.joins.extended_id_mode && s_.joins.extended_id_mode();
  const mediadb::CatalogueGridSettings grid_settings =
      mediadb::CatalogueGridSettingsFrom(s_.settings, extended);
  catalogue_grid_.model.set_settings(grid_settings);
  const bool long_ids = s_.joins.long_id_mode && s_.joins.long_id_mode();
  for (int c = 0; c < mediadb::kCatalogueGridColumns; ++c) {
    int width = kCatalogueWidths[static_cast<std::size_t>(c)];
    // Long IDs need the codec and user columns.
    if (long_ids && c == 15) width = 1500;
    // Outside long-ID mode these columns keep their table width of 0 and are hidden below.
    if (long_ids && c >= 16 && c <= 20) width = 2000;
    gridSB->setColumnWidth(c, Px(width));
    gridSB->setColumnHidden(c, width == 0);
  }
  split_drag_x_ = kNoSplitDrag;
  // LayOut sets the splitter over the tree's right edge: a tree of 180 pixels from 6 ends at 186,
  // and the splitter takes 184 and 185. Under the tree it could not be grasped.
  picSplit->raise();
  // The window starts dark. The first WarningTick that finds a program channel lights it.
  PaintDimLook();
  tabBottom->setCurrentIndex(0);
  if (s_.settings.MultiPointSettings.BootMix) {
    e.state().MixMode = -1;
    // Fires the box's toggled handler, which writes the same -1 into the mode once more.
    chkMix->setChecked(true);
  }
  // The box follows the mode however it was set.
  chkMix->setChecked(e.state().MixMode == -1);
}

// The look of a list without a program channel. It puts kDimmed on lblGenID, which is what
// WarningTick and ShowMarks test, so that label must stay among those painted here.
void PackageBuilderWindow::PaintDimLook() {
  for (QLabel* l : {lblTC, lblGenID, lblID, lblGenDes, lblDes, lblGenStID, lblStID, lblGenMarkIn,
                    lblMarkIn, lblGenMarkOut, lblMarkOut, lblGenSOM, lblSom, lblGenEOM, lblEom,
                    lblGenDur, lblDur, lblDurRem, lblGenKL}) {
    SetFore(l, kDimmed);
  }
  for (QLabel* l : lblGenA) SetFore(l, kDimmed);
  SetFill(shKey, kDimmed);
  // The casts give the list one element type, since imgBut is a different class from the transport
  // images.
  for (QWidget* image : {static_cast<QWidget*>(imgBut), static_cast<QWidget*>(btStart),
                         static_cast<QWidget*>(btPlRev), static_cast<QWidget*>(btFrRev),
                         static_cast<QWidget*>(btPause), static_cast<QWidget*>(btFrFw),
                         static_cast<QWidget*>(btPlay), static_cast<QWidget*>(btEnd),
                         static_cast<QWidget*>(btStop)}) {
    image->hide();
  }
  lblID->clear();
  lblDes->clear();
  lblStID->clear();
  for (QLabel* l :
       {lblSom, lblEom, lblDur, lblDurRem, lblTopRunTime, lblTopDurRem, lblTopDurRemOther}) {
    l->setText(kZeroTime);
  }
  picMeter->hide();
  picPROG->hide();
  lblStack->hide();
  for (QLabel* l : lblTopLabel) SetFore(l, kDimmed);
  for (QLabel* l : {lblTopRunTime, lblTopDurRem, lblTopDurRemOther, lblTopFileName}) {
    SetFore(l, kDimmed);
  }
  chkAuto->hide();
  chkMix->hide();
  dimmed_ = true;
}

// Lights what PaintDimLook darkened, apart from the mark labels, the on-air and on-line labels and
// the stack sign. The marks follow in the same WarningTick, which sees that their colour is still
// the dark one.
void PackageBuilderWindow::PaintLiveLook() {
  const auto id_colour = static_cast<std::int32_t>(s_.settings.OtherColors[1]);
  // OtherColors keeps Windows colour values; the labels take #RRGGBB.
  const std::int32_t id_rgb =
      ((id_colour & 0xFF) << 16) | (id_colour & 0xFF00) | ((id_colour >> 16) & 0xFF);
  SetFore(lblTC, kLive);
  SetFore(lblGenID, id_rgb);
  SetFore(lblID, id_rgb);
  for (QLabel* l : {lblGenDes, lblDes, lblGenStID, lblStID, lblGenSOM, lblSom, lblGenEOM, lblEom,
                    lblGenDur, lblDur, lblDurRem, lblGenKL}) {
    SetFore(l, kLive);
  }
  for (QLabel* l : lblGenA) SetFore(l, kLiveScale);
  for (QWidget* image : {static_cast<QWidget*>(imgBut), static_cast<QWidget*>(btStart),
                         static_cast<QWidget*>(btPlRev), static_cast<QWidget*>(btFrRev),
                         static_cast<QWidget*>(btPause), static_cast<QWidget*>(btFrFw),
                         static_cast<QWidget*>(btPlay), static_cast<QWidget*>(btEnd),
                         static_cast<QWidget*>(btStop)}) {
    image->show();
  }
  // Puts the backing behind the transport images, which would otherwise be at risk of lying under
  // it.
  imgBut->lower();
  picMeter->show();
  picPROG->show();
  for (QLabel* l : lblTopLabel) SetFore(l, kLiveTop);
  for (QLabel* l : {lblTopRunTime, lblTopDurRem, lblTopDurRemOther, lblTopFileName}) {
    SetFore(l, kLiveTop);
  }
  chkAuto->show();
  chkMix->show();
  dimmed_ = false;
}

void PackageBuilderWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The start work waits for a clock event of its own, so the window is shown first. It belongs to
  // the first showing only.
  if (starting_) {
    foundation::SingleShot(s_.clock, 1, this, [this] { FinishStarting(); });
  }
  activation_.OpenOverArea();
}

void PackageBuilderWindow::FinishStarting() {
  // A second showing before the first shot ran leaves two shots waiting. The later one ends here.
  if (!starting_) return;
  StartTick();
}

void PackageBuilderWindow::StartTick() {
  setWindowTitle(QStringLiteral("Package Builder"));
  filling_ = true;
  // An entry's index is the channel number, with "Disabled" at 0. ShowProgramChoice and
  // ProgressTick pass a channel straight to setCurrentIndex, so nothing may be put between the
  // entries.
  cmbCH->clear();
  cmbCH->addItem(QStringLiteral("Disabled"));
  for (int channel = 1; channel <= foundation::kServerChannelCount; ++channel) {
    cmbCH->addItem(s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].Label);
  }
  filling_ = false;
  // The flag is the caller's, so a later window that gets the same flag does not go through this
  // again and leaves PackageProgramList alone.
  if (first_opening_) {
    first_opening_ = false;
    s_.bindings.PackageProgramList = 2;
  }
  // The engine repaints through the view here, so the channel box must already hold its entries.
  s_.engine.RefreshPackageBuilder();
  starting_ = false;
}

void PackageBuilderWindow::SetActive(bool active) {
  // The same state reported twice would otherwise log and move the knob again.
  if (active == active_) return;
  active_ = active;
  const PackageWindowJoins& j = s_.joins;
  if (active) {
    if (j.show_search_label) j.show_search_label(true);
    // The flag is -1 for open and 0 for closed. Losing the activation does not reset it: only
    // Unload does, so it tells an open window, not an active one.
    s_.builder_open = -1;
    s_.bindings.PackageWindowOpen = true;
    if (j.show_focus_menu) j.show_focus_menu(true);
    if (j.clear_knob_target_window) j.clear_knob_target_window();
    const int channel = s_.engine.ProgramChannel(s_.engine.CurrentList());
    // The knob is pointed only when the current list has a channel. 0 stands for none.
    if (channel > 0 && j.select_knob_device) j.select_knob_device(1, channel);
    if (j.write_media_list_log) {
      j.write_media_list_log(0, QStringLiteral("MultiPoint PlayList Form Active"));
    }
    return;
  }
  if (j.show_focus_menu) j.show_focus_menu(false);
  catalogue_grid_.focus_marker = false;
  if (j.show_knob_idle_banner) j.show_knob_idle_banner();
  if (j.write_media_list_log) {
    j.write_media_list_log(0, QStringLiteral("MultiPoint PlayList Form Deactive"));
  }
}

// Undoes what opening and activation set outside this window. The destructor calls it, so no
// widget work belongs here.
void PackageBuilderWindow::Unload() {
  const PackageWindowJoins& j = s_.joins;
  // The engine lets go of the window before its state is cleared below, so that no change calls
  // back into a window on its way out.
  s_.engine.SetView(nullptr);
  s_.engine.SetRunEngines(nullptr);
  // Nothing goes to the servers: a list on line simply stops being run.
  if (j.clear_catalogue_search) j.clear_catalogue_search();
  if (j.show_search_label) j.show_search_label(false);
  // If the window was already inactive, SetActive has hidden the menu before.
  if (active_ && j.show_focus_menu) j.show_focus_menu(false);
  active_ = false;
  s_.builder_open = 0;
  s_.bindings.PackageWindowOpen = false;
  s_.engine.state().OnLine[1] = 0;
  s_.engine.state().OnLine[2] = 0;
  s_.bindings.PackageProgramChannel.fill(0);
  if (j.write_media_list_log) {
    j.write_media_list_log(0, QStringLiteral("MultiPoint PlayList Form Unloaded"));
  }
}

void PackageBuilderWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() < Px(kMinWidth) || height() < Px(kMinHeight)) {
    // This resize brings a further resizeEvent with an allowed size, and that one does the layout,
    // hence the return.
    resize(std::max(width(), Px(kMinWidth)), std::max(height(), Px(kMinHeight)));
    return;
  }
  LayOut();
}

// The tab control follows the window; the tree keeps its width, the catalogue grid takes the
// rest beside it, and the replay grids take the common height. Places are worked in twips.
void PackageBuilderWindow::LayOut() {
  // Traced for 1280 pixels: w is 19200, the title strip gets 14400 twips or 960 pixels, and the
  // tab control 18900 twips or 1260 pixels.
  const int w = ToTwips(width());
  const int h = ToTwips(height());
  picTitle->resize(std::max(Px(w - 4800), 0), picTitle->height());
  const int tab_w = w - 300;
  const int tab_h = h - 6800;
  // In a small window the differences go below zero, so the sizes stop at 0.
  tabBottom->resize(std::max(Px(tab_w), 0), std::max(Px(tab_h), 0));
  // The tab pages are the two frames; the tab control sizes them to its client area.
  const QWidget* page = tabBottom->currentWidget();
  const int frame_w = page != nullptr ? ToTwips(page->width()) : tab_w - 450;
  const int frame_h = page != nullptr ? ToTwips(page->height()) : tab_h - 120;
  // The height common to tree, splitter, grids and scroll bar: the frame less the 240 twips above
  // them and 150 below.
  const int g = std::max(frame_h - 390, 0);
  treeView->setGeometry(Px(90), Px(240), treeView->width(), Px(g));
  // A tree of 180 pixels is 2700 twips, which gives s = 2759 or pixel 184. The splitter is 2
  // pixels wide, and the grid starts at 2790 twips or pixel 186, right beside it.
  const int s = ToTwips(treeView->width()) + 60 - 1;
  picSplit->setGeometry(Px(s), Px(240), Px(30), Px(g));
  const int l = s + 30 + 1;
  const int cw = frame_w - l - 360;
  gridSB->setGeometry(Px(l), Px(240), cw >= 1 ? Px(cw) : 0, Px(g));
  // Reads the width the grid has just been given, so the scroll bar must be placed after the grid.
  const int v = ToTwips(gridSB->width()) + l + 1;
  VScroll->setGeometry(Px(v), Px(240), VScroll->width(), Px(g));
  // The replay banks' own grid widgets, once they stand in the page, lay themselves out.
  if (gridBank->parentWidget() == frameFocus[4]) {
    gridBank->setGeometry(gridBank->x(), Px(240), gridBank->width(), Px(g));
    const int iw = tab_w - 7500;
    gridItem->setGeometry(gridItem->x(), Px(240), iw > 0 ? Px(iw) : gridItem->width(), Px(g));
  }
  // 18 is the row height set for gridSB in BuildTabs, and the two must stay equal. A height of 360
  // pixels gives 20 rows. At least one row counts, however low the window is.
  catalogue_grid_.visible_rows = std::clamp(Px(g) / 18, 1, mediadb::kCatalogueMaxDataRows + 1);
  // An empty catalogue, or none joined, is not read again on every resize.
  if (s_.joins.catalogue_record_count && s_.joins.catalogue_record_count() > 0) {
    RefreshCatalogueGrid(true);
  }
}

// Fills the model from the current catalogue view, then selects and focuses. Whether the grid
// takes the focus is FillMediaGrid's decision: focus_request only asks for it.
void PackageBuilderWindow::RefreshCatalogueGrid(bool focus_request) {
  const bool extended = s_.joins.extended_id_mode && s_.joins.extended_id_mode();
  const bool take_focus =
      mediadb::FillMediaGrid(s_.catalogue, s_.views.state(), catalogue_grid_, 3, focus_request,
                             mediadb::CatalogueGridSettingsFrom(s_.settings, extended),
                             mediadb::CatalogueDateFromWallClock(s_.clock.WallClock()));
  const int row = catalogue_grid_.model.page().current_row;
  // The page counts its current row from 1, the view from 0. With a value below 1 the selection is
  // left alone.
  if (row >= 1) gridSB->selectRow(row - 1);
  if (take_focus) gridSB->setFocus();
}

void PackageBuilderWindow::SetCatalogueTitle(const QString& title) {
  frameCaption[3]->setText(title);
}

void PackageBuilderWindow::ShowListGrid(const std::vector<PackageGridRow>& rows, int current_row) {
  // Changing the rows and selecting one both fire currentCellChanged. Without the flag the handler
  // would write those passing rows into the engine as if the operator had chosen them.
  filling_ = true;
  gridPL->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const PackageGridRow& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < kPackageGridColumns; ++c) {
      auto* item = new QTableWidgetItem(row.cells[static_cast<std::size_t>(c)]);
      item->setTextAlignment(ToQt(kListColumns[static_cast<std::size_t>(c)].align));
      item->setForeground(ColourOfBgr(row.fore));
      item->setBackground(ColourOfBgr(row.back));
      // The row's data number travels on the first cell only, so a reader must ask column 0.
      if (c == 0) item->setData(Qt::UserRole, row.row_data);
      // The table owns the item and deletes the one that stood there before, so a refill leaks
      // nothing.
      gridPL->setItem(r, c, item);
    }
  }
  // current_row counts from 1. A value outside the rows, such as 0 or any value for an empty list,
  // selects nothing.
  if (current_row >= 1 && current_row <= gridPL->rowCount()) gridPL->selectRow(current_row - 1);
  filling_ = false;
}

void PackageBuilderWindow::ShowBankGrid(const std::vector<BankGridRow>& rows, int current_row) {
  // Guards the engine's bank row for the same reason as in ShowListGrid.
  filling_ = true;
  gridBK->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const BankGridRow& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(row.cells[static_cast<std::size_t>(c)]);
      item->setTextAlignment(ToQt(kBankColumns[static_cast<std::size_t>(c)].align));
      // A row whose first cell is blank gets no data number, so it can be told from a row that has
      // one.
      if (c == 0 && !row.cells[0].isEmpty()) item->setData(Qt::UserRole, row.row_data);
      gridBK->setItem(r, c, item);
    }
  }
  if (current_row >= 1 && current_row <= gridBK->rowCount()) gridBK->selectRow(current_row - 1);
  filling_ = false;
}

void PackageBuilderWindow::ShowRunTime(const QString& text) { lblTopRunTime->setText(text); }

void PackageBuilderWindow::ShowRemaining(bool other_list, const QString& text,
                                         std::int32_t colour) {
  QLabel* label = other_list ? lblTopDurRemOther : lblTopDurRem;
  label->setText(text);
  // A negative colour means that only the text changes.
  if (colour >= 0) SetFore(label, colour);
}

void PackageBuilderWindow::ShowOnLine(std::int32_t colour) { SetFore(lblTopOnLine, colour); }

void PackageBuilderWindow::ShowMarks(const PackageMarkLabels& marks) {
  // The texts are written even while the panel is dark, so the right ones are there when it lights
  // up.
  lblMarkIn->setText(marks.in_text);
  lblMarkOut->setText(marks.out_text);
  // The dimmed panel keeps its marks dark until the warning timer lights it.
  if (ForeOf(lblGenID) == kDimmed) return;
  SetFore(lblMarkIn, marks.in_colour);
  SetFore(lblGenMarkIn, marks.in_colour);
  SetFore(lblMarkOut, marks.out_colour);
  SetFore(lblGenMarkOut, marks.out_colour);
}

void PackageBuilderWindow::ShowListCaption(const QString& caption) {
  frameCaption[1]->setText(caption);
}

void PackageBuilderWindow::ShowCueBox(const QString& text) { txtCUE->setText(text); }

void PackageBuilderWindow::ShowFocus(const std::array<FrameColours, 5>& frames) {
  for (std::size_t area = 1; area <= 4; ++area) {
    // An area whose frame is not made is passed over. Entry 0 of both arrays is unused.
    if (frameFocus[area] == nullptr) continue;
    QPalette palette = frameFocus[area]->palette();
    // The value is read as 0xRRGGBB, as in PackageStyleColour, and not in the reversed order of
    // the list grid's cell colours.
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(frames[area].back)));
    frameFocus[area]->setPalette(palette);
    frameFocus[area]->setAutoFillBackground(true);
    frameCaption[area]->setStyleSheet(
        QStringLiteral("color: %1;").arg(PackageStyleColour(frames[area].caption)));
  }
}

void PackageBuilderWindow::ShowProgramChoice(int current_list, int channel) {
  for (int list = 1; list <= 2; ++list) {
    lblProgPrev[static_cast<std::size_t>(list)]->setStyleSheet(
        list == current_list ? QStringLiteral("background: #FFFF00; color: #000000;")
                             : QStringLiteral("background: #404040; color: #A0A0A0;"));
  }
  filling_ = true;
  // Channel 0 selects "Disabled". A channel beyond the entries, as before StartTick has filled the
  // box, leaves the choice as it is.
  if (channel >= 0 && channel < cmbCH->count()) cmbCH->setCurrentIndex(channel);
  filling_ = false;
  // The tips name the keys of the channel now shown.
  UpdateTransportKeyTips();
  // The live and dim looks are the warning timer's.
}

void PackageBuilderWindow::ShowTally(const PackageTally& tally) {
  btStop->setProperty("picture", tally.stop_picture);
  btPlay->setProperty("picture", tally.play_picture);
  btPause->setProperty("picture", tally.pause_picture);
  // The pressed pictures of the tally light their images.
  for (foundation::ClickLabel* image : {btStop, btPlay, btPause}) {
    const int picture = image->property("picture").toInt();
    // One test serves the three images: each of these numbers counts as unlit on whichever image
    // it appears.
    const bool lit = picture != 47 && picture != 35 && picture != 31;
    image->setStyleSheet(lit ? QStringLiteral("background: #00C000; color: #000000;") : QString());
  }
  lblStack->setVisible(tally.stack_shown);
}

void PackageBuilderWindow::PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) {
  static_cast<TwipsPicture*>(picMeter)->DrawMeter(ops);
}

// The areas own their buttons and the timers that put them back.
void PackageBuilderWindow::FlashPanelButton(int mode, int picture) {
  // Looks only among the window's direct children. With no panel object attached the flash is
  // dropped.
  if (auto* panel = findChild<PackagePanelUi*>(QString(), Qt::FindDirectChildrenOnly)) {
    panel->FlashMarkButton(mode, picture);
  }
}

void PackageBuilderWindow::FlashListButton(int command, int picture) {
  if (auto* area = findChild<PackageListAreaUi*>(QString(), Qt::FindDirectChildrenOnly)) {
    area->FlashListButton(command, picture);
  }
}

void PackageBuilderWindow::StartStatusTimers() {
  // One reading of the clock starts the three timers, so their due times count from the same
  // moment. The tally timer stays off until MainTick starts it.
  const std::int64_t now = s_.clock.MonotonicMs();
  for (StatusTimer t : {kMainTimer, kWarningTimer, kProgTimer}) {
    timers_->t[static_cast<std::size_t>(t)].Start(now);
  }
  // The driver waits for the due time it last computed, so it has to be told when a timer is
  // started outside its own tick.
  status_driver_->Rearm();
}

bool PackageBuilderWindow::tally_running() const { return timers_->t[kTallyTimer].Enabled(); }

// Only starts the on-air blinking. TallyTick ends it, which lets the blink finish on its dark
// phase.
void PackageBuilderWindow::MainTick() {
  const int ch = s_.engine.ProgramChannel(s_.engine.CurrentList());
  if (ch < 1 || !s_.joins.channel_on_air || !s_.joins.channel_on_air(ch)) return;
  // Restarting a running timer at every main tick, which comes more often than the tally, would
  // keep pushing its due time away.
  if (!timers_->t[kTallyTimer].Enabled()) {
    timers_->t[kTallyTimer].Start(s_.clock.MonotonicMs());
    status_driver_->Rearm();
  }
}

void PackageBuilderWindow::TallyTick() {
  std::int32_t lit = 0xFF0000;
  if (s_.joins.on_air_colour) {
    const std::int32_t bgr = s_.joins.on_air_colour();
    // Swaps the outer bytes, as the colour comes in as 0x00BBGGRR: 0x0000FF turns into 0xFF0000,
    // and the green byte stays in place.
    lit = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  }
  // The phase is read back from the label. If the on-air colour changes during the lit phase, the
  // comparison fails and the new colour is shown first, then the dark.
  const std::int32_t next = ForeOf(lblTopOnAir) == lit ? kDimmed : lit;
  SetFore(lblTopOnAir, next);
  // A channel that leaves the air during the dark phase still gets one lit tick. The timer stops
  // at the next one, when next is kDimmed.
  const int ch = s_.engine.ProgramChannel(s_.engine.CurrentList());
  const bool on_air = ch >= 1 && s_.joins.channel_on_air && s_.joins.channel_on_air(ch);
  // The blinking ends on the dark phase.
  if (!on_air && next == kDimmed) timers_->t[kTallyTimer].Stop();
}

// Brings the panel into line with the current list and its channel. Colours are compared before
// painting, so a tick with no change sets no style sheets.
void PackageBuilderWindow::WarningTick() {
  PackageBuilder& e = s_.engine;
  const int list = e.CurrentList();
  const int ch = e.ProgramChannel(list);
  if (ch < 1) {
    // True only on the first tick after the channel went away: PaintDimLook sets this very colour,
    // so the list is taken off line once and not at every tick.
    if (ForeOf(lblGenID) != kDimmed) {
      e.TakeListOffLine(list);
      PaintDimLook();
    }
  } else {
    const auto id_colour = static_cast<std::int32_t>(s_.settings.OtherColors[1]);
    const std::int32_t id_rgb =
        ((id_colour & 0xFF) << 16) | (id_colour & 0xFF00) | ((id_colour >> 16) & 0xFF);
    // Also holds when the ID colour in the settings changes while the panel is lit, so a new
    // colour shows at the next tick.
    if (ForeOf(lblGenID) != id_rgb) PaintLiveLook();
    const std::int32_t tc = RemainingTimeWarns(s_.link.Link(ch).RemainingTime) ? kWarning : kLive;
    if (ForeOf(lblTC) != tc) SetFore(lblTC, tc);
    const PanelMarks& marks = e.marks();
    const auto k = static_cast<std::size_t>(list);
    // A taken mark is stored as -1, and its caption and value turn red together. The caption's
    // colour alone is tested, so the two must always be set as a pair.
    const std::int32_t in = marks.InTaken[k] == -1 ? kWarning : kLive;
    if (ForeOf(lblGenMarkIn) != in) {
      SetFore(lblGenMarkIn, in);
      SetFore(lblMarkIn, in);
    }
    const std::int32_t out = marks.OutTaken[k] == -1 ? kWarning : kLive;
    if (ForeOf(lblGenMarkOut) != out) {
      SetFore(lblGenMarkOut, out);
      SetFore(lblMarkOut, out);
    }
    // The text is looked up by channel, not by list. Without the loads table the field is emptied.
    const QString stacked = s_.joins.loads != nullptr
                                ? s_.joins.loads->stack_id_text[static_cast<std::size_t>(ch)]
                                : QString();
    if (lblStID->text() != stacked) lblStID->setText(stacked);
  }
  // "NO COMMUNICATION" blinks while the program channel is off line.
  if (ch >= 1 && s_.link.Link(ch).Online == 0) {
    // isVisibleTo asks whether the label would show if the window did. isVisible would be false
    // whenever the window is hidden, and the toggle would stop alternating.
    lblWARNING->setVisible(!lblWARNING->isVisibleTo(this));
  } else if (lblWARNING->isVisibleTo(this)) {
    lblWARNING->hide();
  }
}

void PackageBuilderWindow::ProgressTick() {
  const int ch = s_.engine.ProgramChannel(s_.engine.CurrentList());
  // With no channel the bar is drawn at 0, which clears what the last channel left.
  const int percent = ch >= 1 ? PackageProgressPercent(s_.link, ch, s_.settings.IsPal) : 0;
  progress_lit_ = serverlink::ProgressLitCount(percent);
  static_cast<TwipsPicture*>(picPROG)->DrawProgress(ProgressStrokes(progress_lit_));
  // The rest runs once after the channel labels changed, since refilling the box at every tick
  // would disturb an operator choosing from it.
  if (!labels_changed_) return;
  labels_changed_ = false;
  filling_ = true;
  cmbCH->clear();
  cmbCH->addItem(QStringLiteral("Disabled"));
  for (int channel = 1; channel <= foundation::kServerChannelCount; ++channel) {
    cmbCH->addItem(s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].Label);
  }
  // clear() dropped the choice, so it is put back from the engine's channel while filling_ still
  // marks the change as the window's own.
  if (ch >= 0 && ch < cmbCH->count()) cmbCH->setCurrentIndex(ch);
  filling_ = false;
  const bool locked =
      ch >= 1 && s_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].KeyLock != 0;
  SetFill(shKey, locked ? kKeyLocked : kKeyFree);
}

// Plays a string of braced key names into one area's grid. "{DOWN}+{TAB}" sends Down and then, as
// the plus adds Shift to the next key only, the back-tab key.
void PackageBuilderWindow::TypeIntoArea(int area, const QString& keys) {
  const std::array<QWidget*, 5> grids = {nullptr, gridPL, gridBK, gridSB, gridBank};
  // This test comes before the lookup, as entry 0 is null and an index above 4 lies outside the
  // array.
  if (area < 1 || area > 4) return;
  QWidget* target = grids[static_cast<std::size_t>(area)];
  static const QHash<QString, int> kNames = {
      {QStringLiteral("DOWN"), Qt::Key_Down},     {QStringLiteral("UP"), Qt::Key_Up},
      {QStringLiteral("TAB"), Qt::Key_Tab},       {QStringLiteral("INSERT"), Qt::Key_Insert},
      {QStringLiteral("ENTER"), Qt::Key_Return},  {QStringLiteral("DEL"), Qt::Key_Delete},
      {QStringLiteral("DELETE"), Qt::Key_Delete}, {QStringLiteral("HOME"), Qt::Key_Home},
      {QStringLiteral("END"), Qt::Key_End}};
  qsizetype at = 0;
  while (at < keys.size()) {
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (keys[at] == u'+') {
      modifiers = Qt::ShiftModifier;
      ++at;
    }
    // Text outside braces, or a plus at the very end, stops the playing. The keys sent before it
    // stand.
    if (at >= keys.size() || keys[at] != u'{') return;
    const qsizetype end = keys.indexOf(u'}', at);
    if (end < 0) return;
    // The name is matched in capitals, so "{down}" works too. An unknown name gives 0 and is
    // skipped, and the keys after it are still sent.
    const int key = kNames.value(keys.mid(at + 1, end - at - 1).toUpper(), 0);
    at = end + 1;
    if (key == 0) continue;
    // Shift+Tab arrives as the back-tab key, as from the keyboard.
    const int sent = key == Qt::Key_Tab && modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : key;
    QKeyEvent press(QEvent::KeyPress, sent, modifiers);
    // sendEvent delivers at once, so an event on the stack is enough. Filters on the grid see it
    // like a typed key: a focused grid's key goes to the key handler first, while the window
    // ignores it for a grid without the focus.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, sent, modifiers);
    QCoreApplication::sendEvent(target, &release);
  }
}

void PackageBuilderWindow::UpdateTransportKeyTips() {
  const int ch = s_.engine.ProgramChannel(s_.engine.CurrentList());
  // Without a channel there is no key to name, and the tips of the last channel must not stay.
  if (ch < 1) {
    btPlay->setToolTip(QString());
    btStart->setToolTip(QString());
    return;
  }
  const foundation::ServerChannelSettings& cs =
      s_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)];
  btPlay->setToolTip(PlayButtonLegend(cs.RollKey));
  btStart->setToolTip(StartButtonLegend(cs.CueKey));
}

void PackageBuilderWindow::StartEngine(int list, bool mix) {
  run_->StartEngine(list, mix);
  // The driver may be waiting for a later time, or for none. Without this the newly started list
  // would get its first tick too late.
  run_driver_->Rearm();
}

void PackageBuilderWindow::StopEngine(int list, bool mix) {
  run_->StopEngine(list, mix);
  // Lets the driver drop a due time that belonged to the stopped list.
  run_driver_->Rearm();
}

void PackageBuilderWindow::FocusListGrid() { gridPL->setFocus(); }

void PackageBuilderWindow::RestartBankFileWatch() {
  // The watch belongs to the list area, so without one there is nothing to restart.
  if (auto* area = findChild<PackageListAreaUi*>()) area->RestartBankFileWatch();
}

}  // namespace playout
