/*
 * Puts a segment window on screen by filling the shared list window form with its own names and
 * captions and joining it to a SegmentWindow that holds the state. The constructor builds the
 * controls, creates the logic, attaches it to the area under its number and then draws the list;
 * the destructor detaches it. ShowOwnFrame and PillCaption read the title, ID colour and pill
 * texts back from that state.
 */
#include "console/windows/ui/segment_window_widget.h"

#include <QLabel>

#include "console/windows/list_windows_area.h"

namespace windows {
namespace {

QString ColourSheet(const serverlink::Rgb& c) {
  return QStringLiteral("color: rgb(%1, %2, %3); background: black;")
      .arg(c.red)
      .arg(c.green)
      .arg(c.blue);
}

ListWindowFormNames SegmentNames() {
  return {QStringLiteral("frmPgmSeg"),         seg_text::kTitle,
          QStringLiteral("lblZyrk"),           QStringLiteral("Zyrk:"),
          QStringLiteral("Virtual Sub Clips"), QStringLiteral("imgZyrkPill")};
}

}  // namespace

SegmentWindowWidget::SegmentWindowWidget(ListWindowsArea& area,
                                         const station::PictureLists& pictures, int number,
                                         QWidget* parent)
    : ListWindowFormWidget(area, pictures, SegmentNames(), parent) {
  Build();
  Own(std::make_unique<SegmentWindow>(area.services(), number, *this));
  area_.AttachSegmentWindow(number, &logic());
  ShowList(ListWindowView::kAll);
}

SegmentWindowWidget::~SegmentWindowWidget() {
  // The area was given a plain pointer, so it is replaced by null here, while the inherited form_
  // still exists to tell its number.
  if (form_) area_.AttachSegmentWindow(form_->number(), nullptr);
}

void SegmentWindowWidget::ShowOwnFrame() {
  const SegmentWindowState& s = logic().state();
  title_->setText(s.title);
  id_->setStyleSheet(ColourSheet(s.id_colour));
}

QString SegmentWindowWidget::PillCaption(int pill) const {
  return static_cast<const SegmentWindow&>(*form_).state().pill_captions[static_cast<size_t>(pill)];
}

}  // namespace windows
