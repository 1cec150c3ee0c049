/*
 * Shows the default camera's picture in a box, or a notice when there is none or it has failed.
 * OpenDefaultInput() comes first, as the formats, the start and the display output all depend on
 * the camera and session it creates. Frames then reach the screen either through a video widget or
 * as images drawn by paintEvent().
 */
#include "console/windows/ui/preview_capture_box.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace windows {

PreviewCaptureBox::PreviewCaptureBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VideoCapX1"));
  // Promises Qt that paintEvent() covers the whole box, which its opening fillRect() does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  notice_ = new QLabel(QStringLiteral("No capture device"), this);
  notice_->setObjectName(QStringLiteral("lblNoCapture"));
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setStyleSheet(QStringLiteral("color: rgb(160,160,200);"));
  // Clicks and drops belong to the panel, as on the rest of the box.
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

PreviewCaptureBox::~PreviewCaptureBox() {
  if (camera_ != nullptr) camera_->stop();
}

bool PreviewCaptureBox::ShowsDevice() const { return camera_ != nullptr && !failed_; }

bool PreviewCaptureBox::ShowsFrame() const {
  if (!ShowsDevice()) return false;
  // In direct mode frame_ is not filled, so the widget's own sink is asked.
  if (direct_) return video_ != nullptr && video_->videoSink()->videoFrame().isValid();
  return !frame_.isNull();
}

// A repeated call opens nothing new and just reports whether the camera is still usable.
bool PreviewCaptureBox::OpenDefaultInput() {
  if (camera_ != nullptr) return !failed_;
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) return false;
  session_ = new QMediaCaptureSession(this);
  camera_ = new QCamera(device, this);
  // An error raised during construction came before the signal was connected, so it is checked by
  // hand.
  if (camera_->error() != QCamera::NoError) {
    Failed();
    return false;
  }
  formats_ = device.videoFormats();
  session_->setCamera(camera_);
  connect(camera_, &QCamera::errorOccurred, this, [this] { Failed(); });
  ShowNotice();
  return true;
}

std::vector<CaptureFormat> PreviewCaptureBox::Formats() const {
  std::vector<CaptureFormat> formats;
  for (const QCameraFormat& f : formats_) {
    formats.push_back({f.resolution().width(), f.resolution().height(),
                       static_cast<double>(f.minFrameRate()),
                       static_cast<double>(f.maxFrameRate())});
  }
  return formats;
}

// `index` is a position in Formats(). The list is empty until a device is open, so an earlier call
// returns false.
bool PreviewCaptureBox::UseFormat(int index) {
  if (camera_ == nullptr || index < 0 || index >= formats_.size()) return false;
  camera_->setCameraFormat(formats_[index]);
  // Read back to learn whether the camera really took the format.
  return camera_->cameraFormat() == formats_[index];
}

bool PreviewCaptureBox::StartPicture() {
  if (camera_ == nullptr || failed_) return false;
  camera_->start();
  // Tested again because start() may report an error at once, and Failed() then sets the flag
  // during the call.
  return !failed_;
}

// Without a session only the choice is remembered; an output is attached by a call made after
// opening.
bool PreviewCaptureBox::ChooseDisplay(bool direct) {
  direct_ = direct;
  if (session_ == nullptr) return true;
  if (direct) {
    // The video widget draws each frame itself, on the graphics path the backend offers.
    if (video_ == nullptr) {
      video_ = new QVideoWidget(this);
      video_->setGeometry(rect());
      video_->setAttribute(Qt::WA_TransparentForMouseEvents);
      video_->show();
    }
    session_->setVideoOutput(video_);
  } else {
    // Each frame is copied and drawn scaled into the box by its own painting.
    if (sink_ == nullptr) {
      sink_ = new QVideoSink(this);
      connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        update();
      });
    }
    session_->setVideoSink(sink_);
  }
  ShowNotice();
  return true;
}

void PreviewCaptureBox::Failed() {
  failed_ = true;
  if (camera_ != nullptr) camera_->stop();
  // Drops the last picture, so that a dead camera does not leave a frozen frame.
  frame_ = QImage();
  ShowNotice();
  update();
}

void PreviewCaptureBox::ShowNotice() {
  const bool device = ShowsDevice();
  notice_->setVisible(!device);
  if (video_ != nullptr) video_->setVisible(device && direct_);
}

void PreviewCaptureBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  notice_->setGeometry(rect());
  // The video widget is in no layout, so it has to follow the box by hand.
  if (video_ != nullptr) video_->setGeometry(rect());
}

void PreviewCaptureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ShowsDevice() ? QColor(Qt::black) : QColor(16, 16, 48));
  if (!ShowsDevice() || direct_ || frame_.isNull()) return;
  // The frame keeps its shape, centred in the box.
  const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // A 1920 by 1080 frame in a 320 by 240 box is fitted to 320 by 180 and drawn at (0, 30), leaving
  // black bands above and below.
  p.drawImage(
      QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
      frame_);
}

}  // namespace windows
