/*
 * Shows a ShotBox as a Qt widget and turns clicks, keys, resizing and activation into calls on it.
 * The constructor builds the controls first, then the box with this window as its view, then the
 * clock driver that ticks the box when it falls due. Handlers mostly run their call through Do,
 * which rearms the driver afterwards. The state comes back through ShowLook, which copies the
 * box's look into the controls and usually compares before it writes. Positions are in twips and
 * become pixels when a control is placed.
 */
#include "console/shotbox/ui/shot_box_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/mediadb/ui/catalogue_tree.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/time_data.h"

namespace shotbox::ui {

namespace {

using station::PlaceTwips;
using station::Twips;

// Design positions (twips) of the grid's first cell, of the playlist's first row and of the
// columns beside the grid.
constexpr int kGridLeft = 9780;
constexpr int kGridTop = 600;
constexpr int kCellWidth = 1635;
constexpr int kCellHeight = 1305;
// Each step is the cell size plus a gap of 30 twips: 1635 + 30 across and 1305 + 30 down. The
// playlist rows below have a gap of 60. Change a size and its step together, or the cells overlap.
constexpr int kCellStepX = 1665;
constexpr int kCellStepY = 1335;
constexpr int kRowLeft = 5460;
constexpr int kRowTop = 2400;
constexpr int kRowWidth = 4140;
constexpr int kRowHeight = 975;
constexpr int kRowStep = 1035;
// The tree is the last control in the left column, so resizeEvent can stretch it downwards without
// moving anything else.
constexpr int kTreeTop = 6540;
constexpr int kBottomMargin = 600;

// Takes a colour packed with red in the high byte, so 0xC00000 gives red 192 with no green or
// blue. Bits above the lowest 24 are ignored.
QColor Colour(std::int32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The sheet is compared first because Qt restyles a widget whenever a sheet is set, even an equal
// one, and ShowLook comes through here for many labels. The whole sheet is replaced, so do not use
// this on a label whose sheet carries a background or border of its own.
void SetTextColour(QLabel* label, std::int32_t rgb) {
  const QString sheet =
      QStringLiteral("color: %1; background: transparent;").arg(Colour(rgb).name());
  if (label->styleSheet() != sheet) label->setStyleSheet(sheet);
}

void SetText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// Fills the gaps in the picture lists with plain labelled faces. A number that is already
// registered is kept, so pictures loaded before this call win and a second call changes nothing.
void RegisterShotBoxPictures(station::PictureLists& pictures) {
  const QColor grey(96, 96, 96);
  const QColor green(0, 160, 0);
  const QColor red(192, 0, 0);
  const QColor blue(40, 40, 160);
  auto add = [&](const QString& list, int number, const QString& text, const QColor& face) {
    if (!pictures.Has(list, number)) {
      pictures.Register(list, number, station::PictureLists::LabelledPicture(text, face, 48));
    }
  };
  // Each list button takes two numbers, the odd one grey and the next one green: button 3 has 5
  // and 6.
  for (int i = 1; i <= 5; ++i) {
    add(kButShot, 2 * i - 1, QString::number(i), grey);
    add(kButShot, 2 * i, QString::number(i), green);
  }
  add(kButShot, 11, QStringLiteral("AUTO"), grey);
  add(kButShot, 12, QStringLiteral("AUTO"), green);
  const struct {
    int released;
    const char* text;
  } pairs[] = {{13, "v"},   {15, "^"},    {21, "CLR"},   {27, "CUE"},  {35, "PgDn"}, {37, "PgUp"},
               {44, "1st"}, {46, "1st>"}, {48, "Sel"},   {50, "Sel>"}, {52, "DEL"},  {54, "IN"},
               {56, "OUT"}, {58, "GoIn"}, {60, "GoOut"}, {66, "MARK"}};
  // Each entry names the grey picture, and the number after it gets the same text in blue: 21 is
  // the grey "CLR" and 22 the blue one.
  for (const auto& p : pairs) {
    add(kButShot, p.released, QString::fromLatin1(p.text), grey);
    add(kButShot, p.released + 1, QString::fromLatin1(p.text), blue);
  }
  add(kButShot, 29, QStringLiteral("CUE"), grey);
  add(kButShot, 30, QStringLiteral("CUE"), green);
  add(kButShot, 31, QStringLiteral("CUE>"), grey);
  add(kButShot, 32, QStringLiteral("CUE>"), green);
  add(kButShot, 33, QStringLiteral("LIST"), grey);
  add(kButShot, 34, QStringLiteral("LIST"), red);
  add(kButShot, 77, QStringLiteral("STACK"), grey);
  add(kButShot, 78, QStringLiteral("STACK"), green);
  // These numbers do not come in regular pairs, and pause and play have three faces each, so each
  // number is listed with its own colour.
  const struct {
    int number;
    const char* text;
    QColor face;
  } transport[] = {{8, "EJ", blue},     {15, ">|", grey},    {16, ">|", blue},  {19, "|<", grey},
                   {20, "|<", blue},    {29, "||", blue},    {31, "||", grey},  {32, "||", green},
                   {33, ">", blue},     {35, ">", grey},     {36, ">", green},  {45, "[]", blue},
                   {47, "[]", grey},    {48, "[]", red},     {51, "|<<", grey}, {52, "|<<", blue},
                   {105, "LOOP", grey}, {106, "LOOP", green}};
  for (const auto& t : transport) add(kImageBut, t.number, QString::fromLatin1(t.text), t.face);
  // ShowLook falls back on this list when a cell or a playlist row has no picture that can be
  // shown.
  add(kTreePictures, picture::kClipPicture, QStringLiteral("CLIP"), QColor(64, 64, 64));
  add(kTreePictures, picture::kShortClipPicture, QStringLiteral("STILL"), QColor(64, 64, 64));
  add(kTreePictures, picture::kRecordingPicture, QStringLiteral("REC"), QColor(128, 0, 0));
}

template <typename F>
void ShotBoxWindow::Do(F&& f) {
  f();
  if (driver_ != nullptr) driver_->Rearm();
}

ShotBoxWindow::ShotBoxWindow(ShotBoxServices& services, const station::PictureLists& pictures,
                             const mediadb::CatalogueCategories& categories, QWidget* parent)
    : QWidget(parent), s_(services), pictures_(pictures) {
  setObjectName(QStringLiteral("frmShotBox"));
  setWindowTitle(text::kCaption);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  // The controls must stand before the box is made, since the box gets this window as its view and
  // ShowLook writes to nearly all of them.
  BuildPanel();
  BuildPlaylist();
  BuildGrid();
  std::array<QString, 8> names;
  // The filters count from 1 and the array from 0, so filter 1 goes to names[0] and filter 8 to
  // names[7].
  for (size_t k = 1; k <= 8; ++k) names[k - 1] = s_.settings.MediaFilter[k].Name;
  mediadb::FillCatalogueTree(
      treeView, mediadb::BuildCatalogueTreeNodes(categories, names, s_.settings.HarnowEnabled));
  box_ = std::make_unique<ShotBox>(services, *this);
  driver_ = new foundation::ClockTimerDriver(
      services.clock, [this] { return box_->NextDueMs(); }, [this] { box_->Tick(); }, this);
  driver_->Rearm();
  // The search finds nested children too, such as the line edit inside the search combo, but only
  // those that exist now. A control added later needs the filter installed by hand. Controls that
  // already have it are not filtered twice, as Qt keeps one entry per filter object.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The pointer over the background or any control but a picon points at no picon.
  setMouseTracking(true);
  // The window also filters its own events. This brings in mouse moves over the background and
  // keys that arrive while no control has the focus.
  installEventFilter(this);
  for (QLabel* frame : lblPicon) frame->setMouseTracking(true);
  // Room for ten columns and five rows of cells: 9780 + 10 × 1665 = 26430 twips wide and 600 + 5 ×
  // 1335 + 600 = 7875 high.
  resize(Twips(kGridLeft + 10 * kCellStepX), Twips(kGridTop + 5 * kCellStepY + kBottomMargin));
  ShowLook();
}

// A window deleted without closing (the console going down) leaves the station as it is.
ShotBoxWindow::~ShotBoxWindow() = default;

// The window owns the label as its parent. Scaled contents stretch a picture to the placed size,
// whatever size it was registered with.
foundation::ClickLabel* ShotBoxWindow::Button(const QString& name, int left, int top, int width,
                                              int height) {
  auto* b = new foundation::ClickLabel(this);
  b->setObjectName(name);
  b->setScaledContents(true);
  PlaceTwips(b, left, top, width, height);
  return b;
}

QLabel* ShotBoxWindow::Text(const QString& name, const QString& text, int left, int top, int width,
                            int height) {
  auto* l = new QLabel(text, this);
  l->setObjectName(name);
  PlaceTwips(l, left, top, width, height);
  // Cyan is the starting colour. ShowLook recolours the panel's captions and values, while labels
  // it does not recolour, such as the playlist headings, stay as set here.
  SetTextColour(l, colour::kCyan);
  return l;
}

// The key joins list and number and is kept on the label itself. It is the key that is compared,
// not the image, so a picture registered anew under the same number shows only after the label has
// moved to another number and back.
void ShotBoxWindow::SetPicture(QLabel* label, const QString& list, int number) {
  // Written only when the control does not show it already.
  const QVariant shown = label->property("picture");
  const QString key = list + u'#' + QString::number(number);
  if (shown.toString() == key) return;
  label->setProperty("picture", key);
  label->setPixmap(pictures_.Picture(list, number));
}

void ShotBoxWindow::BuildPanel() {
  // Panels count from 1 and slot 0 of lblProgPrev is left out; ShowLook uses the same numbering.
  // Button 2 starts at 60 + 1320 = 1380.
  for (int n = 1; n <= kPanelCount; ++n) {
    auto* l = Button(QStringLiteral("lblProgPrev_%1").arg(n), 60 + 1320 * (n - 1), 60, 1260, 300);
    l->setText(QStringLiteral("Server %1").arg(n));
    l->setAlignment(Qt::AlignCenter);
    lblProgPrev[static_cast<size_t>(n)] = l;
    connect(l, &foundation::ClickLabel::Clicked, this,
            [this, n] { Do([&] { box_->SelectPanel(n); }); });
  }
  cmbCH = new QComboBox(this);
  cmbCH->setObjectName(QStringLiteral("cmbCH_1"));
  PlaceTwips(cmbCH, 60, 420, 2400, 330);
  // The activated signal comes from the user's choice and not from code that sets the index. The
  // index is passed on as the channel number, so the order of channel_items in the look fixes
  // which channel each entry means.
  connect(cmbCH, &QComboBox::activated, this,
          [this](int index) { Do([&] { box_->ChooseChannel(index); }); });
  // Labels put in captions_ have their colour changed together in ShowLook.
  captions_.push_back(
      Text(QStringLiteral("lblGenKL"), QStringLiteral("Key Lock"), 2520, 450, 900, 270));
  shKey = Text(QStringLiteral("shKey_1"), QString(), 3420, 450, 300, 270);
  shKey->setAutoFillBackground(true);
  // The modes count from 0, unlike the panels, lists and nudge buttons.
  for (int k = 0; k < 3; ++k) {
    imgMode[static_cast<size_t>(k)] =
        Button(QStringLiteral("imgMode_%1").arg(k), 3780 + 540 * k, 420, 510, 330);
    connect(imgMode[static_cast<size_t>(k)], &foundation::ClickLabel::Clicked, this,
            [this, k] { Do([&] { box_->ClickMode(k); }); });
  }
  lblTC = Text(QStringLiteral("lblTC"), QStringLiteral("00:00:00;00"), 60, 840, 3000, 570);
  QFont big = lblTC->font();
  big.setPointSize(22);
  big.setBold(true);
  lblTC->setFont(big);
  lblDurRem =
      Text(QStringLiteral("lblDurRem_1"), QStringLiteral("00:00:00;00"), 3120, 840, 1500, 270);
  lblWARNING = Text(QStringLiteral("lblWARNING_1"), QStringLiteral("NO COMMUNICATION"), 3120, 1110,
                    2220, 270);
  SetTextColour(lblWARNING, colour::kRed);
  lblWARNING->hide();
  lblStack = Text(QStringLiteral("lblStack_1"), QStringLiteral("Auto"), 4680, 840, 600, 270);
  lblStack->hide();
  const char* const kCaptions[] = {"ID #:",  "Description:", "Stacked ID:", "S.O.M.",
                                   "E.O.M.", "Duration:",    "Mark In:",    "Mark Out:"};
  // Pointers to the fields let one loop make captions and values side by side. Both arrays must
  // keep the same order: i = 3 puts "S.O.M." and lblSom on the line at 1500 + 3 × 270 = 2310.
  std::array<QLabel**, 8> values = {&lblID,  &lblDes, &lblStID,   &lblSom,
                                    &lblEom, &lblDur, &lblMarkIn, &lblMarkOut};
  for (int i = 0; i < 8; ++i) {
    const int top = 1500 + 270 * i;
    captions_.push_back(Text(QStringLiteral("lblGen_%1").arg(i), QString::fromLatin1(kCaptions[i]),
                             60, top, 1200, 270));
    *values[static_cast<size_t>(i)] =
        Text(QStringLiteral("lblValue_%1").arg(i), QString(), 1320, top, 3000, 270);
  }
  picMeter = Text(QStringLiteral("picMeter_1"), QString(), 4980, 1500, 360, 1890);
  // This pixmap lives as long as the window, because PaintMeter adds strokes to what is already
  // there. It has to be filled first, as the contents of a new QPixmap are undefined.
  meter_ = QPixmap(picMeter->size());
  meter_.fill(Qt::black);
  picMeter->setPixmap(meter_);
  const char* const kScale[] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  // Seven marks at 270 twips each span 1890, the height of the meter beside them. Their names
  // begin with "lblGenA", which is how ShowLook finds them to give them the scale colour.
  for (int i = 0; i < 7; ++i) {
    captions_.push_back(Text(QStringLiteral("lblGenA_%1").arg(i), QString::fromLatin1(kScale[i]),
                             4440, 1500 + 270 * i, 480, 270));
  }
  // The order counts: the connections below and the picture array in ShowLook both pick these
  // buttons by index, from 0 for play to 6 for loop.
  const char* const kTransport[] = {"btPlay", "btPause", "btStop", "btStart",
                                    "btFrFw", "btFrRev", "btLoop"};
  for (int i = 0; i < 7; ++i) {
    transport_[static_cast<size_t>(i)] =
        Button(QStringLiteral("%1_1").arg(QString::fromLatin1(kTransport[i])), 60 + 660 * i, 3780,
               600, 450);
  }
  // Play acts on the press, because the box needs to know which mouse button went down and which
  // modifier keys were held at that moment.
  connect(transport_[0], &foundation::ClickLabel::Pressed, this, [this](Qt::MouseButton b) {
    // Right gives 2 and middle 4; left and any further button give 1.
    const int button = b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1;
    const int shift = serverlink::ShiftStateOf(QApplication::keyboardModifiers());
    Do([&] { box_->PressPlay(button, shift); });
  });
  connect(transport_[1], &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickPause(); }); });
  connect(transport_[2], &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickStop(); }); });
  connect(transport_[2], &foundation::ClickLabel::DoubleClicked, this,
          [this] { Do([&] { box_->DoubleClickStop(); }); });
  connect(transport_[3], &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickStart(); }); });
  // Qt reports the second of two quick presses as a double click. With both signals wired to the
  // same step, fast clicking moves a frame each time and not every other time.
  for (auto signal : {&foundation::ClickLabel::Clicked, &foundation::ClickLabel::DoubleClicked}) {
    connect(transport_[4], signal, this, [this] { Do([&] { box_->ClickFrameForward(); }); });
    connect(transport_[5], signal, this, [this] { Do([&] { box_->ClickFrameBack(); }); });
  }
  connect(transport_[6], &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickLoop(); }); });
  picPROG = Text(QStringLiteral("picPROG_1"), QString(), 60, 4320, 2730, 225);
  txtCue = new QLineEdit(this);
  txtCue->setObjectName(QStringLiteral("txtCue"));
  PlaceTwips(txtCue, 60, 4620, 1560, 330);
  txtCue->installEventFilter(this);
  connect(txtCue, &QLineEdit::textChanged, this, [this](const QString& t) {
    // A text equal to the look's is one the box already knows and is not sent back to it. Typed
    // characters go through eventFilter with signals blocked, so what arrives here is other
    // editing, such as a paste from the context menu.
    if (t != box_->look().cue_text) Do([&] { box_->CueTextChanged(t); });
  });
  // The first four entries go on the cue line at 4620 and the last four on the line at 5760.
  // ShowLook lists their pictures in this same order, so a new entry has to be added in both
  // places.
  const struct {
    const char* name;
    int left;
    std::function<void(ShotBox&)> click;
  } cues[] = {{"imgCue", 1680, [](ShotBox& b) { b.ClickCue(); }},
              {"imgMark", 2160, [](ShotBox& b) { b.ClickMark(); }},
              {"imgBankDown", 2640, [](ShotBox& b) { b.ClickBankDown(); }},
              {"imgBankUp", 3060, [](ShotBox& b) { b.ClickBankUp(); }},
              {"imgMarkIn", 60, [](ShotBox& b) { b.ClickMarkIn(); }},
              {"imgMarkOut", 720, [](ShotBox& b) { b.ClickMarkOut(); }},
              {"imgGotoIn", 1380, [](ShotBox& b) { b.ClickGotoIn(); }},
              {"imgGotoOut", 2040, [](ShotBox& b) { b.ClickGotoOut(); }}};
  for (int i = 0; i < 8; ++i) {
    const auto& c = cues[i];
    auto* b =
        Button(QString::fromLatin1(c.name), c.left, i < 4 ? 4620 : 5760, i < 4 ? 420 : 600, 330);
    cue_buttons_[static_cast<size_t>(i)] = b;
    // The function is copied into the handler because the table is local to this method and is
    // gone by the time anyone clicks.
    auto click = c.click;
    connect(b, &foundation::ClickLabel::Clicked, this,
            [this, click] { Do([&] { click(*box_); }); });
    // Only the two bank buttons take a double click as another step; for cue, the marks and the
    // go-to buttons the second click of a pair is not wired.
    if (i == 2 || i == 3) {
      connect(b, &foundation::ClickLabel::DoubleClicked, this,
              [this, click] { Do([&] { click(*box_); }); });
    }
  }
  lblBank = Text(QStringLiteral("lblBank"), QStringLiteral("Bank 0"), 3540, 4650, 900, 270);
  for (int n = 1; n <= 4; ++n) {
    imgUp[static_cast<size_t>(n)] =
        Button(QStringLiteral("imgUp_%1").arg(n), 60 + 480 * (n - 1), 5010, 450, 330);
    imgDown[static_cast<size_t>(n)] =
        Button(QStringLiteral("imgDown_%1").arg(n), 60 + 480 * (n - 1), 5370, 450, 330);
    // The nudge buttons repeat on quick clicks too. Each pair shares the number n, from 1 to 4,
    // and the flag tells up from down.
    for (auto signal : {&foundation::ClickLabel::Clicked, &foundation::ClickLabel::DoubleClicked}) {
      connect(imgUp[static_cast<size_t>(n)], signal, this,
              [this, n] { Do([&] { box_->ClickNudge(n, true); }); });
      connect(imgDown[static_cast<size_t>(n)], signal, this,
              [this, n] { Do([&] { box_->ClickNudge(n, false); }); });
    }
  }
  cmbGoogle = new QComboBox(this);
  cmbGoogle->setObjectName(QStringLiteral("cmbGoogle"));
  cmbGoogle->setEditable(true);
  PlaceTwips(cmbGoogle, 60, 6180, 5280, 330);
  cmbGoogle->installEventFilter(this);
  // This fires for each change of the text, including a choice from the list. ShowLook therefore
  // blocks the signals while it refills the history, or the refill would look like typing.
  connect(cmbGoogle, &QComboBox::editTextChanged, this,
          [this](const QString& t) { Do([&] { box_->SearchTextChanged(t); }); });
  treeView = new QTreeWidget(this);
  treeView->setObjectName(QStringLiteral("treeView"));
  treeView->setHeaderHidden(true);
  mediadb::FollowCatalogueTreeExpansion(treeView);
  PlaceTwips(treeView, 60, kTreeTop, 5280, 2400);
  // The click goes to the catalogue views and not straight to the box. It still runs through Do,
  // so that the driver is rearmed if the views make the box do something.
  connect(treeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    Do([&] {
      mediadb::ClickCatalogueNode(s_.views, mediadb::CatalogueTreeWindow::kShotBox, 4, item);
    });
  });
}

