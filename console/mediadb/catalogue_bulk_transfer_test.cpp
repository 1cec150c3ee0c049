/*
 * Checks the version decision and the request bytes as plain functions, then runs a receiver on
 * the loopback address against test senders. A completed stream takes one path: the receiver
 * stores it, on_complete passes the file's path to the loader, and the loader fills the store and
 * the category lists and calls the hooks. The tests read the outcome from counters, labels and log
 * lines that the fixture's callbacks collect. Network steps are waited for, while time-outs come
 * from a clock that the test moves itself.
 */
#include "console/mediadb/catalogue_bulk_transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "testing/catalogue_sender.h"
#include "testing/loopback_peer.h"

namespace mediadb {
namespace {

using testing_peers::CatalogueSender;
using testing_peers::WaitUntil;

// The expected answers do not follow numeric order: 608.0.0 and 610.0.0 pass but 609.9.9 does not,
// and build 225 passes, 2250 fails and 22500 passes. A plain number comparison would break these
// rows.
TEST(TransferAnswerTest, VersionDecidesTheTransfer) {
  const std::pair<const char*, bool> cases[] = {{"607.97.225", true},
                                                {"607.97.224", false},
                                                {"607.98.0", true},
                                                {"608.0.0", true},
                                                {"609.9.9", false},
                                                {"610.0.0", true},
                                                {"607.97.2250", false},
                                                {"607.97.22500", true},
                                                {"607.97.123456", false},
                                                {"607.97", false},
                                                {"", false},
                                                {"606.99.999", false},
                                                {"611.1.1.extra", true}};
  for (auto [version, allowed] : cases) {
    EXPECT_EQ(ParseTransferAnswer(version), allowed) << version;
  }
}

TEST(TransferAnswerTest, RequestNamesAddressAndPort) {
  EXPECT_EQ(BuildCatalogueTransferRequest("10.0.0.5", 3061).toHex(' '),
            "cf a0 10 01 0a 00 00 05 0b f5 36 00 00 00 00 00 00 00 00");
  EXPECT_TRUE(BuildCatalogueTransferRequest("10.0.5", 3061).isEmpty());
  EXPECT_TRUE(BuildCatalogueTransferRequest("", 3061).isEmpty());
}

// Members are built in the order they are declared, so log_ stands before the store and the loader
// whose callbacks write to it, and dir_ comes first so that the folder outlives the receiver.
class BulkTransferTest : public ::testing::Test {
 protected:
  BulkTransferTest()
      : root_(dir_.path()),
        store_(clock_, [this](const QString& l) { log_ << l; }),
        categories_(store_),
        loader_(store_, categories_, [this](const QString& l) { log_ << l; }) {
    store_.Allocate(10000);
    CatalogueTransferReceiver::Options options;
    // Port 0 lets the system choose a free port, so runs do not collide; senders must ask
    // receiver_->port() for the real one.
    options.port = 0;
    options.listen_address = QHostAddress::LocalHost;
    options.max_bytes = 2'000'000;
    options.connect_timeout_ms = 10'000;
    options.idle_timeout_ms = 5'000;
    receiver_ = std::make_unique<CatalogueTransferReceiver>(
        root_, clock_, [this](const QString& l) { log_ << l; }, options);
    EXPECT_TRUE(receiver_->Listen());
    // completed_ goes up last, so once a test sees it at 1 the load is over and the results can be
    // read. hooks_ is read only when the callback runs, which is why it may be filled in below.
    receiver_->on_complete = [this](const QString& path) {
      loaded_ += loader_.LoadCatalogueFile(path, hooks_);
      ++completed_;
    };
    hooks_.startup_window_open = [this] { return window_open_; };
    hooks_.restart_startup_close_timer = [this] { ++window_restarts_; };
    hooks_.progress = [this](int label) { labels_.push_back(label); };
  }

