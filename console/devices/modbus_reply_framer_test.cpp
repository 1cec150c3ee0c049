#include "console/devices/modbus_reply_framer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/devices/modbus.h"

namespace devices {
namespace {

class ModbusReplyFramerTest : public ::testing::Test {
 protected:
  ModbusReplyFramerTest() { BuildModbusCrcTable(crc_); }

  QByteArray WithCrc(std::initializer_list<int> values) const {
    QByteArray bytes;
    for (const int v : values) bytes += static_cast<char>(v);
    return bytes + ModbusCrc16(crc_, bytes);
  }

  // What the framer reads of `bytes` in reads of `size` (the whole at once for 0), and when the
  // line has gone quiet after them.
  std::vector<QByteArray> ReadIn(ModbusReplyFramer& framer, const QByteArray& bytes, qsizetype size,
                                 bool then_quiet = true) const {
    std::vector<QByteArray> read;
    const qsizetype step = size > 0 ? size : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += step) {
      for (QByteArray& reply : framer.Append(
               QByteArrayView(bytes).sliced(at).first(std::min(step, bytes.size() - at)))) {
        read.push_back(std::move(reply));
      }
      EXPECT_LT(framer.Held(), ModbusReplyFramer::kMaxFrame);
    }
    if (!then_quiet) return read;
    for (QByteArray& reply : framer.Quiet()) read.push_back(std::move(reply));
    EXPECT_EQ(framer.Held(), 0);
    return read;
  }

  ModbusCrcTable crc_{};
};

// Bad bytes ahead of a run of answers, however the line cuts them: bad bytes cost no answer whose
// CRC they do not happen to make up, and a byte that only seems to start a long reply holds up
// the answers behind it only until the line goes quiet.
TEST_F(ModbusReplyFramerTest, AnswersAreReadWhateverBadBytesCameBefore) {
  const std::vector<QByteArray> run = {
      WithCrc({247, 2, 2, 0x01, 0x80}),
      WithCrc({247, 5, 0, 3, 0xFF, 0}),
      WithCrc({247, 0x82, 2}),
      WithCrc({247, 2, 2, 0xF7, 0x02}),
  };
  QByteArray stream;
  for (const QByteArray& reply : run) stream += reply;
  const struct {
    const char* what;
    QByteArray bad;
  } rows[] = {
      {"nothing", {}},
      {"a stray byte", QByteArray(1, '\0')},
      {"a byte that seems to start a read of 250 bytes", QByteArray("\xF7\x02\xF5", 3)},
      {"a cut reply", QByteArray("\xF7\x02\x02\x11", 4)},
      {"a wrong byte count", QByteArray("\xF7\x02\xF0\x01\x02\x55\xAA", 7)},
      {"a reply shorter than its byte count", WithCrc({247, 2, 3, 1, 2})},
  };
  for (const auto& row : rows) {
    for (const qsizetype size : {0, 1, 3, 7}) {
      SCOPED_TRACE(testing::Message() << row.what << ", reads of " << size);
      ModbusReplyFramer framer(crc_);
      EXPECT_EQ(ReadIn(framer, row.bad + stream, size), run);
    }
  }
}

// A whole reply whose bytes hold shorter whole replies, between others, however the line cuts
// them: it is taken whole as soon as its bytes are there, and nothing inside it is.
TEST_F(ModbusReplyFramerTest, AWholeReplyIsTakenWholeWhateverItsBytesHold) {
  const QByteArray inputs = WithCrc({1, 2, 2, 0x34, 0x12});
  const QByteArray echo = WithCrc({1, 5, 0, 3, 0xFF, 0});
  const QByteArray exception = WithCrc({1, 0x82, 2});
  QByteArray registers = QByteArray("\x01\x03", 2);
  registers += static_cast<char>(inputs.size() + echo.size() + exception.size() + 7);
  registers += inputs + echo + exception + QByteArray(7, '\0');
  registers += ModbusCrc16(crc_, registers);
  const QByteArray holders[] = {
      // From its second byte on stand 02 02 00 D1 60, an input reply with no data bytes.
      WithCrc({0x2B, 2, 2, 0x00, 0xD1}),
      registers,
  };
  for (const QByteArray& holder : holders) {
    const std::vector<QByteArray> run = {inputs, holder, exception};
    const QByteArray stream = inputs + holder + exception;
    for (qsizetype size = 0; size <= stream.size(); ++size) {
      SCOPED_TRACE(testing::Message() << holder.toHex(' ').toStdString() << ", reads of " << size);
      ModbusReplyFramer framer(crc_);
      EXPECT_EQ(ReadIn(framer, stream, size, /*then_quiet=*/false), run);
      EXPECT_EQ(framer.Held(), 0);
    }
  }
}

// What came before a poll and what came after it: the box answers a poll after it went out, so a
// reading across the poll gives way to a whole reply from the first byte after it, and is taken
// when none stands there.
TEST_F(ModbusReplyFramerTest, APollTellsACutCopyFromTheRepeatBehindIt) {
  const QByteArray answer = WithCrc({2, 2, 2, 0x7D, 0x19});
  const QByteArray split = WithCrc({1, 2, 2, 0x02, 0x01});
  const QByteArray next = WithCrc({1, 2, 2, 0x00, 0x00});
  const QByteArray head = QByteArray("\x01\x03\xF0", 3);
  const struct {
    const char* what;
    std::vector<QByteArray> pieces;  // a poll goes out between each two
    std::vector<QByteArray> read;
  } rows[] = {
      // 02 02 02 02 02 7D 19 from the copy's second byte on is an input reply with a good CRC.
      {"a cut copy, then its repeat", {answer.first(3), answer}, {answer}},
      {"a cut copy, two polls, then the answer",
       {answer.first(3), answer.first(3), answer},
       {answer}},
      {"a cut copy, the start of a long read, then the answer",
       {answer.first(3) + head, answer},
       {answer}},
      {"the start of a long read and a whole reply, then the answer",
       {head + next, answer},
       {next, answer}},
      {"a reply split across the poll", {split.first(3), split.sliced(3) + next}, {split, next}},
      {"a reply split across the poll, then noise",
       {split.first(4), split.sliced(4) + head},
       {split}},
      // What the bytes cannot tell: without a poll between them, the copy with the repeat's
      // head is a whole reply; a split reply's tail with the next reply's head is one too.
      {"a cut copy and its repeat with no poll between",
       {answer.first(3) + answer},
       {WithCrc({2, 2, 2, 2, 2})}},
      {"a reply split across the poll whose tail reads as a reply",
       {WithCrc({1, 2, 2, 0x15, 0x6B}).first(5), WithCrc({1, 2, 2, 0x15, 0x6B}).sliced(5) + next},
       {WithCrc({0xF6, 0xC7, 1})}},
  };
  for (const auto& row : rows) {
    for (const qsizetype size : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << row.what << ", reads of " << size);
      ModbusReplyFramer framer(crc_);
      std::vector<QByteArray> read;
      for (std::size_t i = 0; i < row.pieces.size(); ++i) {
        if (i > 0) {
          for (QByteArray& reply : framer.PollSent()) read.push_back(std::move(reply));
        }
        for (QByteArray& reply : ReadIn(framer, row.pieces[i], size, /*then_quiet=*/false)) {
          read.push_back(std::move(reply));
        }
      }
      for (QByteArray& reply : framer.Quiet()) read.push_back(std::move(reply));
      EXPECT_EQ(read, row.read);
    }
  }
}

