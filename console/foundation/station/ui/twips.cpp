/*
 * Converts between twips and pixels and places controls; 100 twips give 7 pixels, which convert
 * back to 105.
 */
#include "console/foundation/station/ui/twips.h"

#include <cmath>

namespace station {

int Twips(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

int ToTwips(int pixels) { return pixels * 15; }

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

}  // namespace station
