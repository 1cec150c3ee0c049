/*
 * Puts the program panel's controls on the package builder window and joins them to
 * PackageProgramPanel, which decides what they do. Clicks, keys and drops go from here to the
 * panel, and the panel calls back into this same object to change pictures, the key lamp, the cue
 * box and the focus. Handlers that run through Do set the clock driver again afterwards, because
 * they may have changed when the panel's next timer is due. One event filter serves the cue box,
 * the keys held with Play and the drags of catalogue clips.
 */
#include "console/playout/ui/package_panel_ui.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>

#include "console/foundation/clock_timer.h"
#include "console/foundation/ui/shift_play_speed_popup.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/ui/package_builder_window.h"

namespace playout {

namespace {

// The text and resting look of one transport button; released is the picture number it carries
// when not pressed.
struct TransportLook {
  const char* name;
  const char* caption;
  const char* tip;
  int released;
};

// The position in the table is the button's PanelTransport value, because AddTransport casts the
// index to it. The order must also match the images array there, or a button would get another's
// caption data and action.
constexpr std::array<TransportLook, kPanelTransportCount> kTransport = {{
    {"btStart", "|<", "Start", panel_picture::kStart},
    {"btFrRev", "<|", "Frame back", panel_picture::kFrameBack},
    {"btPlRev", "<<", "Play reverse", panel_picture::kPlayReverse},
    {"btPause", "||", "Pause", 30},
    {"btPlay", ">", "Play", 34},
    {"btFrFw", "|>", "Frame forward", panel_picture::kFrameForward},
    {"btEnd", ">|", "End (double click: chase)", panel_picture::kEnd},
    {"btStop", "[]", "Stop / eject", 46},
}};

// The index is the number passed to MarkButton, so moving a caption puts it on a button with a
// different action.
constexpr std::array<const char*, kPanelMarkButtons> kMarkCaptions = {
    "Cue / Goto", "Append >>", "Insert >>", "Mark In", "Mark Out", "Mark",
    "Update >>",  "Goto In",   "Goto Out",  "In  TOD", "Out TOD"};

// The index is the field number passed to Step, and the name is the stem of the arrows' object
// names, such as UpDownHH_Up.
constexpr std::array<const char*, 4> kStepperNames = {"UpDownHH", "UpDownMM", "UpDownSS",
                                                      "UpDownFF"};
constexpr std::array<const char*, 7> kMeterScale = {"0", "6", "10", "13", "16", "25", "50"};

// Decides how SetTransportPicture draws a button. A picture missing from this list is drawn as
// released, so a new pressed picture has to be added here as well.
bool PressedPicture(int picture) {
  switch (picture) {
    case panel_picture::kStartPressed:
    case panel_picture::kFrameBackPressed:
    case panel_picture::kPlayReversePressed:
    case panel_picture::kPausePressed:
    case panel_picture::kPlayPressed:
    case panel_picture::kFrameForwardPressed:
    case panel_picture::kEndPressed:
    case panel_picture::kStopPressed:
      return true;
    default:
      return false;
  }
}

// The pictures are drawn as a button's colours: pressed bright, released dark.
void ShowPicture(QLabel* button, int picture, bool pressed) {
  // The colours tell only pressed from released, so the exact picture number is kept as a
  // property.
  button->setProperty("picture", picture);
  button->setFrameShadow(pressed ? QFrame::Sunken : QFrame::Raised);
  button->setStyleSheet(pressed ? QStringLiteral("background: #FFFF00; color: #000000;")
                                : QStringLiteral("background: #303848; color: #FFFFFF;"));
}

foundation::ClickLabel* NewImage(const QString& name, const QString& caption, QWidget* parent,
                                 const QRect& place) {
  auto* label = new foundation::ClickLabel(caption, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Panel);
  label->setGeometry(place);
  // Qt leaves a child added to an already visible window hidden until it is shown.
  label->show();
  return label;
}

}  // namespace

PackagePanelUi::PackagePanelUi(PackageBuilderWindow& window, PackageWindowServices& services,
                               serverlink::ChannelLoadFlows& loads)
    : QObject(&window), window_(window), s_(services) {
  setObjectName(QStringLiteral("PackagePanelUi"));
  // Only the operator's part of the window's joins is handed on. The starting state is passed as a
  // question, not a value, because it changes once the window has finished starting.
  const PackagePanelJoins joins{static_cast<const PackageOperatorJoins&>(s_.joins),
                                [w = &window_] { return w->starting(); }};
  panel_ = std::make_unique<PackageProgramPanel>(
      PackagePanelServices{s_.engine, s_.settings, s_.clock, s_.link, loads, s_.bindings, s_.tables,
                           s_.views, joins},
      *this);
  // The driver asks the panel when it is next due and ticks it then, so the panel must exist
  // first. The driver in turn must exist before any handler can run through Do.
  driver_ = new foundation::ClockTimerDriver(
      s_.clock, [this] { return panel_->NextDueMs(); }, [this] { panel_->Tick(); }, this);
  // The order matters: AddDropTargets comes last because it collects the pointers that the steps
  // before it have stored.
  AddTransport();
  AddMarkButtons();
  AddSteppers();
  AddLampsAndMeters();
  WireWindow();
  AddDropTargets();
}

PackagePanelUi::~PackagePanelUi() = default;

// Rearming comes after the handler because the handler may start, restart or stop a timer. Without
// it the driver would go on waiting for the due time it read before.
template <typename F>
void PackagePanelUi::Do(F&& handler) {
  handler();
  driver_->Rearm();
}

void PackagePanelUi::AddTransport() {
  // The window lays the images out; the panel gives them their actions.
  PackageBuilderWindow& w = window_;
  const std::array<foundation::ClickLabel*, kPanelTransportCount> images = {
      w.btStart, w.btFrRev, w.btPlRev, w.btPause, w.btPlay, w.btFrFw, w.btEnd, w.btStop};
  // Each image gets its resting picture and its place in transport, then one of two joins: Play
  // acts on the press, the others on the completed click.
  for (int b = 0; b < kPanelTransportCount; ++b) {
    const TransportLook& look = kTransport[static_cast<std::size_t>(b)];
    foundation::ClickLabel* button = images[static_cast<std::size_t>(b)];
    // Play's and Start's tips name the channel's keys, which the window keeps current.
    if (button->toolTip().isEmpty()) button->setToolTip(QString::fromLatin1(look.tip));
    ShowPicture(button, look.released, false);
    transport[static_cast<std::size_t>(b)] = button;
    const auto which = static_cast<PanelTransport>(b);
    if (which == PanelTransport::kPlay) {
      // The keys held with the press decide what Play does.
      button->installEventFilter(this);
      // The event filter has stored this press's modifiers before the label handles it and emits
      // Pressed, so play_modifiers_ belongs to this very press.
      connect(button, &foundation::ClickLabel::Pressed, this, [this](Qt::MouseButton mouse) {
        const Qt::KeyboardModifiers m = play_modifiers_;
        Do([&] {
          panel_->PlayPressed(mouse == Qt::LeftButton, m & Qt::ShiftModifier,
                              m & Qt::ControlModifier, m & Qt::AltModifier);
        });
      });
      // Play skips the Clicked join below, otherwise one click would act on the press and again on
      // the release.
      continue;
    }
    connect(button, &foundation::ClickLabel::Clicked, this,
            [this, which] { Do([&] { panel_->Click(which); }); });
    // The double click adds to the single one: the first click of the pair has already gone to
    // Click as an ordinary End.
    if (which == PanelTransport::kEnd) {
      connect(button, &foundation::ClickLabel::DoubleClicked, this,
              [this] { Do([&] { panel_->EndDoubleClicked(); }); });
    }
  }
}

void PackagePanelUi::AddMarkButtons() {
  const int kTop = window_.lblWARNING->geometry().bottom() + 4;
  constexpr int kPerRow = 6;
  constexpr int kWidth = 49;
  // Six buttons go in a row, 50 pixels apart, with rows 18 pixels apart. Button 8 falls in column
  // 2 of row 1, at x = 6 + 2 * 50 = 106 and y = kTop + 18.
  for (int i = 0; i < kPanelMarkButtons; ++i) {
    auto* button =
        NewImage(QStringLiteral("lblZyrkBut%1").arg(i),
                 QString::fromLatin1(kMarkCaptions[static_cast<std::size_t>(i)]), &window_,
                 QRect(6 + (i % kPerRow) * (kWidth + 1), kTop + (i / kPerRow) * 18, kWidth, 17));
    QFont small = button->font();
    small.setPointSize(7);
    button->setFont(small);
    button->setProperty("picture", panel_picture::kMarkReleased);
    lblZyrkBut[static_cast<std::size_t>(i)] = button;
    // The window's array gets the same pointer because FlashMarkButton and ReleaseMarkButtons go
    // through that array, which can also hold buttons not made here.
    window_.lblZyrkBut[static_cast<std::size_t>(i)] = button;
    // A double click runs the action a second time.
    auto act = [this, i] { Do([&] { panel_->MarkButton(i); }); };
    connect(button, &foundation::ClickLabel::Clicked, this, act);
    connect(button, &foundation::ClickLabel::DoubleClicked, this, act);
  }
}

void PackagePanelUi::AddSteppers() {
  QLabel* box = window_.txtCUE;
  // The box is fixed at 180 pixels so that the arrows, which start 184 pixels from its left edge,
  // stand clear of it.
  box->setGeometry(box->x(), box->y(), 180, box->height());
  if (box->text().isEmpty()) box->setText(QStringLiteral("00:00:00;00"));
  // A plain label takes no focus, and without focus the box would receive no keys.
  box->setFocusPolicy(Qt::ClickFocus);
  // The window's key handling runs before the box's own.
  box->removeEventFilter(&window_);
  // Qt runs the filter installed last first. The window's filter is therefore taken off and put
  // back after this one.
  box->installEventFilter(this);
  box->installEventFilter(&window_);
  for (int field = 0; field < 4; ++field) {
    const int x = box->x() + 184 + field * 30;
    // Minus is on the left and plus on the right, each 14 pixels wide in a 30-pixel step. The plus
    // of field 2 starts at 184 + 60 + 14 = 258 pixels from the box's left edge.
    for (int up = 0; up <= 1; ++up) {
      auto* arrow =
          NewImage(QStringLiteral("%1_%2").arg(
                       QString::fromLatin1(kStepperNames[static_cast<std::size_t>(field)]),
                       up == 1 ? QStringLiteral("Up") : QStringLiteral("Down")),
                   up == 1 ? QStringLiteral("+") : QStringLiteral("-"), &window_,
                   QRect(x + up * 14, box->y(), 14, box->height()));
      UpDown[static_cast<std::size_t>(field)][static_cast<std::size_t>(up)] = arrow;
      connect(arrow, &foundation::ClickLabel::Clicked, this,
              [this, field, up] { Do([&] { panel_->Step(field, up == 1); }); });
    }
  }
}

void PackagePanelUi::AddLampsAndMeters() {
  PackageBuilderWindow& w = window_;
  shKey = w.shKey;
  // The lamp starts in the free colour. SetKeyLamp writes to shKey, so the pointer has to be taken
  // over first.
  SetKeyLamp(kKeyLampFree);
  lblGenKL = w.lblGenKL;
  lblStack = w.lblStack;
  picMeter = w.picMeter;
  lblGenA = w.lblGenA;
  picPROG = w.picPROG;
  QLabel* tc = w.lblTC;
  // The four fields of the time code, each its own drop target over the read-out.
  const std::array<const char*, 4> fields = {"lblTCHour1", "lblTCMin1", "lblTCSec1", "lblTCFrame1"};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // As children of the read-out the fields are placed relative to it, each a quarter wide. With
    // a width of 100 they start at 0, 25, 50 and 75.
    auto* field = new QLabel(tc);
    field->setObjectName(QString::fromLatin1(fields[k]));
    field->setGeometry(static_cast<int>(k) * tc->width() / 4, 0, tc->width() / 4, tc->height());
    field->show();
    lblTCField[k] = field;
  }
  // imgBut(1) is the frame under the transport images; imgBut(0) and imgView sit by the
  // remaining time.
  imgBut[1] = w.imgBut;
  const int y = w.lblDurRem->y() + 1;
  imgBut[0] = new QLabel(&w);
  imgBut[0]->setObjectName(QStringLiteral("imgBut0"));
  imgBut[0]->setGeometry(6, y, 16, 16);
  imgBut[0]->show();
  imgView = new QLabel(&w);
  imgView->setObjectName(QStringLiteral("imgView1"));
  imgView->setGeometry(26, y, 16, 16);
  imgView->show();
}

