// The preview panel's two steady paints: one level reply's eight meter bars (levels scaled,
// peaks held over the 120 segments of each bar, drawn into the kept meter picture) and one
// progress tick (the percentage of the loaded clip played, drawn as 90 lines). Each must stay
// well under a millisecond.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <chrono>

#include "console/serverlink/audio_meters.h"
#include "console/serverlink/time_data.h"

namespace {

constexpr int kTwipsPerPixel = 15;

void BM_EightMeterBars(benchmark::State& state) {
  serverlink::MeterPeakHold peaks;
  QImage picture(40, 133, QImage::Format_RGB32);
  picture.fill(Qt::black);
  std::array<std::int16_t, 9> levels{};
  int step = 0;
  for (auto _ : state) {
    for (size_t k = 1; k <= 8; ++k) levels[k] = static_cast<std::int16_t>((step + 11 * k) % 100);
    ++step;
    const std::vector<serverlink::MeterDrawOp> ops =
        peaks.Paint(serverlink::PreviewMeterScale(1), 0, 8,
                    serverlink::ScaleMeterLevels(levels, serverlink::kPreviewMeterFactor));
    QPainter p(&picture);
    const double y_scale = picture.height() / 3660.0;
    for (const serverlink::MeterDrawOp& op : ops) {
      p.fillRect(QRect(op.x / kTwipsPerPixel, static_cast<int>(op.y * y_scale),
                       std::max(1, op.width / kTwipsPerPixel), 1),
                 QColor(op.colour.red, op.colour.green, op.colour.blue));
    }
    benchmark::DoNotOptimize(ops.data());
  }
}
BENCHMARK(BM_EightMeterBars);

void BM_ProgressTick(benchmark::State& state) {
  QImage picture(182, 15, QImage::Format_RGB32);
  const QString start = QStringLiteral("00:00:10;00");
  const QString end = QStringLiteral("00:10:10;00");
  int second = 0;
  for (auto _ : state) {
    const QString current = QStringLiteral("00:%1:%2;00")
                                .arg(second / 60, 2, 10, QChar(u'0'))
                                .arg(second % 60, 2, 10, QChar(u'0'));
    second = (second + 1) % 600;
    const int lit = serverlink::ProgressLitCount(
        serverlink::TimecodeProgressPercent(start, current, end, false));
    QPainter p(&picture);
    p.fillRect(picture.rect(), Qt::black);
    for (int i = 1; i <= 90; ++i) {
      const int x = (30 * i - 15) / kTwipsPerPixel;
      p.setPen(i <= lit ? QColor(0, 255, 255) : QColor(0, 64, 64));
      p.drawLine(x, 1, x, 13);
    }
    benchmark::DoNotOptimize(lit);
  }
}
BENCHMARK(BM_ProgressTick);

}  // namespace
