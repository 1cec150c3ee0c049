#include "console/windows/ui/knob_and_box_settings_dialogs.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "console/foundation/settings_store.h"

namespace windows {
namespace {

constexpr int kPictureWidth = 420;
constexpr int kPictureHeight = 300;
constexpr int kKeyWidth = 46;
constexpr int kKeyHeight = 24;

// The knob as drawn under its keys: a panel with the jog wheel in the middle.
QPixmap KnobPanelPicture() {
  QPixmap picture(kPictureWidth, kPictureHeight);
  picture.fill(QColor(60, 62, 70));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 24), 3));
  p.setBrush(QColor(110, 112, 120));
  p.drawEllipse(QPointF(kPictureWidth / 2.0, 180), 68, 68);
  p.setBrush(QColor(40, 40, 46));
  p.drawEllipse(QPointF(kPictureWidth / 2.0 + 36, 160), 10, 10);
  return picture;
}

// Keys 0..9 in two rows along the top, 10..19 in two columns beside the wheel.
QPoint KeyPosition(int key) {
  if (key < 10) {
    return {20 + (key % 5) * 80, 12 + (key / 5) * 34};
  }
  const int k = key - 10;
  const int x = k < 5 ? 24 : kPictureWidth - 24 - kKeyWidth;
  return {x, 100 + (k % 5) * 38};
}

QPixmap LogoPicture() {
  QPixmap logo(96, 28);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setPen(QColor(30, 60, 140));
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(16);
  p.setFont(font);
  p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Ostrel"));
  return logo;
}

}  // namespace

// --- Knob keys ---

KnobKeySettingsDialog::KnobKeySettingsDialog(DeviceSettingsDeps deps, QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetJLC"),
                           QStringLiteral("Search Knob Settings"), parent) {
  working_ = KnobKeySettingsFromStore(this->deps().settings);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("SSTab1"));
  BuildPage(tabs, KnobKeyClass::kServer, QStringLiteral("Zyrk Keys"), "cmdZyrkKey", "lblZyrkDISP",
            "menuZyrk");
  BuildPage(tabs, KnobKeyClass::kVtr, QStringLiteral("VTR Keys"), "cmdVTRKey", "lblVTRDISP",
            "menuVTR");
  BuildPage(tabs, KnobKeyClass::kRouter, QStringLiteral("Router Keys"), "cmdRTRKey", "lblRTRDISP",
            "menuRTR");
  SetContent(tabs);
}

void KnobKeySettingsDialog::BuildPage(QTabWidget* tabs, KnobKeyClass c, const QString& caption,
                                      const char* key_name, const char* display_name,
                                      const char* menu_name) {
  Page& page = page_[Index(c)];
  page.names = KnobKeyNames(c, deps().settings);
  auto* widget = new QWidget(tabs);
  page.picture = new QLabel(widget);
  page.picture->setObjectName(QStringLiteral("Image1"));
  page.picture->setPixmap(KnobPanelPicture());
  page.picture->setFixedSize(kPictureWidth, kPictureHeight);
  page.picture->setMouseTracking(true);
  page.picture->installEventFilter(this);
  for (int key = 0; key < kKnobDialogKeyCount; ++key) {
    auto* button = new QPushButton(QString::number(key + 1), page.picture);
    button->setObjectName(ControlName(key_name, key));
    button->setAutoDefault(false);
    button->setGeometry(QRect(KeyPosition(key), QSize(kKeyWidth, kKeyHeight)));
    button->setProperty("knobKey", key);
    button->installEventFilter(this);
    page.keys[size_t(key)] = button;
    connect(button, &QPushButton::clicked, this, [this, c, key] {
      pressed_key_ = key;
      page_[Index(c)].menu->popup(QCursor::pos());
    });
  }
  page.display = new QLabel(widget);
  page.display->setObjectName(QLatin1String(display_name));
  page.display->setAlignment(Qt::AlignCenter);
  page.display->setMinimumWidth(220);
  page.display->setFrameShape(QFrame::Panel);
  page.display->setFrameShadow(QFrame::Sunken);
  auto* logo = new QLabel(widget);
  logo->setObjectName(QStringLiteral("imgLogo"));
  logo->setPixmap(LogoPicture());

  page.menu = new QMenu(this);
  page.menu->setObjectName(QLatin1String(menu_name));
  for (int code = 0; code < page.names.size(); ++code) {
    QAction* item = page.menu->addAction(page.names[code]);
    connect(item, &QAction::triggered, this, [this, c, code] {
      if (pressed_key_ < 0) return;
      working_.SetCode(c, pressed_key_, code);
      ShowKeyName(c, pressed_key_);
    });
  }

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(page.display);
  bottom->addStretch();
  bottom->addWidget(logo);
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(page.picture, 0, Qt::AlignHCenter);
  layout->addLayout(bottom);
  tabs->addTab(widget, caption);
}

