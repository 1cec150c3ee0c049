// The worker image library's image operations as a host calls them through its interface: the
// first byte picks the slot, the rest fills the slot's blocks (image records with format, size,
// stride, alpha stride and orientation; regions, whole or sub-pixel; levels, factors, tap and
// kernel records, pattern and step tables) and sometimes leaves a plane or table null. Every
// image's memory is exactly the bytes its record declares (its planes' lines), on the heap, so a
// read or write outside what the caller described is an AddressSanitizer report. The slots that
// make worker pools, resizers with threads or frame-rate converters are left out.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/temp_folder.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace MalvicDefinitions;

// The library keeps its settings and log under the data folder; a fresh one per run.
CInterface* Api() {
  static CInterface* const api = [] {
    static rirade::TempFolder folder;
    ::setenv("VORTAN_DATA", folder.path().c_str(), 1);
    ::setenv("RIRADE_REGISTRY_DIR", (folder.path() / "registry").c_str(), 1);
    CInterface* made = ApiGetInterface();
    if (made == nullptr) std::abort();
    made->Initialize();
    return made;
  }();
  return api;
}

// Memory of exactly `bytes`, filled with a pattern from the input.
struct Block {
  std::unique_ptr<std::uint8_t[]> memory;
  std::uint8_t* Make(std::uint64_t bytes, std::uint8_t fill) {
    memory.reset(new std::uint8_t[bytes]);
    std::memset(memory.get(), fill, bytes);
    return memory.get();
  }
};

constexpr std::uint32_t PixelBytes(std::uint32_t format) {
  switch (format) {
    case 0:
      return 4;
    case 2:
    case 3:
      return 3;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 14:
      return 2;
    default:
      return 1;
  }
}

constexpr bool HasAlpha(std::uint32_t format) {
  return format == 3 || format == 5 || format == 7 || format == 9 || format == 11;
}

// Bytes an image record declares: the colour plane, the chroma plane of the planar codes and
// the alpha plane behind them.
std::uint64_t DeclaredBytes(const MalvicImage& i) {
  const std::uint64_t planes = (i.Format == 10 || i.Format == 11) ? 2 : 1;
  std::uint64_t bytes = planes * i.Height * static_cast<std::uint64_t>(i.Stride);
  if (HasAlpha(i.Format)) bytes += static_cast<std::uint64_t>(i.Height) * i.AlphaStride;
  return bytes;
}

struct FuzzedImage {
  Block block;
  MalvicImage record{};
};

void MakeImage(fuzz::FuzzInput& in, FuzzedImage& image) {
  MalvicImage& r = image.record;
  const std::uint8_t format = in.Byte();
  r.Format = format < 240 ? format % 15 : format;  // now and then a code nobody knows
  r.Width = in.Byte();
  r.Height = in.Byte();
  const std::uint8_t shape = in.Byte();
  // Mostly the packed line plus padding; sometimes any pitch.
  r.Stride =
      (shape & 0x80) != 0 ? in.Le16() % 2048 : r.Width * PixelBytes(r.Format) + (shape & 0x1F);
  r.AlphaStride = 0;
  if (HasAlpha(r.Format)) r.AlphaStride = (shape & 0x40) != 0 ? in.Byte() : r.Width + (shape & 3);
  const std::uint8_t words = in.Byte();
  r.StandardDefinition = words & 1;
  r.FullRange = (words >> 1) & 1;
  r.Orientation = (words >> 2) & 1;
  if ((words & 0xF0) == 0xF0) {
    r.Buffer = nullptr;  // a missing image
    return;
  }
  r.Buffer = image.block.Make(DeclaredBytes(r), words);
}

// Mostly a rectangle inside the image; sometimes any.
MalvicRegion MakeRegion(fuzz::FuzzInput& in, const MalvicImage& image) {
  MalvicRegion r{};
  const std::uint8_t mode = in.Byte();
  r.Field = mode & 1;
  if ((mode & 0x80) != 0) {
    r.X = in.Le16();
    r.Y = in.Le16();
    r.Width = in.Le16();
    r.Height = in.Le16();
  } else if ((mode & 0x02) != 0) {
    r.Width = image.Width;
    r.Height = image.Height;
  } else {
    r.X = in.Byte() % (image.Width + 1);
    r.Y = in.Byte() % (image.Height + 1);
    r.Width = in.Byte() % (image.Width - r.X + 1);
    r.Height = in.Byte() % (image.Height - r.Y + 1);
  }
  return r;
}