void PackagePanelUi::WireWindow() {
  PackageBuilderWindow& w = window_;
  // The channel choice answers the operator's selection only: one set from code runs nothing.
  disconnect(w.cmbCH, &QComboBox::currentIndexChanged, &w, nullptr);
  // activated also comes when the operator picks the entry already shown, so ChooseChannel can be
  // called with the channel that is current.
  connect(w.cmbCH, &QComboBox::activated, this,
          [this](int index) { Do([&] { panel_->ChooseChannel(index); }); });
  // The lists are numbered from 1, so element 0 of lblProgPrev is left alone. The window's own
  // click join is removed first, or one click would run both handlers.
  for (int list = 1; list <= 2; ++list) {
    foundation::ClickLabel* button = w.lblProgPrev[static_cast<std::size_t>(list)];
    disconnect(button, &foundation::ClickLabel::Clicked, &w, nullptr);
    auto choose = [this, list] { Do([&] { panel_->ChooseList(list); }); };
    connect(button, &foundation::ClickLabel::Clicked, this, choose);
    connect(button, &foundation::ClickLabel::DoubleClicked, this, choose);
  }
  // clicked, unlike toggled, is not emitted by setChecked, so code can set the box without running
  // the panel's handler.
  connect(w.chkAuto, &QCheckBox::clicked, this,
          [this](bool on) { Do([&] { panel_->AutoUpdateClicked(on); }); });
  connect(w.chkMix, &QCheckBox::clicked, this,
          [this](bool on) { Do([&] { panel_->MixModeClicked(on); }); });
}

