#pragma once

// A catalogue tree as every window with one shows it (the catalogue window, the media list
// player's two browsers, the package builder, the shot box): the nodes of BuildCatalogueTree
// with their keys and pictures, agencies added as the catalogue learns them, the pictures of an
// expanded or collapsed group, and a node click through ApplyCatalogueTreeNode with the saved
// filter's picture following its choice.

#include <QTreeWidget>
#include <vector>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_views.h"

namespace mediadb {

// A node's key and its two pictures (the tree's image list numbers 2..5).
inline constexpr int kTreeKeyRole = Qt::UserRole;
inline constexpr int kTreePictureRole = Qt::UserRole + 1;
inline constexpr int kTreeSelectedPictureRole = Qt::UserRole + 2;

QIcon CatalogueTreePicture(int number);
void SetCatalogueNodePictures(QTreeWidgetItem* item, int picture, int selected_picture);

// Fills the tree anew from the nodes (a node whose parent is missing is left out), and keeps the
// groups' pictures (and the agencies' order) as they are expanded and collapsed.
void FillCatalogueTree(QTreeWidget* tree, const std::vector<CatalogueTreeNode>& nodes);
void FollowCatalogueTreeExpansion(QTreeWidget* tree);
// A new agency under its group.
void AddCatalogueAgencyNode(QTreeWidget* tree, const CatalogueTreeNode& node);

// A click on `item` of the tree of `window` showing `view`.
CatalogueTreeNodeClick ClickCatalogueNode(CatalogueViews& views, CatalogueTreeWindow window,
                                          int view, QTreeWidgetItem* item);

}  // namespace mediadb
