/*
 * Builds the viewer's window from twip coordinates and passes its events to ViewerWindowLogic,
 * which calls back through the ViewerWindowUi methods. The constructor makes the widgets first,
 * then the logic, then the menus, and StateChanged relies on all three. Menu actions, grid
 * callbacks and wheel turns end in logic calls; StateChanged then copies the logic's state into
 * labels and check marks. Lengths are twips towards the logic and pixels towards Qt, so both
 * resizing and window placement convert in each direction. With a timer driver, Rearm follows the
 * steps here that may move the next due time.
 */
#include "viewer/ui/viewer_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QWheelEvent>

#include "platform/paths.h"
#include "viewer/ui/viewer_ui_units.h"

namespace viewer {

namespace {

// Indexed by panel number 1 to 4; entry 0 is a filler. The panels are 1920 twips apart and their
// labels 1875 wide, which leaves a gap of 45.
constexpr std::array<int, 5> kPanelLeft = {0, 210, 2130, 4050, 5970};
constexpr int kGridLeft = 60;
constexpr int kGridTop = 1200;
constexpr int kBannerLeft = 60;
constexpr int kBannerTop = 60;
constexpr int kBannerHeight = 1095;

// The size matches the banner label at 15 twips per pixel: 11655 / 15 = 777 and 1095 / 15 = 73. At
// other sizes the label's scaled contents stretch the picture.
QPixmap BannerPicture() {
  QPixmap picture(777, 73);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, picture.height());
  gradient.setColorAt(0, QColor(0x20, 0x28, 0x38));
  gradient.setColorAt(1, QColor(0x08, 0x0a, 0x10));
  painter.fillRect(picture.rect(), gradient);
  painter.setPen(QColor(0x60, 0x70, 0x90));
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  // The shrunken rectangle keeps the text 16 pixels from the right edge and 8 from the bottom.
  painter.drawText(picture.rect().adjusted(0, 0, -16, -8), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Quenby"));
  return picture;
}

// Changes one role in a copy of the label's palette, so its other colours stay as they are.
void SetTextColour(QLabel* label, std::int32_t colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColourOf(colour));
  label->setPalette(palette);
}

QMessageBox::Icon IconOf(ViewerMessage::Icon icon) {
  switch (icon) {
    case ViewerMessage::Icon::kExclamation:
      return QMessageBox::Warning;
    case ViewerMessage::Icon::kCritical:
      return QMessageBox::Critical;
    default:
      return QMessageBox::Information;
  }
}

// The button and key state of a wheel turn in the window system's bits.
int WheelKeys(const QWheelEvent* event) {
  // The bits add up: a turn with the left button and Ctrl held gives kWheelLeftButton |
  // kWheelControl.
  int keys = 0;
  if (event->buttons() & Qt::LeftButton) keys |= kWheelLeftButton;
  if (event->buttons() & Qt::RightButton) keys |= kWheelRightButton;
  if (event->buttons() & Qt::MiddleButton) keys |= kWheelMiddleButton;
  if (event->modifiers() & Qt::ShiftModifier) keys |= kWheelShift;
  if (event->modifiers() & Qt::ControlModifier) keys |= kWheelControl;
  return keys;
}

// QRect's right() and bottom() name the last pixel inside, so a rectangle at 0 with width 100
// yields a right edge of 99.
ScreenRect ScreenRectOf(const QRect& rect) {
  return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

}  // namespace

ViewerMainWindow::ViewerMainWindow(const platform::Clock& clock,
                                   const platform::DataRoot& data_root, ViewerTransport& transport,
                                   Options options, QWidget* parent)
    : QMainWindow(parent), data_root_(data_root), options_(options) {
  setObjectName(QStringLiteral("frmCadmere"));
  setWindowTitle(QStringLiteral("Quenby"));
  BuildWidgets();
  // The logic receives this window as its ViewerWindowUi, so the grid that Grid() dereferences
  // must exist by now.
  logic_ = std::make_unique<ViewerWindowLogic>(clock, data_root, transport, *this, options.logic);
  BuildMenus();
  exit_handler_ = [] { QCoreApplication::exit(0); };
  print_dialog_ = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted ? PrintDialogResult::kAccepted
                                              : PrintDialogResult::kCancelled;
  };
  // With no printer installed, the output goes to a PDF file under the data root, so printing
  // still has a target.
  printer_setup_ = [this](QPrinter& printer) {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(data_root_.Map(QStringLiteral("Quenby Print.pdf")));
    }
  };
  grid_->model_data().SetToolTipProvider(
      [this](int row, int column) { return logic_->GridToolTip(row, column); });
  grid_->on_key_down = [this](int key) { logic_->GridKeyDown(key); };
  grid_->on_mouse_down = [this](int row) { logic_->GridMouseDown(row); };
  grid_->on_drag_move = [this](int row) { logic_->GridMouseMoveWithLeftButton(row); };
  grid_->on_scrolled = [this] { logic_->GridScrolled(); };
  // The wheel is caught on its way to any control of the window (when hooked).
  installEventFilter(this);
  // Runs after BuildWidgets and BuildMenus because findChildren sees only the widgets that exist
  // now, nested ones included. Dialogs and message boxes opened later do not get the filter.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  if (options_.drive_timers) {
    driver_ = std::make_unique<foundation::ClockTimerDriver>(
        clock, [this] { return logic_->NextDueMs(); }, [this] { logic_->Tick(); }, this);
  }
  // Needs the logic and the menu items, both of which it dereferences, so it comes last.
  StateChanged();
}

