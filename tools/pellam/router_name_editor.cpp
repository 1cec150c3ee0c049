/*
 * Holds the state behind the router name editor: the lists of all routers, the current router,
 * source and destination, and whether anything counts as changed. Start has to run first, since it
 * sets the current numbers and loads the lists. After that the stepping methods move the numbers
 * and show the entry, which calls view_changed_, while the setters write into the entry that
 * Source() or Destination() picks. Edits stay in memory until WriteLists succeeds and clears
 * lists_changed_.
 */
#include "tools/pellam/router_name_editor.h"

#include <QDir>

#include "console/foundation/router_names/router_name_list_writer.h"
#include "console/foundation/settings_rules.h"
#include "platform/paths.h"

namespace pellam {
namespace {

using router_names::kRouterCount;
using router_names::kRouterEntryCount;
using router_names::kRouterLevelCount;

// Leading and trailing blanks go, as the text boxes' change handlers store their texts.
QString TrimBlanks(const QString& text) { return foundation::TextRule(text); }

}  // namespace

QStringList ListRouterIcons(const QString& program_folder) {
  // A missing folder is no error: the listing is empty, and ShownIconIndex then answers -1.
  const QString folder =
      QDir(program_folder).filePath(platform::MatchExistingName(program_folder, "ICONS"));
  QStringList icons;
  const QStringList files =
      QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : files) {
    // The suffix is compared without regard to case, so both "cam.ico" and "CAM.ICO" are offered.
    if (!name.endsWith(QStringLiteral(".ICO"), Qt::CaseInsensitive)) continue;
    if (!router_names::IsStorableNameListText(name)) continue;
    icons << name;
  }
  return icons;
}

RouterNameEditor::RouterNameEditor(QString program_folder, EditorPrompts& prompts)
    : folder_(std::move(program_folder)), prompts_(prompts) {}

// The numbers are set and the lists loaded before anything is shown, because showing reads the
// entry they select. Showing also marks the lists as changed, so ConfirmClose asks about saving
// even right after the start.
void RouterNameEditor::Start(const QStringList& icons) {
  current_router_ = 1;
  current_source_ = 1;
  current_destination_ = 1;
  icons_ = icons;
  router_names::LoadRouterNameLists(folder_, lists_);
  ShowSourceEntry();
  ShowDestinationEntry();
}

// The current numbers count from 1 and index the arrays directly; the stepping methods keep them
// within their ranges, so there is no check here.
router_names::RouterSourceEntry& RouterNameEditor::Source() {
  return lists_[static_cast<size_t>(current_router_)].Sources[static_cast<size_t>(current_source_)];
}

router_names::RouterDestinationEntry& RouterNameEditor::Destination() {
  return lists_[static_cast<size_t>(current_router_)]
      .Destinations[static_cast<size_t>(current_destination_)];
}

const router_names::RouterSourceEntry& RouterNameEditor::SourceEntry() const {
  return lists_[static_cast<size_t>(current_router_)].Sources[static_cast<size_t>(current_source_)];
}

const router_names::RouterDestinationEntry& RouterNameEditor::DestinationEntry() const {
  return lists_[static_cast<size_t>(current_router_)]
      .Destinations[static_cast<size_t>(current_destination_)];
}

// Gives the place of the entry's icon in the list, -1 if there are no icons, and 0, the first
// icon, if the name is not found. With A.ICO and B.ICO listed, "B.ICO " gives 1 and "C.ICO" gives
// 0. The match respects case, and the entry itself is left as it is.
int RouterNameEditor::ShownIconIndex(Side side) const {
  if (icons_.isEmpty()) return -1;
  const QString wanted =
      TrimBlanks(side == Side::kSource ? SourceEntry().Icon : DestinationEntry().Icon);
  for (qsizetype i = 0; i < icons_.size(); ++i) {
    if (TrimBlanks(icons_[i]) == wanted) return static_cast<int>(i);
  }
  return 0;
}

// Showing an entry puts each field into its box, and the boxes' change handlers store the shown
// values back as an edit does: the texts come back trimmed and the lists count as changed.
void RouterNameEditor::ShowSourceEntry() {
  router_names::RouterSourceEntry& e = Source();
  e.Description = TrimBlanks(e.Description);
  e.Label = TrimBlanks(e.Label);
  lists_changed_ = true;
  if (view_changed_) view_changed_();
}

void RouterNameEditor::ShowDestinationEntry() {
  router_names::RouterDestinationEntry& e = Destination();
  e.Description = TrimBlanks(e.Description);
  e.Label = TrimBlanks(e.Label);
  lists_changed_ = true;
  if (view_changed_) view_changed_();
}

// Both entries go back to 1 even at router 1, where the router number itself cannot drop further.
void RouterNameEditor::RouterDown() {
  if (current_router_ > 1) --current_router_;
  current_source_ = 1;
  current_destination_ = 1;
  ShowSourceEntry();
  ShowDestinationEntry();
}

void RouterNameEditor::RouterUp() {
  if (current_router_ < kRouterCount) ++current_router_;
  current_source_ = 1;
  current_destination_ = 1;
  ShowSourceEntry();
  ShowDestinationEntry();
}

