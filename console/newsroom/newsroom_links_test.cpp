/*
 * Checks how newsroom stories become playlist entries and how a playlist is tied to a newsroom
 * rundown. The first tests call the KTRX, iNews and MOS builders directly on hand-made stores and
 * compare the resulting list. The later ones go through NewsroomLinks: they bind a playlist,
 * change rows or rundown flags, and read back the state that the links, the playlist settings and
 * the KTRX store share. One test also listens on loopback and compares the bytes a connected
 * client receives.
 */
#include "console/newsroom/newsroom_links.h"

#include <gtest/gtest.h>

#include "console/newsroom/link_story_builders.h"
#include "console/newsroom/newsroom_test_support.h"
#include "testing/newsroom_peers.h"

namespace newsroom {
namespace {

// A KTRX story order is one string of 16-character IDs laid end to end, so test IDs are padded to
// that width: "A" becomes A and 15 underscores. An ID longer than 16 characters would shift the
// ones after it.
QString K16(const QString& s) { return s + QString(16 - s.size(), QChar(u'_')); }

KtrxStory Ktrx(const QString& id, const QString& media, const QString& title) {
  KtrxStory s;
  s.StoryId = K16(id);
  s.MediaId = media;
  s.Title = title;
  s.Duration = QStringLiteral("00:00:10;00");
  return s;
}

// Flattens the entries in use (InUse of -1) to "Id/Type/StoryKey", so that one comparison covers
// sequence, type and the key back to the source story.
QStringList Ids(const NewsStoryList& list) {
  QStringList ids;
  for (const NewsStory& s : list.Stories) {
    if (s.InUse == -1) ids << s.Id + "/" + QString::number(s.Type) + "/" + s.StoryKey;
  }
  return ids;
}

TEST(LinkStoryBuildersTest, KtrxStoriesInRunningOrder) {
  KtrxRundown r;
  r.Name = QStringLiteral("Eve");
  // A's media ID has a blank in front and a NUL behind and must come out as CLIPA. B has no media
  // ID, and OLD is a stored story that the order below does not mention.
  r.Stories = {Ktrx("A", QStringLiteral(" CLIPA") + QChar(u'\0'), "Alpha"), Ktrx("B", "", " Beta "),
               Ktrx("C", "CLIPC", "Gamma"), Ktrx("OLD", "X", "gone")};
  // The order string decides the sequence, not the store, so C comes before A. MISSING names no
  // stored story and yields no entry.
  r.StoryOrder = K16("C") + K16("MISSING") + K16("B") + K16("A");
  // Changed holds a flag per playlist. A build for playlist 2 must clear flag 2 and leave flag 1
  // for the other playlist to see.
  r.Changed.fill(true);
  NewsStoryList list;
  BuildStoriesFromKtrx(list, &r, 2, false);
  EXPECT_EQ(Ids(list), (QStringList{"CLIPC/0/" + K16("C"), "CLIPA/0/" + K16("A")}));
  EXPECT_EQ(list.Stories[0].Title, "Gamma");
  EXPECT_EQ(list.Stories[0].Duration, "00:00:10;00");
  EXPECT_FALSE(r.Changed[2]);
  EXPECT_TRUE(r.Changed[1]);
  EXPECT_EQ(r.Stories[1].StoryId, K16("B"));    // left out of the list, kept in the store
  EXPECT_TRUE(r.Stories[3].StoryId.isEmpty());  // out of the order: dropped

  // With the last argument true, B gets an entry too: type 52, its trimmed title as the ID, and
  // its place between C and A.
  BuildStoriesFromKtrx(list, &r, 2, true);
  EXPECT_EQ(Ids(list),
            (QStringList{"CLIPC/0/" + K16("C"), "Beta/52/" + K16("B"), "CLIPA/0/" + K16("A")}));
  // The stories and the order are still there; the missing name alone empties the list.
  r.Name.clear();
  BuildStoriesFromKtrx(list, &r, 2, true);
  EXPECT_TRUE(Ids(list).isEmpty());
  BuildStoriesFromKtrx(list, nullptr, 2, true);
  EXPECT_TRUE(Ids(list).isEmpty());
}

// A story gives one entry however many fields it has: S001 appears as CLIP2, keyed by field ID
// then story ID (F002S001). For S002 the media ID "x" gives way to the title while the type stays
// 0. S003 has no fields and shows up when the last argument is true, as type 52 with an empty key.
TEST(LinkStoryBuildersTest, INewsStoriesTakeTheLastMediaField) {
  INewsLineup l;
  l.Name = QStringLiteral("News");
  auto story = [](const QString& id, const QString& title,
                  std::vector<std::pair<QString, QString>> fields) {
    INewsStory s;
    s.StoryId = id;
    s.Title = title;
    s.Fields.clear();
    for (const auto& [field, media] : fields) {
      INewsStoryField f;
      f.FieldId = field;
      f.StoryId = id;
      f.SubType = 2;
      f.Data.MediaId = media;
      s.Fields.push_back(f);
    }
    return s;
  };
  l.Stories = {story("S001", "One", {{"F001", "CLIP1"}, {"F002", "CLIP2"}}),
               story("S002", "Two", {{"F003", "x"}}), story("S003", "Three", {}),
               story("S004", "", {{"F004", "CLIP4"}})};
  // If this record counted, it would be the last field of S002 and the key F003S002 would be lost.
  l.Stories[1].Fields.push_back(INewsStoryField{});  // a free record is passed over
  l.StoryOrder = QStringLiteral("S001S002S003S004");
  NewsStoryList list;
  BuildStoriesFromINews(list, &l, 1, false);
  EXPECT_EQ(Ids(list), (QStringList{"CLIP2/0/F002S001", "Two/0/F003S002"}));
  EXPECT_TRUE(list.Stories[0].Title.isEmpty());
  BuildStoriesFromINews(list, &l, 1, true);
  EXPECT_EQ(Ids(list).value(2), "Three/52/");
}

TEST(LinkStoryBuildersTest, MosSlotsWithoutStoriesAreSkipped) {
  MosStore store;
  store.AddMosRunningOrder("RO", "Slug");
  for (const char* id : {"S1", "S2", "S3"}) {
    store.StoreMosStory("RO", id, QStringLiteral("clip ") + id);
    // With an empty last argument the stories end up in call order, as S1 before S3 shows below.
    store.InsertMosStoryInOrder("RO", id, "");
  }
  // The story goes but its slot in the order stays, so the builder has to step over a slot with
  // nothing behind it.
  store.ClearMosStory("RO", "S2");
  NewsStoryList list;
  BuildStoriesFromMos(list, store.Entry(0), 3);
  EXPECT_EQ(Ids(list), (QStringList{"clip S1/0/" + PadMosId("S1"), "clip S3/0/" + PadMosId("S3")}));
  EXPECT_EQ(list.Stories[1].Title, "clip S3");
  EXPECT_FALSE(store.Entry(0)->Changed[3]);
}

// Gives the tests rundowns 5 and 6 with the same two stories, and playlists 1 to 4 on the same
// news system. Nothing listens until a test calls Listen, so the other tests work on the stores
// alone.
class NewsroomLinksTest : public ::testing::Test {
 protected:
  NewsroomLinksTest() {
    KtrxStore& k = fx_.links->KtrxSide().Store();
    for (int c : {5, 6}) {
      k.ResetRundown(c);
      KtrxRundown& r = *k.Rundown(c);
      r.Name = QStringLiteral("Rundown %1").arg(c);
      r.Stories = {Ktrx("A", "CLIPA", "Alpha"), Ktrx("B", "CLIPB", "Beta")};
      r.StoryOrder = K16("A") + K16("B");
    }
    for (int p = 1; p <= 4; ++p) fx_.Playlist(p).NewsSystem = BraskOlympics;
  }
  KtrxRundown& R(int c) { return *fx_.links->KtrxSide().Store().Rundown(c); }

