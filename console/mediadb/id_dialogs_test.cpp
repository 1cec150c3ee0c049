/*
 * Checks the dialog steps against a rig of fake services, comparing the exact commands, the
 * pending records and the messages shown. A sent command is written as channel, "t" with the tag,
 * the bytes in hex and, after a bar, the text; a leading P marks the partner side. TakeSent hands
 * over the commands and empties the list, so each later check sees only what followed. Boxes stay
 * open until a test answers them, which lets the rename tests look at the state before and after
 * the answer.
 */
#include "console/mediadb/id_dialogs.h"

#include <gtest/gtest.h>

#include "console/mediadb/id_dialog_test_support.h"

namespace mediadb {
namespace {

using station::BoxAnswer;
using test_support::Hex8;
using test_support::IdDialogRig;
using Sent = std::vector<std::string>;

// Spelled out in bytes rather than taken from UnicodePreamble(), so a change to that function
// shows up here.
const std::string kPreamble = "C8 B1 00 00 00 02 00 00 00 02";

// --- Load ID ----------------------------------------------------------------------------------

TEST(LoadIdOk, SendsTheLoadInEveryIdMode) {
  struct Case {
    const char* name;
    // Above 0 it is the ID length given to the rig: 20 stands for plain long IDs and 40 for
    // extended ones.
    int long_length;  // 0: short IDs
    bool unicode;
    const char* typed;
    Sent sent;
  };
  // The length byte counts the trailing blank: "Evening news " has 13 characters, hence 0D. In the
  // unicode row the partner side gets its preamble although no partner load follows.
  const Case cases[] = {
      {"short id padded", 0, false, "ABC", {"3 t5 A8 18 " + Hex8("ABC")}},
      {"short id cut to 8", 0, false, "ABCDEFGHIJ", {"3 t5 A8 18 " + Hex8("ABCDEFGH")}},
      {"long id keeps its trailing blank",
       20,
       false,
       "Evening news ",
       {"3 t5 CF C4 0D | Evening news "}},
      {"long id in unicode mode",
       20,
       true,
       "Evening",
       {"3 t0 " + kPreamble, "P3 t0 " + kPreamble, "3 t5 CF C4 07 | Evening"}},
      {"extended ids", 40, false, "Evening", {"3 t5 CF C4 07 | Evening"}},
  };
  for (const Case& c : cases) {
    // A new rig for each row keeps modes and sent commands from leaking into the next.
    IdDialogRig rig;
    if (c.long_length > 0) rig.LongIds(c.long_length, c.unicode);
    EXPECT_TRUE(LoadIdOk(rig.services, 3, QString::fromUtf8(c.typed))) << c.name;
    EXPECT_EQ(rig.commands.TakeSent(), c.sent) << c.name;
  }
}

TEST(LoadIdOk, PartnerLoadsAtOnceOrAfterTheConfirmationOrNotAtAll) {
  {
    IdDialogRig rig;
    // Channel 3 gets channel 4 as its partner; the partner load still shows as P3, because it is
    // addressed through the own channel.
    rig.settings.ServerChannelSettings[3].ProtectChannel = 4;
    LoadIdOk(rig.services, 3, QStringLiteral("NEWS1"));
    EXPECT_EQ(rig.commands.TakeSent(),
              (Sent{"3 t5 A8 18 " + Hex8("NEWS1"), "P3 t5 A8 18 " + Hex8("NEWS1")}));
    // The partner's entry holds the padded form, 8 characters with nulls, and not the text as
    // typed.
    EXPECT_EQ(rig.flows.loads.pending_load_id[4], QStringLiteral("NEWS1").leftJustified(8, u'\0'));
    EXPECT_EQ(rig.flows.loads.pending_pair_channel, 0);
  }
  {
    IdDialogRig rig;
    rig.settings.ServerChannelSettings[3].ProtectChannel = 4;
    rig.settings.ClipSyncEnabled = true;
    LoadIdOk(rig.services, 3, QStringLiteral("NEWS1"));
    // With clip sync on, just the own load goes out and the partner's number is left in
    // pending_pair_channel.
    EXPECT_EQ(rig.commands.TakeSent(), (Sent{"3 t5 A8 18 " + Hex8("NEWS1")}));
    EXPECT_EQ(rig.flows.loads.pending_pair_channel, 4);
  }
  {
    IdDialogRig rig;
    rig.settings.ServerChannelSettings[3].ProtectChannel = 4;
    rig.settings.ServerChannelSettings[4].KeyLock = true;
    // Clip sync is on as well, to show that the lock wins: no partner load and no pending pair.
    rig.settings.ClipSyncEnabled = true;
    LoadIdOk(rig.services, 3, QStringLiteral("NEWS1"));
    EXPECT_EQ(rig.commands.TakeSent().size(), 1u);
    EXPECT_EQ(rig.flows.loads.pending_pair_channel, 0);
  }
}

TEST(LoadIdOk, RefusalsSendNothing) {
  IdDialogRig blank;
  EXPECT_FALSE(LoadIdOk(blank.services, 1, QStringLiteral("   ")));
  EXPECT_EQ(blank.dialogs.shown, (std::vector<std::string>{"Please enter a valid ID!"}));
  EXPECT_TRUE(blank.commands.sent.empty());

  IdDialogRig nobody;
  nobody.SetLevel(0);
  EXPECT_FALSE(LoadIdOk(nobody.services, 1, QStringLiteral("NEWS1")));
  // A missing privilege is reported through `messages`, whereas the blank ID above comes up in
  // `dialogs`.
  EXPECT_EQ(nobody.messages.shown.size(), 1u);
  EXPECT_TRUE(nobody.commands.sent.empty());
}

// --- Add ID -----------------------------------------------------------------------------------

AddIdEntry Entry(const char* id, const char* duration) {
  // Description and second user field carry outer blanks on purpose, so the record shows whether
  // they were trimmed.
  AddIdEntry e;
  e.id = QString::fromUtf8(id);
  e.duration = QString::fromUtf8(duration);
  e.description = QStringLiteral(" Fire at the docks ");
  e.agency = QStringLiteral("NEWS");
  e.type = QStringLiteral("VO");
  e.kill_date = QStringLiteral("2026-04-10");
  e.user_fields[2] = QStringLiteral(" second ");
  return e;
}

TEST(AddIdOk, FillsTheRecordAndAsksForTheId) {
  IdDialogRig rig;
  // An empty make_open_ended is allowed; with a duration of one minute it isn't needed either.
  EXPECT_TRUE(AddIdOk(rig.services, 2, Entry("FIRE1", "00:01:00;00"), {}));
  EXPECT_EQ(rig.commands.TakeSent(), (Sent{"2 t3 C8 4A " + Hex8("FIRE1")}));
  EXPECT_EQ(rig.add_id.short_id, QByteArray("FIRE1\0\0\0", 8));
  // Slot 34 is the one for Add ID. It lies past the channels 1 to 32, as do 33 for the information
  // window and 35 for sub-clips.
  EXPECT_EQ(rig.clip_slots[34].RequestedId, rig.add_id.short_id);
  EXPECT_TRUE(rig.add_id.waiting);
  EXPECT_EQ(rig.add_id.channel, 2);
  EXPECT_EQ(rig.add_id.duration, QStringLiteral("00:01:00;00"));
  EXPECT_EQ(rig.add_id.metadata.description, QStringLiteral("Fire at the docks"));
  // Field 2 of the entry arrives at index 1, because the record counts from 0.
  EXPECT_EQ(rig.add_id.metadata.user_fields[1], QStringLiteral("second"));
  EXPECT_EQ(rig.durations, (std::vector<std::string>{"2 00:01:00;00"}));
  // The next opening proposes the next ID of the series.
  EXPECT_EQ(ProposedAddId(rig.services), QStringLiteral("FIRE2"));
}

TEST(AddIdOk, LongIdsGoAsTheirLastThirtyTwoCharacters) {
  IdDialogRig rig;
  rig.LongIds(40, /*unicode=*/true);
  // 2 blanks, 38 x, END and a blank. Without the outer blanks 41 characters remain, and the last
  // 32 are 29 x and END. The length byte 20 is hex for 32.
  const QString typed = QStringLiteral("  ") + QString(38, u'x') + QStringLiteral("END ");
  AddIdEntry e = Entry("", "00:01:00;00");
  e.id = typed;
  AddIdOk(rig.services, 1, e, {});
  const QString sent_id = QString(29, u'x') + QStringLiteral("END");
  EXPECT_EQ(rig.commands.TakeSent(),
            (Sent{"1 t0 " + kPreamble, "1 t3 CF C4 20 | " + sent_id.toStdString()}));
  EXPECT_EQ(rig.add_id.long_id, sent_id);
}

TEST(AddIdOk, DurationChecks) {
  struct Case {
    const char* name;
    bool pal;
    bool loop;
    const char* duration;
    bool sent;
    const char* message;
  };
  // 29 s 29 f at 30 fps is 899 frames, one short of the 900 needed, while 30 s at 25 fps needs
  // just 750. The last two rows sit on either side of the recording limit: 5 x 90000 = 450000
  // frames pass and 450001 don't.
  const Case cases[] = {
      {"loop of 29 s 29 f at 30 fps", false, true, "00:00:29;29", false,
       "Loop recordings must have a duration of 30 seconds or greater. FIRE1"},
      {"loop of 30 s at 30 fps", false, true, "00:00:30;00", true, nullptr},
      {"loop of 30 s at 25 fps", true, true, "00:00:30;00", true, nullptr},
      {"five hours", true, false, "05:00:00;00", true, nullptr},
      {"a frame more", true, false, "05:00:00;01", false, nullptr},
  };
  for (const Case& c : cases) {
    IdDialogRig rig;
    rig.modes.is_pal = c.pal;
    AddIdEntry e = Entry("FIRE1", c.duration);
    e.loop = c.loop;
    EXPECT_EQ(AddIdOk(rig.services, 1, e, {}), c.sent) << c.name;
    EXPECT_EQ(rig.commands.sent.size(), c.sent ? 1u : 0u) << c.name;
    if (!c.sent) {
      ASSERT_EQ(rig.dialogs.shown.size(), 1u) << c.name;
      // A row refused without a message text still has to show exactly one box; its wording is
      // then left unchecked.
      if (c.message) {
        EXPECT_EQ(rig.dialogs.shown[0], c.message) << c.name;
      }
      EXPECT_FALSE(rig.add_id.waiting) << c.name;  // a refusal keeps the old record
    }
  }
}

TEST(AddIdOk, NoDurationRecordsOpenEnded) {
  IdDialogRig rig;
  int clicks = 0;
  // The zero duration calls the dialog's own click once, and the request still goes out in the
  // same OK.
  EXPECT_TRUE(AddIdOk(rig.services, 1, Entry("FIRE1", "00:00:00;00"), [&] { ++clicks; }));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(rig.add_id.open_ended);
  EXPECT_EQ(rig.commands.sent.size(), 1u);
}

TEST(AddIdOk, BlankIdIsRefused) {
  IdDialogRig rig;
  EXPECT_FALSE(AddIdOk(rig.services, 1, Entry("   ", "00:01:00;00"), {}));
  EXPECT_EQ(rig.dialogs.shown, (std::vector<std::string>{"Please enter a valid ID!"}));
  EXPECT_TRUE(rig.commands.sent.empty());
}

// --- ID information ---------------------------------------------------------------------------

class IdInfoOkTest : public ::testing::Test {
 protected:
  // The window opened on NEWS1 and the server's answers filled it.
  void Open(bool extended = false, bool unicode = false) {
    // Without `extended` the rig's modes are left alone, so a test that needs plain long IDs calls
    // LongIds before Open.
    if (extended) rig_.LongIds(40, unicode);
    // Opening empties the flow's shown values, so the server's answers have to be filled in after
    // it.
    OpenIdInformation(rig_.services, QStringLiteral("NEWS1"), QStringLiteral("NEWS1"));
    EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t2 C8 4A " + Hex8("NEWS1")}));
    auto& w = rig_.flows.id_info;
    w.shown_description = QStringLiteral("Fire");
    w.shown_agency = QStringLiteral("NEWS");
    w.shown_type = QStringLiteral("VO");
    w.shown_kill_date = QStringLiteral("2026-04-10");
    w.shown_conjoin = QString();
    w.shown_loop = false;
    // The entry starts equal to what was reported, so each test changes just the fields it is
    // about.
    entry_.id = QStringLiteral("NEWS1");
    entry_.description = QStringLiteral("Fire");
    entry_.agency = QStringLiteral("NEWS");
    entry_.type = QStringLiteral("VO");
    entry_.kill_date = QStringLiteral("2026-04-10");
  }
  // Leaves `asking` unset, which also shows that OK runs without it. The lambdas write to the
  // fixture, so an answer given after Ok() still reaches it.
  void Ok() {
    IdInfoOkEffects e;
    e.close = [this] { closed_ = true; };
    e.restore_id = [this](const QString& id) { restored_ = id; };
    IdInfoOk(rig_.services, entry_, e);
  }