void ShotBoxWindow::BuildPlaylist() {
  Text(QStringLiteral("lblPlaylist"), QStringLiteral("Playlist"), kRowLeft, 60, 1500, 270);
  for (int i = 1; i <= 5; ++i) {
    imgPlButChange[static_cast<size_t>(i)] =
        Button(QStringLiteral("imgPlButChange_%1").arg(i), kRowLeft + 480 * (i - 1), 360, 450, 330);
    connect(imgPlButChange[static_cast<size_t>(i)], &foundation::ClickLabel::Clicked, this,
            [this, i] { Do([&] { box_->ChooseList(i, false); }); });
    // A double click reaches the same method as a single one, with the flag set to tell them
    // apart.
    connect(imgPlButChange[static_cast<size_t>(i)], &foundation::ClickLabel::DoubleClicked, this,
            [this, i] { Do([&] { box_->ChooseList(i, true); }); });
  }
  imgAuto = Button(QStringLiteral("imgAuto"), kRowLeft + 2460, 360, 1200, 330);
  connect(imgAuto, &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickAuto(); }); });
  Text(QStringLiteral("lblFunctions"), QStringLiteral("Playlist Functions:"), kRowLeft, 720, 2400,
       270);
  for (int n = 1; n <= 4; ++n) {
    imgPlBut[static_cast<size_t>(n)] =
        Button(QStringLiteral("imgPlBut_%1").arg(n), kRowLeft + 480 * (n - 1), 1020, 450, 330);
    for (auto signal : {&foundation::ClickLabel::Clicked, &foundation::ClickLabel::DoubleClicked}) {
      connect(imgPlBut[static_cast<size_t>(n)], signal, this,
              [this, n] { Do([&] { box_->ClickListButton(n); }); });
    }
    imgCuePl[static_cast<size_t>(n)] =
        Button(QStringLiteral("imgCuePl_%1").arg(n), kRowLeft + 540 * (n - 1), 1410, 510, 330);
    connect(imgCuePl[static_cast<size_t>(n)], &foundation::ClickLabel::Clicked, this,
            [this, n] { Do([&] { box_->ClickCueList(n); }); });
  }
  imgDel = Button(QStringLiteral("imgDel"), kRowLeft + 1980, 1020, 600, 330);
  // Delete repeats on quick clicks, while clear below is wired to the single click alone.
  for (auto signal : {&foundation::ClickLabel::Clicked, &foundation::ClickLabel::DoubleClicked}) {
    connect(imgDel, signal, this, [this] { Do([&] { box_->ClickDelete(); }); });
  }
  imgClear = Button(QStringLiteral("imgClear"), kRowLeft + 2640, 1020, 600, 330);
  connect(imgClear, &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickClear(); }); });
  Text(QStringLiteral("lblGenCount"), QStringLiteral("Total Clips:"), kRowLeft, 1800, 1500, 270);
  lblCount = Text(QStringLiteral("lblCount"), QStringLiteral("0"), kRowLeft + 1560, 1800, 900, 270);
  Text(QStringLiteral("lblGenTotal"), QStringLiteral("Total Duration:"), kRowLeft, 2070, 1500, 270);
  lblTotalDur = Text(QStringLiteral("lblTotalDur"), QStringLiteral("00:00:00;00"), kRowLeft + 1560,
                     2070, 1500, 270);
  for (int n = 0; n < kRowCount; ++n) {
    const int top = kRowTop + kRowStep * n;
    // The frame is made before the other parts of the row because later siblings lie above earlier
    // ones. ShowLook gives it a filled background, which would cover the picture and the texts if
    // it came last.
    auto* frame = new QLabel(this);
    frame->setObjectName(QStringLiteral("shapePl_%1").arg(n));
    PlaceTwips(frame, kRowLeft, top, kRowWidth, kRowHeight);
    shapePl[static_cast<size_t>(n)] = frame;
    auto* picture =
        Button(QStringLiteral("imgPiconPl_%1").arg(n), kRowLeft + 540, top + 60, 1440, 855);
    auto* number = Button(QStringLiteral("lblPLNum_%1").arg(n), kRowLeft + 30, top + 30, 480, 270);
    auto* id1 = Button(QStringLiteral("lblPLID1_%1").arg(n), kRowLeft + 2070, top + 120, 2010, 240);
    auto* id2 = Button(QStringLiteral("lblPLID2_%1").arg(n), kRowLeft + 2070, top + 360, 2010, 240);
    auto* id3 = Button(QStringLiteral("lblPLID3_%1").arg(n), kRowLeft + 2070, top + 600, 2010, 240);
    for (QLabel* l : {static_cast<QLabel*>(number), static_cast<QLabel*>(id1),
                      static_cast<QLabel*>(id2), static_cast<QLabel*>(id3)}) {
      l->setScaledContents(false);
      SetTextColour(l, colour::kCyan);
    }
    lblPLID1[static_cast<size_t>(n)] = id1;
    // ShowLook reads these by position: 0 is the number, 1 the second line, 2 the third and 3 the
    // picture. The first line is kept apart in lblPLID1.
    row_labels_[static_cast<size_t>(n)] = {number, id2, id3, picture};
    // All five parts of a row give the same call, so it does not matter which of them is hit. The
    // frame takes no clicks.
    for (foundation::ClickLabel* l : {picture, number, id1, id2, id3}) {
      connect(l, &foundation::ClickLabel::Clicked, this,
              [this, n] { Do([&] { box_->ClickRow(n); }); });
    }
  }
}