// At either end the number stays put instead of wrapping round, and the entry is shown again all
// the same.
void RouterNameEditor::StepEntry(SpinDirection direction) {
  switch (direction) {
    case SpinDirection::kSourceDown:
      if (current_source_ > 1) --current_source_;
      ShowSourceEntry();
      break;
    case SpinDirection::kSourceUp:
      if (current_source_ < kRouterEntryCount) ++current_source_;
      ShowSourceEntry();
      break;
    case SpinDirection::kDestinationDown:
      if (current_destination_ > 1) --current_destination_;
      ShowDestinationEntry();
      break;
    case SpinDirection::kDestinationUp:
      if (current_destination_ < kRouterEntryCount) ++current_destination_;
      ShowDestinationEntry();
      break;
    case SpinDirection::kNone:
      break;
  }
}

// Arms the hold without stepping. A repeat left from an earlier press is stopped, so the new
// direction waits out the full delay first.
void RouterNameEditor::PressEntryArrow(SpinDirection direction, std::int64_t now_ms) {
  spin_direction_ = direction;
  hold_repeat_.Stop();
  hold_delay_.Start(now_ms);
}

void RouterNameEditor::ReleaseEntryArrow() {
  hold_delay_.Stop();
  hold_repeat_.Stop();
}

void RouterNameEditor::Tick(std::int64_t now_ms) {
  // The delay fires once and hands over to the repeat, so the two timers never run together.
  if (hold_delay_.Due(now_ms)) {
    hold_delay_.Stop();
    hold_repeat_.Start(now_ms);
  }
  if (hold_repeat_.Due(now_ms)) {
    // Restarted from now_ms and not from the time it was due, so a late tick makes one step
    // instead of a burst to catch up.
    hold_repeat_.Start(now_ms);
    StepEntry(spin_direction_);
  }
}

std::int64_t RouterNameEditor::NextDueMs() const {
  return foundation::EarlierDue(hold_delay_.DueMs(), hold_repeat_.DueMs());
}

void RouterNameEditor::SetShow(Side side, bool shown) {
  (side == Side::kSource ? Source().Visible : Destination().Visible) = shown;
  lists_changed_ = true;
}

void RouterNameEditor::SetPhysicalPosition(Side side, int position) {
  // A negative position, such as a list box's -1 for no selection, changes nothing and leaves the
  // lists unmarked.
  if (position < 0 || position >= kRouterEntryCount) return;
  // The position counts from 0 and the stored number from 1, so the first row becomes 1 and the
  // last kRouterEntryCount.
  const auto number = static_cast<std::int16_t>(position + 1);
  (side == Side::kSource ? Source().Input : Destination().Output) = number;
  lists_changed_ = true;
}

void RouterNameEditor::SetIconFile(Side side, const QString& name) {
  (side == Side::kSource ? Source().Icon : Destination().Icon) = TrimBlanks(name);
  lists_changed_ = true;
}

void RouterNameEditor::SetDescription(Side side, const QString& text) {
  (side == Side::kSource ? Source().Description : Destination().Description) = TrimBlanks(text);
  lists_changed_ = true;
}

void RouterNameEditor::SetLabel(Side side, const QString& text) {
  (side == Side::kSource ? Source().Label : Destination().Label) = TrimBlanks(text);
  lists_changed_ = true;
}

// Levels belong to sources alone and count from 1; a number outside the range is ignored.
void RouterNameEditor::SetLevel(int level, bool active) {
  if (level < 1 || level > kRouterLevelCount) return;
  Source().Level[static_cast<size_t>(level)] = active;
  lists_changed_ = true;
}

bool RouterNameEditor::WriteLists() {
  router_names::RouterNameWriteReport report;
  if (router_names::WriteRouterNameLists(folder_, lists_, &report)) {
    lists_changed_ = false;
    return true;
  }
  // On failure lists_changed_ stays set, so closing asks about saving again; each problem gets a
  // line of its own in the message.
  QString text = QStringLiteral("The router name lists could not be saved.");
  for (const QString& problem : report.problems) text += u'\n' + problem;
  prompts_.ShowSaveFailure(text);
  return false;
}

// Writes only if the search finds no conflict; otherwise the conflict is shown and the files stay
// as they were. The progress callback may be empty, and it gets 0 before and after the search so
// that the display starts and ends at nothing.
bool RouterNameEditor::Save(const std::function<void(int)>& progress) {
  conflict_found_ = false;
  if (progress) progress(0);
  const auto conflict = router_names::FindRouterListConflict(lists_, progress);
  if (conflict) {
    prompts_.ShowConflict(router_names::RouterConflictMessage(*conflict));
    conflict_found_ = true;
  }
  if (progress) progress(0);
  if (conflict_found_) return false;
  return WriteLists();
}

bool RouterNameEditor::ConfirmClose() {
  // Evaluated from left to right: unchanged lists raise no question, a refusal writes nothing, and
  // only a failed write keeps the window open without asking about the exit.
  if (lists_changed_ && prompts_.AskSaveChanges() && !WriteLists()) return false;
  return prompts_.AskExit();
}

}  // namespace pellam