  IdDialogRig rig_;
  IdInfoEntry entry_;
  bool closed_ = false;
  // The ID handed back through restore_id; empty as long as OK hasn't asked for it.
  QString restored_;
};

TEST_F(IdInfoOkTest, OpeningForgetsWhatTheLastIdReported) {
  // Stale values from an earlier ID; left in place, they would be compared with the new entry and
  // turn into false changes.
  rig_.flows.id_info.shown_description = QStringLiteral("another clip");
  rig_.flows.id_info.shown_loop = true;
  OpenIdInformation(rig_.services, QStringLiteral("NEWS1"), QStringLiteral("NEWS1"));
  EXPECT_TRUE(rig_.flows.id_info.shown_description.isEmpty());
  EXPECT_FALSE(rig_.flows.id_info.shown_loop);
  EXPECT_EQ(rig_.clip_slots[33].RequestedId, QByteArray("NEWS1\0\0\0", 8));
}

TEST_F(IdInfoOkTest, NothingChangedSendsNothingAndCloses) {
  Open();
  entry_.kill_date = QStringLiteral("10.04.2026");  // the same day in another form
  Ok();
  EXPECT_TRUE(rig_.commands.sent.empty());
  EXPECT_TRUE(closed_);
  // The window's ID is forgotten in its padded 8-character form, even though nothing was written.
  EXPECT_EQ(rig_.forgotten, (std::vector<std::string>{std::string("NEWS1\0\0\0", 8)}));
}

TEST_F(IdInfoOkTest, OnlyTheChangedFieldsAreWritten) {
  Open();
  entry_.type = QStringLiteral("SOT");
  entry_.kill_date = QStringLiteral("2026-05-01");
  Ok();
  // Starts as 59 zero bytes, so every field not replaced below is expected to be zero. Index 54 is
  // position 55 counted from 1, where type begins.
  MetadataBlock expected;
  expected.block.replace(12, 2, QByteArray("\xFE\x0A", 2));  // 1 May 2026
  expected.block.replace(54, 3, "SOT");
  const std::string flags = " 48 ";  // 8 + 64
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t2 CF 44 " + Hex8("NEWS1") + flags +
                                            expected.block.toHex(' ').toUpper().toStdString()}));
  // The block that was sent is also kept in the flow state: short ID, flags byte and block.
  EXPECT_EQ(rig_.flows.id_info.pending_metadata.size(), 8 + 1 + 59);
}

