// The list and bank areas' rules on the engine: dragging a list row, the "Ctrl" tips, drops that
// swap or insert (and are refused on line), the six bank commands with their questions, and the
// bank-file watch against files rewritten behind its back.

#include "console/playout/package_list_area.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "console/playout/package_sim_test_support.h"

namespace playout {
namespace {

// Times are stored frames first: {0, seconds, 0, 1} is one hour and some seconds. With 12 seconds
// the item runs from 01:00:00:00 to 01:00:12:00, so its out point is its in point plus its
// duration.
PackageItem ListAreaItem(const QString& id, std::uint8_t seconds) {
  PackageItem item = NewPackageItem();
  item.Id = id;
  item.ShortId = id;
  item.Description = QStringLiteral("Item ") + id;
  item.InPoint = {0, 0, 0, 1};
  item.OutPoint = {0, seconds, 0, 1};
  item.Duration = {0, seconds, 0, 0};
  return item;
}

// Runs the area against a real PackageBuilder and records what it reports. The run-time and
// file-name callbacks are left empty on purpose or not, the area has to work without them, and
// these tests pass through that path.
class PackageListAreaTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    services_.joins.log_line = [this](const QString& line) { logged_ << line; };
    builder_ = std::make_unique<PackageBuilder>(services_);
    PackageAreaJoins joins;
    joins.set_list_bank_name = [this](int list, const QString& name) {
      names_ << QStringLiteral("%1 %2").arg(list).arg(name);
    };
    joins.bank_command_ended = [this](int command) { ended_.push_back(command); };
    area_ = std::make_unique<PackageListArea>(*builder_, settings_, dialogs_, joins);
  }

  // The engine's current list in these tests is number 1, so list and on-line flag are both looked
  // up under 1.
  PackageList& List() { return builder_->list(1); }
  // Items last 10, 20, 30 seconds and so on, so a running total shows which item stands where.
  void Fill(std::initializer_list<const char*> ids) {
    std::uint8_t seconds = 10;
    for (const char* id : ids) {
      PackageItem item = ListAreaItem(QLatin1String(id), seconds);
      PlaceItemInList(List(), item, -1);
      seconds = static_cast<std::uint8_t>(seconds + 10);
    }
  }
  // Leaves out unused rows, so it shows the order of the items and not any gap between them.
  QStringList Ids() {
    QStringList ids;
    for (const PackageItem& item : List()) {
      if (item.InUseSet()) ids << item.ShortId;
    }
    return ids;
  }
  // The items start out as played and numbered from 1, so a test can see that adding or loading
  // the bank sets them back to ready and that appending gives them new numbers.
  void MakeBank(int index, std::initializer_list<const char*> ids) {
    PackageBank& bank = builder_->banks()[static_cast<std::size_t>(index)];
    bank.InUse = -1;
    bank.Name = QStringLiteral("Bank_%1").arg(index);
    int row = 0;
    for (const char* id : ids) {
      PackageItem item = ListAreaItem(QLatin1String(id), 5);
      item.Number = static_cast<std::int16_t>(row + 1);
      item.State = item_state::kPlayed;
      bank.Items[static_cast<std::size_t>(row++)] = item;
    }
  }

  // The area refers to the engine, settings and dialogs, which belong to the base fixture. Members
  // of this class are destroyed first, so the area goes before the things it refers to.
  std::unique_ptr<PackageListArea> area_;
  // One entry per naming, list number first: "1 Bank_2" says that list 1 took the name of bank 2.
  QStringList names_;
  QStringList logged_;
  std::vector<int> ended_;
};

