// The module's identity, for its log lines and reports.

namespace scalvor {

const char* ModuleName() { return "Scalvor"; }

}  // namespace scalvor
