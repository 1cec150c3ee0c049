/*
 * Drives the refresh through its reply handlers with a port that only records, so each test plays
 * the server: it hands in a reply and then checks which command that reply set off. The store and
 * the categories are the real ones, and the hooks merely count or note their calls. Commands are
 * compared as hex text with their tag, which pins both the bytes and the pass they belong to. The
 * tests cover the start-up load, the bulk transfer, long and extended IDs, the removal cycle and
 * the growth of a queue.
 */
#include "console/mediadb/catalogue_refresh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "platform/text.h"
#include "testing/catalogue_sender.h"

namespace mediadb {
namespace {

struct SentCommand {
  int channel;
  QByteArray payload;
  int tag;
};

// Answers nothing by itself; a walk stands still until the test calls the next On... method.
class FakePort : public CatalogueChannelPort {
 public:
  void SendChannelCommand(int channel, const QByteArray& payload, int tag) override {
    sent.push_back({channel, payload, tag});
  }
  int CurrentChannel() const override { return current_channel; }
  // The commands sent since the last call, as "hex/tag".
  QStringList Take() {
    QStringList out;
    for (const SentCommand& c : sent) {
      out << QStringLiteral("%1/%2").arg(QString::fromLatin1(c.payload.toHex(' '))).arg(c.tag);
    }
    // Emptying the record here lets every check see just the commands sent since the one before.
    sent.clear();
    return out;
  }
  std::vector<SentCommand> sent;
  int current_channel = 1;
};

// Builds an information record with the fields the tests look at and zeros elsewhere. The agency
// must fit in 15 bytes: a longer one is not cut and would push the clip type behind it out of
// place.
QByteArray InfoReply(const QByteArray& reply_id, const QByteArray& agency = "NEWS") {
  QByteArray r(94, '\0');
  r.replace(0, 8, reply_id.leftJustified(8, '\0', true));
  r[8] = 3;
  // The explicit length is needed because the text starts with zero bytes, at which a plain C
  // string would end.
  r.replace(12, 4, QByteArray("\x00\x00\x00\x10", 4));
  r[16] = 25;
  r.replace(42, 2, testing_peers::PackDate(2027, 6, 1));
  r[44] = 2;
  r.replace(73, 15, agency.leftJustified(15, '\0'));
  r.replace(89, 5, QByteArray("CLIP\0", 5));
  return r;
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

class RefreshTest : public ::testing::Test {
 protected:
  RefreshTest() : store_(clock_), categories_(store_) {
    store_.Allocate(1000);
    CatalogueRefreshHooks hooks;
    hooks.refresh_views = [this] { ++view_refreshes_; };
    hooks.restart_view_update_timer = [this] { ++view_timer_restarts_; };
    hooks.enable_refresh_timer = [this] { refresh_timer_on_ = true; };
    hooks.mark_id_missing = [this](const QString& id) { missing_ << id; };
    // Reads the member when called, so a test can set the request after construction. Left empty,
    // it makes the refresh fall back to the ID list.
    hooks.prepare_transfer = [this](int) { return transfer_request_; };
    refresh_ = std::make_unique<CatalogueRefresh>(store_, categories_, port_, hooks);
  }

  // The full exchange for one ID of a list with tag `tag`, outside extended mode.
  void ListAndDescribe(const QByteArray& id, int tag) {
    refresh_->OnIdListEntry(1, tag, QString::fromLatin1(id));
    refresh_->OnClipInfo(1, InfoReply(id));
    refresh_->OnIdFlags(1, 0, 0);
  }
  // Puts clips straight into the store without a walk, so the port stays silent and neither queue
  // is touched.
  void SeedCatalogue(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      ClipInfoRecord c;
      // Both IDs are alike and IdMatches is -1, which marks an ordinary clip and not a sub-clip.
      c.RequestedId = id;
      c.ReplyId = id;
      c.IdMatches = -1;
      store_.AddOrRefreshCatalogueRecord(c);
    }
  }

  // The order of these members matters: the store takes the clock and the categories take the
  // store, and refresh_ comes after all that it refers to, so it is also destroyed before them.
  platform::ManualClock clock_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  FakePort port_;
  std::unique_ptr<CatalogueRefresh> refresh_;
  int view_refreshes_ = 0;
  int view_timer_restarts_ = 0;
  bool refresh_timer_on_ = false;
  QStringList missing_;
  QByteArray transfer_request_;
};

TEST_F(RefreshTest, StartupLoadWalksTheListAndStoresEachClip) {
  refresh_->RequestClipCatalogue(1, 1);
  EXPECT_EQ(port_.Take(),
            QStringList({"c1 c7 05/0", "c1 c7 05/0", "c1 c7 05/0", "c0 c3/0", "c1 c7 00/0"}));
  refresh_->RequestClipCatalogue(1, 2);
  EXPECT_EQ(port_.Take(), QStringList({"c4 b1 00 00 00 02/2"}));
  refresh_->OnVersionReply(1, "607.97.225");  // transfer switched off: the per-ID load
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 01/1"}));
  EXPECT_TRUE(store_.first_load());

  refresh_->OnIdListEntry(1, 1, "CLIP0001");
  EXPECT_EQ(port_.Take(), QStringList({"c8 4a " + Hex("CLIP0001") + "/1"}));
  refresh_->OnClipInfo(1, InfoReply("CLIP0001"));
  EXPECT_EQ(port_.Take(), QStringList({"c8 84 " + Hex("CLIP0001") + "/1"}));
  refresh_->OnIdFlags(1, 0x04, 0x02);
  // The flags were the last thing needed, so the clip is stored and the next ID requested with the
  // list's tag.
  EXPECT_EQ(port_.Take(), QStringList({"c0 4d/1"}));
  const int n = store_.FindRecord("CLIP0001");
  ASSERT_NE(n, 0);
  // The two flag bytes 0x04 and 0x02 joined, high byte first.
  EXPECT_EQ(store_.record(n).ATTRIBUTES, 0x0402);
  EXPECT_EQ(store_.record(n).DUR, "00:00:01;00");
  EXPECT_EQ(categories_.agencies().value(1), "NEWS");
  EXPECT_EQ(categories_.types().value(1), "CLIP");
  EXPECT_EQ(refresh_->CatalogueLoadCount(1), 1);

  refresh_->OnIdListEnd(1, 1);
  EXPECT_EQ(view_refreshes_, 1);
  EXPECT_TRUE(refresh_timer_on_);
}

TEST_F(RefreshTest, AllowedServerSendsItsCatalogueAsAFile) {
  refresh_->set_transfer_enabled(true);
  transfer_request_ = "REQ";
  refresh_->OnVersionReply(1, "608.0.0");
  EXPECT_EQ(port_.Take(), QStringList({Hex("REQ") + "/0"}));
  EXPECT_TRUE(store_.first_load());
  // The same object gets a second answer, this time a refused one, so the switch goes off and the
  // list is requested although a request payload is still at hand.
  refresh_->OnVersionReply(1, "609.0.0");  // refused: the switch goes off for the run
  EXPECT_FALSE(refresh_->transfer_enabled());
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 01/1"}));
}

TEST_F(RefreshTest, LongIdSubClipFetchesItsParentsName) {
  refresh_->set_long_id_mode(true);
  refresh_->RequestClipCatalogue(1, 3);
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 21/21"}));
  refresh_->OnIdListEntry(1, 21, "CLIP0002", "A sub-clip");
  port_.Take();
  // The reply names CLIP0001 while CLIP0002 was asked for, which makes the clip a sub-clip and
  // triggers the request for its parent.
  refresh_->OnClipInfo(1, InfoReply("CLIP0001"));
  EXPECT_EQ(port_.Take(), QStringList({"c8 c3 " + Hex("CLIP0001") + "/1"}));
  refresh_->OnFamilyName(1, "The parent");
  // The walk returns to the requested ID here; using the parent's would fetch the flags of the
  // wrong clip.
  EXPECT_EQ(port_.Take(), QStringList({"c8 84 " + Hex("CLIP0002") + "/1"}));
  refresh_->OnIdFlags(1, 0, 0);
  // The commands in between carried tag 1, yet the next ID is asked for with the list's own tag
  // 21.
  EXPECT_EQ(port_.Take(), QStringList({"c0 4d/21"}));
  store_.set_long_id_mode(true);
  const CatalogueRecord& r = store_.record(store_.FindRecord("CLIP0002"));
  EXPECT_EQ(r.IDTYPE, 1);
  EXPECT_EQ(refresh_->ChannelClipInfo(1).FamilyName, "The parent");
}

TEST_F(RefreshTest, ExtendedFieldsAreWalkedInOrder) {
  refresh_->set_extended_id_mode(true);
  refresh_->set_unicode_mode(true);
  refresh_->OnIdListEntry(1, 1, "CLIP0001");
  refresh_->OnClipInfo(1, InfoReply("CLIP0001", "IGNORED"));
  refresh_->OnIdFlags(1, 0, 0);
  // Drops the commands up to and including the request for field 0, so the tags gathered below
  // begin with 31.
  port_.Take();
  // The text fields from tag 37 on are UTF-16 because Unicode mode is on, while the codec under
  // tag 31 stays single-byte.
  const std::pair<int, QByteArray> replies[] = {
      {30, QByteArray("\x00\x80\x3E\xD5\xDE\xB1\x9D\x01", 8)},
      {31, "XDCAM"},
      {34, QByteArray(16, '\0')},
      {37, platform::ToUtf16Le(u"operator")},
      {41, platform::ToUtf16Le(u"conjoin")},
      {42, platform::ToUtf16Le(u"Long description")},
      {43, platform::ToUtf16Le(u"SPORT")},
      {44, platform::ToUtf16Le(u"u1")},
      {45, platform::ToUtf16Le(u"u2")},
      {46, platform::ToUtf16Le(u"u3")},
      {47, platform::ToUtf16Le(u"u4")}};
  QStringList tags;
  for (const auto& [tag, value] : replies) {
    refresh_->OnExtendedField(1, tag, value);
    for (const SentCommand& c : port_.sent) tags << QString::number(c.tag);
    port_.sent.clear();
  }
  // Each reply yields the tag of the following field. The closing 1 is no field: it is the list
  // tag on the request for the next ID, sent once the clip is stored.
  EXPECT_EQ(tags, QStringList({"31", "34", "37", "41", "42", "43", "44", "45", "46", "47", "1"}));
  const CatalogueRecord& r = store_.record(store_.FindRecord("CLIP0001"));
  EXPECT_EQ(r.CODEC, "XDCAM");
  EXPECT_EQ(r.USERNAME, "operator");
  EXPECT_EQ(r.CONJOIN, "conjoin");
  EXPECT_EQ(r.DESCRIPTION, "Long description");
  EXPECT_EQ(r.AGENCY, "SPORT");
  EXPECT_EQ(r.UF4, "u4");
  EXPECT_NE(r.RECDATE, 0);
  // The agency of the information reply is not listed in extended mode.
  EXPECT_FALSE(categories_.agencies().contains("IGNORED"));
  EXPECT_TRUE(categories_.agencies().contains("SPORT"));
}

TEST_F(RefreshTest, RemovalPassTakesOutIdsTheRefreshPassDidNotList) {
  SeedCatalogue({"KEEP0001", "KEEP0002", "GONE0001", "GONE0002"});
  // No list has been started on this channel yet, so its pass is 0 and a removal pass comes first.
  refresh_->OnRefreshTimerTick();  // after the start-up list: a removal pass
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 03/3"}));
  // The removal list brought no entries, so nothing waits and the tick moves straight on.
  refresh_->OnRefreshTimerTick();  // then a refresh pass
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 02/2"}));
  ListAndDescribe("KEEP0001", 2);
  ListAndDescribe("KEEP0002", 2);
  refresh_->OnIdListEnd(1, 2);
  refresh_->OnRefreshTimerTick();
  // Looks for one command among many, as the port still holds those sent while the two clips were
  // described.
  EXPECT_THAT(port_.Take(), ::testing::Contains("c1 4c 03/3"));
  for (const char* id : {"KEEP0001", "GONE0001", "KEEP0002", "GONE0002"}) {
    refresh_->OnIdListEntry(1, 3, id);
  }
  // One request for the next ID per entry and none for clip information, since a removal pass does
  // not describe clips.
  EXPECT_THAT(port_.Take(), ::testing::Each(QStringLiteral("c0 4d/3")));
  EXPECT_FALSE(refresh_->HasQueuedIds());
  // Four slots are freed in this one call: the two KEEP IDs were listed by the refresh pass and
  // are passed over, so the limit of five is not reached.
  refresh_->OnIdListEnd(1, 3);
  EXPECT_TRUE(refresh_->HasQueuedIds());
  EXPECT_EQ(missing_, QStringList({"GONE0001", "GONE0002"}));
  EXPECT_EQ(store_.FindRecord("GONE0001"), 0);
  EXPECT_NE(store_.FindRecord("KEEP0001"), 0);
  EXPECT_EQ(store_.record_count(), 2);
}

TEST_F(RefreshTest, RemovalsAreWorkedOffFiveAtATick) {
  QStringList ids;
  for (int i = 0; i < 12; ++i) ids << QStringLiteral("GONE%1").arg(i, 4, 10, QChar('0'));
  for (const QString& id : ids) SeedCatalogue({qPrintable(id)});
  refresh_->OnRefreshTimerTick();
  port_.Take();
  for (const QString& id : ids) refresh_->OnIdListEntry(1, 3, id);
  port_.Take();
  // The end of the list takes out the first five and refreshes the views directly. The ticks after
  // it take five and two, and restart the view timer instead.
  refresh_->OnIdListEnd(1, 3);
  EXPECT_EQ(missing_.size(), 5);
  EXPECT_EQ(view_refreshes_, 1);
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(missing_.size(), 10);
  EXPECT_EQ(view_timer_restarts_, 1);
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(missing_.size(), 12);
  EXPECT_TRUE(port_.Take().isEmpty());  // no new list while removals waited
  EXPECT_EQ(store_.record_count(), 0);
  // With the queue empty again the cycle resumes: the last pass was 3, so a refresh list is next.
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 02/2"}));
}

TEST_F(RefreshTest, QueuesGrowInSteps) {
  EXPECT_TRUE(refresh_->HasQueuedIds());  // the single free slot of start-up
  refresh_->RequestClipCatalogue(1, 3);   // slots 0 to 32
  // Queues 34 records for 33 slots; the last one makes the queue grow by 32, to 65.
  for (int i = 0; i <= 33; ++i) {
    refresh_->QueueIdRecord({-1, QStringLiteral("ID%1").arg(i), 0, {}});
  }
  EXPECT_EQ(refresh_->RefreshIdQueue().size(), 65u);
  EXPECT_EQ(refresh_->RefreshIdQueue()[33].Id, "ID33    ");
}

TEST_F(RefreshTest, LongIdCycleAlternatesWithTheUnicodePreamble) {
  refresh_->set_long_id_mode(true);
  refresh_->set_unicode_mode(true);
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(port_.Take(), QStringList({"c8 b1 00 00 00 02 00 00 00 02/1", "c1 4c 23/23"}));
  // The preamble goes with the removal pass only; the refresh pass after 23 sends just its list
  // request.
  refresh_->OnRefreshTimerTick();
  EXPECT_EQ(port_.Take(), QStringList({"c1 4c 22/22"}));
  // Without a current channel the tick returns before it resets a queue or starts a list.
  port_.current_channel = 0;
  refresh_->OnRefreshTimerTick();
  EXPECT_TRUE(port_.Take().isEmpty());
}

}  // namespace
}  // namespace mediadb
