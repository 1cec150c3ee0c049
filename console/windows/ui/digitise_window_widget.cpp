#include "console/windows/ui/digitise_window_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/title_drag.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/ui/list_grid_table.h"
#include "platform/clock.h"

namespace windows {
DigitiseWindowWidget::DigitiseWindowWidget(ListWindowsArea& area, DigitiseWindowParts parts,
                                           const station::PictureLists& pictures, int number,
                                           QWidget* parent)
    : QWidget(parent), area_(area), pictures_(pictures) {
  setObjectName(QStringLiteral("frmVTRDIG"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  Build();
  logic_ = std::make_unique<DigitiseWindow>(area.services(), parts, number, *this);
  area_.AttachDigitiseList(number, &logic_->list());
  const platform::Clock& clock = area.services().s.clock;
  driver_ = new foundation::ClockTimerDriver(
      clock, [this] { return logic_->NextDueMs(); }, [this] { logic_->Tick(); }, this);
  // The record start is the one moment that must not come late: a precise single shot of its
  // own, armed whenever the run knows when the record command is due.
  record_timer_ = new QTimer(this);
  record_timer_->setSingleShot(true);
  record_timer_->setTimerType(Qt::PreciseTimer);
  connect(record_timer_, &QTimer::timeout, this, [this] {
    logic_->Tick();
    Rearm();
  });
  ShowList(ListWindowView::kAll);
}

DigitiseWindowWidget::~DigitiseWindowWidget() {
  if (logic_) area_.AttachDigitiseList(logic_->number(), nullptr);
}

void DigitiseWindowWidget::Rearm() {
  if (driver_ != nullptr) driver_->Rearm();
  if (record_timer_ == nullptr || !logic_) return;
  const std::int64_t due = logic_->run().RecordDueMs();
  if (due < 0) {
    record_timer_->stop();
    return;
  }
  const std::int64_t wait = due - area_.services().s.clock.MonotonicMs();
  record_timer_->start(static_cast<int>(wait < 0 ? 0 : wait));
}

void DigitiseWindowWidget::Build() {
  const foundation::SettingsStore& settings = area_.services().s.settings;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(3);
  auto label = [this](const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };

  // Title strip.
  auto* strip = new QHBoxLayout;
  img_form_ = label(QStringLiteral("imgFORM"));
  title_ = label(QStringLiteral("lblFORM"), dig_text::kTitle);
  title_->setMinimumWidth(mediadb::Twips(1500));
  new foundation::TitleDrag(title_, this);
  auto* exit = new QToolButton(this);
  exit->setObjectName(QStringLiteral("imgEXIT"));
  exit->setText(QStringLiteral("X"));
  exit->setFocusPolicy(Qt::NoFocus);
  strip->addWidget(img_form_);
  strip->addWidget(title_, 1);
  strip->addWidget(exit);
  root->addLayout(strip);
  connect(exit, &QToolButton::clicked, this, [this] {
    logic_->Exit();
    Rearm();
  });

  // The channel, its clip and its time code, and the marks.
  auto* info = new QGridLayout;
  device_ = label(QStringLiteral("lblVTR"));
  id_ = label(QStringLiteral("lblID"));
  description_ = label(QStringLiteral("lblDes"));
  const QFont display = mediadb::SettingsFont(settings, 1);
  id_->setFont(display);
  description_->setFont(display);
  id_->setMinimumWidth(mediadb::Twips(2400));
  description_->setMinimumWidth(mediadb::Twips(3000));
  info->addWidget(label(QStringLiteral("lblGeneral2"), QStringLiteral("VTR:")), 0, 0);
  info->addWidget(device_, 0, 1);
  info->addWidget(label(QStringLiteral("lblGeneral4"), QStringLiteral("ID #:")), 1, 0);
  info->addWidget(id_, 1, 1);
  info->addWidget(label(QStringLiteral("lblGeneral5"), QStringLiteral("Description:")), 2, 0);
  info->addWidget(description_, 2, 1, 1, 3);
  auto* tc = new QHBoxLayout;
  QFont big = font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  for (int k = 1; k <= 4; ++k) {
    timecode_[static_cast<size_t>(k)] = label(QStringLiteral("lblTC%1").arg(k));
    timecode_[static_cast<size_t>(k)]->setFont(big);
    tc->addWidget(timecode_[static_cast<size_t>(k)]);
  }
  tc->addStretch(1);
  info->addLayout(tc, 0, 2, 2, 2);
  mark_in_ = label(QStringLiteral("lblMarkIn"));
  mark_out_ = label(QStringLiteral("lblMarkOut"));
  info->addWidget(label(QStringLiteral("lblGeneral0"), QStringLiteral("Mark In:")), 3, 0);
  info->addWidget(mark_in_, 3, 1);
  info->addWidget(label(QStringLiteral("lblGeneral1"), QStringLiteral("Mark Out:")), 3, 2);
  info->addWidget(mark_out_, 3, 3);
  root->addLayout(info);
  auto* run_row = new QHBoxLayout;
  run_row->addWidget(label(QStringLiteral("lblGeneral3"), dig_text::kStatus));
  status_ = label(QStringLiteral("lblSTATUS"));
  status_->setMinimumWidth(mediadb::Twips(4000));
  run_row->addWidget(status_, 1);
  cue_time_ = label(QStringLiteral("lblCUETIME"));
  cue_time_->setMinimumWidth(mediadb::Twips(2600));
  run_row->addWidget(cue_time_);
  root->addLayout(run_row);
  auto* channel_row = new QHBoxLayout;
  channel_row->addWidget(label(QStringLiteral("lblDIG"), dig_text::kDigitizingZyrk));
  channels_ = new QComboBox(this);
  channels_->setObjectName(QStringLiteral("cmbZyrk"));
  channels_->setMinimumWidth(mediadb::Twips(1800));
  connect(channels_, &QComboBox::activated, this, [this](int index) {
    logic_->ChooseChannel(index);
    Rearm();
  });
  channel_row->addWidget(channels_);
  use_vtr_timecode_ = new QCheckBox(dig_text::kUseVtrTimecode, this);
  use_vtr_timecode_->setObjectName(QStringLiteral("chkTC"));
  use_vtr_timecode_->setChecked(true);
  use_vtr_timecode_->setFocusPolicy(Qt::NoFocus);
  connect(use_vtr_timecode_, &QCheckBox::toggled, this,
          [this](bool on) { logic_->SetUseVtrTimecode(on); });
  channel_row->addWidget(use_vtr_timecode_);
  channel_row->addStretch(1);
  root->addLayout(channel_row);

  // The soft menu.
  auto* menu = new QHBoxLayout;
  menu_title_ = label(QStringLiteral("lblMenu0"));
  menu_title_->setMinimumWidth(mediadb::Twips(1200));
  menu->addWidget(menu_title_);
  for (int b = 1; b <= 6; ++b) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btMenu%1").arg(b));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(mediadb::Twips(1100), mediadb::Twips(400));
    menu_buttons_[static_cast<size_t>(b)] = button;
    menu->addWidget(button);
    connect(button, &QToolButton::pressed, this, [this, b] {
      logic_->PressMenuButton(b);
      Rearm();
    });
  }
  root->addLayout(menu);

  // The list.
  root->addWidget(label(QStringLiteral("lblVIRT"), dig_text::kList));
  grid_ = MakeListGridTable(this);
  grid_->viewport()->installEventFilter(this);
  root->addWidget(grid_, 1);
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    if (filling_) return;
    logic_->GridScrolled(top + 1);
  });

