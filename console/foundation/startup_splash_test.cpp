/*
 * Drives StartupSplash with a manual clock and hooks that log each call as text, then compares the
 * log with the expected lines. Time moves only through RunTo, which advances the clock and ticks
 * once, so a long jump stands for a stalled window. The due times checked are 500, 2500 and 3000
 * ms after opening, with the last moved on by progress.
 */
#include "console/foundation/startup_splash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/clock.h"

namespace foundation {
namespace {

// Records every hook call, in order, as one line each.
struct SplashFixture {
  platform::ManualClock clock;
  QStringList calls;
  bool network_problem = false;
  // Declared last because members are built in order: the splash takes a reference to the clock,
  // and its hooks write to the members above. It is also destroyed first.
  StartupSplash splash{clock, Hooks()};

  // The hooks capture this, so they are bound to this one fixture object and must not outlive it.
  StartupSplashHooks Hooks() {
    StartupSplashHooks h;
    h.send_channel_command = [this](int channel, const QByteArray& payload, int tag) {
      calls << QStringLiteral("send %1 %2 %3")
                   .arg(channel)
                   .arg(QString::fromLatin1(payload.toHex(' ')))
                   .arg(tag);
    };
    h.network_problem_found = [this] { return network_problem; };
    h.open_login = [this] { calls << QStringLiteral("login"); };
    h.start_catalogue_refresh = [this] { calls << QStringLiteral("timeSB"); };
    h.end_first_load = [this] { calls << QStringLiteral("end first load"); };
    h.showing_changed = [this](bool on) { calls << QStringLiteral("showing %1").arg(on); };
    return h;
  }
  // The time is absolute on the manual clock, so successive calls must not go backwards.
  void RunTo(std::int64_t ms) {
    clock.AdvanceMs(ms - clock.MonotonicMs());
    splash.Tick();
  }
  // Empties the log, so the next check sees only what happened since this one.
  QStringList Take() {
    QStringList taken = calls;
    calls.clear();
    return taken;
  }
};

TEST(StartupSplash, WithNoServerTheTimersRunOnceEachAndTheCloseStartsTheRefresh) {
  SplashFixture f;
  f.splash.Open();
  EXPECT_TRUE(f.splash.SplashShowing());
  EXPECT_EQ(f.Take(), QStringList{"showing 1"});

  // Each due time is tried 1 ms early and then exactly, which pins the comparison in Tick as "due
  // at or before now".
  f.RunTo(499);
  EXPECT_TRUE(f.Take().isEmpty());
  f.RunTo(500);
  QStringList expected;
  for (int channel = 1; channel <= 32; ++channel) {
    for (int i = 0; i < 4; ++i) expected << QStringLiteral("send %1 c1 c7 05 0").arg(channel);
  }
  EXPECT_EQ(f.Take(), expected);

  f.RunTo(2499);
  EXPECT_TRUE(f.Take().isEmpty());
  f.RunTo(2500);
  EXPECT_EQ(f.Take(), QStringList{"login"});

  f.RunTo(2999);
  EXPECT_TRUE(f.splash.SplashShowing());
  f.RunTo(3000);
  EXPECT_EQ(f.Take(), (QStringList{"timeSB", "end first load", "showing 0"}));
  EXPECT_FALSE(f.splash.SplashShowing());
  EXPECT_TRUE(f.splash.HasClosed());
  EXPECT_EQ(f.splash.NextDueMs(), -1);

  // Nothing may run again however late the tick comes, as the close stopped every timer.
  f.RunTo(60000);
  EXPECT_TRUE(f.Take().isEmpty());
}

TEST(StartupSplash, AStallRunsTheDueTimersInTheirOrder) {
  SplashFixture f;
  f.splash.Open();
  f.Take();
  f.RunTo(10000);
  const QStringList calls = f.Take();
  // 32 channels with 4 sends each give 128 lines; the other four are the login and the three of
  // the close.
  ASSERT_EQ(calls.size(), 128 + 4);
  EXPECT_EQ(calls.mid(128), (QStringList{"login", "timeSB", "end first load", "showing 0"}));
}

TEST(StartupSplash, ACatalogueArrivingForAMinuteKeepsItOpenUntilThreeSecondsAfterTheLastEntry) {
  SplashFixture f;
  f.splash.Open();
  f.splash.SetProgress(10, 0);  // the catalogue-count reply
  int count = 0;
  // Entries come 1000 ms apart, well inside the 3000 ms limit, so each restarts the close in time.
  // The last, at 61000, puts it at 64000.
  for (std::int64_t t = 1000; t <= 61000; t += 1000) {
    f.RunTo(t);
    f.splash.OnCatalogueEntry(++count);
  }
  // The 61 entries pass the announced maximum of 10, which has to follow the count.
  EXPECT_EQ(f.splash.ProgressMaximum(), count);
  EXPECT_EQ(f.splash.ProgressValue(), count);
  f.RunTo(63999);
  EXPECT_TRUE(f.splash.SplashShowing());
  EXPECT_FALSE(f.Take().contains("timeSB"));
  f.RunTo(64000);
  EXPECT_TRUE(f.Take().endsWith("showing 0"));
}

TEST(StartupSplash, HiddenItStillOpensTheLoginAndStartsTheRefreshOnlyWhenItCloses) {
  SplashFixture f;
  f.splash.Open();
  f.RunTo(100);
  f.splash.Hide();
  EXPECT_TRUE(f.splash.Hidden());
  EXPECT_TRUE(f.splash.SplashShowing());
  f.RunTo(2500);
  EXPECT_TRUE(f.Take().contains("login"));
  // Arrives at 2500 and so moves the close from 3000 to 5500, which also shows that hiding stops
  // no timer.
  f.splash.OnCatalogueEntry(1);  // progress goes on while hidden
  f.RunTo(5499);
  EXPECT_FALSE(f.Take().contains("timeSB"));
  f.RunTo(5500);
  EXPECT_EQ(f.Take(), (QStringList{"timeSB", "end first load", "showing 0"}));
}

TEST(StartupSplash, ANetworkProblemKeepsTheLoginShut) {
  SplashFixture f;
  f.network_problem = true;
  f.splash.Open();
  // A single tick covers all three due times; only the login may be missing from the log.
  f.RunTo(3000);
  const QStringList calls = f.Take();
  EXPECT_FALSE(calls.contains("login"));
  EXPECT_TRUE(calls.contains("timeSB"));
}

TEST(StartupSplash, ProgressAfterTheCloseIsIgnoredAndNeverReopensIt) {
  SplashFixture f;
  f.splash.Open();
  // SetProgress does not restart the unload timer, so the close still comes at 3000.
  f.splash.SetProgress(500, 20);
  f.RunTo(3000);
  f.Take();
  int changes = 0;
  // Connected after the close, so any signal counted comes from the calls below.
  QObject::connect(&f.splash, &StartupSplash::ProgressChanged, [&] { ++changes; });

  f.splash.SetProgress(1000, 0);
  f.splash.RestartUnloadTimer();
  f.splash.OnCatalogueEntry(900);
  f.splash.OnFileLoadProgress(1000);
  f.splash.OnFileLoadDone();
  // A second opening is refused as well, because the state is closed and not unopened.
  f.splash.Open();
  f.RunTo(20000);

  EXPECT_EQ(changes, 0);
  // The values from before the close stay readable and unchanged.
  EXPECT_EQ(f.splash.ProgressMaximum(), 500);
  EXPECT_EQ(f.splash.ProgressValue(), 20);
  EXPECT_FALSE(f.splash.SplashShowing());
  EXPECT_EQ(f.splash.NextDueMs(), -1);
  EXPECT_TRUE(f.Take().isEmpty());
}

TEST(StartupSplash, TheFileLoaderStepsByAThousandAndWrapsPastTheMaximum) {
  SplashFixture f;
  f.splash.Open();
  // With 2500 as maximum the steps give 1000, 2000, and then 3000, which is past it and falls to
  // 0.
  f.splash.SetProgress(2500, 0);
  // The three steps below all come at 2000, so the close moves to 5000.
  f.RunTo(2000);
  f.splash.OnFileLoadProgress(1000);
  EXPECT_EQ(f.splash.ProgressValue(), 1000);
  EXPECT_EQ(f.splash.CountText(), QStringLiteral("1000"));
  f.splash.OnFileLoadProgress(2000);
  EXPECT_EQ(f.splash.ProgressValue(), 2000);
  f.splash.OnFileLoadProgress(3000);
  EXPECT_EQ(f.splash.ProgressValue(), 0);
  EXPECT_EQ(f.splash.CountText(), QStringLiteral("3000"));
  // Each step restarted the close.
  f.RunTo(4999);
  EXPECT_TRUE(f.splash.SplashShowing());
  // Fills the bar at 4999 without restarting the timer; a restart would put the close at 7999 and
  // fail the last check.
  f.splash.OnFileLoadDone();
  EXPECT_EQ(f.splash.ProgressValue(), 2500);
  f.RunTo(5000);
  EXPECT_FALSE(f.splash.SplashShowing());
}

}  // namespace
}  // namespace foundation
