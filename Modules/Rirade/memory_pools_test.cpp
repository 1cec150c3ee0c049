#include "Modules/Rirade/memory_pools.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Rirade/utf16.h"
#include "platform/clock.h"

namespace rirade {
namespace {

// A manager whose messages are kept for the test.
struct Manager {
  std::vector<std::u16string> messages;
  platform::ManualClock clock;
  std::unique_ptr<CustomMemoryManager> pools = CustomMemoryManager::Create(
      [this](std::u16string_view text) { messages.emplace_back(text); }, &clock);
};

// Whether the page of an address is mapped in the process.
bool Mapped(const void* at) {
  const auto page = reinterpret_cast<std::uintptr_t>(at) / PageSize() * PageSize();
  unsigned char resident = 0;
  return ::mincore(reinterpret_cast<void*>(page), PageSize(), &resident) == 0;
}

TEST(MemoryPoolsTest, SizeClassesAndTheHugeRule) {
  const std::pair<std::uint32_t, std::uint32_t> classes[] = {
      {0, 32},    {16, 32},     {17, 64},     {48, 64},     {49, 128},    {240, 256},
      {496, 512}, {1008, 1024}, {1009, 2048}, {4080, 4096}, {4081, 5120}, {5104, 5120}};
  for (auto [size, slot] : classes) EXPECT_EQ(SizeClassOf(size), slot) << size;

  const std::pair<std::uint32_t, bool> huge[] = {
      {49151, false},  {49152, true},   {65535, true},   {65536, true},   {65537, false},
      {106495, false}, {106496, true},  {131072, true},  {131073, false}, {163840, true},
      {196608, true},  {196609, false}, {262143, false}, {262144, true},  {1u << 30, true}};
  for (auto [size, is_huge] : huge) EXPECT_EQ(IsHugeSize(size), is_huge) << size;
}

// Every request the fixed pools serve takes a slot of its size class, alone in a pool of it.
TEST(MemoryPoolsTest, EverySmallSizeTakesASlotOfItsClass) {
  Manager m;
  PoolStatistics s;
  for (std::uint32_t size = 0; size <= kLargestFixedRequest; ++size) {
    void* block = m.pools->Alloc(size, false);
    ASSERT_NE(block, nullptr) << size;
    m.pools->GetStatistics(&s);
    ASSERT_EQ(s.fixed.size(), 1u) << size;
    ASSERT_EQ(s.fixed[0].granule, SizeClassOf(size)) << size;
    ASSERT_EQ(s.fixed[0].used_bytes, size);
    std::uint32_t released = 0;
    ASSERT_TRUE(m.pools->Release(block, &released));
    ASSERT_EQ(released, size);
  }
  EXPECT_TRUE(m.messages.empty());
}

TEST(MemoryPoolsTest, RequestsGoToTheirPoolKinds) {
  Manager m;
  struct Case {
    std::uint32_t size;
    bool force_huge;
    std::uint32_t kind;     // summary record that holds the block
    std::uint32_t granule;  // of the fixed pool, 0 otherwise
    std::uint32_t units;    // of the variable pool
  };
  const Case cases[] = {{16, false, 0, 32, 0},     {17, false, 0, 64, 0},
                        {4080, false, 0, 4096, 0}, {4081, false, 0, 5120, 0},
                        {5104, false, 0, 5120, 0}, {5105, false, 1, 0, 6},
                        {49151, false, 1, 0, 49},  {49152, false, 2, 0, 0},
                        {1, true, 2, 0, 0},        {65537, false, 1, 0, 65}};
  for (const Case& c : cases) {
    void* block = m.pools->Alloc(c.size, c.force_huge);
    ASSERT_NE(block, nullptr) << c.size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    PoolStatistics s;
    m.pools->GetStatistics(&s);
    EXPECT_EQ(s.summary[c.kind].used_bytes, c.size) << c.size;
    if (c.kind == 0) {
      ASSERT_EQ(s.fixed.size(), 1u);
      EXPECT_EQ(s.fixed[0].granule, c.granule);
    } else if (c.kind == 1) {
      ASSERT_EQ(s.variable.size(), 1u);
      EXPECT_EQ(s.variable[0].used_count, c.units);
    } else {
      EXPECT_EQ(s.summary[2].count, 1u);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % PageSize(), 0u);
      // The size of a huge block is the one asked for, not its whole pages.
      std::uint32_t size = 0;
      EXPECT_TRUE(m.pools->QuerySize(block, &size));
      EXPECT_EQ(size, c.size);
      EXPECT_EQ(s.summary[2].total_bytes % PageSize(), 0u);
    }
    std::uint32_t released = 0;
    EXPECT_TRUE(m.pools->Release(block, &released));
    EXPECT_EQ(released, c.size);
    m.pools->GetStatistics(&s);
    EXPECT_TRUE(s.fixed.empty() && s.variable.empty() && s.summary[2].count == 0)
        << "an emptied pool is given back";
  }
  EXPECT_TRUE(m.messages.empty());
}

TEST(MemoryPoolsTest, A2049thBlockMakesASecondPoolAndEmptyPoolsGoBack) {
  Manager m;
  std::vector<void*> blocks;
  for (int i = 0; i < 2049; ++i) blocks.push_back(m.pools->Alloc(16, false));
  PoolStatistics s;
  m.pools->GetStatistics(&s);
  ASSERT_EQ(s.fixed.size(), 2u);
  EXPECT_EQ(s.fixed[0].used_count, 2048u);
  EXPECT_EQ(s.fixed[1].used_count, 1u);
  m.pools->Release(blocks.back(), nullptr);
  m.pools->GetStatistics(&s);
  EXPECT_EQ(s.fixed.size(), 1u);
  // The first pool is full again only until a slot frees; the next block takes that slot.
  m.pools->Release(blocks[100], nullptr);
  void* again = m.pools->Alloc(10, false);
  EXPECT_EQ(again, blocks[100]) << "the hint points at the slot last released";
  m.pools->GetStatistics(&s);
  EXPECT_EQ(s.fixed.size(), 1u);
  blocks[100] = again;
  blocks.pop_back();
  for (void* b : blocks) EXPECT_TRUE(m.pools->Release(b, nullptr));
  m.pools->GetStatistics(&s);
  EXPECT_TRUE(s.fixed.empty());
}

TEST(MemoryPoolsTest, DamagedAndForeignAddressesAreReportedNeverFollowed) {
  Manager m;
  auto* keep = static_cast<std::uint8_t*>(m.pools->Alloc(100, false));  // keeps the pool alive
  auto* block = static_cast<std::uint8_t*>(m.pools->Alloc(100, false));
  auto* medium = static_cast<std::uint8_t*>(m.pools->Alloc(8000, false));
  auto* keep_medium = static_cast<std::uint8_t*>(m.pools->Alloc(8000, false));
  ASSERT_TRUE(keep && block && medium && keep_medium);
  std::uint32_t released = 77;

  // Four bytes into a block starts no block: nothing released.
  EXPECT_FALSE(m.pools->Release(block + 4, &released));
  EXPECT_EQ(m.messages.back(), CustomMemoryManager::kFixedCorruption);
  EXPECT_EQ(released, 77u);
  EXPECT_FALSE(m.pools->Release(medium + 1024, &released));
  EXPECT_EQ(m.messages.back(), CustomMemoryManager::kVariableCorruption);

  // A back guard overwritten: released all the same, reported, false.
  block[100] = 0;
  EXPECT_FALSE(m.pools->Release(block, &released));
  EXPECT_EQ(released, 100u);
  EXPECT_EQ(m.messages.back(), CustomMemoryManager::kFixedCorruption);
  // Released twice: its slot is free, so the second release changes nothing.
  PoolStatistics before;
  m.pools->GetStatistics(&before);
  EXPECT_FALSE(m.pools->Release(block, &released));
  PoolStatistics after;
  m.pools->GetStatistics(&after);
  EXPECT_EQ(after.fixed[0].used_count, before.fixed[0].used_count);
  std::uint32_t size = 0;
  EXPECT_FALSE(m.pools->QuerySize(block, &size));

  medium[-1] = 0;  // the front guard
  EXPECT_FALSE(m.pools->Release(medium, &released));
  EXPECT_EQ(m.messages.back(), CustomMemoryManager::kVariableCorruption);
  EXPECT_FALSE(m.pools->Release(medium, &released)) << "its unit is free now";

  // Addresses no pool handed out: the first byte of a mapping, and a stack address.
  void* mapping = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  int local = 0;
  for (void* foreign : {mapping, static_cast<void*>(&local)}) {
    EXPECT_FALSE(m.pools->Release(foreign, &released));
    EXPECT_EQ(m.messages.back(), CustomMemoryManager::kHugeCorruption);
    EXPECT_FALSE(m.pools->QuerySize(foreign, &size));
  }
  ::munmap(mapping, 4096);

  // A pool that a damaged release empties is given back too.
  keep[-8] = 0;
  EXPECT_FALSE(m.pools->Release(keep, &released));
  PoolStatistics s;
  m.pools->GetStatistics(&s);
  EXPECT_TRUE(s.fixed.empty());
  EXPECT_TRUE(m.pools->Release(keep_medium, &released));
  m.pools->GetStatistics(&s);
  EXPECT_TRUE(s.variable.empty());
}

// The pools against a model of what they hold, under random requests and releases.
TEST(MemoryPoolsTest, RandomLoadAgreesWithTheModel) {
  Manager m;
  std::mt19937 rng(7);
  struct Live {
    std::uint32_t size;
    std::uint8_t fill;
  };
  std::map<std::uintptr_t, Live> live;
  const auto check = [&] {
    // No two blocks overlap; every block keeps its guards and its bytes.
    std::uintptr_t end = 0;
    std::uint64_t used[3] = {};
    for (const auto& [at, b] : live) {
      ASSERT_GE(at - 8, end) << "blocks overlap";
      end = at + b.size + 8;
      const auto* p = reinterpret_cast<const std::uint8_t*>(at);
      std::uint32_t size = 0;
      ASSERT_TRUE(m.pools->QuerySize(p, &size));
      ASSERT_EQ(size, b.size);
      for (std::uint32_t i = 0; i < b.size; i += 97) ASSERT_EQ(p[i], b.fill);
      used[b.size > kLargestFixedRequest ? 1 : 0] += b.size;
    }
    PoolStatistics s;
    m.pools->GetStatistics(&s);
    EXPECT_EQ(s.summary[0].used_bytes, used[0]);
    EXPECT_EQ(s.summary[1].used_bytes, used[1]);
    for (const PoolRecord& p : s.variable) EXPECT_GT(p.used_count, 0u);
    for (const PoolRecord& p : s.fixed) EXPECT_GT(p.used_count, 0u);
  };
  for (int step = 0; step < 6000; ++step) {
    if (live.empty() || rng() % 100 < 55) {
      // Sizes below the huge rule: the fixed classes and the variable pools.
      const std::uint32_t size = rng() % 4 == 0 ? 5105 + rng() % 40000 : rng() % 5105;
      auto* p = static_cast<std::uint8_t*>(m.pools->Alloc(size, false));
      ASSERT_NE(p, nullptr);
      for (std::uint32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << "blocks come zero-filled";
      const auto fill = static_cast<std::uint8_t>(rng());
      std::memset(p, fill, size);
      live[reinterpret_cast<std::uintptr_t>(p)] = {size, fill};
    } else {
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      std::uint32_t released = 0;
      ASSERT_TRUE(m.pools->Release(reinterpret_cast<void*>(it->first), &released));
      ASSERT_EQ(released, it->second.size);
      live.erase(it);
    }
    if (step % 500 == 0) check();
  }
  check();
  EXPECT_TRUE(m.messages.empty());
}

// Runs tile the region and no two free runs stand side by side, whatever the order of releases;
// a block takes the hint's run when it fits, else the first free run that does.
TEST(MemoryPoolsTest, VariablePoolRunsTileAndFreeRunsMerge) {
  auto pool = VariableSizePool::Create();
  ASSERT_NE(pool, nullptr);
  std::mt19937 rng(3);
  std::vector<std::pair<void*, std::uint32_t>> live;
  std::uint32_t used_units = 0;
  const auto check = [&] {
    std::uint32_t p = 0, units = 0;
    bool previous_free = false;
    while (p < kVariableUnits) {
      const std::uint32_t w = pool->unit(p).word;
      ASSERT_NE(w & 2, 0u) << "unit " << p << " starts no run";
      const std::uint32_t length = (w >> 2) & 0x3FFF;
      ASSERT_GT(length, 0u);
      const bool free = (w & 1) == 0;
      ASSERT_FALSE(free && previous_free) << "two free runs side by side at " << p;
      if (!free) units += length;
      previous_free = free;
      const std::uint32_t next = p + length;
      if (next < kVariableUnits) {
        ASSERT_EQ(pool->unit(next).word >> 16, length) << "back link";
      }
      p = next;
    }
    ASSERT_EQ(p, kVariableUnits);
    ASSERT_EQ(units, used_units);
    ASSERT_EQ(pool->figures().used_count, used_units);
  };
  for (int step = 0; step < 3000; ++step) {
    if (live.empty() || rng() % 2 == 0) {
      const std::uint32_t size = 5105 + rng() % 60000;
      const std::uint32_t units = (size + 16 + 1023) / 1024;
      const auto fits = [&](std::uint32_t i) {
        const std::uint32_t w = pool->unit(i).word;
        return (w & 3) == 2 && ((w >> 2) & 0x3FFF) >= units;
      };
      std::int64_t expected = -1;
      if (pool->hint() < kVariableUnits && fits(pool->hint())) {
        expected = pool->hint();
      } else {
        for (std::uint32_t p = 0; p < kVariableUnits && expected < 0;
             p += (pool->unit(p).word >> 2) & 0x3FFF) {
          if (fits(p)) expected = p;
        }
      }
      void* block = pool->Alloc(size);
      ASSERT_EQ(block == nullptr, expected < 0) << "step " << step;
      if (block == nullptr) continue;
      ASSERT_EQ(
          (static_cast<std::uint8_t*>(block) - 8 - reinterpret_cast<std::uint8_t*>(pool->begin())) /
              1024,
          expected)
          << "step " << step;
      live.emplace_back(block, units);
      used_units += units;
    } else {
      const std::size_t i = rng() % live.size();
      ASSERT_EQ(pool->Release(live[i].first).answer, PoolAnswer::kIntact);
      used_units -= live[i].second;
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
    check();
  }
  // Three neighbours: releasing the middle one last leaves one free run over all three.
  for (auto& [block, units] : live) pool->Release(block);
  live.clear();
  used_units = 0;
  void* a = pool->Alloc(5000);
  void* b = pool->Alloc(5000);
  void* c = pool->Alloc(5000);
  void* d = pool->Alloc(5000);
  ASSERT_TRUE(a && b && c && d);
  pool->Release(a);
  pool->Release(c);
  used_units = 5 * 2;
  check();
  pool->Release(b);
  used_units = 5;
  check();
  EXPECT_EQ(pool->unit(0).word & 3, 2u) << "a free run";
  EXPECT_EQ((pool->unit(0).word >> 2) & 0x3FFF, 15u);
}

// The slot a fixed pool picks is the first free one from its hint on, then from slot 0, with the
// hint moved by releases only: checked against a plain scan of the slots under random load.
TEST(MemoryPoolsTest, FixedPoolSlotsFollowTheHintRule) {
  for (std::uint32_t slot_size : {32u, 2048u}) {
    auto pool = FixedSizePool::Create(slot_size);
    ASSERT_NE(pool, nullptr);
    const std::uint32_t slots = pool->slot_count();
    std::vector<bool> used(slots, false);
    std::uint32_t hint = 0;
    std::mt19937 rng(slot_size);
    const auto slot_of = [&](void* block) {
      return static_cast<std::uint32_t>(
          (static_cast<std::uint8_t*>(block) - 8 - reinterpret_cast<std::uint8_t*>(pool->begin())) /
          slot_size);
    };
    for (int step = 0; step < 20000; ++step) {
      // Long runs of one kind fill the pool up and empty it, so every word of the bitmap fills.
      const bool fill = (step / 3000) % 2 == 0 ? rng() % 8 != 0 : rng() % 8 == 0;
      if (fill) {
        std::int64_t expected = -1;
        for (std::uint32_t k = 0; k < slots && expected < 0; ++k) {
          const std::uint32_t i = (hint + k) % slots;
          if (!used[i]) expected = i;
        }
        void* block = pool->Alloc(8);
        if (expected < 0) {
          ASSERT_EQ(block, nullptr);
          continue;
        }
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(slot_of(block), expected) << "step " << step << ", hint " << hint;
        used[expected] = true;
      } else {
        const std::uint32_t i = rng() % slots;
        if (!used[i]) continue;
        void* block =
            reinterpret_cast<std::uint8_t*>(pool->begin()) + std::size_t{i} * slot_size + 8;
        ASSERT_EQ(pool->Release(block).answer, PoolAnswer::kIntact);
        used[i] = false;
        hint = i;
      }
      ASSERT_EQ(pool->hint(), hint);
    }
  }
}

// An emptied pool is gone from the lists at once and the next pool of its class starts afresh;
// only its memory serves that pool, for a while, and then goes back.
TEST(MemoryPoolsTest, EmptiedPoolsMemoryServesTheNextPoolForAWhile) {
  Manager m;
  void* x = m.pools->Alloc(64, false);
  void* y = m.pools->Alloc(64, false);
  void* medium = m.pools->Alloc(8000, false);
  void* small = m.pools->Alloc(16, false);
  ASSERT_TRUE(x && y && medium && small);
  m.pools->Release(x, nullptr);
  m.pools->Release(y, nullptr);  // the hint is y's slot now, and the pool empty
  m.pools->Release(medium, nullptr);
  PoolStatistics s;
  m.pools->GetStatistics(&s);
  ASSERT_EQ(s.fixed.size(), 1u);
  EXPECT_EQ(s.fixed[0].granule, 32u);
  EXPECT_TRUE(s.variable.empty());
  EXPECT_TRUE(Mapped(x) && Mapped(medium));

  // The new pool comes after the 32-byte one and takes its first slot, as a new pool does.
  auto* again = static_cast<std::uint8_t*>(m.pools->Alloc(60, false));
  EXPECT_EQ(again, x) << "the kept memory serves, from slot 0";
  for (int i = 0; i < 60; ++i) ASSERT_EQ(again[i], 0);
  m.pools->GetStatistics(&s);
  ASSERT_EQ(s.fixed.size(), 2u);
  EXPECT_EQ(s.fixed[0].granule, 32u);
  EXPECT_EQ(s.fixed[1].granule, 128u);
  EXPECT_EQ(s.fixed[1].used_count, 1u);
  m.pools->Release(again, nullptr);
  m.pools->Release(small, nullptr);

  // A sweep after a second marks what is kept; the next one, a second on, gives it back. Huge
  // blocks are what makes the manager look at its clock here.
  m.clock.AdvanceMs(CustomMemoryManager::kKeepMs);
  m.pools->Release(m.pools->Alloc(1, true), nullptr);
  EXPECT_TRUE(Mapped(x) && Mapped(medium) && Mapped(small));
  m.clock.AdvanceMs(CustomMemoryManager::kKeepMs);
  m.pools->Release(m.pools->Alloc(1, true), nullptr);
  EXPECT_FALSE(Mapped(x));
  EXPECT_FALSE(Mapped(medium));
  EXPECT_FALSE(Mapped(small));
  EXPECT_TRUE(m.messages.empty());

  // Memory that went back is mapped afresh for the next pool; blocks still come zero-filled.
  auto* fresh = static_cast<std::uint8_t*>(m.pools->Alloc(100, false));
  ASSERT_NE(fresh, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(fresh[i], 0);
  std::uint32_t size = 0;
  EXPECT_TRUE(m.pools->QuerySize(fresh, &size));
  EXPECT_EQ(size, 100u);
  EXPECT_TRUE(m.pools->Release(fresh, nullptr));

  // Two pools of a class, the later one emptied first: the earlier one's memory, kept last,
  // serves the next pool, and the later one's the pool after that.
  std::vector<void*> two;
  for (int i = 0; i < 2049; ++i) two.push_back(m.pools->Alloc(16, false));
  ASSERT_TRUE(m.pools->Release(two.back(), nullptr));
  for (int i = 0; i < 2048; ++i) ASSERT_TRUE(m.pools->Release(two[i], nullptr));
  m.pools->GetStatistics(&s);
  EXPECT_TRUE(s.fixed.empty());
  std::vector<void*> again_two;
  for (int i = 0; i < 2049; ++i) again_two.push_back(m.pools->Alloc(16, false));
  EXPECT_EQ(again_two[0], two[0]);
  EXPECT_EQ(again_two[2048], two[2048]);
  for (void* b : again_two) ASSERT_TRUE(m.pools->Release(b, nullptr));

  // A burst of three pools of a class keeps the memory of two; the first to empty goes back.
  std::vector<void*> blocks;
  for (int i = 0; i < 3 * 2048; ++i) blocks.push_back(m.pools->Alloc(16, false));
  for (void* b : blocks) ASSERT_TRUE(m.pools->Release(b, nullptr));
  EXPECT_FALSE(Mapped(blocks[0]));
  EXPECT_TRUE(Mapped(blocks[2048]) && Mapped(blocks[4096]));
  m.pools->GetStatistics(&s);
  EXPECT_TRUE(s.fixed.empty());
}

// A huge block's region serves the next block of its size, zero-filled however the last block
// wrote it: throughout, only at its start, only past its first page. Each case has a size of its
// own, so its first release meets a region fresh from the system and later ones a region that
// served before.
TEST(MemoryPoolsTest, KeptHugeRegionsComeBackZeroFilled) {
  Manager m;
  struct Case {
    std::uint32_t size;
    std::uint32_t from, to;  // the bytes written
  };
  const Case cases[] = {{300000, 0, 300000},     {310000, 0, 16},
                        {320000, 8192, 320000},  {330000, 165000, 165001},
                        {3u << 20, 0, 3u << 20}, {(3u << 20) + 8192, 5000, 3u << 20},
                        {49152, 0, 49152}};
  for (const Case& c : cases) {
    void* first = nullptr;
    for (int round = 0; round < 3; ++round) {
      auto* block = static_cast<std::uint8_t*>(m.pools->Alloc(c.size, false));
      ASSERT_NE(block, nullptr);
      if (round == 0) {
        // Fresh from the system, and not read: a read would map its first page.
        first = block;
      } else {
        EXPECT_EQ(block, first) << "the kept region serves";
        for (std::uint32_t i = 0; i < c.size; i += 61) ASSERT_EQ(block[i], 0) << c.size << " " << i;
        ASSERT_EQ(block[c.size - 1], 0);
      }
      std::uint32_t size = 0;
      EXPECT_TRUE(m.pools->QuerySize(block, &size));
      EXPECT_EQ(size, c.size);
      std::memset(block + c.from, 0xAB, c.to - c.from);
      ASSERT_TRUE(m.pools->Release(block, nullptr));
    }
  }
  PoolStatistics s;
  m.pools->GetStatistics(&s);
  EXPECT_EQ(s.summary[2].count, 0u);
  EXPECT_EQ(s.summary[2].total_bytes, 0u) << "kept regions are not the huge pool's";
  EXPECT_TRUE(m.messages.empty());
}

// Threads of the same and of different size classes, with pools emptying and filling again
// under them: no block is handed out twice, and the totals counted under the different locks
// add up.
TEST(MemoryPoolsTest, ThreadsShareThePoolsAndTheirTotals) {
  Manager m;
  constexpr int kThreads = 6;
  struct Tally {
    std::uint64_t allocations = 0, bytes = 0;
    bool ok = true;
  };
  std::vector<Tally> tallies(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      // Threads 0 and 1 share the 64-byte class, the others have classes of their own and
      // share the variable pools and the huge pool.
      const std::uint32_t sizes[] = {48, 48, 16, 240, 1008, 5104};
      std::vector<std::pair<std::uint8_t*, std::uint32_t>> live;
      Tally& tally = tallies[t];
      const auto fill = static_cast<std::uint8_t>(t + 1);
      for (int step = 0; step < 6000 && tally.ok; ++step) {
        // Grow to a few thousand blocks and shrink to none, so pools empty and come back.
        const bool grow =
            live.empty() || ((step / 1500) % 2 == 0 ? rng() % 4 != 0 : rng() % 4 == 0);
        if (grow) {
          const std::uint32_t r = rng() % 16;
          const std::uint32_t size = r < 12 ? sizes[t] : r < 15 ? 6000 + rng() % 20000 : 65536;
          auto* p = static_cast<std::uint8_t*>(m.pools->Alloc(size, false, t));
          if (p == nullptr) {
            tally.ok = false;
            break;
          }
          tally.allocations += 1;
          tally.bytes += size;
          for (std::uint32_t i = 0; i < size; i += 13) tally.ok &= p[i] == 0;
          std::memset(p, fill, size);
          live.emplace_back(p, size);
        } else {
          const std::size_t i = rng() % live.size();
          auto [p, size] = live[i];
          for (std::uint32_t k = 0; k < size; k += 13) tally.ok &= p[k] == fill;
          std::uint32_t released = 0;
          tally.ok &= m.pools->Release(p, &released, t) && released == size;
          live[i] = live.back();
          live.pop_back();
        }
      }
      for (auto [p, size] : live) tally.ok &= m.pools->Release(p, nullptr, t);
    });
  }
  for (std::thread& thread : threads) thread.join();
  PoolStatistics s;
  DataIdTable totals;
  m.pools->GetStatistics(&s, &totals);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(tallies[t].ok) << "thread " << t;
    EXPECT_EQ(totals[t].allocations, tallies[t].allocations) << t;
    EXPECT_EQ(totals[t].releases, tallies[t].allocations) << t;
    EXPECT_EQ(totals[t].allocated_bytes, tallies[t].bytes) << t;
    EXPECT_EQ(totals[t].released_bytes, tallies[t].bytes) << t;
    EXPECT_EQ(m.pools->Totals(t).allocations, tallies[t].allocations) << t;
  }
  EXPECT_TRUE(s.fixed.empty() && s.variable.empty() && s.summary[2].count == 0);
  EXPECT_TRUE(m.messages.empty());
}

// Many threads on one size class, each taking and giving back one block again and again: no two
// hold the same slot at once, every block comes zero-filled with its guards, the totals of each
// thread's data id are exact, and afterwards the pools are empty and a single thread's addresses
// follow the slot order again.
TEST(MemoryPoolsTest, ThreadsOnOneClassKeepItsRules) {
  Manager m;
  constexpr int kThreads = 8;
  constexpr int kPairs = 20000;
  std::vector<int> ok(kThreads, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto* keep = static_cast<std::uint8_t*>(m.pools->Alloc(48, false, t));
      ok[t] &= keep != nullptr;
      const auto mark = static_cast<std::uint8_t>(0x40 + t);
      for (int i = 0; i < kPairs && ok[t]; ++i) {
        auto* p = static_cast<std::uint8_t*>(m.pools->Alloc(48, false, t));
        if (p == nullptr) {
          ok[t] = 0;
          break;
        }
        for (int k = 0; k < 48; ++k) ok[t] &= p[k] == 0;
        ok[t] &= std::all_of(p - 8, p, [](std::uint8_t b) { return b == 0xCE; });
        ok[t] &= std::all_of(p + 48, p + 56, [](std::uint8_t b) { return b == 0xDE; });
        std::memset(p, mark, 48);
        std::uint32_t size = 0;
        ok[t] &= m.pools->QuerySize(p, &size) && size == 48;
        ok[t] &= std::all_of(p, p + 48, [mark](std::uint8_t b) { return b == mark; });
        std::uint32_t released = 0;
        ok[t] &= m.pools->Release(p, &released, t) && released == 48;
      }
      ok[t] &= m.pools->Release(keep, nullptr, t);
    });
  }
  for (std::thread& thread : threads) thread.join();
  PoolStatistics s;
  DataIdTable totals;
  m.pools->GetStatistics(&s, &totals);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(ok[t]) << "thread " << t;
    EXPECT_EQ(totals[t].allocations, kPairs + 1u) << t;
    EXPECT_EQ(totals[t].releases, kPairs + 1u) << t;
    EXPECT_EQ(totals[t].allocated_bytes, 48u * (kPairs + 1)) << t;
    EXPECT_EQ(totals[t].released_bytes, 48u * (kPairs + 1)) << t;
  }
  EXPECT_TRUE(s.fixed.empty());
  EXPECT_EQ(s.summary[0].count, 0u);
  EXPECT_EQ(s.summary[0].used_bytes, 0u);
  EXPECT_TRUE(m.messages.empty());

  // One thread again: slots 0 to 4; slot 1 and then slot 3 back; the search starts at the last
  // slot given back and runs to the end before it wraps.
  std::uint8_t* b[5];
  for (auto*& p : b) p = static_cast<std::uint8_t*>(m.pools->Alloc(48, false, 0));
  for (int i = 1; i < 5; ++i) ASSERT_EQ(b[i] - b[0], 64 * i);
  ASSERT_TRUE(m.pools->Release(b[1], nullptr, 0));
  ASSERT_TRUE(m.pools->Release(b[3], nullptr, 0));
  const auto slot = [&](void* p) { return (static_cast<std::uint8_t*>(p) - b[0]) / 64; };
  void* again[3];
  for (void*& p : again) p = m.pools->Alloc(48, false, 0);
  EXPECT_EQ(slot(again[0]), 3);
  EXPECT_EQ(slot(again[1]), 5);
  EXPECT_EQ(slot(again[2]), 6);
  m.pools->GetStatistics(&s);
  ASSERT_EQ(s.fixed.size(), 1u);
  EXPECT_EQ(s.fixed[0].used_count, 6u);
  EXPECT_EQ(s.fixed[0].used_bytes, 6u * 48);
}

}  // namespace
}  // namespace rirade
