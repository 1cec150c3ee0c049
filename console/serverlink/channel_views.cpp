#include "console/serverlink/channel_views.h"

#include "console/foundation/settings_store.h"

namespace serverlink {

namespace {
std::size_t Index(int i) { return static_cast<std::size_t>(i); }
}  // namespace

std::vector<ViewRef> ViewsShowingChannel(const WindowBindings& b,
                                         const foundation::SettingsStore& settings, int channel) {
  std::vector<ViewRef> views;
  if (channel < 1 || channel > 32) return views;
  for (int k = 1; k <= 8; ++k) {
    if (b.ServerWindowChannel[k] == channel) views.push_back({ViewKind::kServerWindow, k});
    if (b.SegmentWindowChannel[k] == channel) views.push_back({ViewKind::kSegmentWindow, k});
  }
  for (int k = 1; k <= 4; ++k) {
    if (b.FastMarkRecordChannel[k] == channel) views.push_back({ViewKind::kFastMarkRecord, k});
    if (b.FastMarkPlayChannel[k] == channel) views.push_back({ViewKind::kFastMarkPlay, k});
  }
  for (int p = 1; p <= 4; ++p) {
    for (int n = 1; n <= 4; ++n) {
      if (b.RundownPanelChannel[p][n] == channel) views.push_back({ViewKind::kRundownPanel, p, n});
    }
  }
  for (int k = 1; k <= 8; ++k) {
    if (b.MediaListPanelChannel[k] == channel) views.push_back({ViewKind::kMediaListPanel, k});
  }
  if (b.PackageWindowOpen && b.PackageProgramList >= 1 && b.PackageProgramList <= 2 &&
      b.PackageProgramChannel[b.PackageProgramList] == channel) {
    views.push_back({ViewKind::kPackage, 1});
  }
  if (b.ShotBoxWindowOpen && b.ShotBoxProgramSelect >= 1 && b.ShotBoxProgramSelect <= 4 &&
      b.ShotBoxProgramChannel[b.ShotBoxProgramSelect] == channel) {
    views.push_back({ViewKind::kShotBox, 1});
  }
  if (b.ReplayWindowOpen) {
    if (b.ReplayPlayChannel == channel) views.push_back({ViewKind::kReplayPlay, 1});
    for (int a = 1; a <= 4; ++a) {
      if (settings.ReplaySettings.IngestServer[a] == channel) {
        views.push_back({ViewKind::kReplayIngest, a});
      }
    }
  }
  if (b.PreviewChannel == channel) views.push_back({ViewKind::kPreview, 1});
  return views;
}

bool ChannelInView(const WindowBindings& b, const foundation::SettingsStore& settings,
                   int channel) {
  return channel >= 1 && channel <= 32 && ChannelsInView(b, settings).test(Index(channel));
}

ChannelSet ChannelsInView(const WindowBindings& b, const foundation::SettingsStore& settings) {
  ChannelSet in_view;
  auto mark = [&](int channel) {
    if (channel >= 1 && channel <= 32) in_view.set(Index(channel));
  };
  // A shown channel's protect partner counts as shown; 0 never names a channel.
  auto mark_with_partner = [&](int shown) {
    if (shown < 1 || shown > 32) return;
    mark(shown);
    mark(settings.ServerChannelSettings[Index(shown)].ProtectChannel);
  };
  for (int k = 1; k <= 8; ++k) {
    mark_with_partner(b.ServerWindowChannel[Index(k)]);
    mark(b.SegmentWindowChannel[Index(k)]);
    mark(b.DigitiseRunChannel[Index(k)]);
    mark_with_partner(b.MediaListPanelChannel[Index(k)]);
  }
  for (int k = 1; k <= 4; ++k) {
    mark(b.FastMarkRecordChannel[Index(k)]);
    mark(b.FastMarkPlayChannel[Index(k)]);
    mark_with_partner(b.ShotBoxProgramChannel[Index(k)]);
  }
  for (int p = 1; p <= 4; ++p) {
    for (int n = 1; n <= 4; ++n) mark_with_partner(b.RundownPanelChannel[Index(p)][Index(n)]);
  }
  mark_with_partner(b.PackageProgramChannel[1]);
  mark_with_partner(b.PackageProgramChannel[2]);
  if (b.ReplayWindowOpen) {
    mark(b.ReplayPlayChannel);
    for (int a = 1; a <= 4; ++a) {
      mark(settings.ReplaySettings.IngestServer[Index(a)]);
      mark(settings.ReplaySettings.PlayoutServer[Index(a)]);
    }
  }
  mark(b.PreviewChannel);
  return in_view;
}

bool ChannelWantsSpeed(const WindowBindings& b, int channel) {
  if (b.ReplayWindowOpen && b.ReplayPlayChannel == channel) return true;
  return b.PackageProgramChannel[1] == channel || b.PackageProgramChannel[2] == channel;
}

}  // namespace serverlink
