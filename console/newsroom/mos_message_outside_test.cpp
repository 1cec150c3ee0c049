// The MOS link's receive buffers, driven from outside: a gateway on real loopback connections
// sends UCS-2 big-endian messages with texts of every code unit (those whose bytes, paired the
// other way, read as tags among them), with stray bytes, lost and added bytes, cut copies,
// quiet times and every split, and each test counts the acknowledgements the console sends back
// and what it stored. The console's clock is a ManualClock moved in 100 ms steps, each running
// the link's due ticks; every write is waited for until the console has read it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/newsroom/mos_link.h"
#include "console/newsroom/mos_message.h"
#include "console/newsroom/news_link_state.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/tcp_read_by_peer.h"

namespace newsroom {
namespace {

// Code units whose bytes, read one byte later, are `tag`: a unit ending in 0x00, then one unit
// per character with the character in its high byte, the last one's low byte `last_low`.
QString OtherPairingTag(const QString& tag, char16_t lead = 0x4100, char16_t last_low = 0x20) {
  QString units{QChar(lead)};
  for (qsizetype i = 0; i < tag.size(); ++i) {
    const char16_t high = static_cast<char16_t>(tag[i].unicode() << 8);
    units += QChar(i + 1 < tag.size() ? high : static_cast<char16_t>(high | last_low));
  }
  return units;
}

// The MOS gateway's two connections with the console's MOS link between them: the console
// connects to the gateway's port (the outgoing side) and the gateway connects to the console's
// listening port (the incoming side, where its notifications go).
class MosGatewayBench {
 public:
  MosGatewayBench() : data_(dir_.path()) {
    gateway_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&gateway_, &QTcpServer::newConnection, [this] {
      out_ = gateway_.nextPendingConnection();
      QObject::connect(out_, &QTcpSocket::readyRead, [this] { out_received_ += out_->readAll(); });
    });
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 console_port = probe.serverPort();
    probe.close();
    settings_.MosSettings.Enable = true;
    settings_.MosSettings.MosId = QStringLiteral("CONSOLE");
    settings_.MosSettings.NcsId = QStringLiteral("GATEWAY");
    settings_.MosSettings.NmgIp = QStringLiteral("127.0.0.1");
    settings_.MosSettings.NmgPort = QString::number(gateway_.serverPort());
    mos_ = std::make_unique<MosLink>(NewsLinkContext{settings_, state_}, clock_, data_,
                                     MosLinkOptions{QHostAddress::LocalHost, console_port},
                                     LinkLogSink{});
    QObject::connect(&in_, &QTcpSocket::readyRead, [this] { in_received_ += in_.readAll(); });
  }

  // Both connections up: the first ticks listen and connect, then the gateway connects in.
  bool Connect() {
    Quiet(kMosTickMs);
    if (!mos_->InListening()) return false;
    in_.connectToHost(QHostAddress::LocalHost, mos_->InListeningPort());
    return testing_peers::PollUntil([this] {
             return in_.state() == QAbstractSocket::ConnectedState && mos_->InConnected() &&
                    out_ != nullptr && out_->state() == QAbstractSocket::ConnectedState &&
                    testing_peers::PeerEndDescriptor(in_) >= 0 &&
                    testing_peers::PeerEndDescriptor(*out_) >= 0;
           }) &&
           testing_peers::SendWithoutDelayBothWays(in_) &&
           testing_peers::SendWithoutDelayBothWays(*out_);
  }

  // A notification with its message ID and a text of the given code units.
  static QByteArray Message(int id, const QString& text) {
    return Encode(Wrap(QStringLiteral("<messageID>%1</messageID>\r\n<roStorySend>\r\n<roID>RO1"
                                      "</roID>\r\n<text>%2</text>\r\n</roStorySend>")
                           .arg(id)
                           .arg(text)));
  }
  static QString Wrap(const QString& body) {
    return QStringLiteral("<mos>\r\n<mosID>CONSOLE</mosID>\r\n<ncsID>GATEWAY</ncsID>\r\n") + body +
           QStringLiteral("\r\n</mos>\r\n");
  }
  static QByteArray Encode(const QString& text) { return platform::ToUcs2Be(text); }

