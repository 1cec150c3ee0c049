// The catalogue trees and the search box write the filters of the catalogue views from texts
// that come from outside: node keys and node texts (agency, folder and type names the servers
// send), the saved filters' patterns of the settings file and what the operator types. A click
// on a node or a search goes through ApplyCatalogueTreeNode and ApplyCatalogueSearch into the
// view's filter, which the filter reader then reads. Whatever the texts, the reader finds
// exactly the conditions the builder meant to write, on the fields it meant, in its order: no
// quote or keyword inside a value ends it early or adds a condition of its own.

#include <QDate>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_filter.h"
#include "console/mediadb/catalogue_search.h"
#include "console/mediadb/catalogue_views.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

using mediadb::CatalogueFilter;

QString Text(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The field the reader names for a field name the builders write.
CatalogueFilter::Field FieldOf(const QString& name) {
  return CatalogueFilter(name + QStringLiteral(" LIKE 'x'")).conditions().front().field;
}

void CheckFilter(const QString& filter, const std::vector<QString>& fields) {
  const CatalogueFilter parsed(filter);
  FUZZ_CHECK(parsed.match_all() == fields.empty());
  FUZZ_CHECK(parsed.conditions().size() == fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FUZZ_CHECK(parsed.conditions()[i].field == FieldOf(fields[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  mediadb::SavedFilters filters;
  foundation::UserSearchFlags ticked{};
  const std::uint16_t ticks = input.Le16();
  for (int item = 1; item <= mediadb::kSearchItemCount; ++item) {
    ticked[static_cast<size_t>(item)] = (ticks >> item) & 1;
  }
  // Two saved filters from the settings, two rows each.
  for (int k = 1; k <= 2; ++k) {
    for (int row = 1; row <= 2; ++row) {
      const int column = input.IntInRange(-1, 11);
      filters[static_cast<size_t>(k)].Column[static_cast<size_t>(row)] =
          static_cast<std::int16_t>(column);
      filters[static_cast<size_t>(k)].Text[static_cast<size_t>(row)] = Text(input.Chunk());
    }
  }
  mediadb::CatalogueViews views([&] { return ticked; }, filters, [] { return QDate(2026, 3, 1); });

  while (!input.empty()) {
    const int what = input.IntInRange(0, 4);
    const int view = input.IntInRange(-1, 6);
    if (what == 4) {
      QString& text = views.search_text();
      text = Text(input.Chunk());
      views.ApplyCatalogueSearch(text, view);
      if (view < 0 || view > 5) continue;
      std::vector<QString> fields;
      if (!text.isEmpty()) {
        for (int item = 1; item <= mediadb::kSearchItemCount; ++item) {
          if (ticked[static_cast<size_t>(item)])
            fields.push_back(mediadb::SearchItemFieldName(item));
        }
      }
      CheckFilter(views.state().filter_slots[static_cast<size_t>(view)], fields);
      continue;
    }
    const bool shown_chosen = input.Bool();
    const QString key = Text(input.Chunk());
    const QString node_text = Text(input.Chunk());
    const mediadb::CatalogueTreeNodeClick click = views.ApplyCatalogueTreeNode(
        static_cast<mediadb::CatalogueTreeWindow>(what), view, key, node_text, shown_chosen);
    if (view < 0 || view > 5) continue;
    std::vector<QString> fields;
    switch (click.group) {
      case mediadb::kGroupToday:
      case mediadb::kGroupYesterday:
        fields.push_back(QStringLiteral("RECDATE"));
        break;
      case mediadb::kGroupAgency:
        if (click.item != 0) fields.push_back(QStringLiteral("AGENCY"));
        break;
      case mediadb::kGroupDuration:
        if (click.item >= 1 && click.item <= 6) fields.push_back(QStringLiteral("DUR"));
        break;
      case mediadb::kGroupIdNames:
        if (click.item >= 1 && click.item <= 0xFFFF) fields.push_back(QStringLiteral("CODE"));
        break;
      case mediadb::kGroupType:
        if (click.item != 0) fields.push_back(QStringLiteral("TYPE"));
        break;
      case mediadb::kGroupFilter:
        for (int k = 1; k <= mediadb::kSavedFilterCount; ++k) {
          if (!views.chosen_filters()[static_cast<size_t>(k)]) continue;
          for (int row = 1; row <= mediadb::kSavedFilterRows; ++row) {
            const foundation::MediaFilter& f = filters[static_cast<size_t>(k)];
            if (f.Text[static_cast<size_t>(row)].trimmed().isEmpty()) continue;
            fields.push_back(mediadb::FilterColumnFieldName(f.Column[static_cast<size_t>(row)]));
          }
        }
        break;
      default:
        break;
    }
    CheckFilter(views.state().filter_slots[static_cast<size_t>(view)], fields);
  }
  return 0;
}
