#include "testing/catalogue_sender.h"

#include <gtest/gtest.h>

#include "testing/loopback_peer.h"

namespace testing_peers {
namespace {

uint32_t Le32At(const QByteArray& b, qsizetype at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(CatalogueSenderTest, StreamHasHeaderRecordsAndEndRecord) {
  TransferClip clip;
  clip.name = "ab";
  clip.fields[1] = "XY";
  const QByteArray stream = BuildTransferStream({clip}, true, 16);
  ASSERT_EQ(Le32At(stream, 0), 16u);
  const uint32_t length = Le32At(stream, 16);
  EXPECT_EQ(length, 136u + 4 + 3 + 1);                 // fixed part, name, entry 0 (empty), entry 1
  EXPECT_EQ(static_cast<uint8_t>(stream[16 + 8]), 4);  // N
  EXPECT_EQ(Le32At(stream, 16 + 9), 4u);               // D
  EXPECT_EQ(stream.mid(16 + 13, 8), "00000001");
  EXPECT_EQ(stream.right(8), QByteArray("\x08\x00\x00\x00KQVE", 8));
  EXPECT_EQ(PackDate(2027, 12, 31), QByteArray("\x7F\xFE", 2));
}

TEST(CatalogueSenderTest, SendsTheWholeStreamAndCloses) {
  TcpPeer console;
  const QByteArray stream = BuildTransferStream(SyntheticTransferClips(300));
  CatalogueSender sender;
  sender.Send(QHostAddress::LocalHost, console.port(), stream, 1000);
  ASSERT_TRUE(console.WaitForBytes(0, stream.size()));
  ASSERT_TRUE(WaitUntil([&] { return sender.finished(); }));
  EXPECT_EQ(console.ReceivedFrom(0), stream);
  EXPECT_FALSE(sender.closed_by_peer());
}

}  // namespace
}  // namespace testing_peers
