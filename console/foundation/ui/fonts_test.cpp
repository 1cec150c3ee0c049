#include "console/foundation/ui/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace foundation {
namespace {

TEST(FontsTest, SystemNamesDrawWithTheInstalledStandInsAndKeepTheirNames) {
  InstallFontStandIns();
  for (const FontStandIn& s : FontStandIns()) {
    // scripts/install-deps installs every stand-in.
    ASSERT_TRUE(QFontDatabase::hasFamily(s.installed)) << s.installed.toStdString();
    const QFont font = SystemFont(s.name, 8);
    EXPECT_EQ(font.family(), s.name);
    EXPECT_EQ(QFontInfo(font).family(), s.installed) << s.name.toStdString();
  }
  // The narrow face is narrower than the form font: the rundown labels were laid out for it.
  const QString text = QStringLiteral("Description:");
  EXPECT_LT(QFontMetrics(SystemFont(QStringLiteral("Arial Narrow"), 10)).horizontalAdvance(text),
            QFontMetrics(SystemFont(QStringLiteral("Arial"), 10)).horizontalAdvance(text));
  const QFont bold = SystemFont(QStringLiteral("MS Sans Serif"), 8, true, true);
  EXPECT_TRUE(bold.bold());
  EXPECT_TRUE(bold.italic());
  EXPECT_EQ(bold.pointSizeF(), 8);
}

}  // namespace
}  // namespace foundation