// The timer driver goes first, since its callbacks use logic_. The dialog is deleted by hand
// because, as a child of the window, it would otherwise live until the QWidget base is destroyed,
// when logic_, used by its callbacks, is already gone.
ViewerMainWindow::~ViewerMainWindow() {
  driver_.reset();
  if (set_ip_) delete set_ip_;
}

// Loading comes before show(), so the window appears with its loaded state. Rearming comes last,
// so the driver sees the due time left by both steps.
void ViewerMainWindow::Start() {
  logic_->Load();
  show();
  Rearm();
}

// Does nothing when Options::drive_timers is false, as no driver exists then.
void ViewerMainWindow::Rearm() {
  if (driver_) driver_->Rearm();
}

// Takes twips relative to the widget's parent.
void ViewerMainWindow::Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(TwipsToPixels(left, this), TwipsToPixels(top, this),
                      TwipsToPixels(width, this), TwipsToPixels(height, this));
}

// The label becomes a child of central_, which must already exist and which deletes it; the
// members filled from here only point to it.
QLabel* ViewerMainWindow::MakeLabel(const QString& name, const QString& text, int left, int top,
                                    int width, int height) {
  auto* label = new QLabel(text, central_);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  Place(label, left, top, width, height);
  return label;
}

void ViewerMainWindow::BuildWidgets() {
  central_ = new QWidget(this);
  central_->setAutoFillBackground(true);
  QPalette palette = central_->palette();
  palette.setColor(QPalette::Window, ColourOf(0x404040));
  central_->setPalette(palette);
  setCentralWidget(central_);

  // Siblings created later lie on top in Qt, so the banner has to be made before the labels that
  // are drawn over it.
  title_ = new QLabel(central_);
  title_->setObjectName(QStringLiteral("imgTitle"));
  title_->setPixmap(BannerPicture());
  title_->setScaledContents(true);
  title_->setFrameShape(QFrame::Box);
  Place(title_, kBannerLeft, kBannerTop, 11655, kBannerHeight);

  auto label_font = [](double points, bool bold) {
    return FontOf(QStringLiteral("MS Sans Serif"), points, bold, false);
  };
  for (int panel = 1; panel <= 4; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    const int left = kPanelLeft[p];
    zyrk_[p] = MakeLabel(QStringLiteral("lblZyrk%1").arg(panel), QString(), left, 120, 1875, 315);
    zyrk_[p]->setFont(label_font(9.75, true));
    dur_rem_[p] =
        MakeLabel(QStringLiteral("lblDurRem%1").arg(panel), kZeroTime, left, 390, 1875, 315);
    dur_rem_[p]->setFont(label_font(13.5, true));
    // The ID labels end at different heights: panel 1 at 720 + 435 = 1155, the banner's lower
    // edge, panel 2 at 690 + 435 = 1125, and panels 3 and 4 at 690 + 405 = 1095.
    id_[p] = MakeLabel(QStringLiteral("lblID%1").arg(panel), QString(), left,
                       panel == 1 ? 720 : 690, 1875, panel <= 2 ? 435 : 405);
    id_[p]->setFont(label_font(8.25, true));
  }
  auto* line = new QFrame(central_);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::VLine);
  QPalette line_palette = line->palette();
  line_palette.setColor(QPalette::WindowText, ColourOf(0x404040));
  line->setPalette(line_palette);
  Place(line, 7950 - 15, 90, 30, 900);

  const QString total_tip = QStringLiteral("Total duration of selected events.");
  // The array exists to style all four labels in one loop. Only the two value labels are also kept
  // in members, because StateChanged rewrites them later.
  QLabel* totals[] = {
      MakeLabel(QStringLiteral("lblTopLabel5"), QStringLiteral("Selected"), 8250, 150, 1215, 315),
      sel_total_ = MakeLabel(QStringLiteral("lblTopSelTotal"), kZeroTime, 8250, 420, 1215, 315),
      MakeLabel(QStringLiteral("lblTRTLabel0"), QStringLiteral("TRT"), 9570, 150, 1215, 315),
      trt_total_ = MakeLabel(QStringLiteral("lblTopTRTTotal"), kZeroTime, 9570, 420, 1215, 315),
  };
  for (QLabel* label : totals) {
    label->setFont(label_font(9.75, true));
    label->setToolTip(total_tip);
    SetTextColour(label, 0xC0C0C0);
  }

  edit_ = MakeLabel(QStringLiteral("lblEdit"), QStringLiteral("Operator Editing List"), 8100, 660,
                    2925, 435);
  edit_->setFont(label_font(13.5, false));
  edit_->setStyleSheet(
      QStringLiteral("color: #00ff00; background-color: black; border: 1px solid gray;"));
  edit_->hide();
  // Spans 2250 to 5865 and so covers much of panels 2 and 3 while shown. It must be created after
  // their labels to lie above them.
  com_ = MakeLabel(QStringLiteral("lblCom"),
                   QStringLiteral("NO COMMUNICATION !!!  Please restart program."), 2250, 240, 3615,
                   675);
  com_->setFont(label_font(12, true));
  com_->setWordWrap(true);
  com_->setStyleSheet(
      QStringLiteral("color: #ff0000; background-color: black; border: 1px solid gray;"));
  com_->hide();

  grid_ = new ViewerGridView(central_);
  // Only a starting size: resizeEvent replaces width and height with the logic's layout but keeps
  // this position.
  Place(grid_, kGridLeft, kGridTop, 11655, 8565);
}

void ViewerMainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  exit_ = file->addAction(QStringLiteral("Exit"));
  connect(exit_, &QAction::triggered, this, [this] { logic_->Exit(); });
  QMenu* print = file->addMenu(QStringLiteral("Print"));
  print_all_ = print->addAction(QStringLiteral("All"));
  print_missing_ = print->addAction(QStringLiteral("Missing"));
  connect(print_all_, &QAction::triggered, this, [this] { Print(false); });
  connect(print_missing_, &QAction::triggered, this, [this] { Print(true); });

  QMenu* consoles = menuBar()->addMenu(QStringLiteral("Connect"));
  for (int n = 1; n <= kConsoleCount; ++n) {
    // A first caption; StateChanged overwrites it with the logic's text before the constructor
    // ends.
    QAction* item = consoles->addAction(QStringLiteral("Vortan %1").arg(n));
    item->setObjectName(QStringLiteral("menuConnectItem%1").arg(n));
    item->setCheckable(true);
    // Captures n by value, since the loop variable is gone when the action fires. The check mark
    // Qt toggles on the click is provisional: StateChanged sets it again from CurrentConsole().
    connect(item, &QAction::triggered, this, [this, n] {
      logic_->ChooseConsole(n);
      Rearm();
    });
    connect_items_[static_cast<std::size_t>(n)] = item;
  }
  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  for (int n = 1; n <= 4; ++n) {
    QAction* item = view->addAction(QStringLiteral("PlayList %1").arg(n));
    item->setObjectName(QStringLiteral("menuViewPL%1").arg(n));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, n] { logic_->ChoosePlaylist(n); });
    view_items_[static_cast<std::size_t>(n)] = item;
  }
  QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
  server_settings_ = settings->addAction(QStringLiteral("Server Settings"));
  save_position_ = settings->addAction(QStringLiteral("Save Screen Position"));
  connect(server_settings_, &QAction::triggered, this, [this] { logic_->ShowServerSettings(); });
  connect(save_position_, &QAction::triggered, this, [this] { logic_->SaveScreenPosition(); });
}

