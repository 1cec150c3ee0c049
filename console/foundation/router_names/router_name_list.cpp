/*
 * Reads router name files in layers: SplitLines cuts the bytes into lines, ParseNameListLine cuts
 * a line into typed fields, and the Take functions turn those fields into the members of an entry.
 * LoadFile joins these steps for one file and stops at the first line that fails;
 * LoadRouterNameLists runs it over the routers, sources first. Lines and entries are both numbered
 * from 1, so the tables carry an unused slot 0. FormatRouterLabel stands apart from loading and
 * shapes a text into a fixed-width label.
 */
#include "console/foundation/router_names/router_name_list.h"

#include <QDir>
#include <QFile>

#include "platform/paths.h"
#include "platform/text.h"

namespace router_names {
namespace {

// Both counts must match exactly: five leading fields plus eight levels make 13. A destination
// line in a source file is therefore refused by its count alone.
constexpr int kSourceFieldCount = 13;
constexpr int kDestinationFieldCount = 5;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Strips spaces only; a tab at either end stays in the label.
QStringView TrimBlanks(QStringView text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

// A bare field: a number when it is one, else a text (the BASIC reader takes unquoted texts).
bool ParseBareField(QStringView raw, NameListField& field) {
  const QStringView value = raw.trimmed();
  if (value.startsWith(u'#')) {
    if (value.compare(u"#TRUE#", Qt::CaseInsensitive) == 0) {
      field.kind = NameListField::Kind::kFlag;
      field.flag = true;
      return true;
    }
    if (value.compare(u"#FALSE#", Qt::CaseInsensitive) == 0) {
      field.kind = NameListField::Kind::kFlag;
      field.flag = false;
      return true;
    }
    return false;
  }
  // A sign counts only in first place with something after it, so "-5" is a number while "-" and
  // "1.5" become texts.
  bool is_number = !value.isEmpty();
  for (qsizetype i = 0; i < value.size() && is_number; ++i) {
    const QChar c = value[i];
    is_number = c.isDigit() || (i == 0 && (c == u'-' || c == u'+') && value.size() > 1);
  }
  if (is_number) {
    bool ok = false;
    const int number = value.toInt(&ok);
    // The 16-bit range applies before anyone knows which column the field is in, so a bare 40000
    // refuses the line even where a text belongs.
    if (!ok || number < -32768 || number > 32767) return false;
    field.kind = NameListField::Kind::kNumber;
    field.number = number;
    // The spelling is kept beside the value so that TakeText can use an unquoted number: a bare
    // 007 as a label stays "007".
    field.text = value.toString();
    return true;
  }
  field.kind = NameListField::Kind::kText;
  field.text = value.toString();
  return true;
}

// Accepts a number as a flag, zero being False and anything else True. A text passes only when
// empty, which is how a stray word such as yes gets refused.
bool TakeFlag(const NameListField& field, bool& out) {
  switch (field.kind) {
    case NameListField::Kind::kFlag:
      out = field.flag;
      return true;
    case NameListField::Kind::kNumber:
      out = field.number != 0;
      return true;
    case NameListField::Kind::kText:
      out = false;
      return field.text.isEmpty();  // an empty field reads as False
  }
  return false;
}

bool TakeText(const NameListField& field, QString& out) {
  if (field.kind == NameListField::Kind::kFlag) return false;
  out = field.text;
  return true;
}

// The cast loses nothing because ParseBareField has already limited the number to 16 bits. A
// quoted "5" is a text and is refused; an empty field gives 0.
bool TakeNumber(const NameListField& field, std::int16_t& out) {
  if (field.kind == NameListField::Kind::kNumber) {
    out = static_cast<std::int16_t>(field.number);
    return true;
  }
  out = 0;
  return field.kind == NameListField::Kind::kText && field.text.isEmpty();
}

// The lines of an ANSI file: split at LF, a CR before it dropped; no line after a final LF.
std::vector<QByteArray> SplitLines(const QByteArray& bytes) {
  std::vector<QByteArray> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QByteArray line = bytes.mid(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(line);
    // Steps past the LF. An empty line in the middle still yields an element, which keeps later
    // lines on their entry numbers.
    start = end + 1;
  }
  return lines;
}

// Stores line k in entries[k], so `entries` must already hold kRouterEntryCount + 1 elements;
// nothing here resizes it. `report` may be null, and then a damaged file ends silently.
template <typename Entry, typename Parse>
void LoadFile(const QString& folder, const QString& name, std::vector<Entry>& entries, Parse parse,
              RouterNameLoadReport* report) {
  const QString path = QDir(folder).filePath(platform::MatchExistingName(folder, name));
  QFile file(path);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    if (report != nullptr) report->problems.push_back(name + QStringLiteral(": cannot be read"));
    return;
  }
  const std::vector<QByteArray> lines = SplitLines(file.readAll());
  file.close();
  for (size_t k = 0; k < lines.size(); ++k) {
    const int entry_number = static_cast<int>(k) + 1;
    if (entry_number > kRouterEntryCount) {
      if (report != nullptr) {
        report->problems.push_back(name + QStringLiteral(": more than 1024 lines"));
      }
      return;
    }
    // A fresh entry for each line, so no value carries over from the line before.
    Entry entry;
    if (!parse(platform::FromAnsi(lines[k]), entry)) {
      if (report != nullptr) {
        report->problems.push_back(name + QStringLiteral(": line %1 damaged").arg(entry_number));
      }
      return;
    }
    entries[static_cast<size_t>(entry_number)] = std::move(entry);
  }
}

}  // namespace

RouterNameList::RouterNameList()
    : Sources(kRouterEntryCount + 1), Destinations(kRouterEntryCount + 1) {}

QString RouterSourceFileName(int router) { return QStringLiteral("RT-IN%1.LST").arg(router); }
QString RouterDestinationFileName(int router) { return QStringLiteral("RT-OUT%1.LST").arg(router); }

// Each pass reads one field and stops at its comma or at the end of the line. The number of fields
// is thus one more than the number of separating commas: an empty line gives one empty text, and
// "5," gives the number 5 and an empty text.
bool ParseNameListLine(QStringView line, std::vector<NameListField>& fields) {
  fields.clear();
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    NameListField field;
    if (i < n && line[i] == u'"') {
      // There is no escape for a quote inside a text. In "a""b" the text ends after a, and the
      // quote that follows is not a comma, so the line is refused.
      const qsizetype close = line.indexOf(u'"', i + 1);
      if (close < 0) return false;
      field.kind = NameListField::Kind::kText;
      field.text = line.mid(i + 1, close - i - 1).toString();
      i = close + 1;
      while (i < n && IsBlank(line[i])) ++i;
      if (i < n && line[i] != u',') return false;
    } else {
      qsizetype comma = line.indexOf(u',', i);
      if (comma < 0) comma = n;
      if (!ParseBareField(line.mid(i, comma - i), field)) return false;
      i = comma;
    }
    fields.push_back(std::move(field));
    if (i >= n) return true;
    ++i;  // past the comma; a field follows, even an empty one at the end
  }
}

