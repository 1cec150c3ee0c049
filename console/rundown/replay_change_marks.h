#pragma once

// Per-client change marks of the local replay banks, so that each peer console connected to the
// playlist server fetches every bank name and clip angle that changed since it last asked, one
// per request. The banks themselves belong to the replay module, which the marks reach through
// ReplayBankSource.

#include <QByteArray>
#include <array>
#include <bitset>
#include <vector>

#include "console/rundown/rundown_store.h"

namespace rundown {

inline constexpr int kReplayBankCount = 100;  // banks 0..99
inline constexpr int kReplayClipCount = 100;  // clips 0..99 of each bank
inline constexpr int kReplayAngleCount = 4;   // angles 1..4

// The local banks (console 0) as the playlist server needs them.
class ReplayBankSource {
 public:
  virtual ~ReplayBankSource() = default;
  virtual bool BankInUse(int bank) const = 0;
  virtual bool ClipInUse(int bank, int clip) const = 0;
  // The bank byte, a 0 byte, then the bank's name.
  virtual QByteArray EncodeBankNameForPeer(int bank) const = 0;
  // Empty when the clip is not in use; else the bank, clip and angle bytes and the clip's fields.
  virtual QByteArray EncodeClipForPeer(int bank, int clip, int angle) const = 0;
};

class ReplayChangeMarks {
 public:
  // `source` may be null until the replay module exists: then no bank or clip is in use.
  ReplayChangeMarks(RundownStore& store, const ReplayBankSource* source);

  void SetSource(const ReplayBankSource* source) { source_ = source; }

  // Out-of-range banks, clips or clients change nothing.
  void MarkReplayBankChanged(int bank);
  void MarkReplayClipChanged(int bank, int clip);
  void MarkReplayConfigChanged();
  // Emptied clips drop their marks for every client (the bank set was replaced); bank marks stay.
  void ClearClipMarks();
  void ResetClientReplayFlags(int client);

  // 2 when the configuration changed (that flag is cleared), else 1 while the client has
  // changes to fetch, else 0.
  std::uint8_t BuildClientChangeFlags(int client);
  // The next changed bank name in use, its mark cleared; empty when none.
  QByteArray NextReplayBankChange(int client);
  // The next changed clip angle in use, its mark cleared; when none is left the client's
  // ReplayListChanged is cleared and the result is empty.
  QByteArray NextReplayClipChange(int client);

 private:
  using Marks = std::bitset<kClientCount>;
  static std::size_t ClipIndex(int bank, int clip, int angle);

  RundownStore& store_;
  const ReplayBankSource* source_;
  std::array<Marks, kReplayBankCount> bank_marks_;
  std::vector<Marks> clip_marks_;  // bank-major, then clip, then angle 1..4
};

}  // namespace rundown
