#pragma once

// The segment and digitise list file (".vsc", VirtualSubClipFile): comma-separated lines ended
// by CR LF, a header of three items (the window's ID and description and the writer's standard
// time-zone bias in minutes, universal time = local time + bias), then one line of 13 items per
// row. Text items stand between double quotes; the file is ANSI. In Unicode mode the free texts
// are byte lists of their UTF-16 code units and the description begins with "UnIcOdE ".
//
// The reader goes by lines: the header must hold exactly 3 items and every row exactly 13, so a
// damaged line is reported rather than shifting every row after it. It reads the whole file
// before anything changes, so a failed read leaves the window's list as it was.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "console/windows/list_grid.h"

namespace windows {

inline constexpr int kVscRowItems = 13;
inline const QString kVscUnicodeMark = QStringLiteral("UnIcOdE ");

// A list as the file holds it, byte lists decoded.
struct VirtualSubClipList {
  QString id;           // header item 1: the window's ID label
  QString description;  // header item 2: the window's description label
  // Header item 3; none when the item is not a whole number.
  std::optional<int> bias;
  std::vector<QStringList> rows;  // 13 items each
  bool unicode = false;           // the file was written in Unicode mode
};

struct VscParseResult {
  bool ok = false;
  QString error;  // what is wrong, for the failure box
  VirtualSubClipList list;
};

// The file's lines and items. Any bytes give a result; nothing throws.
VscParseResult ParseVirtualSubClipFile(QByteArrayView bytes);

// The file of a list. `unicode_mode` is the console's switch; a text the plain form cannot
// carry (a double quote, a line break, a character outside the ANSI code page, a description
// that begins with the Unicode mark) makes the writer use Unicode mode anyway. A segment list
// writes items 11 to 13 empty.
QByteArray WriteVirtualSubClipFile(const VirtualSubClipList& list, ListKind kind,
                                   bool unicode_mode);
// True when the list would be written in Unicode mode with the switch off.
bool NeedsUnicodeMode(const VirtualSubClipList& list, ListKind kind);

// A time-code text as the lists hold them: "HH:MM:SS;FF" (the last separator may be ":").
bool IsListTimecode(const QString& text);

// How a read list becomes the rows of a window's grid.
struct VscReadOptions {
  ListKind kind = ListKind::kSegment;
  bool is_pal = false;
  // The reader's standard bias in minutes.
  int reader_bias = 0;
  // AutoIdOnOpen (segment lists only): every row takes the next ID of the window's series.
  bool auto_id = false;
  QString next_id;  // SegmentNextId before the read
  int server_id_length = 8;
};

struct VscListRead {
  bool ok = false;
  QString error;
  // Grid rows (the grid's column count each), placed as the reader places them and sorted: a
  // segment list by ID, a digitise list by start time code.
  std::vector<QStringList> rows;
  // The series after the read: SegmentNextId (advanced once a row with automatic IDs, else as
  // given) or DigitiseNextId (the ID of the file's last row; as given for a file without rows).
  QString next_id;
};

// The reader's byte entry: parse, decode, move start and end by the biases' difference (texts
// that are not time codes read as "00:00:00;00"), give automatic IDs, place and sort.
VscListRead ReadVscList(QByteArrayView bytes, const VscReadOptions& options);

// The file of a window's list: rows whose ID cell is blank are left out.
QByteArray WriteVscList(const ListGrid& grid, const QString& id, const QString& description,
                        int bias, bool unicode_mode);

}  // namespace windows
