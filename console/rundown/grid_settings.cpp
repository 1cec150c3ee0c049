/*
 * Holds the built-in defaults of the rundown grid and moves its settings between memory and an INI
 * file. Loading reads text by section and key, with the default as fallback, and turns it into
 * fixed-size fields through FieldReader. Saving writes the settings section under the same keys,
 * while the column headers are read but not written. The two colour initialisers must run before
 * the first load, because loading takes missing colours from the defaults they store.
 */
#include "console/rundown/grid_settings.h"

#include <cmath>
#include <limits>

#include "console/foundation/settings_rules.h"
#include "platform/ini_qt.h"

namespace rundown {

namespace {

// Headers and all other settings live in two separate sections.
const QString kHeaderSection = QStringLiteral("Grid_Header");
const QString kSettingsSection = QStringLiteral("Grid_Settings");

// One row for each column kind; its position in the table is the kind number, which also serves as
// the default column. Moving a row would therefore give its texts and width to another kind.
struct ColumnDefault {
  const char16_t* header;
  const char16_t* header_key;
  std::int16_t width;
  const char16_t* tool_tip;
};

// Kinds 12 to 14 change their header (and 12, 13 their key and tool tip) with the modes; the
// entries here are the plain variants.
constexpr ColumnDefault kColumnDefaults[kGridColumnKinds] = {
    {u"EV #", u"Event_Header", 300, u"Event #"},
    {u"Time", u"Time_Header", 1000, u"Start time / Secondary offset time"},
    {u"Device", u"Device_Header", 1000, u"Device to use"},
    {u"Status", u"Status_Header", 1000, u"Current device status"},
    {u"Type", u"Type_Header", 300, u"Event type"},
    {u"ID", u"ID_Header", 1000, u"Media ID / House #"},
    {u"Seg.", u"Segment_Header", 300, u"Media segment #"},
    {u"Title", u"Title_Header", 1000, u"Media title"},
    {u"Dur.", u"Duration_Header", 1000, u"Duration of media to air"},
    {u"SOM", u"SOM_Header", 500, u"Start of media to air"},
    {u"Cntrl", u"Control_Header", 1000, u"Control type"},
    {u"Spare", u"Spare_Data_Header", 500, u"Secondary event data"},
    {u"P. Dev.", u"Protect_Device_Header", 1000, u"Protect Device"},
    {u"P. Stat.", u"Protect_Status_Header", 1000, u"Protect device status"},
    {u"Agency", u"Agency_Header", 1000, u"On transition type"},
    {u"UDF1", u"UDF1_Header", 1000, u"On transition rate"},
    {u"UDF2", u"UDF2_Header", 1000, u"Off transition type"},
    {u"UDF3", u"UDF3_Header", 300, u"Off transition rate"},
    {u"UDF4", u"UDF4_Header", 300, u"Source input number"},
    {u"", u"Future1_Header", 300, u"Destination output number"},
    {u"", u"Future2_Header", 300, u"Cart machine bin number"},
    {u"", u"Future3_Header", 1000, u"Air Date"},
    {u"", u"Future4_Header", 0, u"Aux data"},
    {u"", u"Future5_Header", 0, u""},
    {u"", u"Future6_Header", 0, u""},
    {u"", u"Future7_Header", 0, u""},
};

// Kinds that no grid ever shows, whatever the file says.
constexpr int kFirstAlwaysHidden = 23;

// Colours are stored as 0x00BBGGRR, so the high byte of the three is blue and 0xFF0000 is pure
// blue, not red.
constexpr std::int32_t kBlue = 0xFF0000;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kBlack = 0x000000;

struct ColourDefault {
  const char16_t* name;
  std::int32_t foreground;
  std::int32_t background;
};

// The position of an entry is its index in StatusColours and also the number in its INI keys, so
// reordering would attach saved colours to other states.
constexpr ColourDefault kStatusDefaults[kStatusColourCount] = {
    {u"Missing Media", kBlue, kWhite}, {u"PreRoll", kBlue, kWhite},
    {u"Pri. On-Air", kBlue, kWhite},   {u"Sec. On-Air", kBlue, kWhite},
    {u"Pri. Done", kBlack, kWhite},    {u"Sec. Done", kBlue, kWhite},
    {u"Program", kBlue, kWhite},       {u"Valid", kBlue, kWhite},
    {u"Cued", kBlue, kWhite},          {u"Not Ready", kBlue, kWhite},
    {u"Switcher", kBlue, kWhite},
};

// Indexed in the same way by the kSelect constants, with the position again used in the INI keys.
constexpr ColourDefault kSelectDefaults[kSelectColourCount] = {
    {u"Selected", kBlue, kWhite},
    {u"Blank", kBlue, kWhite},
    {u"Fixed", kWhite, kBlack},
    {u"", kBlack, kWhite},
};

QString Str(const char16_t* text) { return QString::fromUtf16(text); }
QString Num(qint64 value) { return foundation::NumberText(value); }

// The size N is taken from both arguments, so a table and a default list of different lengths do
// not compile.
template <std::size_t N>
void FillColours(std::array<GridColourType, N>& table, const ColourDefault (&defaults)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    GridColourType& entry = table[i];
    entry.Name = Str(defaults[i].name);
    entry.DefaultForeground = defaults[i].foreground;
    entry.DefaultBackground = defaults[i].background;
    // The colours in use start out equal to the defaults, so the settings can be drawn with even
    // before a file is loaded.
    entry.Foreground = entry.DefaultForeground;
    entry.Background = entry.DefaultBackground;
  }
}

// Reads numbers into fixed fields: the leading number rounded half to even, clamped into the
// field's range with a log line when it does not fit.
class FieldReader {
 public:
  // Both arguments are held by reference and must outlive the reader, which here lives only as
  // long as one load.
  FieldReader(const platform::IniFile& ini, const GridSettingsLog& log) : ini_(ini), log_(log) {}

