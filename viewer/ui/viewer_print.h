#pragma once

// Printing the rundown as the grid shows it: a title, then one line per grid row whose first
// cell is not blank, the cells' texts each followed by a tab. Positions are millimetres, as the
// print was laid out; lines that do not fit on a page go on to the next one.

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "viewer/viewer_grid_render.h"
#include "viewer/viewer_window_logic.h"

namespace viewer {

inline const QString kPrintAllTitle = QStringLiteral("Cadmere Quenby (Print All)");
inline const QString kPrintMissingTitle = QStringLiteral("Cadmere Quenby (Print Missing)");

// Paints the title and the lines on the painter's device; `new_page` starts the next page and
// says whether it could. False when painting failed.
bool PaintPrintedLines(QPainter& painter, const QString& title, const QStringList& lines,
                       const std::function<bool()>& new_page);

enum class PrintDialogResult { kAccepted, kCancelled, kFailed };
using PrintDialogRunner = std::function<PrintDialogResult(QPrinter& printer)>;

// The File menu's "Print" "All" (missing_only false) or "Missing": the printer dialog, then the
// print in landscape. Cancelling prints nothing; a printer failure gives the message to show.
std::optional<ViewerMessage> PrintViewerRows(QPrinter& printer, const PrintDialogRunner& dialog,
                                             const ViewerGridSurface& grid, bool missing_only);

}  // namespace viewer
