/*
 * Turns the export files of newsroom systems into entries of a NewsStoryList. ImportNewsFile picks
 * a file entry by system number; the file entries here go through OpenAndRead, which loads the
 * whole file and hands its bytes to the matching byte entry. A byte entry splits the text into
 * lines, empties the list, names the file in its header and builds stories through Story and
 * FinishedStory. Stories either keep their line number as entry (PlaceStory) or are packed one
 * after another (AppendNewsStory). ReadAnything then decides whether the result counts as a read.
 */
#include "console/newsroom/news_file_readers.h"

#include <QFile>
#include <algorithm>
#include <utility>

#include "console/foundation/entry_filters.h"
#include "console/newsroom/newsstar_lineup.h"
#include "platform/text.h"

namespace newsroom {
namespace {

using foundation::StripControlChars;
using foundation::StripNulls;
using foundation::StripQuotes;
using foundation::TrimBlanks;

constexpr QChar kTab = u'\t';
constexpr QChar kLf = u'\n';

// Blanks only, not other white space.
// The first `length` characters when the text is longer; a negative length cuts nothing.
QString CutTo(const QString& text, int length) {
  return length >= 0 && text.size() > length ? text.left(length) : text;
}

NewsStory Story(QString id, QString title = {}) {
  NewsStory story;
  story.Id = std::move(id);
  story.Title = std::move(title);
  return FinishedStory(std::move(story));
}

QStringList Lines(QByteArrayView bytes) { return SplitNewsFileLines(platform::FromAnsi(bytes)); }

// An entry outside the list is ignored. The range test has to come before the cast, which would
// turn a negative entry into a huge index.
void PlaceStory(NewsStoryList& list, int entry, NewsStory story) {
  if (entry >= 0 && entry < static_cast<int>(list.Stories.size())) {
    list.Stories[static_cast<std::size_t>(entry)] = std::move(story);
  }
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// What a reader answers once it has filled the list. A file with something in it that gave no
// story was not written the way its reader takes it (or not whole): merging that empty list
// would take every news row out of the playlist, so such a read counts as no read. A file with
// nothing in it is a rundown that has been emptied.
bool ReadAnything(const NewsStoryList& list, QByteArrayView bytes) {
  // Without such a story the raw bytes decide, not the list: a file of blank lines can fill
  // entries that have no ID and still counts as read.
  if (std::any_of(list.Stories.begin(), list.Stories.end(), IsMergedStory)) return true;
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return IsLineEnd(c) || c == ' ' || c == '\t' || c == '\0'; });
}

// A file that cannot be opened leaves the list as `reset_first` says.
template <class Read>
bool OpenAndRead(NewsStoryList& list, const QString& path, bool reset_first, Read read) {
  // Emptying before the open keeps stories of an earlier file from surviving a failed one.
  if (reset_first) ResetNewsStoryList(list);
  const std::optional<QByteArray> bytes = ReadNewsFileBytes(path);
  if (!bytes) return false;
  // The view points into `bytes`, which ends with this function, so `read` must not keep it.
  return read(QByteArrayView(*bytes));
}

}  // namespace

QStringList SplitNewsFileLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] != u'\r' && text[i] != kLf) continue;
    lines << text.mid(start, i - start);
    // An LF right after a CR belongs to the same end. Without this step "A\r\nB" would give an
    // empty line between A and B, and readers that place stories by line number would shift their
    // entries.
    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == kLf) ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

double DecimalPrefix(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  QString number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number += text[i++];
  bool point = false;
  bool digits = false;
  // A second point ends the number, so "1.2.3" is read as 1.2, and "12/05" as 12.
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digits = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  // A sign or a point alone has gathered text but no digit.
  return digits ? number.toDouble() : 0.0;
}

NewsStory FinishedStory(NewsStory story) {
  story.InUse = -1;
  // Only the length is tested; any 11 characters pass unchanged.
  if (story.Duration.size() != 11) story.Duration = ZeroTime();
  if (story.AirTime.size() != 11) story.AirTime = ZeroTime();
  return story;
}

std::optional<QByteArray> ReadNewsFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // An empty file gives an empty array, not nullopt. The difference matters: an emptied rundown
  // can count as read, an unopened file cannot.
  return file.readAll();
}

bool ReadTextRundown(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                     const NewsFileSettings& settings) {
  const int start = settings.id_start_byte;
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, path, path);
  const QStringList lines = Lines(bytes);
  // Story k comes from line k, blank lines too, so the rows keep the file's order.
  for (int k = 0; k < lines.size() && k <= kStoryListCapacity; ++k) {
    const QString& line = lines[k];
    QString id;
    // `start` is 1-based: with start 5 and length 6, "0001CLIP001 Story" is read from index 4 and
    // gives CLIP00. A start below 1 leaves the IDs empty, yet the lines still take their entries.
    if (start >= 1 && line.size() > start) id = CutTo(line.mid(start - 1), settings.id_length);
    PlaceStory(list, k, Story(StripNulls(id)));
  }
  return ReadAnything(list, bytes);
}

