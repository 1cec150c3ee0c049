#include "Modules/Rirade/memory_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;

std::string Ascii(std::u16string_view text) { return ToUtf8(text); }

// A fixed process: its memory map, its totals and its pools.
struct Snapshot {
  std::string maps =
      "0000000000010000-0000000000110000 r-xp 00000000 08:01 1234 /usr/bin/host\n"
      // a gap of exactly 1,000,000 bytes
      "0000000000204240-0000000000205000 rw-p 00000000 00:00 0 [heap]\n"
      "0000000000205000-0000000000305000 ---p 00000000 00:00 0 \n"
      // a gap of exactly 4,000,000 bytes
      "00000000006d5900-00000000006e5900 ---p 00000000 08:01 99 /usr/lib/guard.so\n"
      "00007ffffffde000-00007ffffffff000 rw-p 00000000 00:00 0 [stack]\n"
      "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]\n";
  MemoryAccountingSnapshot accounting;
  PoolStatistics pools;

  Snapshot() {
    accounting.method = 2;
    accounting.totals[77] = {3000000, 1000000, 12, 4};
    accounting.totals[0] = {1, 0, 1, 0};
    accounting.totals[61] = {1048576, 0, 1, 0};
    accounting.totals[66] = {2097151, 0, 2, 0};
    pools.summary[0] = {0, 2, 65536 + 131072, 300};
    pools.summary[1] = {1, 1, 4194304, 20480};
    pools.summary[2] = {2, 3, 3 * 65536, 3 * 60000};
    pools.fixed = {{0, 65536, 100, 2, 32}, {0, 131072, 200, 3, 64}};
    pools.variable = {{1, 4194304, 20480, 21, 1024}};
  }
  std::u16string Text(bool accounting_on = true) const {
    return MemoryReportText(
        ReadAddressSpace(maps, kLowestApplicationAddress, kHighestApplicationAddress),
        kLowestApplicationAddress, kHighestApplicationAddress, accounting_on, accounting, pools);
  }
};