  test::NewsroomFixture fx_;
};

TEST_F(NewsroomLinksTest, BindingClearsBuildsMergesAndNamesThePlaylist) {
  fx_.store.Event(1, 5) = rundown::NewRundownEvent(QDate(2024, 1, 1));  // cleared by the binding
  // Binding to a rundown must drop a file link left from before.
  fx_.links->State().Playlist(1).NewsLinkFile = QStringLiteral("/tmp/file.txt");
  const auto result = fx_.links->BindNewsLinkRundown(1, 5);
  EXPECT_TRUE(result.bound);
  EXPECT_EQ(result.rundown_name, QStringLiteral("Rundown 5"));
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(1), 5);
  EXPECT_TRUE(fx_.links->State().Playlist(1).NewsLinkFile.isEmpty());
  EXPECT_EQ(fx_.store.Event(1, 1).Id.trimmed(), "CLIPA");
  EXPECT_EQ(fx_.store.Event(1, 2).Id.trimmed(), "CLIPB");
  EXPECT_FALSE(fx_.store.Event(1, 3).in_use());
  EXPECT_TRUE(fx_.links->State().TakeRedrawPending(1));
  // The names are indexed by rundown number: 6 was filled by the fixture, 7 was not.
  EXPECT_EQ(fx_.links->NewsLinkRundownNames(1)[6], "Rundown 6");
  EXPECT_TRUE(fx_.links->NewsLinkRundownNames(1)[7].isEmpty());
}

TEST_F(NewsroomLinksTest, BindingNeedsTheOperatorPrivilege) {
  // The fixture's operator sits in slot 1. Without that login the binding is refused, the
  // connection stays 0 and one warning is shown.
  fx_.users.logged_in_user = 0;
  EXPECT_FALSE(fx_.links->BindNewsLinkRundown(1, 5).bound);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(1), 0);
  ASSERT_EQ(fx_.messages.shown.size(), 1u);
  // Messages are recorded as title then text, the reverse of ShowWarning's parameters.
  EXPECT_EQ(fx_.messages.shown[0].first, "Warning!");
}

