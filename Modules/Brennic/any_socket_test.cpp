#include "Modules/Brennic/any_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/loopback_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/transaction_socket.h"

namespace brennic {
namespace {

using testing::RecordingRirade;
using testing::TcpListener;
using testing::TcpPeer;

std::string TextOf(const CBrennicException& e) { return ToUtf8(e.Text()); }

SocketTuning FastTuning() {
  SocketTuning t;
  t.readiness_slice_ms = 20;
  t.isolation_grace_ms = 100;
  t.abandon_wait_ms = 1000;
  t.close_wait_ms = 200;
  t.close_second_wait_ms = 500;
  t.monitor_period_ms = 50;
  t.readable_wait_ms = 100;
  return t;
}

class AnySocketTest : public ::testing::Test {
 protected:
  AnySocketTest() : services_(testing::TestServices(rirade_)) {}

  // A connected socket and the server's end of it.
  std::pair<std::unique_ptr<CTransactionSocket>, TcpPeer> ConnectPair(bool small_buffer = false) {
    auto socket = std::make_unique<CTransactionSocket>(services_);
    socket->SetPort(listener_.port());
    socket->SetTuning(FastTuning());
    socket->Connect(u"127.0.0.1");
    TcpPeer peer = listener_.Accept(2000, small_buffer);
    return {std::move(socket), std::move(peer)};
  }

