/*
 * Drives a VideoServerSim over UDP the way a console would, comparing the reply bytes and then the
 * channel state read straight from the simulator. The fixture gives each test its own simulator
 * and console; a script sets up clips, channel states and network faults, and Ask carries one
 * command and waits for its answer. Play and timed recordings advance by frames or milliseconds
 * that the test hands in, so expected time codes are exact. Sequence digits change from one
 * command to the next, because a repeated datagram counts as a resend.
 */
#include "testing/video_server_sim.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>

#include "testing/loopback_peer.h"

namespace testing_peers {
namespace {

// A console's datagram: address "1", tag, channel, sequence digit, server channel byte, command.
QByteArray Command(int tag, int channel, char digit, int server_byte, const QByteArray& cmd) {
  QByteArray out("1");
  out.append(static_cast<char>(tag));
  out.append(static_cast<char>(channel));
  out.append(digit);
  // Counts from zero, while scripts and channel() count from one: byte 1 reaches the channel that
  // "load 2" fills.
  out.append(static_cast<char>(server_byte));
  return out + cmd;
}

class VideoServerSimTest : public ::testing::Test {
 protected:
  // Counts the datagrams already received before sending, so an old reply can't satisfy the wait.
  // Returns the newest datagram, which is the second one when two replies are expected, or an
  // empty array after three seconds. Tests that ignore the result still need the wait before they
  // read the channel's state.
  QByteArray Ask(const QByteArray& datagram, std::size_t expect_replies = 1) {
    const std::size_t before = console_.received().size();
    console_.SendTo(datagram, sim_.address(), sim_.port());
    if (!console_.WaitForDatagrams(before + expect_replies, 3000)) return {};
    return console_.received().back().data;
  }

  VideoServerSim sim_;
  UdpPeer console_;
};

TEST_F(VideoServerSimTest, AnswersEchoTheHeaderAndCarryTheChannelState) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral(R"(
    # two clips, one loaded on server channel 2
    clip NEWS0001 750 10:00:00:00 2 3 Fire downtown
    clip NEWS0002 25
    load 2 NEWS0001
    time 2 10:00:05:12
    status 2 01 01 00 00 00 00 00 00 00 00 00
  )")));

  // The low nibble of 7B is the data count, 11, which matches the eleven status bytes in the
  // script. Tag, channel, digit and server byte come back unchanged.
  EXPECT_EQ(Ask(Command(0, 7, '3', 1, QByteArray("\x61\x20\x0B", 3))),
            Command(0, 7, '3', 1, QByteArray("\x7B\x20\x01\x01", 4) + QByteArray(9, '\0')));
  // Time travels as BCD with the frames first: 10:00:05:12 becomes 12 05 00 10.
  EXPECT_EQ(Ask(Command(4, 7, '4', 1, QByteArray("\x61\x0C\x03", 3))),
            Command(4, 7, '4', 1, QByteArray("\x74\x04\x12\x05\x00\x10", 6)));
  EXPECT_EQ(Ask(Command(0, 7, '5', 1, QByteArray("\xC0\x03", 2))),
            Command(0, 7, '5', 1, QByteArray("\xD8\x03NEWS0001", 10)));
  // Server byte 0 is channel 1, where nothing was loaded, so the answer is D0 with no clip id
  // instead of D8 with one.
  EXPECT_EQ(Ask(Command(0, 8, '1', 0, QByteArray("\xC0\x03", 2))),
            Command(0, 8, '1', 0, QByteArray("\xD0\x03", 2)));

  // The reply is 5 header bytes, 2 command bytes and 94 bytes of clip data, so the offsets added
  // to 7 below count from the start of that data.
  const QByteArray info = Ask(Command(0, 7, '6', 1, QByteArray("\xC8\x4ANEWS0001", 10)));
  ASSERT_EQ(info.size(), 5 + 2 + 94);
  EXPECT_EQ(info.mid(5, 2), QByteArray("\xDF\x5F", 2));
  EXPECT_EQ(info.mid(7, 8), QByteArray("NEWS0001"));
  EXPECT_EQ(info.mid(7 + 12, 4), QByteArray("\x00\x00\x00\x10", 4));  // start BCD
  // Low byte first: 750 is 2 * 256 + 238, hence EE 02 00.
  EXPECT_EQ(info.mid(7 + 16, 3), QByteArray("\xEE\x02\x00", 3));      // 750 frames
  EXPECT_EQ(info.mid(7 + 47, 13), QByteArray("Fire downtown"));
  EXPECT_EQ(Ask(Command(0, 7, '7', 1, QByteArray("\xC8\x4AMISSING1", 10))).mid(5),
            QByteArray("\xD0\x00", 2));

