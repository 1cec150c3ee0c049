/*
 * Exercises the KTRX link at several levels: some tests drive a client over a real socket, others
 * pass frames straight to HandleFrame or call the builders, the frame reader and the status
 * mapping directly. The helpers at the top spell out expected answers byte by byte, so the wire
 * layout is checked independently of BuildKtrxFrame. Connection 5 is the index the first client
 * receives, and the fixture uses the same index for frames that bypass the socket.
 */
#include "console/newsroom/ktrx_link.h"

#include <gtest/gtest.h>

#include <random>

#include "console/newsroom/ktrx_status.h"
#include "console/newsroom/link_reader_test_support.h"
#include "console/newsroom/newsroom_test_support.h"
#include "testing/newsroom_peers.h"

namespace newsroom {
namespace {

using testing_peers::FixedId;
using testing_peers::KtrxClientFrame;
using testing_peers::LinkText;
using testing_peers::NewsroomClient;

// The first byte equals the type byte 01, so the tag itself can pass for part of a header when the
// reader is out of step; the look-alike samples rely on this.
const QByteArray kTag("\x01\x02\x03\x04", 4);

// Layout: count 00 00, the four tag bytes, type 01, command 85, then 32 NULs where a client frame
// has its two IDs, 40 bytes in all.
QByteArray Ack(const QByteArray& tag) {
  QByteArray a("\0\0", 2);
  a.append(tag);
  a.append("\x01\x85", 2);
  a.append(QByteArray(32, '\0'));
  return a;
}

// "STORY" and eleven digits make exactly the 16 characters of an ID: Sid(1) is STORY00000000001.
QByteArray Sid(int n) { return QStringLiteral("STORY%1").arg(n, 11, 10, QChar(u'0')).toLatin1(); }

// The payload is media ID, title and a four-byte BCD duration, lowest unit first: 00 30 01 00
// reads as 00:01:30;00.
QByteArray AddStory(int n, const QByteArray& previous, const QString& media,
                    const QString& title = QStringLiteral("Title")) {
  return KtrxClientFrame(
      kTag, 'q', Sid(n), previous,
      LinkText(media, true) + LinkText(title, true) + QByteArray("\x00\x30\x01\x00", 4));
}

// Each entry takes 18 bytes: the 16-byte ID, the status code and the channel.
QByteArray Entries(std::initializer_list<std::tuple<int, int, int>> entries) {
  QByteArray bytes;
  for (const auto& [story, code, channel] : entries) {
    bytes.append(Sid(story));
    bytes.append(static_cast<char>(code));
    bytes.append(static_cast<char>(channel));
  }
  return bytes;
}

// The count covers the entries without the header and goes high byte first: 50 entries are 900
// bytes, sent as 03 84.
QByteArray StateMessage(const QByteArray& tag, const QByteArray& entries) {
  QByteArray m;
  m.append(static_cast<char>(entries.size() >> 8));
  m.append(static_cast<char>(entries.size() & 0xFF));
  m.append(tag);
  m.append("\x01\x86", 2);
  m.append(QByteArray(32, '\0'));
  return m + entries;
}

const QByteArray kNoPrevious(16, '\0');
// Two prefix bytes, then "Eve" as six bytes of UTF-16LE. HandleFrame skips the prefix without
// reading it.
const QByteArray kName = QByteArray("\0\x06", 2) + QByteArray("E\0v\0e\0", 6);

// The constructor creates rundown 5 without a socket. R() dereferences its pointer, so it would
// fail without that step.
class KtrxLinkTest : public ::testing::Test {
 protected:
  KtrxLinkTest() { fx_.links->KtrxSide().Store().ResetRundown(5); }
  KtrxLink& Link() { return fx_.links->KtrxSide(); }
  KtrxRundown& R() { return *Link().Store().Rundown(5); }
  void Frame(const QByteArray& bytes) { Link().HandleFrame(5, bytes); }