// A megabyte of bytes that look like the starts of replies, read a byte at a time and in other
// reads: every place is checked at most once, and the same places however the bytes are cut.
TEST_F(ModbusReplyFramerTest, EachPlaceIsCheckedOnceHoweverTheLineCutsTheBytes) {
  const char kinds[] = {'\xF7', '\x02', '\x08', '\x83', '\x05', '\x10', '\x04', '\xFB'};
  QByteArray look_alikes(1 << 20, '\0');
  for (qsizetype i = 0; i < look_alikes.size(); ++i) {
    look_alikes[i] = kinds[(i * 7 + i / 3) % 8];
  }
  const QByteArray answer = WithCrc({247, 2, 2, 0x34, 0x12});
  std::vector<QByteArray> first;
  std::int64_t checked = -1;
  for (const qsizetype size : {1, 7, 4096, 0}) {
    SCOPED_TRACE(testing::Message() << "reads of " << size);
    ModbusReplyFramer framer(crc_);
    std::vector<QByteArray> read = ReadIn(framer, look_alikes + answer, size);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), answer);
    EXPECT_LE(framer.Checked(), look_alikes.size() + answer.size());
    EXPECT_GT(framer.Checked(), look_alikes.size() / 4);  // the places were looked at
    if (checked < 0) {
      first = read;
      checked = framer.Checked();
    }
    EXPECT_EQ(read, first);
    EXPECT_EQ(framer.Checked(), checked);
  }
}

}  // namespace
}  // namespace devices
