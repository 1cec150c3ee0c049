// The panels' fast-cue banks and the window's two catalogue browsers: the banks belong to the
// channels (every window that shows a channel shows and changes the same banks), the grids show
// the catalogue views 1 and 2 and load or stack their rows on the panels' channels.

#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/mediadb/catalogue_record.h"
#include "console/mediadb/catalogue_settings.h"
#include "console/mediadb/catalogue_store.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

// Banks are numbered from 0, so this is the highest index into a channel's banks.
constexpr int kLastBank = station::kCueBankCount - 1;

// Only the length is tested: a stored text that is not as long as a full time code, an empty one
// for instance, is shown as the zero time code.
QString BankText(const QString& stored) {
  return stored.size() == kZeroTimecode.size() ? stored : kZeroTimecode;
}

}  // namespace

// --- Fast-cue banks ----------------------------------------------------------------------------

int MediaListPlayer::Bank(int channel) const {
  // Channels 0 to 32 have an entry in the table, and the range test has to come before the access.
  // The clamp makes the stored number usable as a bank index, so -1 gives bank 0.
  if (channel < 0 || channel > 32) return 0;
  return std::clamp<int>(s_.knob.FastCueBank[static_cast<size_t>(channel)], 0, kLastBank);
}

void MediaListPlayer::KnobFocusRule(int channel) { HandOverCue(channel); }

// GridFocusChanged() sets focused_grid_ when a grid gains the focus and leaves it alone on a loss.
// The focus therefore goes back to the grid used last, even though a panel button has taken it
// meanwhile.
void MediaListPlayer::FocusLastGrid() {
  if (focused_grid_ == 1 || focused_grid_ == 2) view_.FocusGrid(focused_grid_);
}

// Takes the text from the shared entry text, not from a parameter, and puts it into the panel and
// into the bank the panel shows. The caller has to set the entry text first and pass a panel from
// 1 to kPanelCount.
void MediaListPlayer::StoreInBank(int panel) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  // The box holds only what went through the time-code routine, or the program's own text.
  p.cue_text = s_.timecode_entry_text;
  const int ch = Channel(panel);
  // A panel without a usable channel keeps the text on its face, but there is no bank to store it
  // in and nobody to tell.
  if (ch < 0 || ch > 32) return;
  s_.tables.ChannelCueBanks[static_cast<size_t>(ch)][static_cast<size_t>(p.bank)] = p.cue_text;
  s_.joins.BankMarksChanged(ch);
}

void MediaListPlayer::CueTextChanged(int panel, const QString& text) {
  if (panel < 1 || panel > kPanelCount) return;
  // A change that did not go through the shared entry text is undone (pasted text, a drop).
  Q_UNUSED(text);
  // Mark() and StepCue() write the shared entry text before they come here. Without that the
  // previous entry would land in the bank and be repainted.
  StoreInBank(panel);
  Repaint(panel);
}

void MediaListPlayer::CueKeyReleased(int panel) { KnobFocusRule(Channel(panel)); }

// Takes the channel's current time code as the panel's cue. An invalid channel, or a time code of
// another length, gives the zero time code.
void MediaListPlayer::Mark(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  const int ch = Channel(panel);
  QString t = ValidChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
  if (t.size() != kZeroTimecode.size()) t = kZeroTimecode;
  s_.timecode_entry_text = t;
  // An unchanged cue is neither stored nor announced again, but the knob and the focus are still
  // handed on below.
  if (look_.panels[static_cast<size_t>(panel)].cue_text != t) CueTextChanged(panel, t);
  KnobFocusRule(ch);
  FocusLastGrid();
}

void MediaListPlayer::CueGoTo(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  // ValidChannel() has to stay the first test, because it keeps a bad number from indexing
  // Status(). When a test fails nothing is sent, yet the knob and the grid focus are still
  // handled.
  const int ch = Channel(panel);
  // The cue passes the transport's guard before anything is sent.
  if (ValidChannel(ch) && s_.link.Status()[ch].Recording == 0 && transport_.Allows(ch)) {
    // The message is two command bytes followed by the panel's cue as BCD. The mirror gets the
    // same bytes as the channel itself.
    const QByteArray cue =
        CommandBytes({0x24, 0x31}) +
        foundation::TimecodeToBcd(look_.panels[static_cast<size_t>(panel)].cue_text, false);
    transport_.Send(ch, cue);
    transport_.Mirror(ch, cue);
  }
  KnobFocusRule(ch);
  FocusLastGrid();
}

