// Every window the composed console registers, opened through its opener with an administrator
// logged in against the simulator, as the operator first sees it: shown, at its form's size,
// and every label, button, check box, list box, header section and grid cell of its first
// screen showing its whole text. A window registered later is toured without an edit here.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <map>
#include <set>

#include "console/app/ui/console_tour_test_support.h"
#include "console/foundation/station/ui/twips.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/mediadb/catalogue_store.h"

namespace station {
namespace {

// Sizes the forms give, in twips: the outer size of a framed child window, the client size of a
// frameless one. Forms whose size the forms do not state are checked for showing whole only.
const std::map<QString, QSize>& FormSizes() {
  static const std::map<QString, QSize> kSizes = {
      {station::form::kRundown, {17100, 10960}},
      {station::form::kCatalogue, {mediadb::kBrowserClientWidth, mediadb::kBrowserClientHeight}},
  };
  return kSizes;
}

// Texts known to be cut, each with its reason: "form/widget" as the failures name them.
const std::map<QString, QString>& KnownCuts() {
  static const QString kGridWidth = QStringLiteral(
      "the grid settings' default width of the column is narrower than its text in any font "
      "(as the grid was laid out); the operator widens it in the grid settings");
  static const std::map<QString, QString> kCuts = {
      {QStringLiteral("frmCadmere/gridPL.header[0]"), kGridWidth},  // "EV #", 300 twips
      {QStringLiteral("frmCadmere/gridPL.header[4]"), kGridWidth},  // "Type", 300 twips
      {QStringLiteral("frmCadmere/gridPL.header[6]"), kGridWidth},  // "Seg.", 300 twips
      {QStringLiteral("frmCadmere/gridPL.cell[4]"), kGridWidth},    // "Server", 300 twips
      {QStringLiteral("frmCadmere/gridPL.cell[7]"), kGridWidth},    // titles, 1000 twips
      {QStringLiteral("frmCadmere/gridPL.cell[9]"), kGridWidth},    // time codes, 500 twips
  };
  return kCuts;
}

QString Describe(const QWidget* w, const QWidget* window) {
  QString path = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName();
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
    if (!p->objectName().isEmpty() && !p->objectName().startsWith(u"qt_")) {
      path = p->objectName() + u'.' + path;
      break;
    }
  }
  return path;
}

// The width the text needs in the font, one line at a time.
int TextWidth(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  for (const QString& line : text.split(u'\n')) {
    width = std::max(width, fm.horizontalAdvance(QString(line).remove(u'&')));
  }
  return width;
}

// The same in fractional pixels, rounded up: a cell cuts a text that overflows it by a quarter
// pixel, which whole-pixel advances round away.
int TextWidth(const QFontMetricsF& fm, const QString& text) {
  qreal width = 0;
  for (const QString& line : text.split(u'\n')) {
    width = std::max(width, fm.horizontalAdvance(QString(line).remove(u'&')));
  }
  return static_cast<int>(std::ceil(width));
}

struct Cut {
  QString widget;
  QString text;
  int needed = 0;
  int available = 0;
};

void CheckLabel(const QLabel* label, const QWidget* window, std::vector<Cut>& cuts) {
  const QString text = label->text();
  if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText ||
      Qt::mightBeRichText(text)) {
    return;
  }
  const QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                 -label->margin());
  const QFontMetrics fm = label->fontMetrics();
  if (label->wordWrap()) {
    const QRect needed = fm.boundingRect(r, Qt::TextWordWrap | label->alignment(), text);
    if (needed.height() > r.height() + 1) {
      cuts.push_back({Describe(label, window), text, needed.height(), r.height()});
    }
    return;
  }
  const int needed = TextWidth(fm, text) + std::max(label->indent(), 0);
  if (needed > r.width() + 1) cuts.push_back({Describe(label, window), text, needed, r.width()});
}

void CheckButton(const QAbstractButton* button, const QWidget* window, std::vector<Cut>& cuts) {
  const QString text = button->text();
  if (text.trimmed().isEmpty()) return;
  const QFontMetrics fm = button->fontMetrics();
  const int needed = TextWidth(fm, text);
  int available = button->width() - 4;
  if (auto* check = qobject_cast<const QCheckBox*>(button)) {
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = text;
    available = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
  } else if (auto* radio = qobject_cast<const QRadioButton*>(button)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = text;
    available =
        radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
  } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
  }
  if (needed > available) cuts.push_back({Describe(button, window), text, needed, available});
}