  // C1 4C starts a listing and already returns the first id; each C0 4D returns the next, until D0
  // 4D marks the end.
  EXPECT_EQ(Ask(Command(1, 7, '8', 1, QByteArray("\xC1\x4C\x01", 3))).mid(5),
            QByteArray("\xD8\x4CNEWS0001", 10));
  EXPECT_EQ(Ask(Command(1, 7, '9', 1, QByteArray("\xC0\x4D", 2))).mid(5),
            QByteArray("\xD8\x4DNEWS0002", 10));
  EXPECT_EQ(Ask(Command(1, 7, '0', 1, QByteArray("\xC0\x4D", 2))).mid(5),
            QByteArray("\xD0\x4D", 2));
}

TEST_F(VideoServerSimTest, AddedAndDeletedListsAreHandedOutOncePerCheck) {
  // NEW2 is announced as added but has no clip entry, so it shows up in the added list and not in
  // the listing of the whole store.
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip OLD1 10\nclip NEW1 10\nadded NEW1 NEW2\n"
                                    "deleted OLD1\n")));
  // The kind of list goes out both as the tag and as the data byte: 1 lists the store, 2 the added
  // clips, 3 the deleted ones.
  auto list = [&](char which, char digit) {
    return Ask(Command(which, 1, digit, 0, QByteArray("\xC1\x4C", 2) + QByteArray(1, which)))
        .mid(5);
  };
  // Continues whichever list was started last, so the order of the calls below matters.
  auto next = [&](char digit) { return Ask(Command(1, 1, digit, 0, "\xC0\x4D")).mid(5); };
  // Ids shorter than eight characters are padded with zero bytes, so the literal needs an explicit
  // length to keep them.
  EXPECT_EQ(list(2, '1'), QByteArray("\xD8\x4CNEW1\0\0\0\0", 10));
  EXPECT_EQ(next('2'), QByteArray("\xD8\x4DNEW2\0\0\0\0", 10));
  EXPECT_EQ(next('3'), QByteArray("\xD0\x4D", 2));
  EXPECT_EQ(list(2, '4'), QByteArray("\xD0\x4C", 2));  // nothing added since
  EXPECT_EQ(list(3, '5'), QByteArray("\xD8\x4COLD1\0\0\0\0", 10));
  EXPECT_EQ(next('6'), QByteArray("\xD0\x4D", 2));
  EXPECT_EQ(list(1, '7'), QByteArray("\xD8\x4CNEW1\0\0\0\0", 10));  // OLD1 left the store
  EXPECT_EQ(next('8'), QByteArray("\xD0\x4D", 2));
}

TEST_F(VideoServerSimTest, TransportCommandsChangeTheChannel) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("clip ABC 100\n")));
  // The literal is split because a hex escape takes in every hex digit that follows; joined up, A,
  // B and C would become part of \x31.
  Ask(Command(0, 1, '1', 0,
              QByteArray("\x28\x31"
                         "ABC\0\0\0\0\0",
                         10)));
  Ask(Command(0, 1, '2', 0, QByteArray("\x20\x01", 2)));
  // The id is stored without the zero padding it was sent with.
  EXPECT_EQ(sim_.channel(1).loaded_id, QByteArray("ABC"));
  EXPECT_EQ(sim_.channel(1).status[1], 0x01);
  EXPECT_EQ(Ask(Command(0, 1, '3', 0, QByteArray("\xA4\x02", 2))).mid(5),
            QByteArray("\x10\x01", 2));
  EXPECT_TRUE(sim_.channel(1).loaded_id.isEmpty());
}

