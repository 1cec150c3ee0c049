#include "console/playout/package_run_engines.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/playout/package_sim_test_support.h"
#include "console/serverlink/speed_bytes.h"

namespace playout {
namespace {

class PackageRunEngineTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    services_.joins.channel_on_air = [this](int c) { return on_air_[static_cast<size_t>(c)]; };
    services_.joins.set_gpi_output = [this](int bit, bool on) {
      gpo_ << QStringLiteral("%1 %2 @%3").arg(bit).arg(on ? "on" : "off").arg(clock_.MonotonicMs());
    };
    builder_ = std::make_unique<PackageBuilder>(services_);
    run_ = std::make_unique<PackageRunEngine>(PackageRunServices{
        *builder_, settings_, link_, commands_, clock_, [this](int c) { knob_ = c; }});
    builder_->SetRunEngines(run_.get());
    bindings_.PackageProgramList = 1;
    bindings_.PackageProgramChannel = {0, 1, 2};
    BringOnLine();
    Got();
  }

  void Add(int list, const char* id, std::uint8_t speed = 0, std::uint8_t transition = 0) {
    PackageItem item = NewPackageItem();
    item.Id = QString::fromLatin1(id);
    item.ShortId = item.Id;
    item.Speed = speed;
    item.Transition = transition;
    item.InPoint = {0, 0, 0, 1};
    item.OutPoint = {0, 10, 0, 1};
    item.Duration = {0, 10, 0, 0};
    ASSERT_EQ(PlaceItemInList(builder_->list(list), item, -1), PlaceResult::kStored);
  }
  PackageItem& Row(int list, int row) { return builder_->list(list)[static_cast<size_t>(row)]; }

  // The channel's status as a ready channel reports it: cue-up complete, valid, the stack as
  // given.
  void Status(int channel, bool stack_loaded, bool stack_armed, bool bit31 = true) {
    serverlink::ChannelStatusRecord& st = link_.Status()[channel];
    st.Valid = -1;
    st.CueComplete = -1;
    st.Status3Bit1 = bit31 ? -1 : 0;
    st.Stacked = stack_loaded ? -1 : 0;
    st.Status9Bit1 = stack_armed ? -1 : 0;
  }

  void OnLine(int list) {
    const auto k = static_cast<size_t>(list);
    builder_->state().OnLine[k] = -1;
    builder_->state().Starting[k] = -1;
    builder_->state().CurrentRow[k] = 0;
  }

  // What the server received (without the link's own polls), "channel: HEX".

  std::unique_ptr<PackageRunEngine> run_;
  std::array<bool, 33> on_air_{};
  QStringList gpo_;
  int knob_ = 0;
};

TEST_F(PackageRunEngineTest, TheStartPhaseWaitsForTheChannelAndItsPartnerThenPresetsTheOut) {
  settings_.ServerChannelSettings[1].ProtectChannel = 3;
  Add(1, "CLIP0001");
  OnLine(1);
  builder_->pending_load_out(1) = QByteArray::fromHex("01000010");
  run_->TickStraight(1);  // no status yet
  Status(1, false, false);
  run_->TickStraight(1);  // the partner has not reported cue-up complete
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(builder_->state().Starting[1], -1);

  Status(3, false, false);
  run_->TickStraight(1);
  EXPECT_EQ(Got(), QStringList({"1: 44 15 01 00 00 10", "1: 44 15 01 00 00 10"}));
  EXPECT_TRUE(builder_->pending_load_out(1).isEmpty());
  EXPECT_EQ(Row(1, 0).State, item_state::kReady);

  // Status data byte 3, bit 1 ends the start phase, and the same tick stacks the first item.
  link_.Status()[1].Status3Bit1 = 0;
  run_->TickStraight(1);
  EXPECT_EQ(builder_->state().Starting[1], -1);
  link_.Status()[1].Status3Bit1 = -1;
  run_->TickStraight(1);
  EXPECT_EQ(builder_->state().Starting[1], 0);
  EXPECT_EQ(Row(1, 0).State, item_state::kCued);
  EXPECT_EQ(builder_->state().StackedRow[1], 0);
}

QString PackageSpeed50() {
  return QStringLiteral("2: ") +
         serverlink::Hex(QByteArray::fromHex("2212") + serverlink::SpeedBytesForPercent(50));
}

