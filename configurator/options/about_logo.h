#pragma once

// The logo of the About window, drawn by the program.

#include <QPixmap>

// The project's own logo for the About window, drawn at `size` by `size` pixels: a repeater's
// signal passing through a box, in the configurator's orange.
QPixmap About_Logo(int size);
