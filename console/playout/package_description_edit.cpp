/*
 * Runs the idle countdown of a description editor, while the engine keeps the text: Opened and
 * TextChanged restart the countdown, Save ends it, and Tick, which has to be called repeatedly,
 * runs the close callback when the time is up.
 */
#include "console/playout/package_description_edit.h"

#include "console/foundation/common_helpers.h"
#include "console/playout/package_builder.h"
#include "platform/clock.h"

namespace playout {

PackageDescriptionEdit::PackageDescriptionEdit(PackageBuilder& engine, const platform::Clock& clock,
                                               bool non_dos_other, std::function<void()> close)
    : engine_(engine), clock_(clock), non_dos_other_(non_dos_other), close_(std::move(close)) {}

QString PackageDescriptionEdit::Opened() {
  idle_.Start(clock_.MonotonicMs());
  return engine_.DescriptionText();
}

void PackageDescriptionEdit::TextChanged() { idle_.Start(clock_.MonotonicMs()); }

int PackageDescriptionEdit::FilterKey(int key) const {
  return non_dos_other_ ? foundation::FilterNameKey(key) : key;
}

void PackageDescriptionEdit::Save(const QString& text) {
  idle_.Stop();
  engine_.SaveDescription(text.trimmed());
}

void PackageDescriptionEdit::Tick() {
  if (!idle_.Due(clock_.MonotonicMs())) return;
  // Stopped before the callback, so later ticks do not close again; the text is not saved here.
  idle_.Stop();
  if (close_) close_();
}

}  // namespace playout
