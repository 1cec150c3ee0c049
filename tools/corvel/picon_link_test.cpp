/*
 * Checks the link's queue, resends, choice of server and list walk against exact bytes and times.
 * Time is a manual clock that RunLinkFor moves from one due timer to the next. PiconLinkTest
 * records what is sent and hands in replies directly, while PiconLinkSimTest exchanges real
 * datagrams over loopback and lets them settle before the clock moves. Expected messages carry a
 * running sequence number, so a message too many or too few shows in the digits of those after it.
 */
#include "tools/corvel/picon_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <set>

#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"
#include "tools/corvel/corvel_test_support.h"
#include "tools/corvel/picon_log.h"
#include "tools/corvel/udp_picon_transport.h"

namespace corvel {
namespace {

// A message as the tool builds it: "P", tag, link 1, sequence digit, server channel 0, command.
QByteArray Msg(int tag, int sequence, const QByteArray& command) {
  // Built byte by byte because the zero byte would end a string literal. Tests may pass the
  // running message number: 23 becomes the digit 3.
  QByteArray out("P");
  out.append(static_cast<char>(tag));
  out.append('\x01');
  out.append(static_cast<char>('0' + sequence % 10));
  out.append('\0');
  return out + command;
}

// The codes used below are C04D for the next list page, C0C2 for on-line, C14C for the first list
// page with its mode, C1C7 for disk space, C84A for ID information and C884 for ID flags.
QByteArray Cmd(const char* hex) { return QByteArray::fromHex(hex); }

// The server's reply to a message: its first four bytes, the channel byte, code and data.
QByteArray ReplyTo(const QByteArray& message, const QByteArray& code_and_data) {
  // Keeping the first four bytes is what makes the link take this as the answer to that message
  // and stop resending.
  return message.left(5) + code_and_data;
}

TEST(PiconReplyDataTest, FormatLengthAndFlag) {
  // Fills only the bytes the readers look at: the compression code at index 8 and the length at 16
  // to 18, low byte first.
  auto info = [](int compression, int frames) {
    QByteArray data(94, '\0');
    data[8] = static_cast<char>(compression);
    data[16] = static_cast<char>(frames & 0xFF);
    data[17] = static_cast<char>(frames >> 8 & 0xFF);
    data[18] = static_cast<char>(frames >> 16 & 0xFF);
    return data;
  };
  // No picons for JPEG, MPEG1, KRGB 8 and 16 bits, audio only, nor for 16, 17, 23, 24 and 31;
  // every code from 32 on gets them.
  const std::set<int> without = {0, 1, 7, 8, 15, 16, 17, 23, 24, 31};
  for (int code = 0; code <= 255; ++code) {
    EXPECT_EQ(IsPiconFormat(info(code, 0)), without.count(code) == 0) << code;
  }
  EXPECT_FALSE(IsPiconFormat(info(3, 0).left(8)));  // too short to hold the code
  EXPECT_EQ(ReadClipLength(info(3, 0x123456)), 0x123456);
  EXPECT_EQ(ReadClipLength(info(3, 0xFFFFFF)), 16777215.0);
  // 18 bytes end just before the third length byte; the result is 0, not the 100 that the first
  // two would give.
  EXPECT_EQ(ReadClipLength(info(3, 100).left(18)), 0);
  EXPECT_TRUE(IsIdFlagSet(Cmd("0800")));
  EXPECT_TRUE(IsIdFlagSet(Cmd("FF")));
  // F7 has every bit but bit 3 set, and the 08 after it must not count because only the first byte
  // is read.
  EXPECT_FALSE(IsIdFlagSet(Cmd("F708")));
  EXPECT_FALSE(IsIdFlagSet(QByteArray()));
}

class PiconLinkTest : public PiconPassFixture {
 protected:
  PiconLinkTest() {
    // Index 0 is no server. Server 3 is left blank so that the watchdog has a gap to step over.
    state_.settings.ServerAddress = {"", "127.0.0.1", "127.0.0.2", "", "127.0.0.4"};
  }

