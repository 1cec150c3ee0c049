#include "console/serverlink/server_link.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "console/foundation/clock_timer.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace serverlink {

namespace {

constexpr int kMaxDecodedCount = 255;

// The idle polls' intervals in seconds, each poll sent once its accumulated time passes it.
constexpr double kPollLongS = 5.0;
constexpr double kPollAudioSlowS = 1.5;
constexpr double kPollIdCheckS = 0.9;
constexpr double kPollSpeedS = 0.5;
constexpr double kPollStatusS = 0.3;
constexpr double kPollTimeS = 0.4;
constexpr double kPollAudioFastS = 0.1;
// A status poll this late is owed a turn ahead of other channels' commands: a busy server
// otherwise answers only the channels with commands waiting, and a channel with nothing but
// polls due hears nothing until its watchdog takes it off line.
constexpr std::int64_t kStatusPollOverdueMs = 600;

QString LinkCodeText(QByteArrayView bytes) {
  QString out;
  for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 2); ++i) {
    if (i > 0) out += u' ';
    out += QStringLiteral("%1").arg(static_cast<std::uint8_t>(bytes[i]), 2, 16, QChar('0'));
  }
  return out.toUpper();
}

std::uint16_t CodeOf(QByteArrayView payload) {
  if (payload.size() < 2) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(payload[0]) << 8 |
                                    static_cast<std::uint8_t>(payload[1]));
}

bool IsDecodedIdTextTag(int tag) {
  if (tag >= 0 && tag <= 6) return true;
  switch (tag) {
    case 8:
    case 11:
    case 12:
    case 15:
    case 17:
    case 18:
    case 37:
    case 38:
    case 57:
    case 58:
    case 72:
    case 99:
      return true;
    default:
      break;
  }
  return (tag >= 21 && tag <= 23) || (tag >= 41 && tag <= 47) || (tag >= 61 && tag <= 67) ||
         (tag >= 91 && tag <= 97);
}

}  // namespace

ServerLink::ServerLink(foundation::SettingsStore& settings, const platform::Clock& clock,
                       ServerTransport& transport, WindowBindings& bindings, LinkLog log)
    : settings_(settings),
      clock_(clock),
      transport_(transport),
      bindings_(bindings),
      log_(std::move(log)) {
  resend_due_.fill(-1);
  watchdog_due_.fill(-1);
  delayed_due_.fill(-1);
  end_due_.fill(-1);
  end_interval_.fill(100);
}

void ServerLink::Log(const QString& line) const {
  if (log_) log_(line);
}

bool ServerLink::UnicodeMode() const { return settings_.UnicodeMode; }
void ServerLink::SetUnicodeMode(bool on) { settings_.UnicodeMode = on; }

void ServerLink::Start() {
  // The header's address must be one character: a longer text would shift every field of the
  // header and no reply would ever match.
  const QString address = settings_.ZyrkUdpAddress.trimmed();
  if (address.size() == 1 && address[0].unicode() <= 0xFF) {
    header_address_ = QByteArray(1, static_cast<char>(address[0].unicode()));
  } else {
    header_address_ = "1";
    Log(QStringLiteral("Zyrk_UDP_Address \"%1\" is not one character; \"1\" is used").arg(address));
  }
  const std::int64_t now = clock_.MonotonicMs();
  for (int c = 1; c <= 32; ++c) {
    const auto& s = settings_.ServerChannelSettings[Index(c)];
    links_[Index(c)].ActiveAddress = s.IpAddress;
    links_[Index(c)].ActiveNicCard = s.NicCard;
    watchdog_due_[Index(c)] = now + kWatchdogMs;
    last_sent_ms_[Index(c)] = now;
  }
}

bool ServerLink::BuildMessage(int channel, int tag, ServerChannelMessage* message) {
  const int server_byte = settings_.ServerChannelSettings[Index(channel)].ServerChannel - 1;
  if (tag < 0 || tag > 255 || server_byte < 0 || server_byte > 255) {
    Log(QStringLiteral("Server channel %1: command not sent (tag %2, server channel %3)")
            .arg(channel)
            .arg(tag)
            .arg(server_byte + 1));
    return false;
  }
  ChannelLinkState& link = links_[Index(channel)];
  link.SequenceDigit =
      static_cast<std::int16_t>(link.SequenceDigit + 1 > 9 ? 0 : link.SequenceDigit + 1);
  message->bytes = ChannelHeaderKey(header_address_, tag, channel, link.SequenceDigit);
  message->bytes.append(static_cast<char>(server_byte));
  return true;
}