TEST_F(NewsroomLinksTest, BindingUnbindsOnlyPlaylistsOfTheSameSystem) {
  fx_.Playlist(3).NewsSystem = INews;
  fx_.links->State().BindPlaylist(2, 5, false);
  fx_.links->State().BindPlaylist(3, 5, false);
  fx_.links->State().Playlist(2).NewsLinkFile = QStringLiteral("x");
  fx_.settings.NewsLinkSettings.AllowMultiLink = true;
  fx_.links->BindNewsLinkRundown(1, 5);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(2), 5);
  // With multiple links off, binding playlist 4 takes rundown 5 away from playlists 1 and 2. The
  // number alone does not decide: playlist 3 also holds 5, but on iNews.
  fx_.settings.NewsLinkSettings.AllowMultiLink = false;
  fx_.links->BindNewsLinkRundown(4, 5);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(1), 0);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(2), 0);
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(3), 5);  // an iNews lineup 5 is another thing
  EXPECT_EQ(fx_.links->State().NewsLinkConnection(4), 5);
}

TEST_F(NewsroomLinksTest, KtrxRowsReturnCodeAndPanelChannel) {
  fx_.links->BindNewsLinkRundown(2, 5);
  // Starting from cleared flags, a set flag below can come only from the row change.
  for (KtrxStory& s : R(5).Stories) s.Changed = false;
  fx_.panels.channels[{2, 3}] = 7;
  rundown::RundownEvent& row = fx_.store.Event(2, 1);
  row.Panel = 3;
  row.MediaState = rundown::kMediaValid;
  row.RunState = rundown::kRunOnAir;
  fx_.store.MarkEventChanged(2, 1);  // status return off: KTRX records all the same
  EXPECT_EQ(R(5).Stories[0].StatusCode, 9);
  EXPECT_EQ(R(5).Stories[0].Channel, 7);
  EXPECT_TRUE(R(5).Stories[0].Changed);

  R(5).Stories[0].Changed = false;
  fx_.panels.channels[{2, 3}] = 8;  // a new channel alone marks the story
  fx_.store.MarkEventChanged(2, 1);
  EXPECT_TRUE(R(5).Stories[0].Changed);

  R(5).Stories[0].Changed = false;
  // A 15-character key no longer matches story A, so the row must not write to it. The full key is
  // then put back with NewsLink at 0, which shows that both are needed.
  row.StoryKey.chop(1);
  fx_.store.MarkEventChanged(2, 1);
  EXPECT_FALSE(R(5).Stories[0].Changed);
  row.StoryKey = K16("A");
  row.NewsLink = 0;
  fx_.store.MarkEventChanged(2, 1);
  EXPECT_FALSE(R(5).Stories[0].Changed);
}

