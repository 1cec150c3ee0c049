/*
 * Lets the operator choose a router, a source and a destination and send the crosspoint with Take.
 * A change of router refills both lists through FillLists, with icons kept in the shared
 * RouterIcons. RouterWindowKnobPart offers the same lists to the knob, counting entries from 1
 * where the combo boxes count from 0. Keys pressed in the window go to the channel shortcut keys,
 * and passed_key_ stops one key event from being passed twice.
 */
#include "console/windows/ui/router_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/ui/title_drag.h"

namespace windows {
namespace {

constexpr int kRouterCount = router_names::kRouterCount;

// The model is a QStandardItemModel because Fill casts to that type. The width follows the fixed
// minimum of 28 characters instead of the longest entry, so a long list need not be measured and
// the window keeps its size from router to router.
QComboBox* PictureList(QWidget* parent, const char* name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QLatin1String(name));
  list->setModel(new QStandardItemModel(list));
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(28);
  list->setIconSize(QSize(16, 16));
  return list;
}

QGroupBox* Frame(const QString& caption, QWidget* parent, QWidget* content) {
  auto* frame = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(content);
  return frame;
}

QPixmap ClosePicture() {
  QPixmap picture(16, 16);
  picture.fill(QColor(190, 50, 40));
  QPainter p(&picture);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(4, 4, 11, 11);
  p.drawLine(11, 4, 4, 11);
  return picture;
}

// Replaces the list's items in one step: a router has up to 1024 of each.
void Fill(QComboBox* list, const std::vector<RouterListItem>& items, RouterIcons& icons) {
  auto* model = static_cast<QStandardItemModel*>(list->model());
  model->removeRows(0, model->rowCount());
  QList<QStandardItem*> rows;
  rows.reserve(static_cast<qsizetype>(items.size()));
  for (const RouterListItem& item : items) {
    // The key travels with the row as user data; SelectedKey reads it back, so the text shown need
    // not be unique.
    auto* row = new QStandardItem(icons.Icon(item.icon), item.text);
    row->setData(item.key, Qt::UserRole);
    row->setEditable(false);
    rows.append(row);
  }
  // The model takes ownership of the new rows here, and removeRows above deletes the ones it held
  // before.
  model->invisibleRootItem()->appendRows(rows);
  list->setCurrentIndex(rows.isEmpty() ? -1 : 0);
}

// Gives an empty string when nothing is selected, as with an empty list.
QString SelectedKey(const QComboBox* list) {
  return list->currentIndex() < 0 ? QString() : list->currentData(Qt::UserRole).toString();
}

}  // namespace

RouterIcons::RouterIcons(std::function<QStringList()> keys,
                         std::function<QPixmap(const QString&)> picture)
    : keys_(std::move(keys)), picture_(std::move(picture)) {}

// Asks for the current keys each time but rebuilds the index only when their number has changed.
// The icons go with the old index, as they were looked up under the old keys. The reference
// returned holds until the next rebuild.
const RouterIconKeys& RouterIcons::Keys() {
  const QStringList keys = keys_ ? keys_() : QStringList();
  if (!index_ || index_->size() != keys.size()) {
    index_.emplace(keys);
    icons_.clear();
  }
  return *index_;
}

// Keeps whatever the lookup gave, an empty icon included, so a key without a picture is not looked
// up again until Keys clears the store.
QIcon RouterIcons::Icon(const QString& key) {
  auto it = icons_.constFind(key);
  if (it != icons_.constEnd()) return it.value();
  const QIcon icon(picture_ ? picture_(key) : QPixmap());
  icons_.insert(key, icon);
  return icon;
}