  // One write on the incoming (or outgoing) side, waited for until the console has read it.
  void Write(const QByteArray& bytes, bool out_side = false) {
    QTcpSocket& socket = out_side ? *out_ : in_;
    socket.write(bytes);
    EXPECT_TRUE(testing_peers::WaitReadByPeer(socket, 20000));
  }
  void WriteInPieces(const QByteArray& bytes, std::vector<qsizetype> cuts,
                     std::int64_t pause_ms = 0, bool out_side = false) {
    qsizetype from = 0;
    cuts.push_back(bytes.size());
    for (const qsizetype cut : cuts) {
      if (cut <= from || cut > bytes.size()) continue;
      Write(bytes.mid(from, cut - from), out_side);
      if (cut < bytes.size()) Quiet(pause_ms);
      from = cut;
    }
  }
  void Quiet(std::int64_t ms) {
    while (ms > 0) {
      const std::int64_t step = std::min<std::int64_t>(ms, 100);
      clock_.AdvanceMs(step);
      mos_->Service();
      ms -= step;
    }
  }
  void QuietPastQuietTime() { Quiet(kMosQuietMs + kMosTickMs); }

  // The message IDs of the acknowledgements received on the incoming (or outgoing) side, in
  // order, once what the console sent is in.
  std::string Acks(bool out_side = false) {
    testing_peers::WaitRepliesIn(out_side ? *out_ : in_);
    return AcksIn(out_side);
  }
  // The acknowledgements once as many as `expected` holds are in (or after a wait).
  std::string AwaitAcks(const std::string& expected, bool out_side = false) {
    testing_peers::PollUntil([&] { return AcksIn(out_side).size() >= expected.size(); }, 3000);
    return Acks(out_side);
  }
  std::string AcksIn(bool out_side) {
    const QString text = platform::FromUcs2Be(out_side ? out_received_ : in_received_);
    std::string acks;
    const QString open = QStringLiteral("<messageID>");
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1)) {
      const qsizetype from = at + open.size();
      const qsizetype to = text.indexOf(u'<', from);
      if (to < 0 || text.indexOf(QStringLiteral("<roAck>"), to) < 0) continue;
      if (!acks.empty()) acks += ' ';
      // An acknowledgement without a message ID shows as "?".
      acks += to == from ? std::string("?") : text.mid(from, to - from).toStdString();
    }
    return acks;
  }
  static std::string Ids(int first, int last) {
    std::string ids;
    for (int n = first; n <= last; ++n) {
      if (!ids.empty()) ids += ' ';
      ids += std::to_string(n);
    }
    return ids;
  }

  // The slug the store holds for the running order, or "(none)".
  std::string Slug(const QString& ro_id) const {
    const int index = mos_->Store().FindMosRunningOrder(ro_id);
    return index < 0 ? std::string("(none)") : mos_->Store().Entry(index)->RoSlug.toStdString();
  }
  qsizetype Buffered() const { return mos_->InBuffered(); }

 private:
  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  NewsLinkState state_;
  QTemporaryDir dir_;
  platform::DataRoot data_;
  QTcpServer gateway_;
  QTcpSocket* out_ = nullptr;
  QByteArray out_received_;
  std::unique_ptr<MosLink> mos_;
  QTcpSocket in_;
  QByteArray in_received_;
};

class MosMessageOutsideTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bench_.Connect()); }

  // Texts of every kind of code unit: runs through the whole range, letters of several
  // scripts, and units whose bytes paired the other way read as "<mos>", "</mos>" or a whole
  // message, at every offset within a unit.
  static std::vector<QString> LookAlikeTexts() {
    std::vector<QString> texts;
    for (int block = 0; block < 16; ++block) {
      QString run;
      for (int unit = block * 0x1000; unit < (block + 1) * 0x1000; ++unit) {
        if (unit != u'<' && unit != 0) run += QChar(static_cast<char16_t>(unit));
      }
      texts.push_back(run);
    }
    texts.push_back(QStringLiteral("İıŞşĞğÇçÖöÜü 東京 ソウル ÷ ĀāĂăĄą ▀▄█▌ 〱〲〳〴〵"));
    texts.push_back(QString(QChar(0x0100)) + QChar(0x0101) + QChar(0x2525) + QChar(0x3031) +
                    QChar(0x3C3C) + QChar(0x003E));
    texts.push_back(OtherPairingTag(QStringLiteral("<mos>")));
    texts.push_back(OtherPairingTag(QStringLiteral("</mos>")));
    texts.push_back(OtherPairingTag(QStringLiteral("<mos>")) + QStringLiteral("x") +
                    OtherPairingTag(QStringLiteral("</mos>")));
    texts.push_back(OtherPairingTag(QStringLiteral("</mos>")) +
                    OtherPairingTag(QStringLiteral("<mos>")));
    QString both_ways;
    for (char16_t low = 0; low < 0x100; low += 0x11) {
      both_ways += OtherPairingTag(QStringLiteral("<mos>"), static_cast<char16_t>(low << 8), low);
      both_ways += OtherPairingTag(QStringLiteral("</mos>"), 0x7700, low);
    }
    texts.push_back(both_ways);
    return texts;
  }

  MosGatewayBench bench_;
};

