/*
 * Turns the bytes of a list file into grid rows and grid rows back into bytes. Reading cuts the
 * bytes into lines and items, decodes byte lists once the header has shown the mark, then shifts
 * time codes, settles IDs, places the rows and sorts them in a scratch ListGrid. Writing settles
 * the mode for the whole file first, then pads and quotes row by row. Both directions ask
 * ByteListItem which items are encoded, so its answers must stay the same for files already
 * written. Nothing is kept between calls, and a failed read comes back as a text in the result.
 */
#include "console/windows/virtual_sub_clip_file.h"

#include <algorithm>

#include "console/foundation/byte_list.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/frame_count_timecode.h"
#include "platform/text.h"

namespace windows {
namespace {

constexpr char kCrLf[] = "\r\n";

// Row items (0-based) that travel as byte lists in Unicode mode: ID, description, agency, type,
// and the digitise list's tape number, store room and bin.
bool ByteListItem(int item, ListKind kind) {
  // Indexes count from 0, so case 10 is the file's item 11. In a segment list those last three are
  // always empty and are written as plain empty texts.
  switch (item) {
    case 1:
    case 2:
    case 7:
    case 8:
      return true;
    case 10:
    case 11:
    case 12:
      return kind == ListKind::kDigitise;
    default:
      return false;
  }
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The items of one line; false with `error` when a text item is not closed or is followed by
// anything but blanks before the next comma.
bool SplitItems(const QString& line, QStringList* items, QString* error) {
  // At the top of each pass `at` stands where an item begins. The line "A, B" , x gives the two
  // items A, B and x: a comma between quotes does not separate.
  qsizetype at = 0;
  const qsizetype n = line.size();
  for (;;) {
    while (at < n && IsBlank(line[at])) ++at;
    if (at < n && line[at] == u'"') {
      // The next quote always closes the item, since the format has no escape for one. This is why
      // the writer must keep quotes out of plain texts.
      const qsizetype close = line.indexOf(u'"', at + 1);
      if (close < 0) {
        *error = QStringLiteral("a text item has no closing quote");
        return false;
      }
      items->append(line.mid(at + 1, close - at - 1));
      at = close + 1;
      while (at < n && IsBlank(line[at])) ++at;
      if (at < n && line[at] != u',') {
        *error = QStringLiteral("text follows a quoted item");
        return false;
      }
    } else {
      // An unquoted item, such as the header's bias, runs to the next comma and loses its outer
      // blanks; a quoted one keeps them.
      qsizetype comma = line.indexOf(u',', at);
      if (comma < 0) comma = n;
      items->append(line.mid(at, comma - at).trimmed());
      at = comma;
    }
    // Here `at` is on a comma or at the end. For the line a, the comma is stepped over, the next
    // pass adds an empty item, and the result is two items.
    if (at >= n) return true;
    ++at;  // the comma; an item follows it, empty at the end of the line
  }
}

// A text the plain form writes as it stands: no quote, no line break, nothing outside the ANSI
// code page.
bool PlainCarries(const QString& text) {
  for (QChar c : text) {
    if (c == u'"' || c == u'\r' || c == u'\n') return false;
  }
  // A character the code page lacks does not survive the trip to ANSI and back, so the texts
  // differ.
  return platform::FromAnsi(platform::ToAnsi(text)) == text;
}

// An item the file never byte-lists (check mark, time codes, kill date, status): what would
// break the line becomes a blank.
QString PlainItem(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c == u'"' || c == u'\r' || c == u'\n') c = u' ';
  }
  return out;
}

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// Pads a short row, such as one from a segment grid, so that indexes 0 to 12 are valid for the
// callers' loops. A segment list loses its last three items here even when the row holds some.
QStringList RowItems(const QStringList& row, ListKind kind) {
  QStringList items = row;
  while (items.size() < kVscRowItems) items.append(QString());
  if (kind == ListKind::kSegment) {
    for (int k = 10; k < kVscRowItems; ++k) items[k].clear();
  }
  return items;
}

}  // namespace

// Tests the shape only, not the ranges: 99:99:99;99 passes. The length test comes first because
// the indexes below rely on it.
bool IsListTimecode(const QString& text) {
  if (text.size() != foundation::kTimecodeLength) return false;
  for (int k : {0, 1, 3, 4, 6, 7, 9, 10}) {
    if (text[k] < u'0' || text[k] > u'9') return false;
  }
  return text[2] == u':' && text[5] == u':' && (text[8] == u';' || text[8] == u':');
}

VscParseResult ParseVirtualSubClipFile(QByteArrayView bytes) {
  VscParseResult result;
  VirtualSubClipList& list = result.list;
  bool header = true;
  int line_number = 0;
  qsizetype at = 0;
  const qsizetype n = bytes.size();
  while (at < n) {
    qsizetype end = at;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const QByteArrayView raw = bytes.sliced(at, end - at);
    // CR LF, or a lone CR or LF, ends the line.
    at = end;
    if (at < n && bytes[at] == '\r') {
      ++at;
      if (at < n && bytes[at] == '\n') ++at;
    } else if (at < n) {
      ++at;
    }
    // Blank lines are counted before they are skipped, so an error names the line as an editor
    // shows it.
    ++line_number;
    if (raw.isEmpty()) continue;
    QStringList items;
    QString why;
    if (!SplitItems(platform::FromAnsi(raw), &items, &why)) {
      result.error = QStringLiteral("Line %1: %2").arg(line_number).arg(why);
      return result;
    }
    const int wanted = header ? 3 : kVscRowItems;
    if (items.size() != wanted) {
      result.error = QStringLiteral("Line %1 holds %2 items instead of %3")
                         .arg(line_number)
                         .arg(items.size())
                         .arg(wanted);
      return result;
    }
    if (header) {
      header = false;
      list.id = items[0];
      list.description = items[1];
      bool ok = false;
      // A bias that is not a number is no error; it stays unset, and ReadVscList then shifts
      // nothing.
      const int bias = items[2].toInt(&ok);
      if (ok) list.bias = bias;
      // The mark sits in the second item, so the ID before it can be decoded only now. Every later
      // row follows this flag.
      if (list.description.startsWith(kVscUnicodeMark)) {
        list.unicode = true;
        list.id = foundation::DecodeByteList(list.id);
        list.description = foundation::DecodeByteList(list.description.mid(kVscUnicodeMark.size()));
      }
      continue;
    }
    if (list.unicode) {
      // Items 11 to 13 of a segment list are empty, so both kinds decode alike.
      for (int k = 0; k < kVscRowItems; ++k) {
        if (ByteListItem(k, ListKind::kDigitise)) items[k] = foundation::DecodeByteList(items[k]);
      }
    }
    list.rows.push_back(std::move(items));
  }
  // Reached for an empty file and for one with nothing but blank lines.
  if (header) {
    result.error = QStringLiteral("The file holds no header line");
    return result;
  }
  result.ok = true;
  return result;
}

