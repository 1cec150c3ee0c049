#pragma once

// What the package builder's list and bank areas decide, apart from their widgets: the drag of a
// list row, the tool tip of a list cell, a drop onto the list (a swap of two rows or a clip
// inserted), the six bank commands with their questions, and the watch that reloads the bank
// table when another console rewrites the named bank file.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/file_times.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_builder.h"

namespace foundation {
struct SettingsStore;
}

namespace playout {

// A left press on the list row `item` shown at `grid_row`: a drag begins only for an item in
// use whose 8-character ID can be loaded. Fills the clip and the drag values when it begins.
bool BeginListRowDrag(const PackageItem& item, int grid_row, mediadb::DraggedClip& clip,
                      PackageDrag& drag);

// The tool tip of a list grid cell: the letters of the "Ctrl" column spelt out, any other cell
// (or a "Ctrl" cell without them) its trimmed text.
QString ListCellToolTip(int column, const QString& text);

// The item a clip dropped on the list becomes; its number and running total are the list's.
PackageItem ItemFromDraggedClip(const mediadb::DraggedClip& clip, bool boot_mix, bool is_pal);

// The list and bank areas' own questions: no other window asks them.
namespace list_area_text {
inline const QString kDropOnLine =
    QStringLiteral("Dropping on the grid is not supported while on-line.");
inline const QString kSureTitle = QStringLiteral("Are You Sure?");
inline const QString kAppendQuestion =
    QStringLiteral("Are you sure you would like to add this bank to the end of the play list?");
inline const QString kInsertQuestion =
    QStringLiteral("Are you sure you would like to insert this bank into the play list?");
inline const QString kLoadQuestion =
    QStringLiteral("Are you sure you would like to clear and load this bank into the play list?");
inline const QString kDeleteQuestion =
    QStringLiteral("Are you sure you would like to delete this bank?");
}  // namespace list_area_text

// What the areas reach beside the engine. Members left empty do nothing.
struct PackageAreaJoins {
  // ListBankName of a list, and the list area's caption that shows it.
  std::function<void(int list, const QString& name)> set_list_bank_name;
  std::function<void(const QString& run_time)> show_run_time;
  // lblTopFileName shows BankFilePath.
  std::function<void()> show_file_name;
  // The end of every bank command, a "No" included: the bank grid's focus and the pressed
  // picture of the command's button.
  std::function<void(int command)> bank_command_ended;
};

struct ListDrop {
  int target_grid_row = 0;   // the grid row (1..) under the mouse
  int target_list_row = 0;   // its row data
  int source_grid_row = -1;  // DragSourceRow
  int source_list_row = 0;   // the row data of the source grid row
};

enum class ListDropOutcome { kNothing, kRefusedOnLine, kSwapped, kInserted, kListFull };

class PackageListArea {
 public:
  PackageListArea(PackageBuilder& engine, const foundation::SettingsStore& settings,
                  station::OperatorDialogs& dialogs, PackageAreaJoins joins);
  ~PackageListArea();
  PackageListArea(const PackageListArea&) = delete;
  PackageListArea& operator=(const PackageListArea&) = delete;

  PackageAreaJoins& joins() { return joins_; }

  // A drop on the current list's grid: a list row dragged from the grid (source row set) swaps
  // with the row under the mouse; any other clip (the catalogue's, `clip`) is inserted there.
  ListDropOutcome Drop(const ListDrop& drop, const mediadb::DraggedClip& clip);

  // Bank command 1..6 on the bank whose index the bank grid's current row carries (nothing for
  // the blank row of an empty grid). `list_row` is the row data of the list grid's current row,
  // where "<< Insert" puts the bank.
  void RunBankCommand(int command, std::optional<int> bank, int list_row);

 private:
  void Ask(const QString& question, station::BoxAnswer default_answer,
           std::function<void(bool yes)> go);
  void AddBank(int bank, bool insert, int list_row);
  void LoadBank(int bank);
  void AfterListChange(int list, int bank);
  void Ended(int command);
  bool IsPal() const;

  PackageBuilder& engine_;
  const foundation::SettingsStore& settings_;
  station::OperatorDialogs& dialogs_;
  PackageAreaJoins joins_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The bank-file watch: once a second, while "Auto Update" is checked and a bank file is named,
// a file whose last-write time differs from the one last taken is read, and the bank table is
// replaced only when the whole file reads as banks. Nothing stops another program's write
// half-way, so a file whose time or size changes during the read waits for the next tick, and a
// refused file is tried again only when its time or size changes.
class PackageBankFileWatch {
 public:
  PackageBankFileWatch(PackageBuilder& engine, std::function<bool()> auto_update);

  void Start(std::int64_t now_ms) { timer_.Start(now_ms); }
  std::int64_t NextDueMs() const { return timer_.DueMs(); }
  void Tick(std::int64_t now_ms);
  // One look at the file; true when the table was replaced (and the bank grid refilled).
  bool Check();
  const foundation::ClockTimer& timer() const { return timer_; }

 private:
  struct Version {
    foundation::FileTime time = 0;
    qint64 size = -1;
    bool operator==(const Version&) const = default;
  };
  static std::optional<Version> VersionOf(const QString& path);

  PackageBuilder& engine_;
  std::function<bool()> auto_update_;
  foundation::ClockTimer timer_{1000};
  // BankFileWriteTime as this watch keeps it: the engine's own writes set it too.
  foundation::FileTime taken_ = 0;
  foundation::FileTime engine_seen_ = 0;
  std::optional<Version> refused_;
};

}  // namespace playout