// Moves the panel's cue by one unit: field 0 is an hour, 1 a minute, 2 a second and 3 a frame.
// Field 2 with up set adds 00:00:01;00, so 00:00:10;00 becomes 00:00:11;00.
void MediaListPlayer::StepCue(int panel, int field, bool up) {
  static const char* const kSteps[] = {"01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01"};
  if (panel < 1 || panel > kPanelCount || field < 0 || field > 3) return;
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  const QString t =
      foundation::AddSubtractTimecode(IsPal(), p.cue_text, QString::fromLatin1(kSteps[field]),
                                      up ? QStringLiteral("+") : QStringLiteral("-"));
  s_.timecode_entry_text = t;
  if (p.cue_text != t) CueTextChanged(panel, t);
  const int ch = Channel(panel);
  // The stepped cue is already stored at this point. A recording channel or a refusal by the
  // transport stops only the sending, not the change of the bank.
  if (ValidChannel(ch) && s_.link.Status()[ch].Recording == 0 && transport_.Allows(ch)) {
    SendCue(ch, t);
    transport_.Mirror(ch, CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(t, false));
  }
  KnobFocusRule(ch);
}

void MediaListPlayer::SelectBank(int panel, int bank) {
  if (panel < 1 || panel > kPanelCount) return;
  bank = std::clamp(bank, 0, kLastBank);
  // Choosing the bank already shown ends here, so the marks are not announced again and the knob
  // stays where it is.
  if (look_.panels[static_cast<size_t>(panel)].bank == bank) return;
  ApplyBank(panel, bank, true);
}

// Shows a bank on one panel. With run_handlers the bank also becomes the channel's current one and
// is announced to the others; without it only this panel changes, which lets ShowChannelBank()
// follow a change without starting another round.
void MediaListPlayer::ApplyBank(int panel, int bank, bool run_handlers) {
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  const int ch = Channel(panel);
  p.bank = bank;
  p.bank_label = QStringLiteral("Bank") + LogNumber(bank);
  if (ch < 0 || ch > 32) return;
  // This refers into the shared table, so the assignment to stored further down changes the bank
  // itself.
  QString& stored = s_.tables.ChannelCueBanks[static_cast<size_t>(ch)][static_cast<size_t>(bank)];
  const QString t = BankText(stored);
  s_.timecode_entry_text = t;
  if (!run_handlers) {
    // Shown as another panel or window left it: nothing is stored or spread again.
    p.cue_text = t;
    Repaint(panel);
    return;
  }
  s_.knob.FastCueBank[static_cast<size_t>(ch)] = static_cast<std::int16_t>(bank);
  // With an empty bank chosen on a panel that shows 00:00:01;00, t is the zero time code, which
  // differs, so both the panel and the empty bank receive it.
  if (p.cue_text != t) {
    p.cue_text = t;
    stored = t;
  }
  // Every bank change goes to the clip's stored marks and to every window on the channel.
  s_.joins.BankMarksChanged(ch);
  KnobFocusRule(ch);
  Repaint(panel);
}

// Brings the panels on this channel into line with the channel's current bank. A panel on that
// bank needs at most its text renewed; one on another bank is switched without running the
// handlers.
void MediaListPlayer::ShowChannelBank(int channel) {
  if (!ValidChannel(channel)) return;
  const int current = Bank(channel);
  for (int n = 1; n <= kPanelCount; ++n) {
    if (Channel(n) != channel) continue;
    PanelLook& p = look_.panels[static_cast<size_t>(n)];
    if (p.bank == current) {
      const QString& stored =
          s_.tables.ChannelCueBanks[static_cast<size_t>(channel)][static_cast<size_t>(current)];
      if (p.cue_text == stored) continue;
      // The entry text moves along with the cue, because StoreInBank() takes its text from there
      // if the new cue sets off CueTextChanged().
      s_.timecode_entry_text = stored;
      p.cue_text = stored;
      Repaint(n);
    } else {
      ApplyBank(n, current, false);
    }
  }
}