TEST_F(VideoServerSimTest, StackingSetsTheStackFlagAndPlayRunsTheTimeCode) {
  Ask(Command(0, 1, '1', 0, QByteArray("\xA8\x04", 2)));
  EXPECT_EQ(sim_.channel(1).status[9] & 0x01, 0x01);
  Ask(Command(0, 1, '2', 0, QByteArray("\xA0\x06", 2)));
  EXPECT_EQ(sim_.channel(1).status[9] & 0x01, 0x00);
  // A0 05 sets bit 0 even though no clip id was ever stacked; with a stacked clip it gives 03, as
  // the next test shows.
  Ask(Command(0, 1, '3', 0, QByteArray("\xA0\x05", 2)));
  EXPECT_EQ(sim_.channel(1).status[9] & 0x01, 0x01);

  // Stopped, the time stands; playing, it runs by the frames the test steps, over the minute.
  sim_.channel(1).timecode = {0, 0, 59, 29};
  sim_.StepRunningTimecodes(1);
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{0, 0, 59, 29}));
  Ask(Command(0, 1, '4', 0, QByteArray("\x20\x01", 2)));
  sim_.StepRunningTimecodes(2);
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{0, 1, 0, 1}));
  // The second argument is the frame rate: 25 frames at 25 a second are one full second, where at
  // 30 they would only reach frame 26.
  sim_.StepRunningTimecodes(25, 25);
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{0, 1, 1, 1}));
}

// Play reaching the preset out point: the channel takes the stacked clip, from its in point,
// with the frames beyond the out point; with nothing stacked it stops on the out point.
TEST_F(VideoServerSimTest, PlayThroughTheOutPointTakesTheStackedClipOrStops) {
  // The 02 in status byte 3 is there to show that the commands below leave it alone; it reappears
  // in the polled status.
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip ONE 750 10:00:00:00\nclip TWO 750 10:01:00:00\n"
                                    "status 1 00 00 00 02 00 00 00 00 00 00 00\n")));
  auto bcd = [](int h, int m, int s, int f) { return VideoServerSim::Bcd({h, m, s, f}); };
  const QByteArray one("ONE\0\0\0\0\0", 8);
  const QByteArray two("TWO\0\0\0\0\0", 8);
  // Twelve data bytes, as the C in 4C says: four for the in point, eight for the id. This one
  // command loads the clip and cues it.
  Ask(Command(15, 1, '1', 0, QByteArray("\x4C\x14", 2) + bcd(10, 0, 0, 0) + one));
  VideoServerSim::Channel& ch = sim_.channel(1);
  EXPECT_EQ(ch.loaded_id, QByteArray("ONE"));
  EXPECT_EQ(ch.timecode, (std::array<int, 4>{10, 0, 0, 0}));
  EXPECT_EQ(ch.status[1], 0x20);
  EXPECT_EQ(ch.status[2] & 0x01, 0x01);  // cue-up complete
  Ask(Command(0, 1, '2', 0, QByteArray("\x44\x15", 2) + bcd(10, 0, 10, 0)));
  Ask(Command(18, 1, '3', 0, QByteArray("\xAC\x04", 2) + bcd(10, 1, 2, 0) + two));
  EXPECT_EQ(ch.status[9], 0x01);  // loaded, not armed yet
  // Giving the stacked clip its out point also arms it, which turns byte 9 from 01 into 03.
  Ask(Command(18, 1, '4', 0, QByteArray("\xA4\x05", 2) + bcd(10, 1, 12, 0)));
  // The status a server reports with its stack full: byte 9, bits 0 and 1.
  EXPECT_EQ(Ask(Command(0, 1, '5', 0, QByteArray("\x61\x20\x0B", 3))).mid(7),
            QByteArray("\x00\x20\x01\x02\x00\x00\x00\x00\x00\x03\x00", 11));

  Ask(Command(0, 1, '6', 0, QByteArray("\x20\x01", 2)));
  // The out point lies 300 frames after the in point, so 299 frames stop one short of the change.
  sim_.StepRunningTimecodes(299);
  EXPECT_EQ(ch.loaded_id, QByteArray("ONE"));
  EXPECT_EQ(ch.timecode, (std::array<int, 4>{10, 0, 9, 29}));
  // Frame 300 lands on the out point and shows TWO's in point, 10:01:02:00, instead; the two
  // frames left over carry on to 10:01:02:02.
  sim_.StepRunningTimecodes(3);
  EXPECT_EQ(ch.loaded_id, QByteArray("TWO"));
  EXPECT_EQ(ch.timecode, (std::array<int, 4>{10, 1, 2, 2}));
  EXPECT_EQ(ch.status[1], 0x01);
  EXPECT_EQ(ch.status[9], 0x00);
  EXPECT_TRUE(ch.stack_id.isEmpty());
  EXPECT_EQ(Ask(Command(0, 1, '7', 0, QByteArray("\xC0\x03", 2))).mid(5),
            QByteArray("\xD8\x03TWO\0\0\0\0\0", 10));

  // The stacked clip's out point, with nothing stacked after it: play stops there.
  sim_.StepRunningTimecodes(400);
  EXPECT_EQ(ch.loaded_id, QByteArray("TWO"));
  EXPECT_EQ(ch.timecode, (std::array<int, 4>{10, 1, 12, 0}));
  EXPECT_EQ(ch.status[1], 0x20);

  // A clip stacked without points is taken at the end of the loaded clip, from its start; A0 06
  // empties the stack again.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("clip SHORT 50 09:00:00:00\n")));
  Ask(Command(0, 1, '8', 0, QByteArray("\x28\x31SHORT\0\0\0", 10)));
  Ask(Command(0, 1, '9', 0, QByteArray("\xA8\x04", 2) + one));
  Ask(Command(0, 1, '0', 0, QByteArray("\xA0\x05", 2)));
  EXPECT_EQ(ch.status[9], 0x03);
  ch.timecode = {9, 0, 0, 0};
  Ask(Command(0, 1, '1', 0, QByteArray("\x20\x01", 2)));
  // SHORT lasts 50 frames, so the 51st is already one frame into ONE, counted from its start at
  // 10:00:00:00.
  sim_.StepRunningTimecodes(51, 25);
  EXPECT_EQ(ch.loaded_id, QByteArray("ONE"));
  EXPECT_EQ(ch.timecode, (std::array<int, 4>{10, 0, 0, 1}));
  Ask(Command(0, 1, '2', 0, QByteArray("\xA8\x04", 2) + two));
  Ask(Command(0, 1, '3', 0, QByteArray("\xA0\x06", 2)));
  EXPECT_EQ(ch.status[9], 0x00);
  EXPECT_TRUE(ch.stack_id.isEmpty());
}