TEST_F(NewsroomLinksTest, SwitchingRundownSendsTheOldClientOneReset) {
  ASSERT_TRUE(fx_.Listen());
  testing_peers::NewsroomClient client;
  ASSERT_TRUE(client.Connect(fx_.KtrxPort()));
  ASSERT_TRUE(
      testing_peers::WaitUntil([&] { return fx_.links->KtrxSide().Sockets().IsConnected(5); }));
  // The accept emptied rundown 5; give it two stories again.
  R(5).Name = QStringLiteral("Live");
  // Two stories give a reset body of 36 bytes: 18 for each, a 16-character ID and two zero bytes.
  R(5).Stories = {Ktrx("A", "CLIPA", "Alpha"), Ktrx("B", "CLIPB", "Beta")};
  R(5).StoryOrder = K16("A") + K16("B");
  fx_.Playlist(1).StatusReturn = true;
  fx_.links->BindNewsLinkRundown(1, 5);
  // Drops what the first binding sent, so that the bytes read next come from the switch to rundown
  // 6.
  client.ClearReceived();
  fx_.links->BindNewsLinkRundown(1, 6);
  const QByteArray reset = client.Take(40 + 36);
  ASSERT_EQ(reset.size(), 76);
  // The explicit length 8 is needed because the literal begins with a NUL. 0x24 is 36, the size of
  // the part after the first 40 bytes.
  EXPECT_EQ(reset.left(8), QByteArray("\0\x24\0\0\0\0\x01\x86", 8));
  EXPECT_EQ(reset.mid(40, 18), K16("A").toLatin1() + QByteArray(2, '\0'));
  EXPECT_FALSE(client.WaitForBytes(1, 30));
}

TEST_F(NewsroomLinksTest, PollBuildsOnlyWhenTheBoundRundownChanged) {
  fx_.links->BindNewsLinkRundown(3, 6);
  // The binding has already built the list, so the first poll finds nothing new.
  EXPECT_FALSE(fx_.links->BuildStoriesIfLinkChanged(3));
  R(6).Changed.fill(true);
  R(6).LoadEnded.fill(true);
  EXPECT_TRUE(fx_.links->BuildStoriesIfLinkChanged(3));
  EXPECT_FALSE(R(6).Changed[3]);
  EXPECT_EQ(Ids(fx_.links->StoryList()).size(), 2);
  EXPECT_TRUE(fx_.links->TakeKtrxLoadEnded(3));
  // Taking the flag also clears it, so a second take reports false.
  EXPECT_FALSE(fx_.links->TakeKtrxLoadEnded(3));
  // A MOS playlist follows nothing until bound, not even running order 0.
  fx_.Playlist(4).NewsSystem = Mos;
  fx_.links->MosSide().Store().AddMosRunningOrder("RO", "Slug");
  fx_.links->MosSide().Store().Entry(0)->Changed.fill(true);
  // Running order 0 is a real one, while 0 is also the connection number of an unbound playlist.
  // The number cannot tell the two apart, so a changed order 0 must not trigger a build before the
  // binding.
  EXPECT_FALSE(fx_.links->FollowsLinkRundown(4));
  EXPECT_FALSE(fx_.links->BuildStoriesIfLinkChanged(4));
  EXPECT_EQ(fx_.links->NewsLinkRundownNames(4)[0], "Slug");
  EXPECT_TRUE(fx_.links->BindNewsLinkRundown(4, 0).bound);
  EXPECT_TRUE(fx_.links->FollowsLinkRundown(4));
}

}  // namespace
}  // namespace newsroom
