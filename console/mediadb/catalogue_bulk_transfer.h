#pragma once

// The bulk transfer of the catalogue: the server, asked on its channel, connects to the
// console's transfer port and sends its whole catalogue as one stream, which the console keeps
// as "\Arkivo.bin" and loads in two passes when the server closes the connection.
//
// The listener takes a connection only while a transfer it asked for is outstanding, only from
// the server it asked, up to a size cap and within time-outs; anything else is refused at once
// and logged. The stream goes to a temporary file that replaces the old one only once the
// server has closed the connection normally.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

#include "console/foundation/loop_timer.h"
#include "console/mediadb/catalogue_transfer_file.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace mediadb {

class CatalogueCategories;
class CatalogueStore;

inline constexpr quint16 kCatalogueTransferPort = 3061;

// True when the server's version text ("major.minor.build") allows the transfer.
bool ParseTransferAnswer(const QString& version);
// The 19-byte transfer request naming the console's IPv4 address and port; empty when the
// address does not have four parts.
QByteArray BuildCatalogueTransferRequest(const QString& address, quint16 port);

// What the load tells the start-up window. Touched only while that window is open, so a late
// transfer never reopens it or restarts its close timer.
struct CatalogueLoadHooks {
  std::function<bool()> startup_window_open;
  std::function<void()> restart_startup_close_timer;
  // Every 1001 records: the count label's new value (1000, 2000, ...).
  std::function<void(int count_label)> progress;
  // After the walk: the progress bar goes to its maximum.
  std::function<void()> progress_done;
};

class CatalogueFileLoader {
 public:
  using LogFn = std::function<void(const QString&)>;
  CatalogueFileLoader(CatalogueStore& store, CatalogueCategories& categories, LogFn log = {});

  void set_long_id_mode(bool on) { long_id_mode_ = on; }
  void set_extended_id_mode(bool on) { extended_id_mode_ = on; }

  // Both passes over a stream; returns the number of records handed to the store.
  int LoadCatalogueData(QByteArrayView data, const CatalogueLoadHooks& hooks);
  // The same for a stored file; a file that cannot be read loads nothing.
  int LoadCatalogueFile(const QString& path, const CatalogueLoadHooks& hooks);

 private:
  CatalogueStore& store_;
  CatalogueCategories& categories_;
  LogFn log_;
  bool long_id_mode_ = false;
  bool extended_id_mode_ = false;
};

class CatalogueTransferReceiver : public QObject {
  Q_OBJECT
 public:
  using LogFn = std::function<void(const QString&)>;
  struct Options {
    quint16 port = kCatalogueTransferPort;
    QHostAddress listen_address = QHostAddress::AnyIPv4;
    qint64 max_bytes = qint64{1} << 30;  // a full catalogue is far smaller
    qint64 connect_timeout_ms = 60000;   // from the request to the server's connection
    qint64 idle_timeout_ms = 30000;      // between two arrivals of data
  };

  CatalogueTransferReceiver(const platform::DataRoot& data_root, const platform::Clock& clock,
                            LogFn log, Options options);
  ~CatalogueTransferReceiver() override;

  bool Listen();
  quint16 port() const { return server_.serverPort(); }
  QString file_path() const;

  // A transfer was asked of `server`: one connection from that address is taken until the
  // connect time-out passes.
  void ExpectTransfer(const QHostAddress& server);
  bool expecting() const { return expecting_; }
  bool receiving() const { return socket_ != nullptr; }

  // Ends a transfer that has waited or stalled too long. A timer calls it once a second.
  void CheckTimeouts();

  // Every arrival of data.
  std::function<void()> on_data;
  // The server closed the connection and the stream is stored at `path`.
  std::function<void(const QString& path)> on_complete;

 private:
  void OnNewConnection();
  void OnReadyRead();
  void OnDisconnected();
  void Abort(const QString& why);
  void Log(const QString& text) {
    if (log_) log_(text);
  }

  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
  LogFn log_;
  Options options_;
  QTcpServer server_;
  foundation::LoopTimer timer_;
  QPointer<QTcpSocket> socket_;
  std::unique_ptr<QSaveFile> file_;
  QHostAddress expected_server_;
  bool expecting_ = false;
  qint64 expect_since_ms_ = 0;
  qint64 last_data_ms_ = 0;
  qint64 received_ = 0;
};

}  // namespace mediadb
