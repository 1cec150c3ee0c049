#pragma once

// frmVDINFO as values: the one row editor of the digitise and segment lists. It reads the
// current row of the list window its request names, keeps the duration equal to end minus start
// while the operator edits (a duration edit moves the end instead), and on OK refuses an end that
// does not lie after the start, or writes every field back into the row that is current then.
// It closes itself half a second after it has lost the activation, writing nothing.

#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "console/windows/list_grid.h"

namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
}

namespace windows {

class ListWindow;

namespace row_editor_text {
inline const QString kTitle = QStringLiteral("ID Information");
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kEndNotAfterStart = QStringLiteral("The SOM cannot be greater than the EOM.");
}  // namespace row_editor_text

inline constexpr int kRowEditorCloseMs = 500;
inline constexpr int kRowEditorAgencyLength = 15;
inline constexpr int kRowEditorTypeLength = 5;
// The segment layout's heights in twips.
inline constexpr int kRowEditorSegmentHeight = 4035;
inline constexpr int kRowEditorSegmentButtonsTop = 3480;

// Where the editor puts the focus when it opens, by the grid column it was opened from.
enum class RowEditorFocus {
  kNone,
  kDescription,
  kStart,
  kEnd,
  kDatePanel,
  kAgency,
  kType,
  kTape,
  kStoreRoom,
  kBin,
};
RowEditorFocus RowEditorInitialFocus(int column);

struct RowEditorFields {
  QString id;
  QString description;
  QString start;
  QString end;
  QString duration;
  QString kill_date;
  QString agency;
  QString type;
  QString tape;
  QString store_room;
  QString bin;
  friend bool operator==(const RowEditorFields&, const RowEditorFields&) = default;
};

struct RowEditorContext {
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  // TimecodeEditText, shared with every time-code box.
  QString& timecode_entry_text;
  // LastDigitiseKillDate.
  QString& last_kill_date;
  std::function<bool()> is_pal;
  // The list window of a kind and number; nullptr once it has gone.
  std::function<ListWindow*(ListKind kind, int window)> list;
  // The catalogue's distinct agencies and clip types.
  std::function<QStringList()> agencies;
  std::function<QStringList()> types;
  // The ID box's length (ServerIdLength in long-ID mode, else 8) and the description's.
  std::function<int()> id_length;
  std::function<int()> description_length;
};

class RowEditor {
 public:
  explicit RowEditor(RowEditorContext& context) : c_(context) {}

  // A request (EntryEditorTarget and EntryEditorColumn): the fields are read afresh from the
  // current row of that window's list. False when the window has no list.
  bool Load(ListKind kind, int window, int column);

  ListKind kind() const { return kind_; }
  int window() const { return window_; }
  bool digitise() const { return kind_ == ListKind::kDigitise; }
  const RowEditorFields& fields() const { return fields_; }
  const QStringList& agency_items() const { return agency_items_; }
  const QStringList& type_items() const { return type_items_; }
  int id_limit() const { return id_limit_; }
  int description_limit() const { return description_limit_; }
  RowEditorFocus initial_focus() const { return initial_focus_; }
  int title_picture() const { return title_picture_; }

  // The plain fields as the operator types them.
  RowEditorFields& edit() { return fields_; }

  // The time-code boxes took a new text (through the shared entry text).
  void StartChanged(const QString& text);
  void EndChanged(const QString& text);
  void DurationChanged(const QString& text);
  void SetDurationFocus(bool focused) { duration_focus_ = focused; }
  bool duration_focus() const { return duration_focus_; }

  // The agency and type combos: a key-down or a typed key passes (true) or is refused.
  static bool ComboKeyDownPasses(int qt_key, const QString& text, int limit);
  static bool ComboKeyPressPasses(int key, const QString& text, int limit);

  // OK: false (message 512 shown, nothing written) when the end is not after the start.
  bool Ok();

  void Activated();
  void Deactivated();
  // timeEXIT: due once the editor has lost the activation.
  std::int64_t NextDueMs() const { return exit_.DueMs(); }
  // True when the editor is to close now.
  bool Tick();

 private:
  void Recompute();

  RowEditorContext& c_;
  ListKind kind_ = ListKind::kSegment;
  int window_ = 0;
  RowEditorFields fields_;
  QStringList agency_items_;
  QStringList type_items_;
  int id_limit_ = 8;
  int description_limit_ = 0;
  RowEditorFocus initial_focus_ = RowEditorFocus::kNone;
  bool duration_focus_ = false;
  int title_picture_ = 3;
  foundation::ClockTimer exit_{kRowEditorCloseMs};
};

}  // namespace windows
