/*
 * Connects a ListWindowForm to its controls: Qt events become calls on the logic, and the logic
 * asks for repaints through ShowList(). Build() has to create the controls and Own() has to hand
 * over the logic before the window is shown, since the painting and show code use both unchecked.
 * Keys pass through eventFilter() to Key(), and mouse events on the list pass through GridMouse().
 * The key, click, menu and pill paths end in Rearm(), so that the timer driver can follow a due
 * time the logic has just changed.
 */
#include "console/windows/ui/list_window_form_widget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/list_grid_table.h"
#include "console/windows/ui/title_strip.h"

namespace windows {
ListWindowFormWidget::ListWindowFormWidget(ListWindowsArea& area,
                                           const station::PictureLists& pictures,
                                           const ListWindowFormNames& names, QWidget* parent)
    : QWidget(parent), area_(area), pictures_(pictures), names_(names) {
  setObjectName(names.form);
  // An accepted close deletes this object, so closeEvent() has to refuse the close while the logic
  // still wants the window.
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
}

ListWindowFormWidget::~ListWindowFormWidget() = default;

// The driver's callbacks read form_ each time they run, so the logic is stored before the driver
// is made. No Rearm() happens here; showEvent() makes that call.
void ListWindowFormWidget::Own(std::unique_ptr<ListWindowForm> logic) {
  form_ = std::move(logic);
  driver_ = new foundation::ClockTimerDriver(
      area_.services().s.clock, [this] { return form_->NextDueMs(); }, [this] { form_->Tick(); },
      this);
}

QLabel* ListWindowFormWidget::MakeLabel(const QString& name, const QString& text) {
  auto* l = new QLabel(text, this);
  l->setObjectName(name);
  return l;
}

// Virtual, so a window can add to it. The null test covers calls made before Own() has created the
// driver.
void ListWindowFormWidget::Rearm() {
  if (driver_ != nullptr) driver_->Rearm();
}

// Call this from the derived window, not from this class's constructor: there the call to
// AddOwnRows() would reach the empty base version and the window's own rows would be missing.
void ListWindowFormWidget::Build() {
  const foundation::SettingsStore& settings = area_.services().s.settings;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(3);
  auto label = [this](const QString& name, const QString& text = {}) {
    return MakeLabel(name, text);
  };

  // Title strip.
  const TitleStrip strip = MakeTitleStrip(this, names_.title);
  img_form_ = strip.picture;
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  title_ = strip.title;
  title_->setMinimumWidth(mediadb::Twips(1500));
  // The exit button, the menu buttons and the pills refuse focus, so a click on them leaves the
  // keyboard with the grid or the key box.
  strip.exit->setFocusPolicy(Qt::NoFocus);
  root->addLayout(strip.layout);
  connect(strip.exit, &QToolButton::clicked, this, [this] {
    form_->Exit();
    Rearm();
  });

  // The channel, its clip and its time code, and the marks.
  auto* info = new QGridLayout;
  device_ = label(names_.device);
  id_ = label(QStringLiteral("lblID"));
  description_ = label(QStringLiteral("lblDes"));
  const QFont display = mediadb::SettingsFont(settings, 1);
  id_->setFont(display);
  description_->setFont(display);
  id_->setMinimumWidth(mediadb::Twips(2400));
  description_->setMinimumWidth(mediadb::Twips(3000));
  info->addWidget(label(QStringLiteral("lblGeneral2"), names_.device_caption), 0, 0);
  info->addWidget(device_, 0, 1);
  info->addWidget(label(QStringLiteral("lblGeneral4"), QStringLiteral("ID #:")), 1, 0);
  info->addWidget(id_, 1, 1);
  info->addWidget(label(QStringLiteral("lblGeneral5"), QStringLiteral("Description:")), 2, 0);
  info->addWidget(description_, 2, 1, 1, 3);
  QHBoxLayout* tc = MakeTimecodeRow(this, timecode_);
  tc->addStretch(1);
  // The time code takes rows 0 and 1 of columns 2 and 3, beside the device and the ID. The
  // description below it spans columns 1 to 3.
  info->addLayout(tc, 0, 2, 2, 2);
  mark_in_ = label(QStringLiteral("lblMarkIn"));
  mark_out_ = label(QStringLiteral("lblMarkOut"));
  info->addWidget(label(QStringLiteral("lblGeneral0"), QStringLiteral("Mark In:")), 3, 0);
  info->addWidget(mark_in_, 3, 1);
  info->addWidget(label(QStringLiteral("lblGeneral1"), QStringLiteral("Mark Out:")), 3, 2);
  info->addWidget(mark_out_, 3, 3);
  root->addLayout(info);
  // The extra rows go in before the filter loop at the end, so their controls have their keys
  // previewed too.
  AddOwnRows(root);

  // The soft menu.
  auto* menu = new QHBoxLayout;
  menu_title_ = label(QStringLiteral("lblMenu0"));
  menu_title_->setMinimumWidth(mediadb::Twips(1200));
  menu->addWidget(menu_title_);
  // Buttons count from 1 to match the numbers the logic takes. Slot 0 of menu_buttons_ stays null,
  // and list.menu[0] is the menu's title instead.
  for (int b = 1; b <= 6; ++b) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btMenu%1").arg(b));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(mediadb::Twips(1100), mediadb::Twips(400));
    menu_buttons_[static_cast<size_t>(b)] = button;
    menu->addWidget(button);
    // Uses pressed, not clicked, so the action runs as the mouse button goes down.
    connect(button, &QToolButton::pressed, this, [this, b] {
      form_->PressMenuButton(b);
      Rearm();
    });
  }
  root->addLayout(menu);

