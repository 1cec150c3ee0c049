// The media list's keyboard: the window's handler acts on every panel whose channel has the key
// (roll, eject, mute, cue, and the Ctrl variant of cue next), the grid's handler scrolls, deletes
// and cues or stacks its selected ID on the channels whose cue-next key it is.

#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/program_tables.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

enum class KeyFunction { kNone, kRoll, kEject, kMute, kCue, kCueNext };

// The first of the channel's keys, in the order roll, eject, mute, cue, cue next, that the key
// number is.
KeyFunction FunctionOf(const foundation::ServerChannelSettings& keys, int key_number) {
  // The order matters when one number is set for two functions: with 5 as both roll and cue key, 5
  // rolls and the cue is not reached.
  if (key_number == keys.RollKey) return KeyFunction::kRoll;
  if (key_number == keys.EjectKey) return KeyFunction::kEject;
  if (key_number == keys.MuteKey) return KeyFunction::kMute;
  if (key_number == keys.CueKey) return KeyFunction::kCue;
  if (key_number == keys.CueNextKey) return KeyFunction::kCueNext;
  return KeyFunction::kNone;
}

// These values are compared as a whole, not bit by bit, so a shift value of 3 matches none of
// them.
constexpr int kNoModifier = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;

}  // namespace

// Runs the window's part first and then the grid's, an order GridKey() counts on when it leaves
// roll, eject, mute and cue alone. F10 is the only key that gives true, and it returns before the
// grid sees it.
bool MediaListPlayer::KeyDown(int key, int shift, int focused_grid) {
  // One check for both handlers: a refusal is shown once and the key goes nowhere.
  if (!transport_.guard().PrivilegeGranted()) return false;
  Log(0, QStringLiteral("playlist form key pressed=") + LogNumber(key) + QStringLiteral(" Shift=") +
             LogNumber(shift));
  const int number = serverlink::ShortcutKeyNumber(key, false);
  if (shift == kNoModifier && (key == vk::kMinus || key == vk::kKeypadMinus)) {
    s_.main_window.OpenWindow(station::form::kSearch);
    Log(0, QStringLiteral("Arkivo search shortcut pressed."));
  } else if (number >= 1) {
    WindowKeyPanels(1, number, shift);
  }
  if (key == vk::kF10) return true;
  if (focused_grid == 1 || focused_grid == 2) GridKey(focused_grid, key, shift);
  return false;
}

// Offers the key to the panels one after another, beginning with the given one. If KeyAction()
// calls back before it returns, the loop goes on; otherwise the loop ends and the callback starts
// this method again at the next panel. When panel 2 has to wait, step becomes 2 and the answer
// resumes with panel 3.
void MediaListPlayer::WindowKeyPanels(int panel, int key_number, int shift) {
  for (int n = panel; n <= kPanelCount; ++n) {
    const int ch = Channel(n);
    if (ch < 1) continue;
    // 0 while the action runs, 1 when it finished at once, 2 once it waits for an answer: an
    // on-air question holds the other panels back until it is answered.
    auto step = std::make_shared<int>(0);
    // The answer can arrive after the player is gone. The callback therefore holds only a weak
    // reference and has to test it before it uses this.
    std::weak_ptr<bool> alive = alive_;
    KeyAction(n, ch, key_number, shift, [this, alive, n, key_number, shift, step] {
      if (*step != 2) {
        *step = 1;
        return;
      }
      const std::shared_ptr<bool> still = alive.lock();
      if (still && *still) WindowKeyPanels(n + 1, key_number, shift);
    });
    if (*step != 1) {
      *step = 2;
      return;
    }
  }
}

