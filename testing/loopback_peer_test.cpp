/*
 * Runs each peer against plain Qt sockets on the same thread, so every wait drives both ends
 * through one event loop. The tests cover recording, replies and the separation of clients by
 * index.
 */
#include "testing/loopback_peer.h"

#include <gtest/gtest.h>

namespace testing_peers {
namespace {

TEST(UdpPeerTest, RecordsDatagramsAndAnswersThroughTheResponder) {
  UdpPeer peer;
  ASSERT_NE(peer.port(), 0);
  peer.SetResponder([](const Datagram& d) { return "re:" + d.data; });

  QUdpSocket client;
  ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
  client.writeDatagram("ping", QHostAddress::LocalHost, peer.port());

  ASSERT_TRUE(peer.WaitForDatagrams(1));
  EXPECT_EQ(peer.received()[0].data, "ping");
  EXPECT_EQ(peer.received()[0].sender_port, client.localPort());
  // The peer having the request does not mean the reply has reached the client, hence a second
  // wait.
  ASSERT_TRUE(WaitUntil([&] { return client.hasPendingDatagrams(); }));
  QByteArray reply(64, '\0');
  // The resize trims the 64-byte buffer to the 7 bytes of "re:ping".
  reply.resize(client.readDatagram(reply.data(), reply.size()));
  EXPECT_EQ(reply, "re:ping");
}

TEST(TcpPeerTest, KeepsEachClientsBytesApart) {
  TcpPeer peer;
  peer.SetResponder([](int client, const QByteArray&) { return QByteArray::number(client); });
  QTcpSocket first, second;
  first.connectToHost(QHostAddress::LocalHost, peer.port());
  // Connecting one client at a time fixes the indices: first is 0, second is 1.
  ASSERT_TRUE(peer.WaitForClients(1));
  second.connectToHost(QHostAddress::LocalHost, peer.port());
  ASSERT_TRUE(peer.WaitForClients(2));

  first.write("abc");
  second.write("xy");
  ASSERT_TRUE(peer.WaitForBytes(0, 3));
  ASSERT_TRUE(peer.WaitForBytes(1, 2));
  EXPECT_EQ(peer.ReceivedFrom(0), "abc");
  EXPECT_EQ(peer.ReceivedFrom(1), "xy");
  ASSERT_TRUE(WaitUntil([&] { return second.bytesAvailable() > 0; }));
  EXPECT_EQ(second.readAll(), "1");
  // An index without a client gives an empty array.
  EXPECT_EQ(peer.ReceivedFrom(5), QByteArray());
}

}  // namespace
}  // namespace testing_peers
