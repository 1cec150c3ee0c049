/*
 * Builds the editor's window and wires it both ways. User signals go to RouterNameEditor, which
 * holds the state; once it has shown an entry it calls back into Refresh, and ShowSide copies the
 * entry into the widgets with their signals blocked, so that display does not count as an edit.
 * For a held arrow, hold_driver_ gets the editor's next due time and calls TickTimers. The
 * constructor builds and connects; Start then fills the combos and loads the lists. Done, the
 * title bar and a successful Save lead to closeEvent, where the exit questions are asked.
 */
#include "tools/pellam/ui/router_config_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/router_names/router_name_list_writer.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tools/pellam/router_name_key_filter.h"
#include "tools/pellam/ui/tool_windows.h"

namespace pellam {
namespace {

using router_names::kRouterEntryCount;
using router_names::kRouterLevelCount;

// FilterRouterNameKey on every character typed into a box. Keys without a character (arrows,
// Delete) and shortcuts with Ctrl pass: a pasted text goes through the text rule instead.
class NameKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key press before the box sees it. Tab carries character code 9,
  // which the rule drops, so without focus_key the operator could not tab out of the box.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Ctrl+V can carry control code 22 and would then be dropped without this. A character that
      // gets by with Ctrl held is still caught by ConnectText.
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
      const bool focus_key = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      if (!shortcut && !focus_key && !key->text().isEmpty() &&
          FilterRouterNameKey(key->text().at(0).unicode()) == 0) {
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

QGroupBox* Frame(const QString& title, QWidget* content, QWidget* parent) {
  auto* frame = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(content);
  return frame;
}

QToolButton* Arrow(Qt::ArrowType type, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(type);
  button->setObjectName(name);
  return button;
}

QString LicenseText() {
  return QStringLiteral(
      "This utility is licensed for use with the station's own consoles and routers. It may be "
      "installed on the PCs that the licence names; it may not be passed on or resold. It comes "
      "without any warranty beyond what the law requires.");
}

}  // namespace

// The order matters: BuildSide creates the widgets that ConnectSide and the level loop connect,
// and the fixed size is taken last, when the layout is complete. The combos stay empty until
// Start.
RouterConfigWindow::RouterConfigWindow(RouterNameEditor& editor, const platform::Clock& clock,
                                       QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      clock_(clock),
      hold_driver_(
          clock, [this] { return editor_.NextDueMs(); }, [this] { TickTimers(); }) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("ZQBX Router Configuration Utility"));
  // A fixed border without minimise and maximise buttons, kept out of the task bar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);

  auto* router = new QGroupBox(QStringLiteral("Router # (1-8)"), this);
  auto* router_row = new QHBoxLayout(router);
  router_down_ = Arrow(Qt::LeftArrow, QStringLiteral("cmdRouterDown"), router);
  router_number_ = new QLabel(router);
  router_number_->setObjectName(QStringLiteral("lblRouter"));
  router_number_->setAlignment(Qt::AlignCenter);
  router_up_ = Arrow(Qt::RightArrow, QStringLiteral("cmdRouterUp"), router);
  router_row->addWidget(router_down_);
  router_row->addWidget(router_number_);
  router_row->addWidget(router_up_);
  layout->addWidget(router);

  tabs_ = new QTabWidget(this);
  auto* source_page = new QWidget(tabs_);
  auto* destination_page = new QWidget(tabs_);
  sources_ = BuildSide(Side::kSource, source_page);
  destinations_ = BuildSide(Side::kDestination, destination_page);
  tabs_->addTab(source_page, QStringLiteral("Sources (Inputs)"));
  tabs_->addTab(destination_page, QStringLiteral("Destinations (Outputs)"));
  layout->addWidget(tabs_);

  progress_ = new QProgressBar(this);
  progress_->setRange(0, router_names::kRouterCheckSteps);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  auto* buttons = new QHBoxLayout;
  save_ = new QPushButton(QStringLiteral("Save"), this);
  done_ = new QPushButton(QStringLiteral("Done"), this);
  about_ = new QPushButton(QStringLiteral("About"), this);
  buttons->addWidget(save_);
  buttons->addWidget(done_);
  buttons->addWidget(about_);
  layout->addLayout(buttons);

