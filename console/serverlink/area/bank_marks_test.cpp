#include "console/serverlink/area/bank_marks.h"

#include <gtest/gtest.h>

#include "console/foundation/bcd_time.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "platform/text.h"

namespace serverlink {
namespace {

// The ten marks of a channel as the server holds them, after CF 44 and the ID: the flags byte,
// 14 NULs, the 25 + 15 bytes of marks and 5 NULs.
QString MetadataWrite(const char* id, const QByteArray& marks) {
  QByteArray block(59, '\0');
  block.replace(14, 25, marks.left(25));
  block.replace(39, 15, marks.mid(25, 15));
  return Hex(QByteArray("\xCF\x44", 2) + id + '\x30' + block);
}

QByteArray Marks(std::initializer_list<const char*> banks) {
  QByteArray out;
  int n = 0;
  for (const char* b : banks) {
    out += foundation::TimecodeToBcd(QString::fromLatin1(b), false);
    ++n;
  }
  for (; n < 10; ++n) out += QByteArray(4, '\0');
  return out;
}

class BankMarksTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    settings_.StoreBanksWithId = true;
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    BringOnLine();
    marks_.Start();
  }

  void Load(int channel, const char* id) { link_.LoadedId(channel) = id; }
  void SetBank(int channel, int bank, const char* timecode) {
    tables_.ChannelCueBanks[static_cast<size_t>(channel)][static_cast<size_t>(bank)] =
        QString::fromLatin1(timecode);
    marks_.QueueBankMarksForId(channel);
  }
  // Moves the clock on and runs timeBanks; what it sends leaves at once and is answered.
  void After(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    marks_.Tick();
    ASSERT_TRUE(FlushLink(link_, 5000, /*pump=*/false));
  }

  station::ProgramTables tables_;
  std::vector<QString> activity_;
  BankMarks marks_{link_, tables_.ChannelCueBanks, clock_,
                   [this](const QString& line) { activity_.push_back(line); }};
};

TEST_F(BankMarksTest, ChangesWithinThreeSecondsMakeOneWriteWithTheLaterMarks) {
  Load(1, "NEWS0001");
  SetBank(1, 0, "00:00:10;00");
  EXPECT_TRUE(marks_.IsIdPendingBankMarks("NEWS0001"));
  After(2000);
  SetBank(1, 9, "01:02:03;04");  // restarts the three seconds
  After(2999);
  EXPECT_TRUE(Sent().isEmpty());
  After(1);
  EXPECT_EQ(Sent(1),
            QStringList({MetadataWrite(
                "NEWS0001", Marks({"00:00:10;00", "00:00:00;00", "00:00:00;00", "00:00:00;00",
                                   "00:00:00;00", "00:00:00;00", "00:00:00;00", "00:00:00;00",
                                   "00:00:00;00", "01:02:03;04"}))}));
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("NEWS0001"));
  After(3000);
  EXPECT_EQ(Sent().size(), 1);
}

TEST_F(BankMarksTest, WhatIsNotQueued) {
  // No clip loaded: nothing queued, but the timer starts again.
  After(2500);
  SetBank(2, 0, "00:00:01;00");
  After(2500);
  EXPECT_TRUE(marks_.TimerRunning());
  EXPECT_EQ(marks_.NextDueMs(), clock_.MonotonicMs() + 500);

  // Marks equal to the server's copy are not written again.
  Load(2, "NEWS0002");
  marks_.ApplyBankMarksFromServer(2, platform::FromAnsi(Marks({"00:00:01;00"}).left(25)),
                                  platform::FromAnsi(Marks({}).mid(25)));
  SetBank(2, 0, "00:00:01;00");
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("NEWS0002"));

  // A bank that holds no time code is written, and kept, as 00:00:00;00.
  SetBank(2, 3, "12:00");
  EXPECT_EQ(tables_.ChannelCueBanks[2][3], QStringLiteral("00:00:00;00"));
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("NEWS0002"));
  After(3000);
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("NEWS"));
}