  test::NewsroomFixture fx_;
};

TEST_F(KtrxLinkTest, EveryFrameIsAcknowledgedWithItsTagWholeSplitOrJoined) {
  // KTRX texts are UTF-16LE whatever the iNews Unicode option says.
  fx_.settings.INewsSettings.Unicode = false;
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  client.Send(KtrxClientFrame(kTag, 'p', "", ""));
  EXPECT_EQ(client.Take(40), Ack(kTag));
  // The first cuts fall inside the 40-byte header, so the reader must hold a partial header as
  // well as a partial payload.
  client.SendInPieces(AddStory(1, QByteArray(16, '\0'), "CLIP1"), {1, 30, 45});
  EXPECT_EQ(client.Take(40), Ack(kTag));
  const QByteArray tag2("\xAA\xBB\xCC\xDD", 4);
  const QByteArray x = KtrxClientFrame(tag2, 'x', "", "", kName);
  // One write carries a whole story, a frame with the unhandled command 'z', and 41 of the 48
  // bytes of the name frame: its header and a single payload byte.
  client.Send(AddStory(2, Sid(1), "CLIP2") + KtrxClientFrame(tag2, 'z', "", "") + x.left(41));
  EXPECT_EQ(client.Take(80), Ack(kTag) + Ack(tag2));
  // The name frame is still seven bytes short of its count, so it must not be answered yet.
  EXPECT_FALSE(client.WaitForBytes(1, 50));
  client.Send(x.mid(41));
  EXPECT_EQ(client.Take(40), Ack(tag2));
  const KtrxRundown* r = Link().Store().Rundown(5);
  EXPECT_EQ(r->Name, "Eve");
  EXPECT_EQ(r->StoryOrder, QString::fromLatin1(Sid(1) + Sid(2)));
  EXPECT_EQ(r->Stories[1].Title, "Title");
  EXPECT_EQ(r->Stories[1].Duration, "00:01:30;00");
  EXPECT_GE(fx_.names_changed, 1);
}

TEST_F(KtrxLinkTest, BadBytesCostNoMoreThanTheFrameTheyHit) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  const QByteArray tag2("\xAA\xBB\xCC\xDD", 4);
  // The stray byte in front shifts the header by one; the reader has to drop it and still find the
  // frame.
  client.Send(QByteArray(1, '\x7F') + KtrxClientFrame(tag2, 'p', "", ""));
  EXPECT_EQ(client.Take(40), Ack(tag2));

  // The count claims 300 payload bytes, more than the frame carries, so the reader waits for bytes
  // that do not come and has to give the frame up.
  test::ExpectStuckFrameGivenUp(
      fx_, Link().Sockets(), 5, client,
      test::WithCount(AddStory(1, kNoPrevious, "CLIP1"), kKtrxFrameRule, 300));
  client.Send(AddStory(2, kNoPrevious, "CLIP2"));
  EXPECT_EQ(client.Take(40), Ack(kTag));
  // Story 1 was in the abandoned frame, so only story 2 may be in the order.
  EXPECT_EQ(R().StoryOrder, QString::fromLatin1(Sid(2)));
}

TEST_F(KtrxLinkTest, NoiseIsLoggedAsItIsDropped) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  // A tag byte 01 four bytes behind the noise would make of 7F 7F a header's count that holds
  // the frame until the quiet time: the frame's tag has none.
  test::ExpectNoiseLogged(fx_, client, KtrxClientFrame("\xAA\xBB\xCC\xDD", 'p', "", ""), 40);
}

// Clients may send the next frame before the answer to the last one: every frame of such a
// burst is answered in order, each answer with its frame's tag, whatever the frame's command
// byte and payload.
TEST_F(KtrxLinkTest, EveryFrameOfAPipelinedBurstIsAnswered) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  // The fixed seed gives the same burst on every run.
  std::minstd_rand random(90);
  QByteArray burst;
  QList<QByteArray> tags;
  for (int i = 0; i < 300; ++i) {
    const char command = static_cast<char>(random() & 0xFF);
    const QByteArray ids = test::Garbage(32, static_cast<unsigned>(random()));
    tags.append(test::Garbage(4, static_cast<unsigned>(random())));
    burst += KtrxClientFrame(
        tags.last(), command, ids.left(16), ids.mid(16),
        test::Garbage(static_cast<int>(random() % 300), static_cast<unsigned>(random())));
  }
  client.Send(burst);
  QList<QByteArray> answered;
  qsizetype at = 0;
  // Called repeatedly while bytes arrive: `at` and `answered` live outside, so each call resumes
  // behind the last whole answer and leaves a partial one for later.
  auto read_answers = [&] {
    const QByteArray& received = client.Received();
    while (received.size() - at >= 40) {
      // An answer may carry a payload, so the step is 40 plus its big-endian count rather than a
      // fixed 40.
      const qsizetype length = 40 + ((static_cast<unsigned char>(received[at]) << 8) |
                                     static_cast<unsigned char>(received[at + 1]));
      if (received.size() - at < length) break;
      answered.append(received.mid(at + 2, 4));
      at += length;
    }
    return answered.size() >= tags.size();
  };
  EXPECT_TRUE(testing_peers::WaitUntil(read_answers));
  // No playlist is bound here, so a random 'u' gets an acknowledgement with its own tag instead of
  // an update with a zero tag.
  EXPECT_EQ(answered, tags);
  EXPECT_EQ(Link().Sockets().Buffered(5), 0);
}

