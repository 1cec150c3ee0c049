// The module's identity, for its log lines and reports.

namespace malvic {

const char* ModuleName() { return "Malvic"; }

}  // namespace malvic
