/*
 * Raises real signals in the test process and pumps the Qt event loop by hand to see which
 * callback gets each, then checks the dispositions left after destruction.
 */
#include "console/app/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <vector>

namespace station {
namespace {

// Gives up after about 2000 ms and returns the condition's final value, so a lost signal fails the
// test instead of hanging it.
bool WaitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(2000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(TerminationSignalsTest, FirstSignalThenEveryLaterOneReachTheLoopAndDefaultsComeBack) {
  std::vector<int> first, again;
  {
    TerminationSignals termination([&](int s) { first.push_back(s); },
                                   [&](int s) { again.push_back(s); });
    ASSERT_TRUE(termination.installed());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // Nothing runs inside the handler: the call waits for the event loop.
    EXPECT_TRUE(first.empty());
    ASSERT_TRUE(WaitFor([&] { return !first.empty(); }));
    EXPECT_EQ(first, std::vector<int>{SIGTERM});
    // Both bytes are queued before the loop runs again, so one pass may deliver the two, in the
    // order raised.
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return again.size() == 2; }));
    EXPECT_EQ(again, (std::vector<int>{SIGINT, SIGTERM}));
    EXPECT_EQ(first.size(), 1u);
  }
  for (int s : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
  }
}

}  // namespace
}  // namespace station