// Gathers the widgets that take a catalogue clip, each with the element number that the panel is
// given on a drop.
void PackagePanelUi::AddDropTargets() {
  PackageBuilderWindow& w = window_;
  for (foundation::ClickLabel* button : transport) drop_targets.emplace_back(button, 1);
  const std::vector<QWidget*> ones = {
      w.cmbCH,        w.lblStID,    lblStack,        w.lblGenStID,  lblGenKL,      w.lblID,
      w.lblDes,       w.lblGenID,   w.lblGenDes,     w.lblSom,      w.lblGenSOM,   w.lblEom,
      w.lblGenEOM,    w.lblDur,     w.lblGenDur,     w.lblDurRem,   w.lblWARNING,  w.lblMarkIn,
      w.lblGenMarkIn, w.lblMarkOut, w.lblGenMarkOut, lblTCField[0], lblTCField[1], lblTCField[2],
      lblTCField[3],  picMeter,     picPROG,         imgBut[1],     imgView};
  for (QWidget* target : ones) drop_targets.emplace_back(target, 1);
  for (QLabel* mark : lblGenA) drop_targets.emplace_back(mark, 1);
  // This is the only target with element 0; the others are all entered with 1.
  drop_targets.emplace_back(imgBut[0], 0);
  // Both calls are needed: without setAcceptDrops Qt sends the widget no drag events, and without
  // the filter nothing here would handle them.
  for (const auto& [target, index] : drop_targets) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
  // The added controls pass keys to the window first, as the window's own do.
  for (QWidget* added : std::initializer_list<QWidget*>{
           shKey, lblGenKL, lblStack, picMeter, picPROG, imgBut[0], imgBut[1], imgView,
           lblTCField[0], lblTCField[1], lblTCField[2], lblTCField[3]}) {
    // Installed after this object's filter, the window's runs before it.
    added->installEventFilter(&w);
  }
  for (QWidget* added : transport) added->installEventFilter(&w);
  for (QWidget* added : lblZyrkBut) added->installEventFilter(&w);
  for (const auto& pair : UpDown) {
    for (QWidget* added : pair) added->installEventFilter(&w);
  }
  for (QLabel* added : lblGenA) added->installEventFilter(&w);
}

