#include "console/devices/panel_receive.h"

#include <gtest/gtest.h>

#include <QStringList>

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
  QByteArray text_;
  QStringList log_;
  PanelReceiveBuffer buffer_{text_, [this](const QString& l) { log_ << l; }};
};

TEST_F(PanelReceiveTest, AFrameSplitAcrossReadsIsTakenOnceWhole) {
  const QByteArray key = Key(0x01, 0x01);
  buffer_.Append(key.left(4));
  QByteArray data;
  EXPECT_FALSE(buffer_.Take(kPanelKeyFrame, &data));
  EXPECT_EQ(text_, key.left(4));
  buffer_.Append(key.mid(4));
  ASSERT_TRUE(buffer_.Take(kPanelKeyFrame, &data));
  EXPECT_EQ(data, QByteArray("\x01\x01", 2));
  EXPECT_TRUE(buffer_.Empty());
  EXPECT_FALSE(buffer_.Take(kPanelKeyFrame, &data));
}

TEST_F(PanelReceiveTest, NoiseThatCannotStartAFrameIsDropped) {
  // Bytes before an STX, an STX with a header no frame has, a lone letter.
  buffer_.Append(QByteArray("\xFF\x41\x02\x07\x4B", 5));
  EXPECT_TRUE(buffer_.Empty());
  // A header that may still be completed stays.
  buffer_.Append(QByteArray("\x00\x02\x02", 3));
  EXPECT_EQ(text_, QByteArray("\x02\x02", 2));
  buffer_.Append(QByteArray("\x02\x02\x57\x05\x03", 5));
  QByteArray data;
  ASSERT_TRUE(buffer_.Take(kPanelWheelFrame, &data));
  EXPECT_EQ(data, QByteArray(1, char(5)));
  EXPECT_TRUE(buffer_.Empty());
}

TEST_F(PanelReceiveTest, AFrameWithoutItsEtxIsNotTakenAndGoesAsNoise) {
  buffer_.Append(QByteArray("\x02\x02W\x05\x07", 5) + Wheel(9));
  QByteArray data;
  ASSERT_TRUE(buffer_.Take(kPanelWheelFrame, &data));
  EXPECT_EQ(data, QByteArray(1, char(9)));
  EXPECT_TRUE(buffer_.Empty());
  buffer_.Append(QByteArray("\x02\x01\x04\x09", 4));
  EXPECT_TRUE(buffer_.Empty());
}

TEST_F(PanelReceiveTest, TakingAFrameDropsWhatStandsBeforeIt) {
  buffer_.Append(Wheel(3) + Key(0x02, 0x02) + Frame('T', QByteArray(1, char(40))) +
                 QByteArray("\x02\x01\x05\x03", 4));
  QByteArray data;
  ASSERT_TRUE(buffer_.Take(kPanelKeyFrame, &data));
  EXPECT_FALSE(buffer_.Take(kPanelWheelFrame, &data));
  ASSERT_TRUE(buffer_.Take(kPanelTBarFrame, &data));
  EXPECT_EQ(data, QByteArray(1, char(40)));
  EXPECT_FALSE(buffer_.Take(kPanelShortFrame4));
  EXPECT_TRUE(buffer_.Take(kPanelShortFrame5));
  EXPECT_TRUE(buffer_.Empty());
}

TEST_F(PanelReceiveTest, TheTextIsHeldToItsLimitWithALogLine) {
  QByteArray burst;
  for (int i = 0; i < 300; ++i) burst += Wheel(i % 100);
  buffer_.Append(burst);
  EXPECT_LE(buffer_.Size(), kPanelReceiveLimit);
  ASSERT_EQ(log_.size(), 1);
  EXPECT_TRUE(log_[0].startsWith(QStringLiteral("Control panel input over 1024 bytes")));
  // What is left starts on a frame again, and the newest frames are the ones kept.
  EXPECT_EQ(text_.left(3), QByteArray("\x02\x02W", 3));
  EXPECT_TRUE(text_.endsWith(Wheel(99)));
}

// Bad bytes ahead of a run of frames that the panel sends one after another, the reader ticking
// on every read: every frame of the run is read, but for at most the first, which the bad bytes
// run into. The first frame's head comes in the same read as the bad bytes.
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
  } rows[] = {
      {"a stray byte", QByteArray("\xFF", 1)},
      {"a lone STX", QByteArray("\x02", 1)},
      {"a frame shorter than its length says", QByteArray("\x02\x03K\x01\x03", 5)},
      {"a cut T-bar frame", QByteArray("\x02\x02T", 3)},
      {"a cut key frame", QByteArray("\x02\x03K\x08", 4)},
      {"a wrong length", QByteArray("\x02\x05K\x01\x01\x03", 6)},
      {"a long run of garbage", garbage},
  };
  const PanelFrameKind* const kinds[] = {&kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame,
                                         &kPanelShortFrame4, &kPanelShortFrame5};
  for (const auto& row : rows) {
    text_.clear();
    std::vector<QByteArray> read;
    // A read of the port and the reader's tick: at most one frame of each kind, in its order.
    auto tick = [&](QByteArrayView bytes) {
      buffer_.Append(bytes);
      EXPECT_LE(buffer_.Size(), kPanelReceiveLimit) << row.what;
      for (const PanelFrameKind* kind : kinds) {
        QByteArray data;
        if (buffer_.Take(*kind, &data)) read.push_back(QByteArray(kind->header, 3) + data + '\x03');
      }
    };
    tick(row.bad + play.left(2));
    tick(play.mid(2));
    tick({});
    for (std::size_t k = 1; k < run.size(); ++k) {
      tick(run[k]);
      tick({});
    }
    const std::vector<QByteArray> all_but_first(run.begin() + 1, run.end());
    EXPECT_TRUE(read == run || read == all_but_first) << row.what << ": " << read.size();
    EXPECT_TRUE(buffer_.Empty()) << row.what;
  }
}

}  // namespace
}  // namespace devices
