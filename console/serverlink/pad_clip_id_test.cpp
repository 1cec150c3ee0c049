#include "console/serverlink/pad_clip_id.h"

#include <gtest/gtest.h>

namespace serverlink {
namespace {

TEST(PadClipId, FillsTheEightCharacterField) {
  const QString nul(QChar(u'\0'));
  struct Case {
    QString id;
    QString field;
  };
  const Case cases[] = {
      {"AB", "AB" + nul.repeated(6)},
      {"", nul.repeated(8)},
      {"ABCDEFGH", "ABCDEFGH"},
      {"  ABCDEFGHIJ", "ABCDEFGH"},
      {"ABCDEFGH   ", "ABCDEFGH"},
      {"AB" + QString(30, u' '), "AB" + nul.repeated(6)},      // a 32-character row ID
      {"  AB" + QString(30, u' '), "  AB" + nul.repeated(4)},  // leading blanks kept when it fits
      {"ABCDEFGHIJKL", "ABCDEFGH"},
  };
  for (const Case& c : cases) EXPECT_EQ(PadClipId(c.id), c.field) << c.id.toStdString();
}

}  // namespace
}  // namespace serverlink
