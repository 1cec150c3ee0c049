/*
 * Checks the log through real files in a temporary folder, with a manual clock that makes the
 * timestamps and file names predictable. The LoggingTest cases start a whole SharedSystem, log
 * through its methods and compare the file's text; settings are written to the registry store
 * before the system that reads them starts. The last two tests call the static functions Prune and
 * FileName directly, without a system.
 */
#include "Modules/Rirade/activity_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Builds a time point from local calendar fields, the reverse of LocalTime, so expected names and
// times hold in whatever time zone the tests run.
system_clock::time_point Local(int year, int month, int day, int hour = 12, int minute = 0,
                               int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out itself whether daylight saving time applies on that
  // date.
  t.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&t));
}

// Reads the file back as low byte, high byte pairs. A missing file gives an empty string, and an
// odd last byte is ignored.
std::u16string ReadUtf16(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the other
    // half of the unit.
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return units;
}

const std::u16string kKey = u"Software\\Tirsek Corporation\\BrisalNLE";

class LoggingTest : public ::testing::Test {
 protected:
  // 09:05:03 on 7 March 2011 is the source of every "[09:05:03]" and "03_07_2011" expected below.
  LoggingTest() : clock_(Local(2011, 3, 7, 9, 5, 3)) {}

  std::unique_ptr<SharedSystem> StartSystem() {
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir_.path(), clock_);
    env.program_base_name = u"Host";
    // A fixed amount, which the log shows as "1234 M".
    env.free_physical_memory = [] { return std::uint64_t{1234567890}; };
    auto system = std::make_unique<SharedSystem>(std::move(env));
    system->Start();
    return system;
  }
  void Seed(std::u16string_view sub, std::u16string_view name, const RegistryValue& value) {
    RegistryStore store(dir_.path() / "registry");
    // An empty sub writes the value to the main key itself, otherwise to the subkey of that name.
    store.SetValue(1, kKey + (sub.empty() ? u"" : u"\\" + std::u16string(sub)), name, value);
  }
  fs::path LogFile(std::u16string_view date) const {
    return dir_.path() / "Log Files" /
           PathFromUtf16(u"ActivityLog_Host_" + std::u16string(date) + u".txt");
  }

  TempFolder dir_;
  platform::ManualClock clock_;
};

constexpr char16_t kOpening[] = u"\r\n\r\n[09:05:03] [1234 M] [New Launch]\r\n\r\n\r\n";

