// The viewer's module-level state, alive from start-up to exit.
#pragma once

#include "platform/platform.h"

const uint8_t PATTERN_MAX = 20;

// One input field on the screen, edited in place by edit_field. The fields
// are laid out in this order without gaps.
struct FieldDescriptor {
    uint8_t max_len;    // capacity in characters and width in cells
    uint8_t column;     // first cell's column, from 1
    uint8_t row;        // row, from 1
    Attribute exit_attr;
    Attribute edit_attr;
    uint8_t text[PATTERN_MAX + 1];  // NUL-terminated
} __attribute__((packed));

struct ViewerState {
    TextPos text_start;   // first body byte, set by draw_title_bar
    TextPos top_line;     // start of the line on row 0; never 0
    TextPos drawn_top;    // top_line at the last page draw; 0 forces a draw
    TextPos match_pos;    // first byte of the current match; 0: no search
    uint8_t pattern[PATTERN_MAX + 1];  // search text, a-z folded to A-Z
    uint8_t pattern_len;
    FieldDescriptor search_field;
};

extern ViewerState viewer;
