/*
 * Finds a clip's still frame on disk and keeps its bytes in memory. Frame() builds the file name,
 * looks it up in the folder listing and reads the file only when its modification time differs
 * from the cached one. The listing is renewed when the folder's own time changes, which covers
 * added and removed files, while the file time covers new contents.
 */
#include "console/shotbox/picon_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shotbox {

QString PiconFileName(const QString& id, QChar frame) {
  // ".." is refused anywhere in the ID, so "AB..CD" has no picture either.
  if (id.isEmpty() || id.contains(QStringLiteral(".."))) return {};
  for (const QChar c : id) {
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
  }
  return id + u'-' + frame + QStringLiteral(".BMP");
}

QByteArray ReadCappedFile(const QString& path, std::int64_t cap) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > cap) return {};
  // Asking for one byte more than the cap reveals a file that grew after the size check: with a
  // cap of 10, 11 bytes come back and are refused.
  QByteArray bytes = file.read(cap + 1);
  if (bytes.size() > cap || file.error() != QFileDevice::NoError) return {};
  return bytes;
}

void PiconStore::ListFolder() {
  const QFileInfo info(folder_);
  const QDateTime modified = info.lastModified();
  if (listed_ && modified == folder_modified_) return;
  listed_ = true;
  folder_modified_ = modified;
  names_.clear();
  const QStringList names = QDir(folder_).entryList(QDir::Files);
  // Where names differ only in case, the last one listed wins.
  for (const QString& name : names) names_.insert(name.toLower(), name);
}

PiconPicture PiconStore::Frame(const QString& id, QChar frame) {
  const QString name = PiconFileName(id, frame);
  if (name.isEmpty()) return {};
  ListFolder();
  const auto found = names_.constFind(name.toLower());
  if (found == names_.constEnd()) return {};
  const QString path = folder_ + u'/' + *found;
  // The time is taken before the bytes. If the file changes in between, the next call sees a newer
  // time and reads it again.
  const QDateTime modified = QFileInfo(path).lastModified();
  const auto cached = cache_.constFind(path);
  if (cached != cache_.constEnd() && cached->modified == modified) return *cached;
  PiconPicture picture{path, modified, ReadCappedFile(path)};
  ++reads_;
  // A failed read is cached too, under the full path, so a file that is too large or unreadable
  // isn't tried again until its time changes.
  if (!picture.ok()) picture.path.clear();
  cache_.insert(path, picture);
  return picture;
}

}  // namespace shotbox