void ShotBoxWindow::BuildGrid() {
  lblArk = Text(QStringLiteral("lblArk"), QStringLiteral("0 ID's"), kGridLeft, 150, 1500, 300);
  lblPage = Text(QStringLiteral("lblPage"), QStringLiteral("Page 1 of 0"), kGridLeft + 1560, 150,
                 1800, 300);
  imgPageUp = Button(QStringLiteral("imgPageUp"), kGridLeft + 3420, 120, 600, 360);
  imgPageDown = Button(QStringLiteral("imgPageDown"), kGridLeft + 4080, 120, 600, 360);
  imgStack = Button(QStringLiteral("imgStack"), kGridLeft + 4740, 120, 900, 360);
  for (auto signal : {&foundation::ClickLabel::Clicked, &foundation::ClickLabel::DoubleClicked}) {
    connect(imgPageUp, signal, this, [this] { Do([&] { box_->PageUp(); }); });
    connect(imgPageDown, signal, this, [this] { Do([&] { box_->PageDown(); }); });
  }
  connect(imgStack, &foundation::ClickLabel::Clicked, this,
          [this] { Do([&] { box_->ClickStack(); }); });
  for (int n = 0; n < kCellCount; ++n) {
    // Cells run from left to right in rows of ten. Cell 23 is in column 3 of row 2, counted from
    // 0: left 9780 + 3 × 1665 = 14775 and top 600 + 2 × 1335 = 3270.
    const int top = kGridTop + kCellStepY * (n / 10);
    const int left = kGridLeft + kCellStepX * (n % 10);
    auto* frame = new QLabel(this);
    frame->setObjectName(QStringLiteral("lblPicon_%1").arg(n));
    frame->setAutoFillBackground(true);
    PlaceTwips(frame, left, top, kCellWidth, kCellHeight);
    auto* caption = Button(QStringLiteral("lblUniPicon_%1").arg(n), left + 30, top + 30, 1575, 300);
    caption->setScaledContents(false);
    caption->setAutoFillBackground(true);
    auto* picture = Button(QStringLiteral("imgPicon_%1").arg(n), left + 60, top + 390, 1515, 855);
    lblPicon[static_cast<size_t>(n)] = frame;
    lblUniPicon[static_cast<size_t>(n)] = caption;
    imgPicon[static_cast<size_t>(n)] = picture;
    for (foundation::ClickLabel* l : {caption, picture}) {
      // Picons act on the press for the same reason as play: the box is told the mouse button and
      // the modifier keys.
      connect(l, &foundation::ClickLabel::Pressed, this, [this, n](Qt::MouseButton b) {
        const int button = b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1;
        const int shift = serverlink::ShiftStateOf(QApplication::keyboardModifiers());
        Do([&] { box_->PressPicon(n, button, shift); });
      });
      // Without tracking, Qt sends mouse moves only while a button is held, and pointing at a
      // picon would go unnoticed.
      l->setMouseTracking(true);
    }
  }
}