std::string Golden(const char* name = "memory_report_golden.txt") {
  // The source folder comes from the build, as __FILE__ may be a relative path under a cache.
  std::ifstream in(fs::path(RIRADE_TESTDATA_DIR) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(MemoryReportTest, TextOfAFixedSnapshot) {
  const Snapshot s;
  EXPECT_EQ(Ascii(s.Text()), Golden());
  // Without accounting: the address space and one line end.
  const std::u16string without = s.Text(false);
  EXPECT_EQ(Ascii(without),
            Ascii(AddressSpaceSection(
                ReadAddressSpace(s.maps, kLowestApplicationAddress, kHighestApplicationAddress),
                kLowestApplicationAddress, kHighestApplicationAddress)) +
                "\r\n");
}

// The pools' lines and the totals after a known run of requests through the global allocator:
// pools of several classes made, filled past a pool's edge, emptied and made again (after pools
// of other classes), variable and huge blocks, a damaged guard, a foreign address.
TEST(MemoryReportTest, TextOfAKnownRunOfRequests) {
  const auto quiet = [](std::u16string_view) {};
  std::unique_ptr<MemoryAccounting> global =
      MemoryAccounting::Create(kMethodCustomPools, true, quiet, quiet);
  ASSERT_NE(global, nullptr);
  const auto alloc = [&](std::uint32_t size, std::int32_t id, bool huge = false) {
    auto* p = static_cast<std::uint8_t*>(global->Alloc(size, id, huge));
    EXPECT_NE(p, nullptr) << size;
    return p;
  };
  std::vector<std::uint8_t*> small;
  for (int i = 0; i < 2049; ++i) small.push_back(alloc(16, 5));  // a second 32-byte pool
  std::vector<std::uint8_t*> mid;
  for (int i = 0; i < 10; ++i) mid.push_back(alloc(100, 77));
  std::vector<std::uint8_t*> medium;
  for (int i = 0; i < 22; ++i) medium.push_back(alloc(200000, 46));  // a second variable pool
  std::uint8_t* huge = alloc(300000, 66);
  alloc(1, 0, true);
  alloc(5104, 61);
  std::uint8_t* next_top = alloc(4081, 61);

  global->Release(small.back(), 5);  // the second 32-byte pool empties
  small.pop_back();
  for (std::uint8_t* p : mid) global->Release(p, 77);  // so does the 128-byte one
  alloc(48, 3);
  mid.assign({alloc(100, 77), alloc(60, 77)});  // a 128-byte pool again, after the 64-byte one
  for (int i = 0; i < 20; i += 3) global->Release(medium[i], 46);
  global->Release(medium[20], 46);
  global->Release(medium[21], 46);  // the second variable pool empties
  medium.push_back(alloc(30000, 46));
  small[7][16] = 0;  // a back guard
  global->Release(small[7], 5);
  global->Release(small[7], 5);  // twice
  int local = 0;
  global->Release(&local, 9);
  global->Release(huge, 66);
  global->Release(next_top, 61);

  MemoryAccountingSnapshot snapshot;
  PoolStatistics pools;
  global->GetAccountingSnapshot(&snapshot, &pools);
  EXPECT_EQ(Ascii(AccountingSection(snapshot, pools)), Golden("memory_report_pools_golden.txt"));
}

TEST(MemoryReportTest, TheMapsStatesAndChunks) {
  const Snapshot s;
  const auto regions =
      ReadAddressSpace(s.maps, kLowestApplicationAddress, kHighestApplicationAddress);
  ASSERT_EQ(regions.size(), 9u);
  EXPECT_EQ(regions[0].state, AddressRegion::kCommitted);
  EXPECT_EQ(regions[1].state, AddressRegion::kFree);
  EXPECT_EQ(regions[1].size, 1000000u);
  EXPECT_EQ(regions[3].state, AddressRegion::kReserved) << "anonymous without access";
  EXPECT_EQ(regions[4].size, 4000000u);
  EXPECT_EQ(regions[5].state, AddressRegion::kCommitted) << "a file mapping without access";
  EXPECT_EQ(regions[8].start + regions[8].size, kHighestApplicationAddress);
  const std::string text = Ascii(s.Text());
  EXPECT_NE(text.find("between one meg and four meg: 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("chunks in MB:\r\n[4]  ["), std::string::npos);
}

TEST(MemoryReportTest, DataIdRowsAndTheirOrder) {
  const std::vector<int> order = DataIdsByName();
  const auto position = [&](std::u16string_view name) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (DataIdName(order[i]) == name) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_EQ(position(u"3rdPartyCustom_Data"), 0);
  EXPECT_EQ(position(u"3rdPartyPlugin_Data"), 1);
  EXPECT_LT(position(u"TimeTrackData"), position(u"tle_index"));
  EXPECT_LT(position(u"tle_index"), position(u"TLEvent"));
  EXPECT_LT(position(u"TrimWnd_BufferMemory"), position(u"Unknown"));
  EXPECT_LT(position(u"Unknown"), position(u"VR_BufferMemory:"));

  const std::string text = Ascii(Snapshot().Text());
  // Megabytes of the table: 1 byte and up to two megabytes less one byte show 1.
  EXPECT_NE(text.find("Unknown    <1 MB : 1>  <1 MB : 1, 0 MB : 0>    <1>  <1, 0>\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("VR_BufferMemory:    <1 MB : 1048576>"), std::string::npos);
  EXPECT_NE(text.find("MediaStreamer_BufferMemory    <1 MB : 2097151>"), std::string::npos);
  EXPECT_NE(text.find("Malvic_Data    <1 MB : 2000000>  <2 MB : 3000000, 1 MB : 1000000>    "
                      "<8>  <12, 4>\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("PmdClip_Data    <0 MB : 0>"), std::string::npos);
}

TEST(MemoryReportTest, PoolsThatHoldNothing) {
  MemoryAccountingSnapshot snapshot;
  snapshot.method = 2;
  PoolStatistics pools;
  for (std::uint32_t k = 0; k < 3; ++k) pools.summary[k].kind = k;
  const std::string text = Ascii(AccountingSection(snapshot, pools));
  EXPECT_EQ(text.substr(0, text.find("Data Id")),
            "Global Memory Method: Custom\r\n\r\n"
            "Fix-Size Pools    Total Pools 0;   Total Alloc  0 KB;   Total Used 0 KB;  Wasted: 0 "
            "KB<0.00%>\r\n"
            "Vari-Size Pools    Total Pools 0;   Total Alloc  0 KB;   Total Used 0 KB;  Wasted: 0 "
            "KB<0.00%>\r\n"
            "Huge-size Pool    Total Entries 0;   Total Alloc  0 KB;   Total Used 0 KB;  Wasted: 0 "
            "KB<0.00%>\r\n\r\n"
            "Total Alloc  0 MB;   Total Used 0 MB;  Total Wasted: 0 KB<0.00%>\r\n\r\n\r\n\r\n\r\n");
  snapshot.method = 0;
  EXPECT_EQ(Ascii(AccountingSection(snapshot, pools)).substr(0, 40),
            "Global Memory Method: CRT Heap\r\n\r\nData I");
}

// The window itself is the companion's (its tests open it); here are the calls that cannot open
// one: no companion beside the library, or one without an application object of the toolkit in
// the process. The call returns, no box is shown, and nothing is written.
TEST(MemoryReportTest, NoWindowWhereNoneCanOpen) {
  for (const bool companion : {false, true}) {
    SCOPED_TRACE(companion);
    TempFolder dir;
    platform::ManualClock clock;
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir.path(), clock);
    if (companion) {
      ASSERT_TRUE(fs::exists(env.windows_folder / RIRADE_WINDOWS_LIBRARY)) << env.windows_folder;
    } else {
      env.windows_folder = dir.path();
    }
    SharedSystem system(std::move(env));
    system.Start();
    EXPECT_EQ(system.RunMemoryReport(), kWindowNotOpened);
    system.ShowMemoryReport();
    EXPECT_EQ(system.ShowMessageBox(u"Unable to create file - x", nullptr), kMessageBoxNotShown);
  }
}

}  // namespace
}  // namespace rirade
