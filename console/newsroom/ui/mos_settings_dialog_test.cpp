/*
 * Drives the dialog through its widgets, found by object name, and checks what reaches the store
 * and the settings file. The dialog is not shown, so the outcome is read from result() after a
 * simulated click.
 */
#include "console/newsroom/ui/mos_settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace newsroom {
namespace {

TEST(MosSettingsDialogTest, SaveTakesTrimmedValuesAndWritesTheFile) {
  QTemporaryDir dir;
  foundation::SettingsStore settings;
  foundation::LoadSettings(settings, dir.filePath("Cadmere.INI"));
  settings.MosSettings.MosId = QStringLiteral("OLD");
  MosSettingsDialog dialog(settings);
  EXPECT_EQ(dialog.windowTitle(), "MOS Settings");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("txtMosID")->text(), "OLD");
  // The test sets no port: this is the value that stands after loading from a new, empty
  // directory.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("txtNmgPort")->text(), "10591");

  dialog.findChild<QCheckBox*>("chkEnable")->setChecked(true);
  dialog.findChild<QLineEdit*>("txtMosID")->setText(QStringLiteral("  CONSOLE "));
  dialog.findChild<QLineEdit*>("txtNmgIP")->setText(QStringLiteral(" 10.0.0.9"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(settings.MosSettings.Enable);
  EXPECT_EQ(settings.MosSettings.MosId, "CONSOLE");

  // A second store reads the same path, which proves that the values were written and not just
  // held in memory. "  CONSOLE " has to come back without its blanks.
  foundation::SettingsStore reread;
  foundation::LoadSettings(reread, dir.filePath("Cadmere.INI"));
  EXPECT_EQ(reread.MosSettings.MosId, "CONSOLE");
  EXPECT_EQ(reread.MosSettings.NmgIp, "10.0.0.9");
  EXPECT_TRUE(reread.MosSettings.Enable);
}

TEST(MosSettingsDialogTest, CancelKeepsTheSettings) {
  foundation::SettingsStore settings;
  settings.MosSettings.NcsId = QStringLiteral("NCS");
  MosSettingsDialog dialog(settings);
  // Only the widget changes here; the store would take the text in Save(), which Cancel does not
  // call.
  dialog.findChild<QLineEdit*>("txtNcsID")->setText(QStringLiteral("OTHER"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(settings.MosSettings.NcsId, "NCS");
}

}  // namespace
}  // namespace newsroom
