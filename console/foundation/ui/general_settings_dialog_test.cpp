#include "console/foundation/ui/general_settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "console/foundation/privilege.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/ui/timecode_edit.h"
#include "platform/clock.h"
#include "testing/pty_pair.h"

namespace foundation {
namespace {

using station::BoxAnswer;

// Message boxes that wait for the test's answer.
class FakeDialogs : public station::OperatorDialogs {
 public:
  // Returns at once without calling back, so code after ShowMessage runs before any answer. Every
  // message is recorded, but only the latest continuation is kept.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(BoxAnswer)> continuation) override {
    shown.push_back(desc);
    pending = std::move(continuation);
  }
  // Answers the box on screen; false when none waits.
  bool Answer(BoxAnswer answer = BoxAnswer::kOk) {
    if (!pending) return false;
    // The continuation is taken out before it runs because it may open the next box, as a Yes to
    // the Unicode question does. Clearing pending after the call would throw that new continuation
    // away.
    auto continuation = std::move(pending);
    // A moved-from std::function has no specified content, so it is emptied explicitly for the
    // check above to hold next time.
    pending = {};
    continuation(answer);
    return true;
  }
  QString LastText() const { return shown.empty() ? QString() : shown.back().text; }
  std::vector<station::MessageSpec> shown;
  std::function<void(BoxAnswer)> pending;
};

// Collects the warning texts and ignores the second argument, so tests compare the texts alone.
class RecordingMessages : public OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString&) override { shown << text; }
  QStringList shown;
};

// An unreadable file gives an empty array, the same as an empty file. Comparing two results
// therefore proves something only when the file is known to exist.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owns everything the dialog refers to. The dependencies hold references and callbacks into this
// object, so a dialog must be gone before the test ends.
class GeneralSettingsTest : public ::testing::Test {
 protected:
  // Loading a file that does not exist gives the starting settings, which are then saved so that
  // each test has a real file to compare with. User 1, the administrator, is logged in; user 2 is
  // an operator for the refusal test.
  void SetUp() override {
    path_ = dir_.filePath("Cadmere.INI");
    LoadSettings(settings_, dir_.filePath("none.INI"));
    ASSERT_TRUE(SaveSettings(settings_, path_));
    users_.slot[1] = {"Admin", QString(), kPrivilegeAdministrator};
    users_.slot[2] = {"Op", QString(), kPrivilegeOperator};
    users_.logged_in_user = 1;
  }

  // The store is passed by reference, so changes to settings_ reach an open dialog's store at
  // once. The path is copied, so a test that changes path_ has to do it before Open.
  GeneralSettingsDeps Deps() {
    GeneralSettingsDeps deps{.settings = settings_,
                             .settings_file_path = path_,
                             .knob_port = knob_port_,
                             .dialogs = dialogs_,
                             .timecode_entry_text = timecode_text_,
                             .clock = clock_};
    deps.long_id_mode = [this] { return long_id_mode_; };
    deps.set_knob_menu_enabled = [this](bool on) { knob_menu_ = on; };
    deps.apply_id_label_font = [this](const QFont& f) { id_font_ = f; };
    deps.apply_catalogue_font = [this](const QFont& f) { catalogue_font_ = f; };
    deps.log = [this](const QString& line) { log_ << line; };
    deps.choose_font = [this](QWidget*, const QFont&) { return next_font_; };
    deps.choose_color = [this](QWidget*, const QColor&) { return next_color_; };
    return deps;
  }
  QPointer<GeneralSettingsDialog> Open() {
    QPointer<GeneralSettingsDialog> dialog = GeneralSettingsDialog::Open(users_, messages_, Deps());
    EXPECT_FALSE(dialog.isNull());
    return dialog;
  }
  // Reports a missing widget under its name and returns null, so a renamed control shows up as a
  // named failure.
  template <typename T>
  T* Find(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // click() emits clicked like a real press, which setChecked would not do; the paired boxes and
  // the buttons react only to that signal. A widget of another type is left alone.
  void Click(QWidget* dialog, const char* name) {
    QWidget* w = Find<QWidget>(dialog, name);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->click();
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      button->click();
    }
  }
  // Deletion happens in the event loop, so this keeps processing events for up to 2000 ms until
  // the guarded pointer turns null.
  static bool Gone(const QPointer<GeneralSettingsDialog>& dialog) {
    return QTest::qWaitFor([&] { return dialog.isNull(); }, 2000);
  }
  // Reads the file into a fresh store, which shows what was really written instead of what memory
  // holds.
  SettingsStore Reloaded() const {
    SettingsStore s;
    LoadSettings(s, path_);
    return s;
  }

