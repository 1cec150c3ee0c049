#pragma once

// Clip lengths come from the server as three-byte frame counts at the clip's own rate; these
// helpers turn them into time-code texts, and propose the next ID of a numbered series.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace serverlink {

// The frame count (bytes 1..3, least significant first; later bytes ignored) as a time code at
// the rate of `rate_code`: 0 = 30 fps, 1 = 29.97 drop-frame, 2 = 25 fps, 3 and 4 = 24 fps. Any
// other code, or fewer than three bytes, gives "00:00:00;00". Hours are not limited to 23.
QString FrameBytesToTimecode(std::int16_t rate_code, QByteArrayView frame_bytes);

// The same length counted from `start`, so that drop-frame counting (code 1) skips the frame
// numbers the clip's own time code skips. Other codes give the plain split of the count.
QString AddFrameBytesToTimecode(std::int16_t rate_code, const QString& start,
                                QByteArrayView frame_bytes);

// The next ID of a series: CLIP7 -> CLIP8, TAKE09 -> TAKE10, CLIP -> CLIP1, kept within
// `server_id_length` characters by dropping the character before the number. Empty when the
// cleaned ID is empty, or while the server's ID length is still unknown (0).
QString NextClipId(const QString& id, int server_id_length);

}  // namespace serverlink
