#include "console/replay/replay_peer_link.h"

#include "console/foundation/settings_store.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace replay {

namespace {

const QByteArray kStatusPoll("\xE2\xA1\x00\x00", 4);
const QByteArray kChangeRequest("\xE2\xC1", 2);

std::uint16_t ReplyCode(QByteArrayView reply) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(reply[4]) << 8 |
                                    static_cast<std::uint8_t>(reply[5]));
}

int ByteAt(QByteArrayView reply, qsizetype at) {
  return at < reply.size() ? static_cast<std::uint8_t>(reply[at]) : -1;
}

}  // namespace

ReplayPeerClient::ReplayPeerClient(ReplayBanks& banks, const foundation::SettingsStore& settings,
                                   const platform::Clock& clock, std::function<quint16()> peer_port)
    : banks_(banks), settings_(settings), clock_(clock), peer_port_(std::move(peer_port)) {}

void ReplayPeerClient::SetSocket(int remote, ReplayPeerSocket* socket) {
  if (ValidRemote(remote)) links_[Index(remote)].socket = socket;
}

void ReplayPeerClient::AddView(ReplayBankView* view) {
  if (view != nullptr && std::find(views_.begin(), views_.end(), view) == views_.end()) {
    views_.push_back(view);
  }
}

void ReplayPeerClient::RemoveView(ReplayBankView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

QString ReplayPeerClient::RemoteAddress(int remote) const {
  return settings_.ReplaySettings.RemoteIp[Index(remote)].trimmed();
}

void ReplayPeerClient::Changed() {
  if (timers_changed) timers_changed();
}

void ReplayPeerClient::Start() {
  for (int n = 1; n <= kRemoteCount; ++n) {
    const QString address = RemoteAddress(n);
    ReplayPeerSocket* socket = links_[Index(n)].socket;
    if (!address.isEmpty() && socket != nullptr) socket->Connect(address, peer_port_());
  }
  poll_.Start(clock_.MonotonicMs());
  Changed();
}

std::int64_t ReplayPeerClient::NextDueMs() const {
  std::int64_t due = poll_.DueMs();
  for (int n = 1; n <= kRemoteCount; ++n) {
    const LinkSlot& link = links_[Index(n)];
    due = foundation::EarlierDue(due, link.resend.DueMs());
    due = foundation::EarlierDue(due, link.redraw.DueMs());
    due = foundation::EarlierDue(due, link.stale.DueMs());
  }
  return due;
}

void ReplayPeerClient::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int n = 1; n <= kRemoteCount; ++n) {
    LinkSlot& link = links_[Index(n)];
    if (link.stale.Due(now)) {
      link.stale.Stop();
      for (const QByteArray& reply : link.framer.Flush()) HandleReply(n, reply);
    }
    if (link.resend.Due(now)) ResendTick(n);
    if (link.redraw.Due(now)) RedrawTick(n);
  }
  if (poll_.Due(now)) {
    poll_.Start(now);
    for (int n = 1; n <= kRemoteCount; ++n) {
      if (!RemoteAddress(n).isEmpty()) SendReplayPeerFrame(n, {});
    }
  }
  Changed();
}

QByteArray ReplayPeerClient::NextPeerHeader(int remote) {
  if (!ValidRemote(remote)) return {};
  std::int16_t& counter = links_[Index(remote)].state.TagCounter;
  counter = static_cast<std::int16_t>(counter + 1);
  if (counter < 10 || counter > 99) counter = 10;
  return QByteArrayLiteral("10") + QByteArray::number(counter);
}

void ReplayPeerClient::SendReplayPeerFrame(int remote, const QByteArray& text) {
  if (!ValidRemote(remote)) return;
  LinkSlot& link = links_[Index(remote)];
  ReplayPeerLink& s = link.state;
  if (!text.isEmpty()) {
    // Slots 1..8 first; with all taken the newest request replaces what slot 9 held.
    bool placed = false;
    for (int slot = 1; slot <= 8 && !placed; ++slot) {
      if (s.Queue[Index(slot)].isEmpty()) {
        s.Queue[Index(slot)] = text;
        placed = true;
      }
    }
    if (!placed) s.Queue[kPeerQueueSlots - 1] = text;
  }
  for (int moves = 0; moves < kPeerQueueSlots - 1 && s.Queue[0].isEmpty(); ++moves) {
    for (int slot = 0; slot < kPeerQueueSlots - 1; ++slot) {
      s.Queue[Index(slot)] = std::move(s.Queue[Index(slot + 1)]);
    }
    s.Queue[kPeerQueueSlots - 1].clear();
  }
  if (s.ResendCount > 0) return;  // a frame awaits its reply

  QByteArray frame = NextPeerHeader(remote);
  link.ForgetRepliesTo(frame);
  if (!s.Queue[0].isEmpty()) {
    frame += s.Queue[0];
  } else {
    s.PollCount = static_cast<std::int16_t>(s.PollCount + 1);
    if (s.PollCount < kPeerPollsPerChangeRequest) {
      frame += kStatusPoll;
    } else {
      s.PollCount = 0;
      frame += kChangeRequest;
    }
  }

  ReplayPeerSocket* socket = link.socket;
  const ReplayPeerSocket::State state =
      socket != nullptr ? socket->state() : ReplayPeerSocket::State::kClosed;
  if (state == ReplayPeerSocket::State::kConnected) {
    socket->Write(frame);
    s.ConnectAttempts = 0;
    s.Queue[0].clear();
  } else if (state == ReplayPeerSocket::State::kClosed && socket != nullptr) {
    socket->Close();
    link.framer.Clear();
    link.stale.Stop();
    link.ForgetReplies();
    if (s.ConnectAttempts < kPeerConnectAttempts) {
      socket->Connect(RemoteAddress(remote), peer_port_());
      banks_.ClearConsoleBanks(remote);
      ++s.ConnectAttempts;
    }
  }
  // Kept whatever happened: the resends send it once the connection is up.
  s.LastFrame = frame;
  s.ResendCount = kPeerResends;
  link.resend.Start(clock_.MonotonicMs());
  Changed();
}

