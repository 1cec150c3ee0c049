// Reading a settings file of realistic size key by key and in one batch.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ini.h"

namespace {

std::string SettingsText(int sections) {
  std::string text;
  for (int s = 1; s <= sections; ++s) {
    text += "[Zyrk " + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 30; ++k) text += "Key_" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    text += "\r\n";
  }
  return text;
}

void BM_IniParse(benchmark::State& state) {
  const std::string text = SettingsText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::IniDocument(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IniParse)->Arg(64)->Arg(640);

void BM_IniReadLastKey(benchmark::State& state) {
  const platform::IniDocument doc(SettingsText(static_cast<int>(state.range(0))));
  const std::string section = "Zyrk " + std::to_string(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(doc.Read(section, "Key_29", "0"));
}
BENCHMARK(BM_IniReadLastKey)->Arg(64)->Arg(640);

}  // namespace
