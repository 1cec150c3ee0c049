// The worker pools on n = 1, 2, 4, 8 workers (every worker used): scale jobs of both formats
// (1080 -> 720, 1080 -> 720x486 with taps, the fixed-HD 1440 -> 1920) and a 1080-line dissolve,
// beside libswscale with n threads, a libyuv pool cutting the same bands and a parallel memcpy
// of the dissolve's bytes; the hand-off cost of 16 x 16 jobs; the resizer's mode 11 on its pool;
// the frame-rate converter 25 -> 30 at 576 lines; and, from a calibration of this machine, the
// worker counts a pool picks for time targets. Meant for the 8-core machine, not for CI.
//
// The summary prints T1 / (n x Tn) for every job and the speed-ups.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Modules/Malvic/calibration_runner.h"
#include "Modules/Malvic/frame_rate_converter.h"
#include "Modules/Malvic/interface_ex.h"
#include "Modules/Rirade/temp_folder.h"
#include "bench/cpu_features.h"
#include "bench/scalvor_bench_common.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

using MalvicDefinitions::CAnyObject;
using MalvicDefinitions::DataDissolve;
using MalvicDefinitions::FrameRateConverterConfig;
using MalvicDefinitions::FrameRequest;
using MalvicDefinitions::MalvicDissolveParams;
using MalvicDefinitions::WorkerPoolConfig;
using scalvor_bench::Buffer;
using scalvor_bench::Register;
using scalvor_bench::Rows;

// Made on the first call and never deleted, so the path stays valid for the registered jobs, which
// run long after set-up. Both environment variables are set inside the initializer, so they are in
// place before any caller gets the folder.
rirade::TempFolder& Folder() {
  static rirade::TempFolder* folder = [] {
    auto* f = new rirade::TempFolder();
    ::setenv("VORTAN_DATA", f->path().c_str(), 1);
    ::setenv("RIRADE_REGISTRY_DIR", (f->path() / "registry").c_str(), 1);
    return f;
  }();
  return *folder;
}

// Calls Folder() first, because the environment variables must point into the temporary folder
// before the library is constructed. The library is also never deleted, since the registered jobs
// call it through Api() until the end of the run.
malvic::Library& Lib() {
  Folder();
  static malvic::Library* library = new malvic::Library(ApiSharedGetInterface());
  return *library;
}
malvic::CInterfaceEx& Api() { return Lib().interface_object(); }

// The 1 must stay in this list: PrintEfficiency divides the one-worker time by each of the others.
constexpr std::uint32_t kWorkers[] = {1, 2, 4, 8};

// n threads each running a share of `work(k, n)`, made once and woken per call.
class BandThreads {
 public:
  explicit BandThreads(std::uint32_t n) : n_(n) {}
  // Passes `work` a band number k from 1 to n. The calling thread does band 1 itself, so n = 1
  // starts no thread. The threads hold `work` by reference, which is valid because Run joins them
  // all before it returns; k is captured by value because the loop goes on changing it. Starting
  // and joining the threads is part of each timed call.
  void Run(const std::function<void(std::uint32_t, std::uint32_t)>& work) {
    std::vector<std::thread> threads;
    for (std::uint32_t k = 1; k < n_; ++k) threads.emplace_back([&, k] { work(k + 1, n_); });
    work(1, n_);
    for (auto& t : threads) t.join();
  }

 private:
  std::uint32_t n_;
};

// PrintEfficiency takes this name apart again at the last " n=", so the two must change together.
std::string Group(const std::string& job, std::uint32_t n) {
  return job + " n=" + std::to_string(n);
}