  QString Text(const QString& section, const QString& key, const QString& default_value) const {
    return ini_.Read(section, key, default_value);
  }

  // For a 16-bit field, "2.5" gives 2 and "40000" gives 32767 with a log line. The text is turned
  // into a double first, so that the range can be checked before narrowing.
  template <typename T>
  T Number(const QString& key, const QString& default_value) const {
    const QString text = Text(kSettingsSection, key, default_value);
    double value = foundation::RoundHalfEven(foundation::LeadingNumber(text));
    // Not-a-number would pass both range checks below, since each comparison with it is false, and
    // converting it to an integer is undefined.
    if (std::isnan(value)) value = 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    // Must come before the cast, because converting a double outside the range of T is undefined
    // behaviour.
    if (value < lo || value > hi) {
      const T clamped = value < lo ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
      if (log_) {
        // All three values go into one arg call, so a percent sign followed by a digit in the
        // file's text is not taken for a placeholder.
        log_(QStringLiteral("Grid settings: %1 \"%2\" does not fit; %3 used")
                 .arg(key, text, Num(clamped)));
      }
      return clamped;
    }
    return static_cast<T>(value);
  }

 private:
  const platform::IniFile& ini_;
  const GridSettingsLog& log_;
};

// Builds the key shared by loading and saving; kind 3 with "Width" gives "Grid_Column_3_Width".
QString ColumnKey(int kind, const char* field) {
  return QStringLiteral("Grid_Column_%1_%2").arg(kind).arg(QLatin1StringView(field));
}

// A value of -1, which is also the fallback for a missing key, selects the entry's default colour.
// Foreground and background are decided separately, so a file may set just one of them.
template <std::size_t N>
void LoadColours(const FieldReader& r, std::array<GridColourType, N>& table, const char* prefix) {
  for (std::size_t n = 0; n < N; ++n) {
    GridColourType& entry = table[n];
    const QString base = QStringLiteral("%1_%2_").arg(QLatin1StringView(prefix)).arg(n);
    const auto background = r.Number<std::int32_t>(base + "Background", QStringLiteral("-1"));
    // The key ending is spelled the same way in SaveColours. Changing it in one place only would
    // make saved foregrounds fall back to the defaults.
    const auto foreground = r.Number<std::int32_t>(base + "Forground", QStringLiteral("-1"));
    entry.Background = background == -1 ? entry.DefaultBackground : background;
    entry.Foreground = foreground == -1 ? entry.DefaultForeground : foreground;
  }
}

// Writes the colours in use, including those equal to the defaults. Once saved, an entry no longer
// follows a later change of the built-in defaults.
template <std::size_t N>
void SaveColours(platform::IniFile& ini, const std::array<GridColourType, N>& table,
                 const char* prefix) {
  for (std::size_t n = 0; n < N; ++n) {
    const QString base = QStringLiteral("%1_%2_").arg(QLatin1StringView(prefix)).arg(n);
    ini.Write(kSettingsSection, base + "Background", Num(table[n].Background));
    ini.Write(kSettingsSection, base + "Forground", Num(table[n].Foreground));
  }
}

}  // namespace

