#pragma once

// What may be typed into the editor's label and description boxes: the characters the name
// lists can carry, so that no double quote or comma ever reaches a list file.

#include <QString>
#include <QStringView>

namespace pellam {

// FilterRouterNameKey: the key code when it passes, else 0 (the key is dropped). Passes
// backspace (8), blank, "!", "#".."+", "-", ".", "/", codes 48..90 and 97..122.
int FilterRouterNameKey(int key);

// The same rule for text that reaches a box other than by typing (pasted, dropped): every
// character the key filter would drop is left out. Backspace is not a character of a text.
QString FilterRouterNameText(QStringView text);

}  // namespace pellam
