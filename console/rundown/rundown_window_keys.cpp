// The rundown window's keys: fixed keys (next window, cut, copy, paste, edit, insert, delete),
// the playlist's keys on the selected rows, and each panel channel's own keys.

#include <algorithm>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_logic.h"

namespace rundown {
namespace {

// Virtual-key codes the window acts on.
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyC = 67;
constexpr int kKeyE = 69;
constexpr int kKeyV = 86;
constexpr int kKeyX = 88;
constexpr int kKeyPadStar = 106;
constexpr int kKeyPadPlus = 107;
constexpr int kKeyF10 = 121;
constexpr int kKeyEquals = 187;

// The grid pop-up commands the keys run.
constexpr int kItemCut = 0;
constexpr int kItemCopy = 1;
constexpr int kItemPaste = 2;
constexpr int kItemEdit = 5;
constexpr int kItemCue = 8;
constexpr int kItemPause = 9;
constexpr int kItemRoll = 10;
// Preview commands are numbered apart from the grid's own: 1 is the preview cue here but copy in
// the grid pop-up.
constexpr int kPreviewCue = 1;

// A number as the key line writes it: a blank before one that is not negative.
QString Signed(int value) {
  // 5 becomes " 5", 0 becomes " 0" and -3 stays "-3".
  return value >= 0 ? QStringLiteral(" %1").arg(value) : QString::number(value);
}

// The shortcut-key code of a key; the numeric pad's * is the playlist's cue key. -1: none.
int ShortcutCode(int key_code, int cue_key) {
  // The codes run on without a gap: Space 1, F1 to F12 2 to 13, digits 14 to 23, letters 24 to 49,
  // F13 to F24 50 to 61. So A (65) gives 24, and keypad 0 (96) gives 14 like the 0 above the
  // letters. The pad's * returns the playlist's cue key itself, so a channel key set to the same
  // code matches as well.
  if (key_code == kKeyPadStar) return cue_key;
  if (key_code == 32) return 1;                                   // Space
  if (key_code >= 112 && key_code <= 123) return key_code - 110;  // F1..F12
  if (key_code >= 124 && key_code <= 135) return key_code - 74;   // F13..F24
  if (key_code >= 48 && key_code <= 57) return key_code - 34;     // 0..9
  if (key_code >= 96 && key_code <= 105) return key_code - 82;    // keypad 0..9
  if (key_code >= 65 && key_code <= 90) return key_code - 41;     // A..Z
  return -1;
}

}  // namespace

// Fixed keys act at once. Any key they do not use up is turned into a shortcut code, and the
// matching playlist and channel actions are gathered as steps. The steps run one after another
// because some of them wait for an operator's answer. Both parameters are references so that the
// caller can be told a key is used up.
void RundownWindowLogic::KeyDown(int& key_code, int& shift) {
  if (parts_.keys == nullptr) return;
  RundownKeyHost& keys = *parts_.keys;
  const int n = parts_.playlist;
  // Without the privilege the key does nothing here: no focus change, no log line and no clearing
  // of F10.
  if (!keys.CheckPrivilege(1)) return;
  parts_.host.GiveGridFocus();
  parts_.host.WriteRundownLog(n, 0,
                              QStringLiteral("playlist form key pressed=") + Signed(key_code) +
                                  QStringLiteral(" Shift=") + Signed(shift));
  const int line = keys.GridRow();
  const int line_sel = keys.GridRowSel();
  const int current_row = keys.RowData(line);
  const RundownEvent* current = parts_.rows.Find(n, current_row);
  const int current_type = current != nullptr ? current->Type : 0;
  // Taken once, at the key press, with the lower line first. Steps that run later, after a
  // question, still act on these rows even if the selection has moved by then.
  const PopupValues values{n,
                           keys.RowData(std::min(line, line_sel)),
                           keys.RowData(std::max(line, line_sel)),
                           current_row,
                           current_type,
                           kRundownFormPicture};
  keys.SetPopupRows(values.first_row, values.last_row);
  // Decides which delete works: when set, only Ctrl+Delete; when not set, the Delete key whatever
  // the shift value.
  const bool ctrl_delete = parts_.settings.CtrlDelete;

  bool handled = false;
  if ((key_code == kKeyPadPlus && shift == 0) || (key_code == kKeyEquals && shift == 1)) {
    handled = true;
    for (int step = 1; step <= 3; ++step) {
      // Goes round the four playlists starting after this one: for n = 3 it tries 4, 1 and 2 and
      // focuses the first that is open. With no other window open nothing moves, but the key still
      // counts as handled.
      const int other = (n - 1 + step) % 4 + 1;
      if (parts_.tables.PlaylistWindowOpen[static_cast<std::size_t>(other)] != 0) {
        keys.FocusPlaylistWindow(other);
        break;
      }
    }
  }
  // The value 2 is Ctrl by itself; the exact comparison leaves out Ctrl combined with another
  // modifier.
  if (shift == 2) {
    const std::array<std::pair<int, int>, 4> kCtrlCommands = {
        {{kKeyX, kItemCut}, {kKeyC, kItemCopy}, {kKeyV, kItemPaste}, {kKeyE, kItemEdit}}};
    for (const auto& [key, item] : kCtrlCommands) {
      if (key_code == key) {
        handled = true;
        keys.RunGridCommand(values, item);
      }
    }
    if (key_code == kKeyDelete && ctrl_delete) {
      handled = true;
      DeleteSelectedRows(values);
    }
  }
  int code = -1;
  if (!handled) {
    // Stays -1 for a handled key, so that key adds no steps below. Insert and Delete have no
    // shortcut code either and act only through the branches here.
    code = ShortcutCode(key_code,
                        parts_.settings.PlaylistSettings[static_cast<std::size_t>(n)].CueKey);
    if (key_code == kKeyInsert && line >= 1) {
      keys.OpenEventDialog(n, current_row, kRundownFormPicture, /*edit_existing=*/false,
                           QStringLiteral("0"));
      parts_.host.WriteRundownLog(n, 0, QStringLiteral("insert key pressed"));
    } else if (key_code == kKeyDelete && !ctrl_delete) {
      DeleteSelectedRows(values);
    }
  }
  // Shared, because a step that waits for a dialog is still needed after this call has returned.
  auto steps = std::make_shared<std::vector<KeyStep>>();
  // The playlist's keys need a current row of type 0; a row outside the table counts as 0 too.
  // Channel keys have no such condition, and their steps come after the playlist's.
  if (!handled && current_type == 0) AddPlaylistKeySteps(*steps, code, values);
  if (!handled && code > 0) AddChannelKeySteps(*steps, code, shift);
  RunKeySteps(steps, 0);
  // F10 is cleared whether or not it matched a step, and without waiting for steps that have a
  // question open.
  if (key_code == kKeyF10) {
    key_code = 0;
    shift = 0;
  }
}

// Runs one step and hands it the callback that starts the next, so a step with a dialog holds up
// the rest until it is answered. The chain ends after the last step, when a step passes false, or
// when the window no longer exists. Each step must call its callback once on every path: not
// calling it drops the later steps, calling it twice runs them twice.
void RundownWindowLogic::RunKeySteps(std::shared_ptr<std::vector<KeyStep>> steps,
                                     std::size_t index) {
  if (index >= steps->size()) return;
  (*steps)[index]([this, steps, index, alive = std::weak_ptr<int>(alive_)](bool go_on) {
    if (!alive.expired() && go_on) RunKeySteps(steps, index + 1);
  });
}

void RundownWindowLogic::DeleteSelectedRows(const PopupValues& values) {
  // With the current line on the heading there is nothing to delete, and no question is asked.
  if (parts_.keys->GridRow() == 0) return;
  const station::MessageSpec question{
      QStringLiteral("Warning!"),
      QStringLiteral("Are you sure you would like to delete the selected events?"),
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo};
  // The rows in `values` were fixed at the key press, so the answer applies to what was selected
  // then. Anything but Yes leaves them alone, and No is the default.
  parts_.dialogs.ShowMessage(
      question, [this, values, alive = std::weak_ptr<int>(alive_)](station::BoxAnswer answer) {
        if (alive.expired() || answer != station::BoxAnswer::kYes) return;
        // Deleting needs privilege 2, where the key press itself needed 1; it is checked only
        // after a Yes.
        if (!parts_.keys->CheckPrivilege(2)) return;
        DeleteEventRows(parts_.rows, values.playlist, values.first_row, values.last_row);
        parts_.host.RefreshGrid(true, false);
        parts_.host.WriteRundownLog(values.playlist, 0, QStringLiteral("delete key pressed"));
      });
}

// Passes true once the box is closed, so the steps that follow still run. A caller that wants to
// end the chain wraps its callback, as the cue-next key does.
void RundownWindowLogic::OffLineMessage(const QString& text, std::function<void(bool)> next) {
  parts_.dialogs.ShowMessage({QStringLiteral("Not On-Line"), text, station::BoxIcon::kWarning},
                             [next = std::move(next)](station::BoxAnswer) { next(true); });
}

void RundownWindowLogic::AddPlaylistKeySteps(std::vector<KeyStep>& steps, int code,
                                             const PopupValues& values) {
  // Codes of 0 or less add no step, so a key setting of 0 never matches.
  if (code <= 0) return;
  const foundation::PlaylistSettings& s =
      parts_.settings.PlaylistSettings[static_cast<std::size_t>(parts_.playlist)];
  // A command of the selected rows that needs the playlist on line.
  const auto online_command = [this, values](int item, const QString& refusal) -> KeyStep {
    // The line state is read when the step runs, not at the key press, because an earlier step may
    // have waited for an answer in between.
    return [this, values, item, refusal](std::function<void(bool)> next) {
      if (Online()) {
        parts_.keys->RunGridCommand(values, item);
        next(true);
      } else {
        OffLineMessage(refusal, std::move(next));
      }
    };
  };
  const auto plain = [](std::function<void()> action) -> KeyStep {
    // Turns an action without a question into a step: it runs and goes straight on to the next.
    return [action = std::move(action)](std::function<void(bool)> next) {
      action();
      next(true);
    };
  };
  // The tests are not exclusive: a code set for two commands adds both steps, in the order they
  // stand here.
  if (s.CueKey == code) {
    steps.push_back(online_command(kItemCue, QStringLiteral("You must be On-Line to cue.")));
  }
  if (s.PreviewCueKey == code) {
    steps.push_back(plain([this, values] { parts_.keys->RunPreviewCommand(values, kPreviewCue); }));
  }
  if (s.RollKey == code) {
    steps.push_back(online_command(kItemRoll, QStringLiteral("You must be On-Line to roll.")));
  }
  if (s.StartKey == code) steps.push_back(plain([this] { ToggleManualStart(); }));
  if (s.DeviceKey == code) steps.push_back(plain([this] { RotatePanel(); }));
  if (s.PauseKey == code) {
    steps.push_back(online_command(kItemPause, QStringLiteral("You must be On-Line to pause.")));
  }
  if (s.TallyKey == code) steps.push_back(plain([this] { CycleTallyOptions(); }));
  if (s.RippleKey == code) {
    // The ripple command's item is one above the roll order, so order 0 gives item 1. It is read
    // at the key press and kept in the step.
    const int index = s.RollOrder + 1;
    steps.push_back(plain([this, values, index] { parts_.keys->RunRippleCommand(values, index); }));
  }
}

// Off air the answer is true and comes before this call returns; on air it comes from the dialog,
// possibly after the return. Callers must cope with both. The channel indexes the tally table
// without a check, so it must already be valid.
void RundownWindowLogic::AskWhenOnAir(int channel, const QString& what,
                                      std::function<void(bool yes)> answer) {
  if (!parts_.gpi.ChannelTally[static_cast<std::size_t>(channel)]) {
    answer(true);
    return;
  }
  const QString label =
      parts_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].Label;
  const station::MessageSpec question{
      QStringLiteral("SERVER ON-AIR!!!!"),
      QStringLiteral("Server ") + label +
          QStringLiteral(" is On-Air!!  Are you sure you want to ") + what,
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo};
  parts_.dialogs.ShowMessage(question, [answer = std::move(answer)](station::BoxAnswer given) {
    answer(given == station::BoxAnswer::kYes);
  });
}

