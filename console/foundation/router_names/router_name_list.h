#pragma once

// The router name lists: what each input (source) and output (destination) of routers 1..8 is
// called, which icon it shows, its physical number and, for a source, the router levels it is
// switched on. Two ANSI text files per router, "RT-IN<n>.LST" and "RT-OUT<n>.LST", one entry a
// line (line k is entry k, at most 1024), written by the name-list editor and read by the
// console, which share one folder.
//
// A line holds comma-separated fields as a BASIC write statement writes them: #TRUE# / #FALSE#
// for a flag, a text in double quotes, a number as plain digits. Sources have 13 fields
// (Visible, Icon, Description, Input, Label, Level1..Level8), destinations 5 (Visible, Icon,
// Description, Output, Label).

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace router_names {

inline constexpr int kRouterCount = 8;
inline constexpr int kRouterEntryCount = 1024;
inline constexpr int kRouterLevelCount = 8;
inline constexpr int kRouterLabelWidth = 8;

struct RouterSourceEntry {
  bool Visible = false;
  QString Icon;
  QString Description;
  std::int16_t Input = 0;
  QString Label;
  std::array<bool, kRouterLevelCount + 1> Level{};  // levels 1..8

  bool operator==(const RouterSourceEntry&) const = default;
};

struct RouterDestinationEntry {
  bool Visible = false;
  QString Icon;
  QString Description;
  std::int16_t Output = 0;
  QString Label;

  bool operator==(const RouterDestinationEntry&) const = default;
};

// One router's two tables, entries 1..1024 (entry 0 unused). Entries no line fills stay empty.
struct RouterNameList {
  RouterNameList();
  std::vector<RouterSourceEntry> Sources;
  std::vector<RouterDestinationEntry> Destinations;
};

// Routers 1..8 (entry 0 unused).
using RouterNameLists = std::array<RouterNameList, kRouterCount + 1>;

// File names of router n's lists.
QString RouterSourceFileName(int router);       // "RT-IN<n>.LST"
QString RouterDestinationFileName(int router);  // "RT-OUT<n>.LST"

// One field of a line as the BASIC write form gives it.
struct NameListField {
  enum class Kind { kFlag, kText, kNumber };
  Kind kind = Kind::kText;
  bool flag = false;
  QString text;
  std::int32_t number = 0;
};

// Splits one line into its fields; false when the line is not in the write form (an
// unterminated quote, an unknown #...# value, a bare word, a number out of range).
bool ParseNameListLine(QStringView line, std::vector<NameListField>& fields);
// One line of each file, as parsed; false when the fields are not those of an entry.
bool ParseRouterSourceLine(QStringView line, RouterSourceEntry& entry);
bool ParseRouterDestinationLine(QStringView line, RouterDestinationEntry& entry);

// What a load found wrong, one text per damaged or overlong file; a missing file is no fault.
struct RouterNameLoadReport {
  std::vector<QString> problems;
};

// Reads RT-IN1..8 and then RT-OUT1..8 from `folder` (names matched without regard to case)
// into `lists`, entry k from line k. A missing file is skipped; a damaged line or a 1025th line
// ends that file with the entries read before it kept, and loading goes on with the next file.
// The tables are not cleared first: the console loads once, into empty tables.
void LoadRouterNameLists(const QString& folder, RouterNameLists& lists,
                         RouterNameLoadReport* report = nullptr);

// The 8-character label a router take carries: the trimmed text, or the part between its first
// character and a ")" at position 3 or later (trimmed), cut or blank-padded to 8 characters.
QString FormatRouterLabel(QStringView text);

}  // namespace router_names