void CheckCombo(const QComboBox* combo, const QWidget* window, std::vector<Cut>& cuts) {
  const QString text = combo->currentText();
  if (text.trimmed().isEmpty() || combo->isEditable()) return;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.currentText = text;
  const int available =
      combo->style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
          .width();
  const int needed = TextWidth(combo->fontMetrics(), text);
  if (needed > available) cuts.push_back({Describe(combo, window), text, needed, available});
}

void CheckHeader(const QHeaderView* header, const QWidget* window, std::vector<Cut>& cuts) {
  if (header->orientation() != Qt::Horizontal || header->model() == nullptr) return;
  const QFontMetrics fm(header->font());
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int first = header->logicalIndexAt(0);
  for (int visual = header->visualIndex(first < 0 ? 0 : first); visual < header->count();
       ++visual) {
    const int section = header->logicalIndex(visual);
    if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
    if (header->sectionViewportPosition(section) >= header->viewport()->width()) break;
    const QString text =
        header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.trimmed().isEmpty()) continue;
    const int needed = TextWidth(fm, text) + 2 * margin;
    if (needed > header->sectionSize(section)) {
      cuts.push_back(
          {Describe(header->parentWidget(), window) + QStringLiteral(".header[%1]").arg(section),
           text, needed, header->sectionSize(section)});
    }
  }
}

void CheckCells(const QAbstractItemView* view, const QWidget* window, std::vector<Cut>& cuts) {
  const QAbstractItemModel* model = view->model();
  auto* table = qobject_cast<const QTableView*>(view);
  if (model == nullptr || table == nullptr) return;
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect viewport = view->viewport()->rect();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (table->isRowHidden(row)) continue;
    for (int column = 0; column < model->columnCount(); ++column) {
      if (table->isColumnHidden(column) || table->columnWidth(column) == 0) continue;
      const QModelIndex index = model->index(row, column);
      const QRect cell = view->visualRect(index);
      if (!viewport.contains(cell)) continue;  // only whole cells of the first screen
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.trimmed().isEmpty()) continue;
      const QVariant font = index.data(Qt::FontRole);
      const QFontMetricsF fm(font.isValid() ? font.value<QFont>() : view->font());
      const int needed = TextWidth(fm, text.trimmed()) + 2 * margin;
      if (needed > cell.width()) {
        cuts.push_back({Describe(view, window) + QStringLiteral(".cell[%1]").arg(column),
                        QStringLiteral("row %1: ").arg(row + 1) + text.trimmed(), needed,
                        cell.width()});
      }
    }
  }
}

std::vector<Cut> CutTexts(QWidget* window) {
  std::vector<Cut> cuts;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
    // Only what lies within the window's own area: the first screen.
    const QRect in_window(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().intersects(in_window)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) CheckLabel(label, window, cuts);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) CheckButton(button, window, cuts);
    if (auto* combo = qobject_cast<QComboBox*>(w)) CheckCombo(combo, window, cuts);
    if (auto* header = qobject_cast<QHeaderView*>(w)) CheckHeader(header, window, cuts);
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) CheckCells(view, window, cuts);
  }
  return cuts;
}

