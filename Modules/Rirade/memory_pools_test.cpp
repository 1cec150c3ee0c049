#include "Modules/Rirade/memory_pools.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

// A manager whose messages are kept for the test.
struct Manager {
  std::vector<std::u16string> messages;
  std::unique_ptr<CustomMemoryManager> pools = CustomMemoryManager::Create(
      [this](std::u16string_view text) { messages.emplace_back(text); });
};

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

// Runs tile the region and no two free runs stand side by side, whatever the order of releases.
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
      void* block = pool->Alloc(size);
      if (block == nullptr) continue;
      const std::uint32_t units = (size + 16 + 1023) / 1024;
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

}  // namespace
}  // namespace rirade
