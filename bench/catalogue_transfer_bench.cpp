// The first load of 80,000 and 250,000 clips through the bulk transfer: from a stored transfer
// file (both passes into the catalogue, indexes built), and end to end over a loopback TCP
// connection from the simulated server into the file and the catalogue.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "console/mediadb/catalogue_bulk_transfer.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "testing/catalogue_sender.h"

namespace {

using namespace mediadb;

// Each stream is built on the first request for its count and kept until the process ends. The
// returned reference stays valid when another count is added, because a std::map does not move its
// elements.
const QByteArray& Stream(int count) {
  static std::map<int, QByteArray> cache;
  QByteArray& s = cache[count];
  if (s.isEmpty()) {
    s = testing_peers::BuildTransferStream(testing_peers::SyntheticTransferClips(count));
  }
  return s;
}

void BM_TransferFileLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath("Arkivo.bin");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  // Building and writing the stream comes before the timed loop, so neither is measured. Closing
  // the file flushes QFile's buffer, so the loader, which opens it by path, finds all the bytes.
  f.write(Stream(count));
  f.close();
  platform::SystemClock clock;
  for (auto _ : state) {
    // A new store for each iteration makes every pass a first load; allocating and destroying it
    // count towards the measured time.
    CatalogueStore store(clock);
    store.Allocate(CatalogueStore::CapacityForSetting(15));
    CatalogueCategories categories(store);
    CatalogueFileLoader loader(store, categories);
    store.set_first_load(true);
    loader.LoadCatalogueFile(path, {});
    benchmark::DoNotOptimize(store.BuildFilteredRecordList(0, QString(), 0, true).size());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * Stream(count).size());
}
BENCHMARK(BM_TransferFileLoad)->Arg(80000)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_TransferEndToEnd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QByteArray& stream = Stream(count);
  QTemporaryDir dir;
  platform::DataRoot root(dir.path());
  platform::SystemClock clock;
  for (auto _ : state) {
    CatalogueStore store(clock);
    store.Allocate(CatalogueStore::CapacityForSetting(15));
    CatalogueCategories categories(store);
    CatalogueFileLoader loader(store, categories);
    CatalogueTransferReceiver::Options options;
    // Port 0 lets the system pick a free port, so the sender has to ask the receiver for the real
    // one after Listen.
    options.port = 0;
    options.listen_address = QHostAddress::LocalHost;
    CatalogueTransferReceiver receiver(root, clock, {}, options);
    receiver.Listen();
    QEventLoop loop;  // the program's own loop: no polling pauses
    // Runs from inside loop.exec(), so loading and listing are timed along with the transfer;
    // quitting the loop then ends the iteration.
    receiver.on_complete = [&](const QString& path) {
      loader.LoadCatalogueFile(path, {});
      benchmark::DoNotOptimize(store.BuildFilteredRecordList(0, QString(), 0, true).size());
      loop.quit();
    };
    store.set_first_load(true);
    receiver.ExpectTransfer(QHostAddress::LocalHost);
    testing_peers::CatalogueSender sender;
    sender.Send(QHostAddress::LocalHost, receiver.port(), stream, 256 * 1024);
    // Ends the wait after 60 seconds if no completion arrives. With the loop as receiver, a timer
    // left over from a finished iteration cannot call into a destroyed loop.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_TransferEndToEnd)->Arg(80000)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace
