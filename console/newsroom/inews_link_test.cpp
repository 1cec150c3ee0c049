#include "console/newsroom/inews_link.h"

#include <gtest/gtest.h>

#include <random>

#include "console/newsroom/inews_status.h"
#include "console/newsroom/link_reader_test_support.h"
#include "console/newsroom/newsroom_test_support.h"
#include "console/rundown/rundown_store.h"
#include "testing/newsroom_peers.h"

namespace newsroom {
namespace {

using testing_peers::INewsClientFrame;
using testing_peers::LinkText;
using testing_peers::NewsroomClient;

const QByteArray kNoStory("\0\0\0\0", 4);

QByteArray Reply(char letter) {
  QByteArray r("\0\0%", 3);
  r.append(letter);
  r.append(QByteArray(12, '\0'));
  return r;
}

QByteArray Lineup(const QString& name, bool wide = true) {
  return INewsClientFrame('B', "", "", QByteArray("\0\0\x07\x09", 4),
                          LinkText("first", wide) + LinkText(name, wide) + LinkText("third", wide));
}
QByteArray StoryFrame(char letter, const QByteArray& story, const QByteArray& previous,
                      const QString& title) {
  return INewsClientFrame(letter, "IDA1", story, previous,
                          LinkText(title, true) + LinkText("second", true));
}
QByteArray FieldFrame(char letter, const QByteArray& field, const QByteArray& story,
                      const QString& media, int sub_type = 2) {
  QByteArray payload;
  payload.append(static_cast<char>(sub_type));
  payload.append('\x05');
  payload.append(LinkText("text one", true));
  payload.append(LinkText(media, true));
  payload.append(QByteArray("\x01\x02\x03\x04", 4));
  payload.append(QByteArray("\x00\x00\x00\x00", 4));
  return INewsClientFrame(letter, field, story, "C000", payload);
}

class INewsLinkTest : public ::testing::Test {
 protected:
  INewsLinkTest() { fx_.links->INewsSide().Store().ResetLineup(5); }
  INewsLink& Link() { return fx_.links->INewsSide(); }
  INewsLineup& L() { return *Link().Store().Lineup(5); }
  void Frame(const QByteArray& bytes) { Link().HandleFrame(5, bytes); }
  QString Order() { return L().StoryOrder; }

  test::NewsroomFixture fx_;
};

TEST_F(INewsLinkTest, FramesAreCutByLengthWhetherWholeSplitOrJoined) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.INewsPort()));

  client.Send(Lineup(QStringLiteral("Evening")));
  EXPECT_EQ(client.Take(16), Reply('C'));
  const INewsLineup* lineup = Link().Store().Lineup(5);
  ASSERT_NE(lineup, nullptr);
  EXPECT_EQ(lineup->Name, "Evening");
  EXPECT_EQ(lineup->LineupByte1, 7);
  EXPECT_EQ(lineup->LineupByte2, 9);

  // One byte, then part of the header, then the rest: one answer once it is whole.
  const QByteArray q = StoryFrame('q', "S001", kNoStory, QStringLiteral("Fire"));
  client.SendInPieces(q, {1, 10});
  EXPECT_EQ(client.Take(16), Reply('E'));
  client.SendInPieces(StoryFrame('q', "S002", "S001", QStringLiteral("Flood")), {20});
  EXPECT_EQ(client.Take(16), Reply('E'));

  // Several frames in one write, the last of them cut short: two answers now, one later.
  const QByteArray third = FieldFrame('r', "F001", "S001", QStringLiteral("CLIP1"));
  client.Send(FieldFrame('r', "F002", "S002", QStringLiteral("CLIP2")) +
              INewsClientFrame('y', "", "", "") + third.left(7));
  EXPECT_EQ(client.Take(32), Reply('E') + Reply('E'));
  EXPECT_FALSE(client.WaitForBytes(1, 50));
  client.Send(third.mid(7) + INewsClientFrame('Z', "", "", ""));
  EXPECT_EQ(client.Take(32), Reply('E') + Reply('C'));
  EXPECT_TRUE(Link().Store().Lineup(5)->Name.isEmpty());  // 'Z' emptied it
}

