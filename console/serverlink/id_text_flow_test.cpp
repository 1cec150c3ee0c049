// The loaded clip's texts on the views that show its channel, the play counter, the audio mode,
// and, per reply code, the tags that do nothing.

#include <gmock/gmock.h>

#include "console/serverlink/id_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TextFlows : public IdFlowsTest {};

TEST_F(TextFlows, LoadedClipTextsReachEveryOpenViewOfTheChannel) {
  // Both modes are run because the text takes different ways to the views: decoded by the link in
  // one, cut out of the payload bytes in the other.
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    ServerIdLength(40, unicode);
    Script("clip NEWS0001 750\nfield NEWS0001 11 Partner\nfield NEWS0001 12 Fire at the harbour");
    sim_.RunScript(QStringLiteral("longid NEWS0001 Harbour fire, wide"));
    bindings_.ServerWindowChannel[2] = 3;
    bindings_.MediaListPanelChannel[5] = 3;
    bindings_.PackageProgramChannel[1] = 3;  // the package window is closed
    views_.lines.clear();
    // The answer with tag 21 takes the ID for its follow-up request from this record, so the
    // description could not be fetched without it.
    link_.LoadedClipInfo(3).RequestedId = Id8("NEWS0001");
    Send(3, Wire("C8 C3", Id8("NEWS0001")), 0);
    // Field 0B is the conjoin ID. The description is not requested here; it has to arrive through
    // the request that the flow sends itself.
    Send(3, Wire("C9 C3", Id8("NEWS0001")) + Wire("0B"), 21);
    Flush();
    EXPECT_EQ(link_.LoadedLongId(3), QStringLiteral("Harbour fire, wide"));
    EXPECT_EQ(link_.LoadedClipInfo(3).ConjoinId, QStringLiteral("Partner"));
    EXPECT_EQ(link_.LoadedClipInfo(3).Description, QStringLiteral("Fire at the harbour"));
    std::vector<std::string> texts;
    for (const std::string& line : views_.lines) {
      // Only labels whose text starts as the expected ID or description does are kept, which
      // leaves out whatever else the views were told.
      if (line.find(" Id H") != std::string::npos ||
          line.find(" Description F") != std::string::npos)
        texts.push_back(line);
    }
    // The order matters: the ID reaches both views before the description, and in each pair the
    // server window comes before the media list. The package window is bound to the channel but
    // must not appear.
    EXPECT_THAT(texts, ElementsAre("ServerWindow2 Id Harbour fire, wide",
                                   "MediaList5 Id Harbour fire, wide",
                                   "ServerWindow2 Description Fire at the harbour",
                                   "MediaList5 Description Fire at the harbour"));
    // Without the reset, the second pass would start with the first pass's windows still bound.
    bindings_ = WindowBindings{};
  }
}

TEST_F(TextFlows, PlayCounterCountsOnInItsUserFieldUnlessTheTextIsTooLong) {
  // User field 2 is field code 15, which is why the script fills field 15 and the commands carry
  // 0F.
  settings_.PlayCountUdfField = 2;
  const struct {
    bool unicode;
    int length;  // of the text before the count
    bool sent;
  } cases[] = {{false, 20, true},   {true, 20, true},  {false, 246, true},
               {false, 247, false}, {true, 123, true}, {true, 124, false}};
  // The limit is one count byte holding the text's bytes plus 9. In ANSI 246 + 9 = 255 still fits
  // and 247 + 9 = 256 does not; in Unicode 123 characters take 246 bytes and fit, while 124 take
  // 248 and give 257.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unicode << " " << c.length);
    ServerIdLength(40, c.unicode);
    // The ending " PB=7" is 5 characters, so the whole text has exactly the case's length. Going
    // from 7 to 8 adds no digit, so the counted text is just as long.
    const QString text = QString(c.length - 5, u'x') + QStringLiteral(" PB=7");
    Script("clip NEWS0001 750");
    sim_.RunScript(QStringLiteral("field NEWS0001 15 ") + text);
    link_.LoadedId(1) = Id8("NEWS0001");
    // Emptied here so that a line found after a refused write belongs to this case.
    log_.clear();
    Send(1, Wire("C9 C3", Id8("NEWS0001")) + Wire("0F"), 99);
    Flush();
    const std::vector<SentCommand> sent = Received();
    if (!c.sent) {
      // The single command is the test's own read of the field; the counted text was not sent, and
      // the log has to say something about it.
      EXPECT_EQ(sent.size(), 1u);
      EXPECT_FALSE(log_.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 2u);
    const QString counted = QString(c.length - 5, u'x') + QStringLiteral(" PB=8");
    const QByteArray wire = c.unicode ? Utf16(counted) : counted.toLatin1();
    // The write goes out with tag 0, so its answer starts no further step of the counter.
    EXPECT_EQ(sent[1], (SentCommand{1, 0,
                                    Wire("CF CC") + QByteArray(1, char(wire.size() + 9)) +
                                        Id8("NEWS0001") + Wire("0F") + wire}));
  }
}

