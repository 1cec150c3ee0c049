#pragma once

// The windows were designed in twips (1440 to the inch); they are laid out at the 96 dots an
// inch they were drawn for, 15 twips to a pixel, whatever the screen reports.

#include <QWidget>

namespace station {

// Pixels of a size or position in twips, rounded to the nearest.
int Twips(int twips);
int ToTwips(int pixels);

// Places a control by its designed position and size in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

}  // namespace station