bool PackagePanelUi::eventFilter(QObject* watched, QEvent* event) {
  // Events the cue box does not consume go on through the rest of the filter.
  if (watched == window_.txtCUE && CueBoxEvent(event)) return true;
  // Qt delivers the second press of a double click as MouseButtonDblClick, so both types must
  // refresh the stored keys. The event is not consumed, and the label still gets it.
  if (watched == transport[static_cast<std::size_t>(PanelTransport::kPlay)] &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    play_modifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
  }
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return DropEvent(watched, event);
    default:
      return QObject::eventFilter(watched, event);
  }
}

bool PackagePanelUi::CueBoxEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      Do([&] { panel_->CueBoxDoubleClicked(); });
      return true;
    case QEvent::FocusIn:
      // Returning false lets the label finish taking the focus after the panel has been given the
      // text.
      panel_->CueBoxFocused(window_.txtCUE->text());
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Delete is discarded; every other key is the box's to type.
      if (key->key() == Qt::Key_Delete) return true;
      // The panel takes character codes: the key "5" gives 53, and Backspace is set to 8 whatever
      // text the event carries. A key without text, such as Shift alone, stays 0 and is passed on.
      int code = 0;
      if (key->key() == Qt::Key_Backspace) {
        code = 8;
      } else if (!key->text().isEmpty()) {
        code = key->text().at(0).unicode();
      }
      if (code == 0) return false;
      // The caret comes from the panel because a label has none of its own. The key is then
      // consumed, and the new text comes back through SetCueBox.
      Do([&] { panel_->CueBoxKey(code, panel_->cue_box_caret(), 0); });
      return true;
    }
    default:
      return false;
  }
}