double Real(fuzz::FuzzInput& in) {
  const std::uint8_t b = in.Byte();
  if (b == 0xFF) {
    const std::uint64_t low = in.Le32();
    const std::uint64_t bits = low | (static_cast<std::uint64_t>(in.Le32()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;  // NaN, infinities, huge values
  }
  return static_cast<double>(b) / 4.0;
}

float Factor(fuzz::FuzzInput& in) {
  const std::uint8_t b = in.Byte();
  if (b == 0xFF) {
    const std::uint32_t bits = in.Le32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  return static_cast<float>(b) / 32.0f;
}

MalvicSubPixelRegion MakeSubPixelRegion(fuzz::FuzzInput& in, const MalvicImage& image) {
  const MalvicRegion whole = MakeRegion(in, image);
  MalvicSubPixelRegion r{};
  r.Field = whole.Field;
  const std::uint8_t fractions = in.Byte();
  if ((fractions & 0x80) != 0) {
    r.X = Real(in);
    r.Y = Real(in);
    r.Width = Real(in);
    r.Height = Real(in);
  } else {
    r.X = whole.X + (fractions & 3) / 4.0;
    r.Y = whole.Y + ((fractions >> 2) & 3) / 4.0;
    r.Width = whole.Width;
    r.Height = whole.Height;
  }
  return r;
}

// The header the mixing blocks share.
template <class Params>
void MakeMix(fuzz::FuzzInput& in, Params& p, FuzzedImage (&images)[3]) {
  for (FuzzedImage& i : images) MakeImage(in, i);
  p.A = images[0].record;
  p.B = images[1].record;
  p.Out = images[2].record;
  p.ARegion = MakeRegion(in, p.A);
  p.BRegion = MakeRegion(in, p.B);
  p.OutRegion = MakeRegion(in, p.Out);
  p.MixWidth = in.Byte();
  p.MixHeight = in.Byte();
  p.NonTemporalStores = in.Byte() & 1;
}

struct Fields {
  std::uint8_t in2, out2, up, a, b;
};

Fields MakeFields(fuzz::FuzzInput& in) {
  const std::uint8_t f = in.Byte();
  return {static_cast<std::uint8_t>(f & 1), static_cast<std::uint8_t>((f >> 1) & 1),
          static_cast<std::uint8_t>((f >> 2) & 1), static_cast<std::uint8_t>((f >> 3) & 1),
          static_cast<std::uint8_t>((f >> 4) & 1)};
}

template <class Params>
void SetFields(Params& p, const Fields& f) {
  p.InField2Dominant = f.in2;
  p.OutField2Dominant = f.out2;
  p.DominanceByShiftingUp = f.up;
  p.ProcessFieldA = f.a;
  p.ProcessFieldB = f.b;
}

DspTapRecord MakeTaps(fuzz::FuzzInput& in) {
  DspTapRecord t{};
  t.HorizontalTaps = in.Byte() % 20;
  t.HorizontalLevel = in.Byte() % 128;
  t.VerticalTaps = in.Byte() % 20;
  t.VerticalLevel = in.Byte() % 128;
  return t;
}

MalvicFilterSettings MakeFilterSettings(fuzz::FuzzInput& in) {
  MalvicFilterSettings s{};
  const std::uint8_t b = in.Byte();
  s.ScalerMode = b % 4;
  s.FilterType = (b >> 2) % 4;
  s.UseFactors = (b >> 4) & 1;
  s.WidthFactor = Factor(in);
  s.HeightFactor = Factor(in);
  return s;
}

MalvicFilterKernel MakeKernel(fuzz::FuzzInput& in) {
  MalvicFilterKernel k{};
  for (std::uint32_t& w : k.Words) w = in.Byte() % 40;
  return k;
}

// A request's buffer: Height lines of Stride bytes (both planes of the alpha codes).
std::uint8_t* RequestBuffer(fuzz::FuzzInput& in, Block& block, std::uint32_t width,
                            std::uint32_t height, std::uint32_t format, std::uint32_t& stride) {
  const std::uint8_t shape = in.Byte();
  const std::uint32_t line = width * (PixelBytes(format) + (HasAlpha(format) ? 1 : 0));
  stride = (shape & 0x80) != 0 ? in.Le16() % 2048 : line + (shape & 0x1F);
  if ((shape & 0x60) == 0x60) return nullptr;
  return block.Make(static_cast<std::uint64_t>(height) * stride, shape);
}

void Resize(fuzz::FuzzInput& in, bool old) {
  MalvicResizeRequest r{};
  const std::uint8_t format = in.Byte();
  r.Format = format < 240 ? format % 15 : format;
  r.SrcWidth = in.Byte();
  r.SrcHeight = in.Byte();
  r.DstWidth = in.Byte();
  r.DstHeight = in.Byte();
  Block src, dst;
  r.SrcBuffer = RequestBuffer(in, src, r.SrcWidth, r.SrcHeight, r.Format, r.SrcStride);
  r.DstBuffer = RequestBuffer(in, dst, r.DstWidth, r.DstHeight, r.Format, r.DstStride);
  const std::uint8_t words = in.Byte();
  r.Interlaced = words & 1;
  r.HighQuality = (words >> 1) & 1;
  r.OpaqueAlpha = (words >> 2) & 1;
  r.ProcessFieldA = (words >> 3) & 1;
  r.ProcessFieldB = (words >> 4) & 1;
  r.Mode = in.Byte() % 16;
  const std::uint8_t aspects = in.Byte();
  r.SrcAspect = aspects % 4;
  r.DstAspect = (aspects >> 2) % 4;
  r.AtomicTime = Real(in);
  if (old) {
    Api()->ResizeOnceOld(&r);
  } else {
    Api()->ResizeOnce(&r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  CInterface* api = Api();
  const std::uint8_t slot = in.Byte();
  switch (slot % 28) {
    case 0: {
      MalvicDissolveParams p{};
      FuzzedImage images[3];
      MakeMix(in, p, images);
      p.Level = Real(in);
      if (in.Bool()) {
        api->DissolveWithAlphaPlane(&p);
      } else {
        api->Dissolve(&p);
      }
      break;
    }
    case 1: {
      MalvicWipeParams p{};
      FuzzedImage images[3];
      MakeMix(in, p, images);
      p.PatternScale = in.Le16();
      p.Level = Real(in);
      std::vector<std::uint16_t> pattern(static_cast<std::size_t>(p.MixWidth) * p.MixHeight);
      for (std::uint16_t& v : pattern) v = static_cast<std::uint16_t>(in.Byte() << 8);
      pattern.shrink_to_fit();
      p.Pattern = (in.Byte() & 0x0F) == 0x0F ? nullptr : pattern.data();
      api->PatternWipe(&p);
      break;
    }
    case 2: {
      MalvicCompositeParams p{};
      FuzzedImage images[3];
      MakeMix(in, p, images);
      p.OpacityB = Real(in);
      p.OpacityA = Real(in);
      api->CompositeOver(&p);
      break;
    }
    case 3: {
      MalvicBoundsParams p{};
      FuzzedImage image;
      MakeImage(in, image);
      p.Image = image.record;
      p.Region = MakeRegion(in, p.Image);
      p.RoundToEight = in.Byte() & 1;
      p.LineWidth = in.Byte();
      MalvicRegion result{};
      api->FindOpaqueBounds(&p, &result);
      break;
    }
    case 4: {
      MalvicFlipParams p{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      p.FlipMode = in.Byte() % 4;
      p.FieldWise = in.Byte() & 1;
      api->FlipImage(&p);
      break;
    }
    case 5: {
      const std::uint32_t bytes = in.Le16() % 8192;
      Block a, b;
      std::uint8_t* to = a.Make(bytes, 1);
      const std::uint8_t* from = b.Make(bytes, 2);
      api->FastMemoryCopy(to, from, bytes);
      break;
    }
    case 6: {
      MalvicCopyParams p{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      p.StreamingStores = in.Byte() & 1;
      api->CopyImage(&p);
      break;
    }
    case 7: {
      MalvicFillParams p{};
      constexpr std::uint32_t kBits[] = {8, 16, 24, 32, 48, 64, 0, 12};
      p.Value = in.Le32();
      p.ValueHigh = in.Le32();
      p.AlphaValue = in.Le16();
      const std::uint8_t bits = in.Byte();
      p.ElementBits = kBits[bits % 8];
      p.AlphaElementBits = (bits & 0x10) != 0 ? 16 : ((bits & 0x20) != 0 ? 4 : 8);
      FuzzedImage image;
      MakeImage(in, image);
      p.Image = image.record;
      p.Region = MakeRegion(in, p.Image);
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      p.StreamingStores = in.Byte() & 1;
      api->FillImage(&p);
      break;
    }
    case 8: {
      MalvicExtractFieldParams p{};
      FuzzedImage a, b, c;
      MakeImage(in, a);
      MakeImage(in, b);
      MakeImage(in, c);
      p.In = a.record;
      p.Out1 = b.record;
      p.Out2 = c.record;
      p.InRegion = MakeRegion(in, p.In);
      p.Out1Region = MakeRegion(in, p.Out1);
      p.Out2Region = MakeRegion(in, p.Out2);
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      p.SecondField = in.Byte() & 1;
      api->ExtractField(&p);
      break;
    }
    case 9: {
      MalvicSplitFieldsParams p{};
      FuzzedImage a, b, c;
      MakeImage(in, a);
      MakeImage(in, b);
      MakeImage(in, c);
      p.In = a.record;
      p.FieldA = b.record;
      p.FieldB = c.record;
      p.InRegion = MakeRegion(in, p.In);
      p.FieldRegion = MakeRegion(in, p.FieldA);
      p.Reserved = in.Byte() == 0xFF ? 1 : 0;
      api->ExtractFieldToImage(&p);
      break;
    }
    case 10: {
      MalvicWeaveParams p{};
      FuzzedImage a, b, c;
      MakeImage(in, a);
      MakeImage(in, b);
      MakeImage(in, c);
      p.In1 = a.record;
      p.In2 = b.record;
      p.Out = c.record;
      p.In1Region = MakeRegion(in, p.In1);
      p.In2Region = MakeRegion(in, p.In2);
      p.OutRegion = MakeRegion(in, p.Out);
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      const std::uint8_t words = in.Byte();
      p.SecondField = words & 1;
      p.WeaveMode = (words >> 1) % 4;
      api->WeaveFields(&p);
      break;
    }
    case 11: {
      MalvicConvertParams p{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      const std::uint8_t words = in.Byte();
      p.SourceOption = words & 1;
      p.FieldsAsFrame = (words >> 1) & 1;
      p.FlipVertical = (words >> 2) & 1;
      p.ConvertFullRange = (words >> 3) & 1;
      p.StreamingStores = (words >> 4) & 1;
      p.ClampLegal = (words >> 5) & 1;
      p.ConstantAlpha = in.Le16();
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      api->ConvertPixelFormat(&p);
      break;
    }
    case 12: {
      MalvicColorAdjustParams p{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      p.OpWidth = in.Byte();
      p.OpHeight = in.Byte();
      p.Contrast = static_cast<std::int8_t>(in.Byte());
      p.Brightness = static_cast<std::int8_t>(in.Byte());
      p.Saturation = static_cast<std::int8_t>(in.Byte());
      p.Hue = in.Le16() % 512;
      p.StreamingStores = in.Byte() & 1;
      api->AdjustColor(&p);
      break;
    }
    case 13: {
      MalvicShiftParams p{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      const std::uint8_t words = in.Byte();
      p.SecondField = words & 1;
      p.BothFields = (words >> 1) & 1;
      api->CopyRegionFieldAware(&p);
      break;
    }
    case 14:
    case 15: {
      MalvicSubPixelFilterParams sub{};
      MalvicFilterParams whole{};
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      const std::uint8_t kind = in.Byte();
      const MalvicFilterKernel kernel = MakeKernel(in);
      const Fields fields = MakeFields(in);
      const MalvicFilterKernel* k = (kind & 0x80) != 0 ? nullptr : &kernel;
      if (slot % 28 == 14) {
        sub.FilterKind = kind % 4;
        sub.Kernel = k;
        sub.In = a.record;
        sub.Out = b.record;
        sub.InRegion = MakeSubPixelRegion(in, sub.In);
        sub.OutRegion = MakeSubPixelRegion(in, sub.Out);
        SetFields(sub, fields);
        api->SubPixelFilter(&sub);
      } else {
        whole.FilterKind = kind % 4;
        whole.Kernel = k;
        whole.In = a.record;
        whole.Out = b.record;
        whole.InRegion = MakeRegion(in, whole.In);
        whole.OutRegion = MakeRegion(in, whole.Out);
        SetFields(whole, fields);
        whole.BandCount = in.Byte() % 4;
        whole.BandIndex = in.Byte() % 5;
        api->Filter(&whole);
      }
      break;
    }
    case 16: {
      MalvicSubPixelScaleParams p{};
      const MalvicFilterSettings settings = MakeFilterSettings(in);
      const DspTapRecord taps = MakeTaps(in);
      const std::uint8_t use = in.Byte();
      p.FilterSettings = (use & 0x80) != 0 ? nullptr : &settings;
      p.UseTaps = use % 4;
      p.Taps = (use & 0x40) != 0 ? nullptr : &taps;
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeSubPixelRegion(in, p.In);
      p.OutRegion = MakeSubPixelRegion(in, p.Out);
      SetFields(p, MakeFields(in));
      p.Phase1 = Real(in);
      p.Phase2 = Real(in);
      api->SubPixelScale(&p);
      break;
    }
    case 17:
    case 18: {
      MalvicScaleParams p{};
      const bool non_uniform = slot % 28 == 17;
      const MalvicFilterSettings settings = MakeFilterSettings(in);
      const DspTapRecord taps = MakeTaps(in);
      const std::uint8_t use = in.Byte();
      p.UseTaps = use % 4;
      p.Taps = (use & 0x40) != 0 ? nullptr : &taps;
      FuzzedImage a, b;
      MakeImage(in, a);
      MakeImage(in, b);
      p.In = a.record;
      p.Out = b.record;
      p.InRegion = MakeRegion(in, p.In);
      p.OutRegion = MakeRegion(in, p.Out);
      SetFields(p, MakeFields(in));
      p.BandCount = in.Byte() % 4;
      p.BandIndex = in.Byte() % 5;
      MalvicNonUniformSettings nu{};
      std::vector<float> width_table, height_table;
      if (non_uniform) {
        const std::uint8_t words = in.Byte();
        nu.ScalerMode = (words & 0x80) != 0 ? 1 : 0;
        nu.FilterType = words % 4;
        nu.WidthTablePerOutput = (words >> 2) & 1;
        nu.HeightTablePerOutput = (words >> 3) & 1;
        // A table holds one entry per output pixel or per source pixel, as its flag says.
        width_table.resize(nu.WidthTablePerOutput ? p.OutRegion.Width : p.InRegion.Width);
        height_table.resize(nu.HeightTablePerOutput ? p.OutRegion.Height : p.InRegion.Height);
        for (float& f : width_table) f = static_cast<float>(in.Byte()) / 64.0f;
        for (float& f : height_table) f = static_cast<float>(in.Byte()) / 64.0f;
        width_table.shrink_to_fit();
        height_table.shrink_to_fit();
        nu.WidthTable = (words & 0x30) == 0x30 ? nullptr : width_table.data();
        nu.HeightTable = (words & 0x60) == 0x60 ? nullptr : height_table.data();
        p.FilterSettings = &nu;
        api->NonUniformScale(&p);
      } else {
        p.FilterSettings = (use & 0x80) != 0 ? nullptr : &settings;
        api->Scale(&p);
      }
      break;
    }
    case 19: {
      MalvicScalerQuery q{};
      for (std::uint32_t* w : {&q.SrcAspectX, &q.SrcAspectY, &q.SrcWidth, &q.SrcHeight,
                               &q.SrcRegionWidth, &q.SrcRegionHeight, &q.DstAspectX, &q.DstAspectY,
                               &q.DstWidth, &q.DstHeight, &q.DstRegionWidth, &q.DstRegionHeight}) {
        *w = (in.Byte() & 1) != 0 ? in.Le32() : in.Le16();
      }
      const std::uint8_t words = in.Byte();
      q.Fit = words & 1;
      q.Crop = (words >> 1) & 1;
      MalvicScalerAnswer answer{};
      api->ScalerCoefficients(&q, &answer);
      break;
    }
    case 20: {
      MalvicSubPixelScalerQuery q{};
      for (std::uint32_t* w : {&q.SrcAspectX, &q.SrcAspectY, &q.SrcWidth, &q.SrcHeight,
                               &q.DstAspectX, &q.DstAspectY, &q.DstWidth, &q.DstHeight}) {
        *w = (in.Byte() & 1) != 0 ? in.Le32() : in.Le16();
      }
      q.SrcRegionWidth = Real(in);
      q.SrcRegionHeight = Real(in);
      q.DstRegionWidth = Real(in);
      q.DstRegionHeight = Real(in);
      const std::uint8_t words = in.Byte();
      q.Fit = words & 1;
      q.Crop = (words >> 1) & 1;
      MalvicSubPixelScalerAnswer answer{};
      api->SubPixelScalerCoefficients(&q, &answer);
      break;
    }
    case 21:
    case 22:
      Resize(in, slot % 28 == 22);
      break;
    default:
      // The slots that only answer: not supported, the revision.
      api->NotSupported(in.Le32());
      api->GetImplementationRevision();
      break;
  }
  return 0;
}
