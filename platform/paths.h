#pragma once

// Where the suite's files live. Each program keeps its files in one data root: by default the
// program's own folder, or the folder given by --data DIR or the VORTAN_DATA environment
// variable. The paths the programs were written with ("C:\PlayLists", "\ICONS\", "\Arkivo.bin",
// a file "beside the program") all land inside that root.
//
// Two programs may spell one folder differently ("Picons" and "PICONS"), so every component is
// looked up without regard to case among what already exists; only what does not exist yet
// takes the spelling given.

#include <QString>
#include <QStringList>

namespace platform {

class DataRoot {
 public:
  explicit DataRoot(QString root);

  // --data DIR or --data=DIR in `arguments` (the program's name first, as QCoreApplication
  // gives them), else `environment_value` (VORTAN_DATA) when not empty, else `program_dir`.
  static DataRoot FromArguments(const QStringList& arguments, const QString& environment_value,
                                const QString& program_dir);

  const QString& root() const { return root_; }

  // Maps a path as the programs write it into the file system:
  // - a Windows path (a drive such as "C:" or any backslash): the drive is dropped and the rest
  //   is taken relative to the root, so "C:\PlayLists" and "\PlayLists" are one folder;
  // - a relative path: relative to the root;
  // - an absolute path with forward slashes: a native path chosen by the user, kept as it is.
  // ".." never climbs out of the root; a trailing separator is kept.
  QString Map(const QString& path) const;

  // A file "beside the program", e.g. FileBesideProgram("Cadmere.INI").
  QString FileBesideProgram(const QString& name) const { return Map(name); }

  // Creates the folder a mapped path names (and its parents); true when it exists afterwards.
  bool MakeFolder(const QString& path) const;

 private:
  QString root_;
};

// The entry of `dir` whose name equals `name` without regard to case (an exact match first), or
// `name` itself when there is none.
QString MatchExistingName(const QString& dir, const QString& name);

}  // namespace platform
