/*
 * Moves events between one playlist of a RundownStore and a file. Loading runs in stages: the file
 * is read whole, SplitPlaylistFile cuts it into record texts, and each text is parsed into a row,
 * flagged as changed and, for most kinds of event, put back to idle. Opening clears the playlist
 * first, while appending starts at the first free row. Saving builds the complete file in memory
 * before a single atomic write, so rows that fail to build are known before the disk is touched.
 */
#include "console/rundown/playlist_file.h"

#include <QFile>
#include <QStringList>

#include "console/rundown/event_record_text.h"
#include "console/rundown/row_editing.h"
#include "platform/atomic_file.h"

namespace rundown {

namespace {

bool ReadWholeFile(const QString& path, QByteArray* contents, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error =
        QStringLiteral("The playlist file \"%1\" cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  *contents = file.readAll();
  // readAll has no failure return of its own, so a read that breaks off midway shows only in the
  // file's error state. Without this check a partial read would pass for a shorter playlist.
  if (file.error() != QFileDevice::NoError) {
    *error =
        QStringLiteral("The playlist file \"%1\" cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

// Loaded events are validated and cued afresh; memos, switcher events and rows past on air keep
// their states.
void ResetLoadedRow(RundownStore& store, int playlist, int row) {
  RundownEvent& e = store.Event(playlist, row);
  if (e.Type == kTypeMemo || e.RunState > kRunOnAir || e.Device == kDeviceSwitcher) return;
  e.MediaState = 0;
  e.MediaState2 = 0;
  e.RunState = 0;
  e.RunState2 = 0;
  store.MarkEventChanged(playlist, row);
}

// Marks the row before the reset because ResetLoadedRow returns early for memos, switcher events
// and rows past on air; those would otherwise be loaded without being flagged.
void LoadRecord(RundownStore& store, int playlist, int row, const QByteArray& record, bool wide) {
  store.Event(playlist, row) =
      wide ? ParseEventRecordTextWide(record) : ParseEventRecordText(record);
  store.MarkEventChanged(playlist, row);
  ResetLoadedRow(store, playlist, row);
}

}  // namespace

// Records carry no separator, so each one must be measured to find the next. The last two bytes of
// the fixed part give the length of the trailing text, high byte first: 1 and 44 mean 1 * 256 + 44
// = 300 bytes, and the next record starts after them.
std::vector<QByteArray> SplitPlaylistFile(QByteArrayView contents, bool* wide) {
  const bool unicode = !contents.isEmpty() && contents[0] == 'U';
  if (wide != nullptr) *wide = unicode;
  const qsizetype size = unicode ? kRecordSizeWide : kRecordSizeAnsi;
  std::vector<QByteArray> records;
  qsizetype at = kPlaylistFileHeaderSize;
  while (at + size <= contents.size()) {
    // The cast matters where char is signed: a byte of 200 would otherwise count as -56 and spoil
    // the length.
    const auto high = static_cast<unsigned char>(contents[at + size - 2]);
    const auto low = static_cast<unsigned char>(contents[at + size - 1]);
    // Capped at what is left of the file, so a record whose trailing text is cut short is still
    // returned with the part that exists.
    const qsizetype trailing = std::min<qsizetype>(high * 256 + low, contents.size() - (at + size));
    records.push_back(contents.sliced(at, size + trailing).toByteArray());
    at += size + trailing;
  }
  return records;
}

PlaylistFileResult OpenPlaylistFile(RundownStore& store, const QString& path, int playlist) {
  PlaylistFileResult result;
  if (!RundownStore::ValidPlaylist(playlist)) {
    result.error = QStringLiteral("There is no playlist %1.").arg(playlist);
    return result;
  }
  QByteArray contents;
  if (!ReadWholeFile(path, &contents, &result.error)) return result;
  bool wide = false;
  const std::vector<QByteArray> records = SplitPlaylistFile(contents, &wide);
  ClearPlaylist(store, playlist);
  int row = 1;
  for (const QByteArray& record : records) {
    if (row > kLastRow) break;
    LoadRecord(store, playlist, row, record, wide);
    ++row;
    ++result.rows;
  }
  return result;
}

PlaylistFileResult AppendPlaylistFile(RundownStore& store, const QString& path, int playlist) {
  PlaylistFileResult result;
  if (!RundownStore::ValidPlaylist(playlist)) {
    result.error = QStringLiteral("There is no playlist %1.").arg(playlist);
    return result;
  }
  // The scan stops at kLastRow without testing it, so reaching that row means full, whether or not
  // it is in use. Only the first free row is looked for; used rows after it are overwritten.
  int row = 1;
  while (row != kLastRow && store.Event(playlist, row).in_use()) ++row;
  if (row == kLastRow) return result;
  QByteArray contents;
  if (!ReadWholeFile(path, &contents, &result.error)) return result;
  bool wide = false;
  for (const QByteArray& record : SplitPlaylistFile(contents, &wide)) {
    if (row == kLastRow) break;
    LoadRecord(store, playlist, row, record, wide);
    ++row;
    ++result.rows;
  }
  return result;
}

PlaylistFileResult SavePlaylistFile(const RundownStore& store, const QString& path, int playlist,
                                    bool all_rows, bool include_done, bool unicode_mode) {
  PlaylistFileResult result;
  if (!RundownStore::ValidPlaylist(playlist)) {
    result.error = QStringLiteral("There is no playlist %1.").arg(playlist);
    return result;
  }
  QByteArray bytes(kPlaylistFileHeaderSize, '\0');
  if (unicode_mode) bytes[0] = 'U';
  QStringList failures;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const RundownEvent& e = store.Event(playlist, row);
    // all_rows overrides both other tests, so unused and done rows are written too.
    const bool wanted = (e.in_use() && (include_done || e.RunState <= kRunOnAir)) || all_rows;
    if (!wanted) continue;
    QString why;
    const std::optional<QByteArray> record =
        unicode_mode ? BuildEventRecordTextWide(e, &why) : BuildEventRecordText(e, &why);
    if (!record) {
      result.skipped_rows.push_back(row);
      failures << QStringLiteral("row %1 (%2)").arg(row).arg(why);
      continue;
    }
    bytes.append(*record);
    ++result.rows;
  }
  std::string write_error;
  // The length is passed explicitly because the header contains zero bytes, which would end a
  // plain C string.
  if (!platform::WriteFileAtomically(
          path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &write_error)) {
    // Until here rows counted records built in memory; none of them reached the file.
    result.rows = 0;
    result.error = QStringLiteral("The playlist file \"%1\" could not be saved: %2")
                       .arg(path, QString::fromStdString(write_error));
    return result;
  }
  // The file has been written at this point, so ok() can be false while rows is above zero.
  if (!failures.isEmpty()) {
    result.error = QStringLiteral("These events could not be saved and are missing from \"%1\": %2")
                       .arg(path, failures.join(QStringLiteral("; ")));
  }
  return result;
}

int CountPlaylistFileEvents(const QString& path) {
  QByteArray contents;
  QString error;
  if (!ReadWholeFile(path, &contents, &error)) return 0;
  return static_cast<int>(SplitPlaylistFile(contents).size());
}

}  // namespace rundown
