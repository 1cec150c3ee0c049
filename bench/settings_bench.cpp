// Loading and saving the whole settings file (about 2,300 lines): the console does one of each
// at start-up and on every "Apply And Save", so both should stay in the low milliseconds.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "console/foundation/settings_store.h"

namespace {

// A settings file as an installation has it: every key present, saved once.
QString WriteFullFile(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("Cadmere.INI"));
  foundation::SettingsStore store;
  foundation::LoadSettings(store, dir.filePath(QStringLiteral("missing.INI")));
  foundation::SaveSettings(store, path);
  return path;
}

void BM_LoadSettings(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteFullFile(dir);
  foundation::SettingsStore store;
  for (auto _ : state) {
    foundation::LoadSettings(store, path);
    benchmark::DoNotOptimize(store.ServerChannelSettings[32].Label);
  }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

// A save over an existing full file: every key is replaced in place.
void BM_SaveSettings(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteFullFile(dir);
  foundation::SettingsStore store;
  foundation::LoadSettings(store, path);
  for (auto _ : state) benchmark::DoNotOptimize(foundation::SaveSettings(store, path));
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

// The first save of a console without a settings file: every section and key is added.
void BM_SaveSettingsFresh(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Cadmere.INI"));
  foundation::SettingsStore store;
  foundation::LoadSettings(store, dir.filePath(QStringLiteral("missing.INI")));
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(path);
    state.ResumeTiming();
    benchmark::DoNotOptimize(foundation::SaveSettings(store, path));
  }
}
BENCHMARK(BM_SaveSettingsFresh)->Unit(benchmark::kMillisecond);

}  // namespace
