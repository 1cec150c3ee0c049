// The flows that fill or serve a dialog, against the simulated server: the ID information
// window with its attribute text and field chain, the event dialog's lookup, add ID, sub-clips
// with their conjoin partner, deletes and the crash-record series.

#include <gmock/gmock.h>

#include "console/serverlink/id_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Answer = OperatorPrompt::Answer;

// Builds the line expected in effects_.lines for a text written to the information window; the
// control appears as its enum number.
std::string InfoLine(IdInfoControl control, const char* text) {
  return "Info " + std::to_string(static_cast<int>(control)) + " " + text;
}

// Adds short ways to the state the dialogs share with the flows. A test fills the slot and the
// flow state, sends the lookup with the tag of its dialog, flushes, and then compares commands,
// prompts and effect lines.
class DialogFlows : public IdFlowsTest {
 protected:
  void AskInformation(int channel, const char* id) {
    // The slot has to hold the ID before the lookup goes out, because the later flags and field
    // requests are built from the slot and not from the answer.
    link_.LoadedClipInfo(kIdInfoWindowSlot).RequestedId = Id8(id);
    Send(channel, Wire("C8 4A", Id8(id)), 2);
    Flush();
  }
  AddIdFlow& Add() { return handlers_.add_id(); }
  SubClipFlow& Sub() { return flows_.state().sub_clip; }
};

// The flag word 0101 sets bit 0 in both halves: the high one makes the ID loop, the low one
// protects it.
TEST_F(DialogFlows, InformationWindowShowsTheParentLineAndTheFlags) {
  Script(
      "clip PARENT01 750 10:00:00:00 2 3 Harbour fire\nflags PARENT01 0101\nchildren PARENT01 3");
  effects_.open.insert(IdDialog::kIdInformation);
  AskInformation(1, "PARENT01");
  EXPECT_THAT(Received(), ElementsAre(SentCommand{1, 2, Wire("C8 4A", Id8("PARENT01"))},
                                      SentCommand{1, 2, Wire("C8 84", Id8("PARENT01"))}));
  const IdInfoWindowFlow& window = flows_.state().id_info;
  EXPECT_EQ(window.attribute_text, QStringLiteral("Parent\rSubclips: 3\rDELETE PROTECTED"));
  EXPECT_TRUE(window.shown_loop);
  // The short form keeps the blanks that pad the description.
  EXPECT_EQ(window.shown_description, QStringLiteral("Harbour fire             "));
  EXPECT_THAT(effects_.lines, Contains(InfoLine(IdInfoControl::kStart, "10:00:00;00")));
  // 750 frames last 30 seconds here, which is 25 fps.
  EXPECT_THAT(effects_.lines, Contains(InfoLine(IdInfoControl::kDuration, "00:00:30;00")));
  EXPECT_THAT(effects_.lines, Contains("Info loop"));
  // The attribute text is written last, because the flags answer adds the protection line and only
  // then shows the whole text.
  EXPECT_EQ(effects_.lines.back(),
            InfoLine(IdInfoControl::kAttributes, "Parent\rSubclips: 3\rDELETE PROTECTED"));

  // A sub-clip names its parent; a closed window is not written but what it shows is kept.
  Script("clip SUB00001 100\nsubclip SUB00001 PARENT01");
  effects_.open.clear();
  effects_.lines.clear();
  AskInformation(1, "SUB00001");
  EXPECT_EQ(Received().back(), (SentCommand{1, 2, Wire("C8 84", Id8("SUB00001"))}));
  // The text starts afresh for the second ID; nothing of the parent's lines or its protection is
  // left in it.
  EXPECT_EQ(window.attribute_text, QString::fromLatin1("Subclip\rParent:PARENT01"));
  EXPECT_THAT(effects_.lines, IsEmpty());
  // The first ID had set this to true, so the flags answer must clear it even with the window
  // closed.
  EXPECT_FALSE(window.shown_loop);
}

