/*
 * Drives RouterNameEditor, the key filter and the icon listing without a window, on real files in
 * a temporary folder. FakePrompts stands in for the message boxes: it hands out queued answers,
 * says No once a queue is empty, and logs each call in asked, so a test can check the order of the
 * questions as well as their outcome. Time is passed in as plain numbers, so the held-arrow test
 * needs no waiting.
 */
#include "tools/pellam/router_name_editor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "console/foundation/router_names/router_name_list_writer.h"
#include "tools/pellam/router_name_editor_test_support.h"
#include "tools/pellam/router_name_key_filter.h"

namespace pellam {
namespace {

using router_names::RouterDestinationEntry;
using router_names::RouterSourceEntry;

// The condition here is a second writing of the key rule, with 45..47 and 48..90 joined into
// 45..90, so a slip in either copy shows up. The gaps are 34 (double quote), 44 (comma) and
// 91..96; the loop runs to 300 to cover codes beyond one byte.
TEST(RouterNameKeyFilterTest, EveryKeyCode) {
  for (int key = 0; key <= 300; ++key) {
    const bool passes = key == 8 || key == 32 || key == 33 || (key >= 35 && key <= 43) ||
                        (key >= 45 && key <= 90) || (key >= 97 && key <= 122);
    EXPECT_EQ(FilterRouterNameKey(key), passes ? key : 0) << key;
  }
  EXPECT_EQ(FilterRouterNameKey('"'), 0);
  EXPECT_EQ(FilterRouterNameKey(','), 0);
  // The comma goes but the blank after it stays, which leaves "Cam 1 left"; the backspace goes
  // too, though FilterRouterNameKey passes code 8.
  EXPECT_EQ(FilterRouterNameText(u"Cam \"1\", [left]_\u00e9\t\b!#/"), u"Cam 1 left!#/");
}

TEST(RouterNameEditorTest, StartReadsTheListsAndShowingEntriesTrimsAndMarksThemChanged) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("RT-IN1.LST"),
            "#TRUE#,\"CAM.ICO\",\"  Camera 1  \",3,\" C1 \",#TRUE#,#FALSE#,#FALSE#,#FALSE#,"
            "#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n");
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  int shown = 0;
  editor.SetViewChanged([&] { ++shown; });
  EXPECT_FALSE(editor.ListsChanged());
  editor.Start({"A.ICO", "CAM.ICO"});
  EXPECT_EQ(shown, 2);
  // Nothing was edited: showing the entry trimmed the blanks around "Camera 1" and "C1", and that
  // counts as a change.
  EXPECT_TRUE(editor.ListsChanged());
  EXPECT_EQ(editor.CurrentRouter(), 1);
  EXPECT_EQ(editor.SourceEntry().Description, u"Camera 1");
  EXPECT_EQ(editor.SourceEntry().Label, u"C1");
  EXPECT_EQ(editor.SourceEntry().Input, 3);
  EXPECT_EQ(editor.ShownIconIndex(Side::kSource), 1);
  EXPECT_EQ(editor.ShownIconIndex(Side::kDestination), 0);  // no icon named: the first
}

TEST(RouterNameEditorTest, ArrowsStopAtTheEndsAndARouterChangeShowsEntryOne) {
  QTemporaryDir dir;
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  editor.RouterDown();
  EXPECT_EQ(editor.CurrentRouter(), 1);
  for (int i = 0; i < 10; ++i) editor.RouterUp();
  EXPECT_EQ(editor.CurrentRouter(), 8);

  editor.StepEntry(SpinDirection::kSourceDown);
  EXPECT_EQ(editor.CurrentSource(), 1);
  for (int i = 0; i < 1030; ++i) editor.StepEntry(SpinDirection::kSourceUp);
  EXPECT_EQ(editor.CurrentSource(), 1024);
  editor.StepEntry(SpinDirection::kDestinationUp);
  editor.StepEntry(SpinDirection::kDestinationUp);
  EXPECT_EQ(editor.CurrentDestination(), 3);
  editor.StepEntry(SpinDirection::kDestinationDown);
  EXPECT_EQ(editor.CurrentDestination(), 2);

  editor.RouterDown();
  EXPECT_EQ(editor.CurrentRouter(), 7);
  EXPECT_EQ(editor.CurrentSource(), 1);
  EXPECT_EQ(editor.CurrentDestination(), 1);
}