TEST(PackageListAreaTips, CtrlLettersAreSpeltOutAndOtherCellsShowTheirText) {
  struct Case {
    int column;
    const char* text;
    const char* tip;
  };
  // The cases cover S on both sides of the bar, a front half without letters, a column 0 text with
  // nothing to spell out, and a column 3 cell that looks like control letters but must stay as it
  // is.
  const Case cases[] = {
      {0, "A | C", "Auto | Cut"},
      {0, "P_S | X", "Pause/Skip | Mix"},
      {0, "A_S | X", "Auto/Skip | Mix"},
      {0, "AP | XF", "Auto/Pause | Mix/Fast"},
      {0, "_ | S", " | Slow"},
      {0, "  7  ", "7"},
      {8, " Morning news ", "Morning news"},
      {3, "A | C", "A | C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListCellToolTip(c.column, QLatin1String(c.text)), QLatin1String(c.tip))
        << c.column << " " << c.text;
  }
}

TEST(PackageListAreaDrag, OnlyAnItemInUseWithAnEightCharacterIdStartsADrag) {
  PackageItem item = ListAreaItem(QStringLiteral("CL000001"), 12);
  // Five frames and twelve seconds. The text check below, 00:00:12:05, would fail if the fields
  // were read in the wrong order.
  item.Duration = {5, 12, 0, 0};
  mediadb::DraggedClip clip;
  PackageDrag drag;
  ASSERT_TRUE(BeginListRowDrag(item, 3, clip, drag));
  EXPECT_EQ(drag.source_row, 3);
  EXPECT_EQ(drag.in_text, QStringLiteral("01:00:00:00"));
  EXPECT_EQ(drag.out_text, QStringLiteral("01:00:12:00"));
  EXPECT_TRUE(drag.animating);
  EXPECT_EQ(clip.Start, drag.in_text);
  EXPECT_EQ(clip.Duration, QStringLiteral("00:00:12:05"));
  EXPECT_EQ(clip.ShortId, QStringLiteral("CL000001"));

  // A seven-character ID and a default-made item are both refused.
  for (PackageItem refused : {ListAreaItem(QStringLiteral("CL00001"), 5), PackageItem{}}) {
    PackageDrag untouched;
    EXPECT_FALSE(BeginListRowDrag(refused, 2, clip, untouched));
    // Still -1, so a refused press has not marked a row as the source of a drag.
    EXPECT_EQ(untouched.source_row, -1);
  }
}

TEST(PackageListAreaDrag, ADroppedClipBecomesAReadyItemWithItsTimes) {
  // A start that is no time code counts from zero; a clip running past midnight keeps its length.
  struct Case {
    const char* start;
    const char* duration;
    ItemTime in;
    ItemTime out;
    ItemTime length;
  };
  // With an empty start the out point equals the length, 1 minute 10 seconds and 5 frames. In the
  // last case 23:59:50 plus 20 seconds gives an out point of 00:00:10, and the duration must still
  // be 20 seconds and not a negative or day-long span.
  const Case cases[] = {
      {"", "00:01:10;05", {}, {5, 10, 1, 0}, {5, 10, 1, 0}},
      {"01:00:00;00", "00:00:30;00", {0, 0, 0, 1}, {0, 30, 0, 1}, {0, 30, 0, 0}},
      {"23:59:50;00", "00:00:20;00", {0, 50, 59, 23}, {0, 10, 0, 0}, {0, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    // The ID holds a null character between "AB12" and "x" and is expected back with a blank in
    // its place. The short ID has four characters and must come out padded to eight.
    const mediadb::DraggedClip clip{
        QStringLiteral("AB12"), QStringLiteral("AB12") + QChar(u'\0') + QStringLiteral("x"),
        QLatin1String(c.duration), QStringLiteral("News"), QLatin1String(c.start)};
    const PackageItem item = ItemFromDraggedClip(clip, /*boot_mix=*/false, /*is_pal=*/false);
    EXPECT_EQ(item.InPoint, c.in) << c.start;
    EXPECT_EQ(item.OutPoint, c.out) << c.start;
    EXPECT_EQ(item.Duration, c.length) << c.start;
    EXPECT_EQ(item.ShortId.size(), 8);
    EXPECT_EQ(item.Id, QStringLiteral("AB12 x"));
    EXPECT_EQ(item.State, item_state::kReady);
    EXPECT_EQ(item.AutoPlay, -1);
    EXPECT_EQ(item.Transition, 0);
  }
  const mediadb::DraggedClip clip{QStringLiteral("CL000001"), QStringLiteral("CL000001"),
                                  QStringLiteral("00:00:10;00"), QString(), QString()};
  // The same conversion with boot_mix on gives transition 1, where the cases above, with it off,
  // gave 0.
  EXPECT_EQ(ItemFromDraggedClip(clip, /*boot_mix=*/true, false).Transition, 1);
}

TEST_F(PackageListAreaTest, DropsSwapRowsInsertClipsAndAreRefusedOnLine) {
  // A, B and C last 10, 20 and 30 seconds. The drops below give target grid row, target list row,
  // source grid row and source list row in that order; grid rows count from 1 and list rows from
  // 0, so {3, 2, 1, 0} drags the first item onto the third.
  Fill({"CL00000A", "CL00000B", "CL00000C"});
  const mediadb::DraggedClip clip{QStringLiteral("CL00000N"), QStringLiteral("CL00000N"),
                                  QStringLiteral("00:00:05;00"), QStringLiteral("New"),
                                  QStringLiteral("00:00:00;00")};
  // On itself: nothing.
  EXPECT_EQ(area_->Drop({2, 1, 2, 1}, clip), ListDropOutcome::kNothing);
  EXPECT_EQ(Ids(), (QStringList{"CL00000A", "CL00000B", "CL00000C"}));

  // Row 1 onto row 3: the two records change places, numbers included, and the totals follow.
  EXPECT_EQ(area_->Drop({3, 2, 1, 0}, clip), ListDropOutcome::kSwapped);
  EXPECT_EQ(Ids(), (QStringList{"CL00000C", "CL00000B", "CL00000A"}));
  // The numbers travel with their items, so the first row now carries 3.
  EXPECT_EQ(List()[0].Number, 3);
  EXPECT_EQ(List()[2].Number, 1);
  // C, 30 seconds long, now comes first, so its running total is its own length. This array keeps
  // the seconds in third place, while an ItemTime keeps them in second.
  EXPECT_EQ(List()[0].TotalTime, (std::array<std::uint8_t, 4>{0, 0, 30, 0}));

  // A catalogue clip on the third row goes in before that item.
  EXPECT_EQ(area_->Drop({3, 2, -1, 0}, clip), ListDropOutcome::kInserted);
  EXPECT_EQ(Ids(), (QStringList{"CL00000C", "CL00000B", "CL00000N", "CL00000A"}));
  // The new item takes the next free number, 4, although it stands in the third row.
  EXPECT_EQ(List()[2].Number, 4);
  EXPECT_TRUE(dialogs_.shown.empty());

  // On line: refused with the warning, swap and insert alike.
  builder_->state().OnLine[1] = -1;
  // A copy, because List() returns a reference to the list being tested.
  const PackageList before = List();
  EXPECT_EQ(area_->Drop({1, 0, 2, 1}, clip), ListDropOutcome::kRefusedOnLine);
  EXPECT_EQ(area_->Drop({1, 0, -1, 0}, clip), ListDropOutcome::kRefusedOnLine);
  EXPECT_EQ(List(), before);
  // One warning for the refused swap and one for the refused insertion.
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.Last(),
            QStringLiteral("Warning|Dropping on the grid is not supported while on-line."));
  EXPECT_EQ(dialogs_.shown.back().icon, station::BoxIcon::kInformation);
}

TEST_F(PackageListAreaTest, AClipDroppedOnAFullListKeepsTheLastItem) {
  // Runs through the last row inclusive, so no free row is left for the drop.
  for (int row = 0; row <= kPackageLastRow; ++row) {
    // The row number is padded to six digits, which keeps the ID at eight characters: row 7 gives
    // CL000007.
    PackageItem item = ListAreaItem(QStringLiteral("CL%1").arg(row, 6, 10, QLatin1Char('0')), 1);
    PlaceItemInList(List(), item, -1);
  }
  const PackageList before = List();
  const mediadb::DraggedClip clip{QStringLiteral("CL00000N"), QStringLiteral("CL00000N"),
                                  QStringLiteral("00:00:05;00"), QString(), QString()};
  EXPECT_EQ(area_->Drop({3, 2, -1, 0}, clip), ListDropOutcome::kListFull);
  // Compares the whole list: neither the row dropped on nor the last row may have moved.
  EXPECT_EQ(List(), before);
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Warning!|The playlist is full."));
}

TEST_F(PackageListAreaTest, AppendAndInsertKeepTheBanksOrderAndNumberBothCopies) {
  // Six items fill rows 0 to 5, so the appended bank must begin at row 6.
  Fill({"CL00000X", "CL00000Y", "CL00000Z", "CL00000W", "CL00000V", "CL00000U"});
  MakeBank(2, {"CL00000A", "CL00000B", "CL00000C"});
  // Off line: no question.
  area_->RunBankCommand(1, 2, 0);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(Ids().mid(6), (QStringList{"CL00000A", "CL00000B", "CL00000C"}));
  const PackageBank& bank = builder_->banks()[2];
  for (int row = 0; row < 3; ++row) {
    const PackageItem& added = List()[static_cast<std::size_t>(6 + row)];
    EXPECT_EQ(added.State, item_state::kReady);
    // With six items already numbered, the three added ones get 7, 8 and 9, and the bank's own
    // items must show the same numbers.
    EXPECT_EQ(added.Number, 7 + row);
    EXPECT_EQ(bank.Items[static_cast<std::size_t>(row)].Number, added.Number);
    EXPECT_EQ(bank.Items[static_cast<std::size_t>(row)].State, item_state::kReady);
  }
  EXPECT_EQ(names_, QStringList{"1 Bank_2"});

  // Deletes row 6 three times, not rows 6, 7 and 8, because the rows below move up after each
  // deletion. The list is then back to its first six items.
  for (int row = 6; row < 9; ++row) DeleteListRow(List(), 6);
  // Row 4 holds V, so the bank has to land between W and V in its own order.
  area_->RunBankCommand(2, 2, 4);
  EXPECT_EQ(Ids(), (QStringList{"CL00000X", "CL00000Y", "CL00000Z", "CL00000W", "CL00000A",
                                "CL00000B", "CL00000C", "CL00000V", "CL00000U"}));
  EXPECT_EQ(ended_, (std::vector<int>{1, 2}));
}

TEST_F(PackageListAreaTest, OnLineTheBankCommandsAskAndANoChangesNothing) {
  Fill({"CL00000X"});
  MakeBank(0, {"CL00000A", "CL00000B"});
  builder_->state().OnLine[1] = -1;
  struct Case {
    int command;
    QString question;
  };
  const Case cases[] = {{1, list_area_text::kAppendQuestion},
                        {2, list_area_text::kInsertQuestion},
                        {3, list_area_text::kLoadQuestion},
                        {4, list_area_text::kDeleteQuestion}};
  for (const Case& c : cases) {
    // Both the list and the whole bank table are copied. Adding a bank also changes the state and
    // number of the bank's items, so a look at the list alone would miss half of a change made in
    // spite of the No.
    const PackageList list = List();
    const PackageBankTable banks = builder_->banks();
    ended_.clear();
    area_->RunBankCommand(c.command, 0, 0);
    ASSERT_EQ(dialogs_.Last(), QStringLiteral("Are You Sure?|") + c.question) << c.command;
    EXPECT_TRUE(ended_.empty()) << "the end waits for the answer";
    dialogs_.Answer(station::BoxAnswer::kNo);
    EXPECT_EQ(List(), list) << c.command;
    EXPECT_EQ(builder_->banks(), banks) << c.command;
    // A No must still report the end, and exactly once.
    EXPECT_EQ(ended_, std::vector<int>{c.command});
  }
}

TEST_F(PackageListAreaTest, ClearAndLoadMakesTheListTheBankAndTakesItOffLine) {
  // The list starts longer than the bank, so the test fails if Z survives in the third row.
  Fill({"CL00000X", "CL00000Y", "CL00000Z"});
  MakeBank(1, {"CL00000A", "CL00000B"});
  builder_->state().OnLine[1] = -1;
  area_->RunBankCommand(3, 1, 0);
  // A single Yes carries the command through here; no second answer is given before the results
  // are checked.
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_EQ(builder_->state().OnLine[1], 0);
  EXPECT_EQ(Ids(), (QStringList{"CL00000A", "CL00000B"}));
  // Goes through the unused rows as well, since those must be copied over the old items too.
  for (int row = 0; row <= kPackageLastRow; ++row) {
    EXPECT_EQ(List()[static_cast<std::size_t>(row)].ShortId,
              builder_->banks()[1].Items[static_cast<std::size_t>(row)].ShortId);
  }
  EXPECT_EQ(List()[0].State, item_state::kReady);
  EXPECT_EQ(names_, QStringList{"1 Bank_1"});
}

TEST_F(PackageListAreaTest, DeleteAsksForABankAndTheBlankRowDoesNothing) {
  MakeBank(0, {"CL00000A"});
  Fill({"CL00000X"});
  const PackageList list = List();
  const PackageBankTable banks = builder_->banks();
  // With no bank named, the four commands must neither ask nor change anything.
  for (int command = 1; command <= 4; ++command) area_->RunBankCommand(command, std::nullopt, 0);
  // A free bank's index is the blank row's too.
  area_->RunBankCommand(3, 7, 0);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(List(), list);
  EXPECT_EQ(builder_->banks(), banks);
  // The ends are still reported for commands that did nothing, in the order they were given.
  EXPECT_EQ(ended_, (std::vector<int>{1, 2, 3, 4, 3}));

  area_->RunBankCommand(4, 0, 0);
  // The default answer is No, so a careless Enter does not delete the bank.
  EXPECT_EQ(dialogs_.shown.back().default_answer, station::BoxAnswer::kNo);
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_NE(builder_->banks()[0].InUse, -1);
}

// --- The watch ---

class PackageBankWatchTest : public PackageListAreaTest {
 protected:
  // The file path is set before the watch is made, and the checkbox is a callback reading
  // `checked_`, so a test can switch it between two checks.
  void SetUp() override {
    PackageListAreaTest::SetUp();
    path_ = dir_.filePath(QStringLiteral("Shared.BAF"));
    builder_->bank_file_path() = path_;
    watch_ = std::make_unique<PackageBankFileWatch>(*builder_, [this] { return checked_; });
  }
  // Another console's bank file, with a last-write time of its own.
  void WriteOther(const QString& name, int stamp) {
    PackageBankTable table;
    SizePackageBank(table);
    table[0].InUse = -1;
    table[0].Name = name;
    foundation::FileTime unused = 0;
    ASSERT_TRUE(WriteBankFile(path_, table, unused).ok);
    // A fixed time for each stamp makes two writes differ by whole seconds, however quickly the
    // test makes them.
    Stamp(stamp);
  }
  void Stamp(int stamp) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + stamp),
                                 QFileDevice::FileModificationTime));
  }

  QString path_;
  bool checked_ = true;
  std::unique_ptr<PackageBankFileWatch> watch_;
};

