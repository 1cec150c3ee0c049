/*
 * Turns the router tables into list files and looks for entries that clash. WriteRouterNameLists
 * works in two stages: it checks and formats every table that has a visible entry, then writes the
 * results, so a text that cannot be stored stops the save before any file is touched. The line
 * formats mirror what the parsers read, field by field. FindRouterListConflict is separate: the
 * save does not call it, and its result can be passed to RouterConflictMessage.
 */
#include "console/foundation/router_names/router_name_list_writer.h"

#include <QDir>
#include <QFile>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace router_names {
namespace {

QString Flag(bool value) { return value ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#"); }

// Adds the quotes without escaping anything, so it relies on the text having passed
// IsStorableNameListText.
QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// Writes all 1024 entries, hidden and empty ones too, because the reader takes the line number as
// the entry number. Leaving out an empty entry 3 would turn entry 4 into entry 3 on the next load.
template <typename Entry, typename Format>
QByteArray ListBytes(const std::vector<Entry>& entries, Format format) {
  QByteArray bytes;
  for (int k = 1; k <= kRouterEntryCount; ++k) {
    bytes += format(entries[static_cast<size_t>(k)]);
    bytes += "\r\n";
  }
  return bytes;
}

// Looks at Visible alone; an entry with texts but not visible does not make its table worth
// writing.
template <typename Entry>
bool AnyShown(const std::vector<Entry>& entries) {
  for (int k = 1; k <= kRouterEntryCount; ++k) {
    if (entries[static_cast<size_t>(k)].Visible) return true;
  }
  return false;
}

// The first text of an entry that the file could not hold, named for the operator.
template <typename Entry>
std::optional<QString> UnstorableText(const std::vector<Entry>& entries, const QString& side,
                                      int router) {
  // Hidden entries are checked as well, since ListBytes writes them too.
  for (int k = 1; k <= kRouterEntryCount; ++k) {
    const Entry& e = entries[static_cast<size_t>(k)];
    for (const QString* text : {&e.Icon, &e.Description, &e.Label}) {
      if (!IsStorableNameListText(*text)) {
        // The text goes in last: a "%1" typed by the operator would otherwise be taken as a place
        // for a later argument.
        return QStringLiteral(
                   "Router %1, %2 %3: \"%4\" holds a double quote, a comma or a line "
                   "break and cannot be saved.")
            .arg(router)
            .arg(side)
            .arg(k)
            .arg(*text);
      }
    }
  }
  return std::nullopt;
}

bool SameLevels(const RouterSourceEntry& a, const RouterSourceEntry& b) {
  for (int level = 1; level <= kRouterLevelCount; ++level) {
    if (a.Level[static_cast<size_t>(level)] != b.Level[static_cast<size_t>(level)]) return false;
  }
  return true;
}

}  // namespace

// The field order must stay that of ParseRouterSourceLine, which goes by position. An empty entry
// becomes #FALSE#,"","",0,"" followed by eight #FALSE#.
QByteArray FormatRouterSourceLine(const RouterSourceEntry& e) {
  QString line = Flag(e.Visible) + u',' + Quoted(e.Icon) + u',' + Quoted(e.Description) + u',' +
                 QString::number(e.Input) + u',' + Quoted(e.Label);
  for (int level = 1; level <= kRouterLevelCount; ++level) {
    line += u',' + Flag(e.Level[static_cast<size_t>(level)]);
  }
  return platform::ToAnsi(line);
}

QByteArray FormatRouterDestinationLine(const RouterDestinationEntry& e) {
  return platform::ToAnsi(Flag(e.Visible) + u',' + Quoted(e.Icon) + u',' + Quoted(e.Description) +
                          u',' + QString::number(e.Output) + u',' + Quoted(e.Label));
}

QByteArray RouterSourceListBytes(const RouterNameList& list) {
  return ListBytes(list.Sources, FormatRouterSourceLine);
}

QByteArray RouterDestinationListBytes(const RouterNameList& list) {
  return ListBytes(list.Destinations, FormatRouterDestinationLine);
}

bool HasShownSource(const RouterNameList& list) { return AnyShown(list.Sources); }
bool HasShownDestination(const RouterNameList& list) { return AnyShown(list.Destinations); }

// A double quote would end the field early, and a line break would split the entry and shift all
// entries after it. A comma is refused as well, although ParseNameListLine accepts one inside
// quotes. An empty text passes.
bool IsStorableNameListText(QStringView text) {
  for (QChar c : text) {
    if (c == u'"' || c == u',' || c == u'\r' || c == u'\n') return false;
  }
  return true;
}

bool WriteRouterNameLists(const QString& folder, const RouterNameLists& lists,
                          RouterNameWriteReport* report) {
  // A finished file held in memory until every table has passed its check.
  struct Due {
    QString name;
    QByteArray bytes;
  };
  std::vector<Due> due;
  for (int router = 1; router <= kRouterCount; ++router) {
    const RouterNameList& list = lists[static_cast<size_t>(router)];
    // A table without a visible entry is passed over, both check and write, so a file already
    // there for it keeps its content.
    if (!HasShownSource(list)) continue;
    if (auto problem = UnstorableText(list.Sources, QStringLiteral("source"), router)) {
      if (report != nullptr) report->problems.push_back(*problem);
      // Ends at the first bad text, with nothing written yet; the report then names that one text
      // and no others.
      return false;
    }
    due.push_back({RouterSourceFileName(router), RouterSourceListBytes(list)});
  }
  for (int router = 1; router <= kRouterCount; ++router) {
    const RouterNameList& list = lists[static_cast<size_t>(router)];
    if (!HasShownDestination(list)) continue;
    if (auto problem = UnstorableText(list.Destinations, QStringLiteral("destination"), router)) {
      if (report != nullptr) report->problems.push_back(*problem);
      return false;
    }
    due.push_back({RouterDestinationFileName(router), RouterDestinationListBytes(list)});
  }

  // From here on a failure no longer ends the save: the remaining files are still tried, and the
  // result is false if any one of them failed.
  bool all_written = true;
  for (const Due& file : due) {
    // The file as it is already spelt, so a save never leaves two spellings side by side.
    const QString path = QDir(folder).filePath(platform::MatchExistingName(folder, file.name));
    std::string error;
    // The view points into the bytes held by `due`, which outlives the call, so nothing is copied
    // here.
    if (platform::WriteFileAtomically(
            QFile::encodeName(path).toStdString(),
            std::string_view(file.bytes.constData(), static_cast<size_t>(file.bytes.size())),
            &error)) {
      if (report != nullptr) report->written.push_back(file.name);
    } else {
      all_written = false;
      if (report != nullptr) {
        report->problems.push_back(file.name + QStringLiteral(": ") +
                                   QString::fromStdString(error));
      }
    }
  }
  return all_written;
}

// Compares each entry with every other of the same router and returns the first clash, or nullopt.
// Clashes work both ways and earlier entries have met all others by then, so the first number is
// the lower: entries 3 and 7 sharing an output come back as 3 and 7. A full search takes about a
// million comparisons per router when all entries are visible.
std::optional<RouterListConflict> FindRouterListConflict(const RouterNameLists& lists,
                                                         const std::function<void(int)>& progress) {
  int step = 0;
  for (int router = 1; router <= kRouterCount; ++router) {
    const RouterNameList& list = lists[static_cast<size_t>(router)];
    for (int b = 1; b <= kRouterEntryCount; ++b) {
      // Counted before hidden entries are skipped, so progress moves evenly and reaches 8 x 1024 =
      // 8192 when no clash is found.
      ++step;
      if (progress) progress(step);
      const RouterSourceEntry& sb = list.Sources[static_cast<size_t>(b)];
      const RouterDestinationEntry& db = list.Destinations[static_cast<size_t>(b)];
      if (!sb.Visible && !db.Visible) continue;  // nothing of entry b can clash
      for (int i = 1; i <= kRouterEntryCount; ++i) {
        if (i == b) continue;
        const RouterSourceEntry& si = list.Sources[static_cast<size_t>(i)];
        // The same input may appear twice if the levels differ, say input 5 on level 1 and again
        // on level 2. Input 0 gets no exception: two visible entries left at 0 with equal levels
        // clash.
        if (sb.Visible && si.Visible && sb.Input == si.Input && SameLevels(sb, si)) {
          return RouterListConflict{RouterListConflict::Kind::kSource, router, b, i};
        }
        const RouterDestinationEntry& di = list.Destinations[static_cast<size_t>(i)];
        // Destinations have no levels, so an equal output is enough.
        if (db.Visible && di.Visible && db.Output == di.Output) {
          return RouterListConflict{RouterListConflict::Kind::kDestination, router, b, i};
        }
      }
    }
  }
  return std::nullopt;
}

QString RouterConflictMessage(const RouterListConflict& conflict) {
  const QString rule =
      conflict.kind == RouterListConflict::Kind::kSource
          ? QStringLiteral(
                "The same physical source with the same level profile cannot be "
                "assigned more than once on the same router.  Details Below:")
          : QStringLiteral(
                "The same physical destination cannot be assigned more than once on "
                "the same router.  Details Below:");
  // The parts are separated by a bare CR. For router 2 with entries 3 and 7 the last line reads
  // "Record #'s 3/ 7".
  return rule + QStringLiteral("\rRouter # %1\rRecord #'s %2/ %3")
                    .arg(conflict.router)
                    .arg(conflict.entry)
                    .arg(conflict.other_entry);
}

}  // namespace router_names