void ServerLink::QueueMessage(int channel, ServerChannelMessage message, bool urgent) {
  ServerChannelMessage pushed_out;
  const QByteArray code = message.bytes.mid(5, 2);
  LogQueueOutcome(channel, queues_[Index(channel)].Add(std::move(message), urgent, &pushed_out),
                  code, pushed_out);
  if (wake_up_) wake_up_();
}

void ServerLink::LogQueueOutcome(int channel, ChannelCommandQueue::Outcome outcome,
                                 const QByteArray& code, const ServerChannelMessage& pushed_out) {
  switch (outcome) {
    case ChannelCommandQueue::Outcome::kQueued:
      break;
    case ChannelCommandQueue::Outcome::kDroppedNew:
      ++counters_.queue_overflows;
      Log(QStringLiteral("Server channel %1 queue full: command %2 dropped")
              .arg(channel)
              .arg(LinkCodeText(code)));
      break;
    case ChannelCommandQueue::Outcome::kQueuedPushedOut:
      ++counters_.queue_overflows;
      Log(QStringLiteral("Server channel %1 queue full: command %2 dropped for an urgent command")
              .arg(channel)
              .arg(LinkCodeText(pushed_out.bytes.mid(5, 2))));
      break;
  }
}

void ServerLink::SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) {
  if (!ValidChannel(channel)) return;
  if (urgent || !command.isEmpty()) {
    ServerChannelMessage message;
    if (BuildMessage(channel, tag, &message)) {
      message.bytes.append(command);
      QueueMessage(channel, std::move(message), urgent);
    }
  }
  ServeChannel(channel, tag);
}

void ServerLink::SendChannelCommandPairAtHead(int channel, QByteArrayView first, int first_tag,
                                              QByteArrayView second, int second_tag) {
  if (!ValidChannel(channel)) return;
  ServerChannelMessage head;
  ServerChannelMessage behind;
  if (!BuildMessage(channel, first_tag, &head)) return;
  head.bytes.append(first);
  if (!BuildMessage(channel, second_tag, &behind)) return;
  behind.bytes.append(second);
  QueueMessage(channel, std::move(head), true);
  ServerChannelMessage pushed_out;
  const QByteArray code = behind.bytes.mid(5, 2);
  LogQueueOutcome(channel, queues_[Index(channel)].AddBehindHead(std::move(behind), &pushed_out),
                  code, pushed_out);
  ServeChannel(channel, first_tag);
}

void ServerLink::SendChannelTextCommand(int channel, QByteArrayView head, const QString& text,
                                        int tag, bool urgent) {
  if (!ValidChannel(channel)) return;
  ServerChannelMessage message;
  if (BuildMessage(channel, tag, &message)) {
    message.bytes.append(head);
    message.tail = text;
    message.has_text_tail = true;
    QueueMessage(channel, std::move(message), urgent);
  }
  ServeChannel(channel, tag);
}

void ServerLink::SendListChannelCommand(int channel, QByteArrayView command, int tag, bool check_id,
                                        bool urgent) {
  if (!ValidChannel(channel)) return;
  const int partner = settings_.ServerChannelSettings[Index(channel)].ProtectChannel;
  if (!ValidChannel(partner)) return;
  if (settings_.ServerChannelSettings[Index(partner)].KeyLock) return;
  if (links_[Index(partner)].Online == 0) return;
  if (check_id && !PartnerHoldsSameClip(channel, partner)) return;
  SendChannelCommand(partner, command, tag, urgent);
}