  QTemporaryDir dir_;
  QString path_;
  SettingsStore settings_;
  UserTable users_;
  RecordingMessages messages_;
  platform::ManualClock clock_;
  // Built from clock_, which therefore has to be declared before it.
  station::KnobPort knob_port_{clock_};
  FakeDialogs dialogs_;
  QString timecode_text_;
  bool long_id_mode_ = false;
  bool knob_menu_ = false;
  QFont id_font_;
  QFont catalogue_font_;
  QStringList log_;
  // Left empty, this and next_color_ act as the operator cancelling the choice.
  std::optional<QFont> next_font_;
  std::optional<QColor> next_color_;
};

TEST_F(GeneralSettingsTest, OpensOnlyPastThePrivilegeGate) {
  // The operator gets no dialog and exactly one warning. The same call then succeeds for the
  // administrator.
  users_.logged_in_user = 2;
  EXPECT_EQ(GeneralSettingsDialog::Open(users_, messages_, Deps()), nullptr);
  EXPECT_EQ(messages_.shown, QStringList{kNoPrivilegeText});
  users_.logged_in_user = 1;
  QPointer<GeneralSettingsDialog> dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("General Settings"));
  // This dialog was never closed, so it has to be deleted here.
  delete dialog;
}

TEST_F(GeneralSettingsTest, ListsAndPairsShowTheStoreAndApplyWritesTheFile) {
  // The values are chosen so that position and meaning differ where they can: 5 hours is shown as
  // the fifth entry and UDP ID 3 as the third, whereas record index 7 is a position already.
  settings_.ZyrkMaxRecordHours = 5;
  settings_.ArkivoRecordsIndex = 7;
  settings_.BankRecall = 0;
  settings_.ZyrkUdpAddress = QStringLiteral("3");
  settings_.IsPal = true;
  settings_.GuiQuad = true;
  QPointer<GeneralSettingsDialog> dialog = Open();
  auto* max = Find<QComboBox>(dialog, "cmbZyrkMAX");
  auto* records = Find<QComboBox>(dialog, "cmbMaxRec");
  auto* bank = Find<QComboBox>(dialog, "cmbBank");
  auto* udp = Find<QComboBox>(dialog, "cmbUDP");
  EXPECT_EQ(max->currentText(), QStringLiteral("05:00:00;00"));
  EXPECT_EQ(records->currentText(), QStringLiteral("80,000"));
  EXPECT_EQ(bank->currentText(), QStringLiteral("Disabled"));
  EXPECT_EQ(udp->currentText(), QStringLiteral("UDP 3"));
  EXPECT_TRUE(Find<QCheckBox>(dialog, "chkPAL")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "chkNTSC")->isChecked());

  Click(dialog, "chkPAL");  // clears PAL and checks NTSC
  EXPECT_TRUE(Find<QCheckBox>(dialog, "chkNTSC")->isChecked());
  Click(dialog, "chkSSChan(1)");
  EXPECT_TRUE(Find<QCheckBox>(dialog, "chkSSChan(2)")->isChecked());
  // Positions count from 0, so 23 is expected back as 24 hours and 8 as UDP ID "9". The record
  // index 15 and the bank recall 10 are stored unchanged.
  max->setCurrentIndex(23);
  records->setCurrentIndex(15);
  bank->setCurrentIndex(10);
  udp->setCurrentIndex(8);
  auto* duration = Find<TimecodeEdit>(dialog, "txtDur(1)");
  // A double click resets the field to zero, which also gives the save below a known duration to
  // check.
  QTest::mouseDClick(duration, Qt::LeftButton);
  EXPECT_EQ(duration->text(), QStringLiteral("00:00:00;00"));

  Click(dialog, "cmdOK");
  // With Unicode unchanged and no port failure there is nothing to ask, so the dialog stores and
  // closes without a message.
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(Gone(dialog));
  const SettingsStore saved = Reloaded();
  EXPECT_FALSE(saved.IsPal);
  EXPECT_FALSE(saved.GuiQuad);
  EXPECT_EQ(saved.ZyrkMaxRecordHours, 24);
  EXPECT_EQ(saved.ArkivoRecordsIndex, 15);
  EXPECT_EQ(saved.BankRecall, 10);
  EXPECT_EQ(saved.ZyrkUdpAddress, QStringLiteral("9"));
  EXPECT_EQ(saved.DefaultDurations[1], QStringLiteral("00:00:00;00"));
  EXPECT_FALSE(knob_menu_);  // the DNF panel: no knob button settings
}

