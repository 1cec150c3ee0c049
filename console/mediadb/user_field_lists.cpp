#include "console/mediadb/user_field_lists.h"

#include <QFile>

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
  QList<QByteArray> lines = bytes.split('\n');
  // A final line break ends the last line; it starts no line of its own.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  int i = 0;
  for (QByteArray line : lines) {
    if (i >= kUserFieldListMax) break;
    if (line.endsWith('\r')) line.chop(1);
    if (i >= list.size()) {
      const int bound = std::min(i + 10, kUserFieldListMax - 1);
      while (list.size() <= bound) list.append(QString());
    }
    list[i] = platform::FromAnsi(line).left(kUserFieldValueLength);
    ++i;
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
