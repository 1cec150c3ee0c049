/*
 * Plain functions turn window sizes, splitter drops and key presses into new positions, and
 * CatalogueDeletion turns a delete request into a server command. The functions keep no state: the
 * caller passes in the current numbers and applies what comes back. Deletion runs in two halves,
 * the question in DeleteClip and everything else in the continuation that receives the operator's
 * answer.
 */
#include "console/mediadb/catalogue_browser_logic.h"

#include <Qt>
#include <algorithm>

#include "console/foundation/privilege.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/mediadb/id_dialog_context.h"

namespace mediadb {

namespace {

constexpr int kControlTop = 390;
// Title strip, status bar and borders take this much of the outer height.
constexpr int kHeightTaken = 860;

}  // namespace

// Controls are placed left to right, each from the one before. With scale width 7095 and tree
// width 2205, the splitter starts at 2234, the grid at 2265 with width 7095 - 2265 - 360 = 4470,
// and the scroll bar at 6736.
BrowserLayout LayOutBrowser(int outer_width, int outer_height, int scale_width, int tree_width,
                            int scroll_width) {
  BrowserLayout l;
  const int w = outer_width;
  const int h = outer_height;
  l.title_width = w + 200;
  l.title_text_width = w - 1935;
  if (w > 490) l.exit_left = w - 470;
  const int height = h - kHeightTaken;
  l.tree = {30, kControlTop, tree_width, height};
  l.splitter = {tree_width + 29, kControlTop, kSplitterWidth, height};
  const int g = l.splitter.left + 31;
  const int grid_width = scale_width - g - 360;
  l.grid = {g, kControlTop, grid_width >= 1 ? grid_width : 0, height};
  l.scroll_bar = {g + l.grid.width + 1, kControlTop, scroll_width, height};
  return l;
}

int ClampBrowserWidth(int width) { return std::max(width, kBrowserMinWidth); }
int ClampBrowserHeight(int height) { return std::max(height, kBrowserMinHeight); }

int TreeWidthForSplitter(int splitter_left, int tree_left, int scale_width) {
  if (splitter_left > 60 && splitter_left < scale_width - 60) return splitter_left - tree_left;
  if (splitter_left <= 60) return 60;
  return scale_width - 60;
}

std::optional<int> ScrollValueForKey(int qt_key, const CatalogueScrollBar& bar, int grid_rows,
                                     int selection_end_row) {
  const int v = bar.value;
  int next = v;
  switch (qt_key) {
    case Qt::Key_PageUp:
      // The header row does not count towards a page, so 11 grid rows move -31950 to -31960,
      // stopping at the minimum.
      next = std::max(v - grid_rows + 1, bar.minimum);
      break;
    case Qt::Key_PageDown:
      next = std::min(v + grid_rows - 1, bar.maximum);
      break;
    case Qt::Key_End:
      next = bar.maximum;
      break;
    case Qt::Key_Home:
      next = bar.minimum;
      break;
    case Qt::Key_Up:
      // The arrows scroll only from the edge of the page; with the selection on row 2, Up leaves
      // the value alone and the result is empty.
      if (selection_end_row == 1 && v > bar.minimum) next = v - 1;
      break;
    case Qt::Key_Down:
      if (selection_end_row == grid_rows - 1 && v < bar.maximum) next = v + 1;
      break;
    default:
      return std::nullopt;
  }
  if (next == v) return std::nullopt;
  return next;
}

CatalogueDeletion::CatalogueDeletion(const foundation::UserTable& users,
                                     foundation::OperatorMessages& messages,
                                     station::OperatorDialogs& dialogs, IdCommandPort& commands,
                                     std::function<int()> current_channel,
                                     std::function<void(const QByteArray&)> set_requested_id)
    : users_(users),
      messages_(messages),
      dialogs_(dialogs),
      commands_(commands),
      current_channel_(std::move(current_channel)),
      set_requested_id_(std::move(set_requested_id)) {}

void CatalogueDeletion::DeleteClip(const std::optional<CatalogueGridModel::Clip>& clip) {
  if (!clip) return;
  station::MessageSpec question;
  question.title = id_text::kWarning;
  question.text = QString::fromUtf16(kDeleteQuestion);
  question.icon = station::BoxIcon::kWarning;
  question.buttons = station::BoxButtons::kYesNo;
  question.default_answer = station::BoxAnswer::kNo;
  // The answer can arrive after this call has returned, so the ID is copied out of the caller's
  // clip. This object must still exist then.
  const QString short_id = clip->short_id;
  dialogs_.ShowMessage(question, [this, short_id](station::BoxAnswer answer) {
    if (answer != station::BoxAnswer::kYes) return;
    // Privilege is checked only after Yes, so an operator without it still sees the question
    // first.
    if (foundation::CheckPrivilege(users_, foundation::kPrivilegeMasterOperator, messages_) !=
        foundation::kPrivilegeGo) {
      return;
    }
    const QByteArray id = IdField(short_id);
    // The requested ID is recorded before the command goes out. The channel is read at this point,
    // not when the question was asked.
    if (set_requested_id_) set_requested_id_(id);
    commands_.Send(current_channel_ ? current_channel_() : 0, Bytes({0xC8, 0x4A}) + id, 7);
  });
}

}  // namespace mediadb
