/*
 * Turns drags, drops and bank commands into edits of the engine's current list and bank table, and
 * reloads that table when the named bank file changes on disk. After an edit the list's running
 * totals are worked out again, the run time is shown and the grid is refilled. Questions are
 * answered through callbacks, so the second half of a command can run after the call that started
 * it has returned; a shared flag tells such a callback whether the area still exists. The file
 * watch shares nothing with the area but the engine, and works from remembered file times.
 */
#include "console/playout/package_list_area.h"

#include <QFileInfo>
#include <utility>

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/pad_clip_id.h"

namespace playout {

namespace {

// The slash goes in front of a word only when one is already there, so "A" then "P" gives
// "Auto/Pause" with no slash at either end.
void AddWord(QString& words, const char* word) {
  if (!words.isEmpty()) words += u'/';
  words += QLatin1String(word);
}

}  // namespace

bool BeginListRowDrag(const PackageItem& item, int grid_row, mediadb::DraggedClip& clip,
                      PackageDrag& drag) {
  // Tested before anything is written, so a refused press leaves both the clip and the drag as
  // they were.
  if (!item.InUseSet() || item.ShortId.size() != 8) return false;
  clip.ShortId = item.ShortId;
  clip.Id = item.Id;
  clip.Duration = ItemTimeText(item.Duration);
  clip.Description = item.Description;
  clip.Start = ItemTimeText(item.InPoint);
  drag.in_text = ItemTimeText(item.InPoint);
  drag.out_text = ItemTimeText(item.OutPoint);
  drag.animating = true;
  drag.source_row = grid_row;
  return true;
}

// Letters mean different things on the two sides of the bar: S is Skip before it and Slow after
// it. "AP | XF" builds front "Auto/Pause | " and back "Mix/Fast". Characters without a meaning,
// such as blanks and underscores, are passed over.
QString ListCellToolTip(int column, const QString& text) {
  QString front;
  QString back;
  if (column == 0) {
    bool in_back = false;
    for (const QChar c : text) {
      if (!in_back) {
        if (c == u'A') {
          AddWord(front, "Auto");
        } else if (c == u'P') {
          AddWord(front, "Pause");
        } else if (c == u'S') {
          AddWord(front, "Skip");
        } else if (c == u'|') {
          // The bar is added to the front half, which is then no longer empty: "_ | S" gives " |
          // Slow" instead of falling back to the raw cell text.
          front += QStringLiteral(" | ");
          in_back = true;
        }
        continue;
      }
      if (c == u'C') {
        AddWord(back, "Cut");
      } else if (c == u'X') {
        AddWord(back, "Mix");
      } else if (c == u'S') {
        AddWord(back, "Slow");
      } else if (c == u'M') {
        AddWord(back, "Medium");
      } else if (c == u'F') {
        AddWord(back, "Fast");
      }
    }
  }
  // Reached with an empty front for columns other than 0, and for a column 0 text with neither a
  // bar nor a known letter, such as "  7  ", which gives "7".
  if (front.isEmpty()) {
    front = text.trimmed();
    back.clear();
  }
  return front + back;
}

// A dragged clip carries a start and a length but no out point, so that is worked out here.
// Because the out point may cross midnight, a start of 23:59:50 with a length of 20 seconds gives
// an out point of 00:00:10 and still a duration of 20 seconds.
PackageItem ItemFromDraggedClip(const mediadb::DraggedClip& clip, bool boot_mix, bool is_pal) {
  return PackageItemFromTexts({foundation::StripNulls(clip.Id), serverlink::PadClipId(clip.ShortId),
                               foundation::StripNulls(clip.Description), clip.Start,
                               PackageClipOutText(is_pal, clip.Start, clip.Duration),
                               /*out_may_cross_midnight=*/true},
                              boot_mix, is_pal);
}

// --- The list and bank areas ---------------------------------------------------------------------

PackageListArea::PackageListArea(PackageBuilder& engine, const foundation::SettingsStore& settings,
                                 station::OperatorDialogs& dialogs, PackageAreaJoins joins)
    : engine_(engine), settings_(settings), dialogs_(dialogs), joins_(std::move(joins)) {}

// Answers still pending hold a weak pointer to this flag. One that arrives during or after
// destruction finds it false or gone and returns without touching the area.
PackageListArea::~PackageListArea() { *alive_ = false; }

bool PackageListArea::IsPal() const { return settings_.IsPal; }

ListDropOutcome PackageListArea::Drop(const ListDrop& drop, const mediadb::DraggedClip& clip) {
  // A clip from outside the list has source row -1, which equals no grid row, so it passes this
  // test.
  if (drop.target_grid_row == drop.source_grid_row) return ListDropOutcome::kNothing;
  const int n = engine_.CurrentList();
  // On-line flags use -1 for true. This comes before the row check, so the operator gets the
  // message even when the row under the mouse is not a valid one.
  if (engine_.state().OnLine[static_cast<std::size_t>(n)] == -1) {
    dialogs_.ShowMessage({QStringLiteral("Warning"), list_area_text::kDropOnLine,
                          station::BoxIcon::kInformation, station::BoxButtons::kOk,
                          station::BoxAnswer::kOk});
    return ListDropOutcome::kRefusedOnLine;
  }
  if (!PackageLists::ValidRow(drop.target_list_row)) return ListDropOutcome::kNothing;
  PackageList& list = engine_.list(n);
  ListDropOutcome outcome = ListDropOutcome::kSwapped;
  if (drop.source_grid_row != -1) {
    if (!PackageLists::ValidRow(drop.source_list_row)) return ListDropOutcome::kNothing;
    // The whole records change places, their numbers included; what gets worked out again
    // afterwards is the totals.
    std::swap(list[static_cast<std::size_t>(drop.source_list_row)],
              list[static_cast<std::size_t>(drop.target_list_row)]);
  } else {
    PackageItem item = ItemFromDraggedClip(clip, settings_.MultiPointSettings.BootMix, IsPal());
    // A full list keeps its last item rather than losing it off the end.
    if (PlaceItemInList(list, item, drop.target_list_row) == PlaceResult::kListFull) {
      dialogs_.ShowMessage({QStringLiteral("Warning!"), package_text::kListFull,
                            station::BoxIcon::kWarning, station::BoxButtons::kOk,
                            station::BoxAnswer::kOk});
      // Leaves before the totals and the grid are refreshed, because the list has not changed.
      return ListDropOutcome::kListFull;
    }
    outcome = ListDropOutcome::kInserted;
  }
  // Running totals depend on the order of the rows, so a swap needs them worked out again just as
  // an insertion does.
  const QString run_time = RecalcListTotals(IsPal(), list);
  if (joins_.show_run_time) joins_.show_run_time(run_time);
  engine_.RefreshPackageListGrid(n);
  return outcome;
}

// The answer may come after this call has returned, so `go` must own or copy what it needs. It
// runs for a No as well, with `yes` false; an answer other than kYes counts as No. If the area is
// gone by then, `go` is not run at all.
void PackageListArea::Ask(const QString& question, station::BoxAnswer default_answer,
                          std::function<void(bool yes)> go) {
  std::weak_ptr<bool> alive = alive_;
  dialogs_.ShowMessage({list_area_text::kSureTitle, question, station::BoxIcon::kQuestion,
                        station::BoxButtons::kYesNo, default_answer},
                       [alive, go = std::move(go)](station::BoxAnswer answer) {
                         const std::shared_ptr<bool> still = alive.lock();
                         if (!still || !*still) return;
                         go(answer == station::BoxAnswer::kYes);
                       });
}

// Commands 1 to 6 are append, insert, clear and load, delete, save and open. A command that
// finishes here breaks out of the switch to reach Ended at the bottom; one that waits for an
// answer returns, and its callback calls Ended. A new case must take one of these two ways, or the
// end is reported twice or not at all.
void PackageListArea::RunBankCommand(int command, std::optional<int> bank, int list_row) {
  const PackageBankTable& banks = engine_.banks();
  // The blank row of an empty grid names no bank: the bank commands leave everything alone.
  const bool named = bank && *bank >= 0 && static_cast<std::size_t>(*bank) < banks.size() &&
                     banks[static_cast<std::size_t>(*bank)].InUse == -1;
  const int n = engine_.CurrentList();
  const bool on_line = engine_.state().OnLine[static_cast<std::size_t>(n)] == -1;
  // The -1 for a missing bank is never used as an index, since the cases that use k first test
  // `named`.
  const int k = bank.value_or(-1);
  switch (command) {
    case 1:
    case 2: {
      if (!named) break;
      const bool insert = command == 2;
      if (!on_line) {
        AddBank(k, insert, list_row);
        break;
      }
      // The bank index is captured, not a reference to the bank, because the table can be replaced
      // before the answer comes; AddBank checks the index again.
      Ask(insert ? list_area_text::kInsertQuestion : list_area_text::kAppendQuestion,
          station::BoxAnswer::kYes, [this, k, insert, list_row, command](bool yes) {
            if (yes) AddBank(k, insert, list_row);
            Ended(command);
          });
      return;
    }
    case 3: {
      if (!named) break;
      std::weak_ptr<bool> alive = alive_;
      // Kept as a copyable lambda because it runs either at once or after the on-line question. It
      // tests the alive flag itself, as its callback goes to the engine and not through Ask.
      auto confirm = [this, alive, n, k] {
        engine_.ConfirmOnAirChange(n, [this, alive, k](bool go) {
          const std::shared_ptr<bool> still = alive.lock();
          if (!still || !*still) return;
          if (go) LoadBank(k);
          Ended(3);
        });
      };
      if (!on_line) {
        confirm();
        return;
      }
      Ask(list_area_text::kLoadQuestion, station::BoxAnswer::kYes, [this, confirm](bool yes) {
        // After a Yes the end is reported by the callback inside `confirm`; calling Ended here too
        // would report it twice.
        if (yes) {
          confirm();
          return;
        }
        Ended(3);
      });
      return;
    }
    case 4:
      // Deleting asks whether or not the list is on line, since it is the bank that is lost and
      // the list is not touched.
      if (!named) break;
      // Emptying a bank cannot be undone: Enter keeps it.
      Ask(list_area_text::kDeleteQuestion, station::BoxAnswer::kNo, [this, k](bool yes) {
        if (yes) {
          engine_.DeleteBank(k);
          engine_.RefreshBankGrid();
        }
        Ended(4);
      });
      return;
    case 5:
      engine_.SaveBankFileDialog();
      if (joins_.show_file_name) joins_.show_file_name();
      break;
    case 6:
      engine_.OpenBankFileDialog();
      engine_.RefreshBankGrid();
      if (joins_.show_file_name) joins_.show_file_name();
      break;
    // An unknown command number returns without reporting an end.
    default:
      return;
  }
  Ended(command);
}

void PackageListArea::AddBank(int k, bool insert, int list_row) {
  PackageBankTable& banks = engine_.banks();
  // The table may have been reloaded while the question was open.
  if (k < 0 || static_cast<std::size_t>(k) >= banks.size()) return;
  PackageBank& bank = banks[static_cast<std::size_t>(k)];
  if (bank.InUse != -1) return;
  const int n = engine_.CurrentList();
  PackageList& list = engine_.list(n);
  auto place = [&](int row, int position) {
    // A reference into the bank, not a copy: the state set here, and the number PlaceItemInList
    // gives the item, stay in the bank as well as in the list.
    PackageItem& item = bank.Items[static_cast<std::size_t>(row)];
    // Unused rows are skipped, so gaps in the bank close up in the list.
    if (!item.InUseSet()) return;
    item.State = item_state::kReady;
    (void)PlaceItemInList(list, item, position);
  };
  if (insert) {
    // Without a valid current row the bank goes in at the top. Inserting A, B, C at row 4 places
    // C, then B, then A there, each pushing the earlier ones down, so they read A, B, C from row
    // 4.
    const int position = PackageLists::ValidRow(list_row) ? list_row : 0;
    // Backwards, so that the bank's first row ends up first at the insertion point.
    for (int row = kPackageLastRow; row >= 0; --row) place(row, position);
  } else {
    // Position -1 means after the last item in use.
    for (int row = 0; row <= kPackageLastRow; ++row) place(row, -1);
  }
  AfterListChange(n, k);
}

// Index and in-use flag are checked again because the answer may come long after the command was
// given.
void PackageListArea::LoadBank(int k) {
  PackageBankTable& banks = engine_.banks();
  if (k < 0 || static_cast<std::size_t>(k) >= banks.size()) return;
  PackageBank& bank = banks[static_cast<std::size_t>(k)];
  if (bank.InUse != -1) return;
  const int n = engine_.CurrentList();
  PackageList& list = engine_.list(n);
  // Copies the unused rows too. They overwrite what the list held beyond the bank's last item,
  // which is how the list gets cleared.
  for (int row = 0; row <= kPackageLastRow; ++row) {
    PackageItem& item = bank.Items[static_cast<std::size_t>(row)];
    item.State = item_state::kReady;
    list[static_cast<std::size_t>(row)] = item;
  }
  engine_.TakeListOffLine(n);
  AfterListChange(n, k);
}

// `k` must be a valid index, as both callers have checked, because the bank's name is read without
// a test.
void PackageListArea::AfterListChange(int n, int k) {
  if (joins_.set_list_bank_name) {
    joins_.set_list_bank_name(n, engine_.banks()[static_cast<std::size_t>(k)].Name);
  }
  const QString run_time = RecalcListTotals(IsPal(), engine_.list(n));
  if (joins_.show_run_time) joins_.show_run_time(run_time);
  engine_.RefreshPackageListGrid(n);
}

void PackageListArea::Ended(int command) {
  if (joins_.bank_command_ended) joins_.bank_command_ended(command);
}

// --- The bank-file watch -------------------------------------------------------------------------

PackageBankFileWatch::PackageBankFileWatch(PackageBuilder& engine,
                                           std::function<bool()> auto_update)
    : engine_(engine),
      auto_update_(std::move(auto_update)),
      taken_(engine.bank_file_write_time()),
      engine_seen_(engine.bank_file_write_time()) {}

// Gives no version when the file's times cannot be read. The size is kept beside the time so that
// a change of length shows even when the time stays the same.
std::optional<PackageBankFileWatch::Version> PackageBankFileWatch::VersionOf(const QString& path) {
  std::array<foundation::FileTime, 3> times{};
  if (!foundation::GetFileTimes(path, times)) return std::nullopt;
  return Version{times[2], QFileInfo(path).size()};
}

void PackageBankFileWatch::Tick(std::int64_t now_ms) {
  if (!timer_.Due(now_ms)) return;
  // Restarted from the present time, not from the moment it was due, so a late tick is not
  // followed by a burst of extra ones.
  timer_.Start(now_ms);
  Check();
}

bool PackageBankFileWatch::Check() {
  // Without a callback the watch counts as switched off.
  if (!auto_update_ || !auto_update_()) return false;
  const QString path = engine_.bank_file_path();
  if (path.trimmed().isEmpty()) return false;
  // The engine's own writes carry the file's new time: nothing to read back.
  if (engine_.bank_file_write_time() != engine_seen_) {
    engine_seen_ = engine_.bank_file_write_time();
    taken_ = engine_seen_;
    refused_.reset();
  }
  const std::optional<Version> before = VersionOf(path);
  // Zero stands for no time taken, so a file that disappears and comes back with the very time it
  // had before is still read.
  if (!before) {
    // Read again at the next tick that can open it.
    taken_ = 0;
    return false;
  }
  // A file already taken is recognised by its time alone, a refused one by time and size together.
  if (before->time == taken_ || (refused_ && *refused_ == *before)) return false;
  // Read into a local table, so a failed or interrupted read leaves the engine's banks as they
  // are.
  PackageBankTable table;
  const BankFileResult result = ReadBankFile(path, table);
  const std::optional<Version> after = VersionOf(path);
  // Written to while it was read: the next tick looks again.
  if (!after || *after != *before) return false;
  if (!result.ok) {
    // Remembered before the engine's own attempt, so that a second failure is not repeated, and
    // logged again, at the next tick.
    refused_ = before;
    // The engine's read logs the refusal and keeps the table.
    if (!engine_.ReadBankFile(path)) return false;
    refused_.reset();
  } else {
    engine_.banks() = std::move(table);
  }
  taken_ = before->time;
  engine_.RefreshBankGrid();
  return true;
}

}  // namespace playout
