#include "console/windows/ui/row_editor_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/single_shot.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/foundation/ui/title_drag.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/server_window_services.h"

namespace windows {

RowEditorDialog::RowEditorDialog(RowEditorContext& context, const station::PictureLists& pictures,
                                 QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      context_(context),
      pictures_(pictures),
      logic_(context) {
  setObjectName(QStringLiteral("frmVDINFO"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(row_editor_text::kTitle);
  Build();
  driver_ = new foundation::ClockTimerDriver(
      context.clock, [this] { return logic_.NextDueMs(); },
      [this] {
        if (logic_.Tick()) close();
      },
      this);
}

void RowEditorDialog::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 2, 4, 4);
  auto* strip = new QHBoxLayout;
  img_form_ = new QLabel(this);
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  auto* title = new QLabel(row_editor_text::kTitle, this);
  title->setObjectName(QStringLiteral("lblFORM"));
  new foundation::TitleDrag(title, this);
  auto* exit = new QToolButton(this);
  exit->setObjectName(QStringLiteral("imgEXIT"));
  exit->setText(QStringLiteral("X"));
  exit->setFocusPolicy(Qt::NoFocus);
  connect(exit, &QToolButton::clicked, this, &QWidget::close);
  strip->addWidget(img_form_);
  strip->addWidget(title, 1);
  strip->addWidget(exit);
  root->addLayout(strip);

  auto* form = new QGridLayout;
  auto caption = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  auto line = [this](const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMinimumWidth(mediadb::Twips(2400));
    return e;
  };
  id_ = line(QStringLiteral("txtID"));
  description_ = line(QStringLiteral("txtDESC"));
  agency_ = new QComboBox(this);
  agency_->setObjectName(QStringLiteral("cmbAG"));
  agency_->setEditable(true);
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("cmbTYPE"));
  type_->setEditable(true);
  for (QComboBox* combo : {agency_, type_}) {
    combo->setMinimumWidth(mediadb::Twips(2400));
    combo->lineEdit()->installEventFilter(this);
  }
  kill_date_ = caption(QStringLiteral("lblED"), QString());
  kill_date_->setFrameShape(QFrame::Panel);
  kill_date_->setFrameShadow(QFrame::Sunken);
  kill_date_->installEventFilter(this);
  auto is_pal = context_.is_pal;
  start_ = new foundation::TimecodeEdit(context_.timecode_entry_text, is_pal, this);
  start_->setObjectName(QStringLiteral("txtSOM"));
  end_ = new foundation::TimecodeEdit(context_.timecode_entry_text, is_pal, this);
  end_->setObjectName(QStringLiteral("txtEOM"));
  duration_ = new foundation::TimecodeEdit(context_.timecode_entry_text, is_pal, this);
  duration_->setObjectName(QStringLiteral("txtDur"));
  duration_->installEventFilter(this);
  form->addWidget(caption(QStringLiteral("lblID"), QStringLiteral("ID")), 0, 0);
  form->addWidget(id_, 0, 1);
  form->addWidget(caption(QStringLiteral("lblDES"), QStringLiteral("Description")), 1, 0);
  form->addWidget(description_, 1, 1, 1, 3);
  form->addWidget(caption(QStringLiteral("lblAG"), QStringLiteral("Agency")), 2, 0);
  form->addWidget(agency_, 2, 1);
  form->addWidget(caption(QStringLiteral("lblTYPE"), QStringLiteral("Type")), 3, 0);
  form->addWidget(type_, 3, 1);
  form->addWidget(caption(QStringLiteral("lblKD"), QStringLiteral("Kill Date")), 4, 0);
  form->addWidget(kill_date_, 4, 1);
  form->addWidget(caption(QStringLiteral("lblSOM"), QStringLiteral("Start TC")), 2, 2);
  form->addWidget(start_, 2, 3);
  form->addWidget(caption(QStringLiteral("lblEOM"), QStringLiteral("End TC")), 3, 2);
  form->addWidget(end_, 3, 3);
  form->addWidget(caption(QStringLiteral("lblDUR"), QStringLiteral("Duration")), 4, 2);
  form->addWidget(duration_, 4, 3);
  root->addLayout(form);

  tape_part_ = new QWidget(this);
  auto* tape = new QGridLayout(tape_part_);
  tape->setContentsMargins(0, 0, 0, 0);
  auto* line1 = new QFrame(tape_part_);
  line1->setObjectName(QStringLiteral("Line1"));
  line1->setFrameShape(QFrame::HLine);
  tape->addWidget(line1, 0, 0, 1, 6);
  tape_ = line(QStringLiteral("txtTAPE"));
  store_room_ = line(QStringLiteral("txtSR"));
  bin_ = line(QStringLiteral("txtBIN"));
  for (QLineEdit* e : {tape_, store_room_, bin_}) {
    e->setParent(tape_part_);
    e->setMinimumWidth(mediadb::Twips(1200));
  }
  tape->addWidget(new QLabel(QStringLiteral("Tape #"), tape_part_), 1, 0);
  tape->addWidget(tape_, 1, 1);
  tape->addWidget(new QLabel(QStringLiteral("Store Room"), tape_part_), 1, 2);
  tape->addWidget(store_room_, 1, 3);
  tape->addWidget(new QLabel(QStringLiteral("Bin"), tape_part_), 1, 4);
  tape->addWidget(bin_, 1, 5);
  root->addWidget(tape_part_);

  date_panel_ = new QWidget(this);
  date_panel_->setObjectName(QStringLiteral("picDATE"));
  auto* panel = new QVBoxLayout(date_panel_);
  calendar_ = new QCalendarWidget(date_panel_);
  calendar_->setObjectName(QStringLiteral("dateED"));
  panel->addWidget(calendar_);
  auto* panel_buttons = new QHBoxLayout;
  date_ok_ = new QPushButton(QStringLiteral("OK"), date_panel_);
  date_ok_->setObjectName(QStringLiteral("cmdDATEOK"));
  auto* date_cancel = new QPushButton(QStringLiteral("Cancel"), date_panel_);
  date_cancel->setObjectName(QStringLiteral("cmdDATECAN"));
  panel_buttons->addStretch(1);
  panel_buttons->addWidget(date_ok_);
  panel_buttons->addWidget(date_cancel);
  panel->addLayout(panel_buttons);
  date_panel_->hide();
  root->addWidget(date_panel_);
  connect(calendar_, &QCalendarWidget::clicked, this, [this] {
    if (date_ok_->isVisible()) date_ok_->setFocus();
  });
  connect(calendar_, &QCalendarWidget::activated, this, [this] { TakeDate(); });
  connect(date_ok_, &QPushButton::clicked, this, [this] { TakeDate(); });
  connect(date_cancel, &QPushButton::clicked, date_panel_, &QWidget::hide);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  for (QLineEdit* e : {id_, description_}) {
    connect(e, &QLineEdit::returnPressed, this, [this] { Confirm(); });
  }

  // What the operator changes goes into the logic; the time codes couple there.
  auto plain = [this](QLineEdit* e, QString RowEditorFields::*field) {
    connect(e, &QLineEdit::textChanged, this, [this, field](const QString& t) {
      if (!filling_) logic_.edit().*field = t;
    });
  };
  plain(id_, &RowEditorFields::id);
  plain(description_, &RowEditorFields::description);
  plain(tape_, &RowEditorFields::tape);
  plain(store_room_, &RowEditorFields::store_room);
  plain(bin_, &RowEditorFields::bin);
  connect(agency_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!filling_) logic_.edit().agency = t;
  });
  connect(type_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!filling_) logic_.edit().type = t;
  });
  // A change takes the shared entry text, never the box's own: only the key routine, the focus
  // and the double click write that text, so a paste or a cut is put back at once. (The box's
  // own undo runs inside the change, and the change still reports the pasted text after it.)
  auto coupled = [this](foundation::TimecodeEdit* box, void (RowEditor::*handler)(const QString&)) {
    connect(box, &QLineEdit::textChanged, this, [this, handler] {
      if (filling_) return;
      (logic_.*handler)(context_.timecode_entry_text);
      ShowFields();
    });
  };
  coupled(start_, &RowEditor::StartChanged);
  coupled(end_, &RowEditor::EndChanged);
  coupled(duration_, &RowEditor::DurationChanged);
}

