/*
 * Tests the accounting at two levels. The first tests build a MemoryAccounting directly, run the
 * same steps over all three methods and collect its messages in a vector. The SystemMemoryTest
 * cases start a whole SharedSystem in a temporary folder, with registry values seeded beforehand,
 * and look at the allocators it creates, the totals and the text of its log file. Options are
 * therefore chosen through the registry there, while the direct tests pass them as arguments.
 */
#include "Modules/Rirade/memory_accounting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Rirade/memory_allocators.h"
#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

// Keeps an accounting object together with the messages it reports. The callback holds this
// pointer, so the struct must stay where it was built. messages is declared first so that it is
// destroyed last and is still there if the accounting reports while it goes away.
struct Global {
  std::vector<std::u16string> messages;
  std::unique_ptr<MemoryAccounting> accounting;
  Global(std::uint32_t method, bool on) {
    const auto keep = [this](std::u16string_view text) { messages.emplace_back(text); };
    // Both reports go to one list, so a test can count messages without knowing whether the pools
    // or the allocator sent them.
    accounting = MemoryAccounting::Create(method, on, keep, keep);
  }
};

TEST(MemoryAccountingTest, EveryMethodCountsUnderItsDataId) {
  for (std::uint32_t method : {kMethodCrtHeap, kMethodPrivateHeap, kMethodCustomPools}) {
    SCOPED_TRACE(method);
    Global g(method, true);
    ASSERT_NE(g.accounting, nullptr);
    MemoryAccounting& global = *g.accounting;
    EXPECT_EQ(global.Alloc(0, 5, false), nullptr);
    EXPECT_EQ(global.totals(5).allocations, 0u) << "a size of 0 is not counted";

    // Ids of 82 and more, and negative ones, count under 0.
    for (std::int32_t id : {82, 500, 1000, -1}) {
      void* block = global.Alloc(10, id, false);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
      std::uint32_t size = 0;
      EXPECT_TRUE(global.QuerySize(block, &size));
      EXPECT_EQ(size, 10u);
      global.Release(block, id);
    }
    const DataIdTotals zero = global.totals(0);
    EXPECT_EQ(zero.allocations, 4u);
    EXPECT_EQ(zero.allocated_bytes, 40u);
    EXPECT_EQ(zero.releases, 4u);
    EXPECT_EQ(zero.released_bytes, 40u) << "every method counts the released block's size";

    auto* block = static_cast<std::uint8_t*>(global.Alloc(300, 77, false));
    // A fresh block may be zero by chance, so this can catch a missing fill but not prove that
    // there is one.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(block[i], 0);
    MemoryAccountingSnapshot snapshot;
    PoolStatistics pools;
    global.GetAccountingSnapshot(&snapshot, &pools);
    EXPECT_EQ(snapshot.method, method);
    EXPECT_EQ(snapshot.totals[77].allocated_bytes, 300u);
    // For the two heap methods the statistics are not written, so the 0 comes from the freshly
    // made PoolStatistics.
    EXPECT_EQ(pools.summary[0].used_bytes, method == kMethodCustomPools ? 300u : 0u);
    // The block is released only after the snapshot, because the used bytes must still include its
    // 300.
    global.Release(block, 77);

    std::uint32_t size = 7;
    EXPECT_FALSE(global.QuerySize(nullptr, &size));
    EXPECT_EQ(size, 0u);
    global.Release(nullptr, 5);
    EXPECT_EQ(global.totals(5).releases, 0u);
    EXPECT_TRUE(g.messages.empty());
  }
}

TEST(MemoryAccountingTest, AddressesNotHandedOutAreRefusedAndReported) {
  for (std::uint32_t method : {kMethodCrtHeap, kMethodPrivateHeap, kMethodCustomPools}) {
    SCOPED_TRACE(method);
    Global g(method, true);
    MemoryAccounting& global = *g.accounting;
    void* block = global.Alloc(64, 3, false);
    global.Release(block, 3);
    global.Release(block, 3);  // a second release
    ASSERT_EQ(g.messages.size(), 1u);
    int local = 0;
    std::uint32_t size = 9;
    EXPECT_FALSE(global.QuerySize(&local, &size));
    EXPECT_EQ(size, 0u);
    global.Release(&local, 3);
    // One message each from the second release, the query and the foreign release make 3.
    EXPECT_EQ(g.messages.size(), 3u);
    const std::u16string expected(method == kMethodCustomPools
                                      ? CustomMemoryManager::kHugeCorruption
                                      : MemoryAccounting::kUnknownRelease);
    EXPECT_EQ(g.messages.back(), expected);
    // Refused releases are still counted, with no bytes.
    EXPECT_EQ(global.totals(3).releases, 3u);
    // Three releases were asked for, the good one, the repeated one and the foreign one, but only
    // the first had a size to add. The query counts nowhere.
    EXPECT_EQ(global.totals(3).released_bytes, 64u);
  }
}