TEST_F(INewsLinkTest, BadBytesCostNoMoreThanTheFrameTheyHit) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.INewsPort()));
  client.Send(QByteArray(1, '\x7F') + Lineup(QStringLiteral("Evening")));
  EXPECT_EQ(client.Take(16), Reply('C'));

  test::ExpectStuckFrameGivenUp(
      fx_, Link().Sockets(), 5, client,
      test::WithCount(StoryFrame('q', "S001", kNoStory, QStringLiteral("Fire")), kINewsFrameRule,
                      300));
  client.Send(StoryFrame('q', "S002", kNoStory, QStringLiteral("Flood")));
  EXPECT_EQ(client.Take(16), Reply('E'));
  EXPECT_EQ(Order(), "S002");
}

TEST_F(INewsLinkTest, NoiseIsLoggedAsItIsDropped) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.INewsPort()));
  test::ExpectNoiseLogged(fx_, client, INewsClientFrame('t', "", "", ""), 16);
}

// Clients may send the next frame before the answer to the last one: every frame of such a
// burst is answered in order, whatever its command byte and payload.
TEST_F(INewsLinkTest, EveryFrameOfAPipelinedBurstIsAnswered) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.INewsPort()));
  std::minstd_rand random(90);
  QByteArray burst;
  QByteArray answers;
  for (int i = 0; i < 300; ++i) {
    const char command = static_cast<char>(random() & 0xFF);
    const QByteArray ids = test::Garbage(12, static_cast<unsigned>(random()));
    burst += INewsClientFrame(
        command, ids.left(4), ids.mid(4, 4), ids.mid(8),
        test::Garbage(static_cast<int>(random() % 300), static_cast<unsigned>(random())));
    answers += Reply(command == 'B' || command == 'Z' ? 'C' : 'E');
  }
  client.Send(burst);
  EXPECT_EQ(client.Take(answers.size()), answers);
  EXPECT_EQ(Link().Sockets().Buffered(5), 0);
}

test::LinkSamples INewsReaderSamples() {
  test::LinkSamples samples;
  samples.rule = kINewsFrameRule;
  samples.run = {
      INewsClientFrame('H', "", "", ""),
      INewsClientFrame('t', "", "", ""),
      Lineup(QStringLiteral("Late")),
      StoryFrame('q', "S001", kNoStory, QStringLiteral("Fire")),
      StoryFrame('q', "S002", "S001", QStringLiteral("Flood")),
      FieldFrame('r', "F001", "S001", QStringLiteral("CLIP1")),
      INewsClientFrame('J', "", "", "", "S002S001"),
  };
  samples.spoilt = StoryFrame('M', "S009", kNoStory, QStringLiteral("Gone"));
  // U+25B6 is B6 25 in UTF-16LE: a '%' with the 'P' after it as a command letter.
  samples.look_alike = StoryFrame('q', "S010", kNoStory, QStringLiteral("\u25B6Play"));
  // Count 0, '%', 'E' and twelve NULs, then a 'Z'.
  const QString header = QString(QChar(0)) + QChar(0x4525) + QString(6, QChar(0)) + u'Z';
  samples.header_in_text = StoryFrame('q', "S011", kNoStory, header);
  samples.header_at = kINewsHeaderSize + 2;
  samples.odd_commands = {INewsClientFrame('\0', "", "", ""),
                          INewsClientFrame('\x85', "IDA1", "S001", kNoStory, LinkText("x", true))};
  samples.short_tails = {QByteArray(1, '\0'), "\r\n"};
  // Cut 3 short, the tail 00 05 25 (the end of 'a' and U+2505) reads as a header of count 5.
  samples.tail_header = INewsClientFrame('q', "IDA1", "S012", kNoStory,
                                         LinkText(QStringLiteral("Smoke a\u2505"), true));
  samples.tail_header_at = 3;
  return samples;
}

TEST(INewsFrameReaderTest, GoodFramesAfterBadBytesAreRead) {
  const test::LinkSamples samples = INewsReaderSamples();
  test::ExpectRunReadAfterBadBytes(samples);
  test::ExpectQuietCountedFromTheLastByte(samples.rule, samples.spoilt);
  test::ExpectBurstBehindAStrayByteReadWithinTheBound(
      samples.rule, INewsClientFrame('J', "", "", "", QByteArray(984, 'x')));
}