TEST_F(PackageRunEngineTest, StraightPlayStacksEachItemAndStartsItAtItsSpeed) {
  struct Case {
    std::uint8_t speed;
    QStringList sent;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {100, {"2: 20 01", "2: 20 60", "2: 20 01"}},
      {50, {PackageSpeed50(), "2: 20 60", PackageSpeed50()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    builder_->list(2) = PackageList{};
    bindings_.PackageProgramChannel = {0, 1, 2};
    Add(2, "CLIP0001");
    Add(2, "CLIP0002", c.speed);
    OnLine(2);
    Status(2, false, false);
    run_->TickStraight(2);
    EXPECT_EQ(Row(2, 0).State, item_state::kCued);
    Status(2, true, true);  // the server took the stack
    run_->TickStraight(2);
    EXPECT_EQ(Row(2, 0).State, item_state::kArmed);
    Status(2, false, false);  // ...and moved on to it
    run_->TickStraight(2);
    EXPECT_EQ(Row(2, 0).State, item_state::kOnAir);
    EXPECT_EQ(builder_->state().CurrentRow[2], 0);
    run_->TickStraight(2);  // the next item goes into the stack
    EXPECT_EQ(Row(2, 1).State, item_state::kCued);
    Status(2, true, true);
    run_->TickStraight(2);
    Got();
    Status(2, false, false);
    run_->TickStraight(2);
    EXPECT_EQ(Row(2, 0).State, item_state::kPlayed);
    EXPECT_EQ(Row(2, 1).State, item_state::kOnAir);
    QStringList sent = Got();
    sent.removeIf([](const QString& s) { return s.contains(QStringLiteral(" 53")); });
    EXPECT_EQ(sent, c.sent);
    // The end of the list: the last item plays on, nothing more is sent, the list stays on.
    run_->TickStraight(2);
    EXPECT_EQ(builder_->state().OnLine[2], -1);
  }
}

TEST_F(PackageRunEngineTest, SkippedAndBadItemsArePassedOverAndAPauseHoldsTheList) {
  Add(1, "CLIP0001");
  Add(1, "SHORT");
  Add(1, "CLIP0003");
  Add(1, "CLIP0004");
  Row(1, 0).Skip = -1;
  Row(1, 0).AutoPlay = 0;  // skip is looked at before the pause
  Row(1, 3).AutoPlay = 0;
  OnLine(1);
  Status(1, false, false);
  run_->TickStraight(1);
  EXPECT_EQ(Row(1, 2).State, item_state::kCued);
  EXPECT_EQ(builder_->state().StackedRow[1], 2);
  // Row 3 pauses: once row 2 is on air nothing more is stacked.
  Status(1, true, true);
  run_->TickStraight(1);
  Status(1, false, false);
  run_->TickStraight(1);
  run_->TickStraight(1);
  EXPECT_EQ(Row(1, 2).State, item_state::kOnAir);
  EXPECT_EQ(Row(1, 3).State, item_state::kReady);
}

TEST_F(PackageRunEngineTest, AStackHoldingAnItemNoLongerNextIsCleared) {
  settings_.ServerChannelSettings[1].ProtectChannel = 3;
  Add(1, "CLIP0001");
  Add(1, "CLIP0002");
  OnLine(1);
  Status(1, false, false);
  Status(3, false, false);
  run_->TickStraight(1);
  Got();
  Status(1, true, true);
  Row(1, 0).State = item_state::kSkipped;  // skipped while stacked
  run_->TickStraight(1);
  EXPECT_EQ(Got(), QStringList({"1: A0 06", "3: A0 06"}));
  EXPECT_EQ(Row(1, 0).State, item_state::kSkipped);
}

TEST_F(PackageRunEngineTest, AListTakenOffLineStopsItsEngineAtTheNextTick) {
  Add(1, "CLIP0001");
  OnLine(1);
  run_->StartEngine(1, false);
  EXPECT_TRUE(run_->Running(1, false));
  builder_->state().OnLine[1] = 0;
  clock_.AdvanceMs(kRunEngineIntervalMs);
  run_->Tick();
  EXPECT_FALSE(run_->Running(1, false));
}

// Mix play: the incoming channel starts when the mix is due and the GPO follows after
// GPI_Frames at the frame rate.
TEST_F(PackageRunEngineTest, MixPlayStartsTheOtherChannelAndPulsesTheMixGpo) {
  struct Case {
    bool pal;
    int gpi_frames;
    std::int64_t gpo_after_ms;
  };
  for (const Case& c : {Case{true, 0, 0}, Case{true, 4, 100}, Case{false, 4, 120}}) {
    SCOPED_TRACE(c.gpi_frames * (c.pal ? 25 : 30));
    builder_->list(1) = PackageList{};
    settings_.IsPal = c.pal;
    settings_.MultiPointSettings.GpiOut3 = 2;
    settings_.MultiPointSettings.GpiFrames = static_cast<std::int16_t>(c.gpi_frames);
    settings_.MultiPointSettings.MixFrames = 7;
    Add(1, "CLIP0001");
    Add(1, "CLIP0002", 0, 1);
    OnLine(1);
    Status(1, false, false);
    Status(2, false, false);
    link_.Status()[1].LastMotionCommand.clear();
    run_->TickMix(1);  // the cut item into channel 1's stack
    Status(1, true, true);
    run_->TickMix(1);
    Status(1, false, false);
    run_->TickMix(1);
    ASSERT_EQ(Row(1, 0).State, item_state::kOnAir);
    run_->TickMix(1);  // the mix item cued on the other channel
    ASSERT_EQ(Row(1, 1).State, item_state::kCued);
    Status(2, false, false);  // the cue's load reset the channel's status until it reports
    Got();
    gpo_.clear();
    builder_->state().MixNowRow = 1;  // Mix To Next: whatever the time left
    const std::int64_t start = clock_.MonotonicMs();
    run_->TickMix(1);
    EXPECT_EQ(Row(1, 1).State, item_state::kArmed);
    EXPECT_EQ(builder_->state().MixNowRow, kNoMixRow);
    EXPECT_EQ(knob_, 2);
    QStringList sent = Got();
    EXPECT_EQ(sent, QStringList({"2: 20 01", "2: 20 60", "2: 20 01"}));
    for (int ms = 0; ms <= 900; ms += 5) {
      run_->Tick();
      clock_.AdvanceMs(5);
    }
    ASSERT_EQ(gpo_.size(), 2);
    EXPECT_EQ(gpo_[0], QStringLiteral("1 on @%1").arg(start + c.gpo_after_ms));
    EXPECT_TRUE(gpo_[1].startsWith(QStringLiteral("1 off")));
    run_->TickMix(1);
    EXPECT_EQ(Row(1, 1).State, item_state::kOnAir);
    EXPECT_EQ(builder_->state().ActiveChannel[1], 2);
  }
}

TEST_F(PackageRunEngineTest, AtTheEndOfAMixedListMixStopPresetsTheOutOnce) {
  for (bool mix_stop : {true, false}) {
    SCOPED_TRACE(mix_stop);
    builder_->list(1) = PackageList{};
    settings_.MultiPointSettings.MixStop = mix_stop;
    Add(1, "CLIP0001");
    OnLine(1);
    builder_->state().Starting[1] = 0;
    builder_->state().ActiveChannel[1] = 2;
    Status(1, false, false);
    Status(2, false, false);
    Row(1, 0).State = item_state::kPlayed;
    builder_->pending_load_out(2) = QByteArray::fromHex("02000010");
    Got();
    run_->TickMix(1);
    run_->TickMix(1);
    EXPECT_EQ(Got(), mix_stop ? QStringList({"2: 44 15 02 00 00 10", "2: 44 15 02 00 00 10"})
                              : QStringList());
    EXPECT_TRUE(builder_->pending_load_out(2).isEmpty());
  }
}

// A mix row cued at the top of the list (the item menu made the on-air top row ready again)
// waits for its time like any other: no "Mix To Next" is pending.
TEST_F(PackageRunEngineTest, AMixIntoTheTopRowWaitsForItsTimeUnlessMixToNextNamesIt) {
  Add(1, "CLIP0001", 0, 1);
  OnLine(1);
  builder_->state().Starting[1] = 0;
  builder_->state().ActiveChannel[1] = 1;
  Status(1, false, false);
  Status(2, false, false);
  run_->TickMix(1);
  ASSERT_EQ(Row(1, 0).State, item_state::kCued);
  Status(2, false, false);
  Got();
  run_->TickMix(1);  // the time left is unknown (100 frames): not yet
  EXPECT_EQ(Row(1, 0).State, item_state::kCued);
  EXPECT_TRUE(Got().isEmpty());

  MarkMixToNext(builder_->list(1), builder_->state());
  ASSERT_EQ(builder_->state().MixNowRow, 0);
  run_->TickMix(1);
  EXPECT_EQ(Row(1, 0).State, item_state::kArmed);
  EXPECT_EQ(builder_->state().MixNowRow, kNoMixRow);
  EXPECT_TRUE(Got().contains(QStringLiteral("2: 20 01")));
}

TEST_F(PackageRunEngineTest, TheOnAirQuestionHoldsTheListUntilAnsweredAndIsAskedOnce) {
  Add(1, "CLIP0001");
  Add(1, "CLIP0002", 0, 1);
  OnLine(1);
  builder_->state().Starting[1] = 0;
  builder_->state().ActiveChannel[1] = 1;
  builder_->state().CurrentRow[1] = 0;
  Row(1, 0).State = item_state::kOnAir;
  Status(1, false, false);
  Status(2, false, false);
  on_air_[2] = true;
  run_->TickMix(1);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(run_->Held(1));
  builder_->state().MixNowRow = 1;
  run_->TickMix(1);
  run_->TickMix(1);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(Row(1, 1).State, item_state::kCued);
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_FALSE(run_->Held(1));
  Status(2, false, false);
  run_->TickMix(1);
  EXPECT_EQ(Row(1, 1).State, item_state::kArmed);
}

}  // namespace
}  // namespace playout
