#pragma once

// The far end of a pseudo-terminal pair, played by a test: it records every byte the code under
// test writes to its serial port and can answer. Plain POSIX and a socket notifier, so it needs
// nothing beyond Qt Core and behaves like a device on a real line: bytes arrive in whatever
// chunks the terminal layer delivers.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>

namespace testing_peers {

class SerialDevicePeer : public QObject {
  Q_OBJECT
 public:
  // Gets every chunk as it arrives; returns bytes to send back (empty for none).
  using Responder = std::function<QByteArray(const QByteArray& chunk)>;

  // Opens `path` (one end of a PtyPair) in raw mode.
  explicit SerialDevicePeer(const QString& path);
  ~SerialDevicePeer() override;

  bool ok() const { return fd_ >= 0; }
  const QByteArray& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  // Runs the event loop until at least `count` bytes have arrived in all.
  bool WaitForBytes(qsizetype count, int timeout_ms = 5000);

  void Send(const QByteArray& bytes);
  // Writes as much of `bytes` as the line takes, running this thread's event loop whenever the
  // line is full, so that code under test on the same thread reads its end meanwhile; stops
  // once the line has taken nothing for `stall_ms`. Returns how many bytes went.
  qsizetype SendServing(const QByteArray& bytes, int stall_ms = 1000);
  void SetResponder(Responder responder) { responder_ = std::move(responder); }

 protected:
  // Called for every chunk after it is recorded; the default runs the responder.
  virtual void OnChunk(const QByteArray& chunk);

 private:
  void OnReadable();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  QByteArray received_;
  Responder responder_;
};

}  // namespace testing_peers