test::LinkSamples KtrxReaderSamples() {
  test::LinkSamples samples;
  samples.rule = kKtrxFrameRule;
  samples.run = {
      KtrxClientFrame(kTag, 'p', "", ""),
      KtrxClientFrame(kTag, 'x', "", "", kName),
      AddStory(1, kNoPrevious, "CLIP1"),
      AddStory(2, Sid(1), "CLIP2"),
      KtrxClientFrame(kTag, 't', "", "", Sid(2) + Sid(1)),
      KtrxClientFrame(kTag, 'r', "", ""),
  };
  samples.spoilt = AddStory(9, kNoPrevious, "GONE");
  // U+011F is 1F 01 in UTF-16LE: the type byte, with the 'u' after it as a command letter.
  samples.look_alike = AddStory(10, kNoPrevious, "CLIP10", QStringLiteral("Do\u011Fu"));
  // Count 0, a tag, type 1, 'q' and 32 NULs, then a 'Z'.
  const QString header = QString(QChar(0)) + QChar(0x4154) + QChar(0x5347) + QChar(0x7101) +
                         QString(16, QChar(0)) + u'Z';
  samples.header_in_text = AddStory(11, kNoPrevious, "C", header);
  // The false header starts behind the real header (40), the media ID "C" with its length (2 + 2)
  // and the title's own length field (2).
  samples.header_at = kKtrxHeaderSize + 4 + 2;
  // Neither command has a case in HandleFrame, and 85 is the byte the link uses in its own
  // acknowledgements; the reader must not reject a frame for its command.
  samples.odd_commands = {KtrxClientFrame(kTag, '\0', "", ""),
                          KtrxClientFrame(kTag, '\x85', "", "", Sid(1))};
  samples.short_tails = {QByteArray(1, '\0'), "\r\n", QByteArray(5, '\0')};
  // Cut 4 short, the tail 00 14 30 00 and the head of the run read as a header of count 20:
  // its type byte is the first byte of the run's tag.
  samples.tail_header = KtrxClientFrame(
      kTag, 'q', Sid(12), kNoPrevious,
      LinkText("CLIP12", true) + LinkText("Title", true) + QByteArray("\x00\x14\x30\x00", 4));
  samples.tail_header_at = 4;
  return samples;
}

TEST(KtrxFrameReaderTest, GoodFramesAfterBadBytesAreRead) {
  const test::LinkSamples samples = KtrxReaderSamples();
  test::ExpectRunReadAfterBadBytes(samples);
  test::ExpectQuietCountedFromTheLastByte(samples.rule, samples.spoilt);
  // Each of these frames is 1000 bytes long, 40 of header and 960 of payload.
  test::ExpectBurstBehindAStrayByteReadWithinTheBound(
      samples.rule, KtrxClientFrame(kTag, 'x', "", "", QByteArray(960, 'x')));
}

