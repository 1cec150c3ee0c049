/*
 * Finds a label or message by walking a constant table from the top until a number matches, then
 * turns the UTF-8 literal into a QString. The table is fixed at compile time and private to this
 * source, so a lookup needs no preparation or order of calls. A number without an entry is no
 * error and yields a null QString.
 */
#include "devserver/device_server_texts.h"

#include <utility>

namespace devserver {
namespace {

// Numbers must stay unique: the scan stops at the first match, so a later duplicate would be
// unreachable. They need not be consecutive, and 108 and 136 have no entry. A leading space, as in
// 150 and 157, belongs to the text and matters when it is joined to something before it.
constexpr std::pair<int, const char*> kTexts[] = {
    {102, "Settings"},
    {103, "Communication Ports"},
    {104, "Network Settings"},
    {105, "Test"},
    {106, "VTR"},
    {107, "About"},
    {109, "Hardware Enabled"},
    {110, "Port Settings"},
    {111, "Baud Rate"},
    {112, "Parity"},
    {113, "Data Bits"},
    {114, "Stop Bits"},
    {115, "DTR Enabled"},
    {116, "RTS Enabled"},
    {117, "Broadcast Equipment"},
    {118, "Type"},
    {119, "ID #"},
    {120, "Protocol"},
    {121, "Save"},
    {122, "Cancel"},
    {123, "Network Card 1"},
    {124, "Network Card 2"},
    {125, "Network Card 3"},
    {126, "Network Card 4"},
    {127, "IP Address"},
    {128, "Port #"},
    {129, "VTR Status"},
    {130, "Play"},
    {131, "Stop"},
    {132,
     "If the Device Server is closed all broadcast equipment connected to this server will no "
     "longer have network access.  If you are sure you wish to close the server then press "
     "\"Exit Tannock\" otherwise press \"Stay Running\"."},
    {133, "Stay Running"},
    {134, "Exit Tannock"},
    {135, "Error"},
    {137, "There is a problem with the communication settings on port#"},
    {138, "Please check the communication settings."},
    {139, "There is a problem with the DTR settings on port #"},
    {140, "There is a problem with the RTS settings on port #"},
    {141, "There is a problem opening communication port #"},
    {142, "Please check the hardware is working and verify the communication settings."},
    {143, "There is a problem setting the remote IP address for network card #"},
    {144, "Please check the network settings."},
    {145, "There is a problem setting the remote port for network card #"},
    {146, "There is a problem binding the port number for network card #"},
    {147,
     "Please check the IP address and port number are valid.  Also check the Device Server is "
     "not already running as well as the network cards are connected to the network."},
    {148, "You are required to restart the Device Server before changes will take effect."},
    {149, "Com port"},
    {150, " and com port"},
    {151, "have the same ID#.  ID numbers must be unique for each equipment type."},
    {152, "Warning"},
    {153, "None"},
    {154, "Even"},
    {155, "Odd"},
    {156, "Network card"},
    {157, " does not have a valid IP Address."},
    {158, " does not have a valid port number."},
    {159, "Done"},
};

}  // namespace

QString DeviceServerText(int number) {
  // With the offset at 0, 103 stays 103 and finds "Communication Ports".
  const int wanted = number + kTextOffset;
  for (const auto& [n, text] : kTexts) {
    if (n == wanted) return QString::fromUtf8(text);
  }
  // Reached for 108, for instance; isEmpty() holds for the result.
  return QString();
}

}  // namespace devserver