// Checks one opened window or dialog as the operator first sees it; `known_seen` collects the
// table's cuts that were met.
void CheckWindow(const QString& form, const HeldWindow<QWidget>& window,
                 std::set<QString>& known_seen) {
  ASSERT_FALSE(window.name().isEmpty()) << "nothing opened";
  if (window.gone()) {
    ADD_FAILURE() << window.name().toStdString() << " closed before it was checked";
    return;
  }
  QWidget* frame = ConsoleOnSimulator::Frame(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(frame->isVisible());
  // Never a bare title bar, never below its own minimum.
  EXPECT_GE(window->width(), std::max(window->minimumWidth(), 40));
  EXPECT_GE(window->height(), std::max(window->minimumHeight(), 40));
  if (auto size = FormSizes().find(form); size != FormSizes().end()) {
    EXPECT_NEAR(frame->width(), Twips(size->second.width()), 3);
    EXPECT_NEAR(frame->height(), Twips(size->second.height()), 3);
  }
  std::set<QString> reported;
  for (const Cut& cut : CutTexts(window)) {
    const QString key = form + u'/' + cut.widget;
    if (KnownCuts().count(key) != 0) {
      known_seen.insert(key);
      continue;
    }
    if (!reported.insert(key + cut.text).second) continue;
    ADD_FAILURE() << key.toStdString() << ": \"" << cut.text.toStdString() << "\" needs "
                  << cut.needed << " px, has " << cut.available;
  }
}

class WindowTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_DOUBLE_EQ(QApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
    on_sim_ = std::make_unique<ConsoleOnSimulator>(dir_.path(), station::PortPlan::FreePorts());
    ASSERT_TRUE(on_sim_->StartAndLogIn()) << on_sim_->error().toStdString();
    ASSERT_TRUE(on_sim_->WaitForChannels());
    on_sim_->FillPlaylistOne();
    // The catalogue grids show the demo clips, whose IDs fill their 8-character fields.
    (void)QTest::qWaitFor(
        [&] { return on_sim_->console().station().parts().catalogue.record_count() >= 4; }, 15000);
    QTest::qWait(200);
  }

  QTemporaryDir dir_;
  std::unique_ptr<ConsoleOnSimulator> on_sim_;
};

TEST_F(WindowTextsTest, EveryRegisteredWindowOpensAtItsSizeWithItsTextsWhole) {
  const QStringList forms = on_sim_->Forms();
  ASSERT_FALSE(forms.isEmpty());
  std::set<QString> known_seen;
  const QImage console_picture = QApplication::windowIcon().pixmap(32).toImage();
  ASSERT_FALSE(console_picture.isNull());
  for (const QString& form : forms) {
    SCOPED_TRACE(form.toStdString());
    const HeldWindow<QWidget> window = on_sim_->Open(form);
    CheckWindow(form, window, known_seen);
    // Its own picture in its frame: neither the toolkit's (an empty icon) nor the console's.
    if (window.alive()) {
      const QImage picture = ConsoleOnSimulator::Frame(window)->windowIcon().pixmap(32).toImage();
      EXPECT_FALSE(picture.isNull());
      EXPECT_NE(picture, console_picture);
    }
    on_sim_->CloseDialog(window);
  }
  // A cut that was mended leaves the table.
  for (const auto& [key, reason] : KnownCuts()) {
    if (key.startsWith(u"dialog:")) continue;
    EXPECT_EQ(known_seen.count(key), 1u) << key.toStdString() << " is whole now";
  }
}

// Every control on show that lies outside `window` or over a sibling: "name" or "name/name".
QStringList OutsideOrOverlapping(QWidget* window) {
  QStringList found;
  std::vector<std::pair<QWidget*, QRect>> shown;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || w->width() <= 1 || w->height() <= 1) continue;
    const QRect in_window(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(in_window)) found << Describe(w, window);
    shown.push_back({w, in_window});
  }
  for (size_t a = 0; a < shown.size(); ++a) {
    for (size_t b = a + 1; b < shown.size(); ++b) {
      QWidget* one = shown[a].first;
      QWidget* two = shown[b].first;
      if (one->parentWidget() != two->parentWidget()) continue;
      if (shown[a].second.intersects(shown[b].second)) {
        found << Describe(one, window) + u'/' + Describe(two, window);
      }
    }
  }
  return found;
}