TEST_F(LoggingTest, LinesGoToTheDaysFileByTheirCategory) {
  Seed(u"Pelmar", u"Password", RegistryValue::String(u"hunter2"));
  Seed(u"LogOptions", u"Internal", RegistryValue::Dword(1));
  auto s = StartSystem();
  s->LogMessage(u"message");
  s->LogError(u"error");
  s->LogByCategory(u"category 6 is off", 6);
  s->LogByCategory(u"category 3 is on", 3);
  // Neither this category nor the switched-off category 6 may leave a line.
  s->LogByCategory(u"no such category", 38);
  s->LogInternal(u"lost", 19);
  s->LogInternal(u"item 26 is out of range", 26);
  // An empty message leaves no line, not even an empty pair of brackets.
  s->LogMessage(u"");
  // 61 seconds on from 09:05:03 is 09:06:04, the time of the last two expected lines.
  clock_.AdvanceMs(61000);
  s->LogInternal(u"7", 19);
  // Item 0 has no name, so the text stands without a "name: " in front.
  s->LogInternal(u"plain", 0);
  const std::u16string expected = std::u16string(kOpening) +
                                  u"[09:05:03] [1234 M] [message]\r\n"
                                  u"[09:05:03] [1234 M] [error]\r\n"
                                  u"[09:05:03] [1234 M] [category 3 is on]\r\n"
                                  u"[09:05:03] [1234 M] [UnknownErrors: lost]\r\n"
                                  u"[09:06:04] [1234 M] [UnknownErrors: 7]\r\n"
                                  u"[09:06:04] [1234 M] [plain]\r\n";
  EXPECT_EQ(ToUtf8(ReadUtf16(LogFile(u"03_07_2011"))), ToUtf8(expected));
  EXPECT_EQ(s->activity_log().path(), LogFile(u"03_07_2011"));
  // The password seeded at the start must not reach the log.
  EXPECT_EQ(ReadUtf16(LogFile(u"03_07_2011")).find(u"hunter2"), std::u16string::npos);

  char16_t name[8];
  s->GetStatusItemName(9, name, 8);
  // Eight units hold seven characters and the terminator, so the longer name is cut.
  EXPECT_EQ(ToUtf8(name), "MediaSt");
  s->GetStatusItemName(26, name, 8);
  // An item number out of range gives an empty string.
  EXPECT_EQ(name[0], 0);
  s->GetStatusItemName(19, name, 0);
  EXPECT_EQ(name[0], 0);

  EXPECT_TRUE(s->IsLogCategoryOn(1));
  EXPECT_FALSE(s->IsLogCategoryOn(0));
  EXPECT_FALSE(s->IsLogCategoryOn(38));
  EXPECT_FALSE(s->IsLogCategoryToMonitor(1));

  // After shutdown the file is closed and nothing more is written.
  s->Shutdown();
  s->LogMessage(u"after shutdown");
  EXPECT_EQ(ReadUtf16(LogFile(u"03_07_2011")).find(u"after shutdown"), std::u16string::npos);
  // Shutdown takes the allocator away, yet the system still reports itself available.
  EXPECT_EQ(s->GetOwnAllocator(), nullptr);
  EXPECT_TRUE(s->IsAvailable());
}

TEST_F(LoggingTest, NoFileWithoutTheMasterSwitchOrWithTheLogFileDisabled) {
  // Each setting is tried alone in a folder of its own, so either one must be enough to stop the
  // file.
  for (const auto& [sub, name] :
       {std::pair<std::u16string_view, std::u16string_view>{u"LogOptions", u"Base"},
        {u"Diagnosis", u"DisableLogFile"}}) {
    TempFolder dir;
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir.path(), clock_);
    {
      RegistryStore store(env.registry_folder);
      store.SetValue(1, kKey + u"\\" + std::u16string(sub), name,
                     RegistryValue::Dword(name == u"Base" ? 2 : 1));
    }
    SharedSystem s(env);
    s.Start();
    s.LogMessage(u"message");
    s.LogError(u"error");
    EXPECT_FALSE(s.activity_log().is_open());
    // Not even the folder may appear: OpenLocked asks whether the log is enabled before it creates
    // anything.
    EXPECT_FALSE(fs::exists(dir.path() / "Log Files")) << ToUtf8(name);
  }
}

TEST_F(LoggingTest, CountersLogOnlyWithTheInternalCategoryOn) {
  {
    // This system is destroyed at the end of the block, so the setting seeded next is there when
    // the second one starts.
    auto s = StartSystem();
    s->CountUnknownError();
    s->UpdateIpcMemoryUsage(1500000, false);
  }
  Seed(u"LogOptions", u"Internal", RegistryValue::Dword(1));
  auto s = StartSystem();
  s->CountUnknownError();
  s->CountUnknownError();
  s->CountLowMemoryError();
  s->UpdateIpcMemoryUsage(1500000, false);
  s->UpdateIpcMemoryUsage(4000000, true);
  const std::u16string log = ReadUtf16(LogFile(u"03_07_2011"));
  // Both launches append to the same day's file, so the search from the end finds the second one.
  const std::u16string lines = log.substr(log.rfind(u"[New Launch]"));
  // The usage is a running total shown in whole megabytes, cut toward zero: -1500000 gives -1, and
  // adding 4000000 makes 2500000, shown as 2.
  EXPECT_EQ(ToUtf8(lines), ToUtf8(u"[New Launch]\r\n\r\n\r\n"
                                  u"[09:05:03] [1234 M] [UnknownErrors: 1]\r\n"
                                  u"[09:05:03] [1234 M] [UnknownErrors: 2]\r\n"
                                  u"[09:05:03] [1234 M] [LowMemoryErrors: 1]\r\n"
                                  u"[09:05:03] [1234 M] [IPCMemoryUsage: -1 MB]\r\n"
                                  u"[09:05:03] [1234 M] [IPCMemoryUsage: 2 MB]\r\n"));
}