// Recalls a bank when the ID loaded on a panel's channel differs from the one seen at the previous
// tick. A bank the operator picks afterwards stays until the ID changes again. BankRecall counts
// from 1: 1 selects bank 0, 0 or less leaves the bank alone, and too high a number gives the last
// bank.
void MediaListPlayer::BankTick() {
  const int recall = s_.settings.BankRecall;
  for (int n = 1; n <= kPanelCount; ++n) {
    const int ch = Channel(n);
    const QString loaded = ValidChannel(ch) ? platform::FromAnsi(s_.link.LoadedId(ch)) : QString();
    if (loaded == last_seen_id_[static_cast<size_t>(n)]) continue;
    // Remembered even with the recall off, so that turning it on does not act on a clip that was
    // already loaded.
    last_seen_id_[static_cast<size_t>(n)] = loaded;
    if (recall > 0) SelectBank(n, std::min(recall - 1, kLastBank));
  }
}

// --- Catalogue grids ---------------------------------------------------------------------------

void MediaListPlayer::SetTitle(const QString& title) {
  look_.title = title;
  view_.ShowWindow();
}

void MediaListPlayer::SetGridVisibleRows(int grid, int rows) {
  if (grid < 1 || grid > 2) return;
  grids_[static_cast<size_t>(grid)].visible_rows =
      std::clamp(rows, 1, mediadb::kCatalogueMaxDataRows + 1);
}

void MediaListPlayer::RefreshGrid(int grid, bool focus_request) {
  if (grid < 1 || grid > 2) return;
  // The join is optional; where none is set the extended ID mode counts as off.
  const bool extended = s_.joins.extended_id_mode && s_.joins.extended_id_mode();
  const bool take_focus = mediadb::FillMediaGrid(
      s_.catalogue, s_.views.state(), grids_[static_cast<size_t>(grid)], grid, focus_request,
      mediadb::CatalogueGridSettingsFrom(s_.settings, extended),
      mediadb::CatalogueDateFromWallClock(s_.clock.WallClock()));
  // Filling the grid can settle on another current row, so the selection is read back from the
  // page before the view is told to show it.
  selected_row_[static_cast<size_t>(grid)] =
      grids_[static_cast<size_t>(grid)].model.page().current_row;
  view_.ShowGrid(grid, take_focus);
}

// The selection is held twice, here and in the grid's model, and the two have to change together.
void MediaListPlayer::SelectGridRow(int grid, int row) {
  if (grid < 1 || grid > 2) return;
  selected_row_[static_cast<size_t>(grid)] = row;
  grids_[static_cast<size_t>(grid)].model.set_current_row(row);
}

// Rows count from 1, so row 1 is page.rows[0]. An unknown grid gives 0, which the callers' test
// for row < 1 turns away.
int MediaListPlayer::SelectedGridRow(int grid) const {
  return grid >= 1 && grid <= 2 ? selected_row_[static_cast<size_t>(grid)] : 0;
}

void MediaListPlayer::ClickHeader(int grid, int column) {
  if (grid < 1 || grid > 2) return;
  // Sorting comes before the refresh, which then fills the grid in the new order without asking
  // for the focus.
  if (s_.joins.sort_catalogue) s_.joins.sort_catalogue(column);
  RefreshGrid(grid, false);
}

void MediaListPlayer::DoubleClickRow(int grid) {
  // This call also checks the grid: an unknown one gives row 0, and the return below comes before
  // grids_ is indexed.
  const int row = SelectedGridRow(grid);
  if (row < 1) return;
  const mediadb::CataloguePage& page = grids_[static_cast<size_t>(grid)].model.page();
  if (row > static_cast<int>(page.rows.size())) return;
  const auto& cells = page.rows[static_cast<size_t>(row - 1)].cells;
  if (s_.joins.open_id_information) s_.joins.open_id_information(cells[21], cells[23]);
}

void MediaListPlayer::GridFocusChanged(int grid, bool focused) {
  if (grid < 1 || grid > 2) return;
  grids_[static_cast<size_t>(grid)].focus_marker = focused;
  if (focused) focused_grid_ = grid;
}

// Leaves the row's clip in the shared views, where PopupCueIdIn() and PopupStackIdIn() pick it up
// later. The cells are listed in the order of the fields of DraggedClip.
void MediaListPlayer::FillDraggedClip(int grid, int row) {
  const mediadb::CataloguePage& page = grids_[static_cast<size_t>(grid)].model.page();
  if (row < 1 || row > static_cast<int>(page.rows.size())) return;
  const auto& cells = page.rows[static_cast<size_t>(row - 1)].cells;
  s_.views.dragged_clip() = {cells[21], cells[0], cells[2], cells[1], cells[4]};
}

