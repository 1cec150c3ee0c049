#pragma once

// A test fixture of the server link talking over loopback to the video-server simulator:
// console channels 1..4 are server channels 1..4 of one simulated server. Commands go out as the
// console sends them; Drain() runs the link until every queued command has left and been
// answered, and Sent() lists what the server received apart from the link's own idle polls.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"

namespace serverlink {

// "A8 11 00 10 00 10": bytes as upper-case hex pairs.
inline QString Hex(QByteArrayView bytes) {
  return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

inline QByteArray FromHex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// What the link sends by itself: its idle polls, the on-line notice, and the requests for the
// information and flags of a newly loaded clip.
inline bool IsLinkPoll(QByteArrayView command) {
  static const char* const kPolls[] = {"61200B", "C003", "610C03", "C151", "C0C0",
                                       "602E",   "C0C2", "C84A",   "C884", "C8C3"};
  const QByteArray hex = command.toByteArray().toHex().toUpper();
  for (const char* p : kPolls) {
    if (hex.startsWith(p)) return true;
  }
  return false;
}

class SimChannelTest : public ::testing::Test {
 protected:
  static constexpr int kChannels = 4;

  SimChannelTest()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))),
        link_(settings_, clock_, transport_, bindings_,
              [this](const QString& l) { log_.push_back(l); }),
        handlers_(link_, views_) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = false;
    for (int c = 1; c <= kChannels; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("SRV%1").arg(c);
      s.AudioChannel.fill(32767);
    }
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    handlers_.Register();
    link_.Start();
  }

  // The channel and its protect partner hold the same clip, on the server and as the link's ID
  // polls report it, so that the commands mirrored only to a partner holding the channel's clip
  // reach the partner.
  void HoldTheSameClip(int channel, int partner) {
    for (int c : {channel, partner}) {
      sim_.channel(settings_.ServerChannelSettings[static_cast<size_t>(c)].ServerChannel)
          .loaded_id = "MIRROR01";
      link_.LoadedId(c) = "MIRROR01";
    }
  }

  void Script(const char* script) {
    QString error;
    ASSERT_TRUE(sim_.RunScript(QString::fromLatin1(script), &error)) << error.toStdString();
  }

  // Runs the console's loop until `done` holds, for at most 30 s of the clock: the clock moves a
  // millisecond at a time, the link's timers and its round robin run, and every message the
  // simulator owes an answer to is answered before the clock moves on (serverlink::ClockSteps).
  bool RunUntil(const std::function<bool()>& done) { return steps_.Until(done, 30000); }

  // Lets every queued command leave and be answered without moving the clock, so no timer of
  // the link's comes due meanwhile.
  void Flush() {
    if (!FlushLink(link_)) ADD_FAILURE() << "the link did not settle";
  }

  // Every channel with an address has sent all it queued and holds no unanswered message.
  bool Idle() const { return LinkSettled(link_); }

  // Every queued command has left and been answered.
  void Drain() {
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  }

  // The commands (from CMD1 on) the server received for console channel `channel` (0: any), in
  // order, without what the link sends by itself; as hex.
  QStringList Sent(int channel = 0) const {
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      if (channel != 0 && static_cast<std::uint8_t>(d.data[2]) != channel) continue;
      if (IsLinkPoll(d.data.mid(5))) continue;
      out << Hex(d.data.mid(5));
    }
    return out;
  }

  // Lets what was queued leave, then forgets what the server received.
  void Clear() {
    Flush();
    sim_.ClearReceived();
  }

  // The commands (from CMD1 on) the server received for console channel `channel` (0: any), in
  // order, without those `skip` passes over; "HEX" or, with `tags`, "HEX /tag".
  QStringList Received(int channel, bool tags,
                       const std::function<bool(const QByteArray& command, int tag)>& skip) const {
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      if (channel != 0 && static_cast<std::uint8_t>(d.data[2]) != channel) continue;
      const QByteArray command = d.data.mid(5);
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      if (skip(command, tag)) continue;
      const QString hex = Hex(command);
      out << (tags ? hex + QStringLiteral(" /") + QString::number(tag) : hex);
    }
    return out;
  }

  // The tag byte of the last datagram whose command starts with `command_hex`.
  int TagOf(const char* command_hex) const {
    int tag = -1;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() >= 6 && Hex(d.data.mid(5)).startsWith(QString::fromLatin1(command_hex))) {
        tag = static_cast<std::uint8_t>(d.data[1]);
      }
    }
    return tag;
  }

  // Brings the channels on line: each answers a status request.
  void BringOnLine() {
    for (int c = 1; c <= kChannels; ++c) {
      link_.SendChannelCommand(c, QByteArray("\x61\x20\x0B", 3), 0);
    }
    ASSERT_TRUE(RunUntil([&] {
      for (int c = 1; c <= kChannels; ++c) {
        if (link_.Link(c).Online != -1) return false;
      }
      return Idle();
    }));
    sim_.ClearReceived();
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  WindowBindings bindings_;
  std::vector<QString> log_;
  testing_peers::VideoServerSim sim_;
  ServerLink link_;
  RecordingViews views_;
  ReplyHandlers handlers_;
  ClockSteps steps_ = [this] {
    ClockSteps steps(clock_, [this] {
      return AnswerOwed(link_,
                        [this](const QHostAddress& host, quint16 port, const QByteArray& message) {
                          return sim_.Answers(host, port, message);
                        });
    });
    steps.moved = [this] {
      link_.Tick();
      link_.Pump();
    };
    return steps;
  }();
};

}  // namespace serverlink
