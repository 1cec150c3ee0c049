/*
 * Holds, by name, the kinds of window that can be opened, the start-up operations and the timers,
 * and a list of menu commands. A kind must be registered before Open can use it: Open picks a
 * slot, calls the kind's create function and remembers the window through a QPointer. For some
 * forms the taken slots are also marked in the shared ProgramTables, where 0 is free and Open
 * writes -1. Slots count from 1, and index 0 is unused.
 */
#include "console/foundation/station/area_registry.h"

namespace station {

// The array needs count + 1 elements, as element 0 is skipped. With flags 1 to 3 at -1, 0, -1 the
// result is 2; a result of 0 means none is free.
int NextFreeSlot(const std::int16_t* flags, int count) {
  for (int slot = 1; slot <= count; ++slot) {
    if (flags[slot] == 0) return slot;
  }
  return 0;
}

AreaRegistry::AreaRegistry(ProgramTables& tables, const platform::Clock& clock, QObject* parent)
    : QObject(parent), tables_(tables), clock_(clock) {}

// Done here because the areas' destructors may still reach the registry's members; QObject's own
// destructor would delete the children only after those members had gone.
AreaRegistry::~AreaRegistry() { DeleteAreas(); }

void AreaRegistry::DeleteAreas() {
  // An area's destructor takes it out of children(), so the list shrinks as it goes.
  while (!children().isEmpty()) delete children().last();
}

AreaRegistry::Kind* AreaRegistry::Find(const QString& form) {
  auto it = kinds_.find(form);
  return it == kinds_.end() ? nullptr : &it->second;
}

const AreaRegistry::Kind* AreaRegistry::Find(const QString& form) const {
  auto it = kinds_.find(form);
  return it == kinds_.end() ? nullptr : &it->second;
}

// Gives the shared flag array of a form, indexed by slot, or null for a form that has none; Open
// then judges slots by its own window pointers.
std::int16_t* AreaRegistry::OpenFlags(const QString& form) {
  if (form == form::kServer) return tables_.ServerWindowOpen.data();
  if (form == form::kSegment) return tables_.SegmentWindowOpen.data();
  if (form == form::kVtr) return tables_.VtrWindowOpen.data();
  if (form == form::kDigitise) return tables_.DigitiseWindowOpen.data();
  if (form == form::kFastMark) return tables_.FastMarkWindowOpen.data();
  if (form == form::kRundown) return tables_.PlaylistWindowOpen.data();
  return nullptr;
}

void AreaRegistry::RegisterWindow(WindowSpec desc) {
  if (desc.slot_count < 1) desc.slot_count = 1;
  Kind kind;
  // One element more than the slots, so that a slot number can index it directly.
  kind.instances.resize(static_cast<size_t>(desc.slot_count) + 1);
  // A kind with a single slot gets no flags even if its form has an array, so Open never marks it.
  kind.flags = desc.slot_count > 1 ? OpenFlags(desc.form) : nullptr;
  // Copied first, since the next line moves desc away and the name is still needed as the map key.
  const QString name = desc.form;
  kind.desc = std::move(desc);
  kinds_[name] = std::move(kind);
  emit RegistryChanged();
}

QStringList AreaRegistry::Forms() const {
  QStringList forms;
  for (const auto& [form, kind] : kinds_) {
    // A kind may be registered without a create function; it is then left out here, and Open
    // returns an empty result for it.
    if (kind.desc.create) forms << form;
  }
  return forms;
}

bool AreaRegistry::HasOpener(const QString& form) const {
  const Kind* kind = Find(form);
  return kind != nullptr && static_cast<bool>(kind->desc.create);
}

int AreaRegistry::Slots(const QString& form) const {
  const Kind* kind = Find(form);
  return kind == nullptr ? 0 : kind->desc.slot_count;
}

bool AreaRegistry::IsMdiChild(const QString& form) const {
  const Kind* kind = Find(form);
  return kind != nullptr && kind->desc.mdi_child;
}

QObject* AreaRegistry::Instance(const QString& form, int slot) const {
  const Kind* kind = Find(form);
  if (kind == nullptr || slot < 1 || slot > kind->desc.slot_count) return nullptr;
  // The QPointer turns null by itself when the window is destroyed, so a closed window reads as no
  // instance.
  return kind->instances[static_cast<size_t>(slot)].data();
}

// Returns an empty result when no window can be given. A rundown must be asked for by its number,
// a single-slot form ignores the number, and the others take a valid number as it is or search for
// a free slot. With three slots, slot 1 open and 0 asked for, the window lands in slot 2.
OpenedWindow AreaRegistry::Open(const QString& form, int slot) {
  Kind* kind = Find(form);
  if (kind == nullptr || !kind->desc.create) return {};
  const int slot_count = kind->desc.slot_count;
  const bool by_number = form == form::kRundown;
  if (slot_count > 1 && !by_number) {
    // A slot its opener took already, else the lowest slot whose flag is clear; with every
    // slot open nothing happens.
    if (slot < 1 || slot > slot_count) {
      slot = kind->flags != nullptr ? NextFreeSlot(kind->flags, slot_count) : 0;
    }
    // Without flags, a slot is free when its window pointer is null. The loop runs only while slot
    // is 0, so a valid number passed in is kept.
    if (kind->flags == nullptr) {
      for (int s = 1; s <= slot_count && slot == 0; ++s) {
        if (kind->instances[static_cast<size_t>(s)].isNull()) slot = s;
      }
    }
    if (slot == 0) return {};
  } else if (!by_number) {
    slot = 1;
  }
  // Rundown numbers arrive here unchecked, and the value indexes both arrays below.
  if (slot < 1 || slot > slot_count) return {};

  OpenedWindow opened;
  opened.slot = slot;
  QPointer<QObject>& instance = kind->instances[static_cast<size_t>(slot)];
  // A window still alive in the slot is handed back with created left false; create is not called
  // again.
  if (instance.isNull()) {
    QObject* window = kind->desc.create(slot);
    if (window == nullptr) return {};
    window->setProperty("Tag", QString::number(slot));
    instance = window;
    opened.created = true;
    std::int16_t* flags = kind->flags;
    if (flags != nullptr) {
      // The slot is free again once its window is gone, whether or not the window cleared its
      // flag itself.
      connect(window, &QObject::destroyed, this, [this, form, slot] {
        // The registry is the connection's context, so Qt drops the handler once the registry
        // itself has gone.
        if (std::int16_t* f = OpenFlags(form)) f[slot] = 0;
      });
    }
  }
  // Reached only with a window in place, so a create that returned null does not get its slot
  // marked here. A reused window has its flag set again too.
  if (kind->flags != nullptr) kind->flags[slot] = -1;
  opened.window = instance.data();
  return opened;
}

void AreaRegistry::SetStartupOperation(const QString& name, StartupOperation operation) {
  startup_operations_[name] = std::move(operation);
}

bool AreaRegistry::HasStartupOperation(const QString& name) const {
  auto it = startup_operations_.find(name);
  return it != startup_operations_.end() && static_cast<bool>(it->second);
}

bool AreaRegistry::RunStartupOperation(const QString& name, StartupContext& context) const {
  auto it = startup_operations_.find(name);
  // False means nothing ran, because the name is unknown or its function is empty; the operation's
  // own outcome is not reported.
  if (it == startup_operations_.end() || !it->second) return false;
  it->second(context);
  return true;
}

// The timer is only set up here; StartTimer or StartLoadTimers starts it. Adding a name again
// destroys the earlier timer of that name.
void AreaRegistry::AddTimer(const QString& name, int interval_ms, bool running_at_load,
                            std::function<void()> tick) {
  TimerEntry entry;
  entry.timer = std::make_unique<foundation::LoopTimer>(clock_);
  entry.timer->setObjectName(name);
  entry.timer->setInterval(interval_ms);
  entry.running_at_load = running_at_load;
  QObject::connect(entry.timer.get(), &foundation::LoopTimer::timeout, this,
                   [tick = std::move(tick)] {
                     if (tick) tick();
                   });
  timers_[name] = std::move(entry);
}

foundation::LoopTimer* AreaRegistry::Timer(const QString& name) const {
  auto it = timers_.find(name);
  return it == timers_.end() ? nullptr : it->second.timer.get();
}

void AreaRegistry::StartTimer(const QString& name) {
  // An unknown name is passed over silently, here and in StopTimer.
  if (foundation::LoopTimer* timer = Timer(name)) timer->start();
}

void AreaRegistry::StopTimer(const QString& name) {
  if (foundation::LoopTimer* timer = Timer(name)) timer->stop();
}

void AreaRegistry::StartLoadTimers() {
  for (auto& [name, entry] : timers_) {
    // Timers added without the flag stay still until StartTimer names them.
    if (entry.running_at_load) entry.timer->start();
  }
}

void AreaRegistry::AddMenuCommand(MenuCommand command) {
  menu_commands_.push_back(std::move(command));
  emit RegistryChanged();
}

}  // namespace station
