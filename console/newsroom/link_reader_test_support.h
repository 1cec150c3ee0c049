#pragma once

// The bad bytes every frame reader of the newsroom links must get past, as one table.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <optional>

#include "console/newsroom/link_frame_reader.h"
#include "console/newsroom/news_socket_link.h"
#include "console/newsroom/newsroom_test_support.h"
#include "testing/newsroom_peers.h"

namespace newsroom::test {

// A copy of the frame whose count says `delta` bytes more (or fewer) than its payload holds.
inline QByteArray WithCount(QByteArray frame, const LinkFrameRule& rule, int delta) {
  const int count = static_cast<int>(frame.size()) - rule.header_size + delta;
  frame[0] = static_cast<char>(count >> 8);
  frame[1] = static_cast<char>(count & 0xFF);
  return frame;
}

// A fresh frame reader of a link takes bad bytes of each kind (made from `spoilt`, a good frame
// of the link) and a run of good frames, all at one time: in one read, or as a client that waits
// for each answer sends them (the bad bytes, then a frame per read). Then the stuck-frame time
// limit passes. The run is read, but for the frame the bad bytes run into.
inline void ExpectRunReadAfterBadBytes(const LinkFrameRule& rule, const QList<QByteArray>& run,
                                       const QByteArray& spoilt) {
  struct Row {
    const char* bad_bytes;
    QByteArray bytes;
    // The run waits for the time limit: a count that runs past all that follows keeps the frame
    // unfinished until then. Unset where the bytes do not tell.
    std::optional<bool> waits;
  };
  // Counts that run over the first two frames of the run, into the third or to its start.
  const int two_frames = static_cast<int>(run[0].size() + run[1].size());
  const Row rows[] = {
      {"a stray byte", QByteArray(1, '\x7F'), false},
      {"a frame shorter than its count says", WithCount(spoilt, rule, two_frames + 5), false},
      {"a count that swallows two whole frames", WithCount(spoilt, rule, two_frames), false},
      {"a frame cut off", spoilt.left(rule.header_size + 5), false},
      {"a count that falls short", WithCount(spoilt, rule, -6), false},
      {"a count past all that follows", WithCount(spoilt, rule, 0xF000), true},
      {"a long run of garbage", Garbage(4000), std::nullopt},
  };
  for (const Row& row : rows) {
    for (bool frame_per_read : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << row.bad_bytes << (frame_per_read ? ", a frame per read" : ""));
      LinkFrameReader reader(rule);
      QList<QByteArray> read;
      auto take = [&](const QList<QByteArray>& frames) {
        read += frames;
        EXPECT_LE(reader.Buffered(), reader.Bound());
      };
      if (frame_per_read) {
        take(reader.Append(row.bytes, 0));
        for (const QByteArray& frame : run) take(reader.Append(frame, 0));
      } else {
        take(reader.Append(row.bytes + run.join(), 0));
      }
      take(reader.Expire(kStuckFrameMs - 1));
      if (row.waits) {
        EXPECT_EQ(bool(EndsWithRun(read, run)), !*row.waits);
      }
      take(reader.Expire(kStuckFrameMs));
      EXPECT_TRUE(EndsWithRun(read, run)) << read.size() << " frames read";
      EXPECT_EQ(reader.Buffered(), 0);
    }
  }
}

// A client that waits for the answer to a frame whose count runs past what it sent: the link
// gives the frame up once it has waited its time (by the fixture's clock), not before.
inline void ExpectStuckFrameGivenUp(NewsroomFixture& fx, const NewsSocketLink& sockets, int index,
                                    testing_peers::NewsroomClient& client,
                                    const QByteArray& stuck) {
  client.Send(stuck);
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return sockets.Buffered(index) == stuck.size(); }));
  fx.Advance(kStuckFrameMs - kINewsUpdateMs);
  EXPECT_EQ(sockets.Buffered(index), stuck.size());
  fx.Advance(kINewsUpdateMs);
  EXPECT_EQ(sockets.Buffered(index), 0);
  EXPECT_TRUE(std::any_of(fx.log.begin(), fx.log.end(),
                          [](const QString& line) { return line.contains("given up"); }));
}

}  // namespace newsroom::test
