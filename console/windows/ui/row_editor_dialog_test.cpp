// The row editor's dialog on screen (offscreen): what the operator's clipboard does to its
// time-code boxes.

#include "console/windows/ui/row_editor_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/windows/list_test_support.h"

namespace windows {
namespace {

class RowEditorDialogTest : public RowEditorRig {
 protected:
  void SetUp() override {
    RowEditorRig::SetUp();
    segment_ = Make(ListKind::kSegment, 3);
    context_.list = [this](ListKind kind, int window) -> ListWindow* {
      return kind == ListKind::kSegment && window == 3 ? segment_.get() : nullptr;
    };
    Row(*segment_, {"1", "SEG1", "Seg", "10:00:00;00", "10:00:30;00"});
  }

  station::PictureLists pictures_;
  std::unique_ptr<ListWindow> segment_;
};

// A paste or a cut in a time-code box is put back at once, and the coupled boxes keep their
// times: only typed keys edit a time code.
TEST_F(RowEditorDialogTest, APasteOrCutInATimecodeBoxIsUndoneAtOnce) {
  struct Case {
    const char* name;
    foundation::TimecodeEdit* (RowEditorDialog::*box)() const;
    Qt::Key key;  // with Ctrl: V pastes, X cuts
  };
  const Case cases[] = {
      {"paste into Start TC", &RowEditorDialog::start_box, Qt::Key_V},
      {"paste into End TC", &RowEditorDialog::end_box, Qt::Key_V},
      {"paste into Duration", &RowEditorDialog::duration_box, Qt::Key_V},
      {"cut from Start TC", &RowEditorDialog::start_box, Qt::Key_X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowEditorDialog dialog(context_, pictures_);
    ASSERT_TRUE(dialog.Open(ListKind::kSegment, 3, 0));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    foundation::TimecodeEdit* box = (dialog.*c.box)();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    QApplication::clipboard()->setText(QStringLiteral("12:34:56;00"));
    box->selectAll();
    QTest::keyClick(box, c.key, Qt::ControlModifier);
    EXPECT_EQ(dialog.start_box()->text(), "10:00:00;00");
    EXPECT_EQ(dialog.end_box()->text(), "10:00:30;00");
    EXPECT_EQ(dialog.duration_box()->text(), "00:00:30;00");
    EXPECT_EQ(dialog.logic().fields().start, "10:00:00;00");
    EXPECT_EQ(dialog.logic().fields().end, "10:00:30;00");
    EXPECT_EQ(dialog.logic().fields().duration, "00:00:30;00");

    // Typing still edits: one digit over the first of the box.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_0);
    EXPECT_EQ(box->text().at(0), u'0');
  }
}

}  // namespace
}  // namespace windows
