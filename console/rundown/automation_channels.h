#pragma once

// What the rundown automation reads of the server channels, the few values it keeps beside
// them, and how it sends them commands. The server link implements both (LinkAutomationChannels);
// tests hand in a fake that records every command.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace rundown {

class AutomationChannels {
 public:
  virtual ~AutomationChannels() = default;

  // The ID loaded on the channel as the server last reported it (8 characters, NUL-padded);
  // empty when none.
  virtual QString LoadedId(int channel) const = 0;
  // The play, record and stacked-clip bits of the channel's last status reply.
  virtual bool Playing(int channel) const = 0;
  virtual bool Recording(int channel) const = 0;
  virtual bool Stacked(int channel) const = 0;
  // The channel's current time code, the end of its loaded clip and the time left in it.
  virtual QString CurrentTimecode(int channel) const = 0;
  virtual QString LoadedEom(int channel) const = 0;
  virtual QString Remaining(int channel) const = 0;
  // The start of the loaded clip, and the length of a recording under way (empty or
  // "00:00:00;00" when none).
  virtual QString LoadedSom(int channel) const = 0;
  virtual QString RecordDuration(int channel) const = 0;
  virtual bool Online(int channel) const = 0;
  virtual bool EjectPending(int channel) const = 0;
  virtual bool KeyLocked(int channel) const = 0;
  // The protect partner (second device) of the channel; 0 for none.
  virtual int ProtectChannel(int channel) const = 0;

  // The clip the automation last asked the server to stack on the channel, and when (seconds
  // since midnight): only the automation reads and writes them.
  virtual QString StackRequestId(int channel) const = 0;
  virtual float StackRequestTime(int channel) const = 0;
  virtual void SetStackRequest(int channel, const QString& id) = 0;
  virtual void SetStackRequestTime(int channel, float seconds) = 0;

  // Loop playback armed on the channel; a stacked clip disarms it.
  virtual bool LoopArmed(int channel) const = 0;
  virtual void DisarmLoop(int channel) = 0;

  // The master pulse the channel's end-of-clip timer fires: armed with GPO output 0..15, or not.
  virtual void ArmEndPulse(int channel, int gpo) = 0;
  virtual void DisarmEndPulse(int channel) = 0;

  // The ID sent to the channel with the load command: the ID the channel is now loading, which
  // the replies to the load continue with.
  virtual void SetCueId(int channel, const QByteArray& id) = 0;
  // Forgets for which loaded ID the clip information was last asked, so that the next report
  // of the loaded ID asks again.
  virtual void ForgetClipInfoRequest(int channel) = 0;

  // What the panels' transport reads and writes besides.
  // The stop bit of the channel's last status, and bit 0 of its status data byte 3 (a play
  // sent while it is set also needs C0 02).
  virtual bool Stopped(int channel) const = 0;
  virtual bool StatusByte3Bit0(int channel) const = 0;
  virtual QString LoadedDuration(int channel) const = 0;
  // An eject went out: the channel is awaited empty and its idle poll starts counting anew.
  virtual void MarkEjectPending(int channel) = 0;
  // Loop playback armed for the ID loaded now.
  virtual void ArmLoop(int channel) = 0;
  // The speed bytes of a percentage, which is kept as the channel's speed.
  virtual QByteArray SpeedPercentToSpeedBytes(int percent, int channel) = 0;
};

class ChannelCommandSender {
 public:
  virtual ~ChannelCommandSender() = default;
  // Queues the command for the channel (ahead of the waiting ones when urgent).
  virtual void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) = 0;
  // Repeats the command on the channel's protect partner when the partner can take it; with
  // `check_id` only when the partner holds the same clip.
  virtual void SendListChannelCommand(int channel, QByteArrayView command, int tag, bool check_id,
                                      bool urgent) = 0;
};

}  // namespace rundown