RouterWindow::RouterWindow(RouterWindowDeps& deps, QWidget* parent) : QWidget(parent), deps_(deps) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmRTR"));
  setWindowTitle(QStringLiteral("Router View"));
  setFocusPolicy(Qt::StrongFocus);

  imgFORM = new QLabel(this);
  imgFORM->setObjectName(QStringLiteral("imgFORM"));
  imgFORM->setFixedSize(16, 16);
  lblFORM = new QLabel(QStringLiteral("Router View"), this);
  lblFORM->setObjectName(QStringLiteral("lblFORM"));
  QFont caption_font = lblFORM->font();
  caption_font.setBold(true);
  lblFORM->setFont(caption_font);
  new foundation::TitleDrag(lblFORM, this);
  imgEXIT = new QLabel(this);
  imgEXIT->setObjectName(QStringLiteral("imgEXIT"));
  imgEXIT->setPixmap(ClosePicture());
  imgEXIT->installEventFilter(this);
  auto* title = new QHBoxLayout;
  title->addWidget(imgFORM);
  title->addWidget(lblFORM, 1);
  title->addWidget(imgEXIT);

  cmbRTR = new QComboBox(this);
  cmbRTR->setObjectName(QStringLiteral("cmbRTR"));
  // Settings are indexed from 1 and the combo box from 0, so position 0 stands for router 1.
  for (int r = 1; r <= kRouterCount; ++r) {
    cmbRTR->addItem(deps_.settings.RouterSettings[size_t(r)].Label);
  }
  cmbRTR->installEventFilter(this);
  imgcmbSRC = PictureList(this, "imgcmbSRC");
  imgcmbDES = PictureList(this, "imgcmbDES");
  for (QComboBox* list : {imgcmbSRC, imgcmbDES}) {
    list->installEventFilter(this);
    // A choice hands the keyboard to Take.
    connect(list, &QComboBox::activated, this, [this] { cmdTAKE->setFocus(); });
  }
  cmdTAKE = new QPushButton(QStringLiteral("Take"), this);
  cmdTAKE->setObjectName(QStringLiteral("cmdTAKE"));
  cmdDONE = new QPushButton(QStringLiteral("Done"), this);
  cmdDONE->setObjectName(QStringLiteral("cmdDONE"));
  for (QPushButton* button : {cmdTAKE, cmdDONE}) {
    button->setAutoDefault(false);
    button->installEventFilter(this);
  }
  connect(cmdTAKE, &QPushButton::clicked, this, &RouterWindow::Take);
  connect(cmdDONE, &QPushButton::clicked, this, &QWidget::close);

  auto* lists = new QHBoxLayout;
  lists->addWidget(Frame(QStringLiteral("Router"), this, cmbRTR));
  lists->addWidget(Frame(QStringLiteral("Source"), this, imgcmbSRC), 1);
  lists->addWidget(Frame(QStringLiteral("Destination"), this, imgcmbDES), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdTAKE);
  buttons->addWidget(cmdDONE);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(title);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  ShowTitle(false);
  cmbRTR->setCurrentIndex(0);
  // Called directly and connected only afterwards, so that the first filling happens once.
  FillLists();
  connect(cmbRTR, &QComboBox::currentIndexChanged, this, [this] { FillLists(); });
}

int RouterWindow::RouterPosition() const { return cmbRTR->currentIndex(); }

// A position outside the list is ignored. Choosing the current router again still refills the
// lists, which needs the direct call because setCurrentIndex emits nothing when the index stays
// the same.
void RouterWindow::SetRouterPosition(int position) {
  if (position < 0 || position >= kRouterCount) return;
  if (position == cmbRTR->currentIndex()) {
    FillLists();
  } else {
    cmbRTR->setCurrentIndex(position);
  }
}

void RouterWindow::FillLists() {
  const int router = RouterPosition() + 1;
  if (router < 1 || router > kRouterCount) return;
  // Keys comes before the two Fill calls, so icons of an outdated index are dropped before new
  // ones are fetched.
  const RouterListItems items =
      BuildRouterListItems(deps_.lists[size_t(router)], deps_.icons.Keys());
  Fill(imgcmbSRC, items.sources, deps_.icons);
  Fill(imgcmbDES, items.destinations, deps_.icons);
  if (items.Complete()) return;
  deps_.dialogs.ShowMessage({kRouterNotConfiguredTitle, kRouterNotConfiguredText,
                             station::BoxIcon::kCritical, station::BoxButtons::kOk,
                             station::BoxAnswer::kOk});
  // Back to router 1; when router 1 is the one without entries, its lists keep what was found.
  if (RouterPosition() != 0) cmbRTR->setCurrentIndex(0);
}

void RouterWindow::Take() {
  const RouterTakeContext context{deps_.settings, deps_.users, deps_.messages, deps_.send};
  // The window closes only when the crosspoint was sent; after another outcome it stays open with
  // its selection.
  if (TakeRouterCrosspoint(context, deps_.lists, RouterPosition() + 1, SelectedKey(imgcmbSRC),
                           SelectedKey(imgcmbDES)) == RouterTakeOutcome::kSent) {
    close();
  }
}