// An ID length of 40 puts the flows into long-text mode, where the flags answer starts the field
// chain. Fields 15 and 16 are not scripted, yet they are asked for and the chain still reaches
// field 17.
TEST_F(DialogFlows, LongTextInformationWindowReadsItsFieldsOneByOne) {
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    ServerIdLength(40, unicode);
    Script(
        "clip PARENT01 750\nclip SUB00001 100\nsubclip SUB00001 PARENT01\n"
        "field SUB00001 7 Anna\nfield SUB00001 11 Other angle\nfield SUB00001 12 Ferry fire\n"
        "field SUB00001 13 Reuters\nfield SUB00001 14 One\nfield SUB00001 17 Four");
    sim_.RunScript(QStringLiteral("longid PARENT01 The harbour fire in full"));
    effects_.open.insert(IdDialog::kIdInformation);
    effects_.lines.clear();
    AskInformation(2, "SUB00001");
    const QByteArray sub = Wire("C9 C3", Id8("SUB00001"));
    // The parent's long ID is fetched (C8 C3) before the flags, so the attribute text names the
    // parent before a protection line could be added. Each field request has the field number plus
    // 50 as its tag: 7 goes with 57, 11 with 61 and 17 with 67.
    EXPECT_THAT(
        Received(),
        ElementsAre(SentCommand{2, 2, Wire("C8 4A", Id8("SUB00001"))},
                    SentCommand{2, 2, Wire("C8 C3", Id8("PARENT01"))},
                    SentCommand{2, 2, Wire("C8 84", Id8("SUB00001"))},
                    SentCommand{2, 57, sub + Wire("07")}, SentCommand{2, 61, sub + Wire("0B")},
                    SentCommand{2, 62, sub + Wire("0C")}, SentCommand{2, 63, sub + Wire("0D")},
                    SentCommand{2, 64, sub + Wire("0E")}, SentCommand{2, 65, sub + Wire("0F")},
                    SentCommand{2, 66, sub + Wire("10")}, SentCommand{2, 67, sub + Wire("11")}));
    const IdInfoWindowFlow& window = flows_.state().id_info;
    EXPECT_EQ(window.attribute_text, QStringLiteral("Subclip\rParent:The harbour fire in full"));
    EXPECT_EQ(window.shown_conjoin, QStringLiteral("Other angle"));
    EXPECT_EQ(window.shown_description, QStringLiteral("Ferry fire"));
    EXPECT_EQ(window.shown_agency, QStringLiteral("Reuters"));
    // The array is indexed by the number of the user field, so the first one is at 1.
    EXPECT_EQ(window.shown_user_fields[1], QStringLiteral("One"));
    EXPECT_EQ(window.shown_user_fields[4], QStringLiteral("Four"));
    // The owner has no shown text in the window state, so it is checked in the slot.
    EXPECT_EQ(link_.LoadedClipInfo(kIdInfoWindowSlot).Owner, QStringLiteral("Anna"));
    EXPECT_THAT(effects_.lines, Contains(InfoLine(IdInfoControl::kOwner, "Anna")));
    EXPECT_THAT(effects_.lines, Contains(InfoLine(IdInfoControl::kUserField4, "Four")));
  }
}

// Tag 10 marks the lookup as the event dialog's. In the short form the description comes without a
// field request; in the long form it is read as field 12 with tag 72.
TEST_F(DialogFlows, EventDialogTakesStartLengthAndDescriptionUnlessLocked) {
  Script("clip NEWS0001 750 10:00:00:00 2 3 Harbour fire");
  effects_.open.insert(IdDialog::kEventDialog);
  link_.LoadedClipInfo(kIdInfoWindowSlot).RequestedId = Id8("NEWS0001");
  Send(3, Wire("C8 4A", Id8("NEWS0001")), 10);
  Flush();
  EXPECT_THAT(effects_.lines, ElementsAre("Event 0 10:00:00;00", "Event 1 00:00:30;00",
                                          "Event lamp 1", "Event 2 Harbour fire             "));

  ServerIdLength(40);
  Script("field NEWS0001 12 The long description of the harbour fire");
  effects_.lines.clear();
  effects_.locked = true;
  Send(3, Wire("C8 4A", Id8("NEWS0001")), 10);
  Flush();
  EXPECT_EQ(Received().back(), (SentCommand{3, 72, Wire("C9 C3", Id8("NEWS0001")) + Wire("0C")}));
  EXPECT_THAT(effects_.lines, ElementsAre("Event lamp 1"));  // the lock keeps the boxes
  // The lock holds back only the dialog's boxes; the slot takes the new description all the same.
  EXPECT_EQ(link_.LoadedClipInfo(kIdInfoWindowSlot).Description,
            QStringLiteral("The long description of the harbour fire"));
}

