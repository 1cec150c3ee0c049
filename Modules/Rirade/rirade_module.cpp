// The module's identity, for its log lines and reports.

namespace rirade {

const char* ModuleName() { return "Rirade"; }

}  // namespace rirade
