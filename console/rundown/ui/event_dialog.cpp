/*
 * Builds the event window and keeps its widgets in step with an EventDialogForm, which holds the
 * values and decides what is stored. Data runs in a circle: a widget signal calls a setter on the
 * form, the form's on_changed callback runs Sync, and Sync copies the form's Controls back into
 * the widgets. The syncing_ flag breaks that circle, so values written by Sync aren't taken for
 * operator input. One event filter serves the whole window, for shortcut keys and for dragging it
 * by its title.
 */
#include "console/rundown/ui/event_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/single_shot.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/rundown/ui/close_on_deactivate.h"

namespace rundown::ui {

namespace {

// The pictures of imgLeds: 1 and 2 the stereo light off and on, 5 and 6 the status lights off
// and lit.
QPixmap LedPicture(int picture) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour(60, 60, 60);
  if (picture == 2) colour = QColor(0, 200, 0);
  if (picture == 6) colour = QColor(220, 0, 0);
  painter.setBrush(colour);
  painter.setPen(Qt::black);
  painter.drawEllipse(1, 1, 12, 12);
  return pixmap;
}

void ShowLed(QLabel* led, int picture) {
  // The label remembers its picture in a property, so Sync can call this on each pass without
  // redrawing the same picture. A new label has no such property, which reads as 0, so pictures 1
  // to 6 are drawn the first time.
  if (led->property("picture").toInt() == picture) return;
  led->setProperty("picture", picture);
  led->setPixmap(LedPicture(picture));
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

// The form is loaded before the first Sync, so the window opens with the loaded values already in
// place. WA_DeleteOnClose makes the dialog delete itself, so the returned pointer holds only until
// it closes.
EventDialog* EventDialog::Show(EventDialogDeps deps, const QString& tag, QWidget* parent) {
  auto* dialog = new EventDialog(std::move(deps), parent);
  dialog->form_->Load();
  dialog->Sync();
  dialog->show();
  dialog->form_->SetTag(tag);
  dialog->PlaceFocus();
  return dialog;
}

EventDialog::EventDialog(EventDialogDeps deps, QWidget* parent)
    : QDialog(parent),
      deps_(std::move(deps)),
      form_(std::make_unique<EventDialogForm>(deps_.parts)) {
  setObjectName(QStringLiteral("frmAddEditPri"));
  setWindowTitle(kEventDialogTitle);
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  // Build must come before on_changed is set and FilterKeys runs: Sync writes to the widgets it
  // creates, and FilterKeys reaches only children that exist already.
  Build();
  form_->on_changed = [this] { Sync(); };
  FilterKeys(this);
  new CloseOnDeactivate(this, deps_.clock);
  // Half the main window's width to the left of the middle, 300 twips (20 pixels) from the top.
  if (parent != nullptr) {
    const QRect frame = parent->window()->geometry();
    // For a main window at x = 100 and 1000 wide, and a dialog hint of 400, the left edge is 100 +
    // 500 - 200 = 400. The size hint is used because the dialog hasn't been shown yet.
    move(frame.left() + frame.width() / 2 - sizeHint().width() / 2, frame.top() + 20);
  }
}

void EventDialog::Build() {
  auto* layout = new QVBoxLayout(this);

  auto* strip = Named(new QWidget(this), "picFORM");
  auto* strip_row = new QHBoxLayout(strip);
  strip_row->setContentsMargins(4, 2, 4, 2);
  auto* picture = Named(new QLabel(strip), "imgFORM");
  title_ = Named(new QLabel(kEventDialogTitle, strip), "lblFORM");
  title_->installEventFilter(this);
  auto* exit = Named(new QToolButton(strip), "imgEXIT");
  exit->setText(QStringLiteral("X"));
  strip_row->addWidget(picture);
  strip_row->addWidget(title_, 1);
  strip_row->addWidget(exit);
  layout->addWidget(strip);

  auto* main = Named(new QGroupBox(this), "frameMain");
  auto* grid = new QGridLayout(main);
  auto* type_frame = new QGroupBox(QStringLiteral("Device Type"), main);
  type_ = Named(new QComboBox(type_frame), "cmbType");
  type_->addItems({QStringLiteral("Server"), QStringLiteral("Memo"), QStringLiteral("Switcher")});
  (new QVBoxLayout(type_frame))->addWidget(type_);
  grid->addWidget(type_frame, 0, 0);

  auto* id_frame = Named(new QGroupBox(QStringLiteral("ID / House #"), main), "frameID");
  frame_id_ = id_frame;
  id_ = Named(new QComboBox(id_frame), "cmbID");
  // Being editable is what gives the combo box a line edit; the returnPressed connection further
  // down relies on it.
  id_->setEditable(true);
  // Without NoInsert, Return would add the typed text to the combo box's list.
  id_->setInsertPolicy(QComboBox::NoInsert);
  (new QVBoxLayout(id_frame))->addWidget(id_);
  grid->addWidget(id_frame, 0, 1);

  auto* source_frame = Named(new QGroupBox(QStringLiteral("Source"), main), "frameSource");
  source_ = Named(new QComboBox(source_frame), "cmbSrc");
  (new QVBoxLayout(source_frame))->addWidget(source_);
  grid->addWidget(source_frame, 0, 2);

  auto* desc_frame = new QGroupBox(QStringLiteral("Title / Description"), main);
  description_ = Named(new QLineEdit(desc_frame), "txtDesc");
  (new QVBoxLayout(desc_frame))->addWidget(description_);
  grid->addWidget(desc_frame, 1, 0, 1, 3);

  auto is_pal = deps_.is_pal;
  // Makes one captioned time field in row 2 of the grid and returns the frame with the box. S.O.M.
  // and Duration keep only the box, and Sync finds their frames through parentWidget().
  auto timecode_box = [&](const char* frame_name, const char* caption, const char* name,
                          int column) {
    auto* frame = Named(new QGroupBox(QString::fromLatin1(caption), main), frame_name);
    auto* box = Named(new foundation::TimecodeEdit(deps_.timecode_entry_text, is_pal, frame), name);
    (new QVBoxLayout(frame))->addWidget(box);
    grid->addWidget(frame, 2, column);
    return std::pair{frame, box};
  };
  auto [time_frame, time_box] = timecode_box("frameTime", "Air Time", "txtTime", 0);
  frame_time_ = time_frame;
  air_time_ = time_box;
  som_ = timecode_box("frameSOM", "S.O.M.", "txtSOM", 1).second;
  duration_ = timecode_box("frameDur", "Duration", "txtDur", 2).second;

  auto* checks = new QGridLayout;
  roll_ = Named(new QCheckBox(QStringLiteral("Tally Roll"), main), "chkRoll");
  advance_ = Named(new QCheckBox(QStringLiteral("Tally Cue Next"), main), "chkAdvance");
  manual_ = Named(new QCheckBox(QStringLiteral("Manual Start"), main), "chkManual");
  lock_ = Named(new QCheckBox(QStringLiteral("Lock"), main), "chkLock");
  hard_ = Named(new QCheckBox(QStringLiteral("Hard Start"), main), "chkHard");
  news_ = Named(new QCheckBox(QStringLiteral("News Link"), main), "chkNews");
  gpi_ = Named(new QCheckBox(QStringLiteral("GPO (Roll Master)"), main), "chkGPI");
  int at = 0;
  for (QCheckBox* box : {roll_, advance_, manual_, lock_, hard_, news_, gpi_}) {
    // Four boxes to a row: hard_, the fifth, has at = 4 and lands in row 1, column 0.
    checks->addWidget(box, at / 4, at % 4);
    ++at;
  }
  grid->addLayout(checks, 3, 0, 1, 3);

  auto* stat = Named(new QWidget(main), "picStat");
  auto* stat_row = new QHBoxLayout(stat);
  stereo_ = Named(new QLabel(stat), "imgST");
  expired_ = Named(new QLabel(stat), "imgEX");
  not_prepared_ = Named(new QLabel(stat), "imgNP");
  for (auto [led, caption] : {std::pair{stereo_, "Stereo"}, std::pair{expired_, "Expired"},
                              std::pair{not_prepared_, "Not Prepared"}}) {
    stat_row->addWidget(led);
    stat_row->addWidget(Named(new QLabel(QString::fromLatin1(caption), stat), "lblLED"));
  }
  grid->addWidget(stat, 4, 0, 1, 3);

  // Transition and roll speed stay hidden; their values still travel with the event.
  auto* trans = Named(new QGroupBox(QStringLiteral("Transition"), main), "frameTrans");
  transition_ = Named(new QSpinBox(trans), "udTrans");
  // A spin box clamps what Sync sets to its range, but syncing_ keeps the clamped number from
  // going back to the form, which retains its own value.
  transition_->setRange(0, 6);
  speed_ = Named(new QSpinBox(trans), "udSpeed");
  speed_->setRange(0, 5);
  auto* trans_row = new QHBoxLayout(trans);
  trans_row->addWidget(transition_);
  trans_row->addWidget(speed_);
  trans->hide();
  auto* roll_frame = Named(new QGroupBox(QStringLiteral("Roll Speed"), main), "frameRoll");
  roll_speed_ = Named(new QComboBox(roll_frame), "cmbRoll");
  roll_speed_->addItems({QStringLiteral("100%"), QStringLiteral("66%"), QStringLiteral("33%")});
  (new QVBoxLayout(roll_frame))->addWidget(roll_speed_);
  roll_frame->hide();
  layout->addWidget(main);

  auto* insert = Named(new QPushButton(QStringLiteral("Insert"), this), "cmdOk_0");
  auto* update = Named(new QPushButton(QStringLiteral("Update"), this), "cmdOk_1");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
  // With auto-default off, Return in a field doesn't click one of these buttons, which leaves the
  // key to the returnPressed handlers below.
  for (QPushButton* b : {insert, update, cancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(insert);
  buttons->addWidget(update);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The signals are connected last, so filling the lists and setting the ranges above doesn't
  // reach the form. activated fires only on a choice by the user, so this handler and the next
  // need no syncing_ test.
  connect(type_, &QComboBox::activated, this, [this](int index) {
    form_->ChooseKind(index);
    PlaceFocus();
  });
  connect(source_, &QComboBox::activated, this, [this](int index) { form_->ChooseSource(index); });
  // editTextChanged and textChanged fire for changes made by code too, hence the syncing_ test
  // here and in the value handlers below.
  connect(id_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!syncing_) form_->SetIdText(text);
  });
  connect(description_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!syncing_) form_->SetDescription(text);
  });
  connect(air_time_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!syncing_) form_->SetAirTime(text);
  });
  connect(som_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!syncing_) form_->SetSom(text);
  });
  connect(duration_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!syncing_) form_->SetDuration(text);
  });
  const std::pair<QCheckBox*, void (EventDialogForm::*)(bool)> boxes[] = {
      {roll_, &EventDialogForm::SetTallyRoll},
      {advance_, &EventDialogForm::SetTallyCueNext},
      {manual_, &EventDialogForm::SetManualStart},
      {lock_, &EventDialogForm::SetLock},
      {hard_, &EventDialogForm::SetHardStart},
      {news_, &EventDialogForm::SetNewsLink},
      {gpi_, &EventDialogForm::SetGpo}};
  for (const auto& [box, setter] : boxes) {
    connect(box, &QCheckBox::toggled, this, [this, setter = setter](bool on) {
      if (!syncing_) (form_.get()->*setter)(on);
    });
  }
  connect(roll_speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!syncing_) form_->SetRollIndex(index);
  });
  connect(transition_, &QSpinBox::valueChanged, this, [this](int value) {
    if (!syncing_) form_->SetTransition(value);
  });
  connect(speed_, &QSpinBox::valueChanged, this, [this](int value) {
    if (!syncing_) form_->SetSpeed(value);
  });
  connect(id_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (form_->PressEnter()) close();
  });
  connect(description_, &QLineEdit::returnPressed, this, [this] {
    if (form_->PressEnter()) close();
  });
  connect(insert, &QPushButton::clicked, this, [this] { Store(true); });
  connect(update, &QPushButton::clicked, this, [this] { Store(false); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  connect(exit, &QToolButton::clicked, this, &QDialog::close);
}

void EventDialog::Sync() {
  const EventDialogControls& c = form_->Controls();
  // From here to the end the value handlers ignore their signals. An early return in between would
  // leave the flag set and the operator's input unheard.
  syncing_ = true;
  frame_time_->setProperty("title", c.time_caption);
  frame_id_->setProperty("title", c.id_caption);
  type_->setCurrentIndex(c.kind);
  // Text is set only when it differs, because setting it moves the cursor to the end, which would
  // disturb an operator typing in the middle of a field.
  if (id_->currentText() != c.id_text) id_->setEditText(c.id_text);
  QStringList items;
  for (int i = 0; i < source_->count(); ++i) items << source_->itemText(i);
  if (items != c.sources) {
    source_->clear();
    source_->addItems(c.sources);
  }
  source_->setCurrentIndex(c.source_index);
  if (description_->text() != c.description) description_->setText(c.description);
  if (air_time_->text() != c.air_time) air_time_->setText(c.air_time);
  if (som_->text() != c.som) som_->setText(c.som);
  if (duration_->text() != c.duration) duration_->setText(c.duration);
  roll_->setChecked(c.tally_roll);
  advance_->setChecked(c.tally_cue_next);
  manual_->setChecked(c.manual_start);
  lock_->setChecked(c.lock);
  hard_->setChecked(c.hard_start);
  news_->setChecked(c.news_link);
  gpi_->setChecked(c.gpo);
  ShowLed(stereo_, c.stereo_picture);
  ShowLed(expired_, c.expired_picture);
  ShowLed(not_prepared_, c.not_prepared_picture);
  roll_speed_->setCurrentIndex(c.roll_index);
  transition_->setValue(c.transition);
  speed_->setValue(c.speed);
  frame_id_->setEnabled(c.id_enabled);
  // The type, description and news link stay out of this list, so fields_enabled doesn't affect
  // them; the ID has a flag of its own.
  for (QWidget* w : std::initializer_list<QWidget*>{
           source_->parentWidget(), frame_time_, som_->parentWidget(), duration_->parentWidget(),
           manual_, hard_, lock_, roll_, advance_, gpi_, roll_speed_->parentWidget(),
           transition_->parentWidget()}) {
    w->setEnabled(c.fields_enabled);
  }
  syncing_ = false;
}

void EventDialog::PlaceFocus() {
  // timeSetFocus: once the kind change has settled.
  foundation::SingleShot(deps_.clock, 1, this, [this] {
    // The request is read when the shot fires, not when PlaceFocus was called, and is then
    // cleared. Other values leave the focus where it is.
    switch (form_->Controls().focus) {
      case EventDialogControls::Focus::kId:
        id_->setFocus();
        break;
      case EventDialogControls::Focus::kDescription:
        description_->setFocus();
        break;
      default:
        break;
    }
    form_->ClearFocusRequest();
  });
}

void EventDialog::Store(bool insert) {
  if (form_->Store(insert)) close();
}

void EventDialog::closeEvent(QCloseEvent* event) {
  // Cancel, the X button, a successful store and the loss of activation all go through close(), so
  // the form hears of each of them here.
  form_->Close();
  QDialog::closeEvent(event);
}

// A filter sees only events sent to the object it is installed on, and key presses go to the
// widget with the focus, so each child needs it.
void EventDialog::FilterKeys(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool EventDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && deps_.shortcut_keys) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Seen once: on the widget that has the focus, or on the dialog when nothing has it.
    QWidget* focus = QApplication::focusWidget();
    // A key the focused widget ignores is passed on to its parents, which are filtered too;
    // comparing with the focus widget keeps those repeats from being reported.
    if (watched == focus || (watched == this && (focus == nullptr || !isAncestorOf(focus)))) {
      deps_.shortcut_keys(key->key(), key->modifiers(), /*text_entry=*/true);
    }
  }
  if (watched == title_) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        // Stores where in the window it was grabbed. Pressed at (500, 300) with the frame at (450,
        // 280), the offset is (50, 20); moving to (520, 310) puts the window at (470, 290).
        drag_from_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      }
    } else if (event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Move events carry no single button, so the held ones are read from buttons().
      if (mouse->buttons() & Qt::LeftButton) move(mouse->globalPosition().toPoint() - drag_from_);
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace rundown::ui
