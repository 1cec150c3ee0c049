/*
 * Turns played events into fixed-width text lines and appends them to a log file for each day and
 * playlist. AsRunEntryFromEvent supplies the part known from the rundown event, AsRunLine lays an
 * entry out in columns, and WriteAsRunLine adds headers, fills in a missing duration and writes.
 * The column numbers in AsRunLine and the dashes of the second header line describe the same
 * layout and must change together.
 */
#include "console/rundown/as_run_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "console/foundation/common_helpers.h"
#include "console/foundation/timecode.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace rundown {

namespace {

const QString kAsRunFolder = QStringLiteral("C:\\Cadmere_As-Run Files");

// Overwrites part of the line from a column counted from 1. As many characters are replaced as are
// inserted, so the line keeps its length and later columns stay in place. A 40-character text in a
// width of 32 loses its last 8; a shorter one leaves the blanks after it.
void Put(QString& line, int column, int width, const QString& text) {
  const QString cut = text.left(width);
  line.replace(column - 1, cut.size(), cut);
}

// Years after 2000 are shortened to two digits, so 2031 gives 31 and the date fits its 8 columns.
QString DateColumn(const QDate& date) {
  const int year = date.year();
  const QString year_text =
      year > 2000 ? foundation::PadNumber(year - 2000, 2) : QString::number(year);
  return foundation::PadNumber(date.month(), 2) + u'/' + foundation::PadNumber(date.day(), 2) +
         u'/' + year_text;
}

}  // namespace

// Duration, status, device, channel, kind and seconds are not taken from the event; the caller
// sets them. WriteAsRunLine works out a duration left at zero.
AsRunEntry AsRunEntryFromEvent(const RundownEvent& event) {
  AsRunEntry entry;
  entry.AirFrames = event.StartTime[kFrames];
  entry.AirSeconds = event.StartTime[kSeconds];
  entry.AirMinutes = event.StartTime[kMinutes];
  entry.AirHours = event.StartTime[kHours];
  entry.Id = event.Id;
  entry.Segment = event.Segment;
  entry.Title = event.Title;
  entry.Reconcile = event.ReconcileKey;
  return entry;
}

QString AsRunHeaderLine1() {
  return QStringLiteral(
      "  ON-AIR   DATE/TIME                 ID                S               TITLE         "
      "       DURATION   STATUS   DEVICE  CH RECONCILE  TYPE   SEC ");
}

// Each run of dashes spans one field: the first starts at column 2 and is 8 wide, the last starts
// at column 142 and is 4 wide.
QString AsRunHeaderLine2() {
  return QStringLiteral(
      " -------- ----------- -------------------------------- -- -------------------------------"
      "- ----------- ------- -------- -- --------- ------- ----");
}

// Starts from blanks, so a field that is not put stays empty, as with segment 0 or a status other
// than 1 and 2. Texts are trimmed before they are cut, so leading spaces do not use up the width.
QString AsRunLine(const AsRunEntry& e, const QDate& written_on) {
  QString line(kAsRunLineWidth, QChar(u' '));
  Put(line, 2, 8, DateColumn(written_on));
  Put(line, 11, 11, foundation::HmsfToText(e.AirHours, e.AirMinutes, e.AirSeconds, e.AirFrames));
  Put(line, 23, 32, e.Id.trimmed());
  if (e.Segment != 0) Put(line, 56, 2, foundation::PadNumber(e.Segment, 2));
  Put(line, 59, 32, e.Title.trimmed());
  Put(line, 92, 11, foundation::HmsfToText(e.DurHours, e.DurMinutes, e.DurSeconds, e.DurFrames));
  if (e.Status == 1) Put(line, 104, 7, QStringLiteral("SHORT"));
  if (e.Status == 2) Put(line, 104, 7, QStringLiteral("LONG"));
  Put(line, 112, 8, e.Device.trimmed());
  Put(line, 121, 2, e.Channel.trimmed());
  Put(line, 124, 9, e.Reconcile.trimmed());
  Put(line, 134, 7, e.Kind.trimmed());
  Put(line, 142, 4, e.Seconds.trimmed());
  return line;
}