TEST(MemoryAccountingTest, AccountingOffCountsNothingAndLeavesTheSnapshot) {
  Global g(kMethodCustomPools, false);
  g.accounting->Release(g.accounting->Alloc(10, 3, false), 3);
  EXPECT_EQ(g.accounting->totals(3).allocations, 0u);
  MemoryAccountingSnapshot snapshot;
  // 9 is no valid method, so finding it unchanged shows that the snapshot was not written.
  snapshot.method = 9;
  g.accounting->GetAccountingSnapshot(&snapshot, nullptr);
  EXPECT_EQ(snapshot.method, 9u);
  // The method is checked before anything else, so the empty reports are never called.
  EXPECT_EQ(MemoryAccounting::Create(3, true, nullptr, nullptr), nullptr);
}

TEST(MemoryAllocatorsTest, UsageLines) {
  struct Case {
    std::int64_t used;
    std::uint32_t allocations, releases;
    const char16_t* line;
  };
  // The amount is rounded to whole millions: 999999 gives 1, while 2500000 gives 2, as rounding a
  // tie to the even number does. The last field is allocations minus releases in 32 unsigned bits,
  // so 1 - 2 shows as 4294967295.
  const Case cases[] = {{0, 0, 0, u"<Used: 0 M> <0, 0, 0>"},
                        {999999, 3, 1, u"<Used: 1 M> <3, 1, 2>"},
                        {2500000, 5, 5, u"<Used: 2 M> <5, 5, 0>"},
                        {-20, 1, 2, u"<Used: 0 M> <1, 2, 4294967295>"}};
  for (const Case& c : cases) EXPECT_EQ(UsageLine(c.used, c.allocations, c.releases), c.line);
}

// Each test makes its system as a local of the test body, so the system is gone before the folder
// and the clock held here.
class SystemMemoryTest : public ::testing::Test {
 protected:
  // `seed` places registry values before the start, as an administrator would.
  std::unique_ptr<SharedSystem> Start(
      std::vector<std::pair<std::u16string, std::uint32_t>> seed = {}) {
    RegistryStore store(dir_.path() / "registry");
    for (const auto& [path, value] : seed) {
      // Splits at the last backslash, so Diagnosis\HeapAllocDisable becomes the key Diagnosis and
      // the value name HeapAllocDisable. A seed path needs at least one backslash.
      const std::size_t cut = path.rfind(u'\\');
      store.SetValue(1, u"Software\\Tirsek Corporation\\BrisalNLE\\" + path.substr(0, cut),
                     path.substr(cut + 1), RegistryValue::Dword(value));
    }
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir_.path(), clock_);
    env.program_base_name = u"Host";
    auto system = std::make_unique<SharedSystem>(std::move(env));
    system->Start();
    return system;
  }
  std::string Log() {
    std::filesystem::path file;
    // Keeps the last entry it meets, and the order of a directory listing is not fixed, so this
    // relies on the folder holding a single log file.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Log Files")) {
      file = entry.path();
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string ascii;
    // The log is UTF-16 with the low byte first; taking every second byte leaves plain text as
    // long as the characters are ASCII.
    for (std::size_t i = 0; i < bytes.size(); i += 2) ascii += bytes[i];
    return ascii;
  }
  TempFolder dir_;
  platform::ManualClock clock_;
};

TEST_F(SystemMemoryTest, RoutedAllocatorsCountUnderTheirStatusItemsId) {
  auto system = Start();
  struct Case {
    std::uint32_t item;
    int data_id;
  };
  for (const Case c : {Case{9, 66}, Case{3, 55}, Case{23, 78}, Case{5, 0}}) {
    CMemoryAllocator* allocator = system->CreateMemoryAllocator(c.item, 3);
    ASSERT_NE(allocator, nullptr);
    // Differences are compared because starting the system may already have counted requests under
    // the same id.
    const DataIdTotals before = system->memory_accounting()->totals(c.data_id);
    EXPECT_EQ(allocator->Alloc(0, 0), nullptr);
    EXPECT_EQ(allocator->Alloc(-5, 0), nullptr);
    void* block = allocator->Alloc(64, 0);
    ASSERT_NE(block, nullptr);
    allocator->Release(block);
    allocator->Destroy();
    const DataIdTotals after = system->memory_accounting()->totals(c.data_id);
    EXPECT_EQ(after.allocations - before.allocations, 1u) << c.item;
    EXPECT_EQ(after.allocated_bytes - before.allocated_bytes, 64u) << c.item;
    EXPECT_EQ(after.releases - before.releases, 1u) << c.item;
  }
  // While allocators route to the global allocator, no method is refused.
  CMemoryAllocator* any = system->CreateMemoryAllocator(9, 4);
  // The same call with an unknown method fails once routing is off, as the next test shows with
  // method 7.
  ASSERT_NE(any, nullptr);
  any->Destroy();
  void* own = system->GetOwnAllocator()->Alloc(8, 0);
  system->GetOwnAllocator()->Release(own);
  EXPECT_EQ(system->memory_accounting()->totals(70).allocations, 1u);
  // Each allocator destroyed above has to leave the system's list for this to be 1.
  EXPECT_EQ(system->allocators().size(), 1u) << "the own allocator";
}

