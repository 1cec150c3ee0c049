#pragma once

// The automation of the rundowns: the 100 ms tick (timeMain) of a playlist's window, which moves
// each server event through Cued, Pre-Roll, On-Air, Post-Roll and Done from what the channels of
// the window's four panels report and from the tally inputs, stacks the next clip on each channel
// for back-to-back play, writes the as-run line of each event that leaves the air, arms the master
// pulse, carries out the GPI cue, roll and cue-next requests and asks for a redraw when a row's
// run state changed; and the two procedures that find the row a channel is running and cue the
// next event after it.
//
// One object serves the four playlists: it keeps nothing between ticks beyond the program-wide
// PanelCurrentRow table. The scratch tables of a tick (next clips wanted, the loaded IDs read) are
// cleared at its start.

#include <QString>
#include <array>
#include <bitset>
#include <utility>

#include "console/rundown/automation_channels.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_tables.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace station {
struct GpiTables;
}

namespace rundown {

class AsRunLog;

// Commands of the grid's pop-up menu by their item index.
inline constexpr int kPopupCue = 8;
inline constexpr int kPopupPause = 9;
inline constexpr int kPopupRoll = 10;

// How long an unconfirmed stack request keeps its event Cued while the channel plays.
inline constexpr float kStackKeepSeconds = 2.64f;

// The grid pop-up's Cue and Roll as the GPI requests run them: the pop-up context (playlist and
// first and last event rows of the selection) is set, then the item's Click runs.
class GridPopupCommands {
 public:
  virtual ~GridPopupCommands() = default;
  virtual void RunGridPopupCommand(int playlist, int first_row, int last_row, int item) = 0;
};

// What a tick does to the window of its playlist.
class AutomationWindow {
 public:
  virtual ~AutomationWindow() = default;
  // Enables the panel's tally-outline timer (timeTally).
  virtual void StartTallyTimer(int panel) = 0;
  // The event rows (RowData) of the grid's current line and of the other end of its selection.
  virtual std::pair<int, int> SelectionRows() const = 0;
  // Redraws the grid without moving it to the top; it takes the focus only when asked.
  virtual void RefreshGrid(bool take_focus) = 0;
};

struct AutomationParts {
  RundownStore& rows;
  const foundation::SettingsStore& settings;
  RundownWindowTables tables;
  AutomationChannels& channels;
  ChannelCommandSender& sender;
  station::GpiTables& gpi;
  AsRunLog& as_run;
  const platform::Clock& clock;
};

class RundownAutomation {
 public:
  explicit RundownAutomation(AutomationParts parts);

  // Until set, GPI cue and roll requests are taken and cleared without a command.
  void SetPopupCommands(GridPopupCommands* popup) { popup_ = popup; }

  // One tick of the playlist's window (null when no window is there to show anything).
  void Tick(int playlist, AutomationWindow* window);

  // The row of the playlist current on the channel: the last row holding the channel's loaded ID
  // on a panel of that channel that is on air, else done, else cued, else idle; -1 for none.
  int FindChannelCurrentRow(int playlist, int channel);
  // Cues, on the channel, the first server event of the playlist after `row` (-1: from row 0)
  // that is validated, not yet rolling and on a panel of that channel, and its second device on
  // the channel's partner. Nothing while the channel is key-locked, ejecting or off line.
  // True when an event was cued.
  bool CueNextEvent(int playlist, int row, int channel);

 private:
  struct Scratch {
    bool redraw = false;
    int switcher_panel = 0;
    std::bitset<33> next_clip_wanted;
    std::array<QString, 33> next_clip_id;
  };

  const QString& Loaded(int channel);
  void ForgetLoaded() { loaded_read_.reset(); }
  void Mark(int playlist, int row);
  void SetRunState(int playlist, int row, RundownEvent& event, std::uint8_t state);
  void SetRunState2(int playlist, int row, RundownEvent& event, std::uint8_t state);
  void SetDone(int playlist, int row, RundownEvent& event);
  void SetStartTimeNow(RundownEvent& event);
  void WriteAsRun(int playlist, const RundownEvent& event);
  void Send(int channel, QByteArrayView command);
  void RunGpiGridCommand(int playlist, AutomationWindow* window, int item);

  void SwitcherRow(int playlist, int row, RundownEvent& event);
  void ServerRow(int playlist, int row, RundownEvent& event);
  void LoadedRow(int playlist, int row, RundownEvent& event, int panel, int channel);
  void DuplicateRow(int playlist, int row, RundownEvent& event, int current);
  void UnloadedRow(int playlist, int row, RundownEvent& event, int panel, int channel);
  bool Stackable(int current, int row, const RundownEvent& event, std::uint8_t media) const;
  void WantNextClip(int channel, const QString& id);
  bool KeepStack(int channel, const QString& id, bool stackable);
  void StackClip(int channel, const QString& id);
  void StackCancelPass(int playlist);
  float Now() const;

  AutomationParts parts_;
  GridPopupCommands* popup_ = nullptr;
  Scratch scratch_;
  std::array<QString, 33> loaded_;
  std::bitset<33> loaded_read_;
};

}  // namespace rundown
