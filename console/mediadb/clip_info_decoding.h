#pragma once

// Decoding of the server's answers about one clip into a ClipInfoRecord: the clip-information
// reply, the HD refinement of its format name from extended field 4, and the Windows file times
// that extended field 0 and the transfer file carry.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

#include "console/foundation/file_times.h"
#include "console/mediadb/catalogue_record.h"

namespace mediadb {

struct ClipDecodeContext {
  bool is_pal = true;
};

// Fills `record` from a clip-information reply (the reply's payload from its third byte on).
// Fields the text is too short for come out short or empty. `RequestedId` must be set before.
void ParseClipInfoIntoRecord(ClipInfoRecord& record, QByteArrayView info,
                             const ClipDecodeContext& context);

// May replace the format name by an HD name (extended field 4).
void RefineHdFormatName(ClipInfoRecord& record, QByteArrayView value, bool is_pal);

using foundation::FileTime;

struct TimeParts {
  int year = 0, month = 0, day_of_week = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Calendar parts of a file time, first moved to local time when `local` is set.
TimeParts FileTimeToTimeParts(FileTime time, bool local);

// "yyyy-MM-dd HH:mm:ss" local time of 8 little-endian FILETIME bytes; file time 0 for any other
// length.
QString ParseFiletimeHexDate(QByteArrayView bytes);

}  // namespace mediadb