TEST_F(GeneralSettingsTest, UnicodeSwitchesAskAndRefuseAsTheServerAllows) {
  const QByteArray file_before = ReadAll(path_);
  struct Case {
    const char* what;
    bool unicode_before;
    bool long_ids;
    std::vector<BoxAnswer> answers;
    QStringList messages;
    bool stored;  // the new mode reached memory and the file, and the dialog closed
  };
  // One case for each way through the Unicode checks. Only the accepted change needs two answers,
  // because the second box opens from the first one's continuation.
  const Case cases[] = {
      {"switch off", true, false, {BoxAnswer::kOk}, {kUnicodeDisabledText}, true},
      {"no long IDs", false, false, {BoxAnswer::kOk}, {kUnicodeNotConfiguredText}, false},
      {"answered no", false, true, {BoxAnswer::kNo}, {kUnicodeQuestionText}, false},
      {"answered yes",
       false,
       true,
       {BoxAnswer::kYes, BoxAnswer::kOk},
       {kUnicodeQuestionText, kUnicodeEnabledText},
       true},
  };
  for (const Case& c : cases) {
    // The mode is saved as well, so that memory and file agree before the dialog opens and the
    // later comparison shows only the dialog's work.
    settings_.UnicodeMode = c.unicode_before;
    ASSERT_TRUE(SaveSettings(settings_, path_));
    const QByteArray before = ReadAll(path_);
    long_id_mode_ = c.long_ids;
    dialogs_.shown.clear();
    QPointer<GeneralSettingsDialog> dialog = Open();
    Click(dialog, c.unicode_before ? "chkUnicodeOff" : "chkUnicodeOn");
    Click(dialog, "cmdOK");
    // Each answer must find a waiting box; a missing message fails here under the name of its
    // case.
    for (BoxAnswer answer : c.answers) EXPECT_TRUE(dialogs_.Answer(answer)) << c.what;
    QStringList shown;
    for (const auto& desc : dialogs_.shown) {
      shown << desc.text;
      EXPECT_EQ(desc.title, QStringLiteral("Warning!"));
      EXPECT_EQ(desc.icon, station::BoxIcon::kCritical);
    }
    EXPECT_EQ(shown, c.messages) << c.what;
    EXPECT_EQ(settings_.UnicodeMode, c.stored ? !c.unicode_before : c.unicode_before) << c.what;
    if (c.stored) {
      EXPECT_TRUE(Gone(dialog)) << c.what;
      EXPECT_EQ(Reloaded().UnicodeMode, !c.unicode_before) << c.what;
    } else {
      // In the refused cases the file stays byte for byte the same and the dialog remains open,
      // with the pair set back to off.
      EXPECT_EQ(ReadAll(path_), before) << c.what;
      ASSERT_FALSE(dialog.isNull()) << c.what;
      EXPECT_TRUE(Find<QCheckBox>(dialog, "chkUnicodeOff")->isChecked()) << c.what;
      EXPECT_FALSE(Find<QCheckBox>(dialog, "chkUnicodeOn")->isChecked()) << c.what;
      delete dialog;
    }
  }
  EXPECT_FALSE(file_before.isEmpty());
}