bool RowEditorDialog::Open(ListKind kind, int window, int column) {
  if (!logic_.Load(kind, window, column)) return false;
  filling_ = true;
  agency_->clear();
  agency_->addItems(logic_.agency_items());
  type_->clear();
  type_->addItems(logic_.type_items());
  id_->setMaxLength(logic_.id_limit());
  if (logic_.description_limit() > 0) description_->setMaxLength(logic_.description_limit());
  filling_ = false;
  // Each box's change handler puts the shared text back: it holds the box's text first.
  ShowFields();
  const bool digitise = logic_.digitise();
  tape_part_->setVisible(digitise);
  date_panel_->hide();
  if (!digitise)
    setFixedHeight(mediadb::Twips(kRowEditorSegmentHeight));
  else
    setMinimumHeight(0), setMaximumHeight(QWIDGETSIZE_MAX);
  ShowTitle();
  // The first focus once the dialog is up (timeSTART).
  foundation::SingleShot(context_.clock, 1, this, [this] { SetFocusByColumn(); });
  return true;
}

void RowEditorDialog::ShowFields() {
  filling_ = true;
  const RowEditorFields& f = logic_.fields();
  auto set = [](QLineEdit* e, const QString& t) {
    if (e->text() != t) e->setText(t);
  };
  set(id_, f.id);
  set(description_, f.description);
  set(start_, f.start);
  set(end_, f.end);
  set(duration_, f.duration);
  set(tape_, f.tape);
  set(store_room_, f.store_room);
  set(bin_, f.bin);
  if (agency_->currentText() != f.agency) agency_->setEditText(f.agency);
  if (type_->currentText() != f.type) type_->setEditText(f.type);
  kill_date_->setText(f.kill_date);
  filling_ = false;
}

