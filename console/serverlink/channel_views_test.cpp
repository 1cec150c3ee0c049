#include "console/serverlink/channel_views.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"

namespace serverlink {
namespace {

TEST(ChannelViews, InViewCountsShownChannelsAndTheirProtectPartners) {
  foundation::SettingsStore settings;
  settings.ServerChannelSettings[3].ProtectChannel = 4;
  settings.ServerChannelSettings[7].ProtectChannel = 8;
  settings.ReplaySettings.PlayoutServer[2] = 12;
  WindowBindings b;
  b.RundownPanelChannel[2][1] = 3;  // shows 3, and 4 as its partner
  b.SegmentWindowChannel[5] = 7;    // segment windows do not bring their partner in
  b.PackageProgramChannel[2] = 9;
  b.ShotBoxProgramChannel[4] = 10;
  const struct {
    int channel;
    bool in_view;
  } cases[] = {{3, true},  {4, true},   {7, true},  {8, false}, {9, true},
               {10, true}, {12, false}, {0, false}, {33, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ChannelInView(b, settings, c.channel), c.in_view) << c.channel;
  b.ReplayWindowOpen = true;
  EXPECT_TRUE(ChannelInView(b, settings, 12));

  EXPECT_TRUE(ChannelWantsSpeed(b, 9));
  EXPECT_FALSE(ChannelWantsSpeed(b, 3));
  b.ReplayPlayChannel = 3;
  EXPECT_TRUE(ChannelWantsSpeed(b, 3));
}

TEST(ChannelViews, OpenViewsInTheirFixedOrder) {
  foundation::SettingsStore settings;
  settings.ReplaySettings.IngestServer[3] = 5;
  WindowBindings b;
  b.PreviewChannel = 5;
  b.ReplayWindowOpen = true;
  b.ReplayPlayChannel = 5;
  b.ShotBoxWindowOpen = false;
  b.ShotBoxProgramChannel[1] = 5;
  b.MediaListPanelChannel[8] = 5;
  b.RundownPanelChannel[4][2] = 5;
  b.FastMarkPlayChannel[2] = 5;
  b.FastMarkRecordChannel[2] = 5;
  b.SegmentWindowChannel[1] = 5;
  b.ServerWindowChannel[1] = 5;
  b.ServerWindowChannel[3] = 5;
  const std::vector<ViewRef> expected = {
      {ViewKind::kServerWindow, 1},   {ViewKind::kSegmentWindow, 1},
      {ViewKind::kServerWindow, 3},   {ViewKind::kFastMarkRecord, 2},
      {ViewKind::kFastMarkPlay, 2},   {ViewKind::kRundownPanel, 4, 2},
      {ViewKind::kMediaListPanel, 8}, {ViewKind::kReplayPlay, 1},
      {ViewKind::kReplayIngest, 3},   {ViewKind::kPreview, 1},
  };
  EXPECT_EQ(ViewsShowingChannel(b, settings, 5), expected);
  EXPECT_TRUE(ViewsShowingChannel(b, settings, 6).empty());
}

}  // namespace
}  // namespace serverlink
