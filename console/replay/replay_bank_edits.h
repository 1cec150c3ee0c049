#pragma once

// The replay window's commands that change the local banks: saving a clip from the angles'
// marks and loaded IDs, rating the selected clip cells, naming a bank and describing a clip
// angle. Each is refused with "Not your banks." while the window shows a remote console; each
// marks what it changed for the peer consoles, and the package builder's grids follow when they
// show the same bank. A saved clip is filed in "Replay.bnk" at once; the other edits reach the
// file with the next save.

#include <QString>
#include <functional>
#include <vector>

#include "console/replay/replay_context.h"

namespace replay {

class ReplayBankGrids;
class ReplayBankView;

inline const QString kNotYourBanksText =
    QStringLiteral("You are not allowed to edit bank information on another machine.");
inline const QString kNotYourBanksTitle = QStringLiteral("Not your banks.");

class ReplayBankEdits {
 public:
  // `grids` are the replay window's; `other_views` gives the other windows that show banks.
  ReplayBankEdits(ReplayContext& context, ReplayBankGrids& grids,
                  std::function<std::vector<ReplayBankView*>()> other_views);

  // True when the replay window shows the local console; otherwise the refusal is shown.
  bool CheckBankOwnership();

  // imgSaveClip: index 0 saves a new clip, 1 re-saves the selected one. False when nothing was
  // saved (refused, or no angle could be written).
  bool SaveClip(int index);
  // imgRating: rating 0..3 on every selected cell of the clip grid.
  void RateSelectedCells(int rating);
  // txtGridBank: the current bank's name.
  void RenameBank(const QString& text);
  // txtGridItem: the current clip angle's description.
  void DescribeClipAngle(const QString& text);

  // The last bank file written by a clip save failed: its reason (empty after a good one).
  const QString& last_write_error() const { return last_write_error_; }

 private:
  // The other bank windows that show the local console at `bank`.
  std::vector<ReplayBankView*> ViewsOfBank(int bank) const;
  void WriteBankFile();

  ReplayContext& c_;
  ReplayBankGrids& grids_;
  std::function<std::vector<ReplayBankView*>()> other_views_;
  QString last_write_error_;
};

}  // namespace replay