TEST_F(MosMessageOutsideTest, MessagesAreAcknowledgedWhateverCodeUnitsTheirTextsHold) {
  const std::vector<QString> texts = LookAlikeTexts();
  const int count = static_cast<int>(texts.size());
  for (int i = 0; i < count; ++i) {
    bench_.Write(MosGatewayBench::Message(i + 1, texts[static_cast<std::size_t>(i)]));
    ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, i + 1)), MosGatewayBench::Ids(1, i + 1))
        << "text " << i;
  }
  QByteArray burst;
  for (int i = 0; i < count; ++i) {
    burst += MosGatewayBench::Message(count + i + 1, texts[static_cast<std::size_t>(i)]);
  }
  bench_.Write(burst);
  EXPECT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, 2 * count)),
            MosGatewayBench::Ids(1, 2 * count));
}

TEST_F(MosMessageOutsideTest, AMessageSplitAtEveryByteIsAcknowledgedOnceWhateverTheWait) {
  const QString text = OtherPairingTag(QStringLiteral("<mos>")) + QStringLiteral("a") +
                       OtherPairingTag(QStringLiteral("</mos>")) + QStringLiteral("東");
  int n = 0;
  for (const std::int64_t pause_ms : {std::int64_t{0}, std::int64_t{kMosQuietMs - 100}}) {
    const qsizetype size = MosGatewayBench::Message(1, text).size();
    for (qsizetype cut = 1; cut < size; ++cut) {
      ++n;
      bench_.WriteInPieces(MosGatewayBench::Message(n, text), {cut}, pause_ms);
      ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
          << "cut at " << cut << " after " << pause_ms << " ms";
    }
  }
}

TEST_F(MosMessageOutsideTest, MessagesSentAByteAtATimeAreAllAcknowledgedInOrder) {
  QByteArray stream;
  const std::vector<QString> texts = LookAlikeTexts();
  for (std::size_t i = texts.size() - 6; i < texts.size(); ++i) {
    stream += MosGatewayBench::Message(static_cast<int>(i) + 1, texts[i]);
  }
  std::vector<qsizetype> cuts;
  for (qsizetype at = 1; at < stream.size(); ++at) cuts.push_back(at);
  bench_.WriteInPieces(stream, cuts, 3);
  const int last = static_cast<int>(texts.size());
  EXPECT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(last - 5, last)),
            MosGatewayBench::Ids(last - 5, last));
}

TEST_F(MosMessageOutsideTest, StrayBytesOfAnyCountBeforeOrBetweenMessagesCostNothing) {
  std::mt19937 random(3);
  int n = 0;
  for (int length = 1; length <= 17; ++length) {
    for (const bool one_write : {true, false}) {
      // No zero byte, so the stray bytes hold no tag of either pairing.
      QByteArray stray;
      while (stray.size() < length) stray += static_cast<char>(1 + random() % 255);
      const QByteArray first = MosGatewayBench::Message(++n, QStringLiteral("first"));
      const QByteArray second = MosGatewayBench::Message(++n, QStringLiteral("second"));
      if (one_write) {
        bench_.Write(stray + first + stray + second + stray);
      } else {
        bench_.Write(stray);
        bench_.Write(first + stray);
        bench_.Write(second);
      }
      ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
          << length << " stray bytes";
    }
  }
}