void ShotBoxWindow::ShowLook() {
  // The box can ask for a paint while its own constructor runs, when box_ is still empty. Such a
  // call is dropped, and the window's constructor paints once at its end.
  if (!box_) return;
  const ShotBoxLook& l = box_->look();
  // An empty caption leaves the title as it was, at first the one set in the constructor.
  if (windowTitle() != l.caption && !l.caption.isEmpty()) setWindowTitle(l.caption);
  for (int n = 1; n <= kPanelCount; ++n) {
    QLabel* sel = lblProgPrev[static_cast<size_t>(n)];
    const bool on = l.panel_pictures[static_cast<size_t>(n)] == picture::kPanelOn;
    const QString sheet = on ? QStringLiteral("background: #c00000; color: white;")
                             : QStringLiteral("background: #606060; color: white;");
    if (sel->styleSheet() != sheet) sel->setStyleSheet(sheet);
  }
  if (cmbCH->count() != l.channel_items.size()) {
    // Clearing and filling change the current index, and the blocker keeps those changes from
    // being signalled. The refilled list stands on its first entry, so the index is put right
    // after this step and not before.
    const QSignalBlocker block(cmbCH);
    cmbCH->clear();
    cmbCH->addItems(l.channel_items);
  }
  if (cmbCH->currentIndex() != l.channel_index) {
    const QSignalBlocker block(cmbCH);
    cmbCH->setCurrentIndex(l.channel_index);
  }
  for (int k = 0; k < 3; ++k)
    SetPicture(imgMode[static_cast<size_t>(k)], kButShot, l.mode_pictures[static_cast<size_t>(k)]);
  for (int i = 1; i <= 5; ++i)
    SetPicture(imgPlButChange[static_cast<size_t>(i)], kButShot,
               l.list_pictures[static_cast<size_t>(i)]);
  SetPicture(imgAuto, kButShot, l.auto_picture);
  for (int n = 1; n <= 4; ++n) {
    SetPicture(imgPlBut[static_cast<size_t>(n)], kButShot,
               l.list_button_pictures[static_cast<size_t>(n)]);
    SetPicture(imgCuePl[static_cast<size_t>(n)], kButShot,
               l.cue_list_pictures[static_cast<size_t>(n)]);
    SetPicture(imgUp[static_cast<size_t>(n)], kButShot, l.up_pictures[static_cast<size_t>(n)]);
    SetPicture(imgDown[static_cast<size_t>(n)], kButShot, l.down_pictures[static_cast<size_t>(n)]);
  }
  SetPicture(imgDel, kButShot, l.delete_picture);
  SetPicture(imgClear, kButShot, l.clear_picture);
  SetPicture(imgPageUp, kButShot, l.page_up_picture);
  SetPicture(imgPageDown, kButShot, l.page_down_picture);
  SetPicture(imgStack, kButShot, l.stack_picture);
  const int cue_pictures[] = {l.cue_picture,     l.mark_picture,    l.bank_down_picture,
                              l.bank_up_picture, l.mark_in_picture, l.mark_out_picture,
                              l.goto_in_picture, l.goto_out_picture};
  for (int i = 0; i < 8; ++i)
    SetPicture(cue_buttons_[static_cast<size_t>(i)], kButShot, cue_pictures[i]);
  const int transport[] = {l.play_picture,  l.pause_picture,         l.stop_picture,
                           l.start_picture, l.frame_forward_picture, l.frame_back_picture,
                           l.loop_picture};
  for (int i = 0; i < 7; ++i)
    SetPicture(transport_[static_cast<size_t>(i)], kImageBut, transport[i]);
  // Panel texts and look.
  SetText(lblTC, l.remaining);
  SetTextColour(lblTC, l.digit_colour);
  // Despite its name, lblDurRem shows the position; the remaining time is in the large digits of
  // lblTC.
  SetText(lblDurRem, l.position);
  SetText(lblID, l.id);
  SetText(lblDes, l.description);
  SetText(lblStID, l.stacked_id);
  SetText(lblSom, l.som);
  SetText(lblEom, l.eom);
  SetText(lblDur, l.duration);
  SetText(lblMarkIn, l.mark_in);
  SetText(lblMarkOut, l.mark_out);
  SetText(lblBank, l.bank_label);
  // The scale marks are told from the other captions by their object name alone, so renaming a
  // label can change its colour.
  for (QLabel* c : captions_)
    SetTextColour(c, c->objectName().startsWith("lblGenA") ? l.scale_colour : l.text_colour);
  // lblID and lblTC are left out because each has a colour of its own in the look.
  for (QLabel* v : {lblDurRem, lblDes, lblStID, lblSom, lblEom, lblDur, lblMarkIn, lblMarkOut}) {
    SetTextColour(v, l.text_colour);
  }
  SetTextColour(lblID, l.id_colour);
  const QString lamp = QStringLiteral("background: %1;").arg(Colour(l.key_lamp).name());
  if (shKey->styleSheet() != lamp) shKey->setStyleSheet(lamp);
  for (QWidget* w : std::initializer_list<QWidget*>{picMeter, picPROG, txtCue, lblBank}) {
    // A child of a hidden window reports itself as not visible whatever was set on it, so the
    // comparison means nothing until the window shows. Changes are therefore held back until then,
    // and showEvent asks for another pass. The same test guards the other visibility changes
    // below.
    if (w->isVisible() != l.enabled_look && isVisible()) w->setVisible(l.enabled_look);
  }
  // The transport, cue and nudge buttons are gathered in one list so that they come and go
  // together with enabled_look.
  std::vector<QLabel*> channel_controls(transport_.begin(), transport_.end());
  channel_controls.insert(channel_controls.end(), cue_buttons_.begin(), cue_buttons_.end());
  for (int n = 1; n <= 4; ++n) {
    channel_controls.push_back(imgUp[static_cast<size_t>(n)]);
    channel_controls.push_back(imgDown[static_cast<size_t>(n)]);
  }
  for (QLabel* b : channel_controls) {
    if (b != nullptr && b->isVisible() != l.enabled_look && isVisible()) {
      b->setVisible(l.enabled_look);
    }
  }
  if (lblWARNING->isVisible() != l.warning_visible && isVisible())
    lblWARNING->setVisible(l.warning_visible);
  if (lblStack->isVisible() != l.auto_visible && isVisible()) lblStack->setVisible(l.auto_visible);
  // Setting a text moves the caret to the end, so an equal text is left alone and the user's caret
  // stays where it was.
  if (txtCue->text() != l.cue_text) {
    const QSignalBlocker block(txtCue);
    txtCue->setText(l.cue_text);
  }
  PaintProgress();
  // Grid.
  SetText(lblArk, l.count_text);
  SetText(lblPage, l.page_text);
  for (int n = 0; n < kCellCount; ++n) {
    const PiconCell& c = l.cells[static_cast<size_t>(n)];
    QLabel* frame = lblPicon[static_cast<size_t>(n)];
    // The frame stands for the whole cell: it alone is tested, and frame, caption and picture
    // change together. Hiding one of them elsewhere would break that.
    if (frame->isVisible() != c.visible && isVisible()) {
      for (QWidget* w : std::initializer_list<QWidget*>{frame, lblUniPicon[static_cast<size_t>(n)],
                                                        imgPicon[static_cast<size_t>(n)]}) {
        w->setVisible(c.visible);
      }
    }
    const QString back =
        QStringLiteral("background: %1; color: black;").arg(Colour(c.back_colour).name());
    // The caption always gets the same sheet as the frame, so testing the frame is enough for
    // both.
    if (frame->styleSheet() != back) {
      frame->setStyleSheet(back);
      lblUniPicon[static_cast<size_t>(n)]->setStyleSheet(back);
    }
    SetText(lblUniPicon[static_cast<size_t>(n)], c.caption);
    lblUniPicon[static_cast<size_t>(n)]->setToolTip(c.tooltip);
    imgPicon[static_cast<size_t>(n)]->setToolTip(c.description);
    QLabel* pic = imgPicon[static_cast<size_t>(n)];
    // The key includes the time of change as well as the path, so a file rewritten under the same
    // name is loaded again. Without a usable picture the key names the placeholder.
    const QString key = c.picture.ok() ? c.picture.path + c.picture.modified.toString()
                                       : QStringLiteral("tree#%1").arg(c.placeholder);
    if (pic->property("picture").toString() != key) {
      pic->setProperty("picture", key);
      QPixmap pixmap;
      if (c.picture.ok()) pixmap.loadFromData(c.picture.bytes);
      // Bytes that cannot be decoded leave the pixmap null, and the placeholder is shown in its
      // stead. With placeholder 0 the cell stays empty. The key is stored either way, so a bad
      // picture is not decoded again on each paint.
      if (pixmap.isNull() && c.placeholder != 0)
        pixmap = pictures_.Picture(kTreePictures, c.placeholder);
      pic->setPixmap(pixmap);
    }
  }
  // Playlist.
  SetText(lblCount, l.clip_count);
  SetText(lblTotalDur, l.total_duration);
  for (int n = 0; n < kRowCount; ++n) {
    const PlaylistRow& r = l.rows[static_cast<size_t>(n)];
    const auto& labels = row_labels_[static_cast<size_t>(n)];
    SetText(labels[0], r.number);
    SetText(lblPLID1[static_cast<size_t>(n)], r.id);
    SetText(labels[1], r.description);
    SetText(labels[2], r.duration);
    const QString border =
        QStringLiteral("border: 2px solid %1; background: %2;")
            .arg(Colour(r.border_colour).name(),
                 r.highlighted ? QStringLiteral("#003040") : QStringLiteral("black"));
    if (shapePl[static_cast<size_t>(n)]->styleSheet() != border)
      shapePl[static_cast<size_t>(n)]->setStyleSheet(border);
    QLabel* pic = labels[3];
    // Works like the grid's key, so an unchanged picture is not decoded again.
    const QString key = r.picture.ok() ? r.picture.path + r.picture.modified.toString()
                                       : QStringLiteral("tree#%1").arg(r.placeholder);
    if (pic->property("picture").toString() != key) {
      pic->setProperty("picture", key);
      QPixmap pixmap;
      if (r.picture.ok()) pixmap.loadFromData(r.picture.bytes);
      if (pixmap.isNull() && r.placeholder != 0)
        pixmap = pictures_.Picture(kTreePictures, r.placeholder);
      pic->setPixmap(pixmap);
    }
    const bool visible = r.visible;
    // As in the grid, one part stands for all: the frame is tested, and the frame, the four labels
    // and lblPLID1 follow it.
    if (shapePl[static_cast<size_t>(n)]->isVisible() != visible && isVisible()) {
      shapePl[static_cast<size_t>(n)]->setVisible(visible);
      for (QLabel* w : labels) w->setVisible(visible);
      lblPLID1[static_cast<size_t>(n)]->setVisible(visible);
    }
  }
  if (cmbGoogle->count() != l.search_history.size()) {
    const QSignalBlocker block(cmbGoogle);
    // Clearing the list also empties the edit field. What the user has typed is saved first and
    // put back at the end, with the signals blocked so that the box does not see it as a new
    // search.
    const QString text = cmbGoogle->currentText();
    cmbGoogle->clear();
    cmbGoogle->addItems(l.search_history);
    cmbGoogle->setEditText(text);
  }
}