bool ServerLink::PartnerHoldsSameClip(int channel, int partner) const {
  const QString& partner_long = loaded_long_id_[Index(partner)];
  const QString& own_long = loaded_long_id_[Index(channel)];
  const QString& conjoin = loaded_clip_info_[Index(channel)].ConjoinId;
  if (!partner_long.isEmpty() || !own_long.isEmpty()) {
    // A partner that has not reported its long ID yet holds nothing known.
    return !partner_long.isEmpty() && (partner_long == conjoin || partner_long == own_long);
  }
  // Short IDs: the servers report no long IDs, only the 8-character loaded ones, and two empty
  // long IDs say nothing about the clips.
  auto short_id = [](const QString& id) { return foundation::StripNulls(id); };
  const QString partner_id = short_id(platform::FromAnsi(loaded_id_[Index(partner)]));
  if (partner_id.isEmpty()) return false;
  return partner_id == short_id(platform::FromAnsi(loaded_id_[Index(channel)])) ||
         partner_id == short_id(conjoin);
}

void ServerLink::SendDelayed(int channel, QByteArray command, int tag) {
  if (!ValidChannel(channel)) return;
  delayed_command_[Index(channel)] = std::move(command);
  delayed_tag_[Index(channel)] = tag;
  delayed_due_[Index(channel)] = clock_.MonotonicMs() + kFollowUpDelayMs;
  if (wake_up_) wake_up_();
}

bool ServerLink::AddressBusy(int channel) const {
  const QString& address = links_[Index(channel)].ActiveAddress;
  for (int u = 1; u <= 32; ++u) {
    if (links_[Index(u)].PendingResends > 0 && links_[Index(u)].ActiveAddress == address) {
      return true;
    }
  }
  return false;
}

bool ServerLink::OtherChannelsTurn(int channel, const std::optional<PassTime>& overdue_at) const {
  // The address frees up between two round-robin passes, and the pass then starts at whatever
  // channel the rotation has reached: for most starting points that is the same lowest-numbered
  // channel of the server, which would run through its whole queue while the server's other
  // channels wait. So the channel that has waited longest since it last sent goes first.
  const QString& address = links_[Index(channel)].ActiveAddress;
  const std::uint64_t own_turn = last_turn_[Index(channel)];
  for (int u = 1; u <= 32; ++u) {
    if (u == channel || last_turn_[Index(u)] >= own_turn) continue;
    const bool wants = queues_[Index(u)].Count() > 0 ||
                       (overdue_at.has_value() && StatusPollOverdue(u, *overdue_at));
    if (wants && links_[Index(u)].ActiveAddress == address) return true;
  }
  return false;
}

void ServerLink::RefreshViews() {
  in_view_ = ChannelsInView(bindings_, settings_);
  partners_polled_.reset();
  for (int c = 1; c <= 32; ++c) {
    if (!in_view_.test(Index(c))) continue;
    const int partner = settings_.ServerChannelSettings[Index(c)].ProtectChannel;
    if (ValidChannel(partner) && !in_view_.test(Index(partner))) {
      partners_polled_.set(Index(partner));
    }
  }
}

ServerLink::PollScope ServerLink::ScopeOf(int channel) const {
  if (in_view_.test(Index(channel))) return PollScope::kAll;
  // A command mirrored to the partner only when it holds the channel's clip needs the partner's
  // loaded ID, though no window shows the partner.
  if (partners_polled_.test(Index(channel))) return PollScope::kStatusAndId;
  if (bindings_.ChannelLoop[Index(channel)] == -1) return PollScope::kStatus;
  return PollScope::kNone;
}

bool ServerLink::PollsMayBeDue(int channel, double now) const {
  const IdlePollState& poll = polls_[Index(channel)];
  // Past midnight (or with the clock set back) the time keeping restarts and every poll is due.
  if (static_cast<float>(poll.LastStamp) > static_cast<float>(now)) return true;
  const double delta = now - poll.LastStamp;
  // The speed poll's clock counts even when the poll is not wanted: it restarts when it passes.
  return poll.ElapsedLong + delta > kPollLongS || poll.ElapsedAudioSlow + delta > kPollAudioSlowS ||
         poll.ElapsedIdCheck + delta > kPollIdCheckS || poll.ElapsedSpeed + delta > kPollSpeedS ||
         poll.ElapsedStatus + delta > kPollStatusS || poll.ElapsedTime + delta > kPollTimeS ||
         poll.ElapsedAudioFast + delta > kPollAudioFastS;
}

