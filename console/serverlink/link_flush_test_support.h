#pragma once

// Running a link over loopback in tests, and the one way a test steps its manual clock. A link has
// settled when every channel that has an address has sent all it queued and its last message has
// been answered or given up after its resends. A step of the clock moves it a millisecond, the
// link's pump passing once a millisecond, and then waits, with the clock standing, for the answers
// the test's peers owe: what the steps bring about then takes the same time of the clock on any
// machine, and an answer that never comes fails the test by the message it answers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>

#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace serverlink {

// The one rule for a settled link: no channel with an address holds a queued command, and none
// waits for the reply to the message it sent last (answered, or given up after its resends).
inline bool LinkSettled(const ServerLink& link) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).ActiveAddress.isEmpty()) continue;
    if (link.Queue(c).Count() > 0 || link.AwaitsReply(c)) return false;
  }
  return true;
}

// Pumps the link and handles the sockets' events until it has settled, its clock standing (so
// no resend comes due); false after `timeout_ms` of real time. Without `pump` only the sockets'
// events are handled, so the link sends nothing more of its own meanwhile.
inline bool FlushLink(ServerLink& link, int timeout_ms = 5000, bool pump = true) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeout_ms) {
    if (pump) link.Pump();
    QCoreApplication::processEvents();
    if (LinkSettled(link)) return true;
    QThread::usleep(50);
  }
  return false;
}

// Whether the peer at `host` and `port` answers `message` (a datagram as the link sent it): the
// test's own peer there, which has received it, or will, and does not decline it.
using PeerAnswers =
    std::function<bool(const QHostAddress& host, quint16 port, const QByteArray& message)>;

// The message of `link` whose answer a peer owes (PeerAnswers), named by its channel and bytes;
// empty when none: the channel waits for the reply to the message it sent last, and the peer
// where that message went answers it. A channel whose server is no peer of the test owes
// nothing: its resends and time-out come with the clock.
inline QString AnswerOwed(const ServerLink& link, const PeerAnswers& answers) {
  if (!answers) return {};
  for (int c = 1; c <= 32; ++c) {
    if (!link.AwaitsReply(c)) continue;
    const ChannelLinkState& state = link.Link(c);
    const ServerLink::Destination& to = link.LastDestination(c);
    if (!answers(QHostAddress(to.host), to.port, state.LastSentCommand)) continue;
    return QStringLiteral("server channel %1: %2")
        .arg(c)
        .arg(QString::fromLatin1(state.LastSentCommand.toHex(' ').toUpper()));
  }
  return {};
}

// The one way a test moves its manual clock: a millisecond at a time, each move running the
// timers that fall due in it at their times, and then, with the clock standing, the event loop
// until no peer owes an answer (`owed` names the message whose answer is owed; empty when none).
// A step that ends with an answer still owed after kAnswerWaitMs of real time fails the test by
// the message's name and ends the steps: the peer lost it, or the console dropped its answer, and
// going on would let the clock run past the answer by a time that differs from machine to
// machine. A condition narrower than settled links (one window's state) is given to Until.
class ClockSteps {
 public:
  static constexpr int kAnswerWaitMs = 10000;
  using Owed = std::function<QString()>;

  explicit ClockSteps(platform::ManualClock& clock, Owed owed = {})
      : clock_(clock), owed_(std::move(owed)) {}

  // Runs after each millisecond's move, before the answers are waited for (what the test's own
  // peers do with the time, notes of what the console sent in the move).
  std::function<void()> moved;
  // Runs once the answers have come.
  std::function<void()> answered;

  // The clock steps on until `done` holds, for at most `limit_ms` of it; false when it never
  // did, or a step failed.
  bool Until(const std::function<bool()>& done, int limit_ms) {
    for (int t = 0; t < limit_ms; ++t) {
      if (done()) return true;
      if (!Step()) return false;
    }
    return done();
  }
  // `ms` of the clock; false when a step failed.
  bool Run(int ms) {
    const std::int64_t until = clock_.MonotonicMs() + ms;
    return Until([&] { return clock_.MonotonicMs() >= until; }, ms);
  }

 private:
  bool Step() {
    clock_.AdvanceMs(1);
    if (moved) moved();
    if (!WaitForAnswers()) return false;
    if (answered) answered();
    return true;
  }

  // The loop sleeps until something happens (a reply), so waiting costs no more real time than
  // the exchanges it waits for.
  bool WaitForAnswers() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString owed = OwedNow();
    if (owed.isEmpty()) return true;
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the loop at the limit when nothing else would.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    while (!owed.isEmpty()) {
      const qint64 left = kAnswerWaitMs - elapsed.elapsed();
      if (left <= 0) {
        given_up_ = owed;
        ADD_FAILURE() << "no answer came to " << owed.toStdString() << " at "
                      << clock_.MonotonicMs() << " ms of the clock";
        return false;
      }
      limit.start(static_cast<int>(left));
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      owed = OwedNow();
    }
    return true;
  }
  // What a step waits for; the message a failed step gave up on is not waited for again, so one
  // lost answer fails the test once.
  QString OwedNow() const {
    if (!owed_) return {};
    QString owed = owed_();
    return owed == given_up_ ? QString() : owed;
  }

  platform::ManualClock& clock_;
  Owed owed_;
  QString given_up_;
};

}  // namespace serverlink
