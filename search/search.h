// The search prompt with its one-line field editor, and the text search.
#pragma once

#include "document/viewer_state.h"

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

extern FieldDescriptor search_field;

// Edits f.text in place until Enter (result 1) or Esc (result 0).
uint8_t edit_field(FieldDescriptor& f);
void place_field_cursor();
void draw_field(Attribute attr);

void start_search();
void continue_search();
