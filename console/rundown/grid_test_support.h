#pragma once

// Test doubles of the grid area: an in-memory grid that shows a window of lines, fixed channel
// facts, and rows built with the fields the grid reads.

#include <QDate>
#include <map>
#include <vector>

#include "console/rundown/grid_render.h"
#include "console/rundown/grid_words.h"

namespace rundown::testing {

class MemoryGrid : public RundownGridSurface {
 public:
  struct Cell {
    QString text;
    std::int32_t foreground = -1;
    std::int32_t background = -1;
  };

  MemoryGrid(int columns, int top, int visible_lines)
      : columns_(columns),
        top_(top),
        visible_(visible_lines),
        cells_(static_cast<std::size_t>(kGridLineCount * columns)),
        row_data_(kGridLineCount, -7) {}

  int LineCount() const override { return kGridLineCount; }
  int ColumnCount() const override { return columns_; }
  int TopLine() const override { return top_; }
  void SetTopLine(int line) override { top_ = line; }
  bool LineIsVisible(int line) const override { return line >= top_ && line < top_ + visible_; }
  int Row() const override { return row_; }
  int Col() const override { return col_; }
  int RowSel() const override { return row_sel_; }
  void SetSelection(int row, int col, int row_sel, int col_sel) override {
    row_ = row;
    col_ = col;
    row_sel_ = row_sel;
    col_sel_ = col_sel;
  }
  int RowData(int line) const override { return row_data_[static_cast<std::size_t>(line)]; }
  void SetRowData(int line, int row) override {
    row_data_[static_cast<std::size_t>(line)] = row;
    ++drawn_lines;
  }
  void SetCellText(int line, int column, const QString& text) override {
    At(line, column).text = text;
  }
  void SetLineColours(int line, std::int32_t fg, std::int32_t bg) override {
    for (int c = 0; c < columns_; ++c) At(line, c) = {At(line, c).text, fg, bg};
  }
  void SetCellColours(int line, int column, std::int32_t fg, std::int32_t bg) override {
    At(line, column).foreground = fg;
    At(line, column).background = bg;
  }
  void SetCellBackground(int line, int column, std::int32_t bg) override {
    At(line, column).background = bg;
  }
  void BeginUpdate() override { ++updates; }
  void EndUpdate() override {}
  void ShowSelectionTotal(const QString& text) override { selection_total = text; }
  void TakeFocus() override { ++focus_taken; }

  Cell& At(int line, int column) {
    return cells_[static_cast<std::size_t>(line * columns_ + column)];
  }
  int ColSel() const { return col_sel_; }

  int drawn_lines = 0;
  int updates = 0;
  int focus_taken = 0;
  QString selection_total;

 private:
  int columns_;
  int top_;
  int visible_;
  int row_ = 1;
  int col_ = 0;
  int row_sel_ = 1;
  int col_sel_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> row_data_;
};

class FixedChannels : public GridChannels {
 public:
  // panel -> channel of every playlist; channel -> label, partner, colour.
  std::map<int, int> panels;
  std::map<int, QString> labels;
  std::map<int, int> partners;
  std::map<int, std::int32_t> colours;

  int PanelChannel(int, int panel) const override { return Get(panels, panel, 0); }
  QString ChannelLabel(int channel) const override { return Get(labels, channel, QString()); }
  int ProtectChannel(int channel) const override { return Get(partners, channel, 0); }
  std::int32_t ChannelColour(int channel) const override { return Get(colours, channel, 0); }

 private:
  template <typename M, typename V>
  static V Get(const M& m, int key, V fallback) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
  }
};

inline TimeBytes Time(int h, int m, int s, int f) {
  return {static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(m),
          static_cast<std::uint8_t>(h)};
}

// A server event in use on panel 1, valid media, idle.
inline RundownEvent ServerRow(const QString& id = QStringLiteral("NEWS0001")) {
  RundownEvent e = NewRundownEvent(QDate(2024, 3, 1));
  e.Type = kTypeServer;
  e.Device = kDeviceServer;
  e.Panel = 1;
  e.Id = FixedText(id, kIdWidth);
  e.Title = FixedText(QStringLiteral("Story"), kTitleWidth);
  e.MediaState = kMediaValid;
  e.Duration = Time(0, 1, 0, 0);
  return e;
}

}  // namespace rundown::testing