bool ReadCsvRundown(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                    const NewsFileSettings& settings) {
  // With id_start_byte 2 and id_length 2, the ID is fields[1] and reading starts at rows[1], just
  // below a heading row.
  const int column = settings.id_start_byte - 1;
  const int first_row = settings.id_length - 1;
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, path, path);
  const QStringList rows = Lines(bytes);
  int count = 1;  // entry 0 stays free
  for (int i = std::max(first_row, 0); i < rows.size(); ++i) {
    // A plain split: quotes do not protect a comma and stay in the fields.
    const QStringList fields = rows[i].split(u',');
    if (fields.size() < 2 || column < 0 || column >= fields.size()) continue;
    const QString id = StripNulls(fields[column]);
    if (!id.isEmpty()) count = AppendNewsStory(list, count, Story(id));
  }
  return ReadAnything(list, bytes);
}

bool ReadEzNewsFile(NewsStoryList& list, QByteArrayView bytes, const QString& path) {
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, path, path);
  QStringList lines = Lines(bytes);
  // Every line of the file ends with its line end; text after the last one is not a line.
  if (!bytes.empty() && !IsLineEnd(bytes.back()) && !lines.isEmpty()) lines.removeLast();
  for (int k = 0; k < lines.size() && k <= kStoryListCapacity; ++k) {
    // A line that StripQuotes leaves empty still takes its entry, so later stories keep their line
    // number.
    PlaceStory(list, k, Story(StripQuotes(lines[k])));
  }
  return ReadAnything(list, bytes);
}

bool ReadEasyNewsFile(NewsStoryList& list, QByteArrayView bytes, const QString& path) {
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, path, path);
  const QStringList lines = Lines(bytes);
  for (int k = 0; k < lines.size() && k <= kStoryListCapacity; ++k) {
    const QString& line = lines[k];
    const qsizetype t = line.indexOf(kTab) + 1;  // 1-based, 0 = none
    // 0 is a line without a TAB, 1 an empty ID, 2 an ID of one character. Such a line gives no
    // story, but `k` moves on and its entry stays unused.
    if (t <= 2) continue;
    const qsizetype p = line.indexOf(u'|') + 1;
    // "CL01\tFire downtown|x" has t = 5 and p = 19, hence 13 characters from index 5. The title
    // stays empty when there is no bar (p = 0) or when the first bar stands before the TAB.
    const QString title = p > t + 1 ? TrimBlanks(line.mid(t, p - t - 1)) : QString();
    PlaceStory(list, k, Story(line.left(t - 1), title));
  }
  return ReadAnything(list, bytes);
}

bool ReadBraskExport(NewsStoryList& list, QByteArrayView bytes, const QString& path) {
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, path, path);
  int count = 1;  // entry 0 stays free
  for (const QString& line : Lines(bytes)) {
    if (line.isEmpty()) continue;
    const QStringList fields = line.split(kTab);
    const QString id = StripQuotes(fields[0]);
    if (id.isEmpty()) continue;
    count = AppendNewsStory(list, count,
                            Story(id, fields.size() > 1 ? StripQuotes(fields[1]) : QString()));
  }
  return ReadAnything(list, bytes);
}

bool ReadINewsPrint(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                    const NewsFileSettings& settings) {
  const QStringList lines = Lines(bytes);
  const int id_length = settings.inews_id_length;
  qsizetype header = 0;
  qsizetype s = 0;  // 1-based positions of "SLUG" and "PB"
  qsizetype b = 0;
  for (; header < lines.size(); ++header) {
    const QString& line = lines[header];
    // Both words must be on one line. "PG  SLUG        PB" gives s = 5 and b = 17, and the rows
    // below are read at these same columns.
    if (line.contains(QStringLiteral("SLUG")) && line.contains(QStringLiteral("PB"))) {
      s = line.indexOf(QStringLiteral("SLUG")) + 1;
      b = line.indexOf(QStringLiteral("PB")) + 1;
      break;
    }
  }
  ResetNewsStoryList(list);
  if (header >= lines.size()) return false;
  SetNewsStoryListHeader(list, path, path);
  int count = 0;
  for (qsizetype i = header + 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    QString q;
    if (line.size() >= s) {
      // The slug is cut by `id_length` only, not at the PB column, so the X mark can end up in the
      // ID.
      q = CutTo(line.mid(s - 1), id_length);
      if (q.startsWith(QStringLiteral("   "))) q.clear();
      q = StripControlChars(q);
    }
    if (q.isEmpty() || line.size() < b) continue;
    const QString mark = StripNulls(line.mid(b - 1, 3));
    // X or x at the PB column takes the slug as ID. With any other mark the row goes on only under
    // pbx_enabled, and `q` is then replaced.
    if (mark.isEmpty() || mark.front().toUpper() != u'X') {
      if (!settings.pbx_enabled) continue;
      // A page number in the PB column: the text from there on, as long as it starts with a
      // number or a letter and a number, and is no date.
      q = CutTo(line.mid(b - 1), id_length);
      // "105" passes this test, "A12" the next one, on the number after its first character, and
      // "B" neither.
      const bool number_first = DecimalPrefix(QStringView(q).left(3)) != 0;
      q = StripControlChars(q);
      if (!number_first &&
          !(DecimalPrefix(QStringView(q).mid(std::min<qsizetype>(1, q.size()))) > 0)) {
        continue;
      }
      // A date has passed as a number so far: "1/5" has its slash at index 1, "12/05" at index 2.
      // The size tests keep the indexes inside a short text.
      if ((q.size() > 1 && q[1] == u'/') || (q.size() > 2 && q[2] == u'/') ||
          (!q.isEmpty() && q[0] == u'.')) {
        continue;
      }
    }
    count = AppendNewsStory(list, count, Story(q));
  }
  return ReadAnything(list, bytes);
}