// Only registers the work; the lambdas run later, from main. What they use is therefore allocated
// with new or static, or copied into the capture, and must not be freed here.
void ScaleJobs() {
  struct Job {
    malvic::CalibrationJobSpec desc;
    const char* name;
    // -1 for the dissolve, which leaves the loop body before the swscale set-up could read it.
    int av;  // swscale format
    int sws_flags;
  };
  const Job jobs[] = {
      {{malvic::kKindGeneralFos, 4, 1920, 1080, 1280, 720, 0},
       "UYVY 1080->720",
       AV_PIX_FMT_UYVY422,
       SWS_BILINEAR},
      {{malvic::kKindGeneralFos, 0, 1920, 1080, 1280, 720, 0},
       "BGRA 1080->720",
       AV_PIX_FMT_BGRA,
       SWS_BILINEAR},
      {{malvic::kKindGeneralFosFir, 4, 1920, 1080, 720, 486, 11},
       "UYVY 1080->486 taps",
       AV_PIX_FMT_UYVY422,
       SWS_BICUBIC},
      {{malvic::kKindGeneralFosFir, 0, 1920, 1080, 720, 486, 11},
       "BGRA 1080->486 taps",
       AV_PIX_FMT_BGRA,
       SWS_BICUBIC},
      {{malvic::kKindAnamorphic, 4, 1440, 1080, 1920, 1080, 0},
       "UYVY 1440->1920 HD",
       AV_PIX_FMT_UYVY422,
       SWS_BILINEAR},
      {{malvic::kKindDissolve, 4, 1920, 1080, 1920, 1080, 0}, "UYVY dissolve 1080", -1, 0},
  };
  static std::map<std::uint64_t, std::vector<std::uint8_t>> pictures;
  for (const Job& j : jobs) {
    auto* job = new malvic::CalibrationJob(j.desc, pictures);
    // Format 0 takes 4 bytes a pixel and format 4 takes 2. UYVY 1080->720 thus counts 1920 x 1080
    // x 2 + 1280 x 720 x 2 = 5,990,400 bytes, source and destination together.
    const std::uint32_t bpp = j.desc.format == 0 ? 4 : 2;
    const double bytes = double(j.desc.src_width) * j.desc.src_height * bpp +
                         double(j.desc.dst_width) * j.desc.dst_height * bpp;
    for (std::uint32_t n : kWorkers) {
      const WorkerPoolConfig config{n, 1};
      // The pool has to match the kind of job, as Run is handed it without any further choice
      // here.
      CAnyObject* pool = job->is_dissolve() ? Api().CreateDissolveWorkers(&config)
                                            : Api().CreateScalerWorkers(&config);
      Register(Group(j.name, n), "malvic", bytes, [job, pool] { job->Run(Api(), pool); });
      if (job->is_dissolve()) {
        // The same bytes moved by n threads: the bound a banded dissolve can reach.
        const auto& d = job->dissolve().Params;
        // Widened before the multiplication, so the product is formed in size_t.
        const std::size_t size = std::size_t(d.Out.Stride) * d.Out.Height;
        Register(Group(j.name, n), "memcpy", bytes, [n, d, size] {
          BandThreads(n).Run([&](std::uint32_t k, std::uint32_t count) {
            // The division rounds down, so the last band also takes the remainder and the bands
            // cover the buffer exactly, with no overlap between threads.
            const std::size_t q = size / count;
            const std::size_t from = (k - 1) * q;
            std::memcpy(d.Out.Buffer + from, d.A.Buffer + from, k < count ? q : size - from);
          });
        });
        continue;
      }
      const auto& p = job->scale().Params;
      // A context takes its sizes, formats, flags and thread count as options, and they have to be
      // set before sws_init_context, which builds the scaler from them.
      SwsContext* sws = sws_alloc_context();
      av_opt_set_int(sws, "srcw", p.In.Width, 0);
      av_opt_set_int(sws, "srch", p.In.Height, 0);
      av_opt_set_int(sws, "src_format", j.av, 0);
      av_opt_set_int(sws, "dstw", p.Out.Width, 0);
      av_opt_set_int(sws, "dsth", p.Out.Height, 0);
      av_opt_set_int(sws, "dst_format", j.av, 0);
      av_opt_set_int(sws, "sws_flags", j.sws_flags, 0);
      // A libswscale without the "threads" option returns a negative value here. The row is then
      // labelled as single-threaded, so that its flat times over n are not read as poor scaling.
      const bool threaded = av_opt_set_int(sws, "threads", n, 0) >= 0;
      // Leaving the loop body here also drops the libyuv row for this n.
      if (sws_init_context(sws, nullptr, nullptr) < 0) continue;
      AVFrame* in = av_frame_alloc();
      AVFrame* out = av_frame_alloc();
      in->format = out->format = j.av;
      in->width = p.In.Width;
      in->height = p.In.Height;
      // UYVY and BGRA are packed formats, so plane 0 alone describes the picture.
      in->data[0] = p.In.Buffer;
      in->linesize[0] = static_cast<int>(p.In.Stride);
      out->width = p.Out.Width;
      out->height = p.Out.Height;
      out->data[0] = p.Out.Buffer;
      out->linesize[0] = static_cast<int>(p.Out.Stride);
      Register(Group(j.name, n), threaded ? "swscale" : "swscale (1 thread)", bytes,
               [sws, in, out] { sws_scale_frame(sws, out, in); });
      // libyuv's ARGB is B, G, R, A in memory, so the BGRA jobs can be passed to it as they are.
      if (j.desc.format == 0) {
        // libyuv's ARGB scaler, each thread clipping its band of the destination.
        Register(Group(j.name, n), "libyuv bands", bytes, [n, p] {
          BandThreads(n).Run([&](std::uint32_t k, std::uint32_t count) {
            const int q = static_cast<int>(p.Out.Height / count);
            const int top = static_cast<int>(k - 1) * q;
            const int lines = k < count ? q : static_cast<int>(p.Out.Height) - top;
            // Each thread passes the full source and destination sizes and limits only the clip
            // rectangle. The scaling step thus comes from the whole picture, and the bands join up
            // as one scaled image.
            libyuv::ARGBScaleClip(p.In.Buffer, p.In.Stride, p.In.Width, p.In.Height, p.Out.Buffer,
                                  p.Out.Stride, p.Out.Width, p.Out.Height, 0, top, p.Out.Width,
                                  lines, libyuv::kFilterBilinear);
          });
        });
      }
    }
  }
}