TEST_F(MosMessageOutsideTest, StrayTagsAndCutCopiesBeforeAMessageCostNothing) {
  struct Disturbance {
    const char* what;
    QByteArray bytes;
  };
  const QByteArray copy = MosGatewayBench::Message(99, QStringLiteral("copy of another"));
  const std::vector<Disturbance> disturbances = {
      {"an end of this pairing", MosGatewayBench::Encode(QStringLiteral("</mos>"))},
      {"an end of the other pairing",
       QByteArray("\x41") + MosGatewayBench::Encode(QStringLiteral("</mos>")) + QByteArray("\x41")},
      {"a start of this pairing", MosGatewayBench::Encode(QStringLiteral("<mos>\r\nhalf"))},
      {"a copy cut in a character", copy.left(40)},
      {"a copy cut at a character", copy.left(60)},
      {"a copy cut in its end tag", copy.left(copy.size() - 4 - 4)},
      {"a copy without its end tag's last byte", copy.left(copy.size() - 4 - 1)},
  };
  int n = 0;
  for (const Disturbance& disturbance : disturbances) {
    // Cut copies in a character leave the message behind them in the other pairing: the quiet
    // time between them puts that down.
    for (const std::int64_t pause_ms : {std::int64_t{0}, kMosQuietMs + kMosTickMs}) {
      if (disturbance.bytes.size() % 2 != 0 && pause_ms == 0) continue;
      bench_.Write(disturbance.bytes);
      bench_.Quiet(pause_ms);
      bench_.Write(MosGatewayBench::Message(++n, QStringLiteral("after ") + disturbance.what));
      ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
          << disturbance.what;
    }
  }
}

TEST_F(MosMessageOutsideTest, ACutCopyBeforeItsWholeRepeatIsNeverRead) {
  // Running orders created by the repeats: a copy read in place of its repeat would leave its
  // own, cut slug in the store.
  int n = 0;
  for (const std::int64_t pause_ms : {std::int64_t{0}, std::int64_t{1000}, kMosQuietMs + 200}) {
    // Cut into its end tag or further (the line end behind the tag is 4 bytes).
    for (int cut = 6; cut <= 44; cut += 2) {
      ++n;
      const QString ro = QStringLiteral("RO%1").arg(n);
      const QByteArray message = MosGatewayBench::Encode(MosGatewayBench::Wrap(
          QStringLiteral("<messageID>%1</messageID>\r\n<roCreate>\r\n<roID>%2</roID>\r\n<roSlug>"
                         "Evening news %1</roSlug>\r\n</roCreate>")
              .arg(n)
              .arg(ro)));
      bench_.Write(message.left(message.size() - cut));
      bench_.Quiet(pause_ms);
      bench_.Write(message);
      ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
          << "cut by " << cut;
      EXPECT_EQ(bench_.Slug(ro), "Evening news " + std::to_string(n)) << "cut by " << cut;
    }
  }
}

TEST_F(MosMessageOutsideTest, ALostOrAddedByteCostsOnlyItsOwnMessage) {
  int n = 0;
  std::string expected;
  for (const bool lost : {true, false}) {
    for (const qsizetype at : {qsizetype{1}, qsizetype{20}, qsizetype{61}, qsizetype{150}}) {
      QByteArray bad = MosGatewayBench::Message(++n, QStringLiteral("damaged on the way"));
      if (lost) {
        bad.remove(at, 1);
      } else {
        bad.insert(at, '\x41');
      }
      QByteArray after = MosGatewayBench::Message(++n, QStringLiteral("next"));
      after += MosGatewayBench::Message(++n, QStringLiteral("and the one after"));
      bench_.Write(bad + after);
      // Behind a start that cannot end in its own pairing any more, the two wait out the quiet
      // time (their bytes could still be that message's text).
      bench_.QuietPastQuietTime();
      expected += (expected.empty() ? "" : " ") + MosGatewayBench::Ids(n - 1, n);
      ASSERT_EQ(bench_.AwaitAcks(expected), expected) << (lost ? "lost" : "added") << " at " << at;
    }
  }
}

TEST_F(MosMessageOutsideTest, TextsHoldingMessagesOfTheOtherPairingAreReadAsText) {
  const QString inner = OtherPairingTag(QStringLiteral("<mos>")) +
                        OtherPairingTag(QStringLiteral("<messageID>")) + QStringLiteral("x") +
                        OtherPairingTag(QStringLiteral("</mos>"));
  bench_.Write(MosGatewayBench::Message(1, inner));
  bench_.WriteInPieces(MosGatewayBench::Message(2, inner + inner), {30, 31, 100}, 500);
  bench_.QuietPastQuietTime();
  EXPECT_EQ(bench_.AwaitAcks("1 2"), "1 2");
}

