/*
 * Checks the replay bank file format in both directions: bank sets are built into bytes and
 * compared with exact layouts, and bytes, whether built or put together by hand, are parsed and
 * applied to a table. The file is a 32-byte header, 100 bank-name records and then clip records,
 * each record led by a two-byte length, high byte first. Parsing yields a read result and touches
 * no table; applying that result is a second step, which also raises change marks when the table
 * is linked to them. The rest covers text limits, disk writes and clearing.
 */
#include "console/replay/replay_bank_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_test_support.h"
#include "console/rundown/rundown_store.h"

namespace replay {
namespace {

class BankFileTest : public ::testing::Test {
 protected:
  // The two members point at each other. marks_ is declared first, so it is handed the address of
  // banks_ before banks_ is constructed and may do no more than keep it at that point.
  BankFileTest() : marks_(store_, &banks_), banks_(&marks_) {}

  rundown::RundownStore store_;
  rundown::ReplayChangeMarks marks_;
  ReplayBanks banks_;
};

TEST_F(BankFileTest, EmptySetIsHeaderAndEmptyRecords) {
  const QByteArray file = BuildReplayBankFile(banks_.Set(kLocalConsole));
  // 32 header bytes, 100 name records of 3 bytes and 100 x 100 clip records of 4 bytes: 32 + 300 +
  // 40000 = 40332.
  ASSERT_EQ(file.size(), 40332);
  EXPECT_EQ(file.first(32), FromHex("342E302E3432") + QByteArray(26, '\0'));
  for (int bank = 0; bank < 100; ++bank) {
    // An unnamed bank still has a record: length 1, then its own bank byte.
    EXPECT_EQ(file.mid(32 + 3 * bank, 3), FromHex("0001") + char(bank)) << bank;
  }
  const QByteArray last = file.right(4);
  EXPECT_EQ(last, FromHex("00026363"));
  // Clip records start at 332 and run bank by bank, so bank 1, clip 1 is record 1 * 100 + 1 = 101.
  // Its length 2 covers just the bank and clip bytes.
  EXPECT_EQ(file.mid(332 + 4 * 101, 4), FromHex("00020101"));  // bank 1, clip 1
}

TEST_F(BankFileTest, BankNameIsTrimmedUtf16WithItsLength) {
  banks_.Bank(0, 4).Name = QStringLiteral("  Goals ");
  const QByteArray file = BuildReplayBankFile(banks_.Set(kLocalConsole));
  // The five letters left after trimming take 10 bytes, and the bank byte makes the length 11, or
  // 0B. The read starts after four unnamed records of 3 bytes and spans 2 + 11 = 13 bytes. Each
  // letter has its low byte first.
  EXPECT_EQ(Hex(file.mid(32 + 3 * 4, 13)),
            QStringLiteral("00 0B 04 47 00 6F 00 61 00 6C 00 73 00"));
}

TEST_F(BankFileTest, RoundTripKeepsEveryFieldAndRating) {
  ReplayBankSet& set = banks_.Set(kLocalConsole);
  set[1].InUse = true;
  set[1].Name = QStringLiteral("Tore — ゴール");
  set[1].Clips[1] = SampleClip(1);
  // Banks 99 and 0 have clips but no name, which shows that clips are carried whether or not their
  // bank is in use.
  set[99].Clips[99] = SampleClip(7);
  set[0].Clips[0] = SampleClip(3);
  // An angle never recorded still has its group.
  set[1].Clips[2].InUse = true;
  set[1].Clips[2].Angle(3) = SampleAngle(5);

  const ReplayBankFileRead read = ParseReplayBankFile(BuildReplayBankFile(set));
  ASSERT_TRUE(read.complete) << read.error.toStdString();
  EXPECT_TRUE(read.ratings);
  ReplayBanks copy;
  ApplyReplayBankFile(read, copy);
  for (int bank = 0; bank < kBankCount; ++bank) {
    EXPECT_EQ(copy.Bank(0, bank).Name, set[bank].Name) << bank;
    // The file has no in-use flag for a bank; the reader derives it from the name, so an unnamed
    // bank comes back not in use even though its clips are restored.
    EXPECT_EQ(copy.Bank(0, bank).InUse, !set[bank].Name.isEmpty()) << bank;
    for (int clip = 0; clip < kClipCount; ++clip) {
      ASSERT_EQ(copy.Clip(0, bank, clip), set[bank].Clips[clip]) << bank << "/" << clip;
    }
  }
}

// Builds a file by hand: header text, bank-name records, clip records.
QByteArray HandFile(const QByteArray& version, const std::vector<QByteArray>& names,
                    const std::vector<QByteArray>& clips) {
  // Pads the version with zeros up to the fixed header size; a longer text would not be cut and
  // would shift every record.
  QByteArray file = version.leftJustified(32, '\0');
  auto record = [&](const QByteArray& content) {
    // The length is split into high and low byte, so content must stay below 65536 bytes.
    file += char(content.size() / 256);
    file += char(content.size() % 256);
    file += content;
  };
  for (const QByteArray& n : names) record(n);
  for (const QByteArray& c : clips) record(c);
  return file;
}

// Encodes one angle as it stands in a clip record. Field numbers start at 1, hence i + 1 for the
// width test. Wide fields go out as raw UTF-16 and the others as Latin-1. Every field, the last
// included, is closed by 1F and the whole group by 1E, which is why neither byte may occur inside
// a text.
QByteArray Group(const QStringList& fields) {
  QByteArray g;
  for (int i = 0; i < fields.size(); ++i) {
    const int field = i + 1;
    g += IsWideField(field)
             ? QByteArray(reinterpret_cast<const char*>(fields[i].utf16()), fields[i].size() * 2)
             : fields[i].toLatin1();
    g += '\x1F';
  }
  return g + '\x1E';
}

// Name records that hold just the bank byte. A test can overwrite single slots and still supply
// the 100 name records that come before the clips.
std::vector<QByteArray> UnnamedBanks() {
  std::vector<QByteArray> names;
  for (int b = 0; b < 100; ++b) names.push_back(QByteArray(1, char(b)));
  return names;
}

TEST_F(BankFileTest, VersionDecidesWhetherRatingsAreRead) {
  const QStringList eleven = {"ID1", "Long", "00:00:01;00", "00:00:02;00", "Desc",    "Ag",
                              "u1",  "u2",   "u3",          "u4",          "10:11:12"};
  QStringList twelve = eleven;
  twelve << "3";
  struct Case {
    const char* version;
    QStringList fields;
    bool ratings;
    int rating;
  };
  // Files of version 3.0 have eleven fields per angle and yield rating 0; from 3.1 on a twelfth
  // field holds the rating.
  for (const Case& c : {Case{"3.0", eleven, false, 0}, Case{"3.1", twelve, true, 3},
                        Case{"4.0.42", twelve, true, 3}}) {
    QByteArray clip = FromHex("0203");
    // The same group is used for all four angles, so checking angles 2 and 4 also shows that the
    // parser moves on correctly from group to group.
    for (int a = 0; a < 4; ++a) clip += Group(c.fields);
    const ReplayBankFileRead read =
        ParseReplayBankFile(HandFile(c.version, UnnamedBanks(), {clip}));
    ASSERT_TRUE(read.complete) << c.version;
    EXPECT_EQ(read.ratings, c.ratings) << c.version;
    ASSERT_EQ(read.clips.size(), 1u);
    const ReplayClip& got = read.clips[0].record;
    EXPECT_TRUE(got.InUse);
    EXPECT_EQ(got.Angle(4).Description, QStringLiteral("Desc")) << c.version;
    EXPECT_EQ(got.Angle(4).SavedTime, QStringLiteral("10:11:12")) << c.version;
    EXPECT_EQ(got.Angle(2).Rating, c.rating) << c.version;
  }
}

TEST_F(BankFileTest, RecordsGoWhereTheirOwnBytesSay) {
  std::vector<QByteArray> names = UnnamedBanks();
  // The explicit size keeps the embedded zero bytes. Slot 1 still holds an empty record for bank
  // 1, and this later record for the same bank is the one whose name remains.
  names[2] = QByteArray(1, char(1)) + QByteArray("N\0a\0m\0e\0", 8);  // bank 1 in slot 2
  names[3] = QByteArray(1, char(120)) + QByteArray("X\0", 2);         // no such bank
  names[4] = QByteArray();                                            // L = 0: skipped
  // Twelve closed but empty fields: a well-formed group for a version with ratings, describing an
  // angle that was not recorded.
  const QByteArray empty_group = QByteArray(12, '\x1F') + '\x1E';
  const QByteArray clip = FromHex("0509") +
                          Group({"A", "", "", "", "", "", "", "", "", "", "", "1"}) + empty_group +
                          empty_group + empty_group;
  const QByteArray bad_clip = FromHex("6405");  // bank 100
  // The record for bank 100 comes first and is dropped without ending the read, so the good one
  // after it still arrives. Two clip records are enough for a complete read; the full 10000 are
  // not required.
  const ReplayBankFileRead read = ParseReplayBankFile(HandFile("4.0.42", names, {bad_clip, clip}));
  ASSERT_TRUE(read.complete) << read.error.toStdString();
  ApplyReplayBankFile(read, banks_);
  EXPECT_EQ(banks_.Bank(0, 1).Name, QStringLiteral("Name"));
  EXPECT_TRUE(banks_.Bank(0, 1).InUse);
  EXPECT_FALSE(banks_.Bank(0, 2).InUse);  // only its bank byte: empty name, not in use
  EXPECT_TRUE(banks_.Clip(0, 5, 9).InUse);
  EXPECT_EQ(banks_.Clip(0, 5, 9).Angle(1).Id, QStringLiteral("A"));
  EXPECT_EQ(banks_.Clip(0, 5, 9).Angle(1).Rating, 1);
  ASSERT_EQ(read.clips.size(), 1u);
}

// With any number of groups other than four the whole clip is refused and is not in use. A group
// with too few fields costs just its own angle, and the clip stays in use with the other three.
TEST_F(BankFileTest, ClipTextNeedsExactlyFourGroups) {
  const QByteArray group = Group({"I", "", "", "", "", "", "", "", "", "", "", "2"});
  const QByteArray short_group = Group({"I", "", "", ""});
  struct Case {
    const char* what;
    QByteArray text;
    std::array<bool, 5> angle_filled;  // 1..4
    bool in_use;
  };
  const Case cases[] = {
      {"empty", QByteArray(), {}, false},
      {"three groups", group + group + group, {}, false},
      {"five groups", group + group + group + group + group, {}, false},
      {"four", group + group + group + group, {false, true, true, true, true}, true},
      {"short second", group + short_group + group + group, {false, true, false, true, true}, true},
  };
  for (const Case& c : cases) {
    const ReplayClip clip = ParseReplayClip(c.text, true);
    EXPECT_EQ(clip.InUse, c.in_use) << c.what;
    // Angles count from 1, so element 0 of angle_filled is a filler.
    for (int a = 1; a <= 4; ++a) {
      EXPECT_EQ(clip.Angle(a).Id == QStringLiteral("I"), c.angle_filled[a]) << c.what << a;
    }
  }
}

TEST_F(BankFileTest, DamagedFileKeepsWhatItDidNotReach) {
  ReplayBankSet& set = banks_.Set(kLocalConsole);
  set[3].Name = QStringLiteral("Three");
  set[3].InUse = true;
  set[3].Clips[4] = SampleClip(4);
  set[3].Clips[5] = SampleClip(5);
  const QByteArray whole = BuildReplayBankFile(set);

  // Cut inside clip 3/5's record: the records before it are read, that one is not.
  const qsizetype cut = whole.indexOf(EncodeClipForFile(set, 3, 5)) + 10;
  ReplayBanks target;
  // These clips lie at and beyond the cut. Finding them unchanged afterwards shows that applying a
  // partial read does not blank what the file failed to deliver.
  target.Clip(0, 3, 5) = SampleClip(9);
  target.Clip(0, 50, 50) = SampleClip(8);
  const ReplayBankFileRead read = ParseReplayBankFile(whole.first(cut));
  EXPECT_FALSE(read.complete);
  EXPECT_FALSE(read.error.isEmpty());
  ApplyReplayBankFile(read, target);
  EXPECT_EQ(target.Clip(0, 3, 4), set[3].Clips[4]);
  EXPECT_EQ(target.Clip(0, 3, 5), SampleClip(9));
  EXPECT_EQ(target.Clip(0, 50, 50), SampleClip(8));
  EXPECT_EQ(target.Bank(0, 3).Name, QStringLiteral("Three"));

  // Shorter than the header, or cut in the names: not complete.
  EXPECT_FALSE(ParseReplayBankFile(whole.first(20)).complete);
  EXPECT_TRUE(ParseReplayBankFile(whole.first(20)).names.empty());
  EXPECT_FALSE(ParseReplayBankFile(whole.first(32 + 3 * 50)).complete);
  // Bank 3's record takes 2 + 1 + 10 = 13 bytes, so the 150 bytes kept after the header hold 46
  // whole records and a lone length.
  EXPECT_LT(ParseReplayBankFile(whole.first(32 + 3 * 50)).names.size(), 100u);
}

TEST_F(BankFileTest, ReadingMarksNamedBanksAndEveryClipRecord) {
  ReplayBankSet& set = banks_.Set(kLocalConsole);
  set[2].Name = QStringLiteral("Two");
  const QByteArray file = BuildReplayBankFile(set);
  // The name is removed from the table after the file was built, so the name the peers receive
  // below can only have come from the read.
  set[2].Name.clear();

  ApplyReplayBankFile(ParseReplayBankFile(file), banks_);
  // Clip 8/8 was read empty, so it carries its mark: once it is used the peers fetch it.
  banks_.Clip(0, 8, 8) = SampleClip(1);
  // Each client has its own marks: what client 0 fetches is still waiting for 17 and 40. Fetching
  // uses a mark up, so the second bank request returns nothing.
  for (int client : {0, 17, 40}) {
    EXPECT_EQ(marks_.BuildClientChangeFlags(client), 1) << client;
    EXPECT_EQ(marks_.NextReplayBankChange(client), FromHex("0200") + QByteArray("T\0w\0o\0", 6));
    EXPECT_EQ(marks_.NextReplayBankChange(client), QByteArray());
    // Earlier clips carry marks too but are not in use, so they are passed over and 8/8 is the
    // first one handed out.
    EXPECT_EQ(marks_.NextReplayClipChange(client).left(3), FromHex("080801")) << client;
  }
}

TEST_F(BankFileTest, TextsThatCannotBeCarriedAreReplacedOrCut) {
  // U+041E and U+1E00 hold a separator byte; U+0420 does not. A pair is one character.
  EXPECT_EQ(ReplayWideText(QStringLiteral("AОБ\u1E00Р")), QStringLiteral("A?Б?Р"));
  EXPECT_EQ(ReplayWideText(QString::fromUtf16(u"x\U0001F31Ey")), QStringLiteral("x?y"));
  // The literal is split because a hex escape takes every hex digit that follows, and the b would
  // become part of it.
  EXPECT_EQ(ReplayNarrowText(QStringLiteral("a\x1F"
                                            "b\x1E")),
            QStringLiteral("a?b?"));

  // Every field at its longest still fits one record, and reads back.
  ReplayBankSet& set = banks_.Set(kLocalConsole);
  ReplayClip& clip = set[6].Clips[6];
  clip.InUse = true;
  for (int a = 1; a <= 4; ++a) {
    for (int field = 1; field <= 11; ++field) {
      *AngleTextField(clip.Angle(a), field) =
          QString(5000, QChar(IsWideField(field) ? u'Ж' : u'é'));
    }
    // The source is cut to its limits before it is written; otherwise the final comparison would
    // set 5000-character texts against the shorter ones read back.
    NormalizeAngle(clip.Angle(a));
    clip.Angle(a).Rating = 255;
  }
  EXPECT_EQ(clip.Angle(1).Description.size(), kMaxWideTextLength);
  const ReplayBankFileRead read = ParseReplayBankFile(BuildReplayBankFile(set));
  ASSERT_TRUE(read.complete);
  ReplayBanks copy;
  ApplyReplayBankFile(read, copy);
  EXPECT_EQ(copy.Clip(0, 6, 6), clip);
}

TEST_F(BankFileTest, WriteGoesThroughATemporaryFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Replay.bnk"));
  banks_.Bank(0, 1).Name = QStringLiteral("One");
  ASSERT_TRUE(WriteReplayBankFile(path, banks_).ok);
  const ReplayBankFileRead read = ReadReplayBankFile(path);
  ASSERT_TRUE(read.opened);
  EXPECT_TRUE(read.complete);
  // The directory holds nothing but the target, so no temporary file is left behind after a
  // successful write.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Replay.bnk")});

  // A missing directory makes the write fail with an error text instead of being created.
  const ReplayBankFileWrite failed =
      WriteReplayBankFile(dir.filePath(QStringLiteral("missing/Replay.bnk")), banks_);
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.error.isEmpty());
  EXPECT_FALSE(ReadReplayBankFile(dir.filePath(QStringLiteral("none.bnk"))).opened);
}

// Console 0 is the set the peers follow. Clearing it raises flag 2, not the 1 that a file read
// raises, and building the flags uses it up, so the second call returns 0. Clearing console 2
// empties its clips without a flag.
TEST_F(BankFileTest, ClearingSetZeroTellsThePeersClearingACopyDoesNot) {
  banks_.Clip(2, 1, 1) = SampleClip(1);
  banks_.ClearConsoleBanks(2);
  EXPECT_FALSE(banks_.Clip(2, 1, 1).InUse);
  EXPECT_EQ(marks_.BuildClientChangeFlags(5), 0);
  banks_.Clip(0, 1, 1) = SampleClip(1);
  banks_.Bank(0, 1).InUse = true;
  banks_.ClearConsoleBanks(0);
  EXPECT_EQ(marks_.BuildClientChangeFlags(5), 2);
  EXPECT_EQ(marks_.BuildClientChangeFlags(5), 0);
  EXPECT_FALSE(banks_.BankInUse(1));
}

}  // namespace
}  // namespace replay