bool ServerLink::StatusPollOverdue(int channel, const PassTime& now) const {
  if (ScopeOf(channel) == PollScope::kNone) return false;
  if (now.monotonic_ms - last_sent_ms_[Index(channel)] <= kStatusPollOverdueMs) return false;
  const IdlePollState& poll = polls_[Index(channel)];
  const double at = now.seconds_since_midnight;
  if (static_cast<float>(poll.LastStamp) > static_cast<float>(at)) return true;
  return poll.ElapsedStatus + (at - poll.LastStamp) > kPollStatusS;
}

void ServerLink::ServeChannel(int channel, int tag) {
  // A command just given goes out at once when its address is free, as it always has: the
  // overdue polls get their turns in the send pass.
  RefreshViews();
  ServeRefreshed(channel, tag, std::nullopt);
}

void ServerLink::ServeRefreshed(int channel, int tag, const std::optional<PassTime>& overdue_at) {
  ChannelCommandQueue& queue = queues_[Index(channel)];
  queue.Compact();
  if (links_[Index(channel)].ActiveAddress.isEmpty()) return;
  if (AddressBusy(channel)) return;
  if (OtherChannelsTurn(channel, overdue_at)) return;
  if (queue.HeadEmpty()) {
    // The turn an overdue status poll was given goes to that poll.
    RunIdlePolls(channel, tag, overdue_at.has_value() && StatusPollOverdue(channel, *overdue_at));
    return;
  }
  SendMessage(channel, queue.TakeHead(), true);
}

quint16 ServerLink::ServerPort(int channel) const {
  return settings_.ServerChannelSettings[Index(channel)].Port.value();
}

void ServerLink::SendMessage(int channel, const ServerChannelMessage& message, bool from_queue) {
  ChannelLinkState& link = links_[Index(channel)];
  const QByteArray wire = WireBytes(message, UnicodeMode());
  if (from_queue && wire.size() >= 7) {
    const int keep =
        MotionCommandLength(static_cast<std::uint8_t>(wire[5]), static_cast<std::uint8_t>(wire[6]));
    if (keep > 0) status_[channel].LastMotionCommand = wire.mid(5, keep);
  }
  Destination& dest = last_destination_[Index(channel)];
  dest = {link.ActiveNicCard, link.ActiveAddress, ServerPort(channel)};
  // A failed send is still recorded, so the resend timer tries again.
  if (dest.port != 0) transport_.Send(dest.network_card, dest.host, dest.port, wire);
  ++counters_.datagrams_sent;
  link.LastSentCommand = wire;
  link.PendingResends = kResendCount;
  last_turn_[Index(channel)] = ++turn_counter_;
  last_sent_ms_[Index(channel)] = clock_.MonotonicMs();
  resend_due_[Index(channel)] = clock_.MonotonicMs() + kResendIntervalMs;
}

double ServerLink::SecondsSinceMidnight() {
  const std::int64_t wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.WallClock().time_since_epoch())
          .count();
  if (wall_ms < midnight_wall_ms_ || wall_ms >= next_midnight_wall_ms_ ||
      wall_ms - midnight_checked_at_ms_ > 60000 || wall_ms < midnight_checked_at_ms_) {
    const QDate day = QDateTime::fromMSecsSinceEpoch(wall_ms).date();
    midnight_wall_ms_ = day.startOfDay().toMSecsSinceEpoch();
    next_midnight_wall_ms_ = day.addDays(1).startOfDay().toMSecsSinceEpoch();
    midnight_checked_at_ms_ = wall_ms;
  }
  return static_cast<double>(wall_ms - midnight_wall_ms_) / 1000.0;
}

void ServerLink::KeepTime(IdlePollState& poll) {
  const double now = SecondsSinceMidnight();
  if (static_cast<float>(poll.LastStamp) > static_cast<float>(now)) poll.LastStamp = 0;
  poll.Delta = now - poll.LastStamp;
  poll.LastStamp = now;
}

void ServerLink::SendPoll(int channel, int tag, QByteArrayView command) {
  ServerChannelMessage message;
  if (!BuildMessage(channel, tag, &message)) return;
  message.bytes.append(command);
  ++polls_sent_[Index(channel)];
  SendMessage(channel, message, false);
}