void RowEditorDialog::ShowTitle() {
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, logic_.title_picture()));
}

void RowEditorDialog::SetFocusByColumn() {
  switch (logic_.initial_focus()) {
    case RowEditorFocus::kDescription:
      description_->setFocus();
      break;
    case RowEditorFocus::kStart:
      start_->setFocus();
      break;
    case RowEditorFocus::kEnd:
      end_->setFocus();
      break;
    case RowEditorFocus::kDatePanel:
      ShowDatePanel();
      break;
    case RowEditorFocus::kAgency:
      agency_->setFocus();
      break;
    case RowEditorFocus::kType:
      type_->setFocus();
      break;
    case RowEditorFocus::kTape:
      tape_->setFocus();
      break;
    case RowEditorFocus::kStoreRoom:
      store_room_->setFocus();
      break;
    case RowEditorFocus::kBin:
      bin_->setFocus();
      break;
    case RowEditorFocus::kNone:
      break;
  }
}

void RowEditorDialog::ShowDatePanel() {
  // A date the calendar cannot read leaves it where it was, and the label unchanged.
  const QDate date = foundation::ReadDateText(kill_date_->text().trimmed());
  if (date.isValid()) calendar_->setSelectedDate(date);
  date_panel_->show();
  calendar_->setFocus();
}

void RowEditorDialog::TakeDate() {
  logic_.edit().kill_date = mediadb::DialogDateText(calendar_->selectedDate());
  kill_date_->setText(logic_.fields().kill_date);
  date_panel_->hide();
}

void RowEditorDialog::Confirm() {
  if (logic_.Ok()) close();
}

bool RowEditorDialog::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    logic_.Activated();
    ShowTitle();
  } else if (e->type() == QEvent::WindowDeactivate) {
    logic_.Deactivated();
    ShowTitle();
    driver_->Rearm();
  }
  return QWidget::event(e);
}

bool RowEditorDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched == duration_) {
    if (e->type() == QEvent::FocusIn) logic_.SetDurationFocus(true);
    if (e->type() == QEvent::FocusOut) logic_.SetDurationFocus(false);
    return false;
  }
  if (watched == kill_date_ && e->type() == QEvent::MouseButtonPress) {
    ShowDatePanel();
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    const bool agency = watched == agency_->lineEdit();
    if (!agency && watched != type_->lineEdit()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const int limit = agency ? kRowEditorAgencyLength : kRowEditorTypeLength;
    const QString text = agency ? agency_->currentText() : type_->currentText();
    if (key->key() == Qt::Key_Backspace) return false;
    if (!RowEditor::ComboKeyDownPasses(key->key(), text, limit)) return true;
    return false;
  }
  return false;
}

}  // namespace windows
