/*
 * Holds the start-up rules and ties settings, log, picon pass and server link into one object. The
 * command line is first stripped of this system's options, and the result decides how a second
 * copy ends. The tool owns the state that pass and link share, so settings stored here reach both
 * without being handed on. LoadAtStart has to come before InitPiconLibrary, which takes the server
 * address from that state.
 */
#include "tools/corvel/picon_tool.h"

#include <QDir>

#include "platform/paths.h"
#include "platform/picon.h"
#include "platform/text.h"

namespace corvel {
namespace {

const QString kDataOption = QStringLiteral("--data");
const QString kPortOption = QStringLiteral("--server-port");

}  // namespace

// DecideStart compares the whole result, so an option left in would hide the console's start:
// "--data /x Vortan" must become "Vortan".
QString CommandLineOf(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == kDataOption || a == kPortOption) {
      ++i;  // and its value
      continue;
    }
    if (a.startsWith(kDataOption + u'=') || a.startsWith(kPortOption + u'=')) continue;
    kept << a;
  }
  return kept.join(u' ');
}

// The first occurrence that has a value decides: if it is invalid, such as 0 or 70000, a later
// valid one is not looked at.
std::optional<quint16> ServerPortOption(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == kPortOption && i + 1 < arguments.size()) {
      value = arguments[i + 1];
    } else if (arguments[i].startsWith(kPortOption + u'=')) {
      value = arguments[i].mid(kPortOption.size() + 1);
    } else {
      continue;
    }
    bool ok = false;
    const uint port = value.toUInt(&ok);
    if (ok && port >= 1 && port <= 65535) return static_cast<quint16>(port);
    return std::nullopt;
  }
  return std::nullopt;
}

StartDecision DecideStart(bool another_copy_running, const QString& command_line) {
  if (!another_copy_running) return StartDecision::kRun;
  return command_line == ConsoleCommandLine() ? StartDecision::kEndSilently
                                              : StartDecision::kEndWithMessage;
}

CorvelInstanceLock::CorvelInstanceLock(const QString& data_root)
    : path_(QDir(data_root).filePath(QStringLiteral("Corvel.lock"))) {}

bool CorvelInstanceLock::TryLock() {
  // A second attempt would meet this copy's own lock file and fail.
  if (lock_ != nullptr) return true;
  auto lock = std::make_unique<QLockFile>(path_);
  // The lock lasts as long as the tool runs: only a dead owner makes it stale, never its age.
  lock->setStaleLockTime(0);
  // Does not wait. On failure lock_ stays null, so a later call can try again. QLockFile unlocks
  // when destroyed, so this object must live as long as the tool runs.
  if (!lock->tryLock(0)) return false;
  lock_ = std::move(lock);
  return true;
}

// Members are built in the order the class declares them, not the order of this list: state_ and
// log_ must stay declared before pass_, and pass_ before link_. The data root, clock and library
// are held by reference and must outlive the tool.
PiconTool::PiconTool(const platform::DataRoot& data_root, const platform::Clock& clock,
                     platform::PiconLibrary& library, PiconTransport& transport,
                     quint16 server_port)
    : library_(library),
      settings_file_(data_root.FileBesideProgram(QStringLiteral("Corvel.ini"))),
      log_(data_root, clock),
      pass_(data_root, state_, library, log_),
      link_(state_, pass_, transport, clock, server_port) {}

void PiconTool::LoadAtStart() {
  log_.Write(QStringLiteral("Program started"));
  state_.settings = LoadPiconSettings(settings_file_);
  state_.CurrentServer = 1;
}

void PiconTool::InitPiconLibrary() {
  // A failure here does not block later work, as RunPiconPass initialises again and checks the
  // result itself.
  library_.G_Initialize(platform::ToAnsi(state_.CurrentServerAddress()).toStdString());
}

void PiconTool::Close() {
  log_.Write(QStringLiteral("Program closed"));
  library_.G_Shutdown();
}

void PiconTool::StoreSettings(const PiconSettings& settings) {
  // Set before the write, so the new settings apply to the running tool even when the file cannot
  // be saved.
  state_.settings = settings;
  QString error;
  if (!SavePiconSettings(settings_file_, settings, &error)) {
    log_.Write(QStringLiteral("Settings could not be saved: ") + error);
  }
}

}  // namespace corvel
