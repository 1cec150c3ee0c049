/*
 * Runs the bank edits through a whole replay module, with a test clock, link, settings and dialogs
 * in place of the real ones. Each test shows a bank, selects cells and sets what the channels have
 * loaded, then calls an edit and checks the table, the grids and, where it matters, the peer
 * marks, the dialogs or the bank file.
 */
#include "console/replay/replay_bank_edits.h"

#include <QFile>

#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_module_test_support.h"

namespace replay {
namespace {

class BankEditsTest : public ReplayModuleTest {
 protected:
  void SetUp() override {
    // A fixed time of day lets a test compare SavedTime exactly.
    clock_.SetWallClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(
        QDateTime(QDate(2026, 12, 17), QTime(14, 5, 6)).toMSecsSinceEpoch())));
    module_.OpenWindow(&window_);
  }
  ReplayBankEdits& edits() { return module_.edits(); }
  ReplayBankGrids& grids() { return module_.grids(); }
  ReplayWindowState& state() { return module_.state(); }
  const ReplayClip& Local(int bank, int item) { return module_.banks().Clip(0, bank, item); }
  // Angle 1's ingest channel records ID with the marks its panel shows.
  void Recording(const char* id, const char* in, const char* out) {
    // Channel 1 is angle 1's ingest channel and channel 5 its play channel. With EE at -1 channel
    // 5 counts as live, so SaveClip() takes the ID from channel 1 and the marks from RecMarkIn and
    // RecMarkOut.
    link_.LoadedId(1) = QByteArray(id);
    link_.LoadedLongId(1) = QStringLiteral("Long ") + QString::fromLatin1(id);
    Status(5).EE = -1;
    state().RecMarkIn[1] = QString::fromLatin1(in);
    state().RecMarkOut[1] = QString::fromLatin1(out);
  }
};

