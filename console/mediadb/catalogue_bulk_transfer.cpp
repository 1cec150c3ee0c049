/*
 * Requests, receives and loads a catalogue sent as one byte stream over TCP.
 * BuildCatalogueTransferRequest encodes the address and port to connect to, and ExpectTransfer
 * opens the receiver for one connection from the named server. The receiver writes the stream to a
 * file and reports its path through on_complete once the file is committed. CatalogueFileLoader
 * reads such a file in two passes, names first and then records, and puts the accepted records
 * into the store. One timer on the receiver covers both the wait for the connection and silence
 * during the transfer.
 */
#include "console/mediadb/catalogue_bulk_transfer.h"

#include <QFile>
#include <QFileInfo>

#include "console/foundation/entry_filters.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"

namespace mediadb {
namespace {

// The leading decimal number of a text after blanks; 0 when there is none.
int NumberValue(QStringView text) {
  text = text.trimmed();
  qint64 value = 0;
  for (QChar c : text) {
    if (!c.isDigit()) break;
    // Capping at every digit keeps a long run of digits from overflowing the 64-bit value or the
    // int returned.
    value = std::min<qint64>(value * 10 + c.digitValue(), 1 << 30);
  }
  return static_cast<int>(value);
}

constexpr int kProgressStep = 1000;

}  // namespace

// Takes a dotted version and tells whether it qualifies. Major 607 needs at least 97.225, 608
// passes, 609 does not, and 610 upwards passes. Fewer than three parts fail.
bool ParseTransferAnswer(const QString& version) {
  if (version.isEmpty()) return false;
  const QStringList parts = version.split(u'.');
  if (parts.size() < 3) return false;
  int major = NumberValue(parts[0]);
  int minor = NumberValue(parts[1]);
  const QString& b = parts[2];
  int build;
  if (b.size() <= 3) {
    build = NumberValue(b);
  } else if (b.size() == 4) {
    // A third part of four or five characters loses its last two, so 607.97.22500 is read as build
    // 225 and passes, while 607.97.2249 is read as build 22 and fails.
    build = NumberValue(QStringView(b).left(2));
  } else if (b.size() == 5) {
    build = NumberValue(QStringView(b).left(3));
  } else {
    // With six or more characters everything becomes zero, which the first comparison below
    // rejects.
    major = minor = build = 0;
  }
  if (major < 607) return false;
  if (major == 607) return minor > 97 || (minor == 97 && build >= 225);
  if (major == 608) return true;
  if (major == 609) return false;
  return true;
}

// The result is 19 bytes: four fixed, four for the address, two for the port, the character 6 and
// eight zeros. The port goes high byte first, so 5000 becomes 13 88 in hex. An address without
// exactly four parts gives an empty array, which callers must check for.
QByteArray BuildCatalogueTransferRequest(const QString& address, quint16 port) {
  const QStringList parts = address.split(u'.');
  if (parts.size() != 4) return {};
  QByteArray payload("\xCF\xA0\x10\x01", 4);
  for (const QString& p : parts) payload.append(static_cast<char>(NumberValue(p) & 0xFF));
  payload.append(static_cast<char>(port / 256));
  payload.append(static_cast<char>(port % 256));
  payload.append('6');
  payload.append(QByteArray(8, '\0'));
  return payload;
}

CatalogueFileLoader::CatalogueFileLoader(CatalogueStore& store, CatalogueCategories& categories,
                                         LogFn log)
    : store_(store), categories_(categories), log_(std::move(log)) {}

int CatalogueFileLoader::LoadCatalogueData(QByteArrayView data, const CatalogueLoadHooks& hooks) {
  auto window_open = [&] { return hooks.startup_window_open && hooks.startup_window_open(); };
  TransferNameTable names;
  // This pass fills the name table completely before the first record is decoded with it.
  ScanTransferNames(data, names, {});  // the second pass logs a damaged stream once

  TransferDecodeContext context;
  context.long_id_mode = long_id_mode_;
  context.names = &names;
  context.fixed_texts = [&](const QString& agency, const QString& type) {
    if (!extended_id_mode_) categories_.AddAgencyNode(agency);
    categories_.AddDistinctClipType(type);
  };
  int loaded = 0, counter = 0, label = 0;
  // The store stays in bulk mode for the whole walk, and the flag must be cleared again before
  // returning.
  store_.set_bulk_arrival(true);
  WalkTransferStream(
      data,
      [&](const TransferRecordParts& parts) {
        const ClipInfoRecord record = DecodeTransferRecord(parts, context);
        // An empty ReplyId disqualifies a record only in long ID mode.
        const bool has_id = !long_id_mode_ || !foundation::StripNulls(record.ReplyId).isEmpty();
        if (has_id && record.Accepted == -1) {
          categories_.AddAgencyNode(record.Agency);
          categories_.AddDistinctClipType(record.ClipType);
          store_.AddOrRefreshCatalogueRecord(record);
          ++loaded;
        }
        // Rejected records count too, so progress also moves through a stretch where nothing is
        // stored.
        if (++counter > kProgressStep) {
          counter = 0;
          label += kProgressStep;
          // The window is asked for each time because it may close during the load. Restarting its
          // close timer puts the closing off while records still arrive.
          if (window_open()) {
            if (hooks.progress) hooks.progress(label);
            if (hooks.restart_startup_close_timer) hooks.restart_startup_close_timer();
          }
        }
      },
      log_);
  store_.set_bulk_arrival(false);
  if (window_open() && hooks.progress_done) hooks.progress_done();
  return loaded;
}

int CatalogueFileLoader::LoadCatalogueFile(const QString& path, const CatalogueLoadHooks& hooks) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (log_) log_(QStringLiteral("Catalogue transfer file %1 cannot be read").arg(path));
    return 0;
  }
  // An empty file cannot be mapped usefully, so it goes through the loader as empty data and
  // progress_done still runs.
  if (file.size() == 0) return LoadCatalogueData({}, hooks);
  const uchar* mapped = file.map(0, file.size());
  if (mapped) {
    // The mapping lasts only as long as the local QFile, so the view must not be kept after this
    // call.
    return LoadCatalogueData(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()),
                             hooks);
  }
  const QByteArray bytes = file.readAll();
  return LoadCatalogueData(bytes, hooks);
}

