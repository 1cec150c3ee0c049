#pragma once

// The package builder's "Replay Banks" tab without its widgets or the replay module's types: the
// choice of whose banks are shown (this console or peer 1..4) with the grids' places kept per
// source and bank, Connect, the cue and the cue-and-play of the selected clip angle on the
// current list's program channel, the fast sub-clip, the clip grid's tool tip and the typing
// timer of the sub-clip boxes. The banks, their grids and the peer links are reached through
// PackageReplayBanks; what the tab shows goes to PackageReplayTabView.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/playout/package_builder.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace serverlink {
class ServerLink;
struct IdFlowState;
}  // namespace serverlink
namespace station {
class OperatorDialogs;
}

namespace playout {

inline constexpr int kReplaySourceCount = 6;  // 0 this console, 1..4 peers (5 kept unused)
inline constexpr int kReplayGridRows = 100;   // title row and rows 1..99

// One clip angle as the tab reads it.
struct PackageReplayAngle {
  QString short_id;
  QString long_id;
  QString mark_in;
  QString mark_out;
  QString description;
  QString agency;
  std::array<QString, 5> user_fields;  // 1..4
  QString saved_at;
};

// A grid's top row, current row and current column.
struct PackageReplayPlace {
  int top = 1;
  int row = 1;
  int column = 1;
  bool operator==(const PackageReplayPlace&) const = default;
};

// What the tab reads and asks of the replay banks, their grids and the peer links.
class PackageReplayBanks {
 public:
  virtual ~PackageReplayBanks() = default;
  // Angle 1..4 of a clip of a bank of console `source`; nothing outside the table.
  virtual std::optional<PackageReplayAngle> Angle(int source, int bank, int clip,
                                                  int angle) const = 0;
  // SetUpBankGrids with both grids.
  virtual void SetUpBankGrids() = 0;
  // FillBankGrid: the bank names of `source`, `bank` selected and its clips shown.
  virtual void FillBankGrid(int source, int bank) = 0;
  // FillClipGrid, all rows.
  virtual void FillClipGrid(int source, int bank) = 0;
  // The sub-clip boxes from the selected clip angle.
  virtual void BuildReplaySubClipId() = 0;
  virtual PackageReplayPlace BankPlace() const = 0;
  virtual void SetBankPlace(const PackageReplayPlace& place) = 0;
  virtual PackageReplayPlace ClipPlace() const = 0;
  virtual void SetClipPlace(const PackageReplayPlace& place) = 0;
  // ClearConsoleBanks of peer n and the reset of its link (which then reconnects).
  virtual void ClearAndResetPeer(int peer) = 0;
};

// The sub-clip boxes as the operator left them.
struct PackageSubClipBoxes {
  QString sub_id;
  QString description;
  QString agency;
  std::array<QString, 5> fields;  // 1..4
};

// What the tab shows; picture numbers index the main window's image lists.
class PackageReplayTabView {
 public:
  virtual ~PackageReplayTabView() = default;
  // imgPlButChange 0..4.
  virtual void ShowSourcePictures(const std::array<int, 5>& pictures) = 0;
  virtual void ShowConnect(bool visible) = 0;
  // imgBankCue (1) or (2).
  virtual void ShowCuePicture(int button, int picture) = 0;
  virtual void ShowSubClipPicture(int picture) = 0;
  // The panel's mark labels lblMarkIn (1) and lblMarkOut (1), their captions red.
  virtual void ShowCuedMarks(const QString& in, const QString& out) = 0;
  // btPlay (1) of the panel.
  virtual void ShowPlayPicture(int picture) = 0;
  virtual void FocusClipGrid() = 0;
  virtual PackageSubClipBoxes SubClipBoxes() const = 0;
};

struct PackageReplayServices {
  PackageBuilder& engine;
  const foundation::SettingsStore& settings;
  const platform::Clock& clock;
  serverlink::ServerLink& link;
  serverlink::IdFlowState& flows;
  station::OperatorDialogs& dialogs;
  // CheckPrivilege at Operator level, showing its own refusal.
  std::function<bool()> check_privilege;
  std::function<bool()> long_id_mode;
  // A line of the media list's log on a channel.
  std::function<void(int channel, const QString& text)> log;
};

namespace replay_tab_text {
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kEnterId = QStringLiteral("Please enter a valid ID!");
inline const QString kSameAsParent =
    QStringLiteral("ID name cannot be the same as the parent.  Please enter a different name.");
inline const QString kNotConfiguredTitle = QStringLiteral("Error.  IP address not valid!");
inline const QString kNotConfigured = QStringLiteral(
    "This Vortan remote has not been configured correctly.  Please check your settings.");
inline const QString kConnectTitle = QStringLiteral("Connect / Reconnect ?");
inline const QString kSubClipBusy = QStringLiteral(
    "A sub clip is still being made.  Please wait until it is finished and try again.");
}  // namespace replay_tab_text

// Picture numbers of the image lists.
inline constexpr int kCuePicture = 11;
inline constexpr int kCuePressedPicture = 12;
inline constexpr int kCuePlayPicture = 13;
inline constexpr int kCuePlayPressedPicture = 14;
inline constexpr int kSubClipPicture = 9;
inline constexpr int kSubClipPressedPicture = 10;
inline constexpr int kPanelPlayPicture = 33;

// The source buttons' pictures when `chosen` is shown.
std::array<int, 5> ReplaySourcePictures(int chosen);
// The clip grid's tool tip of an angle; empty when its four texts are.
QString ReplayAngleToolTip(const std::optional<PackageReplayAngle>& angle);

class PackageReplayTab {
 public:
  PackageReplayTab(PackageReplayServices services, PackageReplayBanks& banks,
                   PackageReplayTabView& view);