TEST_F(DialogFlows, AddIdOfAnExistingIdAsksAndReplacesOnTheAddIdChannel) {
  Script("clip NEWS0001 750");
  // The lookup below runs on channel 1, so the commands on channel 3 show that the replacement
  // follows the channel of the add ID state.
  Add().channel = 3;
  Add().short_id = Id8("NEWS0001");
  Add().waiting = true;
  effects_.open.insert(IdDialog::kAddId);
  link_.LoadedClipInfo(kAddIdSlot).RequestedId = Id8("NEWS0001");
  Send(1, Wire("C8 4A", Id8("NEWS0001")), 3);
  Flush();
  EXPECT_THAT(prompt_.asked,
              ElementsAre("Warning!|NEWS0001 already exists in the Arkivo!  Do you want to "
                          "replace ID?|yes/no"));
  EXPECT_EQ(Received().size(), 1u);  // nothing until the operator answers
  prompt_.Answer(Answer::kYes);
  Flush();
  // Flags come first, then the delete (A8 10), and only then the commands that create the ID
  // again. The lookup counted above is not in this list, so Received() gives just what has come
  // since its last call.
  EXPECT_THAT(Received(), ElementsAre(SentCommand{3, 3, Wire("C8 84", Id8("NEWS0001"))},
                                      SentCommand{3, 3, Wire("A8 10", Id8("NEWS0001"))},
                                      SentCommand{3, 3, Wire("A8 02", Id8("NEWS0001"))},
                                      SentCommand{3, 3, Wire("61 20 0B")}));
  // Recorded because waiting is set and the dialog is open.
  EXPECT_THAT(effects_.lines, ElementsAre("AddId wait"));

  // Protected, or a parent: refused, and the digitise list goes on.
  Script("flags NEWS0001 0001");
  prompt_.asked.clear();
  Send(1, Wire("C8 4A", Id8("NEWS0001")), 3);
  Flush();
  prompt_.Answer(Answer::kYes);
  Flush();
  // Closing the warning runs its callback, and only that marks the digitise step as done.
  prompt_.Answer(Answer::kOk);
  EXPECT_THAT(prompt_.asked, Contains("Warning!|NEWS0001 is protected!"));
  // The flags request stays the last command: a protected ID is neither deleted nor created.
  EXPECT_EQ(Received().back().command, Wire("C8 84", Id8("NEWS0001")));
  EXPECT_TRUE(Add().digitise_step_done);
  EXPECT_FALSE(Add().digitise_created);

  Script("children NEWS0001 2");
  prompt_.asked.clear();
  // The refusal above left this true, so it is reset to show that the next one sets it anew.
  Add().digitise_step_done = false;
  Send(1, Wire("C8 4A", Id8("NEWS0001")), 3);
  Flush();
  // The children are known from the lookup itself, so the parent is refused without the question
  // about replacing it.
  EXPECT_THAT(prompt_.asked, ElementsAre("Warning!|NEWS0001 is a Parent ID which contains 2 "
                                         "Subclips and cannot be replaced!"));
  EXPECT_FALSE(Add().digitise_step_done);  // not before the box is closed
  prompt_.Answer(Answer::kOk);
  EXPECT_TRUE(Add().digitise_step_done);
}

