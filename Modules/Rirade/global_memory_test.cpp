/*
 * Checks the totals of GlobalAllocator, first on its own and then through the allocator objects a
 * SharedSystem creates. The second test compares totals taken before and after each allocator's
 * work, so requests counted earlier under the same id do not matter.
 */
#include "Modules/Rirade/global_memory.h"

#include <gtest/gtest.h>

#include <memory>

#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"

namespace rirade {
namespace {

TEST(GlobalAllocatorTest, CountsEveryRequestUnderItsDataId) {
  GlobalAllocator global(true);
  EXPECT_EQ(global.Alloc(0, 5), nullptr);
  EXPECT_EQ(global.totals(5).allocations, 0u) << "a size of 0 is not counted";

  for (std::int32_t id : {82, 500, 1000, -1}) global.Release(global.Alloc(10, id), id);
  EXPECT_EQ(global.totals(0).allocations, 4u);
  EXPECT_EQ(global.totals(0).allocated_bytes, 40u);
  EXPECT_EQ(global.totals(0).releases, 4u);
  EXPECT_EQ(global.totals(0).released_bytes, 40u);

  std::uint32_t size = 7;
  EXPECT_FALSE(global.QuerySize(nullptr, &size));
  EXPECT_EQ(size, 0u);
  global.Release(nullptr, 5);
  EXPECT_EQ(global.totals(5).releases, 0u);

  GlobalAllocator quiet(false);
  quiet.Release(quiet.Alloc(10, 3), 3);
  EXPECT_EQ(quiet.totals(3).allocations, 0u);
}

TEST(GlobalAllocatorTest, AllocatorObjectsCountUnderTheirStatusItemsId) {
  TempFolder dir;
  platform::ManualClock clock;
  SharedSystem system(SystemEnvironment::UnderFolder(dir.path(), clock));
  system.Start();
  struct Case {
    std::uint32_t item;
    int data_id;
  };
  // Items 9, 3 and 23 have ids of their own. Item 5 has none, gets 82 and is counted under 0.
  for (const Case c : {Case{9, 66}, Case{3, 55}, Case{23, 78}, Case{5, 0}}) {
    CMemoryAllocator* allocator = system.CreateMemoryAllocator(c.item, 3);
    ASSERT_NE(allocator, nullptr);
    const auto before = system.global_allocator().totals(c.data_id);
    EXPECT_EQ(allocator->Alloc(0, 0), nullptr);
    EXPECT_EQ(allocator->Alloc(-5, 0), nullptr);
    void* block = allocator->Alloc(64, 0);
    ASSERT_NE(block, nullptr);
    allocator->Release(block);
    allocator->Destroy();
    const auto after = system.global_allocator().totals(c.data_id);
    // Only the 64-byte request counts; sizes 0 and -5 are turned away before the global allocator
    // sees them.
    EXPECT_EQ(after.allocations - before.allocations, 1u) << c.item;
    EXPECT_EQ(after.allocated_bytes - before.allocated_bytes, 64u) << c.item;
    EXPECT_EQ(after.releases - before.releases, 1u) << c.item;
  }
  EXPECT_EQ(system.CreateMemoryAllocator(9, 4), nullptr);
  void* own = system.GetOwnAllocator()->Alloc(8, 0);
  system.GetOwnAllocator()->Release(own);
  // The system's own allocator counts under 70, the id that status item 13 maps to.
  EXPECT_EQ(system.global_allocator().totals(70).allocations, 1u);
}

}  // namespace
}  // namespace rirade
