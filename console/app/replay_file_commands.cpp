/*
 * Puts the replay bank entries into the File menu and carries them out on the replay module. The
 * work of each command sits in a callback that runs with the box's answer or the chosen path;
 * without a path nothing is read or written. Errors the module reports for a file end in one
 * shared failure box.
 */
#include "console/app/replay_file_commands.h"

#include "console/foundation/privilege.h"
#include "console/foundation/station/main_texts.h"
#include "console/replay/replay_module.h"

namespace station {

namespace {

using station::BoxAnswer;
using station::BoxButtons;
using station::BoxIcon;

// The number a file read reports when the file ends inside a record.
constexpr int kInputPastEndOfFile = 62;

FileDialogSpec BankFileDialog(bool save) {
  FileDialogSpec desc;
  desc.save = save;
  desc.title = save ? QStringLiteral("Save Bank File") : QStringLiteral("Open Replay Bank File");
  desc.description = QStringLiteral("Bank Files");
  desc.pattern = QStringLiteral("*.BNK");
  return desc;
}

}  // namespace

ReplayFileCommands::ReplayFileCommands(station::StationParts& parts, FileDialogs& file_dialogs,
                                       replay::ReplayModule& module)
    : parts_(parts), file_dialogs_(file_dialogs), module_(module) {}

// The entries' callbacks capture this object, so it has to live as long as the menu can call them.
void ReplayFileCommands::Register() {
  station::AreaRegistry& registry = parts_.registry;
  registry.AddMenuCommand({QStringLiteral("menuFile"), QStringLiteral("menuFileEVSNew"),
                           QStringLiteral("New Replay Banks"), [this] { NewReplayBanks(); }});
  registry.AddMenuCommand({QStringLiteral("menuFile"), QStringLiteral("menuFileEVSOpen"),
                           QStringLiteral("Open Replay Banks"), [this] { OpenReplayBanks(); }});
  registry.AddMenuCommand({QStringLiteral("menuFile"), QStringLiteral("menuFileEVSSave"),
                           QStringLiteral("Save Replay Banks"), [this] { SaveReplayBanks(); }});
}

// Only kPrivilegeGo counts as granted; every other result of the check stops the command.
bool ReplayFileCommands::PrivilegeGranted() {
  return foundation::CheckPrivilege(parts_.users, foundation::kPrivilegeOperator,
                                    parts_.messages) == foundation::kPrivilegeGo;
}

void ReplayFileCommands::Failure(const QString& description, int number) {
  parts_.dialogs.ShowMessage({station::StringTableText(240), FailureBoxText(description, number),
                              BoxIcon::kCritical, BoxButtons::kOk, BoxAnswer::kOk});
}

void ReplayFileCommands::NewReplayBanks() {
  if (!PrivilegeGranted()) return;
  // The banks are cleared from the answer callback, so an answer other than Yes leaves the module
  // untouched.
  parts_.dialogs.ShowMessage({kClearAllBanksTitle, kClearAllBanksText, BoxIcon::kWarning,
                              BoxButtons::kYesNo, BoxAnswer::kNo},
                             [this](BoxAnswer answer) {
                               if (answer == BoxAnswer::kYes) module_.NewReplayBanks();
                             });
}

void ReplayFileCommands::OpenReplayBanks() {
  if (!PrivilegeGranted()) return;
  file_dialogs_.Choose(BankFileDialog(false), [this](std::optional<QString> path) {
    if (!path) return;
    // Two failures are told apart. A file that does not open gets a number worked out from its
    // path; one that opens but ends inside a record has opened true and complete false and gets
    // the fixed number 62.
    const replay::ReplayBankFileRead read = module_.OpenReplayBanks(*path);
    if (!read.opened) {
      Failure(read.error, FileFailureNumber(*path, false));
    } else if (!read.complete) {
      // The banks stay as they were: a damaged file replaces nothing.
      Failure(read.error, kInputPastEndOfFile);
    }
  });
}

void ReplayFileCommands::SaveReplayBanks() {
  file_dialogs_.Choose(BankFileDialog(true), [this](std::optional<QString> path) {
    if (!path) return;
    // The true passed to FileFailureNumber marks a write; Open passes false for a read.
    const replay::ReplayBankFileWrite written = module_.SaveReplayBanks(*path);
    if (!written.ok) Failure(written.error, FileFailureNumber(*path, true));
  });
}

}  // namespace station