// Handles a press on a data row and returns true only for button 1, the one that can begin a drag.
// Button 2 selects the row and asks for the pop-up menu.
bool MediaListPlayer::PressGridRow(int grid, int row, int button) {
  if (grid < 1 || grid > 2 || row <= 0) return false;
  if (button == 2) SelectGridRow(grid, row);
  const bool drag = button == 1;
  if (drag) {
    // The value -1 marks a press waiting for movement. The first MoveOverGrid() sets it to 0 and
    // stops the timer, so further moves do nothing.
    s_.views.drag_pending = -1;
    timers_[kDragTimer].Start(s_.clock.MonotonicMs());
  }
  // The clip comes from the selected row and not from the row parameter, which is why button 2 has
  // to select its row first.
  FillDraggedClip(grid, SelectedGridRow(grid));
  if (button == 2) {
    MediaListMenu menu;
    bool any = false;
    for (int n = 1; n <= kPanelCount; ++n) {
      const int ch = Channel(n);
      // Panels without a channel get no caption, and if none has a channel no menu is shown.
      if (ch < 1) continue;
      any = true;
      menu.captions[static_cast<size_t>(n)] = transport_.Label(ch);
    }
    if (any && s_.joins.show_media_list_menu) s_.joins.show_media_list_menu(menu);
  }
  return drag;
}

void MediaListPlayer::MoveOverGrid(int grid) {
  if (grid < 1 || grid > 2 || s_.views.drag_pending != -1) return;
  s_.views.drag_pending = 0;
  timers_[kDragTimer].Stop();
  view_.SetDragPicture(picture::kDragStill);
}

void MediaListPlayer::ScrollGrid(int grid, int value, bool dragging) {
  if (grid < 1 || grid > 2) return;
  // The new position has to be in the grid state before the refresh, since the page is filled from
  // that state.
  grids_[static_cast<size_t>(grid)].bar.value = value;
  // Dragging the thumb leaves the focus where it is.
  RefreshGrid(grid, !dragging);
}

// Only works out the new scroll position; ScrollGrid() applies it. Keys missing from the table
// give no value.
std::optional<int> MediaListPlayer::ScrollValueForGridKey(int grid, int key) const {
  if (grid < 1 || grid > 2) return std::nullopt;
  const mediadb::CatalogueGridState& g = grids_[static_cast<size_t>(grid)];
  static const struct {
    int key;
    int qt_key;
  } kKeys[] = {{vk::kPageUp, Qt::Key_PageUp}, {vk::kPageDown, Qt::Key_PageDown},
               {vk::kEnd, Qt::Key_End},       {vk::kHome, Qt::Key_Home},
               {vk::kUp, Qt::Key_Up},         {vk::kDown, Qt::Key_Down}};
  for (const auto& k : kKeys) {
    if (k.key == key) {
      return mediadb::ScrollValueForKey(k.qt_key, g.bar, g.model.rowCount() + 1,
                                        SelectedGridRow(grid));
    }
  }
  return std::nullopt;
}

void MediaListPlayer::DeleteSelectedCatalogueId(int grid) {
  const int row = SelectedGridRow(grid);
  if (row < 1 || !s_.joins.delete_clip) return;
  // ClipAt() counts rows from 0 while the selection counts from 1.
  s_.joins.delete_clip(grids_[static_cast<size_t>(grid)].model.ClipAt(row - 1));
}

void MediaListPlayer::CueSelectedCatalogueId(int grid, int ch) {
  if (grid < 1 || grid > 2 || !ValidChannel(ch)) return;
  if (transport_.guard().KeyLocked(ch) || s_.link.Link(ch).Online != -1) return;
  AskOnAir(ch, media_list_text::kCueNext, [this, grid, ch] {
    // The row is read when this callback runs. If an on-air question was open in between, the row
    // selected at the time of the answer is the one that is cued.
    const int row = SelectedGridRow(grid);
    const mediadb::CataloguePage& page = grids_[static_cast<size_t>(grid)].model.page();
    if (row < 1 || row > static_cast<int>(page.rows.size())) return;
    const auto& cells = page.rows[static_cast<size_t>(row - 1)].cells;
    const QString id = cells[21].trimmed();
    const QString full = cells[0].trimmed();
    // The full ID decides whether a partner channel takes part, while the shorter ID from cell 21
    // is the one padded and loaded.
    const bool conjoined =
        foundation::ConjoinedPartnerClip(s_.settings, transport_.Protect(ch), full);
    if (id.isEmpty()) return;
    LoadIdWithPartner(ch, conjoined, serverlink::PadClipId(id),
                      QStringLiteral("cue ID from Arkivo shorcut key pressed"));
  });
}