  int source() const { return source_; }
  // ChooseReplaySource.
  void ChooseReplaySource(int n);
  // ConnectReplayPeer.
  void ConnectReplayPeer();
  // The bank grid's row or column changed (the grids already hold the new cell).
  void BankChanged();
  // The clip grid's row or column changed.
  void ClipChanged();
  // The tool tip over clip row `row`, angle `column` of the selected bank.
  QString ClipToolTip(int row, int column) const;
  // The selected clip angle for modes 11 and 12 of the marks.
  std::optional<PackageReplayClip> SelectedClip() const;
  // CueReplayClip: k = 1 cue, 2 cue and play.
  void CueReplayClip(int k);
  // MakeFastSubClip.
  void MakeFastSubClip();
  // The sub-clip boxes: focus gained or a keystroke restart the typing timer; focus lost stops it.
  void SubClipBoxTouched();
  void SubClipBoxLeft();
  bool typing() const { return type_.Enabled(); }
  bool play_pending() const { return play_.Enabled(); }
  int bank_play_channel() const { return bank_play_channel_; }

  // The timers on the clock: timePlay, timeType and the pressed pictures' return.
  void Tick();
  std::int64_t NextDueMs() const;
  // Heard when a timer started, so the driver re-arms.
  std::function<void()> timers_changed;

  // The places kept for source s (0..5) and bank row b (0..99).
  const PackageReplayPlace& bank_place(int s) const {
    return bank_places_[static_cast<std::size_t>(s)];
  }
  const PackageReplayPlace& clip_place(int s, int b) const {
    return clip_places_[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)];
  }

 private:
  std::optional<PackageReplayAngle> SelectedAngle() const;
  void PlayCuedReplayClip();
  void RestoreClipPlace();
  void StoreClipPlace();
  bool Privilege() const;
  bool ChannelUsable(int ch) const;
  void Warn(const QString& title, const QString& text);
  void Started();

  PackageReplayServices s_;
  PackageReplayBanks& banks_;
  PackageReplayTabView& view_;
  int source_ = 0;
  std::array<PackageReplayPlace, kReplaySourceCount> bank_places_{};
  std::array<std::array<PackageReplayPlace, kReplayGridRows>, kReplaySourceCount> clip_places_{};
  int bank_play_channel_ = 0;
  std::int64_t play_since_ms_ = 0;
  foundation::ClockTimer play_{500};
  foundation::ClockTimer type_{5000};
  foundation::ClockTimer but_{200};
  foundation::ClockTimer sub_{250};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace playout
