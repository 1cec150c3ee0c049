/*
 * Pins down the key filters, the time-code editor, the text clean-up and the shortcut names
 * through tables of inputs and expected results. The filters are compared with full lists of
 * accepted characters, and the editor is run both one key at a time and as a whole typed time.
 */
#include "console/foundation/entry_filters.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(KeyFilters, AnsiModeKeepsOnlyTheAcceptedCharacters) {
  // Every key code 0..300 against the accepted sets, so no stray code slips through.
  const QString text_keys = QStringLiteral(" !#$%&'()*+-./0123456789:;<=>?@_") +
                            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QString id_keys = QStringLiteral(" -0123456789_") +
                          QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  for (int key = 0; key <= 300; ++key) {
    // Backspace is tested apart from the lists because they hold printable characters only. Codes
    // above 255 are also tried, to show that the upper bound has no gap.
    const bool text_ok = key == kBackspaceKey || text_keys.contains(QChar(char16_t(key)));
    const bool id_ok = key == kBackspaceKey || id_keys.contains(QChar(char16_t(key)));
    EXPECT_EQ(FilterTextKey(false, key), text_ok ? key : 0) << key;
    EXPECT_EQ(FilterIdKey(false, key), id_ok ? key : 0) << key;
  }
  // The loop above has covered these codes already; naming them keeps the refusals readable should
  // the lists be edited.
  for (int key : {int(','), int('"'), 13, int('|')}) EXPECT_EQ(FilterTextKey(false, key), 0) << key;
  for (int key : {'/', '.', '@'}) EXPECT_EQ(FilterIdKey(false, key), 0) << key;
}

TEST(KeyFilters, UnicodeModeLetsEveryKeyThrough) {
  // Most of these codes are refused by at least one filter in the other mode, such as 13, the
  // double quote (34) and the bar (124), so passing them shows that the mode is looked at first.
  for (int key : {0, 8, 13, 34, 44, 124, 47, 64, 0xE9, 0x4E2D}) {
    EXPECT_EQ(FilterTextKey(true, key), key);
    EXPECT_EQ(FilterIdKey(true, key), key);
  }
}

// One key press with the state before it and the outcome. For a rejected key, new_caret repeats
// the old caret, since a refusal must not move it.
struct EntryCase {
  bool is_pal;
  const char* text;
  int caret;
  int selection;
  int key;
  const char* result;  // nullptr: the key is rejected
  int new_caret;
};

