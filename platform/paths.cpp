/*
 * Chooses the data root and turns the paths programs use into paths below it. Map cleans a path
 * lexically first, then walks it from the root, asking MatchExistingName for the spelling on disk
 * of each component.
 */
#include "platform/paths.h"

#include <QDir>

namespace platform {

// Made absolute here, so a later change of the current directory does not move the root.
DataRoot::DataRoot(QString root) : root_(QDir::cleanPath(QDir(root).absolutePath())) {}

DataRoot DataRoot::FromArguments(const QStringList& arguments, const QString& environment_value,
                                 const QString& program_dir) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // A "--data" with nothing after it is passed over, and the environment or program folder
    // decides.
    if (a == QLatin1String("--data") && i + 1 < arguments.size()) return DataRoot(arguments[i + 1]);
    if (a.startsWith(QLatin1String("--data="))) return DataRoot(a.mid(7));
  }
  if (!environment_value.isEmpty()) return DataRoot(environment_value);
  return DataRoot(program_dir);
}

QString MatchExistingName(const QString& dir, const QString& name) {
  const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
  if (entries.contains(name)) return name;
  for (const QString& e : entries) {
    if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
  }
  return name;
}

QString DataRoot::Map(const QString& path) const {
  QString p = path;
  const bool windows_form =
      p.contains(QLatin1Char('\\')) || (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter());
  if (!windows_form && QDir::isAbsolutePath(p)) return QDir::cleanPath(p);
  if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) p = p.mid(2);
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const bool trailing = p.endsWith(QLatin1Char('/'));

  QStringList kept;
  for (const QString& part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    // At the root there is nothing left to remove, so "a\..\..\b" ends as "b".
    if (part == QLatin1String("..")) {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept << part;
  }
  QString current = root_;
  for (const QString& part : kept) {
    // Each step lists the folder matched by the step before; once one does not exist, the
    // remaining components keep their given spelling.
    current = current + QLatin1Char('/') + MatchExistingName(current, part);
  }
  if (trailing) current += QLatin1Char('/');
  return current;
}

bool DataRoot::MakeFolder(const QString& path) const { return QDir().mkpath(Map(path)); }

}  // namespace platform