// Carries out the key's function on one channel. Whatever the outcome, next has to run once: if a
// path leaves it out, the remaining panels do not get the key, and a second call would start them
// twice.
void MediaListPlayer::KeyAction(int panel, int ch, int key_number, int shift,
                                std::function<void()> next) {
  const foundation::ServerChannelSettings& keys =
      s_.settings.ServerChannelSettings[static_cast<size_t>(ch)];
  const bool guard = !transport_.guard().KeyLocked(ch) && s_.link.Link(ch).Online == -1;
  // The cue and cue-next keys hand the knob to the channel even when the guard or the modifier
  // stops the action. Roll, eject and mute go straight to next.
  auto hand_over_then_next = [this, ch, next] {
    HandOverCue(ch);
    next();
  };
  switch (FunctionOf(keys, key_number)) {
    case KeyFunction::kRoll:
      if (guard && shift == kNoModifier)
        Play(panel, ch, QStringLiteral("roll shorcut key pressed"));
      if (guard && shift == kShift) VariablePlay(panel, ch, false);
      next();
      return;
    case KeyFunction::kEject:
      if (!guard || shift != kNoModifier) {
        next();
        return;
      }
      // The last argument continues with next when the eject does not go ahead, so a refusal does
      // not hold back the other panels.
      AskOnAir(
          ch, media_list_text::kEject,
          [this, panel, ch, next] {
            Eject(panel, ch, false);
            next();
          },
          next);
      return;
    case KeyFunction::kMute:
      if (guard && shift == kNoModifier && s_.joins.toggle_channel_mute) {
        s_.joins.toggle_channel_mute(ch);
      }
      next();
      return;
    case KeyFunction::kCue:
      if (!guard || (shift != kNoModifier && shift != kShift && shift != kCtrl)) {
        hand_over_then_next();
        return;
      }
      if (shift == kNoModifier) {
        AskOnAir(
            ch, media_list_text::kReCue,
            [this, panel, ch, hand_over_then_next] {
              transport_.Send(ch, CommandBytes({0x20, 0x31}));
              transport_.Mirror(ch, CommandBytes({0x20, 0x31}));
              SetPicture(panel, PanelButton::kStart, picture::kStartPressed);
              StartRestore(panel);
              Log(ch, QStringLiteral("re-cue shorcut key pressed"));
              hand_over_then_next();
            },
            hand_over_then_next);
      } else if (shift == kShift) {
        AskOnAir(
            ch, media_list_text::kLoadNewId,
            [this, ch, hand_over_then_next] {
              if (s_.joins.open_load_id) s_.joins.open_load_id(ch);
              Log(ch, QStringLiteral("load ID cue shorcut key pressed"));
              hand_over_then_next();
            },
            hand_over_then_next);
      } else {
        AskOnAir(
            ch, media_list_text::kLoadNewId,
            [this, panel, ch, hand_over_then_next] {
              // Tested inside the callback, because the channel may have begun to record while the
              // question was open. The cue text is also read only now.
              if (s_.link.Status()[ch].Recording == 0) {
                const QByteArray cue =
                    CommandBytes({0x24, 0x31}) +
                    foundation::TimecodeToBcd(look_.panels[static_cast<size_t>(panel)].cue_text,
                                              false);
                transport_.Send(ch, cue);
                transport_.Mirror(ch, cue);
                Log(ch, QStringLiteral("cue to cue point shorcut key pressed"));
              }
              hand_over_then_next();
            },
            hand_over_then_next);
      }
      return;
    case KeyFunction::kCueNext:
      // Only the Ctrl variant is handled here. Cueing and stacking need a selected row, so
      // GridKey() does them when a grid has the focus.
      if (guard && shift == kCtrl) {
        transport_.Send(ch, CommandBytes({0xA0, 0x06}));
        transport_.Mirror(ch, CommandBytes({0xA0, 0x06}), 0, false);
        s_.link.Link(ch).EndPulsePending = 0;
        Log(ch, QStringLiteral("clear stack shorcut key pressed"));
      }
      hand_over_then_next();
      return;
    case KeyFunction::kNone:
      break;
  }
  next();
}

void MediaListPlayer::GridKey(int grid, int key, int shift) {
  Log(0, QStringLiteral("playlist grid") + QString::number(grid) + QStringLiteral(" key pressed=") +
             LogNumber(key) + QStringLiteral(" Shift=") + LogNumber(shift));
  int number = 0;
  switch (key) {
    case vk::kSpace:
      // Space counts as shortcut number 1, so it cues or stacks on the channels whose cue-next key
      // is 1.
      number = 1;
      break;
    case vk::kPageUp:
    case vk::kPageDown:
    case vk::kHome:
    case vk::kEnd:
    case vk::kUp:
    case vk::kDown:
      // Scrolling keys end here and are not looked up as shortcuts. Passing false for dragging
      // makes the scroll ask for the grid's focus.
      if (const std::optional<int> value = ScrollValueForGridKey(grid, key)) {
        ScrollGrid(grid, *value, false);
      }
      return;
    case vk::kInsert:
      return;
    case vk::kDelete:
      DeleteSelectedCatalogueId(grid);
      return;
    default:
      number = serverlink::ShortcutKeyNumber(key, false);
      break;
  }
  if (number < 1) return;
  for (int n = 1; n <= kPanelCount; ++n) {
    const int ch = Channel(n);
    if (ch < 1) continue;
    // The cue-next key counts only if none of the four other functions has the same number, which
    // matches the order in FunctionOf(). A number set for both roll and cue next has already
    // rolled, so nothing is cued.
    const foundation::ServerChannelSettings& keys =
        s_.settings.ServerChannelSettings[static_cast<size_t>(ch)];
    // The window's handler has acted on the channel's other keys.
    if (number == keys.RollKey || number == keys.EjectKey || number == keys.MuteKey ||
        number == keys.CueKey || number != keys.CueNextKey) {
      continue;
    }
    // Without a modifier the selected clip is cued, with Shift it is stacked. Any other modifier
    // does neither, but the knob is still handed over.
    if (shift == kNoModifier) CueSelectedCatalogueId(grid, ch);
    if (shift == kShift) StackSelectedCatalogueId(grid, ch);
    HandOverCue(ch);
  }
}

}  // namespace playout
