/*
 * Asks in up to three boxes whether the console may close: the plain exit question, the iNews
 * monitors still loaded, then the KTRX rundowns still loaded. Each step runs in the continuation
 * of the box before it, so the verdict comes through `done` and not from the return of
 * QueryUnload. Retry on the iNews box refuses the current exit but starts time_exit_, whose ticks
 * call close_main_window; for the questions to come back, that callback has to lead to QueryUnload
 * again. Unload ends this cycle.
 */
#include "console/app/exit_dialogue.h"

#include "console/foundation/station/main_texts.h"

namespace station {

using station::BoxAnswer;
using station::BoxButtons;
using station::BoxIcon;
using station::MessageSpec;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every name gets a line end, the last one too, so the text that follows starts on a line of its
// own. An empty name still takes a line: "RUNDOWN A" and "" give "RUNDOWN A\r\n\r\n".
QString NameList(const QStringList& names) {
  QString list;
  for (const QString& name : names) list += name + kCrLf;
  return list;
}

}  // namespace

ExitDialogue::ExitDialogue(station::AreaRegistry& registry, station::OperatorDialogs& dialogs,
                           QObject* parent)
    : QObject(parent), registry_(registry), dialogs_(dialogs), time_exit_(registry.clock()) {
  time_exit_.setObjectName(QStringLiteral("timeExit"));
  time_exit_.setInterval(kExitRetryMs);
  // Once started the timer keeps running: the whole dialogue comes back every 2 seconds, whatever
  // the answers, until the program ends.
  connect(&time_exit_, &foundation::LoopTimer::timeout, this, &ExitDialogue::RetryTick);
}

void ExitDialogue::RetryTick() {
  if (close_main_window) close_main_window();
}

void ExitDialogue::QueryUnload(std::function<void(bool)> done) {
  MessageSpec question;
  question.title = station::StringTableText(206);
  question.text = station::StringTableText(393);
  question.icon = BoxIcon::kWarning;
  question.buttons = BoxButtons::kYesNo;
  question.default_answer = BoxAnswer::kNo;
  dialogs_.ShowMessage(question, [this, done = std::move(done)](BoxAnswer answer) {
    if (answer != BoxAnswer::kYes) {
      // No keeps the console; a retry that a Retry of the iNews question started asks again.
      done(false);
      return;
    }
    const station::NewsroomExitChecks& checks = registry_.newsroom_exit_checks();
    // A check that was not registered counts as an empty list, so a console without newsroom links
    // goes straight on.
    const QStringList inews =
        checks.inews_lineup_names ? checks.inews_lineup_names() : QStringList();
    if (inews.isEmpty()) {
      CheckKtrx(false, done);
      return;
    }
    MessageSpec box;
    box.title = QStringLiteral("Unload iNews Monitors First.");
    box.text = QStringLiteral("The following iNews Monitors are still loaded:") + kCrLf +
               NameList(inews) +
               QStringLiteral(
                   "Please unload them from an iNews client before you exit this "
                   "application.") +
               kCrLf +
               QStringLiteral(
                   "Press Cancel to not exit.  Press Retry to abort iNews and try "
                   "again to exit (not ideal).");
    box.icon = BoxIcon::kWarning;
    box.buttons = BoxButtons::kRetryCancel;
    box.default_answer = BoxAnswer::kCancel;
    dialogs_.ShowMessage(box, [this, done](BoxAnswer inews_answer) {
      if (inews_answer == BoxAnswer::kRetry) {
        // The checks are fetched anew because the call that took the earlier reference may have
        // ended while the box was open.
        const station::NewsroomExitChecks& c = registry_.newsroom_exit_checks();
        if (c.send_inews_close_notices) c.send_inews_close_notices();
        time_exit_.start();
      }
      // Either answer cancels this unload; the KTRX question still comes.
      CheckKtrx(true, done);
    });
  });
}

// `cancelled` carries the iNews outcome forward. When it is true the box still appears if rundowns
// are loaded, but Retry and Cancel both end in done(false); when it is false, Retry lets the
// console exit.
void ExitDialogue::CheckKtrx(bool cancelled, std::function<void(bool)> done) {
  const station::NewsroomExitChecks& checks = registry_.newsroom_exit_checks();
  const QStringList ktrx = checks.ktrx_rundown_names ? checks.ktrx_rundown_names() : QStringList();
  if (ktrx.isEmpty()) {
    done(!cancelled);
    return;
  }
  MessageSpec box;
  box.title = QStringLiteral("Unload iNews Monitors First.");
  box.text =
      QStringLiteral("The following Brask rundowns are still loaded:") + kCrLf + NameList(ktrx) +
      QStringLiteral(
          "Please unload them from The Brask App Client before you exit this "
          "application.") +
      kCrLf +
      QStringLiteral("Press Cancel to not exit.  Press Retry to try to exit again (not ideal).");
  box.icon = BoxIcon::kWarning;
  box.buttons = BoxButtons::kRetryCancel;
  box.default_answer = BoxAnswer::kCancel;
  dialogs_.ShowMessage(box, [cancelled, done = std::move(done)](BoxAnswer answer) {
    done(answer == BoxAnswer::kRetry && !cancelled);
  });
}

void ExitDialogue::Unload() {
  // Stopped first, so that no later tick asks a window that is already unloading to close.
  time_exit_.stop();
  if (registry_.close_gpi_board) registry_.close_gpi_board();
}

}  // namespace station
