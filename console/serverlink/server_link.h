#pragma once

// The console's link to its up to 32 video-server channels: every command is framed, waits in
// its channel's queue and leaves one at a time per server address, the channels of one server
// taking turns; an unanswered message is sent again up to four times 70 ms apart; a silent
// channel goes off line after 3 s and fails over to its other address and network card; idle
// channels in view are polled. Replies are checked against their channel's servers, matched
// with the message last sent and dispatched by reply code to the registered handlers.
//
// The object keeps no timers of its own: Pump() is the 1 ms round robin and Tick() runs every
// timer that is due by the clock. In the console a driver calls both from QTimers; tests call
// them after moving a ManualClock.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "console/serverlink/channel_command_queue.h"
#include "console/serverlink/channel_status_record.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/server_channel_message.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace serverlink {

inline constexpr std::int64_t kResendIntervalMs = 70;
inline constexpr int kResendCount = 4;
inline constexpr std::int64_t kWatchdogMs = 3000;
inline constexpr std::int64_t kFollowUpDelayMs = 50;

// Hands datagrams to the network. Returns false when the datagram could not be sent.
class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  virtual bool Send(int network_card, const QString& host, quint16 port,
                    const QByteArray& datagram) = 0;
};

// Where the link's activity-log lines go.
using LinkLog = std::function<void(const QString& line)>;

struct ChannelLinkState {
  std::int16_t Online = 0;
  QString ActiveAddress;
  std::int16_t ActiveNicCard = 0;
  std::int16_t SequenceDigit = 0;
  QByteArray LastSentCommand;
  std::int16_t PendingResends = 0;
  QByteArray LastInfoRequestId;
  QByteArray LastReplyHeader;
  QString CurrentTimecode;
  QString RemainingTime;
  std::int16_t EjectPending = 0;

  // The channel's audio mute as the console holds it: -1 while muted. The mute commands, the
  // output-gain replies and the automatic un-mute keep these together.
  std::int16_t ChannelMuted = 0;
  // The mute state last acted upon; a package item sends only a change against it.
  std::int16_t LastMuteState = 0;
  // The ID loaded when the channel was muted; empty while it is not.
  QByteArray MutedId;
  // Flips with every output-gain reply: the meters of a muted channel blink with it.
  std::int16_t MuteBlinkPhase = 0;
  // The gain data of the last output-gain reply that was not all zero, and the copy a mute keeps
  // to send back at the un-mute.
  QByteArray CurrentLevelBytes;
  QByteArray RestoreLevelBytes;

  // A pulse to master is wanted when the clip playing on the channel ends (set by the rundown's
  // automation tick), on GPI output EndPulseGpo (0..15).
  std::int16_t EndPulsePending = 0;
  std::int16_t EndPulseGpo = 0;
};

struct IdlePollState {
  double LastStamp = 0;
  double Delta = 0;
  double ElapsedLong = 0;
  double ElapsedAudioSlow = 0;
  double ElapsedIdCheck = 0;
  double ElapsedSpeed = 0;
  double ElapsedStatus = 0;
  double ElapsedTime = 0;
  double ElapsedAudioFast = 0;
  std::int16_t IdCheckCount = 0;
};

// What other parts of the console do when the link asks; all optional.
struct LinkHooks {
  // The end-of-clip timer of a channel fired (next switcher event, master pulse).
  std::function<void(int channel)> end_of_clip;
  // Start a phase of the catalogue load on a channel.
  std::function<void(int channel, int phase)> request_clip_catalogue;
};

// One accepted reply as the handlers see it. `payload` runs from the reply code on. For the
// replies whose text the server sends as UTF-16LE in Unicode mode, the decoded characters are in
// `text` and `payload` ends after the count byte (and, for the long-ID list pages, the 8-byte
// ID); the count byte counts the decoded characters.
struct ServerReply {
  QByteArray payload;
  QString text;
  bool decoded_text = false;
};

using ReplyHandler = std::function<void(int channel, const ServerReply& reply, int tag)>;

struct LinkCounters {
  std::int64_t datagrams_sent = 0;
  std::int64_t resends = 0;
  std::int64_t replies_accepted = 0;
  std::int64_t duplicates = 0;
  std::int64_t strays = 0;
  std::int64_t foreign_source = 0;  // not from one of the channel's servers
  std::int64_t malformed = 0;       // too short to name a channel
  std::int64_t unhandled = 0;       // accepted but no handler knows the code
  std::int64_t queue_overflows = 0;
};

class ServerLink {
 public:
  ServerLink(foundation::SettingsStore& settings, const platform::Clock& clock,
             ServerTransport& transport, WindowBindings& bindings, LinkLog log = {});

  // Start-up: the primary address and card of every channel become active and every channel's
  // watchdog starts, so a server that is down from the start is failed over too.
  void Start();

