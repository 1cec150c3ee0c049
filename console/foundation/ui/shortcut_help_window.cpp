/*
 * Shows the shortcut keys in three read-only trees side by side. The constructor turns the
 * settings into node lists once and copies them into tree items, so later changes to the settings
 * do not appear in an open window. The trees refuse the focus, which leaves key presses to the
 * window and its shortcut handler. Losing activation closes the window, and closing deletes it.
 */
#include "console/foundation/ui/shortcut_help_window.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace foundation {
namespace {

// imgTree: picture 2 marks a group, picture 4 a key.
QIcon TreePicture(bool group) {
  QPixmap picture(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before the shape is drawn.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  if (group) {
    painter.setBrush(QColor(0xd8, 0xb0, 0x4c));
    painter.setPen(QColor(0x8a, 0x6d, 0x1f));
    painter.drawRect(1, 4, 14, 10);
  } else {
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.drawRoundedRect(2, 2, 12, 12, 2, 2);
  }
  return QIcon(picture);
}

// Adds the nodes depth first: each item is created, filled and then passed as parent for its own
// children. A null `parent` puts the items at the top level of `tree`; an empty list ends the
// recursion.
void AddNodes(QTreeWidget* tree, QTreeWidgetItem* parent,
              const std::vector<ShortcutHelpNode>& nodes) {
  // The two pictures are painted on the first call and shared by all items. Being local, they are
  // not made before the application object exists, which a QPixmap needs.
  static const QIcon group_picture = TreePicture(true);
  static const QIcon key_picture = TreePicture(false);
  for (const ShortcutHelpNode& node : nodes) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.text);
    // The node's key is kept as hidden item data, separate from the caption that the operator
    // reads.
    item->setData(0, Qt::UserRole, node.key);
    item->setIcon(0, node.group ? group_picture : key_picture);
    AddNodes(tree, item, node.children);
    item->setExpanded(false);  // groups are added collapsed
  }
}

QTreeWidget* Tree(const char* name, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QLatin1String(name));
  tree->setHeaderHidden(true);
  // A tree with the focus would use arrows and letters for its own navigation, and they would not
  // reach keyPressEvent of the window.
  tree->setFocusPolicy(Qt::NoFocus);
  return tree;
}

QGroupBox* Frame(const char* name, const QString& caption, QWidget* content, QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QLatin1String(name));
  auto* layout = new QVBoxLayout(frame);
  // The layout makes `content` a child of the frame, although it was created with the window as
  // parent.
  layout->addWidget(content);
  return frame;
}

}  // namespace

ShortcutHelpWindow::ShortcutHelpWindow(const SettingsStore& settings,
                                       ChannelShortcutKeyHandler shortcut_keys, QWidget* parent)
    : QWidget(parent, Qt::Window),
      shortcut_keys_(std::move(shortcut_keys)),
      treeViewZyrk(Tree("treeViewZyrk", this)),
      treeViewPL(Tree("treeViewPL", this)),
      treeViewMP(Tree("treeViewMP", this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmShortCutHelp");
  setWindowTitle(QStringLiteral("Shorcut Key Layout"));
  // A plain QWidget takes no keyboard focus by default, and without it the shortcut keys would not
  // arrive here.
  setFocusPolicy(Qt::StrongFocus);
  const ShortcutHelpTrees trees = BuildShortcutHelp(settings);
  AddNodes(treeViewZyrk, nullptr, trees.channels);
  AddNodes(treeViewPL, nullptr, trees.playlists);
  AddNodes(treeViewMP, nullptr, trees.package_keys);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(
      Frame("Frame1", QStringLiteral("Play Lists (Server Keys)"), treeViewZyrk, this));
  layout->addWidget(
      Frame("Frame2", QStringLiteral("Play Lists (Highlight Keys)"), treeViewPL, this));
  layout->addWidget(Frame("Frame3", QStringLiteral("Multi-Point Play Lists"), treeViewMP, this));
  resize(760, 480);
}

void ShortcutHelpWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    // Remembers the first activation, so that a change of activation during opening does not close
    // the window before the operator has seen it.
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

void ShortcutHelpWindow::keyPressEvent(QKeyEvent* event) {
  if (shortcut_keys_) shortcut_keys_(event->key(), event->modifiers(), false);
  // The key counts as handled even when there is no handler, and the base class is not called.
  event->accept();
}

}  // namespace foundation
