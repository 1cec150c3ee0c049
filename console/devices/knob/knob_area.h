#pragma once

// The console's jog knob and control panel: one object that owns the knob state and the
// handling of both knob types, and offers the windows what they call (SelectKnobDevice,
// ShowKnobIdleBanner, QueueKnobOutput, the wheel routines). The station's wiring creates it
// (station_knob.h); tests build it from recording stand-ins.

#include <QByteArray>
#include <QObject>
#include <cstdint>

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_keys.h"
#include "console/devices/knob/knob_output.h"
#include "console/devices/knob/knob_readers.h"
#include "console/devices/knob/knob_selection.h"
#include "console/devices/knob/knob_wheel.h"
#include "console/devices/knob/panel_keys_server.h"
#include "console/devices/knob/panel_keys_vtr.h"

namespace devices {

class KnobArea : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    foundation::SettingsStore& settings;
    const platform::Clock& clock;
    station::ProgramTables& tables;
    serverlink::ServerLink& link;
    serverlink::WindowBindings& bindings;
    const VtrStatusTable& vtrs;
    VtrWindowTables& vtr_windows;
    serverlink::ChannelViewSink& views;
    KnobCommandSink& commands;
    KnobPortInput& input;
    KnobServices services;
  };

  explicit KnobArea(Parts parts, QObject* parent = nullptr);
  ~KnobArea() override;

  KnobState& state() { return state_; }
  // Each window kind sets its part here when it is created and clears it when it goes.
  KnobWindows& windows() { return windows_; }
  KnobContext& context() { return context_; }

  // What the windows call.
  void SelectKnobDevice(int kind, int device) { selection_.SelectKnobDevice(kind, device); }
  void ShowKnobIdleBanner() { output_.ShowKnobIdleBanner(); }
  void QueueKnobOutput(const QByteArray& frame) { output_.QueueKnobOutput(frame); }
  QByteArray BuildPanelModeFrame(bool jog, bool var) { return output_.BuildModeFrame(jog, var); }
  void KnobMoveServerChannel(int channel, int position, int step) {
    wheel_.KnobMoveServerChannel(channel, position, step);
  }
  void KnobMoveVtr(int vtr, int position, int step) { wheel_.KnobMoveVtr(vtr, position, step); }

  // The parts, for the readers' callers and the tests.
  KnobOutput& output() { return output_; }
  KnobSelection& selection() { return selection_; }
  KnobWheel& wheel() { return wheel_; }
  PanelKeysForServer& server_keys() { return server_keys_; }
  PanelKeysForVtr& vtr_keys() { return vtr_keys_; }
  KnobKeys& keys() { return keys_; }
  KnobReaders& readers() { return readers_; }

  // The poll timers' bodies (timeSK_JLC, timeSK_DNF).
  void JlcTick();
  void DnfTick();
  // Runs the one-shot timers that are due: timeTBar_DNF, time_Num_DNF, timeDBounce_JLC (which
  // only stops), timeSK_DNF_VTR(1..4).
  void TickTimers();
  std::int64_t NextDueMs() const { return context_.timers.NextDueMs(); }

  // timeFlashButton fired: every lamp flash request is cleared.
  void ClearPanelFlash() { state_.PanelFlash.fill(false); }

  // Called after anything that may have started a one-shot (the station rearms its driver).
  std::function<void()> timers_changed;

 private:
  KnobState state_;
  KnobWindows windows_;
  KnobContext context_;
  KnobOutput output_;
  KnobSelection selection_;
  KnobWheel wheel_;
  PanelKeysForServer server_keys_;
  PanelKeysForVtr vtr_keys_;
  KnobKeys keys_;
  KnobReaders readers_;
};

}  // namespace devices
