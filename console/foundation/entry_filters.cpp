/*
 * Decides which typed keys entry boxes accept and tidies the texts they show. The two character
 * filters are plain range checks on the key code, while TimecodeEntryKey edits a copy of the box's
 * text and hands back text, key and caret together. The strip functions share one helper that
 * blanks the unwanted characters and then trims. Nothing is kept between calls; the shared
 * time-code text belongs to the caller.
 */
#include "console/foundation/entry_filters.h"

namespace foundation {
namespace {

constexpr int kDoubleQuote = 34;

bool IsDigitKey(int key) { return key >= '0' && key <= '9'; }

// Digits sit at 1-based positions 1, 2, 4, 5, 7, 8, 10 and 11; the multiples of three hold the
// separators.
bool IsTimecodeDigitPosition(int position) {
  return position >= 1 && position <= 11 && position % 3 != 0;
}

// The character at 1-based `position` read as a digit; anything else (or nothing) reads 0.
int DigitAt(const QString& text, int position) {
  if (position < 1 || position > text.size()) return 0;
  const char16_t c = text[position - 1].unicode();
  return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

// A caret is 0-based: after the digit at position 2 it would stand at 2, before the colon, so it
// goes on to 3 and the next key writes position 4.
int PastSeparator(int caret) { return caret == 2 || caret == 5 || caret == 8 ? caret + 1 : caret; }
int BeforeSeparator(int caret) {
  return caret == 3 || caret == 6 || caret == 9 ? caret - 1 : caret;
}

// Checks the new digit against its neighbour as it now stands, so the limit holds whichever of the
// pair is typed first. With "04" in the hours, a 2 at position 1 is refused because it would give
// 24.
bool BreaksLimit(bool is_pal, const QString& text, int position, int digit) {
  switch (position) {
    case 1:
      return digit > 2 || (digit > 1 && DigitAt(text, 2) > 3);
    case 2:
      return DigitAt(text, 1) == 2 && digit > 3;
    case 4:
    case 7:
      return digit > 5;
    case 10:
      return digit > 2 || (is_pal && digit > 1 && DigitAt(text, 11) > 4);
    case 11:
      // Without PAL no check is needed here: position 10 takes at most 2, so the pair ends at 29.
      return is_pal && DigitAt(text, 10) == 2 && digit > 4;
    default:
      return false;
  }
}

// Blanking before trimming means that an unwanted character inside the text leaves a gap, while
// one at either end disappears.
QString Stripped(const QString& text, bool (*unwanted)(char16_t)) {
  QString out = text;
  for (QChar& c : out) {
    if (unwanted(c.unicode())) c = u' ';
  }
  return TrimBlanks(out);
}

}  // namespace

int FilterTextKey(bool unicode_mode, int key) {
  if (unicode_mode) return key;
  if (key == kDoubleQuote) return 0;
  switch (key) {
    case 8:
    case 32:
    case 33:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 45:
    case 46:
    case 47:
      return key;
    default:
      break;
  }
  // The accepted codes below 47 have already returned, so this drops the rest, such as Enter (13)
  // and the comma (44).
  if (key < 47) return 0;
  // Code 95, the underscore, is left out of the range on purpose and passes.
  if ((key >= 91 && key <= 94) || key == 96) return 0;
  if (key > 122) return 0;
  return key;
}

int FilterIdKey(bool unicode_mode, int key) {
  if (unicode_mode) return key;
  if (key == kDoubleQuote) return 0;
  if (key == 8 || key == 32 || key == '-') return key;
  // Unlike the text filter this includes 47, so "/" is refused here.
  if (key <= 47) return 0;
  if (key >= 58 && key <= 64) return 0;
  if ((key >= 91 && key <= 94) || key == 96) return 0;
  if (key > 122) return 0;
  return key;
}

QString TimecodeEntryKey(bool is_pal, const QString& text, int& key, int& caret,
                         int selection_length, QString& timecode_entry_text) {
  auto reject = [&] {
    key = 0;
    timecode_entry_text = text;
    return text;
  };
  QString edited = text;
  int position = caret + 1;
  int new_caret = caret;

  // Only 0, 1 and 2 fill a selection. Another key falls to the branch below and overwrites a
  // single digit, as if nothing were selected.
  if (selection_length > 0 && key >= '0' && key <= '2') {
    const int last = std::min(caret + selection_length, 11);
    for (int p = std::max(position, 1); p <= last; ++p) {
      if (!IsTimecodeDigitPosition(p)) continue;
      if (p > edited.size()) return reject();
      edited[p - 1] = QChar(char16_t(key));
    }
    new_caret = PastSeparator(caret);
  } else {
    bool backspace = false;
    // Backspace becomes a 0 written over the digit before the caret, which keeps the text at its
    // full length.
    if (key == kBackspaceKey) {
      position = caret;
      key = '0';
      backspace = true;
    }
    if (position < 1) position = 1;
    if (position > 11) position = 11;
    // A caret before a separator writes the digit after it. Backspace moves forward too: with the
    // caret at 3 it clears position 4.
    if (!IsTimecodeDigitPosition(position)) ++position;

    if (!IsDigitKey(key)) return reject();
    if (!backspace && BreaksLimit(is_pal, edited, position, key - '0')) return reject();
    if (position > edited.size()) return reject();

    edited[position - 1] = QChar(char16_t(key));
    // Backspace at caret 10 clears position 10, and the caret goes from 9 over the separator to 8.
    new_caret = backspace ? BeforeSeparator(position - 1) : PastSeparator(position);
  }

  key = 0;
  caret = new_caret;
  timecode_entry_text = edited;
  return edited;
}

QString StripNulls(const QString& text) {
  return Stripped(text, [](char16_t c) { return c == 0; });
}

QString StripControlChars(const QString& text) {
  return Stripped(text, [](char16_t c) { return c < 32; });
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

QString StripQuotes(const QString& text) {
  return Stripped(text, [](char16_t c) { return c == u'"'; });
}

QString ShortcutKeyName(int code) {
  if (code == 0) return QStringLiteral("Disabled");
  if (code == 1) return QStringLiteral("Space");
  // Codes 2 to 13 are the function keys, so code 2 gives "F-1" and code 13 gives "F-12".
  if (code >= 2 && code <= 13) return QStringLiteral("F-%1").arg(code - 1);
  if (code >= 14 && code <= 23) return QString::number(code - 14);
  if (code >= 24 && code <= 49) {
    const char16_t capital = char16_t(u'A' + (code - 24));
    return QString(QChar(capital)) + QStringLiteral(" / ") + QChar(char16_t(capital + 32));
  }
  return QString();
}

}  // namespace foundation