void ViewerMainWindow::PrepareGrid(const ViewerGridLayout& layout) { grid_->Prepare(layout); }

// Copies the whole state on each call instead of tracking what changed, so one call can cover
// several changes and repeated calls do no harm.
void ViewerMainWindow::StateChanged() {
  const ViewerWindowState& s = logic_->state();
  if (windowTitle() != s.caption) setWindowTitle(s.caption);
  for (int panel = 1; panel <= 4; ++panel) {
    const auto p = static_cast<std::size_t>(panel);
    const PanelLabels& labels = s.panels[p];
    const std::pair<QLabel*, const LabelState*> pairs[] = {
        {zyrk_[p], &labels.zyrk}, {dur_rem_[p], &labels.dur_rem}, {id_[p], &labels.id}};
    for (const auto& [label, state] : pairs) {
      if (label->text() != state->caption) label->setText(state->caption);
      SetTextColour(label, state->colour);
    }
    // An ID cut by the label's width can be read in its tool tip.
    id_[p]->setToolTip(labels.id.caption);
  }
  sel_total_->setText(s.sel_total);
  trt_total_->setText(s.trt_total);
  edit_->setVisible(s.edit_visible);
  com_->setVisible(s.com_visible);
  for (int n = 1; n <= kConsoleCount; ++n) {
    QAction* item = connect_items_[static_cast<std::size_t>(n)];
    item->setText(s.connect_captions[static_cast<std::size_t>(n)]);
    // At most one item ends up checked, and none if CurrentConsole() lies outside 1 to
    // kConsoleCount.
    item->setChecked(n == logic_->CurrentConsole());
  }
  for (int n = 1; n <= 4; ++n) {
    view_items_[static_cast<std::size_t>(n)]->setChecked(n == logic_->CurrentPlaylist());
  }
}

void ViewerMainWindow::Beep() {
  ++beeps_;
  QApplication::beep();
}

