/*
 * SetUp builds its pieces in dependency order: the simulator's port goes into the settings file,
 * the console starts on the folder holding that file, and the login runs through the real dialogs.
 * A fatal failure at any step, including inside the login helper, keeps the test body from
 * running. Derived tests work through the protected members.
 */
#pragma once

// The composed console as an operator first meets it, for widget tests: the video-server
// simulator on the loopback address with a few clips, a settings file that points four channels
// at it, the first administrator entered and logged in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "console/app/ui/console.h"
#include "console/foundation/ui/login_window.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {

class SimulatorConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    ASSERT_TRUE(sim_.RunScript(testing_peers::SimulatorDemoScript()));
    ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                      QStringLiteral("127.0.0.1"), sim_.port(), 4));
    StationOptions options;
    options.data_root = dir_.path();
    options.ports = mainwindow::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    // A quit request does nothing here, so the test process keeps running.
    options.quit = [] {};
    // Changes no scheduling and answers with the error for a refused permission.
    options.set_realtime = [](long long, long) { return EPERM; };
    console_ = std::make_unique<Console>(options);
    ASSERT_TRUE(console_->Start());
    mainwindow::MainWindow& w = console_->main_window();
    w.resize(1600, 1000);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EnterFirstAdministratorAndLogIn();
  }

  mainwindow::MainWindow& main_window() { return console_->main_window(); }

  // Searches all descendants but skips hidden ones, so a window that has closed but is not yet
  // deleted does not count; nullptr when none is showing.
  template <typename T>
  static T* FindVisible(QWidget* root, const QString& name = {}) {
    for (T* w : root->findChildren<T*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }

  // Members are destroyed in reverse order, so the console goes first, while the simulator and the
  // data folder still exist.
  QTemporaryDir dir_;
  testing_peers::VideoServerSim sim_;
  std::unique_ptr<Console> console_;

 private:
  void EnterFirstAdministratorAndLogIn() {
    mainwindow::MainWindow& w = main_window();
    // Looked up without waiting, so the dialog must already be visible once the main window is
    // exposed.
    auto* first = FindVisible<QDialog>(&w, QStringLiteral("FirstAdministratorDialog"));
    ASSERT_NE(first, nullptr);
    first->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Chief"));
    first->findChild<QLineEdit*>(QStringLiteral("txtPW"))->setText(QStringLiteral("s3cret"));
    first->findChild<QLineEdit*>(QStringLiteral("txtConfirm"))->setText(QStringLiteral("s3cret"));
    first->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    w.ClickToolbar(9);
    foundation::LoginWindow* login = nullptr;
    // The lambda also assigns login, which is therefore set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (login = FindVisible<foundation::LoginWindow>(&w)) != nullptr; }, 2000));
    login->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Chief"));
    login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("s3cret"));
    login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    // The login window's disappearance is the sign that the login was accepted.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FindVisible<foundation::LoginWindow>(&w) == nullptr; }, 2000));
  }
};

}  // namespace station
