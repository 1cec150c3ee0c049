#pragma once

// The console's outward interfaces answered by nothing, for benchmarks that time the logic
// behind them: no datagram leaves, no box is shown, no window opens.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "console/foundation/operator_messages.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/serverlink/server_link.h"

namespace bench_stubs {

class NullServerTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

class SilentMessages final : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString&, const QString&) override {}
};

class SilentDialogs final : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec&, std::function<void(station::BoxAnswer)>) override {
  }
};

class NoMainWindow final : public station::MainWindowControl {
 public:
  QObject* OpenWindow(const QString&, int) override { return nullptr; }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
};

}  // namespace bench_stubs