// Signs of U+25xx, arrows and boxes, have the type byte '%' as their high byte: a story's title
// holds header look-alikes, and their counts end on other look-alikes or where a read ends.
TEST(INewsFrameReaderTest, LookAlikesInATitleCostNoStory) {
  const QByteArray story =
      StoryFrame('q', "S001", kNoStory,
                 QStringLiteral("Go \u25B6") + QString(98, u'x') + QStringLiteral("\u25B6 end"));
  std::minstd_rand random(644);
  QList<QByteArray> burst;
  for (int n = 1; n <= 30; ++n) {
    const QString title = test::DrawnText(QStringLiteral("xxxxx \u25B6\u25CF\u2500"),
                                          40 + static_cast<int>(random() % 120), random);
    burst.append(StoryFrame('q', QStringLiteral("S%1").arg(n, 3, 10, QChar(u'0')).toLatin1(),
                            QStringLiteral("S%1").arg(n - 1, 3, 10, QChar(u'0')).toLatin1(),
                            title));
  }
  // Count 5 in the cut story's tail 00 05 25, the end of 'a' and U+2505.
  test::ExpectLookAlikesCostNoFrame(
      kINewsFrameRule, story, burst,
      INewsClientFrame('q', "IDA1", "S002", kNoStory,
                       LinkText(QStringLiteral("Smoke a\u2505"), true)),
      3,
      {StoryFrame('q', "S003", "S002", QStringLiteral("Flood")),
       FieldFrame('r', "F001", "S003", QStringLiteral("CLIP1"))});
}

TEST_F(INewsLinkTest, StoriesAndFieldsFollowTheirFrames) {
  Frame(Lineup(QStringLiteral("News")));
  Frame(StoryFrame('q', "S001", QByteArray("XXXX"), QStringLiteral("Alone")));  // empty order
  EXPECT_EQ(Order(), "S001");
  Frame(StoryFrame('q', "S002", kNoStory, QStringLiteral("Two")));
  Frame(StoryFrame('q', "S003", "S001", QStringLiteral("Three")));
  EXPECT_EQ(Order(), "S001S003S002");
  Frame(StoryFrame('q', "S004", "NONE", QStringLiteral("Lost")));  // stored, out of the order
  EXPECT_EQ(Order(), "S001S003S002");
  EXPECT_EQ(L().Stories.size(), 4u);
  // A known story keeps its texts but moves.
  Frame(StoryFrame('q', "S001", "S002", QStringLiteral("Renamed")));
  EXPECT_EQ(Order(), "S003S002S001");
  EXPECT_EQ(L().Stories[0].Title, "Alone");
  Frame(StoryFrame('M', "S001", kNoStory, QStringLiteral("Renamed")));
  EXPECT_EQ(L().Stories[0].Title, "Renamed");

  Frame(FieldFrame('r', "F001", "S001", QStringLiteral("CLIP1")));
  const INewsStoryField& f = L().Stories[0].Fields[0];
  EXPECT_EQ(f.Data.MediaId, "CLIP1");
  EXPECT_EQ(f.Data.DataByte, 5);
  EXPECT_EQ(f.Data.Time1, "04:03:02;01");
  L().Stories[0].Fields[0].StatusCode = 2;
  Frame(FieldFrame('r', "F001", "S001", QStringLiteral("OTHER")));  // same field: untouched
  EXPECT_EQ(L().Stories[0].Fields[0].Data.MediaId, "CLIP1");
  EXPECT_EQ(L().Stories[0].Fields[0].StatusCode, 2);
  Frame(FieldFrame('K', "F001", "S001", QStringLiteral("NEW")));  // replaced, status reset
  EXPECT_EQ(L().Stories[0].Fields[0].Data.MediaId, "NEW");
  EXPECT_EQ(L().Stories[0].Fields[0].StatusCode, 0);
  Frame(FieldFrame('K', "F009", "S001", QStringLiteral("NONE")));  // never appends
  EXPECT_EQ(L().Stories[0].Fields.size(), 1u);
  Frame(FieldFrame('r', "F002", "S001", QStringLiteral("TWO")));
  Frame(INewsClientFrame('I', "F001", "S001", ""));  // frees the first slot
  Frame(FieldFrame('r', "F003", "S001", QStringLiteral("THREE")));
  EXPECT_EQ(L().Stories[0].Fields[0].FieldId, "F003");
  EXPECT_EQ(L().Stories[0].Fields[1].FieldId, "F002");

  Frame(INewsClientFrame('s', "", "S003", ""));
  EXPECT_EQ(Order(), "S002S001");
  EXPECT_TRUE(L().Stories[2].StoryId.isEmpty());
  Frame(StoryFrame('q', "S005", kNoStory, QStringLiteral("Five")));  // takes the free slot
  EXPECT_EQ(L().Stories[2].StoryId, "S005");

  Frame(INewsClientFrame('J', "", "", "", "S005S002"));
  EXPECT_EQ(Order(), "S005S002");
  EXPECT_TRUE(L().Changed[1] && L().Changed[4]);

  // A new 'B' replaces everything, flags included.
  Frame(Lineup(QStringLiteral("Late")));
  EXPECT_EQ(L().Name, "Late");
  EXPECT_TRUE(Order().isEmpty());
  EXPECT_EQ(L().Stories.size(), 1u);
  EXPECT_FALSE(L().Changed[1]);
  Frame(INewsClientFrame('t', "", "", ""));
  EXPECT_FALSE(L().Changed[1]);
}

