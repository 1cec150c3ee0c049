/*
 * Puts the editor's questions and messages into modal boxes; exec blocks until the operator
 * answers, so the editor gets each answer as a plain return value.
 */
#include "tools/pellam/ui/message_box_prompts.h"

#include <QMessageBox>

namespace pellam {
namespace {

// The texts separate their lines with carriage returns; a message box breaks lines at line
// feeds.
QString Displayed(QString text) { return text.replace(u'\r', u'\n'); }

}  // namespace

void MessageBoxPrompts::ShowConflict(const QString& text) {
  QMessageBox box(QMessageBox::Warning, ConflictTitle(), Displayed(text), QMessageBox::Ok, parent_);
  box.exec();
}

bool MessageBoxPrompts::AskSaveChanges() {
  QMessageBox box(QMessageBox::Warning, ExitQuestionTitle(), SaveChangesQuestion(),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  // Closing the box or pressing Escape counts as No.
  return box.exec() == QMessageBox::Yes;
}

bool MessageBoxPrompts::AskExit() {
  QMessageBox box(QMessageBox::Warning, ExitQuestionTitle(), ExitQuestion(),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  // Enter pressed at once keeps the program open.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompts::ShowSaveFailure(const QString& text) {
  // Its lines already break at line feeds, so Displayed is not needed.
  QMessageBox box(QMessageBox::Critical, ConflictTitle(), text, QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace pellam
