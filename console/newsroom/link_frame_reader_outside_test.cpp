// The iNews and KTRX links' frame reader, driven from outside: a client on a real loopback
// connection sends story frames with disturbances of its own (stray bytes, wrong counts, cut
// copies, quiet times, every split), and each test counts the answers the link sends back and
// the stories it stores. The console's clock is a ManualClock, moved in the links' 100 ms ticks;
// every write is waited for until the link has read it, so a pause falls where the test put it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/newsroom/inews_link.h"
#include "console/newsroom/ktrx_link.h"
#include "console/newsroom/link_bytes.h"
#include "console/newsroom/news_link_state.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/newsroom_peers.h"
#include "testing/tcp_read_by_peer.h"
#include "testing/text_printers.h"

namespace newsroom {
namespace {

enum class ClientLink { kINews, kKtrx };

std::string ClientLinkName(const ::testing::TestParamInfo<ClientLink>& info) {
  return info.param == ClientLink::kINews ? "INews" : "Ktrx";
}

QByteArray CountBytes(qsizetype count) { return Value16ToBytes(static_cast<int>(count)); }

// A client of one link with the console's side of it: the link listens on the loopback address,
// the client connects, and the test writes bytes and reads back what the link answered and
// stored. Stories carry IDs "S001".. (padded to 16 bytes on KTRX) and the titles the test gives.
class LinkClientBench {
 public:
  explicit LinkClientBench(ClientLink link) : link_(link) {
    const SocketLinkOptions options{0, {}, 32};
    if (link == ClientLink::kINews) {
      inews_ = std::make_unique<INewsLink>(NewsLinkContext{settings_, state_}, clock_, options,
                                           LinkLogSink{});
    } else {
      ktrx_ = std::make_unique<KtrxLink>(NewsLinkContext{settings_, state_}, clock_, options,
                                         LinkLogSink{});
    }
    std::array<QString, 5> cards;
    cards[1] = QStringLiteral("127.0.0.1");
    listening_ = Sockets().Listen(cards);
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
  }

  bool Connect() {
    if (!listening_) return false;
    socket_.connectToHost(QHostAddress::LocalHost, Sockets().ListeningPort(1));
    return testing_peers::PollUntil([this] {
             return socket_.state() == QAbstractSocket::ConnectedState &&
                    Sockets().IsConnected(kFirstConnectionIndex) &&
                    testing_peers::PeerEndDescriptor(socket_) >= 0;
           }) &&
           testing_peers::SendWithoutDelayBothWays(socket_);
  }

  NewsSocketLink& Sockets() { return inews_ ? inews_->Sockets() : ktrx_->Sockets(); }
  const LinkFrameRule& Rule() const {
    return link_ == ClientLink::kINews ? kINewsFrameRule : kKtrxFrameRule;
  }
  bool Wide() const { return link_ == ClientLink::kKtrx; }
  char Type() const { return Rule().type; }
  int TypeOffset() const { return Rule().type_offset; }
  int HeaderSize() const { return Rule().header_size; }