TEST_F(TextFlows, AudioModeSwitchesTheFaderPanelsOfTheServerWindowsOnTheChannel) {
  bindings_.ServerWindowChannel[1] = 2;
  bindings_.ServerWindowChannel[4] = 2;
  bindings_.ServerWindowChannel[5] = 3;
  Script("audiomode 2 8");
  Send(2, Wire("C0 50"), 0);
  // The second request differs only in its tag. Its answer may update the table but must not reach
  // the windows, so each window is expected once, not twice.
  Send(2, Wire("C0 50"), 1);
  Flush();
  std::vector<std::string> modes;
  for (const std::string& line : views_.lines) {
    if (line.find(" Mode ") != std::string::npos) modes.push_back(line);
  }
  EXPECT_THAT(modes, ElementsAre("ServerWindow1 Mode 8", "ServerWindow4 Mode 8"));
  EXPECT_EQ(flows_.audio_channel_modes()[2], 8);
}

// For every reply code, the tags that belong to no flow: the reply is accepted and nothing
// follows.
TEST_F(TextFlows, TagsWithoutAFlowDoNothing) {
  ServerIdLength(20);
  Script("clip NEWS0001 750\nlongid NEWS0001 Long name");
  const struct {
    const char* reply;
    QByteArray request;
    bool text = false;
    std::vector<int> tags;
  } cases[] = {
      {"DF 5F", Wire("C8 4A", Id8("NEWS0001")), false, {4, 11, 12, 13, 14, 16, 17, 19, 22, 23, 99}},
      {"D0 00", Wire("C8 4A", Id8("GONE")), false, {0, 2, 4, 5, 7, 8, 10, 15, 18, 20, 21}},
      {"D2 84", Wire("C8 84", Id8("NEWS0001")), false, {4, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21}},
      {"D0 84", Wire("C8 84", Id8("GONE")), false, {2, 3, 5, 7, 20}},
      {"81 18", Wire("A8 18", Id8("NEWS0001")), false, {0, 1, 2, 3, 4, 6, 7, 9, 10, 15, 22}},
      {"D8 C4", {}, true, {0, 1, 2, 11, 12, 13, 14, 16, 17, 19, 23, 99}},
      {"DF C3", Wire("C8 C3", Id8("NEWS0001")), false, {3, 4, 17, 23, 38, 58, 100, 200}},
      {"D4 B3", Wire("C4 B3 00 00 00 09"), false, {0, 1, 4, 5, 8}},
      {"D8 C0", Wire("C0 C0"), false, {0, 5}},
  };
  for (const auto& c : cases) {
    for (int tag : c.tags) {
      SCOPED_TRACE(testing::Message() << c.reply << " tag " << tag);
      // The D8 C4 row has no request bytes of its own; its answer is provoked by looking up the
      // long name.
      if (c.text) {
        SendLookup(1, QStringLiteral("Long name"), tag);
      } else {
        Send(1, c.request, tag);
      }
      Flush();
      // The one command is the request itself, so a second would mean that a flow had reacted. The
      // C0 C0 request is expected not to be listed at all.
      EXPECT_EQ(Received().size(), c.request.startsWith(Wire("C0 C0")) ? 0u : 1u);
      EXPECT_THAT(prompt_.asked, IsEmpty());
      EXPECT_THAT(effects_.lines, IsEmpty());
      EXPECT_THAT(validation_.calls, IsEmpty());
    }
  }
  // The answers to the long-form commands: D0 C4, and the job answers D4 C2, D4 CA, D4 4F.
  const struct {
    const char* reply;
    QByteArray head;
    QString text;
    std::vector<int> tags;
  } long_forms[] = {
      {"D0 C4",
       Wire("CF C4 14"),
       QStringLiteral("Nothing of that name"),
       {0, 1, 2, 4, 7, 8, 10, 11, 18, 23}},
      {"D4 C2",
       Wire("CF C2 12") + QByteArray(10, '\0'),
       QStringLiteral("New clip"),
       {0, 1, 2, 4, 5, 7, 8, 10, 22}},
      {"D4 CA", Wire("CF CA 10", Id8("NEWS0001")), QStringLiteral("New name"), {0, 3, 6, 7, 9}},
      {"D4 4F", Wire("C8 4F", Id8("NEWS0001")), QString(), {0, 2, 3, 6, 9}},
  };
  // The status polls of the table above were the test's own; none may follow from here.
  const int polls_before = sim_.job_polls();
  for (const auto& c : long_forms) {
    for (int tag : c.tags) {
      SCOPED_TRACE(testing::Message() << c.reply << " tag " << tag);
      // A row without text has its complete command in the head; the others need the link to
      // append the text in the current mode.
      if (c.text.isEmpty()) {
        Send(1, c.head, tag);
      } else {
        link_.SendChannelTextCommand(1, c.head, c.text, tag);
      }
      Flush();
      EXPECT_EQ(Received().size(), 1u);
      EXPECT_THAT(prompt_.asked, IsEmpty());
    }
  }
  // Compared once after the whole table, so a poll started by any of the rows shows up here.
  EXPECT_EQ(sim_.job_polls(), polls_before);
}

}  // namespace
}  // namespace serverlink
