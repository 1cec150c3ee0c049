/*
 * Character codes are matched against fixed ranges, and text is filtered one character at a time.
 */
#include "tools/pellam/router_name_key_filter.h"

namespace pellam {

int FilterRouterNameKey(int key) {
  if (key == 8 || key == 32 || key == 33) return key;
  if ((key >= 35 && key <= 43) || (key >= 45 && key <= 47)) return key;
  if ((key >= 48 && key <= 90) || (key >= 97 && key <= 122)) return key;
  return 0;
}

QString FilterRouterNameText(QStringView text) {
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text) {
    const int code = c.unicode();
    // Code 8 passes as a key, not as text.
    if (code != 8 && FilterRouterNameKey(code) != 0) kept.append(c);
  }
  return kept;
}

}  // namespace pellam
