#pragma once

// The category tree beside every catalogue grid, its node keys, and the two lists of distinct
// agencies and clip types seen in arriving clips.
//
// A node key reads P01C<group, two digits>I<item>: P01C04I3 is the third agency. Agency and
// type items are their index in the lists, so a node's key stays the same for the whole run.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace mediadb {

class CatalogueStore;

enum CatalogueTreeGroup : int {
  kGroupAll = 1,
  kGroupToday = 2,
  kGroupYesterday = 3,
  kGroupAgency = 4,
  kGroupDuration = 5,
  kGroupFilter = 6,
  kGroupIdNames = 7,
  kGroupType = 8,
};

// Pictures of the tree's image list.
enum CatalogueTreeImage : int {
  kImageGroupClosed = 2,
  kImageGroupOpen = 3,
  kImageItem = 4,
  kImageChosenFilter = 5,
};

struct CatalogueTreeNode {
  QString key;
  QString parent_key;  // empty for a group node
  QString text;
  int image = kImageItem;
};

QString CatalogueTreeKey(int group, int item);
// The group (characters 5-6) and item (from character 8) of a key; false when it is not one.
bool ParseCatalogueTreeKey(const QString& key, int* group, int* item);

// The text a server sends, cleaned for the lists: outside Unicode mode every character below
// 32, [ \ ] ^, the grave accent and every character from 123 up becomes a blank; then trimmed.
QString CleanCatalogueText(const QString& text, bool unicode_mode);

class CatalogueCategories {
 public:
  // Lists hold at most this many entries (their indexes are 16-bit).
  static constexpr int kMaxEntries = 32767;

  explicit CatalogueCategories(const CatalogueStore& store);

  void set_unicode_mode(bool on) { unicode_mode_ = on; }

  // Adds a newly seen agency; returns its index, or 0 when it is empty, begins with "@", is not
  // on the agency allow-list, is already listed or the list is full. A new agency's node goes to
  // `on_agency_node` so that the open trees show it at once.
  int AddAgencyNode(const QString& agency);
  int AddDistinctClipType(const QString& type);

  // Index 0 and every index above the count are empty.
  const QStringList& agencies() const { return agencies_; }
  const QStringList& types() const { return types_; }
  int agency_count() const { return agency_count_; }
  int type_count() const { return type_count_; }

  std::function<void(const CatalogueTreeNode&)> on_agency_node;

 private:
  int AddTo(QStringList& list, int& count, const QString& text);

  const CatalogueStore& store_;
  bool unicode_mode_ = false;
  QStringList agencies_;
  QStringList types_;
  int agency_count_ = 0;
  int type_count_ = 0;
};

// Every node of a freshly built tree, groups and children in order.
std::vector<CatalogueTreeNode> BuildCatalogueTreeNodes(const CatalogueCategories& categories,
                                                       const std::array<QString, 8>& filter_names,
                                                       bool folder_option);

}  // namespace mediadb
