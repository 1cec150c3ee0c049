/*
 * Derives a failure number by inspecting the path after the failed access, and builds the text of
 * the box that shows it.
 */
#include "console/mainwindow/file_failure.h"

#include <QDir>
#include <QFileInfo>

#include "console/mainwindow/main_texts.h"

namespace mainwindow {

QString FailureBoxText(const QString& description, int number) {
  const QString number_text =
      number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number);
  return StringTableText(240) + QStringLiteral("! ( ") + description + QStringLiteral(" ) (") +
         number_text + QStringLiteral(" )");
}

int FileFailureNumber(const QString& path, bool writing) {
  const QFileInfo info(path);
  // The folder is tested first: a file in an absent folder is absent too and would report 53 or
  // 75.
  if (!info.dir().exists()) return 76;
  if (!info.exists()) return writing ? 75 : 53;
  if (writing ? !info.isWritable() : !info.isReadable()) return 70;
  return 75;
}

}  // namespace mainwindow
