#pragma once

// What every frame reader of the newsroom links must read, as one table: good frames of any
// content, whatever stands beside them, and the bad bytes it must get past.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// Frames as a short text for a failure message: each frame's length and first bytes.
inline std::string Described(const QList<QByteArray>& frames) {
  std::string text;
  for (const QByteArray& frame : frames) {
    text += std::to_string(frame.size()) + ":" + frame.left(8).toHex().toStdString() + " ";
  }
  return text;
}

inline ::testing::AssertionResult SameFrames(const QList<QByteArray>& read,
                                             const QList<QByteArray>& expected) {
  if (read == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "read " << Described(read) << "\nexpected " << Described(expected);
}

// Good frames of one link for the table below.
struct LinkSamples {
  LinkFrameRule rule;
  // Frames as clients send them, none of them spoilt.
  QList<QByteArray> run;
  // A plain good frame, spoilt by the table in various ways.
  QByteArray spoilt;
  // A good frame whose text holds a header look-alike: the type byte where a header has it,
  // a letter after it.
  QByteArray look_alike;
  // A good frame whose text holds a whole header, one with a count of 0 and a command letter,
  // at `header_at`, with a few bytes of the text after it.
  QByteArray header_in_text;
  qsizetype header_at = 0;
  // Good frames whose command bytes are no letters.
  QList<QByteArray> odd_commands;
  // Bytes a client may send behind a frame that are too short to hold a type byte.
  QList<QByteArray> short_tails;
  // A good frame whose last `tail_header_at` bytes, followed by the head of the run, read as a
  // header whose count ends on no other.
  QByteArray tail_header;
  int tail_header_at = 0;
};

// A frame that `bytes` start in step, as the reader takes it when the run follows: the count
// runs over whole frames of the run and into one more (or to its start). Returns the frame and
// the index of the first frame of the run that is read whole after it.
inline std::pair<QByteArray, int> CountedOver(const QByteArray& bytes, const LinkFrameRule& rule,
                                              const QList<QByteArray>& run) {
  const qsizetype length = rule.header_size + ((static_cast<unsigned char>(bytes[0]) << 8) |
                                               static_cast<unsigned char>(bytes[1]));
  qsizetype need = length - bytes.size();
  const QByteArray frame = bytes + run.join().left(need);
  int next = 0;
  while (next < run.size() && need > 0) need -= run[next++].size();
  return {frame, next};
}

// A fresh frame reader of a link takes bytes of each kind and a run of good frames, all at one
// time: in one read, or as a client that waits for each answer sends them (the bytes, then a
// frame per read). Then the connection stays quiet for the stuck-frame time. What is read is
// exactly what each row says: the good frames among its bytes (each as soon as it is whole,
// when `at_once`), any frame its count makes of them and the run's head, and the run but for
// the frames that count covers. A count that runs into a frame of the run costs the spoilt
// frame, not the run: the frame found inside it wins.
inline void ExpectRunReadAfterBadBytes(const LinkSamples& s) {
  const LinkFrameRule& rule = s.rule;
  const QList<QByteArray>& run = s.run;
  struct Row {
    const char* bytes_kind;
    QByteArray bytes;
    // What is read before the run, and the first frame of the run read after it; unset for
    // bytes that do not tell, when the run but its first frame must still be read.
    std::optional<std::pair<QList<QByteArray>, int>> read;
    // The good frames among the bytes are read before the run comes.
    bool at_once = false;
    // The run waits for the quiet time: a count that runs past all that follows keeps the frame
    // unfinished until then. Unset where the bytes do not tell.
    std::optional<bool> waits;
  };
  auto counted = [&](const QByteArray& bytes) {
    const auto [frame, next] = CountedOver(bytes, rule, run);
    return std::make_pair(QList<QByteArray>{frame}, next);
  };
  const std::pair<QList<QByteArray>, int> nothing{{}, 0};
  // Counts that run over the first two frames of the run, into the third or to its start.
  const int two_frames = static_cast<int>(run[0].size() + run[1].size());
  const QByteArray cut = s.spoilt.left(rule.header_size + 5);
  // A count that leaves the header in the text, and the byte before it, as a tail.
  const QByteArray short_of_header = WithCount(
      s.header_in_text, rule, static_cast<int>(s.header_at - 1 - s.header_in_text.size()));
  // Look-alikes behind the bad bytes may still start frames: the run waits for them to end, or
  // for the quiet time.
  const std::optional<bool> look_alikes_tell;
  const QByteArray tail_header = WithCount(s.tail_header, rule, -s.tail_header_at);
  std::vector<Row> rows = {
      {"a stray byte", QByteArray(1, '\x7F'), nothing, false, false},
      {"a frame shorter than its count says", WithCount(s.spoilt, rule, two_frames + 5), nothing,
       false, look_alikes_tell},
      // A count that ends on a header is all there is: the frames it covers are its payload.
      {"a count that covers two whole frames", WithCount(s.spoilt, rule, two_frames),
       counted(WithCount(s.spoilt, rule, two_frames)), false, false},
      {"a frame cut off", cut, nothing, false, look_alikes_tell},
      {"a count that falls short", WithCount(s.spoilt, rule, -6),
       std::make_pair(QList<QByteArray>{WithCount(s.spoilt, rule, -6).chopped(6)}, 0), true,
       look_alikes_tell},
      // The header in its tail may start a frame behind a short tail: the frame waits for it.
      // Whole with its count of 0, that header is read too: out of step, a frame followed by
      // bytes that start none looks no different.
      {"a count that falls short of a header in the text", short_of_header,
       std::make_pair(QList<QByteArray>{short_of_header.left(s.header_at - 1),
                                        short_of_header.mid(s.header_at, rule.header_size)},
                      0),
       false, look_alikes_tell},
      {"a count that falls short, its tail and the run's head reading as a header", tail_header,
       std::make_pair(QList<QByteArray>{tail_header.chopped(s.tail_header_at)}, 0), true,
       look_alikes_tell},
      {"a count past all that follows", WithCount(s.spoilt, rule, 0xF000), nothing, false, true},
      {"a long run of garbage", Garbage(4000), std::nullopt, false, std::nullopt},
      {"frames whose command bytes are no letters", s.odd_commands.join(),
       std::make_pair(s.odd_commands, 0), true, false},
      {"a frame with a header look-alike in its text, then a stray byte",
       s.look_alike + QByteArray(1, '\x7F'), std::make_pair(QList<QByteArray>{s.look_alike}, 0),
       true, look_alikes_tell},
  };
  for (const QByteArray& tail : s.short_tails) {
    rows.push_back({"a frame and a short tail", s.spoilt + tail,
                    std::make_pair(QList<QByteArray>{s.spoilt}, 0), true, false});
  }
  for (const Row& row : rows) {
    for (bool frame_per_read : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.bytes_kind << " " << row.bytes.size() << " bytes"
                                        << (frame_per_read ? ", a frame per read" : ""));
      LinkFrameReader reader(rule);
      QList<QByteArray> read;
      auto take = [&](const QList<QByteArray>& frames) {
        read += frames;
        EXPECT_LE(reader.Buffered(), reader.Bound());
      };
      if (frame_per_read) {
        take(reader.Append(row.bytes, 0));
        if (row.at_once) {
          EXPECT_TRUE(SameFrames(read, row.read->first));
        }
        for (const QByteArray& frame : run) take(reader.Append(frame, 0));
      } else {
        take(reader.Append(row.bytes + run.join(), 0));
      }
      take(reader.Expire(kStuckFrameMs - 1));
      const qsizetype before_quiet = read.size();
      take(reader.Expire(kStuckFrameMs));
      if (row.waits) {
        EXPECT_EQ(read.size() > before_quiet, *row.waits);
      }
      if (row.read) {
        EXPECT_TRUE(SameFrames(read, row.read->first + run.mid(row.read->second)));
      } else {
        EXPECT_TRUE(EndsWithRun(read, run)) << Described(read);
      }
      EXPECT_EQ(reader.Buffered(), 0);
    }
  }
}

