#pragma once

// The replay window's six soft keys over six pages (Main, ID, Mark, Sub Clip, Goto, Trim),
// working on the current play channel: page changes, marks taken into the play labels, the ID,
// sub-clip, re-stripe, cue-pad and segment windows, and the clip commands (protect, go to a
// mark, trim the front or the back of the loaded ID).
//
// A press shows the key pressed and runs 250 ms later at the key tick; a second press before
// the tick replaces the first.

#include <QString>
#include <array>
#include <cstdint>

#include "console/foundation/clock_timer.h"
#include "console/replay/replay_context.h"

namespace replay {

enum ReplayMenuPageValue : std::int16_t {
  kReplayMenuMain = 1,
  kReplayMenuId = 2,
  kReplayMenuMark = 3,
  kReplayMenuSubClip = 4,
  kReplayMenuGoto = 5,
  kReplayMenuTrim = 6,
};

inline constexpr std::int64_t kMenuKeyMs = 250;  // timeMenuBut
// Pressed and released key pictures of ImageBut per page 1..6.
inline constexpr int kMenuPressedPicture[7] = {0, 84, 96, 100, 88, 80, 92};
inline constexpr int kMenuReleasedPicture[7] = {0, 85, 97, 101, 89, 81, 93};

// The title and six captions of page 1..6 (empty texts for another page), from the string table.
std::array<QString, 7> ReplayMenuCaptions(int page);

inline const QString kTrimProtectedText =
    QStringLiteral("The clip you are trying to trim is protected.  Operation aborted.");
inline const QString kTrimProtectedTitle = QStringLiteral("Trim Error!");

class ReplayMenu {
 public:
  explicit ReplayMenu(ReplayContext& context) : c_(context) {}

  // Runs key 1..6 of the page on show for the current play channel; nothing without one.
  void RunReplayMenu(int key);

  // A click on key 1..6 (the title, 0, is no key): ignored while the current play channel is
  // key-locked or off line, or when the privilege check refuses; otherwise the key shows
  // pressed and runs at the key tick.
  void PressMenuKey(int key);
  // The window's start tick: the current play channel's loaded ID counts as new, the Main page
  // shows its captions, and the channel is asked for its audio mode (C0 50).
  void Start();

  std::int64_t NextDueMs() const { return key_timer_.DueMs(); }
  void Tick();

 private:
  void ShowPage(int page);
  void TakeMark(bool mark_in);
  bool IdLoaded(int channel) const;
  void ShowStop(const QString& title, const QString& text);
  void IdInformation(int channel);
  void SubClip(int channel);
  void SegmentWindow(int channel);
  void ProtectToggle(int channel);
  void GoTo(int channel, const QString& mark);
  void Trim(int channel, bool front);

  ReplayContext& c_;
  foundation::ClockTimer key_timer_{kMenuKeyMs};
};

}  // namespace replay
