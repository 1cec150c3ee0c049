/*
 * Checks printing at two levels. One test paints on a fake device whose engine keeps every text
 * item with its page, place and font, then puts the lines together again. The other prints a small
 * fake grid to PDF files and goes through a cancelled dialog, a failed dialog and a file that
 * cannot be made. The fake device has a fixed resolution, so positions in millimetres can be
 * checked as pixels.
 */
#include "viewer/ui/viewer_print.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <map>

#include "viewer/viewer_test_support.h"

namespace viewer {
namespace {

// A page that records the text painted on it, for checking what a print holds.
class RecordingEngine : public QPaintEngine {
 public:
  struct Text {
    int page;
    double x;
    double y;
    QString text;
    QFont font;
  };
  // Claiming all features makes QPainter hand its work to this engine instead of emulating parts
  // of it.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  // A line with tabs can arrive as several items, each with its own x, so they are stored singly
  // and joined later.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    texts.push_back({page, p.x(), p.y(), item.text(), item.font()});
  }
  Type type() const override { return QPaintEngine::User; }

  // Nothing in the engine raises this; the test's new-page callback has to.
  int page = 1;
  std::vector<Text> texts;
};

class RecordingPage : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  // The lines of each page: texts at one height joined from left to right.
  std::vector<std::pair<int, QString>> Lines() const {
    // The ordered maps sort by page, then height, then x, so the lines come out in reading order
    // whatever order they were painted in. Items of one line share exactly the same y, which makes
    // a double usable as a key.
    std::map<std::pair<int, double>, std::map<double, QString>> by_line;
    for (const auto& t : engine.texts) by_line[{t.page, t.y}][t.x] += t.text;
    std::vector<std::pair<int, QString>> lines;
    for (const auto& [key, parts] : by_line) {
      QString line;
      for (const auto& [x, text] : parts) line += text;
      lines.push_back({key.first, line});
    }
    return lines;
  }

  // Mutable because paintEngine() is const yet has to give out a pointer that can be written
  // through.
  mutable RecordingEngine engine;

 protected:
  // Width and height in pixels, the millimetres and the 300 dpi have to agree with each other.
  // With these values the 15 mm bottom margin is 177 pixels, so rows must end above about 2223.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 3300;  // A4 landscape at 300 dpi, roughly
      case PdmHeight:
        return 2400;
      case PdmWidthMM:
        return 279;
      case PdmHeightMM:
        return 203;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 300;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

TEST(ViewerPrintTest, TitleThenOneLinePerRowOverPages) {
  RecordingPage page;
  QStringList lines;
  for (int i = 1; i <= 80; ++i) lines << QStringLiteral("%1\tStory %1\tValid\t").arg(i);
  QPainter painter(&page);
  int new_pages = 0;
  ASSERT_TRUE(PaintPrintedLines(painter, kPrintAllTitle, lines, [&] {
    ++new_pages;
    // Without this step the lines of page 2 would fall on the same heights as those of page 1 and
    // be joined to them.
    ++page.engine.page;
    return true;
  }));
  painter.end();

  const auto printed = page.Lines();
  // 80 rows and the title; the empty line below the title leaves no text behind.
  ASSERT_EQ(printed.size(), 81u);
  EXPECT_EQ(printed[0].second, "Cadmere Quenby (Print All)");
  EXPECT_EQ(page.engine.texts.front().font.family(), "Verdana");
  EXPECT_TRUE(page.engine.texts.front().font.bold());
  EXPECT_EQ(page.engine.texts.front().font.pointSize(), 14);
  EXPECT_EQ(page.engine.texts.back().font.pointSize(), 10);
  EXPECT_FALSE(page.engine.texts.back().font.bold());
  EXPECT_GE(new_pages, 1);  // 80 lines do not fit one page
  for (int i = 1; i <= 80; ++i) {
    QString expected = lines[i - 1];
    // Tabs only move the next piece to the right and are not recorded as text, so row 1 reads back
    // as "1Story 1Valid".
    expected.remove(u'\t');
    EXPECT_EQ(printed[static_cast<std::size_t>(i)].second, expected) << i;
  }
  // The title stands 30 mm from the left, the rows 5 mm.
  EXPECT_NEAR(page.engine.texts.front().x, 30 * 300 / 25.4, 2);
  // The last recorded item need not be the leftmost piece of its line, so the smallest x at its
  // height is taken. 5 mm at 300 dpi is about 59 pixels, against 354 for the title's 30 mm.
  double row_left = 1e9;
  for (const auto& t : page.engine.texts) {
    if (t.y == page.engine.texts.back().y) row_left = std::min(row_left, t.x);
  }
  EXPECT_NEAR(row_left, 5 * 300 / 25.4, 2);
}

TEST(ViewerPrintTest, CancelPrintsNothingAndFailuresSayPrinterError) {
  QTemporaryDir dir;
  FakeGridSurface grid(3, 2, 3);
  grid.SetCellText(0, 0, "EV #");
  // Apart from the heading, row 1 is the only row given a text in its first cell.
  grid.SetCellText(1, 0, "1");
  grid.SetCellText(1, 1, "MISSING");
  {
    // Each case has a printer of its own, so no file name or orientation carries over. An empty
    // result means that there is no message to show.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("cancel.pdf"));
    EXPECT_FALSE(PrintViewerRows(
        printer, [](QPrinter&) { return PrintDialogResult::kCancelled; }, grid, false));
    EXPECT_FALSE(QFile::exists(dir.filePath("cancel.pdf")));
  }
  {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("missing.pdf"));
    // A failing dialog is ignored and the print goes on.
    EXPECT_FALSE(PrintViewerRows(
        printer, [](QPrinter&) { return PrintDialogResult::kFailed; }, grid, true));
    QFile pdf(dir.filePath("missing.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  }
  {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the output file cannot be opened. The empty dialog runner in
    // the call below skips the dialog step.
    printer.setOutputFileName(dir.filePath("no/such/folder/x.pdf"));
    const auto message = PrintViewerRows(printer, {}, grid, false);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->title, "Error");
    EXPECT_EQ(message->text, "Printer Error");
    EXPECT_EQ(message->icon, ViewerMessage::Icon::kCritical);
  }
}

}  // namespace
}  // namespace viewer