// The long ID is looked up, created as a job, polled and fetched before recording is prepared.
// Both encodings must give the same commands apart from the text bytes and one extra command in
// Unicode.
TEST_F(DialogFlows, LongAddIdIsCreatedAsAJobAndReadiedForRecording) {
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    ServerIdLength(40, unicode);
    const QString long_id = QStringLiteral("Morning show opener %1").arg(unicode ? 2 : 1);
    Add().channel = 2;
    Add().long_id = long_id;
    SendLookup(2, long_id, 3);
    Flush();
    const QByteArray text = unicode ? Utf16(long_id) : long_id.toLatin1();
    // The simulator numbers its new IDs on through both passes, so the second pass expects
    // NEW00002.
    const QByteArray created = Id8(unicode ? "NEW00002" : "NEW00001");
    std::vector<SentCommand> sent = Received();
    // Only Unicode sends this command, with tag 0, between the lookup and the creation. It is
    // checked and taken out so that the indices below fit both encodings.
    if (unicode) {
      ASSERT_GE(sent.size(), 2u);
      EXPECT_EQ(sent[1], (SentCommand{2, 0, Wire("C8 B1 00 00 00 02 00 00 00 02")}));
      sent.erase(sent.begin() + 1);
    }
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0],
              (SentCommand{2, 3, Wire("CF C4") + QByteArray(1, char(text.size())) + text}));
    // The length byte counts bytes, not characters, and includes the ten zero bytes before the
    // text: 21 characters give 31 in ANSI and 52 in Unicode.
    EXPECT_EQ(sent[1], (SentCommand{2, 3,
                                    Wire("CF C2") + QByteArray(1, char(text.size() + 10)) +
                                        QByteArray(10, '\0') + text}));
    // The poll and the fetch carry the handle the server gave.
    const QByteArray handle = sent[2].command.mid(2);
    EXPECT_EQ(handle.size(), 4);
    EXPECT_EQ(sent[2], (SentCommand{2, 3, Wire("C4 B3") + handle}));
    EXPECT_EQ(sent[3], (SentCommand{2, 3, Wire("C4 B4") + handle}));
    // From here on the server's short ID is used, not the long one.
    EXPECT_EQ(sent[4], (SentCommand{2, 3, Wire("A8 02") + created}));
    EXPECT_EQ(sent[5], (SentCommand{2, 3, Wire("61 20 0B")}));
    EXPECT_EQ(Add().short_id, created);
  }
}

TEST_F(DialogFlows, ShortSubClipIsCutWithItsMetadataAndReleasesTheSegmentWindow) {
  Script("clip PARENT01 750");
  SubClipFlow& sub = Sub();
  sub.channel = 4;
  sub.short_id = QString::fromLatin1(Id8("CUT00001"));
  sub.parent_id = QString::fromLatin1(Id8("PARENT01"));
  sub.start_tc = QStringLiteral("00:00:10;00");
  sub.end_tc = QStringLiteral("00:00:20;00");
  sub.description = QStringLiteral("Cut one");
  effects_.open.insert(IdDialog::kSubClip);
  link_.LoadedClipInfo(kSubClipSlot).RequestedId = Id8("CUT00001");
  // Sent on channel 1, while the cut is expected on channel 4, the one in the sub-clip state.
  Send(1, Wire("C8 4A", Id8("CUT00001")), 6);
  Flush();
  const std::vector<SentCommand> sent = Received();
  ASSERT_GE(sent.size(), 3u);
  // The time codes travel as packed decimal digits, frames first: 00:00:10;00 becomes 00 10 00 00.
  EXPECT_EQ(sent[1], (SentCommand{4, 6,
                                  Wire("CF 85", Id8("CUT00001")) + Id8("PARENT01") +
                                      Wire("00 10 00 00 00 20 00 00")}));
  // The metadata comes after the cut, since it belongs to an ID that must exist by then.
  EXPECT_TRUE(sent[2].command.startsWith(Wire("CF 44", Id8("CUT00001"))));
  EXPECT_TRUE(sub.step_done);
  EXPECT_THAT(effects_.lines, ElementsAre("Close 3"));
  EXPECT_TRUE(sim_.FindClip("CUT00001") != nullptr);
}

TEST_F(DialogFlows, ClipSyncSubClipIsMadeAgainForTheParentsConjoinPartner) {
  ServerIdLength(20);
  settings_.ClipSyncEnabled = true;
  settings_.ClipConjoinSuffix = QStringLiteral("-CC");
  // The conjoin ID in field 11 of PARENT01 is the long ID of PARENT02; this match is what leads
  // the flow to the partner.
  Script(
      "clip PARENT01 750\nclip PARENT02 750\nlongid PARENT02 Partner of the parent\n"
      "field PARENT01 11 Partner of the parent");
  SubClipFlow& sub = Sub();
  sub.channel = 1;
  sub.long_id = QStringLiteral("Cut of the harbour fire");
  sub.parent_id = QString::fromLatin1(Id8("PARENT01"));
  sub.start_tc = QStringLiteral("00:00:01;00");
  sub.end_tc = QStringLiteral("00:00:02;00");
  sub.restripe = true;
  sub.description = QStringLiteral("Cut");
  effects_.open.insert(IdDialog::kSubClip);
  SendLookup(1, sub.long_id, 6);
  Flush();
  const std::vector<SentCommand> sent = Received();
  // Only the two command bytes are compared here, to fix the order of all 17 commands. CC B6
  // appears once, after the first cut, because only that one is re-striped.
  std::vector<QByteArray> codes;
  for (const SentCommand& s : sent) codes.push_back(s.command.left(2).toHex(' ').toUpper());
  EXPECT_THAT(codes, ElementsAre("CF C4", "CF C2", "C4 B3", "C4 B4", "CF 85", "CF 44", "CC B6",
                                 "C9 C3", "CF C4", "CF C4", "CF C2", "C4 B3", "C4 B4", "CF 85",
                                 "CF 44", "CF CC", "CF CC"));
  // The partner is cut from the parent's partner, named with the conjoin suffix, not re-striped.
  EXPECT_EQ(sent[8], (SentCommand{1, 22, Wire("CF C4 15", "Partner of the parent")}));
  // 0x1A is 26: the 23 characters of the name and the three of the suffix.
  EXPECT_EQ(sent[9], (SentCommand{1, 6, Wire("CF C4 1A", "Cut of the harbour fire-CC")}));
  // The parent's ID starts at byte 10, after two command bytes and the new ID of eight.
  EXPECT_EQ(sent[13].command.mid(10, 8), Id8("PARENT02"));
  // The two cuts get each other's long ID as conjoin ID (field 0B), which is possible only once
  // both exist. The length 0x23 is 8 for the ID, 1 for the field number and 26 for the text.
  EXPECT_EQ(sent[15], (SentCommand{1, 0,
                                   Wire("CF CC 23", Id8("NEW00001")) + Wire("0B") +
                                       "Cut of the harbour fire-CC"}));
  EXPECT_EQ(sent[16],
            (SentCommand{
                1, 0, Wire("CF CC 20", Id8("NEW00002")) + Wire("0B") + "Cut of the harbour fire"}));
  EXPECT_TRUE(sub.step_done);
  // The request to re-stripe is used up, and the long ID is the operator's own again, without the
  // suffix.
  EXPECT_FALSE(sub.restripe);
  EXPECT_EQ(sub.long_id, QStringLiteral("Cut of the harbour fire"));
  EXPECT_THAT(effects_.lines, ElementsAre("Close 3"));
}