// Each channel runs at its clip's rate: 30 frames a second, drop-frame, 25; a recording with no
// clip in the store at 25. Play ends at the clip's end, also from past a preset out point, and
// stays there when started again.
TEST_F(VideoServerSimTest, EachChannelRunsAtItsClipsRateAndStopsAtTheClipsEnd) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral(
      "clip THIRTY 900 10:00:00:00 0\nclip DROP 900 11:00:00:00 1\nclip PAL 50 09:00:00:00 2\n")));
  char digit = '0';
  auto send = [&](int channel, const QByteArray& cmd) {
    // Cycles through 1 to 9 and then 0, so no two commands in a row share a digit and pass for a
    // resend.
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    Ask(Command(0, channel, digit, channel - 1, cmd));
  };
  const QByteArray load("\x28\x31", 2);
  const QByteArray play("\x20\x01", 2);
  send(1, load + QByteArray("THIRTY\0\0", 8));
  send(2, load + QByteArray("DROP\0\0\0\0", 8));
  send(3, load + QByteArray("PAL\0\0\0\0\0", 8));
  // Starts a recording with no clip loaded, which is why channel 4 is left out of the play
  // commands below.
  send(4, QByteArray("\x20\x02", 2));
  send(5, load + QByteArray("PAL\0\0\0\0\0", 8));
  // The out point, frame 10, lies before the cue position of one second, so play must ignore it
  // and run to the clip's end at 9:00:02:00.
  send(5, QByteArray("\x44\x15", 2) + VideoServerSim::Bcd({9, 0, 0, 10}));
  send(5, QByteArray("\x24\x31", 2) + VideoServerSim::Bcd({9, 0, 1, 0}));
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{10, 0, 0, 0}));  // the first frame
  for (int channel : {1, 2, 3, 5}) send(channel, play);

  // Frames for one second, in the order 30, drop-frame, 25; the last number of each clip entry
  // picks which of the three applies to its channel.
  sim_.StepRunningTimecodesAtClipRates({30, 29, 25});
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{10, 0, 1, 0}));
  EXPECT_EQ(sim_.channel(2).timecode, (std::array<int, 4>{11, 0, 0, 29}));
  EXPECT_EQ(sim_.channel(3).timecode, (std::array<int, 4>{9, 0, 1, 0}));
  EXPECT_EQ(sim_.channel(4).timecode, (std::array<int, 4>{0, 0, 1, 0}));
  EXPECT_EQ(sim_.channel(5).timecode, (std::array<int, 4>{9, 0, 2, 0}));
  EXPECT_EQ(sim_.channel(5).status[1], 0x20);

  // Channel 3 has 25 frames left and is offered 50, so it must stop at its end while channels 1
  // and 4 run on.
  sim_.StepRunningTimecodesAtClipRates({60, 58, 50});
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{10, 0, 3, 0}));
  EXPECT_EQ(sim_.channel(3).timecode, (std::array<int, 4>{9, 0, 2, 0}));
  EXPECT_EQ(sim_.channel(3).status[1], 0x20);
  EXPECT_EQ(sim_.channel(4).timecode, (std::array<int, 4>{0, 0, 3, 0}));
  send(3, play);
  sim_.StepRunningTimecodesAtClipRates({0, 0, 25});
  EXPECT_EQ(sim_.channel(3).timecode, (std::array<int, 4>{9, 0, 2, 0}));
  EXPECT_EQ(sim_.channel(3).status[1], 0x20);
}