void ServerLink::SendIdCheckPoll(int channel, int tag) {
  IdlePollState& poll = polls_[Index(channel)];
  poll.ElapsedIdCheck = 0;
  if (++poll.IdCheckCount >= 3) {
    poll.IdCheckCount = 0;
    links_[Index(channel)].LastInfoRequestId.clear();
  }
  SendPoll(channel, tag, QByteArray("\xC0\x03", 2));
}

void ServerLink::RunIdlePolls(int channel, int tag, bool status_first) {
  IdlePollState& poll = polls_[Index(channel)];
  static const QByteArray kStatusPoll("\x61\x20\x0B", 3);
  const PollScope scope = ScopeOf(channel);
  if (scope == PollScope::kNone) return;
  if (scope != PollScope::kAll) {
    KeepTime(poll);
    poll.ElapsedStatus += poll.Delta;
    if (scope == PollScope::kStatusAndId && !status_first) {
      poll.ElapsedIdCheck += poll.Delta;
      if (poll.ElapsedIdCheck > kPollIdCheckS) {
        SendIdCheckPoll(channel, tag);
        return;
      }
    }
    if (poll.ElapsedStatus > kPollStatusS) {
      poll.ElapsedStatus = 0;
      SendPoll(channel, tag, kStatusPoll);
    }
    return;
  }
  KeepTime(poll);
  for (double* e :
       {&poll.ElapsedLong, &poll.ElapsedAudioSlow, &poll.ElapsedIdCheck, &poll.ElapsedSpeed,
        &poll.ElapsedStatus, &poll.ElapsedTime, &poll.ElapsedAudioFast}) {
    *e += poll.Delta;
  }
  const bool ee = status_[channel].EE == -1;
  if (status_first && poll.ElapsedStatus > kPollStatusS) {
    poll.ElapsedStatus = 0;
    SendPoll(channel, tag, kStatusPoll);
    return;
  }
  if (poll.ElapsedLong > kPollLongS) {
    poll.ElapsedLong = 0;
    SendPoll(channel, tag, QByteArray("\xC0\xC0", 2));
    return;
  }
  if (poll.ElapsedAudioSlow > kPollAudioSlowS) {
    poll.ElapsedAudioSlow = 0;
    SendPoll(channel, ee ? 2 : 3,
             ee ? QByteArray("\xC1\x51\x02", 3) : QByteArray("\xC1\x51\x03", 3));
    return;
  }
  if (poll.ElapsedIdCheck > kPollIdCheckS) {
    SendIdCheckPoll(channel, tag);
    return;
  }
  if (poll.ElapsedSpeed > kPollSpeedS) {
    poll.ElapsedSpeed = 0;
    if (ChannelWantsSpeed(bindings_, channel)) {
      SendPoll(channel, tag, QByteArray("\x60\x2E", 2));
      return;
    }
  }
  if (poll.ElapsedStatus > kPollStatusS) {
    poll.ElapsedStatus = 0;
    SendPoll(channel, tag, kStatusPoll);
    return;
  }
  if (poll.ElapsedTime > kPollTimeS) {
    poll.ElapsedTime = 0;
    SendPoll(channel, tag, QByteArray("\x61\x0C\x03", 3));
    return;
  }
  if (poll.ElapsedAudioFast > kPollAudioFastS) {
    poll.ElapsedAudioFast = 0;
    SendPoll(channel, ee ? 0 : 1,
             ee ? QByteArray("\xC1\x51\x00", 3) : QByteArray("\xC1\x51\x01", 3));
  }
}

