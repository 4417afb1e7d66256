#pragma once

#include <QColor>
#include <QPixmap>

/// The picture of a review state (cNew 0 to 5) shown in the order page's stamp: the state's name
/// in white on the state's colour, 300 x 80 pixels. A null pixmap for any other number.
QPixmap StampPicture(int reviewState);
/// The ground colour of a review state: green, orange, magenta, grey, red, blue.
QColor StampColor(int reviewState);