  // A story frame with the title's bytes as the link's text bytes (UTF-16LE on KTRX, so an
  // even count there). What the link should store for it is remembered by the story's ID.
  QByteArray Story(int n, const QByteArray& title) {
    const QByteArray id = QByteArray::number(n).rightJustified(3, '0').prepend('S');
    QByteArray frame;
    if (link_ == ClientLink::kINews) {
      const QByteArray payload = CountBytes(title.size()) + title + CountBytes(1) + "x";
      frame = testing_peers::INewsClientFrame('q', "F001", id, QByteArray(4, '\0'), payload);
      expected_[id.toStdString()] = Fields(ParseINewsStory(ParseINewsFrame(frame), false));
    } else {
      const QByteArray media("M\0", 2);
      const QByteArray payload = CountBytes(media.size()) + media + CountBytes(title.size()) +
                                 title + QByteArray("\x00\x00\x10\x00", 4);
      frame = testing_peers::KtrxClientFrame(
          id.right(3).prepend('T'), 'q', id + QByteArray(12, '-'), QByteArray(16, '\0'), payload);
      expected_[id.toStdString()] = Fields(ParseKtrxStory(ParseKtrxFrame(frame)));
    }
    return frame;
  }
  // The payload's size of a story whose title has `title_size` bytes.
  int PayloadSize(int title_size) const {
    return title_size + (Wide() ? 2 + 2 + 2 + 4 : 2 + 2 + 1);
  }
  // A plain title of `size` letters (a whole number of characters on either link).
  QByteArray Letters(int size, char first = 'a') const {
    QByteArray title;
    for (int i = 0; title.size() < size; ++i) {
      title += static_cast<char>(first + i % 26);
      if (Wide()) title += '\0';
    }
    return title.left(Wide() ? size & ~1 : size);
  }
  // A header of the link's size with the given count, the type byte and a command letter.
  QByteArray LookAlike(int count, char command = 'q') const {
    QByteArray header(HeaderSize(), 'h');
    header[0] = static_cast<char>((count >> 8) & 0xFF);
    header[1] = static_cast<char>(count & 0xFF);
    header[TypeOffset()] = Type();
    header[Rule().command_offset] = command;
    return header;
  }

  // One write, waited for until the link has read it.
  void Write(const QByteArray& bytes) {
    socket_.write(bytes);
    EXPECT_TRUE(testing_peers::WaitReadByPeer(socket_));
  }
  // One write per piece (`cuts` are offsets into `bytes`), with `pause_ms` on the console's
  // clock after each piece but the last.
  void WriteInPieces(const QByteArray& bytes, std::vector<qsizetype> cuts,
                     std::int64_t pause_ms = 0) {
    qsizetype from = 0;
    cuts.push_back(bytes.size());
    for (const qsizetype cut : cuts) {
      if (cut <= from || cut > bytes.size()) continue;
      Write(bytes.mid(from, cut - from));
      if (cut < bytes.size()) Quiet(pause_ms);
      from = cut;
    }
  }
  // The console's clock moves on by `ms` in the links' 100 ms ticks, each of which looks for
  // frames stuck unfinished.
  void Quiet(std::int64_t ms) {
    while (ms > 0) {
      const std::int64_t step = std::min<std::int64_t>(ms, 100);
      clock_.AdvanceMs(step);
      Sockets().ExpireStuckFrames();
      ms -= step;
    }
  }
  // Past the quiet time that gives up an unfinished frame.
  void QuietPastStuckTime() { Quiet(kStuckFrameMs + 100); }

  // The answers received so far, each cut by its own count, once what the link sent is in.
  int Answers() {
    testing_peers::WaitRepliesIn(socket_);
    return AnswersIn();
  }
  // The answers once `count` are in (or after a wait).
  int AwaitAnswers(int count) {
    testing_peers::PollUntil([&] { return AnswersIn() >= count; }, 3000);
    return Answers();
  }
  int AnswersIn() {
    received_ += socket_.readAll();
    int answers = 0;
    qsizetype at = 0;
    while (at + HeaderSize() <= received_.size()) {
      at += HeaderSize() + BytesToValue16(QByteArrayView(received_).sliced(at, 2));
      ++answers;
    }
    return answers;
  }