QPushButton* KnobKeySettingsDialog::KeyButton(KnobKeyClass c, int key) const {
  if (key < 0 || key >= kKnobDialogKeyCount) return nullptr;
  return page_[Index(c)].keys[size_t(key)];
}

void KnobKeySettingsDialog::ShowKeyName(KnobKeyClass c, int key) {
  Page& page = page_[Index(c)];
  page.display->setText(KnobKeyName(page.names, working_.Code(c, key)));
}

bool KnobKeySettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Enter || type == QEvent::MouseMove) {
    for (KnobKeyClass c : {KnobKeyClass::kServer, KnobKeyClass::kVtr, KnobKeyClass::kRouter}) {
      Page& page = page_[Index(c)];
      if (watched == page.picture) {
        // Over the knob itself: no key, so none of the three displays names one.
        for (Page& p : page_) p.display->clear();
        break;
      }
      const QVariant key = watched->property("knobKey");
      if (key.isValid() && watched->parent() == page.picture) {
        ShowKeyName(c, key.toInt());
        break;
      }
    }
  }
  return DeviceSettingsDialog::eventFilter(watched, event);
}

void KnobKeySettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  StoreKnobKeySettings(working_, settings);
}

// --- User-field titles ---

UserFieldTitlesDialog::UserFieldTitlesDialog(DeviceSettingsDeps deps, QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetZumar"),
                           QStringLiteral("ZUMAR Settings"), parent) {
  const UserFieldTitlesForm form = UserFieldTitlesFromStore(this->deps().settings);
  auto* frame = new QGroupBox(QStringLiteral("User Field Titles"), this);
  auto* rows = new QFormLayout(frame);
  for (int n = 1; n <= foundation::kUserFieldCount; ++n) {
    lblUF[size_t(n)] = new QLabel(UserFieldCaption(n), frame);
    lblUF[size_t(n)]->setObjectName(ControlName("lblUF", n));
    txtUF[size_t(n)] = TextBox(frame, ControlName("txtUF", n), 32767);
    txtUF[size_t(n)]->setMinimumWidth(220);
    ShowText(txtUF[size_t(n)], form.titles[size_t(n)]);
    rows->addRow(lblUF[size_t(n)], txtUF[size_t(n)]);
  }
  SetContent(frame, QStringLiteral("Save"));
}

void UserFieldTitlesDialog::StoreForm(foundation::SettingsStore& settings) {
  UserFieldTitlesForm form;
  for (int n = 1; n <= foundation::kUserFieldCount; ++n)
    form.titles[size_t(n)] = txtUF[size_t(n)]->text();
  StoreUserFieldTitles(form, settings);
}

// --- The Modbus GPI box ---

ModbusSettingsDialog::ModbusSettingsDialog(DeviceSettingsDeps deps, devices::GpiDevices& gpi,
                                           station::AreaRegistry& registry, QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetVedEvuvo"),
                           QStringLiteral("GPI Settings (VedEvuvo)"), parent),
      gpi_(gpi),
      registry_(registry) {
  const ModbusSettingsForm form = ModbusSettingsFromStore(this->deps().settings);
  auto* frame = new QGroupBox(QStringLiteral("VedEvuvo SeaDac DIO-32 Tally Control"), this);
  cmbCom = ListBox(frame, QStringLiteral("cmbCom"), ModbusPortEntries());
  cmbModBus = ListBox(frame, QStringLiteral("cmbModBus"), ModbusAddressEntries());
  auto* rows = new QFormLayout(frame);
  rows->addRow(QStringLiteral("Communication Port"), cmbCom);
  rows->addRow(QStringLiteral("ModBus Address"), cmbModBus);
  cmbCom->setCurrentIndex(form.port_position);
  cmbModBus->setCurrentIndex(form.address_position);
  SetContent(frame);
}

ModbusSettingsForm ModbusSettingsDialog::ReadForm() const {
  return {cmbCom->currentIndex(), cmbModBus->currentIndex()};
}

void ModbusSettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  StoreModbusSettings(ReadForm(), settings);
}

std::optional<QString> ModbusSettingsDialog::Commit() {
  const foundation::VedEvuvoSettings chosen = ChosenModbusSettings(ReadForm(), deps().settings);
  return ApplyModbusPort(chosen, deps().settings, gpi_, registry_);
}

}  // namespace windows