// What a client writes, and what must be read of it once the connection has then been quiet for
// the stuck-frame time: with the writes in one read, with a read per write, and (where
// `every_split`) with the bytes split in two reads at every place. A split in the window ends
// the bytes received so close behind a header's count that the header cannot be told from a
// whole frame with a short tail; there `read_in_window` is read instead.
struct Written {
  const char* kind;
  QList<QByteArray> writes;
  QList<QByteArray> read;
  bool every_split = false;
  qsizetype window_from = -1;
  qsizetype window_to = -1;
  QList<QByteArray> read_in_window;
};

inline void ExpectWrittenRead(const LinkFrameRule& rule, const std::vector<Written>& rows) {
  for (const Written& row : rows) {
    const QByteArray bytes = row.writes.join();
    std::vector<std::pair<std::string, QList<QByteArray>>> readings = {
        {"one read", {bytes}}, {"a read per write", row.writes}};
    for (qsizetype split = 1; row.every_split && split < bytes.size(); ++split) {
      readings.push_back(
          {"split at " + std::to_string(split), {bytes.left(split), bytes.mid(split)}});
    }
    for (const auto& [how, reads] : readings) {
      SCOPED_TRACE(::testing::Message() << row.kind << ", " << how);
      LinkFrameReader reader(rule);
      QList<QByteArray> read;
      qsizetype received = 0;
      bool in_window = false;
      for (const QByteArray& bytes_read : reads) {
        received += bytes_read.size();
        in_window = in_window || (received >= row.window_from && received <= row.window_to);
        read += reader.Append(bytes_read, 0);
        EXPECT_LE(reader.Buffered(), reader.Bound());
      }
      read += reader.Expire(kStuckFrameMs);
      EXPECT_TRUE(SameFrames(read, in_window ? row.read_in_window : row.read));
      EXPECT_EQ(reader.Buffered(), 0);
    }
  }
}