// Turkish text is full of U+01xx letters, whose high byte is the type byte: a story's title
// holds header look-alikes, and their counts end on other look-alikes or where a read ends.
TEST(KtrxFrameReaderTest, LookAlikesInATitleCostNoStory) {
  const QByteArray story = AddStory(1, kNoPrevious, "CLIP1",
                                    QStringLiteral("Go x\u011Fa") + QString(34, u'x') +
                                        QStringLiteral("\u011Fa xx end of the title"));
  std::minstd_rand random(549);
  QList<QByteArray> burst;
  for (int n = 1; n <= 30; ++n) {
    // Three of the ten letters to draw from are U+011F, sent as 1F 01, so type bytes turn up at
    // many distances within titles of 20 to 49 characters.
    const QString title = test::DrawnText(QStringLiteral("xxxxxa\u011F\u011F\u011F "),
                                          20 + static_cast<int>(random() % 30), random);
    // The first story names Sid(0) as its predecessor, which is not in the burst.
    burst.append(AddStory(n, Sid(n - 1), "CLIP", title));
  }
  // Count 0x0030 in the cut story's tail, its type byte in the next story's tag.
  test::ExpectLookAlikesCostNoFrame(
      kKtrxFrameRule, story, burst, AddStory(2, kNoPrevious, "CLIP2"), 4,
      {AddStory(3, Sid(2), "CLIP3"), KtrxClientFrame(kTag, 'x', "", "", kName),
       KtrxClientFrame(kTag, 'r', "", "")});
}

TEST_F(KtrxLinkTest, StoriesGrowBy26AndReplacedStoriesKeepTheirPlace) {
  // A fresh rundown has one blank slot, which the first story fills without growth.
  Frame(AddStory(1, QByteArray(16, '\0'), "A"));
  EXPECT_EQ(R().Stories.size(), 1u);
  Frame(AddStory(2, QByteArray(16, '\0'), "B"));
  EXPECT_EQ(R().Stories.size(), 27u);
  // Stories 3 to 27 use up the 27 slots; story 28 forces the next growth, 27 + 26 = 53.
  for (int n = 3; n <= 28; ++n) Frame(AddStory(n, QByteArray(16, '\0'), "X"));
  EXPECT_EQ(R().Stories.size(), 53u);
  R().Stories[0].StatusCode = 9;
  Frame(AddStory(1, Sid(5), "NEW"));  // replaced: order untouched, state reset
  EXPECT_EQ(R().Stories[0].MediaId, "NEW");
  EXPECT_EQ(R().Stories[0].StatusCode, 0);
  EXPECT_TRUE(R().StoryOrder.startsWith(QString::fromLatin1(Sid(1) + Sid(2))));

  // Removal blanks the slot but does not shorten the list, so Stories[1] still exists and can be
  // checked.
  Frame(KtrxClientFrame(kTag, 's', Sid(2), ""));
  EXPECT_TRUE(R().Stories[1].StoryId.isEmpty());
  EXPECT_FALSE(R().StoryOrder.contains(QString::fromLatin1(Sid(2))));
  // 'p' empties the stories but not the order.
  Frame(KtrxClientFrame(kTag, 'p', "", ""));
  EXPECT_EQ(R().Stories.size(), 1u);
  EXPECT_FALSE(R().StoryOrder.isEmpty());
  Frame(KtrxClientFrame(kTag, 'r', "", ""));
  // 'r' fills the whole of LoadEnded and Changed, so entry 3 stands in for the others.
  EXPECT_TRUE(R().LoadEnded[3]);
  EXPECT_TRUE(R().Changed[3]);
}

TEST_F(KtrxLinkTest, StoriesPerRundownAreCapped) {
  // Five stories more than fit: the last five must neither take a slot nor enter the order, which
  // would otherwise outgrow the cap.
  for (int n = 1; n <= kMaxKtrxStories + 5; ++n) {
    Frame(AddStory(n, QByteArray(16, '\0'), "X"));
  }
  EXPECT_EQ(static_cast<int>(R().Stories.size()), kMaxKtrxStories);
  EXPECT_EQ(R().StoryOrder.size(), kMaxKtrxStories * kKtrxIdWidth);
  EXPECT_TRUE(fx_.log.back().contains("full"));
}