bool ReadEnpsExport(NewsStoryList& list, QByteArrayView bytes, const QString& path) {
  const QStringList lines = Lines(bytes);
  int id_column = -1;
  // The second field is the title unless a Story Slug column is named.
  int title_column = 1;
  if (!lines.isEmpty()) {
    const QStringList names = lines.front().split(kTab);
    if (names.size() >= 2) {
      // The loop runs on after a match, so of two columns with the same name the last one wins.
      for (int i = 0; i < names.size(); ++i) {
        const QString name = TrimBlanks(names[i]);
        if (name.compare(QStringLiteral("MOS Obj Slug"), Qt::CaseInsensitive) == 0) id_column = i;
        if (name.compare(QStringLiteral("Story Slug"), Qt::CaseInsensitive) == 0) title_column = i;
      }
    }
  }
  ResetNewsStoryList(list);
  if (id_column < 0) return false;
  SetNewsStoryListHeader(list, path, path);
  int count = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(kTab);
    // The field must be exactly ENDRO, with no blanks around it; its own row gives no story.
    if (fields.contains(QStringLiteral("ENDRO"))) break;
    // value() gives an empty string past the last field, so a row too short for the ID column is
    // skipped.
    const QString id = StripControlChars(TrimBlanks(fields.value(id_column)));
    if (id.isEmpty()) continue;
    count = AppendNewsStory(list, count, Story(id, TrimBlanks(fields.value(title_column))));
  }
  return ReadAnything(list, bytes);
}

bool ImportTextRundown(NewsStoryList& list, const QString& path, const NewsFileSettings& settings) {
  return OpenAndRead(list, path, true,
                     [&](QByteArrayView b) { return ReadTextRundown(list, b, path, settings); });
}

bool ImportCsvRundown(NewsStoryList& list, const QString& path, const NewsFileSettings& settings) {
  // The header names the file even when it cannot be opened.
  ResetNewsStoryList(list);
  // Set before OpenAndRead, whose `false` then leaves this header alone when the open fails.
  // ReadCsvRundown repeats both steps after a good open.
  SetNewsStoryListHeader(list, path, path);
  return OpenAndRead(list, path, false,
                     [&](QByteArrayView b) { return ReadCsvRundown(list, b, path, settings); });
}

bool ImportEzNewsFile(NewsStoryList& list, const QString& path) {
  return OpenAndRead(list, path, true,
                     [&](QByteArrayView b) { return ReadEzNewsFile(list, b, path); });
}

bool ImportEasyNewsFile(NewsStoryList& list, const QString& path) {
  return OpenAndRead(list, path, true,
                     [&](QByteArrayView b) { return ReadEasyNewsFile(list, b, path); });
}

bool ImportBraskExport(NewsStoryList& list, const QString& path) {
  return OpenAndRead(list, path, true,
                     [&](QByteArrayView b) { return ReadBraskExport(list, b, path); });
}

bool ImportINewsPrint(NewsStoryList& list, const QString& path, const NewsFileSettings& settings) {
  return OpenAndRead(list, path, false,
                     [&](QByteArrayView b) { return ReadINewsPrint(list, b, path, settings); });
}

bool ImportEnpsExport(NewsStoryList& list, const QString& path) {
  return OpenAndRead(list, path, false,
                     [&](QByteArrayView b) { return ReadEnpsExport(list, b, path); });
}

bool ImportNewsFile(NewsStoryList& list, int system, const QString& path,
                    const NewsFileSettings& settings) {
  switch (system) {
    case TextImport:
      return ImportTextRundown(list, path, settings);
    case NewsStarDallow:
      if (!ImportNewsStarDallow(list, path)) return false;
      // The split works on the stories just read, so it must follow a good import.
      SplitDoubleStoryIds(list, settings.long_id_mode);
      return true;
    case NewsStarVardel:
      return ImportNewsStarVardel(list, path);
    case NewsStarCorrin:
      return ImportNewsStarCorrin(list, path);
    case EzNews:
      return ImportEzNewsFile(list, path);
    case INews:
      return ImportINewsPrint(list, path, settings);
    case Enps:
      return ImportEnpsExport(list, path);
    case BraskOlympics:
      return ImportBraskExport(list, path);
    case EasyNews:
      return ImportEasyNewsFile(list, path);
    case ExcelCsv:
      return ImportCsvRundown(list, path, settings);
    default:
      return false;
  }
}

}  // namespace newsroom
