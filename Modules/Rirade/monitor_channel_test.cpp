/*
 * Drives the monitor channel through a whole SharedSystem, with a fake window as the host. Each
 * test switches the monitor on with the window's settings, logs texts, lets the window take its
 * queue and compares what it showed. Log levels come from registry values written before the
 * system starts. The tests cover single posting of status items, the return of records, the
 * cutting of long texts, switching off and refused posts.
 */
#include "Modules/Rirade/monitor_channel.h"

#include <gtest/gtest.h>

#include <memory>

#include "Modules/Rirade/monitor_window_test_support.h"
#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"

namespace rirade {
namespace {

class MonitorChannelTest : public ::testing::Test {
 protected:
  // Base and Internal log to the monitor and the file unless a test says otherwise.
  std::unique_ptr<SharedSystem> Start(std::uint32_t base = 3, std::uint32_t internal = 3) {
    // The levels are stored before the system is made, so they are there when it starts. A second
    // call in one test writes over the first call's values in the same folder.
    RegistryStore store(dir_.path() / "registry");
    const std::u16string key = u"Software\\Tirsek Corporation\\BrisalNLE\\LogOptions";
    store.SetValue(1, key, u"Base", RegistryValue::Dword(base));
    store.SetValue(1, key, u"Internal", RegistryValue::Dword(internal));
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir_.path(), clock_);
    env.program_base_name = u"Host";
    auto system = std::make_unique<SharedSystem>(std::move(env));
    system->Start();
    return system;
  }
  // Keeps the order in which the texts were shown, so an index into the result is a position in
  // that order.
  static std::vector<FakeMonitorWindow::Shown> Of(const std::vector<FakeMonitorWindow::Shown>& all,
                                                  std::uint32_t message) {
    std::vector<FakeMonitorWindow::Shown> out;
    for (const auto& s : all) {
      if (s.message == message) out.push_back(s);
    }
    return out;
  }
  // Fixture members outlive the systems that tests hold as locals, and those work in this folder
  // with this clock.
  TempFolder dir_;
  platform::ManualClock clock_;
};

TEST_F(MonitorChannelTest, AStatusItemPostsOnceUntilTheHostReadsIt) {
  auto system = Start();
  FakeMonitorWindow window(*system);
  const MonitorWindowSettings on = window.Settings(true);
  system->SetMonitorWindow(&on);
  window.PumpHere();  // the allocators' lines of the switch-on
  const std::size_t before = window.shown().size();
  // Nothing is pumped inside the loop, so the first text posts the item and the other four only
  // replace its text.
  for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five"}) {
    system->LogInternal(text, 9);
  }
  EXPECT_EQ(window.queued(), 1u) << "five texts, one message";
  window.PumpHere();
  auto shown = window.shown();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back().item, 9u);
  EXPECT_EQ(shown.back().text, u"MediaStreamerMemory: five");
  system->LogInternal(u"six", 9);
  EXPECT_EQ(window.queued(), 1u) << "read, so the next text posts again";
  window.PumpHere();
  EXPECT_EQ(window.shown().back().text, u"MediaStreamerMemory: six");
  // The window is declared after the system and is destroyed first, so the monitor is switched off
  // while the window still exists.
  const MonitorWindowSettings off = window.Settings(false);
  system->SetMonitorWindow(&off);
}

TEST_F(MonitorChannelTest, TextsTravelInRecordsThatComeBack) {
  auto system = Start(/*base=*/1, /*internal=*/0);
  FakeMonitorWindow window(*system);
  const MonitorWindowSettings on = window.Settings(true);
  system->SetMonitorWindow(&on);
  window.StartPump();
  // Errors reach the monitor whatever the categories say; information only when Base says so.
  system->LogMessage(u"not shown");
  for (int i = 0; i < 50; ++i) system->LogError((u"error " + Utf16Number(i)).c_str());
  // The pump was started before the loop, so the test waits for all fifty texts before it counts
  // them.
  ASSERT_TRUE(window.WaitShown(50));
  const auto errors = Of(window.shown(), FakeMonitorWindow::kError);
  // A fatal check, because errors[49] is read next.
  ASSERT_EQ(errors.size(), 50u);
  EXPECT_EQ(errors[49].text, u"error 49");
  EXPECT_TRUE(Of(window.shown(), FakeMonitorWindow::kInfo).empty());
  window.StopPump();
  const MonitorWindowSettings off = window.Settings(false);
  system->SetMonitorWindow(&off);

  auto loud = Start(/*base=*/2, /*internal=*/0);
  FakeMonitorWindow second(*loud);
  const MonitorWindowSettings on2 = second.Settings(true);
  loud->SetMonitorWindow(&on2);
  loud->LogMessage(u"shown");
  // Category 6 has no level set in Start, and its text must not add to the single information line
  // expected below.
  loud->LogByCategory(u"category off", 6);
  second.PumpHere();
  const auto infos = Of(second.shown(), FakeMonitorWindow::kInfo);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].text, u"shown");
  const MonitorWindowSettings off2 = second.Settings(false);
  loud->SetMonitorWindow(&off2);
}

