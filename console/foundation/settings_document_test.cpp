/*
 * Checks the sectioned document against a plain IniDocument holding the same text, then checks a
 * save and reload through the ANSI code page. The first test applies one list of edits to both
 * documents for each sample file and compares them after every step, in memory only. The second
 * goes through the disk.
 */
#include "console/foundation/settings_document.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/ini.h"

namespace foundation {
namespace {

struct Edit {
  const char* section;
  const char* key;
  const char* value;
};

// The sectioned document must behave exactly like the whole-file profile document it stands
// in for: same values read, same bytes after the same writes.
TEST(SettingsDocumentTest, ReadsAndWritesLikeTheProfileDocument) {
  const char* const files[] = {
      "",
      "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
      "[A]\nx=1\n[B]\ny=2",  // LF endings, last line unended
      "; comment\r\npre=0\r\n[a]\r\nX = \"quoted\" \r\n[ A ]\r\nx=dup\r\n",  // case, duplicates
      "[A]\r\nx=1\r\n   ",                  // blank unended last line
      "[B]\r\n\r\n\r\n[C]\r\nz=3\r\n\r\n",  // blank lines between sections
      "junk line\r\n[]\r\nk=v\r\n",
  };
  // The order matters, as each edit works on the result of those before it: "new" must land in the
  // section that "New" added, and the last edit replaces a value already written.
  const std::vector<Edit> edits = {
      {"A", "x", "new"}, {"a", "added", "1"}, {"B", "y", "line\r\nbreak"},
      {"New", "k", "v"}, {"C", "z", ""},      {"new", "k2", "v2"},
      {"", "k", "w"},    {"A", "x", "again"},
  };
  QTemporaryDir dir;
  for (const char* text : files) {
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    QFile file(path);
    // The samples share one path, so Truncate keeps a longer earlier text from leaving its tail
    // behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    SettingsDocument doc(path);
    platform::IniDocument reference{std::string(text)};
    EXPECT_EQ(doc.Serialize(), reference.Serialize()) << text;
    for (const Edit& e : edits) {
      // Read before the write, so it sees the file's own value, an earlier edit or the default.
      EXPECT_EQ(doc.Read(QString::fromLatin1(e.section), QString::fromLatin1(e.key),
                         QStringLiteral("dflt ")),
                QString::fromStdString(reference.Read(e.section, e.key, "dflt ")))
          << text << " " << e.section << "/" << e.key;
      doc.Write(QString::fromLatin1(e.section), QString::fromLatin1(e.key),
                QString::fromLatin1(e.value));
      reference.Write(e.section, e.key, e.value);
      // An assertion, because after a first difference the later edits would start from unequal
      // documents.
      ASSERT_EQ(doc.Serialize(), reference.Serialize()) << text << " after " << e.key;
    }
  }
}

TEST(SettingsDocumentTest, NamesAndValuesPassThroughTheAnsiCodePage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.ini"));
  // The file doesn't exist yet, so the document starts empty and uses CR LF.
  SettingsDocument doc(path);
  doc.Write(QStringLiteral("Zumar_Settings"), QStringLiteral("Title"), QStringLiteral("Café €"));
  ASSERT_TRUE(doc.Save());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Both é and € must be single bytes, and no blank line goes before the first section.
  EXPECT_EQ(file.readAll(), QByteArray("[Zumar_Settings]\r\nTitle=Caf\xE9 \x80\r\n"));
  EXPECT_EQ(SettingsDocument(path).Read(QStringLiteral("zumar_settings"), QStringLiteral("TITLE"),
                                        QString()),
            QStringLiteral("Café €"));
}

}  // namespace
}  // namespace foundation