void HandOff() {
  // 16 x 16 dissolves: what a job costs beyond its pixels.
  static std::vector<std::uint8_t> pixels(16 * 16 * 2 * 3, 7);
  auto* job = new DataDissolve{};
  MalvicDissolveParams& p = job->Params;
  for (int i = 0; i < 3; ++i) {
    // All the operands are lvalues of one type, so the reference binds to the member itself and
    // the assignment below fills the job.
    MalvicDefinitions::MalvicImage& image = i == 0 ? p.A : (i == 1 ? p.B : p.Out);
    image = {pixels.data() + i * 512, 16, 16, 32, 0, 1, 0, 0, 4};
  }
  p.ARegion = p.BRegion = p.OutRegion = {0, 0, 0, 16, 16};
  p.MixWidth = p.MixHeight = 16;
  p.Level = 0.5;
  for (std::uint32_t n : kWorkers) {
    const WorkerPoolConfig config{n, 1};
    CAnyObject* pool = Api().CreateDissolveWorkers(&config);
    Register(Group("hand-off 16x16", n), "malvic", 512 * 3,
             [job, pool] { Api().DissolveOnWorkers(pool, job); });
  }
}

void ResizerAndConverter() {
  // Static because the registered lambdas use the buffers after this function has returned. The
  // strides below are width x 2, which matches these sizes.
  static std::vector<std::uint8_t> src(1920 * 1080 * 2, 90), dst(1280 * 720 * 2);
  auto* request = new MalvicDefinitions::MalvicResizeRequest{};
  request->Format = 4;
  request->SrcWidth = 1920;
  request->SrcHeight = 1080;
  request->SrcStride = 3840;
  request->SrcBuffer = src.data();
  request->DstWidth = 1280;
  request->DstHeight = 720;
  request->DstStride = 2560;
  request->DstBuffer = dst.data();
  request->Mode = 11;
  request->HighQuality = 1;
  for (std::uint32_t n : kWorkers) {
    const MalvicDefinitions::MalvicResizerConfig config{n, 0};
    CAnyObject* resizer = Api().CreateResizer(&config);
    Register(Group("resizer mode 11 UYVY 1080->720", n), "malvic",
             1920.0 * 1080 * 2 + 1280 * 720 * 2,
             [resizer, request] { Api().Resize(resizer, request); });
  }

  // 25 -> 30 at 576 lines, motion-compensated: ms per output frame.
  struct Frames {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(720 * 576 * 2);
  };
  static Frames frames;
  for (std::size_t i = 0; i < frames.picture.size(); ++i) {
    // Even bytes are the chroma of UYVY, held at neutral 128; odd bytes are luma, stepping through
    // 16 to 235. Byte 1539 gives 219 + 16 = 235, and byte 1541 wraps round to 16.
    frames.picture[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 128 : (i / 7) % 220 + 16);
  }
  FrameRateConverterConfig config{};
  // Hands out the same picture for every frame asked for, so fetching a source frame costs next to
  // nothing in the measured time.
  config.GetFrame = [](MalvicDefinitions::GetFrameRecord* record) -> std::int32_t {
    record->Image.Buffer = static_cast<Frames*>(record->Context1)->picture.data();
    return 0;
  };
  config.Context1 = &frames;
  // The buffer is null because the callback supplies it for each frame.
  config.Image = {nullptr, 720, 576, 1440, 0, 1, 0, 0, 4};
  config.Region = {0, 0, 0, 720, 576};
  config.SourceRate = 25;
  config.DestinationRate = 30;
  config.Mode = 2;
  config.MotionCompensation = 1;
  config.NoCache = 1;
  CAnyObject* frc = Api().CreateFrameRateConverter(&config);
  // Four bytes a pixel, unlike the two of the source: the request below asks for format 0 with a
  // stride of 720 x 4 = 2880.
  static std::vector<std::uint8_t> out(720 * 576 * 4);
  // Goes on counting across all runs of the benchmark, so each call asks for the next output frame
  // and not for one already made.
  static std::uint32_t next = 0;
  // The name has no " n=", so PrintEfficiency leaves this row out.
  Register("converter 25->30 576 mode 2", "malvic", 720.0 * 576 * 4, [frc] {
    FrameRequest r{};
    r.FrameNumber = next++;
    r.Out = {out.data(), 720, 576, 2880, 0, 1, 0, 0, 0};
    r.OutRegion = {0, 0, 0, 720, 576};
    Api().FrameRateConvert(frc, &r);
  });
}

