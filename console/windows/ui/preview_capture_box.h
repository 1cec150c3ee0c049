#pragma once

// VideoCapX1: the preview panel's picture of a capture device. The system's default video input
// is opened through Qt Multimedia (on Linux a video-for-Linux device, as the media backend sees
// it) and drawn either by the video widget directly or as a scaled copy of each frame. Without a
// device, or when the device fails, the box keeps its place and says so.

#include <QImage>
#include <QList>
#include <QWidget>

#include "console/windows/preview_capture.h"

class QCamera;
class QCameraFormat;
class QLabel;
class QMediaCaptureSession;
class QVideoSink;
class QVideoWidget;

namespace windows {

class PreviewCaptureBox : public QWidget, public CaptureDevice {
 public:
  explicit PreviewCaptureBox(QWidget* parent);
  ~PreviewCaptureBox() override;

  // What the panel's set-up calls run on.
  PreviewCapture& set_up() { return set_up_; }
  // True while a device is open and has not failed: the box shows its picture, not the notice.
  bool ShowsDevice() const;
  // True once a frame of the device has reached the display chosen.
  bool ShowsFrame() const;
  bool direct_display() const { return direct_; }

  // CaptureDevice.
  bool OpenDefaultInput() override;
  std::vector<CaptureFormat> Formats() const override;
  bool UseFormat(int index) override;
  bool StartPicture() override;
  bool ChooseDisplay(bool direct) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Failed();
  void ShowNotice();

  CaptureSetUp set_up_{*this};
  QLabel* notice_ = nullptr;
  QMediaCaptureSession* session_ = nullptr;
  QCamera* camera_ = nullptr;
  QList<QCameraFormat> formats_;
  QVideoWidget* video_ = nullptr;
  QVideoSink* sink_ = nullptr;
  QImage frame_;
  bool direct_ = false;
  bool failed_ = false;
};

}  // namespace windows
