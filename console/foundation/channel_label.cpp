#include "console/foundation/channel_label.h"

#include "console/foundation/settings_rules.h"

namespace foundation {

namespace {

const QString kSdEnding = QStringLiteral("-SD");
const QString kHdEnding = QStringLiteral("-HD");

}  // namespace

QString ChannelLabelWithoutFormat(const QString& label) {
  QString text = TextRule(label);
  if (text.endsWith(kSdEnding)) text.chop(3);
  if (text.endsWith(kHdEnding)) text.chop(3);
  return TextRule(text);
}

QString ChannelLabelWithFormat(const QString& label, int code) {
  QString text = TextRule(label);
  if (code != 3 && code != 83) return text;
  const QString& want = code == 3 ? kSdEnding : kHdEnding;
  const QString& other = code == 3 ? kHdEnding : kSdEnding;
  if (text.endsWith(want)) return text;
  if (text.endsWith(other)) text.chop(3);
  return text + want;
}

}  // namespace foundation
