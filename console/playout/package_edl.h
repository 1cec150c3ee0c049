#pragma once

// "Save To EDL": a package list as an edit decision list in the CMX 3600 event-line style, one
// video event and four audio events per used row, laid end to end on the record side.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "console/playout/package_lists.h"

namespace station {
class FileDialogs;
class OperatorDialogs;
}  // namespace station

namespace playout {

// The file's text, CR LF after every line, dated `now`.
QString BuildEdl(bool is_pal, const PackageList& list, const QDateTime& now);

struct EdlWrite {
  bool ok = false;
  QString error;  // the failure box's text when not ok
};
// Writes BuildEdl in Windows-1252 through a temporary file renamed over `path`, so a failed
// write leaves any old file whole.
EdlWrite ExportEdl(bool is_pal, const PackageList& list, const QDateTime& now, const QString& path);

// The save dialog ("Save EDL File", offering the last name chosen in this run), then the
// export; a failure is shown in an "Error" box. `done` runs at the end either way.
class EdlExporter {
 public:
  EdlExporter(station::FileDialogs& files, station::OperatorDialogs& dialogs)
      : files_(files), dialogs_(dialogs) {}
  void ExportEdlDialog(bool is_pal, const PackageList& list, const QDateTime& now);
  const QString& LastEdlFileName() const { return last_name_; }

 private:
  station::FileDialogs& files_;
  station::OperatorDialogs& dialogs_;
  QString last_name_;
};

}  // namespace playout
