// The package builder's bank files: writing and reading tables of 51 and 151 banks (the start-up
// size and a table grown twice), each bank a full 251-row list; and the list grid's model of a
// full list, which every change of the list rebuilds.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "console/playout/package_bank_file.h"
#include "console/playout/package_display.h"
#include "console/rundown/grid_settings.h"

namespace {

playout::PackageBankTable FullTable(int banks) {
  playout::PackageBankTable table(static_cast<std::size_t>(banks));
  for (int k = 0; k < banks; ++k) {
    playout::PackageBank& bank = table[static_cast<std::size_t>(k)];
    bank.InUse = -1;
    bank.Name = QStringLiteral("Bank_%1").arg(k);
    bank.Duration = QStringLiteral("01:02:03:04");
    for (int row = 0; row < playout::kPackageRowCount; ++row) {
      playout::PackageItem& item = bank.Items[static_cast<std::size_t>(row)];
      item = playout::NewPackageItem();
      item.Id = QStringLiteral("NEWS-STORY-%1").arg(row);
      item.ShortId = QStringLiteral("N%1").arg(row, 7, 10, QLatin1Char('0'));
      item.Description = QStringLiteral("Package item number %1").arg(row);
      item.Number = static_cast<std::int16_t>(row + 1);
      item.Duration = {0, 10, 0, 0};
    }
  }
  return table;
}

void BM_WriteBankFile(benchmark::State& state) {
  QTemporaryDir dir;
  const playout::PackageBankTable table = FullTable(static_cast<int>(state.range(0)));
  const QString path = dir.filePath(QStringLiteral("AutoSave.BAF"));
  foundation::FileTime time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(playout::WriteBankFile(path, table, time).ok);
  }
}
BENCHMARK(BM_WriteBankFile)->Arg(51)->Arg(151)->Unit(benchmark::kMillisecond);

void BM_ReadBankFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("AutoSave.BAF"));
  foundation::FileTime time = 0;
  playout::WriteBankFile(path, FullTable(static_cast<int>(state.range(0))), time);
  playout::PackageBankTable table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(playout::ReadBankFile(path, table).ok);
  }
}
BENCHMARK(BM_ReadBankFile)->Arg(51)->Arg(151)->Unit(benchmark::kMillisecond);

void BM_BuildPackageListGrid(benchmark::State& state) {
  const playout::PackageBankTable table = FullTable(1);
  const rundown::GridSettings colours;
  for (auto _ : state) {
    benchmark::DoNotOptimize(playout::BuildPackageListGrid(table[0].Items, colours).size());
  }
}
BENCHMARK(BM_BuildPackageListGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
