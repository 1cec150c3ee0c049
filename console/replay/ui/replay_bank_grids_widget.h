#pragma once

// The bank grid, the clip grid and the sub-clip boxes as the replay window and the package
// builder embed them: they draw a ReplayBankGrids model and hand the operator's choices of
// cells back to it. What a click or a double click does beyond that is the window's: the
// widget reports it.

#include <QWidget>
#include <array>

#include "console/replay/replay_bank_grids.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace replay::ui {

class ReplayBankGridsWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ReplayBankGridsWidget(ReplayBankGrids& model, QWidget* parent = nullptr);
  ~ReplayBankGridsWidget() override;

  QTableWidget* bank_grid() const { return gridBank; }
  QTableWidget* clip_grid() const { return gridItem; }
  QLineEdit* sub_id() const { return txtSubID; }
  QLineEdit* sub_description() const { return txtSubDesc; }
  QComboBox* agency() const { return cmbAgency; }
  QComboBox* field(int n) const { return cmbField[static_cast<std::size_t>(n)]; }

  // Draws what the model says changed (everything for a default change).
  void Redraw(const ReplayBankGrids::Change& change);
  void RedrawAll();

 signals:
  // The operator chose a bank cell (row 1..99), or clip cells (the current one and the corner
  // of the selection).
  void BankCellChosen(int row, int column);
  void ClipCellsChosen(int row, int column);
  void BankCellDoubleClicked(int row, int column);
  void ClipCellDoubleClicked(int row, int column);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawGrid(QTableWidget* table, const ReplayGrid& grid);
  void DrawClipRow(int row);
  void DrawSelection();
  void DrawBoxes();
  void ReportView(const QTableWidget* table);
  void OnBankSelection();
  void OnClipSelection();

  ReplayBankGrids& model_;
  QTableWidget* gridBank;
  QTableWidget* gridItem;
  QLineEdit* txtSubID;
  QLineEdit* txtSubDesc;
  QComboBox* cmbAgency;
  std::array<QComboBox*, 5> cmbField{};
  bool drawing_ = false;
};

}  // namespace replay::ui
