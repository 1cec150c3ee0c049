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

  // What the framer reads of `bytes` in reads of `size` (the whole at once for 0).
  std::vector<QByteArray> ReadIn(ModbusReplyFramer& framer, const QByteArray& bytes,
                                 qsizetype size) const {
    std::vector<QByteArray> read;
    const qsizetype step = size > 0 ? size : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += step) {
      for (QByteArray& reply : framer.Append(
               QByteArrayView(bytes).sliced(at).first(std::min(step, bytes.size() - at)))) {
        read.push_back(std::move(reply));
      }
      EXPECT_LT(framer.Held(), ModbusReplyFramer::kMaxFrame);
    }
    return read;
  }

  ModbusCrcTable crc_{};
};

// Bad bytes ahead of a run of answers, however the line cuts them: the answers that end first are
// taken, so bad bytes cost no answer whose CRC they do not happen to make up, and a byte that only
// seems to start a long reply holds up none behind it.
TEST_F(ModbusReplyFramerTest, AnswersEndingFirstAreTakenWhateverCameBefore) {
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
      EXPECT_EQ(framer.Held(), 0);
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