// Draws one vertical line for each segment, cyan up to the lit count and dark cyan beyond it. With
// 3 lit, the lines at 15, 45 and 75 twips are bright.
void ShotBoxWindow::PaintProgress() {
  const int lit = box_->look().progress_lit;
  // A property that was never set reads as 0, which would pass for a bar with nothing lit. The
  // test for a null pixmap makes sure the first bar is drawn.
  if (picPROG->property("lit").toInt() == lit && !picPROG->pixmap().isNull()) return;
  picPROG->setProperty("lit", lit);
  QPixmap bar(picPROG->size());
  bar.fill(Qt::black);
  QPainter p(&bar);
  for (int i = 1; i <= serverlink::kProgressSegments; ++i) {
    p.setPen(Colour(i <= lit ? colour::kCyan : colour::kDarkCyan));
    const int x = Twips(30 * i - 15);
    p.drawLine(x, Twips(15), x, Twips(205));
  }
  picPROG->setPixmap(bar);
}

void ShotBoxWindow::PaintMeter(const std::vector<serverlink::MeterDrawOp>& ops) {
  // Strokes go over what the meter shows, as the painter family draws.
  QPainter p(&meter_);
  for (const serverlink::MeterDrawOp& op : ops) {
    p.setPen(QColor(op.colour.red, op.colour.green, op.colour.blue));
    // Each stroke is horizontal: it starts at op.x and runs op.width twips to the right at the
    // height op.y.
    p.drawLine(Twips(op.x), Twips(op.y), Twips(op.x + op.width), Twips(op.y));
  }
  // The painter is ended before the label takes its copy, so that copy holds the finished strokes.
  // meter_ itself is kept for the next call.
  p.end();
  picMeter->setPixmap(meter_);
}