TEST_F(IdInfoOkTest, ExtendedIdsWriteTheTextsSingly) {
  // Opening itself sends no preamble even in unicode mode, since Open expects the information
  // request alone.
  Open(/*extended=*/true, /*unicode=*/true);
  entry_.description = QStringLiteral("Fire at the docks");
  entry_.agency = QStringLiteral("WIRE");
  entry_.user_fields[2] = QStringLiteral("north");
  Ok();
  // One preamble serves all three texts. The lengths are 17 + 9 = 1A, 4 + 9 = 0D and 5 + 9 = 0E in
  // hex; the codes 0C, 0D and 0F are 12, 13 and 15. No CF 44 block goes out, because type and kill
  // date are unchanged.
  EXPECT_EQ(rig_.commands.TakeSent(),
            (Sent{"1 t0 " + kPreamble, "1 t0 CF CC 1A " + Hex8("NEWS1") + " 0C | Fire at the docks",
                  "1 t0 CF CC 0D " + Hex8("NEWS1") + " 0D | WIRE",
                  "1 t0 CF CC 0E " + Hex8("NEWS1") + " 0F | north"}));
}

TEST_F(IdInfoOkTest, NothingChangedWithExtendedUnicodeIdsSendsThePreambleOnly) {
  Open(/*extended=*/true, /*unicode=*/true);
  Ok();
  // The preamble is sent before the fields are compared, so it goes out even when none of them
  // differs.
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t0 " + kPreamble}));
}

