#include "console/serverlink/channel_views.h"

#include "console/foundation/settings_store.h"

namespace serverlink {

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
  if (channel < 1 || channel > 32) return false;
  // A shown channel's protect partner counts as shown; 0 never names a channel.
  auto shows = [&](int shown) {
    if (shown < 1 || shown > 32) return false;
    return shown == channel || settings.ServerChannelSettings[shown].ProtectChannel == channel;
  };
  for (int k = 1; k <= 8; ++k) {
    if (b.ServerWindowChannel[k] == channel || b.SegmentWindowChannel[k] == channel) return true;
    if (b.DigitiseRunChannel[k] == channel) return true;
    if (shows(b.ServerWindowChannel[k]) || shows(b.MediaListPanelChannel[k])) return true;
  }
  for (int k = 1; k <= 4; ++k) {
    if (b.FastMarkRecordChannel[k] == channel || b.FastMarkPlayChannel[k] == channel) return true;
    if (shows(b.ShotBoxProgramChannel[k])) return true;
  }
  for (int p = 1; p <= 4; ++p) {
    for (int n = 1; n <= 4; ++n) {
      if (shows(b.RundownPanelChannel[p][n])) return true;
    }
  }
  if (shows(b.PackageProgramChannel[1]) || shows(b.PackageProgramChannel[2])) return true;
  if (b.ReplayWindowOpen) {
    if (b.ReplayPlayChannel == channel) return true;
    for (int a = 1; a <= 4; ++a) {
      if (settings.ReplaySettings.IngestServer[a] == channel ||
          settings.ReplaySettings.PlayoutServer[a] == channel) {
        return true;
      }
    }
  }
  return b.PreviewChannel == channel;
}

bool ChannelWantsSpeed(const WindowBindings& b, int channel) {
  if (b.ReplayWindowOpen && b.ReplayPlayChannel == channel) return true;
  return b.PackageProgramChannel[1] == channel || b.PackageProgramChannel[2] == channel;
}

}  // namespace serverlink
