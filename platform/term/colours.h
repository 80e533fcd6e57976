// How a PC text attribute looks on a curses terminal.
#pragma once

#include <cstdint>

// Curses colours and attributes for one PC attribute. fg and bg are curses
// colour numbers; both are -1 on a terminal without colour.
struct CellStyle {
    short fg;
    short bg;
    bool bold;       // bright foreground where only 8 colours exist
    bool blink;      // bit 7, as a PC starts up
    bool reverse;    // light background on a monochrome terminal
    bool underline;  // monochrome foreground 1, as on the PC's mono display
};

// colours: how many colours the terminal has (0 when it has none).
CellStyle cell_style(uint8_t attr, int colours);
