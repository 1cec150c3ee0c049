/*
 * Tests the path of an ID check from both ends: the bytes a request puts on the link, and what the
 * answer does to rundown rows and shot box entries. The first group calls free routines on a bare
 * IdStatusRecord; the ApplyTest and RequestTest cases share the fixture's rows, settings, redraw
 * flags and recording link. Apply tests fill in an answer by hand and pass it to IdValidation, so
 * no request has to go out first. Request tests run rounds over the lists and compare the recorded
 * datagrams. Row() replaces the whole row, so a test sets other fields only after calling it.
 */
#include "console/rundown/id_validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/rundown/id_validation_test_support.h"

namespace rundown {
namespace {

// The tests keep NUL and blank fill apart on purpose: short IDs are filled to 8 with NULs, row IDs
// to 32 with blanks, and a comparison that mixed them up would fail.
const QChar kNul(u'\0');

// fromHex skips characters that are not hex digits, so a mistyped string gives fewer bytes rather
// than an error.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// An ID-information reply's data (after DF 5F) with the fields this part reads.
QByteArray IdInfoData(int length_frames, const QByteArray& kill_date, const QByteArray& description,
                      const QByteArray& agency) {
  // Bytes not set below stay blank, which supplies the padding of the text fields: the description
  // runs from 47 to 71 and the agency from 73 to the last byte, 87.
  QByteArray data(88, ' ');
  data.replace(0, 8, "CLIP0001");
  data.replace(12, 4, Hex("12345600"));  // start 00:56:34;12 as BCD frames, s, m, h
  // The length is a 24-bit count, low byte first: 1800 frames is 0x000708 and goes out as 08 07
  // 00.
  data[16] = static_cast<char>(length_frames & 0xFF);
  data[17] = static_cast<char>((length_frames >> 8) & 0xFF);
  data[18] = static_cast<char>((length_frames >> 16) & 0xFF);
  data.replace(42, 2, kill_date);
  // Replacing as many bytes as the text has keeps the data at 88 bytes, so a short description
  // does not shift the agency.
  data.replace(47, description.size(), description);
  data.replace(73, agency.size(), agency);
  return data;
}

// Packs a date into two bytes. The first holds the year since 1900 in seven bits, with the month's
// lowest bit on top; the second holds the rest of the month in three bits and the day above it. 15
// December 2026 gives 126 + 0 and 6 + 120, so 7E 7E; 1 January 2000 gives 100 + 128 and 0 + 8, so
// E4 08. The year must lie in 1900..2027 to fit.
QByteArray Packed(const QDate& date) {
  const int year = date.year() - 1900;
  return QByteArray(1, static_cast<char>(year + 128 * (date.month() % 2))) +
         QByteArray(1, static_cast<char>(date.month() / 2 + 8 * date.day()));
}

// The NULs after the ID must go before the blanks are added, or the result would not equal a row's
// blank-padded ID. The segment is reset to 0 as well.
TEST(IdStatusRoutines, NormalizeReplyIdPadsTheStrippedIdTo32Blanks) {
  IdStatusRecord record;
  record.Id = QStringLiteral("AB") + QString(3, kNul);
  record.Segment = 4;
  NormalizeReplyId(record);
  EXPECT_EQ(record.Id, QStringLiteral("AB") + QString(30, u' '));
  EXPECT_EQ(record.Segment, 0);
}

TEST(IdStatusRoutines, ParseIdInfoReplyReadsItsBytePositions) {
  IdValidationFixture f;
  IdStatusRecord record;
  // The clock stands at 16 December 2026, so a kill date of the 15th has passed. TimeBytes runs
  // frames, seconds, minutes, hours; 75 frames at 25 per second make 3 seconds, hence {0, 3, 0,
  // 0}.
  ParseIdInfoReply(IdInfoData(75, Packed(QDate(2026, 12, 15)), "Fire downtown", "NEWS"), record,
                   /*is_pal=*/true, f.clock);
  EXPECT_EQ(record.StartTime, (TimeBytes{12, 34, 56, 0}));
  EXPECT_EQ(record.Duration, (TimeBytes{0, 3, 0, 0}));
  EXPECT_EQ(record.KillDatePassed, kSet);
  EXPECT_EQ(record.Description, QStringLiteral("Fire downtown            "));  // 25, as sent
  EXPECT_EQ(record.Agency, QStringLiteral("NEWS           "));

  // 30 frames per second counts the length in drop-frame labels.
  ParseIdInfoReply(IdInfoData(1800, Packed(QDate(2026, 12, 16)), "", ""), record, false, f.clock);
  // Drop-frame counting skips labels 00 and 01 at the start of minute 1, so frame 1800 is labelled
  // 00:01:00;02.
  EXPECT_EQ(record.Duration, (TimeBytes{2, 0, 1, 0}));
  EXPECT_EQ(record.KillDatePassed, kClear);  // today is not before today

  // A datagram cut short leaves the missing fields empty rather than failing.
  IdStatusRecord short_record;
  // Fifty bytes keep the length at 16, the kill date at 42 and three bytes of the description at
  // 47..49. The description is therefore "Cut" without its padding, and the agency at 73 is empty.
  ParseIdInfoReply(IdInfoData(75, Packed(QDate(2000, 1, 1)), "Cut", "").left(50), short_record,
                   true, f.clock);
  EXPECT_EQ(short_record.Description, QStringLiteral("Cut"));
  EXPECT_EQ(short_record.Agency, QString());
  EXPECT_EQ(short_record.KillDatePassed, kSet);
  // The record still holds 3 seconds and a passed kill date from the call before, so this also
  // shows that an empty reply overwrites old values instead of leaving them.
  ParseIdInfoReply(QByteArray(), short_record, true, f.clock);
  EXPECT_EQ(short_record.Duration, TimeBytes{});
  EXPECT_EQ(short_record.KillDatePassed, kClear);
}

TEST(IdStatusRoutines, ShortClipsUnderThreeSecondsAreNotReady) {
  IdValidationFixture f;
  struct Case {
    int frames;
    std::uint8_t status;
    std::uint8_t expected;
  };
  // The limit is exact: 74 frames is 2 seconds and 24 frames, 75 is 3 seconds. Only status 3 is
  // turned into 7; a status of 2 stays. 90000 frames is 01:00:00:00, whose seconds field is 0, so
  // the check has to take minutes and hours into account.
  for (const Case& c :
       {Case{74, 3, 7}, Case{75, 3, 3}, Case{0, 3, 7}, Case{74, 2, 2}, Case{90000, 3, 3}}) {
    IdStatusRecord record;
    record.Status = c.status;
    ParseIdInfoReply(IdInfoData(c.frames, QByteArray(2, 0), "", ""), record, true, f.clock);
    CheckShortClipStatus(record);
    EXPECT_EQ(record.Status, c.expected) << c.frames;
  }
}

TEST(IdStatusRoutines, CifsClipsWithTheStateBitAreNotReady) {
  struct Case {
    QString storage;
    QString flags;
    std::uint8_t expected;
  };
  // Both conditions must hold: the storage text ends in upper-case CIFS, with a trailing line
  // break ignored, and the flags contain bit 0x04. 0x0C has that bit beside another one, 0x03
  // lacks it, and an empty flags string counts as not set.
  const Case cases[] = {
      {"vol2 CIFS", QString(QChar(0x04)), 7},
      {"vol2 CIFS\r\n", QString(QChar(0x0C)), 7},
      {"vol2 cifs", QString(QChar(0x04)), 3},
      {"vol2 CIFS", QString(QChar(0x03)), 3},
      {"vol2 CIFS", QString(), 3},
      {"IFS", QString(QChar(0x04)), 3},
  };
  for (const Case& c : cases) {
    IdStatusRecord record;
    record.Status = 3;
    record.StorageText = c.storage;
    record.StateFlags = c.flags;
    CheckCifsClipStatus(record);
    EXPECT_EQ(record.Status, c.expected) << c.storage.toStdString();
  }
}

// --- apply routines ---

class ApplyTest : public ::testing::Test, public IdValidationFixture {
 protected:
  // The values differ from field to field, so a detail copied into the wrong place shows up. Entry
  // 0 of Udf stays empty; the texts u1 to u4 sit at their own index.
  IdStatusRecord Answer(const QString& id, std::uint8_t status, std::uint8_t segment = 0) {
    IdStatusRecord r;
    r.Pending = kSet;
    r.Id = FixedText(id, kIdWidth);
    r.Segment = segment;
    r.Status = status;
    r.ShortId = QStringLiteral("CLIP") + QString(4, kNul);
    r.Description = QStringLiteral("Fire downtown");
    r.Agency = QStringLiteral("NEWS");
    r.Udf = {QString(), "u1", "u2", "u3", "u4"};
    r.Id2 = QStringLiteral("CLIP-B");
    r.StartTime = {1, 2, 3, 4};
    r.Duration = {5, 6, 7, 0};
    r.KillDatePassed = kSet;
    return r;
  }
};

// One missing-clip answer is applied to all rows at once. A match needs the whole ID, letter case
// included, and the segment; breaks, memos and rows marked valid unchecked keep their state even
// when both agree.
TEST_F(ApplyTest, AnAnswerReachesExactlyTheRowsWithItsIdAndSegment) {
  struct Case {
    const char* what;
    int list;
    int row;
    QString id;
    std::uint8_t state;
    std::uint8_t segment;
    std::uint8_t type;
    std::uint8_t expected;
  };
  const QString id = QStringLiteral("NEWS1");
  const Case cases[] = {
      {"match", 1, 3, id, 0, 0, 0, 2},
      {"other playlist", 4, 1000, id, 3, 0, 32, 2},
      {"other segment", 1, 4, id, 0, 1, 0, 0},
      {"letter case", 1, 5, "news1", 0, 0, 0, 0},
      {"trailing character", 1, 6, "NEWS1 X", 0, 0, 0, 0},
      {"valid unchecked", 2, 7, id, 5, 0, 0, 5},
      {"not valid", 2, 8, id, 4, 0, 0, 2},
      {"break", 3, 9, id, 0, 0, kTypeBreak, 0},
      {"memo", 3, 10, id, 0, 0, kTypeMemo, 0},
  };
  // Row() makes a server row, so the type under test is written over it afterwards.
  for (const Case& c : cases) Row(c.list, c.row, c.id, c.state, c.segment).Type = c.type;
  rows.Event(2, 11) = EmptyRundownEvent();  // not in use
  IdStatusRecord answer = Answer(id, kMediaMissing2);
  validation.ApplyIdStatus(answer, kClear);

  for (const Case& c : cases) {
    const RundownEvent& e = rows.Event(c.list, c.row);
    EXPECT_EQ(e.MediaState, c.expected) << c.what;
    // This works as a test for "touched" because each row the answer reaches starts in a state
    // other than 2.
    const bool changed = c.expected != c.state;
    EXPECT_EQ(e.ServerId == QStringLiteral("CLIP") + QString(4, kNul), changed) << c.what;
    EXPECT_EQ(e.ClientChanged.all(), changed) << c.what;
  }
  // Index 0 belongs to no list. List 3 holds only the break and the memo, so nothing there changed
  // and its flag stays clear.
  EXPECT_EQ(redraw, (station::ListRedrawFlags{0, kSet, kSet, 0, kSet, 0}));
  EXPECT_EQ(answer.Pending, kClear);
  // A missing clip copies no details.
  EXPECT_EQ(rows.Event(1, 3).Title, FixedText(QString(), kTitleWidth));
}

TEST_F(ApplyTest, FoundClipsCopyTheirDetailsUnlessTheRowIsLocked) {
  RundownEvent& open = Row(1, 1, QStringLiteral("NEWS1"));
  RundownEvent& locked = Row(1, 2, QStringLiteral("NEWS1"));
  locked.Lock = 1;
  // A copy is needed here: locked refers to the row in the store and will show the changes made by
  // the answer.
  const RundownEvent locked_before = locked;
  IdStatusRecord answer = Answer(QStringLiteral("NEWS1"), kMediaValid);
  validation.ApplyIdStatus(answer, kClear);

  EXPECT_EQ(open.MediaState, kMediaValid);
  EXPECT_EQ(open.Title, FixedText(QStringLiteral("Fire downtown"), kTitleWidth));
  EXPECT_EQ(open.Agency, QStringLiteral("NEWS"));
  EXPECT_EQ(open.Udf[1], QStringLiteral("u1"));
  EXPECT_EQ(open.Udf[4], QStringLiteral("u4"));
  EXPECT_EQ(open.Id2, FixedText(QStringLiteral("CLIP-B"), kIdWidth));
  EXPECT_EQ(open.Som, (TimeBytes{1, 2, 3, 4}));
  EXPECT_EQ(open.Duration, (TimeBytes{5, 6, 7, 0}));
  EXPECT_EQ(open.Expired, 1);

  // The lock protects the details only. State and short ID are still written, since they tell what
  // the server holds and not what the operator typed.
  EXPECT_EQ(locked.MediaState, kMediaValid);
  EXPECT_EQ(locked.ServerId, answer.ShortId);
  EXPECT_EQ(locked.Title, locked_before.Title);
  EXPECT_EQ(locked.Som, locked_before.Som);
  EXPECT_EQ(locked.Expired, locked_before.Expired);

  // Not ready copies the details too; a kill date not passed clears the expiry.
  RundownEvent& short_clip = Row(2, 1, QStringLiteral("NEWS2"));
  // Set beforehand so that the 0 expected below proves the answer cleared it.
  short_clip.Expired = 1;
  IdStatusRecord not_ready = Answer(QStringLiteral("NEWS2"), kMediaNotReady);
  not_ready.KillDatePassed = kClear;
  validation.ApplyIdStatus(not_ready, kClear);
  EXPECT_EQ(short_clip.MediaState, kMediaNotReady);
  EXPECT_EQ(short_clip.Expired, 0);
  EXPECT_EQ(short_clip.Agency, QStringLiteral("NEWS"));
}

TEST_F(ApplyTest, ALoadedClipAlsoFixesSecondDevicesAndRowsThatLostTheirShortId) {
  const QString short_id = QStringLiteral("CLIP") + QString(4, kNul);
  RundownEvent& second = Row(1, 1, QStringLiteral("MAIN"), kMediaValid);
  second.Id2 = FixedText(QStringLiteral("NEWS1"), kIdWidth);
  RundownEvent& second_unchecked = Row(1, 2, QStringLiteral("MAIN"), kMediaValid);
  second_unchecked.Id2 = FixedText(QStringLiteral("NEWS1"), kIdWidth);
  second_unchecked.MediaState2 = kMediaValidUnchecked;
  RundownEvent& lost = Row(1, 3, QStringLiteral("OLD"), kMediaValid);
  // This row asks for another ID but carries the short ID that the answer now gives to NEWS1, so
  // its own clip can no longer be the one stored under that name.
  lost.ServerId = short_id;

  IdStatusRecord answer = Answer(QStringLiteral("NEWS1"), kMediaValid);
  validation.ApplyIdStatus(answer, kClear);  // not a loaded clip: none of this happens
  EXPECT_EQ(second.MediaState2, 0);
  EXPECT_EQ(lost.MediaState, kMediaValid);

  // The same answer is used again although the first call cleared its Pending flag: applying does
  // not depend on that flag.
  validation.ApplyIdStatus(answer, kSet);
  EXPECT_EQ(second.MediaState2, kMediaValid);
  EXPECT_EQ(second.ServerId2, short_id);
  EXPECT_EQ(second_unchecked.MediaState2, kMediaValidUnchecked);
  EXPECT_EQ(lost.MediaState, kMediaValid);  // only in extended server mode

  // The fixture hands the mode over as a callback, so changing the variable takes effect at the
  // next call. The row then becomes missing and its short ID is blanked.
  extended_mode = true;
  validation.ApplyIdStatus(answer, kSet);
  EXPECT_EQ(lost.MediaState, kMediaMissing2);
  EXPECT_EQ(lost.ServerId, QString(8, u' '));
}

// An entry is matched by ExtendedId, while Id receives the server's short ID. The unused entry has
// the same ExtendedId and must stay untouched, which also keeps list 3 from being redrawn.
TEST_F(ApplyTest, ShotBoxEntriesTakeTheAnswerByTheirExtendedId) {
  ShotBoxIdEntry& entry = shot_box.lists[2][7];
  entry.InUse = kSet;
  entry.ExtendedId = FixedText(QStringLiteral("NEWS1"), kIdWidth);
  ShotBoxIdEntry& unused = shot_box.lists[3][0];
  unused.ExtendedId = entry.ExtendedId;
  IdStatusRecord answer = Answer(QStringLiteral("NEWS1"), kMediaValid);
  validation.ApplyIdStatus(answer, kClear);
  EXPECT_EQ(entry.MediaState, kMediaValid);
  EXPECT_EQ(entry.Id, answer.ShortId);
  EXPECT_EQ(entry.Description, QStringLiteral("Fire downtown"));
  // The entry keeps its duration as text with hours first, so {5, 6, 7, 0} is turned round to
  // 00:07:06:05.
  EXPECT_EQ(entry.Duration, QStringLiteral("00:07:06:05"));
  EXPECT_EQ(unused.MediaState, 0);
  EXPECT_EQ(redraw[2], kSet);
  EXPECT_EQ(redraw[3], 0);
}

// A row's panel selects a channel, and that channel's ProtectChannel is the partner. Panel 1 leads
// to channel 2 and partner 5, panel 2 to channel 3 and partner 6, so an answer from channel 5
// concerns panel 1 alone.
TEST_F(ApplyTest, ASecondIdAnswerCountsOnlyFromThePanelsPartnerChannel) {
  settings.PlaylistSettings[1].FirstZyrk = 2;   // panel A on channel 2
  settings.PlaylistSettings[1].SecondZyrk = 3;  // panel B on channel 3
  settings.ServerChannelSettings[2].ProtectChannel = 5;
  settings.ServerChannelSettings[3].ProtectChannel = 6;
  RundownEvent& on_a = Row(1, 1, QStringLiteral("NEWS1"), kMediaValid);
  on_a.Panel = 1;
  RundownEvent& on_b = Row(1, 2, QStringLiteral("NEWS1"), kMediaValid);
  on_b.Panel = 2;
  // Its panel and ID fit, but a primary state of valid unchecked keeps the second state from being
  // written.
  RundownEvent& primary_unchecked = Row(1, 3, QStringLiteral("NEWS1"), kMediaValidUnchecked);
  primary_unchecked.Panel = 1;
  RundownEvent& not_valid = Row(1, 4, QStringLiteral("NEWS1"), kMediaValid);
  not_valid.Panel = 1;
  // A second state that is already not valid is kept as well.
  not_valid.MediaState2 = kMediaNotValid;

  IdStatusRecord answer = Answer(QStringLiteral("NEWS1"), kMediaMissing);
  validation.ApplySecondIdStatus(5, answer);
  EXPECT_EQ(on_a.MediaState2, kMediaMissing);
  EXPECT_EQ(on_a.ServerId2, answer.ShortId);
  EXPECT_EQ(on_a.Title, FixedText(QString(), kTitleWidth));  // no details
  EXPECT_EQ(on_b.MediaState2, 0);
  EXPECT_EQ(primary_unchecked.MediaState2, 0);
  EXPECT_EQ(not_valid.MediaState2, kMediaNotValid);
  EXPECT_EQ(answer.Pending, kClear);
}

// The name is filled to eight with NULs and compared with the stored short IDs, so "GONE" followed
// by blanks does not match. The two devices are judged separately: second_only keeps its primary
// state of not valid while its second state becomes missing.
TEST_F(ApplyTest, MarkingByNameReachesBothDevicesAndTheShotBox) {
  const QString short_id = QStringLiteral("GONE") + QString(4, kNul);
  RundownEvent& primary = Row(1, 1, QStringLiteral("A"), kMediaValid);
  primary.ServerId = short_id;
  RundownEvent& both = Row(2, 1, QStringLiteral("B"), kMediaValid);
  both.ServerId = short_id;
  both.ServerId2 = short_id;
  both.MediaState2 = kMediaValid;
  RundownEvent& second_only = Row(2, 2, QStringLiteral("C"), kMediaNotValid);
  second_only.ServerId = short_id;
  second_only.ServerId2 = short_id;
  second_only.MediaState2 = kMediaNotReady;
  RundownEvent& unchecked = Row(3, 1, QStringLiteral("D"), kMediaValidUnchecked);
  unchecked.ServerId = short_id;
  RundownEvent& padded_differently = Row(3, 2, QStringLiteral("E"), kMediaValid);
  padded_differently.ServerId = QStringLiteral("GONE    ");
  ShotBoxIdEntry& entry = shot_box.lists[5][0];
  entry.InUse = kSet;
  entry.Id = short_id;
  entry.MediaState = kMediaValid;

  validation.MarkIdMissing(QStringLiteral("GONE"));

  EXPECT_EQ(primary.MediaState, kMediaMissing2);
  EXPECT_EQ(both.MediaState, kMediaMissing2);
  EXPECT_EQ(both.MediaState2, kMediaMissing2);
  EXPECT_EQ(second_only.MediaState, kMediaNotValid);
  EXPECT_EQ(second_only.MediaState2, kMediaMissing2);
  EXPECT_EQ(unchecked.MediaState, kMediaValidUnchecked);
  EXPECT_EQ(padded_differently.MediaState, kMediaValid);
  EXPECT_EQ(entry.MediaState, kMediaMissing2);
  EXPECT_EQ(entry.Description, QStringLiteral("---MISSING---"));
  // Flag 5 comes from the shot box entry alone. List 3 stays clear because neither of its rows
  // changed.
  EXPECT_EQ(redraw, (station::ListRedrawFlags{0, kSet, kSet, 0, 0, kSet}));
}

// --- choosing and sending requests ---

class RequestTest : public ::testing::Test, public IdValidationFixture {
 protected:
  using R = Request;
  void SetUp() override { link.SetCurrentChannel(1); }
  // One ValidateNextListId per list, as a tick does, after any earlier request was answered.
  std::vector<Request> Round() {
    // Clearing the flag stands in for an answer; while it is set, no list sends anything. The
    // rows' states are not touched, so a test marks a row itself when the next round should move
    // on.
    validation.PendingIdRequest().Pending = kClear;
    for (int list = 1; list <= 5; ++list) validation.ValidateNextListId(list);
    return TakeRequests();
  }
};

// Lists are taken in order, and rows in order within each list: ABC, then DEF past the break in
// row 5, then GHI from list 2.
TEST_F(RequestTest, OneRequestPerRoundInRowOrderPaddedToEightWithNuls) {
  Row(1, 3, QStringLiteral("ABC"));
  Row(1, 7, QStringLiteral("DEF"), kMediaUnknown, 2);
  Row(1, 5, QStringLiteral("BRK")).Type = kTypeBreak;
  Row(2, 1, QStringLiteral("GHI"));
  const QString host = QStringLiteral("10.0.0.1");
  EXPECT_EQ(Round(), (std::vector<R>{{host, 20, Hex("a818") + "ABC" + QByteArray(5, 0)}}));
  EXPECT_EQ(validation.PendingIdRequest().Pending, kSet);
  EXPECT_EQ(validation.PendingIdRequest().Id, FixedText(QStringLiteral("ABC"), kIdWidth));
  EXPECT_EQ(validation.PendingIdRequest().ShortId, QStringLiteral("ABC") + QString(5, kNul));
  // While it is outstanding nothing else leaves.
  validation.ValidateNextListId(2);
  EXPECT_TRUE(TakeRequests().empty());

  rows.Event(1, 3).MediaState = kMediaValid;
  const auto second = Round();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].command, Hex("a818") + "DEF" + QByteArray(5, 0));
  // The segment is not part of the command bytes, so the pending record has to keep it for
  // matching the answer to its rows.
  EXPECT_EQ(validation.PendingIdRequest().Segment, 2);
  rows.Event(1, 7).MediaState = kMediaValid;
  EXPECT_EQ(Round()[0].command, Hex("a818") + "GHI" + QByteArray(5, 0));
}