bool PackagePanelUi::DropEvent(QObject* watched, QEvent* event) {
  // -1 stands for a widget that is no drop target; its event is passed on untouched.
  int index = -1;
  for (const auto& [target, element] : drop_targets) {
    if (target == watched) index = element;
  }
  if (index < 0) return false;
  if (event->type() != QEvent::Drop) {
    // QDragEnterEvent derives from QDragMoveEvent, so this one cast fits both events. Data in
    // another format is not accepted and goes on to the widget.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!drag->mimeData()->hasFormat(QLatin1String(mediadb::kDraggedClipMimeType))) return false;
    drag->acceptProposedAction();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData()->hasFormat(QLatin1String(mediadb::kDraggedClipMimeType))) return false;
  drop->acceptProposedAction();
  // Play shares element 1 with many other targets, so a drop on it has to be told apart by the
  // widget itself.
  const bool on_play = watched == transport[static_cast<std::size_t>(PanelTransport::kPlay)];
  Do([&] { panel_->Drop(index, on_play); });
  return true;
}

void PackagePanelUi::FlashMarkButton(int mode, int picture) {
  // The replay tab's Append and Insert (11, 12) share the panel's buttons' timer.
  if (mode < 0 || mode >= static_cast<int>(window_.lblZyrkBut.size())) return;
  QLabel* button = window_.lblZyrkBut[static_cast<std::size_t>(mode)];
  if (button == nullptr) return;
  button->setProperty("picture", picture);
  // The mark makes ReleaseMarkButtons restore this button even when the picture passed in is the
  // released one.
  button->setProperty("lit", true);
  button->setStyleSheet(QStringLiteral("background: #FFFF00; color: #000000;"));
  Do([&] { panel_->StartMarkRelease(); });
}

