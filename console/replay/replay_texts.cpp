/*
 * Looks up a caption by its string-table number, first in the replay module's own table and then
 * in the main window's. The tally code relies on some of these entries: 190 and 191 supply the E-E
 * caption, and 604 is compared with a channel's status text to detect recording, so rewording 604
 * here would change which statuses turn red.
 */
#include "console/replay/replay_texts.h"

#include <map>

#include "console/foundation/station/main_texts.h"

namespace replay {

namespace {

const std::map<int, QString>& Texts() {
  // Built on the first call and kept until the program ends. Being local to the function, it is
  // ready even if a lookup happens while other static objects are still being initialised.
  static const std::map<int, QString> kTexts = {
      {183, QStringLiteral("Main Menu")},
      {184, QStringLiteral("Main")},
      {185, QStringLiteral("ID")},
      {186, QStringLiteral("Add")},
      {187, QStringLiteral("Trim")},
      {188, QStringLiteral("Info")},
      {189, QStringLiteral("Mark")},
      {190, QStringLiteral("In")},
      {191, QStringLiteral("Out")},
      {192, QStringLiteral("Sub Clip")},
      {194, QStringLiteral("Seg.")},
      {195, QStringLiteral("Goto")},
      {196, QStringLiteral("ID Menu")},
      {197, QStringLiteral("Mark Menu")},
      {198, QStringLiteral("Sub Clip Menu")},
      {199, QStringLiteral("Goto Menu")},
      {200, QStringLiteral("Trim Menu")},
      {201, QStringLiteral("Trim Error")},
      {202, QStringLiteral("Invalid Mark In Point")},
      {203, QStringLiteral("Invalid Mark Out Point")},
      {205, QStringLiteral("Are you sure?  Press yes to TRIM ID ")},
      {206, QStringLiteral("Warning!")},
      {226, QStringLiteral("Load")},
      {231, QStringLiteral("Please enter a valid ID!")},
      {239, QStringLiteral("Bad time code.  Please check your Mark In and Out points.")},
      {241, QStringLiteral("ID name cannot be the same as the parent.  Please enter a different "
                           "name.")},
      {281, QStringLiteral("Protect")},
      {288, QStringLiteral("Front")},
      {289, QStringLiteral("Back")},
      {596, QStringLiteral("Reverse")},
      {597, QStringLiteral("Forward")},
      {598, QStringLiteral("Fast Forward")},
      {599, QStringLiteral("Rewind")},
      {600, QStringLiteral("Still")},
      {601, QStringLiteral("Local")},
      {602, QStringLiteral("Stopped")},
      {603, QStringLiteral("Playing")},
      {604, QStringLiteral("Recording")},
      {690, QStringLiteral("Please load an ID.")},
      {691, QStringLiteral("ID Error")},
      {705, QStringLiteral("Fast Cue")},
      {784, QStringLiteral("Re-Stripe")},
  };
  return kTexts;
}

}  // namespace

// An entry in the local table wins over the main window's text of the same number. Gaps in the
// local numbering, such as 193 or 204, go to the main table.
QString ReplayStringText(int number) {
  // Searching with find leaves the table unchanged for an unknown number and lets the fallback be
  // chosen.
  const auto it = Texts().find(number);
  return it != Texts().end() ? it->second : station::StringTableText(number);
}

}  // namespace replay