// The classes of look-alikes testers met on a link, written as ExpectWrittenRead reads them:
// - a stray byte, `story` (whose title is full of look-alikes) and CR LF, split at every place:
//   the story is read;
// - `burst` (stories with look-alike titles), the twelfth one's count one too long: only that
//   story is lost;
// - `cut` with a count `short_by` short, whose tail and the head of `behind` read as a header,
//   split at every place: all is read but that header, save where the bytes received end too
//   close behind its count to tell it from a frame with a short tail.
inline void ExpectLookAlikesCostNoFrame(const LinkFrameRule& rule, const QByteArray& story,
                                        const QList<QByteArray>& burst, const QByteArray& cut,
                                        int short_by, const QList<QByteArray>& behind) {
  QList<QByteArray> spoilt_burst = burst;
  spoilt_burst[11] = WithCount(burst[11], rule, 1);
  const QByteArray short_count = WithCount(cut, rule, -short_by);
  const QByteArray bytes = short_count + behind.join();
  const qsizetype header_at = short_count.size() - short_by;
  const qsizetype header_end = header_at + rule.header_size +
                               ((static_cast<unsigned char>(bytes[header_at]) << 8) |
                                static_cast<unsigned char>(bytes[header_at + 1]));
  QList<QByteArray> in_window = {short_count.chopped(short_by),
                                 bytes.mid(header_at, header_end - header_at)};
  for (qsizetype i = 0, at = short_count.size(); i < behind.size(); at += behind[i++].size()) {
    if (at >= header_end) in_window.append(behind[i]);
  }
  ExpectWrittenRead(
      rule, {{"a stray byte, a story whose title is full of look-alikes, CR LF",
              {QByteArray(1, '\x7F') + story + "\r\n"},
              {story},
              true,
              -1,
              -1,
              {}},
             {"a burst of stories with look-alike titles, the twelfth one's count one too long",
              spoilt_burst,
              burst.mid(0, 11) + burst.mid(12),
              false,
              -1,
              -1,
              {}},
             {"a count short, its tail and the next frame's head reading as a header",
              QList<QByteArray>{short_count} + behind,
              QList<QByteArray>{short_count.chopped(short_by)} + behind, true, header_end,
              header_end + 2 * rule.type_offset, in_window}});
}

// A stray byte, then a burst of a hundred copies of `frame` (of about a kilobyte), in reads that
// end inside frames: the way back cannot be told from a chain of look-alikes until a read ends
// on a frame's end, so the reader takes it when its bound is reached, and reads the whole burst.
// The same behind a good frame, which waits for the burst's chain to vouch for its count.
inline void ExpectBurstBehindAStrayByteReadWithinTheBound(const LinkFrameRule& rule,
                                                          const QByteArray& frame) {
  const QList<QByteArray> burst(100, frame);
  auto in_reads = [&](const QByteArray& bytes) {
    QList<QByteArray> reads;
    for (qsizetype at = 0; at < bytes.size(); at += frame.size() - 1) {
      reads.append(bytes.mid(at, frame.size() - 1));
    }
    return reads;
  };
  const QByteArray good = WithCount(frame.left(rule.header_size), rule, 0);
  ExpectWrittenRead(rule, {{"a stray byte, then a long burst",
                            in_reads(QByteArray(1, '\x7F') + burst.join()),
                            burst,
                            false,
                            -1,
                            -1,
                            {}},
                           {"a frame, a stray byte, then a long burst",
                            in_reads(good + QByteArray(1, '\x7F') + burst.join()),
                            QList<QByteArray>{good} + burst,
                            false,
                            -1,
                            -1,
                            {}}});
}