void ServerLink::Pump() {
  round_robin_channel_ = round_robin_channel_ >= 32 ? 1 : round_robin_channel_ + 1;
  RefreshViews();
  const PassTime pass{SecondsSinceMidnight(), clock_.MonotonicMs()};
  const double now = pass.seconds_since_midnight;
  // Most ticks have nothing to send. A channel takes part in the pass only when it has commands
  // waiting or a poll that may fall due; a shown channel whose polls are not due would only keep
  // time, and the time it does not keep now is counted in its next Delta all the same. Channels
  // polled for their status alone keep time on every tick, as the poll rules count only that.
  std::array<int, 32> order{};
  std::array<bool, 33> wants{};
  std::size_t count = 0;
  for (int i = 0; i < 32; ++i) {
    const int c = (round_robin_channel_ - 1 + i) % 32 + 1;
    const bool waiting = queues_[Index(c)].Count() > 0;
    bool serve = waiting;
    switch (ScopeOf(c)) {
      case PollScope::kAll:
        serve = serve || PollsMayBeDue(c, now);
        break;
      case PollScope::kStatus:
      case PollScope::kStatusAndId:
        serve = true;
        break;
      case PollScope::kNone:
        break;
    }
    if (!serve) continue;
    wants[Index(c)] = waiting || StatusPollOverdue(c, pass);
    order[count++] = c;
  }
  if (count == 0) return;
  // A server that cannot answer every poll of its channels frees its address once per pass; a
  // pass in rotation order alone then gives it to the lowest-numbered channels with a poll due
  // nearly every time, and the server's last channels are never polled. So the pass goes in
  // order of waiting since each channel last sent, the rotation deciding between equals; the
  // operator's and the automation's waiting commands still go before any channel's polls, apart
  // from a status poll a whole interval late.
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](int a, int b) {
                     if (wants[Index(a)] != wants[Index(b)]) return wants[Index(a)];
                     return last_turn_[Index(a)] < last_turn_[Index(b)];
                   });
  for (std::size_t k = 0; k < count; ++k) ServeRefreshed(order[k], 0, pass);
}

void ServerLink::SkipTicks(std::int64_t ticks) {
  if (ticks <= 0) return;
  // 0 (no pass yet) starts the next pass at channel 1, as 32 does.
  const std::int64_t from = round_robin_channel_ == 0 ? 32 : round_robin_channel_;
  round_robin_channel_ = static_cast<int>((from - 1 + ticks % 32) % 32 + 1);
}

std::int64_t ServerLink::NextSendDueMs() {
  const std::int64_t now_ms = clock_.MonotonicMs();
  RefreshViews();
  const double now = SecondsSinceMidnight();
  std::int64_t due = -1;
  auto poll_due = [&](const IdlePollState& poll,
                      std::initializer_list<std::pair<double, double>> clocks) {
    if (static_cast<float>(poll.LastStamp) > static_cast<float>(now)) return now_ms;
    const double delta = now - poll.LastStamp;
    double left = kPollLongS;
    for (const auto& [elapsed, interval] : clocks)
      left = std::min(left, interval - elapsed - delta);
    // A poll goes once its clock has passed its interval. Rounded down: a pass that comes a
    // millisecond early finds nothing yet and the 1 ms round robin runs on until it does.
    return left <= 0 ? now_ms : now_ms + static_cast<std::int64_t>(left * 1000.0);
  };
  for (int c = 1; c <= 32; ++c) {
    const size_t i = Index(c);
    if (queues_[i].Count() > 0) return now_ms;
    const IdlePollState& poll = polls_[i];
    switch (ScopeOf(c)) {
      case PollScope::kAll:
        due =
            foundation::EarlierDue(due, poll_due(poll, {{poll.ElapsedLong, kPollLongS},
                                                        {poll.ElapsedAudioSlow, kPollAudioSlowS},
                                                        {poll.ElapsedIdCheck, kPollIdCheckS},
                                                        {poll.ElapsedSpeed, kPollSpeedS},
                                                        {poll.ElapsedStatus, kPollStatusS},
                                                        {poll.ElapsedTime, kPollTimeS},
                                                        {poll.ElapsedAudioFast, kPollAudioFastS}}));
        break;
      case PollScope::kStatusAndId:
        due = foundation::EarlierDue(due, poll_due(poll, {{poll.ElapsedStatus, kPollStatusS},
                                                          {poll.ElapsedIdCheck, kPollIdCheckS}}));
        break;
      case PollScope::kStatus:
        due = foundation::EarlierDue(due, poll_due(poll, {{poll.ElapsedStatus, kPollStatusS}}));
        break;
      case PollScope::kNone:
        break;
    }
    for (std::int64_t timer : {resend_due_[i], watchdog_due_[i], delayed_due_[i], end_due_[i]}) {
      due = foundation::EarlierDue(due, timer);
    }
  }
  return due;
}

