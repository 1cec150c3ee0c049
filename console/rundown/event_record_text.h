#pragma once

// The serialized form of one rundown row: the unit of playlist files, of shot-box playlist files
// and of the playlist server's row replies. The ANSI form is 367 bytes, the Unicode form 519
// (Id and Title as UTF-16LE); both are followed by the row's trailing text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "console/rundown/rundown_event.h"

namespace rundown {

inline constexpr int kRecordSizeAnsi = 367;
inline constexpr int kRecordSizeWide = 519;
// The largest trailing text the two length bytes can describe.
inline constexpr int kMaxTrailingText = 65535;

// Nothing when the event cannot be written: a trailing text longer than kMaxTrailingText or a
// time byte above 99 (which has no BCD form). `error` then says which.
std::optional<QByteArray> BuildEventRecordText(const RundownEvent& event, QString* error = nullptr);
std::optional<QByteArray> BuildEventRecordTextWide(const RundownEvent& event,
                                                   QString* error = nullptr);

// Never fail: missing positions read as zero bytes. The trailing text is everything after the
// fixed part, whatever the length bytes say.
RundownEvent ParseEventRecordText(QByteArrayView record);
RundownEvent ParseEventRecordTextWide(QByteArrayView record);

}  // namespace rundown