CatalogueTransferReceiver::CatalogueTransferReceiver(const platform::DataRoot& data_root,
                                                     const platform::Clock& clock, LogFn log,
                                                     Options options)
    : data_root_(data_root), clock_(clock), log_(std::move(log)), options_(options), timer_(clock) {
  connect(&server_, &QTcpServer::newConnection, this, &CatalogueTransferReceiver::OnNewConnection);
  timer_.setInterval(1000);
  connect(&timer_, &foundation::LoopTimer::timeout, this,
          &CatalogueTransferReceiver::CheckTimeouts);
}

CatalogueTransferReceiver::~CatalogueTransferReceiver() {
  // Cancelling comes first because abort() can emit disconnected, and OnDisconnected commits the
  // file. A cancelled QSaveFile leaves the previous file in place.
  if (file_) file_->cancelWriting();
  if (socket_) socket_->abort();
}

bool CatalogueTransferReceiver::Listen() {
  if (!server_.listen(options_.listen_address, options_.port)) {
    Log(QStringLiteral("Catalogue transfer port %1 cannot be opened: %2")
            .arg(options_.port)
            .arg(server_.errorString()));
    return false;
  }
  return true;
}

QString CatalogueTransferReceiver::file_path() const {
  return data_root_.Map(QStringLiteral("\\Arkivo.bin"));
}

// Admits one connection from this server. Without this call, or after the connect timeout,
// incoming connections are refused.
void CatalogueTransferReceiver::ExpectTransfer(const QHostAddress& server) {
  expected_server_ = server;
  expecting_ = true;
  expect_since_ms_ = clock_.MonotonicMs();
  timer_.start();
}

