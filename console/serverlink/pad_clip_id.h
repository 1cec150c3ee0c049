#pragma once

#include <QByteArray>
#include <QString>

namespace serverlink {

// The protocol's 8-character clip ID field. A shorter ID is padded with NUL characters; an ID of
// exactly 8 stays as it is; a longer one loses its trailing blanks when that leaves at most 8
// characters, else its blanks at both ends, and is then cut to 8 (and padded when shorter).
QString PadClipId(const QString& id);

// The same field for an ID held as the server's bytes.
QByteArray PadClipIdBytes(const QByteArray& id);

}  // namespace serverlink