  // The stored stories in their order, by the short ID; "!" marks a story whose fields are not
  // those of the frame sent with that ID.
  std::string Stored() const {
    const int width = link_ == ClientLink::kINews ? kINewsIdWidth : kKtrxIdWidth;
    QString order;
    if (inews_) {
      if (const INewsLineup* lineup = inews_->Store().Lineup(kFirstConnectionIndex)) {
        order = lineup->StoryOrder;
      }
    } else if (const KtrxRundown* rundown = ktrx_->Store().Rundown(kFirstConnectionIndex)) {
      order = rundown->StoryOrder;
    }
    std::string stored;
    for (qsizetype at = 0; at + width <= order.size(); at += width) {
      const QString id = order.mid(at, width);
      const std::string short_id = id.left(4).toStdString();
      const auto expected = expected_.find(short_id);
      const bool right = expected != expected_.end() && StoredFields(id) == expected->second;
      if (!stored.empty()) stored += ' ';
      stored += right ? short_id : short_id + '!';
    }
    return stored;
  }
  static std::string Ids(int first, int last) {
    std::string ids;
    for (int n = first; n <= last; ++n) {
      if (!ids.empty()) ids += ' ';
      ids += QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0')).toStdString();
    }
    return ids;
  }
  qsizetype Buffered() { return Sockets().Buffered(kFirstConnectionIndex); }
  qsizetype Bound() const { return LinkFrameReader(Rule()).Bound(); }

 private:
  static QString Fields(const INewsStory& story) {
    return QStringList{story.IdA, story.StoryId, story.PreviousStoryId, story.Title, story.Text2}
        .join(QChar(0xFFFF));
  }
  static QString Fields(const KtrxStory& story) {
    return QStringList{story.StoryId, story.PreviousStoryId, story.MediaId, story.Title,
                       story.Duration}
        .join(QChar(0xFFFF));
  }
  QString StoredFields(const QString& id) const {
    if (inews_) {
      for (const INewsStory& story : inews_->Store().Lineup(kFirstConnectionIndex)->Stories) {
        if (story.StoryId == id) return Fields(story);
      }
      return {};
    }
    for (const KtrxStory& story : ktrx_->Store().Rundown(kFirstConnectionIndex)->Stories) {
      if (story.StoryId == id) return Fields(story);
    }
    return {};
  }

  ClientLink link_;
  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  NewsLinkState state_;
  std::unique_ptr<INewsLink> inews_;
  std::unique_ptr<KtrxLink> ktrx_;
  bool listening_ = false;
  QTcpSocket socket_;
  QByteArray received_;
  std::map<std::string, QString> expected_;
};

class LinkFrameReaderOutsideTest : public ::testing::TestWithParam<ClientLink> {
 protected:
  void SetUp() override {
    bench_ = std::make_unique<LinkClientBench>(GetParam());
    ASSERT_TRUE(bench_->Connect());
  }
  LinkClientBench& bench() { return *bench_; }

  // Titles full of what a reader might take for frames: every byte value, copies of headers
  // with counts that end inside the text, at its end or beyond it, and the type byte at every
  // offset of a header.
  std::vector<QByteArray> LookAlikeTitles() {
    LinkClientBench& b = bench();
    std::vector<QByteArray> titles;
    QByteArray every_byte;
    for (int value = 0; value < 256; ++value) every_byte += static_cast<char>(value);
    titles.push_back(every_byte);
    titles.push_back(QByteArray(64, b.Type()));
    titles.push_back(b.LookAlike(0));
    titles.push_back(b.LookAlike(0) + b.LookAlike(0));
    titles.push_back(b.LookAlike(8) + b.Letters(8) + b.LookAlike(0xFFFF));
    titles.push_back(b.Letters(10) + b.LookAlike(2) + b.Letters(2));
    titles.push_back(b.LookAlike(b.HeaderSize()) + b.LookAlike(0).left(b.HeaderSize()));
    titles.push_back(b.Story(999, b.Letters(6)));
    titles.push_back(b.Story(998, b.Letters(6)).left(b.HeaderSize() + 3));
    QByteArray shifted;
    for (int at = 0; at < b.HeaderSize(); ++at) shifted += b.LookAlike(at).left(at + 1);
    titles.push_back(shifted);
    for (QByteArray& title : titles) {
      if (b.Wide() && title.size() % 2 != 0) title += '\0';
    }
    return titles;
  }