TEST_F(MosMessageOutsideTest, AMessageLeftUnfinishedIsGivenUpAfterTheQuietTime) {
  const QByteArray first = MosGatewayBench::Message(1, QStringLiteral("never finished"));
  for (const qsizetype cut : {qsizetype{1}, qsizetype{9}, qsizetype{10}, first.size() - 5}) {
    bench_.Write(first.left(cut));
    bench_.QuietPastQuietTime();
    EXPECT_EQ(bench_.Buffered(), 0) << "cut at " << cut;
  }
  bench_.Write(MosGatewayBench::Message(2, QStringLiteral("whole")));
  EXPECT_EQ(bench_.AwaitAcks("2"), "2");
}

TEST_F(MosMessageOutsideTest, TheOutgoingSideReadsItsAnswersAlike) {
  // The outgoing side acknowledges the stories the gateway sends it.
  const std::vector<QString> texts = LookAlikeTexts();
  QByteArray stream;
  for (int i = 0; i < 6; ++i) {
    stream +=
        MosGatewayBench::Message(i + 1, texts[texts.size() - 1 - static_cast<std::size_t>(i)]);
  }
  std::vector<qsizetype> cuts;
  for (qsizetype at = 1; at < stream.size(); at += 3) cuts.push_back(at);
  bench_.WriteInPieces(stream, cuts, 5, true);
  EXPECT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, 6), true), MosGatewayBench::Ids(1, 6));
}

TEST_F(MosMessageOutsideTest, AFloodOfStartsStaysWithinTheCapAndTheNextMessageIsRead) {
  // Starts of both pairings and never an end, past the buffer's cap.
  const QByteArray starts = MosGatewayBench::Encode(QStringLiteral("<mos>")) + QByteArray("\x41");
  QByteArray flood;
  while (flood.size() < MosReceiveBuffer().Bound() + 4096) flood += starts;
  bench_.Write(flood);
  EXPECT_LE(bench_.Buffered(), MosReceiveBuffer().Bound());
  bench_.QuietPastQuietTime();
  bench_.Write(MosGatewayBench::Message(1, QStringLiteral("after the flood")));
  EXPECT_EQ(bench_.AwaitAcks("1"), "1");
}

// Seeded runs: messages with texts of random code units and tags of the other pairing, split
// at random places with pauses shorter than the quiet time. Every message is read once, in order.
TEST_F(MosMessageOutsideTest, SeededRunsOfMessagesSplitAtRandomAreReadWhole) {
  std::mt19937 random(424242);
  const QString pieces[] = {OtherPairingTag(QStringLiteral("<mos>")),
                            OtherPairingTag(QStringLiteral("</mos>")), QStringLiteral("ab"),
                            QStringLiteral("東京"), QStringLiteral("İş")};
  int n = 0;
  for (int run = 0; run < 150; ++run) {
    QByteArray stream;
    const int messages = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < messages; ++i) {
      QString text;
      const int length = static_cast<int>(random() % 12);
      for (int j = 0; j < length; ++j) {
        if (random() % 3 == 0) {
          char16_t unit = static_cast<char16_t>(random() % 0x10000);
          if (unit == u'<') unit = u'>';
          text += QChar(unit);
        } else {
          text += pieces[random() % 5];
        }
      }
      stream += MosGatewayBench::Message(++n, text);
    }
    std::vector<qsizetype> cuts;
    const int splits = static_cast<int>(random() % 4);
    for (int i = 0; i < splits; ++i) cuts.push_back(1 + random() % (stream.size() - 1));
    std::sort(cuts.begin(), cuts.end());
    bench_.WriteInPieces(stream, cuts, static_cast<std::int64_t>(random() % 2500));
    ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
        << "run " << run;
  }
}

// Seeded runs: stray runs of any length (without zero bytes) before messages, the message's
// pairing changing with every odd run, and quiet times now and then.
TEST_F(MosMessageOutsideTest, SeededStrayRunsBeforeMessagesCostNothing) {
  std::mt19937 random(99);
  int n = 0;
  for (int run = 0; run < 150; ++run) {
    QByteArray stray;
    const int length = static_cast<int>(random() % 9);
    while (stray.size() < length) stray += static_cast<char>(1 + random() % 255);
    bench_.Write(stray + MosGatewayBench::Message(++n, QStringLiteral("run %1").arg(run)));
    ASSERT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(1, n)), MosGatewayBench::Ids(1, n))
        << "run " << run;
    if (random() % 10 == 0) bench_.QuietPastQuietTime();
  }
}

