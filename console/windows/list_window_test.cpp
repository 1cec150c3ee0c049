// The list family on its model: the soft-menu dispatchers, the rows from marks and splits, the
// validators, the first request of a row's exchange and the list-file commands, each for the
// segment member and the digitise member (whose host is a fake here).

#include "console/windows/list_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/windows/list_test_support.h"

namespace windows {
namespace {

// Adds nothing to ListRig and just gives these tests a suite name. The rig supplies Make(), whose
// list already stands on page 1, LoadParent() for the loaded clip, and the records the checks
// read, such as dialogs_, choices_, opened_ and knob_.
class ListWindowTest : public ListRig {};

// On the main page button k opens page k, so one number in the table serves as both the button to
// press and the page to expect. Entry 0 of the captions is the page title and entry k the text on
// button k.
TEST_F(ListWindowTest, DispatchersLayOutEveryPageOfBothMembers) {
  using Captions = std::array<QString, 7>;
  // The two kinds differ on the File page: a segment list has Import at button 3, which puts Save
  // at 4 and Clear at 5, while a digitise list has Save at 3 and Clear at 4. Later tests press
  // these numbers, so a moved button breaks them too. The segment kind's split texts come from the
  // settings; the digitise kind's are blank.
  const struct {
    ListKind kind;
    int page;
    Captions captions;
  } cases[] = {
      {ListKind::kSegment, 1, {"Main Menu", "Main", "Zyrk", "Mark", "Split", "File", "Caption"}},
      {ListKind::kDigitise, 1, {"Main Menu", "Main", "VTR", "Mark", "Split", "File", "Caption"}},
      {ListKind::kSegment, 2, {"Zyrk Menu", "Main", "SRV1", "SRV2", "SRV3", "SRV4", ">>"}},
      {ListKind::kDigitise, 2, {"VTR Menu", "Main", "VTR1", "VTR2", "VTR3", "VTR4", ">>"}},
      {ListKind::kSegment, 3, {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"}},
      {ListKind::kDigitise, 3, {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"}},
      {ListKind::kSegment,
       4,
       {"Split Menu", "Main", "00:00:05;00", "00:00:15;00", "00:00:30;00", "00:01:00;00",
        "00:10:00;00"}},
      {ListKind::kDigitise, 4, {"Split Menu", "Main", "", "", "", "", ""}},
      {ListKind::kSegment, 5, {"File Menu", "Main", "Open", "Import", "Save", "Clear", ""}},
      {ListKind::kDigitise, 5, {"File Menu", "Main", "Open", "Save", "Clear", "", ""}},
      {ListKind::kSegment, 6, {"Caption Menu", "Main", "View", "Open", "", "", ""}},
  };
  for (const auto& c : cases) {
    auto list = Make(c.kind);
    EXPECT_EQ(list->MenuPage(), 1);
    list->RunMenuAction(c.page);
    EXPECT_EQ(list->MenuPage(), c.page);
    EXPECT_EQ(list->state().menu, c.captions) << "page " << c.page;
    // Button 1 leads back to the main page from each page in the table, including the main page
    // itself.
    list->RunMenuAction(1);
    EXPECT_EQ(list->MenuPage(), 1);
    EXPECT_EQ(list->state().menu[0], "Main Menu");
  }
  // Nothing before the start-up's main page, nothing for a button outside 1..6.
  ListWindow idle(ListKind::kSegment, 2, lists_.services(), view_);
  // Built directly instead of through Make(), so StartMenu() has not run and menu_page_ is still
  // its initial 0.
  idle.RunMenuAction(3);
  EXPECT_EQ(idle.MenuPage(), 0);
  auto list = Make(ListKind::kSegment);
  list->RunMenuAction(7);
  EXPECT_EQ(list->MenuPage(), 1);
}

// Button b stands for device start + b - 2, where start is DevicePageStart(). With start 1,
// buttons 2 to 5 are devices 1 to 4 and button 6 scrolls on. In between, buttons 2 and 6 scroll
// and 3 to 5 are devices: start 2 shows 3, 4 and 5. In the last form, start is last - 4 and button
// 6 is the last device itself.
TEST_F(ListWindowTest, DevicePageScrollsOneDeviceAPressWithinItsForms) {
  for (const ListKind kind : {ListKind::kSegment, ListKind::kDigitise}) {
    const bool segment = kind == ListKind::kSegment;
    const QString prefix = segment ? QStringLiteral("CH") : QStringLiteral("VTR");
    const int last = segment ? 32 : 16;
    // Expected names: channels 1 to 4 have the names SRV1 to SRV4, later ones fall back to CH5 and
    // so on, and VTRs are numbered throughout.
    auto label = [&](int n) {
      return segment && n <= 4 ? QStringLiteral("SRV%1").arg(n) : prefix + QString::number(n);
    };
    auto list = Make(kind);
    list->RunMenuAction(2);
    list->RunMenuAction(6);  // ">>" from the first form
    EXPECT_EQ(list->state().menu[2], "<<");
    EXPECT_EQ(list->state().menu[3], label(3));
    EXPECT_EQ(list->state().menu[5], label(5));
    EXPECT_EQ(list->state().menu[6], ">>");
    list->RunMenuAction(2);  // "<<": back to the first form
    EXPECT_EQ(list->state().menu[2], label(1));
    EXPECT_EQ(list->state().menu[5], label(4));
    // Emptied so that the "window 0" found below stems from this pass and not from the kind tested
    // before.
    knob_.clear();
    list->RunMenuAction(2);  // in the first form the button is device 1, and the page stays
    EXPECT_EQ(list->Device(), 1);
    EXPECT_EQ(list->DevicePageStart(), 1);
    // From start 1, last - 5 presses lead to start last - 4: 27 presses reach 28 for 32 channels,
    // and 11 reach 12 for 16 VTRs. One press more would already choose a device.
    for (int press = 0; press < last - 5; ++press) list->RunMenuAction(6);
    EXPECT_EQ(list->state().menu[3], label(last - 3));
    EXPECT_EQ(list->state().menu[6], label(last));
    list->RunMenuAction(6);  // in the last form the button is the last device
    EXPECT_EQ(list->Device(), last);
    EXPECT_EQ(list->DevicePageStart(), last - 4);
    // Button 4 is start + 2; with start 28 that is channel 30, which is last - 2.
    list->RunMenuAction(4);
    EXPECT_EQ(list->Device(), last - 2);
    EXPECT_EQ(list->state().device_label, label(last - 2));
    EXPECT_EQ(knob_.last(), QStringLiteral("select %1 %2").arg(segment ? 1 : 2).arg(last - 2));
    EXPECT_TRUE(knob_.contains(QStringLiteral("window 0")));
    // Choosing a device does not leave the device page, so another can be picked straight away.
    EXPECT_EQ(list->MenuPage(), 2);
  }
}

TEST_F(ListWindowTest, MarkPageTakesMarksAddsAndUpdatesRows) {
  // The two kinds read different clocks: the segment list its channel's time code, the digitise
  // list that of its VTR. Different hours show which one was used.
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:02;00");
  vtr_timecode_ = QStringLiteral("01:00:02;00");
  auto segment = Make(ListKind::kSegment);
  auto digitise = Make(ListKind::kDigitise);
  // Opens the Mark page, then presses In and Out. Neither clock moves in between, so both marks of
  // a list are equal.
  for (ListWindow* list : {segment.get(), digitise.get()}) {
    list->RunMenuAction(3);
    list->RunMenuAction(2);
    list->RunMenuAction(3);
  }
  EXPECT_EQ(segment->state().mark_in, "10:00:02;00");
  EXPECT_EQ(digitise->state().mark_out, "01:00:02;00");

  // Marks the wrong way round: a segment list compares them only against a parent that ends
  // after it starts, and adds nothing without a series.
  segment->SetMarkIn(QStringLiteral("10:00:04;00"));
  segment->SetMarkOut(QStringLiteral("10:00:03;00"));
  digitise->SetMarkIn(QStringLiteral("01:00:04;00"));
  digitise->SetMarkOut(QStringLiteral("01:00:03;00"));
  // No parent is loaded and NextId() is empty here, so the segment list neither compares the marks
  // nor adds a row. The digitise list below compares them without any parent.
  segment->RunMenuAction(4);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_FALSE(segment->ListChanged()) << "no series: nothing added, nothing said";
  digitise->RunMenuAction(4);
  EXPECT_EQ(dialogs_.Last(), "Warning!|Bad time code.  Please check your Mark In and Out points.");
  // This parent ends after it starts and a series is set, so 10:00:04;00 against 10:00:03;00 is
  // now refused with one warning.
  LoadParent("10:00:00;00", "10:01:00;00");
  segment->SetNextId(QStringLiteral("NEWS"));
  dialogs_.shown.clear();
  segment->RunMenuAction(4);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  LoadParent("23:59:00;00", "00:01:00;00");  // past midnight: the marks are not compared
  segment->RunMenuAction(4);
  // The series is advanced before the row is made, so NEWS yields NEWS1 first. The refused press
  // above must not have used a number, or this would be NEWS2.
  EXPECT_EQ(Column(*segment, 1), QStringList{"NEWS1"});
  EXPECT_TRUE(segment->ListChanged());

  // Equal marks add a row; a digitise list without an ID adds one with an empty ID.
  digitise->SetMarkOut(QStringLiteral("01:00:04;00"));
  digitise->RunMenuAction(4);
  EXPECT_EQ(Column(*digitise, 1), QStringList{""});
  EXPECT_EQ(Column(*digitise, 3), QStringList{"01:00:04;00"});

  // Update writes the marks into the current row; on an empty row it only marks the change.
  segment->SetMarkIn(QStringLiteral("23:59:50;00"));
  segment->SetMarkOut(QStringLiteral("00:00:10;00"));
  dialogs_.shown.clear();
  segment->RunMenuAction(5);
  EXPECT_EQ(dialogs_.shown.size(), 1u) << "Update always compares the marks";
  segment->SetMarkIn(QStringLiteral("10:00:10;00"));
  segment->SetMarkOut(QStringLiteral("10:00:20;00"));
  segment->RunMenuAction(5);
  // Cells 3 to 5 are start, end and duration. The duration is worked out again from the new marks:
  // 10:00:20;00 less 10:00:10;00 is ten seconds.
  EXPECT_EQ(segment->grid().RowCells(1).mid(3, 3),
            (QStringList{"10:00:10;00", "10:00:20;00", "00:00:10;00"}));
  digitise->RunMenuAction(1);
  digitise->RunMenuAction(5);
  // Clear leaves one blank row and an unset change flag, which is the state the Update below
  // needs.
  digitise->RunMenuAction(4);  // Clear
  EXPECT_FALSE(digitise->ListChanged());
  digitise->RunMenuAction(1);
  digitise->RunMenuAction(3);
  digitise->RunMenuAction(5);  // Update on the blank row
  EXPECT_TRUE(digitise->ListChanged());
  EXPECT_TRUE(Column(*digitise, 3).join(QString()).isEmpty());

  // Fast Cue: the segment window's channel, the digitise window's VTR.
  segment->RunMenuAction(6);
  digitise->RunMenuAction(6);
  EXPECT_EQ(opened_.mid(opened_.size() - 2), (QStringList{"FastCue 1 1", "FastCue 2 0"}));
}

TEST_F(ListWindowTest, RowMakersFillTheTableValues) {
  LoadParent("23:00:00;00", "23:59:59;00");
  // Emptied first, because a kill date confirmed in the dialog takes the place of the default that
  // the digitise row is expected to get.
  lists_.lists().DigitiseKillDate.clear();
  // The same marks give different durations by kind. From 23:59:50;00 to 00:00:10;00 a segment
  // list counts ten seconds up to midnight and ten after it, 00:00:20;00; a digitise list turns
  // the negative difference into 00:00:00;00.
  const struct {
    ListKind kind;
    const char* in;
    const char* out;
    const char* duration;
  } cases[] = {
      {ListKind::kSegment, "23:59:50;00", "00:00:10;00", "00:00:20;00"},  // across midnight
      {ListKind::kDigitise, "23:59:50;00", "00:00:10;00", "00:00:00;00"},
      {ListKind::kSegment, "10:00:00;00", "10:00:05;00", "00:00:05;00"},
  };
  for (const auto& c : cases) {
    auto list = Make(c.kind);
    list->SetDescriptionLabel(QStringLiteral("Evening news"));
    list->SetMarkIn(QLatin1String(c.in));
    list->SetMarkOut(QLatin1String(c.out));
    list->AddEntry(QStringLiteral("ID1"));
    const QStringList row = list->grid().RowCells(1);
    const bool segment = c.kind == ListKind::kSegment;
    EXPECT_EQ(row.mid(0, 6), (QStringList{"1", "ID1", "Evening news", QLatin1String(c.in),
                                          QLatin1String(c.out), QLatin1String(c.duration)}));
    EXPECT_EQ(row[list_col::kStatus], "0");
    EXPECT_EQ(row[list_col::kKillDate], segment ? "2027-01-31" : "2027-01-16")
        << "the loaded clip's, or today plus one month";
    EXPECT_EQ(row[list_col::kAgency], segment ? "AP" : "");
    EXPECT_EQ(row[list_col::kType], segment ? "PKG" : "");
    // Rows() counts the heading, so 2 means that the entry went into the blank row 1 instead of
    // being appended below it.
    EXPECT_EQ(list->grid().Rows(), 2);
  }
  // The blanks around the date must not reach the cell.
  lists_.lists().DigitiseKillDate = QStringLiteral(" 2030-05-01 ");
  auto digitise = Make(ListKind::kDigitise);
  digitise->SetMarkIn(QStringLiteral("10:00:00;00"));
  digitise->AddEntry(QStringLiteral("A"));
  EXPECT_EQ(digitise->grid().Cell(1, list_col::kKillDate), "2030-05-01");

  // A filled list appends and sorts: by ID generically, or by start ignoring case; the new row
  // is current.
  auto segment = Make(ListKind::kSegment);
  // IDs sort as text: NEWS10 comes before NEWS2 because '1' is less than '2'. NEWS1 is added last
  // yet sorts to the top, so current row 1 shows that the selection follows the new entry and not
  // the last line. The column chosen beforehand is kept.
  for (const char* id : {"NEWS2", "NEWS10", "NEWS1"}) {
    segment->grid().SetCol(2);
    segment->AddEntry(QLatin1String(id));
  }
  EXPECT_EQ(Column(*segment, 1), (QStringList{"NEWS1", "NEWS10", "NEWS2"}));
  EXPECT_EQ(segment->grid().Row(), 1);
  EXPECT_EQ(segment->grid().Col(), 2);
  // A digitise list sorts by start instead. 10:00:01;00 is added last and lands between
  // 10:00:00;00 and 10:00:09;00, so the current row must be 2.
  for (const char* start : {"10:00:09;00", "10:00:01;00"}) {
    digitise->SetMarkIn(QLatin1String(start));
    digitise->AddEntry(QStringLiteral("B"));
  }
  EXPECT_EQ(Column(*digitise, 3), (QStringList{"10:00:00;00", "10:00:01;00", "10:00:09;00"}));
  EXPECT_EQ(digitise->grid().Row(), 2);
}

TEST_F(ListWindowTest, SplitCutsTheLoadedClipIntoAtMostAHundredRows) {
  // Button 2 cuts pieces of five seconds. Twelve seconds give 5 + 5 + 2, so the last piece is
  // shorter; fifteen give three full pieces and no empty fourth; a clip without length gives none.
  // 10:08:20;00 lies 500 seconds after the start, exactly 100 pieces, and the limit message
  // appears although nothing is left over. An hour stops at the same point.
  const struct {
    const char* start;
    const char* end;
    int button;  // split duration k - 1
    int rows;
    const char* last_end;
    const char* last_duration;
    bool limit;
  } cases[] = {
      {"10:00:00;00", "10:00:12;00", 2, 3, "10:00:12;00", "00:00:02;00", false},
      {"10:00:00;00", "10:00:15;00", 2, 3, "10:00:15;00", "00:00:05;00", false},
      {"10:00:00;00", "10:00:00;00", 2, 0, "", "", false},
      {"10:00:00;00", "10:08:20;00", 2, 100, "10:08:20;00", "00:00:05;00", true},  // exactly 100
      {"10:00:00;00", "11:00:00;00", 2, 100, "10:08:20;00", "00:00:05;00", true},
  };
  for (const auto& c : cases) {
    LoadParent(c.start, c.end);
    auto list = Make(ListKind::kSegment);
    list->SetIdLabel(QStringLiteral("NEWS"));
    // An old row, planted to show that a split replaces the list, even when it makes no piece.
    list->grid().SetCell(1, list_col::kId, QStringLiteral("OLD"));
    list->RunMenuAction(4);
    dialogs_.shown.clear();
    list->RunMenuAction(c.button);
    const ListGrid& grid = list->grid();
    // A list without pieces still has one blank row, hence the lower bound of 1.
    EXPECT_EQ(grid.Rows() - 1, std::max(c.rows, 1)) << c.end;
    EXPECT_TRUE(list->ListChanged());
    if (c.rows == 0) {
      EXPECT_TRUE(grid.Cell(1, list_col::kId).isEmpty()) << "the list was reset";
      EXPECT_TRUE(dialogs_.shown.empty());
      continue;
    }
    EXPECT_EQ(grid.Cell(1, list_col::kStart), QLatin1String(c.start));
    const int last = c.limit ? c.rows : grid.Rows() - 1;
    // Unsorted at the limit: NEWS100 is last, not after NEWS10.
    EXPECT_EQ(grid.Cell(last, list_col::kId), QStringLiteral("NEWS%1").arg(c.rows));
    EXPECT_EQ(grid.Cell(last, list_col::kEnd), QLatin1String(c.last_end));
    EXPECT_EQ(grid.Cell(last, list_col::kDuration), QLatin1String(c.last_duration));
    // The split leaves its position at the end of the last piece and the series at the last ID
    // used, here checked for each row count.
    EXPECT_EQ(list->SplitPosition(), QLatin1String(c.last_end));
    EXPECT_EQ(list->NextId(), QStringLiteral("NEWS%1").arg(c.rows));
    EXPECT_EQ(dialogs_.shown.size(), c.limit ? 1u : 0u);
    if (c.limit) {
      EXPECT_EQ(dialogs_.Last(),
                "Warning!|The split command is limited to 100 Sub Clips.  100 "
                "Sub Clips have been made.");
    }
  }
  // A zero duration makes a hundred empty pieces at the clip's start.
  LoadParent("10:00:00;00", "10:00:12;00");
  // Index 1 is the duration behind button 2, following the button - 1 rule of the table above.
  settings_.SegmentingSplits[1] = QStringLiteral("00:00:00;00");
  auto list = Make(ListKind::kSegment);
  list->SetIdLabel(QStringLiteral("NEWS"));
  list->RunMenuAction(4);
  list->RunMenuAction(2);
  // With a step of zero the position never reaches the clip's end, so the limit of 100 is what
  // ends the loop.
  EXPECT_EQ(list->grid().Rows() - 1, 100);
  EXPECT_EQ(list->grid().Cell(100, list_col::kEnd), "10:00:00;00");
  EXPECT_EQ(list->grid().Cell(100, list_col::kDuration), "00:00:00;00");
}

// Each row breaks one rule or sits on its edge, and the message shows which check answered. Except
// for the pre-roll warning, the row's ID follows in parentheses just as it stands in the cell,
// blanks included.
TEST_F(ListWindowTest, ValidatorsAnswerInOrderWithTheRowsId) {
  struct Case {
    ListKind kind;
    const char* id;
    const char* start;
    const char* end;
    const char* duration;
    const char* parent_start;
    const char* parent_end;
    const char* message;  // empty: "GOOD"
  };
  // "NEWS " equals the parent NEWS once trimmed, but "news" passes, so case counts. The duration
  // is taken from its cell: zero is refused even with marks a second apart. Reversed marks pass
  // without a parent or with one that runs past midnight. Starting and ending exactly with the
  // parent is good; 09:59:59;29 and 10:01:00;01 fall just outside. A digitise row may start at
  // 00:00:05;00 but not at 00:00:04;29.
  const Case cases[] = {
      {ListKind::kSegment, "", "10:00:01;00", "10:00:02;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", "Please enter a valid ID! ()"},
      {ListKind::kSegment, "  ", "10:00:01;00", "10:00:02;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", "Please enter a valid ID! (  )"},
      {ListKind::kSegment, "NEWS ", "10:00:01;00", "10:00:02;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00",
       "ID name cannot be the same as the parent.  Please enter a different name. (NEWS )"},
      {ListKind::kSegment, "news", "10:00:01;00", "10:00:02;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", ""},
      {ListKind::kSegment, "A1", "10:00:01;00", "10:00:02;00", "00:00:00;00", "10:00:00;00",
       "10:01:00;00", "The duration must be greater than 00:00:00;00. (A1)"},
      {ListKind::kSegment, "A1", "10:00:02;00", "10:00:01;00", "00:00:01;00", "", "", ""},
      {ListKind::kSegment, "A1", "10:00:02;00", "10:00:01;00", "00:00:01;00", "23:59:00;00",
       "00:01:00;00", ""},
      {ListKind::kSegment, "A1", "10:00:02;00", "10:00:01;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", "The SOM cannot be greater than the EOM. (A1)"},
      {ListKind::kSegment, "A1", "09:59:59;29", "10:00:01;00", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", "The SOM is invalid.  It starts before the parents SOM. (A1)"},
      {ListKind::kSegment, "A1", "10:00:59;00", "10:01:00;01", "00:00:01;00", "10:00:00;00",
       "10:01:00;00", "The EOM is invalid.  It ends after the parents EOM. (A1)"},
      {ListKind::kSegment, "A1", "10:00:00;00", "10:01:00;00", "00:01:00;00", "10:00:00;00",
       "10:01:00;00", ""},
      {ListKind::kDigitise, "", "01:00:00;00", "01:00:01;00", "00:00:01;00", "", "",
       "Please enter a valid ID! ()"},
      {ListKind::kDigitise, "NEWS", "01:00:00;00", "01:00:01;00", "00:00:01;00", "", "", ""},
      {ListKind::kDigitise, "D1", "01:00:01;00", "01:00:00;00", "00:00:01;00", "", "",
       "The SOM cannot be greater than the EOM. (D1)"},
      {ListKind::kDigitise, "D1", "00:00:05;00", "00:00:06;00", "00:00:01;00", "", "", ""},
      {ListKind::kDigitise, "D1", "00:00:04;29", "00:00:06;00", "00:00:01;00", "", "",
       "The SOM must be greater than the VTR pre-roll time."},
  };
  for (const Case& c : cases) {
    LoadParent(c.parent_start, c.parent_end);
    auto list = Make(c.kind);
    // Set for both kinds, so the digitise case with the ID NEWS shows that such a list does not
    // compare a row with the label.
    list->SetIdLabel(QStringLiteral("NEWS"));
    ListGrid& grid = list->grid();
    grid.SetCell(1, list_col::kId, QLatin1String(c.id));
    grid.SetCell(1, list_col::kStart, QLatin1String(c.start));
    grid.SetCell(1, list_col::kEnd, QLatin1String(c.end));
    grid.SetCell(1, list_col::kDuration, QLatin1String(c.duration));
    dialogs_.shown.clear();
    const bool good = list->ValidateRow(1);
    const QString message = QLatin1String(c.message);
    EXPECT_EQ(good, message.isEmpty()) << c.message;
    // A good row must also be silent: with the record cleared above, Last() has to be empty.
    EXPECT_EQ(dialogs_.Last(), message.isEmpty() ? QString() : "Warning!|" + message);
    if (!message.isEmpty()) {
      EXPECT_EQ(dialogs_.shown.back().icon, station::BoxIcon::kWarning);
    }
  }
}

TEST_F(ListWindowTest, RowRequestsStartTheExchangeWithTheirLookup) {
  LoadParent("10:00:00;00", "10:01:00;00");
  auto segment = Make(ListKind::kSegment);
  auto digitise = Make(ListKind::kDigitise);
  // Both lists get the same row and work on server channel 1, so the two lookups can be compared
  // in one record.
  for (ListWindow* list : {segment.get(), digitise.get()}) {
    ListGrid& grid = list->grid();
    grid.SetCell(1, list_col::kId, QStringLiteral("CLIP5"));
    grid.SetCell(1, list_col::kDescription, QStringLiteral(" Story "));
    grid.SetCell(1, list_col::kStart, QStringLiteral("10:00:01;00"));
    grid.SetCell(1, list_col::kEnd, QStringLiteral("10:00:03;00"));
    grid.SetCell(1, list_col::kDuration, QStringLiteral("00:00:02;00"));
  }
  segment->BeginSubClip(1);
  digitise->PrepareId(1);
  Flush();
  // CLIP5 travels as 43 4C 49 50 35, filled with zero bytes to eight. The requests differ in
  // nothing but the tag at the end, 6 for the sub-clip and 3 for the new ID.
  EXPECT_EQ(Got(1, true),
            (QStringList{"C8 4A 43 4C 49 50 35 00 00 00 /6", "C8 4A 43 4C 49 50 35 00 00 00 /3"}));
  EXPECT_EQ(flows_.sub_clip.parent_id, QString::fromLatin1("PARENT\0\0", 8));
  // The blanks around " Story " are trimmed on the way from the cell.
  EXPECT_EQ(flows_.sub_clip.description, "Story");
  EXPECT_EQ(flows_.sub_clip.start_tc, "10:00:01;00");
  EXPECT_EQ(flows_.digitise_id.duration, "00:00:02;00");
  // The duration of the new ID is also kept with the link of the channel, apart from the pending
  // request.
  EXPECT_EQ(link_.RecordDuration(1), "00:00:02;00");
  EXPECT_TRUE(flows_.SubClipBusy(clock_.MonotonicMs()));

  // Long IDs: the last 32 characters, the length byte counting them as they travel (UTF-16
  // after the preamble in Unicode mode).
  SetIdLength(33);
  const QString long_id = QStringLiteral("ABCDEFGHIJ") + QString(30, u'x');
  segment->grid().SetCell(1, list_col::kId, long_id + QStringLiteral("  "));
  for (const bool unicode : {false, true}) {
    settings_.UnicodeMode = unicode;
    // Empties the record, so the message count below belongs to this pass alone.
    sim_.ClearReceived();
    segment->BeginSubClip(1);
    Flush();
    const QStringList got = Got(1, true);
    // Unicode mode sends one message more, ahead of the lookup, so the lookup is read with last()
    // in both passes.
    ASSERT_EQ(got.size(), unicode ? 2 : 1);
    if (unicode) {
      EXPECT_EQ(got[0], "C8 B1 00 00 00 02 00 00 00 02 /0");
    }
    EXPECT_TRUE(got.last().startsWith(unicode ? "CF C4 40 49 00 4A 00" : "CF C4 20 49 4A 78"))
        << got.last().toStdString();
    EXPECT_TRUE(got.last().endsWith("/6"));
  }
  EXPECT_EQ(flows_.sub_clip.long_id, long_id.right(32));
}

TEST_F(ListWindowTest, ListFilesSaveOpenAndFailWithoutTouchingTheList) {
  QTemporaryDir dir;
  auto segment = Make(ListKind::kSegment);
  segment->SetIdLabel(QStringLiteral("NEWS"));
  segment->SetDescriptionLabel(QStringLiteral("Evening news"));
  segment->SetMarkIn(QStringLiteral("10:00:00;00"));
  segment->SetMarkOut(QStringLiteral("10:00:05;00"));
  segment->AddEntry(QStringLiteral("NEWS1"));
  // AddEntry() filled row 1, so this makes a second row that has a description but no ID.
  segment->grid().SetCell(segment->grid().AppendRow(), list_col::kDescription, "no ID: not saved");
  segment->SetListChanged(true);

  const QString path = dir.filePath(QStringLiteral("LIST"));
  // The fake dialog answers with chosen_; an empty value stands for Cancel. The name has no
  // extension on purpose.
  chosen_ = path;
  segment->RunMenuAction(5);
  segment->RunMenuAction(4);  // Save
  ASSERT_EQ(choices_.size(), 1u);
  EXPECT_TRUE(choices_[0].save);
  EXPECT_EQ(choices_[0].title, "Save Virtual Sub Clip File");
  EXPECT_EQ(choices_[0].pattern, "*.vsc");
  // A successful save clears the change flag, which was set by hand just before.
  EXPECT_FALSE(segment->ListChanged());
  EXPECT_TRUE(QFile::exists(path)) << "no extension added";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count("\r\n"), 2) << "the header and the row with an ID";

  // Import: the segment list's open with automatic IDs from the window's ID.
  auto other = Make(ListKind::kSegment, 2);
  other->RunMenuAction(5);
  other->RunMenuAction(3);  // Import while the ID label is empty
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|A valid ID must be loaded before opening a Virtual Sub Clip file.");
  // The count still stands at the one save, so the ID was checked before any dialog was opened.
  EXPECT_EQ(choices_.size(), 1u) << "no dialog";
  other->SetIdLabel(QStringLiteral("LATE"));
  other->RunMenuAction(3);
  EXPECT_FALSE(choices_.back().save);
  EXPECT_EQ(choices_.back().title, "Open Virtual Sub Clip File");
  // The file holds NEWS1; the import renumbers it from the window's own label LATE.
  EXPECT_EQ(Column(*other, 1), QStringList{"LATE1"});
  EXPECT_EQ(other->NextId(), "LATE1");
  EXPECT_TRUE(lists_.lists().AutoIdOnOpen);

  // A digitise window opens the segment list at once, without an ID, and keeps the file's IDs.
  auto digitise = Make(ListKind::kDigitise);
  digitise->RunMenuAction(5);
  // Button 2 is Open here, and chosen_ still names the file that the segment list saved.
  digitise->RunMenuAction(2);
  EXPECT_EQ(Column(*digitise, 1), QStringList{"NEWS1"});
  EXPECT_EQ(digitise->NextId(), "NEWS1");

  // A missing file and a damaged one: the failure box, and the list as it was.
  dialogs_.shown.clear();
  // Set before the failing opens, so that the last check can tell a kept flag from one that was
  // never set.
  other->SetListChanged(true);
  chosen_ = dir.filePath(QStringLiteral("MISSING.vsc"));
  other->RunMenuAction(2);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Error");
  EXPECT_EQ(dialogs_.shown[0].icon, station::BoxIcon::kCritical);
  EXPECT_TRUE(dialogs_.shown[0].text.startsWith("Error! ( "));
  // The number in parentheses tells the failures apart: 53 for the missing file, 62 for a line
  // with too few items and 76 for a folder that does not exist.
  EXPECT_TRUE(dialogs_.shown[0].text.endsWith(" ) ( 53 )"));
  const QString damaged = dir.filePath(QStringLiteral("BAD.vsc"));
  QFile bad(damaged);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The first line is accepted as the header and the second fails with 2 items instead of 13. The
  // rows already in the window must survive this, so a reader may not empty the list before the
  // whole file has been read.
  bad.write("\"NEWS\",\"D\",300\r\n\"1\",\"X\"\r\n");
  bad.close();
  chosen_ = damaged;
  other->RunMenuAction(2);
  EXPECT_EQ(dialogs_.Last(), "Error|Error! ( Line 2 holds 2 items instead of 13 ) ( 62 )");
  EXPECT_EQ(Column(*other, 1), QStringList{"LATE1"});
  EXPECT_TRUE(other->ListChanged()) << "a failed open keeps the flag";
  // Cancel changes nothing either.
  chosen_.reset();
  // Button 4 of the segment File page is Save; a cancelled save must leave the list marked as
  // unsaved.
  other->RunMenuAction(4);
  EXPECT_TRUE(other->ListChanged());

  // A save that cannot be written leaves the old file and says so.
  chosen_ = dir.filePath(QStringLiteral("NO/SUCH/FOLDER.vsc"));
  other->RunMenuAction(4);
  EXPECT_TRUE(dialogs_.shown.back().text.endsWith(" ) ( 76 )"));
  EXPECT_TRUE(other->ListChanged());
}

TEST_F(ListWindowTest, ClearEmptiesListLabelsAndFlagAndAsksForTheClipAgain) {
  auto segment = Make(ListKind::kSegment);
  segment->SetIdLabel(QStringLiteral("NEWS"));
  segment->SetDescriptionLabel(QStringLiteral("D"));
  segment->SetMarkIn(QStringLiteral("10:00:00;00"));
  segment->SetTimecodeDisplay({"10:", "00:", "01;", "02"});
  segment->AddEntry(QStringLiteral("NEWS1"));
  segment->SetListChanged(true);
  // Stands for a clip whose information was already asked for. Clear has to forget this ID, or
  // loading the same clip again would count as already asked.
  link_.Link(1).LastInfoRequestId = "NEWS";
  // The first press opens the File page from the main page; the second, on the same button, is
  // Clear.
  segment->RunMenuAction(5);
  segment->RunMenuAction(5);
  EXPECT_FALSE(segment->ListChanged());
  EXPECT_TRUE(segment->state().id.isEmpty());
  EXPECT_TRUE(segment->state().description.isEmpty());
  EXPECT_EQ(segment->state().mark_in, "00:00:00;00");
  EXPECT_EQ(segment->state().timecode, (std::array<QString, 4>{"00:", "00:", "00;", "00"}));
  // The heading and one blank row, the smallest grid a list has.
  EXPECT_EQ(segment->grid().Rows(), 2);
  EXPECT_TRUE(segment->grid().Cell(1, 1).isEmpty());
  EXPECT_TRUE(link_.Link(1).LastInfoRequestId.isEmpty());
}

}  // namespace
}  // namespace windows

namespace windows {
namespace {

// These tests reach the lists as the pop-up menu does: a command gets at most a kind, and finds
// its window through the shared pop-up number and the lookup handed to ListRowOperations.
class ListRowOperationsTest : public ListRig {};

TEST_F(ListRowOperationsTest, PopUpEntriesWorkOnTheCurrentRowOfTheWindowThatOpenedThem) {
  LoadParent("10:00:00;00", "10:01:00;00");
  auto segment = Make(ListKind::kSegment, 3);
  auto digitise = Make(ListKind::kDigitise, 2);
  // Answers for window 3 of one kind and window 2 of the other. A command that mixed up the two
  // pop-up numbers would get a null pointer instead of the wrong list.
  ListRowOperations ops(lists_.services(), [&](ListKind kind, int window) -> ListWindow* {
    if (kind == ListKind::kSegment) return window == 3 ? segment.get() : nullptr;
    return window == 2 ? digitise.get() : nullptr;
  });
  lists_.lists().SegmentPopupWindow = 3;
  lists_.lists().DigitisePopupWindow = 2;
  for (ListWindow* list : {segment.get(), digitise.get()}) {
    list->SetMarkIn(QStringLiteral("10:00:01;00"));
    list->SetMarkOut(QStringLiteral("10:00:03;00"));
    list->AddEntry(QStringLiteral("R1"));
    list->SetMarkIn(QStringLiteral("10:00:04;00"));
    list->AddEntry(QStringLiteral("R2"));
    // Reset after the set-up, so a flag seen later was raised by the command under test.
    list->SetListChanged(false);
  }
  // Mark In / Mark Out from the channel's time, refused when the row would end before it starts.
  segment->grid().SetRow(1);
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:02;00");
  // The start moves to 10:00:02;00 with the end at 10:00:03;00, and the duration cell follows to
  // one second.
  ops.MarkIn(ListKind::kSegment);
  EXPECT_EQ(segment->grid().RowCells(1).mid(3, 3),
            (QStringList{"10:00:02;00", "10:00:03;00", "00:00:01;00"}));
  EXPECT_TRUE(segment->ListChanged());
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:01;00");
  // An end of 10:00:01;00 would lie before the start just marked, so the row keeps its old end.
  ops.MarkOut(ListKind::kSegment);
  EXPECT_EQ(dialogs_.Last(), "Warning!|Bad time code.  Please check your Mark In and Out points.");
  EXPECT_EQ(segment->grid().Cell(1, list_col::kEnd), "10:00:03;00");
  // The digitise twin marks from its VTR's time code; Mark Out at the row's start is accepted.
  digitise->grid().SetRow(1);
  vtr_timecode_ = QStringLiteral("10:00:01;00");
  ops.MarkOut(ListKind::kDigitise);
  EXPECT_EQ(digitise->grid().RowCells(1).mid(3, 3),
            (QStringList{"10:00:01;00", "10:00:01;00", "00:00:00;00"}));

  ops.Edit(ListKind::kDigitise);
  // The request reads kind 1, window 2, column 0.
  EXPECT_EQ(opened_.last(), "frmVDINFO 1 2 0");
  // Goto In / Out cue the VTR to the row's marks (the checksum is the device link's).
  QStringList vtr_sent;
  lists_.lists().vtrs.send = [&](int vtr, const QByteArray& command) {
    vtr_sent << QStringLiteral("%1: %2").arg(vtr).arg(Hex(command));
  };
  ops.GotoIn();
  // An empty end gives nothing to cue to, so GotoOut() must add no second command. The one sent by
  // GotoIn() ends in the row's start, frames first: 00 01 00 10 for 10:00:01;00.
  digitise->grid().SetCell(1, list_col::kEnd, QString());
  ops.GotoOut();
  EXPECT_EQ(vtr_sent, QStringList{"2: 24 31 00 01 00 10"});

  // Create Sub Clip: the current row alone, refused while another sub-clip is being made.
  ops.CreateSubClip();
  Flush();
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 52 31 00 00 00 00 00 00 /6"});
  ops.CreateSubClip();
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|A sub clip is still being made.  Please wait until it is finished and try "
            "again.");
  Flush();
  // Counted after another flush, so a second request that was merely queued would show up here.
  EXPECT_EQ(Got(1).size(), 1);

  // Delete takes the row out; the only row is emptied and the list counts as unchanged.
  for (ListWindow* list : {segment.get(), digitise.get()}) {
    const ListKind kind = list->kind();
    list->grid().SetRow(1);
    ops.DeleteRow(kind);
    EXPECT_EQ(Column(*list, 1), QStringList{"R2"});
    EXPECT_TRUE(list->ListChanged());
    // No row is chosen again before this call, so the first deletion must leave R2 as the current
    // row.
    ops.DeleteRow(kind);
    EXPECT_EQ(list->grid().Rows(), 2);
    EXPECT_TRUE(list->grid().RowCells(1).join(QString()).isEmpty());
    EXPECT_FALSE(list->ListChanged());
  }
}

// A stopped device is started, a playing one is stilled in the knob's mode, and one that records
// is left alone. For the segment kind the key lock of the channel also blocks the command.
TEST_F(ListRowOperationsTest, PlayPauseStartsOrStillsTheDeviceInItsKnobsMode) {
  auto segment = Make(ListKind::kSegment, 1);
  auto digitise = Make(ListKind::kDigitise, 1);
  ListRowOperations ops(lists_.services(), [&](ListKind kind, int) -> ListWindow* {
    return kind == ListKind::kSegment ? segment.get() : digitise.get();
  });
  lists_.lists().SegmentPopupWindow = 1;
  lists_.lists().DigitisePopupWindow = 1;
  bool vtr_playing = false;
  bool vtr_recording = false;
  std::int16_t vtr_knob = 0;
  QStringList vtr_sent;
  VtrSeams& vtrs = lists_.lists().vtrs;
  // The seams capture the local variables by reference, so changing a flag between two presses
  // changes what the next press sees.
  vtrs.playing = [&](int) { return vtr_playing; };
  vtrs.recording = [&](int) { return vtr_recording; };
  // Answers for VTR 2 alone while the window is number 1, so the command has to ask with the
  // device and not with the window number.
  vtrs.knob_mode = [&](int vtr) { return vtr == 2 ? &vtr_knob : nullptr; };
  vtrs.send = [&](int vtr, const QByteArray& command) {
    vtr_sent << QStringLiteral("%1: %2").arg(vtr).arg(Hex(command));
  };

  ops.PlayPause(ListKind::kSegment);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"20 60", "20 01"}));
  // Playing with no knob mode chosen: the shuttle still, and the mode stays shuttle.
  Status(1).Playing = -1;
  ops.PlayPause(ListKind::kSegment);
  Flush();
  // The first two entries belong to the start above. The second press adds one command, in which
  // 13 goes with shuttle; the jog case below has 11 in that place.
  EXPECT_EQ(Got(1).mid(2), QStringList{"21 13 00"});
  EXPECT_EQ(area_.services().tables.KnobMode[1], station::kKnobShuttle);
  // Nothing while it records or is key-locked.
  Status(1).Recording = -1;
  ops.PlayPause(ListKind::kSegment);
  // Taken back before the lock is set, so that the lock alone has to stop the next press.
  Status(1).Recording = 0;
  settings_.ServerChannelSettings[1].KeyLock = true;
  ops.PlayPause(ListKind::kSegment);
  Flush();
  // Two commands from the start and one from the still; the two blocked presses added none.
  EXPECT_EQ(Got(1).size(), 3);

  ops.PlayPause(ListKind::kDigitise);
  vtr_playing = true;
  vtr_knob = station::kKnobJog;
  ops.PlayPause(ListKind::kDigitise);
  vtr_recording = true;
  ops.PlayPause(ListKind::kDigitise);
  // Three presses but two commands: the start, then the still in jog mode. While recording is
  // reported the third press sends nothing, although the VTR also reports playing.
  EXPECT_EQ(vtr_sent, (QStringList{"2: 20 01", "2: 21 11 00"}));
}

}  // namespace
}  // namespace windows
