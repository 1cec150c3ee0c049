#pragma once

// Status return to KTRX: clients poll for the stories whose state changed, ask for one story or
// every story in running order, and for a server channel's name and colour.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/newsroom/ktrx_store.h"
#include "console/rundown/rundown_event.h"

namespace newsroom {

inline constexpr std::uint8_t kKtrxStoryStateCommand = 0x86;
inline constexpr std::uint8_t kKtrxChannelCommand = 0x87;
inline constexpr int kKtrxEntrySize = 18;
// A poll answer stops once its entries reach 900 bytes (50 entries).
inline constexpr int kKtrxPollEntryBytes = 900;

std::uint8_t GetEventStatusCode(const rundown::RundownEvent& row);

// Records a row's state in the first story whose ID is `story_key` (16 characters).
void RecordKtrxStatus(KtrxStore& store, int connection, const QString& story_key, std::uint8_t code,
                      std::uint8_t channel);

// The pending stories (up to 50) as a story-state message with tag 00 00 00 00, their marks
// cleared; empty when none is pending.
QByteArray BuildKtrxStoryUpdate(KtrxStore& store, int connection);

// The answer to a story query: one story, or every story of the order when the query's ID is
// sixteen NULs. Empty when nothing matches. An answer that would not fit the 16-bit length is
// cut to whole entries and `cut_note` is told how many entries were left out.
QByteArray BuildKtrxStoryReply(const KtrxStore& store, int connection, const KtrxFrame& query,
                               const std::function<void(int left_out)>& cut_note = {});

// The channel message for channel n (first payload byte) with its label and colour; empty for a
// channel outside 1..32.
QByteArray BuildKtrxChannelReply(const KtrxFrame& query, const QString& label, double colour);

// Every story of the rundown, free slots included, returns to zeros with the mark set.
void ResetKtrxStoryStatuses(KtrxStore& store, int connection);

}  // namespace newsroom