void ShotBoxWindow::FocusWindow() {
  activateWindow();
  // The focus goes to the window itself and leaves the search and cue fields, so the next keys are
  // not typed into a text field.
  setFocus();
}

void ShotBoxWindow::ShowSpeedMenu(int checked_item) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("menuPopSpeed"));
  // Entry n stands for 5 × n percent, so entry 7 reads 35% and the twentieth 100%. The box is
  // given the entry number, not the percentage. A checked_item outside 1 to 20 leaves all entries
  // unticked.
  for (int n = 1; n <= 20; ++n) {
    QAction* a = menu.addAction(QStringLiteral("Set \"Shift Play\" Speed To %1%").arg(5 * n));
    a->setCheckable(true);
    a->setChecked(n == checked_item);
    connect(a, &QAction::triggered, this, [this, n] { Do([&] { box_->ChooseSpeed(n); }); });
  }
  // This waits in an event loop of its own until the menu closes. ChooseSpeed therefore runs
  // before this method returns, and clock ticks can still reach the box meanwhile.
  menu.exec(QCursor::pos());
}

void ShotBoxWindow::ShowInformation(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
  // open() returns at once and leaves nobody to delete the box, so it deletes itself when it is
  // closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Sees the events of the window and its controls before they do. Returning true stops an event
// here; otherwise it goes on to the control it was meant for.
bool ShotBoxWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == cmbGoogle) {
    Do([&] { box_->SearchFocus(true); });
  } else if (event->type() == QEvent::FocusOut && watched == cmbGoogle) {
    Do([&] { box_->SearchFocus(false); });
  } else if (event->type() == QEvent::MouseMove) {
    // Stays at -1 unless the event belongs to a frame, caption or picture of the grid, so moving
    // off the picons tells the box that none is pointed at.
    int hovered = -1;
    for (int n = 0; n < kCellCount; ++n) {
      if (watched == lblUniPicon[static_cast<size_t>(n)] ||
          watched == imgPicon[static_cast<size_t>(n)] ||
          watched == lblPicon[static_cast<size_t>(n)]) {
        hovered = n;
      }
    }
    box_->Hover(hovered);
  } else if (event->type() == QEvent::KeyPress) {
    // A key the focused control leaves travels on to its parents: it is handled once, where it
    // first arrives.
    QWidget* focused = QApplication::focusWidget();
    // The second test lets in keys that come to the window itself while no widget has the focus.
    if (watched != focused && !(focused == nullptr && watched == this)) {
      return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == cmbGoogle || watched == cmbGoogle->lineEdit()) {
      // The search box keeps its keys; the history follows each stroke.
      QMetaObject::invokeMethod(
          this,
          [this] {
            // The filter runs before the combo has taken the key, when its text is still the old
            // one. Queued, this runs after the key has been handled and reads the new text.
            box_->SearchKeyStroke(cmbGoogle->currentText());
            ShowLook();
          },
          Qt::QueuedConnection);
      return false;
    }
    const int vk = serverlink::VirtualKeyOfQtKey(key->key(), key->modifiers());
    const int shift = serverlink::ShiftStateOf(key->modifiers());
    bool consumed = false;
    // The box has the first say on each key, even in the cue field. Only a key it does not consume
    // is treated as text below.
    Do([&] { consumed = box_->KeyDown(vk, shift); });
    if (consumed) return true;
    if (watched == txtCue) {
      constexpr int kDelete = 46;
      // Delete has no effect in the cue field; without this return its key text could go on to
      // CueKeyPress as if it were a typed character.
      if (vk == kDelete) return true;
      const QString t = key->text();
      if (!t.isEmpty() || key->key() == Qt::Key_Backspace) {
        // Backspace is passed as 8 and other keys as the code of their first character, so "A"
        // gives 65. Keys without text, such as the arrows, skip this block and move the caret as
        // usual.
        const int code = key->key() == Qt::Key_Backspace ? 8 : t.at(0).unicode();
        Do([&] {
          // The box works out the new text from the key, the caret and the length of the
          // selection, and returns where the caret belongs. The field never edits itself for such
          // a key, because the event is stopped below.
          const int caret = box_->CueKeyPress(code, txtCue->cursorPosition(),
                                              static_cast<int>(txtCue->selectedText().size()));
          const QSignalBlocker block(txtCue);
          txtCue->setText(box_->look().cue_text);
          // Must come after setText, which leaves the caret at the end.
          txtCue->setCursorPosition(caret);
        });
        return true;
      }
    }
  } else if (event->type() == QEvent::MouseButtonDblClick && watched == txtCue) {
    Do([&] { box_->CueDoubleClick(); });
  } else if (event->type() == QEvent::FocusIn && watched == txtCue) {
    box_->CueFocus();
  }
  return QWidget::eventFilter(watched, event);
}

void ShotBoxWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int width = station::ToTwips(event->size().width());
  const int height = station::ToTwips(event->size().height());
  // The tree takes the height down to the bottom margin. In a window too low for it the tree keeps
  // its last size, as the height must be above 0.
  const int tree_height = height - (kTreeTop + kBottomMargin);
  if (tree_height > 0) PlaceTwips(treeView, 60, kTreeTop, 5280, tree_height);
  int columns = 0;
  // A column still counts when up to a third of a cell, 545 twips, is cut off at the right. At a
  // width of 14400 the third column ends at 14745, within 14400 + 545, so three are shown. Ten is
  // the limit.
  while (columns < 10 && kGridLeft + kCellStepX * columns + kCellWidth <= width + kCellWidth / 3) {
    ++columns;
  }
  // Rows get no such allowance: a row counts only if the whole cell fits.
  int rows = 0;
  while (rows < 10 && kGridTop + kCellStepY * rows + kCellHeight <= height) ++rows;
  // Playlist rows have to end above the bottom margin, which grid rows may use. At a height of
  // 7875 the limit is 7275: the fourth row ends at 6480 and fits, while a fifth would end at 7515.
  const int frame_bottom = height - kBottomMargin;
  int playlist_rows = 0;
  while (playlist_rows < kRowCount &&
         kRowTop + kRowStep * playlist_rows + kRowHeight <= frame_bottom) {
    ++playlist_rows;
  }
  // Only the counts go to the box; which cells and rows to show comes back through the look.
  Do([&] { box_->Resize(columns, rows, playlist_rows); });
}

void ShotBoxWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // What the look hides while the window was not shown goes now.
  QMetaObject::invokeMethod(
      this, [this] { ShowLook(); }, Qt::QueuedConnection);
  // The window opens over the whole of the main window's client area.
  activation_.OpenOverArea();
}

void ShotBoxWindow::SetActive(bool active) {
  // Repeated reports of the same state are dropped, so Activate and Deactivate take turns. The
  // field is set before the call, so a report that arrives during it with the same state is
  // dropped as well.
  if (active == active_) return;
  active_ = active;
  Do([&] {
    if (active) {
      box_->Activate();
    } else {
      box_->Deactivate();
    }
  });
}

void ShotBoxWindow::closeEvent(QCloseEvent* event) {
  // Closing is where the box is unloaded; the destructor does not do it. Code that needs the
  // unloading has to close the window and not just delete it.
  box_->Unload();
  QWidget::closeEvent(event);
}

}  // namespace shotbox::ui
