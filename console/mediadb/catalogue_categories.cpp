/*
 * Cleans agency and type texts, keeps each distinct one at a fixed index, and turns those indexes
 * into tree keys. An agency passes through cleaning, the "@" test and the allow-list before AddTo
 * stores it, and only a new one is announced through on_agency_node. BuildCatalogueTreeNodes later
 * walks the same lists and derives the same keys, so announced nodes and a rebuilt tree agree as
 * long as entries are never moved or removed.
 */
#include "console/mediadb/catalogue_categories.h"

#include "console/foundation/entry_filters.h"
#include "console/mediadb/catalogue_store.h"

namespace mediadb {
namespace {

constexpr int kListStep = 100;

}  // namespace

QString CatalogueTreeKey(int group, int item) {
  return QStringLiteral("P01C%1I%2").arg(group, 2, 10, QLatin1Char('0')).arg(item);
}

// The length test must come first, as it guards key[6]: eight characters are the prefix, two group
// digits, "I" and one item digit. The outputs are written only on success.
bool ParseCatalogueTreeKey(const QString& key, int* group, int* item) {
  if (key.size() < 8 || !key.startsWith(QLatin1StringView("P01C")) || key[6] != u'I') {
    return false;
  }
  bool ok_group = false, ok_item = false;
  const int g = key.mid(4, 2).toInt(&ok_group);
  const int i = key.mid(7).toInt(&ok_item);
  if (!ok_group || !ok_item) return false;
  *group = g;
  *item = i;
  return true;
}

QString CleanCatalogueText(const QString& text, bool unicode_mode) {
  if (unicode_mode) return text;
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u < 32 || u == u'[' || u == u'\\' || u == u']' || u == u'^' || u == u'`' || u >= 123) {
      c = u' ';
    }
  }
  return out.trimmed();
}

// Creates slots 0 to 100. Slot 0 stays empty because AddTo returns 0 for "not added".
CatalogueCategories::CatalogueCategories(const CatalogueStore& store) : store_(store) {
  for (int i = 0; i <= kListStep; ++i) {
    agencies_.append(QString());
    types_.append(QString());
  }
}

int CatalogueCategories::AddTo(QStringList& list, int& count, const QString& text) {
  if (list.contains(text)) return 0;  // exact, letter case counts
  if (count >= kMaxEntries) return 0;
  ++count;
  // Adding the 101st entry finds 101 slots and extends the list to 202, indexes 0 to 201. The
  // list's size therefore says nothing about how many entries it holds; the count does.
  if (count >= list.size()) {
    while (list.size() <= count + kListStep) list.append(QString());
  }
  list[count] = text;
  return count;
}

int CatalogueCategories::AddAgencyNode(const QString& agency) {
  QString text = CleanCatalogueText(agency, unicode_mode_);
  if (text.startsWith(u'@')) text.clear();
  if (text.isEmpty()) return 0;
  // The allow-list sees the cleaned text, the same form that is listed.
  if (store_.agency_filter_on() && !store_.IsAgencyFiltered(text)) return 0;
  const int index = AddTo(agencies_, agency_count_, text);
  // The entry is already in the list here, so a listener may read agencies().
  if (index > 0 && on_agency_node) {
    on_agency_node({CatalogueTreeKey(kGroupAgency, index), CatalogueTreeKey(kGroupAgency, 0), text,
                    kImageItem});
  }
  return index;
}

// Unlike agencies, types skip the "@" test and the allow-list, and no callback announces them.
int CatalogueCategories::AddDistinctClipType(const QString& type) {
  const QString text = CleanCatalogueText(type, unicode_mode_);
  if (text.isEmpty()) return 0;
  return AddTo(types_, type_count_, text);
}

std::vector<CatalogueTreeNode> BuildCatalogueTreeNodes(const CatalogueCategories& categories,
                                                       const std::array<QString, 8>& filter_names,
                                                       bool folder_option) {
  std::vector<CatalogueTreeNode> nodes;
  auto group = [&](int g, const QString& text, int image) {
    nodes.push_back({CatalogueTreeKey(g, 0), QString(), text, image});
  };
  auto child = [&](int g, int item, const QString& text) {
    nodes.push_back({CatalogueTreeKey(g, item), CatalogueTreeKey(g, 0), text, kImageItem});
  };
  // Blank slots are skipped but the index is kept as the item, so keys match those from
  // AddAgencyNode. The empty slot 0 never yields a child, whose key would equal the group's own.
  auto list_children = [&](int g, const QStringList& list) {
    for (int i = 0; i < list.size(); ++i) {
      if (!foundation::StripNulls(list[i]).isEmpty()) child(g, i, list[i]);
    }
  };
  group(kGroupAll, QStringLiteral("All"), kImageItem);
  group(kGroupToday, QStringLiteral("Today's Media"), kImageItem);
  group(kGroupYesterday, QStringLiteral("Yesterday's Media"), kImageItem);
  group(kGroupAgency, folder_option ? QStringLiteral("By Folder") : QStringLiteral("By Agency"),
        kImageGroupClosed);
  list_children(kGroupAgency, categories.agencies());
  group(kGroupDuration, QStringLiteral("By Duration"), kImageGroupClosed);
  static const char* const kDurations[] = {"< 1 Second",   "< 10 Seconds", "< 1 Minute",
                                           "< 10 Minutes", "< 1 Hour",     "< 10 Hour"};
  for (int i = 0; i < 6; ++i) child(kGroupDuration, i + 1, QLatin1StringView(kDurations[i]));
  group(kGroupFilter, QStringLiteral("By Filter"), kImageGroupClosed);
  for (int i = 0; i < 8; ++i) child(kGroupFilter, i + 1, filter_names[i]);
  group(kGroupIdNames, QStringLiteral("By ID Names"), kImageGroupClosed);
  // Letters and digits use their character codes as items, 65 to 90 and 48 to 57, which leaves 10
  // to 31 free for the numbers below.
  for (int c = 'A'; c <= 'Z'; ++c) child(kGroupIdNames, c, QString(QChar(c)));
  for (int c = '0'; c <= '9'; ++c) child(kGroupIdNames, c, QString(QChar(c)));
  for (int n = 10; n <= 31; ++n) child(kGroupIdNames, n, QString::number(n));
  group(kGroupType, QStringLiteral("By Type"), kImageGroupClosed);
  list_children(kGroupType, categories.types());
  return nodes;
}

}  // namespace mediadb
