/*
 * Wires the knob handlers around one shared context and drives them from two poll ticks. Each tick
 * runs the due one-shot timers, then its reader, and finally reports that timers may have changed.
 */
#include "console/devices/knob/knob_area.h"

namespace devices {

// Members are built in declaration order, so handlers must stay declared after the ones they are
// given.
KnobArea::KnobArea(Parts parts, QObject* parent)
    : QObject(parent),
      context_{parts.settings,
               parts.clock,
               parts.tables,
               state_,
               parts.link,
               parts.bindings,
               parts.vtrs,
               parts.vtr_windows,
               parts.views,
               windows_,
               parts.commands,
               std::move(parts.services),
               {}},
      output_(context_),
      selection_(context_, output_),
      wheel_(context_, output_),
      server_keys_(context_, output_, selection_),
      vtr_keys_(context_, output_),
      keys_(context_, server_keys_, vtr_keys_),
      readers_(context_, {output_, wheel_, keys_, server_keys_, vtr_keys_}, parts.input) {}

KnobArea::~KnobArea() = default;

void KnobArea::JlcTick() {
  TickTimers();
  readers_.JlcTick();
  // Comes last because the reader may have started a one-shot; an unset callback is skipped.
  if (timers_changed) timers_changed();
}

void KnobArea::DnfTick() {
  TickTimers();
  readers_.DnfTick();
  if (timers_changed) timers_changed();
}

void KnobArea::TickTimers() {
  KnobTimers& t = context_.timers;
  const std::int64_t now = context_.Now();
  if (t.tbar.Due(now)) wheel_.SendTBarCommand();
  if (t.number.Due(now)) {
    t.number.Stop();
    // When the number timer runs out, a waiting digit is dropped.
    state_.PanelPendingDigit = 0;
  }
  if (t.debounce.Due(now)) t.debounce.Stop();
  for (int k = 1; k <= 4; ++k) {
    if (t.select[static_cast<size_t>(k)].Due(now)) server_keys_.SelectTimerFired(k);
  }
}

}  // namespace devices