void PackagePanelUi::StartDragIcon(QWidget* source) {
  // The source is stored before the panel starts, because SetDragPicture writes the pictures to
  // it.
  drag_source_ = source;
  Do([&] { panel_->StartDragIcon(); });
}

void PackagePanelUi::StopDragIcon() { panel_->StopDragIcon(); }

void PackagePanelUi::StackedIdChanged() {
  const std::int32_t colour =
      PackageProgramPanel::StackedIdColour(window_.lblStID->text(), window_.cmbCH->currentIndex());
  // A negative colour means no change, so the three labels keep the style they had.
  if (colour < 0) return;
  const QString style = QStringLiteral("color: %1;").arg(PackageStyleColour(colour));
  for (QLabel* label : {window_.lblStID, window_.lblGenStID, lblStack}) label->setStyleSheet(style);
}

void PackagePanelUi::SetPlayReverseLit(bool lit) {
  Do([&] { panel_->SetPlayReverse(lit); });
}

void PackagePanelUi::SetTransportPicture(PanelTransport button, int picture) {
  // The picture number alone decides the look, so the panel never says separately whether the
  // button is pressed.
  ShowPicture(transport[static_cast<std::size_t>(button)], picture, PressedPicture(picture));
}

void PackagePanelUi::SetKeyLamp(std::int32_t rgb) {
  // The colour is kept as a property beside the style sheet, so it can be read back without
  // parsing the style.
  shKey->setProperty("fill", PackageStyleColour(rgb));
  shKey->setStyleSheet(QStringLiteral("background: %1;").arg(PackageStyleColour(rgb)));
}

QString PackagePanelUi::CueBoxText() const { return window_.txtCUE->text(); }

void PackagePanelUi::SetCueBox(const QString& text, int caret) {
  window_.txtCUE->setText(text);
  // The label cannot show or hold a caret, so its position is kept as a property next to the text.
  window_.txtCUE->setProperty("caret", caret);
}

QString PackagePanelUi::EomText() const { return window_.lblEom->text(); }

void PackagePanelUi::PopUpSpeedMenu(int checked_item, std::function<void(int item)> chosen) {
  foundation::PopUpShiftPlaySpeedMenu(&window_, checked_item, std::move(chosen));
}

// Puts back all the lit or pressed mark buttons in one pass, so buttons flashed shortly after one
// another go dark together.
void PackagePanelUi::ReleaseMarkButtons() {
  for (QLabel* button : window_.lblZyrkBut) {
    if (button == nullptr) continue;
    const QVariant picture = button->property("picture");
    // A button that never had a picture gives an invalid value, which toInt would turn into 0 and
    // so make look pressed. The validity test keeps such a button out unless it is lit.
    const bool pressed = picture.isValid() && picture.toInt() != panel_picture::kMarkReleased;
    if (!button->property("lit").toBool() && !pressed) continue;
    button->setProperty("picture", panel_picture::kMarkReleased);
    button->setProperty("lit", false);
    // An empty style sheet takes the yellow away and returns the button to the look it inherits,
    // instead of the dark style of the transport buttons.
    button->setStyleSheet(QString());
  }
}

void PackagePanelUi::SetDragPicture(int picture) {
  // Before the first drag there is no source, and the picture is dropped.
  if (drag_source_) drag_source_->setProperty("drag_picture", picture);
}

void PackagePanelUi::SetMarkLabels(const QString& in_text, const QString& out_text,
                                   std::int32_t colour) {
  // One colour is given for both marks, so it is passed twice.
  window_.ShowMarks(PackageMarkLabels{in_text, out_text, colour, colour});
}

void PackagePanelUi::FocusListGrid() { window_.gridPL->setFocus(); }

void PackagePanelUi::FocusBankGrid() { window_.gridBK->setFocus(); }

void PackagePanelUi::FocusReplayClips() { window_.gridItem->setFocus(); }

void PackagePanelUi::FocusWindow() { window_.setFocus(); }

}  // namespace playout
