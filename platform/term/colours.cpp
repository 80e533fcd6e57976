#include "platform/term/colours.h"

#include <curses.h>

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// differs from the curses order, where red is 1 and blue is 4.
const short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

CellStyle cell_style(uint8_t attr, int colours)
{
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    CellStyle style{-1, -1, false, (attr & 0x80) != 0, false, false};
    if (colours <= 0) {
        // The PC's monochrome rules: grey background is inverse video, a
        // bright foreground is intense, foreground 1 is underlined.
        style.reverse = bg == 7;
        style.bold = (fg & 0x08) != 0;
        style.underline = !style.reverse && (fg & 0x07) == 1;
        return style;
    }
    style.bg = PC_TO_CURSES[bg];
    if (colours >= 16) {
        style.fg = (short)(PC_TO_CURSES[fg & 0x07] + (fg & 0x08));
    } else {
        style.fg = PC_TO_CURSES[fg & 0x07];
        style.bold = (fg & 0x08) != 0;
    }
    return style;
}
