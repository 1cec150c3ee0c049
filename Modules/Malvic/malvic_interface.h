// The host's view of the worker image-processing library: the one export, the interface with its
// 40 operations in slot order, and every parameter block the operations take. A host (or the
// media streamer library) loads libMalvic.so, calls ApiGetInterface and then the operations; every
// object an operation hands out is destroyed through DestroyObject (or DestroyFrameRateConverter).
//
// Blocks are plain records in the native 64-bit layout: the members in the order given, each at
// its natural alignment (pointers 8 bytes, doubles on 8-byte boundaries). They are passed by
// pointer and only read, except where an operation's result record is named. No operation keeps
// a pointer into a block after it returns.
//
// Results are HRESULT-style 32-bit codes: 0 success, 0x80070057 bad parameter or handle,
// 0x80004005 failure, 0x80004001 unsupported, 0x8007000E no memory, 0x8000FFFF internal failure.

#ifndef MODULES_MALVIC_MALVIC_INTERFACE_H_
#define MODULES_MALVIC_MALVIC_INTERFACE_H_

#include <cstdint>

namespace MalvicDefinitions {

using HResult = std::int32_t;

// MalvicImageFormat: the Format code of an image.
enum MalvicImageFormat : std::uint32_t {
  kFormatBGR32I = 0,
  kFormatUnused1 = 1,
  kFormatBGR24I = 2,
  kFormatBGR24IA8P = 3,
  kFormatUYVY16I = 4,
  kFormatUYVY16IA8P = 5,
  kFormatYUYV16I = 6,
  kFormatYUYV16IA8P = 7,
  kFormatUVYY16I = 8,
  kFormatUVYY16IA8P = 9,
  kFormatY8PUV8I = 10,     // luma plane, then the interleaved U, V plane (Stride x Height further)
  kFormatY8PUV8IA8P = 11,  // as 10; the alpha plane follows the chroma plane
  kFormatCode12 = 12,
  kFormatA8P = 13,  // a lone 8-bit plane
  kFormatCode14 = 14,
};

// One image. For the formats with an alpha plane (3, 5, 7, 9) the plane starts right behind the
// colour plane, at Buffer + Height x Stride, with AlphaStride bytes a line; for 11 it starts
// behind the chroma plane, at Buffer + 2 x Height x Stride.
struct MalvicImage {
  std::uint8_t* Buffer;
  std::uint32_t Width;
  std::uint32_t Height;
  std::uint32_t Stride;
  std::uint32_t AlphaStride;
  std::uint32_t StandardDefinition;  // nonzero: BT.601, zero: BT.709
  std::uint32_t FullRange;           // nonzero: YCbCr uses 0..255
  std::uint32_t Orientation;         // 1: stored bottom-up
  std::uint32_t Format;              // MalvicImageFormat
};

// A rectangle of an image; with Field set, every other line of the image.
struct MalvicRegion {
  std::uint8_t Field;
  std::uint32_t X;
  std::uint32_t Y;
  std::uint32_t Width;
  std::uint32_t Height;
};

// The same rectangle with sub-pixel position and size.
struct MalvicSubPixelRegion {
  std::uint8_t Field;
  double X;
  double Y;
  double Width;
  double Height;
};

// The base of every object an operation hands out. Hosts treat it as an opaque handle and give
// it back through DestroyObject; its one operation is the deleting destructor (bit 0 of the flag
// word: give the memory back after destruction).
class CAnyObject {
 public:
  virtual void DeletingDestructor(std::uint32_t flags) = 0;