TEST_F(MonitorChannelTest, TextsAreCutAt399UnitsWithoutSplittingAPair) {
  auto system = Start();
  FakeMonitorWindow window(*system);
  const MonitorWindowSettings on = window.Settings(true);
  system->SetMonitorWindow(&on);
  window.PumpHere();
  const std::u16string whole(399, u'w');
  std::u16string paired(398, u'p');
  // One pair after 398 units makes 400. A plain cut at 399 would keep the first half of the pair,
  // so the whole pair goes and 398 units remain.
  paired += u"\xD83D\xDE00";
  system->LogError(whole.c_str());
  system->LogError((whole + u"x").c_str());
  system->LogError(paired.c_str());
  // The status text: the item's name, ": " and the text, within the same 399 units.
  system->LogInternal(std::u16string(500, u's').c_str(), 9);
  window.PumpHere();
  const auto errors = Of(window.shown(), FakeMonitorWindow::kError);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].text, whole);
  EXPECT_EQ(errors[1].text, whole);
  EXPECT_EQ(errors[2].text, std::u16string(398, u'p'));
  const auto status = Of(window.shown(), FakeMonitorWindow::kStatus);
  // The prefix "MediaStreamerMemory: " takes 21 units, which leaves room for 378 of the 500
  // letters.
  EXPECT_EQ(status.back().text.size(), 399u);
  const MonitorWindowSettings off = window.Settings(false);
  system->SetMonitorWindow(&off);
}

// Switching off on the window's thread hands it every message still queued, synchronously:
// errors, then information, then status items; every record comes back before the channel goes.
TEST_F(MonitorChannelTest, SwitchingOffHandsOverWhatIsStillQueued) {
  auto system = Start();
  FakeMonitorWindow window(*system);
  const MonitorWindowSettings on = window.Settings(true);
  system->SetMonitorWindow(&on);
  // Logged in another order than the one expected on switching off, so the checks below cannot
  // pass by logging order alone.
  system->LogMessage(u"info");
  system->LogInternal(u"status", 4);
  system->LogError(u"error");
  // Every record with the host: further texts are dropped.
  for (int i = 0; i < 1010; ++i) system->LogError(u"more");
  const MonitorWindowSettings off = window.Settings(false);
  system->SetMonitorWindow(&off);
  EXPECT_EQ(window.queued(), 0u);
  const auto shown = window.shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().message, FakeMonitorWindow::kError);
  EXPECT_EQ(shown.front().text, u"error");
  // The information text takes one record and "error" another, which leaves 998 for "more": 999
  // errors are shown and 12 of the 1010 are dropped. The status text uses no record.
  EXPECT_EQ(Of(shown, FakeMonitorWindow::kError).size(), 1000u - 1) << "1000 records in all";
  EXPECT_EQ(Of(shown, FakeMonitorWindow::kInfo).size(), 1u);
  EXPECT_EQ(shown.back().message, FakeMonitorWindow::kStatus);
  for (const auto& s : shown) EXPECT_TRUE(s.sent);
  // Without a channel nothing is shown and a late record is not taken.
  system->LogError(u"after");
  EXPECT_EQ(window.shown().size(), shown.size());
}

TEST_F(MonitorChannelTest, AFailedPostGivesTheRecordBack) {
  auto system = Start();
  FakeMonitorWindow window(*system);
  const MonitorWindowSettings on = window.Settings(true);
  system->SetMonitorWindow(&on);
  window.PumpHere();
  window.set_refuse_posts(true);
  // More posts than the pool has records. If a refused post kept its record, the pool would be
  // empty after 1000 of them and "kept" would be dropped.
  for (int i = 0; i < 1500; ++i) system->LogError(u"lost");
  window.set_refuse_posts(false);
  system->LogError(u"kept");
  window.PumpHere();
  EXPECT_EQ(Of(window.shown(), FakeMonitorWindow::kError).size(), 1u);
  const MonitorWindowSettings off = window.Settings(false);
  system->SetMonitorWindow(&off);
}

}  // namespace
}  // namespace rirade