TEST_F(PackageBankWatchTest, TakesAChangedFileOnlyWhileAutoUpdateIsChecked) {
  WriteOther(QStringLiteral("Theirs"), 1);
  checked_ = false;
  EXPECT_FALSE(watch_->Check());
  EXPECT_NE(builder_->banks()[0].InUse, -1);
  checked_ = true;
  EXPECT_TRUE(watch_->Check());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Theirs"));
  // The file's time is now the one last taken, so a second look reads nothing.
  EXPECT_FALSE(watch_->Check());

  // Every second on the clock.
  watch_->Start(clock_.MonotonicMs());
  WriteOther(QStringLiteral("Later"), 2);
  // After 999 milliseconds the tick is not yet due and the old name stays; one more millisecond
  // makes the full second and the file is read.
  clock_.AdvanceMs(999);
  watch_->Tick(clock_.MonotonicMs());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Theirs"));
  clock_.AdvanceMs(1);
  watch_->Tick(clock_.MonotonicMs());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Later"));
}

TEST_F(PackageBankWatchTest, ARefusedFileIsKeptOutAndTriedAgainWhenItChanges) {
  WriteOther(QStringLiteral("Theirs"), 1);
  ASSERT_TRUE(watch_->Check());
  // Half a bank, as a read in the middle of another program's write finds it.
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Cut to 100 bytes, the file can no longer be read as a whole table. The new stamp that follows
  // makes the watch look at it in the first place.
  ASSERT_TRUE(file.resize(100));
  file.close();
  Stamp(2);
  EXPECT_FALSE(watch_->Check());
  EXPECT_FALSE(watch_->Check());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Theirs"));
  // Two checks but one line in the log: the second check recognises the refused version and
  // returns before reading.
  EXPECT_EQ(logged_.size(), 1) << logged_.join(u'\n').toStdString();

  WriteOther(QStringLiteral("Whole"), 3);
  EXPECT_TRUE(watch_->Check());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Whole"));

  // A file that cannot be opened is read again at the first tick that can.
  ASSERT_TRUE(QFile::remove(path_));
  EXPECT_FALSE(watch_->Check());
  // Written with the same stamp as the version already taken. It is read again only because the
  // check on the missing file reset the remembered time.
  WriteOther(QStringLiteral("Whole"), 3);
  // Changes the name in memory, so that seeing "Whole" again proves that the file was really
  // reloaded.
  builder_->banks()[0].Name = QStringLiteral("Edited");
  EXPECT_TRUE(watch_->Check());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Whole"));
}

TEST_F(PackageBankWatchTest, TheEnginesOwnWriteIsNotReadBack) {
  // Saving moves the engine's own write time on. The watch, made before the save, must adopt that
  // time as already taken.
  builder_->SetAutoUpdate(true);
  MakeBank(0, {"CL00000A"});
  builder_->SaveBanks();
  ASSERT_TRUE(QFile::exists(path_));
  // A name edited since the save stays.
  builder_->banks()[0].Name = QStringLiteral("Edited");
  // Reading the file back here would replace "Edited" with the name that was saved.
  EXPECT_FALSE(watch_->Check());
  EXPECT_EQ(builder_->banks()[0].Name, QStringLiteral("Edited"));
}

}  // namespace
}  // namespace playout