TEST_F(INewsLinkTest, ZUnbindsOnlyINewsPlaylistsOfThatConnection) {
  fx_.Playlist(1).NewsSystem = INews;
  fx_.Playlist(2).NewsSystem = BraskOlympics;
  fx_.Playlist(3).NewsSystem = INews;
  fx_.links->State().BindPlaylist(1, 5, false);
  fx_.links->State().BindPlaylist(2, 5, false);
  fx_.links->State().BindPlaylist(3, 6, false);
  Frame(INewsClientFrame('Z', "", "", ""));
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(1), 0);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(2), 5);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(3), 6);
  EXPECT_EQ(fx_.names_changed, 1);
}

TEST_F(INewsLinkTest, ConnectionsReuseTheFirstClosedIndexAndKeepTheirLineup) {
  NewsroomOptions options;
  options.inews.max_connections = 3;
  test::NewsroomFixture fx(options);
  ASSERT_TRUE(fx.Listen());
  NewsroomClient a, b, c, d;
  ASSERT_TRUE(a.Connect(fx.INewsPort()));
  ASSERT_TRUE(b.Connect(fx.INewsPort()));
  ASSERT_TRUE(c.Connect(fx.INewsPort()));
  NewsSocketLink& sockets = fx.links->INewsSide().Sockets();
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return sockets.ConnectionCount() == 3; }));
  // A fourth client is over the cap and closed at once.
  ASSERT_TRUE(d.Connect(fx.INewsPort()));
  EXPECT_TRUE(d.WaitClosedByPeer());

  b.Send(Lineup(QStringLiteral("Bee")));
  ASSERT_EQ(b.Take(16), Reply('C'));
  EXPECT_EQ(fx.links->INewsSide().Store().Lineup(6)->Name, "Bee");
  b.Close();
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return !sockets.IsConnected(6); }));
  EXPECT_EQ(fx.links->INewsSide().Store().Lineup(6)->Name, "Bee");  // outlives its connection

  NewsroomClient e;
  ASSERT_TRUE(e.Connect(fx.INewsPort()));
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return sockets.IsConnected(6); }));
  EXPECT_TRUE(fx.links->INewsSide().Store().Lineup(6)->Name.isEmpty());
  EXPECT_EQ(sockets.HighestIndex(), 7);
}

TEST_F(INewsLinkTest, HostsOutsideTheAllowListAreClosedAndLogged) {
  NewsroomOptions options;
  options.inews.allowed_hosts = {QHostAddress(QStringLiteral("10.1.2.3"))};
  test::NewsroomFixture fx(options);
  ASSERT_TRUE(fx.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx.INewsPort()));
  EXPECT_TRUE(client.WaitClosedByPeer());
  EXPECT_EQ(fx.links->INewsSide().Sockets().ConnectionCount(), 0);
  ASSERT_FALSE(fx.log.empty());
  EXPECT_TRUE(fx.log.back().contains("refused"));
}

class INewsStatusTest : public INewsLinkTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx_.Listen());
    ASSERT_TRUE(client_.Connect(fx_.INewsPort()));
    client_.Send(Lineup(QStringLiteral("News")));
    client_.Send(StoryFrame('q', "S001", kNoStory, QStringLiteral("One")));
    client_.Send(StoryFrame('q', "S002", kNoStory, QStringLiteral("Two")));
    client_.Send(FieldFrame('r', "F001", "S001", QStringLiteral("CLIP1")));
    client_.Send(FieldFrame('r', "F002", "S002", QStringLiteral("CLIP2")));
    ASSERT_EQ(client_.Take(5 * 16).size(), 5 * 16);
    fx_.Playlist(2).NewsSystem = INews;
    fx_.Playlist(2).StatusReturn = true;
    fx_.links->State().BindPlaylist(2, 5, false);
  }
  // A news row of playlist 2 built from field `key` with a media state.
  void Row(int row, const QString& key, std::uint8_t media) {
    rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 1, 1));
    e.NewsLink = rundown::kSet;
    e.StoryKey = key;
    e.MediaState = media;
    fx_.store.Event(2, row) = e;
    fx_.store.MarkEventChanged(2, row);
  }
  QByteArray NFrame(const char* field, const char* story, char code, bool wide = true) {
    QByteArray payload("\x02\xFF\xFF\xFF\xFF\x01", 6);
    payload.append(LinkText(QStringLiteral("Vortan") + QChar(u'\0'), wide));
    QByteArray frame("\0", 1);
    frame.append(static_cast<char>(payload.size()));
    frame.append("%N");
    frame.append(field);
    frame.append(story);
    frame.append(QByteArray("\0\0\0", 3));
    frame.append(code);
    return frame + payload;
  }

  NewsroomClient client_;
};