  // The list.
  root->addWidget(label(QStringLiteral("lblVIRT"), names_.heading));
  grid_ = MakeListGridTable(this);
  // An item view gets its mouse events on the viewport, not on the table. The loop below installs
  // the same filter again; Qt then only moves it to the front, so it still runs once per event.
  grid_->viewport()->installEventFilter(this);
  root->addWidget(grid_, 1);
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    if (filling_) return;
    // The scroll bar counts from 0 and the logic's rows from 1: a bar value of 4 reports row 5 as
    // the top row.
    form_->GridScrolled(top + 1);
  });

  // The pills.
  auto* pills = new QHBoxLayout;
  pills->addStretch(1);
  for (int p = 1; p <= 2; ++p) {
    auto* pill = new QToolButton(this);
    pill->setObjectName(names_.pill + QString::number(p));
    pill->setFocusPolicy(Qt::NoFocus);
    pill->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pill->setMinimumSize(mediadb::Twips(1400), mediadb::Twips(400));
    pills_[static_cast<size_t>(p)] = pill;
    pills->addWidget(pill);
    connect(pill, &QToolButton::pressed, this, [this, p] {
      form_->PressPill(p);
      Rearm();
    });
  }
  root->addLayout(pills);

  // The hidden box holds the focus and takes the mark and add keys.
  key_box_ = new QLineEdit(this);
  key_box_->setObjectName(QStringLiteral("txtHIDE"));
  // Zero width instead of hide(), because a hidden widget cannot hold the keyboard focus.
  key_box_->setFixedSize(0, 1);

  // The window previews every key, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  setMinimumWidth(mediadb::Twips(10500));
}

QString ListWindowFormWidget::CellText(int row, int col) const {
  return form_->list().grid().Cell(row, col);
}

void ListWindowFormWidget::FillGrid() {
  // While this is set, scroll bar changes caused by the filling itself are not reported to the
  // logic as the user's scrolling.
  filling_ = true;
  FillListGridTable(grid_, form_->list().grid(), [this](int r, int c) { return CellText(r, c); });
  filling_ = false;
}

// Repaints just the groups named in `parts`. Either the label or the frame flag refreshes the
// whole upper block, with pills, pictures and the window's own texts; captions of the menu and
// cells of the list have their own flags.
void ListWindowFormWidget::ShowList(unsigned parts) {
  const ListWindowState& list = form_->list().state();
  const ListWindowFormState& s = form_->form();
  if ((parts & (unsigned{ListWindowView::kLabels} | unsigned{ListWindowFormView::kFrame})) != 0) {
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    device_->setText(list.device_label);
    id_->setText(list.id);
    description_->setText(list.description);
    // The labels count from 1 and the logic's array from 0, so timecode_[1] shows list.timecode[0]
    // and timecode_[4] shows list.timecode[3].
    for (size_t k = 1; k <= 4; ++k) timecode_[k]->setText(list.timecode[k - 1]);
    mark_in_->setText(list.mark_in);
    mark_out_->setText(list.mark_out);
    for (size_t p = 1; p <= 2; ++p) {
      pills_[p]->setText(PillCaption(static_cast<int>(p)));
      pills_[p]->setIcon(QIcon(pictures_.Picture(picture_list::kButtons, s.pill_pictures[p])));
      pills_[p]->setProperty("picture", s.pill_pictures[p]);
    }
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setProperty("picture", s.menu_pictures[b]);
    ShowOwnFrame();
  }
  if ((parts & ListWindowView::kMenu) != 0) {
    menu_title_->setText(list.menu[0]);
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setText(list.menu[b]);
  }
  if ((parts & ListWindowView::kGrid) != 0) FillGrid();
}

