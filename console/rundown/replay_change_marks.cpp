/*
 * Keeps track, for each client, of the replay banks and clips it has yet to be told about. Every
 * bank and every clip angle has a set of bits, one per client; the Mark methods set them for all
 * clients and the Next methods clear one bit for each change they hand out. ReplayListChanged in
 * the client's store entry announces that there is something to fetch, and stays set until
 * NextReplayClipChange finds nothing more to send.
 */
#include "console/rundown/replay_change_marks.h"

namespace rundown {

namespace {

bool ValidBank(int bank) { return bank >= 0 && bank < kReplayBankCount; }
bool ValidClip(int clip) { return clip >= 0 && clip < kReplayClipCount; }

}  // namespace

ReplayChangeMarks::ReplayChangeMarks(RundownStore& store, const ReplayBankSource* source)
    : store_(store),
      source_(source),
      clip_marks_(static_cast<std::size_t>(kReplayBankCount) * kReplayClipCount *
                  kReplayAngleCount) {}

// Angles count from 1 and those of one clip lie side by side, which NextReplayClipChange relies on
// when it adds 0, 1 and so on to the first index. Nothing is checked here, so callers pass valid
// numbers.
std::size_t ReplayChangeMarks::ClipIndex(int bank, int clip, int angle) {
  return (static_cast<std::size_t>(bank) * kReplayClipCount + static_cast<std::size_t>(clip)) *
             kReplayAngleCount +
         static_cast<std::size_t>(angle - 1);
}

void ReplayChangeMarks::MarkReplayBankChanged(int bank) {
  if (!ValidBank(bank)) return;
  bank_marks_[static_cast<std::size_t>(bank)].set();
  for (int c = 0; c < kClientCount; ++c) store_.Client(c).ReplayListChanged = true;
}

void ReplayChangeMarks::MarkReplayClipChanged(int bank, int clip) {
  if (!ValidBank(bank) || !ValidClip(clip)) return;
  for (int angle = 1; angle <= kReplayAngleCount; ++angle) {
    clip_marks_[ClipIndex(bank, clip, angle)].set();
  }
  for (int c = 0; c < kClientCount; ++c) store_.Client(c).ReplayListChanged = true;
}

void ReplayChangeMarks::MarkReplayConfigChanged() {
  for (int c = 0; c < kClientCount; ++c) store_.Client(c).ReplayConfigChanged = true;
}

void ReplayChangeMarks::ClearClipMarks() {
  for (Marks& marks : clip_marks_) marks.reset();
}

// Marks everything as changed for one client, so that it is sent the full state again; other
// clients keep their marks.
void ReplayChangeMarks::ResetClientReplayFlags(int client) {
  if (!RundownStore::ValidClient(client)) return;
  const auto bit = static_cast<std::size_t>(client);
  store_.Client(client).ReplayListChanged = true;
  for (Marks& marks : bank_marks_) marks.set(bit);
  for (Marks& marks : clip_marks_) marks.set(bit);
}

std::uint8_t ReplayChangeMarks::BuildClientChangeFlags(int client) {
  if (!RundownStore::ValidClient(client)) return 0;
  PlaylistClient& entry = store_.Client(client);
  // A configuration change goes first and is cleared by being reported. If the list changed too,
  // this call returns 2 and the next one 1.
  if (entry.ReplayConfigChanged) {
    entry.ReplayConfigChanged = false;
    return 2;
  }
  return entry.ReplayListChanged ? 1 : 0;
}

QByteArray ReplayChangeMarks::NextReplayBankChange(int client) {
  if (!RundownStore::ValidClient(client) || source_ == nullptr) return {};
  const auto bit = static_cast<std::size_t>(client);
  for (int bank = 0; bank < kReplayBankCount; ++bank) {
    Marks& marks = bank_marks_[static_cast<std::size_t>(bank)];
    // Marks of banks not in use stay set until the bank is used.
    if (marks.test(bit) && source_->BankInUse(bank)) {
      marks.reset(bit);
      return source_->EncodeBankNameForPeer(bank);
    }
  }
  return {};
}

QByteArray ReplayChangeMarks::NextReplayClipChange(int client) {
  if (!RundownStore::ValidClient(client)) return {};
  const auto bit = static_cast<std::size_t>(client);
  if (source_ != nullptr) {
    for (int bank = 0; bank < kReplayBankCount; ++bank) {
      for (int clip = 0; clip < kReplayClipCount; ++clip) {
        const std::size_t first = ClipIndex(bank, clip, 1);
        bool any = false;
        for (int a = 0; a < kReplayAngleCount; ++a) any = any || clip_marks_[first + a].test(bit);
        // A clip not in use is passed over with its marks left set, so it is sent once it comes
        // into use.
        if (!any || !source_->ClipInUse(bank, clip)) continue;
        for (int angle = 1; angle <= kReplayAngleCount; ++angle) {
          Marks& marks = clip_marks_[ClipIndex(bank, clip, angle)];
          if (!marks.test(bit)) continue;
          marks.reset(bit);
          // One angle per call; the next call scans from the start again and finds the following
          // mark.
          return source_->EncodeClipForPeer(bank, clip, angle);
        }
      }
    }
  }
  // Reached only when no marked clip in use is left, or when there is no source.
  store_.Client(client).ReplayListChanged = false;
  return {};
}

}  // namespace rundown
