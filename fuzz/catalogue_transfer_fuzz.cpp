// The catalogue a server sends over TCP and the console keeps as "\Arkivo.bin": any stream is
// walked within its bytes, in both ID modes, into a small catalogue; no more records are loaded
// than the walk finds, and no more are held than were loaded. Some inputs take the way the
// program takes: the receiver on a loopback port stores the stream, sent in reads of fuzzed
// size and cut off at a fuzzed size cap, and its completion loads the stored file.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "console/mediadb/catalogue_bulk_transfer.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_transfer_file.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

bool RunEventsUntil(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The receiver's side: a transfer asked of the loopback address, sent in reads of `piece`
// bytes; the path of the stored stream, or nothing when the receiver gave it up.
std::optional<QString> ReceiveOverLoopback(const QByteArray& stream, qsizetype piece,
                                           qint64 max_bytes) {
  static const platform::ManualClock clock;
  static const std::filesystem::path root = [] {
    const std::filesystem::path path = fuzz::ScratchFolder() / "receiver";
    std::filesystem::create_directories(path);
    return path;
  }();
  static const platform::DataRoot data_root(QString::fromStdString(root.string()));
  mediadb::CatalogueTransferReceiver::Options options;
  options.port = 0;
  options.listen_address = QHostAddress::LocalHost;
  options.max_bytes = max_bytes;
  mediadb::CatalogueTransferReceiver receiver(data_root, clock, {}, options);
  if (!receiver.Listen()) return std::nullopt;
  std::optional<QString> stored;
  receiver.on_complete = [&stored](const QString& path) { stored = path; };
  receiver.ExpectTransfer(QHostAddress::LocalHost);

  QTcpSocket sender;
  sender.connectToHost(QHostAddress::LocalHost, receiver.port());
  if (!sender.waitForConnected(1000)) return std::nullopt;
  for (qsizetype at = 0; at < stream.size(); at += piece) {
    sender.write(stream.mid(at, piece));
    sender.flush();
    QCoreApplication::processEvents();
  }
  sender.disconnectFromHost();
  RunEventsUntil([&] { return stored.has_value() || !receiver.receiving(); }, 500);
  RunEventsUntil([&] { return stored.has_value(); }, 50);
  return stored;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t modes = input.Byte();
  const bool over_loopback = (modes & 0x0C) == 0x0C;
  const qsizetype piece = 1 + input.Byte() * 16;
  const qint64 max_bytes = 64 + qint64{input.Le16()} * 4;
  const QByteArray stream = fuzz::ToByteArray(input.Rest());

  int walked = 0;
  mediadb::WalkTransferStream(stream, [&walked](const mediadb::TransferRecordParts&) { ++walked; });

  QString path;
  if (over_loopback) {
    const std::optional<QString> stored = ReceiveOverLoopback(stream, piece, max_bytes);
    if (!stored) return 0;
    path = *stored;
  } else {
    path =
        QString::fromStdString(fuzz::WriteScratchFile("Arkivo.bin", stream.toStdString()).string());
  }

  static const platform::ManualClock clock;
  mediadb::CatalogueStore store(clock);
  store.Allocate(64);
  mediadb::CatalogueCategories categories(store);
  mediadb::CatalogueFileLoader loader(store, categories);
  loader.set_long_id_mode(modes & 1);
  loader.set_extended_id_mode(modes & 2);
  store.set_long_id_mode(modes & 1);
  int progress = 0;
  mediadb::CatalogueLoadHooks hooks;
  hooks.startup_window_open = [] { return true; };
  hooks.progress = [&progress](int) { ++progress; };
  const int loaded = loader.LoadCatalogueFile(path, hooks);
  FUZZ_CHECK(loaded <= walked);
  FUZZ_CHECK(store.record_count() <= loaded);
  for (int field = 0; field < 12; ++field) store.SortIndex(field);
  store.BuildFilteredRecordList(0, QStringLiteral("a"), 1, (modes & 0x10) != 0);
  return 0;
}
