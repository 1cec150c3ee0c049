// Loads, stacks and cues of an ID against the simulated server: every request of the chain as
// it goes out, the refusals with their texts and nothing sent after them, the clip-sync partner,
// in short-ID, long-ID and long-text mode.

#include <gmock/gmock.h>

#include "console/serverlink/id_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the tests direct access to the pending IDs, which a requester would fill before sending
// the first command of a chain.
class LoadFlows : public IdFlowsTest {
 protected:
  // Returns a reference into the live flow state, so an assignment takes effect for the next reply
  // handled on that channel.
  QString& PendingLoad(int channel) {
    return flows_.state().loads.pending_load_id[static_cast<size_t>(channel)];
  }
  QString& PendingStack(int channel) {
    return flows_.state().loads.pending_stack_id[static_cast<size_t>(channel)];
  }
  // Keeps the order within one channel. Tests with two channels compare through this, so they do
  // not depend on how the two chains interleave.
  static std::vector<SentCommand> On(int channel, const std::vector<SentCommand>& all) {
    std::vector<SentCommand> out;
    for (const SentCommand& s : all) {
      if (s.channel == channel) out.push_back(s);
    }
    return out;
  }
};

// The five requests each wait for the answer to the one before: existence, information, flags,
// then the two load commands. Tag 5 stays the same throughout, as it is what marks the chain as a
// load.
TEST_F(LoadFlows, ShortIdLoadRunsFromTheExistenceCheckToTheLoad) {
  Script("clip NEWS0001 750");
  PendingLoad(2) = QString::fromLatin1(Id8("NEWS0001"));
  Send(2, Wire("A8 18", Id8("NEWS0001")), 5);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(SentCommand{2, 5, Wire("A8 18", Id8("NEWS0001"))},
                                      SentCommand{2, 5, Wire("C8 4A", Id8("NEWS0001"))},
                                      SentCommand{2, 5, Wire("C8 84", Id8("NEWS0001"))},
                                      SentCommand{2, 5, Wire("40 41")},
                                      SentCommand{2, 5, Wire("28 31", Id8("NEWS0001"))}));
  // The simulated server's own state shows that the load arrived, besides the commands recorded on
  // the way.
  EXPECT_EQ(sim_.channel(2).loaded_id, QByteArray("NEWS0001"));
  EXPECT_THAT(prompt_.asked, IsEmpty());
  // The load dialog stays open for the next load.
  EXPECT_THAT(effects_.lines, IsEmpty());
}

// Each case stops the chain one request later than the one before: at the existence check, at the
// information record and at the flags. The last request received proves where it stopped.
TEST_F(LoadFlows, RefusedLoadsSayWhyAndSendNothingAfter) {
  const struct {
    const char* script;
    const char* message;
    QByteArray last_request;
  } cases[] = {
      {"", "", Wire("A8 18", Id8("GONE"))},  // answered by the prompt below
      {"clip GONE 750 00:00:00:00 2 7",
       "Warning!|The ID you are trying to load cannot be loaded on this server channel.  This "
       "server channel does not support the video format.",
       Wire("C8 4A", Id8("GONE"))},
      {"clip GONE 10\nflags GONE 0400",
       "ID NOT READY TO LOAD!|The ID is currently not ready to load.", Wire("C8 84", Id8("GONE"))},
  };
  settings_.IdNotReadySeconds = 3;
  // The order of the cases matters. They share one server, and GONE is missing only until the
  // second script creates it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Script(c.script);
    messages_.shown.clear();
    // The recorded texts are cleared for each case, so a message left from the previous one cannot
    // satisfy the check.
    prompt_.asked.clear();
    // GONE is padded with four NULs here, while the expected question shows it without them.
    PendingLoad(1) = QString::fromLatin1(Id8("GONE"));
    Send(1, Wire("A8 18", Id8("GONE")), 5);
    Flush();
    const std::vector<SentCommand> sent = Received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().command, c.last_request);
    if (c.message[0] == '\0') {
      EXPECT_THAT(prompt_.asked, ElementsAre("Warning!|GONE does not exist in the Arkivo."));
    } else {
      EXPECT_THAT(messages_.shown, ElementsAre(c.message));
    }
    EXPECT_TRUE(sim_.channel(1).loaded_id.isEmpty());
  }
}

