// VortanScreens: pictures of the console as the operator sees it, for looking at before a window
// is called done. Composes the console against the simulator (on free ports, with its data in a
// temporary folder), enters the first administrator, logs in, opens every registered window in
// turn through its opener, and the channel dialogs through theirs, and writes one PNG per
// window into DIR, then one of the main window with the server channel window, playlist 1's
// rundown window and the catalogue browser open.
//
//   VortanScreens DIR     (scripts/screens runs it under a virtual display)

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "console/app/ui/console_tour_test_support.h"

namespace {

// Why a window the tour asked for is not there to take.
const char* Missing(const station::HeldWindow<QWidget>& window) {
  return window.gone() ? "closed before its picture was taken" : "nothing opened";
}

bool Save(QWidget* window, const QString& path) {
  const station::HeldWindow<QWidget> widget = window;
  if (!widget.alive()) return false;
  widget->raise();
  QTest::qWait(100);
  if (!widget.alive()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(widget.name()), Missing(widget));
    return false;
  }
  const QPixmap picture = widget->grab();
  const bool saved = picture.save(path);
  std::fprintf(stderr, "%s %s (%dx%d)\n", saved ? "wrote" : "cannot write", qPrintable(path),
               picture.width(), picture.height());
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vortan"));
  const QStringList args = QApplication::arguments();
  const QString out = args.size() > 1 ? args.at(1) : QStringLiteral("screens");
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
    return 1;
  }
  QTemporaryDir data;
  station::ConsoleOnSimulator on_sim(data.path(), station::PortPlan::FreePorts());
  QSize size(1600, 1000);
  if (QScreen* screen = QApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize());
  }
  if (!on_sim.StartAndLogIn(size)) {
    std::fprintf(stderr, "VortanScreens: %s\n", qPrintable(on_sim.error()));
    return 1;
  }
  if (!on_sim.WaitForChannels()) std::fprintf(stderr, "VortanScreens: channel formats unknown\n");
  on_sim.FillPlaylistOne();
  QTest::qWait(200);

  const QDir dir(out);
  int failures = 0;
  for (const QString& form : on_sim.Forms()) {
    const station::HeldWindow<QWidget> window = on_sim.Open(form);
    if (!window.alive()) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(form), Missing(window));
      ++failures;
      continue;
    }
    if (!Save(station::ConsoleOnSimulator::Frame(window), dir.filePath(form + ".png"))) ++failures;
    // Dialogs close again, so the next picture shows only its own window.
    on_sim.CloseDialog(window);
  }
  for (const auto& [name, open] : on_sim.ChannelDialogs()) {
    const station::HeldWindow<QWidget> dialog = on_sim.OpenThrough(open);
    if (!dialog.alive()) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), Missing(dialog));
      ++failures;
      continue;
    }
    if (!Save(station::ConsoleOnSimulator::Frame(dialog), dir.filePath(name + ".png"))) {
      ++failures;
    }
    on_sim.Close(dialog);
  }
  for (const QString& form :
       {station::form::kServer, station::form::kRundown, station::form::kCatalogue}) {
    on_sim.Open(form);
  }
  on_sim.FillPlaylistOne();
  QTest::qWait(500);
  if (!Save(&on_sim.main_window(), dir.filePath(QStringLiteral("MDIMain.png")))) ++failures;
  return failures == 0 ? 0 : 1;
}