// The server channel window at its three heights, as its height buttons set them: the captions
// its form fixes, in their exact texts, each whole, and no control outside the window or over
// another.
TEST_F(WindowTextsTest, ServerChannelWindowShowsItsCaptionsWholeAtItsThreeHeights) {
  const HeldWindow<QWidget> window = on_sim_->Open(station::form::kServer);
  ASSERT_NE(window, nullptr);
  const std::map<QString, QString> captions = {
      {"shKey", "KEY LOCK"},
      {"shServo", "SERVO"},
      {"lblPROTECT", "PROTECT"},
      {"Label6", "Zyrk Channel"},
      {"lblGeneral0", "Mark In:"},
      {"lblGeneral1", "Mark Out:"},
      {"lblGeneral2", "S.O.M."},
      {"lblGeneral3", "E.O.M."},
      {"lblGeneral4", "ID #:"},
      {"lblGeneral5", "Description:"},
      {"lblGeneral6", "Duration:"},
      {"lblGeneral16", "0"},
      {"lblGeneral15", "-6"},
      {"lblGeneral12", "-10"},
      {"lblGeneral11", "-13"},
      {"lblGeneral14", "-16"},
      {"lblGeneral9", "-25"},
      {"lblGeneral7", "-50"},
      {"lbTop", "LOOP   START   FRAME   RECORD  FRAME    END       "},
      {"lbBot", " EJECT     REW     PLAY     PAUSE   PLAY     F FWD    STOP"},
      {"lbINOUT", " IN   OUT"},
      {"Label15", "SHUTTLE   JOG      VAR"},
      {"lblSubID", "Subclip ID:"},
      {"Label1", "Restripe Subclip to 00:00:00;00"},
  };
  for (const auto& [name, text] : captions) {
    auto* label = window->findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name.toStdString();
    EXPECT_EQ(label->text(), text) << name.toStdString();
  }
  const struct {
    const char* button;  // the height button that sets it, none for the opening height
    int height;
    const char* shown;  // a control shown at that height only
  } heights[] = {
      {nullptr, 4110, "lbBot"}, {"imgSIZE2", 5355, "udPAGE"}, {"imgSIZE1", 9840, "lblSubID"}};
  std::set<QString> known_seen;
  for (const auto& h : heights) {
    SCOPED_TRACE(h.height);
    if (h.button != nullptr) {
      QTest::mouseClick(window->findChild<QToolButton*>(QLatin1String(h.button)), Qt::LeftButton);
      EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() == Twips(h.height); }, 2000));
    }
    EXPECT_EQ(window->height(), Twips(h.height));
    EXPECT_TRUE(window->findChild<QWidget*>(QLatin1String(h.shown))->isVisible());
    CheckWindow(station::form::kServer, window, known_seen);
    EXPECT_EQ(OutsideOrOverlapping(window), QStringList());
  }
}

// The caption rows of the transport of both channel windows, the server channel window and the
// preview panel, as their forms give them: each picture button carries no word of its own and
// stands right under or over its word in its row; and the meter scale in the panels' light text
// on their dark ground.
TEST_F(WindowTextsTest, ChannelWindowsCaptionTheirTransportAndShowALegibleMeterScale) {
  const struct {
    const char* caption;
    const char* text;
    std::vector<const char*> buttons;  // one a word, in order
  } rows[] = {
      {"lbTop",
       "LOOP   START   FRAME   RECORD  FRAME    END       ",
       {"btLoop", "btStart", "btFrRev", "btRec", "btFrFw", "btEnd"}},
      {"lbINOUT", " IN   OUT", {"btENIN", "btENOUT"}},
      {"lbBot",
       " EJECT     REW     PLAY     PAUSE   PLAY     F FWD    STOP",
       {"btEject", "btRew", "btPlRev", "btPause", "btPlay", "btFF", "btStop"}},
      {"Label15", "SHUTTLE   JOG      VAR", {"btSH", "btJog", "btVar"}},
  };
  const struct {
    QString form;
    std::array<const char*, 7> scale;  // 0, -6, -10, -13, -16, -25, -50
  } windows[] = {
      {station::form::kServer,
       {"lblGeneral16", "lblGeneral15", "lblGeneral12", "lblGeneral11", "lblGeneral14",
        "lblGeneral9", "lblGeneral7"}},
      {station::form::kPreview,
       {"lblGenAud0", "lblGenAud1", "lblGenAud2", "lblGenAud3", "lblGenAud4", "lblGenAud5",
        "lblGenAud6"}},
  };
  static const char* const kMarks[7] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  static const QRegularExpression kWord(QStringLiteral("\\S+(?: \\S+)*"));
  for (const auto& w : windows) {
    SCOPED_TRACE(w.form.toStdString());
    QWidget* window = on_sim_->Open(w.form);
    ASSERT_NE(window, nullptr);
    for (const auto& row : rows) {
      SCOPED_TRACE(row.caption);
      auto* caption = window->findChild<QLabel*>(QLatin1String(row.caption));
      ASSERT_NE(caption, nullptr);
      EXPECT_TRUE(caption->isVisible());
      const QString text = caption->text();
      EXPECT_EQ(text, QLatin1String(row.text));
      const QFontMetrics fm(caption->font());
      const QRect said(caption->mapTo(window, QPoint(0, 0)), caption->size());
      auto word = kWord.globalMatch(text);
      for (const char* name : row.buttons) {
        SCOPED_TRACE(name);
        auto* button = window->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_TRUE(button != nullptr && word.hasNext());
        EXPECT_EQ(button->text(), QString());
        const QRegularExpressionMatch m = word.next();
        const int from = said.left() + fm.horizontalAdvance(text.left(m.capturedStart()));
        const int to = from + fm.horizontalAdvance(m.captured());
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_LE(std::abs(at.center().x() - (from + to) / 2), 1) << m.captured().toStdString();
        const int gap =
            at.top() >= said.bottom() ? at.top() - said.bottom() - 1 : said.top() - at.bottom() - 1;
        EXPECT_TRUE(gap >= 0 && gap <= 2) << gap;
      }
      EXPECT_FALSE(word.hasNext());
    }
    for (size_t k = 0; k < w.scale.size(); ++k) {
      auto* mark = window->findChild<QLabel*>(QLatin1String(w.scale[k]));
      ASSERT_NE(mark, nullptr) << w.scale[k];
      EXPECT_EQ(mark->text(), QLatin1String(kMarks[k]));
      EXPECT_EQ(mark->palette().color(mark->foregroundRole()), QColor(220, 220, 220)) << w.scale[k];
    }
  }
}

