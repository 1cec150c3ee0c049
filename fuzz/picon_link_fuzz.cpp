// The picon tool's link to the video server: datagrams from the current server's address and
// port (and a few from a stranger, a wrong port or another configured server), with the link's
// timers running in between, so that replies meet every list mode, an outstanding message and
// the watchdog's change of server. The IDs in the replies name picon files: every picture the
// picon library is asked for lies in the picon folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/picon.h"
#include "tools/corvel/picon_link.h"
#include "tools/corvel/picon_log.h"
#include "tools/corvel/picon_pass.h"

namespace {

const QString kServers[] = {QString(), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                            QString(), QStringLiteral("10.0.0.4")};

// The picon folder every picture must lie in.
const QString& PiconFolder() {
  static const QString folder = [] {
    const std::filesystem::path root = fuzz::ScratchFolder() / "picon";
    std::filesystem::create_directories(root);
    return QDir::cleanPath(QString::fromStdString(root.string())) + QStringLiteral("/Picons/");
  }();
  return folder;
}

// Makes no pictures (a file per ID would fill the scratch folder), but checks where they go.
class CheckingLibrary : public platform::PiconLibrary {
 public:
  int G_Initialize(const std::string&) override { return platform::kPiconOk; }
  int G_GetPicon(const std::string&, const std::string& file, int, int, int) override {
    const QString path = QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(file)));
    FUZZ_CHECK(path.startsWith(PiconFolder()));
    FUZZ_CHECK(!path.mid(PiconFolder().size()).contains(u'/'));
    return fail_next ? platform::kPiconWriteFailed : platform::kPiconOk;
  }
  void G_Shutdown() override {}
  bool fail_next = false;
};

class NoLog : public corvel::PiconLog {
 public:
  using PiconLog::PiconLog;
  void Write(const QString&) override {}
};

class NoTransport : public corvel::PiconTransport {
 public:
  bool Send(const QByteArray& datagram, const QString&, quint16) override {
    last = datagram;
    return true;
  }
  QByteArray last;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::DataRoot root(
      QString::fromStdString((fuzz::ScratchFolder() / "picon").string()));
  (void)PiconFolder();
  platform::ManualClock clock;
  corvel::PiconToolState state;
  for (int s = 1; s <= corvel::kServerCount; ++s) {
    state.settings.ServerAddress[static_cast<size_t>(s)] = kServers[s];
  }
  CheckingLibrary library;
  NoLog log(root, clock);
  corvel::PiconPass pass(root, state, library, log);
  NoTransport transport;
  corvel::PiconLink link(state, pass, transport, clock);
  link.Start();

  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0: {  // time passes, the timers that are due run
        const std::int64_t end = clock.MonotonicMs() + (op & 0x3F) * 50;
        for (std::int64_t due = link.NextDueMs(); due >= 0 && due <= end; due = link.NextDueMs()) {
          clock.AdvanceMs(due - clock.MonotonicMs());
          link.Tick();
        }
        clock.AdvanceMs(end - clock.MonotonicMs());
        break;
      }
      case 1:  // the operator's "Load Full List", or the library failing from now on
        if (op & 1) {
          library.fail_next = (op & 2) != 0;
        } else {
          link.LoadFullList();
        }
        break;
      default: {
        // A reply: most answer what the link sent last (its first five bytes), the rest carry
        // the fuzzer's own header.
        QByteArray datagram = fuzz::ToByteArray(input.Chunk());
        if ((op & 0x20) == 0) datagram = transport.last.left(5) + datagram;
        QString from = state.CurrentServerAddress();
        quint16 port = corvel::kDefaultServerPort;
        switch (op & 0x07) {
          case 5:
            from = QStringLiteral("10.9.9.9");
            break;
          case 6:
            port = 332;
            break;
          case 7:
            from = kServers[1 + (op >> 3 & 3)];
            break;
          default:
            break;
        }
        link.OnDatagram(datagram, QHostAddress(from), port);
        break;
      }
    }
    FUZZ_CHECK(link.sequence() >= 0 && link.sequence() <= 9);
    FUZZ_CHECK(link.pending_resends() >= 0 && link.pending_resends() <= corvel::kResends);
  }
  return 0;
}