void CatalogueTransferReceiver::OnNewConnection() {
  while (QTcpSocket* incoming = server_.nextPendingConnection()) {
    const QHostAddress peer = incoming->peerAddress();
    QString refusal;
    if (socket_) {
      refusal = QStringLiteral("a transfer is already running");
    } else if (!expecting_) {
      // The order of the checks decides the logged reason: a running transfer is named before a
      // missing request or a wrong peer.
      refusal = QStringLiteral("no transfer was requested");
    } else if (!peer.isEqual(expected_server_, QHostAddress::ConvertV4MappedToIPv4)) {
      refusal = QStringLiteral("the transfer was requested of %1").arg(expected_server_.toString());
    }
    if (!refusal.isEmpty()) {
      Log(QStringLiteral("Catalogue transfer connection from %1 refused: %2")
              .arg(peer.toString(), refusal));
      incoming->abort();
      incoming->deleteLater();
      continue;
    }
    // The request is used up here, even if opening the file then fails.
    expecting_ = false;
    auto file = std::make_unique<QSaveFile>(file_path());
    data_root_.MakeFolder(QFileInfo(file_path()).absolutePath());
    if (!file->open(QIODevice::WriteOnly)) {
      Log(QStringLiteral("Catalogue transfer file %1 cannot be written").arg(file_path()));
      incoming->abort();
      incoming->deleteLater();
      continue;
    }
    file_ = std::move(file);
    socket_ = incoming;
    received_ = 0;
    last_data_ms_ = clock_.MonotonicMs();
    connect(incoming, &QTcpSocket::readyRead, this, &CatalogueTransferReceiver::OnReadyRead);
    connect(incoming, &QTcpSocket::disconnected, this, &CatalogueTransferReceiver::OnDisconnected);
    // Bytes that came in before readyRead was connected would not be announced again, so they are
    // read at once.
    OnReadyRead();
  }
}

void CatalogueTransferReceiver::OnReadyRead() {
  if (!socket_ || !file_) return;
  const QByteArray chunk = socket_->readAll();
  if (chunk.isEmpty()) return;
  received_ += chunk.size();
  // The limit is tested before writing; a stream of exactly max_bytes is still accepted.
  if (received_ > options_.max_bytes) {
    Abort(QStringLiteral("the stream passed %1 bytes").arg(options_.max_bytes));
    return;
  }
  if (file_->write(chunk) != chunk.size()) {
    Abort(QStringLiteral("the file cannot be written"));
    return;
  }
  last_data_ms_ = clock_.MonotonicMs();
  if (on_data) on_data();
}

void CatalogueTransferReceiver::OnDisconnected() {
  if (!socket_ || !file_) return;
  // The peer's disconnect marks the end of the stream, and bytes may still be buffered, so they
  // are written before the commit.
  OnReadyRead();
  if (!socket_ || !file_) return;  // aborted while reading the rest
  socket_->deleteLater();
  socket_ = nullptr;
  // QSaveFile replaces the target only here; until then the earlier catalogue file stays
  // untouched.
  const bool saved = file_->commit();
  file_.reset();
  // A new transfer may have been requested while this one ran, and its connect timeout still needs
  // the timer.
  if (!expecting_) timer_.stop();
  if (!saved) {
    Log(QStringLiteral("Catalogue transfer file %1 cannot be saved").arg(file_path()));
    return;
  }
  if (on_complete) on_complete(file_path());
}

void CatalogueTransferReceiver::Abort(const QString& why) {
  Log(QStringLiteral("Catalogue transfer abandoned: %1").arg(why));
  if (file_) file_->cancelWriting();
  file_.reset();
  if (socket_) {
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    // Clearing socket_ and dropping the signals before abort() keeps its disconnected signal from
    // re-entering OnDisconnected. Deletion is deferred because this can run inside one of the
    // socket's own signals.
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
  timer_.stop();
}

void CatalogueTransferReceiver::CheckTimeouts() {
  const qint64 now = clock_.MonotonicMs();
  if (socket_) {
    // While a socket is open only the idle time counts, measured from the last chunk written and
    // not from the start, so a long transfer survives as long as data keeps coming.
    if (now - last_data_ms_ >= options_.idle_timeout_ms) {
      Abort(QStringLiteral("no data for %1 ms").arg(options_.idle_timeout_ms));
    }
    return;
  }
  if (expecting_ && now - expect_since_ms_ >= options_.connect_timeout_ms) {
    expecting_ = false;
    timer_.stop();
    Log(QStringLiteral("Catalogue transfer requested of %1 never came")
            .arg(expected_server_.toString()));
  }
}

}  // namespace mediadb
