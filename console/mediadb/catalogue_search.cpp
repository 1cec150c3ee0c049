/*
 * Builds the filter strings and the search caption of the catalogue views. The lookup functions
 * turn a search item or a column code into a field name, and the builders join one term per ticked
 * field or filled filter row with " OR ". Operator text passes through EscapeFilterValue before it
 * is put between quotes. All functions work on their arguments alone, and an empty result means
 * that there is nothing to filter by or that the number given has no field.
 */
#include "console/mediadb/catalogue_search.h"

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_filter.h"

namespace mediadb {

QString SearchItemFieldName(int item) {
  static const char* const kFields[] = {"CODE", "DESCRIPTION", "FAMILY", "AGENCY", "TYPE",
                                        "UF1",  "UF2",         "UF3",    "UF4"};
  // Items count from 1 and the array from 0, so item 4 reads kFields[3], "AGENCY". The array needs
  // kSearchItemCount entries for this check to cover it.
  if (item < 1 || item > kSearchItemCount) return {};
  return QLatin1StringView(kFields[item - 1]);
}

QString FilterColumnFieldName(int code) {
  static const char* const kFields[] = {"CODE",   "DESCRIPTION", "DUR",    "KILLDATE",
                                        "START",  "STATUS",      "FAMILY", "IDTYPE",
                                        "AGENCY", "TYPE",        "RECDATE"};
  if (code < 0 || code > 10) return {};
  return QLatin1StringView(kFields[code]);
}

QString CatalogueSearchCaption(const QString& trimmed_text) {
  if (trimmed_text.isEmpty()) return {};
  return QStringLiteral(" (Search = ") + trimmed_text + u')';
}

QString BuildSearchFilterText(const QString& trimmed_text,
                              const foundation::UserSearchFlags& ticked) {
  if (trimmed_text.isEmpty()) return {};
  // Only the operator's text is escaped; the quotes and stars around it belong to the term and are
  // added afterwards.
  const QString value = EscapeFilterValue(trimmed_text);
  QString filter;
  int counted = 0;
  for (int item = 1; item <= kSearchItemCount; ++item) {
    if (!ticked[static_cast<size_t>(item)]) continue;
    if (++counted > 1) filter += QStringLiteral(" OR ");
    filter += SearchItemFieldName(item) + QStringLiteral(" LIKE '*") + value + QStringLiteral("*'");
  }
  return filter;
}

QString BuildSavedFilterText(const SavedFilters& filters, const ChosenFilters& chosen) {
  QString filter;
  int terms = 0;
  for (int k = 1; k <= kSavedFilterCount; ++k) {
    if (!chosen[static_cast<size_t>(k)]) continue;
    const foundation::MediaFilter& f = filters[static_cast<size_t>(k)];
    for (int j = 1; j <= kSavedFilterRows; ++j) {
      const QString& pattern = f.Text[static_cast<size_t>(j)];
      const QString trimmed = pattern.trimmed();
      // A row of spaces counts as empty and is skipped before terms goes up, so a gap between
      // filled rows leaves no stray " OR ".
      if (trimmed.isEmpty()) continue;
      if (++terms > 1) filter += QStringLiteral(" OR ");
      filter += FilterColumnFieldName(f.Column[static_cast<size_t>(j)]);
      // The row decides its own test: " NEWS " under code 8 gives AGENCY = 'NEWS', while "A*"
      // under code 0 gives CODE LIKE 'A*'.
      filter += pattern.contains(u'*') ? QStringLiteral(" LIKE '") : QStringLiteral(" = '");
      filter += EscapeFilterValue(trimmed) + u'\'';
    }
  }
  return filter;
}

QString CatalogueFilterDate(const QDate& date) {
  return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString CatalogueNodeFilterText(int group, int item, const QString& node_text, const QDate& today) {
  auto quoted = [](const QString& value) { return EscapeFilterValue(value); };
  switch (group) {
    case kGroupToday:
      return QStringLiteral("RECDATE LIKE '") + CatalogueFilterDate(today) + QStringLiteral("*'");
    case kGroupYesterday:
      return QStringLiteral("RECDATE LIKE '") + CatalogueFilterDate(today.addDays(-1)) +
             QStringLiteral("*'");
    case kGroupAgency:
      // Item 0 is the group's own node, which names no single agency.
      if (item == 0) return {};
      return QStringLiteral("AGENCY = '") + quoted(node_text) + u'\'';
    case kGroupDuration: {
      // Each lead is shorter than the one before and so takes in its matches too. With durations
      // written hh:mm:ss, item 3 finds what is under a minute and item 6 what is under ten hours.
      static const char* const kLeads[] = {"00:00:00*", "00:00:0*", "00:00*", "00:0*", "00*", "0*"};
      if (item < 1 || item > 6) return {};
      return QStringLiteral("DUR LIKE '") + QLatin1StringView(kLeads[item - 1]) + u'\'';
    }
    case kGroupIdNames: {
      if (item <= 0 || item > 0xFFFF) return {};
      // Items 10..31 stand for two-digit leads and other items for a character code: 10 gives CODE
      // LIKE '10*' and 65 gives CODE LIKE 'A*'. The limit above keeps the cast to char16_t from
      // wrapping round.
      const QString lead = (item >= 10 && item <= 31) ? QString::number(item)
                                                      : QString(QChar(static_cast<char16_t>(item)));
      return QStringLiteral("CODE LIKE '") + quoted(lead) + QStringLiteral("*'");
    }
    case kGroupType:
      if (item == 0) return {};
      return QStringLiteral("TYPE = '") + quoted(node_text) + u'\'';
    default:
      return {};
  }
}

}  // namespace mediadb
