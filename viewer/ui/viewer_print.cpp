/*
 * Prints the grid's rows as tabbed lines of text. PrintViewerRows runs the dialog, gathers the
 * lines and opens a painter on the printer; PaintPrintedLines draws them on whatever device the
 * painter has and asks a callback for further pages, so it works without a printer too. Failures
 * are returned to the caller, and nothing is shown to the user here.
 */
#include "viewer/ui/viewer_print.h"

#include <QFont>
#include <QTextOption>

namespace viewer {

namespace {

constexpr double kTitleLeftMm = 30;
constexpr double kTopMm = 15;
constexpr double kRowLeftMm = 5;
constexpr double kBottomMarginMm = 15;
constexpr double kTabStopMm = 25;

double MmToPixels(double mm, int dpi) { return mm * dpi / 25.4; }

ViewerMessage PrinterError() {
  return {QStringLiteral("Error"), QStringLiteral("Printer Error"), ViewerMessage::Icon::kCritical};
}

}  // namespace

bool PaintPrintedLines(QPainter& painter, const QString& title, const QStringList& lines,
                       const std::function<bool()>& new_page) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || !painter.isActive()) return false;
  const int dpi_x = device->logicalDpiX();
  const int dpi_y = device->logicalDpiY();
  const double page_bottom = device->height() - MmToPixels(kBottomMarginMm, dpi_y);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // At 300 dpi a tab stop comes every 295 pixels or so.
  option.setTabStopDistance(MmToPixels(kTabStopMm, dpi_x));

  QFont title_font(QStringLiteral("Verdana"));
  title_font.setPointSizeF(14);
  title_font.setBold(true);
  QFont row_font(QStringLiteral("Verdana"));
  row_font.setPointSizeF(10);
  row_font.setBold(false);

  double y = MmToPixels(kTopMm, dpi_y);
  auto print_line = [&](double left_mm, const QString& text) {
    const double height = painter.fontMetrics().lineSpacing();
    // A page is turned only when something already stands on it; otherwise a line taller than the
    // page would leave a blank page before it.
    if (y + height > page_bottom && y > MmToPixels(kTopMm, dpi_y)) {
      if (!new_page()) return false;
      y = MmToPixels(kTopMm, dpi_y);
    }
    const double x = MmToPixels(left_mm, dpi_x);
    painter.drawText(QRectF(x, y, device->width() - x, height), text, option);
    y += height;
    return true;
  };

  painter.setFont(title_font);
  // The empty second line, still in the title font, makes the gap below the title.
  if (!print_line(kTitleLeftMm, title) || !print_line(kTitleLeftMm, QString())) return false;
  painter.setFont(row_font);
  for (const QString& line : lines) {
    if (!print_line(kRowLeftMm, line)) return false;
  }
  return true;
}

std::optional<ViewerMessage> PrintViewerRows(QPrinter& printer, const PrintDialogRunner& dialog,
                                             const ViewerGridSurface& grid, bool missing_only) {
  if (dialog && dialog(printer) == PrintDialogResult::kCancelled) return std::nullopt;
  // Set after the dialog, so landscape overrides a choice made there, and before painting begins,
  // so the first page has it.
  printer.setPageOrientation(QPageLayout::Landscape);
  const QStringList lines = BuildPrintLines(grid, missing_only);
  QPainter painter;
  if (!painter.begin(&printer)) return PrinterError();
  const bool painted =
      PaintPrintedLines(painter, missing_only ? kPrintMissingTitle : kPrintAllTitle, lines,
                        [&printer] { return printer.newPage(); });
  // Ended before the printer's state is read, so an error while finishing the job counts too.
  const bool ended = painter.end();
  if (!painted || !ended || printer.printerState() == QPrinter::Error) return PrinterError();
  return std::nullopt;
}

}  // namespace viewer
