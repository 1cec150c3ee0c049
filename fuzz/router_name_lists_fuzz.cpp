// The routers' name lists (RT-IN<n>.LST, RT-OUT<n>.LST beside the program): any file, found
// whatever the case of its name, loads without a crash, a damaged line ending its file; and the
// line parsers take any line on its own.

#include <QDir>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/foundation/router_names/router_name_list.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int router = input.IntInRange(1, 8);
  const bool destinations = input.Bool();
  const std::string_view bytes = input.Rest();

  static const std::filesystem::path folder = [] {
    const std::filesystem::path path = fuzz::ScratchFolder() / "lists";
    std::filesystem::create_directories(path);
    return path;
  }();
  // One file of the sixteen each time, under a name in another letter case.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const QString name = destinations ? router_names::RouterDestinationFileName(router)
                                    : router_names::RouterSourceFileName(router).toLower();
  fuzz::WriteScratchFile((std::filesystem::path("lists") / name.toStdString()).string(), bytes);

  router_names::RouterNameLists lists;
  router_names::RouterNameLoadReport report;
  router_names::LoadRouterNameLists(QString::fromStdString(folder.string()), lists, &report);

  // The line parsers on their own, line by line as a reader of the file would.
  const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    std::vector<router_names::NameListField> fields;
    router_names::ParseNameListLine(line, fields);
    router_names::RouterSourceEntry source;
    router_names::ParseRouterSourceLine(line, source);
    router_names::RouterDestinationEntry destination;
    router_names::ParseRouterDestinationLine(line, destination);
    router_names::FormatRouterLabel(line);
  }
  return 0;
}