TEST_F(BankMarksTest, AFullTableDrainsOneWriteATickAndLogsWhatItDrops) {
  for (int n = 1; n <= 12; ++n) {
    link_.LoadedId(1) = QStringLiteral("CLIP%1").arg(n, 4, 10, QChar('0')).toLatin1();
    SetBank(1, 0, n % 2 ? "00:00:01;00" : "00:00:02;00");
  }
  ASSERT_EQ(activity_.size(), 1u);
  EXPECT_EQ(activity_[0], QStringLiteral("Bank marks of ID CLIP0012 on server SRV1 not stored: 11 "
                                         "bank-mark writes are already waiting"));
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("CLIP0012"));
  for (int tick = 1; tick <= 12; ++tick) {
    After(3000);
    EXPECT_EQ(Sent(1).size(), std::min(tick, 11)) << tick;
  }
  EXPECT_TRUE(Sent(1).last().startsWith(Hex(QByteArray("\xCF\x44", 2) + "CLIP0011")));
}

TEST_F(BankMarksTest, TheTimerStopsWhileTheSettingIsOff) {
  settings_.StoreBanksWithId = false;
  Load(1, "NEWS0001");
  SetBank(1, 0, "00:00:10;00");
  EXPECT_FALSE(marks_.IsIdPendingBankMarks("NEWS0001"));
  After(3000);
  EXPECT_FALSE(marks_.TimerRunning());
  // Turned on later: the next change starts the timer again.
  settings_.StoreBanksWithId = true;
  SetBank(1, 0, "00:00:11;00");
  EXPECT_TRUE(marks_.TimerRunning());
  After(3000);
  EXPECT_EQ(Sent(1).size(), 1);
}

TEST_F(BankMarksTest, MarksComeBackWithTheClipsInformation) {
  // The reply handlers' hooks as the station wires them.
  handlers_.hooks().is_bank_mark_id_pending = [this](const QByteArray& id) {
    return marks_.IsIdPendingBankMarks(id);
  };
  handlers_.hooks().recall_bank_marks = [this](int c, const QString& d, const QString& a) {
    marks_.ApplyBankMarksFromServer(c, d, a);
  };
  std::vector<int> synced;
  const int listener = marks_.AddCueBankListener([&](int c) { synced.push_back(c); });

  // The clip's description and agency hold the marks 00:00:05;00 and 00:10:00;00 (bank 1).
  const QByteArray marks = Marks({"00:00:05;00", "00:10:00;00"});
  testing_peers::VideoServerSim::Clip clip;
  clip.id = "NEWS0001";
  clip.frames = 750;
  clip.description = marks.left(25);
  clip.agency = marks.mid(25);
  sim_.AddClip(clip);
  auto ask_information = [&] {
    link_.LoadedId(3) = "NEWS0001";
    link_.SendChannelCommand(3, QByteArray("\xC8\x4A", 2) + "NEWS0001", 0);
    Drain();
  };
  ask_information();
  EXPECT_EQ(tables_.ChannelCueBanks[3][0], QStringLiteral("00:00:05;00"));
  EXPECT_EQ(tables_.ChannelCueBanks[3][1], QStringLiteral("00:10:00;00"));
  EXPECT_EQ(marks_.LastServerBankMarks(3), marks);
  EXPECT_EQ(synced, std::vector<int>({3}));

  // Unchanged marks change no bank; marks still waiting to be written are not replaced.
  ask_information();
  SetBank(3, 0, "00:00:06;00");
  ask_information();
  EXPECT_EQ(tables_.ChannelCueBanks[3][0], QStringLiteral("00:00:06;00"));
  EXPECT_EQ(synced, std::vector<int>({3}));

  // Any text is read as marks; a field of the wrong length is not.
  marks_.RemoveCueBankListener(listener);
  marks_.ApplyBankMarksFromServer(4, QStringLiteral("Fire downtown tonight ..."),
                                  QStringLiteral("AGENCY 15 CHARS"));
  EXPECT_EQ(tables_.ChannelCueBanks[4][0], foundation::BcdToTimecode("Fire"));
  marks_.ApplyBankMarksFromServer(4, QStringLiteral("short"), QStringLiteral("AGENCY 15 CHARS"));
  EXPECT_EQ(marks_.LastServerBankMarks(4).left(4), QByteArray("Fire"));
  EXPECT_EQ(synced.size(), 1u);
}

}  // namespace
}  // namespace serverlink