// With product option 1 at 7 the library's message boxes are logged in category 3
// RuvikMessageBox, by that category's mode, and answer Cancel without being shown.
TEST_F(LoggingTest, MessageBoxesOfProductSevenAreLoggedAndAnswerCancel) {
  const char16_t kText[] = u"Unable to create file - /data/report.txt";
  // Returns the text from the latest launch on, since the second system below adds to the same
  // file.
  const auto lines_since_launch = [this] {
    const std::u16string log = ReadUtf16(LogFile(u"03_07_2011"));
    return ToUtf8(log.substr(log.rfind(u"[New Launch]")));
  };
  {
    auto s = StartSystem();
    s->SetProductOption(1, 7);
    EXPECT_EQ(s->ShowMessageBox(kText, nullptr), kMessageBoxCancel);
    s->SetProductOption(1, 6);
    // With the option at 6 the box isn't answered with Cancel, and the single line expected next
    // shows that it isn't logged either.
    EXPECT_NE(s->ShowMessageBox(kText, nullptr), kMessageBoxCancel);
    EXPECT_EQ(lines_since_launch(),
              "[New Launch]\r\n\r\n\r\n"
              "[09:05:03] [1234 M] [Unable to create file - /data/report.txt]\r\n");
  }
  // The category's mode decides, not the master switch alone: off, the box leaves no line.
  Seed(u"LogOptions", u"RuvikMessageBox", RegistryValue::Dword(0));
  auto s = StartSystem();
  s->SetProductOption(1, 7);
  EXPECT_EQ(s->ShowMessageBox(kText, nullptr), kMessageBoxCancel);
  EXPECT_EQ(lines_since_launch(), "[New Launch]\r\n\r\n\r\n");
}

TEST_F(LoggingTest, LongLinesAreCutWithoutSplittingACharacterOrTheLineEnd) {
  auto s = StartSystem();
  // The prefix is 21 units long, so 775 of the 796 units before the line end are left for text.
  const std::u16string prefix = u"[09:05:03] [1234 M] [";
  // 1000 units: the text is cut so that the line with its end holds 799 units.
  s->LogMessage(std::u16string(1000, u'a').c_str());
  s->LogMessage(u"next");
  // A pair whose high half is the last unit that fits: the whole pair goes.
  std::u16string pair_text(796 - prefix.size() - 1, u'b');
  pair_text += u"\xD83D\xDE00 tail";
  s->LogMessage(pair_text.c_str());
  s->LogMessage(u"end");

  // Skips the opening text; the 1 taken off is the array's terminating null.
  const std::u16string log = ReadUtf16(LogFile(u"03_07_2011")).substr(std::size(kOpening) - 1);
  const std::u16string first = prefix + std::u16string(796 - prefix.size(), u'a') + u"]\r\n";
  EXPECT_EQ(first.size(), 799u);
  ASSERT_EQ(log.substr(0, first.size()), first);
  std::size_t at = first.size();
  const std::u16string next = prefix + u"next]\r\n";
  ASSERT_EQ(log.substr(at, next.size()), next);
  at += next.size();
  // The 7 units dropped are the pair (2) and " tail" (5). That leaves 795 units, and the line end
  // makes 798, one short of the limit.
  const std::u16string cut = prefix + pair_text.substr(0, pair_text.size() - 7) + u"]\r\n";
  EXPECT_EQ(cut.size(), 798u);
  EXPECT_EQ(log.substr(at), cut + prefix + u"end]\r\n");
}

