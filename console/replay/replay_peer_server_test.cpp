// The playlist server's replay peer replies, answered from the real local bank set.

#include <gtest/gtest.h>

#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_test_support.h"
#include "console/rundown/playlist_server_fakes.h"
#include "console/rundown/playlist_server_protocol.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_store.h"

namespace replay {
namespace {

class PeerServerTest : public ::testing::Test {
 protected:
  PeerServerTest()
      : marks_(store_, &banks_),
        banks_(&marks_),
        protocol_(store_, marks_, live_, QString(), QString()) {}

  // A new connection on slot `client`, as the playlist server makes it.
  void Accept(int client) {
    store_.ResetClient(client);
    marks_.ResetClientReplayFlags(client);
    tags_[client] = 10;
  }
  QByteArray Request(int client, const char* command_hex, bool new_tag = true) {
    if (new_tag) tags_[client] = tags_[client] >= 99 ? 10 : tags_[client] + 1;
    const QByteArray frame =
        QByteArray("10") + QByteArray::number(tags_[client]) + FromHex(command_hex);
    return protocol_.HandlePlaylistServerRequest(client, frame);
  }
  static QByteArray Code(const QByteArray& reply) { return reply.mid(4, 2); }
  // The reply codes and data of a whole change chain (requests until F0 C1).
  std::vector<QByteArray> Chain(int client) {
    std::vector<QByteArray> replies;
    for (int i = 0; i < 200; ++i) {
      const QByteArray reply = Request(client, "E2C1");
      replies.push_back(reply.mid(4));
      if (Code(reply) == FromHex("F0C1")) break;
    }
    return replies;
  }
  void UseClip(int bank, int clip, int seed) {
    banks_.Clip(0, bank, clip) = SampleClip(seed);
    banks_.Bank(0, bank).InUse = true;
    marks_.MarkReplayClipChanged(bank, clip);
  }

  rundown::RundownStore store_;
  rundown::ReplayChangeMarks marks_;
  ReplayBanks banks_;
  rundown::FakeLiveView live_;
  rundown::PlaylistServerProtocol protocol_;
  std::map<int, int> tags_;
};

TEST_F(PeerServerTest, NewPeerGetsBankNamesThenEveryAngleThenNoChange) {
  banks_.Bank(0, 2).Name = QStringLiteral("Two");
  banks_.Bank(0, 2).InUse = true;
  banks_.Bank(0, 7).Name = QStringLiteral("Seven");
  banks_.Bank(0, 7).InUse = true;
  banks_.Bank(0, 9).Name = QStringLiteral("unused");  // not in use: never sent
  banks_.Clip(0, 7, 3) = SampleClip(1);
  banks_.Clip(0, 2, 50) = SampleClip(2);
  banks_.Clip(0, 2, 4) = SampleClip(3);
  Accept(5);

  EXPECT_EQ(Request(5, "E2A10102").mid(4), FromHex("FFA1010201"));
  const std::vector<QByteArray> chain = Chain(5);
  ASSERT_EQ(chain.size(), 15u);
  EXPECT_EQ(chain[0], FromHex("FFC1") + EncodeBankNameData(banks_.Set(0), 2));
  EXPECT_EQ(chain[1], FromHex("FFC1") + EncodeBankNameData(banks_.Set(0), 7));
  const std::pair<int, int> order[] = {{2, 4}, {2, 50}, {7, 3}};
  for (int k = 0; k < 3; ++k) {
    for (int angle = 1; angle <= 4; ++angle) {
      EXPECT_EQ(chain[static_cast<std::size_t>(2 + 4 * k + angle - 1)],
                FromHex("FFC2") +
                    EncodeClipAngleData(banks_.Set(0), order[k].first, order[k].second, angle))
          << k << "/" << angle;
    }
  }
  EXPECT_EQ(chain[14], FromHex("F0C10000"));
  EXPECT_EQ(Request(5, "E2A10000").mid(4), FromHex("FFA1000000"));
}

TEST_F(PeerServerTest, RepeatedTagGetsTheSameReplyWithoutTakingAnotherChange) {
  UseClip(1, 1, 1);
  UseClip(1, 2, 2);
  Accept(6);
  const QByteArray first = Request(6, "E2C1");  // bank 1's name
  EXPECT_EQ(Request(6, "E2C1", /*new_tag=*/false), first);
  const QByteArray clip = Request(6, "E2C1");
  EXPECT_EQ(Code(clip), FromHex("FFC2"));
  EXPECT_EQ(clip.mid(6, 3), FromHex("010101"));
  EXPECT_EQ(Request(6, "E2C1", false), clip);
  EXPECT_EQ(Request(6, "E2C1").mid(6, 3), FromHex("010102"));
}

TEST_F(PeerServerTest, EachPeerFetchesEveryChangeOnceAndAReplacedSetOnce) {
  Accept(5);
  Accept(9);
  Chain(5);
  Chain(9);
  UseClip(3, 3, 1);
  // Peer 5 fetches the change; peer 9 still has it to fetch.
  EXPECT_EQ(Request(5, "E2A10000").mid(8, 1), FromHex("01"));
  EXPECT_EQ(Chain(5).size(), 6u);  // bank 3's name was still marked, then four angles
  EXPECT_EQ(Request(5, "E2A10000").mid(8, 1), FromHex("00"));
  EXPECT_EQ(Chain(9).size(), 6u);

  // A clip marked while not in use keeps its mark until it is used.
  marks_.MarkReplayClipChanged(4, 4);
  EXPECT_EQ(Chain(5).size(), 1u);
  banks_.Clip(0, 4, 4) = SampleClip(4);
  banks_.Bank(0, 4).InUse = true;
  EXPECT_EQ(Code(Request(5, "E2C1")), FromHex("FFC1"));  // bank 4's name, never sent before
  EXPECT_EQ(Request(5, "E2C1").mid(6, 3), FromHex("040401"));

  banks_.ClearConsoleBanks(0);
  for (int client : {5, 9}) {
    EXPECT_EQ(Request(client, "E2A10000").mid(8, 1), FromHex("02")) << client;
    const QByteArray next = Request(client, "E2A10000").mid(8, 1);
    EXPECT_TRUE(next == FromHex("00") || next == FromHex("01")) << client;
  }
}

TEST_F(PeerServerTest, MarkEverythingSendsItAllAgain) {
  UseClip(8, 1, 1);
  Accept(5);
  EXPECT_EQ(Chain(5).size(), 6u);
  EXPECT_EQ(Request(5, "E2B1ABCD").mid(4), FromHex("1001ABCD"));
  EXPECT_EQ(Chain(5).size(), 6u);
  // Unknown commands and classes are answered 11 12.
  EXPECT_EQ(Request(5, "E2D0").mid(4), FromHex("1112"));
  EXPECT_EQ(Request(5, "E3A1").mid(4), FromHex("1112"));
}

}  // namespace
}  // namespace replay