AsRunLog::AsRunLog(const platform::DataRoot& data_root, const platform::Clock& clock)
    : data_root_(data_root), clock_(clock) {}

TimecodeParts AsRunLog::GetTimeOfDayTimecode(bool is_pal) const {
  const QTime now = foundation::LocalWallClock(clock_).time();
  TimecodeParts parts;
  parts.hours = static_cast<std::uint8_t>(now.hour());
  parts.minutes = static_cast<std::uint8_t>(now.minute());
  parts.seconds = static_cast<std::uint8_t>(now.second());
  // Frames in steps of 0.04 s (25 fps) or 0.033 s (30 fps), at most the last frame of a second.
  const int ms = now.msec();
  // The cap matters at 30 fps: 995 ms / 33 gives 30, which is held at 29. At 25 fps, 999 ms / 40
  // already gives 24.
  parts.frames = static_cast<std::uint8_t>(is_pal ? std::min(ms / 40, 24) : std::min(ms / 33, 29));
  parts.text = foundation::PadNumber(parts.hours, 2) + u':' +
               foundation::PadNumber(parts.minutes, 2) + u':' +
               foundation::PadNumber(parts.seconds, 2) + u';' +
               foundation::PadNumber(parts.frames, 2);
  return parts;
}

// The local date is part of the name, so the first line written on a new day goes to a new file.
QString AsRunLog::FilePath(int playlist) const {
  const QDate today = foundation::LocalWallClock(clock_).date();
  return data_root_.Map(kAsRunFolder + u'\\' + today.toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral("_As-Run_PlayList_") + QString::number(playlist) +
                        QStringLiteral(".TXT"));
}

bool AsRunLog::WriteAsRunLine(int playlist, const AsRunEntry& entry, bool is_pal) {
  const TimecodeParts now = GetTimeOfDayTimecode(is_pal);
  const QDate today = foundation::LocalWallClock(clock_).date();
  const QString path = FilePath(playlist);

  QByteArray bytes;
  // A playlist number outside the counter table gets no headers, but its line is still written.
  if (playlist >= 0 && playlist < static_cast<int>(line_count_.size())) {
    int& count = line_count_[static_cast<std::size_t>(playlist)];
    // The counter restarts once a block is full, so the increment below yields 1 again and the
    // headers are repeated before the next line.
    if (count == kAsRunLinesPerHeader) count = 0;
    if (++count == 1) {
      bytes += platform::ToAnsi(AsRunHeaderLine1()) + "\r\n";
      bytes += platform::ToAnsi(AsRunHeaderLine2()) + "\r\n";
    }
  }
  AsRunEntry line_entry = entry;
  // Only a duration with all four fields zero is replaced, by the time from going on air until
  // now: on air at 10:00:00:00 and written at 10:00:30:12 gives 00:00:30:12. If the subtraction
  // reports failure, the zeros stay.
  if (entry.DurHours == 0 && entry.DurMinutes == 0 && entry.DurSeconds == 0 &&
      entry.DurFrames == 0) {
    std::uint8_t frames = now.frames;
    std::uint8_t seconds = now.seconds;
    std::uint8_t minutes = now.minutes;
    std::uint8_t hours = now.hours;
    if (foundation::SubtractTimecodeFields(is_pal, frames, seconds, minutes, hours, entry.AirFrames,
                                           entry.AirSeconds, entry.AirMinutes, entry.AirHours,
                                           true)) {
      line_entry.DurFrames = frames;
      line_entry.DurSeconds = seconds;
      line_entry.DurMinutes = minutes;
      line_entry.DurHours = hours;
    }
  }
  bytes += platform::ToAnsi(AsRunLine(line_entry, today)) + "\r\n";

  // Headers and line go out in a single append. The folder is made through the callback, so
  // AppendToLogFile decides when that is needed.
  return foundation::AppendToLogFile(path, bytes, [this] { data_root_.MakeFolder(kAsRunFolder); });
}

}  // namespace rundown
