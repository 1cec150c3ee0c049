/*
 * Supplies the fixed texts of the main window: menu captions, toolbar tips, the window caption,
 * search item names and the knob port's failure message. Numbered texts sit in one table that is
 * read through StringTableText, and the menu captions and part of the toolbar tips are built from
 * it. The remaining texts are literals in the functions, some replaced by values from the
 * settings. Nothing here keeps state beyond that constant table, so the functions can be called in
 * any order.
 */
#include "console/foundation/station/main_texts.h"

#include <map>

#include "console/foundation/settings_store.h"

namespace station {
namespace {

// Built on the first call and kept for the life of the program. The numbers are keys that the
// functions below use directly, so renumbering an entry means changing its callers too. Gaps
// between numbers are normal, and two numbers may carry the same text, as 623 and 660 do.
const std::map<int, QString>& Texts() {
  static const std::map<int, QString> kTexts = {
      {206, QStringLiteral("Warning!")},
      {240, QStringLiteral("Error")},
      {373, QStringLiteral("Problem communicating to the network.  Please check \"Network "
                           "Cards\" and \"Zyrk Settings\" under the \"Settings\" menu then "
                           "restart the application..")},
      {393, QStringLiteral("Are you sure you would like to exit this program?")},
      {556, QStringLiteral("Operator")},
      {557, QStringLiteral("Master Operator")},
      {558, QStringLiteral("Administrator")},
      {559, QStringLiteral("You currently do not have the privilege to perform this function.  "
                           "Contact your administrator.")},
      {561, QStringLiteral("User:")},
      {562, QStringLiteral("Privilege:")},
      {615, QStringLiteral("File")},
      {619, QStringLiteral("Exit")},
      {623, QStringLiteral("View")},
      {624, QStringLiteral("Remaining Space")},
      {625, QStringLiteral("Overall Zyrk View")},
      {626, QStringLiteral("Overall VTR View")},
      {627, QStringLiteral("Zyrk View")},
      {628, QStringLiteral("Zyrk Segmenting View")},
      {629, QStringLiteral("VTR View")},
      {630, QStringLiteral("VTR Digitizing View")},
      {631, QStringLiteral("Router View")},
      {633, QStringLiteral("Settings")},
      {634, QStringLiteral("General Settings")},
      {635, QStringLiteral("GPI Settings")},
      {636, QStringLiteral("Network Card Settings")},
      {638, QStringLiteral("Router Settings")},
      {639, QStringLiteral("Arkivo Filter Settings")},
      {640, QStringLiteral("Server Settings")},
      {641, QStringLiteral("VTR Settings")},
      {642, QStringLiteral("User Management")},
      {643, QStringLiteral("Arkivo")},
      {646, QStringLiteral("Sort Arkivo")},
      {647, QStringLiteral("Sort by ID")},
      {648, QStringLiteral("Sort by DESCRIPTION")},
      {649, QStringLiteral("Sort by DURATION")},
      {650, QStringLiteral("Sort by KILL DATE")},
      {651, QStringLiteral("Sort by START")},
      {652, QStringLiteral("Sort by STATUS")},
      {653, QStringLiteral("Sort by FAMILY")},
      {654, QStringLiteral("Sort by ID TYPE")},
      {655, QStringLiteral("Sort by AGENCY")},
      {656, QStringLiteral("Sort by TYPE")},
      {657, QStringLiteral("Sort by RECORD DATE")},
      {658, QStringLiteral("Sort Ascending")},
      {659, QStringLiteral("Sort Descending")},
      {660, QStringLiteral("View")},
      {661, QStringLiteral("User")},
      {662, QStringLiteral("Login")},
      {663, QStringLiteral("Logout")},
      {665, QStringLiteral("Play / Pause")},
      {666, QStringLiteral("Edit")},
      {667, QStringLiteral("Mark In")},
      {668, QStringLiteral("Mark Out")},
      {669, QStringLiteral("Delete Virtual Sub Clip")},
      {670, QStringLiteral("Create Sub Clip")},
      {671, QStringLiteral("Goto In")},
      {672, QStringLiteral("Goto Out")},
      {673, QStringLiteral("Delete")},
      {689, QStringLiteral("Sort by VIDEO FORMAT")},
      {692, QStringLiteral("Open New Zyrk View.")},
      {693, QStringLiteral("Open New Segmenting View.")},
      {694, QStringLiteral("Open New VTR View.")},
      {695, QStringLiteral("Open New Digitizing View.")},
      {696, QStringLiteral("Open Router View.")},
      {698, QStringLiteral("Open Arkivo View.")},
      {700, QStringLiteral("Open User Login/Logout Window.")},
      {802, QStringLiteral("Sort by Folder")},
  };
  return kTexts;
}

}  // namespace

// An unknown number gives a null string, not an error, so a mistyped number shows up as an empty
// caption or tip.
QString StringTableText(int number) {
  const auto& texts = Texts();
  auto it = texts.find(number);
  return it == texts.end() ? QString() : it->second;
}

// Each entry pairs a control name and an element index with its text; -1 marks a control that is
// not one of a numbered group. The flag changes a single caption, element 8 of the sort menu.
std::vector<MenuCaption> MenuCaptions(bool harnow_enabled) {
  auto t = [](int n) { return StringTableText(n); };
  std::vector<MenuCaption> captions = {
      {QStringLiteral("menuFile"), -1, t(615)},     {QStringLiteral("menuFileExit"), -1, t(619)},
      {QStringLiteral("menuView"), -1, t(623)},     {QStringLiteral("menuViewRS"), -1, t(624)},
      {QStringLiteral("menuViewOA"), -1, t(625)},   {QStringLiteral("menuViewOAVTR"), -1, t(626)},
      {QStringLiteral("menuViewZyrk"), -1, t(627)}, {QStringLiteral("menuViewSeg"), -1, t(628)},
      {QStringLiteral("menuViewVTR"), -1, t(629)},  {QStringLiteral("menuViewDig"), -1, t(630)},
      {QStringLiteral("menuViewRTR"), -1, t(631)},  {QStringLiteral("menuSettings"), -1, t(633)},
      {QStringLiteral("menuSetGen"), -1, t(634)},   {QStringLiteral("menuSetGPI"), -1, t(635)},
      {QStringLiteral("menuSetNic"), -1, t(636)},   {QStringLiteral("menuSetRTR"), -1, t(638)},
      {QStringLiteral("menuSetFil"), -1, t(639)},   {QStringLiteral("menuSetZyrk"), -1, t(640)},
      {QStringLiteral("menuSetVTR"), -1, t(641)},   {QStringLiteral("menuSetUsers"), -1, t(642)},
      {QStringLiteral("menuSB"), -1, t(643)},       {QStringLiteral("menuSBSORT"), -1, t(646)},
  };
  // Elements 0 to 7 follow the table in step: element 0 takes 647, "Sort by ID", and element 7
  // takes 654, "Sort by ID TYPE". From element 8 on the numbers no longer run on evenly for every
  // case, so those are written out.
  for (int i = 0; i <= 7; ++i) captions.push_back({QStringLiteral("menuSORTSB"), i, t(647 + i)});
  // Element 8 sorts by folder with the flag on and by agency with it off; the element number stays
  // the same, so the later elements do not shift.
  captions.push_back({QStringLiteral("menuSORTSB"), 8, t(harnow_enabled ? 802 : 655)});
  captions.push_back({QStringLiteral("menuSORTSB"), 9, t(656)});
  captions.push_back({QStringLiteral("menuSORTSB"), 10, t(657)});
  captions.push_back({QStringLiteral("menuSORTSB"), 11, t(689)});
  // Appended after the sort elements. The Zyrk and VTR pop-up entries for play, edit and the two
  // marks share a text, so changing one of 665 to 668 changes both menus.
  const std::vector<MenuCaption> rest = {
      {QStringLiteral("menuSBASC"), -1, t(658)},
      {QStringLiteral("menuSBDESC"), -1, t(659)},
      {QStringLiteral("menuSBVIEW"), -1, t(660)},
      {QStringLiteral("menuUsers"), -1, t(661)},
      {QStringLiteral("menuUserIn"), -1, t(662)},
      {QStringLiteral("menuUserOut"), -1, t(663)},
      {QStringLiteral("menuZyrkPopPlay"), -1, t(665)},
      {QStringLiteral("menuVTRPopPlay"), -1, t(665)},
      {QStringLiteral("menuZyrkPopEdit"), -1, t(666)},
      {QStringLiteral("menuVTRPopEdit"), -1, t(666)},
      {QStringLiteral("menuZyrkPopMarkIn"), -1, t(667)},
      {QStringLiteral("menuVTRPopMarkIn"), -1, t(667)},
      {QStringLiteral("menuZyrkPopMarkOut"), -1, t(668)},
      {QStringLiteral("menuVTRPopMarkOut"), -1, t(668)},
      {QStringLiteral("menuZyrkPopDelete"), -1, t(669)},
      {QStringLiteral("menuZyrkPopSC"), -1, t(670)},
      {QStringLiteral("menuVTRPopGotoIn"), -1, t(671)},
      {QStringLiteral("menuVTRPopGotoOut"), -1, t(672)},
      {QStringLiteral("menuVTRPopDelete"), -1, t(673)},
  };
  captions.insert(captions.end(), rest.begin(), rest.end());
  return captions;
}

// Buttons 1 to 5, 7 and 9 have a tip only when the string table is asked for; without it they
// return an empty string. Buttons 0, 6 and 15 to 18 have fixed tips in both cases, because the
// first switch lets them fall through to the second. Button 8 has none either way.
QString ToolbarTip(int button, bool from_string_table) {
  if (from_string_table) {
    switch (button) {
      case 1:
        return StringTableText(692);
      case 2:
        return StringTableText(693);
      case 3:
        return StringTableText(694);
      case 4:
        return StringTableText(695);
      case 5:
        return StringTableText(696);
      case 7:
        return StringTableText(698);
      case 9:
        return StringTableText(700);
      default:
        break;
    }
  }
  switch (button) {
    case 0:
      return QStringLiteral("Real Time Preview");
    case 6:
      return QStringLiteral("Open Fast Mark Tool");
    case 15:
      return QStringLiteral("Open Shot Selector");
    case 16:
      return QStringLiteral("Open Package Builder");
    case 17:
      return QStringLiteral("Open Shot Box");
    case 18:
      return QStringLiteral("Open Replay Module");
    default:
      return {};
  }
}

// The banner is trimmed first, so one made of spaces counts as empty and the built-in name is
// used. A configured banner replaces the name in either mode, which leaves the red flag as the
// sign of a backup system.
MainCaption MainWindowCaption(const foundation::SettingsStore& settings) {
  const QString banner = settings.BannerText.trimmed();
  MainCaption caption;
  if (settings.BackupEnabled) {
    caption.red = true;
    caption.text = banner.isEmpty() ? QStringLiteral(" Cadmere Backup System") : banner;
  } else {
    caption.text = banner.isEmpty() ? QStringLiteral(" Vortan Station") : banner;
  }
  return caption;
}

// Items count from 1. The empty first element of the fixed names keeps the index equal to the item
// number. Items 6 to 9 read user field titles 1 to 4, so item 7 gives title 2; any other item
// gives a null string.
QString SearchItemCaption(const foundation::SettingsStore& settings, int item) {
  static const char* const kFixed[] = {"", "ID", "Description", "Family", "Agency", "Type"};
  if (item >= 1 && item <= 5) return QString::fromLatin1(kFixed[item]);
  if (item >= 6 && item <= 9) return settings.UserFieldTitles[static_cast<size_t>(item - 5)];
  return {};
}

QString GridDeleteCaption(bool ctrl_delete) {
  return ctrl_delete ? QStringLiteral("Delete          Ctrl+Del")
                     : QStringLiteral("Delete          Del");
}

QString KnobPortFailureText(const QString& error, int port) {
  // Two spaces come before the number, one from the literal and one from the added character. For
  // the error "No such port" and port 3 the text starts "No such port (Search knob com Port  3)."
  return error + QStringLiteral(" (Search knob com Port ") + QLatin1Char(' ') +
         QString::number(port) + QStringLiteral(").  Search knob will be disabled.");
}

}  // namespace station
