/*
 * Opens both ends of a pair with plain POSIX calls and checks that bytes cross it unchanged.
 */
#include "testing/pty_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/loopback_peer.h"

namespace testing_peers {
namespace {

TEST(PtyPairTest, BytesWrittenAtOneEndArriveAtTheOther) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  PtyPair pair;
  ASSERT_TRUE(pair.ok());
  // Non-blocking mode lets the read in the wait below return at once when nothing is there, so the
  // timeout can still take effect.
  const int a = ::open(pair.end_a().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  const int b = ::open(pair.end_b().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_EQ(::write(a, "\x02\x10\x20", 3), 3);
  QByteArray got;
  const bool arrived = WaitUntil([&] {
    char buf[16];
    const ssize_t n = ::read(b, buf, sizeof buf);
    // The bytes may come in several reads, so they add up across polls.
    if (n > 0) got.append(buf, n);
    return got.size() >= 3;
  });
  ::close(a);
  ::close(b);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(got, QByteArray("\x02\x10\x20", 3));
}

}  // namespace
}  // namespace testing_peers
