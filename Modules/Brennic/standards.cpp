/*
 * Holds the video standard and the low-resolution flag in atomics, readable while another thread
 * sets them; until set, they read 525-line and false.
 */
#include "Modules/Brennic/standards.h"

namespace brennic {
namespace {

std::atomic<std::int32_t> video_standard{kStandard525};
std::atomic<bool> low_res_server{false};

}  // namespace

std::int32_t VideoStandard() { return video_standard.load(); }
void SetVideoStandard(std::int32_t standard) { video_standard.store(standard); }
bool LowResServer() { return low_res_server.load(); }
void SetLowResServer() { low_res_server.store(true); }

}  // namespace brennic