// A server ID length of 40 selects long-text mode. The chain starts from the long ID, and one more
// request, C9 C3 with 01 under tag 24, comes between the information and the flags.
TEST_F(LoadFlows, LongTextLoadReadsTheStorageTextBeforeTheReadinessCheck) {
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    ServerIdLength(40, unicode);
    const QString long_id = QStringLiteral("Harbour fire, second camera angle");
    Script("clip NEWS0001 750\nfield NEWS0001 1 SHARE-1");
    sim_.RunScript(QStringLiteral("longid NEWS0001 ") + long_id);
    // The pending entry starts as the long ID, yet the C9 C3 request below must carry the short
    // one: the lookup's answer has to replace it before the information reply is handled.
    PendingLoad(2) = long_id;
    SendLookup(2, long_id, 5);
    Flush();
    // The expected length byte counts bytes, not characters: the 33 characters of this ID give 33
    // in ANSI and 66 in Unicode.
    const QByteArray text = unicode ? Utf16(long_id) : long_id.toLatin1();
    EXPECT_THAT(
        Received(),
        ElementsAre(SentCommand{2, 5, Wire("CF C4") + QByteArray(1, char(text.size())) + text},
                    SentCommand{2, 5, Wire("C8 4A", Id8("NEWS0001"))},
                    SentCommand{2, 24, Wire("C9 C3", Id8("NEWS0001")) + Wire("01")},
                    SentCommand{2, 5, Wire("C8 84", Id8("NEWS0001"))},
                    SentCommand{2, 5, Wire("40 41")},
                    SentCommand{2, 5, Wire("28 31", Id8("NEWS0001"))}));
    // The text set as field 1 in the script must end up in the slot that the load's information
    // reply filled.
    EXPECT_EQ(link_.LoadedClipInfo(kLoadFormatCheckSlot).StorageText, QStringLiteral("SHARE-1"));

    // Still being recorded on a network share: not ready, whatever its length.
    Script("clip NEWS0002 90000\nfield NEWS0002 1 SHARE-CIFS\nflags NEWS0002 0400");
    sim_.RunScript(QStringLiteral("longid NEWS0002 Second clip"));
    messages_.shown.clear();
    // The test does not put the second clip into PendingLoad, so the final request for NEWS0002
    // shows that the lookup alone supplies the ID.
    SendLookup(2, QStringLiteral("Second clip"), 5);
    Flush();
    EXPECT_EQ(Received().back().command, Wire("C8 84", Id8("NEWS0002")));
    EXPECT_THAT(messages_.shown,
                ElementsAre("ID NOT READY TO LOAD!|The ID is currently not ready to load."));
  }
}

// Channel 2 loads the clip and channel 3 follows as its partner with the ID named in the clip's
// conjoin text. Lengths 8 and 20 cover short-ID and long-ID mode without the extra storage text
// request.
TEST_F(LoadFlows, TheClipSyncPartnerLoadsTheConjoinIdOnceInBothIdModes) {
  for (const int id_length : {8, 20}) {
    SCOPED_TRACE(id_length);
    ServerIdLength(id_length);
    // Field 11 is the text read by the C9 C3 request ending in 0B. It holds a long ID, so the
    // partner looks it up with CF C4 even in short-ID mode; 0C there is the 12 characters of
    // "Second angle".
    Script(
        "clip NEWS0001 750\nclip NEWS0002 750\nlongid NEWS0001 Main angle\n"
        "longid NEWS0002 Second angle\nfield NEWS0001 11 Second angle");
    flows_.state().loads.pending_pair_channel = 3;
    PendingLoad(2) =
        id_length == 8 ? QString::fromLatin1(Id8("NEWS0001")) : QStringLiteral("Main angle");
    if (id_length == 8) {
      Send(2, Wire("A8 18", Id8("NEWS0001")), 5);
    } else {
      SendLookup(2, QStringLiteral("Main angle"), 5);
    }
    Flush();
    const std::vector<SentCommand> sent = Received();
    EXPECT_EQ(On(2, sent).back().command, Wire("28 31", Id8("NEWS0001")));
    EXPECT_THAT(On(3, sent),
                ElementsAre(SentCommand{3, 5, Wire("C9 C3", Id8("NEWS0001")) + Wire("0B")},
                            SentCommand{3, 5, Wire("CF C4 0C", "Second angle")},
                            SentCommand{3, 5, Wire("C8 4A", Id8("NEWS0002"))},
                            SentCommand{3, 5, Wire("C8 84", Id8("NEWS0002"))},
                            SentCommand{3, 5, Wire("40 41")},
                            SentCommand{3, 5, Wire("28 31", Id8("NEWS0002"))}));
    // Zero means that no partner is waiting. The entry is used up by one load, which the repeated
    // load below confirms.
    EXPECT_EQ(flows_.state().loads.pending_pair_channel, 0);

    // The partner served that load only.
    Send(2, Wire("A8 18", Id8("NEWS0001")), 5);
    Flush();
    EXPECT_THAT(On(3, Received()), IsEmpty());
  }
}