// Besides setting the defaults, this overwrites the colours in use, so calling it after a load
// discards the loaded status colours.
void InitStatusColourTypes(GridSettings& settings) {
  FillColours(settings.StatusColours, kStatusDefaults);
}

// Does the same for the selection colours, with the same effect on loaded values.
void InitSelectColourTypes(GridSettings& settings) {
  FillColours(settings.SelectColours, kSelectDefaults);
}

// Fills the headers, columns, fonts and colours in turn. Every field has a fallback, so a file
// that does not exist simply gives the defaults, and numbers that do not fit are clamped and
// logged without stopping the load.
void LoadGridSettings(GridSettings& settings, const QString& file, bool clip_sync_enabled,
                      bool harnow_enabled, const GridSettingsLog& log) {
  const platform::IniFile ini(file);
  const FieldReader r(ini, log);

  for (int k = 0; k < kGridColumnKinds; ++k) {
    const ColumnDefault& d = kColumnDefaults[k];
    QString key = Str(d.header_key);
    QString header = Str(d.header);
    // The clip sync mode changes the key as well as the fallback text, so headers stored for the
    // protect columns are not used while it is on.
    if (clip_sync_enabled && (k == 12 || k == 13)) {
      key = QStringLiteral("Clip_Sync_Header");
      header = k == 12 ? QStringLiteral("CS. Dev.") : QStringLiteral("CS. Stat.");
    }
    // Only the fallback changes here; a header stored under the kind's usual key still wins.
    if (k == 14 && harnow_enabled) header = QStringLiteral("Folder");
    settings.GridColumnHeaders[static_cast<std::size_t>(k)] =
        foundation::TextRule(r.Text(kHeaderSection, key, header));
  }

  for (int k = 0; k < kGridColumnKinds; ++k) {
    const ColumnDefault& d = kColumnDefaults[k];
    QString tool_tip = Str(d.tool_tip);
    if (clip_sync_enabled && k == 12) tool_tip = QStringLiteral("Clip Sync Device");
    if (clip_sync_enabled && k == 13) tool_tip = QStringLiteral("Clip Sync device status");
    GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(k)];
    // Flags are held as -1 for true and 0 for false, so other code should test them against 0 and
    // not against 1.
    c.Visible = foundation::NumericFlagRule(
                    r.Text(kSettingsSection, ColumnKey(k, "Visible"), QStringLiteral("1")))
                    ? -1
                    : 0;
    // Only the 16-bit range is enforced. Whether the column exists in a given grid is decided when
    // drawing, which skips the ones outside it.
    c.Column = r.Number<std::int16_t>(ColumnKey(k, "Column"), Num(k));
    c.Alignment = r.Number<std::int16_t>(ColumnKey(k, "Alignment"), QStringLiteral("1"));
    c.Width = r.Number<std::int16_t>(ColumnKey(k, "Width"), Num(d.width));
    c.ToolTip = foundation::TextRule(r.Text(kSettingsSection, ColumnKey(k, "Tool_Tip"), tool_tip));
    // Comes after the read so that it overrides the file for kinds 23 to 25.
    if (k >= kFirstAlwaysHidden) c.Visible = 0;
  }

  // The two fonts sit in slots 1 and 2, matching the numbers in their keys; slot 0 is not filled
  // here.
  settings.GridFontName[1] = foundation::TextRule(
      r.Text(kSettingsSection, QStringLiteral("Font_Name_1"), QStringLiteral("Arial Narrow")));
  settings.GridFontName[2] = foundation::TextRule(
      r.Text(kSettingsSection, QStringLiteral("Font_Name_2"), QStringLiteral("MS Sans Serif")));
  settings.GridFontSize[1] = r.Number<std::int16_t>(QStringLiteral("Font_Size_1"), "10");
  settings.GridFontSize[2] = r.Number<std::int16_t>(QStringLiteral("Font_Size_2"), "8");
  for (int n = 1; n <= 2; ++n) {
    const auto i = static_cast<std::size_t>(n);
    settings.GridFontBold[i] =
        foundation::TextFlagRule(
            r.Text(kSettingsSection, QStringLiteral("Font_Bold_%1").arg(n), QStringLiteral("0")))
            ? -1
            : 0;
    settings.GridFontItalic[i] =
        foundation::TextFlagRule(
            r.Text(kSettingsSection, QStringLiteral("Font_Italic_%1").arg(n), QStringLiteral("0")))
            ? -1
            : 0;
  }

  // Needs the default colours already in the tables; see the two initialisers above.
  LoadColours(r, settings.StatusColours, "Status_Type");
  LoadColours(r, settings.SelectColours, "Select_Type");
}