// A timed recording (its length by 44 15, then 20 02) ends by itself once its length of the
// simulator's own time has run, as a test's clock or the program's frames give it, and not by
// the real time between the messages.
TEST_F(VideoServerSimTest, ATimedRecordingEndsOnceItsLengthOfTheSimulatorsTimeHasRun) {
  // Each case splits one second into a part that just falls short and the remainder: 990 and 10
  // ms, 29 and 1 frames, 24 and 1 frames.
  const struct {
    const char* name;
    std::function<void(VideoServerSim&)> most, rest;
  } cases[] = {
      {"a test's clock", [](VideoServerSim& s) { s.RunRecordingTimecodes(990); },
       [](VideoServerSim& s) { s.RunRecordingTimecodes(10); }},
      {"frames at 30 a second", [](VideoServerSim& s) { s.StepRunningTimecodes(29); },
       [](VideoServerSim& s) { s.StepRunningTimecodes(1); }},
      {"frames at 25 a second", [](VideoServerSim& s) { s.StepRunningTimecodes(24, 25); },
       [](VideoServerSim& s) { s.StepRunningTimecodes(1, 25); }},
  };
  char digit = '0';
  const auto send = [&](const QByteArray& cmd) {
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    Ask(Command(0, 1, digit, 0, cmd));
  };
  // Polls before reading the byte, so the state is checked after a further message; the real time
  // this exchange takes must not count towards the recording.
  const auto status = [&] {
    send(QByteArray("\x61\x20\x0B", 3));
    return sim_.channel(1).status[1];
  };
  // All cases share one simulator, so each recording has to end before the next case can start its
  // own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    send(QByteArray("\x44\x15", 2) + VideoServerSim::Bcd({0, 0, 1, 0}));  // a second
    send(QByteArray("\x20\x02", 2));
    EXPECT_EQ(status(), 0x02);
    c.most(sim_);
    EXPECT_EQ(status(), 0x02) << "a frame of the second is left";
    c.rest(sim_);
    EXPECT_EQ(status(), 0x20);
  }
}