// No field 11 is set here, so the partner falls back to the ID loaded on channel 2.
TEST_F(LoadFlows, APartnerWithoutConjoinIdLoadsTheSameIdAndAMissingIdFreesThePartner) {
  Script("clip NEWS0001 750");
  flows_.state().loads.pending_pair_channel = 3;
  PendingLoad(2) = QString::fromLatin1(Id8("NEWS0001"));
  Send(2, Wire("A8 18", Id8("NEWS0001")), 5);
  Flush();
  // Reading the commands also clears them, so the last check of this test sees only what the
  // missing ID caused.
  EXPECT_EQ(On(3, Received()).back().command, Wire("28 31", Id8("NEWS0001")));

  flows_.state().loads.pending_pair_channel = 3;
  PendingLoad(2) = QString::fromLatin1(Id8("GONE"));
  Send(2, Wire("A8 18", Id8("GONE")), 5);
  Flush();
  // The partner entry is checked after the operator has answered the missing-ID question; until
  // then the question stays open.
  prompt_.Answer(OperatorPrompt::Answer::kOk);
  EXPECT_EQ(flows_.state().loads.pending_pair_channel, 0);
  EXPECT_THAT(On(3, Received()), IsEmpty());
}

// With an in point the stack uses AC 04 and sends the out point; without one it stacks the whole
// clip with A8 04 and A0 05.
TEST_F(LoadFlows, PackageStackTakesInAndOutPointsOrTheWholeClip) {
  Script("clip NEWS0001 750");
  ChannelLoadFlows& loads = flows_.state().loads;
  const QByteArray in = Wire("00 10 00 10");
  const QByteArray out = Wire("00 20 00 10");
  // Starts as switched on, so the later check for 0 shows that stacking turns the channel's loop
  // off.
  bindings_.ChannelLoop[2] = -1;
  PendingStack(2) = QString::fromLatin1(Id8("NEWS0001"));
  loads.pending_stack_in[2] = in;
  loads.pending_stack_out[2] = out;
  Send(2, Wire("C8 4A", Id8("NEWS0001")), 18);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(SentCommand{2, 18, Wire("C8 4A", Id8("NEWS0001"))},
                                      SentCommand{2, 18, Wire("C8 84", Id8("NEWS0001"))},
                                      SentCommand{2, 0, Wire("AC 04") + in + Id8("NEWS0001")},
                                      SentCommand{2, 0, Wire("A4 05") + out},
                                      SentCommand{2, 0, Wire("A4 05") + out}));
  EXPECT_TRUE(loads.pending_stack_in[2].isEmpty());
  EXPECT_TRUE(loads.pending_stack_out[2].isEmpty());
  EXPECT_EQ(bindings_.ChannelLoop[2], 0);

  // Only the out point is set again. The first stack cleared the in point, and an out point alone
  // must not limit the clip.
  loads.pending_stack_out[2] = out;
  Send(2, Wire("C8 4A", Id8("NEWS0001")), 18);
  Flush();
  const std::vector<SentCommand> sent = Received();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], (SentCommand{2, 0, Wire("A8 04", Id8("NEWS0001"))}));
  EXPECT_EQ(sent[3], (SentCommand{2, 0, Wire("A0 05")}));
  EXPECT_EQ(loads.pending_stack_out[2], out);  // kept for a later stack with an in point
}