// Writes every value, changed or not, and the result is that of the single Save at the end. For
// kinds 23 to 25 the stored visibility is off once the settings have been through a load.
bool SaveGridSettings(const GridSettings& settings, const QString& file, QString* error) {
  platform::IniFile ini(file);
  for (int k = 0; k < kGridColumnKinds; ++k) {
    const GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(k)];
    // The flag is reduced to true or false before it becomes text, so any nonzero value is saved
    // alike.
    ini.Write(kSettingsSection, ColumnKey(k, "Visible"), foundation::FlagText(c.Visible != 0));
    ini.Write(kSettingsSection, ColumnKey(k, "Column"), Num(c.Column));
    ini.Write(kSettingsSection, ColumnKey(k, "Alignment"), Num(c.Alignment));
    ini.Write(kSettingsSection, ColumnKey(k, "Width"), Num(c.Width));
    ini.Write(kSettingsSection, ColumnKey(k, "Tool_Tip"), foundation::TextRule(c.ToolTip));
  }
  ini.Write(kSettingsSection, QStringLiteral("Font_Name_1"), settings.GridFontName[1]);
  ini.Write(kSettingsSection, QStringLiteral("Font_Name_2"), settings.GridFontName[2]);
  ini.Write(kSettingsSection, QStringLiteral("Font_Size_1"), Num(settings.GridFontSize[1]));
  ini.Write(kSettingsSection, QStringLiteral("Font_Size_2"), Num(settings.GridFontSize[2]));
  for (int n = 1; n <= 2; ++n) {
    ini.Write(kSettingsSection, QStringLiteral("Font_Bold_%1").arg(n),
              foundation::FlagText(settings.GridFontBold[static_cast<std::size_t>(n)] != 0));
  }
  for (int n = 1; n <= 2; ++n) {
    ini.Write(kSettingsSection, QStringLiteral("Font_Italic_%1").arg(n),
              foundation::FlagText(settings.GridFontItalic[static_cast<std::size_t>(n)] != 0));
  }
  SaveColours(ini, settings.StatusColours, "Status_Type");
  SaveColours(ini, settings.SelectColours, "Select_Type");
  return ini.Save(error);
}

// Swaps the red and blue bytes and makes the colour opaque: 0x00112233 becomes 0xFF332211. The top
// byte of the input is ignored.
std::uint32_t GridColourToRgb(std::int32_t colour) {
  // Made unsigned first, so that the shifts work on plain bits even for a negative colour number.
  const auto bgr = static_cast<std::uint32_t>(colour);
  const std::uint32_t red = bgr & 0xFFu;
  const std::uint32_t green = (bgr >> 8) & 0xFFu;
  const std::uint32_t blue = (bgr >> 16) & 0xFFu;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace rundown