TEST_F(SystemMemoryTest, AllocatorsWithHeapsOfTheirOwn) {
  // Route flag off, accounting lines on (category Internal to the file), heaps off for method 1.
  auto system = Start({{u"Diagnosis\\RoutePrivateMemoryToGlobalPool", 0},
                       {u"LogOptions\\Internal", 1},
                       {u"Diagnosis\\HeapAllocDisable", 0}});
  // Confirms that the seeded value arrived; with routing still on, the heap checks below would
  // mean nothing.
  ASSERT_FALSE(system->GetBoolOption(39));
  auto* pages = static_cast<AllocatorObject*>(system->CreateMemoryAllocator(9, 0));
  auto* privately = static_cast<AllocatorObject*>(system->CreateMemoryAllocator(12, 1));
  auto* crt = static_cast<AllocatorObject*>(system->CreateMemoryAllocator(7, 2));
  ASSERT_TRUE(pages && privately && crt);
  // With routing off the method picks the kind of heap: 0 pages, 1 a private heap, 2 the C
  // run-time heap.
  EXPECT_NE(dynamic_cast<PageHeap*>(pages->heap()), nullptr);
  auto* heap = dynamic_cast<PrivateHeap*>(privately->heap());
  ASSERT_NE(heap, nullptr);
  EXPECT_NE(dynamic_cast<CrtHeap*>(crt->heap()), nullptr);
  EXPECT_EQ(system->CreateMemoryAllocator(9, 7), nullptr);

  auto* page_block = static_cast<std::uint8_t*>(pages->Alloc(100, 0));
  ASSERT_NE(page_block, nullptr);
  EXPECT_EQ(page_block[99], 0);
  void* a = privately->Alloc(10, 0);
  void* b = privately->Alloc(20, 0);
  privately->Release(a);
  // One block is still live after the first release, so the heap may not be replaced yet.
  EXPECT_EQ(heap->generation(), 1u);
  privately->Release(b);
  EXPECT_EQ(heap->generation(), 2u) << "its last block leaves a new, empty heap behind";
  int local = 0;
  privately->Release(&local);  // refused, not freed
  pages->Release(page_block);
  crt->Release(crt->Alloc(5, 0));
  // The allocators are destroyed before the log is read, so their work is complete by then.
  pages->Destroy();
  privately->Destroy();
  crt->Destroy();
  // Nothing went through the global allocator; the usage lines went to the activity log.
  EXPECT_EQ(system->memory_accounting()->totals(66).allocations, 0u);
  const std::string log = Log();
  EXPECT_NE(log.find("[MediaStreamerMemory: <Used: 1 M> <1, 0, 1>]"), std::string::npos) << log;
  // The refused release of the local variable does not show in the counts, which stay at two
  // allocations and two releases.
  EXPECT_NE(log.find("[RgbStreamerMemory: <Used: 0 M> <2, 2, 0>]"), std::string::npos);
  // The total covers all three allocators: 1 + 2 + 1 allocations, each one released.
  EXPECT_NE(log.find("[TotalMemory: <Used: 0 M> <4, 4, 0>]"), std::string::npos);
  EXPECT_NE(log.find("Memory allocator: release of a block it did not hand out refused."),
            std::string::npos);
  EXPECT_NE(log.find("Failed to create memory allocator."), std::string::npos);
}

TEST_F(SystemMemoryTest, HeapAllocDisableTurnsAPrivateHeapIntoTheRuntimeHeap) {
  auto system = Start(
      {{u"Diagnosis\\RoutePrivateMemoryToGlobalPool", 0}, {u"Diagnosis\\HeapAllocDisable", 1}});
  auto* allocator = static_cast<AllocatorObject*>(system->CreateMemoryAllocator(12, 1));
  ASSERT_NE(allocator, nullptr);
  // The object reports the method it really uses, 2, and not the 1 it was asked for.
  EXPECT_EQ(allocator->method(), 2u);
  EXPECT_NE(dynamic_cast<CrtHeap*>(allocator->heap()), nullptr);
  allocator->Destroy();
}

TEST_F(SystemMemoryTest, WithoutAGlobalAllocatorTheExportsAnswerNothing) {
  SystemEnvironment env = SystemEnvironment::UnderFolder(dir_.path(), clock_);
  env.program_base_name = u"Host";
  SharedSystem system(std::move(env));
  system.Start();
  void* block = system.GlobalAlloc(32, 77, false);
  ASSERT_NE(block, nullptr);
  system.Shutdown();  // the accounting goes with the library's exit
  // After the shutdown a request gets null and not a block from some other source.
  EXPECT_EQ(system.GlobalAlloc(32, 77, false), nullptr);
  std::uint32_t size = 5;
  EXPECT_FALSE(system.GlobalQuerySize(block, &size));
  EXPECT_EQ(size, 0u);
  // The address is stale by now, so the call must return without reading anything near it.
  system.GlobalRelease(block, 77);  // nothing is released
}

}  // namespace
}  // namespace rirade