// Stacking NEWS0001 ends with NEWS0002 on the server, because the conjoin text of the first names
// the second. Only the lookup uses tag 4; the chain then resumes under tag 8, with 25 for the
// storage text.
TEST_F(LoadFlows, ConjoinedStackGoesThroughTheLongIdLookupAndShowsTheStackedId) {
  ServerIdLength(40);
  Script(
      "clip NEWS0001 750\nclip NEWS0002 750\nlongid NEWS0002 Second angle\n"
      "field NEWS0001 11 Second angle");
  PendingStack(4) = QString::fromLatin1(Id8("NEWS0001"));
  Send(4, Wire("C9 C3", Id8("NEWS0001")) + Wire("0B"), 8);
  Flush();
  EXPECT_THAT(Received(),
              ElementsAre(SentCommand{4, 8, Wire("C9 C3", Id8("NEWS0001")) + Wire("0B")},
                          SentCommand{4, 4, Wire("CF C4 0C", "Second angle")},
                          SentCommand{4, 8, Wire("C8 4A", Id8("NEWS0002"))},
                          SentCommand{4, 25, Wire("C9 C3", Id8("NEWS0002")) + Wire("01")},
                          SentCommand{4, 8, Wire("C8 84", Id8("NEWS0002"))},
                          SentCommand{4, 0, Wire("A8 04", Id8("NEWS0002"))},
                          SentCommand{4, 0, Wire("A0 05")}));
  // The operator sees the long ID of the clip that was really stacked, and the window is told that
  // the text of channel 4 changed.
  EXPECT_EQ(flows_.state().loads.stack_id_text[4], QStringLiteral("Second angle"));
  EXPECT_TRUE(effects_.Has("Stack 4"));
}

// With a cue time the clip goes out in one 4C 14 command holding the time and the ID; without one
// the ordinary pair of load commands is used.
TEST_F(LoadFlows, BankCueLoadsAtItsTimeAndTakesTheNextStatusAsNew) {
  Script("clip NEWS0001 750");
  const QByteArray at = Wire("00 05 00 10");
  flows_.state().loads.pending_cue_time[1] = at;
  PendingLoad(1) = QString::fromLatin1(Id8("NEWS0001"));
  // Set to valid beforehand, so the 0 checked below can only come from the cue.
  link_.Status()[1].Valid = -1;
  Send(1, Wire("C8 4A", Id8("NEWS0001")), 15);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(SentCommand{1, 15, Wire("C8 4A", Id8("NEWS0001"))},
                                      SentCommand{1, 15, Wire("C8 84", Id8("NEWS0001"))},
                                      SentCommand{1, 0, Wire("4C 14") + at + Id8("NEWS0001")}));
  EXPECT_TRUE(flows_.state().loads.pending_cue_time[1].isEmpty());
  EXPECT_EQ(link_.Status()[1].Valid, 0);

  // The first cue used up its time, so this second one has none and loads at once.
  Send(1, Wire("C8 4A", Id8("NEWS0001")), 15);
  Flush();
  const std::vector<SentCommand> sent = Received();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], (SentCommand{1, 0, Wire("40 41")}));
  EXPECT_EQ(sent[3], (SentCommand{1, 0, Wire("28 31", Id8("NEWS0001"))}));
}

// Tag 8 on the A8 18 existence check means digitising, whereas on an information reply it means a
// stack. The load therefore follows directly under tag 5, with no information or flags request
// between.
TEST_F(LoadFlows, DigitiseIntoAnExistingIdLoadsItAndMarksTheRecordStart) {
  Script("clip TAPE0001 750");
  PendingLoad(2) = QString::fromLatin1(Id8("TAPE0001"));
  Send(2, Wire("A8 18", Id8("TAPE0001")), 8);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(SentCommand{2, 8, Wire("A8 18", Id8("TAPE0001"))},
                                      SentCommand{2, 5, Wire("40 41")},
                                      SentCommand{2, 5, Wire("28 31", Id8("TAPE0001"))}));
  EXPECT_TRUE(flows_.state().loads.digitise_record_started[2]);
}

}  // namespace
}  // namespace serverlink
