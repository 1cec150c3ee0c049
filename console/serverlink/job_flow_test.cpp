// Server jobs against the simulated server: polled every 50 ms to their end, each failure with
// its text and its flow's clean-up, the limit and the off-line channel, and the rename.

#include <gmock/gmock.h>

#include "console/serverlink/id_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using JobAnswer = OperatorPrompt::Answer;

// Drives JobFlow through the link and the simulated server, with a 40-character server ID length
// so that the long-ID job commands apply.
class JobFlows : public IdFlowsTest {
 protected:
  void SetUp() override {
    IdFlowsTest::SetUp();
    ServerIdLength(40);
  }
  // The command that starts the job of a flow (tags 2, 3, 6, 7, 9).
  void StartJob(int channel, int tag) {
    switch (tag) {
      case 2:
        link_.SendChannelTextCommand(channel, Wire("CF CA 10", Id8("NEWS0001")),
                                     QStringLiteral("New name"), 2);
        break;
      case 7:
        Send(channel, Wire("C8 4F", Id8("NEWS0001")), 7);
        break;
      default:
        link_.SendChannelTextCommand(channel, Wire("CF C2 12") + QByteArray(10, '\0'),
                                     QStringLiteral("New clip"), tag);
        break;
    }
    // Lets the exchange settle with the clock standing: on return the job has been accepted and
    // its first poll answered.
    Flush();
  }
  // Matches a part of a line, so tests need not repeat the whole log text.
  bool Logged(const std::string& part) const {
    for (const std::string& line : log_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(JobFlows, AJobIsPolledEvery50msUntilItHasFinished) {
  // The scripted statuses answer successive polls: running, running, finished. That makes three
  // polls, at 0, 50 and 100 ms.
  Script("clip NEWS0001 750\njobs 0 0 1");
  StartJob(1, 7);
  EXPECT_EQ(sim_.job_polls(), 1);
  // Ten milliseconds short of the delay, which shows that the second poll is held back rather than
  // sent with the first answer.
  Advance(40);
  EXPECT_EQ(sim_.job_polls(), 1);
  Advance(10);
  EXPECT_EQ(sim_.job_polls(), 2);
  Advance(50);
  EXPECT_EQ(sim_.job_polls(), 3);
  Advance(200);
  EXPECT_EQ(sim_.job_polls(), 3);  // finished: a delete asks nothing more
  EXPECT_THAT(sim_.deleted(), ElementsAre("NEWS0001"));
  EXPECT_THAT(prompt_.asked, IsEmpty());
}

TEST_F(JobFlows, FailedJobsShowTheirReasonAndReleaseWhatWaits) {
  // Covers listed reasons, the bare text of 8, and two statuses outside the list, which appear as
  // decimal numbers.
  const struct {
    int status;
    const char* text;
  } statuses[] = {
      {2, "Operation Aborted. No File."},
      {4, "Operation Aborted. Disk Full."},
      {6, "Operation Aborted. This ID is write protected because it is currently in use."},
      {8, "Operation Aborted."},
      {10, "Operation Aborted. Connect Failed."},
      {12, "Operation Aborted. 12"},
      {0x8001, "Operation Aborted. 32769"},  // a failure, not the end of a job that still runs
  };
  for (const auto& s : statuses) {
    SCOPED_TRACE(s.status);
    Script(QStringLiteral("jobs %1").arg(s.status).toLatin1().constData());
    prompt_.asked.clear();
    // Reset on each round, since the answer to the previous box left it true.
    flows_.state().sub_clip.step_done = false;
    StartJob(2, 6);
    EXPECT_THAT(prompt_.asked, ElementsAre(std::string("Warning!|") + s.text));
    EXPECT_FALSE(flows_.state().sub_clip.step_done);  // the box comes first
    prompt_.Answer(JobAnswer::kOk);
    EXPECT_TRUE(flows_.state().sub_clip.step_done);
    // The last command is still a poll: a failed job does not go on to fetch a created ID.
    EXPECT_TRUE(Received().back().command.startsWith(Wire("C4 B3")));
  }

  // The add-ID dialog's wait display comes down before the box.
  Script("jobs 5");
  // Both the waiting flag and the open dialog are needed; without either, CleanUp leaves the
  // display alone.
  handlers_.add_id().waiting = true;
  effects_.open.insert(IdDialog::kAddId);
  StartJob(3, 3);
  EXPECT_THAT(effects_.lines, ElementsAre("AddId wait off"));
  EXPECT_THAT(prompt_.asked, Contains("Warning!|Operation Aborted. Disk Error."));
  prompt_.Answer(JobAnswer::kOk);
  EXPECT_TRUE(handlers_.add_id().digitise_step_done);
  EXPECT_FALSE(handlers_.add_id().digitise_created);
}

TEST_F(JobFlows, AJobThatNeverEndsIsGivenUpAfterTheLimit) {
  // Shortens the five-minute default so that the limit falls within a few hundred milliseconds of
  // the test clock.
  flows_.hooks().job_limit_ms = [] { return 500; };
  Script("jobs 0");
  handlers_.add_id().waiting = true;
  effects_.open.insert(IdDialog::kAddId);
  StartJob(1, 3);
  Advance(600);
  const int polls = sim_.job_polls();
  // One poll at once and then one per 50 ms gives about eleven in 500 ms; the range leaves room
  // for the exact moment of the cut-off.
  EXPECT_GE(polls, 9);
  EXPECT_LE(polls, 12);
  Advance(300);
  // No poll follows the give-up, so the count stands still.
  EXPECT_EQ(sim_.job_polls(), polls);
  EXPECT_TRUE(Logged("add ID on channel 1 given up"));
  EXPECT_THAT(effects_.lines, ElementsAre("AddId wait off"));
  EXPECT_TRUE(handlers_.add_id().digitise_step_done);
  // Giving up is logged but not shown, unlike a failure status, yet the waiting step is released
  // just the same.
  EXPECT_THAT(prompt_.asked, IsEmpty());
}

TEST_F(JobFlows, AJobWhoseChannelGoesOffLineIsGivenUp) {
  Script("jobs 0");
  StartJob(2, 6);
  // With the server silent no status reply comes, so the limit check in OnJobStatus cannot run and
  // Tick has to end the job.
  Script("silent on");
  Run(3200);  // the resends run out, then the watchdog
  // A precondition: with the channel still on line, Tick would have no off-line job to give up.
  ASSERT_EQ(link_.Link(2).Online, 0);
  flows_.jobs().Tick();
  EXPECT_TRUE(Logged("sub-clip on channel 2 given up: the channel went off line"));
  EXPECT_TRUE(flows_.state().sub_clip.step_done);
  EXPECT_FALSE(flows_.state().jobs.sub_clip.running);
}

TEST_F(JobFlows, RenameWritesTheWindowsOtherChangesOrPutsTheOldIdBack) {
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
    ServerIdLength(40, unicode);
    Script("clip NEWS0001 750\nlongid NEWS0001 Old name");
    IdInfoWindowFlow& window = flows_.state().id_info;
    window.short_id = QString::fromLatin1(Id8("NEWS0001"));
    // Padded on purpose; the refusal at the end expects the ID back without the trailing spaces.
    window.shown_id = QStringLiteral("Old name   ");
    window.new_id = QStringLiteral("New name");
    window.pending_metadata = Id8("NEWS0001") + Wire("10") + QByteArray(59, 'x');
    window.new_conjoin = QStringLiteral("Partner");
    window.new_description = QStringLiteral("Fire at the harbour");
    window.new_agency = QStringLiteral("AP");
    // Entry 0 is not sent. The empty entries 2 and 3 must still produce writes, which the expected
    // texts below confirm.
    window.new_user_fields = {QString(), QStringLiteral("u1"), QString(), QString(),
                              QStringLiteral("u4")};
    effects_.open.insert(IdDialog::kIdInformation);
    effects_.lines.clear();
    // The simulator's writes add up over both rounds, so each round looks only at those after this
    // point.
    const size_t first_write = sim_.writes().size();
    StartJob(1, 2);
    std::vector<SentCommand> sent = Received();
    // Guards the indexing below: the rename command, the poll, then the metadata.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[2], (SentCommand{1, 2, Wire("CF 44") + window.pending_metadata}));
    std::vector<int> fields;
    std::vector<QString> texts;
    for (size_t k = first_write; k < sim_.writes().size(); ++k) {
      fields.push_back(sim_.writes()[k].field);
      texts.push_back(sim_.writes()[k].text);
    }
    // 0x0B to 0x11 in decimal, one per text and in the order of the list in Finished.
    EXPECT_THAT(fields, ElementsAre(11, 12, 13, 14, 15, 16, 17));
    EXPECT_THAT(texts, ElementsAre(QStringLiteral("Partner"), QStringLiteral("Fire at the harbour"),
                                   QStringLiteral("AP"), QStringLiteral("u1"), QString(), QString(),
                                   QStringLiteral("u4")));
    EXPECT_EQ(sim_.FindClip("NEWS0001")->long_id, QStringLiteral("New name"));
    EXPECT_THAT(effects_.lines, ElementsAre("Close 0"));
    if (unicode) {
      // In Unicode mode the preamble comes between the metadata and the first text, which moves
      // that text to index 4.
      EXPECT_EQ(sent[3], (SentCommand{1, 0, Wire("C8 B1 00 00 00 02 00 00 00 02")}));
      EXPECT_EQ(sent[4].command,
                Wire("CF CC 17", Id8("NEWS0001")) + Wire("0B") + Utf16(QStringLiteral("Partner")));
    }
    // Undoes the rename, so the next round and the refusal case both start from the old name.
    Script("longid NEWS0001 Old name");
  }

  // The new name is taken: the refusal names it, and the window shows the old ID again.
  Script("clip NEWS0002 750\nlongid NEWS0002 New name");
  effects_.open.insert(IdDialog::kIdInformation);
  effects_.lines.clear();
  // The window state from the last round still holds, so the same rename now meets a clip that
  // already has the name.
  StartJob(1, 2);
  EXPECT_THAT(prompt_.asked, ElementsAre("Warning!|New name ID already exists and cannot be "
                                         "replaced!  Please try a different name."));
  prompt_.Answer(JobAnswer::kOk);
  EXPECT_THAT(effects_.lines, ElementsAre("Info restore Old name"));
  // Nothing follows the poll: a refused rename writes none of the window's other changes.
  EXPECT_EQ(Received().back().command.left(2), Wire("C4 B3"));
}

}  // namespace
}  // namespace serverlink
