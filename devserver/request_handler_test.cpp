/*
 * Feeds hand-built datagrams to the request handler and checks both the reply and what is left in
 * the engine's caches, queues and poll hold. The fixture configures one serial and one network
 * router, and tests change those settings or caches in place between requests. No device is
 * opened: a command counts as handled once it stands in its unit's queue.
 */
#include "devserver/request_handler.h"

#include <gtest/gtest.h>

#include "devserver/device_engine.h"
#include "devserver/device_server_log.h"
#include "devserver/devserver_test_support.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"

namespace devserver {
namespace {

// Builds the six header bytes in the order Handle reads them: tag at index 1, type at 4, unit at
// 5. Bytes 0, 2 and 3 matter just for the echo.
QByteArray Request(int tag, int type, int unit, const QByteArray& payload) {
  QByteArray r("1");
  r += static_cast<char>(tag);
  r += static_cast<char>(7);  // the console's own device number, echoed
  r += '4';                   // sequence digit, echoed
  r += static_cast<char>(type);
  r += static_cast<char>(unit);
  return r + payload;
}

// Take("10100000", 11, 16) gives "C 1010000000110016" and 16 blanks: eight level flags, then
// source and destination as four digits each.
QByteArray Take(const char* levels, int source, int destination) {
  return QByteArray("C ") + levels + QByteArray::number(source).rightJustified(4, '0') +
         QByteArray::number(destination).rightJustified(4, '0') + QByteArray(16, ' ');
}

// The last byte of each of these commands is the sum of those before it, here 61 + 0C + 03 = 70 in
// hex.
const QByteArray kTimeSense("\x61\x0C\x03\x70", 4);
const QByteArray kStatusSense("\x61\x20\x0B\x8C", 4);
const QByteArray kPlay("\x20\x01\x21", 3);

class RequestHandlerTest : public ::testing::Test, protected devserver_test::EngineRig {
 protected:
  // The handler refers to settings_ rather than to a copy, so entries filled in here, or changed
  // later in a test, count from the next request.
  RequestHandlerTest() {
    // A serial router (unit 1, given protocol) and a network router (unit 2, ProBel).
    settings_.Com[1] = ComPortSettings{kFlagSet, 6, 4, 1, 2, kFlagSet, 0, kDeviceRouter, 1, 1};
    settings_.Net[1] = NetDeviceSettings{kFlagSet, "127.0.0.1", "23", 1, kDeviceRouter, 2, 4};
  }
  std::optional<QByteArray> Handle(const QByteArray& request) { return handler_.Handle(request); }
  QByteArray Echo(const QByteArray& request) { return request.left(6); }
};

TEST_F(RequestHandlerTest, VtrTimeAndStatusComeFromTheCaches) {
  const QByteArray time = Request(0, kDeviceVtr, 3, kTimeSense);
  const QByteArray status = Request(0, kDeviceVtr, 3, kStatusSense);
  EXPECT_EQ(Handle(time), Echo(time) + QByteArray("\x74\xFF", 2)) << "no time yet";
  EXPECT_EQ(Handle(status), Echo(status)) << "no status yet: the echo alone";
  // Four blanks are not an empty array, so this covers the blank test apart from the empty cache
  // above.
  engine_.Vtr(3).VtrTimeCache = QByteArray("    ");
  EXPECT_EQ(Handle(time), Echo(time) + QByteArray("\x74\xFF", 2)) << "blanks count as empty";

  const QByteArray cached_time("\x74\x04\x12\x34\x56\x01\x19", 7);
  const QByteArray cached_status = QByteArray("\x7B\x20", 2) + QByteArray(11, '\x05') + 'x';
  // The caches are filled directly, standing in for a polled VTR; the replies must carry these
  // bytes unchanged.
  engine_.Vtr(3).VtrTimeCache = cached_time;
  engine_.Vtr(3).VtrStatusCache = cached_status;
  EXPECT_EQ(Handle(time), Echo(time) + cached_time);
  EXPECT_EQ(Handle(status), Echo(status) + cached_status);
  EXPECT_EQ(engine_.Vtr(3).VtrCommandQueue, CommandQueue{}) << "answered without queueing";
}

TEST_F(RequestHandlerTest, OtherVtrCommandsAreQueuedAcknowledgedAndRuleThePollHold) {
  // A time request with tag 5 sets the hold although it is answered from the cache.
  const QByteArray held_time = Request(5, kDeviceVtr, 2, kTimeSense);
  EXPECT_EQ(Handle(held_time), Echo(held_time) + QByteArray("\x74\xFF", 2));
  EXPECT_EQ(engine_.Vtr(2).VtrPollHold, kPollHoldPasses);

  const QByteArray held_play = Request(5, kDeviceVtr, 2, kPlay);
  EXPECT_EQ(Handle(held_play), Echo(held_play) + QByteArray("\x10\x01", 2));
  EXPECT_EQ(engine_.Vtr(2).VtrPollHold, kPollHoldPasses) << "tag 5 keeps the hold";

  const QByteArray play = Request(0, kDeviceVtr, 2, kPlay);
  EXPECT_EQ(Handle(play), Echo(play) + QByteArray("\x10\x01", 2));
  EXPECT_EQ(engine_.Vtr(2).VtrPollHold, 0);
  // Slots fill from 1: the play with tag 5 is in slot 1, the one with tag 0 in slot 2.
  EXPECT_EQ(engine_.Vtr(2).VtrCommandQueue[1], kPlay);
  EXPECT_EQ(engine_.Vtr(2).VtrCommandQueue[2], kPlay) << "a resent request is queued again";
}

TEST_F(RequestHandlerTest, RequestsThatGetNoReply) {
  // Each entry stops at a different check or value: wrong first letter, lower-case "c", empty
  // payload, unhandled types, units above 16. The three-byte datagram reads as type 0, unit 0;
  // that unit is valid, so the type is what refuses it. Its explicit length keeps the zero byte in
  // the array.
  const QByteArray none[] = {
      Request(0, kDeviceRouter, 1, "S 11111111"),
      Request(0, kDeviceRouter, 1, Take("11111111", 1, 2).replace(0, 1, "c")),
      Request(0, kDeviceRouter, 1, QByteArray()),
      Request(0, kDeviceTimecodeReader, 1, kTimeSense),
      Request(0, 0, 1, kTimeSense),
      QByteArray("1\x00\x07", 3),         // too short to name a device type
      Request(0, kDeviceVtr, 17, kPlay),  // no such unit
      Request(0, kDeviceRouter, 200, Take("11111111", 1, 2)),
  };
  for (const QByteArray& request : none) {
    EXPECT_EQ(Handle(request), std::nullopt) << request.toHex(' ').constData();
  }
  // A refused request must also leave the queues untouched.
  EXPECT_EQ(engine_.RouterCommandQueue(1), CommandQueue{});
  for (int unit = 0; unit <= kMaxUnit; ++unit) {
    EXPECT_EQ(engine_.Vtr(unit).VtrCommandQueue, CommandQueue{}) << unit;
  }
}

TEST_F(RequestHandlerTest, TakesAreBuiltByTheUnitsProtocolQueuedAndAlwaysAcknowledged) {
  const QByteArray take = Request(0, kDeviceRouter, 1, Take("10100000", 11, 16));
  EXPECT_EQ(Handle(take), Echo(take) + QByteArray("\x10\x01", 2));
  // Levels 1 and 3 are flagged and appear counted from 0 as "02". Destination 16 and source 11
  // appear less one in hex, as F and A.
  EXPECT_EQ(engine_.RouterCommandQueue(1)[1], QByteArray("@ X:02/F,A\r"));
  ASSERT_FALSE(log_.lines.empty());
  EXPECT_EQ(log_.lines.back(), QStringLiteral("Tirsek Router: @ X:02/F,A\r"));

  // ProBel with no level, protocol 6, and a unit no router carries: acknowledged, nothing queued.
  const QByteArray no_level = Request(0, kDeviceRouter, 2, Take("00000000", 5, 10));
  EXPECT_EQ(Handle(no_level), Echo(no_level) + QByteArray("\x10\x01", 2));
  EXPECT_EQ(engine_.RouterCommandQueue(2), CommandQueue{});
  settings_.Com[1].ComProtocol = 6;
  const QByteArray zam = Request(0, kDeviceRouter, 1, Take("11111111", 5, 10));
  EXPECT_EQ(Handle(zam), Echo(zam) + QByteArray("\x10\x01", 2));
  const QByteArray nobody = Request(0, kDeviceRouter, 9, Take("11111111", 5, 10));
  EXPECT_EQ(Handle(nobody), Echo(nobody) + QByteArray("\x10\x01", 2));
  // Slot 1 still holds the first take, so an entry from the protocol 6 request would have appeared
  // in slot 2.
  EXPECT_TRUE(engine_.RouterCommandQueue(1)[2].isEmpty());
  EXPECT_EQ(engine_.RouterCommandQueue(9), CommandQueue{});

  // A protocol changed in a dialog applies to the next take.
  settings_.Com[1].ComProtocol = 8;
  Handle(Request(0, kDeviceRouter, 1, Take("11111111", 5, 12)));
  // Destination 12 and source 5 appear less one, in three digits each: 011 and 004.
  EXPECT_EQ(engine_.RouterCommandQueue(1)[2], QByteArray("ZS011004\r"));
}

TEST_F(RequestHandlerTest, FindDeviceProtocolPrefersEnabledSerialPorts) {
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 1), 1);
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 2), 4);
  // A second router with unit 1, this time on the network, competes with the serial one.
  settings_.Net[2] = NetDeviceSettings{kFlagSet, "10.0.0.1", "23", 0, kDeviceRouter, 1, 12};
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 1), 1) << "the serial port wins";
  settings_.Com[1].ComEnabled = kFlagClear;
  // Once the serial port is disabled, the search falls through to the network entry and its
  // protocol 12.
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 1), 12);
  settings_.Net[2].NetEnabled = kFlagClear;
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 1), 0);
  // Unit 2 exists as a router, but the type must match as well.
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceVtr, 2), 0);
}

}  // namespace
}  // namespace devserver
