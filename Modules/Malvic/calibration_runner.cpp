/*
 * Times a list of dissolve and scale jobs on worker pools of growing size and turns the medians
 * into an ini document. RunCalibration takes the specs, lets the caller's filter drop some and
 * builds one CalibrationJob for each that remains; the jobs borrow their pixel buffers from one
 * shared map. All jobs run on one pool size before the next size is created. Nothing reaches the
 * disk until WriteCalibrationResults is called with a path such as ResultsFileBeside gives.
 */
#include "Modules/Malvic/calibration_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "Modules/Malvic/image_layout.h"

namespace malvic {

using MalvicDefinitions::CAnyObject;
using MalvicDefinitions::CInterface;
using MalvicDefinitions::WorkerPoolConfig;

namespace {

struct Size {
  std::uint32_t width, height;
};
constexpr Size kSizes[4] = {{720, 480}, {720, 576}, {1280, 720}, {1920, 1080}};
constexpr std::uint32_t kTaps[3] = {3, 11, 15};
// The six width conversions, each at the height the two widths share.
constexpr Size kConversions[6][2] = {{{960, 720}, {1280, 720}},   {{1280, 720}, {960, 720}},
                                     {{1280, 1080}, {1920, 1080}}, {{1440, 1080}, {1920, 1080}},
                                     {{1920, 1080}, {1280, 1080}}, {{1920, 1080}, {1440, 1080}}};
// UYVY16I comes first, so a format's place here equals its table row: 4 gives row 0, 0 gives row
// 1.
constexpr std::uint32_t kFormats[2] = {4, 0};

// Packs format from bit 56, role from bit 52, width from bit 24 and height below that. The fields
// stay apart only while role is under 16 and height under 2^24; the roles in use are 0 to 3.
std::uint64_t PictureKey(std::uint32_t format, std::uint32_t w, std::uint32_t h, int role) {
  return (std::uint64_t{format} << 56) | (std::uint64_t(role) << 52) | (std::uint64_t{w} << 24) |
         h;
}

// Fills a buffer on first use only. The pointer stays valid while the map lives, because std::map
// does not move its elements and a filled vector is not resized again. Jobs asking for the same
// format, size and role share the bytes, outputs included.
std::uint8_t* Picture(std::map<std::uint64_t, std::vector<std::uint8_t>>& pictures,
                      std::uint32_t format, std::uint32_t w, std::uint32_t h, int role) {
  std::vector<std::uint8_t>& picture = pictures[PictureKey(format, w, h, role)];
  if (picture.empty()) {
    picture.resize(std::size_t{w} * h * PixelSize(format));
    for (std::size_t i = 0; i < picture.size(); ++i) {
      picture[i] = static_cast<std::uint8_t>((i * 7 + role * 31 + i / 4096) & 0xFF);
    }
  }
  return picture.data();
}

MalvicImage PictureImage(std::uint8_t* buffer, std::uint32_t format, std::uint32_t w,
                         std::uint32_t h) {
  MalvicImage image{};
  image.Buffer = buffer;
  image.Width = w;
  image.Height = h;
  image.Stride = w * PixelSize(format);
  image.StandardDefinition = w < 721 ? 1 : 0;
  image.Orientation = format == 0 ? 1 : 0;
  image.Format = format;
  return image;
}

}  // namespace

// Builds the text that CalibrationTable::ParseComment turns back into row indices, so both must
// agree on the field order. A dissolve gives 720_480_uyvy_, a plain scale 720_480_1280_720_uyvy_
// and a filtered one 720_480_1280_720_uyvy_x_x_x_x_11_.
std::string CalibrationJobSpec::Comment() const {
  const char* format_name = format == 0 ? "rgb32" : "uyvy";
  char text[128];
  if (kind == kKindDissolve) {
    std::snprintf(text, sizeof text, "%u_%u_%s_", src_width, src_height, format_name);
  } else if (kind == kKindGeneralZosFir || kind == kKindGeneralFosFir) {
    std::snprintf(text, sizeof text, "%u_%u_%u_%u_%s_x_x_x_x_%u_", src_width, src_height,
                  dst_width, dst_height, format_name, taps);
  } else {
    std::snprintf(text, sizeof text, "%u_%u_%u_%u_%s_", src_width, src_height, dst_width,
                  dst_height, format_name);
  }
  return text;
}

std::vector<CalibrationJobSpec> CalibrationJobSpecs() {
  std::vector<CalibrationJobSpec> specs;
  for (std::uint32_t format : kFormats) {
    for (const Size& s : kSizes) {
      specs.push_back({kKindDissolve, format, s.width, s.height, s.width, s.height, 0});
    }
  }
  for (CalibrationKind kind : {kKindGeneralZos, kKindGeneralFos}) {
    for (std::uint32_t format : kFormats) {
      for (const Size& s : kSizes) {
        for (const Size& d : kSizes) {
          specs.push_back({kind, format, s.width, s.height, d.width, d.height, 0});
        }
      }
    }
  }
  for (CalibrationKind kind : {kKindGeneralZosFir, kKindGeneralFosFir}) {
    for (std::uint32_t format : kFormats) {
      for (const Size& s : kSizes) {
        for (const Size& d : kSizes) {
          for (std::uint32_t taps : kTaps) {
            specs.push_back({kind, format, s.width, s.height, d.width, d.height, taps});
          }
        }
      }
    }
  }
  for (std::uint32_t format : kFormats) {
    for (const auto& c : kConversions) {
      specs.push_back(
          {kKindAnamorphic, format, c[0].width, c[0].height, c[1].width, c[1].height, 0});
    }
  }
  return specs;
}

// The parameters point at this object's own settings_ and taps_, so a job must stay at one
// address: a copy would still point into the original. RunCalibration holds jobs by unique_ptr,
// which keeps the address fixed while its vector grows.
CalibrationJob::CalibrationJob(const CalibrationJobSpec& desc,
                               std::map<std::uint64_t, std::vector<std::uint8_t>>& pictures)
    : spec_(desc) {
  const std::uint32_t f = desc.format;
  if (desc.kind == kKindDissolve) {
    MalvicDefinitions::MalvicDissolveParams& p = dissolve_.Params;
    const std::uint32_t w = desc.src_width, h = desc.src_height;
    p.A = PictureImage(Picture(pictures, f, w, h, 0), f, w, h);
    p.B = PictureImage(Picture(pictures, f, w, h, 1), f, w, h);
    p.Out = PictureImage(Picture(pictures, f, w, h, 2), f, w, h);
    p.ARegion = p.BRegion = p.OutRegion = {0, 0, 0, w, h};
    p.MixWidth = w;
    p.MixHeight = h;
    p.Level = 0.5;
    return;
  }
  settings_.ScalerMode = desc.kind == kKindAnamorphic ? 2 : 0;
  settings_.FilterType =
      (desc.kind == kKindGeneralFos || desc.kind == kKindGeneralFosFir || desc.kind == kKindAnamorphic)
          ? 1
          : 0;
  MalvicDefinitions::MalvicScaleParams& p = scale_.Params;
  p.FilterSettings = &settings_;
  if (desc.kind == kKindGeneralZosFir || desc.kind == kKindGeneralFosFir) {
    taps_ = {desc.taps, 50, 0, desc.taps, 50};
    p.UseTaps = 1;
    p.Taps = &taps_;
  }
  // Input has role 0 and output role 3, so a job with equal sizes, such as 720x480 to 720x480,
  // still reads and writes separate buffers.
  p.In = PictureImage(Picture(pictures, f, desc.src_width, desc.src_height, 0), f, desc.src_width,
                      desc.src_height);
  p.Out = PictureImage(Picture(pictures, f, desc.dst_width, desc.dst_height, 3), f,
                       desc.dst_width, desc.dst_height);
  p.InRegion = {0, 0, 0, desc.src_width, desc.src_height};
  p.OutRegion = {0, 0, 0, desc.dst_width, desc.dst_height};
}

void CalibrationJob::Run(CInterface& api, CAnyObject* pool) const {
  if (is_dissolve()) {
    api.DissolveOnWorkers(pool, &dissolve_);
  } else {
    api.ScaleOnWorkers(pool, &scale_);
  }
}

platform::IniDocument RunCalibration(CInterface& api, const CalibrationRunOptions& options,
                                     const std::string& computer_name) {
  std::uint32_t workers = options.max_workers;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. With 16
  // processors the next line gives 12, and an explicit max_workers is capped the same way;
  // CalibrationTable::Load leaves a table empty for a larger count.
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = std::min(workers, kMaxCalibratedWorkers);
  const int repetitions = std::max(1, options.repetitions);

  // Declared before jobs so that it is destroyed after them; the jobs hold raw pointers into these
  // buffers.
  std::map<std::uint64_t, std::vector<std::uint8_t>> pictures;
  std::vector<std::unique_ptr<CalibrationJob>> jobs;
  for (const CalibrationJobSpec& desc : CalibrationJobSpecs()) {
    if (!options.include || options.include(desc)) {
      jobs.push_back(std::make_unique<CalibrationJob>(desc, pictures));
    }
  }
  std::vector<std::vector<double>> times(jobs.size(), std::vector<double>(workers, 0.0));
  for (std::uint32_t w = 1; w <= workers; ++w) {
    const WorkerPoolConfig config{w, 1};
    CAnyObject* scaler = api.CreateScalerWorkers(&config);
    CAnyObject* dissolver = api.CreateDissolveWorkers(&config);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      CAnyObject* pool = jobs[j]->is_dissolve() ? dissolver : scaler;
      if (pool == nullptr) continue;
      jobs[j]->Run(api, pool);  // warm: first touches of the pictures
      std::vector<double> runs;
      for (int r = 0; r < repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        jobs[j]->Run(api, pool);
        runs.push_back(std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now() - start)
                           .count());
      }
      // Only the middle element has to be in place, so no full sort is needed. Five runs give
      // index 2, the third smallest; four also give index 2, the upper of the two middle values.
      // At least one run is always made, so the vector is not empty.
      std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
      times[j][w - 1] = runs[runs.size() / 2];
    }
    api.DestroyObject(scaler);
    api.DestroyObject(dissolver);
  }

  platform::IniDocument results;
  results.Write("DLL versions", "Implementation revision",
                std::to_string(MalvicDefinitions::kImplementationRevision));
  results.Write("System Information", "Computer name", computer_name);
  results.Write("Calibration setup", "Total worker threads", std::to_string(workers));
  // Entries are numbered from 1 within each kind, over the measured jobs only, so a filter leaves
  // no gaps. CalibrationTable::Load stops at the first missing comment, and a gap would hide the
  // entries after it. The first dissolve becomes Dissolve1_Comment, Dissolve1_Worker1 and so on.
  std::map<CalibrationKind, int> entries;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const CalibrationJobSpec& desc = jobs[j]->desc();
    const std::string entry = std::string(kEntryPrefixes[desc.kind]) +
                              std::to_string(++entries[desc.kind]);
    results.Write("Results", entry + "_Comment", desc.Comment());
    for (std::uint32_t w = 1; w <= workers; ++w) {
      char value[32];
      std::snprintf(value, sizeof value, "%.4f", times[j][w - 1]);
      results.Write("Results", entry + "_Worker" + std::to_string(w), value);
    }
  }
  results.Write("End", "Status", "Done");
  return results;
}

// Only the program's folder matters: /opt/host/CalibrateMalvic.exe gives
// /opt/host/CalibrateMalvic/CalibrateMalvicResults.ini.
std::filesystem::path ResultsFileBeside(const std::filesystem::path& program) {
  return program.parent_path() / kCalibrationFolder / kResultsFileName;
}

bool WriteCalibrationResults(const std::filesystem::path& file,
                             const platform::IniDocument& results, std::string* error) {
  std::error_code ec;
  // A folder that already exists is not an error here, and the error_code overload reports a
  // failure without throwing.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    if (error != nullptr) *error = ec.message();
    return false;
  }
  return platform::SaveIniDocument(file, results, error);
}

}  // namespace malvic