// The frames due by an elapsed time, at 30, 29.97 and 25 frames a second, the same whether
// taken at once or in the small steps of a timer.
TEST(RealTimeFramesTest, HandsOutTheWholeFramesDueWithoutDrift) {
  // The middle rate is 30000/1001: 1000 ms hold 29 whole frames, 1001 ms exactly 30, and an hour
  // 107892.
  const struct {
    long long ms;
    std::array<long long, 3> frames;
  } cases[] = {
      {0, {0, 0, 0}},
      {39, {1, 1, 0}},
      {40, {1, 1, 1}},
      {1000, {30, 29, 25}},
      {1001, {30, 30, 25}},
      {60060, {1801, 1800, 1501}},
      {3600000, {108000, 107892, 90000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    RealTimeFrames at_once;
    EXPECT_EQ(at_once.Take(c.ms), c.frames);
    // Take expects the total time elapsed, not a step, and returns what is due since the last
    // call; the same time again yields nothing.
    EXPECT_EQ(at_once.Take(c.ms), (std::array<long long, 3>{}));
    RealTimeFrames stepped;
    std::array<long long, 3> sum{};
    // Seven milliseconds are shorter than a frame, so fractions must survive between calls. The
    // bound allows one step beyond the total and std::min trims it: for 40 the steps end at 35 and
    // then 40.
    for (long long ms = 0; ms < c.ms + 7; ms += 7) {
      const std::array<long long, 3> step = stepped.Take(std::min(ms, c.ms));
      for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += step[k];
    }
    EXPECT_EQ(sum, c.frames);
  }
}

TEST_F(VideoServerSimTest, DropsDuplicatesDelaysAndSendsStrays) {
  const QByteArray poll = Command(0, 1, '1', 0, QByteArray("\x61\x20\x0B", 3));
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("drop 1\n")));
  console_.SendTo(poll, sim_.address(), sim_.port());
  // Shows that the poll did arrive, so the silence checked next comes from the dropped answer and
  // not from a lost request.
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  EXPECT_FALSE(console_.WaitForDatagrams(1, 200));

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("duplicate 1\n")));
  EXPECT_FALSE(Ask(poll, 2).isEmpty());
  EXPECT_EQ(console_.received().size(), 2u);
  EXPECT_EQ(console_.received()[0].data, console_.received()[1].data);

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 150\n")));
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(Ask(poll).isEmpty());
  // Ten milliseconds of slack below the scripted delay allow for timer granularity.
  EXPECT_GE(timer.elapsed(), 140);

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 0\nstray 31 09 01 35 00 10 01\n")));
  // Two duplicates and one delayed answer came before, so the stray is the fourth datagram, and it
  // arrives without a request.
  ASSERT_TRUE(console_.WaitForDatagrams(4));
  EXPECT_EQ(console_.received().back().data, QByteArray("1\x09\x01"
                                                        "5\x00\x10\x01",
                                                        7));

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on\n")));
  console_.SendTo(poll, sim_.address(), sim_.port());
  EXPECT_FALSE(console_.WaitForDatagrams(5, 200));
}

TEST_F(VideoServerSimTest, ResendsAreAnsweredAndLeftOutOfWhatWasReceivedWhenAsked) {
  // A resend repeats the datagram with its sequence digit; the same command with the next digit,
  // or on another channel, is a command of its own.
  const QByteArray play = Command(0, 1, '1', 0, QByteArray("\x20\x01", 2));
  // The final play equals the first but follows digit 2 on the same channel, so it counts as a new
  // command; only the second entry is a resend.
  const QByteArray sent[] = {play, play, Command(0, 2, '1', 0, QByteArray("\x20\x01", 2)),
                             Command(0, 1, '2', 0, QByteArray("\x20\x01", 2)), play};
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "left out");
    VideoServerSim sim;
    sim.KeepResends(keep);
    // Each pass has a new simulator but shares the console, whose earlier replies would otherwise
    // satisfy the wait.
    console_.ClearReceived();
    for (const QByteArray& d : sent) console_.SendTo(d, sim.address(), sim.port());
    // Five replies are due in both passes: a resend left out of received() is still answered.
    ASSERT_TRUE(console_.WaitForDatagrams(std::size(sent)));
    std::vector<QByteArray> got;
    for (const Datagram& d : sim.received()) got.push_back(d.data);
    std::vector<QByteArray> expected(std::begin(sent), std::end(sent));
    if (!keep) expected.erase(expected.begin() + 1);
    EXPECT_EQ(got, expected);
  }
}

TEST(VideoServerSimScriptTest, BadLinesAreReportedWithTheirNumber) {
  VideoServerSim sim;
  const struct {
    const char* script;
    const char* error_start;
  } cases[] = {
      {"clip ONLY", "line 1"},    {"\nload x NEWS", "line 2"},      {"status 1 00 00", "line 1"},
      {"time 1 10:00", "line 1"}, {"# ok\n\nfrobnicate", "line 3"}, {"stray 1FF", "line 1"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(sim.RunScript(QString::fromLatin1(c.script), &error)) << c.script;
    EXPECT_TRUE(error.startsWith(QLatin1String(c.error_start))) << error.toStdString();
  }
}

}  // namespace
}  // namespace testing_peers
