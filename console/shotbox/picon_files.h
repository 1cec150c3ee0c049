#pragma once

// The picon tool's still frames of a clip: "<ID>-A.BMP" to "<ID>-D.BMP" in the folder "PICONS"
// beside the program. The grid and the playlist rows read them on every rebuild, so the folder's
// names and the files' bytes are kept until the folder or the file changes.
//
// The ID comes from the catalogue and the servers; one that could name a file outside the
// folder (a path separator, "..", NUL or another control character) has no picture.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>

namespace shotbox {

// Larger files are not pictures the picon tool wrote; they are left unread.
inline constexpr std::int64_t kMaxPiconBytes = 4 * 1024 * 1024;

// "<ID>-<frame>.BMP", frame 'A'..'D'; empty when the ID cannot be a file name.
QString PiconFileName(const QString& id, QChar frame);

struct PiconPicture {
  QString path;  // empty when there is no readable picture
  QDateTime modified;
  QByteArray bytes;
  bool ok() const { return !bytes.isEmpty(); }
};

// Reads at most `cap` bytes of a file; nothing when it is larger, missing or unreadable.
QByteArray ReadCappedFile(const QString& path, std::int64_t cap = kMaxPiconBytes);

class PiconStore {
 public:
  explicit PiconStore(QString folder) : folder_(std::move(folder)) {}
  const QString& folder() const { return folder_; }

  // The frame's picture, the file's name matched without regard to case.
  PiconPicture Frame(const QString& id, QChar frame);
  // Files read from disk so far (the rest came from the cache).
  int reads() const { return reads_; }

 private:
  void ListFolder();

  QString folder_;
  QDateTime folder_modified_;
  bool listed_ = false;
  QHash<QString, QString> names_;  // lower-case name -> name on disk
  QHash<QString, PiconPicture> cache_;
  int reads_ = 0;
};

}  // namespace shotbox