bool ParseRouterSourceLine(QStringView line, RouterSourceEntry& entry) {
  std::vector<NameListField> f;
  if (!ParseNameListLine(line, f) || f.size() != kSourceFieldCount) return false;
  // Filled on the side and moved into `entry` once every field has passed, so a refused line
  // leaves the caller's entry unchanged.
  RouterSourceEntry e;
  bool ok = TakeFlag(f[0], e.Visible) && TakeText(f[1], e.Icon) && TakeText(f[2], e.Description) &&
            TakeNumber(f[3], e.Input) && TakeText(f[4], e.Label);
  for (int level = 1; ok && level <= kRouterLevelCount; ++level) {
    // Level 1 sits in f[5] and level 8 in f[12]; the size check above keeps these indexes in
    // range.
    ok = TakeFlag(f[static_cast<size_t>(4 + level)], e.Level[static_cast<size_t>(level)]);
  }
  if (!ok) return false;
  entry = std::move(e);
  return true;
}

bool ParseRouterDestinationLine(QStringView line, RouterDestinationEntry& entry) {
  std::vector<NameListField> f;
  if (!ParseNameListLine(line, f) || f.size() != kDestinationFieldCount) return false;
  RouterDestinationEntry e;
  if (!(TakeFlag(f[0], e.Visible) && TakeText(f[1], e.Icon) && TakeText(f[2], e.Description) &&
        TakeNumber(f[3], e.Output) && TakeText(f[4], e.Label))) {
    return false;
  }
  entry = std::move(e);
  return true;
}

void LoadRouterNameLists(const QString& folder, RouterNameLists& lists,
                         RouterNameLoadReport* report) {
  for (int router = 1; router <= kRouterCount; ++router) {
    LoadFile(folder, RouterSourceFileName(router), lists[static_cast<size_t>(router)].Sources,
             ParseRouterSourceLine, report);
  }
  for (int router = 1; router <= kRouterCount; ++router) {
    LoadFile(folder, RouterDestinationFileName(router),
             lists[static_cast<size_t>(router)].Destinations, ParseRouterDestinationLine, report);
  }
}

QString FormatRouterLabel(QStringView text) {
  QStringView label = TrimBlanks(text);
  const qsizetype close = label.indexOf(u')');
  // The index counts from 0 in the trimmed text. "(CAM1)" has its ")" at 5 and gives the four
  // characters from 1, "CAM1"; "A)B" has it at 1 and stays whole.
  if (close >= 2) label = TrimBlanks(label.mid(1, close - 1));  // ")" at position 3 or later
  QString result = label.left(kRouterLabelWidth).toString();
  return result.leftJustified(kRouterLabelWidth, u' ');
}

}  // namespace router_names