 private:
  std::unique_ptr<LinkClientBench> bench_;
};

TEST_P(LinkFrameReaderOutsideTest, StoriesAreTakenWhateverTheirTextsHold) {
  LinkClientBench& b = bench();
  const std::vector<QByteArray> titles = LookAlikeTitles();
  const int count = static_cast<int>(titles.size());
  // Each on its own, answered before the next goes out.
  for (int i = 0; i < count; ++i) {
    b.Write(b.Story(i + 1, titles[static_cast<std::size_t>(i)]));
    ASSERT_EQ(b.AwaitAnswers(i + 1), i + 1) << "story " << i + 1;
  }
  // Then all of them again in one write.
  QByteArray burst;
  for (int i = 0; i < count; ++i) {
    burst += b.Story(count + i + 1, titles[static_cast<std::size_t>(i)]);
  }
  b.Write(burst);
  EXPECT_EQ(b.AwaitAnswers(2 * count), 2 * count);
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 2 * count));
}

TEST_P(LinkFrameReaderOutsideTest, AStorySplitAtEveryPlaceIsTakenOnceWhateverTheWait) {
  LinkClientBench& b = bench();
  const QByteArray title = b.LookAlike(0) + b.Letters(6) + b.LookAlike(5000) + b.Letters(4);
  int n = 0;
  for (const std::int64_t pause_ms : {std::int64_t{0}, std::int64_t{kStuckFrameMs - 100}}) {
    const QByteArray probe = b.Story(1, title);
    for (qsizetype cut = 1; cut < probe.size(); ++cut) {
      ++n;
      b.WriteInPieces(b.Story(n, title), {cut}, pause_ms);
      ASSERT_EQ(b.AwaitAnswers(n), n) << "cut at " << cut << " after " << pause_ms << " ms";
    }
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

TEST_P(LinkFrameReaderOutsideTest, StoriesSentAByteAtATimeAreAllTaken) {
  LinkClientBench& b = bench();
  const std::vector<QByteArray> titles = LookAlikeTitles();
  QByteArray stream;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    stream += b.Story(static_cast<int>(i) + 1, titles[i].left(40));
  }
  std::vector<qsizetype> cuts;
  for (qsizetype at = 1; at < stream.size(); ++at) cuts.push_back(at);
  b.WriteInPieces(stream, cuts, 7);
  const int count = static_cast<int>(titles.size());
  EXPECT_EQ(b.AwaitAnswers(count), count);
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, count));
}

TEST_P(LinkFrameReaderOutsideTest, ABurstOfManyStoriesInOneWriteIsTakenInOrder) {
  LinkClientBench& b = bench();
  std::mt19937 random(11);
  QByteArray burst;
  const std::vector<QByteArray> titles = LookAlikeTitles();
  for (int n = 1; n <= 300; ++n) {
    burst += b.Story(n, titles[random() % titles.size()]);
  }
  b.Write(burst);
  EXPECT_EQ(b.AwaitAnswers(300), 300);
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 300));
}

TEST_P(LinkFrameReaderOutsideTest, OneStrayByteOfAnyValueBeforeAStoryCostsNothing) {
  LinkClientBench& b = bench();
  // Titles of 10 letters keep the count's low byte off the type byte.
  for (int value = 0; value < 256; ++value) {
    b.Write(QByteArray(1, static_cast<char>(value)) + b.Story(value + 1, b.Letters(10)));
    ASSERT_EQ(b.AwaitAnswers(value + 1), value + 1) << "stray byte " << value;
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 256));
}