  void RunFor(std::int64_t ms) { RunLinkFor(link_, clock_, ms); }

  std::vector<QByteArray> Sent() const {
    std::vector<QByteArray> out;
    for (const auto& s : transport_.sent) out.push_back(s.datagram);
    return out;
  }

  void Reply(const QByteArray& datagram, const char* host = "127.0.0.1", quint16 port = 331) {
    link_.OnDatagram(datagram, QHostAddress(QString::fromLatin1(host)), port);
  }

  RecordingTransport transport_;
  // Must stay below transport_: members are built in the order they are declared, and the link
  // takes a reference to it.
  PiconLink link_{state_, pass_, transport_, clock_};
};

TEST_F(PiconLinkTest, TheSequenceDigitAdvancesWhenQueuedAndWraps) {
  QByteArray digits;
  for (int i = 0; i < 11; ++i) digits += link_.BuildPiconHeader(7).mid(3, 1);
  EXPECT_EQ(digits, "12345678901");
  // The literal is split because \x012 would be read as one hex escape; the explicit length leaves
  // out the terminator.
  EXPECT_EQ(link_.BuildPiconHeader(2), QByteArray("P\x02\x01"
                                                  "2",
                                                  4));
}

TEST_F(PiconLinkTest, AnUnansweredMessageGoesFiveTimes20MsApartThenTheNextLeaves) {
  // Needed for the pump timer, which sends the second message once the first has run out of
  // resends.
  link_.Start();
  link_.SendPiconServerCommand(Cmd("C04D"), 1);
  link_.SendPiconServerCommand(Cmd("C0C2"), 1);
  // The first message left inside the call that queued it; the second waits behind it.
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0].address, "127.0.0.1");
  EXPECT_EQ(transport_.sent[0].port, 331);
  std::vector<std::int64_t> times;
  const std::int64_t start = clock_.MonotonicMs();
  for (int ms = 1; ms <= 200; ++ms) {
    const size_t before = transport_.sent.size();
    RunFor(1);
    if (transport_.sent.size() > before) times.push_back(clock_.MonotonicMs() - start);
  }
  // The first copy left at 0, before the loop, so nine times are listed for ten datagrams. The
  // fourth resend at 80 frees the link, the pump sends the next message at 81, and its resends
  // follow from there.
  EXPECT_EQ(times, (std::vector<std::int64_t>{20, 40, 60, 80, 81, 101, 121, 141, 161}));
  const auto sent = Sent();
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(sent[k], Msg(1, 1, Cmd("C04D"))) << k;
  for (size_t k = 5; k < 10; ++k) EXPECT_EQ(sent[k], Msg(1, 2, Cmd("C0C2"))) << k;
  // Ends at 1200 ms, before the conversation starts at 2000 ms and would add messages of its own.
  RunFor(1000);
  EXPECT_EQ(transport_.sent.size(), 10u);
}

TEST_F(PiconLinkTest, WithSlots1To18TakenEachNewMessageReplacesTheOverflowSlot) {
  link_.Start();
  // Tag 1 leaves at once, tag 2 moves up to slot 0 and tags 3 to 20 fill slots 1 to 18. Tags 21,
  // 22 and 23 then go to slot 19 in turn, and only the last survives.
  for (int tag = 1; tag <= 23; ++tag) link_.SendPiconServerCommand(Cmd("C04D"), tag);
  // Enough for all 21 messages that remain: each holds the link for 81 ms, so the last one starts
  // at 1620 ms and ends at 1700 ms.
  RunFor(1900);  // before the conversation would start
  std::vector<int> tags;
  for (const auto& s : transport_.sent) {
    // Folds the five copies of a message into one entry.
    if (tags.empty() || tags.back() != s.datagram[1]) tags.push_back(s.datagram[1]);
  }
  std::vector<int> expected;
  for (int tag = 1; tag <= 20; ++tag) expected.push_back(tag);
  expected.push_back(23);
  EXPECT_EQ(tags, expected);
  // The digit is that of message 23, since the two replaced messages had used up theirs.
  EXPECT_EQ(transport_.sent.back().datagram, Msg(23, 23, Cmd("C04D")));
}

