#include "console/newsroom/mos_link.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include "console/newsroom/newsroom_test_support.h"
#include "testing/newsroom_peers.h"

namespace newsroom {
namespace {

using testing_peers::MosGatewayPeer;
using testing_peers::WaitUntil;

quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

NewsroomOptions LoopbackMos(quint16 listen_port) {
  NewsroomOptions options;
  options.mos.listen_address = QHostAddress::LocalHost;
  options.mos.listen_port = listen_port;
  return options;
}

QString RoCreate(const QString& id, const QString& slug, int message_id) {
  return QStringLiteral(
             "<messageID>%1</messageID>\r\n<roCreate>\r\n<roID>%2</roID>\r\n"
             "<roSlug>%3</roSlug>\r\n</roCreate>")
      .arg(message_id)
      .arg(id, slug);
}

QString ElementAction(const QString& operation, const QString& ro, const QString& target,
                      const QString& source, const QString& slug, int message_id) {
  return QStringLiteral(
             "<messageID>%1</messageID>\r\n<roElementAction operation=\"%2\">\r\n<roID>%3</roID>"
             "<element_target><storyID>%4</storyID></element_target>"
             "<element_source><story><storyID>%5</storyID><storySlug>REPLACE MOVE</storySlug>"
             "<item><itemID>1</itemID><itemSlug>%6</itemSlug></item></story></element_source>"
             "</roElementAction>")
      .arg(message_id)
      .arg(operation, ro, target, source, slug);
}

class MosLinkTest : public ::testing::Test {
 protected:
  MosLinkTest() : listen_port_(FreePort()), fx_(LoopbackMos(listen_port_)) {
    foundation::MosSettings& s = fx_.settings.MosSettings;
    s.Enable = true;
    s.MosId = QStringLiteral("CONSOLE");
    s.NcsId = QStringLiteral("GATEWAY");
    s.NmgIp = QStringLiteral("127.0.0.1");
    s.NmgPort = QString::number(gateway_.port());
  }
  MosLink& Link() { return fx_.links->MosSide(); }
  // One second of the console's time, then the event loop for the sockets.
  void Tick() {
    fx_.Advance(kMosTickMs);
    WaitUntil([] { return false; }, 20);
  }
  // Both connections up, as after start-up.
  void Connect() {
    Tick();
    ASSERT_TRUE(gateway_.WaitForConsole());
    ASSERT_TRUE(WaitUntil([&] { return Link().InListening(); }));
    ASSERT_TRUE(gateway_.ConnectToConsole(listen_port_));
    ASSERT_TRUE(WaitUntil([&] { return Link().InConnected(); }));
    ASSERT_TRUE(gateway_.WaitForOutMessages(1));
  }
  QString LastIn() { return gateway_.InMessages().last(); }

