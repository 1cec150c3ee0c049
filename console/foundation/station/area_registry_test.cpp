/*
 * Exercises the registry's window bookkeeping with plain QObjects standing in for windows. Each
 * test registers an opener, opens the form through the registry and compares the returned slot and
 * window with the flags in the shared program tables. Deleting a fake plays the part of closing a
 * window, which has to free its slot. The last test checks the free-slot search directly on flag
 * arrays.
 */
#include "console/foundation/station/area_registry.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>

#include "platform/clock.h"

namespace station {
namespace {

class AreaRegistryTest : public ::testing::Test {
 protected:
  // A fake window per open; the test deletes it to close it.
  void RegisterFakes(const QString& form, int slot_count) {
    // The fake's object name records the slot the opener was handed; the "Tag" property is left
    // for the registry to set.
    registry_.RegisterWindow({form, slot_count, true, [this](int slot) {
                                auto* window = new QObject;
                                window->setObjectName(QString::number(slot));
                                windows_.push_back(window);
                                return window;
                              }});
  }
  void TearDown() override {
    // A window the test has already deleted reads as null through its QPointer, so it is not
    // deleted twice.
    for (const QPointer<QObject>& w : windows_) delete w.data();
  }

  // Declared before the registry, which keeps references to both and so must be destroyed first.
  ProgramTables tables_;
  platform::ManualClock clock_;
  AreaRegistry registry_{tables_, clock_};
  std::vector<QPointer<QObject>> windows_;
};

TEST_F(AreaRegistryTest, MultiInstanceWindowsTakeTheLowestFreeSlot) {
  RegisterFakes(form::kServer, 8);
  for (int i = 1; i <= 5; ++i) {
    const OpenedWindow w = registry_.Open(form::kServer);
    EXPECT_EQ(w.slot, i);
    EXPECT_EQ(w.window->property("Tag").toString(), QString::number(i));
  }
  // A flag in use holds -1, not 1.
  EXPECT_EQ(tables_.ServerWindowOpen[5], -1);
  // Closing window 3 of 5 frees its slot: the next press opens 3, not 6.
  delete windows_[2].data();
  EXPECT_EQ(tables_.ServerWindowOpen[3], 0);
  EXPECT_EQ(registry_.Open(form::kServer).slot, 3);
  for (int i = 6; i <= 8; ++i) EXPECT_EQ(registry_.Open(form::kServer).slot, i);
  // A ninth press with eight open does nothing.
  const OpenedWindow none = registry_.Open(form::kServer);
  EXPECT_EQ(none.window, nullptr);
  // Nine fakes were made: five at first, the reopened 3, then 6 to 8. The refused press never
  // reached the opener.
  EXPECT_EQ(windows_.size(), 9u);
}

TEST_F(AreaRegistryTest, AnOpenerThatTookASlotOpensThatSlot) {
  RegisterFakes(form::kSegment, 8);
  registry_.Open(form::kSegment);
  // A soft key takes the lowest free number itself, then asks for that window.
  tables_.SegmentWindowOpen[2] = -1;
  const OpenedWindow taken = registry_.Open(form::kSegment, 2);
  EXPECT_EQ(taken.slot, 2);
  EXPECT_TRUE(taken.created);
  EXPECT_EQ(registry_.Instance(form::kSegment, 2), taken.window);
  // Slot 1 is open and slot 2 was taken by its flag, so the search gives 3.
  EXPECT_EQ(registry_.Open(form::kSegment).slot, 3);
}

TEST_F(AreaRegistryTest, FastMarkToolsAndRundownWindowsBySlotAndPlaylist) {
  RegisterFakes(form::kFastMark, 4);
  RegisterFakes(form::kRundown, 4);
  registry_.Open(form::kFastMark);
  registry_.Open(form::kFastMark);
  registry_.Open(form::kFastMark);
  delete windows_[1].data();  // tools 1 and 3 stay open
  const OpenedWindow tool = registry_.Open(form::kFastMark);
  EXPECT_EQ(tool.window->property("Tag").toString(), QStringLiteral("2"));

  const OpenedWindow rundown = registry_.Open(form::kRundown, 3);
  EXPECT_EQ(rundown.slot, 3);
  EXPECT_TRUE(rundown.created);
  EXPECT_EQ(tables_.PlaylistWindowOpen[3], -1);
  // An open rundown window is brought up again, not made anew.
  const OpenedWindow again = registry_.Open(form::kRundown, 3);
  EXPECT_EQ(again.window, rundown.window);
  EXPECT_FALSE(again.created);
  // Playlist 5 lies outside the four slots, so no window comes back.
  EXPECT_EQ(registry_.Open(form::kRundown, 5).window, nullptr);
}

TEST_F(AreaRegistryTest, SingleWindowsAndMissingOpeners) {
  EXPECT_FALSE(registry_.HasOpener(form::kRouter));
  EXPECT_EQ(registry_.Open(form::kRouter).window, nullptr);
  RegisterFakes(form::kRouter, 1);
  EXPECT_TRUE(registry_.HasOpener(form::kRouter));
  QObject* first = registry_.Open(form::kRouter).window;
  EXPECT_EQ(registry_.Open(form::kRouter).window, first);
  delete first;
  EXPECT_NE(registry_.Open(form::kRouter).window, nullptr);
  EXPECT_EQ(windows_.size(), 2u);
}

// Element 0 is no slot: in the full array it is clear, yet the answer is 0.
TEST(NextFreeSlotTest, LowestClearFlag) {
  const std::int16_t flags[] = {0, -1, 0, -1, 0};
  EXPECT_EQ(NextFreeSlot(flags, 4), 2);
  const std::int16_t full[] = {0, -1, -1};
  EXPECT_EQ(NextFreeSlot(full, 2), 0);
}

}  // namespace
}  // namespace station
