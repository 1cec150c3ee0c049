// The two poll timers' bodies on scripted port input and the manual clock: what each tick reads,
// takes out and hands on.

#include "console/devices/knob/knob_test_support.h"
#include "testing/knob_panel_peer.h"

namespace devices {
namespace {

using testing_peers::KnobPanelPeer;

class JlcReaderTest : public KnobTest {
 protected:
  void SetUp() override {
    settings_.SearchKnobType = true;
    settings_.VtrButtonMap[2] = 11;  // key 1: "Play"
    settings_.VtrButtonMap[9] = 11;  // key 8: "Play"
    Drive(kKnobVtr, 1);
  }
  void Tick(const QByteArray& bytes) {
    input_.pending += bytes;
    area_->JlcTick();
  }
  int Plays() const {
    return static_cast<int>(commands_.lines.count(QStringLiteral("DS1.1 20 01 21")));
  }
};

TEST_F(JlcReaderTest, AReleaseWithinASecondOfItsPressDoesNotActAgain) {
  Tick(KnobPanelPeer::KnobKey(1, true));
  clock_.AdvanceMs(400);
  Tick(KnobPanelPeer::KnobKey(1, false));
  EXPECT_EQ(Plays(), 1);
  Tick(KnobPanelPeer::KnobKey(1, true));
  clock_.AdvanceMs(1500);
  Tick(KnobPanelPeer::KnobKey(1, false));
  EXPECT_EQ(Plays(), 3);
  // Key 8 releases with 6B; 0B and an unknown code are no key.
  Tick(KnobPanelPeer::KnobKey(8, true));
  Tick(QByteArray("\x80\x0B", 2));
  Tick(QByteArray("\x80\x42", 2));
  EXPECT_EQ(Plays(), 4);
  EXPECT_EQ(state().LastKey, 8);
  Tick(KnobPanelPeer::KnobKey(8, false));
  EXPECT_EQ(Plays(), 4);
}

TEST_F(JlcReaderTest, OnlyTheNewestMessageOfATickActsAndALoneByteWaits) {
  Drive(kKnobServerChannel, 2);
  tables_.KnobMode[2] = 1;
  Tick(KnobPanelPeer::KnobJog(5) + KnobPanelPeer::KnobJog(-2));
  EXPECT_EQ(commands_.lines, (QStringList{"CH2 22 21 20 00", "LIST2 22 21 20 00"}));
  commands_.lines.clear();
  Tick(QByteArray("\x82", 1));
  EXPECT_EQ(input_.pending.size(), 1);
  Tick(QByteArray("\x00", 1));
  EXPECT_EQ(commands_.lines, (QStringList{"CH2 21 11 00", "LIST2 21 11 00"}));
  // Junk around a message, a data byte of 80 or more: nothing that is not a message acts.
  commands_.lines.clear();
  Tick(QByteArray("\x7F\x81\x90", 3));
  Tick(QByteArray("\x12\x34\x56", 3));
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(JlcReaderTest, WheelSpeedArithmetic) {
  Drive(kKnobServerChannel, 2);
  struct Case {
    int before;
    int step;
    int after;
  };
  for (const Case& c : std::vector<Case>{
           {20, 1, 5}, {20, 31, 1}, {10, -1, 2}, {1, -1, 20}, {8, 0, 2}, {0, 64, 1}}) {
    state().WheelSpeed = static_cast<std::int16_t>(c.before);
    Tick(KnobPanelPeer::KnobJog(c.step));
    EXPECT_EQ(state().WheelSpeed, c.after) << c.before << " " << c.step;
  }
}

TEST_F(JlcReaderTest, RingGoesToTheChannelItselfEvenWithTheReplayWindowActive) {
  Drive(kKnobServerChannel, 2);
  windows_.replay_active = true;
  Tick(KnobPanelPeer::KnobRing(40));  // speed index 10
  Tick(KnobPanelPeer::KnobRing(60));  // no zone: standstill
  EXPECT_EQ(commands_.lines, (QStringList{"CH2 22 13 6C BA", "LIST2 22 13 6C BA", "CH2 21 13 00",
                                          "LIST2 21 13 00"}));
  EXPECT_TRUE(windows_.lines.isEmpty());
}

TEST_F(JlcReaderTest, RouterTakesTheJogWheelOnly) {
  Drive(kKnobRouter, 1);
  windows_.router_visible = true;
  windows_.router_selected = {3, 1, 1};
  Tick(KnobPanelPeer::KnobJog(-7));
  Tick(KnobPanelPeer::KnobRing(20));
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Router Select 0 2")});
}

TEST_F(JlcReaderTest, EveryTickWritesTheNextOutputFirst) {
  Drive(kKnobVtr, 1);
  area_->JlcTick();
  EXPECT_EQ(written_, QStringList{KnobHex(BuildKnobDisplayFrame(u"VTR 1"))});
}

class DnfReaderTest : public KnobTest {
 protected:
  void SetUp() override { Drive(kKnobServerChannel, 3); }
  void Tick(const QByteArray& bytes = {}) {
    input_.pending += bytes;
    area_->DnfTick();
  }
  int Interval() const { return area_->readers().DnfIntervalMs(); }
};

TEST_F(DnfReaderTest, OutputOnlyOnIdleTicksAndTheIntervalFollowsTheInput) {
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:00;00");
  Tick();
  Tick();
  EXPECT_EQ(written_.size(), 3);  // the lamps, then both lines
  EXPECT_EQ(Interval(), 33);
  written_.clear();
  const QByteArray stop = KnobPanelPeer::PanelKeys({"Stop"});
  Tick(stop.left(4));
  EXPECT_EQ(Interval(), 1);
  EXPECT_TRUE(commands_.lines.isEmpty());
  // A new time waits for the next idle tick: the 1 ms ticks write nothing.
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:01;00");
  Tick(stop.mid(4));
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(Interval(), 1);
  Tick();
  EXPECT_TRUE(written_.isEmpty());
  // The frame ends in 02 03, as a key frame's start does: an empty read does not make it whole,
  // and the reader keeps its busy pace while the frame waits out the quiet time.
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_EQ(Interval(), 1);
  // Once the quiet time has passed the frame acts and the reader goes back to its idle pace; the
  // new time goes out on the idle tick.
  clock_.AdvanceMs(kPanelQuietMs);
  Tick();
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 00", "LIST3 20 00"}));
  EXPECT_TRUE(written_.isEmpty());
  EXPECT_EQ(Interval(), 33);
  clock_.AdvanceMs(Interval());
  Tick();
  EXPECT_EQ(written_.size(), 1);
}

TEST_F(DnfReaderTest, EveryFrameOfAReadActsInTheOrderItCame) {
  settings_.SearchKnobAuto = false;
  state().PanelWheelMode = 2;
  tables_.KnobMode[3] = 2;
  Tick(KnobPanelPeer::PanelShort(5) + KnobPanelPeer::PanelWheel(16) + KnobPanelPeer::PanelTBar(61) +
       KnobPanelPeer::PanelKeys({"Stop"}) + KnobPanelPeer::PanelKeys({"Play"}));
  // The wheel moves the channel, the T-bar leaves its command for its timer, Stop acts.
  EXPECT_EQ(commands_.lines,
            (QStringList{"CH3 22 13 6C BA", "LIST3 22 13 6C BA", "CH3 20 00", "LIST3 20 00"}));
  EXPECT_EQ(KnobHex(state().TBarCommand), QStringLiteral("21 12 49 A0"));
  EXPECT_EQ(Interval(), 1);
  commands_.lines.clear();
  // Play ends the text as a key frame begins: it acts once the line has been quiet.
  Advance(kPanelQuietMs);
  Tick();
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 01 urgent", "CH3 20 60", "CH3 20 01"}));
  EXPECT_TRUE(state().PanelBuffer.isEmpty());
  EXPECT_EQ(Interval(), 33);
  commands_.lines.clear();
  Advance(30 - kPanelQuietMs);
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 21 12 49 A0", "LIST3 21 12 49 A0"}));
}

TEST_F(DnfReaderTest, TBarWhenEnabledAndTakenOutUnreadWhenNot) {
  bindings_.ReplayWindowOpen = true;
  Tick(KnobPanelPeer::PanelTBar(56));
  Tick(KnobPanelPeer::PanelTBar(0));
  Tick(KnobPanelPeer::PanelTBar(66));  // out of use
  EXPECT_EQ(windows_.lines, (QStringList{"Replay TBar 1", "Replay TBar 34"}));
  EXPECT_EQ(KnobHex(state().TBarCommand), QStringLiteral("21 12 00"));
  Advance(30);
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 21 12 00", "LIST3 21 12 00"}));

  settings_.TBarEnabled = false;
  windows_.lines.clear();
  Tick(KnobPanelPeer::PanelTBar(30));
  EXPECT_TRUE(state().PanelBuffer.isEmpty());
  EXPECT_TRUE(windows_.lines.isEmpty());
  EXPECT_EQ(Interval(), 33);
}

TEST_F(DnfReaderTest, WheelFramesNeedAModeKeyWhileAutoProtectIsOn) {
  tables_.KnobMode[3] = 2;
  state().PanelWheelMode = 2;
  Tick(KnobPanelPeer::PanelWheel(5) + KnobPanelPeer::PanelShort(4));
  EXPECT_TRUE(commands_.lines.isEmpty());
  // The tick ended at the wheel: the short frame waits for the next, at the busy pace.
  EXPECT_EQ(Interval(), 1);
  Tick();
  EXPECT_TRUE(state().PanelBuffer.isEmpty());
  EXPECT_EQ(Interval(), 33);
  // A Shuttle key asked for the mode; the channel has not reported it yet.
  state().MotionLampActive = true;
  state().MotionLampMode = kMotionLampShuttle;
  Tick(KnobPanelPeer::PanelWheel(5));
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 22 13 36 5C", "LIST3 22 13 36 5C"}));
  // Mode 0: read and dropped.
  commands_.lines.clear();
  state().PanelWheelMode = 0;
  Tick(KnobPanelPeer::PanelWheel(5));
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(DnfReaderTest, JogPositionHalvesToEvenAndWraps) {
  settings_.SearchKnobAuto = false;
  state().PanelWheelMode = 1;
  tables_.KnobMode[3] = 1;
  bindings_.ServerWindowChannel[1] = 3;
  struct Case {
    int before;
    int wheel;  // byte
    int after;
  };
  for (const Case& c :
       std::vector<Case>{{0, 1, 0}, {1, 1, 2}, {19, 16, 4}, {0, 128, 16}, {20, 254, 20}}) {
    state().WheelSpeed = static_cast<std::int16_t>(c.before);
    views_.lines.clear();
    Tick(KnobPanelPeer::PanelWheel(std::uint8_t(c.wheel)));
    EXPECT_EQ(state().WheelSpeed, c.after) << c.before << " " << c.wheel;
    EXPECT_EQ(views_.lines.value(0),
              QStringLiteral("ServerWindow1 Knob %1").arg(c.after == 0 ? 1 : c.after));
  }
  // The jog command follows the step, and goes to the replay module while it is active.
  commands_.lines.clear();
  windows_.replay_active = true;
  Tick(KnobPanelPeer::PanelWheel(3));
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Replay Transport 22 11 20 00 0")});
  EXPECT_TRUE(commands_.lines.isEmpty());
}

TEST_F(DnfReaderTest, VtrAndRouterTakeThePanelToo) {
  Drive(kKnobVtr, 2);
  state().MotionLampActive = true;
  state().MotionLampMode = kMotionLampVar;
  state().PanelWheelMode = 2;
  state().VtrKnobMode[2] = 3;
  Tick(KnobPanelPeer::PanelKeys({"Play"}) + KnobPanelPeer::PanelWheel(250));
  // A key frame and a wheel frame act in the same tick.
  EXPECT_EQ(commands_.lines, (QStringList{"DS1.2 20 01 21", "DS1.2 22 22 38 E6 62"}));
  Drive(kKnobRouter, 1);
  windows_.router_visible = true;
  Tick(KnobPanelPeer::PanelKeys({"Stop"}));
  Tick(KnobPanelPeer::PanelWheel(3));
  EXPECT_TRUE(commands_.lines.isEmpty());
  EXPECT_TRUE(windows_.lines.isEmpty());
}

TEST_F(DnfReaderTest, NoiseNeitherActsNorKeepsTheReaderBusy) {
  Tick(QByteArray("\xFF\x00\x41\x02\x09\x33\x02\x03K\x01", 10));
  // Only the unfinished key frame stays; no new bytes next tick: back to 33 ms and the output.
  EXPECT_EQ(state().PanelBuffer, QByteArray("\x02\x03K\x01", 4));
  written_.clear();
  Tick();
  EXPECT_EQ(Interval(), 33);
  Tick();
  EXPECT_EQ(written_.size(), 1);
  Tick(QByteArray("\x02\x03", 2));  // the key frame completes: Rewind, once the line is quiet
  clock_.AdvanceMs(kPanelQuietMs);
  Tick();
  EXPECT_EQ(commands_.lines, (QStringList{"CH3 20 31", "LIST3 20 31"}));
  QByteArray flood;
  for (int i = 0; i < 400; ++i) flood += KnobPanelPeer::PanelShort(6);
  Tick(flood);
  EXPECT_TRUE(state().PanelBuffer.isEmpty());
  Tick(QByteArray(3000, '\x02'));
  EXPECT_LE(state().PanelBuffer.size(), kPanelReceiveLimit);
}

// A header cut short ahead of Play, whose first two bytes come in the same read and its rest
// after an empty 1 ms tick or in the adapter's next burst, the reader running on its timer's
// interval and the one-shot timers with it: Play acts as it does alone, and the cut header sends
// nothing (no T-bar speed, no wheel move, no Rewind).
TEST_F(DnfReaderTest, ACutHeaderAheadOfAKeyFrameSendsNothingOfItsOwn) {
  const QByteArray play = KnobPanelPeer::PanelKeys({"Play"});
  // Runs the reader's timer from `head` on, the rest of Play reaching the port `gap_ms` after
  // the head, and gives what was sent.
  auto send = [&](const QByteArray& head, std::int64_t gap_ms) {
    Clear();
    state().PanelBuffer.clear();
    // A wheel frame would move the channel.
    tables_.KnobMode[3] = 2;
    state().PanelWheelMode = 2;
    state().MotionLampActive = true;
    state().MotionLampMode = kMotionLampShuttle;
    const std::int64_t start = clock_.MonotonicMs();
    bool rest_sent = false;
    Tick(head + play.left(2));
    while (clock_.MonotonicMs() < start + 300) {
      Advance(Interval());
      if (!rest_sent && clock_.MonotonicMs() >= start + gap_ms) {
        input_.pending += play.mid(2);
        rest_sent = true;
      }
      Tick();
    }
    return commands_.lines.join(u", ").toStdString();
  };
  const std::string alone = send({}, 1);
  ASSERT_FALSE(alone.empty());
  const struct {
    const char* what;
    QByteArray head;
  } rows[] = {
      {"a cut T-bar header", KnobBytes("02 02 54")},
      {"a cut wheel header", KnobBytes("02 02 57")},
      {"a key frame cut after its first key byte", KnobBytes("02 03 4B 01")},
  };
  for (const auto& row : rows) {
    for (const std::int64_t gap_ms : {1, 2, 16}) {
      EXPECT_EQ(send(row.head, gap_ms), alone)
          << row.what << ", the rest after " << gap_ms << " ms";
      EXPECT_TRUE(state().PanelBuffer.isEmpty()) << row.what;
    }
  }
}

// Two frames the panel sends one right after the other, in one read of the port, send what the
// two send when they come apart, each command once: the earlier is not lost to the later, whatever
// their kinds, nor to a key frame that two stray bytes between them make with their tail and
// head. The reader runs on its timer's interval, the one-shot timers with it, on VTR 7.
TEST_F(DnfReaderTest, OneReadOfTwoFramesSendsWhatTheyEachSend) {
  const QByteArray play = KnobPanelPeer::PanelKeys({"Play"});
  const QByteArray stop = KnobPanelPeer::PanelKeys({"Stop"});
  ASSERT_TRUE(play.endsWith(KnobBytes("02 03")));
  // Sends each read in turn, 100 ms apart, and gives the commands sent, sorted: a T-bar command
  // waits 30 ms for its timer, so a frame behind it in the same read goes out first.
  auto send = [&](const std::vector<QByteArray>& reads) {
    Drive(kKnobVtr, 7);
    state().PanelBuffer.clear();
    state().MotionLampActive = true;
    state().MotionLampMode = kMotionLampVar;
    state().PanelWheelMode = 2;
    state().VtrKnobMode[7] = 3;
    for (const QByteArray& read : reads) {
      const std::int64_t start = clock_.MonotonicMs();
      Tick(read);
      while (clock_.MonotonicMs() < start + 100) {
        Advance(Interval());
        Tick();
      }
    }
    EXPECT_TRUE(state().PanelBuffer.isEmpty());
    QStringList sent = commands_.lines;
    sent.sort();
    return sent;
  };
  const struct {
    const char* what;
    std::vector<QByteArray> sent;
  } rows[] = {
      {"a T-bar frame, then a key frame",
       {KnobPanelPeer::PanelTBar(40), KnobPanelPeer::PanelKeys({"Var"})}},
      {"a wheel frame, then a T-bar frame",
       {KnobPanelPeer::PanelWheel(250), KnobPanelPeer::PanelTBar(40)}},
      {"Play, the stray bytes 4B 01, then Stop", {play, KnobBytes("4B 01"), stop}},
      {"T-bar 2, the stray bytes 4B 01, then Stop",
       {KnobPanelPeer::PanelTBar(2), KnobBytes("4B 01"), stop}},
      {"wheel 2, the stray bytes 4B 7E, then Stop",
       {KnobPanelPeer::PanelWheel(2), KnobBytes("4B 7E"), stop}},
  };
  for (const auto& row : rows) {
    const QStringList apart = send(row.sent);
    QByteArray one_read;
    for (const QByteArray& bytes : row.sent) one_read += bytes;
    const QStringList together = send({one_read});
    EXPECT_EQ(together, apart) << row.what;
    EXPECT_EQ(apart.size(), 2) << row.what << ": one command a frame";
  }
  EXPECT_EQ(send({play + KnobBytes("4B 01") + stop}),
            (QStringList{"DS1.7 20 00 20", "DS1.7 20 01 21"}));
}

// A key whose frame ends as a key frame begins waits out the quiet time on its tail, and acts as
// soon as that time has passed: the reader keeps its busy pace meanwhile, not its idle one.
TEST_F(DnfReaderTest, AKeyThatWaitsOnItsTailActsOnceTheQuietTimeHasPassed) {
  const QByteArray play = KnobPanelPeer::PanelKeys({"Play"});
  ASSERT_TRUE(play.endsWith(KnobBytes("02 03")));
  const std::int64_t start = clock_.MonotonicMs();
  Tick(play);
  while (commands_.lines.isEmpty() && clock_.MonotonicMs() < start + 300) {
    Advance(Interval());
    Tick();
  }
  ASSERT_FALSE(commands_.lines.isEmpty());
  EXPECT_GE(clock_.MonotonicMs() - start, kPanelQuietMs);
  EXPECT_LE(clock_.MonotonicMs() - start, kPanelQuietMs + kPanelBusyIntervalMs);
}

}  // namespace
}  // namespace devices