TEST_F(INewsStatusTest, OneUpdatePerTickInStoreOrderWithTheLatestCode) {
  Row(1, "F002S002", rundown::kMediaValid);
  Row(2, "F001S001", rundown::kMediaValid);
  Row(2, "F001S001", rundown::kMediaMissing2);  // changed again before the tick
  Row(3, "F001S00", rundown::kMediaValid);      // 7 characters: nothing
  Row(4, "F002S002", rundown::kMediaMissing);   // code 0 keeps the last code
  fx_.Advance(99);
  EXPECT_FALSE(client_.WaitForBytes(1, 30));
  fx_.Advance(1);
  EXPECT_EQ(client_.Take(38), NFrame("F001", "S001", 1));
  EXPECT_EQ(NFrame("F001", "S001", 1).size(), 16 + 22);
  fx_.Advance(100);
  EXPECT_EQ(client_.Take(38), NFrame("F002", "S002", 2));
  fx_.Advance(100);
  EXPECT_FALSE(client_.WaitForBytes(1, 30));

  // In ANSI the sender's name takes 7 bytes and the payload 15.
  fx_.settings.INewsSettings.Unicode = false;
  Row(1, "F002S002", rundown::kMediaNotReady);
  fx_.Advance(100);
  EXPECT_EQ(client_.Take(31), NFrame("F002", "S002", 1, false));

  // Without status return nothing is recorded or sent.
  fx_.Playlist(2).StatusReturn = false;
  Row(1, "F002S002", rundown::kMediaValid);
  fx_.Advance(100);
  EXPECT_FALSE(client_.WaitForBytes(1, 30));
}

TEST_F(INewsStatusTest, ExitNamesConnectedLineupsAndRetrySendsTheNotice) {
  EXPECT_EQ(fx_.links->ConnectedINewsNames(), QStringList{"News"});
  fx_.links->SendINewsCloseNotices();
  QByteArray payload = LinkText(QStringLiteral("Cadmere") + QChar(u'\0'), true);
  const QString notice = QStringLiteral("Cadmere operator closed down News.") + QChar(u'\0');
  payload += LinkText(notice, true) + LinkText(notice, true);
  QByteArray expected("\0", 1);
  expected.append(static_cast<char>(payload.size()));
  expected.append("%^");
  expected.append(QByteArray(8, '\0'));
  expected.append(QByteArray("\0\0\0\x08", 4));
  expected.append(payload);
  EXPECT_EQ(client_.Take(expected.size()), expected);

  client_.Close();
  ASSERT_TRUE(
      testing_peers::WaitUntil([&] { return !fx_.links->INewsSide().Sockets().IsConnected(5); }));
  EXPECT_TRUE(fx_.links->ConnectedINewsNames().isEmpty());
}

TEST(INewsStatusCodeTest, CodesFollowTheMediaState) {
  struct Case {
    std::uint8_t in_use, type, media, code;
  } cases[] = {{1, 0, 2, 1}, {1, 0, 6, 1}, {1, 1, 7, 1},  {1, 0, 3, 2}, {1, 0, 1, 0},
               {1, 0, 4, 0}, {1, 0, 5, 0}, {1, 52, 3, 0}, {0, 0, 3, 0}};
  for (const Case& c : cases) {
    rundown::RundownEvent e;
    e.InUse = c.in_use;
    e.Type = c.type;
    e.MediaState = c.media;
    EXPECT_EQ(GetINewsStatusCode(e), c.code) << int(c.type) << "/" << int(c.media);
  }
  INewsStoryField short_id;
  short_id.FieldId = QStringLiteral("F01");
  short_id.StoryId = QStringLiteral("S001");
  EXPECT_TRUE(BuildINewsFieldUpdate(short_id, 2, true).isEmpty());
}

}  // namespace
}  // namespace newsroom