// Rows come in pairs where a limit depends on the standard or on the neighbouring digit: frame 25
// is refused in PAL and taken in NTSC, whether its tens or its units are typed last. Later rows
// cover backspace, filling a selection and texts that are too short.
TEST(TimecodeEntryKey, EditsDigitByDigitInOverwriteMode) {
  const EntryCase cases[] = {
      {true, "00:00:00;00", 0, 0, '1', "10:00:00;00", 1},
      {true, "10:00:00;00", 1, 0, '2', "12:00:00;00", 3},
      {true, "04:00:00;00", 0, 0, '2', nullptr, 0},  // 24 hours
      {true, "04:00:00;00", 0, 0, '1', "14:00:00;00", 1},
      {true, "20:00:00;00", 1, 0, '4', nullptr, 1},
      {true, "00:00:00;00", 0, 0, '3', nullptr, 0},
      {true, "00:00:00;00", 3, 0, '6', nullptr, 3},        // minutes tens
      {true, "00:00:00;00", 2, 0, '5', "00:50:00;00", 4},  // the caret before a colon skips it
      {true, "00:00:00;00", 6, 0, '5', "00:00:50;00", 7},
      {true, "00:00:00;20", 10, 0, '5', nullptr, 10},  // 25 frames in PAL
      {false, "00:00:00;20", 10, 0, '5', "00:00:00;25", 11},
      {true, "00:00:00;05", 9, 0, '2', nullptr, 9},  // 25 frames again, typed tens first
      {false, "00:00:00;05", 9, 0, '2', "00:00:00;25", 10},
      {false, "00:00:00;00", 9, 0, '3', nullptr, 9},
      {true, "12:34:56;20", 11, 0, '3', "12:34:56;23", 11},
      {true, "12:34:56;20", 11, 0, '7', nullptr, 11},
      {false, "12:34:56;20", 11, 0, '7', "12:34:56;27", 11},
      {true, "12:34:56;20", 2, 0, kBackspaceKey, "10:34:56;20", 1},
      {true, "12:34:56;20", 3, 0, kBackspaceKey, "12:04:56;20", 2},
      {true, "12:34:56;20", 0, 0, kBackspaceKey, "02:34:56;20", 0},
      {true, "12:34:56;20", 11, 0, kBackspaceKey, "12:34:56;20", 10},
      {true, "12:34:56;20", 10, 0, kBackspaceKey, "12:34:56;00", 8},
      {true, "12:34:56;20", 0, 11, '0', "00:00:00;00", 0},
      {true, "12:34:56;20", 0, 11, '1', "11:11:11;11", 0},
      {true, "12:34:56;20", 2, 4, '2', "12:22:56;20", 3},  // fills only the selection
      {true, "12:34:56;20", 3, 2, '4', "12:44:56;20", 4},  // not a fill digit: one overwrite
      {true, "12:34:56;20", 4, 0, 'a', nullptr, 4},
      {true, "12:34:56;20", 4, 0, ' ', nullptr, 4},
      {true, "12:34", 10, 0, '1', nullptr, 10},  // a short text is not written past its end
  };
  for (const EntryCase& c : cases) {
    // Key and caret are passed by reference and changed, so each row works on copies and the table
    // keeps its inputs for the trace.
    int key = c.key;
    int caret = c.caret;
    // A value that no row expects, so the check below fails if a path, including a rejection,
    // forgets to set the shared text.
    QString entry_text = QStringLiteral("stale");
    const QString result = TimecodeEntryKey(c.is_pal, c.text, key, caret, c.selection, entry_text);
    const QString expected = QString::fromLatin1(c.result ? c.result : c.text);
    SCOPED_TRACE(testing::Message() << c.text << " caret " << c.caret << " key " << c.key
                                    << (c.is_pal ? " PAL" : " NTSC"));
    EXPECT_EQ(result, expected);
    EXPECT_EQ(entry_text, expected);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(caret, c.new_caret);
  }
}

// Eight digits fill eleven characters because the caret steps over the separators by itself: after
// "23" it stands at 3, ready for the 5. The result of each key is the input of the next, as in a
// real box.
TEST(TimecodeEntryKey, TypingAWholeTimeFromTheStart) {
  QString text = QStringLiteral("00:00:00;00");
  QString entry_text;
  int caret = 0;
  for (char typed : QByteArray("23595929")) {
    int key = typed;
    // NTSC is needed here, since PAL would refuse the final 9 after a frame tens digit of 2.
    text = TimecodeEntryKey(false, text, key, caret, 0, entry_text);
  }
  EXPECT_EQ(text, "23:59:59;29");
  EXPECT_EQ(caret, 11);
}

TEST(TextCleanUp, BlanksAndTrims) {
  // The length is given because the text starts with a NUL, at which a terminated string would
  // end. The inner NUL becomes the blank between the words.
  EXPECT_EQ(StripNulls(QString::fromUtf16(u"\0one\0two\0\0", 10)), "one two");
  EXPECT_EQ(StripNulls(QStringLiteral("\ta\t")), "\ta\t");  // only blanks are trimmed
  // Carriage return and line feed turn into leading blanks and are trimmed away, but the tab
  // between the words stays as one blank.
  EXPECT_EQ(StripControlChars(QStringLiteral("\r\nline\tone\x1f")), "line one");
  EXPECT_EQ(StripQuotes(QStringLiteral("\"Evening News\"")), "Evening News");
  // The opening quote becomes a second blank beside the existing one, and runs of blanks inside
  // the text are not merged.
  EXPECT_EQ(StripQuotes(QStringLiteral("say \"hi\" ")), "say  hi");
  EXPECT_EQ(StripQuotes(QString()), "");
}

TEST(ShortcutKeyName, NamesEveryCode) {
  struct Case {
    int code;
    const char* name;
  };
  // The first and last code of each range, where an offset error would show, followed by codes
  // outside 0 to 49.
  const Case cases[] = {{0, "Disabled"}, {1, "Space"}, {2, "F-1"},    {13, "F-12"},
                        {14, "0"},       {23, "9"},    {24, "A / a"}, {49, "Z / z"},
                        {50, ""},        {-1, ""},     {61, ""}};
  for (const Case& c : cases) EXPECT_EQ(ShortcutKeyName(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace foundation
