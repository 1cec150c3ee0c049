/*
 * Checks the tally in two layers. The mapping tests feed hand-built status records to the Map
 * functions and compare complete results. The view test goes through the module's entry points
 * with a fake window that records what was drawn, so it also covers routing by view and channel
 * and the skipping of unchanged statuses.
 */
#include "console/replay/replay_tally.h"

#include "console/replay/replay_module_test_support.h"
#include "console/serverlink/channel_status_record.h"

namespace replay {
namespace {

using serverlink::ChannelStatusRecord;

TEST(TallyMapping, TransportStatesToPicturesColoursAndCaptions) {
  struct Case {
    const char* what;
    ChannelStatusRecord status;
    bool loop;
    ReplayPlayTally expected;
  };
  // Both flags are set to prove that a stopped channel shows the stopped direction even when
  // reverse is reported.
  ChannelStatusRecord stopped_reverse;
  stopped_reverse.Stopped = -1;
  stopped_reverse.Reverse = -1;
  ChannelStatusRecord reverse;
  reverse.Playing = -1;
  reverse.Reverse = -1;
  reverse.ServoLock = -1;
  reverse.EE = -1;
  ChannelStatusRecord busy;
  busy.Still = -1;
  busy.FastForward = -1;
  busy.Rewinding = -1;
  busy.ShuttleMode = -1;
  busy.JogMode = -1;
  busy.VarMode = -1;
  // The expected values are positional, in the member order of ReplayPlayTally: eight key
  // pictures, servo colour, E-E caption, three direction pictures, loop. Inserting or moving a
  // member there shifts these lists.
  const Case cases[] = {
      {"never reported",
       ChannelStatusRecord(),
       false,
       {35, 47, 31, 23, 27, 3, 3, 3, kReplayLightGrey, QStringLiteral("Out"), 58, 60, 63, 105}},
      {"stopped, reverse set",
       stopped_reverse,
       false,
       {35, 48, 31, 23, 27, 3, 3, 3, kReplayLightGrey, QStringLiteral("Out"), 58, 61, 62, 105}},
      {"playing in reverse",
       reverse,
       true,
       {36, 47, 31, 23, 27, 3, 3, 3, kReplayGreen, QStringLiteral("In"), 59, 60, 62, 106}},
      {"still, every mode",
       busy,
       false,
       {35, 47, 32, 24, 28, 4, 4, 4, kReplayLightGrey, QStringLiteral("Out"), 58, 61, 62, 105}},
  };
  for (const Case& c : cases) {
    // The streamed name tells which row failed, since all cases share this one line.
    EXPECT_EQ(MapReplayPlayTally(c.status, c.loop), c.expected) << c.what;
  }
}

TEST(TallyMapping, IngestStatusIsRedOnlyWhileRecording) {
  ChannelStatusRecord s;
  // A record that has received no status has an empty text, which maps to an empty cyan caption.
  EXPECT_EQ(MapReplayRecordStatus(s), (ReplayRecordStatus{QString(), kReplayCyan}));
  s.StatusText = QStringLiteral("Recording");
  EXPECT_EQ(MapReplayRecordStatus(s), (ReplayRecordStatus{s.StatusText, kReplayRed}));
  s.StatusText = QStringLiteral("Stopped");
  EXPECT_EQ(MapReplayRecordStatus(s), (ReplayRecordStatus{s.StatusText, kReplayCyan}));
}

class TallyViewTest : public ReplayModuleTest {};

TEST_F(TallyViewTest, StatusRepliesReachTheWindowThroughTheViewSink) {
  module_.OpenWindow(&window_);
  // Two angles recorded by the same ingest channel both show its status.
  settings_.ReplaySettings.IngestServer[3] = 1;
  Status(1).StatusText = QStringLiteral("Recording");
  module_.RefreshTally({serverlink::ViewKind::kReplayIngest, 1}, 1);
  module_.RefreshTally({serverlink::ViewKind::kReplayIngest, 3}, 1);
  module_.RefreshTally({serverlink::ViewKind::kReplayIngest, 3}, 1);  // unchanged: not drawn
  // Three refreshes give two draws: angle 1, then angle 3, with the repeat for angle 3 suppressed.
  // Index 1 below is therefore angle 3's draw.
  ASSERT_EQ(window_.record_status.size(), 2u);
  EXPECT_EQ(window_.record_status[1].first, 3);
  EXPECT_EQ(window_.record_status[1].second.Colour, kReplayRed);

  // The play tally follows the current play channel only.
  bindings_.ChannelLoop[5] = -1;
  // Channel 6 is not the current play channel, so nothing may be drawn; the same call with channel
  // 5 draws, and its loop flag of -1 selects picture 106.
  module_.RefreshTally({serverlink::ViewKind::kReplayPlay, 1}, 6);
  EXPECT_EQ(window_.tally_draws, 0);
  module_.RefreshTally({serverlink::ViewKind::kReplayPlay, 1}, 5);
  EXPECT_EQ(window_.tally.Loop, 106);

  // Audio replies paint the play meter (two bars of 120 segments) and each angle's record meter.
  std::array<std::int16_t, 9> levels{};
  levels[1] = 100;
  module_.SetMeterValues({serverlink::ViewKind::kReplayPlay, 1}, 2, levels);
  // A lower bound, so additional paint operations do not fail the test.
  EXPECT_GE(window_.play_meter_ops, 240u);
  module_.SetMeterValues({serverlink::ViewKind::kReplayIngest, 2}, 4, levels);
  EXPECT_GE(window_.record_meter_ops[2], 120u);
}

}  // namespace
}  // namespace replay