// NEWS0001 has neither children nor protection and goes without a prompt; the other two each give
// one warning, in the order of the loop.
TEST_F(DialogFlows, DeleteIsRefusedForParentsAndProtectedIds) {
  Script(
      "clip NEWS0001 750\nclip NEWS0002 750\nchildren NEWS0002 1\nclip NEWS0003 750\n"
      "flags NEWS0003 0001");
  for (const char* id : {"NEWS0001", "NEWS0002", "NEWS0003"}) {
    link_.LoadedClipInfo(kDeleteSlot).RequestedId = Id8(id);
    Send(1, Wire("C8 4A", Id8(id)), 7);
    Flush();
  }
  EXPECT_THAT(prompt_.asked,
              ElementsAre("Warning!|The ID cannot be deleted because it has children (Sub Clips).",
                          "Warning!|The ID cannot be deleted because it is protected."));
  EXPECT_THAT(sim_.deleted(), ElementsAre("NEWS0001"));
}

TEST_F(DialogFlows, LongTextDeleteRunsAsAJobAndOffersTheConjoinPartner) {
  ServerIdLength(40);
  // Field 11 of the first clip names the second by its long ID, so the partner has to be looked up
  // before it can be deleted.
  Script(
      "clip NEWS0001 750\nclip NEWS0002 750\nlongid NEWS0002 Second angle\n"
      "field NEWS0001 11 Second angle");
  link_.LoadedClipInfo(kDeleteSlot).RequestedId = Id8("NEWS0001");
  Send(2, Wire("C8 4A", Id8("NEWS0001")), 7);
  Flush();
  EXPECT_THAT(prompt_.asked,
              ElementsAre("Delete Clip Conjoin ID?|The ID that was just deleted had a clip "
                          "conjoin ID attached to it.  Would you like to delete this ID as "
                          "well?|yes/no"));
  prompt_.Answer(Answer::kYes);
  Flush();
  EXPECT_THAT(sim_.deleted(), ElementsAre("NEWS0001", "NEWS0002"));
  // The slot has moved on to the partner, because the second deletion takes its ID from there as
  // well.
  EXPECT_EQ(link_.LoadedClipInfo(kDeleteSlot).RequestedId, Id8("NEWS0002"));
}

// Each ID that exists leads to a lookup of the next, and the first free one is created. CRASH8 and
// CRASH9 are taken, so the series stops at CRASH10.
TEST_F(DialogFlows, CrashRecordSeriesFindsTheNextFreeIdInBothForms) {
  ServerIdLength(8);
  Script("clip CRASH8 750\nclip CRASH9 750");
  flows_.state().crash_record_id = QString::fromLatin1(Id8("CRASH8"));
  Send(1, Wire("C8 4A", Id8("CRASH8")), 9);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(SentCommand{1, 9, Wire("C8 4A", Id8("CRASH8"))},
                                      SentCommand{1, 9, Wire("C8 4A", Id8("CRASH9"))},
                                      SentCommand{1, 9, Wire("C8 4A", Id8("CRASH10"))},
                                      SentCommand{1, 9, Wire("A8 02", Id8("CRASH10"))},
                                      SentCommand{1, 9, Wire("61 20 0B")}));

  ServerIdLength(20);
  Script("longid CRASH8 Crash take 7");
  flows_.state().crash_record_id = QStringLiteral("Crash take 7");
  SendLookup(1, QStringLiteral("Crash take 7"), 9);
  Flush();
  const std::vector<SentCommand> sent = Received();
  ASSERT_EQ(sent.size(), 7u);
  // The series counts on in the long form, not cut to eight characters.
  EXPECT_EQ(sent[1], (SentCommand{1, 9, Wire("CF C4 0B", "Crash take8")}));
  EXPECT_EQ(sent[2], (SentCommand{1, 9, Wire("CF C2 15") + QByteArray(10, '\0') + "Crash take8"}));
  EXPECT_EQ(sent[5], (SentCommand{1, 9, Wire("A8 02", Id8("NEW00001"))}));
  // Once the job has made the ID, the state holds the server's short ID in place of the long name.
  EXPECT_EQ(flows_.state().crash_record_id, QString::fromLatin1(Id8("NEW00001")));
}

}  // namespace
}  // namespace serverlink
