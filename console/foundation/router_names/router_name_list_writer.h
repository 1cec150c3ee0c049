#pragma once

// The writing side of the router name lists, used by the name-list editor: each line in the
// form the reader takes (the BASIC write form: #TRUE#/#FALSE#, texts in double quotes with
// nothing escaped, plain decimal numbers, commas without blanks), 1024 lines a file, ANSI, CRLF.
// A router's source list is written only when one of its sources is shown, its destination list
// only when one of its destinations is; a file that is not written keeps what it held, and no
// file is ever deleted.
//
// Also the editor's check before an explicit save: no physical source with the same level
// profile, and no physical destination, may be shown twice on one router.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "console/foundation/router_names/router_name_list.h"

namespace router_names {

// One line without its line end, in the ANSI code page.
QByteArray FormatRouterSourceLine(const RouterSourceEntry& entry);
QByteArray FormatRouterDestinationLine(const RouterDestinationEntry& entry);

// The whole file of one router: entries 1..1024, each line ended by CR LF.
QByteArray RouterSourceListBytes(const RouterNameList& list);
QByteArray RouterDestinationListBytes(const RouterNameList& list);

// Whether the router has a shown source / destination, and so gets that file at a save.
bool HasShownSource(const RouterNameList& list);
bool HasShownDestination(const RouterNameList& list);

// A text the file format can hold: a double quote would end the field early and a comma would
// split it for the readers that do not honour quotes; a line break would end the line.
bool IsStorableNameListText(QStringView text);

struct RouterNameWriteReport {
  std::vector<QString> written;   // the file names written, in order
  std::vector<QString> problems;  // why a file could not be written, one text each
};

// Writes the lists of all routers into `folder` (an existing file is found without regard to the
// case of its name): RT-IN1..8, then RT-OUT1..8, each only when that side of the router has a
// shown entry. Each file is replaced atomically, so a failed write leaves the old file whole.
// A text that cannot be stored (IsStorableNameListText) stops the save before any file is
// written; a file that cannot be written is reported and the others are still written.
// True when every file that was due has been written.
bool WriteRouterNameLists(const QString& folder, const RouterNameLists& lists,
                          RouterNameWriteReport* report = nullptr);

// The progress bar of the duplicate check runs over this many steps (8 routers of 1024).
inline constexpr int kRouterCheckSteps = kRouterCount * kRouterEntryCount;

struct RouterListConflict {
  enum class Kind { kSource, kDestination };
  Kind kind = Kind::kSource;
  int router = 0;
  int entry = 0;        // the lower entry (the outer loop's)
  int other_entry = 0;  // the entry it clashes with

  bool operator==(const RouterListConflict&) const = default;
};

// The check of CheckRouterListDuplicates: for router 1..8 and entry b = 1..1024, `progress` gets
// the step count (1..8192) and entry b is compared with every other entry i of that router, the
// sources first. Stops at the first conflict. Without one, `progress` has seen 8192.
std::optional<RouterListConflict> FindRouterListConflict(
    const RouterNameLists& lists, const std::function<void(int)>& progress = {});

// The message box text of a conflict: the rule, "Router #" and the router, "Record #'s" and the
// two entries, lines joined by carriage returns, each number after one blank.
QString RouterConflictMessage(const RouterListConflict& conflict);

}  // namespace router_names