TEST_F(GeneralSettingsTest, TheKnobPortReopensWithOneParserOrFailsWithTheKnobOff) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // Devices are indexed by port number while the list counts from 0, so position 1 selects port 2
  // and position 2 selects port 3. Port 3 points to a device that does not exist.
  settings_.SerialPortDevices[2] = pty.end_a();
  settings_.SerialPortDevices[3] = dir_.filePath("no-such-tty");

  // The JLCooper knob on port 2.
  QPointer<GeneralSettingsDialog> dialog = Open();
  Click(dialog, "chkSEARCH");
  Find<QComboBox>(dialog, "cmbSEARCH")->setCurrentIndex(1);
  Find<QComboBox>(dialog, "cmbType")->setCurrentIndex(1);
  Click(dialog, "cmdOK");
  ASSERT_TRUE(Gone(dialog)) << dialogs_.LastText().toStdString();
  EXPECT_TRUE(knob_port_.IsOpen());
  // Parity tells the two knob types apart: none for type 1, odd for type 0 further down.
  EXPECT_EQ(knob_port_.port().parity(), QSerialPort::NoParity);
  EXPECT_TRUE(knob_port_.jlc_poll_timer().isActive());
  EXPECT_FALSE(knob_port_.dnf_poll_timer().isActive());
  EXPECT_TRUE(knob_menu_);
  EXPECT_TRUE(Reloaded().SearchKnobEnabled);

  // The panel instead: the knob's poll stops, so one parser reads the port.
  dialog = Open();
  // Only the type changes; the enabled knob and port 2 come from the settings stored by the first
  // round.
  Find<QComboBox>(dialog, "cmbType")->setCurrentIndex(0);
  Click(dialog, "cmdOK");
  ASSERT_TRUE(Gone(dialog));
  EXPECT_EQ(knob_port_.port().parity(), QSerialPort::OddParity);
  EXPECT_FALSE(knob_port_.jlc_poll_timer().isActive());
  EXPECT_TRUE(knob_port_.dnf_poll_timer().isActive());
  EXPECT_FALSE(knob_menu_);

  // A port that cannot be opened: the knob goes off, nothing is written, the dialog stays.
  const QByteArray before = ReadAll(path_);
  dialog = Open();
  Find<QComboBox>(dialog, "cmbSEARCH")->setCurrentIndex(2);
  Click(dialog, "cmdOK");
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialogs_.LastText().endsWith(
      QStringLiteral(" (Search knob com Port  3).  Search knob will be disabled.")))
      << dialogs_.LastText().toStdString();
  EXPECT_FALSE(Find<QCheckBox>(dialog, "chkSEARCH")->isChecked());
  EXPECT_FALSE(settings_.SearchKnobEnabled);
  EXPECT_FALSE(knob_port_.IsOpen());
  EXPECT_FALSE(knob_port_.jlc_poll_timer().isActive());
  EXPECT_FALSE(knob_port_.dnf_poll_timer().isActive());
  // The failed port returns before the save, so the file still describes the working knob although
  // memory already has it switched off.
  EXPECT_EQ(ReadAll(path_), before);
  dialogs_.Answer();
  Click(dialog, "cmdOK");  // the second try stores the knob as off
  EXPECT_TRUE(Gone(dialog));
  EXPECT_FALSE(Reloaded().SearchKnobEnabled);
  // The chosen port is kept although the knob is off: list position 2 is stored as port 3.
  EXPECT_EQ(Reloaded().SearchKnobComPort, 3);
}

TEST_F(GeneralSettingsTest, AFailedSaveIsShownAndTheDialogKeepsWhatWasEntered) {
  QFile blocker(dir_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The directory part of the path is an ordinary file, so writing must fail whatever rights the
  // test runs with. The path changes before Open because the dialog takes a copy.
  path_ = dir_.filePath("blocker/Cadmere.INI");  // a folder that is a file
  QPointer<GeneralSettingsDialog> dialog = Open();
  Click(dialog, "chkDosID");
  // Read after the click, so the test does not depend on the default state of the box.
  const bool entered = Find<QCheckBox>(dialog, "chkDosID")->isChecked();
  Click(dialog, "cmdOK");
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialogs_.LastText().startsWith(kSettingsNotSavedText));
  EXPECT_GT(dialogs_.LastText().size(), kSettingsNotSavedText.size());  // with the reason
  EXPECT_EQ(Find<QCheckBox>(dialog, "chkDosID")->isChecked(), entered);
  delete dialog;
}