TEST_F(IdInfoOkTest, LoopFlag) {
  Open();
  // Reported as a loop and entered as none, so the flag is switched off; the second half covers
  // the other direction.
  rig_.flows.id_info.shown_loop = true;
  entry_.loop = false;
  Ok();
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t0 CC 84 " + Hex8("NEWS1") + " 01 00 00 00"}));
  // Opening again resets shown_loop to false, which makes the entry's true a change.
  Open();
  entry_.loop = true;
  Ok();
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t0 CC 84 " + Hex8("NEWS1") + " 01 00 01 00"}));
}

TEST_F(IdInfoOkTest, RenameAsksAndWaitsForTheServer) {
  // Length 20 gives long IDs without the extended mode; with short IDs an altered ID would not
  // lead to a rename at all.
  rig_.LongIds(20);
  Open();
  // The trailing blank must be gone from the question, which reads "from Evening to Late evening".
  rig_.flows.id_info.shown_id = QStringLiteral("Evening ");
  entry_.id = QStringLiteral("Late evening");
  entry_.type = QStringLiteral("SOT");
  Ok();
  ASSERT_EQ(rig_.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig_.dialogs.shown[0],
            "You have requested to change the ID name from Evening to Late evening. Do you want to "
            "proceed?");
  // The changed type isn't written either while the question is open.
  EXPECT_TRUE(rig_.commands.sent.empty());
  rig_.dialogs.Answer(BoxAnswer::kYes);
  // 14 hex is 20: the 8 ID bytes and the 12 characters of the new name.
  EXPECT_EQ(rig_.commands.TakeSent(), (Sent{"1 t2 CF CA 14 " + Hex8("NEWS1") + " | Late evening"}));
  EXPECT_FALSE(closed_);
  EXPECT_EQ(rig_.flows.id_info.new_id, QStringLiteral("Late evening"));
  // Byte 8 follows the 8 ID bytes and holds the flags, here 64 for type. The block waits in the
  // flow state instead of being sent with the rename.
  EXPECT_EQ(rig_.flows.id_info.pending_metadata.mid(8, 1), QByteArray(1, 64));
}

