#pragma once

// The exit question of the console and its checks of the newsroom connections: the operator
// confirms; connected iNews monitors are listed and can be told that the console closes, after
// which the whole dialogue is tried again every 2 seconds until the program ends; connected KTRX
// clients are listed.

#include <QObject>
#include <functional>

#include "console/foundation/loop_timer.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/operator_dialogs.h"

namespace station {

inline constexpr int kExitRetryMs = 2000;

class ExitDialogue : public QObject {
  Q_OBJECT
 public:
  ExitDialogue(station::AreaRegistry& registry, station::OperatorDialogs& dialogs,
               QObject* parent = nullptr);

  // The main window's QueryUnload: `done(true)` when it may unload.
  void QueryUnload(std::function<void(bool may_unload)> done);
  // The main window's Unload: the GPI board closes.
  void Unload();

  // Tries the exit again (closes the main window), from timeExit.
  std::function<void()> close_main_window;
  // One tick of timeExit: the timer keeps running and the exit is tried again.
  void RetryTick();

  foundation::LoopTimer& exit_timer() { return time_exit_; }  // timeExit

 private:
  void CheckKtrx(bool cancelled, std::function<void(bool)> done);

  station::AreaRegistry& registry_;
  station::OperatorDialogs& dialogs_;
  foundation::LoopTimer time_exit_;
};

}  // namespace station