TEST_F(KtrxLinkTest, PollsAndQueriesAnswerFromTheReturnedStates) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  for (int n = 1; n <= 60; ++n) {
    client.Send(AddStory(n, QByteArray(16, '\0'), QStringLiteral("M%1").arg(n)));
  }
  // Waiting for all 60 acknowledgements ensures that the stories are stored before the test
  // touches the store directly.
  ASSERT_EQ(client.Take(60 * 40).size(), 60 * 40);
  KtrxRundown& r = *Link().Store().Rundown(5);

  // Nothing pending, or no bound playlist with status return: the plain acknowledgement.
  client.Send(KtrxClientFrame(kTag, 'u', "", ""));
  EXPECT_EQ(client.Take(40), Ack(kTag));
  // The 60 stories sit in 79 slots (1 + 3 * 26). Blank slots stay unmarked here.
  for (KtrxStory& s : r.Stories) s.Changed = !s.StoryId.isEmpty();
  client.Send(KtrxClientFrame(kTag, 'u', "", ""));
  // No playlist wants status yet, so the poll is acknowledged without building an update, and the
  // marks survive for the next polls.
  EXPECT_EQ(client.Take(40), Ack(kTag));

  fx_.Playlist(1).NewsSystem = BraskOlympics;
  fx_.Playlist(1).StatusReturn = true;
  fx_.links->State().BindPlaylist(1, 5, false);
  client.Send(KtrxClientFrame(kTag, 'u', "", ""));
  // The first poll takes 50 of the 60 marked stories, 50 * 18 = 900 bytes, under a zero tag rather
  // than the poll's own.
  const QByteArray first = client.Take(40 + 900);
  EXPECT_EQ(first.left(8), QByteArray("\x03\x84\0\0\0\0\x01\x86", 8));
  EXPECT_EQ(first.mid(40, 18), Entries({{1, 0, 0}}));
  client.Send(KtrxClientFrame(kTag, 'u', "", ""));
  // Ten stories are left, 180 bytes; the last entry starts at 9 * 18 = 162. Getting story 60 here
  // shows that the first poll cleared its marks.
  const QByteArray second = client.Take(40 + 180);
  EXPECT_EQ(second.mid(40 + 162), Entries({{60, 0, 0}}));

  // A query for every story walks the order; a slot without a story gives nothing.
  r.StoryOrder = QString::fromLatin1(Sid(3) + Sid(99) + Sid(1));
  r.Stories[0].StatusCode = 9;
  r.Stories[0].Channel = 4;
  const QByteArray tag("\x09\x08\x07\x06", 4);
  client.Send(KtrxClientFrame(tag, 'v', QByteArray(16, '\0'), ""));
  EXPECT_EQ(client.Take(40 + 36), StateMessage(tag, Entries({{3, 0, 0}, {1, 9, 4}})));
  client.Send(KtrxClientFrame(tag, 'v', Sid(1), ""));
  EXPECT_EQ(client.Take(40 + 18), StateMessage(tag, Entries({{1, 9, 4}})));
  // An ID without a stored story gives an empty reply, which HandleFrame turns into the
  // acknowledgement.
  client.Send(KtrxClientFrame(tag, 'v', Sid(77), ""));
  EXPECT_EQ(client.Take(40), Ack(tag));
}

TEST_F(KtrxLinkTest, StoryReplyIsCutToItsLengthField) {
  Frame(AddStory(1, QByteArray(16, '\0'), "A"));
  // An order naming the story 4000 times would take 72,000 bytes.
  R().StoryOrder = QString::fromLatin1(Sid(1).repeated(4000));
  KtrxFrame query;
  // Sixteen NULs ask for every story in the order. The query has no tag, which BuildKtrxFrame pads
  // to four NULs.
  query.StoryId = QString(16, QChar(u'\0'));
  int left_out = 0;
  const QByteArray reply =
      BuildKtrxStoryReply(Link().Store(), 5, query, [&](int n) { left_out = n; });
  // 3640 entries are 65,520 bytes; one more would make 65,538, beyond the 65,535 that the count
  // can hold. Of 4000 slots, 360 are left out.
  EXPECT_EQ(reply.size(), 40 + 3640 * 18);
  EXPECT_EQ((static_cast<std::uint8_t>(reply[0]) << 8) | static_cast<std::uint8_t>(reply[1]),
            3640 * 18);
  EXPECT_EQ(left_out, 360);
}