  // The pills.
  auto* pills = new QHBoxLayout;
  pills->addStretch(1);
  for (int p = 1; p <= 2; ++p) {
    auto* pill = new QToolButton(this);
    pill->setObjectName(QStringLiteral("imgVTRPill%1").arg(p));
    pill->setFocusPolicy(Qt::NoFocus);
    pill->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pill->setMinimumSize(mediadb::Twips(1400), mediadb::Twips(400));
    pills_[static_cast<size_t>(p)] = pill;
    pills->addWidget(pill);
    connect(pill, &QToolButton::pressed, this, [this, p] {
      logic_->PressPill(p);
      Rearm();
    });
  }
  root->addLayout(pills);

  // The hidden box holds the focus and takes the mark and add keys.
  key_box_ = new QLineEdit(this);
  key_box_->setObjectName(QStringLiteral("txtHIDE"));
  key_box_->setFixedSize(0, 1);

  // The window previews every key, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  setMinimumWidth(mediadb::Twips(10500));
}

void DigitiseWindowWidget::FillGrid() {
  const ListGrid& g = logic_->list().grid();
  filling_ = true;
  // A failed row shows its reason in place of its description until it runs again.
  FillListGridTable(grid_, g, [this, &g](int r, int c) {
    return c == list_col::kDescription ? logic_->run().ShownDescription(r) : g.Cell(r, c);
  });
  filling_ = false;
}

