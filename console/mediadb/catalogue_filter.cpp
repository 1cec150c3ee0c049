/*
 * Parses a filter text of the form NAME LIKE 'value' or NAME = 'value', joined by OR, into a list
 * of conditions, and tests catalogue records against it. The constructor does the work that
 * depends only on the text, such as folding the word and parsing the date, so that Matches can run
 * over many records cheaply. Parsing stops at the first thing it does not understand and keeps the
 * conditions read up to there.
 */
#include "console/mediadb/catalogue_filter.h"

#include "console/mediadb/catalogue_text.h"

namespace mediadb {
namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

void SkipBlanks(const QString& text, qsizetype* pos) {
  while (*pos < text.size() && text[*pos].isSpace()) ++*pos;
}

// Moves the position only on a match, so the caller can try another word at the same place. No
// blank is needed after the word: LIKE'x' is accepted.
bool TakeWord(const QString& text, qsizetype* pos, QLatin1StringView word) {
  if (text.size() - *pos < word.size()) return false;
  if (QStringView(text).mid(*pos, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
    return false;
  }
  *pos += word.size();
  return true;
}

CatalogueFilter::Field FieldByName(const QString& name) {
  using F = CatalogueFilter::Field;
  static const struct {
    const char* name;
    F field;
  } kFields[] = {{"CODE", F::kCode},      {"DESCRIPTION", F::kDescription},
                 {"FAMILY", F::kFamily},  {"AGENCY", F::kAgency},
                 {"TYPE", F::kType},      {"RECDATE", F::kRecordDate},
                 {"DUR", F::kDuration},   {"UF1", F::kUserField1},
                 {"UF2", F::kUserField2}, {"UF3", F::kUserField3},
                 {"UF4", F::kUserField4}};
  for (const auto& f : kFields) {
    if (name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0) return f.field;
  }
  // An unknown name still becomes a condition, one that never matches, so the conditions after a
  // following OR are read as usual.
  return F::kNone;
}

// The forms the catalogue answers: LIKE on every field above (a same-day test on the record
// date), and = on the agency and the type. Every other form selects nothing.
CatalogueFilter::Test TestFor(CatalogueFilter::Field field, bool like) {
  using F = CatalogueFilter::Field;
  using T = CatalogueFilter::Test;
  if (field == F::kNone) return T::kNever;
  if (like) return field == F::kRecordDate ? T::kSameDay : T::kLike;
  return (field == F::kAgency || field == F::kType) ? T::kEquals : T::kNever;
}

const QString& FieldText(const CatalogueRecord& r, CatalogueFilter::Field field) {
  using F = CatalogueFilter::Field;
  switch (field) {
    case F::kCode:
      return r.CODE;
    case F::kDescription:
      return r.DESCRIPTION;
    case F::kFamily:
      return r.FAMILY;
    case F::kAgency:
      return r.AGENCY;
    case F::kType:
      return r.TYPE;
    case F::kDuration:
      return r.DUR;
    case F::kUserField1:
      return r.UF1;
    case F::kUserField2:
      return r.UF2;
    case F::kUserField3:
      return r.UF3;
    case F::kUserField4:
      return r.UF4;
    default:
      break;
  }
  // Static because the function returns a reference, which must stay valid after the return. The
  // record date ends up here too; the same-day test reads RECDATE itself.
  static const QString kEmpty;
  return kEmpty;
}

bool Like(const QString& field, const CatalogueFilter::Condition& c) {
  // An empty field matches no LIKE, not even one with an empty word such as '*'.
  if (field.isEmpty()) return false;
  return c.contains ? ContainsFolded(field, c.folded) : StartsWithFolded(field, c.folded);
}

bool TestCondition(const CatalogueRecord& r, const CatalogueFilter::Condition& c) {
  using T = CatalogueFilter::Test;
  switch (c.test) {
    case T::kLike:
      return Like(FieldText(r, c.field), c);
    case T::kEquals:
      // A leading star turns = into the same search as LIKE: AGENCY = '*ew' also finds "News".
      if (c.contains) return Like(FieldText(r, c.field), c);
      return CompareNoCase(QStringView(FieldText(r, c.field)).trimmed(), c.word) == 0;
    case T::kSameDay: {
      int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
      const bool a = CatalogueDateParts(r.RECDATE, &y1, &m1, &d1);
      const bool b = CatalogueDateParts(c.day, &y2, &m2, &d2);
      if (!a || !b) return a == b;  // a value that is no date finds the records without one
      // Only year, month and day are compared; a time of day plays no part.
      return y1 == y2 && m1 == m2 && d1 == d2;
    }
    case T::kNever:
      break;
  }
  return false;
}

}  // namespace

CatalogueFilter::CatalogueFilter(const QString& text) {
  // Only a truly empty text matches everything. A text of blanks yields no condition and so
  // selects nothing.
  match_all_ = text.isEmpty();
  qsizetype pos = 0;
  while (!match_all_ && pos < text.size()) {
    SkipBlanks(text, &pos);
    const qsizetype name_start = pos;
    while (pos < text.size() && IsNameChar(text[pos])) ++pos;
    const QString name = text.mid(name_start, pos - name_start);
    SkipBlanks(text, &pos);
    bool like = false;
    if (TakeWord(text, &pos, QLatin1StringView("LIKE"))) {
      like = true;
    } else if (!TakeWord(text, &pos, QLatin1StringView("="))) {
      break;  // not a condition: the rest of the text selects nothing
    }
    SkipBlanks(text, &pos);
    if (pos >= text.size() || text[pos] != u'\'') break;
    ++pos;
    QString value;
    while (pos < text.size()) {
      // Two quotes in a row stand for one, so 'it''s' gives it's; a single quote ends the value. A
      // value without a closing quote runs to the end of the text and is still used.
      if (text[pos] == u'\'') {
        if (pos + 1 < text.size() && text[pos + 1] == u'\'') {
          value += u'\'';
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      value += text[pos++];
    }
    Condition c;
    c.field = FieldByName(name);
    c.test = TestFor(c.field, like);
    // Only a star in first place means "anywhere in the field"; the others merely become blanks.
    // '*ab' searches for "ab" anywhere, while 'ab*' searches for fields that begin with "ab".
    c.contains = value.startsWith(u'*');
    c.word = QString(value).replace(u'*', u' ').trimmed();
    for (QChar ch : c.word) c.folded += QChar(FoldUnit(ch.unicode()));
    if (c.test == Test::kSameDay) c.day = ParseCatalogueDate(c.word);
    conditions_.push_back(std::move(c));
    SkipBlanks(text, &pos);
    if (pos >= text.size()) break;
    // OR must be followed by a blank. Any other word, AND included, ends the parsing here with the
    // conditions read so far in force.
    if (!TakeWord(text, &pos, QLatin1StringView("OR")) || pos >= text.size() ||
        !text[pos].isSpace()) {
      break;
    }
  }
}

bool CatalogueFilter::Matches(const CatalogueRecord& record) const {
  // This comes before the match-all test, so even an empty filter passes only records whose INUSE
  // is -1.
  if (record.INUSE != -1) return false;
  if (match_all_) return true;
  for (const Condition& c : conditions_) {
    if (TestCondition(record, c)) return true;
  }
  return false;
}

// The counterpart of the doubled quotes in the constructor: a value put between quotes after this
// call is read back with its own quotes intact.
QString EscapeFilterValue(const QString& value) {
  return QString(value).replace(u'\'', QStringLiteral("''"));
}

}  // namespace mediadb
