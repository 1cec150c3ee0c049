#include "console/mediadb/user_field_lists.h"

#include <QFile>
#include <algorithm>

#include "platform/text.h"

namespace mediadb {

UserFieldValueLists::UserFieldValueLists() {
  for (QStringList& list : lists_) list = QStringList{QString()};
}

void UserFieldValueLists::LoadUserFieldList(const QString& path, int field) {
  if (path.isEmpty()) return;
  if (field < 1 || field > kUserFieldCount) return;
  QStringList& list = lists_[static_cast<size_t>(field)];
  list = QStringList{QString()};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // No further than the list reaches: the lines past it would be dropped, and a file of millions
  // of lines must not hold the dialog up for them. A final line break ends the last line; it
  // starts no line of its own.
  int i = 0;
  for (qsizetype from = 0; from < bytes.size() && i < kUserFieldListMax; ++i) {
    qsizetype end = bytes.indexOf('\n', from);
    if (end < 0) end = bytes.size();  // a last line without its line break
    QByteArrayView line = QByteArrayView(bytes).sliced(from, end - from);
    if (line.endsWith('\r')) line.chop(1);
    if (i >= list.size()) {
      const int bound = std::min(i + 10, kUserFieldListMax - 1);
      while (list.size() <= bound) list.append(QString());
    }
    list[i] = platform::FromAnsi(line).left(kUserFieldValueLength);
    from = end + 1;
  }
}

const QStringList& UserFieldValueLists::List(int field) const {
  static const QStringList kNone;
  if (field < 1 || field > kUserFieldCount) return kNone;
  return lists_[static_cast<size_t>(field)];
}

QStringList UserFieldValueLists::OfferedValues(int field) const {
  QStringList offered;
  for (const QString& value : List(field)) {
    if (!value.trimmed().isEmpty()) offered.append(value);
  }
  return offered;
}

}  // namespace mediadb
