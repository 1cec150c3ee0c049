// The MOS link against an independent newsroom-side peer: the connector package under Node,
// driven by testing/mos_peer/mos_peer.js over stdin/stdout lines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include "console/newsroom/newsroom_test_support.h"
#include "testing/loopback_peer.h"

namespace newsroom {
namespace {

using testing_peers::WaitUntil;

// Binding to port 0 makes the system choose an unused port. The probe closes when the function
// returns, which leaves the number free for the console or the peer to bind.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Runs the peer as a child process that takes one JSON command per line on stdin and reports one
// JSON event per line on stdout. Events queue in events_ as they arrive, so a test can ask for
// them later and in another order.
class MosPeerProcess {
 public:
  ~MosPeerProcess() {
    // The peer gets two seconds to quit by itself before it is killed; the last wait lets a killed
    // process be collected before process_ is destroyed.
    if (process_.state() != QProcess::NotRunning) {
      Send(QJsonObject{{"cmd", "quit"}});
      if (!process_.waitForFinished(2000)) process_.kill();
      process_.waitForFinished(1000);
    }
  }
  bool Start(const QString& node, const QStringList& arguments) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      // One signal can bring several lines or part of one. A partial line stays in the buffer
      // until its end arrives, and a line that is not a JSON object parses to an empty one and is
      // dropped.
      while (process_.canReadLine()) {
        const QJsonObject event = QJsonDocument::fromJson(process_.readLine()).object();
        if (!event.isEmpty()) events_.push_back(event);
      }
    });
    // The peer's stderr goes straight to the test's own, so its diagnostics never mix with the
    // event lines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(node, arguments);
    return process_.waitForStarted(5000);
  }
  void Send(const QJsonObject& command) {
    // Compact JSON has no line breaks, so the newline marks the end of exactly one command.
    process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
  }
  // The first event of that kind (and matching field values) not yet taken.
  std::optional<QJsonObject> Take(const QString& kind, const QString& cmd = {}) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if ((*it)["event"].toString() == kind && (cmd.isEmpty() || (*it)["cmd"].toString() == cmd)) {
        QJsonObject e = *it;
        // Taking an event removes it, so a later wait for the same kind cannot be met by an old
        // one.
        events_.erase(it);
        return e;
      }
    }
    return std::nullopt;
  }
  bool Has(const QString& kind, const QString& cmd = {}) const {
    for (const QJsonObject& e : events_) {
      if (e["event"].toString() == kind && (cmd.isEmpty() || e["cmd"].toString() == cmd)) {
        return true;
      }
    }
    return false;
  }
  QString Dump() const {
    QString text;
    for (const QJsonObject& e : events_) text += QJsonDocument(e).toJson(QJsonDocument::Compact);
    return text;
  }

 private:
  QProcess process_;
  std::vector<QJsonObject> events_;
};

// The clip becomes the item's slug, which the console later uses as the row ID: Story("ST-A",
// "CLIP-A") holds item IT-ST-A and ends up as row CLIP-A.
QJsonObject Story(const QString& id, const QString& clip) {
  return QJsonObject{{"id", id},
                     {"slug", id},
                     {"items", QJsonArray{QJsonObject{{"id", "IT-" + id}, {"slug", clip}}}}};
}

class MosPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = QStandardPaths::findExecutable(QStringLiteral("node"));
    script_dir_ = QStringLiteral(VORTAN_MOS_PEER_DIR);
    if (node_.isEmpty()) GTEST_SKIP() << "node is not installed: the MOS peer test cannot run";
    if (!QFileInfo::exists(script_dir_ + "/node_modules/@mos-connection/connector")) {
      GTEST_SKIP() << "the MOS peer package is not installed (scripts/install-deps runs npm ci "
                      "in testing/mos_peer)";
    }
  }

  // One second of the console's time, then a moment for the sockets and the peer.
  void Tick() {
    fx_->Advance(kMosTickMs);
    WaitUntil([] { return false; }, 30);
  }
  bool TickUntil(const std::function<bool()>& done, int ticks = 40) {
    for (int i = 0; i < ticks; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }
  bool AckOf(const QString& cmd) {
    // A failed event ends the wait early. It is not taken, so the test's closing check still finds
    // it.
    return WaitUntil([&] { return peer_.Has("ack", cmd) || peer_.Has("failed", cmd); }, 8000) &&
           peer_.Take("ack", cmd).has_value();
  }
  // The IDs of playlist 1's rows after the newsroom poll picked up the change.
  QStringList Rows() {
    if (fx_->links->BuildStoriesIfLinkChanged(1)) fx_->links->MergeStoriesIntoPlaylist(1);
    QStringList ids;
    for (int row = 1; fx_->store.Event(1, row).in_use(); ++row) {
      ids << fx_->store.Event(1, row).Id.trimmed();
    }
    return ids;
  }

  QString node_;
  QString script_dir_;
  // Made in the test body, since its options need the chosen port; Tick and Rows need it to exist.
  std::unique_ptr<test::NewsroomFixture> fx_;
  // Declared last, so it is destroyed first and the peer quits while the console's link still
  // exists.
  MosPeerProcess peer_;
};