// In this mode the ID is sent unpadded behind a length byte: 14 hex is 20, the number of letters.
TEST_F(RequestTest, LongIdsGoOutWithTheirLength) {
  long_id_mode = true;
  Row(1, 0, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(Round(), (std::vector<R>{{"10.0.0.1", 20, Hex("cfc414") + "ABCDEFGHIJKLMNOPQRST"}}));
}

// Cutting "-CC" from an ID that is nothing else leaves an empty one, which is marked missing
// without asking the server. That does not occupy the pending request, so list 3 can still send in
// the same round.
TEST_F(RequestTest, ClipSyncCutsTheConjoinSuffixAndEmptyIdsAreMissingAtOnce) {
  settings.ClipSyncEnabled = true;
  settings.ClipConjoinSuffix = QStringLiteral("-CC");
  RundownEvent& suffix_only = Row(1, 1, QStringLiteral("-CC"));
  RundownEvent& empty = Row(2, 1, QString());
  RundownEvent& synced = Row(3, 1, QStringLiteral("NEWS1-CC"));
  // Each empty ID is marked by its own list; the third list then sends.
  EXPECT_EQ(Round(), (std::vector<R>{{"10.0.0.1", 20, Hex("a818") + "NEWS1" + QByteArray(3, 0)}}));
  EXPECT_EQ(suffix_only.Id, QString(kIdWidth, u' '));
  EXPECT_EQ(suffix_only.MediaState, kMediaMissing2);
  EXPECT_TRUE(suffix_only.ClientChanged.all());
  EXPECT_EQ(empty.MediaState, kMediaMissing2);
  EXPECT_EQ(synced.Id, FixedText(QStringLiteral("NEWS1"), kIdWidth));
  EXPECT_EQ(validation.PendingIdRequest().Id, synced.Id);
  EXPECT_EQ(redraw[1], kSet);
  EXPECT_EQ(redraw[2], kSet);
}

// An empty suffix ends every ID: each is taken as synced, and its row keeps the ID as asked for.
TEST_F(RequestTest, WithAnEmptySuffixEveryIdIsRewrittenAsAskedFor) {
  settings.ClipSyncEnabled = true;
  settings.ClipConjoinSuffix.clear();
  RundownEvent& row = Row(1, 1, QString());
  // Filled with NULs instead of the usual blanks, so that the rewriting of the row's ID can be
  // seen.
  row.Id = QStringLiteral("NEWS1") + QString(kIdWidth - 5, kNul);
  EXPECT_EQ(Round(), (std::vector<R>{{"10.0.0.1", 20, Hex("a818") + "NEWS1" + QByteArray(3, 0)}}));
  EXPECT_EQ(row.Id, FixedText(QStringLiteral("NEWS1"), kIdWidth));
  EXPECT_EQ(validation.PendingIdRequest().Id, row.Id);
}

TEST_F(RequestTest, SecondIdsGoToAnOnLinePartnerOnly) {
  settings.PlaylistSettings[1].FirstZyrk = 2;
  settings.ServerChannelSettings[2].ProtectChannel = 5;
  RundownEvent& row = Row(1, 1, QStringLiteral("MAIN"), kMediaValid);
  row.Panel = 1;
  row.Id2 = FixedText(QStringLiteral("MAIN-B"), kIdWidth);
  Row(1, 2, QStringLiteral("NEXT"));
  // Partner off line: the row is passed over for the next one.
  EXPECT_EQ(Round()[0].command, Hex("a818") + "NEXT" + QByteArray(4, 0));
  rows.Event(1, 2).MediaState = kMediaValid;

  // The link counts as on line at -1. The request now goes to channel 5, recognisable by its own
  // address, and carries tag 21 where first IDs carry 20.
  link.Link(5).Online = -1;
  EXPECT_EQ(Round(), (std::vector<R>{{"10.0.0.5", 21, Hex("a818") + "MAIN" + QByteArray(4, 0)}}));
  // Without clip sync the command asks for MAIN, yet the pending record also keeps the row's
  // second ID.
  EXPECT_EQ(validation.PendingIdRequest().Id2, row.Id2);

  settings.ClipSyncEnabled = true;  // then the second device holds the row's second ID
  EXPECT_EQ(Round()[0].command, Hex("a818") + "MAIN-B" + QByteArray(2, 0));
  // A blank second ID is settled like a blank first one: the state becomes missing at once and
  // nothing is sent.
  row.Id2 = QString(kIdWidth, u' ');
  EXPECT_TRUE(Round().empty());
  EXPECT_EQ(row.MediaState2, kMediaMissing2);
}

// One call deals with one entry, so the blank entry uses up the first round and SB1 is sent in the
// second. An ExtendedId of NULs counts as empty.
TEST_F(RequestTest, ShotBoxListFiveIsAskedAfterThePlaylists) {
  ShotBoxIdEntry& blank = shot_box.lists[5][0];
  blank.InUse = kSet;
  blank.ExtendedId = QString(4, kNul);
  ShotBoxIdEntry& entry = shot_box.lists[5][1];
  entry.InUse = kSet;
  entry.ExtendedId = QStringLiteral("SB1") + QString(5, u' ');
  shot_box.lists[4][0] = entry;  // other lists are not asked about
  EXPECT_TRUE(Round().empty());
  EXPECT_EQ(blank.MediaState, kMediaMissing2);
  EXPECT_EQ(Round(), (std::vector<R>{{"10.0.0.1", 20, Hex("a818") + "SB1" + QByteArray(5, 0)}}));
  EXPECT_EQ(validation.PendingIdRequest().Id, entry.ExtendedId);  // as stored
}

}  // namespace
}  // namespace rundown