TEST_F(PiconLinkTest, OnlyTheCurrentServersAddressAndPortAreHeard) {
  link_.Start();
  link_.SendPiconServerCommand(Cmd("C04D"), 1);
  const QByteArray sent = transport_.sent[0].datagram;
  Reply(ReplyTo(sent, Cmd("D84C") + "NEWS0001"), "127.0.0.9");
  Reply(ReplyTo(sent, Cmd("D84C") + "NEWS0001"), "127.0.0.1", 332);
  Reply(ReplyTo(sent, Cmd("D84C") + "NEWS0001"), "127.0.0.2");  // server 2, not current
  EXPECT_EQ(link_.ignored_datagrams(), 3);
  EXPECT_FALSE(link_.online());
  // The header matched the outstanding message, yet the resends were not stopped: the sender is
  // checked before anything else.
  EXPECT_EQ(link_.pending_resends(), 4);
  RunFor(5000);
  EXPECT_EQ(state_.CurrentServer, 2);  // the spoofed datagrams kept no watchdog alive
}

TEST_F(PiconLinkTest, TheWatchdogMovesThroughTheConfiguredServersInTurn) {
  link_.Start();
  std::vector<int> servers;
  for (int i = 0; i < 4; ++i) {
    RunFor(5000);
    servers.push_back(state_.CurrentServer);
    EXPECT_FALSE(link_.online());
  }
  // From server 1 the search finds 2, then passes the blank 3 to reach 4, and wraps round to 1 and
  // 2.
  EXPECT_EQ(servers, (std::vector<int>{2, 4, 1, 2}));
  // Messages now go to server 2.
  link_.LoadFullList();
  EXPECT_EQ(transport_.sent.back().address, "127.0.0.2");
}

TEST_F(PiconLinkTest, ADatagramWhileOffLineQueuesC0C2FirstAndAStrangeHeaderStillDrivesTheWalk) {
  link_.SendPiconServerCommand(Cmd("C04D"), 1);
  ASSERT_EQ(link_.pending_resends(), 4);
  // A reply to some other message: handled, but the resends go on.
  Reply(Msg(5, 9, Cmd("D084")));
  EXPECT_TRUE(link_.online());
  EXPECT_EQ(link_.pending_resends(), 4);
  // The on-line command took digit 2 and moved up to slot 0; the request for the next page, with
  // the tag of the reply, took digit 3 and waits in slot 1.
  EXPECT_EQ(link_.queue()[0], Msg(1, 2, Cmd("C0C2")));
  EXPECT_EQ(link_.queue()[1], Msg(5, 3, Cmd("C04D")));
  RunFor(20);
  EXPECT_EQ(transport_.sent.size(), 2u);  // a resend of the first message
  EXPECT_EQ(link_.pending_resends(), 3);

  // The real answer frees the link: C0 C2 leaves at once, then the follow-up.
  Reply(ReplyTo(transport_.sent[0].datagram, Cmd("D000")));
  EXPECT_EQ(transport_.sent.back().datagram, Msg(1, 2, Cmd("C0C2")));
  // Slot 0 was emptied by the sending, and the queue closes up only at the next pump, so the
  // waiting messages are still in slots 1 and 2.
  EXPECT_EQ(link_.queue()[1], Msg(5, 3, Cmd("C04D")));
  EXPECT_EQ(link_.queue()[2], Msg(1, 4, Cmd("C04D")));
}

TEST_F(PiconLinkTest, ListRepliesDoNothingBeforeTheFirstListRequest) {
  link_.Start();
  link_.SendPiconServerCommand(Cmd("C04D"), 1);
  Reply(ReplyTo(transport_.sent[0].datagram, Cmd("D84C") + "NEWS0001"));
  Reply(Msg(1, 5, Cmd("D04D")));
  // The reply freed the link, but nothing was queued after the on-line command, so that command
  // leaves with the pump one millisecond later.
  RunFor(1);
  EXPECT_EQ(link_.list_mode(), PiconListMode::kNone);
  EXPECT_TRUE(link_.request().Id.isEmpty());
  EXPECT_FALSE(link_.list_check_running());
  EXPECT_EQ(transport_.sent.back().datagram, Msg(1, 2, Cmd("C0C2")));
  // An empty queue shows that neither list reply led to a request.
  EXPECT_TRUE(link_.queue()[0].isEmpty());
}

