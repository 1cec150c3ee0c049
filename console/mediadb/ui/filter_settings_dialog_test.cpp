/*
 * Tests the filter dialog through its public widgets, with settings loaded from a path in a
 * temporary directory. The fixture's Open helper goes through the privilege gate, and the tests
 * then look at the controls, the stored settings, the recorded messages and the refresh count. The
 * dialog uses the fixture's settings and path by reference, so the fixture has to outlive it.
 */
#include "console/mediadb/ui/filter_settings_dialog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/settings_store.h"
#include "console/mediadb/id_dialog_test_support.h"

namespace mediadb {
namespace {

using test_support::IdDialogRig;

class FilterSettingsDialogTest : public ::testing::Test {
 protected:
  FilterSettingsDialogTest() : path_(dir_.filePath(QStringLiteral("Cadmere.INI"))) {
    foundation::LoadSettings(rig_.settings, path_);
    // Filter 1, row 2 gets both a column and a pattern, so loading them in the wrong order would
    // show up as an empty pattern.
    rig_.settings.MediaFilter[1].Column[2] = 9;
    rig_.settings.MediaFilter[1].Text[2] = QStringLiteral("VO");
    rig_.SetLevel(3);
  }
  FilterSettingsDialog* Open() {
    return FilterSettingsDialog::Open(
        rig_.users, rig_.messages,
        {rig_.settings, path_, rig_.dialogs, rig_.clock, [this] { ++refreshed_; }});
  }

  // Must stay declared before path_, whose initializer calls it.
  QTemporaryDir dir_;
  QString path_;
  IdDialogRig rig_;
  int refreshed_ = 0;
};

TEST_F(FilterSettingsDialogTest, OnlyAdministratorsOpenIt) {
  rig_.SetLevel(2);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(rig_.messages.shown.size(), 1u);
}

TEST_F(FilterSettingsDialogTest, LoadsTheFiltersAndAColumnChoiceEmptiesItsPattern) {
  FilterSettingsDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Arkivo Filters"));
  EXPECT_EQ(dialog->SSTab2->count(), 8);
  EXPECT_EQ(dialog->txtName[3]->text(), QStringLiteral("Filter 3"));
  EXPECT_EQ(dialog->cmbCOL[1][2]->currentIndex(), 9);
  EXPECT_EQ(dialog->txtFIL[1][2]->text(), QStringLiteral("VO"));  // loaded after its column
  // Going from 9 to 8 is a real change; setting the same index again would emit no signal and
  // leave the pattern alone.
  dialog->cmbCOL[1][2]->setCurrentIndex(8);
  EXPECT_TRUE(dialog->txtFIL[1][2]->text().isEmpty());
  dialog->close();
}

TEST_F(FilterSettingsDialogTest, StatusOrIdTypeIsRefusedAndNothingIsStored) {
  FilterSettingsDialog* dialog = Open();
  dialog->show();
  // The refused column sits in the last row of filter 7, so the check has to reach beyond the tab
  // on view.
  dialog->cmbCOL[7][8]->setCurrentIndex(7);
  dialog->txtName[1]->setText(QStringLiteral("Changed"));
  QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
  EXPECT_EQ(rig_.dialogs.shown,
            (std::vector<std::string>{
                "Filtering by Status and / or ID Type is currently not supported."}));
  EXPECT_EQ(rig_.settings.MediaFilter[1].Name, QStringLiteral("Filter 1"));
  EXPECT_EQ(refreshed_, 0);
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();
}

TEST_F(FilterSettingsDialogTest, ApplyAndSaveStoresRefreshesAndCloses) {
  FilterSettingsDialog* dialog = Open();
  QPointer<FilterSettingsDialog> alive(dialog);
  dialog->show();
  dialog->txtName[2]->setText(QStringLiteral("  Sport "));
  // The column is chosen first, since choosing it later would clear the pattern.
  dialog->cmbCOL[2][1]->setCurrentIndex(8);
  dialog->txtFIL[2][1]->setText(QStringLiteral(" NEWS "));
  QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
  EXPECT_EQ(refreshed_, 1);
  EXPECT_EQ(rig_.settings.MediaFilter[2].Name, QStringLiteral("Sport"));
  // A fresh store read from the file shows that the trimmed values were saved, not only kept in
  // memory.
  foundation::SettingsStore read;
  foundation::LoadSettings(read, path_);
  EXPECT_EQ(read.MediaFilter[2].Column[1], 8);
  EXPECT_EQ(read.MediaFilter[2].Text[1], QStringLiteral("NEWS"));
  // Deletion after close is deferred, so the event loop has to run before the pointer clears.
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
}

}  // namespace
}  // namespace mediadb
