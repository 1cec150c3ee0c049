// The fast sub-clip offsets as the settings dialog edits and saves them.

#include "console/windows/fast_sub_clip_settings_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace windows {
namespace {

// Each test gets its own temporary directory, removed with the fixture, and a fresh settings
// store.
class FastSubClipSettingsFormTest : public ::testing::Test {
 protected:
  // The QFile closes when it goes out of scope, so the bytes are written out before LoadSettings
  // opens the returned path.
  QString Write(const QByteArray& ini) {
    const QString path = dir_.filePath(QStringLiteral("Cadmere.INI"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
    return path;
  }

  QTemporaryDir dir_;
  foundation::SettingsStore settings_;
  QString entry_text_;
};

TEST_F(FastSubClipSettingsFormTest, DefaultsEditedAndSavedComeBackFromTheFile) {
  // The file has no sub-clip section, so the values expected below are the defaults.
  const QString path = Write("[General_Settings]\r\n");
  foundation::LoadSettings(settings_, path);
  FastSubClipSettingsForm form(settings_, entry_text_);
  EXPECT_EQ(form.Text(SomBox(2)), "00:00:10;00");
  EXPECT_EQ(form.Text(SomBox(8)), "00:00:40;00");
  EXPECT_EQ(form.Text(EomBox(8)), "00:00:05;00");
  EXPECT_EQ(form.Text(kAltOutBox), "00:00:05;00");

  form.Focused(SomBox(2));
  // Caret 6 is the tens digit of the seconds in "00:00:10;00", so the '3' typed below turns 10
  // seconds into 30.
  EXPECT_EQ(form.KeyPress(SomBox(2), 'x', 6, 0), 6);  // a letter changes nothing
  EXPECT_EQ(form.Text(SomBox(2)), "00:00:10;00");
  form.KeyPress(SomBox(2), '3', 6, 0);
  EXPECT_EQ(form.Text(SomBox(2)), "00:00:30;00");
  form.Focused(kAltInBox);
  form.KeyPress(kAltInBox, '9', 0, 0);  // hour 90 is refused
  EXPECT_EQ(form.Text(kAltInBox), "00:00:05;00");

  ASSERT_TRUE(form.Apply(nullptr));
  // SomBox(2) is box 1, which Slot maps to SubIn[2], saved under Sub_B_In.
  EXPECT_EQ(settings_.FastSubClipSettings.SubIn[2], "00:00:30;00");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  // Sub_A_In and Sub_H_Out were not edited, so finding them shows that untouched defaults are
  // written too.
  for (const char* key : {"Sub_A_In=00:00:05;00", "Sub_B_In=00:00:30;00", "Sub_H_Out=00:00:05;00",
                          "Alt_Goto_In=", "Alt_Goto_Out="}) {
    EXPECT_TRUE(saved.contains(key)) << key;
  }
  // A second store reads the file from scratch, so the comparison covers every offset and not just
  // the keys searched for above.
  foundation::SettingsStore reread;
  foundation::LoadSettings(reread, path);
  EXPECT_EQ(reread.FastSubClipSettings, settings_.FastSubClipSettings);
}

TEST_F(FastSubClipSettingsFormTest, HandEditedValuesAreTrimmedAndShortOnesStartFromZero) {
  foundation::LoadSettings(settings_, Write("[Fast_SubClip]\r\nSub_A_In=  00:00:07;00 \r\n"
                                            "Sub_A_Out=12\r\n"));
  FastSubClipSettingsForm form(settings_, entry_text_);
  // The spaces are already gone before any Apply, so the trimming seen here happens while loading.
  EXPECT_EQ(form.Text(SomBox(1)), "00:00:07;00");
  // Load takes over a short text as it stands; only the first key replaces it.
  EXPECT_EQ(form.Text(EomBox(1)), "12");
  form.Focused(EomBox(1));
  form.KeyPress(EomBox(1), '1', 0, 0);
  // "12" is not a whole time code, so it becomes all zeros and the '1' then lands on the tens
  // digit of the hours.
  EXPECT_EQ(form.Text(EomBox(1)), "10:00:00;00");
}

TEST_F(FastSubClipSettingsFormTest, AFailedWriteKeepsTheOffsetsTheFileHolds) {
  // The directory "missing" does not exist, which makes the later write fail.
  foundation::LoadSettings(settings_, dir_.filePath(QStringLiteral("missing/Cadmere.INI")));
  const foundation::FastSubClipSettings before = settings_.FastSubClipSettings;
  FastSubClipSettingsForm form(settings_, entry_text_);
  form.Focused(SomBox(1));
  // Without this edit the last comparison would hold even if Apply did not put the offsets back.
  form.KeyPress(SomBox(1), '2', 6, 0);
  QString error;
  EXPECT_FALSE(form.Apply(&error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(settings_.FastSubClipSettings, before);
}

}  // namespace
}  // namespace windows
