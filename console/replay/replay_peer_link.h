#pragma once

// The client side of the replay peer link: one link per remote console 1..4 (the addresses of
// ReplaySettings::RemoteIp), each polling that console's playlist server on its peer port and
// mirroring its banks into bank set n change by change.
//
// One frame per link is in flight: a 4-byte tag ("10" and a counter 10..99), class E2 and the
// request. Idle links poll with E2 A1 00 00 every 100 ms and with E2 C1 every 50th time; a
// reply naming changes starts a chain of E2 C1 requests, each reply asking for the next at once.
// An unanswered frame is sent again four times 70 ms apart. A link that is neither connected nor
// connecting reconnects at its next tick, emptying its copy; after 100 attempts without a frame
// sent it stays closed until the operator's Connect command.
//
// The link runs on the clock: Tick() runs what is due, NextDueMs() says when; the sockets sit
// behind ReplayPeerSocket, the windows that show banks behind ReplayBankView.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/replay/replay_reply_framer.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace replay {

class ReplayBanks;

inline constexpr std::int64_t kPeerPollMs = 100;     // timeEVS
inline constexpr std::int64_t kPeerResendMs = 70;    // timeEvsTxCts
inline constexpr std::int64_t kPeerRedrawMs = 1000;  // timeEVSUpdate
// How long the stream must stay quiet, counted from its last byte, before what is held ends as
// it stands: a bank name that no other reply follows is decided from the copies that came, a cut
// reply is given up.
inline constexpr std::int64_t kPeerStaleMs = 1000;
inline constexpr int kPeerResends = 4;
inline constexpr int kPeerConnectAttempts = 100;
inline constexpr int kPeerQueueSlots = 10;
inline constexpr int kPeerPollsPerChangeRequest = 50;

// The TCP client socket of one link (wsEvsTx).
class ReplayPeerSocket {
 public:
  enum class State { kClosed, kConnecting, kConnected };
  virtual ~ReplayPeerSocket() = default;
  virtual State state() const = 0;
  virtual void Connect(const QString& host, quint16 port) = 0;
  virtual void Close() = 0;
  virtual void Write(const QByteArray& bytes) = 0;
};

// A window that shows replay banks (the replay window, the package builder).
class ReplayBankView {
 public:
  virtual ~ReplayBankView() = default;
  virtual bool ViewOpen() const = 0;
  // The console 0..4 whose banks it shows, and the bank selected in its bank grid.
  virtual int ViewConsole() const = 0;
  virtual int ViewBank() const = 0;
  // SetUpBankGrids with both grids, then FillBankGrid of the shown console at bank 1.
  virtual void ResetToFirstBank() = 0;
  // The bank grid's name cell of a bank 1..99.
  virtual void ShowBankName(int bank, const QString& name) = 0;
  // FillClipGrid of the shown console, all rows of `bank`, or the row of one clip 1..99.
  virtual void RedrawClipGrid(int bank) = 0;
  virtual void RedrawClipRow(int bank, int clip) = 0;
  // UpdatedBankRow: per remote console 1..4, the bank whose clips last arrived.
  virtual std::int16_t& UpdatedBankRow(int remote) = 0;
};

struct ReplayPeerLink {
  std::array<QByteArray, kPeerQueueSlots> Queue;  // slot 0 is sent next
  std::int16_t TagCounter = 0;
  std::int16_t ResendCount = 0;
  QByteArray LastFrame;
  std::uint8_t ConnectAttempts = 0;
  std::int16_t PollCount = 0;
};

class ReplayPeerClient {
 public:
  // `peer_port`: the port of the peers' playlist servers (PortPlan::replay_peer).
  ReplayPeerClient(ReplayBanks& banks, const foundation::SettingsStore& settings,
                   const platform::Clock& clock, std::function<quint16()> peer_port);

  // The socket of link n (1..4); the client does not own it. Its data events go to OnData.
  void SetSocket(int remote, ReplayPeerSocket* socket);
  // Bank views, in the order they are told of changes; a view removes itself when it goes.
  void AddView(ReplayBankView* view);
  void RemoveView(ReplayBankView* view);
  const std::vector<ReplayBankView*>& views() const { return views_; }

  // The start-up's connection of every configured link; the poll timer runs from here on.
  void Start();
  // Runs the timers that are due.
  void Tick();
  // Earliest due time of a timer, -1 when none runs.
  std::int64_t NextDueMs() const;
  // Called after anything that may have brought a due time forward.
  std::function<void()> timers_changed;

  // Queues `text` (none for a plain tick) and sends the next frame when the link is idle.
  void SendReplayPeerFrame(int remote, const QByteArray& text);
  QByteArray NextPeerHeader(int remote);
  // Bytes that arrived on link n's socket.
  void OnData(int remote, QByteArrayView bytes);
  // One whole reply of link n.
  void HandleReply(int remote, QByteArrayView reply);
  // One clip angle of remote n: FF C2 data from the angle byte on.
  void StoreRemoteClip(int remote, int bank, int clip, QByteArrayView data);

  // The operator's Connect for remote n: its copy is emptied and the link starts afresh (the
  // next tick reconnects, also after 100 failed attempts). The window refills its own grids.
  void ConnectCommand(int remote);

  const ReplayPeerLink& Link(int remote) const { return links_[Index(remote)].state; }

 private:
  struct LinkSlot {
    ReplayPeerLink state;
    ReplayPeerSocket* socket = nullptr;
    foundation::ClockTimer resend{kPeerResendMs};
    foundation::ClockTimer redraw{kPeerRedrawMs};
    foundation::ClockTimer stale{kPeerStaleMs};
    ReplayReplyFramer framer;
    // The replies handled last, newest at next_recent - 1: the server answers a resent frame
    // with the same bytes again.
    std::array<QByteArray, 8> recent_replies;
    std::size_t next_recent = 0;
    void ForgetReplies() {
      for (QByteArray& reply : recent_replies) reply.clear();
    }
    // A new frame with `tag`: what came with that tag before answered another frame.
    void ForgetRepliesTo(QByteArrayView tag) {
      for (QByteArray& reply : recent_replies) {
        if (reply.startsWith(tag)) reply.clear();
      }
    }
  };
  static std::size_t Index(int remote) { return static_cast<std::size_t>(remote); }
  static bool ValidRemote(int remote) { return remote >= 1 && remote <= 4; }
  QString RemoteAddress(int remote) const;
  void ResendTick(int remote);
  void RedrawTick(int remote);
  void Changed();

  ReplayBanks& banks_;
  const foundation::SettingsStore& settings_;
  const platform::Clock& clock_;
  std::function<quint16()> peer_port_;
  std::array<LinkSlot, 5> links_;  // 1..4
  foundation::ClockTimer poll_{kPeerPollMs};
  std::vector<ReplayBankView*> views_;
};

}  // namespace replay
