#pragma once

// The replay module's logic as the station keeps it for its whole life: the bank table (set 0
// served to peers, sets 1..4 the copies of remote consoles), the replay window's state and bank
// grids, the peer link's client, and the shared routines of the replay window (selection and
// transport fan-out, bank edits, tally, meters, soft-key menu). It is also the view sink through
// which the server link reaches the replay window: status replies draw the tally, audio
// replies the meters, loaded-ID and clip replies the play side's labels.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "console/replay/replay_bank_edits.h"
#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_bank_grids.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_context.h"
#include "console/replay/replay_menu.h"
#include "console/replay/replay_meters.h"
#include "console/replay/replay_peer_link.h"
#include "console/replay/replay_selection.h"
#include "console/replay/replay_tally.h"
#include "console/replay/replay_window_state.h"
#include "console/serverlink/audio_meters.h"
#include "console/serverlink/channel_view_sink.h"

namespace rundown {
class ReplayChangeMarks;
}

namespace replay {

class ReplayModule : public serverlink::ChannelViewSink {
 public:
  struct Parts {
    foundation::SettingsStore& settings;
    const platform::Clock& clock;
    serverlink::ServerLink& link;
    const serverlink::ReplyHandlers& replies;
    serverlink::WindowBindings& bindings;
    station::ProgramTables& tables;
    station::OperatorDialogs& dialogs;
    serverlink::OperatorPrompt& prompt;
    const serverlink::ChannelDialogOpeners& openers;
    rundown::ReplayChangeMarks& marks;
    ReplayChannelSender& sender;
    ReplayServices services;
    // The peers' playlist-server port (PortPlan::replay_peer).
    std::function<quint16()> peer_port;
  };

  explicit ReplayModule(Parts parts);
  ~ReplayModule() override;

  ReplayBanks& banks() { return banks_; }
  ReplayWindowState& state() { return state_; }
  ReplayContext& context() { return context_; }
  ReplayBankGrids& grids() { return grids_; }
  ReplayPeerClient& peers() { return peers_; }
  ReplaySelection& selection() { return selection_; }
  ReplayBankEdits& edits() { return edits_; }
  ReplayTally& tally() { return tally_; }
  ReplayMenu& menu() { return menu_; }
  // The meter painters; another member of the family may take their place.
  ReplayMeterPainters& meters() { return *meters_; }
  void SetMeterPainters(ReplayMeterPainters* painters);
  // MeterPeakTable: the play meters' peaks, which the preview panel's meters share (set 0).
  serverlink::MeterPeakHold& meter_peak_table() { return meter_peak_table_; }

  // --- The replay window's life (its load, start tick and unload) ---
  // The window opens: start values of the selection, the jump-back time, the grids at bank 1
  // of the local console, the selection drawn.
  void OpenWindow(ReplayWindowView* view);
  void CloseWindow();
  // Activation points the knob at the current play channel.
  void SetWindowActive(bool active);
  // The window's start tick: the soft keys' Main page.
  void StartWindow() { menu_.Start(); }
  // A click on soft key 1..6 (it runs at the key tick, 250 ms later).
  void PressMenuKey(int key) {
    menu_.PressMenuKey(key);
    Changed();
  }
  // cmbJump item 0..8: 3, 5, 7, 10, 12, 15, 20, 25 or 30 seconds.
  void ChooseJumpBack(int item);

  // --- The bank file ---
  // Start-up: what "Replay.bnk" holds goes into set 0, as far as it can be read; a missing file
  // leaves the banks empty. A damaged one is logged.
  ReplayBankFileRead LoadBankFile(const QString& path);
  // "New Replay Banks": set 0 emptied, the grids that show it set up again at bank 1.
  void NewReplayBanks();
  // "Open Replay Banks": the file replaces set 0 only when it reads complete; otherwise the
  // banks stay and the read tells why.
  ReplayBankFileRead OpenReplayBanks(const QString& path);
  // "Save Replay Banks".
  ReplayBankFileWrite SaveReplayBanks(const QString& path);

  // The operator's Connect for the shown remote console: its copy emptied, the link started
  // afresh and the grids refilled at `bank`.
  void ConnectRemote(int remote, int bank);

  // --- Timers (peer link, menu key), on the clock ---
  std::int64_t NextDueMs() const;
  void Tick();
  std::function<void()> timers_changed;

  // ChannelViewSink: the play side's labels, the tally and the meters of the replay window.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void RefreshTally(const serverlink::ViewRef& view, int channel) override;
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;

 private:
  void Changed() {
    if (timers_changed) timers_changed();
  }
  // The bank windows showing the local console, set up again and filled at bank 1.
  void ResetLocalViews();

  ReplayBanks banks_;
  ReplayWindowState state_;
  ReplayContext context_;
  ReplayBankGrids grids_;
  ReplayPeerClient peers_;
  ReplaySelection selection_;
  ReplayBankEdits edits_;
  ReplayTally tally_;
  ReplayMenu menu_;
  serverlink::MeterPeakHold meter_peak_table_;
  PeakHoldReplayMeters own_meters_{meter_peak_table_};
  ReplayMeterPainters* meters_ = &own_meters_;
};

}  // namespace replay