void RouterWindow::ShowTitle(bool active) {
  // The picture number is kept even when there is no function to supply the picture.
  title_picture_ = active ? kRouterFormActive : kRouterFormInactive;
  if (deps_.form_picture) imgFORM->setPixmap(deps_.form_picture(title_picture_));
}

// Losing activation changes the title picture only; the knob's settings are touched only when the
// window becomes active.
void RouterWindow::SetActive(bool active) {
  ShowTitle(active);
  if (!active) return;
  // The router window has no number of its own; the knob drives its router.
  if (deps_.clear_knob_window) deps_.clear_knob_window();
  if (deps_.select_knob_device) deps_.select_knob_device(3, RouterPosition() + 1);
}

void RouterWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // In the main window's area the window is active while its frame is the active child, also
  // when it opens in a main window that is active already.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) activation_.FollowFrame(frame);
}

// The pointer and the function behind it may each be empty, so both are tested.
void RouterWindow::PassKey(QKeyEvent* key) {
  if (deps_.shortcut_keys != nullptr && *deps_.shortcut_keys) {
    (*deps_.shortcut_keys)(key->key(), key->modifiers(), false);
  }
}

bool RouterWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Every key-down in the window reaches the channel shortcut keys first; the control still
      // gets it. A key the control leaves goes on to the window, which must not pass it again.
      PassKey(static_cast<QKeyEvent*>(event));
      passed_key_ = event;
      break;
    case QEvent::FocusIn:
      // The router list does not keep the focus but hands it to the window, whose keyPressEvent
      // then receives the keys.
      if (watched == cmbRTR) setFocus();
      break;
    case QEvent::MouseButtonPress:
      if (watched == imgEXIT) {
        close();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void RouterWindow::keyPressEvent(QKeyEvent* event) {
  // A key left by a control arrives as the same event object, which the comparison recognises. A
  // key pressed while the window itself has the focus has not been through the filter and is
  // passed here. The stored pointer is only compared, never followed.
  if (event != passed_key_) PassKey(event);
  passed_key_ = nullptr;
  event->accept();
}

RouterWindowKnobPart::RouterWindowKnobPart(std::function<RouterWindow*()> find,
                                           std::function<RouterWindow*()> load)
    : find_(std::move(find)), load_(std::move(load)) {}

// Prefers the window that exists and loads one only when none is found. The result can still be
// null, so callers test it.
RouterWindow* RouterWindowKnobPart::Window() const {
  if (RouterWindow* window = find_ ? find_() : nullptr) return window;
  return load_ ? load_() : nullptr;
}

// Uses find_ alone, so that asking whether the window is visible does not load it.
bool RouterWindowKnobPart::Visible() const {
  RouterWindow* window = find_ ? find_() : nullptr;
  return window != nullptr && window->isVisible();
}

int RouterWindowKnobPart::ItemCount(int list) const {
  RouterWindow* window = Window();
  if (window == nullptr) return 0;
  switch (list) {
    case 0:
      return kRouterCount;
    case 1:
      return window->sources()->count();
    case 2:
      return window->destinations()->count();
    default:
      return 0;
  }
}

// Adding 1 turns the combo box index into the knob's count, and an index of -1 for no selection
// becomes 0.
int RouterWindowKnobPart::SelectedItem(int list) const {
  RouterWindow* window = Window();
  if (window == nullptr) return 0;
  switch (list) {
    case 0:
      return window->RouterPosition() + 1;
    case 1:
      return window->sources()->currentIndex() + 1;
    case 2:
      return window->destinations()->currentIndex() + 1;
    default:
      return 0;
  }
}

void RouterWindowKnobPart::SelectItem(int list, int item) {
  RouterWindow* window = Window();
  if (window == nullptr) return;
  switch (list) {
    case 0:
      // SetRouterPosition checks the range itself: item 0 becomes position -1 and is ignored.
      window->SetRouterPosition(item - 1);
      break;
    case 1:
      // Checked here because the combo box would take index -1, from item 0, as a request to clear
      // the selection.
      if (item >= 1 && item <= window->sources()->count()) {
        window->sources()->setCurrentIndex(item - 1);
      }
      break;
    case 2:
      if (item >= 1 && item <= window->destinations()->count()) {
        window->destinations()->setCurrentIndex(item - 1);
      }
      break;
    default:
      break;
  }
}

// Acts on the window's current selection and loads the window first if there is none.
void RouterWindowKnobPart::Take() {
  if (RouterWindow* window = Window()) window->Take();
}

}  // namespace windows