// The preview panel expanded and, by its PANEL button, compact: no control over another, every
// text whole, and none outside the window but the expanded panel's below the compact window's
// foot.
TEST_F(WindowTextsTest, PreviewPanelHoldsItsControlsApartAtBothHeights) {
  QWidget* window = on_sim_->Open(station::form::kPreview);
  ASSERT_NE(window, nullptr);
  std::set<QString> known_seen;
  for (int height : {7785, 4890}) {
    SCOPED_TRACE(height);
    if (height != 7785) {
      QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btPanel")), Qt::LeftButton);
    }
    EXPECT_EQ(window->height(), Twips(height));
    CheckWindow(station::form::kPreview, window, known_seen);
    QStringList below_the_foot;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->isWindow() || w->width() <= 1 || w->height() <= 1) continue;
      if (w->mapTo(window, QPoint(0, 0)).y() >= window->height()) {
        below_the_foot << Describe(w, window);
      }
    }
    EXPECT_EQ(below_the_foot.isEmpty(), height == 7785);
    EXPECT_EQ(OutsideOrOverlapping(window), below_the_foot);
  }
}

// The channel dialogs, opened through their openers for channel 1 and the simulator's clip.
TEST_F(WindowTextsTest, ChannelDialogsOpenWithTheirTextsWhole) {
  const auto dialogs = on_sim_->ChannelDialogs();
  ASSERT_FALSE(dialogs.empty());
  std::set<QString> known_seen;
  for (const auto& [name, open] : dialogs) {
    SCOPED_TRACE(name.toStdString());
    const HeldWindow<QWidget> dialog = on_sim_->OpenThrough(open);
    CheckWindow(QStringLiteral("dialog:") + name, dialog, known_seen);
    on_sim_->Close(dialog);
  }
}

// A window that closes itself (and is deleted) while the tour lets it settle, as a dialog does
// that loses the activation, fails the check by its name; it is never read after it has gone.
TEST(WindowTourTest, AWindowGoneBeforeItsCheckFailsByName) {
  QTemporaryDir dir;
  ConsoleOnSimulator on_sim(dir.path(), station::PortPlan::FreePorts());
  QWidget* main = &on_sim.main_window();
  auto opened = on_sim.OpenThrough([main] {
    auto* dialog = new QDialog(main);
    dialog->setObjectName(QStringLiteral("frmGone"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QTimer::singleShot(0, dialog, &QWidget::close);
  });
  std::set<QString> known_seen;
  EXPECT_NONFATAL_FAILURE(CheckWindow(QStringLiteral("dialog:frmGone"), opened, known_seen),
                          "frmGone (QDialog) closed");
}

}  // namespace
}  // namespace station
