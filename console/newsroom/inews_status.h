#pragma once

// Status return to iNews: each linked row's code is kept in the field record its row was built
// from and sent back one record per tick as an 'N' frame; the '^' notice tells a client that
// the console closes down.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "console/newsroom/inews_store.h"
#include "console/rundown/rundown_event.h"

namespace newsroom {

// 0 nothing to report; 1 media missing, in error or not ready; 2 media valid on the server.
std::uint8_t GetINewsStatusCode(const rundown::RundownEvent& row);

// Records `code` in the first field record whose field and story IDs make `story_key`. Codes of
// 0 and keys that are not 8 characters long change nothing.
void RecordINewsStatus(INewsStore& store, int connection, const QString& story_key,
                       std::uint8_t code);

// The next pending record of the connection as an 'N' frame, its mark cleared; empty when none
// is pending. Marked records that cannot be sent lose their mark on the way.
QByteArray TakeNextINewsFieldUpdate(INewsStore& store, int connection, bool wide);

// The 'N' frame of one record; empty when its field or story ID is not 4 characters.
QByteArray BuildINewsFieldUpdate(const INewsStoryField& field, std::uint8_t code, bool wide);
// The '^' frame naming the lineup.
QByteArray BuildINewsCloseNotice(const QString& lineup_name, bool wide);

}  // namespace newsroom
