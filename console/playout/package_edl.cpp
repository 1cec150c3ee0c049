/*
 * Writes a package list as an edit decision list in text form and saves it under a name the
 * operator picks. BuildEdl makes the whole text in memory, ExportEdl converts and writes it and
 * words a failure, and EdlExporter puts the file dialog before that and the error box after. The
 * dialog answers through a callback, so the export may run after ExportEdlDialog has returned.
 */
#include "console/playout/package_edl.h"

#include <QFileInfo>

#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/file_failure.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/foundation/timecode.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace playout {

namespace {

const QString kEndOfLine = QStringLiteral("\r\n");

// With wrap set, a sum past midnight goes on from zero: 23:59:50 plus 20 seconds gives 00:00:10.
ItemTime Plus(bool is_pal, ItemTime a, const ItemTime& d) {
  (void)foundation::AddTimecodeFields(is_pal, a.frames, a.seconds, a.minutes, a.hours, d.frames,
                                      d.seconds, d.minutes, d.hours, /*wrap=*/true,
                                      /*no_day_check=*/false);
  return a;
}

// Three columns: leading zeros below 100, and a longer number keeps its first three digits.
QString EventNumber(int number) { return QString::number(number).rightJustified(3, u'0').left(3); }

// Columns count from 1. The text overwrites as many characters as it has, so the fields behind it
// keep their places; the last time, 11 characters from column 64, ends exactly at 74.
void Put(QString& line, int column, const QString& text) {
  line.replace(column - 1, text.size(), text);
}

}  // namespace

QString BuildEdl(bool is_pal, const PackageList& list, const QDateTime& now) {
  QString out;
  const QDate date = now.date();
  const QString header[] = {
      QStringLiteral("BROWSE"),
      QStringLiteral("DIRECT_OUT_MIX"),
      QString(),
      QStringLiteral("UTITLE:   Vortan Replay Station EDL"),
      QString(),
      QStringLiteral("FCM: DROP FRAME"),
      QStringLiteral("FCM: DROP FRAME"),
      QString(),
      QStringLiteral("CMX 3600* UPDATED: %1 %2 %3 %4")
          .arg(date.year())
          .arg(date.month())
          .arg(date.day())
          .arg(now.time().toString(QStringLiteral("HH:mm:ss"))),
      QString(),
      QString(),
  };
  for (const QString& line : header) out += line + kEndOfLine;

  // Runs on through the five passes without a reset: a list of 3 items gives events 001 to 015.
  int number = 1;
  for (int pass = 0; pass <= 4; ++pass) {
    // Starts at zero in each pass, so all five passes place an item at the same record times.
    // Clips of 5 and 10 seconds record at 0 to 5 and 5 to 15 seconds.
    ItemTime record;
    for (const PackageItem& item : list) {
      if (!item.InUseSet()) continue;
      // Worked out from the in point and duration; the item's own OutPoint is not read.
      const ItemTime source_out = Plus(is_pal, item.InPoint, item.Duration);
      const ItemTime record_out = Plus(is_pal, record, item.Duration);
      QString line(74, u' ');
      Put(line, 1, EventNumber(number++));
      Put(line, 5, QStringLiteral("XID"));
      Put(line, 14, pass == 0 ? QStringLiteral("V") : QStringLiteral("NONE"));
      Put(line, 19, QStringLiteral("C"));
      Put(line, 28, ItemTimeText(item.InPoint));
      Put(line, 40, ItemTimeText(source_out));
      Put(line, 52, ItemTimeText(record));
      Put(line, 64, ItemTimeText(record_out));
      out += line + kEndOfLine;
      out += QStringLiteral("UXID:\"") + item.Id + QStringLiteral("\"") + kEndOfLine;
      out += QStringLiteral("* UNOTE:  *   FROM CLIP NAME:     ") + item.Id +
             QStringLiteral(".zmclip") + kEndOfLine;
      // Both places take the pass number, so pass 2 writes A2 >2.
      if (pass > 0) out += QStringLiteral("A%1 >%1").arg(pass) + kEndOfLine;
      out += kEndOfLine;
      record = record_out;
    }
  }
  return out;
}

EdlWrite ExportEdl(bool is_pal, const PackageList& list, const QDateTime& now,
                   const QString& path) {
  const QByteArray bytes = platform::ToAnsi(BuildEdl(is_pal, list, now));
  EdlWrite result;
  std::string error;
  result.ok = platform::WriteFileAtomically(
      path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &error);
  if (!result.ok) {
    result.error = station::FailureBoxText(QString::fromStdString(error),
                                           station::FileFailureNumber(path, true));
  }
  return result;
}

// The callback holds this, so the exporter must outlive the open dialog.
void EdlExporter::ExportEdlDialog(bool is_pal, const PackageList& list, const QDateTime& now) {
  station::FileDialogSpec dialog;
  dialog.save = true;
  dialog.title = QStringLiteral("Save EDL File");
  dialog.description = QStringLiteral("EDL Files");
  dialog.pattern = QStringLiteral("*.EDL");
  dialog.initial_path = last_name_;
  // The list is copied: the dialog answers later, and the export writes the list as it was
  // when the command ran.
  files_.Choose(dialog, [this, is_pal, list, now](std::optional<QString> path) {
    if (!path) return;
    // Kept before the write, so the same path is offered next time even when the export fails.
    last_name_ = *path;
    const EdlWrite write = ExportEdl(is_pal, list, now, *path);
    if (write.ok) return;
    station::MessageSpec box;
    box.title = station::StringTableText(240);
    box.text = write.error;
    box.icon = station::BoxIcon::kCritical;
    dialogs_.ShowMessage(box);
  });
}

}  // namespace playout