  RecordingRirade rirade_;
  Services services_;
  TcpListener listener_;
};

TEST_F(AnySocketTest, MovesBytesBothWaysInChunksAndKnowsItsOwnEnd) {
  rirade_.SetSetting(setting::kMaxPerDataSocketSend, 1000);
  auto [socket, peer] = ConnectPair();
  ASSERT_TRUE(peer.valid());

  sockaddr_in remote{};
  socklen_t len = sizeof(remote);
  ASSERT_EQ(::getpeername(peer.fd(), reinterpret_cast<sockaddr*>(&remote), &len), 0);
  EXPECT_EQ(socket->LocalAddress(), remote.sin_addr.s_addr);
  EXPECT_EQ(socket->LocalPort(), remote.sin_port);
  EXPECT_NE(::fcntl(socket->Handle(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(rirade_.Count("NonBlockingDataSocket set"), 1);
  const auto stats = CAnySocket::CurrentStatistics();
  EXPECT_EQ(rirade_.Count(Format("<Used: %u> <%u, %u, %u>", stats.in_use, stats.created,
                                 stats.closed, stats.created - stats.closed)),
            1)
      << "the creation is logged with the process-wide counts";

  std::string payload(25000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  socket->Send(payload.data(), static_cast<std::int32_t>(payload.size()));
  EXPECT_EQ(peer.ReceiveExact(payload.size()), payload);

  ASSERT_TRUE(peer.SendAll(payload));
  std::string back(payload.size(), '\0');
  socket->ReceiveExact(back.data(), static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, payload);

  ReceiveRequest nothing;
  EXPECT_TRUE(socket->Receive(nothing)) << "a receive of 0 bytes succeeds at once";
}

TEST_F(AnySocketTest, RefusesNegativeCounts) {
  auto [socket, peer] = ConnectPair();
  ReceiveRequest request;
  request.count = -1;
  EXPECT_FALSE(socket->Receive(request));
  EXPECT_EQ(rirade_.Count("Socket receive not initiated, invalid request: -1"), 1);
  try {
    socket->Send("x", -5);
    FAIL();
  } catch (const CBrennicException& e) {
    EXPECT_EQ(TextOf(e), "Socket send not initiated, invalid request: -5");
  }
}

TEST_F(AnySocketTest, ReceiveFailureTexts) {
  struct Case {
    const char* name;
    bool peer_closes;
    bool abort;
    const char* expected;
  };
  const Case cases[] = {
      {"peer closes", true, false, "Socket receive returned zero bytes after waiting for data in."},
      {"abort event", false, true, "Socket receive aborted, requested: 8, received: 3"},
      {"inactivity", false, false,
       "Socket receive timed out after 150 ms, requested: 8, received: 3"},
  };
  rirade_.SetSetting(setting::kTimeoutDataSocketReceive, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [socket, peer] = ConnectPair();
    ASSERT_TRUE(peer.SendAll("abc"));
    modules::Event abort_event;
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      if (c.peer_closes) peer.Close();
      if (c.abort) abort_event.Set();
    });
    char buffer[8];
    ReceiveRequest request;
    request.buffer = buffer;
    request.count = 8;
    request.timeout_ms = 0;
    request.raise = true;
    request.abort_event = &abort_event;
    const auto start = std::chrono::steady_clock::now();
    try {
      socket->Receive(request);
      ADD_FAILURE() << "no failure";
    } catch (const CBrennicException& e) {
      EXPECT_EQ(TextOf(e), c.expected);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    closer.join();
    EXPECT_EQ(rirade_.Count(c.expected), 1) << "every failure is logged";
  }
}

TEST_F(AnySocketTest, TheRequestsTimeOutCountsWhenItIsTheLarger) {
  rirade_.SetSetting(setting::kTimeoutDataSocketReceive, 50);
  auto [socket, peer] = ConnectPair();
  char buffer[4];
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = 4;
  request.timeout_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket->Receive(request));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
  EXPECT_EQ(rirade_.Count("Socket receive timed out after 300 ms, requested: 4, received: 0"), 1);
}

TEST_F(AnySocketTest, SendToAPeerThatStopsReadingTimesOutWithTheCountSent) {
  rirade_.SetSetting(setting::kTimeoutDataSocketSend, 150);
  auto [socket, peer] = ConnectPair(true);
  std::vector<char> big(32 << 20, 'x');
  try {
    socket->Send(big.data(), static_cast<std::int32_t>(big.size()));
    FAIL();
  } catch (const CBrennicException& e) {
    const std::string text = TextOf(e);
    EXPECT_EQ(text.rfind("Socket send timed out after 150 ms, requested: 33554432, sent: ", 0), 0u)
        << text;
    EXPECT_NE(text.substr(text.size() - 2), " 0");
  }
}

TEST_F(AnySocketTest, IsolationAbandonsAHungCallAndRefusesUntilClose) {
  rirade_.SetBool(bool_option::kSocketThreadIsolation, true);
  // A blocking socket and a chunk larger than the buffers: the send call itself hangs.
  rirade_.SetBool(bool_option::kNonBlockingDataSocket, false);
  rirade_.SetSetting(setting::kMaxPerDataSocketSend, 16 << 20);
  rirade_.SetSetting(setting::kTimeoutDataSocketSend, 100);
  auto [socket, peer] = ConnectPair(true);
  std::vector<char> big(32 << 20, 'x');
  EXPECT_THROW(socket->Send(big.data(), static_cast<std::int32_t>(big.size())), CBrennicException);
  EXPECT_TRUE(socket->NotResponding());
  EXPECT_FALSE(socket->IsOpen());
  EXPECT_EQ(rirade_.Count("Socket thread stopped."), 1) << rirade_.Dump();

  char buffer[4];
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = 4;
  EXPECT_FALSE(socket->Receive(request));
  EXPECT_EQ(rirade_.Count("Socket receive not initiated, socket is not responding."), 1);
  socket->Close();
  EXPECT_FALSE(socket->NotResponding());

  // A fresh connection works through the isolation thread as well.
  socket->Connect(u"127.0.0.1");
  TcpPeer second = listener_.Accept();
  ASSERT_TRUE(second.SendAll("wxyz"));
  ASSERT_TRUE(socket->Receive(request));
  EXPECT_EQ(std::string(buffer, 4), "wxyz");
  socket->Send("ok", 2);
  EXPECT_EQ(second.ReceiveExact(2), "ok");
}

TEST_F(AnySocketTest, ConnectFailureTexts) {
  CTransactionSocket unresolvable(services_);
  try {
    unresolvable.Connect(u"no-such-host.invalid");
    FAIL();
  } catch (const CBrennicException& e) {
    EXPECT_EQ(TextOf(e), "Failed to get host name.");
  }
  CTransactionSocket refused(services_);
  {
    TcpListener gone;
    refused.SetPort(gone.port());
  }
  try {
    refused.Connect(u"127.0.0.1");
    FAIL();
  } catch (const CBrennicException& e) {
    EXPECT_EQ(TextOf(e), "Failed to connect socket.");
  }
  EXPECT_EQ(rirade_.Count("Failed to connect socket."), 1);
}

TEST_F(AnySocketTest, CloseFromAnotherThreadEndsAWaitingReceive) {
  auto [socket, peer] = ConnectPair();
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket->Close();
  });
  char buffer[4];
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = 4;
  request.timeout_ms = 5000;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket->Receive(request));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  closer.join();
  EXPECT_FALSE(socket->IsOpen());
}

TEST_F(AnySocketTest, MonitorReportsACallThatDoesNotReturn) {
  rirade_.SetBool(bool_option::kSocketMonitorEnable, true);
  rirade_.SetBool(bool_option::kNonBlockingDataSocket, false);
  rirade_.SetSetting(setting::kMaxPerDataSocketSend, 16 << 20);
  rirade_.SetSetting(setting::kTimeoutDataSocketSend, 400);
  auto [socket, peer] = ConnectPair(true);
  std::vector<char> big(32 << 20, 'x');
  std::thread sender([&] {
    try {
      socket->Send(big.data(), static_cast<std::int32_t>(big.size()));
    } catch (const CBrennicException&) {
    }
  });
  for (int i = 0; i < 100 && rirade_.CountContaining("send not responding") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(rirade_.CountContaining("send not responding, waiting 10-20 seconds."), 1);
  socket->Close();  // wakes the blocked call
  sender.join();
}

}  // namespace
}  // namespace brennic