  connect(router_down_, &QToolButton::clicked, this, [this] { editor_.RouterDown(); });
  connect(router_up_, &QToolButton::clicked, this, [this] { editor_.RouterUp(); });
  ConnectSide(Side::kSource, sources_);
  ConnectSide(Side::kDestination, destinations_);
  for (int level = 1; level <= kRouterLevelCount; ++level) {
    connect(levels_[static_cast<size_t>(level)], &QCheckBox::clicked, this,
            [this, level](bool checked) { editor_.SetLevel(level, checked); });
  }
  connect(save_, &QPushButton::clicked, this, &RouterConfigWindow::OnSave);
  connect(done_, &QPushButton::clicked, this, &QWidget::close);
  connect(about_, &QPushButton::clicked, this, &RouterConfigWindow::OnAbout);
  editor_.SetViewChanged([this] { Refresh(); });
  setFixedSize(sizeHint());
}

// The callback captures this window, so it is cleared before the window goes. The editor must
// outlive the window, as this still calls it.
RouterConfigWindow::~RouterConfigWindow() { editor_.SetViewChanged({}); }

// Makes the widgets of one tab. The page owns them through Qt's parent chain, and the returned
// panel merely points to them. The source side alone fills levels_, indexed by level number from
// 1.
RouterConfigWindow::SidePanel RouterConfigWindow::BuildSide(Side side, QWidget* page) {
  const bool source = side == Side::kSource;
  SidePanel panel;
  auto* layout = new QVBoxLayout(page);
  auto* stepper = new QHBoxLayout;
  panel.down = Arrow(Qt::LeftArrow, source ? "cmdSourceDown" : "cmdDestinationDown", page);
  panel.number = new QLabel(page);
  panel.number->setAlignment(Qt::AlignCenter);
  panel.up = Arrow(Qt::RightArrow, source ? "cmdSourceUp" : "cmdDestinationUp", page);
  stepper->addWidget(panel.down);
  stepper->addWidget(panel.number);
  stepper->addWidget(panel.up);
  layout->addLayout(stepper);

  auto* details = new QGroupBox(QStringLiteral("Details"), page);
  auto* grid = new QGridLayout(details);
  panel.show = new QCheckBox(
      source ? QStringLiteral("Show This Source ") : QStringLiteral("Show This Destination "),
      details);
  grid->addWidget(Frame(QStringLiteral("Visable"), panel.show, details), 0, 0);
  panel.physical = new QComboBox(details);
  grid->addWidget(Frame(source ? QStringLiteral("Physical Router Input #")
                               : QStringLiteral("Physical Router Output #"),
                        panel.physical, details),
                  0, 1);
  panel.icon = new QComboBox(details);
  grid->addWidget(Frame(QStringLiteral("Icon"), panel.icon, details), 1, 0);
  panel.label = new QLineEdit(details);
  panel.label->setMaxLength(8);
  grid->addWidget(Frame(source ? QStringLiteral("Physical Router Input Label")
                               : QStringLiteral("Physical Router Ouput Label"),
                        panel.label, details),
                  1, 1);
  panel.description = new QLineEdit(details);
  panel.description->setMaxLength(25);
  grid->addWidget(Frame(source ? QStringLiteral("Source Description")
                               : QStringLiteral("Destination Description"),
                        panel.description, details),
                  2, 0, 1, 2);
  if (source) {
    auto* levels = new QGroupBox(QStringLiteral("Active Levels"), details);
    auto* level_layout = new QVBoxLayout(levels);
    // The heading's digits stand four characters apart; each box sits under its digit.
    auto* heading = new QLabel(QStringLiteral("1   2   3   4   5   6   7   8"), levels);
    heading->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Four characters of the fixed-width font: at 8 pixels each, a box is 32 pixels wide and box 3
    // starts at 64, under the digit 3. Spacing between the boxes would add up and shift the later
    // ones off their digits.
    const int step = heading->fontMetrics().horizontalAdvance(QStringLiteral("1   "));
    level_layout->addWidget(heading);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(0);
    for (int level = 1; level <= kRouterLevelCount; ++level) {
      auto* box = new QCheckBox(levels);
      box->setObjectName(QStringLiteral("chkLevel%1").arg(level));
      box->setFixedWidth(step);
      boxes->addWidget(box);
      levels_[static_cast<size_t>(level)] = box;
    }
    boxes->addStretch();
    level_layout->addLayout(boxes);
    grid->addWidget(levels, 3, 0, 1, 2);
  }
  layout->addWidget(details);

  auto* key_filter = new NameKeyFilter(page);
  panel.label->installEventFilter(key_filter);
  panel.description->installEventFilter(key_filter);
  return panel;
}

void RouterConfigWindow::ConnectText(QLineEdit* box, std::function<void(const QString&)> store) {
  connect(box, &QLineEdit::textChanged, this, [box, store](const QString& text) {
    // Text that arrived other than by typing (pasted, dropped) keeps only what may be typed.
    const QString kept = FilterRouterNameText(text);
    if (kept != text) {
      // Moves the cursor back by the number of dropped characters: pasting A"B,C into an empty box
      // leaves it at 5, two characters go, and it lands at 3, after ABC. The max covers more
      // characters dropped than stand before the cursor.
      const int cursor = box->cursorPosition() - static_cast<int>(text.size() - kept.size());
      // Without the block, setText would fire textChanged again and store would run twice for one
      // change.
      const QSignalBlocker block(box);
      box->setText(kept);
      box->setCursorPosition(std::max(0, cursor));
    }
    store(kept);
  });
}

// A Qt button sends pressed, released and clicked in that order. pressed starts the hold, released
// ends it and clicked makes a single step, so a short tap steps once and a hold of 1000 ms steps
// 10 times and then once more. Dragging the pointer off the button also sends released, which
// stops the stepping.
void RouterConfigWindow::ConnectSide(Side side, const SidePanel& panel) {
  const bool source = side == Side::kSource;
  const SpinDirection down = source ? SpinDirection::kSourceDown : SpinDirection::kDestinationDown;
  const SpinDirection up = source ? SpinDirection::kSourceUp : SpinDirection::kDestinationUp;
  for (const auto& [button, direction] : {std::pair{panel.down, down}, std::pair{panel.up, up}}) {
    // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
    const SpinDirection d = direction;
    connect(button, &QToolButton::pressed, this, [this, d] {
      editor_.PressEntryArrow(d, clock_.MonotonicMs());
      // Comes after the editor call, since the driver's due time is NextDueMs, which the press has
      // just changed.
      hold_driver_.Rearm();
    });
    connect(button, &QToolButton::released, this, [this] {
      editor_.ReleaseEntryArrow();
      hold_driver_.Rearm();
    });
    connect(button, &QToolButton::clicked, this, [this, d] { editor_.StepEntry(d); });
  }
  connect(panel.show, &QCheckBox::clicked, this,
          [this, side](bool checked) { editor_.SetShow(side, checked); });
  // activated, like clicked, is sent for the operator's choice and not for setCurrentIndex, so
  // showing an entry cannot come back as an edit. The index counts from 0: input 5 is index 4.
  connect(panel.physical, &QComboBox::activated, this,
          [this, side](int index) { editor_.SetPhysicalPosition(side, index); });
  connect(panel.icon, &QComboBox::activated, this, [this, side, panel](int index) {
    editor_.SetIconFile(side, panel.icon->itemData(index).toString());
    // The next key press then reaches Save instead of changing the icon again.
    save_->setFocus();
  });
  ConnectText(panel.label, [this, side](const QString& text) { editor_.SetLabel(side, text); });
  ConnectText(panel.description,
              [this, side](const QString& text) { editor_.SetDescription(side, text); });
}

// To be called once: a second call would append the numbers and icons again. The combos are filled
// before editor_.Start, because that shows entry 1 through Refresh, and an empty combo has no item
// to select.
void RouterConfigWindow::Start() {
  for (QComboBox* list : {sources_.physical, destinations_.physical}) {
    QStringList numbers;
    numbers.reserve(kRouterEntryCount);
    for (int n = 1; n <= kRouterEntryCount; ++n) numbers << QString::number(n);
    const QSignalBlocker block(list);
    list->addItems(numbers);
    list->setCurrentIndex(-1);
  }
  const QStringList icons = ListRouterIcons(editor_.folder());
  const QString icon_folder =
      QDir(editor_.folder()).filePath(platform::MatchExistingName(editor_.folder(), "ICONS"));
  for (const QString& name : icons) {
    const QIcon picture(QDir(icon_folder).filePath(name));
    for (QComboBox* combo : {sources_.icon, destinations_.icon}) {
      const QSignalBlocker block(combo);
      // Items go in the order of icons, the same list the editor gets, so that ShownIconIndex can
      // serve as the combo index. The second name is the item data that SetIconFile receives.
      combo->addItem(picture, name, name);
    }
  }
  editor_.Start(icons);
}

// Must use the same clock as the press in ConnectSide, or the delay would be measured between
// unrelated times.
void RouterConfigWindow::TickTimers() { editor_.Tick(clock_.MonotonicMs()); }

void RouterConfigWindow::ShowSide(Side side, const SidePanel& panel) {
  const bool source = side == Side::kSource;
  const auto& s = editor_.SourceEntry();
  const auto& d = editor_.DestinationEntry();
  // Matters most for the text boxes: an unblocked setText would reach SetLabel or SetDescription
  // and mark the lists as changed with nothing edited.
  const QSignalBlocker b1(panel.show), b2(panel.icon), b3(panel.physical), b4(panel.label),
      b5(panel.description);
  panel.number->setText(
      QString::number(source ? editor_.CurrentSource() : editor_.CurrentDestination()));
  panel.show->setChecked(source ? s.Visible : d.Visible);
  panel.icon->setCurrentIndex(editor_.ShownIconIndex(side));
  panel.description->setText(source ? s.Description : d.Description);
  const int number = source ? s.Input : d.Output;
  // Numbers 1..1024 become indexes 0..1023; a number outside that range, such as 0, leaves the
  // combo blank.
  panel.physical->setCurrentIndex(number >= 1 && number <= kRouterEntryCount ? number - 1 : -1);
  panel.label->setText(source ? s.Label : d.Label);
  if (source) {
    for (int level = 1; level <= kRouterLevelCount; ++level) {
      QCheckBox* box = levels_[static_cast<size_t>(level)];
      const QSignalBlocker block(box);
      box->setChecked(s.Level[static_cast<size_t>(level)]);
    }
  }
}

void RouterConfigWindow::Refresh() {
  router_number_->setText(QString::number(editor_.CurrentRouter()));
  ShowSide(Side::kSource, sources_);
  ShowSide(Side::kDestination, destinations_);
}

// The check runs inside this call, without a return to the event loop; QProgressBar repaints
// itself in setValue, so the bar still moves. After a conflict or a failed write the window stays
// open for corrections.
void RouterConfigWindow::OnSave() {
  const bool written = editor_.Save([this](int step) { progress_->setValue(step); });
  if (written) close();
}

void RouterConfigWindow::OnAbout() {
  auto* about =
      new ToolAboutBox({QStringLiteral("Router Configuration Utility"), QStringLiteral("1.0.0")},
                       LicenseText(), this);
  about->show();
  about->activateWindow();
}

// ConfirmClose is false for a No to leaving and for a failed write; ignoring the event then keeps
// the window open. Closed is sent after accept, so a refused close sends no signal.
void RouterConfigWindow::closeEvent(QCloseEvent* event) {
  if (!editor_.ConfirmClose()) {
    event->ignore();
    return;
  }
  event->accept();
  emit Closed();
}

}  // namespace pellam
