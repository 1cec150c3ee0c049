#pragma once

// What the targets over the programs' Qt code share: the application object that timers,
// sockets and codecs expect, and Qt views of the fuzzer's bytes.

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// One QCoreApplication for the process, made on first use with a name of its own, so libFuzzer's
// options never reach Qt's argument parsing. Qt's warnings about bad input are dropped: millions
// of them would slow the fuzzer down and say nothing a crash would not.
inline void EnsureQtApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
      fprintf(stderr, "%s\n", qPrintable(text));
      abort();
    }
  });
  static int argc = 1;
  static char name[] = "vortan-fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// A deep copy: the parsers may keep what they are given beyond the call.
inline QByteArray ToByteArray(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace fuzz