// A text of `length` characters drawn from `letters`.
inline QString DrawnText(const QString& letters, int length, std::minstd_rand& random) {
  QString text;
  for (int i = 0; i < length; ++i) {
    text += letters[static_cast<qsizetype>(random() % static_cast<unsigned>(letters.size()))];
  }
  return text;
}

// The stuck-frame time counts the connection's quiet, from the last byte: a frame that
// trickles in over a longer time is read, a stuck frame is given up without the good frame
// that arrives behind it, and a frame that comes after a quiet the tick has not yet seen is not
// taken into the stuck one.
inline void ExpectQuietCountedFromTheLastByte(const LinkFrameRule& rule, const QByteArray& frame) {
  constexpr std::int64_t kTick = 100;
  const QByteArray stuck = WithCount(frame, rule, 0xF000);
  {
    SCOPED_TRACE("a frame in pieces over more than the quiet time");
    LinkFrameReader reader(rule);
    QList<QByteArray> read;
    const qsizetype piece = (frame.size() + 3) / 4;
    for (std::int64_t now = 0; now <= 2 * kStuckFrameMs; now += kTick) {
      if (now % (kStuckFrameMs / 2) == 0) {
        read += reader.Append(frame.mid(now / (kStuckFrameMs / 2) * piece, piece), now);
      }
      read += reader.Expire(now);
    }
    EXPECT_EQ(read, QList<QByteArray>{frame});
    EXPECT_EQ(reader.TakeGivenUp(), 0);
  }
  {
    SCOPED_TRACE("a good frame behind a stuck one");
    LinkFrameReader reader(rule);
    QList<QByteArray> read;
    const std::int64_t arrival = kStuckFrameMs - kTick;
    for (std::int64_t now = 0; now < arrival + kStuckFrameMs; now += kTick) {
      if (now == 0) read += reader.Append(stuck, now);
      if (now == arrival) read += reader.Append(frame, now);
      read += reader.Expire(now);
    }
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(reader.Buffered(), stuck.size() + frame.size());
    read += reader.Expire(arrival + kStuckFrameMs);
    EXPECT_EQ(read, QList<QByteArray>{frame});
    EXPECT_EQ(reader.TakeGivenUp(), 1);
    EXPECT_EQ(reader.Buffered(), 0);
  }
  {
    SCOPED_TRACE("a frame after a quiet no tick has seen");
    LinkFrameReader reader(rule);
    EXPECT_TRUE(reader.Append(stuck, 0).isEmpty());
    EXPECT_EQ(reader.Append(frame, kStuckFrameMs), QList<QByteArray>{frame});
    EXPECT_EQ(reader.Buffered(), 0);
  }
}

// A client that waits for the answer to a frame whose count runs past what it sent: the link
// gives the frame up once the connection has been quiet its time (by the fixture's clock), not
// before.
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

// A client whose every byte starts no frame leaves a line in the log at once; more noise adds
// to the next line, which waits for the link's log time however much comes.
inline void ExpectNoiseLogged(NewsroomFixture& fx, testing_peers::NewsroomClient& client,
                              const QByteArray& frame, qsizetype answer_size) {
  auto dropped_lines = [&] {
    return std::count_if(fx.log.begin(), fx.log.end(),
                         [](const QString& line) { return line.contains("dropped"); });
  };
  client.Send(QByteArray(300, '\x7F'));
  EXPECT_TRUE(testing_peers::WaitUntil([&] { return dropped_lines() == 1; }));
  for (int i = 0; i < 5; ++i) client.Send(QByteArray(100, '\x7F'));
  client.Send(frame);
  EXPECT_EQ(client.Take(answer_size).size(), answer_size);
  EXPECT_EQ(dropped_lines(), 1);
  fx.Advance(kDroppedBytesLogMs);
  EXPECT_EQ(dropped_lines(), 2);
}

}  // namespace newsroom::test
