#pragma once

// Whether the program at the other end of a loopback TCP connection has read what a test wrote.
// Both ends live in the test's process, so the other end's socket is found among the process's
// descriptors; a test that waits for its bytes to be read can then move a manual clock knowing
// that the bytes arrived at the time it meant, and can count what the program did with them.

#include <QTcpSocket>
#include <functional>

namespace testing_peers {

// Runs the event loop until `done` holds or `timeout_ms` passes; true when it held. The
// kernel's queues move without an event of this process, so the loop is polled: no wait of its
// own between passes, unlike WaitUntil.
bool PollUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// The descriptor of the other end of `socket` in this process, or -1 when there is none.
int PeerEndDescriptor(const QTcpSocket& socket);

// Small writes go out at once at both ends (no waiting for the other end's delayed
// acknowledgement), so that a test's many short exchanges take no 40 ms each.
bool SendWithoutDelayBothWays(const QTcpSocket& socket);

// Waits (running the event loop) until everything written on `socket` has left it, has been
// acknowledged by the other end's kernel and has been read from there by the program.
bool WaitReadByPeer(QTcpSocket& socket, int timeout_ms = 5000);

// Runs the event loop until the program at the other end has sent everything it queued on the
// connection and `socket` has read it: a few passes, so that writes the program queued while
// handling the last bytes go out, then until no byte is left in flight either way.
bool WaitRepliesIn(QTcpSocket& socket, int timeout_ms = 5000);

}  // namespace testing_peers
