#pragma once

// The router name-list editor's state and commands: the lists of routers 1..8, the router and
// the two entries shown, the held-arrow stepping, the field edits, Save with its duplicate check
// and the exit questions. The window shows what this holds and hands every user action here;
// questions and messages go through EditorPrompts, so all of it runs without a window.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/router_names/router_name_list.h"

namespace pellam {

// Which of the two tabs an edit is for.
enum class Side { kSource, kDestination };

// SpinDirection: the entry arrow held down.
enum class SpinDirection : std::int16_t {
  kNone = 0,
  kSourceDown = 1,
  kSourceUp = 2,
  kDestinationDown = 3,
  kDestinationUp = 4,
};

inline constexpr std::int64_t kHoldDelayMs = 500;
inline constexpr std::int64_t kHoldRepeatMs = 50;

// The editor's texts, exactly as the operator sees them.
inline QString ConflictTitle() { return QStringLiteral("Error"); }
inline QString ExitQuestionTitle() { return QStringLiteral("Warning"); }
inline QString SaveChangesQuestion() {
  return QStringLiteral("Would you like to save any changes made?");
}
inline QString ExitQuestion() {
  return QStringLiteral("Are you sure you would like to exit this program?");
}

class EditorPrompts {
 public:
  virtual ~EditorPrompts() = default;
  // The duplicate check's message: title "Error", OK, exclamation icon.
  virtual void ShowConflict(const QString& text) = 0;
  // "Would you like to save any changes made?" (Yes/No); true for Yes.
  virtual bool AskSaveChanges() = 0;
  // "Are you sure you would like to exit this program?" (Yes/No, No the default); true for Yes.
  virtual bool AskExit() = 0;
  // A save that could not write every list.
  virtual void ShowSaveFailure(const QString& text) = 0;
};

// The ".ICO" files of the folder "ICONS" inside `program_folder` (both names matched without
// regard to case), sorted by name. Names a list file could not store are left out.
QStringList ListRouterIcons(const QString& program_folder);

class RouterNameEditor {
 public:
  RouterNameEditor(QString program_folder, EditorPrompts& prompts);

  // Called after each entry is shown, so the window can show it.
  void SetViewChanged(std::function<void()> view_changed) {
    view_changed_ = std::move(view_changed);
  }

  // The start-up steps of the logic, after the window has listed the icons (`icons`, in their
  // order): every list read from the program folder, then source and destination entry 1 of
  // router 1 shown.
  void Start(const QStringList& icons);

  const router_names::RouterNameLists& lists() const { return lists_; }
  const QStringList& icons() const { return icons_; }
  const QString& folder() const { return folder_; }
  int CurrentRouter() const { return current_router_; }
  int CurrentSource() const { return current_source_; }
  int CurrentDestination() const { return current_destination_; }
  SpinDirection spin_direction() const { return spin_direction_; }
  bool ListsChanged() const { return lists_changed_; }
  bool ConflictFound() const { return conflict_found_; }

  const router_names::RouterSourceEntry& SourceEntry() const;
  const router_names::RouterDestinationEntry& DestinationEntry() const;
  // The icon the image combo selects for the shown entry: the first whose name matches the
  // entry's icon (blanks trimmed, case counts), else the first; -1 without icons.
  int ShownIconIndex(Side side) const;

  // Router arrows.
  void RouterDown();
  void RouterUp();
  // An entry arrow's click: one step within 1..1024.
  void StepEntry(SpinDirection direction);
  // An entry arrow held: after kHoldDelayMs it steps every kHoldRepeatMs until released.
  void PressEntryArrow(SpinDirection direction, std::int64_t now_ms);
  void ReleaseEntryArrow();
  void Tick(std::int64_t now_ms);
  // When Tick next has work; -1 when nothing is held.
  std::int64_t NextDueMs() const;

  // Field edits of the shown entry; each sets ListsChanged.
  void SetShow(Side side, bool shown);
  // The drop-down's position 0..1023; the number becomes position + 1.
  void SetPhysicalPosition(Side side, int position);
  void SetIconFile(Side side, const QString& name);
  void SetDescription(Side side, const QString& text);
  void SetLabel(Side side, const QString& text);
  void SetLevel(int level, bool active);

  // "Save": the duplicate check (its steps to `progress`, then 0), then the lists written.
  // True when the window is to close; false after a conflict or a failed write.
  bool Save(const std::function<void(int)>& progress = {});
  // The exit questions; true when the program may end.
  bool ConfirmClose();

  // WriteRouterNameLists: writes the lists and clears ListsChanged; a failure is shown and
  // leaves ListsChanged set.
  bool WriteLists();

 private:
  router_names::RouterSourceEntry& Source();
  router_names::RouterDestinationEntry& Destination();
  void ShowSourceEntry();
  void ShowDestinationEntry();

  QString folder_;
  EditorPrompts& prompts_;
  std::function<void()> view_changed_;
  router_names::RouterNameLists lists_;
  QStringList icons_;
  int current_router_ = 1;
  int current_source_ = 1;
  int current_destination_ = 1;
  SpinDirection spin_direction_ = SpinDirection::kNone;
  bool lists_changed_ = false;
  bool conflict_found_ = false;
  foundation::ClockTimer hold_delay_{kHoldDelayMs};
  foundation::ClockTimer hold_repeat_{kHoldRepeatMs};
};

}  // namespace pellam
