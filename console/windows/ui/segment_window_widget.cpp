#include "console/windows/ui/segment_window_widget.h"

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
#include "console/foundation/ui/title_drag.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/ui/list_grid_table.h"

namespace windows {
namespace {

QString ColourSheet(const serverlink::Rgb& c) {
  return QStringLiteral("color: rgb(%1, %2, %3); background: black;")
      .arg(c.red)
      .arg(c.green)
      .arg(c.blue);
}

}  // namespace

SegmentWindowWidget::SegmentWindowWidget(ListWindowsArea& area,
                                         const station::PictureLists& pictures, int number,
                                         QWidget* parent)
    : QWidget(parent), area_(area), pictures_(pictures) {
  setObjectName(QStringLiteral("frmPgmSeg"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  Build();
  logic_ = std::make_unique<SegmentWindow>(area.services(), number, *this);
  area_.AttachSegmentWindow(number, logic_.get());
  driver_ = new foundation::ClockTimerDriver(
      area.services().s.clock, [this] { return logic_->NextDueMs(); }, [this] { logic_->Tick(); },
      this);
  ShowList(ListWindowView::kAll);
}

SegmentWindowWidget::~SegmentWindowWidget() {
  if (logic_) area_.AttachSegmentWindow(logic_->number(), nullptr);
}

void SegmentWindowWidget::Rearm() {
  if (driver_ != nullptr) driver_->Rearm();
}

void SegmentWindowWidget::Build() {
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
  title_ = label(QStringLiteral("lblFORM"), seg_text::kTitle);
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
  device_ = label(QStringLiteral("lblZyrk"));
  id_ = label(QStringLiteral("lblID"));
  description_ = label(QStringLiteral("lblDes"));
  const QFont display = mediadb::SettingsFont(settings, 1);
  id_->setFont(display);
  description_->setFont(display);
  id_->setMinimumWidth(mediadb::Twips(2400));
  description_->setMinimumWidth(mediadb::Twips(3000));
  info->addWidget(label(QStringLiteral("lblGeneral2"), QStringLiteral("Zyrk:")), 0, 0);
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
  root->addWidget(label(QStringLiteral("lblVIRT"), QStringLiteral("Virtual Sub Clips")));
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
    pill->setObjectName(QStringLiteral("imgZyrkPill%1").arg(p));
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

void SegmentWindowWidget::FillGrid() {
  const ListGrid& g = logic_->list().grid();
  filling_ = true;
  FillListGridTable(grid_, g, [&g](int r, int c) { return g.Cell(r, c); });
  filling_ = false;
}

void SegmentWindowWidget::ShowList(unsigned parts) {
  const ListWindowState& list = logic_->list().state();
  const SegmentWindowState& s = logic_->state();
  if ((parts & (unsigned{ListWindowView::kLabels} | unsigned{SegmentWindowView::kFrame})) != 0) {
    title_->setText(s.title);
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    device_->setText(list.device_label);
    id_->setText(list.id);
    id_->setStyleSheet(ColourSheet(s.id_colour));
    description_->setText(list.description);
    for (size_t k = 1; k <= 4; ++k) timecode_[k]->setText(list.timecode[k - 1]);
    mark_in_->setText(list.mark_in);
    mark_out_->setText(list.mark_out);
    for (size_t p = 1; p <= 2; ++p) {
      pills_[p]->setText(s.pill_captions[p]);
      pills_[p]->setIcon(QIcon(pictures_.Picture(picture_list::kButtons, s.pill_pictures[p])));
      pills_[p]->setProperty("picture", s.pill_pictures[p]);
    }
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setProperty("picture", s.menu_pictures[b]);
  }
  if ((parts & ListWindowView::kMenu) != 0) {
    menu_title_->setText(list.menu[0]);
    for (size_t b = 1; b <= 6; ++b) menu_buttons_[b]->setText(list.menu[b]);
  }
  if ((parts & ListWindowView::kGrid) != 0) FillGrid();
}

bool SegmentWindowWidget::event(QEvent* e) {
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

void SegmentWindowWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  logic_->Shown();
  Rearm();
}

void SegmentWindowWidget::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    // The window's own close goes the exit image's way: the question first.
    e->ignore();
    logic_->Exit();
    Rearm();
    return;
  }
  QWidget::closeEvent(e);
}

void SegmentWindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window itself have been through the preview already.
  e->accept();
}

bool SegmentWindowWidget::Key(QObject* watched, QKeyEvent* key) {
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
      watched == this) {
    // The hidden box never shows what is typed.
    if (!text.isEmpty() && plain) logic_->KeyBoxCharacter(text.at(0));
    Rearm();
    return true;
  }
  return false;
}

bool SegmentWindowWidget::GridMouse(QEvent* e) {
  if (!ListGridMouse(grid_, *logic_, e)) return false;
  Rearm();
  return true;
}

bool SegmentWindowWidget::eventFilter(QObject* watched, QEvent* e) {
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

void SegmentWindowWidget::FocusKeyBox() { key_box_->setFocus(); }

void SegmentWindowWidget::CloseWindow() {
  closing_ = true;
  // The MDI frame goes with the window.
  if (QWidget* frame = parentWidget(); frame != nullptr && frame->inherits("QMdiSubWindow")) {
    frame->close();
  } else {
    close();
  }
}

}  // namespace windows
