#pragma once

// The server link as the rundown automation sees it: the loaded IDs, status bits, time codes and
// link state of channels 1..32, the stack request kept in each channel's status record, the loop
// and master-pulse flags, the key locks and partners of the settings, and the link's two send
// operations. Channel 0 and channels past 32 read as empty and take nothing.

#include <QByteArray>

#include "console/rundown/automation_channels.h"

namespace foundation {
struct SettingsStore;
}
namespace serverlink {
class ServerLink;
struct WindowBindings;
struct ChannelLoadFlows;
}  // namespace serverlink

namespace rundown {

class LinkAutomationChannels final : public AutomationChannels, public ChannelCommandSender {
 public:
  // `loads` holds the ID each channel is loading, which the reply flows continue the load with;
  // without it (a console without the ID flows) the cue's ID is kept nowhere.
  LinkAutomationChannels(serverlink::ServerLink& link, serverlink::WindowBindings& bindings,
                         const foundation::SettingsStore& settings,
                         serverlink::ChannelLoadFlows* loads);

  QString LoadedId(int channel) const override;
  bool Playing(int channel) const override;
  bool Recording(int channel) const override;
  bool Stacked(int channel) const override;
  QString CurrentTimecode(int channel) const override;
  QString LoadedEom(int channel) const override;
  QString Remaining(int channel) const override;
  QString LoadedSom(int channel) const override;
  QString RecordDuration(int channel) const override;
  bool Online(int channel) const override;
  bool EjectPending(int channel) const override;
  bool KeyLocked(int channel) const override;
  int ProtectChannel(int channel) const override;
  QString StackRequestId(int channel) const override;
  float StackRequestTime(int channel) const override;
  void SetStackRequest(int channel, const QString& id) override;
  void SetStackRequestTime(int channel, float seconds) override;
  bool LoopArmed(int channel) const override;
  void DisarmLoop(int channel) override;
  void ArmEndPulse(int channel, int gpo) override;
  void DisarmEndPulse(int channel) override;
  void SetCueId(int channel, const QByteArray& id) override;
  void ForgetClipInfoRequest(int channel) override;
  bool Stopped(int channel) const override;
  bool StatusByte3Bit0(int channel) const override;
  QString LoadedDuration(int channel) const override;
  void MarkEjectPending(int channel) override;
  void ArmLoop(int channel) override;
  QByteArray SpeedPercentToSpeedBytes(int percent, int channel) override;

  void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) override;
  void SendListChannelCommand(int channel, QByteArrayView command, int tag, bool check_id,
                              bool urgent) override;

 private:
  static bool Valid(int channel) { return channel >= 1 && channel <= 32; }

  serverlink::ServerLink& link_;
  serverlink::WindowBindings& bindings_;
  const foundation::SettingsStore& settings_;
  serverlink::ChannelLoadFlows* loads_;
};

}  // namespace rundown