  // Queues a command (CMD1 CMD2 data) for the channel and serves the channel's queue. An empty
  // command only serves the queue, unless urgent (then a bare five-byte message is queued).
  // Urgent commands go in front of the waiting ones.
  void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent = false);
  // Two commands to the head of the channel's queue, `first` in front and `second` directly
  // behind it (a cue that must come before the urgent command it prepares).
  void SendChannelCommandPairAtHead(int channel, QByteArrayView first, int first_tag,
                                    QByteArrayView second, int second_tag);
  // The same for the long-ID commands whose text tail must keep its characters until sent:
  // `head` is CMD1 CMD2 and the data before the text, including the length byte.
  void SendChannelTextCommand(int channel, QByteArrayView head, const QString& text, int tag,
                              bool urgent = false);
  // Repeats a command on the channel's protect partner when the partner is usable; with
  // `check_id` only when both hold the same clip.
  void SendListChannelCommand(int channel, QByteArrayView command, int tag, bool check_id,
                              bool urgent = false);
  // Queues `command` for the channel 50 ms from now (a reply handler's follow-up).
  void SendDelayed(int channel, QByteArray command, int tag);

  // The 1 ms round robin: serves once every channel with commands waiting or a poll that may fall
  // due, the rotation starting one channel later each call. A tick with nothing to send reads
  // the views once and touches no queue.
  void Pump();
  // Runs every timer that is due: resends, watchdogs, delayed follow-ups, end-of-clip timers.
  void Tick();
  // The monotonic ms from which a Pump() or Tick() may next send or fire: now while a command
  // waits, else the earliest poll and timer. Before then the 1 ms round robin need not run.
  std::int64_t NextSendDueMs();
  // Ticks that ran no Pump() while nothing could be sent: the rotation moves on as if they had.
  void SkipTicks(std::int64_t ticks);
  // Called when a command is queued or a timer armed, so a driver that rests wakes for it.
  void SetWakeUp(std::function<void()> wake_up) { wake_up_ = std::move(wake_up); }

  // A datagram from the network. The channel is named by header byte 3; it is dropped unless its
  // source is one of that channel's server addresses (from any port).
  void OnDatagram(const QHostAddress& source, quint16 source_port, const QByteArray& datagram);
  // Reception of one datagram on a channel (after the source check).
  void ParseServerReply(int channel, const QByteArray& datagram);

  // Handlers by reply code (CMD1 << 8 | CMD2). An accepted reply with no handler is counted and
  // logged once per code.
  void SetReplyHandler(std::uint16_t code, ReplyHandler handler);

  // Arms (or disarms with interval < 0) the channel's end-of-clip timer.
  void ArmEndTimer(int channel, std::int64_t interval_ms);
  bool EndTimerArmed(int channel) const { return end_due_[Index(channel)] >= 0; }
  std::int64_t EndTimerInterval(int channel) const { return end_interval_[Index(channel)]; }

  LinkHooks& hooks() { return hooks_; }
  ChannelLinkState& Link(int channel) { return links_[Index(channel)]; }
  const ChannelLinkState& Link(int channel) const { return links_[Index(channel)]; }
  const ChannelCommandQueue& Queue(int channel) const { return queues_[Index(channel)]; }
  // The channel's last message waits for its reply: neither answered nor given up after its
  // resends.
  bool AwaitsReply(int channel) const { return resend_due_[Index(channel)] >= 0; }
  // Where a message went: its network card, server address and port.
  struct Destination {
    int network_card = 0;
    QString host;
    quint16 port = 0;
  };
  // Where the channel's last message went; its resends go there too, whatever address the
  // channel has failed over to since.
  const Destination& LastDestination(int channel) const {
    return last_destination_[Index(channel)];
  }
  // The idle polls the channel has sent (its resends aside).
  std::int64_t PollsSent(int channel) const { return polls_sent_[Index(channel)]; }
  ChannelStatusTable& Status() { return status_; }
  const IdlePollState& IdlePoll(int channel) const { return polls_[Index(channel)]; }
  // The poll clocks of the channel, for commands that make a poll due now or put it off.
  IdlePollState& IdlePoll(int channel) { return polls_[Index(channel)]; }
  ClipInfoRecord& LoadedClipInfo(int slot) { return loaded_clip_info_[static_cast<size_t>(slot)]; }
  QString& LoadedLongId(int channel) { return loaded_long_id_[Index(channel)]; }
  QByteArray& LoadedId(int channel) { return loaded_id_[Index(channel)]; }
  QString& RecordDuration(int slot) { return record_duration_[static_cast<size_t>(slot)]; }
  int CurrentChannel() const { return current_channel_; }
  void SetCurrentChannel(int channel) { current_channel_ = channel; }
  bool UnicodeMode() const;
  void SetUnicodeMode(bool on);
  const LinkCounters& Counters() const { return counters_; }
  const QByteArray& HeaderAddress() const { return header_address_; }
  foundation::SettingsStore& Settings() { return settings_; }
  const WindowBindings& Bindings() const { return bindings_; }
  const platform::Clock& Clock() const { return clock_; }
  void Log(const QString& line) const;

 private:
  static size_t Index(int channel) { return static_cast<size_t>(channel); }
  bool ValidChannel(int channel) const { return channel >= 1 && channel <= 32; }

  void QueueMessage(int channel, ServerChannelMessage message, bool urgent);
  void LogQueueOutcome(int channel, ChannelCommandQueue::Outcome outcome, const QByteArray& code,
                       const ServerChannelMessage& pushed_out);
  bool BuildMessage(int channel, int tag, ServerChannelMessage* message);
  // What the idle polls ask a channel: everything when a window shows it; its status and loaded
  // ID when it is only the protect partner of a shown channel; its status while its loop is
  // armed; otherwise nothing.
  enum class PollScope { kNone, kStatus, kStatusAndId, kAll };
  // Reads which channels the windows show; once per send pass, and for each command sent in
  // between.
  void RefreshViews();
  PollScope ScopeOf(int channel) const;
  // Some poll of a shown channel would fire at `now` (seconds since midnight).
  bool PollsMayBeDue(int channel, double now) const;
  // The time of one send pass.
  struct PassTime {
    double seconds_since_midnight = 0;
    std::int64_t monotonic_ms = 0;
  };
  // The channel's status poll is due and the channel has sent nothing for two status intervals:
  // it then takes turns at its server's address with the channels that have commands waiting.
  bool StatusPollOverdue(int channel, const PassTime& now) const;
  bool PartnerHoldsSameClip(int channel, int partner) const;
  void ServeChannel(int channel, int tag);
  // With `overdue_at` the status polls overdue then take turns with the waiting commands;
  // without it, as for a command just given, only waiting commands do.
  void ServeRefreshed(int channel, int tag, const std::optional<PassTime>& overdue_at);
  bool AddressBusy(int channel) const;
  // Another channel of the same server address wants a turn and has waited longer.
  bool OtherChannelsTurn(int channel, const std::optional<PassTime>& overdue_at) const;
  void SendMessage(int channel, const ServerChannelMessage& message, bool from_queue);
  // With `status_first` an overdue status poll goes before the polls the rules put ahead of it.
  void RunIdlePolls(int channel, int tag, bool status_first = false);
  double SecondsSinceMidnight();
  void KeepTime(IdlePollState& poll);
  void SendPoll(int channel, int tag, QByteArrayView command);
  void SendIdCheckPoll(int channel, int tag);
  void ResendTick(int channel, std::int64_t now);
  void WatchdogTick(int channel, std::int64_t now);
  void RestartResendTimer(int channel, std::int64_t now);
  void DecodeUnicodeText(ServerReply& reply, int tag) const;
  quint16 ServerPort(int channel) const;
  bool FromChannelServer(int channel, const QHostAddress& source) const;

  foundation::SettingsStore& settings_;
  const platform::Clock& clock_;
  ServerTransport& transport_;
  WindowBindings& bindings_;
  LinkLog log_;
  LinkHooks hooks_;
  QByteArray header_address_ = "1";

  std::array<ChannelLinkState, 33> links_{};
  std::array<ChannelCommandQueue, 33> queues_{};
  std::array<IdlePollState, 33> polls_{};
  ChannelStatusTable status_;
  std::array<ClipInfoRecord, kClipInfoSlots> loaded_clip_info_{};
  std::array<QString, 33> loaded_long_id_{};
  std::array<QByteArray, 33> loaded_id_{};
  std::array<QString, kClipInfoSlots> record_duration_{};

  // Timers as due times on the monotonic clock; -1 while stopped.
  std::array<std::int64_t, 33> resend_due_{};
  std::array<std::int64_t, 33> watchdog_due_{};
  std::array<std::int64_t, 33> delayed_due_{};
  std::array<QByteArray, 33> delayed_command_{};
  std::array<int, 33> delayed_tag_{};
  std::array<std::int64_t, 33> end_due_{};
  std::array<std::int64_t, 33> end_interval_{};
  // Where each channel's last message went, for its resends.
  std::array<Destination, 33> last_destination_{};

  ChannelSet in_view_;
  // Partners of shown channels that no window shows themselves.
  ChannelSet partners_polled_;

  std::array<std::int64_t, 33> polls_sent_{};
  // When each channel last sent (from the start for none yet).
  std::array<std::int64_t, 33> last_sent_ms_{};

  // When each channel last sent (a count of sends), so channels of one server take turns.
  std::array<std::uint64_t, 33> last_turn_{};
  std::uint64_t turn_counter_ = 0;
  int round_robin_channel_ = 0;
  int current_channel_ = 0;
  std::unordered_map<std::uint16_t, ReplyHandler> handlers_;
  std::unordered_map<std::uint16_t, bool> unhandled_logged_;
  LinkCounters counters_;
  std::function<void()> wake_up_;
  // Seconds since midnight come from the wall clock; its local midnight is cached.
  std::int64_t midnight_wall_ms_ = 0;
  std::int64_t next_midnight_wall_ms_ = -1;
  std::int64_t midnight_checked_at_ms_ = 0;
};

}  // namespace serverlink
