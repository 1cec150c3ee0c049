/*
 * Routes calls from the server link and the knob to the tool logic registered under a number. A
 * view is first resolved to a tool and to its record or play side, while a plain number goes
 * straight to the table lookup. When no logic is attached the forwarded call is dropped, but the
 * entries and cue banks live in the area and outlast the tools. Both tables are indexed by the
 * tool number itself, so slot 0 belongs to no tool.
 */
#include "console/windows/fast_mark_tools_area.h"

#include "console/serverlink/area/bank_marks.h"
#include "console/windows/fast_mark_tool.h"

namespace windows {
namespace {

bool ValidTool(int tool) { return tool >= 1 && tool <= FastMarkToolsArea::kTools; }

}  // namespace

// The services are held by reference and must outlive the area. The joins are held by value, but
// their pointers still refer to objects owned elsewhere.
FastMarkToolsArea::FastMarkToolsArea(ServerWindowServices& services, FastMarkJoins joins)
    : services_(services), joins_(std::move(joins)) {}

FastMarkToolEntry& FastMarkToolsArea::Entry(int tool) {
  // A number outside 1..4 gets slot 0, so the reference is valid for any input. Entry(0) and
  // Entry(7) share that slot, so a caller that must tell a bad number apart tests ValidTool first.
  return entries_[ValidTool(tool) ? static_cast<size_t>(tool) : 0];
}

const FastMarkToolEntry& FastMarkToolsArea::Entry(int tool) const {
  return entries_[ValidTool(tool) ? static_cast<size_t>(tool) : 0];
}

std::int16_t& FastMarkToolsArea::CurrentBank(int channel) {
  std::array<std::int16_t, 33>& banks =
      joins_.current_banks != nullptr ? *joins_.current_banks : own_banks_;
  // Channels 0..32 index directly; -1 or 33 falls back to slot 0 instead of running past the 33
  // banks.
  return banks[channel >= 0 && channel <= 32 ? static_cast<size_t>(channel) : 0];
}

void FastMarkToolsArea::QueueBankMarksForId(int channel) {
  if (joins_.bank_marks != nullptr) joins_.bank_marks->QueueBankMarksForId(channel);
}

void FastMarkToolsArea::SyncChannelCueBank(int channel) {
  if (channel < 1 || channel > 32) return;
  if (joins_.bank_marks != nullptr) {
    joins_.bank_marks->SyncChannelCueBank(channel);
    // Returning here keeps the tools from being told directly as well when the bank marks do the
    // synchronising.
    return;
  }
  for (FastMarkTool* tool : tools_) {
    if (tool != nullptr) tool->CueBanksChanged(channel);
  }
}

void FastMarkToolsArea::AttachTool(int tool, FastMarkTool* logic) {
  // The pointer is borrowed, so the logic must attach nullptr before it is destroyed. Bad numbers
  // are ignored, which keeps slot 0 null.
  if (ValidTool(tool)) tools_[static_cast<size_t>(tool)] = logic;
}

FastMarkTool* FastMarkToolsArea::Tool(int tool) const {
  return ValidTool(tool) ? tools_[static_cast<size_t>(tool)] : nullptr;
}

// Resolves a view to its attached tool, or nullptr. For other view kinds `record` is left
// untouched, so callers initialise it and read it only after a non-null result.
FastMarkTool* FastMarkToolsArea::Shown(const serverlink::ViewRef& view, bool* record) const {
  if (view.kind != serverlink::ViewKind::kFastMarkRecord &&
      view.kind != serverlink::ViewKind::kFastMarkPlay) {
    return nullptr;
  }
  *record = view.kind == serverlink::ViewKind::kFastMarkRecord;
  return Tool(view.index);
}

void FastMarkToolsArea::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                                 const QString& text) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record)) t->SetLinkLabel(record, label, text);
}

void FastMarkToolsArea::SetTimecodeDisplay(const serverlink::ViewRef& view,
                                           const QString& timecode) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record)) t->SetTimecodeDisplay(record, timecode);
}

void FastMarkToolsArea::SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) {
  bool record = false;
  // Only the play side has this lamp; a call for the record view is dropped.
  if (FastMarkTool* t = Shown(view, &record); t != nullptr && !record) t->SetProtectLamp(fill);
}

void FastMarkToolsArea::SetFastMarkRecordStatus(int window, const serverlink::StatusLabel& label) {
  if (FastMarkTool* t = Tool(window)) t->SetRecordStatus(label);
}

void FastMarkToolsArea::PaintFastMarkButtons(int window, const serverlink::FastMarkButtons& b) {
  if (FastMarkTool* t = Tool(window)) t->PaintButtons(b);
}

void FastMarkToolsArea::PaintMeters(const serverlink::ViewRef& view,
                                    const std::vector<serverlink::MeterDrawOp>& ops) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record)) t->PaintMeters(record, ops);
}

void FastMarkToolsArea::SetPlayReverse(const serverlink::ViewRef& view, bool lit) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record); t != nullptr && !record) t->SetPlayReverse(lit);
}

void FastMarkToolsArea::LightStartButton(const serverlink::ViewRef& view) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record); t != nullptr && !record) t->LightStart();
}

void FastMarkToolsArea::LightPlayReverseButton(const serverlink::ViewRef& view) {
  bool record = false;
  if (FastMarkTool* t = Shown(view, &record); t != nullptr && !record) t->LightPlayReverse();
}

// --- The knob's part ---------------------------------------------------------------------------

bool FastMarkToolsArea::FastMarkActive(int tool) const {
  // The range test comes first because Entry would answer for tool 5 from slot 0.
  return ValidTool(tool) && Entry(tool).Active == -1;
}

int FastMarkToolsArea::FastMarkActiveMark(int tool) const {
  return ValidTool(tool) ? Entry(tool).ActiveMark : 0;
}

void FastMarkToolsArea::SetFastMarkActiveMark(int tool, int mark) {
  if (ValidTool(tool)) Entry(tool).ActiveMark = static_cast<std::int16_t>(mark);
}

// Unlike SetFastMarkActiveMark, this also tells an attached tool to show the mark. The entry is
// written first and even without a tool, so the value is kept.
void FastMarkToolsArea::SetActiveFastMark(int tool, int mark) {
  if (!ValidTool(tool)) return;
  Entry(tool).ActiveMark = static_cast<std::int16_t>(mark);
  if (FastMarkTool* t = Tool(tool)) t->ShowActiveMark(mark);
}

void FastMarkToolsArea::ClickGotoLive(int tool) {
  if (FastMarkTool* t = Tool(tool)) t->ClickGotoLive();
}

void FastMarkToolsArea::ClickCue(int tool, int mark) {
  if (FastMarkTool* t = Tool(tool)) t->ClickCue(mark);
}

void FastMarkToolsArea::TakeMark(int tool, int mark) {
  if (FastMarkTool* t = Tool(tool)) t->TakeMark(mark, 1);
}

void FastMarkToolsArea::ClickMarkOut(int tool) {
  if (FastMarkTool* t = Tool(tool)) t->ClickMarkOut();
}

void FastMarkToolsArea::MakeSubClip(int tool) {
  if (FastMarkTool* t = Tool(tool)) t->ReleaseSubClip(0);
}

void FastMarkToolsArea::FocusTool(int tool) {
  // Calling an empty std::function throws, so the callback is tested as well as the tool.
  if (Tool(tool) != nullptr && focus_tool) focus_tool(tool);
}

}  // namespace windows
