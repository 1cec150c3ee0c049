/*
 * Follows one name through ten failures and a success on a manual clock, checking the wait just
 * before and exactly at its end.
 */
#include "console/foundation/login_throttle.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/clock.h"

namespace foundation {
namespace {

TEST(LoginThrottle, ThreeFailuresAreFreeThenTheWaitDoublesUpToThirtySeconds) {
  platform::ManualClock clock;
  QStringList log;
  LoginThrottle throttle(clock, [&](const QString& line) { log << line; });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(throttle.WaitMs("anna"), 0);
    throttle.RecordFailure("anna");
  }
  // Waits after failure 3, 4, 5, ... measured from the last failure.
  for (std::int64_t expected : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
    // The delay is 1000 ms doubled once per failure past the third. After failure 8 that would be
    // 32000, so the cap gives 30000.
    EXPECT_EQ(throttle.WaitMs(" ANNA "), expected);
    clock.AdvanceMs(expected - 1);
    EXPECT_EQ(throttle.WaitMs("anna"), 1);
    clock.AdvanceMs(1);
    EXPECT_EQ(throttle.WaitMs("anna"), 0);
    throttle.RecordFailure("Anna");
  }
  EXPECT_EQ(throttle.WaitMs("bert"), 0);  // per name
  // Three free failures and seven in the loop; WaitMs() logs nothing.
  EXPECT_EQ(log.size(), 10);
  EXPECT_EQ(log.first(), QStringLiteral("Login failed for user name \"anna\""));

  throttle.RecordSuccess("anna");
  EXPECT_EQ(throttle.WaitMs("anna"), 0);
}

}  // namespace
}  // namespace foundation
