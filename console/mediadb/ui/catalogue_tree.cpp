/*
 * Turns a flat list of category nodes into tree items, keeps their pictures in step with expansion
 * and filter choice, and passes clicks on to the views. Each item stores its key and two picture
 * numbers in column 0; the key is what the catalogue logic decides by, and the selected picture is
 * what a click reads to see whether a filter is shown as chosen. Pictures are therefore changed
 * through SetCatalogueNodePictures, which sets numbers and icon together.
 */
#include "console/mediadb/ui/catalogue_tree.h"

#include <QPainter>
#include <map>

namespace mediadb {

QIcon CatalogueTreePicture(int number) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  switch (number) {
    case kImageGroupClosed:
      p.fillRect(1, 3, 10, 7, QColor(220, 180, 60));
      break;
    case kImageGroupOpen:
      p.fillRect(1, 3, 10, 7, QColor(250, 220, 110));
      break;
    case kImageChosenFilter:
      p.fillRect(2, 2, 8, 8, QColor(0, 160, 0));
      break;
    default:
      p.fillRect(3, 3, 6, 6, QColor(90, 90, 160));
      break;
  }
  return QIcon(pixmap);
}

void SetCatalogueNodePictures(QTreeWidgetItem* item, int picture, int selected_picture) {
  item->setData(0, kTreePictureRole, picture);
  item->setData(0, kTreeSelectedPictureRole, selected_picture);
  item->setIcon(0, CatalogueTreePicture(picture));
}

// Clearing deletes the old items, so pointers to them must not be kept across a call. One pass
// builds the tree, so a parent has to precede its children in `nodes`; a child listed earlier is
// dropped just like one without a parent.
void FillCatalogueTree(QTreeWidget* tree, const std::vector<CatalogueTreeNode>& nodes) {
  tree->clear();
  std::map<QString, QTreeWidgetItem*> items;
  for (const CatalogueTreeNode& node : nodes) {
    QTreeWidgetItem* item = nullptr;
    if (node.parent_key.isEmpty()) {
      item = new QTreeWidgetItem(tree);
    } else {
      auto parent = items.find(node.parent_key);
      if (parent == items.end()) continue;
      item = new QTreeWidgetItem(parent->second);
    }
    item->setText(0, node.text);
    item->setData(0, kTreeKeyRole, node.key);
    SetCatalogueNodePictures(item, node.image, node.image);
    items[node.key] = item;
  }
}

// Call it once per tree, since each call adds another pair of connections. They end with the tree.
void FollowCatalogueTreeExpansion(QTreeWidget* tree) {
  auto rule = [](QTreeWidgetItem* item, bool expanded) {
    const QString key = item->data(0, kTreeKeyRole).toString();
    const std::optional<int> picture = CatalogueNodePictureOnExpand(key, expanded);
    // Keys without an expansion picture are left alone, and their children are not sorted either.
    if (!picture) return;
    SetCatalogueNodePictures(item, *picture, *picture);
    if (expanded && CatalogueNodeSortsOnExpand(key)) item->sortChildren(0, Qt::AscendingOrder);
  };
  QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                   [rule](QTreeWidgetItem* item) { rule(item, true); });
  QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                   [rule](QTreeWidgetItem* item) { rule(item, false); });
}

// Looks for the group among the top-level items and adds nothing if it isn't there. Repeated keys
// are not checked for, so pass an agency once.
void AddCatalogueAgencyNode(QTreeWidget* tree, const CatalogueTreeNode& node) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* group = tree->topLevelItem(i);
    if (group->data(0, kTreeKeyRole).toString() != node.parent_key) continue;
    auto* item = new QTreeWidgetItem(group);
    item->setText(0, node.text);
    item->setData(0, kTreeKeyRole, node.key);
    SetCatalogueNodePictures(item, node.image, node.image);
    // A collapsed group can wait, as expanding it sorts the children.
    if (group->isExpanded()) group->sortChildren(0, Qt::AscendingOrder);
    return;
  }
}

CatalogueTreeNodeClick ClickCatalogueNode(CatalogueViews& views, CatalogueTreeWindow window,
                                          int view, QTreeWidgetItem* item) {
  if (item == nullptr) return {};
  const QVariant selected = item->data(0, kTreeSelectedPictureRole);
  // Any stored picture other than the plain item's counts as chosen, a group's included; the views
  // receive the key as well to tell them apart.
  const bool shown_chosen = selected.isValid() && selected.toInt() != kImageItem;
  const CatalogueTreeNodeClick click = views.ApplyCatalogueTreeNode(
      window, view, item->data(0, kTreeKeyRole).toString(), item->text(0), shown_chosen);
  // An empty filter_chosen means that the click changed no saved filter, so the pictures stay.
  if (click.filter_chosen) {
    const int picture = *click.filter_chosen ? kImageChosenFilter : kImageItem;
    SetCatalogueNodePictures(item, picture, picture);
  }
  return click;
}

}  // namespace mediadb