TEST_F(IdInfoOkTest, RenameDeclinedOrBlankPutsTheOldIdBack) {
  rig_.LongIds(20);
  Open();
  entry_.id = QStringLiteral("Other");
  Ok();
  // Declining sends nothing and leaves the window open, so the same window can go straight on to
  // the blank ID.
  rig_.dialogs.Answer(BoxAnswer::kNo);
  EXPECT_EQ(restored_, QStringLiteral("NEWS1"));
  entry_.id = QStringLiteral("   ");
  restored_.clear();
  Ok();
  EXPECT_EQ(rig_.dialogs.shown.back(), "Please enter a valid ID!");
  // The old ID comes back when the box is closed, not when it is shown.
  rig_.dialogs.Answer(BoxAnswer::kOk);
  EXPECT_EQ(restored_, QStringLiteral("NEWS1"));
  EXPECT_TRUE(rig_.commands.sent.empty());
  EXPECT_FALSE(closed_);
}

TEST_F(IdInfoOkTest, TrailingBlanksAreNoRename) {
  rig_.LongIds(20);
  Open();
  entry_.id = QStringLiteral("NEWS1   ");
  Ok();
  // No question and a normal close mean the rename path was not taken.
  EXPECT_TRUE(rig_.dialogs.shown.empty());
  EXPECT_TRUE(closed_);
}

// --- Sub-clip ---------------------------------------------------------------------------------

SubClipEntry SubEntry(const char* id, const char* start, const char* end) {
  // The duration is left empty; the tests work it out with SubClipDuration.
  SubClipEntry e;
  e.id = QString::fromUtf8(id);
  e.parent_shown = QStringLiteral("PARENT1");
  e.start = QString::fromUtf8(start);
  e.end = QString::fromUtf8(end);
  e.description = QStringLiteral("Cut");
  return e;
}