TEST_F(GeneralSettingsTest, ValuesTooLongToReadBackAreRefusedNamingTheField) {
  const QByteArray before = ReadAll(path_);
  QPointer<GeneralSettingsDialog> dialog = Open();
  // A family name of 300 characters enters through the font chooser and is rejected by the length
  // check on Apply.
  next_font_ = QFont(QString(300, u'F'));
  Click(dialog, "cmdFONT(1)");
  Click(dialog, "cmdOK");
  EXPECT_TRUE(dialogs_.LastText().contains(QStringLiteral("General_Settings / Font_Name_1")));
  // The long name never reaches the real store, because the check works on a copy of it.
  EXPECT_NE(settings_.FontNames[1], QString(300, u'F'));
  EXPECT_EQ(ReadAll(path_), before);
  ASSERT_FALSE(dialog.isNull());
  delete dialog;

  // Switching Unicode on turns a channel label into a byte list too long to read back.
  settings_.ServerChannelSettings[3].Label = QString(60, u'A');
  settings_.UnicodeMode = false;
  long_id_mode_ = true;
  // Removes the message of the first half, so the count below covers only this attempt.
  dialogs_.shown.clear();
  dialog = Open();
  Click(dialog, "chkUnicodeOn");
  Click(dialog, "cmdOK");
  ASSERT_EQ(dialogs_.shown.size(), 1u);  // refused before the question
  EXPECT_TRUE(dialogs_.LastText().contains(QStringLiteral("Zyrk 3 / Zyrk_Label")));
  EXPECT_FALSE(settings_.UnicodeMode);
  delete dialog;
}

TEST_F(GeneralSettingsTest, ChosenFontsAndColoursAreStoredAndReachTheWindows) {
  QPointer<GeneralSettingsDialog> dialog = Open();
  QFont first(QStringLiteral("Arial"));
  // The stored sizes are whole numbers: 8.25 is expected back as 8, and 10.5 further down as 10.
  first.setPointSizeF(8.25);
  first.setBold(true);
  next_font_ = first;
  Click(dialog, "cmdFONT(1)");
  EXPECT_EQ(Find<QLabel>(dialog, "lblFONT(1)")->text(), QStringLiteral("Arial"));
  QFont second(QStringLiteral("Courier"));
  second.setPointSizeF(10.5);
  next_font_ = second;
  Click(dialog, "cmdFONT(2)");
  next_font_.reset();  // cancelled: nothing changes
  Click(dialog, "cmdFONT(3)");
  // Expected in the store as 1 + 2 * 256 + 3 * 65536 = 197121, with red in the low byte.
  next_color_ = QColor(1, 2, 3);
  Click(dialog, "cmdSBCOLOR(2)");
  next_color_.reset();
  Click(dialog, "cmdOTCOLOR(5)");
  // Taken before Apply, so the comparison shows that a cancelled choice leaves the stored value as
  // it was.
  const QString font3_before = settings_.FontNames[3];
  const double other5_before = settings_.OtherColors[5];
  Click(dialog, "cmdOK");
  ASSERT_TRUE(Gone(dialog));
  EXPECT_EQ(settings_.FontNames[1], QStringLiteral("Arial"));
  EXPECT_EQ(settings_.FontSizes[1], 8);
  EXPECT_TRUE(settings_.FontBold[1]);
  EXPECT_EQ(settings_.FontSizes[2], 10);
  EXPECT_EQ(settings_.FontNames[3], font3_before);
  EXPECT_EQ(settings_.DodeZizuColors[2], 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(settings_.OtherColors[5], other5_before);
  // Fonts 1 and 2 reach different callbacks, so two different families reveal a mix-up.
  EXPECT_EQ(id_font_.family(), QStringLiteral("Arial"));
  EXPECT_EQ(catalogue_font_.family(), QStringLiteral("Courier"));
}

TEST_F(GeneralSettingsTest, AnotherWindowBecomingActiveClosesItWithoutStoring) {
  // A copy of the whole store, so a change to any compared setting would show, not just one to the
  // box clicked below.
  const SettingsStore before = settings_;
  QPointer<GeneralSettingsDialog> dialog = Open();
  // The dialog has to be active first, since it reacts only to losing that state.
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
  Click(dialog, "chkDosOther");
  // A plain widget is none of the message, colour or font boxes that the dialog tolerates, so it
  // counts as another window.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(Gone(dialog));
  EXPECT_EQ(settings_, before);
}

}  // namespace
}  // namespace foundation
