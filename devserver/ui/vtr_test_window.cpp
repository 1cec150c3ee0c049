/*
 * Shows a row per VTR unit with its time and two buttons, Play and Stop, that queue commands in
 * the engine. A timer owned by the window calls Refresh, which reads each unit's cached time from
 * the engine and updates the label. The engine is held by reference and must outlive the window.
 */
#include "devserver/ui/vtr_test_window.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "console/foundation/bcd_time.h"
#include "devserver/device_engine.h"
#include "devserver/device_server_texts.h"

namespace devserver {
namespace {

constexpr int kRefreshMs = 100;
// The length is given explicitly because the stop command contains a zero byte, which would end a
// plain C string after one byte.
const QByteArray kPlayCommand("\x20\x01\x21", 3);
const QByteArray kStopCommand("\x20\x00\x20", 3);

}  // namespace

QString VtrTimeCacheText(const QByteArray& time_cache) {
  // Uses the four bytes at offsets 2 to 5. A shorter cache yields fewer bytes or none instead of
  // reading past its end.
  return foundation::BcdToTimecode(time_cache.mid(2, 4));
}

VtrTestWindow::VtrTestWindow(DeviceEngine& engine, QWidget* parent)
    : ToolWindow(parent), engine_(engine) {
  setObjectName(QStringLiteral("frmVTRSTAT"));
  setWindowTitle(DeviceServerText(129));
  setStyleSheet(QStringLiteral("VtrTestWindow { background: #404040; }"));
  auto* layout = new QVBoxLayout(this);
  auto* rows = new QGridLayout;
  // Units count from 1 and grid rows from 0, hence i - 1 for the rows and i for the arrays.
  for (int i = 1; i <= kMaxUnit; ++i) {
    auto* unit = new QLabel(QString::number(i), this);
    unit->setFrameStyle(QFrame::Box);
    unit->setAlignment(Qt::AlignCenter);
    unit->setStyleSheet(QStringLiteral("color: white;"));
    auto* tc = new QLabel(this);
    tc->setObjectName(QStringLiteral("lblTC%1").arg(i));
    tc->setFrameStyle(QFrame::Box);
    tc->setAlignment(Qt::AlignCenter);
    tc->setMinimumWidth(110);
    tc->setStyleSheet(QStringLiteral("background: black; color: cyan; font-weight: bold;"));
    auto* play = new QPushButton(DeviceServerText(130), this);
    auto* stop = new QPushButton(DeviceServerText(131), this);
    // The unit number is captured by value, since the loop variable is gone when the button is
    // clicked.
    connect(play, &QPushButton::clicked, this,
            [this, i] { engine_.QueueVtrCommand(i, kPlayCommand); });
    connect(stop, &QPushButton::clicked, this,
            [this, i] { engine_.QueueVtrCommand(i, kStopCommand); });
    rows->addWidget(unit, i - 1, 0);
    rows->addWidget(tc, i - 1, 1);
    rows->addWidget(play, i - 1, 2);
    rows->addWidget(stop, i - 1, 3);
    tc_[static_cast<std::size_t>(i)] = tc;
    play_[static_cast<std::size_t>(i)] = play;
    stop_[static_cast<std::size_t>(i)] = stop;
  }
  layout->addLayout(rows);
  cmd_ok_ = new QPushButton(DeviceServerText(159), this);
  layout->addWidget(cmd_ok_, 0, Qt::AlignHCenter);
  connect(cmd_ok_, &QPushButton::clicked, this, &QWidget::close);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &VtrTestWindow::Refresh);
  timer_.start();
  // Fills the labels at once instead of leaving them blank for the first 100 ms. The loop above
  // must have stored them in tc_ before this call.
  Refresh();
}

void VtrTestWindow::Refresh() {
  for (int i = 1; i <= kMaxUnit; ++i) {
    const QString text = VtrTimeCacheText(engine_.Vtr(i).VtrTimeCache);
    QLabel* label = tc_[static_cast<std::size_t>(i)];
    // A label is touched only when its text differs, so a unit whose time stands still costs one
    // comparison per tick.
    if (label->text() != text) label->setText(text);
  }
}

}  // namespace devserver
