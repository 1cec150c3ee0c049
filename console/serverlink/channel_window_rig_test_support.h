#pragma once

// The rig under the tests of a window that drives server channels from panels of its own (the
// media list player, the shot box), against the video-server simulator over loopback: the
// server-link fixture's link (console channels 1..4 on one simulated server, on line), channel 2
// the protect partner of channel 1, the conjoin suffix "-CC", a logged-in operator, the channel
// tables at their starting values, a manual clock and the on-air flags the test sets. Each
// window's rig adds its window and what is its own.

#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <cstdint>

#include "console/foundation/channel_window_joins.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/station_recorders_test_support.h"
#include "console/foundation/users.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {

class ChannelWindowRig : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    settings_.ServerChannelSettings[1].ProtectChannel = 2;
    settings_.ClipConjoinSuffix = QStringLiteral("-CC");
    users_.slot[1].name = QStringLiteral("op");
    users_.slot[1].privilege = 1;
    users_.logged_in_user = 1;
    BringOnLine();
  }

  // The joins every channel window's rig gives: the on-air flags of on_air_, and the knob's
  // device choice, noted in knob_calls_ as "kind:device" and set in `kind` and `device`.
  void JoinChannelWindow(foundation::ChannelWindowJoins& joins, std::int16_t& kind,
                         std::int16_t& device) {
    joins.channel_on_air = [this](int channel) {
      return channel >= 1 && channel <= 32 && on_air_[static_cast<size_t>(channel)];
    };
    joins.select_knob_device = [this, &kind, &device](int k, int d) {
      knob_calls_ << QStringLiteral("%1:%2").arg(k).arg(d);
      kind = static_cast<std::int16_t>(k);
      device = static_cast<std::int16_t>(d);
    };
  }

  // Runs the due timers of the window, when one is open.
  virtual void TickWindow() = 0;

  // Moves the clock and runs the window's due timers, then lets the link settle.
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    TickWindow();
    Flush();
  }

  // What the server received for console channel `channel` (0: any), without the link's own
  // polls; "HEX" or, with `tags`, "HEX /tag". The speed request 60 2E counts as the window's
  // own where keep_speed_requests_ says so.
  QStringList Got(int channel = 0, bool tags = false) {
    Flush();
    return Received(channel, tags, [this](const QByteArray& command, int tag) {
      if (command.startsWith("\xC1\x51") || command.startsWith("\xC0\xC2")) return true;
      if (tag != 0 || !IsLinkPoll(command)) return false;
      return !(keep_speed_requests_ && command.startsWith("\x60\x2E"));
    });
  }

  foundation::UserTable users_;
  station::RecordingMessages messages_;
  station::RecordingMainWindow main_window_;
  station::ProgramTables tables_;
  IdFlowState flows_;
  std::array<bool, 33> on_air_{};
  QStringList knob_calls_;
  bool keep_speed_requests_ = false;
};

}  // namespace serverlink