 protected:
  ~CAnyObject() = default;
};

// ---- Mixing (slots 2 to 7) ----

// The mixing blocks begin with the same nine members (the mix header).
struct MalvicDissolveParams {
  MalvicImage A;  // first source (the background of slots 5 and 6)
  MalvicImage B;  // second source (the foreground of slots 5 and 6)
  MalvicImage Out;
  MalvicRegion ARegion;
  MalvicRegion BRegion;
  MalvicRegion OutRegion;
  std::uint32_t MixWidth;
  std::uint32_t MixHeight;  // halved when OutRegion.Field is set
  std::uint8_t NonTemporalStores;
  double Level;  // 0.0 shows A, 1.0 shows B
};

struct MalvicWipeParams {
  MalvicImage A;  // first source (the background of slots 5 and 6)
  MalvicImage B;  // second source (the foreground of slots 5 and 6)
  MalvicImage Out;
  MalvicRegion ARegion;
  MalvicRegion BRegion;
  MalvicRegion OutRegion;
  std::uint32_t MixWidth;
  std::uint32_t MixHeight;  // halved when OutRegion.Field is set
  std::uint8_t NonTemporalStores;
  const std::uint16_t* Pattern;  // MixWidth values a line, lines one after another
  std::uint16_t PatternScale;
  double Level;
};

struct MalvicCompositeParams {
  MalvicImage A;  // first source (the background of slots 5 and 6)
  MalvicImage B;  // second source (the foreground of slots 5 and 6)
  MalvicImage Out;
  MalvicRegion ARegion;
  MalvicRegion BRegion;
  MalvicRegion OutRegion;
  std::uint32_t MixWidth;
  std::uint32_t MixHeight;  // halved when OutRegion.Field is set
  std::uint8_t NonTemporalStores;
  double OpacityB;
  double OpacityA;
};

struct MalvicBoundsParams {
  MalvicImage Image;
  MalvicRegion Region;
  std::uint32_t RoundToEight;
  std::uint32_t LineWidth;
};

// ---- Copy, fill, flip and fields (slots 8 to 14, 18) ----

struct MalvicFlipParams {
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint32_t FlipMode;  // 0 upside down, 1 mirrored, 2 both
  std::uint8_t FieldWise;
};

struct MalvicCopyParams {
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
  std::uint8_t StreamingStores;
};

struct MalvicFillParams {
  std::uint32_t Value;
  std::uint32_t ValueHigh;
  std::uint32_t AlphaValue;
  std::uint32_t ElementBits;       // 8, 16, 24, 32, 48 or 64
  std::uint32_t AlphaElementBits;  // 8 or 16
  MalvicImage Image;
  MalvicRegion Region;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
  std::uint8_t StreamingStores;
};

struct MalvicExtractFieldParams {
  MalvicImage In;
  MalvicImage Out1;
  MalvicImage Out2;  // null Buffer: one field into Out1
  MalvicRegion InRegion;
  MalvicRegion Out1Region;
  MalvicRegion Out2Region;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
  std::uint8_t Reserved;
  std::uint8_t SecondField;
};

struct MalvicSplitFieldsParams {
  MalvicImage In;
  MalvicImage Unused;
  MalvicImage FieldA;
  MalvicImage FieldB;
  MalvicRegion InRegion;
  MalvicRegion FieldRegion;
  std::uint32_t Reserved;  // must be 0
};

struct MalvicWeaveParams {
  MalvicImage In1;
  MalvicImage In2;
  MalvicImage Out;
  MalvicRegion In1Region;
  MalvicRegion In2Region;
  MalvicRegion OutRegion;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
  std::uint8_t Reserved;
  std::uint8_t SecondField;
  std::uint32_t WeaveMode;  // 0 weave, 1 line doubling, 2 line interpolation
};

struct MalvicShiftParams {
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint8_t SecondField;
  std::uint8_t BothFields;
};

// ---- Conversion and colour (slots 16, 17) ----

struct MalvicConvertParams {
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint8_t SourceOption;  // must be 0 for RGB sources
  std::uint8_t FieldsAsFrame;
  std::uint8_t FlipVertical;
  std::uint8_t ConvertFullRange;
  std::uint8_t StreamingStores;
  std::uint8_t ClampLegal;
  std::uint32_t ConstantAlpha;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
};

struct MalvicColorAdjustParams {
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint32_t OpWidth;
  std::uint32_t OpHeight;
  std::int8_t Contrast;    // -99..99
  std::int8_t Brightness;  // any
  std::int8_t Saturation;  // -100..100
  std::uint16_t Hue;       // 0..360, 180 = no change
  std::uint8_t StreamingStores;
};

// ---- Scaling and filtering (slots 19 to 26) ----

// The scaler's tap record: taps 3..15 and a level 0..100 per direction (100: not filtered).
struct DspTapRecord {
  std::uint32_t HorizontalTaps;
  std::uint32_t HorizontalLevel;
  std::uint32_t Reserved;
  std::uint32_t VerticalTaps;
  std::uint32_t VerticalLevel;
};

struct MalvicFilterSettings {
  std::uint32_t ScalerMode;  // 0 general, 1 exact 2:1 and 4:1, 2 fixed HD widths
  std::uint32_t FilterType;  // 0, 1 or 2
  float WidthFactor;
  float HeightFactor;
  std::uint8_t UseFactors;
};

struct MalvicNonUniformSettings {
  std::uint32_t ScalerMode;  // must be 0
  std::uint32_t FilterType;
  const float* WidthTable;
  const float* HeightTable;
  std::uint8_t WidthTablePerOutput;
  std::uint8_t HeightTablePerOutput;
};

struct MalvicScaleParams {
  // MalvicFilterSettings for Scale, MalvicNonUniformSettings for NonUniformScale; required.
  const void* FilterSettings;
  std::uint32_t UseTaps;
  const DspTapRecord* Taps;
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint8_t InField2Dominant;
  std::uint8_t OutField2Dominant;
  std::uint8_t DominanceByShiftingUp;
  std::uint8_t ProcessFieldA;
  std::uint8_t ProcessFieldB;
  std::uint32_t BandCount;  // 0 and 0 for a whole-picture job
  std::uint32_t BandIndex;  // 1-based
};

struct MalvicSubPixelScaleParams {
  const MalvicFilterSettings* FilterSettings;
  std::uint32_t UseTaps;  // 0, 1 or 2
  const DspTapRecord* Taps;
  MalvicImage In;
  MalvicImage Out;
  MalvicSubPixelRegion InRegion;
  MalvicSubPixelRegion OutRegion;
  std::uint8_t InField2Dominant;
  std::uint8_t OutField2Dominant;
  std::uint8_t DominanceByShiftingUp;
  std::uint8_t ProcessFieldA;
  std::uint8_t ProcessFieldB;
  double Phase1;
  double Phase2;
};

// Seven words: a tap record for kind 1; box width (word 1) and height (word 3) for kind 2.
struct MalvicFilterKernel {
  std::uint32_t Words[7];
};

struct MalvicFilterParams {
  std::uint32_t FilterKind;  // 1 taps and levels, 2 box
  const MalvicFilterKernel* Kernel;
  MalvicImage In;
  MalvicImage Out;
  MalvicRegion InRegion;
  MalvicRegion OutRegion;
  std::uint8_t InField2Dominant;
  std::uint8_t OutField2Dominant;
  std::uint8_t DominanceByShiftingUp;
  std::uint8_t ProcessFieldA;
  std::uint8_t ProcessFieldB;
  std::uint32_t BandCount;
  std::uint32_t BandIndex;
};

struct MalvicSubPixelFilterParams {
  std::uint32_t FilterKind;
  const MalvicFilterKernel* Kernel;
  MalvicImage In;
  MalvicImage Out;
  MalvicSubPixelRegion InRegion;
  MalvicSubPixelRegion OutRegion;
  std::uint8_t InField2Dominant;
  std::uint8_t OutField2Dominant;
  std::uint8_t DominanceByShiftingUp;
  std::uint8_t ProcessFieldA;
  std::uint8_t ProcessFieldB;
};

struct MalvicScalerQuery {
  std::uint32_t SrcAspectX;
  std::uint32_t SrcAspectY;
  std::uint32_t SrcWidth;
  std::uint32_t SrcHeight;
  std::uint32_t SrcRegionWidth;
  std::uint32_t SrcRegionHeight;
  std::uint32_t Reserved1;
  std::uint32_t DstAspectX;
  std::uint32_t DstAspectY;
  std::uint32_t DstWidth;
  std::uint32_t DstHeight;
  std::uint32_t DstRegionWidth;
  std::uint32_t DstRegionHeight;
  std::uint32_t Reserved2;
  std::uint8_t Fit;   // fit to the width
  std::uint8_t Crop;  // fill by cropping the source
};

struct MalvicScalerAnswer {
  std::uint32_t Width;
  std::uint32_t Height;
  float ScaleX;
  float ScaleY;
};

struct MalvicSubPixelScalerQuery {
  std::uint32_t SrcAspectX;
  std::uint32_t SrcAspectY;
  std::uint32_t SrcWidth;
  std::uint32_t SrcHeight;
  double SrcRegionWidth;
  double SrcRegionHeight;
  std::uint32_t Skipped1[2];
  std::uint32_t DstAspectX;
  std::uint32_t DstAspectY;
  std::uint32_t DstWidth;
  std::uint32_t DstHeight;
  double DstRegionWidth;
  double DstRegionHeight;
  std::uint8_t Skipped2[8];
  std::uint8_t Fit;
  std::uint8_t Crop;
};

struct MalvicSubPixelScalerAnswer {
  double Width;
  double Height;
  float ScaleX;
  float ScaleY;
};

// ---- Worker pools (slots 2, 24, 35, 36) ----

struct WorkerPoolConfig {
  std::uint32_t MaxWorkers;     // 0: the number of processors
  std::uint32_t UseAllWorkers;  // low byte nonzero: every job uses MaxWorkers bands
};

// A scale job: the Scale block, then the job's time target in milliseconds (0: the default).
struct DataScale {
  MalvicScaleParams Params;
  double AtomicTime;
};

// A dissolve job: the Dissolve block, then the job's time target in milliseconds (0: default).
struct DataDissolve {
  MalvicDissolveParams Params;
  double AtomicTime;
};

// ---- Resizers (slots 29 to 31, 33, 34) ----

struct MalvicResizeRequest {
  std::uint32_t Format;
  std::uint32_t SrcWidth;
  std::uint32_t SrcHeight;
  std::uint32_t SrcStride;  // both planes for the alpha formats
  std::uint8_t* SrcBuffer;
  std::uint32_t DstWidth;
  std::uint32_t DstHeight;
  std::uint32_t DstStride;
  std::uint8_t* DstBuffer;
  std::uint8_t Interlaced;
  std::uint32_t Mode;  // 0..14
  std::uint8_t HighQuality;
  std::uint8_t OpaqueAlpha;
  std::uint32_t SrcAspect;  // 0 square pixels, 1 4:3, 2 16:9
  std::uint32_t DstAspect;
  std::uint8_t ProcessFieldA;
  std::uint8_t ProcessFieldB;
  double AtomicTime;
};

struct MalvicResizerConfig {
  std::uint32_t WorkerCount;  // 0: the number of processors
  std::uint32_t Reserved;
};

// ---- Frame-rate converter (slots 27, 28, 37, 38) ----

class FrameSet;  // held by the converter; handed out by FrameRateConvertKeep

// What the converter hands to the host's GetFrame: the host fills Image (Buffer first of all)
// and the three field bytes, and answers 0 when the frame is there.
struct GetFrameRecord {
  void* Context1;
  void* Context2;
  std::uint32_t InputFrame;  // FirstFrame + n
  MalvicImage Image;
  MalvicRegion Region;
  std::uint8_t FieldSelect;
  std::uint8_t Reserved[2];
  std::uint8_t FieldFlag0;
  std::uint8_t FieldFlag1;
};

using FrameRateGetFrame = std::int32_t (*)(GetFrameRecord* record);

struct FrameRateConverterConfig {
  FrameRateGetFrame GetFrame;  // required
  std::uint32_t Unused2;
  void* Context1;  // handed to GetFrame
  void* Context2;
  MalvicImage Image;    // layout of the input frames as the host delivers them
  MalvicRegion Region;  // the converted rectangle; Field: one field of an interlaced frame
  std::uint32_t Unused7[2];
  std::uint32_t WorkFormat;  // frame store format when Mode is not 2
  std::uint32_t FirstFrame;  // added to every input frame number
  std::uint32_t SourceRate;
  std::uint32_t DestinationRate;
  float EngineValue;
  std::uint8_t HelperThread;  // not used
  std::uint32_t EngineWord1;
  std::uint32_t EngineWord2;
  std::uint8_t EngineByte;
  std::uint32_t EngineWord3;
  std::uint32_t EngineWord4;
  std::uint32_t Mode;               // 2: motion-compensated
  std::uint32_t Levels;             // 0 means 3; at most 5
  std::uint32_t CostThreshold[5];   // 0 means 8; at most 255
  std::uint32_t OutputRate;         // DestinationRate when 0
  std::uint32_t BlockWidth[5];      // 0 means 16; 8..32
  std::uint32_t BlockHeight[5];     // 0 means 16; 8..32
  std::uint32_t BlockStep[2];       // 0 means 16; 8..32
  std::uint32_t SearchRangeX[5];    // 0 means 1; at most Region.Width / 4
  std::uint32_t SearchRangeY[5];    // 0 means 1; at most Region.Height / 4
  std::uint32_t EngineLimit;        // at most 16384
  std::uint32_t ReselectThreshold;  // compared with each vector's error
  std::uint8_t Smooth[5];
  std::uint8_t LevelBytes[5];
  std::uint8_t MotionCompensation;  // bit 0 on
  std::uint8_t MipMapNearest;       // nonzero: pyramid levels by nearest sampling
  std::uint8_t Unused29[3];
  std::uint8_t NoCache;
  std::uint8_t Unused31[2];
  std::uint8_t EngineFlag;
  std::uint8_t ProcessAlpha;
  std::uint8_t Unused34;
  std::uint8_t DrawVectors;
  std::uint8_t Unused36[6];
};

struct FrameRequest {
  std::uint32_t FrameNumber;
  std::uint8_t CacheTag;
  MalvicImage Out;
  MalvicRegion OutRegion;
  std::uint8_t Reserved1;
  std::uint8_t FieldOrder;
  std::uint8_t Reserved2;
  std::uint8_t StreamingStores;
  std::uint8_t ClampLegal;
  std::uint8_t ConvertFullRange;
  std::uint8_t FlipVertical;
};

struct FramePair {
  FrameSet* A;
  FrameSet* B;
};

// ---- The interface ----

// The 40 operations in slot order. The object is static, has no state of its own and is never
// destroyed by a client; any thread may call it. Handles are objects made by slots 33 to 37.
class CInterface {
 public:
  virtual bool Initialize() = 0;                                                        // 0
  virtual void Uninitialize() = 0;                                                      // 1
  virtual HResult DissolveOnWorkers(CAnyObject* workers, const DataDissolve* job) = 0;  // 2
  virtual HResult Dissolve(const MalvicDissolveParams* params) = 0;                     // 3
  virtual HResult PatternWipe(const MalvicWipeParams* params) = 0;                      // 4
  virtual HResult DissolveWithAlphaPlane(const MalvicDissolveParams* params) = 0;       // 5
  virtual HResult CompositeOver(const MalvicCompositeParams* params) = 0;               // 6
  virtual HResult FindOpaqueBounds(const MalvicBoundsParams* params,
                                   MalvicRegion* result) = 0;     // 7
  virtual HResult FlipImage(const MalvicFlipParams* params) = 0;  // 8
  virtual HResult FastMemoryCopy(void* destination, const void* source,
                                 std::uint32_t bytes) = 0;                         // 9
  virtual HResult CopyImage(const MalvicCopyParams* params) = 0;                   // 10
  virtual HResult FillImage(const MalvicFillParams* params) = 0;                   // 11
  virtual HResult ExtractField(const MalvicExtractFieldParams* params) = 0;        // 12
  virtual HResult ExtractFieldToImage(const MalvicSplitFieldsParams* params) = 0;  // 13
  virtual HResult WeaveFields(const MalvicWeaveParams* params) = 0;                // 14
  virtual HResult NotSupported(std::uint32_t unused) = 0;                          // 15
  virtual HResult ConvertPixelFormat(const MalvicConvertParams* params) = 0;       // 16
  virtual HResult AdjustColor(const MalvicColorAdjustParams* params) = 0;          // 17
  virtual HResult CopyRegionFieldAware(const MalvicShiftParams* params) = 0;       // 18
  virtual HResult SubPixelFilter(const MalvicSubPixelFilterParams* params) = 0;    // 19
  virtual HResult Filter(const MalvicFilterParams* params) = 0;                    // 20
  virtual HResult SubPixelScale(const MalvicSubPixelScaleParams* params) = 0;      // 21
  virtual HResult NonUniformScale(const MalvicScaleParams* params) = 0;            // 22
  virtual HResult Scale(const MalvicScaleParams* params) = 0;                      // 23
  virtual HResult ScaleOnWorkers(CAnyObject* workers, const DataScale* job) = 0;   // 24
  virtual HResult SubPixelScalerCoefficients(const MalvicSubPixelScalerQuery* query,
                                             MalvicSubPixelScalerAnswer* answer) = 0;  // 25
  virtual HResult ScalerCoefficients(const MalvicScalerQuery* query,
                                     MalvicScalerAnswer* answer) = 0;  // 26
  virtual HResult FrameRateConvertKeep(CAnyObject* converter, const FrameRequest* request,
                                       FramePair* pair) = 0;                                 // 27
  virtual HResult FrameRateConvert(CAnyObject* converter, const FrameRequest* request) = 0;  // 28
  virtual HResult ResizeOnce(const MalvicResizeRequest* request) = 0;                        // 29
  virtual HResult Resize(CAnyObject* resizer, const MalvicResizeRequest* request) = 0;       // 30
  virtual HResult ResizeOnceOld(const MalvicResizeRequest* request) = 0;                     // 31
  virtual std::uint32_t GetImplementationRevision() = 0;                                     // 32
  virtual CAnyObject* CreateResizer(const MalvicResizerConfig* config) = 0;                  // 33
  virtual CAnyObject* CreateDefaultResizer() = 0;                                            // 34
  virtual CAnyObject* CreateScalerWorkers(const WorkerPoolConfig* config) = 0;               // 35
  virtual CAnyObject* CreateDissolveWorkers(const WorkerPoolConfig* config) = 0;             // 36
  virtual CAnyObject* CreateFrameRateConverter(const FrameRateConverterConfig* config) = 0;  // 37
  virtual HResult DestroyFrameRateConverter(CAnyObject* converter) = 0;                      // 38
  virtual void DestroyObject(CAnyObject* object) = 0;                                        // 39

 protected:
  ~CInterface() = default;
};

// The revision that GetImplementationRevision reports and the calibration results must carry.
inline constexpr std::uint32_t kImplementationRevision = 5;

}  // namespace MalvicDefinitions

// The one export: the library's interface object, the same on every call; null when the
// process's shared services library cannot give its system object.
extern "C" __attribute__((visibility("default"))) MalvicDefinitions::CInterface* ApiGetInterface();

#endif  // MODULES_MALVIC_MALVIC_INTERFACE_H_
