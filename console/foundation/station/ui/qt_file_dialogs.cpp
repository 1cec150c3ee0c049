/*
 * Shows a file dialog without blocking and reports the outcome through `done`: the chosen path, or
 * nothing when the dialog is dismissed. The last chosen path is kept and offered when a request
 * brings none.
 */
#include "console/foundation/station/ui/qt_file_dialogs.h"

#include <QFileDialog>

namespace station {

void QtFileDialogs::Choose(const FileDialogSpec& desc,
                           std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(parent_, desc.title);
  dialog->setObjectName(QStringLiteral("CommonDialog1"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(desc.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(desc.save || !desc.must_exist ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
  // "*.PLF" in either letter case.
  dialog->setNameFilter(desc.description + QStringLiteral(" (") + desc.pattern + QLatin1Char(' ') +
                        desc.pattern.toLower() + QLatin1Char(')'));
  // Drops the leading "*.", so "*.PLF" gives the suffix "PLF".
  if (desc.save && desc.add_extension) dialog->setDefaultSuffix(desc.pattern.mid(2));
  const QString offered = desc.initial_path.isEmpty() ? last_path_ : desc.initial_path;
  if (!offered.isEmpty()) dialog->selectFile(offered);
  // Shared by both handlers, which outlive this call; it keeps a choice from also being answered
  // as a dismissal.
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                   [this, done, answered](const QString& path) {
                     *answered = true;
                     // Stored before `done` runs, so a dialog opened from there already offers
                     // this path.
                     last_path_ = path;
                     done(path);
                   });
  QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
    if (!*answered) done(std::nullopt);
  });
  dialog->open();
}

}  // namespace station
