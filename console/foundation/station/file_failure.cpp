/*
 * Turns the state of a path into a failure number, testing the folder first, then the file, then
 * its permissions.
 */
#include "console/foundation/station/file_failure.h"

#include <QDir>
#include <QFileInfo>

namespace station {

int FileFailureNumber(const QString& path, bool writing) {
  const QFileInfo info(path);
  if (!info.dir().exists()) return 76;
  if (!info.exists()) return writing ? 75 : 53;
  if (writing ? !info.isWritable() : !info.isReadable()) return 70;
  return 75;
}

}  // namespace station