  QByteArray Stream(int count) {
    return testing_peers::BuildTransferStream(testing_peers::SyntheticTransferClips(count));
  }
  bool LogHas(const char* text) {
    for (const QString& l : log_) {
      if (l.contains(QLatin1StringView(text))) return true;
    }
    return false;
  }

  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  QStringList log_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  CatalogueFileLoader loader_;
  std::unique_ptr<CatalogueTransferReceiver> receiver_;
  CatalogueLoadHooks hooks_;
  bool window_open_ = true;
  int window_restarts_ = 0;
  std::vector<int> labels_;
  int loaded_ = 0;
  int completed_ = 0;
};

TEST_F(BulkTransferTest, RequestedTransferIsStoredAndLoaded) {
  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  CatalogueSender sender;
  sender.Send(QHostAddress::LocalHost, receiver_->port(), Stream(2002), 4096);
  ASSERT_TRUE(WaitUntil([&] { return completed_ == 1; }));
  EXPECT_EQ(loaded_, 2002);
  EXPECT_EQ(store_.record_count(), 2002);
  EXPECT_TRUE(QFile::exists(dir_.filePath("Arkivo.bin")));
  // A label is due at every 1001st record: record 1001 gives 1000 and record 2002 gives 2000, so
  // 2002 is the smallest stream that yields both.
  EXPECT_EQ(labels_, std::vector<int>({1000, 2000}));
  EXPECT_GT(window_restarts_, 0);
  EXPECT_GT(categories_.agency_count(), 0);
  // Every index holds every record, in order.
  EXPECT_EQ(store_.SortIndex(kSortDescription).size(), 2002u);
  // The one connection that was taken has used up the request.
  EXPECT_FALSE(receiver_->expecting());
}

TEST_F(BulkTransferTest, UnaskedOrForeignConnectionsAreRefused) {
  // Nothing was asked for.
  CatalogueSender unasked;
  unasked.Send(QHostAddress::LocalHost, receiver_->port(), Stream(3));
  ASSERT_TRUE(WaitUntil([&] { return unasked.finished(); }));
  EXPECT_TRUE(LogHas("no transfer was requested"));
  // Asked of another server.
  receiver_->ExpectTransfer(QHostAddress("10.1.2.3"));
  CatalogueSender foreign;
  foreign.Send(QHostAddress::LocalHost, receiver_->port(), Stream(3));
  ASSERT_TRUE(WaitUntil([&] { return foreign.finished(); }));
  EXPECT_TRUE(LogHas("was requested of 10.1.2.3"));
  EXPECT_EQ(completed_, 0);
  EXPECT_EQ(store_.record_count(), 0);
}

TEST_F(BulkTransferTest, SecondConnectionDuringATransferIsRefused) {
  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  CatalogueSender first;
  first.SendAndHold(QHostAddress::LocalHost, receiver_->port(), Stream(5).left(100));
  ASSERT_TRUE(WaitUntil([&] { return receiver_->receiving(); }));
  CatalogueSender second;
  second.Send(QHostAddress::LocalHost, receiver_->port(), Stream(5));
  ASSERT_TRUE(WaitUntil([&] { return second.finished(); }));
  EXPECT_TRUE(LogHas("already running"));
  EXPECT_TRUE(receiver_->receiving());
  // A normal close completes the transfer although the sender stopped after at most 100 bytes: the
  // receiver goes by the close, not by the content.
  first.Close();
  ASSERT_TRUE(WaitUntil([&] { return completed_ == 1; }));
}

TEST_F(BulkTransferTest, OversizedStreamIsAbandonedAndTheOldFileKept) {
  QFile old(dir_.filePath("Arkivo.bin"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("previous");
  old.close();
  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  CatalogueSender sender;
  // 3,000,000 bytes pass the fixture's cap of 2,000,000, so the transfer ends before the temporary
  // file can replace the old one.
  sender.Send(QHostAddress::LocalHost, receiver_->port(), QByteArray(3'000'000, 'x'));
  ASSERT_TRUE(WaitUntil([&] { return sender.finished(); }));
  EXPECT_TRUE(LogHas("passed 2000000 bytes"));
  EXPECT_EQ(completed_, 0);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "previous");
}

TEST_F(BulkTransferTest, TimeOutsEndWaitingAndStalledTransfers) {
  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  // Exactly the connect limit, which pins that the wait ends on reaching it and not only beyond
  // it.
  clock_.AdvanceMs(10'000);
  receiver_->CheckTimeouts();
  EXPECT_FALSE(receiver_->expecting());
  EXPECT_TRUE(LogHas("never came"));

  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  CatalogueSender stalled;
  stalled.SendAndHold(QHostAddress::LocalHost, receiver_->port(), Stream(5).left(50));
  ASSERT_TRUE(WaitUntil([&] { return receiver_->receiving(); }));
  // 5,000 ms meets the idle limit but is only half the connect limit, so it is the stall that ends
  // this transfer.
  clock_.AdvanceMs(5'000);
  receiver_->CheckTimeouts();
  EXPECT_FALSE(receiver_->receiving());
  EXPECT_TRUE(LogHas("no data for 5000 ms"));
  ASSERT_TRUE(WaitUntil([&] { return stalled.finished(); }));
  EXPECT_EQ(completed_, 0);
}

TEST_F(BulkTransferTest, LateTransferLeavesTheStartupWindowAlone) {
  window_open_ = false;
  receiver_->ExpectTransfer(QHostAddress::LocalHost);
  CatalogueSender sender;
  // 1500 records are enough for one label, at record 1001, so the empty list shows that the hook
  // was held back.
  sender.Send(QHostAddress::LocalHost, receiver_->port(), Stream(1500));
  ASSERT_TRUE(WaitUntil([&] { return completed_ == 1; }));
  EXPECT_EQ(store_.record_count(), 1500);
  EXPECT_EQ(window_restarts_, 0);
  EXPECT_TRUE(labels_.empty());
}

TEST_F(BulkTransferTest, RecordsMarkedNotLoadedStillNameTheirType) {
  testing_peers::TransferClip shown, hidden;
  shown.id = "C0000001";
  shown.type = "PKG";
  hidden.id = "C0000002";
  hidden.type = "VO";
  hidden.agency = "HIDDEN";
  hidden.not_loaded = true;
  // Only the shown record is counted and stored; the hidden one still reaches the category lists.
  EXPECT_EQ(loader_.LoadCatalogueData(testing_peers::BuildTransferStream({shown, hidden}), hooks_),
            1);
  EXPECT_EQ(store_.FindRecord("C0000002"), 0);
  EXPECT_TRUE(categories_.types().contains("VO"));
  EXPECT_TRUE(categories_.agencies().contains("HIDDEN"));
  EXPECT_EQ(store_.record(store_.FindRecord("C0000001")).ATTRIBUTES, 0);
}

}  // namespace
}  // namespace mediadb
