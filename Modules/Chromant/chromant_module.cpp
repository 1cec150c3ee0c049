// The module's identity, for its log lines and reports.

namespace chromant {

const char* ModuleName() { return "Chromant"; }

}  // namespace chromant
