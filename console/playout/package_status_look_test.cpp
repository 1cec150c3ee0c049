// The program-server panel's warning of the last seconds and its progress bar.

#include "console/playout/package_status_look.h"

#include <gtest/gtest.h>

#include "console/serverlink/sim_channel_test_support.h"
#include "console/serverlink/time_data.h"

namespace playout {
namespace {

TEST(PackageStatusLookTest, TheRemainingTimeWarnsUnderFiveSeconds) {
  const struct {
    const char* remaining;
    bool warns;
  } cases[] = {
      {"00:00:04;29", true}, {"00:00:00;00", true},  {"00:00:05;00", false},
      {"00:01:02;00", false}, {"01:00:04;00", false}, {"", false},
      {"00:00:04", false},    {"00:00:x4;00", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemainingTimeWarns(QString::fromLatin1(c.remaining)), c.warns) << c.remaining;
  }
}

class PackageProgressTest : public serverlink::SimChannelTest {};

TEST_F(PackageProgressTest, TheBarFollowsTheClipOrTheRecording) {
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("10:00:00;00");
  link_.LoadedClipInfo(1).EndTc = QStringLiteral("10:00:10;00");
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:05;00");
  EXPECT_EQ(PackageProgressPercent(link_, 1, false), 50);
  EXPECT_EQ(serverlink::ProgressLitCount(PackageProgressPercent(link_, 1, false)), 45);

  // Recording with no planned duration is full; with one, it runs against it.
  link_.Status()[1].Recording = -1;
  EXPECT_EQ(PackageProgressPercent(link_, 1, false), 100);
  link_.RecordDuration(1) = QStringLiteral("00:00:20;00");
  EXPECT_EQ(PackageProgressPercent(link_, 1, false), 25);

  // No clip information yet: dark.
  link_.Status()[1].Recording = 0;
  link_.LoadedClipInfo(1).StartTc.clear();
  EXPECT_EQ(PackageProgressPercent(link_, 1, false), 0);
  EXPECT_EQ(PackageProgressPercent(link_, 0, false), 0);
}

}  // namespace
}  // namespace playout
