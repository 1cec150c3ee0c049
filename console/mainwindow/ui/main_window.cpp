/*
 * Builds the console's main window by name: menus, toolbar and labels go into lookup maps, and
 * clicks lead to a command callback or to a form opened through the station's registry. The
 * constructor leaves the form entries disabled; Attach must then supply the station parts and the
 * commands, after which the registry decides what is enabled. OpenWindow and OpenWindowAs bring a
 * form up, inside an MDI frame or as a window of its own. Message boxes do not block: the answer
 * reaches a continuation. Channel updates are passed on to the registered view sinks.
 */
#include "console/mainwindow/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/ui/login_window.h"
#include "console/foundation/ui/set_nic_window.h"
#include "console/foundation/ui/user_management_dialog.h"
#include "console/foundation/users.h"
#include "platform/paths.h"

namespace mainwindow {
namespace {

// Makes the one key used both for object names and for the lookup maps, so that creating and
// finding an entry agree. A negative index means no suffix: menuFileOpen with -1 stays as it is,
// while cmdTB with 11 becomes cmdTB_11.
QString Key(const QString& name, int index) {
  return index < 0 ? name : name + QLatin1Char('_') + QString::number(index);
}

// Entries run from 0 to 127. BuildMenus makes entry 0 and a start-up operation makes the others,
// so code that walks the range must expect a null entry before that operation has run.
constexpr int kNewsLinkRundownEntries = 128;

// The toolbar's buttons and the forms they open; 11 to 14 open the rundown windows.
struct ToolbarEntry {
  // The same number selects the form, the picture, the tooltip and the suffix of the button's
  // object name. Numbers 8 and 10 have no button.
  int index;
  const char* label;
  QColor face;
};
const ToolbarEntry kToolbar[] = {
    {0, "QC", QColor(120, 160, 200)},   {1, "SRV", QColor(90, 140, 90)},
    {2, "SEG", QColor(90, 140, 90)},    {3, "VTR", QColor(150, 120, 80)},
    {4, "DIG", QColor(150, 120, 80)},   {5, "RTR", QColor(140, 110, 160)},
    {6, "FM", QColor(120, 160, 200)},   {7, "ARK", QColor(200, 190, 110)},
    {9, "USR", QColor(170, 170, 170)},  {11, "PL1", QColor(210, 150, 90)},
    {12, "PL2", QColor(210, 150, 90)},  {13, "PL3", QColor(210, 150, 90)},
    {14, "PL4", QColor(210, 150, 90)},  {15, "SS", QColor(110, 170, 170)},
    {16, "PKG", QColor(110, 170, 170)}, {17, "BOX", QColor(110, 170, 170)},
    {18, "RPL", QColor(110, 170, 170)},
};

// Gives the form behind a toolbar number, or an empty string for a number without one. Buttons 11
// to 14 share the rundown form, so the caller has to derive the playlist from the number. A new
// row in kToolbar needs a case here, or its button has no form to open.
QString ToolbarForm(int index) {
  switch (index) {
    case 0:
      return station::form::kPreview;
    case 1:
      return station::form::kServer;
    case 2:
      return station::form::kSegment;
    case 3:
      return station::form::kVtr;
    case 4:
      return station::form::kDigitise;
    case 5:
      return station::form::kRouter;
    case 6:
      return station::form::kFastMark;
    case 7:
      return station::form::kCatalogue;
    case 9:
      return station::form::kLogin;
    case 11:
    case 12:
    case 13:
    case 14:
      return station::form::kRundown;
    case 15:
      return station::form::kMediaList;
    case 16:
      return station::form::kPackageBuilder;
    case 17:
      return station::form::kShotBox;
    case 18:
      return station::form::kReplay;
    default:
      return {};
  }
}

// The console's own picture, for the main window and every window without one of its own.
QPixmap ConsolePicture() {
  return station::PictureLists::LabelledPicture(QStringLiteral("V"), QColor(60, 90, 150));
}

// A stand-in picture for a form the toolbar does not open: the letters of its name after "frm"
// (and after "Set" for a settings dialog), settings dialogs on grey.
QPixmap FormStandInPicture(const QString& form) {
  // A name such as frmSetNic loses frm, counts as a settings dialog, loses Set and is drawn as NIC
  // on grey. The size test keeps a form called just frmSet from ending up with no letters at all.
  QString name = form.startsWith(QLatin1String("frm")) ? form.mid(3) : form;
  const bool settings = name.startsWith(QLatin1String("Set")) && name.size() > 3;
  if (settings) name = name.mid(3);
  return station::PictureLists::LabelledPicture(
      name.left(3).toUpper(), settings ? QColor(150, 150, 160) : QColor(120, 140, 170));
}

QMessageBox::Icon BoxIconOf(station::BoxIcon icon) {
  switch (icon) {
    case station::BoxIcon::kWarning:
      return QMessageBox::Warning;
    case station::BoxIcon::kCritical:
      return QMessageBox::Critical;
    case station::BoxIcon::kQuestion:
      return QMessageBox::Question;
    case station::BoxIcon::kInformation:
      return QMessageBox::Information;
    case station::BoxIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

// Used for the default button of a box. Anything without a button of its own here falls back to
// Ok, the button ShowMessage offers when no other set is asked for.
QMessageBox::StandardButton ButtonOf(station::BoxAnswer answer) {
  switch (answer) {
    case station::BoxAnswer::kYes:
      return QMessageBox::Yes;
    case station::BoxAnswer::kNo:
      return QMessageBox::No;
    case station::BoxAnswer::kRetry:
      return QMessageBox::Retry;
    case station::BoxAnswer::kCancel:
      return QMessageBox::Cancel;
    case station::BoxAnswer::kOk:
      break;
  }
  return QMessageBox::Ok;
}

// The way back from ButtonOf. A box that ends without a known button still yields an answer it
// could have given: No for a Yes/No box, Cancel for the two kinds that offer Cancel, Ok otherwise.
// A continuation therefore need not deal with an undecided result.
station::BoxAnswer AnswerOf(QMessageBox::StandardButton button, station::BoxButtons buttons) {
  switch (button) {
    case QMessageBox::Yes:
      return station::BoxAnswer::kYes;
    case QMessageBox::No:
      return station::BoxAnswer::kNo;
    case QMessageBox::Retry:
      return station::BoxAnswer::kRetry;
    case QMessageBox::Cancel:
      return station::BoxAnswer::kCancel;
    case QMessageBox::Ok:
      return station::BoxAnswer::kOk;
    default:
      break;
  }
  // Closed without a button: the box's escape answer.
  if (buttons == station::BoxButtons::kYesNo) return station::BoxAnswer::kNo;
  if (buttons == station::BoxButtons::kYesNoCancel ||
      buttons == station::BoxButtons::kRetryCancel) {
    return station::BoxAnswer::kCancel;
  }
  return station::BoxAnswer::kOk;
}

// A name of blanks counts as no user. The loop starts at 1 because slot 0 stands for nobody.
bool AnyUser(const foundation::UserTable& users) {
  for (int s = 1; s <= foundation::kUserSlotCount; ++s) {
    if (!users.slot[static_cast<size_t>(s)].name.trimmed().isEmpty()) return true;
  }
  return false;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), mdi_area_(new QMdiArea(this)), picture1_(nullptr) {
  setObjectName(QStringLiteral("MDIMain"));
  setWindowTitle(QStringLiteral("Vortan Station"));
  setWindowIcon(ConsolePicture());
  mdi_area_->setObjectName(QStringLiteral("mdiArea"));
  setCentralWidget(mdi_area_);
  resize(1280, 800);
  BuildMenus();
  BuildToolbar();
  // Must come after both build steps, since it dereferences actions, toolbar buttons and labels
  // that they create. No station is attached yet, so each entry that depends on a form starts
  // disabled.
  RefreshEnabledEntries();
}

MainWindow::~MainWindow() {
  // The windows inside go first, while the pictures they paint with still stand: a window
  // that loses the activation as its neighbours go repaints itself.
  delete mdi_area_;
}

// Creates an action owned by the window and files it under its key. With a null menu the action is
// placed nowhere, and the caller puts it where it belongs, as the newsroom entries do. A second
// action under the same key would replace the first in the map.
QAction* MainWindow::AddAction(QMenu* menu, const QString& name, int index,
                               const QString& caption) {
  auto* action = new QAction(caption, this);
  action->setObjectName(Key(name, index));
  if (menu != nullptr) menu->addAction(action);
  actions_.insert(Key(name, index), action);
  return action;
}

QMenu* MainWindow::AddMenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* menu = parent != nullptr ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  menus_.insert(name, menu);
  // The menu's own action is filed too, under the menu's name. That is how Action("menuSettings")
  // or Action("menuFC") can hide or show a whole menu: visibility in the menu bar belongs to this
  // action, while showing the QMenu itself would pop it up.
  actions_.insert(name, menu->menuAction());
  return menu;
}

// Creates the entries first and connects them at the end. The order matters, because the
// connections look the actions up by name and the two form maps must be filled before the loops
// over them run.
void MainWindow::BuildMenus() {
  // File.
  QMenu* file = AddMenu(nullptr, QStringLiteral("menuFile"), QStringLiteral("&File"));
  AddAction(file, QStringLiteral("menuFileOpen"), -1, QStringLiteral("Open Playlist"));
  AddAction(file, QStringLiteral("menuFileSave"), -1, QStringLiteral("Save Playlist"));
  AddAction(file, QStringLiteral("menuFileAppend"), -1, QStringLiteral("Append Playlist"));
  AddAction(file, QStringLiteral("menuFileClear"), -1, QStringLiteral("Clear Playlist"));
  QMenu* news = AddMenu(file, QStringLiteral("menuFileNewsLink"), QStringLiteral("Open News Link"));
  // Entry 0 of the rundown list exists from the start, hidden and without text. It also serves as
  // the mark before which the fixed newsroom entries are inserted, so the rundown entries stand
  // below them.
  QAction* first_rundown = AddAction(news, QStringLiteral("menuFileNewsLinkRundown"), 0, {});
  first_rundown->setVisible(false);
  connect(first_rundown, &QAction::triggered, this, [this] {
    if (commands_.file_news_link_rundown) commands_.file_news_link_rundown(0);
  });
  // The newsroom file entries, the shot-box list entries and the user-field lists: other areas
  // register their commands (AddMenuCommand); until then an entry stays disabled.
  const std::pair<const char*, const char*> news_entries[] = {
      {"menuFileNewsLinkTextFile", "Text Import File"},
      {"menuFileNewsLinkNewsStar", "NewsStar"},
      {"menuFileNewsLinkEZNews", "EZ News"},
      {"menuFileNewsLinkiNewsPrint", "iNews Print"},
      {"menuFileNewsLinkENPSExport", "ENPS Export"},
      {"menuFileNewsLinkBraskExport", "Brask Olympics Export"},
      {"menuFileNewsLinkEasyNews", "Easy News"},
      {"menuFileNewsLinkMos", "MOS"},
      {"menuFileNewsLinkExcelFile", "Excel CSV"}};
  for (const auto& [name, caption] : news_entries) {
    QAction* entry = AddAction(nullptr, QLatin1String(name), -1, QLatin1String(caption));
    // Inserting each entry before the same mark keeps them in the order of the table.
    news->insertAction(first_rundown, entry);
    entry->setVisible(false);
    // The RegistryChanged handler in Attach enables the entry once a command for its name is
    // registered. Visibility is separate, and that handler leaves it alone.
    entry->setEnabled(false);
  }
  const std::pair<const char*, const char*> shot_box_entries[] = {
      {"menuFileShotboxOpen", "Open Shotbox List"},
      {"menuFileShotboxNew", "New Shotbox List"},
      {"menuFileShotboxSave", "Save Shotbox List"}};
  for (const auto& [name, caption] : shot_box_entries) {
    QAction* entry = AddAction(file, QLatin1String(name), -1, QLatin1String(caption));
    entry->setVisible(false);
    entry->setEnabled(false);
  }
  QMenu* user_fields =
      AddMenu(file, QStringLiteral("menuFileUDF"), QStringLiteral("User Field - Load"));
  for (int n = 1; n <= 4; ++n) {
    AddAction(user_fields, QStringLiteral("menuFileUDFItem"), n,
              QStringLiteral("User Field %1").arg(n))
        ->setEnabled(false);
  }
  file->addSeparator()->setObjectName(QStringLiteral("menuFileCommandsStart"));
  AddAction(file, QStringLiteral("menuFileExit"), -1, QStringLiteral("Exit"));
  for (const char* name : {"menuFileOpen", "menuFileSave", "menuFileAppend", "menuFileClear"}) {
    actions_.value(QLatin1String(name))->setVisible(false);
  }
  // The playlist commands and the news link start hidden; UpdateFileMenu shows them while it is
  // given a valid playlist number.
  news->menuAction()->setVisible(false);

  // View.
  QMenu* view = AddMenu(nullptr, QStringLiteral("menuView"), QStringLiteral("&View"));
  AddAction(view, QStringLiteral("menuViewFastMark"), -1, QStringLiteral("Fast Mark Tool"));
  QMenu* playlists = AddMenu(view, QStringLiteral("menuViewKMQX"), QStringLiteral("Playlist"));
  for (int p = 1; p <= station::kPlaylistCount; ++p) {
    AddAction(playlists, QStringLiteral("menuViewKMQXList"), p,
              QStringLiteral("Playlist %1").arg(p));
  }
  const std::pair<const char*, QString> views[] = {
      {"menuViewRS", station::form::kHdSpace},       {"menuViewOA", station::form::kOverallServer},
      {"menuViewOAVTR", station::form::kOverallVtr}, {"menuViewRTR", station::form::kRouter},
      {"menuViewZyrk", station::form::kServer},      {"menuViewSeg", station::form::kSegment},
      {"menuViewVTR", station::form::kVtr},          {"menuViewDig", station::form::kDigitise}};
  // The captions are matched to the views by position alone, through k: the fourth view,
  // menuViewRTR, gets the fourth caption, Router View. A row added to one list needs its partner
  // at the same place in the other.
  const QString view_captions[] = {"Remaining Space", "Overall Zyrk View",  "Overall VTR View",
                                   "Router View",     "Zyrk View",          "Zyrk Segmenting View",
                                   "VTR View",        "VTR Digitizing View"};
  int k = 0;
  for (const auto& [name, target] : views) {
    AddAction(view, QLatin1String(name), -1, view_captions[k++]);
    view_forms_.insert(QLatin1String(name), target);
  }
  // The Fast Mark entry was created ahead of the table, so it joins the map by hand. Being in the
  // map is what gets it enabled and connected with the other views.
  view_forms_.insert(QStringLiteral("menuViewFastMark"), station::form::kFastMark);

  // Settings: hidden until an administrator logs in.
  QMenu* settings = AddMenu(nullptr, QStringLiteral("menuSettings"), QStringLiteral("&Settings"));
  const std::pair<const char*, const char*> setting_entries[] = {
      {"menuSetFastSubclip", "Fast Subclip Settings"},
      {"menuSetGen", "General Settings"},
      {"menuSetGPI", "GPI Settings"},
      {"menuSetGPIVedEvuvo", "GPI Settings (VedEvuvo)"},
      {"menuSetNic", "Network Card Settings"},
      {"menuSetZumar", "ZUMAR Settings"},
      {"menuSetMOS", "MOS Settings"},
      {"menuSetMulti", "Package Builder Settings"},
      {"menuSetKMQXGrid", "Playlist Grid Settings"},
      {"menuSetKMQXPL", "Playlist Settings"},
      {"menuSetReplay", "Replay Settings"},
      {"menuSetRTR", "Router Settings"},
      {"menuSetKnob", "Search Knob"},
      {"menuSetFil", "Arkivo Filter Settings"},
      {"menuSetZyrk", "Server Settings"},
      {"menuSetVTR", "VTR Settings"},
      {"menuSetUsers", "User Management"}};
  // Paired with setting_entries by position: the fifth entry, menuSetNic, opens the fifth form,
  // kSetNic. A shifted row would put the wrong dialog behind a correct caption.
  const QString setting_forms[] = {
      station::form::kSetFastSubClip, station::form::kSetGen,    station::form::kSetGpi,
      station::form::kSetVedEvuvo,    station::form::kSetNic,    station::form::kSetZumar,
      station::form::kSetMos,         station::form::kSetMulti,  station::form::kSetGrids,
      station::form::kSetPlaylist,    station::form::kSetReplay, station::form::kSetRouter,
      station::form::kSetKnob,        station::form::kSetFilter, station::form::kSetServer,
      station::form::kSetVtr,         station::form::kSetUsers};
  k = 0;
  for (const auto& [name, caption] : setting_entries) {
    AddAction(settings, QLatin1String(name), -1, QLatin1String(caption));
    settings_forms_.insert(QLatin1String(name), setting_forms[k++]);
  }
  settings->menuAction()->setVisible(false);

  // Arkivo: sort and search options (their commands belong to the catalogue menus).
  QMenu* arkivo = AddMenu(nullptr, QStringLiteral("menuSB"), QStringLiteral("Arkivo"));
  QMenu* sort = AddMenu(arkivo, QStringLiteral("menuSBSORT"), QStringLiteral("Sort Arkivo"));
  for (int i = 0; i <= 11; ++i) AddAction(sort, QStringLiteral("menuSORTSB"), i, {});
  sort->addSeparator();
  AddAction(sort, QStringLiteral("menuSBASC"), -1, QStringLiteral("Sort Ascending"));
  AddAction(sort, QStringLiteral("menuSBDESC"), -1, QStringLiteral("Sort Descending"));
  AddAction(arkivo, QStringLiteral("menuSBVIEW"), -1, QStringLiteral("View"));
  QMenu* search = AddMenu(arkivo, QStringLiteral("menuSBSearch"), QStringLiteral("Search Options"));
  for (int i = 1; i <= 9; ++i) {
    QAction* item = AddAction(search, QStringLiteral("menuSBSearchItem"), i, {});
    item->setCheckable(true);
    // The signal comes for a click and for setChecked alike, so the table follows the check mark
    // whichever way it changes. The marks that ShowLoggedIn sets from the table write the same
    // values back. Before Attach there is no table to write to.
    connect(item, &QAction::toggled, this, [this, i](bool on) {
      if (parts_ != nullptr) parts_->tables.SearchItemChecked[static_cast<size_t>(i)] = on;
    });
  }

  // Focus_Control: shown while a rundown, media-list, package or shot-box window is active.
  QMenu* focus = AddMenu(nullptr, QStringLiteral("menuFC"), QStringLiteral("&Focus_Control"));
  const std::pair<const char*, const char*> focus_entries[] = {
      {"menuFCCue", "Enable Cue Focus"},
      {"menuFCDD", "Enable Drag and Drop Focus"},
      {"menuFCPlay", "Enable Play Focus"}};
  for (const auto& [name, caption] : focus_entries) {
    QAction* entry = AddAction(focus, QLatin1String(name), -1, QLatin1String(caption));
    entry->setCheckable(true);
    const QString key = QLatin1String(name);
    connect(entry, &QAction::toggled, this, [this, key](bool on) {
      if (parts_ == nullptr) return;
      // The check mark is the toggle's whole state; nothing writes it back to the settings.
      if (key == QStringLiteral("menuFCCue")) parts_->tables.FocusCueEnabled = on;
      if (key == QStringLiteral("menuFCDD")) parts_->tables.FocusDdEnabled = on;
      if (key == QStringLiteral("menuFCPlay")) parts_->tables.FocusPlayEnabled = on;
    });
  }
  focus->menuAction()->setVisible(false);

  // User.
  QMenu* users = AddMenu(nullptr, QStringLiteral("menuUsers"), QStringLiteral("&Users"));
  AddAction(users, QStringLiteral("menuUserIn"), -1, QStringLiteral("Login"));
  AddAction(users, QStringLiteral("menuUserOut"), -1, QStringLiteral("Logout"));

  // Help.
  QMenu* help = AddMenu(nullptr, QStringLiteral("menuHelp"), QStringLiteral("Help"));
  AddAction(help, QStringLiteral("menuHelpAbout"), -1, QStringLiteral("About"));
  AddAction(help, QStringLiteral("menHelpSK"), -1, QStringLiteral("Shortcut Keys"));

  // Pop-up menus of the channel and VTR windows, whose captions the start-up sets.
  for (const char* popup : {"menuZyrkPop", "menuVTRPop"}) {
    // Pop-up menus are created without AddMenu because they have no place in the menu bar. They
    // must be in menus_ before the loops that follow, which find them by name to add their
    // entries.
    auto* menu = new QMenu(this);
    menu->setObjectName(QLatin1String(popup));
    menus_.insert(QLatin1String(popup), menu);
  }
  // These entries are created without text; a start-up operation can reach them later by object
  // name, since AddAction files them like the others.
  for (const char* name : {"menuZyrkPopPlay", "menuZyrkPopEdit", "menuZyrkPopMarkIn",
                           "menuZyrkPopMarkOut", "menuZyrkPopDelete", "menuZyrkPopSC"}) {
    AddAction(menus_.value(QStringLiteral("menuZyrkPop")), QLatin1String(name), -1, {});
  }
  for (const char* name :
       {"menuVTRPopPlay", "menuVTRPopEdit", "menuVTRPopMarkIn", "menuVTRPopMarkOut",
        "menuVTRPopGotoIn", "menuVTRPopGotoOut", "menuVTRPopDelete"}) {
    AddAction(menus_.value(QStringLiteral("menuVTRPop")), QLatin1String(name), -1, {});
  }

  // Commands.
  auto on = [this](const char* name, std::function<void()> f) {
    connect(actions_.value(QLatin1String(name)), &QAction::triggered, this, std::move(f));
  };
  on("menuFileOpen", [this] {
    if (commands_.file_open) commands_.file_open();
  });
  on("menuFileSave", [this] {
    if (commands_.file_save) commands_.file_save();
  });
  on("menuFileAppend", [this] {
    if (commands_.file_append) commands_.file_append();
  });
  on("menuFileClear", [this] {
    if (commands_.file_clear) commands_.file_clear();
  });
  on("menuFileExit", [this] {
    if (commands_.file_exit) {
      commands_.file_exit();
    } else {
      // Without an exit command the window closes the ordinary way, through closeEvent.
      close();
    }
  });
  for (auto it = view_forms_.constBegin(); it != view_forms_.constEnd(); ++it) {
    // The lambda keeps its own copy of the form name, as the iterator is gone by the time the
    // entry is chosen.
    const QString target = it.value();
    connect(actions_.value(it.key()), &QAction::triggered, this,
            [this, target] { OpenWindow(target); });
  }
  for (int p = 1; p <= station::kPlaylistCount; ++p) {
    connect(actions_.value(Key(QStringLiteral("menuViewKMQXList"), p)), &QAction::triggered, this,
            [this, p] { OpenWindow(station::form::kRundown, p); });
  }
  for (auto it = settings_forms_.constBegin(); it != settings_forms_.constEnd(); ++it) {
    const QString target = it.value();
    // Settings entries go through OpenSettingsDialog, which checks the privilege, while the view
    // entries open their form directly.
    connect(actions_.value(it.key()), &QAction::triggered, this,
            [this, target] { OpenSettingsDialog(target); });
  }
  on("menuUserIn", [this] { OpenWindow(station::form::kLogin); });
  on("menuUserOut", [this] { Logout(); });
  on("menuHelpAbout", [this] {
    if (parts_ == nullptr) return;
    // Which About form appears is decided at the click, from the settings of that moment.
    // RefreshEnabledEntries makes the same choice when it enables the entry, so the two must stay
    // alike.
    OpenWindowAs(parts_->settings.HarnowEnabled ? station::form::kAbout2 : station::form::kAbout, 0,
                 BringUp::kNoFocus);
  });
  on("menHelpSK", [this] { OpenWindow(station::form::kShortcutHelp); });
}

// Creates the toolbar buttons from kToolbar and then one row of labels for user, privilege, time,
// roll master and search. The labels are filed by key, so that the start-up operations and the
// login display can find them.
void MainWindow::BuildToolbar() {
  auto* bar = new QToolBar(QStringLiteral("Picture1"), this);
  bar->setObjectName(QStringLiteral("Picture1"));
  bar->setMovable(false);
  bar->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, bar);
  picture1_ = bar;
  for (const ToolbarEntry& entry : kToolbar) {
    // The picture is registered before the button takes its icon from the list. FormPicture reads
    // the same entry later, so a form opened from the toolbar shows the picture of its button.
    pictures_.Register(
        station::picture_list::kToolbar, entry.index,
        station::PictureLists::LabelledPicture(QLatin1String(entry.label), entry.face));
    auto* button = new QToolButton(bar);
    button->setObjectName(Key(QStringLiteral("cmdTB"), entry.index));
    button->setIcon(QIcon(pictures_.Picture(station::picture_list::kToolbar, entry.index)));
    button->setToolTip(station::ToolbarTip(entry.index, false));
    button->setAutoRaise(true);
    bar->addWidget(button);
    toolbar_.insert(entry.index, button);
    const int index = entry.index;
    connect(button, &QToolButton::clicked, this, [this, index] { ClickToolbar(index); });
  }
  bar->addSeparator();

  auto* holder = new QWidget(bar);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(6, 0, 6, 0);
  // For lblUSER and lblPRIV index 0 is the caption and index 1 the value. The start-up sets the
  // captions; login and logout change just the values.
  auto label = [this, holder, row](const QString& name, int index) {
    auto* l = new QLabel(holder);
    l->setObjectName(Key(name, index));
    labels_.insert(Key(name, index), l);
    row->addWidget(l);
    return l;
  };
  label(QStringLiteral("lblUSER"), 0);
  label(QStringLiteral("lblUSER"), 1)->setMinimumWidth(90);
  label(QStringLiteral("lblPRIV"), 0);
  label(QStringLiteral("lblPRIV"), 1)->setMinimumWidth(110);
  label(QStringLiteral("lblTime"), -1)->setMinimumWidth(80);
  row->addSpacing(12);
  // The roll-master group stands left of the search button; when it is hidden the search
  // button takes its place.
  QLabel* img_roll = label(QStringLiteral("imgRoll"), -1);
  QLabel* lbl_roll = label(QStringLiteral("lblRoll"), -1);
  lbl_roll->setText(QStringLiteral("Roll Master Control"));
  QLabel* img_check = label(QStringLiteral("imgRollCheck"), -1);
  QLabel* img_google = label(QStringLiteral("imgGoogle"), -1);
  QLabel* lbl_google = label(QStringLiteral("lblGoogle"), -1);
  lbl_google->setText(QStringLiteral("Search Arkivo"));
  lbl_google->setToolTip(QStringLiteral("Open Arkivo Search Window"));
  img_google->setToolTip(QStringLiteral("Open Arkivo Search Window"));
  // A QLabel has no clicked signal, so the window watches these five as an event filter and turns
  // mouse releases into commands.
  for (QLabel* l : {img_roll, lbl_roll, img_check, img_google, lbl_google}) {
    l->installEventFilter(this);
    l->setCursor(Qt::PointingHandCursor);
  }
  SetButtonPicture(img_roll, station::kPictureRoll);
  SetButtonPicture(img_check, station::kPictureRollArmed);
  SetButtonPicture(img_google, station::kPictureSearch);
  // The roll-master labels are shown by kSetUpRollMasterButtons when the settings ask for them,
  // the search labels by SetSearchLabelVisible.
  for (QLabel* l : {img_roll, lbl_roll, img_check, img_google, lbl_google}) l->setVisible(false);
  row->addStretch();
  bar->addWidget(holder);
}

// Shows a picture and leaves its number on the label as a property. The members roll_picture_,
// search_picture_ and roll_check_picture_ are not touched here: a caller that changes the picture
// has to update the matching member too, or the flash tick compares against an outdated number.
void MainWindow::SetButtonPicture(QLabel* label, int number) {
  if (label == nullptr) return;
  label->setPixmap(pictures_.Picture(station::picture_list::kButtons, number));
  label->setProperty("picture", number);
}

// Returns null for an unknown name. Many callers here use the result without a test and so rely on
// the entry having been created in the constructor; a renamed object has to be renamed at each
// lookup as well.
QAction* MainWindow::Action(const QString& name, int index) const {
  return actions_.value(Key(name, index), nullptr);
}

QMenu* MainWindow::Menu(const QString& name) const { return menus_.value(name, nullptr); }

QToolButton* MainWindow::ToolbarButton(int index) const { return toolbar_.value(index, nullptr); }

QLabel* MainWindow::Label(const QString& name, int index) const {
  return labels_.value(Key(name, index), nullptr);
}

// Joins the window to the station. The parts are kept by pointer, so they must outlive the
// window's use of them. Meant to run once: a second call would add another RegistryChanged
// connection. parts_ has to be set before the two Register calls, which dereference it, and the
// closing refresh enables the entries for openers that were registered earlier.
void MainWindow::Attach(station::StationParts& parts, Commands commands) {
  parts_ = &parts;
  commands_ = std::move(commands);
  time_but_flash_ = std::make_unique<foundation::LoopTimer>(parts.clock);
  time_but_flash_->setObjectName(QStringLiteral("timeButFlash"));
  // Half a second is how long a pressed or lit button keeps its changed picture before
  // ButtonFlashTick puts the normal one back.
  time_but_flash_->setInterval(500);
  connect(time_but_flash_.get(), &foundation::LoopTimer::timeout, this,
          &MainWindow::ButtonFlashTick);
  connect(&parts.registry, &station::AreaRegistry::RegistryChanged, this, [this] {
    RefreshEnabledEntries();
    // Commands other areas add to the File menu stand above Exit.
    QMenu* file = menus_.value(QStringLiteral("menuFile"));
    QAction* exit = actions_.value(QStringLiteral("menuFileExit"));
    // A command may also join a submenu of the File menu (the newsroom entries), or take up an
    // entry the menu holds already; an entry without a command stays disabled.
    for (const station::MenuCommand& command : parts_->registry.menu_commands()) {
      QMenu* menu = menus_.value(command.menu);
      // Commands for the File menu and for menus whose names begin with menuFile, such as
      // menuFileNewsLink, are taken up here. Commands for other menus are passed over.
      if (menu == nullptr || !command.menu.startsWith(QStringLiteral("menuFile"))) continue;
      QAction* action = actions_.value(command.object_name);
      // The handler walks the whole command list at each registry change. The property marks an
      // action that is connected already; without it, the next change would connect the action
      // again and one click would run the command twice. For two commands with the same object
      // name the first one stays.
      if (action != nullptr && action->property("menuCommand").toBool()) continue;
      if (action == nullptr) {
        action = new QAction(command.caption, this);
        action->setObjectName(command.object_name);
        actions_.insert(command.object_name, action);
        if (menu == file) {
          // In the File menu itself a new entry goes above Exit; in a submenu it is appended.
          file->insertAction(exit, action);
        } else {
          menu->addAction(action);
        }
      }
      action->setProperty("menuCommand", true);
      action->setEnabled(static_cast<bool>(command.run));
      // The lambda holds its own copy of the function, so it does not depend on the registry's
      // list staying as it is.
      connect(action, &QAction::triggered, this, [run = command.run] {
        if (run) run();
      });
    }
  });
  RegisterOwnWindows();
  RegisterStartupOperations();
  RefreshEnabledEntries();
}

// Registers the openers of the three forms this window supplies itself: login, user management and
// network card. An opener may return null, in which case OpenWindowAs shows nothing.
void MainWindow::RegisterOwnWindows() {
  station::StationParts& parts = *parts_;
  parts.registry.RegisterWindow(
      {station::form::kLogin, 1, false, [this](int) -> QObject* {
         if (!AnyUser(parts_->users)) {
           // No users yet: the first administrator comes before any login.
           login_after_first_admin_ = true;
           AskFirstAdministrator();
           return nullptr;
         }
         // When a throttle object has been set, successive login windows are given that same
         // object; otherwise the constructor without one is used.
         auto* login =
             login_throttle_ != nullptr
                 ? new foundation::LoginWindow(parts_->users, parts_->hasher,
                                               parts_->settings.UnicodeMode, parts_->clock,
                                               *login_throttle_, this)
                 : new foundation::LoginWindow(parts_->users, parts_->hasher,
                                               parts_->settings.UnicodeMode, parts_->clock, this);
         // A widget with a parent would be drawn inside it. This flag makes it a window of its own
         // while the main window still owns it; the other two openers need it for the same reason.
         login->setWindowFlag(Qt::Window);
         connect(login, &foundation::LoginWindow::LoggedIn, this, &MainWindow::ShowLoggedIn);
         // Logging out in the login window takes the same path as the menu entry, so the user
         // number, the labels and the callback change together.
         connect(login, &foundation::LoginWindow::LoggedOut, this, &MainWindow::Logout);
         return login;
       }});
  parts.registry.RegisterWindow({station::form::kSetUsers, 1, false, [this](int) -> QObject* {
                                   auto* dialog = foundation::UserManagementDialog::Open(
                                       parts_->users, parts_->users_file_path, parts_->hasher,
                                       parts_->settings.UnicodeMode, *this, this);
                                   // Open may hand back no dialog, which is passed on as null.
                                   if (dialog != nullptr) {
                                     dialog->setWindowFlag(Qt::Window);
                                     dialog->setAttribute(Qt::WA_DeleteOnClose);
                                   }
                                   return dialog;
                                 }});
  parts.registry.RegisterWindow({station::form::kSetNic, 1, false, [this](int) -> QObject* {
                                   auto* nic = new foundation::SetNicWindow(
                                       parts_->settings, parts_->settings_file_path, *this, this);
                                   nic->setWindowFlag(Qt::Window);
                                   return nic;
                                 }});
}

// Stores small operations under names for the start-up sequence to run later; nothing is applied
// at this point. They capture this window and read the settings when they run, so they see the
// values of that time.
void MainWindow::RegisterStartupOperations() {
  station::AreaRegistry& registry = parts_->registry;
  auto set = [&registry](const QString& name, std::function<void()> f) {
    // The operations here have no use for the start-up context, so the wrapper drops it.
    registry.SetStartupOperation(name, [f = std::move(f)](station::StartupContext&) { f(); });
  };
  set(station::op::kApplyPlaylistLabels, [this] {
    for (int p = 1; p <= station::kPlaylistCount; ++p) {
      const QString label = parts_->settings.PlaylistSettings[static_cast<size_t>(p)].Label;
      Action(QStringLiteral("menuViewKMQXList"), p)->setText(label);
      // The rundown buttons follow at 10 plus the playlist: playlist 1 is button 11 and playlist 4
      // is button 14. A fifth playlist would reach button 15, which opens the media list.
      ToolbarButton(10 + p)->setToolTip(label);
    }
  });
  set(station::op::kSetUserLabelCaptions, [this] {
    Label(QStringLiteral("lblUSER"), 0)->setText(station::StringTableText(561));
    Label(QStringLiteral("lblPRIV"), 0)->setText(station::StringTableText(562));
  });
  set(station::op::kLoadMenuCaptions, [this] {
    for (const station::MenuCaption& caption :
         station::MenuCaptions(parts_->settings.HarnowEnabled)) {
      // A caption may name an action, a menu or both, so both maps are tried. A name found in
      // neither is skipped.
      if (QAction* action = Action(caption.object_name, caption.index)) {
        action->setText(caption.text);
      }
      if (QMenu* menu = Menu(caption.object_name)) menu->setTitle(caption.text);
    }
  });
  set(station::op::kSetToolbarTips, [this] {
    for (int button : {1, 2, 3, 4, 5, 7, 9}) {
      ToolbarButton(button)->setToolTip(station::ToolbarTip(button, true));
    }
  });
  set(station::op::kCreateNewsLinkRundownEntries, [this] {
    QMenu* news = Menu(QStringLiteral("menuFileNewsLink"));
    for (int i = 1; i < kNewsLinkRundownEntries; ++i) {
      // Entry 0 exists since BuildMenus. The test lets the operation run again without making
      // second copies of the others.
      if (Action(QStringLiteral("menuFileNewsLinkRundown"), i) != nullptr) continue;
      QAction* entry = AddAction(news, QStringLiteral("menuFileNewsLinkRundown"), i, {});
      entry->setVisible(false);
      connect(entry, &QAction::triggered, this, [this, i] {
        if (commands_.file_news_link_rundown) commands_.file_news_link_rundown(i);
      });
    }
  });
  set(station::op::kSetWindowCaption, [this] {
    const QString banner = parts_->settings.BannerText.trimmed();
    setWindowTitle(banner.isEmpty() ? QStringLiteral(" Vortan Station") : banner);
  });
  set(station::op::kApplyBackupMode, [this] {
    // Outside backup mode nothing is touched. In backup mode the title is set as well, so it
    // replaces the banner title if this operation runs after kSetWindowCaption.
    if (!parts_->settings.BackupEnabled) return;
    const station::MainCaption caption = station::MainWindowCaption(parts_->settings);
    for (QWidget* w : {static_cast<QWidget*>(this), picture1_}) {
      QPalette palette = w->palette();
      palette.setColor(QPalette::Window, Qt::red);
      w->setPalette(palette);
      // A child widget such as the toolbar does not fill its own background by default, so the red
      // of the palette might not show without this.
      w->setAutoFillBackground(true);
    }
    mdi_area_->setBackground(QBrush(Qt::red));
    setProperty("backupMode", true);
    setWindowTitle(caption.text);
  });
  set(station::op::kSetUpRollMasterButtons, [this] {
    // When the group is hidden, roll_enabled_ keeps its value. That has no effect on clicks,
    // because ClickRollMaster tests ShowRollMaster itself.
    const bool show = parts_->settings.ShowRollMaster;
    for (const char* name : {"imgRoll", "imgRollCheck", "lblRoll"}) {
      Label(QLatin1String(name))->setVisible(show);
    }
    SetButtonPicture(Label(QStringLiteral("imgRoll")), station::kPictureRoll);
    roll_picture_ = station::kPictureRoll;
    if (show) {
      SetButtonPicture(Label(QStringLiteral("imgRollCheck")), station::kPictureRollArmed);
      roll_check_picture_ = station::kPictureRollArmed;
      roll_enabled_ = true;
      Label(QStringLiteral("lblRoll"))->setEnabled(true);
      Label(QStringLiteral("imgRoll"))->setEnabled(true);
    }
    SetButtonPicture(Label(QStringLiteral("imgGoogle")), station::kPictureSearch);
    search_picture_ = station::kPictureSearch;
  });
  set(station::op::kSetFocusControlMarks, [this] {
    const foundation::TestCenterSettings& t = parts_->settings.TestCenterSettings;
    Action(QStringLiteral("menuFCCue"))->setChecked(t.CueEnabled);
    Action(QStringLiteral("menuFCDD"))->setChecked(t.DdEnabled);
    Action(QStringLiteral("menuFCPlay"))->setChecked(t.PlayEnabled);
    // The toggled signal comes just when a mark changes. A mark that already has the wanted state
    // would leave its flag unwritten, so the three flags are set directly too.
    parts_->tables.FocusCueEnabled = t.CueEnabled;
    parts_->tables.FocusDdEnabled = t.DdEnabled;
    parts_->tables.FocusPlayEnabled = t.PlayEnabled;
  });
  set(station::op::kSetSearchMenuCaptions, [this] {
    for (int i = 1; i <= 9; ++i) {
      Action(QStringLiteral("menuSBSearchItem"), i)
          ->setText(station::SearchItemCaption(parts_->settings, i));
    }
  });
  set(station::op::kLoadRouterIcons, [this] {
    pictures_.LoadFolder(station::picture_list::kRouter,
                         parts_->data_root.Map(QStringLiteral("\\ICONS\\")));
  });
  set(station::op::kEnableKnobSettingsMenu,
      [this] { SetKnobSettingsMenuEnabled(parts_->settings.SearchKnobType); });
}

// Works out afresh which entries can be used, from the registry and the two menu permissions. It
// runs after building, in Attach, at each registry change and when a permission changes. An entry
// enabled by hand for one of these forms would be overruled at the next run.
void MainWindow::RefreshEnabledEntries() {
  auto has = [this](const QString& form) {
    return parts_ != nullptr && parts_->registry.HasOpener(form);
  };
  for (auto it = view_forms_.constBegin(); it != view_forms_.constEnd(); ++it) {
    actions_.value(it.key())->setEnabled(has(it.value()));
  }
  for (int p = 1; p <= station::kPlaylistCount; ++p) {
    Action(QStringLiteral("menuViewKMQXList"), p)->setEnabled(has(station::form::kRundown));
  }
  for (auto it = settings_forms_.constBegin(); it != settings_forms_.constEnd(); ++it) {
    bool enabled = has(it.value());
    if (it.key() == QStringLiteral("menuSetKnob")) {
      // A property that was never set reads as false, so the knob entry stays disabled until
      // SetKnobSettingsMenuEnabled allows it, even when its form has an opener.
      enabled = enabled && property("knobMenuAllowed").toBool();
    }
    // The Zumar servers' settings wait until a server has said it is one.
    if (it.key() == QStringLiteral("menuSetZumar")) {
      enabled = enabled && property("zumarMenuAllowed").toBool();
    }
    actions_.value(it.key())->setEnabled(enabled);
  }
  Action(QStringLiteral("menuUserIn"))->setEnabled(has(station::form::kLogin));
  Action(QStringLiteral("menuHelpAbout"))
      ->setEnabled(
          parts_ != nullptr &&
          has(parts_->settings.HarnowEnabled ? station::form::kAbout2 : station::form::kAbout));
  Action(QStringLiteral("menHelpSK"))->setEnabled(has(station::form::kShortcutHelp));
  for (auto it = toolbar_.constBegin(); it != toolbar_.constEnd(); ++it) {
    // Buttons 11 to 14 share one form and are therefore enabled or disabled together.
    it.value()->setEnabled(has(ToolbarForm(it.key())));
  }
  const bool search = has(station::form::kSearch);
  for (const char* name : {"imgGoogle", "lblGoogle"})
    Label(QLatin1String(name))->setEnabled(search);
}

void MainWindow::SetKnobSettingsMenuEnabled(bool enabled) {
  setProperty("knobMenuAllowed", enabled);
  RefreshEnabledEntries();
}

void MainWindow::SetSearchLabelVisible(bool visible) {
  for (const char* name : {"imgGoogle", "lblGoogle"})
    Label(QLatin1String(name))->setVisible(visible);
}

void MainWindow::OpenSettingsDialog(const QString& form) {
  if (parts_ == nullptr) return;
  // The menu is shown to administrators only, but a dialog is opened only after the gate too.
  if (foundation::CheckPrivilege(parts_->users, foundation::kPrivilegeAdministrator, *this) ==
      foundation::kPrivilegeStop) {
    return;
  }
  OpenWindow(form);
}

// Searches the toolbar table backwards, from form to button. The first match wins, so the rundown
// windows of all playlists carry the picture of button 11. A form without a button gets a picture
// made from its name.
QIcon MainWindow::FormPicture(const QString& form) const {
  for (const ToolbarEntry& entry : kToolbar) {
    if (ToolbarForm(entry.index) == form) {
      return QIcon(pictures_.Picture(station::picture_list::kToolbar, entry.index));
    }
  }
  return QIcon(FormStandInPicture(form));
}

// Gives the widget that carries position, size and minimised state: the MDI frame when the form
// sits in one, else the form itself. Moving or restoring the form inside its frame would not move
// or restore what the operator sees.
QWidget* MainWindow::Frame(QWidget* window) const {
  if (window == nullptr) return nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
  return window;
}

// Chooses what happens to a form that is already open but minimised. The media list stays
// minimised, the package builder, shot box and replay come up maximised, and other forms return to
// normal size.
QObject* MainWindow::OpenWindow(const QString& form, int slot) {
  if (form == station::form::kMediaList) return OpenWindowAs(form, slot, BringUp::kKeepMinimised);
  if (form == station::form::kPackageBuilder || form == station::form::kShotBox ||
      form == station::form::kReplay) {
    return OpenWindowAs(form, slot, BringUp::kMaximiseIfMinimised);
  }
  return OpenWindowAs(form, slot, BringUp::kNormalIfMinimised);
}

// Opens a form or brings up the one that exists. The icon, the frame and the placing are done just
// once, when the registry reports the window as created; the steps after that run for an existing
// window too. Returns null before Attach or when the opener gives nothing, and hands back an
// object that is no widget without showing it.
QObject* MainWindow::OpenWindowAs(const QString& form, int slot, BringUp bring_up) {
  if (parts_ == nullptr) return nullptr;
  station::AreaRegistry& registry = parts_->registry;
  if (form == station::form::kRundown) {
    // Any maximised rundown window goes to normal size before another one shows.
    for (int p = 1; p <= station::kPlaylistCount; ++p) {
      // The table marks an open rundown window with -1; with other values there is no window to
      // look at.
      if (parts_->tables.PlaylistWindowOpen[static_cast<size_t>(p)] != -1) continue;
      QWidget* frame = Frame(qobject_cast<QWidget*>(registry.Instance(station::form::kRundown, p)));
      if (frame != nullptr && frame->isMaximized()) frame->showNormal();
    }
  }
  const station::OpenedWindow opened = registry.Open(form, slot);
  auto* window = qobject_cast<QWidget*>(opened.window);
  if (window == nullptr) return opened.window;
  // Every form shows its own picture in its frame, never the toolkit's.
  if (opened.created && !window->testAttribute(Qt::WA_SetWindowIcon)) {
    window->setWindowIcon(FormPicture(form));
  }
  if (opened.created && registry.IsMdiChild(form)) {
    // A form places and sizes itself as it loads; its frame takes that place and size (the
    // form's size is the outer one). A frame left to itself would size from the size hint,
    // which forms laid out by coordinates do not have, and open as a bare title bar.
    const QRect loaded = window->geometry();
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const bool placed = window->testAttribute(Qt::WA_Moved);
    QMdiSubWindow* sub = mdi_area_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(window->windowIcon());
    // The larger value counts for each dimension: a form of 300 by 200 in a frame that needs at
    // least 350 by 100 gives a frame of 350 by 200.
    if (sized) sub->resize(loaded.size().expandedTo(sub->minimumSizeHint()));
    if (placed) sub->move(loaded.topLeft());
    // A window that closes itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, [sub] { sub->close(); });
  }
  QWidget* frame = Frame(window);
  // A form made ahead of its first showing may have hidden itself; it shows with its frame.
  if (frame != window) window->show();
  // Calling show() alone leaves a minimised window minimised. With kKeepMinimised and kNoFocus
  // neither branch applies, and it stays that way.
  if (frame->isMinimized() && !opened.created) {
    if (bring_up == BringUp::kNormalIfMinimised) frame->showNormal();
    if (bring_up == BringUp::kMaximiseIfMinimised) frame->showMaximized();
  }
  frame->show();
  if (opened.created && frame != window && !frame->isMaximized()) {
    // The area's own placement of a window without a place may run past its edge: the whole
    // frame stays in view where it fits.
    const QSize area = mdi_area_->viewport()->size();
    // In an area 1000 wide a frame of 400 at x 700 moves to 600, the last place where it fits. A
    // frame of 1200 goes to 0: the inner max keeps the upper bound from turning negative, since
    // clamp needs a lower bound that is not above the upper one.
    const QPoint at(std::clamp(frame->x(), 0, std::max(area.width() - frame->width(), 0)),
                    std::clamp(frame->y(), 0, std::max(area.height() - frame->height(), 0)));
    if (at != frame->pos()) frame->move(at);
  }
  // The window has been shown by now; what is left out is raising it, activating it and giving it
  // the keyboard.
  if (bring_up == BringUp::kNoFocus) return window;
  frame->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
    mdi_area_->setActiveSubWindow(sub);
  } else {
    frame->activateWindow();
  }
  window->setFocus();
  return window;
}

// Most buttons just open their form. The exceptions are the catalogue, media list and package
// builder, which also bring out the search labels, and the rundown buttons, which need a playlist
// number.
void MainWindow::ClickToolbar(int index) {
  if (parts_ == nullptr) return;
  switch (index) {
    case 7:
      SetSearchLabelVisible(true);
      OpenWindow(station::form::kCatalogue);
      return;
    case 11:
    case 12:
    case 13:
    case 14:
      // Button 12 opens the rundown of playlist 2.
      OpenWindow(station::form::kRundown, index - 10);
      return;
    case 15:
    case 16:
      // The players' catalogue lists search anew; the search button shows with them.
      if (!(index == 15 ? parts_->tables.MediaListOpen : parts_->tables.PackageBuilderOpen)) {
        SetSearchLabelVisible(true);
      }
      OpenWindow(ToolbarForm(index));
      return;
    default: {
      const QString target = ToolbarForm(index);
      if (!target.isEmpty()) OpenWindow(target);
    }
  }
}

// Gives up when no search form is registered, so the button does not look pressed with nothing
// opening. The timer exists whenever parts_ is set, as Attach makes both.
void MainWindow::ClickSearch() {
  if (parts_ == nullptr || !parts_->registry.HasOpener(station::form::kSearch)) return;
  OpenWindow(station::form::kSearch);
  SetButtonPicture(Label(QStringLiteral("imgGoogle")), station::kPictureSearchPressed);
  search_picture_ = station::kPictureSearchPressed;
  time_but_flash_->start();
}

// Sends the manual pulse, logs it and lights the button. It does nothing while the check button
// has disarmed the group, before Attach, or when the settings hide the group.
void MainWindow::ClickRollMaster() {
  if (parts_ == nullptr || !roll_enabled_ || !parts_->settings.ShowRollMaster) return;
  parts_->gpo.PulseGpo(0);
  parts_->activity_log.Write(station::kManualPulseLine);
  LightRollMasterButton();
}

// The picture number is the state: armed turns to disarmed and back at each click. Disarming
// disables the roll label and its image and clears roll_enabled_, so both eventFilter and
// ClickRollMaster turn a click away. The check button itself stays enabled, or there would be no
// way to arm again.
void MainWindow::ClickRollCheck() {
  const bool armed = roll_check_picture_ == station::kPictureRollArmed;
  roll_check_picture_ = armed ? station::kPictureRollDisarmed : station::kPictureRollArmed;
  SetButtonPicture(Label(QStringLiteral("imgRollCheck")), roll_check_picture_);
  roll_enabled_ = !armed;
  Label(QStringLiteral("lblRoll"))->setEnabled(roll_enabled_);
  Label(QStringLiteral("imgRoll"))->setEnabled(roll_enabled_);
}

void MainWindow::LightRollMasterButton() {
  // The pulse may be asked for before the window is attached to the station, which gives it its
  // toolbar's flash timer.
  if (time_but_flash_ == nullptr) return;
  SetButtonPicture(Label(QStringLiteral("imgRoll")), station::kPictureRollLit);
  roll_picture_ = station::kPictureRollLit;
  time_but_flash_->start();
}

void MainWindow::ButtonFlashTick() {
  // Stopping the repeating timer makes the flash happen once. Both buttons share this timer, so
  // one tick puts back whichever of the two pictures has changed.
  time_but_flash_->stop();
  if (roll_picture_ != station::kPictureRoll) {
    SetButtonPicture(Label(QStringLiteral("imgRoll")), station::kPictureRoll);
    roll_picture_ = station::kPictureRoll;
  }
  if (search_picture_ != station::kPictureSearch) {
    SetButtonPicture(Label(QStringLiteral("imgGoogle")), station::kPictureSearch);
    search_picture_ = station::kPictureSearch;
  }
}

// Makes the toolbar's labels act as buttons. The left button's release counts, not the press, and
// a picture does the same as the text beside it. The enabled state is tested here because a filter
// sees the event before the label can refuse it. A handled release goes no further; other events
// take the normal way.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* label = qobject_cast<QLabel*>(watched);
    if (label != nullptr && mouse->button() == Qt::LeftButton && label->isEnabled()) {
      const QString name = label->objectName();
      if (name == QStringLiteral("imgGoogle") || name == QStringLiteral("lblGoogle")) {
        ClickSearch();
      } else if (name == QStringLiteral("imgRoll") || name == QStringLiteral("lblRoll")) {
        ClickRollMaster();
      } else if (name == QStringLiteral("imgRollCheck")) {
        ClickRollCheck();
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Fits the File menu to the active window. A playlist number outside 1 to kPlaylistCount means
// that no rundown is active and hides the playlist commands and the news link.
void MainWindow::UpdateFileMenu(int playlist) {
  // One routine sets the File menu for every window: the composition's, when it has one.
  if (commands_.update_file_menu) {
    commands_.update_file_menu(playlist);
    return;
  }
  const bool rundown = playlist >= 1 && playlist <= station::kPlaylistCount;
  for (const char* name :
       {"menuFileOpen", "menuFileSave", "menuFileAppend", "menuFileClear", "menuFileNewsLink"}) {
    Action(QLatin1String(name))->setVisible(rundown);
  }
  // The newsroom rundowns the playlist's link offers; an entry shows while it has a name.
  QStringList names;
  if (rundown && parts_ != nullptr && parts_->registry.hooks.news_link_rundown_names) {
    names = parts_->registry.hooks.news_link_rundown_names(playlist);
  }
  // Walks all the entries, not just the names on offer, so that leftovers of a longer list go
  // away: after five names, a list of two clears and hides entries 2 to 4. Names beyond the 128
  // entries are not shown.
  for (int i = 0; i < kNewsLinkRundownEntries; ++i) {
    QAction* entry = Action(QStringLiteral("menuFileNewsLinkRundown"), i);
    if (entry == nullptr) continue;
    const QString name = i < names.size() ? names[i] : QString();
    entry->setText(name);
    entry->setVisible(!name.isEmpty());
  }
}

void MainWindow::SetFocusControlMenuVisible(bool visible) {
  Action(QStringLiteral("menuFC"))->setVisible(visible);
}

// Displays a login that has already taken place; it does not set logged_in_user. Slot numbers
// outside 1 to 12 are ignored, and the settings menu appears for an administrator alone.
void MainWindow::ShowLoggedIn(int slot) {
  if (parts_ == nullptr || slot < 1 || slot > foundation::kUserSlotCount) return;
  const foundation::UserSlot& user = parts_->users.slot[static_cast<size_t>(slot)];
  Label(QStringLiteral("lblUSER"), 1)->setText(user.name);
  Label(QStringLiteral("lblPRIV"), 1)->setText(foundation::PrivilegeName(user.privilege));
  Action(QStringLiteral("menuSettings"))
      ->setVisible(user.privilege == foundation::kPrivilegeAdministrator);
  // The callback comes before the loop, so that search choices it puts into the table are the ones
  // the check marks show.
  if (commands_.logged_in) commands_.logged_in(slot);
  for (int i = 1; i <= 9; ++i) {
    Action(QStringLiteral("menuSBSearchItem"), i)
        ->setChecked(parts_->tables.SearchItemChecked[static_cast<size_t>(i)]);
  }
}

// Clears the display only. Logout is the call that also ends the login.
void MainWindow::ShowLoggedOut() {
  Action(QStringLiteral("menuSettings"))->setVisible(false);
  Label(QStringLiteral("lblUSER"), 1)->clear();
  Label(QStringLiteral("lblPRIV"), 1)->clear();
}

// The user number is cleared first, so the display and the callback already find nobody logged in.
void MainWindow::Logout() {
  if (parts_ != nullptr) parts_->users.logged_in_user = 0;
  ShowLoggedOut();
  if (commands_.logged_out) commands_.logged_out();
}

void MainWindow::AskFirstAdministrator() {
  if (parts_ == nullptr) return;
  // The pointer turns null by itself when the dialog is deleted on closing. While the dialog
  // stands, a second request brings it forward and does not make another.
  if (!first_admin_.isNull()) {
    first_admin_->raise();
    first_admin_->activateWindow();
    return;
  }
  auto* dialog = new foundation::FirstAdministratorDialog(
      parts_->users, parts_->users_file_path, parts_->hasher, parts_->settings.UnicodeMode, this);
  dialog->setObjectName(QStringLiteral("FirstAdministratorDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  first_admin_ = dialog;
  connect(dialog, &QDialog::accepted, this, [this] {
    // The flag is set when a login request led to this dialog. If the dialog was asked for in
    // another way, accepting it opens nothing further.
    if (!login_after_first_admin_) return;
    login_after_first_admin_ = false;
    // Opened once the dialog is gone, from the event loop.
    foundation::SingleShot(parts_->clock, 0, this, [this] { OpenWindow(station::form::kLogin); });
  });
  dialog->open();
}

void MainWindow::ShowTimeOfDay(const QString& time_of_day) {
  Label(QStringLiteral("lblTime"))->setText(time_of_day);
}

// Closes without asking. The flag has to be set before close(), because closeEvent reads it.
void MainWindow::CloseNow() {
  closing_for_good_ = true;
  close();
}

// Closing takes two passes when there is a question to ask. The first refuses the event and starts
// the question; a yes calls CloseNow, whose second pass finds the flag set, runs the unload
// command and accepts. Without a query command the first pass closes at once.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_for_good_ || !commands_.query_unload) {
    if (commands_.unload) commands_.unload();
    event->accept();
    return;
  }
  event->ignore();
  // A further attempt to close while the question is open is refused without asking twice.
  if (exit_dialogue_running_) return;
  // Set before the call, because the query may answer at once and its reply clears the flag.
  // Clearing it on a no as well lets the next attempt ask again.
  exit_dialogue_running_ = true;
  commands_.query_unload([this](bool may_close) {
    exit_dialogue_running_ = false;
    if (may_close) CloseNow();
  });
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The same event type reports both gaining and losing the activation, so isActiveWindow() tells
  // which hook to run.
  if (event->type() != QEvent::ActivationChange || parts_ == nullptr) return;
  const station::AreaHooks& hooks = parts_->registry.hooks;
  if (isActiveWindow()) {
    if (hooks.main_window_activated) hooks.main_window_activated();
  } else if (hooks.main_window_deactivated) {
    hooks.main_window_deactivated();
  }
}

// Shows a box and returns at once; code that needs the answer belongs in the continuation. Button
// sets not named below keep the plain Ok. The box deletes itself after closing.
void MainWindow::ShowMessage(const station::MessageSpec& desc,
                             std::function<void(station::BoxAnswer)> continuation) {
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (desc.buttons == station::BoxButtons::kYesNo) buttons = QMessageBox::Yes | QMessageBox::No;
  if (desc.buttons == station::BoxButtons::kYesNoCancel) {
    buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  if (desc.buttons == station::BoxButtons::kRetryCancel)
    buttons = QMessageBox::Retry | QMessageBox::Cancel;
  auto* box = new QMessageBox(BoxIconOf(desc.icon), desc.title, desc.text, buttons, this);
  box->setObjectName(QStringLiteral("OperatorMessage"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setDefaultButton(ButtonOf(desc.default_answer));
  // Escape takes a question back wherever the box offers Cancel, never answers No for it.
  if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) box->setEscapeButton(cancel);
  // Copied, since the description belongs to the caller and may be gone when the box is answered.
  const station::BoxButtons kind = desc.buttons;
  connect(
      box, &QMessageBox::finished, this, [box, kind, continuation = std::move(continuation)](int) {
        // The finished code is ignored: the clicked button is read from the box and turned into an
        // answer by AnswerOf, which also covers a box closed without one.
        const station::BoxAnswer answer = AnswerOf(box->standardButton(box->clickedButton()), kind);
        if (continuation) continuation(answer);
      });
  box->open();
}

// Puts the server link's questions through ShowMessage. A yes/no question has No as its default,
// so a hasty Enter does not agree to anything; otherwise it is a warning with Ok. An answer other
// than Yes or No goes back as kOk.
void MainWindow::Ask(const QString& title, const QString& text, bool yes_no,
                     std::function<void(serverlink::OperatorPrompt::Answer)> continuation) {
  using PromptAnswer = serverlink::OperatorPrompt::Answer;
  station::MessageSpec desc{title, text,
                            yes_no ? station::BoxIcon::kQuestion : station::BoxIcon::kWarning,
                            yes_no ? station::BoxButtons::kYesNo : station::BoxButtons::kOk,
                            yes_no ? station::BoxAnswer::kNo : station::BoxAnswer::kOk};
  ShowMessage(desc, [continuation = std::move(continuation)](station::BoxAnswer a) {
    if (!continuation) return;
    continuation(a == station::BoxAnswer::kYes  ? PromptAnswer::kYes
                 : a == station::BoxAnswer::kNo ? PromptAnswer::kNo
                                                : PromptAnswer::kOk);
  });
}

// The text comes first here, while MessageSpec wants the title first. No one waits for the answer,
// so the continuation is empty and ShowMessage skips it.
void MainWindow::ShowWarning(const QString& text, const QString& title) {
  ShowMessage(
      {title, text, station::BoxIcon::kWarning, station::BoxButtons::kOk, station::BoxAnswer::kOk},
      {});
}

// Null pointers and repeats are ignored; a sink listed twice would get each update twice. The
// window does not delete its sinks, so one has to be removed before it is destroyed.
void MainWindow::AddViewSink(serverlink::ChannelViewSink* sink) {
  if (sink != nullptr && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) {
    sinks_.push_back(sink);
  }
}

void MainWindow::RemoveViewSink(serverlink::ChannelViewSink* sink) {
  // An unknown sink changes nothing, because the range to erase is then empty.
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

// This and the methods after it hand their arguments unchanged to the registered sinks. The window
// keeps no copy of the values, so a sink added later has to wait for the next update. A new method
// of the sink interface needs its own line here to reach the windows.
void MainWindow::SetLabel(const serverlink::ViewRef& v, serverlink::ViewLabel l, const QString& t) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetLabel(v, l, t); });
}
void MainWindow::SetTimecodeDisplay(const serverlink::ViewRef& v, const QString& t) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetTimecodeDisplay(v, t); });
}
void MainWindow::SetProtectLamp(const serverlink::ViewRef& v, serverlink::Rgb fill) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetProtectLamp(v, fill); });
}
void MainWindow::DurRemUpdate(int playlist, int panel, const QString& remaining) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.DurRemUpdate(playlist, panel, remaining); });
}
void MainWindow::RefreshTally(const serverlink::ViewRef& v, int channel) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.RefreshTally(v, channel); });
}
void MainWindow::PaintServerWindowButtons(int w, const serverlink::ServerWindowButtons& b) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.PaintServerWindowButtons(w, b); });
}
void MainWindow::SetFastMarkRecordStatus(int w, const serverlink::StatusLabel& l) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetFastMarkRecordStatus(w, l); });
}
void MainWindow::PaintFastMarkButtons(int w, const serverlink::FastMarkButtons& b) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.PaintFastMarkButtons(w, b); });
}
void MainWindow::ShowServerWindowMode(int w, int mode) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.ShowServerWindowMode(w, mode); });
}
void MainWindow::PaintMeters(const serverlink::ViewRef& v,
                             const std::vector<serverlink::MeterDrawOp>& ops) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.PaintMeters(v, ops); });
}
void MainWindow::SetPlayReverse(const serverlink::ViewRef& v, bool lit) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetPlayReverse(v, lit); });
}
void MainWindow::HideCrashNotice(const serverlink::ViewRef& v) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.HideCrashNotice(v); });
}
void MainWindow::SetMeterValues(const serverlink::ViewRef& v, int audio_channel_count,
                                const std::array<std::int16_t, 9>& values) {
  ForEachSink(
      [&](serverlink::ChannelViewSink& s) { s.SetMeterValues(v, audio_channel_count, values); });
}
void MainWindow::SetFaderKnob(int w, int knob, int top) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetFaderKnob(w, knob, top); });
}
void MainWindow::SetKnobPicture(const serverlink::ViewRef& v, int picture) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetKnobPicture(v, picture); });
}
void MainWindow::LightStartButton(const serverlink::ViewRef& v) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.LightStartButton(v); });
}
void MainWindow::LightPlayReverseButton(const serverlink::ViewRef& v) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.LightPlayReverseButton(v); });
}
void MainWindow::SetRemainingSpace(const QString& text) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetRemainingSpace(text); });
}
void MainWindow::RedrawChannelLabels() {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.RedrawChannelLabels(); });
}
void MainWindow::SetStartupProgress(int maximum, int value) {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.SetStartupProgress(maximum, value); });
}
void MainWindow::RestartStartupUnloadTimer() {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.RestartStartupUnloadTimer(); });
}
void MainWindow::EnableZumarSettingsMenu() {
  // Unlike the other updates this one is remembered, so the entry is also enabled if the form's
  // opener is registered later. It is set before the refresh, which reads it; nothing here takes
  // it back.
  setProperty("zumarMenuAllowed", true);
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.EnableZumarSettingsMenu(); });
  RefreshEnabledEntries();
}
void MainWindow::UnloadAddIdDialog() {
  ForEachSink([&](serverlink::ChannelViewSink& s) { s.UnloadAddIdDialog(); });
}

}  // namespace mainwindow
