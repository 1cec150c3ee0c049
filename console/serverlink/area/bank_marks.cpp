/*
 * Keeps the first ten cue banks of a channel and the text fields of its loaded clip in step, in
 * both directions. A changed bank is encoded and put in a small table keyed by clip ID, and Tick
 * sends one waiting entry per interval. Marks arriving from the server are decoded into the shared
 * bank table, and the listeners hear of it only if a bank changed. The last marks received for a
 * channel are kept, so that unchanged ones are not written back.
 */
#include "console/serverlink/area/bank_marks.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace serverlink {

namespace {

// Ten banks of four BCD bytes. The 25/15 split cuts through the seventh bank: its first byte ends
// part 1 and its other three open part 2, so the parts must be joined before decoding.
constexpr int kMarksLength = 40;
constexpr int kPart1Length = 25;
constexpr int kPart2Length = 15;
constexpr int kMetadataBlockLength = 59;
// The flags byte of an ID-metadata write that writes the 25-byte and the 15-byte text fields.
constexpr char kTextFieldsFlags = 0x30;

}  // namespace

BankMarks::BankMarks(ServerLink& link, station::CueBankTable& banks, const platform::Clock& clock,
                     Log log)
    : link_(link), banks_(banks), clock_(clock), log_(std::move(log)) {}

void BankMarks::Start() { timer_.Start(clock_.MonotonicMs()); }

void BankMarks::Tick() {
  if (!timer_.Due(clock_.MonotonicMs())) return;
  if (!link_.Settings().StoreBanksWithId) {
    timer_.Stop();
    return;
  }
  // Restarted even when nothing is waiting, so the timer keeps running while the setting is on.
  timer_.Start(clock_.MonotonicMs());
  SendPendingBankMarks();
}

void BankMarks::QueueBankMarksForId(int channel) {
  if (!link_.Settings().StoreBanksWithId || !foundation::ValidServerChannel(channel)) return;
  // The write goes out three seconds after the last change.
  timer_.Start(clock_.MonotonicMs());
  const QByteArray id = link_.LoadedId(channel);
  if (id.size() != 8) return;

  QByteArray marks;
  auto& banks = banks_[static_cast<size_t>(channel)];
  for (int bank = 0; bank < kStoredBanks; ++bank) {
    QString& text = banks[static_cast<size_t>(bank)];
    // A bank without a full time code is set to zero in the shared table too, which keeps the
    // encoded marks at 40 bytes.
    if (text.size() != foundation::kTimecodeLength) text = foundation::ZeroTimecode();
    marks += foundation::TimecodeToBcd(text, false);
  }
  // The server already holds these marks.
  if (marks == last_server_marks_[static_cast<size_t>(channel)]) return;

  const PendingBankMarksEntry entry{static_cast<std::int16_t>(channel), id,
                                    marks.left(kPart1Length), marks.mid(kPart1Length)};
  bool stored = false;
  for (PendingBankMarksEntry& e : entries_) {
    // A clip has at most one entry: newer marks, and the channel they came from, replace the
    // waiting ones. With all eleven entries held by other clips, the new marks are dropped and
    // logged.
    if (e.Id == id) {
      e = entry;
      stored = true;
    }
  }
  if (stored) return;
  for (PendingBankMarksEntry& e : entries_) {
    if (e.Id.isEmpty()) {
      e = entry;
      return;
    }
  }
  if (log_) {
    log_(QStringLiteral("Bank marks of ID %1 on server %2 not stored: %3 bank-mark writes are "
                        "already waiting")
             .arg(platform::FromAnsi(id).trimmed(),
                  link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].Label)
             .arg(kEntries));
  }
}

void BankMarks::SendPendingBankMarks() {
  for (PendingBankMarksEntry& e : entries_) {
    if (e.Id.isEmpty()) continue;
    if (e.Id.size() != 8) {
      e = {};
      continue;
    }
    QByteArray block(kMetadataBlockLength, '\0');
    // The fields fill bytes 14 to 38 and 39 to 53 of the 59; the rest stay zero. Padding and
    // cutting to the exact length keeps replace from changing the size of the block.
    block.replace(14, kPart1Length, e.MarksPart1.leftJustified(kPart1Length, '\0', true));
    block.replace(39, kPart2Length, e.MarksPart2.leftJustified(kPart2Length, '\0', true));
    QByteArray command("\xCF\x44", 2);
    command += e.Id;
    command += kTextFieldsFlags;
    command += block;
    const int channel = e.Channel;
    // Freed before the send, hence the copy of the channel above. The entry is not kept for
    // another try.
    e = {};
    link_.SendChannelCommand(channel, command, 0);
    return;
  }
}

bool BankMarks::IsIdPendingBankMarks(const QByteArray& id) const {
  if (id.size() != 8) return false;
  for (const PendingBankMarksEntry& e : entries_) {
    if (e.Id == id) return true;
  }
  return false;
}

void BankMarks::ApplyBankMarksFromServer(int channel, const QString& part1, const QString& part2) {
  if (!foundation::ValidServerChannel(channel) || part1.size() != kPart1Length ||
      part2.size() != kPart2Length) {
    return;
  }
  const QByteArray marks = platform::ToAnsi(part1 + part2);
  // The conversion must give one byte per character, or the four-byte steps below would read the
  // wrong banks.
  if (marks.size() != kMarksLength) return;
  // Recorded before the listeners run, so a queue call whose banks encode to these same bytes adds
  // no write.
  last_server_marks_[static_cast<size_t>(channel)] = marks;
  auto& banks = banks_[static_cast<size_t>(channel)];
  bool changed = false;
  for (int bank = 0; bank < kStoredBanks; ++bank) {
    const QString timecode = foundation::BcdToTimecode(marks.mid(bank * 4, 4));
    if (timecode != banks[static_cast<size_t>(bank)]) {
      banks[static_cast<size_t>(bank)] = timecode;
      changed = true;
    }
  }
  if (changed) SyncChannelCueBank(channel);
}

int BankMarks::AddCueBankListener(std::function<void(int channel)> listener) {
  const int id = next_listener_id_++;
  listeners_[id] = std::move(listener);
  return id;
}

void BankMarks::RemoveCueBankListener(int id) { listeners_.erase(id); }

void BankMarks::SyncChannelCueBank(int channel) {
  // A listener may remove itself (its window closes) while the others are called.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener(channel);
  }
}

}  // namespace serverlink