// The start button lights at once, and RestoreButtonsLater is asked to put the buttons back.
void RundownWindowLogic::Recue(int panel, int channel) {
  transport_.SendCueToMark(panel);
  transport_.ShowPicture(panel, PanelButton::kStart, kPictureStartOn);
  transport_.RestoreButtonsLater(panel);
  parts_.host.WriteRundownLog(parts_.playlist, channel,
                              QStringLiteral("re-cue shorcut key pressed"));
}

void RundownWindowLogic::CueNext(int channel) {
  // The event to cue is found from the row this channel is on now, so the channel's row has to be
  // looked up first.
  const int row = parts_.automation.FindChannelCurrentRow(parts_.playlist, channel);
  parts_.automation.CueNextEvent(parts_.playlist, row, channel);
  parts_.host.WriteRundownLog(parts_.playlist, channel,
                              QStringLiteral("cue next shorcut key pressed"));
}

// Steps are ordered by panel, then by setting. One code may match several settings and several
// channels, and a channel shown on two panels gets a step for each of them.
void RundownWindowLogic::AddChannelKeySteps(std::vector<KeyStep>& steps, int code, int shift) {
  enum Setting { kRoll, kEject, kMute, kCue, kCueNext };
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = Channel(panel);
    if (ch < 1 || ch > kLastChannel) continue;
    const foundation::ServerChannelSettings& s =
        parts_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)];
    // The order must be that of the Setting enum, because the position in the array is the
    // setting's number.
    const std::array<int, 5> settings = {s.RollKey, s.EjectKey, s.MuteKey, s.CueKey, s.CueNextKey};
    for (int setting = kRoll; setting <= kCueNext; ++setting) {
      if (settings[static_cast<std::size_t>(setting)] != code) continue;
      // Key lock, line state and tally are read when the step's turn comes.
      steps.push_back([this, panel, ch, setting, shift](std::function<void(bool)> next) {
        // A locked channel is passed over, and the chain goes on to the next step.
        if (parts_.channels.KeyLocked(ch)) return next(true);
        const bool online = parts_.channels.Online(ch);
        RundownKeyHost& keys = *parts_.keys;
        // Captures by reference, so it may only be called while this step is running and must not
        // be kept for a dialog's answer.
        const auto load_id = [&] {
          keys.OpenLoadId(ch);
          parts_.host.WriteRundownLog(parts_.playlist, ch,
                                      QStringLiteral("load ID cue shorcut key pressed"));
        };
        switch (setting) {
          case kRoll:
            // The plain key plays and also brings the knob and the router source to the channel;
            // with Shift only the vari-play command is sent.
            if (shift == 0 && online) {
              transport_.SendPlay(ch);
              transport_.ShowPicture(panel, PanelButton::kPlay, kPicturePlayPressed);
              GiveKnob(ch, true);
              parts_.host.TakeChannelRouterSource(ch);
              parts_.host.WriteRundownLog(parts_.playlist, ch,
                                          QStringLiteral("roll shorcut key pressed"));
            } else if (shift == 1) {
              transport_.SendVariPlay(ch);
            }
            return next(true);
          case kEject:
            if (!online) return next(true);
            // A no still passes true, so declining to eject one channel does not hold up the steps
            // after it.
            return AskWhenOnAir(ch, QStringLiteral("eject?"), [this, ch, next](bool yes) {
              if (yes) {
                transport_.SendEject(ch);
                parts_.host.WriteRundownLog(parts_.playlist, ch,
                                            QStringLiteral("eject shorcut key pressed"));
              }
              next(true);
            });
          case kMute:
            if (online) keys.ToggleChannelMute(ch);
            return next(true);
          case kCue:
            if (!online) return next(true);
            // Shift opens the load-ID window, Ctrl the fast cue, and the plain key re-cues; other
            // combinations go straight on.
            if (shift == 1) {
              load_id();
            } else if (shift == 2) {
              keys.OpenFastCue(ch);
            } else if (shift == 0) {
              return AskWhenOnAir(ch, QStringLiteral("re-cue?"), [this, panel, ch, next](bool yes) {
                if (yes) Recue(panel, ch);
                // The knob moves to the channel on a no as well; only the re-cue itself depends on
                // the answer.
                GiveKnob(ch, false);
                next(true);
              });
            }
            return next(true);
          case kCueNext:
            if (!online) return next(true);
            // Two states are involved: `online` is the channel's line and Online() the playlist's.
            // A channel off line is skipped without a word, while a playlist off line shows the
            // message and ends the chain.
            if (!Online()) {
              // Later panels are not examined.
              return OffLineMessage(QStringLiteral("You must be On-Line to cue."),
                                    [next](bool) { next(false); });
            }
            if (shift == 1) {
              load_id();
            } else if (shift == 2) {
              keys.OpenFastCue(ch);
            } else if (shift == 0) {
              return AskWhenOnAir(ch, QStringLiteral("cue next?"), [this, ch, next](bool yes) {
                if (yes) CueNext(ch);
                GiveKnob(ch, false);
                next(true);
              });
            }
            return next(true);
          default:
            return next(true);
        }
      });
    }
  }
}

// Applies one option to the selected rows of this playlist. The selection may run upwards, so its
// ends are put in order before they are passed on.
void RundownWindowLogic::ChangeSelectedRows(RowOption option) {
  const auto [row, row_sel] = parts_.host.SelectionRows();
  // Indexed by panel number, so slot 0 stays 0 and the channels fill 1 to 4.
  std::array<int, 5> channels{};
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    channels[static_cast<std::size_t>(panel)] = Channel(panel);
  }
  DialogWarnings warnings(parts_.dialogs);
  // On false the method ends here, without redrawing the grid.
  if (!ChangeRowOption(parts_.rows, parts_.playlist, std::min(row, row_sel), std::max(row, row_sel),
                       option, channels, &warnings)) {
    return;
  }
  parts_.host.RefreshGrid(true, false);
}

}  // namespace rundown