TEST_F(PiconLinkTest, AnEmptyFullListSaysSoAndTheChecksStillStart) {
  link_.LoadFullList();
  Reply(ReplyTo(transport_.sent[0].datagram, Cmd("D04C")));
  EXPECT_EQ(link_.status(), NoIdsStatus());
  EXPECT_TRUE(link_.list_check_running());
  // The empty reply started the check timer at the current time, so the first check falls exactly
  // at 750 ms.
  RunFor(750);
  EXPECT_EQ(link_.status(), CheckDeletedStatus());
  EXPECT_EQ(link_.list_mode(), PiconListMode::kDeleted);
}

// Over loopback against the video-server simulator.
class PiconLinkSimTest : public PiconPassFixture {
 protected:
  PiconLinkSimTest() {
    state_.settings.ServerAddress[1] = "127.0.0.1";
    transport_.SetReceiver([this](const QByteArray& d, const QHostAddress& a, quint16 p) {
      link_.OnDatagram(d, a, p);
    });
  }

  // Lets the exchange in flight finish before time moves on.
  void Settle() {
    const QDeadlineTimer deadline(2000);
    while (link_.pending_resends() > 0 && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  void RunFor(std::int64_t ms) {
    RunLinkFor(link_, clock_, ms, [this] { Settle(); });
  }

  std::vector<QByteArray> ReceivedSince(size_t from) const {
    std::vector<QByteArray> out;
    for (size_t k = from; k < sim_.received().size(); ++k) out.push_back(sim_.received()[k].data);
    return out;
  }

  QString Picon(const char* name) { return dir_.filePath(QStringLiteral("Picons/") + name); }

  // Declared first because the link's initialiser below asks it for its port.
  testing_peers::VideoServerSim sim_;
  UdpPiconTransport transport_;
  PiconLink link_{state_, pass_, transport_, clock_, sim_.port()};
};

TEST_F(PiconLinkSimTest, AFullWalkThenTheAddedAndDeletedChecksByteForByte) {
  // The last number of a clip line is the compression code: 3 gets picons, 15 does not, and 18
  // does because it is judged as 2.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral(R"(
    clip NEWS0001 100 10:00:00:00 2 3
    clip AUDIO001 100 10:00:00:00 2 15
    clip NEWS0002 103 10:00:00:00 2 18
    flags NEWS0002 0800
  )")));
  std::vector<QString> statuses;
  link_.SetStatusChanged([&](const QString& s) { statuses.push_back(s); });
  link_.Start();
  // One millisecond short of the start delay, so nothing may have been sent yet.
  RunFor(1999);
  EXPECT_TRUE(sim_.received().empty());
  RunFor(1 + 100);

  const QByteArray c1c7 = Cmd("C1C700");
  // The on-line command has digit 6 because the four disk space requests and the list request were
  // queued together before the first reply. AUDIO001 goes straight from its information to the
  // next page, with no request for flags.
  EXPECT_EQ(ReceivedSince(0),
            (std::vector<QByteArray>{
                Msg(0, 1, c1c7), Msg(0, 2, c1c7), Msg(0, 3, c1c7), Msg(0, 4, c1c7),
                Msg(1, 5, Cmd("C14C01")), Msg(1, 6, Cmd("C0C2")),
                Msg(1, 7, Cmd("C84A") + "NEWS0001"), Msg(1, 8, Cmd("C884") + "NEWS0001"),
                Msg(1, 9, Cmd("C04D")), Msg(1, 10, Cmd("C84A") + "AUDIO001"),
                Msg(1, 11, Cmd("C04D")), Msg(1, 12, Cmd("C84A") + "NEWS0002"),
                Msg(1, 13, Cmd("C884") + "NEWS0002"), Msg(1, 14, Cmd("C04D"))}));
  for (const auto& d : sim_.received()) EXPECT_NE(d.sender_port, 0);
  EXPECT_EQ(link_.picon_count(), 2);
  EXPECT_EQ(statuses,
            (std::vector<QString>{"", "Picon ID # 1 (NEWS0001)", "Picon ID # 2 (NEWS0002)"}));
  EXPECT_TRUE(link_.list_check_running());
  // NEWS0002, the clip with its flag set, gets the A picture only, while NEWS0001 gets all four.
  for (const char* name :
       {"NEWS0001-A.BMP", "NEWS0001-B.BMP", "NEWS0001-C.BMP", "NEWS0001-D.BMP", "NEWS0002-A.BMP"}) {
    EXPECT_TRUE(QFile::exists(Picon(name))) << name;
  }
  EXPECT_EQ(QDir(dir_.filePath("Picons")).entryList(QDir::Files).size(), 5);

  // The checks alternate every 750 ms: deleted first, then added.
  size_t mark = sim_.received().size();
  RunFor(750);
  // The empty deleted list brings no follow-up, so the check is a single message.
  EXPECT_EQ(ReceivedSince(mark), (std::vector<QByteArray>{Msg(3, 15, Cmd("C14C03"))}));
  EXPECT_EQ(link_.status(), CheckDeletedStatus());
  mark = sim_.received().size();
  RunFor(750);
  EXPECT_EQ(ReceivedSince(mark), (std::vector<QByteArray>{Msg(2, 16, Cmd("C14C02"))}));
  EXPECT_EQ(link_.status(), CheckAddedStatus());

  // A clip deleted and one added on the server.
  ASSERT_TRUE(sim_.RunScript("clip NEWS0003 200\nadded NEWS0003\ndeleted NEWS0001\n"));
  mark = sim_.received().size();
  RunFor(750);
  // A deleted entry needs no information or flags: its picons are removed and the next page is
  // asked for, under the same tag 3.
  EXPECT_EQ(ReceivedSince(mark),
            (std::vector<QByteArray>{Msg(3, 17, Cmd("C14C03")), Msg(3, 18, Cmd("C04D"))}));
  EXPECT_FALSE(QFile::exists(Picon("NEWS0001-A.BMP")));
  EXPECT_FALSE(QFile::exists(Picon("NEWS0001-D.BMP")));
  EXPECT_TRUE(QFile::exists(Picon("NEWS0002-A.BMP")));
  mark = sim_.received().size();
  RunFor(750);
  EXPECT_EQ(
      ReceivedSince(mark),
      (std::vector<QByteArray>{Msg(2, 19, Cmd("C14C02")), Msg(2, 20, Cmd("C84A") + "NEWS0003"),
                               Msg(2, 21, Cmd("C884") + "NEWS0003"), Msg(2, 22, Cmd("C04D"))}));
  EXPECT_EQ(link_.status(), "Picon ID (NEWS0003)");
  EXPECT_TRUE(QFile::exists(Picon("NEWS0003-D.BMP")));
  EXPECT_EQ(link_.picon_count(), 2);  // counts the full walk only
}

TEST_F(PiconLinkSimTest, ASpoofedDatagramOverTheNetworkIsIgnored) {
  ASSERT_TRUE(sim_.RunScript("clip NEWS0001 100\n"));
  link_.LoadFullList();
  Settle();
  ASSERT_TRUE(link_.online());
  testing_peers::UdpPeer intruder;
  // It is sent from the same host as the simulator, so only the port tells the two apart.
  const QByteArray forged = Msg(1, 9, Cmd("D84C") + "EVIL0001");
  intruder.SendTo(forged, QHostAddress::LocalHost, transport_.local_port());
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return link_.ignored_datagrams() == 1; }, 2000));
  EXPECT_NE(link_.request().Id, "EVIL0001");
  for (const auto& d : sim_.received()) EXPECT_FALSE(d.data.contains("EVIL0001"));
}

}  // namespace
}  // namespace corvel