void ReplayPeerClient::ResendTick(int remote) {
  LinkSlot& link = links_[Index(remote)];
  ReplayPeerLink& s = link.state;
  if (s.ResendCount == 0) {
    link.resend.Stop();
    return;
  }
  s.ResendCount = static_cast<std::int16_t>(s.ResendCount - 1);
  if (link.socket != nullptr && link.socket->state() == ReplayPeerSocket::State::kConnected) {
    link.socket->Write(s.LastFrame);
  }
  link.resend.Start(clock_.MonotonicMs());
}

void ReplayPeerClient::RedrawTick(int remote) {
  LinkSlot& link = links_[Index(remote)];
  link.redraw.Stop();
  for (ReplayBankView* view : views_) {
    const int bank = view->UpdatedBankRow(remote);
    if (view->ViewOpen() && view->ViewConsole() == remote && view->ViewBank() == bank) {
      view->RedrawClipGrid(bank);
    }
  }
}

void ReplayPeerClient::OnData(int remote, QByteArrayView bytes) {
  if (!ValidRemote(remote)) return;
  LinkSlot& link = links_[Index(remote)];
  const std::int64_t now = clock_.MonotonicMs();
  for (const QByteArray& reply : link.framer.Append(bytes)) HandleReply(remote, reply);
  // The quiet time counts from the last byte: a reply that trickles in is not given up.
  if (link.framer.Holding()) {
    link.stale.Start(now);
  } else {
    link.stale.Stop();
  }
  Changed();
}

void ReplayPeerClient::HandleReply(int remote, QByteArrayView reply) {
  if (!ValidRemote(remote) || reply.size() < 4) return;
  LinkSlot& link = links_[Index(remote)];
  ReplayPeerLink& s = link.state;
  const QByteArrayView tag = reply.first(4);
  if (s.LastFrame.size() >= 4 && tag == QByteArrayView(s.LastFrame).first(4)) {
    s.ResendCount = 0;
    link.resend.Stop();
  }
  // The server answers a resent frame with its reply again, byte for byte: a copy of a reply
  // handled since its tag was last sent is that reply again. A reply with the same tag and other
  // bytes is not a copy: the one handled was cut short (it is the whole reply that counts).
  for (const QByteArray& recent : link.recent_replies) {
    if (reply == QByteArrayView(recent)) return;
  }
  link.recent_replies[link.next_recent] = reply.toByteArray();
  link.next_recent = (link.next_recent + 1) % link.recent_replies.size();
  if (reply.size() < 6) return;

  const int bank = ByteAt(reply, 6);
  const int clip = ByteAt(reply, 7);
  const QByteArrayView data = reply.size() > 8 ? reply.sliced(8) : QByteArrayView();
  switch (ReplyCode(reply)) {
    case 0xFFA1: {
      const int flag = ByteAt(reply, 8);
      if (flag == 1) {
        SendReplayPeerFrame(remote, kChangeRequest);
      } else if (flag == 2) {
        banks_.ClearConsoleBanks(remote);
        for (ReplayBankView* view : views_) {
          if (view->ViewOpen() && view->ViewConsole() == remote) view->ResetToFirstBank();
        }
      }
      return;
    }
    case 0xFFC1: {
      // A bank outside the table is passed over, like a clip reply; the chain goes on.
      if (ValidBank(bank)) {
        const QString name = ReplayWideText(platform::FromUtf16Le(data));
        banks_.Bank(remote, bank).Name = name;
        for (ReplayBankView* view : views_) {
          if (bank >= 1 && view->ViewOpen() && view->ViewConsole() == remote) {
            view->ShowBankName(bank, name);
          }
        }
      }
      SendReplayPeerFrame(remote, kChangeRequest);
      return;
    }
    case 0xFFC2: {
      StoreRemoteClip(remote, bank, clip, data);
      for (ReplayBankView* view : views_) {
        if (view->ViewOpen() && view->ViewConsole() == remote && view->ViewBank() == bank) {
          view->UpdatedBankRow(remote) = bank;
          link.redraw.Start(clock_.MonotonicMs());
        }
      }
      SendReplayPeerFrame(remote, kChangeRequest);
      return;
    }
    default:
      // F0 C1 ends a chain of change requests; 10 01, 11 12 and unknown codes change nothing.
      return;
  }
}

void ReplayPeerClient::StoreRemoteClip(int remote, int bank, int clip, QByteArrayView data) {
  if (!ValidRemote(remote) || !ValidBank(bank) || !ValidClip(clip)) return;
  ApplyPeerAngleData(data, banks_.Clip(remote, bank, clip));
}

void ReplayPeerClient::ConnectCommand(int remote) {
  if (!ValidRemote(remote)) return;
  LinkSlot& link = links_[Index(remote)];
  banks_.ClearConsoleBanks(remote);
  if (link.socket != nullptr) link.socket->Close();
  for (QByteArray& slot : link.state.Queue) slot.clear();
  link.state.ResendCount = 0;
  link.state.ConnectAttempts = 0;
  link.state.LastFrame.clear();
  link.resend.Stop();
  link.framer.Clear();
  link.stale.Stop();
  link.ForgetReplies();
  Changed();
}

}  // namespace replay
