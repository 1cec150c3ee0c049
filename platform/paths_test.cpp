/*
 * Checks how the data root is chosen and how paths map into it, using temporary folders so that
 * the case lookup runs against a real file system.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace platform {
namespace {

TEST(DataRootTest, ChosenByArgumentThenEnvironmentThenProgramFolder) {
  EXPECT_EQ(DataRoot::FromArguments({"Vortan", "--data", "/srv/a"}, "/srv/env", "/opt/v").root(),
            "/srv/a");
  EXPECT_EQ(DataRoot::FromArguments({"Vortan", "--data=/srv/b"}, "/srv/env", "/opt/v").root(),
            "/srv/b");
  EXPECT_EQ(DataRoot::FromArguments({"Vortan"}, "/srv/env", "/opt/v").root(), "/srv/env");
  EXPECT_EQ(DataRoot::FromArguments({"Vortan"}, "", "/opt/v").root(), "/opt/v");
}

TEST(DataRootTest, MapsWindowsPathsIntoTheRoot) {
  QTemporaryDir dir;
  DataRoot root(dir.path());
  // Expected paths build on the root as DataRoot cleaned it, which may be spelled differently from
  // dir.path().
  const QString r = root.root();
  struct {
    const char* in;
    QString out;
  } cases[] = {
      {"C:\\PlayLists", r + "/PlayLists"},
      {"\\ICONS\\", r + "/ICONS/"},
      {"\\Arkivo.bin", r + "/Arkivo.bin"},
      {"Cadmere.INI", r + "/Cadmere.INI"},
      {"D:\\a\\..\\..\\..\\etc\\passwd", r + "/etc/passwd"},  // never climbs out
      {"/tmp/chosen.plf", "/tmp/chosen.plf"},                 // a native path stays
  };
  for (const auto& c : cases) EXPECT_EQ(root.Map(c.in), c.out) << c.in;
}

TEST(DataRootTest, OneFolderWhateverTheCaseOfItsName) {
  QTemporaryDir dir;
  DataRoot root(dir.path());
  ASSERT_TRUE(root.MakeFolder("\\Picons\\"));
  // The existing folder gives its own spelling, while the missing file keeps the one asked for.
  EXPECT_EQ(root.Map("\\PICONS\\X-A.BMP"), root.root() + "/Picons/X-A.BMP");
  // A single entry shows that mapping the other spelling created no second folder.
  EXPECT_EQ(QDir(root.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{"Picons"});
}

}  // namespace
}  // namespace platform
