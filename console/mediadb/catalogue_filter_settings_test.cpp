#include "console/mediadb/catalogue_filter_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/foundation/settings_store.h"
#include "platform/ini_qt.h"

namespace mediadb {
namespace {

TEST(CatalogueFilterSettings, OffersTheColumnsInCodeOrder) {
  EXPECT_EQ(FilterColumnTexts(false).size(), 11);
  EXPECT_EQ(FilterColumnTexts(false)[8], QStringLiteral("Agency"));
  EXPECT_EQ(FilterColumnTexts(true)[8], QStringLiteral("Folder"));
  EXPECT_EQ(FilterColumnTexts(true)[7], QStringLiteral("ID Type"));
}

TEST(CatalogueFilterSettings, StatusAndIdTypeAreRefusedOnAnyTab) {
  FilterSettingsForm form;
  EXPECT_FALSE(UsesUnsupportedColumn(form));
  form.columns[8][8] = 7;  // a tab nobody looked at, with no pattern
  EXPECT_TRUE(UsesUnsupportedColumn(form));
  form.columns[8][8] = 8;
  form.columns[3][1] = 5;
  EXPECT_TRUE(UsesUnsupportedColumn(form));
}

TEST(CatalogueFilterSettings, SavedFiltersRoundTripInBothModes) {
  for (bool unicode : {false, true}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cadmere.INI"));
    foundation::SettingsStore settings;
    foundation::LoadSettings(settings, path);  // every default
    EXPECT_EQ(settings.MediaFilter[3].Name, QStringLiteral("Filter 3"));
    settings.UnicodeMode = unicode;

    FilterSettingsForm form = FilterSettingsFormFrom(settings.MediaFilter);
    form.names[1] = QStringLiteral("  Evening  ");
    form.names[2] = QStringLiteral("   ");
    form.columns[1][1] = 8;
    form.patterns[1][1] = QStringLiteral(" NEWS ");
    form.columns[1][2] = -1;
    form.patterns[1][2] = QStringLiteral("A*");
    form.names[4] = QStringLiteral("Caf\u00E9 \u65B0\u805E");
    QString error;
    ASSERT_TRUE(ApplyFilterSettings(form, settings, path, &error)) << error.toStdString();

    foundation::SettingsStore read;
    foundation::LoadSettings(read, path);
    EXPECT_EQ(read.MediaFilter[1].Name, QStringLiteral("Evening")) << unicode;
    EXPECT_TRUE(read.MediaFilter[2].Name.isEmpty()) << unicode;
    EXPECT_EQ(read.MediaFilter[1].Column[1], 8);
    EXPECT_EQ(read.MediaFilter[1].Text[1], QStringLiteral("NEWS"));
    EXPECT_EQ(read.MediaFilter[1].Column[2], -1);
    EXPECT_EQ(read.MediaFilter[3].Name, QStringLiteral("Filter 3"));
    if (unicode) {
      EXPECT_EQ(read.MediaFilter[4].Name, QStringLiteral("Caf\u00E9 \u65B0\u805E"));
    }

    const QString stored = platform::ReadIniValue(path, QStringLiteral("DodeZizu_Filters"),
                                                  QStringLiteral("Filter_1_1"), QString());
    EXPECT_EQ(stored, unicode ? QStringLiteral("78-0-69-0-87-0-83-0") : QStringLiteral("NEWS"));
    EXPECT_EQ(platform::ReadIniValue(path, QStringLiteral("DodeZizu_Filters"),
                                     QStringLiteral("Column_1_2"), QString()),
              QStringLiteral("-1"));
  }
}

}  // namespace
}  // namespace mediadb
