#pragma once

// The filter texts of the catalogue views: a small SQL-like language of conditions joined by
// " OR ", each a field name, " LIKE '" or " = '", the value and a closing apostrophe, for example
// DESCRIPTION LIKE '*news*' OR AGENCY = 'SPORT'. Each condition is tested with its own field and
// its own value. An apostrophe inside a value is written twice (see EscapeFilterValue), so text
// typed by the operator can never end a value early and add conditions of its own.

#include <QString>
#include <vector>

#include "console/mediadb/catalogue_record.h"

namespace mediadb {

class CatalogueFilter {
 public:
  enum class Field {
    kCode,
    kDescription,
    kFamily,
    kAgency,
    kType,
    kRecordDate,
    kDuration,
    kUserField1,
    kUserField2,
    kUserField3,
    kUserField4,
    kNone
  };
  enum class Test { kLike, kEquals, kSameDay, kNever };

  struct Condition {
    Field field = Field::kNone;
    Test test = Test::kNever;
    bool contains = false;  // the value began with "*": find the word anywhere
    QString word;           // the value with every "*" blanked, trimmed
    QString folded;         // the word folded for case-insensitive tests
    CatalogueDate day = 0;  // same-day tests: the word read as a date
  };

  CatalogueFilter() = default;
  // Reads a filter text. The empty text passes every record in use.
  explicit CatalogueFilter(const QString& text);

  bool match_all() const { return match_all_; }
  const std::vector<Condition>& conditions() const { return conditions_; }

  // True when the record is in use and passes at least one condition.
  bool Matches(const CatalogueRecord& record) const;

 private:
  bool match_all_ = true;
  std::vector<Condition> conditions_;
};

// A value quoted for a filter text: every apostrophe doubled. The builders of filter texts
// (search, saved filters, tree nodes) put operator text through it.
QString EscapeFilterValue(const QString& value);

}  // namespace mediadb