// Puts the selected clip on the stack at once. Unlike CueSelectedCatalogueId() it asks no on-air
// question, so the row is read straight away.
void MediaListPlayer::StackSelectedCatalogueId(int grid, int ch) {
  if (grid < 1 || grid > 2 || !ValidChannel(ch)) return;
  if (transport_.guard().KeyLocked(ch) || s_.link.Link(ch).Online != -1) return;
  const int row = SelectedGridRow(grid);
  const mediadb::CataloguePage& page = grids_[static_cast<size_t>(grid)].model.page();
  if (row < 1 || row > static_cast<int>(page.rows.size())) return;
  const auto& cells = page.rows[static_cast<size_t>(row - 1)].cells;
  const QString id = cells[21].trimmed();
  const QString full = cells[0].trimmed();
  const bool conjoined =
      foundation::ConjoinedPartnerClip(s_.settings, transport_.Protect(ch), full);
  if (id.isEmpty()) return;
  StackIdWithPartner(ch, conjoined, id, full,
                     QStringLiteral("cue ID from Arkivo to stack position"));
}

void MediaListPlayer::StackIdWithPartner(int ch, bool conjoined, const QString& id,
                                         const QString& full, const QString& log_text) {
  // The result is the channel the log entry belongs to, which need not be ch; 0 leaves nothing to
  // log.
  const int target = transport_.StackWithPartner(ch, conjoined, serverlink::PadClipId(id), full);
  if (target != 0) Log(target, log_text);
}

// The pop-up's commands pass the operator's privilege first, as the panels' own buttons do.
bool MediaListPlayer::PopupGuard(int ch) {
  if (!transport_.guard().PrivilegeGranted()) return false;
  return ValidChannel(ch) && !transport_.guard().KeyLocked(ch) && transport_.guard().Online(ch);
}

void MediaListPlayer::PopupCueIdIn(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  const int ch = Channel(panel);
  // The clip is copied here and again into the callback, so a press on another row while the
  // on-air question is open does not change what gets cued.
  const mediadb::DraggedClip clip = s_.views.dragged_clip();
  const bool conjoined =
      foundation::ConjoinedPartnerClip(s_.settings, transport_.Protect(ch), clip.Id);
  if (!PopupGuard(ch)) return;
  AskOnAir(ch, media_list_text::kCueNext, [this, ch, conjoined, clip] {
    const QString id = clip.ShortId.trimmed();
    if (id.isEmpty()) return;
    LoadIdWithPartner(ch, conjoined, serverlink::PadClipId(id),
                      QStringLiteral("cue ID from Arkivo right mouse click"));
  });
}

void MediaListPlayer::PopupStackIdIn(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  const int ch = Channel(panel);
  const mediadb::DraggedClip clip = s_.views.dragged_clip();
  const bool conjoined =
      foundation::ConjoinedPartnerClip(s_.settings, transport_.Protect(ch), clip.Id);
  if (!PopupGuard(ch)) return;
  const QString id = clip.ShortId.trimmed();
  if (id.isEmpty()) return;
  StackIdWithPartner(
      ch, conjoined, id, clip.Id,
      QStringLiteral("cue ID from Arkivo to stack position using right mouse click"));
}

void MediaListPlayer::PopupClearStackIn(int panel) {
  if (panel < 1 || panel > kPanelCount) return;
  const int ch = Channel(panel);
  if (!PopupGuard(ch)) return;
  const QByteArray clear = CommandBytes({0xA0, 0x06});
  transport_.Send(ch, clear);
  transport_.Mirror(ch, clear, 0, false);
  // The channel's pending end pulse is dropped along with its stack. KeyAction() does the same for
  // Ctrl with the cue-next key, so the two places have to stay alike.
  s_.link.Link(ch).EndPulsePending = 0;
  Log(ch, QStringLiteral("clear stack shorcut right mouse click"));
}

}  // namespace playout
