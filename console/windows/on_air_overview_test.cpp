// The on-air overview's grid and round robin against the simulator.

#include "console/windows/on_air_overview.h"

#include <algorithm>

#include "console/windows/server_window_test_support.h"
#include "testing/loopback_peer.h"

namespace windows {
namespace {

class OnAirOverviewTest : public ServerWindowRig {
 protected:
  // The status and time requests each channel received, as "61 20 0B" / "61 0C 03" in order.
  std::map<int, QStringList> Polls() const {
    std::map<int, QStringList> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      const QString hex = Hex(d.data.mid(5));
      if (hex == "61 20 0B" || hex == "61 0C 03") out[static_cast<std::uint8_t>(d.data[2])] << hex;
    }
    return out;
  }
  // Runs the overview for `ms` of the clock in 125 ms steps. Between the ticks only the polled
  // channel is served, so the link sends nothing by itself to a channel the overview passes over.
  void Run(OnAirOverview& overview, std::int64_t ms, std::initializer_list<int> shown = {}) {
    for (std::int64_t t = 0; t < ms; t += kOverviewPollMs) {
      clock_.AdvanceMs(kOverviewPollMs);
      overview.Tick();
      const int ch = overview.poll_position();
      if (std::find(shown.begin(), shown.end(), ch) != shown.end()) continue;
      ASSERT_TRUE(testing_peers::WaitUntil([&] {
        link_.SendChannelCommand(ch, QByteArrayView(), 0);
        return link_.Queue(ch).Count() == 0 && !link_.AwaitsReply(ch);
      }));
    }
  }
};

TEST_F(OnAirOverviewTest, FillsEveryRowAfterOneMillisecondWithItsColour) {
  Status(1).Recording = -1;
  Status(1).Playing = -1;  // recording wins
  Status(2).Playing = -1;
  Status(2).StatusText = QStringLiteral("Playing");
  link_.Link(2).CurrentTimecode = QStringLiteral("00:00:05;00");
  OnAirOverview overview(area_.services());
  EXPECT_EQ(overview.NextDueMs(), clock_.MonotonicMs() + 1);
  clock_.AdvanceMs(1);
  EXPECT_TRUE(overview.Tick());
  const auto& rows = overview.rows();
  EXPECT_EQ(rows[1].colour, (serverlink::Rgb{255, 0, 0}));
  EXPECT_EQ(rows[2], (OverviewRow{"SRV2", "00:00:05;00", "Playing", {0, 255, 0}}));
  EXPECT_EQ(rows[32].label, "CH32");
  EXPECT_EQ(rows[32].colour, (serverlink::Rgb{128, 128, 128}));
  EXPECT_TRUE(rows[32].status.isEmpty());
  // Then every 2 s, with labels read afresh.
  ChannelSettings(32).Label = QStringLiteral("NEW");
  clock_.AdvanceMs(1999);
  EXPECT_FALSE(overview.Tick());
  clock_.AdvanceMs(1);
  EXPECT_TRUE(overview.Tick());
  EXPECT_EQ(overview.rows()[32].label, "NEW");
}

TEST_F(OnAirOverviewTest, PollsOneChannelATickPassingOverTheShownOnes) {
  bindings_.ServerWindowChannel[1] = 3;
  bindings_.ServerWindowChannel[2] = 7;
  bindings_.SegmentWindowChannel[1] = 12;
  OnAirOverview overview(area_.services());
  Run(overview, kOverviewPollMs, {3, 7, 12});
  EXPECT_EQ(overview.poll_position(), 1);
  EXPECT_EQ(Polls()[1], (QStringList{"61 20 0B", "61 0C 03"}));
  // A full cycle of 4 s: every other channel once, the shown ones never.
  sim_.ClearReceived();
  Run(overview, 32 * kOverviewPollMs, {3, 7, 12});
  const auto polls = Polls();
  for (int ch = 1; ch <= 32; ++ch) {
    const bool shown = ch == 3 || ch == 7 || ch == 12;
    EXPECT_EQ(polls.count(ch) ? polls.at(ch).size() : 0, shown ? 0 : 2) << ch;
  }
  // A new overview starts again at channel 1.
  OnAirOverview reopened(area_.services());
  sim_.ClearReceived();
  Run(reopened, kOverviewPollMs);
  EXPECT_EQ(Polls().begin()->first, 1);
  EXPECT_EQ(Polls().size(), 1u);
}

}  // namespace
}  // namespace windows