TEST(RouterNameEditorTest, AHeldArrowRepeatsAfterTheDelayAndStopsAtTheEnd) {
  QTemporaryDir dir;
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  std::int64_t now = 1000;
  // Plays one press of an arrow in steps of 1 ms: press, ticks, release, click. The click comes
  // last because a Qt button sends released before clicked, so even a long hold ends with one step
  // more.
  auto hold = [&](SpinDirection d, std::int64_t ms) {
    editor.PressEntryArrow(d, now);
    EXPECT_EQ(editor.spin_direction(), d);
    for (std::int64_t t = 0; t < ms; ++t) editor.Tick(++now);
    editor.ReleaseEntryArrow();
    EXPECT_EQ(editor.NextDueMs(), -1);
    editor.StepEntry(d);  // the click that follows the release
  };
  hold(SpinDirection::kSourceUp, 499);
  EXPECT_EQ(editor.CurrentSource(), 2);  // the click alone
  hold(SpinDirection::kSourceUp, 1000);  // steps at 550, 600, ..., 1000 ms, then the click
  EXPECT_EQ(editor.CurrentSource(), 2 + 10 + 1);
  // 1100 repeats are more than the 1023 steps from 1 to 1024, so the surplus and the click must
  // leave the entry at 1024.
  hold(SpinDirection::kDestinationUp, 500 + 50 * 1100);
  EXPECT_EQ(editor.CurrentDestination(), 1024);
  hold(SpinDirection::kDestinationDown, 600);
  EXPECT_EQ(editor.CurrentDestination(), 1024 - 2 - 1);
}

TEST(RouterNameEditorTest, FieldEditsAreStoredTrimmedAndMarkTheListsChanged) {
  QTemporaryDir dir;
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({"CAM.ICO"});
  // Start may have set the mark already; writing clears it, so the check after SetDescription
  // proves that the edit set it.
  ASSERT_TRUE(editor.WriteLists());
  EXPECT_FALSE(editor.ListsChanged());

  editor.SetDescription(Side::kSource, "   Studio 1 ");
  EXPECT_TRUE(editor.ListsChanged());
  editor.SetLabel(Side::kSource, " S1");
  editor.SetShow(Side::kSource, true);
  editor.SetPhysicalPosition(Side::kSource, 1023);
  editor.SetIconFile(Side::kSource, " CAM.ICO ");
  editor.SetLevel(3, true);
  editor.SetLevel(9, true);  // no such level
  editor.SetShow(Side::kDestination, true);
  editor.SetPhysicalPosition(Side::kDestination, 0);
  // Ignored, not clamped: Output keeps the 1 from the line above instead of becoming 1024 or 1025.
  editor.SetPhysicalPosition(Side::kDestination, 1024);  // no such position
  editor.SetLabel(Side::kDestination, "OUT ");

  RouterSourceEntry source;
  source.Visible = true;
  source.Icon = "CAM.ICO";
  source.Description = "Studio 1";
  source.Input = 1024;
  source.Label = "S1";
  source.Level[3] = true;
  EXPECT_EQ(editor.SourceEntry(), source);
  RouterDestinationEntry destination;
  destination.Visible = true;
  destination.Output = 1;
  destination.Label = "OUT";
  EXPECT_EQ(editor.DestinationEntry(), destination);
}

TEST(RouterNameEditorTest, SaveWithAConflictWritesNothingAndStaysOpen) {
  QTemporaryDir dir;
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  editor.RouterUp();  // router 2, sources 3 and 7 on input 12 with the same levels
  // StepEntry closes each round, so round k edits source k; position 11 is stored as input 12.
  for (int k = 1; k <= 7; ++k) {
    if (k == 3 || k == 7) {
      editor.SetShow(Side::kSource, true);
      editor.SetPhysicalPosition(Side::kSource, 11);
    }
    editor.StepEntry(SpinDirection::kSourceUp);
  }
  std::vector<int> steps;
  EXPECT_FALSE(editor.Save([&](int step) { steps.push_back(step); }));
  EXPECT_TRUE(editor.ConflictFound());
  EXPECT_EQ(prompts.conflicts,
            (std::vector<QString>{
                "The same physical source with the same level profile cannot be assigned more "
                "than once on the same router.  Details Below:\rRouter # 2\rRecord #'s 3/ 7"}));
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), 0);
  // The check counts one step per source: 1024 for router 1, then 3 to reach the first of the two
  // clashing sources in router 2. The 0 after it resets the bar.
  EXPECT_EQ(steps[steps.size() - 2], 1024 + 3);
  EXPECT_EQ(steps.back(), 0);
  EXPECT_TRUE(editor.ListsChanged());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(RouterNameEditorTest, SaveWithoutAConflictWritesAndThenOnlyTheExitQuestionIsAsked) {
  QTemporaryDir dir;
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  editor.SetShow(Side::kSource, true);
  editor.SetPhysicalPosition(Side::kSource, 4);
  std::vector<int> steps;
  ASSERT_TRUE(editor.Save([&](int step) { steps.push_back(step); }));
  EXPECT_FALSE(editor.ConflictFound());
  EXPECT_FALSE(editor.ListsChanged());
  EXPECT_EQ(steps[steps.size() - 2], router_names::kRouterCheckSteps);
  EXPECT_EQ(steps.back(), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"RT-IN1.LST"});
  // The first 25 characters end with the first level flag; position 4 is written as 5.
  EXPECT_EQ(ReadFile(dir.filePath("RT-IN1.LST")).left(25), "#TRUE#,\"\",\"\",5,\"\",#FALSE#");

  // No save answer is queued: with the lists written, ConfirmClose goes straight to the exit
  // question.
  prompts.exit_answers = {true};
  EXPECT_TRUE(editor.ConfirmClose());
  EXPECT_EQ(prompts.asked, (std::vector<QString>{"exit"}));
}