TEST_F(KtrxLinkTest, ChannelQueryAnswersLabelAndColour) {
  // The leading space and the trailing NUL must not reach the client: the expected text is "VT5"
  // with one terminator of its own.
  fx_.settings.ServerChannelSettings[5].Label = QStringLiteral(" VT5") + QChar(u'\0');
  fx_.settings.ServerChannelSettings[5].BackgroundColor = 0x123456;
  const QByteArray tag("\x05\x06\x07\x08", 4);
  const QByteArray reply =
      BuildKtrxChannelReply(ParseKtrxFrame(KtrxClientFrame(tag, 'w', "", "", "\x05")),
                            fx_.settings.ServerChannelSettings[5].Label,
                            fx_.settings.ServerChannelSettings[5].BackgroundColor);
  // Channel 5, text length 8 (three letters and a NUL, two bytes each), the text, then the colour
  // low byte first. The literal is split because \x00 followed directly by the digit 5 would be
  // read as one longer hex escape.
  QByteArray payload(
      "\x05\x00\x08V\0T\x00"
      "5\0\0\0\x56\x34\x12",
      14);
  // 0x0E is the payload's 14 bytes: 1 for the channel, 2 for the length, 8 of text and 3 of
  // colour.
  QByteArray expected("\0\x0E", 2);
  expected.append(tag);
  expected.append("\x01\x87", 2);
  expected.append(QByteArray(32, '\0'));
  EXPECT_EQ(reply, expected + payload);
  // 0 and 33 lie just outside the valid channels 1 to 32.
  for (const char* byte : {"\x00", "\x21"}) {
    EXPECT_TRUE(BuildKtrxChannelReply(
                    ParseKtrxFrame(KtrxClientFrame(tag, 'w', "", "", QByteArray(byte, 1))), "x", 0)
                    .isEmpty());
  }
}

TEST_F(KtrxLinkTest, CloseEmptiesTheRundownAndUnbindsKtrxPlaylists) {
  ASSERT_TRUE(fx_.Listen());
  NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  client.Send(AddStory(1, QByteArray(16, '\0'), "A"));
  ASSERT_EQ(client.Take(40), Ack(kTag));
  fx_.Playlist(1).NewsSystem = BraskOlympics;
  fx_.Playlist(2).NewsSystem = INews;
  fx_.links->State().BindPlaylist(1, 5, false);
  // Playlist 2 is bound to the same connection number but has another news system, so closing the
  // KTRX connection must leave its binding alone.
  fx_.links->State().BindPlaylist(2, 5, false);
  // A rundown without a name is still named, as an empty line.
  EXPECT_EQ(fx_.links->ConnectedKtrxNames(), QStringList{""});
  client.Close();
  // The close reaches the link asynchronously, so the test waits until playlist 1 reports
  // connection 0, meaning unbound.
  ASSERT_TRUE(
      testing_peers::WaitUntil([&] { return fx_.links->State().NewsLinkConnection(1) == 0; }));
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(2), 5);
  // The rundown object stays in the store after the close; only its contents are gone.
  EXPECT_TRUE(Link().Store().Rundown(5)->StoryOrder.isEmpty());
  EXPECT_TRUE(fx_.links->ConnectedKtrxNames().isEmpty());
}

TEST(KtrxStatusCodeTest, CodesFollowMediaAndRunState) {
  struct Case {
    std::uint8_t in_use, type, media, run, code;
  } cases[] = {{0, 0, 3, 0, 0}, {1, 52, 3, 0, 0}, {1, 2, 3, 3, 0},  {1, 0, 1, 0, 0},
               {1, 0, 2, 7, 1}, {1, 0, 6, 0, 6},  {1, 1, 7, 0, 6},  {1, 0, 3, 0, 3},
               {1, 0, 3, 6, 3}, {1, 0, 3, 3, 5},  {1, 0, 3, 4, 5},  {1, 0, 3, 5, 8},
               {1, 0, 3, 7, 9}, {1, 0, 3, 8, 10}, {1, 0, 3, 9, 11}, {1, 0, 3, 12, 11}};
  for (const Case& c : cases) {
    rundown::RundownEvent e;
    e.InUse = c.in_use;
    e.Type = c.type;
    e.MediaState = c.media;
    e.RunState = c.run;
    EXPECT_EQ(GetEventStatusCode(e), c.code)
        << int(c.type) << "/" << int(c.media) << "/" << int(c.run);
  }
}

}  // namespace
}  // namespace newsroom
