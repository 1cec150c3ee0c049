#pragma once

// Key filters of the entry boxes and clean-up of texts from files and server replies. A filter
// answers the key code to use; 0 discards the key.
//
// Time-code boxes share one current text (the text of the box being edited), owned by whoever
// composes the windows and handed to each box by reference; TimecodeEntryKey keeps it up to date.

#include <QString>

namespace foundation {

inline constexpr int kBackspaceKey = 8;

// Free-text boxes. In Unicode mode every key passes.
int FilterTextKey(bool unicode_mode, int key);
// Media-ID boxes: backspace, space, "-", digits, letters and "_" (every key in Unicode mode).
int FilterIdKey(bool unicode_mode, int key);

// One key press in a time-code box (11 characters, overwrite mode). `caret` is the caret
// position (0 = before the first character) and `selection_length` the selected characters.
// Returns the box's new text and sets `timecode_entry_text` to it; `key` becomes 0 and `caret`
// the new caret position. A rejected key leaves the text and the caret as they were. A digit
// that would have to be written past the end of a short text is rejected.
QString TimecodeEntryKey(bool is_pal, const QString& text, int& key, int& caret,
                         int selection_length, QString& timecode_entry_text);

// Each NUL / control character (code below 32) / double quote becomes a blank; then blanks at
// both ends are removed.
QString StripNulls(const QString& text);
QString StripControlChars(const QString& text);
QString StripQuotes(const QString& text);
// Blanks at both ends removed; other white space stays.
QString TrimBlanks(const QString& text);

// Display name of a shortcut-key code 0 to 49 ("Disabled", "Space", "F-1".."F-12", "0".."9",
// "A / a".."Z / z"); empty for any other code.
QString ShortcutKeyName(int code);

}  // namespace foundation