// Yes to saving writes at once, before the exit question, so in the first case the file exists
// although the program stays open. No to saving leaves the mark set, and the exit answer alone
// decides whether to close.
TEST(RouterNameEditorTest, ExitQuestions) {
  const struct {
    std::deque<bool> save, exit;
    bool closes, written;
    std::vector<QString> asked;
  } cases[] = {
      {{true}, {false}, false, true, {"save", "exit"}},
      {{true}, {true}, true, true, {"save", "exit"}},
      {{false}, {true}, true, false, {"save", "exit"}},
      {{false}, {false}, false, false, {"save", "exit"}},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    FakePrompts prompts;
    RouterNameEditor editor(dir.path(), prompts);
    editor.Start({});
    editor.SetShow(Side::kDestination, true);
    prompts.save_answers = c.save;
    prompts.exit_answers = c.exit;
    EXPECT_EQ(editor.ConfirmClose(), c.closes);
    EXPECT_EQ(prompts.asked, c.asked);
    EXPECT_EQ(QFile::exists(dir.filePath("RT-OUT1.LST")), c.written);
    EXPECT_EQ(editor.ListsChanged(), !c.written);
  }
}

TEST(RouterNameEditorTest, AFailedWriteIsReportedKeepsTheWindowOpenAndTheChangedMark) {
  QTemporaryDir dir;
  // A folder that bears the list's name cannot be opened as a file, which forces the write to
  // fail.
  ASSERT_TRUE(QDir(dir.path()).mkdir("RT-IN1.LST"));
  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  editor.SetShow(Side::kSource, true);

  EXPECT_FALSE(editor.Save());
  ASSERT_EQ(prompts.failures.size(), 1u);
  EXPECT_TRUE(
      prompts.failures[0].startsWith("The router name lists could not be saved.\nRT-IN1.LST: "));
  EXPECT_TRUE(editor.ListsChanged());

  // No exit answer is queued, and an empty queue also says No, so the return value alone proves
  // little; the asked log shows that the question was not put.
  prompts.save_answers = {true};
  EXPECT_FALSE(editor.ConfirmClose());
  // No exit question after the failure.
  EXPECT_EQ(prompts.asked, (std::vector<QString>{"failure", "save", "failure"}));
  EXPECT_EQ(prompts.failures.size(), 2u);
  EXPECT_TRUE(editor.ListsChanged());
}

TEST(RouterNameEditorTest, IconsAreTheIcoFilesOfTheIconsFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("icons"));
  for (const char* name : {"b.ico", "A.ICO", "notes.txt", "bad,name.ico", "C.Ico"}) {
    WriteFile(dir.filePath(QStringLiteral("icons/") + name), "x");
  }
  // Sorting by character code would put "C.Ico" before "b.ico", as capitals come first; the
  // expected order ignores case.
  EXPECT_EQ(ListRouterIcons(dir.path()), (QStringList{"A.ICO", "b.ico", "C.Ico"}));
  EXPECT_TRUE(ListRouterIcons(dir.filePath("missing")).isEmpty());

  FakePrompts prompts;
  RouterNameEditor editor(dir.path(), prompts);
  editor.Start({});
  EXPECT_EQ(editor.ShownIconIndex(Side::kSource), -1);
  editor.Start({"A.ICO", "b.ico", "C.Ico"});
  editor.SetIconFile(Side::kSource, "B.ICO");  // case counts
  // "B.ICO" matches no name, so the first icon is shown.
  EXPECT_EQ(editor.ShownIconIndex(Side::kSource), 0);
  editor.SetIconFile(Side::kSource, "b.ico");
  EXPECT_EQ(editor.ShownIconIndex(Side::kSource), 1);
}

}  // namespace
}  // namespace pellam
