// The viewer's module-level state, alive from start-up to exit: where the
// page stands in the document and what the search has found. It sits below
// the subsystems, which all read it.
#pragma once

#include "platform/platform.h"

const uint8_t PATTERN_MAX = 20;

struct ViewerState {
    TextPos text_start;   // first body byte, one past the title's NUL
    TextPos top_line;     // start of the line on row 0; never 0
    TextPos drawn_top;    // top_line at the last page draw; 0 forces a draw
    TextPos match_pos;    // first byte of the current match; 0: no search
    uint8_t pattern[PATTERN_MAX + 1];  // search text, a-z folded to A-Z
    uint8_t pattern_len;
};

extern ViewerState viewer;