// open() returns at once, so the caller carries on while the box is up. The box deletes itself
// when closed; the copy in messages_ stays.
void ViewerMainWindow::ShowMessage(const ViewerMessage& message) {
  messages_.push_back(message);
  auto* box =
      new QMessageBox(IconOf(message.icon), message.title, message.text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// move() places the outer frame while resize() sets the area inside it. WindowPlacement reads the
// same two measures, so a saved placement can be restored without growing by the frame's size.
void ViewerMainWindow::PlaceWindow(const ViewerWindowPlacement& placement) {
  move(TwipsToPixels(placement.Left, this), TwipsToPixels(placement.Top, this));
  resize(TwipsToPixels(placement.Width, this), TwipsToPixels(placement.Height, this));
}

ViewerWindowPlacement ViewerMainWindow::WindowPlacement() const {
  return {PixelsToTwips(x(), this), PixelsToTwips(y(), this), PixelsToTwips(width(), this),
          PixelsToTwips(height(), this)};
}

// Only flips the flag that eventFilter tests; the filters stay installed, and while it is false
// wheel events reach the controls as usual.
void ViewerMainWindow::SetWheelHooked(bool hooked) { wheel_hooked_ = hooked; }

void ViewerMainWindow::ShowConsoleListDialog() {
  // One dialog at a time: a second request raises the open one. Closing it deletes it, which
  // clears the QPointer, so the next request builds a fresh dialog from logic_->remote().
  if (set_ip_) {
    set_ip_->raise();
    return;
  }
  set_ip_ = new SetIpDialog(
      logic_->remote(),
      [this](const std::array<ViewerConsole, kConsoleCount + 1>& entries) {
        logic_->SaveConsoleList(entries);
      },
      [this](const ViewerMessage& message) { ShowMessage(message); }, this);
  set_ip_->setAttribute(Qt::WA_DeleteOnClose);
  set_ip_->show();
}

void ViewerMainWindow::RequestExit() {
  if (exit_handler_) exit_handler_();
}

void ViewerMainWindow::Print(bool missing_only) {
  QPrinter printer(QPrinter::HighResolution);
  // Has to run before PrintViewerRows, which is handed the dialog runner, so that the dialog
  // starts from the prepared printer.
  if (printer_setup_) printer_setup_(printer);
  if (std::optional<ViewerMessage> message =
          PrintViewerRows(printer, print_dialog_, *grid_, missing_only)) {
    ShowMessage(*message);
  }
}

// The logic is told first, while the window still has its position and size; the close is then
// accepted in every case.
void ViewerMainWindow::closeEvent(QCloseEvent* event) {
  logic_->QueryUnload();
  event->accept();
}

void ViewerMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Qt can deliver a resize while the constructor is still running, before the logic exists.
  if (!logic_) return;
  const ViewerResizeLayout layout =
      logic_->Resized(PixelsToTwips(width(), this), PixelsToTwips(height(), this));
  grid_->resize(TwipsToPixels(layout.grid_width, this), TwipsToPixels(layout.grid_height, this));
  // Only the width follows the window; the banner keeps its height, as the labels on it do not
  // move.
  title_->resize(TwipsToPixels(layout.banner_width, this), title_->height());
}

bool ViewerMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && wheel_hooked_) {
    // No control of the window scrolls by itself: every turn over it comes here, once.
    HandleWheel(static_cast<QWheelEvent*>(event));
    // Qt stops handing a wheel event up to parent widgets only if it is both consumed and
    // accepted. Without this line the parent's filter would handle the same turn again.
    event->accept();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void ViewerMainWindow::HandleWheel(const QWheelEvent* event) {
  // A sideways turn is no turn of the wheel the window listens to.
  if (event->angleDelta().y() == 0 && event->angleDelta().x() != 0) return;
  const QPoint point = event->globalPosition().toPoint();
  // frameGeometry() includes the title bar and, like the event's global position, is in screen
  // coordinates.
  if (!IsPointInWindow(ScreenRectOf(frameGeometry()), point.x(), point.y())) return;
  // The grid is the only control offered to the logic; its corner is mapped to the screen to match
  // the point.
  const std::vector<WheelControl> controls = {
      {ScreenRectOf(QRect(grid_->mapToGlobal(QPoint(0, 0)), grid_->size())), grid_->isVisible(),
       true}};
  logic_->MouseWheel(WheelKeys(event), event->angleDelta().y(), point.x(), point.y(), controls);
}

}  // namespace viewer