void DigitiseWindowWidget::ShowList(unsigned parts) {
  const ListWindowState& list = logic_->list().state();
  const DigitiseWindowState& s = logic_->state();
  if ((parts & (unsigned{ListWindowView::kLabels} | unsigned{DigitiseWindowView::kFrame})) != 0) {
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    device_->setText(list.device_label);
    id_->setText(list.id);
    description_->setText(list.description);
    for (size_t k = 1; k <= 4; ++k) timecode_[k]->setText(list.timecode[k - 1]);
    mark_in_->setText(list.mark_in);
    mark_out_->setText(list.mark_out);
    const QString captions[3] = {QString(), logic_->run().PillCaption(), dig_text::kDone};
    for (size_t p = 1; p <= 2; ++p) {
      pills_[p]->setText(captions[p]);
      pills_[p]->setIcon(QIcon(pictures_.Picture(picture_list::kButtons, s.pill_pictures[p])));
      pills_[p]->setProperty("picture", s.pill_pictures[p]);
    }
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setProperty("picture", s.menu_pictures[b]);
    status_->setText(logic_->run().status());
    cue_time_->setText(logic_->run().cue_time());
    if (channels_->count() != s.channel_labels.size()) {
      channels_->clear();
      channels_->addItems(s.channel_labels);
    }
    channels_->setCurrentIndex(s.channel_index);
  }
  if ((parts & ListWindowView::kMenu) != 0) {
    menu_title_->setText(list.menu[0]);
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setText(list.menu[b]);
  }
  if ((parts & ListWindowView::kGrid) != 0) FillGrid();
  Rearm();
}

bool DigitiseWindowWidget::event(QEvent* e) {
  if (logic_ != nullptr) {
    if (e->type() == QEvent::WindowActivate) {
      logic_->Activated();
      Rearm();
    } else if (e->type() == QEvent::WindowDeactivate) {
      logic_->Deactivated();
    }
  }
  return QWidget::event(e);
}

void DigitiseWindowWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  logic_->Shown();
  Rearm();
}

void DigitiseWindowWidget::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    // The window's own close goes the exit image's way: the question first.
    e->ignore();
    logic_->Exit();
    Rearm();
    return;
  }
  QWidget::closeEvent(e);
}

void DigitiseWindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window itself have been through the preview already.
  e->accept();
}

bool DigitiseWindowWidget::Key(QObject* watched, QKeyEvent* key) {
  // A key the focused control leaves travels on to its parents: one press acts once.
  if (!key_arrival_.First(watched, key)) return false;
  if (logic_->PreviewKey(key->key(), key->modifiers())) {
    Rearm();
    return true;
  }
  const QString text = key->text();
  const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
  if (watched == grid_ || watched == grid_->viewport()) {
    ListGridKey(*logic_, key, [this] { FillGrid(); });
    Rearm();
    return true;
  }
  if (qobject_cast<QLineEdit*>(watched) == key_box_ || qobject_cast<QToolButton*>(watched) ||
      watched == channels_ || watched == this) {
    // The hidden box never shows what is typed.
    if (!text.isEmpty() && plain) logic_->KeyBoxCharacter(text.at(0));
    Rearm();
    return true;
  }
  return false;
}

bool DigitiseWindowWidget::GridMouse(QEvent* e) {
  if (!ListGridMouse(grid_, *logic_, e)) return false;
  Rearm();
  return true;
}

bool DigitiseWindowWidget::eventFilter(QObject* watched, QEvent* e) {
  if (logic_ == nullptr) return false;
  if (e->type() == QEvent::KeyPress) return Key(watched, static_cast<QKeyEvent*>(e));
  if (watched == grid_->viewport()) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonDblClick:
        return GridMouse(e);
      case QEvent::MouseButtonRelease:
        return true;
      default:
        return false;
    }
  }
  if (e->type() == QEvent::MouseButtonPress && qobject_cast<QLabel*>(watched) != nullptr &&
      watched != title_) {
    FocusKeyBox();
  }
  return false;
}

void DigitiseWindowWidget::FocusKeyBox() { key_box_->setFocus(); }

void DigitiseWindowWidget::CloseWindow() {
  closing_ = true;
  // The MDI frame goes with the window.
  if (QWidget* frame = parentWidget(); frame != nullptr && frame->inherits("QMdiSubWindow")) {
    frame->close();
  } else {
    close();
  }
}

}  // namespace windows