  MosGatewayPeer gateway_;
  quint16 listen_port_;
  test::NewsroomFixture fx_;
};

TEST_F(MosLinkTest, IncompleteSettingsNeverConnectOrListen) {
  for (auto change : std::vector<std::function<void(foundation::MosSettings&)>>{
           [](foundation::MosSettings& s) { s.NmgPort = QStringLiteral("0"); },
           [](foundation::MosSettings& s) { s.MosId.clear(); },
           [](foundation::MosSettings& s) { s.NcsId.clear(); },
           [](foundation::MosSettings& s) { s.NmgIp.clear(); },
           [](foundation::MosSettings& s) { s.Enable = false; }}) {
    foundation::MosSettings saved = fx_.settings.MosSettings;
    change(fx_.settings.MosSettings);
    Tick();
    Tick();
    EXPECT_FALSE(Link().InListening());
    EXPECT_EQ(gateway_.console_connections(), 0);
    fx_.settings.MosSettings = saved;
  }
}

TEST_F(MosLinkTest, RequestCycleAsksEachRunningOrderOnceThenRegisters) {
  Connect();
  EXPECT_TRUE(gateway_.OutMessages()[0].contains("<mgwReqConfig/>"));
  EXPECT_TRUE(gateway_.OutMessages()[0].startsWith(
      "<mos>\r\n<mosID>CONSOLE</mosID>\r\n<ncsID>GATEWAY</ncsID>\r\n"));
  gateway_.SendOnOut("<mgwConfig>x</mgwConfig>");
  ASSERT_TRUE(gateway_.WaitForOutMessages(2));
  EXPECT_TRUE(gateway_.OutMessages()[1].contains("<roReqAll/>"));
  gateway_.SendOnOut(
      "<roListAll><ro><roID>RO-A</roID><roSlug>Early</roSlug></ro>"
      "<ro><roID>RO-B</roID><roSlug>Late &amp; Final</roSlug></ro></roListAll>");
  ASSERT_TRUE(WaitUntil([&] { return Link().Store().HighestIndex() == 1; }));
  EXPECT_EQ(Link().Store().Entry(1)->RoSlug, "Late & Final");

  // The arrival restarted the outgoing tick: nothing goes out 999 ms later.
  fx_.Advance(999);
  EXPECT_FALSE(gateway_.WaitForOutMessages(3, 30));
  fx_.Advance(1);
  ASSERT_TRUE(gateway_.WaitForOutMessages(3));
  EXPECT_TRUE(gateway_.OutMessages()[2].contains("<roReq>\r\n<roID>RO-A</roID>\r\n</roReq>"));
  Tick();
  ASSERT_TRUE(gateway_.WaitForOutMessages(4));
  EXPECT_TRUE(gateway_.OutMessages()[3].contains("<roID>RO-B</roID>"));
  EXPECT_EQ(Link().RegisterCountdown(), 9);
  for (int i = 0; i < 9; ++i) Tick();
  EXPECT_EQ(Link().RegisterCountdown(), 0);
  EXPECT_EQ(gateway_.OutMessages().size(), 4);
  Tick();
  ASSERT_TRUE(gateway_.WaitForOutMessages(5));
  EXPECT_TRUE(gateway_.OutMessages()[4].contains("<roNotification>TRUE</roNotification>"));
  EXPECT_EQ(Link().RegisterCountdown(), 100);

  // The list of a running order: known stories keep their place in the refilled order.
  const QString list = QStringLiteral(
      "<roList><roID>RO-A</roID><roSlug>Early</roSlug>"
      "<story><storyID>S1</storyID><item><itemSlug>CLIP1</itemSlug></item></story>"
      "<story><storyID>S2</storyID><item><itemSlug>CLIP2</itemSlug></item></story>"
      "<story><storyID>S3</storyID></story></roList>");
  gateway_.SendOnOut(list);
  gateway_.SendOnOut(list);
  const QString order = PadMosId("S1") + PadMosId("S2") + PadMosId("S3");
  ASSERT_TRUE(WaitUntil([&] { return Link().Store().Entry(0)->StoryOrder == order; }));
  WaitUntil([] { return false; }, 30);
  EXPECT_EQ(Link().Store().Entry(0)->StoryOrder, order);
  EXPECT_EQ(Link().Store().Entry(0)->Stories[1].ItemSlug, "CLIP2");

  // Only a story message is acknowledged on this side.
  gateway_.SendOnOut("<messageID>77</messageID><roStorySend><roID>RO-A</roID></roStorySend>");
  ASSERT_TRUE(gateway_.WaitForOutMessages(6));
  EXPECT_TRUE(gateway_.OutMessages()[5].contains("<messageID>77</messageID>"));
}

TEST_F(MosLinkTest, IncomingMessagesChangeTheStoreAndAreAllAcknowledged) {
  Connect();
  fx_.Playlist(2).NewsSystem = Mos;
  // Two messages in one write are both handled.
  gateway_.SendRawOnIn(MosGatewayPeer::Encode(
      MosGatewayPeer::Wrap(RoCreate("RUNNING-ORDER-WITH-A-LONG-ID", "Evening", 1)) +
      MosGatewayPeer::Wrap(RoCreate("RO2", "Night", 2))));
  ASSERT_TRUE(gateway_.WaitForInMessages(2));
  EXPECT_TRUE(gateway_.InMessages()[0].contains("<roID>RUNNING-ORDER-WI</roID>"));
  EXPECT_TRUE(gateway_.InMessages()[1].contains("<messageID>2</messageID>"));
  EXPECT_EQ(Link().Store().FindMosRunningOrder("RO2"), 1);
  EXPECT_GE(fx_.names_changed, 2);

  MosStore& store = Link().Store();
  store.StoreMosStory("RO2", "A", "clip a");
  store.InsertMosStoryInOrder("RO2", "A", "");
  store.StoreMosStory("RO2", "B", "clip b");
  store.InsertMosStoryInOrder("RO2", "B", "");
  store.Entry(1)->Changed.fill(false);

  gateway_.SendOnIn(ElementAction("INSERT", "RO2", "B", "N", "Fish &amp; chips", 3));
  ASSERT_TRUE(gateway_.WaitForInMessages(3));
  EXPECT_EQ(store.Entry(1)->StoryOrder, PadMosId("A") + PadMosId("N") + PadMosId("B"));
  EXPECT_EQ(store.Entry(1)->Stories[2].ItemSlug, "Fish & chips");
  EXPECT_TRUE(store.Entry(1)->Changed[2]);

  // The slug says REPLACE and MOVE; only the operation attribute counts.
  gateway_.SendOnIn(ElementAction("MOVE", "RO2", "A", "B", "x", 4));
  ASSERT_TRUE(gateway_.WaitForInMessages(4));
  EXPECT_EQ(store.Entry(1)->StoryOrder, PadMosId("B") + PadMosId("A") + PadMosId("N"));
  EXPECT_EQ(store.Entry(1)->Stories[1].ItemSlug, "clip b");

  gateway_.SendOnIn(
      "<messageID>5</messageID><roElementAction operation=\"DELETE\"><roID>RO2</roID>"
      "<element_source><storyID>A</storyID></element_source></roElementAction>");
  ASSERT_TRUE(gateway_.WaitForInMessages(5));
  EXPECT_EQ(store.Entry(1)->StoryOrder, PadMosId("B") + PadMosId("N"));

  // Messages of unknown kinds and without IDs are acknowledged too, with empty elements.
  gateway_.SendOnIn("<heartbeat/>");
  ASSERT_TRUE(gateway_.WaitForInMessages(6));
  EXPECT_TRUE(LastIn().contains("<messageID></messageID>\r\n<roAck>\r\n<roID></roID>"));

  // Deleting the bound running order unbinds the playlist, which then follows nothing.
  fx_.links->State().BindPlaylist(2, 1, true);
  gateway_.SendOnIn("<messageID>7</messageID><roDelete><roID>RO2</roID></roDelete>");
  ASSERT_TRUE(gateway_.WaitForInMessages(7));
  EXPECT_EQ(store.FindMosRunningOrder("RO2"), -1);
  EXPECT_FALSE(fx_.links->FollowsLinkRundown(2));
  store.Entry(0)->Changed.fill(true);
  EXPECT_FALSE(fx_.links->BuildStoriesIfLinkChanged(2));
}

TEST_F(MosLinkTest, AByteTooManyOrTooFewCostsNoMoreThanItsMessage) {
  Connect();
  // A byte too many puts every later character out of step, until the buffer finds the next
  // message's start in the new pairing.
  gateway_.SendRawOnIn(QByteArray(1, '\x3C'));
  gateway_.SendOnIn(RoCreate("RO1", "Evening", 1));
  ASSERT_TRUE(gateway_.WaitForInMessages(1));
  EXPECT_TRUE(LastIn().contains("<messageID>1</messageID>"));
  QByteArray short_one = MosGatewayPeer::Encode(MosGatewayPeer::Wrap(RoCreate("RO2", "Night", 2)));
  short_one.remove(41, 1);
  const QByteArray next = MosGatewayPeer::Encode(MosGatewayPeer::Wrap(RoCreate("RO3", "Late", 3)));
  gateway_.SendRawOnIn(short_one + next);
  // A byte too few puts the next message in the other pairing, behind a start that can no
  // longer end: it is read once the gateway has been quiet for the quiet time.
  ASSERT_TRUE(WaitUntil([&] { return Link().InBuffered() >= short_one.size() + next.size(); }));
  fx_.Advance(kMosQuietMs - 1);
  EXPECT_FALSE(gateway_.WaitForInMessages(2, 30));
  Tick();
  Tick();
  ASSERT_TRUE(gateway_.WaitForInMessages(2));
  EXPECT_TRUE(LastIn().contains("<messageID>3</messageID>"));
  EXPECT_EQ(Link().Store().FindMosRunningOrder("RO2"), -1);
  EXPECT_GE(Link().Store().FindMosRunningOrder("RO3"), 0);
}

TEST_F(MosLinkTest, OnlyTheGatewayHostConnectsAndOneAtATime) {
  Connect();
  MosGatewayPeer second;
  // No listener while the gateway's connection lasts.
  EXPECT_FALSE(second.ConnectToConsole(listen_port_, 300));
  // A message cut off by the close must not run into the next connection's first message.
  gateway_.SendRawOnIn(MosGatewayPeer::Encode("<mos><roID>STALE</roID>"));
  WaitUntil([] { return false; }, 30);
  // After the gateway's connection closes the console listens again two ticks later.
  gateway_.CloseIn();
  ASSERT_TRUE(WaitUntil([&] { return !Link().InConnected(); }));
  Tick();
  EXPECT_FALSE(Link().InListening());
  Tick();
  ASSERT_TRUE(WaitUntil([&] { return Link().InListening(); }));
  ASSERT_TRUE(gateway_.ConnectToConsole(listen_port_));
  ASSERT_TRUE(WaitUntil([&] { return Link().InConnected(); }));
  gateway_.SendOnIn("<messageID>8</messageID><roStorySend/>");
  ASSERT_TRUE(gateway_.WaitForInMessages(1));
  EXPECT_TRUE(LastIn().contains("<messageID>8</messageID>\r\n<roAck>\r\n<roID></roID>"));
  gateway_.CloseIn();
  ASSERT_TRUE(WaitUntil([&] { return !Link().InConnected(); }));
  Tick();
  Tick();
  ASSERT_TRUE(WaitUntil([&] { return Link().InListening(); }));

  fx_.settings.MosSettings.NmgIp = QStringLiteral("127.0.0.2");
  MosGatewayPeer stranger;
  ASSERT_TRUE(stranger.ConnectToConsole(listen_port_));
  EXPECT_TRUE(WaitUntil([&] { return !stranger.InConnected(); }));
  EXPECT_TRUE(Link().InListening());
  EXPECT_TRUE(fx_.log.back().contains("refused"));
}

TEST_F(MosLinkTest, LostOutgoingConnectionIsOpenedAgainAndAsksAgain) {
  Connect();
  gateway_.SendOnOut("<roListAll><ro><roID>R1</roID><roSlug>One</roSlug></ro></roListAll>");
  ASSERT_TRUE(WaitUntil([&] { return Link().Store().FindMosRunningOrder("R1") == 0; }));
  Tick();
  ASSERT_TRUE(gateway_.WaitForOutMessages(2));
  gateway_.CloseOut();
  ASSERT_TRUE(WaitUntil([&] { return !Link().OutConnected(); }));
  Tick();
  ASSERT_TRUE(gateway_.WaitForConsole(2));
  ASSERT_TRUE(gateway_.WaitForOutMessages(1));
  EXPECT_TRUE(gateway_.OutMessages()[0].contains("<mgwReqConfig/>"));
  gateway_.SendOnOut("<roListAll><ro><roID>R1</roID><roSlug>One</roSlug></ro></roListAll>");
  Tick();
  Tick();
  // Known running orders are not asked for again.
  EXPECT_EQ(gateway_.OutMessages().size(), 1);
}

TEST_F(MosLinkTest, LogsRecordEachMessageBothWays) {
  fx_.settings.MosSettings.LogEnable = true;
  Connect();
  gateway_.SendOnIn(RoCreate("RO1", "Evening", 9));
  ASSERT_TRUE(gateway_.WaitForInMessages(1));
  QFile in(Link().InLogPath());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(in.readAll());
  EXPECT_TRUE(Link().InLogPath().endsWith("_In.TXT"));
  EXPECT_TRUE(text.contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d RX:\r\n<mos>")));
  EXPECT_TRUE(
      text.contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d TX:\r\n<mos>.*</mos>\r\n\r\n\r\n$",
                                       QRegularExpression::DotMatchesEverythingOption)));
  QFile out(Link().OutLogPath());
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.readAll().contains("<mgwReqConfig/>"));
}

}  // namespace
}  // namespace newsroom