// One awkward text switches the whole list, because the header's mark governs all rows. A
// description that itself begins with the mark must be encoded too, or the reader would decode a
// plain file.
bool NeedsUnicodeMode(const VirtualSubClipList& list, ListKind kind) {
  if (list.description.startsWith(kVscUnicodeMark)) return true;
  if (!PlainCarries(list.id) || !PlainCarries(list.description)) return true;
  for (const QStringList& row : list.rows) {
    const QStringList items = RowItems(row, kind);
    for (int k = 0; k < kVscRowItems; ++k) {
      if (ByteListItem(k, kind) && !PlainCarries(items[k])) return true;
    }
  }
  return false;
}

QByteArray WriteVirtualSubClipFile(const VirtualSubClipList& list, ListKind kind,
                                   bool unicode_mode) {
  const bool unicode = unicode_mode || NeedsUnicodeMode(list, kind);
  auto text = [unicode](const QString& t) {
    return Quoted(unicode ? foundation::EncodeByteList(t) : t);
  };
  QString out;
  out += text(list.id) + u',';
  out += unicode ? Quoted(kVscUnicodeMark + foundation::EncodeByteList(list.description))
                 : Quoted(list.description);
  // A list without a bias is written with 0, so it reads back as a bias of 0 and not as none.
  out += u',' + QString::number(list.bias.value_or(0)) + QLatin1String(kCrLf);
  for (const QStringList& row : list.rows) {
    const QStringList items = RowItems(row, kind);
    for (int k = 0; k < kVscRowItems; ++k) {
      if (k > 0) out += u',';
      out += ByteListItem(k, kind) ? text(items[k]) : Quoted(PlainItem(items[k]));
    }
    out += QLatin1String(kCrLf);
  }
  return platform::ToAnsi(out);
}

VscListRead ReadVscList(QByteArrayView bytes, const VscReadOptions& options) {
  VscListRead read;
  read.next_id = options.next_id;
  VscParseResult parsed = ParseVirtualSubClipFile(bytes);
  if (!parsed.ok) {
    read.error = parsed.error;
    return read;
  }
  const VirtualSubClipList& list = parsed.list;
  // A file bias of 300 and a reader bias of 240 give 60, so 23:30 becomes 00:30. The duration
  // column is left alone.
  const int shift = list.bias ? *list.bias - options.reader_bias : 0;
  const int columns = ListGrid::ColumnCount(options.kind);
  const QString zero = foundation::ZeroTimecode();
  for (const QStringList& items : list.rows) {
    QStringList row = items.mid(0, columns);
    for (int col : {list_col::kStart, list_col::kEnd}) {
      QString& tc = row[col];
      if (!IsListTimecode(tc)) {
        tc = zero;
      } else if (shift != 0) {
        tc =
            foundation::AddMinutesToTimecode(options.is_pal, tc, std::abs(shift),
                                             shift > 0 ? QStringLiteral("+") : QStringLiteral("-"));
      }
    }
    if (options.kind == ListKind::kSegment) {
      if (options.auto_id) {
        read.next_id = serverlink::NextClipId(read.next_id, options.server_id_length);
        row[list_col::kId] = read.next_id;
      }
    } else {
      // Overwritten by each row in file order, so the last row's ID remains, whatever the sort
      // does later.
      read.next_id = row[list_col::kId];
    }
    // A first row without an ID is overwritten by the next one.
    if (read.rows.size() == 1 && read.rows[0][list_col::kId].trimmed().isEmpty()) {
      read.rows[0] = std::move(row);
    } else {
      read.rows.push_back(std::move(row));
    }
  }
  ListGrid sorter(options.kind);
  sorter.ReplaceRows(std::move(read.rows));
  read.rows.clear();
  sorter.SortRows(options.kind == ListKind::kSegment ? list_col::kId : list_col::kStart,
                  ListSort::kGeneric);
  // The grid's list rows start at index 1, here as in WriteVscList.
  for (int r = 1; r < sorter.Rows(); ++r) read.rows.push_back(sorter.RowCells(r));
  read.ok = true;
  return read;
}

QByteArray WriteVscList(const ListGrid& grid, const QString& id, const QString& description,
                        int bias, bool unicode_mode) {
  VirtualSubClipList list;
  list.id = id;
  list.description = description;
  list.bias = bias;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (grid.Cell(r, list_col::kId).trimmed().isEmpty()) continue;
    list.rows.push_back(grid.RowCells(r));
  }
  return WriteVirtualSubClipFile(list, grid.kind(), unicode_mode);
}

}  // namespace windows