// A quick calibration of the benchmark's scale job on this machine, then the counts a pool picks
// for time targets between the fastest and the slowest measured time.
void CalibratedChoice() {
  malvic::CalibrationRunOptions options;
  options.max_workers = 8;
  options.repetitions = 3;
  options.include = [](const malvic::CalibrationJobSpec& s) {
    return s.kind == malvic::kKindGeneralFos && s.format == 4 && s.src_width == 1920 &&
           s.dst_width == 1280;
  };
  const platform::IniDocument results = malvic::RunCalibration(Api(), options, "BENCH");
  malvic::WriteCalibrationResults(
      Folder().path() / "CalibrateMalvic" / "CalibrateMalvicResults.ini", results, nullptr);
  // A second library reads the results back from the file, so the choice below rests on the tables
  // as loaded, not on the values in memory. The computer name has to be the one given to
  // RunCalibration, and the folder the one just written to.
  malvic::Library reader(ApiSharedGetInterface());
  reader.calibration().SetHostFolder(Folder().path());
  reader.calibration().SetComputerName("BENCH");
  reader.calibration().SetPaths();
  reader.calibration().LoadTables();
  const malvic::TimeRow& row = reader.calibration().table(malvic::kKindGeneralFos).Row({0, 3, 2});
  std::printf("\ncalibrated UYVY 1080->720 (ms by workers):");
  // Entry w is the time with w + 1 workers.
  for (int w = 0; w < 8; ++w) std::printf(" %.2f", row[w]);
  std::printf("\n");
  // The times of 1, 2 and 4 workers, then one that lies 1 ms below the time of 8. With 3.00 ms for
  // 8 workers that last target is 2.00, and the 2 ms allowance still admits counts of up to 4.00
  // ms.
  for (double target : {row[0], row[1], row[3], row[7] - 1.0}) {
    const std::uint32_t pick = malvic::ChooseWorkerCount(row, 8, target);
    std::printf("  target %.2f ms -> %u workers (the fewest whose time is within target + 2)\n",
                target, pick);
  }
}

// Regroups the flat rows by job, worker count and implementation. The maps keep the counts in
// numeric order, so each job prints from the fewest workers up.
void PrintEfficiency() {
  std::map<std::string, std::map<std::uint32_t, std::map<std::string, double>>> by_job;
  for (const auto& name : scalvor_bench::Order()) {
    const scalvor_bench::Row& r = Rows()[name];
    const auto at = r.group.rfind(" n=");
    if (r.seconds <= 0 || at == std::string::npos) continue;
    // "BGRA 1080->720 n=8" becomes job "BGRA 1080->720" and count 8; the 3 skips the length of "
    // n=".
    by_job[r.group.substr(0, at)][std::stoul(r.group.substr(at + 3))][r.impl] = r.seconds;
  }
  std::printf("\n%-26s %-20s %3s %10s %10s %12s\n", "job", "implementation", "n", "ms", "speed-up",
              "T1/(n*Tn)");
  for (auto& [job, by_n] : by_job) {
    for (auto& [n, impls] : by_n) {
      for (auto& [impl, seconds] : impls) {
        // If a filter left out the one-worker run, this inserts 0 and both ratios print as 0.00.
        // Inserting into a std::map keeps the loops' iterators valid. For 8 ms with one worker and
        // 2.5 ms with four, the row shows 3.20x and 0.80.
        const double t1 = by_n[1][impl];
        std::printf("%-26s %-20s %3u %10.3f %9.2fx %12.2f\n", job.c_str(), impl.c_str(), n,
                    seconds * 1e3, t1 / seconds, t1 / (n * seconds));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  // Sets up the folder, the environment and the library before anything is registered or timed.
  Api();
  ScaleJobs();
  HandOff();
  ResizerAndConverter();
  benchmark::Initialize(&argc, argv);
  scalvor_bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Reads the collected rows, so it has to follow the run. The calibration comes last, which keeps
  // its load out of the measured times.
  PrintEfficiency();
  CalibratedChoice();
  benchmark::Shutdown();
  return 0;
}
