#pragma once

// The picon tool without its windows: the one-copy rule, the start-up steps that are not about
// windows, the settings, the log, the picon pass and the server link, and the two ways to end.

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "tools/corvel/picon_link.h"
#include "tools/corvel/picon_log.h"
#include "tools/corvel/picon_pass.h"

namespace platform {
class Clock;
class DataRoot;
class PiconLibrary;
}  // namespace platform

namespace corvel {

inline QString CorvelCaption() { return QStringLiteral("Tirsek Corvel"); }
// The command line with which the console starts the tool.
inline QString ConsoleCommandLine() { return QStringLiteral("Vortan"); }
inline QString AlreadyRunningTitle() { return QStringLiteral("Program already running"); }
inline QString AlreadyRunningMessage() {
  return QStringLiteral("This program is already running.  Please check in the windows tray.");
}

// The program's command line as it would have read it: the arguments after the program name,
// joined by blanks, without this system's own options (--data DIR, --server-port N).
QString CommandLineOf(const QStringList& arguments);
// --server-port N or --server-port=N: the video server's port, for a server that does not
// listen on the standard one (a test server on a free port); nothing when absent or invalid.
std::optional<quint16> ServerPortOption(const QStringList& arguments);

// What a start does when another copy runs: the console's start ("Vortan", case counting) ends
// without a word, any other start shows AlreadyRunningMessage first.
enum class StartDecision { kRun, kEndSilently, kEndWithMessage };
StartDecision DecideStart(bool another_copy_running, const QString& command_line);

// One copy per data root: the running copy holds "Corvel.lock" there; a copy that died leaves
// no lock that counts.
class CorvelInstanceLock {
 public:
  explicit CorvelInstanceLock(const QString& data_root);
  // True when this copy holds the lock now.
  bool TryLock();

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

class PiconTool {
 public:
  PiconTool(const platform::DataRoot& data_root, const platform::Clock& clock,
            platform::PiconLibrary& library, PiconTransport& transport,
            quint16 server_port = kDefaultServerPort);

  // Start-up steps after the one-copy rule: "Program started" logged, the settings loaded, the
  // first server chosen.
  void LoadAtStart();
  // InitPiconLibrary: the library initialised for the current server; the result is not used.
  void InitPiconLibrary();
  // The window closed: "Program closed" logged and the library shut down.
  void Close();

  // A settings dialog's Save: the new settings in force and written to the file; a failed write
  // is logged.
  void StoreSettings(const PiconSettings& settings);

  PiconToolState& state() { return state_; }
  PiconLink& link() { return link_; }
  PiconPass& pass() { return pass_; }
  PiconLog& log() { return log_; }
  const QString& settings_file() const { return settings_file_; }

 private:
  platform::PiconLibrary& library_;
  QString settings_file_;
  PiconToolState state_;
  PiconLog log_;
  PiconPass pass_;
  PiconLink link_;
};

}  // namespace corvel