// The buffer reaches its cap while the first bytes of "<mos>" are in: they stay, and the
// message they start is read.
TEST_F(MosMessageOutsideTest, AMessageWhoseStartArrivesAtTheCapIsRead) {
  const QByteArray message = MosGatewayBench::Message(1, QStringLiteral("at the cap"));
  const qsizetype piece = 6;
  bench_.Write(QByteArray(MosReceiveBuffer().Bound() - piece + 1, 'z') + message.left(piece));
  bench_.Write(message.mid(piece));
  EXPECT_EQ(bench_.AwaitAcks("1"), "1");
}

// A copy cut in the middle of a character, then its whole repeat, whose text holds "</mos>" in
// the other pairing (the copy's): the copy is the repeat's first bytes, so it is not read up to
// there, and the repeat is read once.
TEST_F(MosMessageOutsideTest, ACopyCutInACharacterIsNotReadInPlaceOfItsRepeat) {
  const QByteArray message = MosGatewayBench::Encode(MosGatewayBench::Wrap(
      QStringLiteral("<messageID>7</messageID>\r\n<roCreate>\r\n<roID>RO7</roID>\r\n<roSlug>"
                     "Evening news</roSlug>\r\n<roEdStart>") +
      OtherPairingTag(QStringLiteral("</mos>")) + QStringLiteral("</roEdStart>\r\n</roCreate>")));
  const qsizetype slug_at = message.indexOf(MosGatewayBench::Encode(QStringLiteral("news")));
  bench_.Write(message.left(slug_at + 1));
  bench_.Quiet(500);
  bench_.Write(message);
  bench_.QuietPastQuietTime();
  EXPECT_EQ(bench_.AwaitAcks("7"), "7");
  EXPECT_EQ(bench_.Slug(QStringLiteral("RO7")), "Evening news");
}

// A whole message behind a stray "<mos>" of the other pairing (followed by text, where a message
// has markup), or behind a copy cut in a character, is acknowledged when it arrives.
TEST_F(MosMessageOutsideTest, AMessageBehindAStrayStartOfTheOtherPairingIsReadAtOnce) {
  const QByteArray stray =
      QByteArray("\x41") + MosGatewayBench::Encode(QStringLiteral("<mos>")) + QByteArray("\x41");
  bench_.Write(stray + MosGatewayBench::Message(1, QStringLiteral("behind a stray start")));
  EXPECT_EQ(bench_.AwaitAcks("1"), "1");
  bench_.QuietPastQuietTime();
  const QByteArray copy = MosGatewayBench::Message(2, QStringLiteral("repeated"));
  bench_.Write(copy.left(41));
  bench_.Write(copy);
  EXPECT_EQ(bench_.AwaitAcks("1 2"), "1 2");
}

// A message that lost a byte (the high byte of a character), then whole messages one a second:
// the lost byte put the first message's end in the other pairing, and the later messages, in
// that pairing too, are as well the text of a message still arriving from the first start
// (its text may hold "</mos>" and whole messages of the other pairing), which may still end.
// They wait until the gateway falls quiet for the quiet time, and are read then, in order.
TEST_F(MosMessageOutsideTest, MessagesBehindALostByteWaitUntilTheGatewayFallsQuiet) {
  QByteArray bad = MosGatewayBench::Message(1, QStringLiteral("lost a byte"));
  bad.remove(40, 1);
  bench_.Write(bad);
  for (int n = 2; n <= 10; ++n) {
    bench_.Quiet(kMosTickMs);
    bench_.Write(MosGatewayBench::Message(n, QStringLiteral("one a second")));
  }
  EXPECT_EQ(bench_.Acks(), "");
  bench_.QuietPastQuietTime();
  EXPECT_EQ(bench_.AwaitAcks(MosGatewayBench::Ids(2, 10)), MosGatewayBench::Ids(2, 10));
}

// A stray "<mos>" of the other pairing before a message whose text holds "</mos>" of the other
// pairing: the two could read as a message that takes in the real message's start, but the
// stray start is followed by text, the message's by markup, and the message is read.
TEST_F(MosMessageOutsideTest, AStrayStartOfTheOtherPairingDoesNotTakeAMessageIn) {
  const QByteArray stray =
      QByteArray("\x41") + MosGatewayBench::Encode(QStringLiteral("<mos>")) + QByteArray("\x41");
  const QString text = QStringLiteral("quoted ") + OtherPairingTag(QStringLiteral("</mos>"));
  bench_.Write(stray + MosGatewayBench::Message(1, text));
  bench_.QuietPastQuietTime();
  EXPECT_EQ(bench_.AwaitAcks("1"), "1");
}

}  // namespace
}  // namespace newsroom
