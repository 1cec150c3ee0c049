/*
 * Drives the pulser on a manual clock and compares the list of output calls with the one expected.
 * Time moves in the tests by AdvanceMs(), and Poll() is then called by hand in place of the timer.
 */
#include "console/foundation/gpo_pulse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace foundation {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class RecordingOutputs : public GpiOutputs {
 public:
  void SetGpiOutput(int output, bool on) override { calls.emplace_back(output, on); }
  std::vector<std::pair<int, bool>> calls;
};

TEST(GpoPulser, OutputGoesOffAQuarterSecondLater) {
  RecordingOutputs outputs;
  platform::ManualClock clock;
  GpoPulser pulser(outputs, clock);
  pulser.PulseGpo(3);
  EXPECT_THAT(outputs.calls, ElementsAre(Pair(3, true)));
  // One millisecond short of the 250, so the poll must leave the output on; the next millisecond
  // reaches the due time exactly.
  clock.AdvanceMs(249);
  pulser.Poll();
  EXPECT_TRUE(pulser.IsPulsing(3));
  EXPECT_EQ(outputs.calls.size(), 1u);
  clock.AdvanceMs(1);
  pulser.Poll();
  EXPECT_THAT(outputs.calls, ElementsAre(Pair(3, true), Pair(3, false)));
  EXPECT_FALSE(pulser.IsPulsing(3));
}

TEST(GpoPulser, TwoPulsesOfOneOutputEndOff) {
  RecordingOutputs outputs;
  platform::ManualClock clock;
  GpoPulser pulser(outputs, clock);
  pulser.PulseGpo(0);
  clock.AdvanceMs(100);
  pulser.PulseGpo(0);
  pulser.PulseGpo(15);
  clock.AdvanceMs(200);
  pulser.Poll();  // 300 ms after the first pulse, 200 after the second
  EXPECT_TRUE(pulser.IsPulsing(0));
  clock.AdvanceMs(50);
  pulser.Poll();
  // Outputs 0 and 15 are both due at 350 ms, and Poll() goes through them in rising order, so 0
  // goes off first. Output 0 gets two on calls but a single off call.
  EXPECT_THAT(outputs.calls, ElementsAre(Pair(0, true), Pair(0, true), Pair(15, true),
                                         Pair(0, false), Pair(15, false)));
  EXPECT_FALSE(pulser.IsPulsing(0));
}

TEST(GpoPulser, OutputsOutsideTheSixteenAreIgnored) {
  RecordingOutputs outputs;
  platform::ManualClock clock;
  GpoPulser pulser(outputs, clock);
  for (int output : {16, 17, -1, 1000}) pulser.PulseGpo(output);
  clock.AdvanceMs(1000);
  pulser.Poll();
  EXPECT_TRUE(outputs.calls.empty());
}

}  // namespace
}  // namespace foundation
