/*
 * Checks the library's binary interface and the error behaviour of its exported functions. The
 * first test parses the ELF file for its dynamic symbols, compares them with a fixed list, then
 * loads the library and looks each name up. The other tests call the functions directly with null
 * records, bad handles and a converter that throws, and watch result codes and reference counts.
 * They share the process-wide handle registry, where a converter made through the export stays
 * registered after its test ends.
 */
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Modules/Scalvor/frame_rate.h"
#include "Modules/Scalvor/handles.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace scalvor {
namespace {

// Compared as a whole set, so an added, renamed or dropped export must be changed here as well;
// the order does not matter.
const std::set<std::string> kExports = {"DspScaler",
                                        "DspSubPixelScaler",
                                        "DspNonUniformScaler",
                                        "DspScalerHelper",
                                        "DspSubPixelScalerHelper",
                                        "DspFilter",
                                        "DspSubPixelFilter",
                                        "DspCompare",
                                        "DspBufferSmartCopy",
                                        "DspCreateFrameRateConverter",
                                        "DspCreateMipMaps",
                                        "DspCreateMotionVectors",
                                        "DspFrameRateConvert"};

// The names the library's dynamic symbol table defines (global or weak, with a section).
std::set<std::string> DefinedDynamicSymbols(const char* path) {
  // Opening at the end makes tellg return the file size, which sizes the buffer before the read
  // starts again from 0.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::set<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    // Only the dynamic table counts. Names that appear solely in the ordinary symbol table are not
    // visible to a program that loads the library.
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // For a symbol table section, sh_link is the index of the string table that holds its names.
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    // An Elf64_Sym takes 24 bytes, so a section of 336 bytes holds 14 entries, the first being the
    // reserved undefined one.
    const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t s = 0; s < count; ++s) {
      const Elf64_Sym& sym = symbols[s];
      const int binding = ELF64_ST_BIND(sym.st_info);
      // Undefined entries are what the library imports from others, and local ones cannot be
      // linked against; neither is an export.
      if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      names.insert(bytes.data() + strings.sh_offset + sym.st_name);
    }
  }
  return names;
}

TEST(Exports, ExactlyTheThirteenOperationsAreVisible) {
  EXPECT_EQ(DefinedDynamicSymbols(SCALVOR_LIBRARY_PATH), kExports);
  // RTLD_NOW resolves function references at load time, so a missing dependency fails here and not
  // at a later call. RTLD_LOCAL keeps the library's names out of the lookups of other modules.
  void* library = dlopen(SCALVOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string& name : kExports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  dlclose(library);
}

TEST(Exports, NullRecordsAndBadHandles) {
  EXPECT_EQ(DspScaler(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspSubPixelScaler(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspNonUniformScaler(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspFilter(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspSubPixelFilter(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspCompare(nullptr), imaging::kEPointer);
  EXPECT_EQ(DspBufferSmartCopy(nullptr), imaging::kEPointer);
  DspHandle handle = nullptr;
  EXPECT_EQ(DspCreateFrameRateConverter(nullptr, &handle), imaging::kEPointer);
  DspFrameRateConverterConfig config{};
  config.ulFirstWord = 1;
  config.lWidth = config.lHeight = 64;
  EXPECT_EQ(DspCreateFrameRateConverter(&config, nullptr), imaging::kEPointer);
  ASSERT_EQ(DspCreateFrameRateConverter(&config, &handle), imaging::kSOk);
  EXPECT_EQ(DspCreateMipMaps(handle, nullptr), imaging::kEPointer);
  EXPECT_EQ(DspCreateMotionVectors(handle, nullptr), imaging::kEPointer);

  DspMipMapParams mips{};
  // The address of a local variable is a readable, non-null pointer that was never registered, so
  // a null test alone would not refuse it.
  int not_a_handle = 0;
  for (DspHandle bad :
       {static_cast<DspHandle>(nullptr), reinterpret_cast<DspHandle>(std::uintptr_t{0xFFFFFFFFu}),
        reinterpret_cast<DspHandle>(~std::uintptr_t{0}), static_cast<DspHandle>(&not_a_handle)}) {
    EXPECT_EQ(DspCreateMipMaps(bad, &mips), imaging::kEHandle);
    // The record is null here too, yet the answer is E_HANDLE, because this export looks at the
    // handle first.
    EXPECT_EQ(DspFrameRateConvert(bad, nullptr, 0), imaging::kEHandle);
  }
  // The record of DspFrameRateConvert is not tested by the export.
  EXPECT_NE(DspFrameRateConvert(handle, nullptr, 0), imaging::kEHandle);

  // A configuration error releases the new object; nothing is handed out.
  config.ulMode = 6;
  // Starts as null so that the check below can tell whether the failed call wrote to it.
  DspHandle refused = nullptr;
  EXPECT_EQ(DspCreateFrameRateConverter(&config, &refused), imaging::kEInvalidArg);
  EXPECT_EQ(refused, nullptr);
}

// Stands in for a converter whose work fails by exception, which drives WithConverter into its
// catch block.
class ThrowingConverter final : public FrameRateConverter {
 public:
  HResult Convert(const DspFrameRateConvertParams*) override { throw std::runtime_error("x"); }
};

TEST(Exports, ExceptionsReleaseTheReferencesOfTheCall) {
  auto* converter = new ThrowingConverter();
  RegisterHandle(converter);
  EXPECT_EQ(DspFrameRateConvert(converter, nullptr, 0), imaging::kEUnexpected);
  // The count is 1 after registration, 2 during the call and must be 1 again; a missing release in
  // the catch block would leave 2.
  EXPECT_EQ(ReferenceCount(converter), 1);
  // A released object's handle is stale.
  DspHandle stale = converter;
  // Drops the last reference. `stale` still holds the old address, and the export must refuse it.
  Release(converter);
  EXPECT_EQ(DspFrameRateConvert(stale, nullptr, 0), imaging::kEHandle);
}

TEST(Handles, IdsAreUniqueAndNeverZero) {
  const std::uint32_t first = NextHandleId();
  const std::uint32_t second = NextHandleId();
  EXPECT_NE(first, second);
  EXPECT_NE(first, 0u);
  // Starts two below the wrap: the first call gives 0xFFFFFFFF, and the next passes over 0 to 1.
  std::uint32_t counter = 0xFFFFFFFEu;
  EXPECT_EQ(NextIdFrom(counter), 0xFFFFFFFFu);
  EXPECT_EQ(NextIdFrom(counter), 1u);  // 0 is skipped on wrap-around
  DspFrameRateConverter a;
  DspFrameRateConverter b;
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.self, &a);
  // Every local account may open the shared counter for reading and writing.
  struct stat st {};
  const std::string path = std::string("/dev/shm") + kHandleCounterName;
  // The permissions are compared only if the counter's file exists; otherwise this part passes
  // without checking anything.
  if (stat(path.c_str(), &st) == 0) {
    // The mask drops the file type bits. A usual umask of 022 would cut 0666 to 0644 at creation,
    // which this comparison would catch.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
  }
}

}  // namespace
}  // namespace scalvor