void ServerLink::RestartResendTimer(int channel, std::int64_t now) {
  resend_due_[Index(channel)] = now + kResendIntervalMs;
}

void ServerLink::ResendTick(int channel, std::int64_t now) {
  ChannelLinkState& link = links_[Index(channel)];
  if (link.PendingResends == 0) {
    resend_due_[Index(channel)] = -1;
    return;
  }
  --link.PendingResends;
  const Destination& dest = last_destination_[Index(channel)];
  if (dest.port != 0)
    transport_.Send(dest.network_card, dest.host, dest.port, link.LastSentCommand);
  ++counters_.resends;
  ++counters_.datagrams_sent;
  const QString address = link.ActiveAddress.trimmed();
  for (int m = 1; m <= 32; ++m) {
    if (resend_due_[Index(m)] >= 0 && links_[Index(m)].ActiveAddress.trimmed() == address) {
      RestartResendTimer(m, now);
    }
  }
  RestartResendTimer(channel, now);
}

void ServerLink::WatchdogTick(int channel, std::int64_t now) {
  watchdog_due_[Index(channel)] = now + kWatchdogMs;
  ChannelLinkState& link = links_[Index(channel)];
  link.Online = 0;
  link.EjectPending = 0;
  if (current_channel_ == channel && !bindings_.StartupWindowOpen) current_channel_ = 0;
  const auto& s = settings_.ServerChannelSettings[Index(channel)];
  if (link.ActiveAddress == s.IpAddress) {
    if (!s.IpAddress2.isEmpty()) {
      link.ActiveAddress = s.IpAddress2;
      link.ActiveNicCard = s.NicCard2;
    }
  } else if (link.ActiveAddress == s.IpAddress2) {
    if (!s.IpAddress.isEmpty()) {
      link.ActiveAddress = s.IpAddress;
      link.ActiveNicCard = s.NicCard;
    }
  }
}

void ServerLink::ArmEndTimer(int channel, std::int64_t interval_ms) {
  if (!ValidChannel(channel)) return;
  if (interval_ms < 0) {
    end_due_[Index(channel)] = -1;
    return;
  }
  end_interval_[Index(channel)] = interval_ms;
  end_due_[Index(channel)] = clock_.MonotonicMs() + interval_ms;
  if (wake_up_) wake_up_();
}

void ServerLink::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int c = 1; c <= 32; ++c) {
    if (resend_due_[Index(c)] >= 0 && resend_due_[Index(c)] <= now) ResendTick(c, now);
  }
  for (int c = 1; c <= 32; ++c) {
    if (watchdog_due_[Index(c)] >= 0 && watchdog_due_[Index(c)] <= now) WatchdogTick(c, now);
  }
  for (int c = 1; c <= 32; ++c) {
    if (delayed_due_[Index(c)] >= 0 && delayed_due_[Index(c)] <= now) {
      delayed_due_[Index(c)] = -1;
      SendChannelCommand(c, delayed_command_[Index(c)], delayed_tag_[Index(c)], false);
    }
  }
  for (int c = 1; c <= 32; ++c) {
    if (end_due_[Index(c)] >= 0 && end_due_[Index(c)] <= now) {
      end_due_[Index(c)] = -1;
      if (hooks_.end_of_clip) hooks_.end_of_clip(c);
    }
  }
}

bool ServerLink::FromChannelServer(int channel, const QHostAddress& source) const {
  // Replies are known by the socket they arrive on and the server's address; a server may
  // answer from another port than the one it listens on.
  const auto& s = settings_.ServerChannelSettings[Index(channel)];
  for (const foundation::AddressText* text : {&s.IpAddress, &s.IpAddress2}) {
    const QHostAddress& address = text->value();
    if (!address.isNull() && address.isEqual(source, QHostAddress::ConvertV4MappedToIPv4)) {
      return true;
    }
  }
  return false;
}

