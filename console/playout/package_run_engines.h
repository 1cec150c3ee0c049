#pragma once

// The run engines of the two package lists: while a list is on line one of its two 10 ms
// engines plays it on the program server. The straight engine stacks every next item on the
// list's program channel so the server joins the clips itself; the mix engine plays the list on
// its own and the other list's program channel, cueing each mix item on the idle channel and
// starting it the mix frames before the current item ends, with a GPO pulse for the switcher.
// The engines keep no list data of their own: they read the lists and the status tables as the
// last reply left them and send only on state changes.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/playout/package_builder.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace serverlink {
class ChannelCommands;
class ServerLink;
}  // namespace serverlink

namespace playout {

struct PackageRunServices {
  PackageBuilder& engine;
  const foundation::SettingsStore& settings;
  serverlink::ServerLink& link;
  serverlink::ChannelCommands& commands;
  const platform::Clock& clock;
  // KnobDeviceKind := 1 and KnobDeviceNumber := channel: the knob drives the incoming channel.
  std::function<void(int channel)> point_knob;
};

inline constexpr std::int64_t kRunEngineIntervalMs = 10;

class PackageRunEngine : public PackageRunEngines {
 public:
  explicit PackageRunEngine(PackageRunServices services);

  void StartEngine(int list, bool mix) override;
  void StopEngine(int list, bool mix) override;

  // Runs every engine and GPO timer due on the clock.
  void Tick();
  std::int64_t NextDueMs() const;

  // One tick of the straight (timeOnLine) or mix (timeOnLineMix) engine of list 1 or 2.
  void TickStraight(int n);
  void TickMix(int n);

  bool Running(int list, bool mix) const;
  // True while the list's tick waits for the operator's answer to an on-air question.
  bool Held(int list) const { return held_.at(static_cast<std::size_t>(list)); }

 private:
  enum class Scan { kGoOn, kEnd };

  bool ChannelOk(int channel) const;
  int Partner(int channel) const;
  bool StackFull(int channel) const;
  bool StartPhase(int n, int ch);
  void Send(int channel, const QByteArray& command, bool urgent = false);
  void Mirror(int channel, const QByteArray& command, bool check);
  void Play(int x);
  void Speed(int x, int percent);
  void Follow(int x, int y);
  void StackClear(int x);
  void OutPreset(int x);
  void ItemSpeed(int x, const PackageItem& item);
  void Refresh(int n);
  // Straight engine step 6 and mix engine step 7: the stack is full, so the server should hold
  // the row stacked last.
  void CheckFullStack(int n, int channel, bool mix);
  void RunCue(int n, int channel, const PackageItem& item);
  // Row i goes on air on `channel` at its speed and audio; the row on air before is played.
  void GoOnAir(int n, int i, int channel);

  PackageRunServices s_;
  // Index 1, 2: the list's straight engine and mix engine.
  std::array<foundation::ClockTimer, 3> straight_{foundation::ClockTimer(kRunEngineIntervalMs),
                                                  foundation::ClockTimer(kRunEngineIntervalMs),
                                                  foundation::ClockTimer(kRunEngineIntervalMs)};
  std::array<foundation::ClockTimer, 3> mix_{foundation::ClockTimer(kRunEngineIntervalMs),
                                             foundation::ClockTimer(kRunEngineIntervalMs),
                                             foundation::ClockTimer(kRunEngineIntervalMs)};
  std::array<bool, 3> held_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace playout
