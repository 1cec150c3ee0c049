#pragma once

// The filter texts that narrow the catalogue views: the operator's free-text search over the
// ticked search fields, the saved filters chosen in a category tree, and the category nodes
// themselves. Every value that comes from the operator, the settings file or a server (search
// text, saved patterns, agency and type names) goes through EscapeFilterValue, so no such text
// can end its value early and add conditions of its own.

#include <QDate>
#include <QString>
#include <array>

#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"

namespace mediadb {

inline constexpr int kSearchItemCount = 9;
inline constexpr int kSavedFilterCount = foundation::kMediaFilterCount;
inline constexpr int kSavedFilterRows = foundation::kMediaFilterRowCount;

// The saved filters 1..8 as the settings hold them, and which of them are chosen (1..8).
using SavedFilters = std::array<foundation::MediaFilter, kSavedFilterCount + 1>;
using ChosenFilters = std::array<bool, kSavedFilterCount + 1>;

// The field a "Search Options" item 1..9 searches: CODE, DESCRIPTION, FAMILY, AGENCY, TYPE,
// UF1..UF4; empty for any other item.
QString SearchItemFieldName(int item);
// The field a saved filter's column code 0..10 names; empty for -1 and any other code.
QString FilterColumnFieldName(int code);

// " (Search = text)", or empty for an empty text.
QString CatalogueSearchCaption(const QString& trimmed_text);

// The filter of a search: for each ticked item in order, "<field> LIKE '*<text>*'", joined by
// " OR "; empty for an empty text.
QString BuildSearchFilterText(const QString& trimmed_text,
                              const foundation::UserSearchFlags& ticked);

// One term for every row with a pattern of every chosen filter, joined by " OR ": the row's
// field, " LIKE '" when the pattern holds "*" (else " = '"), the trimmed pattern and "'".
QString BuildSavedFilterText(const SavedFilters& filters, const ChosenFilters& chosen);

// The date as the record-date test reads it.
QString CatalogueFilterDate(const QDate& date);

// What a click on a category node writes into its view's slot (groups 1..8 other than 6, the
// saved filters): `node_text` is the agency or type shown by the node, `today` the local date.
QString CatalogueNodeFilterText(int group, int item, const QString& node_text, const QDate& today);

}  // namespace mediadb