// Events can arrive before Own(), hence the null test. Both activation changes still go on to
// QWidget, which does its own handling of them.
bool ListWindowFormWidget::event(QEvent* e) {
  if (form_ != nullptr) {
    if (e->type() == QEvent::WindowActivate) {
      form_->Activated();
      Rearm();
    } else if (e->type() == QEvent::WindowDeactivate) {
      form_->Deactivated();
    }
  }
  return QWidget::event(e);
}

void ListWindowFormWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  form_->Shown();
  Rearm();
}

// Runs in two situations. With closing_ set, the logic has already asked for the close through
// CloseWindow() and the event goes straight to QWidget. Otherwise Exit() gets to decide first.
void ListWindowFormWidget::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    // The window's own close goes the exit image's way: the question first. A list that asks
    // nothing closes at once, and then this close is the one that takes the window and its
    // frame: the frame, already closing, ignores the close the logic asks of it.
    form_->Exit();
    Rearm();
    // Tested again because Exit() may have called CloseWindow() in the meantime. If it did not,
    // the window stays open until the logic closes it later.
    if (!closing_) {
      e->ignore();
      return;
    }
  }
  QWidget::closeEvent(e);
}

void ListWindowFormWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window itself have been through the preview already.
  e->accept();
}

// Offers a key first to PreviewKey(), then to the list, then to the key box's handler. True means
// the key is used up; false leaves it to the focused control, such as an edit box in the window's
// own rows that KeyBoxPeer() does not claim.
bool ListWindowFormWidget::Key(QObject* watched, QKeyEvent* key) {
  // A key the focused control leaves travels on to its parents: one press acts once.
  if (!key_arrival_.First(watched, key)) return false;
  if (form_->PreviewKey(key->key(), key->modifiers())) {
    Rearm();
    return true;
  }
  const QString text = key->text();
  // Shift is not tested, so capitals and shifted signs still count as typed characters.
  const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
  if (watched == grid_ || watched == grid_->viewport()) {
    // Returning true for every key here keeps the table's built-in navigation out; the current
    // cell moves only in the ListGrid, and FillGrid() then shows it.
    ListGridKey(*form_, key, [this] { FillGrid(); });
    Rearm();
    return true;
  }
  // Buttons count as the key box here, so a key reaching one never triggers it: Space goes to
  // KeyBoxCharacter() instead of pressing the button.
  if (qobject_cast<QLineEdit*>(watched) == key_box_ || qobject_cast<QToolButton*>(watched) ||
      KeyBoxPeer(watched) || watched == this) {
    // The hidden box never shows what is typed.
    if (!text.isEmpty() && plain) form_->KeyBoxCharacter(text.at(0));
    Rearm();
    return true;
  }
  return false;
}

bool ListWindowFormWidget::GridMouse(QEvent* e) {
  if (!ListGridMouse(grid_, *form_, e)) return false;
  Rearm();
  return true;
}

bool ListWindowFormWidget::eventFilter(QObject* watched, QEvent* e) {
  // Build() installs the filters, and events may reach them before the logic exists.
  if (form_ == nullptr) return false;
  if (e->type() == QEvent::KeyPress) return Key(watched, static_cast<QKeyEvent*>(e));
  if (watched == grid_->viewport()) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonDblClick:
        return GridMouse(e);
      case QEvent::MouseButtonRelease:
        // The table never saw the press, so it is not shown the release either.
        return true;
      default:
        return false;
    }
  }
  // A press on a label brings the keyboard back to the key box. The event is not consumed, so the
  // label still receives it.
  if (e->type() == QEvent::MouseButtonPress && qobject_cast<QLabel*>(watched) != nullptr &&
      watched != title_) {
    FocusKeyBox();
  }
  return false;
}

void ListWindowFormWidget::FocusKeyBox() { key_box_->setFocus(); }

void ListWindowFormWidget::CloseWindow() {
  // Set before closing, since the close comes back through closeEvent(), which would otherwise
  // call Exit() again.
  closing_ = true;
  // The MDI frame goes with the window.
  CloseWithFrame(this);
}

}  // namespace windows