TEST_F(LoggingTest, ALineAfterMidnightOpensTheNextDaysFile) {
  // Set before the start, so that the log opens with 7 March as its day.
  clock_.SetWallClock(Local(2011, 3, 7, 23, 59, 58));
  auto s = StartSystem();
  s->LogMessage(u"before");
  // Three seconds on from 23:59:58 is 00:00:01 on 8 March, so the next line finds the date
  // changed.
  clock_.AdvanceMs(3000);
  s->LogMessage(u"after");
  const std::u16string old_day = ReadUtf16(LogFile(u"03_07_2011"));
  const std::u16string new_day = ReadUtf16(LogFile(u"03_08_2011"));
  EXPECT_NE(old_day.find(u"[23:59:58] [1234 M] [before]\r\n"), std::u16string::npos);
  EXPECT_EQ(old_day.find(u"after"), std::u16string::npos);
  // The new file begins with "New Launch" although the program went on running, because OpenLocked
  // writes that line into each file it opens.
  EXPECT_EQ(ToUtf8(new_day), ToUtf8(u"\r\n\r\n[00:00:01] [1234 M] [New Launch]\r\n\r\n\r\n"
                                    u"[00:00:01] [1234 M] [after]\r\n"));
}

TEST(ActivityLogPruneTest, OldFilesGoByCalendarMonth) {
  struct Case {
    const char* name;
    system_clock::time_point written;
    bool kept;
  };
  const system_clock::time_point today = Local(2026, 3, 10, 8);
  // The times of day show that only calendar fields count: feb10 was written at 23:59, later in
  // the day than today's 08:00, and still goes, while feb11 stays although written just after
  // midnight. old.log stays despite its age because of its extension.
  const Case cases[] = {
      {"feb09.txt", Local(2026, 2, 9, 23, 59), false},
      {"feb10.txt", Local(2026, 2, 10, 23, 59), false},
      {"feb11.txt", Local(2026, 2, 11, 0, 1), true},
      {"feb28.txt", Local(2026, 2, 28), true},
      {"jan31.txt", Local(2026, 1, 31), false},
      {"dec.txt", Local(2025, 12, 31), false},
      {"mar01.txt", Local(2026, 3, 1), true},
      {"mar10.txt", Local(2026, 3, 10, 7), true},
      {"old.log", Local(2020, 1, 1), true},
      {"JAN.TXT", Local(2026, 1, 2), false},  // the pattern matches in any letter case
      {"Feb01.Txt", Local(2026, 2, 1), false},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const fs::path p = dir.path() / c.name;
    std::ofstream(p) << "x";
    // Prune judges by the last write time and not by the name, so each file is given its date
    // here.
    fs::last_write_time(p, std::chrono::file_clock::from_sys(c.written));
  }
  ActivityLog::Prune(dir.path(), LocalTime(today));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), c.kept) << c.name;

  // In January the whole of December goes, whatever the day.
  const fs::path dec = dir.path() / "dec20.txt";
  std::ofstream(dec) << "x";
  fs::last_write_time(dec, std::chrono::file_clock::from_sys(Local(2025, 12, 20)));
  ActivityLog::Prune(dir.path(), LocalTime(Local(2026, 1, 5)));
  EXPECT_FALSE(fs::exists(dec));
}

TEST(ActivityLogNameTest, NameCarriesProgramAndDate) {
  EXPECT_EQ(ToUtf8(ActivityLog::FileName(u"Host", LocalTime(Local(2011, 3, 7)))),
            "ActivityLog_Host_03_07_2011.txt");
  std::tm date{};
  // A year before 1900 makes tm_year negative: -901 stands for 999, which must be padded to
  // "0999".
  date.tm_year = 999 - 1900;
  date.tm_mon = 11;
  date.tm_mday = 31;
  EXPECT_EQ(ToUtf8(ActivityLog::FileName(u"x", date)), "ActivityLog_x_12_31_0999.txt");
}

}  // namespace
}  // namespace rirade
