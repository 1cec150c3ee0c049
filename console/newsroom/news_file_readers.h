#pragma once

// The readers of the newsroom systems' export files: plain text, Excel CSV, EZ News, Easy News,
// Brask, iNews print and ENPS, and the dispatch by newsroom system that also serves the NewsStar
// line-ups (newsstar_lineup.h).
//
// Each reader has a byte entry, which parses the whole file as it was read (one character per
// byte, Windows-1252), and a file entry, which opens the file first. The readers differ in what
// they do before the file is open: the text, CSV, EZ News, Easy News and Brask readers (and the
// line-up readers) empty the story list first, while the iNews print and ENPS readers leave it
// untouched when the file cannot be opened. Every reader answers whether it read a story list:
// false when the file cannot be opened, for an iNews print without its column header line, an
// ENPS export without its ID column, a line-up that ends before its record part, and for a text
// export that holds more than blanks and line ends but gave no story with an ID. A caller merges
// only what was read: merging the empty list of a failed read would take every news row out of
// the playlist. The readers show nothing and write no log.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

#include "console/newsroom/news_story_list.h"

namespace newsroom {

// What the readers take of the settings.
struct NewsFileSettings {
  // The playlist's ID_Start_Byte and ID_Length: the text reader's ID position and greatest
  // length, the CSV reader's 1-based ID column and first row.
  int id_start_byte = 1;
  int id_length = 32;
  // Section iNews: ID_Length and PBX_Enabled of the iNews print reader.
  int inews_id_length = 32;
  bool pbx_enabled = false;
  // The servers take IDs longer than 8 characters (the Dallow line-up's ID split).
  bool long_id_mode = false;
};

// The lines of a text file: a line ends at CR, at LF or at CR LF, none part of it, so a file
// gives the same lines whichever ends its writer used. Text after the last end is a last line.
QStringList SplitNewsFileLines(const QString& text);

// The number at the start of a text, as a decimal prefix is read: leading blanks skipped, then
// an optional sign, digits and one decimal point; 0 when the text does not start with one.
double DecimalPrefix(QStringView text);

// Every story a reader writes: in use, with the texts the reader gave it; a Duration or AirTime
// that is not 11 characters long becomes "00:00:00;00".
NewsStory FinishedStory(NewsStory story);

// The whole file, or nothing when it cannot be opened for reading.
std::optional<QByteArray> ReadNewsFileBytes(const QString& path);

// Byte entries: `bytes` is the file the reader opened, `path` its path for the header.
bool ReadTextRundown(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                     const NewsFileSettings& settings);
bool ReadCsvRundown(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                    const NewsFileSettings& settings);
bool ReadEzNewsFile(NewsStoryList& list, QByteArrayView bytes, const QString& path);
bool ReadEasyNewsFile(NewsStoryList& list, QByteArrayView bytes, const QString& path);
bool ReadBraskExport(NewsStoryList& list, QByteArrayView bytes, const QString& path);
bool ReadINewsPrint(NewsStoryList& list, QByteArrayView bytes, const QString& path,
                    const NewsFileSettings& settings);
bool ReadEnpsExport(NewsStoryList& list, QByteArrayView bytes, const QString& path);

// File entries.
bool ImportTextRundown(NewsStoryList& list, const QString& path, const NewsFileSettings& settings);
bool ImportCsvRundown(NewsStoryList& list, const QString& path, const NewsFileSettings& settings);
bool ImportEzNewsFile(NewsStoryList& list, const QString& path);
bool ImportEasyNewsFile(NewsStoryList& list, const QString& path);
bool ImportBraskExport(NewsStoryList& list, const QString& path);
bool ImportINewsPrint(NewsStoryList& list, const QString& path, const NewsFileSettings& settings);
bool ImportEnpsExport(NewsStoryList& list, const QString& path);

// The reader of a newsroom system (NewsSystemType) on a file; the Dallow line-up is followed by
// its ID split. False for MOS and any unknown system, which have no file reader.
bool ImportNewsFile(NewsStoryList& list, int system, const QString& path,
                    const NewsFileSettings& settings);

}  // namespace newsroom