TEST(SubClipOk, AsksWhetherTheIdExists) {
  IdDialogRig rig;
  SubClipEntry e = SubEntry("CUT1", "00:00:10;00", "00:00:20;00");
  e.duration = SubClipDuration(rig.services, e.start, e.end);
  EXPECT_EQ(e.duration, QStringLiteral("00:00:10;00"));
  EXPECT_TRUE(SubClipOk(rig.services, 2, e));
  EXPECT_EQ(rig.commands.TakeSent(), (Sent{"2 t6 C8 4A " + Hex8("CUT1")}));
  EXPECT_EQ(rig.flows.sub_clip.start_tc, QStringLiteral("00:00:10;00"));
  EXPECT_EQ(rig.flows.sub_clip.channel, 2);
  EXPECT_EQ(rig.clip_slots[35].RequestedId, QByteArray("CUT1\0\0\0\0", 8));
  // The record is already filled when the request goes out, so the next proposal follows CUT1
  // before any answer has come.
  EXPECT_EQ(ProposedSubClipId(rig.services), QStringLiteral("CUT2"));
  // The console makes one sub-clip at a time: a second request waits until the flows end the
  // first (or the ID flows' limit passes).
  EXPECT_FALSE(SubClipOk(rig.services, 2, e));
  EXPECT_EQ(rig.dialogs.shown,
            (std::vector<std::string>{"A sub clip is still being made.  Please wait until it is "
                                      "finished and try again."}));
  EXPECT_TRUE(rig.commands.TakeSent().empty());
  // Plays the part of the flows finishing the first sub-clip; the next OK is accepted and clears
  // the mark again.
  rig.flows.sub_clip.step_done = true;
  EXPECT_TRUE(SubClipOk(rig.services, 2, e));
  EXPECT_FALSE(rig.flows.sub_clip.step_done);

  IdDialogRig long_rig;
  long_rig.LongIds(20, /*unicode=*/true);
  // Unlike a load, a sub-clip drops the trailing blank: 11 characters, sent as 0B.
  e.id = QStringLiteral("Evening cut ");
  SubClipOk(long_rig.services, 2, e);
  EXPECT_EQ(long_rig.commands.TakeSent(),
            (Sent{"2 t0 " + kPreamble, "2 t6 CF C4 0B | Evening cut"}));
}

TEST(SubClipOk, ChecksRefuseAndSendNothing) {
  struct Case {
    const char* name;
    const char* id;
    const char* start;
    const char* end;
    bool loaded_end_after_start;
    const char* message;
  };
  const Case cases[] = {
      {"no id", "  ", "00:00:10;00", "00:00:20;00", true, "Please enter a valid ID!"},
      {"the parent's id", " PARENT1 ", "00:00:10;00", "00:00:20;00", true,
       "ID name cannot be the same as the parent.  Please enter a different name."},
      {"equal marks", "CUT1", "00:00:10;00", "00:00:10;00", true,
       "Bad time code.  Please check your Mark In and Out points."},
      {"marks reversed", "CUT1", "00:00:20;00", "00:00:10;00", true,
       "Bad time code.  Please check your Mark In and Out points."},
  };
  for (const Case& c : cases) {
    IdDialogRig rig;
    // Gives the clip loaded on channel 2 marks of its own, because reversed marks are refused only
    // when that clip ends after it starts.
    rig.clip_slots[2].StartTc = QStringLiteral("00:00:00;00");
    rig.clip_slots[2].EndTc =
        QString::fromLatin1(c.loaded_end_after_start ? "00:01:00;00" : "00:00:00;00");
    SubClipEntry e = SubEntry(c.id, c.start, c.end);
    // Equal marks give 0 frames and fail on the duration. Reversed marks give 23:59:50;00, which
    // is not zero, so that row reaches the comparison of the marks.
    e.duration = SubClipDuration(rig.services, e.start, e.end);
    EXPECT_FALSE(SubClipOk(rig.services, 2, e)) << c.name;
    EXPECT_EQ(rig.dialogs.shown, (std::vector<std::string>{c.message})) << c.name;
    EXPECT_TRUE(rig.commands.sent.empty()) << c.name;
  }
  // Reversed marks across midnight pass when the clip's own end is not after its start.
  IdDialogRig rig;
  // This rig's slot 2 keeps its initial marks, neither of which lies after the other, so the
  // comparison of the marks is skipped.
  SubClipEntry e = SubEntry("CUT1", "00:00:20;00", "00:00:10;00");
  e.duration = SubClipDuration(rig.services, e.start, e.end);
  // 10 s minus 20 s is 10 s below zero, which wraps to 10 s before midnight.
  EXPECT_EQ(e.duration, QStringLiteral("23:59:50;00"));
  EXPECT_TRUE(SubClipOk(rig.services, 2, e));
}

}  // namespace
}  // namespace mediadb
