// The iNews and KTRX frame readers on the console's one thread, fed 256 KB that look like frame
// headers wherever they can, in 32-byte reads, as a client may trickle them. Each run starts
// with a stray byte, so that the reader is out of step and must judge every look-alike as a
// way back. Target: well under 100 ms for the 256 KB.
// - Long counts: every look-alike's count runs 64 KB ahead, so each waits for that much more.
// - In a text: a UTF-16LE text of one character whose high byte is the type byte, followed by
//   a letter (U+25B6 'P' for iNews, U+011F 'u' for KTRX), over and over.
// - Dense: the type byte, letters and other bytes at random.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <random>

#include "console/newsroom/inews_frame.h"
#include "console/newsroom/ktrx_store.h"
#include "console/newsroom/link_frame_reader.h"

namespace {

constexpr qsizetype kBytes = 256 << 10;
constexpr qsizetype kReadSize = 32;

QByteArray Repeated(const QByteArray& unit) {
  QByteArray bytes;
  while (bytes.size() < kBytes) bytes += unit;
  return bytes.left(kBytes);
}

QByteArray LookAlikes(const newsroom::LinkFrameRule& rule, int kind) {
  if (kind == 0) {
    QByteArray unit(rule.command_offset + 1, '\0');
    unit[0] = '\xFF';
    unit[1] = '\xFF';
    unit[rule.type_offset] = rule.type;
    unit[rule.command_offset] = 'A';
    return Repeated(unit);
  }
  if (kind == 1) {
    return Repeated(rule.type == '%' ? QByteArray("\xB6%P\0", 4) : QByteArray("\x1F\x01u\0", 4));
  }
  std::minstd_rand random(90);
  QByteArray bytes(kBytes, '\0');
  for (char& c : bytes) {
    const unsigned pick = random() % 3;
    c = pick == 0   ? rule.type
        : pick == 1 ? static_cast<char>('a' + random() % 26)
                    : static_cast<char>(random());
  }
  return bytes;
}

void ReadLookAlikes(benchmark::State& state, const newsroom::LinkFrameRule& rule) {
  const QByteArray bytes = LookAlikes(rule, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    newsroom::LinkFrameReader reader(rule);
    qsizetype frames = reader.Append("\x7F", 0).size();
    for (qsizetype at = 0; at < bytes.size(); at += kReadSize) {
      frames += reader.Append(QByteArrayView(bytes).sliced(at, kReadSize), 0).size();
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_INewsReaderLookAlikes(benchmark::State& state) {
  ReadLookAlikes(state, newsroom::kINewsFrameRule);
}
BENCHMARK(BM_INewsReaderLookAlikes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_KtrxReaderLookAlikes(benchmark::State& state) {
  ReadLookAlikes(state, newsroom::kKtrxFrameRule);
}
BENCHMARK(BM_KtrxReaderLookAlikes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
