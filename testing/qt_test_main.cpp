// One main for every Qt test binary: tests may create sockets, timers and (in the window tests)
// widgets, which need an application object, and they run without a display.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef VORTAN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleMock(&argc, argv);
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