void ServerLink::OnDatagram(const QHostAddress& source, quint16 source_port,
                            const QByteArray& datagram) {
  if (datagram.size() < 3) {
    ++counters_.malformed;
    return;
  }
  const int channel = static_cast<std::uint8_t>(datagram[2]);
  if (!ValidChannel(channel) || !FromChannelServer(channel, source)) {
    ++counters_.foreign_source;
    if (counters_.foreign_source == 1 || counters_.foreign_source % 1000 == 0) {
      Log(QStringLiteral("Server reply from %1:%2 for channel %3 dropped: not a server of the "
                         "channel (%4 so far)")
              .arg(source.toString())
              .arg(source_port)
              .arg(channel)
              .arg(counters_.foreign_source));
    }
    return;
  }
  ParseServerReply(channel, datagram);
}

void ServerLink::DecodeUnicodeText(ServerReply& reply, int tag) const {
  const std::uint16_t code = CodeOf(reply.payload);
  if (code == 0xDFC3 && IsDecodedIdTextTag(tag)) {
    QString text = platform::FromUtf16Le(reply.payload.mid(3));
    // A text too long for the count byte is still decoded; it is cut so the count stays true.
    if (text.size() > kMaxDecodedCount) text.truncate(kMaxDecodedCount);
    reply.payload = reply.payload.left(2);
    reply.payload.append(static_cast<char>(text.size()));
    reply.text = std::move(text);
    reply.decoded_text = true;
  } else if ((code == 0xDF4C || code == 0xDF4D) && tag >= 21 && tag <= 23) {
    QString text = platform::FromUtf16Le(reply.payload.mid(11));
    if (text.size() > kMaxDecodedCount - 8) text.truncate(kMaxDecodedCount - 8);
    QByteArray id = reply.payload.mid(3, 8);
    reply.payload = reply.payload.left(2);
    reply.payload.append(static_cast<char>(text.size() + 8));
    reply.payload.append(id);
    reply.text = std::move(text);
    reply.decoded_text = true;
  }
}

void ServerLink::ParseServerReply(int channel, const QByteArray& datagram) {
  if (!ValidChannel(channel)) return;
  ChannelLinkState& link = links_[Index(channel)];
  const std::int64_t now = clock_.MonotonicMs();
  const QByteArray key = datagram.left(4);
  const int tag = datagram.size() >= 2 ? static_cast<std::uint8_t>(datagram[1]) : 0;

  if (!datagram.isEmpty()) {
    watchdog_due_[Index(channel)] = now + kWatchdogMs;
    if (link.Online == 0) SendChannelCommand(channel, QByteArray("\xC0\xC2", 2), 1);
    link.Online = -1;
  }

  if (link.LastReplyHeader == key) {
    ++counters_.duplicates;
    if (resend_due_[Index(channel)] >= 0) RestartResendTimer(channel, now);
    return;
  }
  if (link.LastSentCommand.left(4) != key) {
    ++counters_.strays;
    if (resend_due_[Index(channel)] >= 0) RestartResendTimer(channel, now);
    return;
  }
  link.PendingResends = 0;
  resend_due_[Index(channel)] = -1;
  link.LastReplyHeader = key;
  ++counters_.replies_accepted;

  if (current_channel_ == 0) {
    current_channel_ = channel;
    if (bindings_.StartupWindowOpen && hooks_.request_clip_catalogue) {
      hooks_.request_clip_catalogue(channel, 1);
    }
  }

  ServerReply reply;
  reply.payload = datagram.mid(5);
  if (UnicodeMode()) DecodeUnicodeText(reply, tag);

  const std::uint16_t code = CodeOf(reply.payload);
  const auto it = reply.payload.size() >= 2 ? handlers_.find(code) : handlers_.end();
  if (it == handlers_.end()) {
    ++counters_.unhandled;
    if (!unhandled_logged_[code]) {
      unhandled_logged_[code] = true;
      Log(QStringLiteral("Server reply %1 on channel %2 not handled")
              .arg(LinkCodeText(reply.payload))
              .arg(channel));
    }
    return;
  }
  it->second(channel, reply, tag);
}

void ServerLink::SetReplyHandler(std::uint16_t code, ReplyHandler handler) {
  handlers_[code] = std::move(handler);
}

}  // namespace serverlink