TEST_F(MosPeerTest, RunningOrderIsCreatedListedEditedAndDeleted) {
  // The console listens on listen_port and connects out to the peer on upper_port. closed_port is
  // given to the peer alone.
  const quint16 listen_port = FreePort();
  const quint16 upper_port = FreePort();
  const quint16 closed_port = FreePort();
  NewsroomOptions options;
  options.mos.listen_address = QHostAddress::LocalHost;
  options.mos.listen_port = listen_port;
  fx_ = std::make_unique<test::NewsroomFixture>(options);
  foundation::MosSettings& s = fx_->settings.MosSettings;
  s.Enable = true;
  s.MosId = QStringLiteral("VORTAN");
  s.NcsId = QStringLiteral("NCSPEER");
  s.NmgIp = QStringLiteral("127.0.0.1");
  s.NmgPort = QString::number(upper_port);
  fx_->Playlist(1).NewsSystem = Mos;
  MosLink& link = fx_->links->MosSide();
  // The peer is started only after a tick has put the console's side into listening.
  Tick();
  ASSERT_TRUE(link.InListening());

  ASSERT_TRUE(peer_.Start(
      node_, {script_dir_ + "/mos_peer.js", "--ncs-id", "NCSPEER", "--console-id", "VORTAN",
              "--upper-port", QString::number(upper_port), "--console-port",
              QString::number(listen_port), "--closed-port", QString::number(closed_port)}));
  ASSERT_TRUE(WaitUntil([&] { return peer_.Has("listening"); }, 8000))
      << peer_.Dump().toStdString();
  // Both directions up: the peer's heartbeats are acknowledged on the console's listening side.
  ASSERT_TRUE(TickUntil([&] { return link.OutConnected() && link.InConnected(); }));
  ASSERT_TRUE(WaitUntil([&] { return peer_.Has("connection"); }, 8000))
      << peer_.Dump().toStdString();

  peer_.Send(QJsonObject{{"cmd", "create"},
                         {"ro", QJsonObject{{"id", "RO-EVE"},
                                            {"slug", "Evening News"},
                                            {"stories", QJsonArray{Story("ST-A", "CLIP-A"),
                                                                   Story("ST-B", "CLIP-B")}}}}});
  ASSERT_TRUE(AckOf("create")) << peer_.Dump().toStdString();
  const int index = link.Store().FindMosRunningOrder("RO-EVE");
  ASSERT_GE(index, 0);
  EXPECT_EQ(fx_->links->NewsLinkRundownNames(1)[static_cast<std::size_t>(index)], "Evening News");

  // The console asks for the stories, and the peer's list fills the running order.
  ASSERT_TRUE(TickUntil([&] { return link.Store().Entry(index)->StoryOrder.size() == 32; }))
      << peer_.Dump().toStdString();
  EXPECT_TRUE(peer_.Take("roReq").has_value());
  // Rows merges whatever playlist 1 is linked to, so the binding has to come first.
  ASSERT_TRUE(fx_->links->BindNewsLinkRundown(1, index).bound);
  EXPECT_EQ(Rows(), (QStringList{"CLIP-A", "CLIP-B"}));

  peer_.Send(QJsonObject{{"cmd", "insert"},
                         {"ro", "RO-EVE"},
                         {"before", "ST-B"},
                         {"stories", QJsonArray{Story("ST-C", "CLIP-C")}}});
  ASSERT_TRUE(AckOf("insert")) << peer_.Dump().toStdString();
  EXPECT_EQ(Rows(), (QStringList{"CLIP-A", "CLIP-C", "CLIP-B"}));

  // From A, C, B, taking B out and putting it before A gives B, A, C.
  peer_.Send(QJsonObject{
      {"cmd", "move"}, {"ro", "RO-EVE"}, {"before", "ST-A"}, {"stories", QJsonArray{"ST-B"}}});
  ASSERT_TRUE(AckOf("move")) << peer_.Dump().toStdString();
  EXPECT_EQ(Rows(), (QStringList{"CLIP-B", "CLIP-A", "CLIP-C"}));

  peer_.Send(
      QJsonObject{{"cmd", "delete_stories"}, {"ro", "RO-EVE"}, {"stories", QJsonArray{"ST-A"}}});
  ASSERT_TRUE(AckOf("delete_stories")) << peer_.Dump().toStdString();
  EXPECT_EQ(Rows(), (QStringList{"CLIP-B", "CLIP-C"}));

  peer_.Send(QJsonObject{{"cmd", "story_send"}, {"ro", "RO-EVE"}, {"story", "ST-B"}});
  ASSERT_TRUE(AckOf("story_send")) << peer_.Dump().toStdString();

  peer_.Send(QJsonObject{{"cmd", "delete_ro"}, {"ro", "RO-EVE"}});
  ASSERT_TRUE(AckOf("delete_ro")) << peer_.Dump().toStdString();
  EXPECT_EQ(link.Store().FindMosRunningOrder("RO-EVE"), -1);
  // Deleting the running order also ends the playlist's link to it.
  EXPECT_FALSE(fx_->links->FollowsLinkRundown(1));
  EXPECT_FALSE(peer_.Has("failed")) << peer_.Dump().toStdString();
}

}  // namespace
}  // namespace newsroom