TEST_F(BankEditsTest, NewClipsGoToFreeRowsAndAreFiledAndMarked) {
  grids().FillBankGrid(0, 2);
  grids().SelectClipCell(7, 1, 7, 1);
  module_.banks().Clip(0, 2, 8).InUse = true;  // rows 8 and 9 hold clips
  module_.banks().Clip(0, 2, 8).Angle(1).MarkIn = QStringLiteral("00:00:01;00");
  module_.banks().Clip(0, 2, 9) = module_.banks().Clip(0, 2, 8);
  grids().FillClipGrid(0, 2);
  // Equal marks make SettleMarks() work out the mark out.
  Recording("CAM1", "10:00:00;00", "10:00:00;00");

  ASSERT_TRUE(edits().SaveClip(0));  // row 7 is free: saved there, the next free row is 10
  const ReplayClipAngle& a = Local(2, 7).Angle(1);
  EXPECT_EQ(a.Id, QStringLiteral("CAM1"));
  EXPECT_EQ(a.LongId, QStringLiteral("Long CAM1"));
  EXPECT_EQ(a.MarkIn, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(a.MarkOut, QStringLiteral("10:00:30;00"));  // not after the mark in: + Mark_Out
  EXPECT_EQ(a.SavedTime, QStringLiteral("14:05:06"));
  EXPECT_TRUE(module_.banks().Bank(0, 2).InUse);
  EXPECT_EQ(grids().clip_grid().row, 10);
  EXPECT_EQ(state().ClipRow, 10);

  // The first save has already moved the selection to row 10, which is empty, so this one is
  // stored without searching further.
  ASSERT_TRUE(edits().SaveClip(0));  // row 10: saved, then on to row 11
  EXPECT_TRUE(Local(2, 10).InUse);
  EXPECT_EQ(grids().clip_grid().row, 11);
  // The sub-clip ID is built after the selection has moved on to row 11, which holds no clip.
  EXPECT_EQ(grids().sub_clip_boxes().SubId, QString());

  // Reading the file back shows that the second save was filed too, not just the first.
  const ReplayBankFileRead filed = ReadReplayBankFile(dir_.filePath(QStringLiteral("Replay.bnk")));
  ASSERT_TRUE(filed.complete);
  ReplayBanks copy;
  ApplyReplayBankFile(filed, copy);
  EXPECT_EQ(copy.Clip(0, 2, 10), Local(2, 10));
  // The first two bytes are bank 2 and clip 7: the earlier of the two saved clips is handed out
  // first.
  EXPECT_EQ(marks_.NextReplayClipChange(5).left(3), FromHex("020701"));
}

TEST_F(BankEditsTest, ResavingUpdatesTheAngleAKeptClipCameFrom) {
  grids().FillBankGrid(0, 3);
  grids().SelectClipCell(4, 2, 4, 2);
  ReplayClip kept;
  kept.InUse = true;
  kept.Angle(1).Id = QStringLiteral("CAM1");
  kept.Angle(2).Id = QStringLiteral("CAM2");
  kept.Angle(3).Description = QStringLiteral("keep me");
  module_.banks().Clip(0, 3, 4) = kept;
  // Angle 2's recording plays back on angle 1's play channel (not live).
  link_.LoadedId(5) = "CAM2";
  // These are the marks of slot 1, the panel that plays CAM2; the save has to put them into angle
  // 2.
  state().AngleMarkIn[1] = QStringLiteral("00:00:10;00");
  state().AngleMarkOut[1] = QStringLiteral("00:00:20;00");
  ASSERT_TRUE(edits().SaveClip(1));
  EXPECT_EQ(Local(3, 4).Angle(2).MarkIn, QStringLiteral("00:00:10;00"));
  // Angle 1 is the selected one, yet it stays untouched because its ID, CAM1, differs from the
  // loaded CAM2.
  EXPECT_EQ(Local(3, 4).Angle(1).MarkIn, QString());
  // Kept because a re-save starts from the stored record.
  EXPECT_EQ(Local(3, 4).Angle(3).Description, QStringLiteral("keep me"));
  EXPECT_EQ(grids().clip_grid().row, 4);  // a re-save stays on its row

  // Nothing to write (no ID anywhere): nothing saved.
  link_.LoadedId(5).clear();
  // Channel 5 is online and not live, so the ingest channel is not consulted and no angle gets a
  // target.
  EXPECT_FALSE(edits().SaveClip(0));
}

TEST_F(BankEditsTest, RemoteBanksRefuseEveryEdit) {
  // Shows bank 1 of console 2, which is not the local console.
  module_.grids().FillBankGrid(2, 1);
  Recording("CAM1", "10:00:00;00", "10:00:10;00");
  EXPECT_FALSE(edits().SaveClip(0));
  edits().RateSelectedCells(kRatingRed);
  // One message from the save and one from the rating. The rename further down returns without a
  // message, and the assertion also protects the indexing that follows.
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Not your banks."));
  EXPECT_EQ(dialogs_.shown[0].text,
            QStringLiteral("You are not allowed to edit bank information on another machine."));
  edits().RenameBank(QStringLiteral("X"));
  // Neither the remote clip nor the local one at the same place may have been changed.
  EXPECT_FALSE(module_.banks().Clip(2, 1, 1).InUse);
  EXPECT_FALSE(module_.banks().Clip(0, 1, 1).InUse);
  EXPECT_TRUE(module_.banks().Bank(2, 1).Name.isEmpty());
}

TEST_F(BankEditsTest, RatingsNamesAndDescriptionsChangeTheTableAndMarkIt) {
  grids().FillBankGrid(0, 6);
  grids().SelectClipCell(2, 1, 3, 2);  // clips 2..3, angles 1..2
  edits().RateSelectedCells(kRatingGreen);
  EXPECT_EQ(Local(6, 3).Angle(2).Rating, kRatingGreen);
  // Angle 3 lies outside the selected columns.
  EXPECT_EQ(Local(6, 3).Angle(3).Rating, kRatingNone);
  EXPECT_TRUE(Local(6, 2).InUse);
  EXPECT_EQ(grids().clip_grid().Cell(2, 1).background, kCellGreen);

  edits().RenameBank(QStringLiteral("  Goals  "));
  EXPECT_EQ(module_.banks().Bank(0, 6).Name, QStringLiteral("Goals"));
  EXPECT_EQ(grids().bank_grid().Cell(6, 1).text, QStringLiteral("Goals"));

  // A description on angle 1 also goes to the other angles that hold an ID.
  settings_.ReplaySettings.MetaDataAngle1 = true;
  // With an ID, angle 3 receives the copied description; angle 2 has none and must stay empty.
  module_.banks().Clip(0, 6, 2).Angle(3).Id = QStringLiteral("CAM3");
  grids().SelectClipCell(2, 1, 2, 1);
  edits().DescribeClipAngle(QStringLiteral(" Header \u041E"));  // a character that cannot travel
  EXPECT_EQ(Local(6, 2).Angle(1).Description, QStringLiteral("Header ?"));
  EXPECT_EQ(Local(6, 2).Angle(3).Description, QStringLiteral("Header ?"));
  EXPECT_EQ(Local(6, 2).Angle(2).Description, QString());
  EXPECT_EQ(grids().clip_grid().Cell(2, 1).text, QStringLiteral("Header ?"));

  // The first byte is bank 6. The name ends the message as five UTF-16 characters, low byte first,
  // which makes ten bytes.
  EXPECT_EQ(marks_.NextReplayBankChange(9), FromHex("0600") + QByteArray("G\0o\0a\0l\0s\0", 10));
  // Clips 2 and 3 were both marked by the rating; clip 2 comes out first.
  EXPECT_EQ(marks_.NextReplayClipChange(9).left(3), FromHex("060201"));
}

TEST_F(BankEditsTest, AFailedBankFileWriteIsLoggedAndKeepsTheOldFile) {
  const QString path = dir_.filePath(QStringLiteral("Replay.bnk"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old banks");
  }
  // The folder "gone" is never created, so the write has to fail.
  module_.context().services.bank_file_path = dir_.filePath(QStringLiteral("gone/Replay.bnk"));
  grids().FillBankGrid(0, 1);
  Recording("CAM1", "10:00:00;00", "10:00:10;00");
  // The save itself succeeds, since the clip is in the table; only the filing fails.
  ASSERT_TRUE(edits().SaveClip(0));
  EXPECT_FALSE(edits().last_write_error().isEmpty());
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().contains(QStringLiteral("could not be saved")))
      << log.back().toStdString();
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old banks"));
}

}  // namespace
}  // namespace replay
