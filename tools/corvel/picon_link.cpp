/*
 * Carries on the conversation with the video server from two sides: Tick runs the timers that are
 * due, and OnDatagram takes in the replies. Requests go through SendPiconServerCommand into the
 * queue, and Pump sends the head when nothing is outstanding. A reply that repeats the first four
 * bytes of the last message frees the link, and HandleReply then queues the next request, so a
 * list is walked one reply at a time. list_mode_ decides what an entry leads to, while request_
 * carries the clip's ID and length between replies until the picon pass runs.
 */
#include "tools/corvel/picon_link.h"

#include "console/serverlink/server_channel_message.h"
#include "platform/clock.h"

namespace corvel {
namespace {

using serverlink::ServerCommand;
using Code = serverlink::ServerCommandCode;

constexpr int kLink = 1;
// HeaderAddress: the address text at the head of every message.
constexpr char kHeaderAddress[] = "P";

// Reply codes, first byte high.
constexpr std::uint16_t kFirstEntry = 0xD84C;
constexpr std::uint16_t kNextEntry = 0xD84D;
constexpr std::uint16_t kListEmpty = 0xD04C;
constexpr std::uint16_t kListEnd = 0xD04D;
constexpr std::uint16_t kClipInformation = 0xDF5F;
constexpr std::uint16_t kIdFlags = 0xD284;
constexpr std::uint16_t kNoFlags = 0xD084;
constexpr std::uint16_t kNoData = 0xD000;

// Goes through an unsigned type because a signed char would turn 0xD8 into -40 and spoil the
// shifts and comparisons. The index is not checked here; callers test the size first.
std::uint8_t Byte(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// An empty slot counts as blank too, since the loop finds nothing in it; Pump relies on that to
// skip free slots.
bool IsBlank(const QByteArray& slot) {
  for (char c : slot) {
    if (c != ' ') return false;
  }
  return true;
}

QByteArray ListRequest(PiconListMode mode) {
  return ServerCommand(Code::kFirstListPage, QByteArray(1, static_cast<char>(mode)));
}

}  // namespace

bool IsPiconFormat(const QByteArray& clip_information) {
  if (clip_information.size() < 9) return false;
  int code = Byte(clip_information, 8);
  // 16 is taken off once only: 18 is judged as 2 and gets picons, 31 as 15 and does not. Codes
  // from 32 on are still at least 16 afterwards, which the last condition accepts.
  if (code >= 16) code -= 16;
  return (code >= 2 && code <= 6) || (code >= 9 && code <= 14) || code >= 16;
}

double ReadClipLength(const QByteArray& clip_information) {
  if (clip_information.size() < 19) return 0;
  // Bytes 56 34 12 give 0x123456. The largest value, 0xFFFFFF, fits an int and is exact as a
  // double.
  return Byte(clip_information, 16) | Byte(clip_information, 17) << 8 |
         Byte(clip_information, 18) << 16;
}

bool IsIdFlagSet(const QByteArray& flags) { return !flags.isEmpty() && (Byte(flags, 0) & 0x08); }

// Keeps references to the state, pass, transport and clock, so all four must outlive the link.
PiconLink::PiconLink(PiconToolState& state, PiconPass& pass, PiconTransport& transport,
                     const platform::Clock& clock, quint16 server_port)
    : state_(state), pass_(pass), transport_(transport), clock_(clock), server_port_(server_port) {}

std::int64_t PiconLink::Now() const { return clock_.MonotonicMs(); }

void PiconLink::Start() {
  const std::int64_t now = Now();
  // Only three of the five timers start here. The resend timer starts with the first message sent,
  // and the list check with the replies to a list request.
  start_.Start(now);
  pump_.Start(now);
  watchdog_.Start(now);
}

bool PiconLink::HasWork() const {
  if (pending_resends_ >= 1) return false;
  for (const QByteArray& slot : queue_) {
    if (!slot.isEmpty()) return true;
  }
  return false;
}

std::int64_t PiconLink::NextDueMs() const {
  std::int64_t due = foundation::EarlierDue(start_.DueMs(), resend_.DueMs());
  due = foundation::EarlierDue(due, watchdog_.DueMs());
  due = foundation::EarlierDue(due, list_check_.DueMs());
  // The pump runs every millisecond; it only matters while a message waits to leave.
  if (HasWork()) due = foundation::EarlierDue(due, pump_.DueMs());
  return due;
}

// Repeating timers are restarted before their handler runs, so that a handler can stop its own
// timer, as Resend does. The pump comes before the resend: after the last resend at 80 ms, the
// next message leaves at 81 ms and not in the same tick.
void PiconLink::Tick() {
  const std::int64_t now = Now();
  if (start_.Due(now)) StartConversation();
  if (pump_.Due(now)) {
    pump_.Start(now);
    Pump();
  }
  if (resend_.Due(now)) {
    resend_.Start(now);
    Resend();
  }
  if (watchdog_.Due(now)) {
    watchdog_.Start(now);
    WatchdogExpired();
  }
  if (list_check_.Due(now)) {
    list_check_.Start(now);
    CheckNextList();
  }
}

QByteArray PiconLink::BuildPiconHeader(int tag) {
  ++sequence_;
  // Counts 1 to 9, then 0. The digit is used up when a message is queued, so one that is later
  // replaced in the overflow slot leaves a gap.
  if (sequence_ > 9) sequence_ = 0;
  return serverlink::ChannelHeaderKey(kHeaderAddress, tag, kLink, sequence_);
}

void PiconLink::SendPiconServerCommand(const QByteArray& command, int tag) {
  if (!command.isEmpty()) {
    // The zero byte is the server channel; it is built by count because a string literal would end
    // at it. The command thus starts at byte 5.
    const QByteArray message = BuildPiconHeader(tag) + QByteArray(1, '\0') + command;
    int slot = kQueueSlots - 1;  // the overflow slot, when 1..18 are all taken
    for (int k = 1; k < kQueueSlots - 1; ++k) {
      if (queue_[static_cast<size_t>(k)].isEmpty()) {
        slot = k;
        break;
      }
    }
    queue_[static_cast<size_t>(slot)] = message;
  }
  Pump();
}

void PiconLink::Pump() {
  // Closes up the queue even while a message is outstanding, so slot 0 holds the next one ready.
  // The limit on moves ends the loop when every slot is blank.
  for (int moves = 0; moves < kQueueSlots - 1 && IsBlank(queue_[0]); ++moves) {
    for (size_t k = 0; k + 1 < queue_.size(); ++k) queue_[k] = queue_[k + 1];
    queue_.back().clear();
  }
  if (pending_resends_ >= 1 || IsBlank(queue_[0])) return;
  // The address is fixed at the first sending, so resends go to the same server even if the
  // watchdog has changed CurrentServer in between.
  remote_address_ = state_.CurrentServerAddress();
  remote_port_ = server_port_;
  transport_.Send(queue_[0], remote_address_, remote_port_);
  last_sent_ = queue_[0];
  queue_[0].clear();
  // The count doubles as the busy mark: above zero, Pump holds back the queue.
  pending_resends_ = kResends;
  resend_.Start(Now());
}

void PiconLink::Resend() {
  if (pending_resends_ == 0) {
    resend_.Stop();
    return;
  }
  // Lowered before sending, so the fourth resend leaves zero and the link is free without waiting
  // for an answer to it.
  --pending_resends_;
  transport_.Send(last_sent_, remote_address_, remote_port_);
}

void PiconLink::WatchdogExpired() {
  online_ = false;
  // The next configured server after the current one, in the order 1..4 and round again, so
  // that two servers take turns while neither answers.
  for (int step = 1; step < kServerCount; ++step) {
    // With servers 1, 2 and 4 configured and 2 current, step 1 gives 3, which is blank, and step 2
    // gives 4. The current server is never a candidate, so it stays when no other is configured.
    const int candidate = (state_.CurrentServer - 1 + step) % kServerCount + 1;
    if (!state_.settings.ServerAddress[static_cast<size_t>(candidate)].trimmed().isEmpty()) {
      state_.CurrentServer = candidate;
      return;
    }
  }
}

void PiconLink::StartConversation() {
  for (int i = 0; i < 4; ++i)
    SendPiconServerCommand(ServerCommand(Code::kDiskSpace, QByteArray(1, '\0')), 0);
  LoadFullList();
  start_.Stop();
}

void PiconLink::LoadFullList() {
  // A check coming due during the full walk would switch list_mode_, and the remaining entries
  // would be treated as deleted or added ones.
  list_check_.Stop();
  list_mode_ = PiconListMode::kFull;
  SendPiconServerCommand(ListRequest(PiconListMode::kFull), 1);
  picon_count_ = 0;
  SetStatus(QString());
}

void PiconLink::CheckNextList() {
  if (list_mode_ == PiconListMode::kDeleted) {
    list_mode_ = PiconListMode::kAdded;
    SendPiconServerCommand(ListRequest(PiconListMode::kAdded), 2);
    SetStatus(CheckAddedStatus());
  } else {
    list_mode_ = PiconListMode::kDeleted;
    SendPiconServerCommand(ListRequest(PiconListMode::kDeleted), 3);
    SetStatus(CheckDeletedStatus());
  }
}

void PiconLink::SetStatus(const QString& text) {
  status_ = text;
  // Calling an empty std::function throws, so the link also works with no listener set.
  if (status_changed_) status_changed_(status_);
}

bool PiconLink::FromCurrentServer(const QHostAddress& sender, quint16 port) const {
  const QHostAddress server(state_.CurrentServerAddress().trimmed());
  // The address must be a numeric one, as QHostAddress does not look up names; otherwise nothing
  // is heard. The tolerant comparison also accepts an IPv4 sender reported in its IPv6-mapped
  // form.
  return !server.isNull() && port == server_port_ &&
         sender.isEqual(server, QHostAddress::TolerantConversion);
}

void PiconLink::OnDatagram(const QByteArray& datagram, const QHostAddress& sender,
                           quint16 sender_port) {
  if (!FromCurrentServer(sender, sender_port)) {
    ++ignored_datagrams_;
    return;
  }
  if (datagram.isEmpty()) return;
  watchdog_.Start(Now());
  // Queued before HandleReply adds its follow-up, so the on-line command leaves first.
  if (!online_) SendPiconServerCommand(ServerCommand(Code::kOnline), 1);
  online_ = true;
  // Must come before HandleReply, whose follow-up could not leave at once while a message counts
  // as outstanding. A reply with another header is still handled, but the resends go on.
  if (datagram.size() >= 4 && last_sent_.size() >= 4 && datagram.left(4) == last_sent_.left(4)) {
    pending_resends_ = 0;
    resend_.Stop();
  }
  if (datagram.size() < 7) return;  // no reply code
  HandleReply(Byte(datagram, 1),
              static_cast<std::uint16_t>(Byte(datagram, 5) << 8 | Byte(datagram, 6)),
              datagram.mid(7));
}

void PiconLink::HandleReply(int tag, std::uint16_t code, const QByteArray& data) {
  const QByteArray next = ServerCommand(Code::kNextListPage);
  switch (code) {
    case kFirstEntry:
    case kNextEntry:
      switch (list_mode_) {
        case PiconListMode::kFull:
        case PiconListMode::kAdded:
          // Starts from a fresh request so that the length of the previous clip cannot carry over.
          request_ = PiconRequest{};
          request_.Id = data.left(8);
          SendPiconServerCommand(ServerCommand(Code::kIdInformation, request_.Id), tag);
          // Each entry puts the next check off by another 750 ms, so a check does not cut into a
          // walk that is still moving.
          if (list_mode_ == PiconListMode::kAdded) list_check_.Start(Now());
          break;
        case PiconListMode::kDeleted:
          pass_.DeleteOldPicons(data.left(8));
          SendPiconServerCommand(next, tag);
          list_check_.Start(Now());
          break;
        case PiconListMode::kNone:
          break;
      }
      break;
    case kListEmpty:
      // The added and deleted checks need nothing here: Tick has already restarted their timer.
      if (list_mode_ == PiconListMode::kFull) {
        picon_count_ = 0;
        SetStatus(NoIdsStatus());
        // Checking for added clips goes on even when the server held none at the start.
        if (!list_check_.Enabled()) list_check_.Start(Now());
      }
      break;
    case kListEnd:
      if (list_mode_ != PiconListMode::kNone && !list_check_.Enabled()) list_check_.Start(Now());
      break;
    case kClipInformation:
      request_.Length = ReadClipLength(data);
      // A clip whose format gets no picons is passed over without asking for its flags.
      if (IsPiconFormat(data)) {
        SendPiconServerCommand(ServerCommand(Code::kIdFlags, request_.Id), tag);
      } else {
        SendPiconServerCommand(next, tag);
      }
      break;
    case kIdFlags:
      if (list_mode_ == PiconListMode::kFull) {
        pass_.RunPiconPass(request_, IsIdFlagSet(data));
        ++picon_count_;
        SetStatus(QStringLiteral("Picon ID # %1 (").arg(picon_count_) + PiconIdText(request_.Id) +
                  u')');
      } else if (list_mode_ == PiconListMode::kAdded) {
        pass_.RunPiconPass(request_, IsIdFlagSet(data));
        SetStatus(QStringLiteral("Picon ID (") + PiconIdText(request_.Id) + u')');
      }
      SendPiconServerCommand(next, tag);
      break;
    case kNoFlags:
    case kNoData:
      SendPiconServerCommand(next, tag);
      break;
    default:
      break;
  }
}

}  // namespace corvel
