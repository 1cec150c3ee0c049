#pragma once

// Everything the console writes to the knob port goes through QueueKnobOutput: a six-slot queue
// of which each call writes at most one frame, and, when nothing waits, a refresh that keeps the
// knob's display and the panel's lamps in step with the driven device, writing only what changed
// since it last wrote it (lamps before lines). ShowKnobIdleBanner drops the selection and shows
// the idle texts.

#include <QByteArray>
#include <QString>

#include "console/devices/knob/knob_context.h"
#include "console/devices/panel_frames.h"

namespace devices {

class KnobOutput {
 public:
  explicit KnobOutput(KnobContext& context) : c_(context) {}

  // A non-empty frame is queued and the head of the queue written; an empty one asks for a
  // refresh when nothing waits. Nothing at all while the knob is disabled.
  void QueueKnobOutput(const QByteArray& frame);
  void ShowKnobIdleBanner();

  // BuildPanelModeFrame with the knob state's PanelWheelMode.
  QByteArray BuildModeFrame(bool jog, bool var);
  // The mode frame, queued.
  void QueueModeFrame(bool jog, bool var) { QueueKnobOutput(BuildModeFrame(jog, var)); }

  // The panel's lamps for a server channel or a VTR by the lamp rules; as the refresh does, the
  // channel's call advances the blink count, clears mode requests the device has reported and
  // takes the flashes it shows.
  PanelLampRecord BuildServerLamps(int channel);
  PanelLampRecord BuildVtrLamps(int vtr);

  // The panel's two lines for the device the knob drives (kind 1 or 2).
  QString PanelLine1() const;
  QString PanelLine2() const;

  // The idle banner's lower line: "Quorel V." and the program version.
  static QString IdleVersionLine();

 private:
  void Refresh();
  void RefreshKnobDisplay();
  void RefreshPanel();
  void Write(const QByteArray& frame);
  bool TakeFlash(PanelFlashLamp flash);

  KnobContext& c_;
};

// The label of a device of a kind (channel 1..32, VTR 1..16, router 1..8); empty out of range.
QString KnobDeviceLabel(const KnobContext& context, int kind, int device);

}  // namespace devices
