#pragma once

// Which windows show which server channel, and the one seam through which the link writes into
// them. The windows own their bindings: each sets its channel when it opens or its channel
// choice changes and clears it (0) when it closes, so only open windows are ever written to.

#include <QByteArray>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace foundation {
struct SettingsStore;
}

namespace serverlink {

struct WindowBindings {
  std::array<std::int16_t, 9> ServerWindowChannel{};    // server channel windows 1..8
  std::array<std::int16_t, 9> SegmentWindowChannel{};   // segment windows 1..8
  std::array<std::int16_t, 5> FastMarkRecordChannel{};  // fast-mark tools 1..4
  std::array<std::int16_t, 5> FastMarkPlayChannel{};
  std::array<std::array<std::int16_t, 5>, 5> RundownPanelChannel{};  // [playlist][panel]
  std::array<std::int16_t, 9> MediaListPanelChannel{};               // panels 1..8
  bool PackageWindowOpen = false;
  std::int16_t PackageProgramList = 1;  // 1..2
  std::array<std::int16_t, 3> PackageProgramChannel{};
  bool ShotBoxWindowOpen = false;
  std::int16_t ShotBoxProgramSelect = 1;  // 1..4
  std::array<std::int16_t, 5> ShotBoxProgramChannel{};
  bool ReplayWindowOpen = false;
  std::int16_t ReplayPlayChannel = 0;
  std::int16_t PreviewChannel = 0;
  // Channels whose loop function a window armed (-1); polled for status even when not shown.
  std::array<std::int16_t, 33> ChannelLoop{};
  // The ID that was loaded when the loop was armed; another ID disarms it.
  std::array<QByteArray, 33> LoopId{};
  // Per server window: 1 while its four faders show audio channels 1..4, otherwise 5..8.
  std::array<std::int16_t, 9> ServerWindowFaderPage{1, 1, 1, 1, 1, 1, 1, 1, 1};
  bool StartupWindowOpen = false;
  bool HdSpaceWindowOpen = false;
  std::int16_t HdSpaceChannel = 0;
  // The channel each digitise window 1..8 records into while its run is active (0 otherwise):
  // the run reads the channel's status, so the idle polls must keep it current.
  std::array<std::int16_t, 9> DigitiseRunChannel{};
};

enum class ViewKind {
  kServerWindow,    // index: window 1..8
  kSegmentWindow,   // index: window 1..8
  kFastMarkRecord,  // index: tool 1..4
  kFastMarkPlay,    // index: tool 1..4
  kRundownPanel,    // index: playlist 1..4, panel: 1..4
  kMediaListPanel,  // index: panel 1..8
  kPackage,         // index 1
  kShotBox,         // index 1
  kReplayPlay,      // index 1
  kReplayIngest,    // index: angle 1..4
  kPreview,         // index 1
};

struct ViewRef {
  ViewKind kind = ViewKind::kServerWindow;
  int index = 1;
  int panel = 0;
  friend bool operator==(const ViewRef&, const ViewRef&) = default;
};

// Every open view of `channel`, in the fixed order the replies update them: server windows
// 1..8 each followed by the segment window of the same number, fast-mark tools 1..4 (record
// side, then play side), rundown panels, media list panels, the package builder, the shot box,
// the replay module (play side, then the ingest angles) and the preview panel.
std::vector<ViewRef> ViewsShowingChannel(const WindowBindings& bindings,
                                         const foundation::SettingsStore& settings, int channel);

// Channels 1..32 as a set, bit c for channel c.
using ChannelSet = std::bitset<33>;

// True when a window shows the channel, or shows a channel whose protect partner it is; the
// idle polls ask only such channels for more than their status.
bool ChannelInView(const WindowBindings& bindings, const foundation::SettingsStore& settings,
                   int channel);
// Every channel ChannelInView holds for, from one pass over the bindings.
ChannelSet ChannelsInView(const WindowBindings& bindings,
                          const foundation::SettingsStore& settings);

// True when the speed poll is wanted: the replay module plays on the channel, or a package list
// runs on it.
bool ChannelWantsSpeed(const WindowBindings& bindings, int channel);

}  // namespace serverlink
