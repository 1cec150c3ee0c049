// The module's identity, for its log lines and reports.

namespace brennic {

const char* ModuleName() { return "Brennic"; }

}  // namespace brennic
