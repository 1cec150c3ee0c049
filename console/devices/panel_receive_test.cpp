#include "console/devices/panel_receive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devices {
namespace {

QByteArray Frame(char letter, QByteArray data) {
  QByteArray f;
  f += char(0x02);
  f += char(data.size() + 1);
  f += letter;
  f += data;
  f += char(0x03);
  return f;
}
QByteArray Wheel(int w) { return Frame('W', QByteArray(1, char(w))); }
QByteArray Key(int k1, int k2) {
  QByteArray d;
  d += char(k1);
  d += char(k2);
  return Frame('K', d);
}

class PanelReceiveTest : public ::testing::Test {
 protected:
  // A read of the port `after_ms` after the one before on the console's clock.
  void Read(QByteArrayView bytes, std::int64_t after_ms = 1) {
    now_ms_ += after_ms;
    buffer_.Append(bytes, now_ms_);
  }
  // Takes out every frame that is decided, as the reader's tick does: each whole, as sent.
  std::vector<QByteArray> TakeAll() {
    std::vector<QByteArray> taken;
    PanelFrame frame;
    while (buffer_.Take(&frame)) {
      taken.push_back(QByteArray(frame.kind->header, 3) + frame.data + '\x03');
    }
    return taken;
  }

  std::int64_t now_ms_ = 0;
  QByteArray text_;
  PanelReceiveBuffer buffer_{text_};
};

TEST_F(PanelReceiveTest, AFrameSplitAcrossReadsIsTakenOnceWhole) {
  const QByteArray key = Key(0x01, 0x01);
  Read(key.left(4));
  EXPECT_FALSE(buffer_.Take());
  EXPECT_EQ(text_, key.left(4));
  Read(key.mid(4));
  PanelFrame frame;
  ASSERT_TRUE(buffer_.Take(&frame));
  EXPECT_EQ(frame.kind, &kPanelKeyFrame);
  EXPECT_EQ(frame.data, QByteArray("\x01\x01", 2));
  EXPECT_TRUE(buffer_.Empty());
  EXPECT_FALSE(buffer_.Take());
}

TEST_F(PanelReceiveTest, NoiseThatCannotStartAFrameIsDropped) {
  // Bytes before an STX, an STX with a header no frame has, a lone letter.
  Read(QByteArray("\xFF\x41\x02\x07\x4B", 5));
  EXPECT_TRUE(buffer_.Empty());
  // A header that may still be completed stays.
  Read(QByteArray("\x00\x02\x02", 3));
  EXPECT_EQ(text_, QByteArray("\x02\x02", 2));
  Read(QByteArray("\x02\x02\x57\x05\x03", 5));
  EXPECT_EQ(TakeAll(), std::vector<QByteArray>{Wheel(5)});
  EXPECT_TRUE(buffer_.Empty());
}

TEST_F(PanelReceiveTest, AFrameWithoutItsEtxIsNotTakenAndGoesAsNoise) {
  Read(QByteArray("\x02\x02W\x05\x07", 5) + Wheel(9));
  EXPECT_EQ(TakeAll(), std::vector<QByteArray>{Wheel(9)});
  EXPECT_TRUE(buffer_.Empty());
  Read(QByteArray("\x02\x01\x04\x09", 4));
  EXPECT_TRUE(buffer_.Empty());
}

// A read that brings more than the text's limit, as after a console too busy to read for a
// while: every frame in it is taken in order, and the text never holds more than its limit.
TEST_F(PanelReceiveTest, EveryFrameOfAReadPastTheLimitIsTaken) {
  std::vector<QByteArray> sent;
  QByteArray burst;
  for (int i = 0; burst.size() <= 3 * kPanelReceiveLimit; ++i) {
    sent.push_back(i % 2 == 0 ? Wheel(i % 256) : Key(0x08, 0x02));
    burst += sent.back();
  }
  Read(burst);
  EXPECT_LE(buffer_.Size(), kPanelReceiveLimit);
  std::vector<QByteArray> read = TakeAll();
  Read({}, kPanelQuietMs);
  for (QByteArray& f : TakeAll()) read.push_back(std::move(f));
  EXPECT_EQ(read, sent);
  EXPECT_TRUE(buffer_.Empty());
}

// Bad bytes ahead of a run of frames that the panel sends one after another, the reader ticking
// on every read: every frame of the run is read, but for at most the first, which the bad bytes
// run into. The first frame's head comes in the same read as the bad bytes, its rest `gap_ms`
// later, the reader reading every millisecond in between. A header cut short ahead of a key frame
// is bad bytes of its own: it costs no frame, whenever the key's rest comes within the quiet time.
TEST_F(PanelReceiveTest, FramesAfterBadBytesAreRead) {
  const QByteArray play = Key(0x08, 0x02);  // ends in 02 03, as a key frame's start does
  const std::vector<QByteArray> run = {play,
                                       Frame('T', QByteArray(1, char(2))),
                                       Wheel(5),
                                       Key(0x04, 0x02),
                                       QByteArray("\x02\x01\x04\x03", 4),
                                       Wheel(2),
                                       Key(0x01, 0x01)};
  QByteArray garbage;
  for (int i = 0; i < 3000; ++i) {
    const char c = static_cast<char>((i * 37 + 5) & 0xFF);
    garbage += c == 0x03 ? 'K' : c;  // no ETX: nothing in it can pass for a frame
  }
  const struct {
    const char* what;
    QByteArray bad;
    std::int64_t gap_ms;
    bool may_cost_the_first;
  } rows[] = {
      {"a stray byte", QByteArray("\xFF", 1), 1, true},
      {"a lone STX", QByteArray("\x02", 1), 1, true},
      {"a frame shorter than its length says", QByteArray("\x02\x03K\x01\x03", 5), 1, true},
      {"a cut T-bar frame", QByteArray("\x02\x02T", 3), 1, true},
      {"a cut key frame", QByteArray("\x02\x03K\x08", 4), 1, true},
      {"a wrong length", QByteArray("\x02\x05K\x01\x01\x03", 6), 1, true},
      {"a long run of garbage", garbage, 1, true},
      {"a cut T-bar header, the key's rest after an empty tick", QByteArray("\x02\x02T", 3), 2,
       false},
      {"a cut wheel header, the key's rest after an empty tick", QByteArray("\x02\x02W", 3), 2,
       false},
      {"a key frame cut after its first key byte, the next key's rest after an empty tick",
       QByteArray("\x02\x03K\x01", 4), 2, false},
      {"a cut T-bar header, the key's rest in the adapter's next burst", QByteArray("\x02\x02T", 3),
       kPanelQuietMs - 4, false},
  };
  for (const auto& row : rows) {
    text_.clear();
    std::vector<QByteArray> read;
    // A read of the port and the reader's tick.
    auto tick = [&](QByteArrayView bytes, std::int64_t after_ms = 1) {
      Read(bytes, after_ms);
      EXPECT_LE(buffer_.Size(), kPanelReceiveLimit) << row.what;
      for (QByteArray& frame : TakeAll()) read.push_back(std::move(frame));
    };
    tick(row.bad + play.left(2));
    for (std::int64_t t = 1; t < row.gap_ms; ++t) tick({});
    tick(play.mid(2));
    for (std::size_t k = 1; k < run.size(); ++k) {
      tick(run[k]);
      tick({}, kPanelQuietMs);
    }
    tick({}, kPanelQuietMs);
    const std::vector<QByteArray> all_but_first(run.begin() + 1, run.end());
    EXPECT_TRUE(read == run || (row.may_cost_the_first && read == all_but_first))
        << row.what << ": " << read.size() << " frames, the first "
        << (read.empty() ? std::string() : read.front().toHex(' ').toStdString());
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

// A frame that ends as a key frame begins is taken once the line has been quiet for the quiet
// time since its last byte: one empty read is not enough, and a frame that trickles in waits from
// its last byte, not its first.
TEST_F(PanelReceiveTest, AFrameEndingAsAKeyBeginsWaitsForTheQuietTimeFromItsLastByte) {
  const QByteArray tbar = Frame('T', QByteArray(1, char(2)));
  Read(tbar.left(2));
  Read(tbar.mid(2), kPanelQuietMs - 5);
  Read({});
  EXPECT_FALSE(buffer_.Take()) << "one empty read";
  EXPECT_TRUE(buffer_.WaitsOnATail());
  Read({}, kPanelQuietMs - 2);
  EXPECT_FALSE(buffer_.Take()) << "the quiet time counted from the first byte";
  Read({}, 1);
  EXPECT_FALSE(buffer_.WaitsOnATail());
  EXPECT_EQ(TakeAll(), std::vector<QByteArray>{tbar});
  EXPECT_TRUE(buffer_.Empty());
}

// A frame that waits on its tail holds back the frames behind it: they are taken after it, in the
// order they came, once the bytes behind it have shown it whole.
TEST_F(PanelReceiveTest, AFrameThatWaitedOnItsTailIsNotLostToTheFrameBehindIt) {
  const QByteArray play = Key(0x08, 0x02);
  const QByteArray tbar = Frame('T', QByteArray(1, char(2)));
  const QByteArray wheel = Wheel(2);
  const QByteArray stop = Key(0x04, 0x02);
  const struct {
    const char* what;
    std::vector<QByteArray> sent;
  } rows[] = {
      {"a T-bar frame, then a key", {tbar, play}},
      {"a wheel frame, then a key", {wheel, Key(0x01, 0x01)}},
      {"a wheel frame, then a T-bar frame and a key", {wheel, tbar, stop}},
      {"a key, then a T-bar frame, then a key", {play, tbar, stop}},
  };
  for (const auto& row : rows) {
    text_.clear();
    std::vector<QByteArray> read;
    for (const QByteArray& frame : row.sent) {
      Read(frame, 5);
      for (int tick = 0; tick < 3; ++tick) {
        for (QByteArray& f : TakeAll()) read.push_back(std::move(f));
        Read({});
      }
    }
    Read({}, kPanelQuietMs);
    for (QByteArray& f : TakeAll()) read.push_back(std::move(f));
    EXPECT_EQ(read, row.sent) << row.what;
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

QByteArray PanelBytes(const char* hex) { return QByteArray::fromHex(hex); }

// Whole frames in one read are all taken, in the order they came, whatever their kinds and
// whatever stray bytes stand between them. A frame ending in 02 03 with two stray bytes 4B xx
// behind it and then a key frame is not lost to the key frame that its tail, the stray bytes and
// the next key's first two bytes make: that key is in turn the cut head of the next.
TEST_F(PanelReceiveTest, WholeFramesInOneReadAreTakenInTheOrderTheyCame) {
  const QByteArray play = Key(0x08, 0x02);
  const QByteArray stop = Key(0x04, 0x02);
  const QByteArray tbar2 = Frame('T', QByteArray(1, char(2)));
  const QByteArray wheel2 = Wheel(2);
  struct Row {
    std::string what;
    QByteArray read;
    std::vector<QByteArray> taken;
  };
  std::vector<Row> rows = {
      {"a T-bar frame, then a key frame",
       Frame('T', QByteArray(1, char(40))) + Key(0x01, 0x01),
       {Frame('T', QByteArray(1, char(40))), Key(0x01, 0x01)}},
      {"a wheel frame, then a T-bar frame",
       Wheel(3) + Frame('T', QByteArray(1, char(40))),
       {Wheel(3), Frame('T', QByteArray(1, char(40)))}},
      {"a wheel, a key, a T-bar and a short frame",
       Wheel(3) + Key(0x02, 0x02) + Frame('T', QByteArray(1, char(40))) + PanelBytes("02010503"),
       {Wheel(3), Key(0x02, 0x02), Frame('T', QByteArray(1, char(40))), PanelBytes("02010503")}},
      {"Play, the stray bytes 4B 01, then Stop", play + PanelBytes("4B01") + stop, {play, stop}},
      // Frames ending in 02 03 one after the other: their tails begin no key frame.
      {"T-bar 2, wheel 2, Play, Stop", tbar2 + wheel2 + play + stop, {tbar2, wheel2, play, stop}},
  };
  // Twelve frames of every kind, 62 bytes, as the panel sends them when keys, wheel and T-bar
  // move at once.
  const std::vector<QByteArray> burst = {Key(0x01, 0x00),
                                         play,
                                         tbar2,
                                         Wheel(0xFE),
                                         wheel2,
                                         Frame('T', PanelBytes("41")),
                                         PanelBytes("02010403"),
                                         Key(0x02, 0x03),
                                         Wheel(5),
                                         Frame('T', PanelBytes("03")),
                                         PanelBytes("02010503"),
                                         stop};
  QByteArray burst_bytes;
  for (const QByteArray& f : burst) burst_bytes += f;
  ASSERT_EQ(burst_bytes.size(), 62);
  rows.push_back({"a burst of twelve frames of every kind", burst_bytes, burst});
  for (int xx = 0; xx < 256; ++xx) {
    const QByteArray stray = PanelBytes("4B") + char(xx);
    const std::string bytes = "4B " + stray.mid(1).toHex().toUpper().toStdString();
    rows.push_back(
        {"Play, the stray bytes " + bytes + ", then Stop", play + stray + stop, {play, stop}});
    rows.push_back(
        {"T-bar 2, the stray bytes " + bytes + ", then Stop", tbar2 + stray + stop, {tbar2, stop}});
    rows.push_back({"wheel 2, the stray bytes " + bytes + ", then Stop",
                    wheel2 + stray + stop,
                    {wheel2, stop}});
  }
  for (const Row& row : rows) {
    text_.clear();
    Read(row.read);
    std::vector<QByteArray> read = TakeAll();
    Read({}, kPanelQuietMs);
    for (QByteArray& f : TakeAll()) read.push_back(std::move(f));
    EXPECT_EQ(read, row.taken) << row.what;
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

// Where the format cannot tell: stray bytes that make a whole key frame with the last two bytes
// of a frame ending in 02 03 are read as that key, the frame before them as a header cut short
// ahead of it, unless that key's own last two bytes begin another whole key; then the frame is
// read, and the search goes on behind the key it stood on. So a run of look-alikes of any length
// is settled two keys at a time, as its bytes come.
TEST_F(PanelReceiveTest, AKeyFrameStandingFromAFramesTailIsReadInItsStead) {
  const QByteArray tbar2 = Frame('T', QByteArray(1, char(2)));
  const QByteArray stop = Key(0x04, 0x02);
  QByteArray flood;
  std::vector<QByteArray> flood_read = {stop};
  for (int i = 0; i < 400; ++i) {
    flood += PanelBytes("4B1002 03");
    // Every second look-alike, counting from the one standing on Stop's tail, stands on the
    // next and goes; the others are read.
    if (i % 2 == 1) flood_read.push_back(Key(0x10, 0x02));
  }
  const struct {
    const char* what;
    QByteArray read;
    std::vector<QByteArray> taken;
  } rows[] = {
      {"T-bar 2, then 4B 01 01 03", tbar2 + PanelBytes("4B010103"), {Key(0x01, 0x01)}},
      {"Stop, then 4B 41 42 03", stop + PanelBytes("4B414203"), {Key(0x41, 0x42)}},
      {"T-bar 2, then 4B 01 02 03 4B 05 06 03",
       tbar2 + PanelBytes("4B010203 4B050603"),
       {tbar2, Key(0x05, 0x06)}},
      {"T-bar 2, then 4B 01 02 03 4B 05 02 03 4B 07 08 03",
       tbar2 + PanelBytes("4B010203 4B050203 4B070803"),
       {tbar2, Key(0x07, 0x08)}},
      {"Stop, then 4B 10 02 03 400 times", stop + flood, flood_read},
  };
  for (const auto& row : rows) {
    text_.clear();
    Read(row.read);
    Read({}, kPanelQuietMs);
    EXPECT_EQ(TakeAll(), row.taken) << row.what;
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

// A flood of look-alikes standing each on the last two bytes of the one before holds no frame
// back: Stop comes out as soon as the two look-alikes behind it have come, while the flood runs
// on, read as it comes, and the text stays a few bytes long.
TEST_F(PanelReceiveTest, AFloodOfLookAlikesHoldsNoFrameBack) {
  const QByteArray stop = Key(0x04, 0x02);
  Read(stop);
  EXPECT_FALSE(buffer_.Take());
  QByteArray flood;
  for (int i = 0; i < 400; ++i) flood += PanelBytes("4B100203");
  Read(flood.first(8));
  PanelFrame frame;
  ASSERT_TRUE(buffer_.Take(&frame));
  EXPECT_EQ(QByteArray(frame.kind->header, 3) + frame.data + '\x03', stop);
  for (qsizetype at = 8; at < flood.size(); at += 16) {
    Read(flood.mid(at, 16));
    TakeAll();
    EXPECT_LT(buffer_.Size(), 2 * kPanelKeyFrame.length + 2);
  }
}

// The quiet behind a frame ending in 02 03 counts from when its bytes came, not from when the
// reader looked: Stop came, the line was quiet for the quiet time, then 4B 41 42 03 came; read
// in one look, Stop is read and the stray bytes make no key with its tail. Within the quiet time
// they do.
TEST_F(PanelReceiveTest, TheQuietCountsFromWhenTheBytesCame) {
  const QByteArray stop = Key(0x04, 0x02);
  const QByteArray strays = PanelBytes("4B414203");
  for (const std::int64_t after : {kPanelQuietMs - 1, kPanelQuietMs}) {
    text_.clear();
    now_ms_ += 100;
    buffer_.Append(stop, now_ms_);
    buffer_.Append(strays, now_ms_ + after);
    Read({}, 33);
    Read({}, kPanelQuietMs);
    EXPECT_EQ(TakeAll(), std::vector<QByteArray>{after < kPanelQuietMs ? Key(0x41, 0x42) : stop})
        << after;
    EXPECT_TRUE(buffer_.Empty());
  }
}

// A frame that stops short of its length is given up once the line has been quiet for
// kPanelStalledMs since its last byte: the bytes that come then are not read as its rest, and a
// frame's start inside it is looked for again. A frame whose rest comes sooner is read.
TEST_F(PanelReceiveTest, AFrameStalledShortOfItsLengthIsGivenUp) {
  const QByteArray play = Key(0x08, 0x02);
  const QByteArray stop = Key(0x04, 0x02);
  const struct {
    const char* what;
    QByteArray head;
    std::int64_t after_ms;
    QByteArray rest;
    std::vector<QByteArray> taken;
  } rows[] = {
      {"Play's first four bytes, then 02 03 and Stop",
       play.first(4),
       kPanelStalledMs,
       PanelBytes("0203") + stop,
       {stop}},
      {"the same within the stall time",
       play.first(4),
       kPanelStalledMs - 1,
       PanelBytes("0203") + stop,
       {play, stop}},
      {"a wheel frame whose ETX is an STX, then the rest of a short frame 01 04 03",
       PanelBytes("0202570502"),
       kPanelStalledMs,
       PanelBytes("010403"),
       {}},
      {"Play split after its fourth byte, its rest long after",
       play.first(4),
       200,
       play.mid(4),
       {play}},
  };
  for (const auto& row : rows) {
    text_.clear();
    Read(row.head, 100);
    Read({}, 33);
    Read(row.rest, row.after_ms - 33);
    Read({}, kPanelQuietMs);
    EXPECT_EQ(TakeAll(), row.taken) << row.what;
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

}  // namespace
}  // namespace devices