TEST_P(LinkFrameReaderOutsideTest, StrayBytesBetweenStoriesCostNothing) {
  LinkClientBench& b = bench();
  std::mt19937 random(5);
  int n = 0;
  for (int length = 1; length <= 24; ++length) {
    for (const bool one_write : {true, false}) {
      QByteArray stray;
      while (stray.size() < length) {
        const char byte = static_cast<char>(random() % 256);
        if (byte != b.Type()) stray += byte;
      }
      const QByteArray first = b.Story(++n, b.Letters(12));
      const QByteArray second = b.Story(++n, b.Letters(20, 'c'));
      if (one_write) {
        b.Write(first + stray + second);
      } else {
        b.Write(first);
        b.Write(stray);
        b.Write(second);
      }
      ASSERT_EQ(b.AwaitAnswers(n), n) << length << " stray bytes";
    }
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

TEST_P(LinkFrameReaderOutsideTest, ACountOffByUpToEightCostsOnlyItsOwnStoryInABurst) {
  LinkClientBench& b = bench();
  int n = 0;
  for (int off = -8; off <= 8; ++off) {
    if (off == 0) continue;
    QByteArray wrong = b.Story(++n, b.Letters(30));
    const int count = BytesToValue16(QByteArrayView(wrong).first(2)) + off;
    wrong.replace(0, 2, CountBytes(count));
    QByteArray after = b.Story(++n, b.Letters(14, 'k'));
    after += b.Story(++n, b.Letters(16, 'm'));
    b.Write(wrong + after);
    b.QuietPastStuckTime();
    // The story with the wrong count may be taken by that count or dropped; the two behind it
    // are stored whole.
    EXPECT_NE((' ' + b.Stored() + ' ').find(' ' + LinkClientBench::Ids(n - 1, n) + ' '),
              std::string::npos)
        << b.Stored() << " behind a count off by " << off;
  }
}

TEST_P(LinkFrameReaderOutsideTest, ACutCopyBeforeItsWholeRepeatIsNeverStored) {
  LinkClientBench& b = bench();
  int n = 0;
  for (const std::int64_t pause_ms : {std::int64_t{0}, std::int64_t{1500}, kStuckFrameMs + 200}) {
    for (int cut = 1; cut <= 8; ++cut) {
      const QByteArray story = b.Story(++n, b.Letters(24));
      b.Write(story.left(story.size() - cut));
      b.Quiet(pause_ms);
      b.Write(story);
      ASSERT_EQ(b.AwaitAnswers(n), n) << "cut by " << cut << ", then " << pause_ms << " ms";
    }
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

TEST_P(LinkFrameReaderOutsideTest, AStoryLeftUnfinishedIsGivenUpAfterTheQuietTime) {
  LinkClientBench& b = bench();
  const QByteArray first = b.Story(1, b.Letters(40));
  const QByteArray second = b.Story(2, b.Letters(40, 'd'));
  for (const qsizetype cut : {qsizetype{1}, qsizetype{3}, qsizetype{20}, first.size() - 1}) {
    b.Write(first.left(cut));
    b.QuietPastStuckTime();
    EXPECT_EQ(b.Buffered(), 0);
  }
  b.Write(second);
  EXPECT_EQ(b.AwaitAnswers(1), 1);
  EXPECT_EQ(b.Stored(), "S002");
}

TEST_P(LinkFrameReaderOutsideTest, StoriesOfTheGreatestSizeAreTakenWholeOrInPieces) {
  LinkClientBench& b = bench();
  // Payload 65535: the title takes all of it but the two counts and the other texts.
  const int title_size = 0xFFFF - b.PayloadSize(0);
  const QByteArray first = b.Story(1, QByteArray(title_size, 'a'));
  const QByteArray second =
      b.Story(2, b.LookAlike(0xFFFF) + QByteArray(title_size - b.HeaderSize(), 'b'));
  ASSERT_EQ(first.size(), b.HeaderSize() + 0xFFFF);
  ASSERT_EQ(second.size(), b.HeaderSize() + 0xFFFF);
  b.Write(first + second);
  EXPECT_EQ(b.AwaitAnswers(2), 2);
  std::vector<qsizetype> cuts;
  const QByteArray both =
      b.Story(3, QByteArray(title_size, 'c')) + b.Story(4, QByteArray(title_size, 'd'));
  for (qsizetype at = 997; at < both.size(); at += 997) cuts.push_back(at);
  b.WriteInPieces(both, cuts, 1);
  EXPECT_EQ(b.AwaitAnswers(4), 4);
  EXPECT_LE(b.Buffered(), b.Bound());
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 4));
}

TEST_P(LinkFrameReaderOutsideTest, AFloodOfLookAlikesStaysWithinTheBoundAndTheNextStoryIsTaken) {
  LinkClientBench& b = bench();
  for (const char byte : {b.Type(), '\x00', '\xFF'}) {
    QByteArray flood(3 * b.Bound(), byte);
    for (qsizetype at = 0; at < flood.size(); at += 7) flood[at] = b.Type();
    b.Write(flood);
    EXPECT_LE(b.Buffered(), b.Bound());
    b.QuietPastStuckTime();
  }
  const int answers = b.Answers();
  b.Write(b.Story(1, b.Letters(10)));
  EXPECT_EQ(b.AwaitAnswers(answers + 1), answers + 1);
  EXPECT_NE((' ' + b.Stored() + ' ').find(" S001 "), std::string::npos) << b.Stored();
}

// Seeded runs: stories with texts full of look-alikes, split at random places, with pauses
// shorter than the quiet time between pieces. Every story is stored once, in order.
TEST_P(LinkFrameReaderOutsideTest, SeededRunsOfStoriesSplitAtRandomAreReadWhole) {
  LinkClientBench& b = bench();
  const std::vector<QByteArray> titles = LookAlikeTitles();
  std::mt19937 random(20240611);
  int n = 0;
  for (int run = 0; run < 200; ++run) {
    QByteArray stream;
    const int stories = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < stories; ++i) {
      QByteArray title = titles[random() % titles.size()];
      title = title.left(static_cast<qsizetype>(random() % (title.size() + 1)));
      if (b.Wide()) title.truncate(title.size() & ~1);
      stream += b.Story(++n, title);
    }
    std::vector<qsizetype> cuts;
    const int pieces = static_cast<int>(random() % 4);
    for (int i = 0; i < pieces; ++i) cuts.push_back(1 + random() % (stream.size() - 1));
    std::sort(cuts.begin(), cuts.end());
    b.WriteInPieces(stream, cuts, static_cast<std::int64_t>(random() % 2000));
    ASSERT_EQ(b.AwaitAnswers(n), n) << "run " << run;
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

// Seeded runs: stray runs without the type byte before plain stories, each story written with
// its stray bytes in front of it, and quiet times now and then between stories.
TEST_P(LinkFrameReaderOutsideTest, SeededStrayRunsBeforeStoriesCostNothing) {
  LinkClientBench& b = bench();
  std::mt19937 random(77);
  int n = 0;
  for (int run = 0; run < 200; ++run) {
    QByteArray stray;
    const int length = static_cast<int>(random() % 12);
    while (stray.size() < length) {
      const char byte = static_cast<char>(random() % 256);
      if (byte != b.Type()) stray += byte;
    }
    // A count whose low byte is the type byte would make a header of the stray bytes.
    int letters = 2 * (1 + static_cast<int>(random() % 30));
    if (static_cast<char>(b.PayloadSize(letters) & 0xFF) == b.Type()) letters += 2;
    b.Write(stray + b.Story(++n, b.Letters(letters)));
    ASSERT_EQ(b.AwaitAnswers(n), n) << "run " << run;
    if (random() % 8 == 0) b.QuietPastStuckTime();
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

// A cut copy, then its repeat arriving in two writes the first of which ends where the copy's
// count ends: once that write shows the repeat's type byte, the copy waits for the rest, and
// the repeat is stored. A first write of no more bytes than the type byte's offset leaves a
// whole frame with no header inside it: it is read as it stands (stored with those bytes in
// place of the copy's last ones) and the rest of the repeat is dropped, as the format cannot
// tell it from a story whose last bytes arrive in a read of their own.
TEST_P(LinkFrameReaderOutsideTest, ACutCopyIsNotStoredWhenItsRepeatArrivesInTwoWrites) {
  LinkClientBench& b = bench();
  int n = 0;
  std::string expected;
  for (int cut = 1; cut <= 8; ++cut) {
    const QByteArray story = b.Story(++n, b.Letters(24));
    b.Write(story.left(story.size() - cut));
    b.Quiet(500);
    b.WriteInPieces(story, {cut}, 20);
    b.QuietPastStuckTime();
    EXPECT_EQ(b.AwaitAnswers(n), n) << "cut by " << cut;
    const bool read_as_it_stands = cut <= b.TypeOffset() && story.right(cut) != story.left(cut);
    if (!expected.empty()) expected += ' ';
    expected += LinkClientBench::Ids(n, n) + (read_as_it_stands ? "!" : "");
  }
  EXPECT_EQ(b.Stored(), expected);
}

// A cut copy, then its whole repeat in one write, where the repeat holds the type byte just
// where the copy's count ends (a title with '%' on iNews, U+0101 on KTRX): the copy's count
// ends on a header, but the repeat of its header inside it is whole, and is stored alone.
TEST_P(LinkFrameReaderOutsideTest,
       ACutCopyIsNotStoredWhenItsRepeatHoldsTheTypeByteWhereTheCopyEnds) {
  LinkClientBench& b = bench();
  const QByteArray mark = b.Wide() ? QByteArray("\x01\x01", 2) : QByteArray("%");
  int n = 0;
  for (int letters = 0; letters < 6; ++letters) {
    const QByteArray story = b.Story(++n, b.Letters(2 * letters) + mark + b.Letters(30, 'p'));
    const qsizetype type_at = story.indexOf(mark, b.HeaderSize());
    const qsizetype cut = type_at - b.TypeOffset();
    b.Write(story.left(story.size() - cut));
    b.Quiet(500);
    b.Write(story);
    EXPECT_EQ(b.AwaitAnswers(n), n) << "cut by " << cut;
    b.QuietPastStuckTime();
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

// Stray bytes before two stories and after them, all in one write: out of step behind the
// first stray byte, the stories' chain of counts ends on the stray bytes behind them, and both
// are taken, as they are when only one story stands between the stray bytes.
TEST_P(LinkFrameReaderOutsideTest, StrayBytesBeforeAndAfterStoriesInOneWriteCostNothing) {
  LinkClientBench& b = bench();
  const QByteArray after(b.TypeOffset() + 2, '\xEE');
  b.Write("\xEE" + b.Story(1, b.Letters(12)) + b.Story(2, b.Letters(12)) + after);
  EXPECT_EQ(b.AwaitAnswers(2), 2);
  b.QuietPastStuckTime();
  b.Write("\xEE" + b.Story(3, b.Letters(12)) + after);
  EXPECT_EQ(b.AwaitAnswers(3), 3);
  b.QuietPastStuckTime();
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 3));
}

// A stray header look-alike out of step, then a story arriving in two writes the first of which
// ends where the look-alike's count ends: the story's header starts inside the look-alike's,
// and while the story is still arriving the look-alike waits; the rest of the story breaks
// the look-alike's chain, and the story is stored.
TEST_P(LinkFrameReaderOutsideTest, AStrayLookAlikeDoesNotSwallowAStoryArrivingInTwoWrites) {
  LinkClientBench& b = bench();
  int n = 0;
  for (const int count : {20, 40, 60}) {
    const QByteArray stray = "\xEE" + b.LookAlike(count, 'z').left(b.TypeOffset() + 2);
    const QByteArray story = b.Story(++n, b.Letters(120));
    const QByteArray bytes = stray + story;
    b.WriteInPieces(bytes, {1 + b.HeaderSize() + count}, 20);
    EXPECT_EQ(b.AwaitAnswers(n), n) << "a look-alike of count " << count;
    b.QuietPastStuckTime();
  }
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, n));
}

// A story behind a stray byte, where the stray byte and the story's own count read as a header
// whose count runs past the story (the story's count's low byte is the type byte): in step,
// that header may be a frame still arriving, whose payload holds the story, so the story is
// answered only once the connection has been quiet for the stuck-frame time, and then stored
// whole. A header look-alike of a few bytes before a story does the same.
TEST_P(LinkFrameReaderOutsideTest,
       AStoryBehindAStrayByteThatReadsAsAHeaderIsAnsweredAfterTheQuietTime) {
  LinkClientBench& b = bench();
  // A payload of 0x125 (iNews) or 0x101 (KTRX) bytes puts the type byte in the count's low byte.
  const int payload = b.Wide() ? 0x101 : 0x125;
  const int title_size = payload - b.PayloadSize(0);
  const QByteArray story = b.Story(1, QByteArray(title_size, 'a'));
  ASSERT_EQ(story[1], b.Type());
  b.Write(QByteArray(b.TypeOffset() - 1, '\x7F') + story);
  b.Quiet(kStuckFrameMs - 100);
  EXPECT_EQ(b.Answers(), 0);
  b.Quiet(100);
  EXPECT_EQ(b.AwaitAnswers(1), 1);
  b.Write(b.LookAlike(0x7000).left(b.TypeOffset() + 1) + b.Story(2, b.Letters(10)));
  b.Quiet(kStuckFrameMs - 100);
  EXPECT_EQ(b.Answers(), 1);
  b.Quiet(100);
  EXPECT_EQ(b.AwaitAnswers(2), 2);
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 2));
}

// A cut copy whose text holds a look-alike story frame ending just where the copy is cut, then
// its whole repeat: the repeat of the copy's header wins over the look-alike before it, and
// nothing inside the copy is stored.
TEST_P(LinkFrameReaderOutsideTest, NothingInsideACutCopyReachesTheStore) {
  LinkClientBench& b = bench();
  const QByteArray inner = b.Story(900, b.Letters(8, 'w'));
  const QByteArray story = b.Story(1, b.Letters(10) + inner + b.Letters(20, 'r'));
  const qsizetype inner_end = story.indexOf(inner) + inner.size();
  b.Write(story.left(inner_end));
  b.Quiet(500);
  b.Write(story);
  EXPECT_EQ(b.AwaitAnswers(1), 1);
  b.QuietPastStuckTime();
  EXPECT_EQ(b.Answers(), 1);
  EXPECT_EQ(b.Stored(), "S001");
}

// A story whose text holds a look-alike whose count ends where the next story starts, with
// stray bytes between the two: the look-alike's header lies wholly in the story's payload, so
// it is the story's payload, and both stories are stored.
TEST_P(LinkFrameReaderOutsideTest, StrayBytesAfterAStoryDoNotLoseItToALookAlikeInItsText) {
  LinkClientBench& b = bench();
  const QByteArray stray(b.TypeOffset() + 1, '\xEE');
  const QByteArray tail = b.Letters(12, 't');
  // The look-alike's count covers the title after it, what follows the title in the payload
  // (the second text's 3 bytes on iNews, the duration's 4 on KTRX) and the stray bytes.
  const int after_title = b.Wide() ? 4 : 3;
  const int count = static_cast<int>(tail.size() + after_title + stray.size());
  const QByteArray first = b.Story(1, b.Letters(6) + b.LookAlike(count) + tail);
  const QByteArray second = b.Story(2, b.Letters(10));
  b.Write(first + stray + second);
  EXPECT_EQ(b.AwaitAnswers(2), 2);
  EXPECT_EQ(b.Stored(), LinkClientBench::Ids(1, 2));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkFrameReaderOutsideTest,
                         ::testing::Values(ClientLink::kINews, ClientLink::kKtrx), ClientLinkName);

}  // namespace
}  // namespace newsroom
